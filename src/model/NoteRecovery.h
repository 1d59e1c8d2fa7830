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
// that cannot be written, a folder named after the data folder in this user's private
// folders: the lasting one first, then the session's (when home cannot take it either).
QString recoveryDirectory(const QString &dataDirectory);
QStringList fallbackRecoveryDirectories(const QString &dataDirectory);

// A short stable key of a data folder, from its canonical path.
QString dataFolderKey(const QString &dataDirectory);

// Writes the note as "<time>.quillo-note" (our archive with the title and page) and a
// ".txt" with its plain text beside it. Returns the archive's path, or an empty text with
// `error` set when neither recovery folder can take it.
QString writeRecoveryFile(const QString &dataDirectory, const RecoveredNote &note, QString *error = nullptr);

// Keeps the bytes of a note's content that could not be read, before they are replaced.
// Returns the file's path, or an empty text when no recovery folder can take it.
QString keepUnreadableContent(const QString &dataDirectory, qint64 noteId, const QByteArray &bytes);

// The recovery files waiting to be offered back, oldest first; files already restored are
// left out.
QStringList pendingRecoveryFiles(const QString &dataDirectory);
// Reads a recovery file: a regular file of bounded size, never through a link.
std::optional<RecoveredNote> readRecoveryFile(const QString &path);
// Marks a recovery file as restored, so that it is never offered again: moves it (and its
// ".txt") into the "Restored" folder beside it, or, when its folder cannot be changed,
// lists it as restored in the data folder. Never deletes. False, with `error` set, when
// neither could be done.
bool markRecoveryFileRestored(const QString &dataDirectory, const QString &path, QString *error = nullptr);

} // namespace quillo::model
