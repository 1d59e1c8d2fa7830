#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quillo::testing_support {

// What an outside reader printed.
struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The system Python, which has python3-docx; an interpreter first on PATH may lack it.
inline const QString systemPython = QStringLiteral("/usr/bin/python3");

// Runs an installed program to completion. The readers are part of the test set-up
// (scripts/setup installs them), so a missing one fails the test instead of skipping it.
inline ::testing::AssertionResult runTool(const QString &program, const QStringList &arguments, ToolRun *run)
{
    if (!QFileInfo(program).isExecutable())
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " is not installed; run scripts/setup (it installs unzip, "
                                                "python3 and python3-docx)";
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return ::testing::AssertionFailure()
               << program.toStdString() << " did not run: " << process.errorString().toStdString();
    run->exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run->output = process.readAllStandardOutput();
    run->errors = process.readAllStandardError();
    return ::testing::AssertionSuccess();
}

} // namespace quillo::testing_support
