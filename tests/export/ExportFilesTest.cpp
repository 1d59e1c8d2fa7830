#include "export/ExportFiles.h"
#include "export/ExportData.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillo;
using namespace quillo::exporting;

// An empty note exports as an empty text file; in the other formats no bytes mean the
// renderer failed, and nothing is written.
TEST(ExportFilesTest, AnEmptyNoteIsAnEmptyTextFileAndNothingElseIsWrittenEmpty)
{
    QTemporaryDir dir;
    const model::AttributedText empty;
    const QString text = dir.filePath(QStringLiteral("empty.txt"));
    EXPECT_EQ(writeExportFile(text, exportData(empty, QString(), ExportFormat::text, {}), ExportFormat::text),
              QString());
    EXPECT_TRUE(QFileInfo(text).isFile());
    EXPECT_EQ(QFileInfo(text).size(), 0);

    const QString pdf = dir.filePath(QStringLiteral("failed.pdf"));
    EXPECT_NE(writeExportFile(pdf, QByteArray(), ExportFormat::pdf), QString());
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
