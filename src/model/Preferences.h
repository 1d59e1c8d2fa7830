#pragma once

#include "model/AppAppearance.h"

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

namespace quillo::model {

// The application's five preferences in an INI file. Values that are not
// recognised read as the default and stay stored as they are until a new value
// is chosen. Every write is flushed at once and announced through `changed`.
class Preferences : public QObject
{
    Q_OBJECT

public:
    static inline const QString keyboardLanguageKey = QStringLiteral("keyboardLanguage");
    static inline const QString showsOnScreenKeyboardKey = QStringLiteral("macShowsOnScreenKeyboard");
    static inline const QString appAppearanceKey = QStringLiteral("appAppearance");
    static inline const QString gallerySortOptionKey = QStringLiteral("gallerySortOption");
    static inline const QString floatingButtonOnLeftKey = QStringLiteral("floatingButtonOnLeft");

    // Uses `Quillo.conf` in `dataDirectory`, or `$XDG_CONFIG_HOME/Quillo/Quillo.conf` when it is empty.
    explicit Preferences(const QString &dataDirectory = {}, QObject *parent = nullptr);
    ~Preferences() override;

    static QString defaultFilePath();
    QString filePath() const;

    // Raw stored texts; the typed readers of the input and app modules convert them.
    QString keyboardLanguageRawValue() const;
    void setKeyboardLanguageRawValue(const QString &raw);
    QString gallerySortOptionRawValue() const;
    void setGallerySortOptionRawValue(const QString &raw);

    AppAppearance appAppearance() const;
    void setAppAppearance(AppAppearance appearance);

    bool showsOnScreenKeyboard() const;
    void setShowsOnScreenKeyboard(bool shows);
    bool floatingButtonOnLeft() const;
    void setFloatingButtonOnLeft(bool onLeft);

Q_SIGNALS:
    void changed(const QString &key);

private:
    QString stringValue(const QString &key, const QString &fallback) const;
    bool boolValue(const QString &key, bool fallback) const;
    void write(const QString &key, const QVariant &value);

    std::unique_ptr<QSettings> m_settings;
};

} // namespace quillo::model
