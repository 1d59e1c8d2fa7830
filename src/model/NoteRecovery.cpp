#include "model/NoteRecovery.h"

#include "model/ContentArchive.h"
#include "model/WholeFileWrite.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace quillo::model {

namespace {

const QString kSuffix = QStringLiteral(".quillo-note");
const QString kFormat = QStringLiteral("quillo.recovered-note");
constexpr qint64 kVersion = 1;
// A recovery file is one note; anything far larger is not one of ours.
constexpr qint64 kMaximumFileSize = 512LL * 1024 * 1024;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return writeWholeFile(path, bytes).isEmpty();
}

// A name no earlier file has, made from the time: "20261216-130501123".
QString freshBaseName(const QDir &directory, const QString &suffix)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString base = stamp;
    for (int n = 2; QFileInfo::exists(directory.filePath(base + suffix)); ++n)
        base = stamp + QStringLiteral("-%1").arg(n);
    return base;
}

// Writes into the first recovery folder that takes it.
QString writeSomewhere(const QString &dataDirectory, const QString &suffix,
                       const std::function<bool(const QDir &, const QString &)> &write)
{
    for (const QString &folder :
         {recoveryDirectory(dataDirectory), fallbackRecoveryDirectory(dataDirectory)}) {
        QDir directory(folder);
        if (!QDir().mkpath(folder))
            continue;
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString base = freshBaseName(directory, suffix);
        if (write(directory, base))
            return directory.filePath(base + suffix);
    }
    return {};
}

} // namespace

QString recoveryDirectory(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("Recovery"));
}

QString dataFolderKey(const QString &dataDirectory)
{
    const QFileInfo info(dataDirectory);
    const QString canonical =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString fallbackRecoveryDirectory(const QString &dataDirectory)
{
    return QDir::temp().filePath(QStringLiteral("Quillo Recovery ") + dataFolderKey(dataDirectory));
}

QString writeRecoveryFile(const QString &dataDirectory, const RecoveredNote &note, QString *error)
{
    QCborMap map;
    map.insert(QStringLiteral("format"), kFormat);
    map.insert(QStringLiteral("version"), kVersion);
    map.insert(QStringLiteral("title"), note.title);
    map.insert(QStringLiteral("paperStyle"), note.paperStyleRawValue);
    map.insert(QStringLiteral("background"), note.backgroundRawValue);
    map.insert(QStringLiteral("content"), encodeContentArchive(note.text));
    map.insert(QStringLiteral("plainText"), note.text.string());
    const QByteArray archive = map.toCborValue().toCbor();
    const QByteArray plain = note.text.string().toUtf8();

    const QString path =
        writeSomewhere(dataDirectory, kSuffix, [&](const QDir &directory, const QString &base) {
            // The text file first: the archive's presence is what marks the note as waiting.
            return writeFile(directory.filePath(base + QStringLiteral(".txt")), plain) &&
                   writeFile(directory.filePath(base + kSuffix), archive);
        });
    if (path.isEmpty() && error)
        *error = QStringLiteral("neither %1 nor %2 can be written")
                     .arg(recoveryDirectory(dataDirectory), fallbackRecoveryDirectory(dataDirectory));
    return path;
}

QString keepUnreadableContent(const QString &dataDirectory, qint64 noteId, const QByteArray &bytes)
{
    const QString suffix = QStringLiteral(".note-%1.unreadable-content").arg(noteId);
    return writeSomewhere(dataDirectory, suffix, [&](const QDir &directory, const QString &base) {
        return writeFile(directory.filePath(base + suffix), bytes);
    });
}

QStringList pendingRecoveryFiles(const QString &dataDirectory)
{
    QStringList files;
    for (const QString &folder :
         {recoveryDirectory(dataDirectory), fallbackRecoveryDirectory(dataDirectory)}) {
        const QDir directory(folder);
        // Names begin with the time, so the name order is the age order.
        for (const QString &name :
             directory.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name))
            files.append(directory.filePath(name));
    }
    return files;
}

std::optional<RecoveredNote> readRecoveryFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return std::nullopt;
    const QCborValue value = QCborValue::fromCbor(file.readAll());
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    if (map.value(QStringLiteral("format")).toString() != kFormat ||
        map.value(QStringLiteral("version")).toInteger(-1) != kVersion)
        return std::nullopt;
    RecoveredNote note;
    note.title = map.value(QStringLiteral("title")).toString();
    note.paperStyleRawValue = map.value(QStringLiteral("paperStyle")).toString();
    note.backgroundRawValue = map.value(QStringLiteral("background")).toString();
    const QString plain = map.value(QStringLiteral("plainText")).toString();
    const auto text = decodeContentArchive(map.value(QStringLiteral("content")).toByteArray());
    note.text = text && text->string() == plain ? *text : AttributedText(plain, defaultAttributes());
    return note;
}

bool markRecoveryFileRestored(const QString &path)
{
    const QFileInfo info(path);
    QDir restored(info.dir().filePath(QStringLiteral("Restored")));
    if (!QDir().mkpath(restored.path()))
        return false;
    const QString base = info.completeBaseName();
    const QString text = info.dir().filePath(base + QStringLiteral(".txt"));
    if (QFileInfo::exists(text))
        QFile::rename(text, restored.filePath(base + QStringLiteral(".txt")));
    return QFile::rename(path, restored.filePath(info.fileName()));
}

} // namespace quillo::model
