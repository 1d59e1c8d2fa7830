#pragma once

#include "model/AppAppearance.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace quillo::model {

// The application's preferences and the window's placement in an INI file. Values that are not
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
    static inline const QString windowGeometryKey = QStringLiteral("windowGeometry");
    static inline const QString windowMaximizedKey = QStringLiteral("windowMaximized");
    static inline const QString syncTargetKey = QStringLiteral("syncTarget");
    static inline const QString syncAutomaticallyKey = QStringLiteral("syncAutomatically");
    static inline const QString lastSyncTimeKey = QStringLiteral("lastSyncTime");

    // Uses `Quillo.conf` in `dataDirectory`, or `$XDG_CONFIG_HOME/Quillo/Quillo.conf` when it is empty.
    explicit Preferences(const QString &dataDirectory = {}, QObject *parent = nullptr);
    ~Preferences() override;

    static QString defaultFilePath();
    QString filePath() const;

    // What went wrong reading the file when it was opened (a folder or an unreadable file
    // in its place, or text that is not settings), as a sentence for the user; empty when
    // it was read, or when there is no file yet.
    QString readProblem() const { return m_readProblem; }

    // Where the window was and whether it was maximised, from its last run; no geometry
    // when none was stored or the stored text is not four whole numbers with a positive size.
    std::optional<QRect> windowGeometry() const;
    bool windowMaximized() const;
    void setWindowPlacement(const QRect &normalGeometry, bool maximized);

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
    // Where notes are synced to: a folder's absolute path or a WebDAV collection's address
    // with the user in it (never a password); empty when none was chosen.
    QString syncTarget() const;
    void setSyncTarget(const QString &target);
    // Whether the window syncs by itself (at the start, after changes, now and then).
    bool syncsAutomatically() const;
    void setSyncsAutomatically(bool automatic);
    // When the last sync with the target completed; invalid for none.
    QDateTime lastSyncTime() const;
    void setLastSyncTime(const QDateTime &time);

Q_SIGNALS:
    void changed(const QString &key);
    // A change could not be written to the file (said once; never when the file was
    // already unreadable at the start, which `readProblem` says).
    void writeFailed(const QString &message);

private:
    QString stringValue(const QString &key, const QString &fallback) const;
    bool boolValue(const QString &key, bool fallback) const;
    void write(const QString &key, const QVariant &value);
    void checkWritten();

    std::unique_ptr<QSettings> m_settings;
    QString m_readProblem;
    bool m_writeFailureReported = false;
};

} // namespace quillo::model
