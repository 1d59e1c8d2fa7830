#include "model/NoteRecovery.h"

#include "model/ContentArchive.h"
#include "model/PrivateFolder.h"
#include "model/WholeFileWrite.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>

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

// Writes into the first recovery folder that takes it. The fallback folder is used only
// while it is this user's alone.
QString writeSomewhere(const QString &dataDirectory, const QString &suffix,
                       const std::function<bool(const QDir &, const QString &)> &write)
{
    const QString own = recoveryDirectory(dataDirectory);
    for (const QString &folder : QStringList{own} + fallbackRecoveryDirectories(dataDirectory)) {
        if (folder == own) {
            if (!QDir().mkpath(folder))
                continue;
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else if (!checkPrivateFolder(folder, true).isEmpty()) {
            continue;
        }
        const QDir directory(folder);
        const QString base = freshBaseName(directory, suffix);
        if (write(directory, base))
            return directory.filePath(base + suffix);
    }
    return {};
}

// Recovery files that were restored but could not be moved to "Restored" are listed in the
// data folder, one "<sha-256> <size> <file name>" a line, so they are never offered again.
QString restoredListPath(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("Recovery.restored"));
}

QString restoredEntry(const QString &path, const QByteArray &bytes)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
        .arg(bytes.size())
        .arg(QFileInfo(path).fileName());
}

QSet<QString> restoredEntries(const QString &dataDirectory)
{
    const auto bytes = readRegularFile(restoredListPath(dataDirectory), kMaximumFileSize);
    if (!bytes)
        return {};
    QSet<QString> entries;
    for (const QString &line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.insert(line);
    return entries;
}

bool listedAsRestored(const QSet<QString> &entries, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const bool named = std::any_of(entries.begin(), entries.end(), [&](const QString &entry) {
        return entry.endsWith(QLatin1Char(' ') + name);
    });
    if (!named)
        return false;
    const auto bytes = readRegularFile(path, kMaximumFileSize);
    return bytes && entries.contains(restoredEntry(path, *bytes));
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

QStringList fallbackRecoveryDirectories(const QString &dataDirectory)
{
    const QString name = QStringLiteral("Recovery ") + dataFolderKey(dataDirectory);
    QStringList folders;
    for (const QString &folder : {lastingPrivateFolder(), privateFolder()}) {
        if (!folder.isEmpty() && !folders.contains(QDir(folder).filePath(name)))
            folders.append(QDir(folder).filePath(name));
    }
    return folders;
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
        *error = QStringLiteral("neither %1 nor a private folder of this user can be written")
                     .arg(recoveryDirectory(dataDirectory));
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
    const QSet<QString> restored = restoredEntries(dataDirectory);
    QStringList files;
    const QString own = recoveryDirectory(dataDirectory);
    // Earlier builds kept notes in the shared temporary folder; that folder is still read
    // when it is this user's own and private, so that nothing kept there is left behind.
    const QString earlier =
        QDir::temp().filePath(QStringLiteral("Quillo Recovery ") + dataFolderKey(dataDirectory));
    for (const QString &folder :
         QStringList{own} + fallbackRecoveryDirectories(dataDirectory) + QStringList{earlier}) {
        // Files in a folder that others could have put there are not ours to offer.
        if (folder != own && !checkPrivateFolder(folder, false).isEmpty())
            continue;
        const QDir directory(folder);
        // Names begin with the time, so the name order is the age order, except that a second
        // file of the same millisecond ("<time>-2") would sort before the first ("<time>.").
        QStringList names =
            directory.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        // The time is the first 18 characters; a shorter counter is a smaller one.
        std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            constexpr qsizetype timeLength = 18; // yyyyMMdd-HHmmsszzz
            const auto key = [](const QString &name) {
                return std::make_tuple(QStringView(name).left(timeLength), name.size(), QStringView(name));
            };
            return key(a) < key(b);
        });
        for (const QString &name : std::as_const(names)) {
            const QString path = directory.filePath(name);
            if (!listedAsRestored(restored, path))
                files.append(path);
        }
    }
    return files;
}

std::optional<RecoveredNote> readRecoveryFile(const QString &path)
{
    const auto bytes = readRegularFile(path, kMaximumFileSize);
    if (!bytes)
        return std::nullopt;
    const QCborValue value = QCborValue::fromCbor(*bytes);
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

bool markRecoveryFileRestored(const QString &dataDirectory, const QString &path, QString *error)
{
    const QFileInfo info(path);
    const QDir restored(info.dir().filePath(QStringLiteral("Restored")));
    const QString base = info.completeBaseName();
    if (QDir().mkpath(restored.path()) && QFile::rename(path, restored.filePath(info.fileName()))) {
        // The text copy goes along when it can; the archive alone decides what is offered.
        const QString text = info.dir().filePath(base + QStringLiteral(".txt"));
        if (QFileInfo::exists(text))
            QFile::rename(text, restored.filePath(base + QStringLiteral(".txt")));
        return true;
    }
    // The folder cannot be changed: the file stays, and the list says it was restored.
    const auto bytes = readRegularFile(path, kMaximumFileSize);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("%1 can neither be moved nor read again").arg(path);
        return false;
    }
    const QString listPath = restoredListPath(dataDirectory);
    QByteArray list = readRegularFile(listPath, kMaximumFileSize).value_or(QByteArray());
    if (!list.isEmpty() && !list.endsWith('\n'))
        list += '\n';
    list += restoredEntry(path, *bytes).toUtf8() + '\n';
    const QString written = writeWholeFile(listPath, list);
    if (!written.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 cannot be moved, and %2").arg(path, written);
        return false;
    }
    return true;
}

} // namespace quillo::model
