#pragma once

#include "model/AttributedText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillo::model {

// A note that could not be saved into the store, kept as a file until it is offered back.
struct RecoveredNote
{
    QString title;
    QString paperStyleRawValue;
    QString backgroundRawValue;
    AttributedText text;
};

// Where notes that could not be saved are kept: "Recovery" in the data folder, or, when
// that cannot be written, a folder in the temporary folder named after the data folder.
QString recoveryDirectory(const QString &dataDirectory);
QString fallbackRecoveryDirectory(const QString &dataDirectory);

// A short stable key of a data folder, from its canonical path.
QString dataFolderKey(const QString &dataDirectory);

// Writes the note as "<time>.quillo-note" (our archive with the title and page) and a
// ".txt" with its plain text beside it. Returns the archive's path, or an empty text with
// `error` set when neither recovery folder can take it.
QString writeRecoveryFile(const QString &dataDirectory, const RecoveredNote &note, QString *error = nullptr);

// Keeps the bytes of a note's content that could not be read, before they are replaced.
// Returns the file's path, or an empty text when no recovery folder can take it.
QString keepUnreadableContent(const QString &dataDirectory, qint64 noteId, const QByteArray &bytes);

// The recovery files waiting to be offered back, oldest first.
QStringList pendingRecoveryFiles(const QString &dataDirectory);
std::optional<RecoveredNote> readRecoveryFile(const QString &path);
// Moves a recovery file (and its ".txt") into the "Restored" folder beside it; never deletes.
bool markRecoveryFileRestored(const QString &path);

} // namespace quillo::model
