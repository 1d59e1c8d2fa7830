#include "model/Preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace quillo::model {

Preferences::Preferences(const QString &dataDirectory, QObject *parent)
    : QObject(parent)
{
    const QString path = dataDirectory.isEmpty() ? defaultFilePath()
                                                 : QDir(dataDirectory).filePath(QStringLiteral("Quillo.conf"));
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Quillo/Quillo.conf"));
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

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
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

void Preferences::write(const QString &key, const QVariant &value)
{
    const QVariant old = m_settings->value(key);
    if (old.isValid() && old.toString() == value.toString())
        return;
    m_settings->setValue(key, value);
    m_settings->sync();
    Q_EMIT changed(key);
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

bool Preferences::floatingButtonOnLeft() const
{
    return boolValue(floatingButtonOnLeftKey, false);
}

void Preferences::setFloatingButtonOnLeft(bool onLeft)
{
    write(floatingButtonOnLeftKey, onLeft ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace quillo::model
