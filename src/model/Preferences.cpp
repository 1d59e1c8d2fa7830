/*
 * Keeps preferences as text in an INI file through one QSettings object that lives as long as this
 * object. Getters read the stored value and fall back to a default without writing it back.
 * Preference setters go through write(), which skips unchanged values, flushes, checks for failure
 * and then emits changed. The window placement has its own path, which stores two keys with one
 * flush and does not emit changed.
 */
#include "model/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillo::model {

Preferences::Preferences(const QString &dataDirectory, QObject *parent) : QObject(parent)
{
    const QString path = dataDirectory.isEmpty()
                             ? defaultFilePath()
                             : QDir(dataDirectory).filePath(QStringLiteral("Quillo.conf"));
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The status is taken before anything is written, so an error here comes from opening the
    // file. A file that does not exist yet counts as NoError.
    switch (m_settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path itself
        // is not replaced.
        m_readProblem =
            QStringLiteral("Quillo can't read its settings file %1%2; it uses the usual settings, "
                           "and changes to them are not kept.")
                .arg(QDir::toNativeSeparators(path),
                     QFileInfo(path).isDir() ? QStringLiteral(" (a folder is in its place)") : QString());
        break;
    case QSettings::FormatError:
        m_readProblem =
            QStringLiteral("Quillo's settings file %1 is damaged; what could not be read is replaced "
                           "by the usual settings.")
                .arg(QDir::toNativeSeparators(path));
        break;
    }
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    // The generic location does not depend on the application or organization name set in Qt, so
    // the folder is spelled out in the next line.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Quillo/Quillo.conf"));
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

// The fallback is used only when the key is absent; a key stored with empty text returns that
// empty text.
QString Preferences::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant value = m_settings->value(key);
    return value.isValid() ? value.toString() : fallback;
}

bool Preferences::boolValue(const QString &key, bool fallback) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return fallback;
    // Values loaded from an INI file are text, so the comparison is made on text. Only lowercase
    // "true" and "false" count; "1" or "True" gives the fallback.
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

void Preferences::write(const QString &key, const QVariant &value)
{
    // Comparing as text lets a bool true equal a "true" loaded from the file. An absent key is
    // always written, even when the new value equals the getter's default.
    const QVariant old = m_settings->value(key);
    if (old.isValid() && old.toString() == value.toString())
        return;
    m_settings->setValue(key, value);
    // Flushing first makes status() reflect this write by the time checkWritten() looks at it.
    m_settings->sync();
    checkWritten();
    // Emitted after the value is stored, so a slot that calls the getter sees the new value, even
    // when saving to the file failed.
    Q_EMIT changed(key);
}

// Must run after sync(). It stays silent if opening the file already left a read problem, or if a
// failure was reported before.
void Preferences::checkWritten()
{
    // The value still holds for this run; only keeping it failed.
    if (m_settings->status() != QSettings::AccessError || !m_readProblem.isEmpty() || m_writeFailureReported)
        return;
    // Set before the signal, so a slot that changes a preference in response cannot trigger a
    // second report.
    m_writeFailureReported = true;
    Q_EMIT writeFailed(QStringLiteral("Quillo can't save its settings in %1; changes to them are not kept.")
                           .arg(QDir::toNativeSeparators(m_settings->fileName())));
}

std::optional<QRect> Preferences::windowGeometry() const
{
    // Written quoted as one text; by hand, the commas may make it a list.
    const QVariant stored = m_settings->value(windowGeometryKey);
    // The text "10,20,800,600" is split here, while the same numbers unquoted in the file already
    // arrive as a list of four.
    const QStringList parts = stored.typeId() == QMetaType::QStringList
                                  ? stored.toStringList()
                                  : stored.toString().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect geometry(numbers[0], numbers[1], numbers[2], numbers[3]);
    // Only the size is checked. A negative x or y passes, as on a screen left of the main one, and
    // nothing here tests whether the rectangle is still on a screen.
    if (geometry.width() <= 0 || geometry.height() <= 0)
        return std::nullopt;
    return geometry;
}

bool Preferences::windowMaximized() const
{
    return boolValue(windowMaximizedKey, false);
}

void Preferences::setWindowPlacement(const QRect &normalGeometry, bool maximized)
{
    const QString geometry = QStringLiteral("%1,%2,%3,%4")
                                 .arg(normalGeometry.x())
                                 .arg(normalGeometry.y())
                                 .arg(normalGeometry.width())
                                 .arg(normalGeometry.height());
    const QString state = maximized ? QStringLiteral("true") : QStringLiteral("false");
    // Both keys must match to skip the flush. A geometry held as a list of four converts to empty
    // text here, so it is rewritten as one text.
    if (m_settings->value(windowGeometryKey).toString() == geometry &&
        m_settings->value(windowMaximizedKey).toString() == state)
        return;
    m_settings->setValue(windowGeometryKey, geometry);
    m_settings->setValue(windowMaximizedKey, state);
    m_settings->sync();
    checkWritten();
}

QString Preferences::keyboardLanguageRawValue() const
{
    return stringValue(keyboardLanguageKey, QStringLiteral("english"));
}

void Preferences::setKeyboardLanguageRawValue(const QString &raw)
{
    write(keyboardLanguageKey, raw);
}

QString Preferences::gallerySortOptionRawValue() const
{
    return stringValue(gallerySortOptionKey, QStringLiteral("dateModified"));
}

void Preferences::setGallerySortOptionRawValue(const QString &raw)
{
    write(gallerySortOptionKey, raw);
}

AppAppearance Preferences::appAppearance() const
{
    // A missing key is passed on as empty text; whenever the conversion yields no value, the
    // result is system.
    return appAppearanceFromRawValue(stringValue(appAppearanceKey, {})).value_or(AppAppearance::system);
}

void Preferences::setAppAppearance(AppAppearance appearance)
{
    write(appAppearanceKey, rawValue(appearance));
}

bool Preferences::showsOnScreenKeyboard() const
{
    return boolValue(showsOnScreenKeyboardKey, true);
}

void Preferences::setShowsOnScreenKeyboard(bool shows)
{
    write(showsOnScreenKeyboardKey, shows ? QStringLiteral("true") : QStringLiteral("false"));
}

QString Preferences::syncTarget() const
{
    return stringValue(syncTargetKey, {});
}

void Preferences::setSyncTarget(const QString &target)
{
    write(syncTargetKey, target);
}

bool Preferences::syncsAutomatically() const
{
    return boolValue(syncAutomaticallyKey, true);
}

void Preferences::setSyncsAutomatically(bool automatic)
{
    // The bool is stored directly, and its text form is the "true" or "false" that boolValue()
    // accepts.
    write(syncAutomaticallyKey, automatic);
}

QDateTime Preferences::lastSyncTime() const
{
    // Empty or unparsable text gives an invalid QDateTime, which callers must check for.
    return QDateTime::fromString(stringValue(lastSyncTimeKey, {}), Qt::ISODateWithMs);
}

void Preferences::setLastSyncTime(const QDateTime &time)
{
    // Stored in UTC with milliseconds, so the text does not depend on the local time zone. An
    // invalid time is stored as empty text, which lastSyncTime() reads back as invalid.
    write(lastSyncTimeKey, time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString());
}

bool Preferences::floatingButtonOnLeft() const
{
    return boolValue(floatingButtonOnLeftKey, false);
}

void Preferences::setFloatingButtonOnLeft(bool onLeft)
{
    write(floatingButtonOnLeftKey, onLeft ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace quillo::model
