#pragma once

#include "sync/SyncService.h"
#include "ui/NoticeBar.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QAction;
class QDialog;
class QWidget;

namespace quillo::model {
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::app {

class ContentView;
class SyncSettingsDialog;

// The window's side of syncing: File > Sync Now and Sync Settings…, the line in the File
// menu that says when the notes were last synced, and what a sync has to say (a failure,
// notes kept in both versions, notes left as they were, a password to give) in the notice
// bar, where it stays until it is dealt with. A sync the user asked for that went well says
// so in a toast; the automatic ones say only what needs the user.
class SyncControl : public QObject
{
    Q_OBJECT

public:
    SyncControl(ContentView *content, model::NoteStore &store, model::Preferences &preferences,
                QWidget *window);
    ~SyncControl() override;

    sync::SyncService *service() const { return m_service; }
    QAction *syncNowAction() const { return m_syncNow; }
    QAction *settingsAction() const { return m_settings; }
    // Greyed: when the notes were last synced, or that a sync runs.
    QAction *statusAction() const { return m_status; }

    // Starts the automatic syncs (the first one a few seconds after the window shows).
    void start();
    // While the window is closing, closing its note starts no sync; a close that is called
    // off takes that back.
    void setClosing(bool closing);
    // The window closes: a sync under way gives up, and none starts any more.
    void stop();
    // File > Sync Now; without a target it opens the settings.
    void syncNow();
    void showSettings();
    // Asks for the server's password, then syncs; `reason` says why it is asked.
    void askForPassword(const QString &target, const QString &reason);

    // The text of the status line now.
    QString statusText() const;
    // "Last synced today at 14:02", from `when` as seen at `now`.
    static QString lastSyncedText(const QDateTime &when, const QDateTime &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finished(const sync::SyncSummary &summary, sync::SyncService::Trigger trigger);
    void passwordNeeded(const QString &target, const QString &reason, sync::SyncService::Trigger trigger);
    // What a sync says in the notice bar: a failure (and a missing password) goes once a sync
    // works again; news (both versions kept, notes left as they were) stays until dismissed.
    enum class Notice { none, failure, password, news };
    // Shows `message`, unless the bar shows something else and the user did not ask for
    // this sync (`asked`): it is then shown once the bar is free. True when it is shown now.
    // Always written to standard error.
    bool say(Notice kind, const QString &message, const QList<ui::NoticeBar::Action> &actions, bool asked);
    bool oursShowing() const;
    QList<ui::NoticeBar::Action> retryActions();
    // Says that the keyring could not keep a password.
    void keptForThisRun(const QString &problem);
    void updateStatus();
    // The target as the user knows it: the folder's path, the server's name.
    QString targetName() const;

    ContentView *m_content;
    model::Preferences &m_preferences;
    QWidget *m_window;
    sync::SyncService *m_service = nullptr;
    QAction *m_syncNow = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_status = nullptr;
    // The message of ours the notice bar shows, if any: a sync that works again takes it away.
    QString m_shownNotice;
    Notice m_shownKind = Notice::none;
    // What an automatic sync had to say while the bar showed something else.
    struct Waiting
    {
        Notice kind;
        QString message;
        QList<ui::NoticeBar::Action> actions;
    };
    std::optional<Waiting> m_waiting;
    bool m_closing = false;
    // A note was left because it was open; it is synced once it is closed.
    bool m_waitsForClose = false;
    // The notice bar, watched for being hidden; kept as a plain object, since it is also
    // hidden while it is being destroyed.
    QPointer<QObject> m_bar;
    QPointer<QDialog> m_passwordDialog;
    QPointer<SyncSettingsDialog> m_settingsDialog;
};

} // namespace quillo::app
