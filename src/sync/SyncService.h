#pragma once

#include "sync/SyncEngine.h"
#include "sync/SyncStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace quillo::model {
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::sync {

// The window's sync with the target kept in the preferences (`syncTarget`): when asked
// (File > Sync Now), a little after the start, a little after changes here settle, and now
// and then to take in what changed elsewhere.
//
// The engine runs on a thread of its own, so that the network and the target's files never
// hold up the window; its reads and changes of the notes are carried over to the store's
// thread one at a time, between which the window goes on. A change is refused when the
// note changed here since the sync read it, and a note open in the editor is saved before
// it is compared, and shown anew after a change, so typing never loses a keystroke.
class SyncService : public QObject
{
    Q_OBJECT

public:
    enum class Trigger { user, start, changes, timer };
    Q_ENUM(Trigger)
    static constexpr int startDelayMs = 3'000;
    static constexpr int settleDelayMs = 15'000;
    static constexpr int periodMs = 10 * 60'000;

    SyncService(model::NoteStore &store, model::Preferences &preferences, QObject *parent = nullptr);
    // Stops a sync under way and waits for its thread; what it did not reach waits for the
    // next start.
    ~SyncService() override;

    // What the engine must know of the editor (see DirectSyncStore::Editor).
    void setEditor(DirectSyncStore::Editor editor);

    // The target kept in the preferences; empty when none is chosen.
    QString target() const;
    bool isSyncing() const { return m_thread != nullptr; }
    bool syncsAutomatically() const;

    // Starts the automatic syncs: the first one shortly, then after changes and now and then.
    void start();
    // Syncs now; when one is under way, another follows it.
    void syncNow(Trigger trigger = Trigger::user);
    // The window is closing: a sync under way gives up what it waits for, and none starts
    // any more.
    void stop();

    // A password the user gave for this session; with `keep`, also put in the keyring
    // (`done` says whether that worked, on this thread).
    void setPassword(const QString &target, const QString &password, bool keep,
                     std::function<void(bool kept, const QString &problem)> done = {});

    // Whether a keyring may keep passwords: false once one was looked for and none was there.
    bool hasKeyring() const;

    // Lists the target once, on another thread; `done` says on this thread whether it can
    // be synced with, and what is there or what failed. `password` empty: the one kept.
    void testConnection(const QString &target, const QString &password,
                        std::function<void(bool ok, const QString &message)> done);

    // The end of the last sync that completed; invalid before the first.
    QDateTime lastSyncTime() const;
    // Why the last sync failed; empty when it did not.
    QString lastFailure() const { return m_lastFailure; }

    // The key under which the password of a target is kept; empty for a folder, or an
    // address that cannot be used.
    static QString passwordKey(const QString &target);

    void setDelaysForTesting(int startMs, int settleMs);

Q_SIGNALS:
    void syncStarted(quillo::sync::SyncService::Trigger trigger);
    void syncFinished(const quillo::sync::SyncSummary &summary, quillo::sync::SyncService::Trigger trigger);
    // The target is a server whose password is not kept, or the keyring gave none, or the
    // server refused the one given (which is then forgotten); `reason` says why. Nothing was
    // synced; setPassword() and syncNow() go on.
    void passwordNeeded(const QString &target, const QString &reason,
                        quillo::sync::SyncService::Trigger trigger);

private:
    void run(Trigger trigger);
    void finish(SyncSummary summary, Trigger trigger, const QString &target);
    void noteChangedHere();
    // Runs `work` on a thread of its own, waited for when the service goes.
    void runBeside(std::function<void()> work);

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    DirectSyncStore m_direct;
    QThread *m_thread = nullptr;
    // Set when the service goes: every thread it started gives up what it waits for.
    std::atomic<bool> m_stopping = false;
    std::optional<Trigger> m_followUp;
    // Passwords given in this session, by key.
    QHash<QString, QString> m_passwords;
    QString m_lastFailure;
    bool m_keyringMissing = false;
    QTimer m_startTimer;
    QTimer m_settleTimer;
    QTimer m_periodTimer;
    QList<QThread *> m_otherThreads;
};

} // namespace quillo::sync
