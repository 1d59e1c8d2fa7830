/*
 * Runs syncs on a worker thread, one at a time, and reports them on the service's own thread.
 * Timers, note changes and the user all enter through one gate, which drops the request, remembers
 * it as a follow-up or starts the thread. The worker opens the target, runs the engine and queues
 * its result back, where it either ends as a finished sync or asks for a password. Passwords given
 * in this session stay in memory and go before those looked up. Storing a password and testing a
 * connection use threads of their own, and one stop flag reaches them all.
 */
#include "sync/SyncService.h"

#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "sync/FolderTarget.h"
#include "sync/RemoteName.h"
#include "sync/SyncPassword.h"
#include "sync/WebDavTarget.h"

#include <QFileInfo>
#include <QThread>

namespace quillo::sync {

namespace {

// The keyring's own words, when they say more than that something failed.
QString detailOf(const PasswordLookup &lookup)
{
    // The result starts with a space so that callers can append it as it is: "Locked" becomes "
    // (Locked)", while an empty text or "Unknown error" adds nothing.
    const QString detail = lookup.detail.trimmed();
    if (detail.isEmpty() || detail.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral(" (%1)").arg(detail);
}

// The target named by `target`, on the thread calling (a server's connection lives there);
// none, with `error` set, when it cannot be used. A server's password is `password`, or
// the one kept in the keyring when that is empty; `passwordMissing` tells when there is
// neither.
std::unique_ptr<SyncTarget> openTarget(const QString &target, const QString &password, QString *error,
                                       bool *passwordMissing, bool *keyringMissing = nullptr,
                                       const std::atomic<bool> *stop = nullptr)
{
    if (isWebAddress(target)) {
        const std::optional<QUrl> url = WebDavTarget::collectionUrl(target, error);
        if (!url)
            return nullptr;
        // A password handed in is used as it is; the environment variable and the keyring are
        // asked only when it is empty and the address names a user.
        QString used = password;
        // A server without a user name is one that asks for no password.
        if (used.isEmpty() && !url->userName().isEmpty()) {
            const PasswordLookup lookup = lookUpSyncPassword(SyncService::passwordKey(target), stop);
            switch (lookup.outcome) {
            case PasswordLookup::Outcome::found:
                used = lookup.password;
                break;
            case PasswordLookup::Outcome::notKept:
                *error = QStringLiteral("no password is kept for it yet");
                break;
            case PasswordLookup::Outcome::refused:
                *error = QStringLiteral("the desktop's keyring refused to give it") + detailOf(lookup);
                break;
            case PasswordLookup::Outcome::noKeyring:
                *error = QStringLiteral("no keyring is available to keep it") + detailOf(lookup);
                if (keyringMissing)
                    *keyringMissing = true;
                break;
            }
            if (lookup.outcome != PasswordLookup::Outcome::found) {
                *passwordMissing = true;
                return nullptr;
            }
        }
        return std::make_unique<WebDavTarget>(*url, used);
    }
    // A relative path would depend on the directory the program was started from, so the same
    // setting could mean different folders.
    if (!QFileInfo(target).isAbsolute()) {
        *error = QStringLiteral("the sync folder %1 is not a full path").arg(target);
        return nullptr;
    }
    auto folder = std::make_unique<FolderTarget>(target);
    if (const QString problem = folder->check(); !problem.isEmpty()) {
        *error = problem;
        return nullptr;
    }
    return folder;
}

} // namespace

SyncService::SyncService(model::NoteStore &store, model::Preferences &preferences, QObject *parent)
    : QObject(parent), m_store(store), m_preferences(preferences), m_direct(store)
{
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(startDelayMs);
    // Each further change restarts this single-shot timer, so a run of edits leads to one sync,
    // settleDelayMs after the last of them.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(settleDelayMs);
    m_periodTimer.setInterval(periodMs);
    connect(&m_startTimer, &QTimer::timeout, this, [this] { syncNow(Trigger::start); });
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { syncNow(Trigger::changes); });
    connect(&m_periodTimer, &QTimer::timeout, this, [this] { syncNow(Trigger::timer); });
    connect(&m_store, &model::NoteStore::notesChanged, this, &SyncService::noteChangedHere);
    connect(&m_store, &model::NoteStore::noteChanged, this, &SyncService::noteChangedHere);
    // A failure kept from the former settings no longer applies. Only the settle timer needs
    // stopping here: syncNow() itself turns away the other timers while automatic syncing is off.
    connect(&m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
        if (key == model::Preferences::syncTargetKey || key == model::Preferences::syncAutomaticallyKey) {
            m_lastFailure.clear();
            if (!syncsAutomatically())
                m_settleTimer.stop();
        }
    });
}

SyncService::~SyncService()
{
    // Calls carried to this thread that have not begun are given up, so the threads end.
    m_stopping.store(true);
    if (m_thread)
        m_thread->wait();
    delete m_thread;
    // The list stays unchanged during this loop, because finished threads are taken out of it by
    // calls queued to this thread, which is busy here.
    for (QThread *thread : std::as_const(m_otherThreads)) {
        thread->wait();
        delete thread;
    }
}

void SyncService::setEditor(DirectSyncStore::Editor editor)
{
    m_direct.setEditor(std::move(editor));
}

QString SyncService::target() const
{
    return m_preferences.syncTarget();
}

bool SyncService::syncsAutomatically() const
{
    return !target().isEmpty() && m_preferences.syncsAutomatically();
}

QDateTime SyncService::lastSyncTime() const
{
    return m_preferences.lastSyncTime();
}

// Empty for a folder and for an address that cannot be parsed; setPassword() relies on this to
// tell that there is nothing to keep a password for.
QString SyncService::passwordKey(const QString &target)
{
    if (!isWebAddress(target))
        return {};
    QString error;
    const std::optional<QUrl> url = WebDavTarget::collectionUrl(target, &error);
    return url ? WebDavTarget::keyOf(*url) : QString();
}

void SyncService::setDelaysForTesting(int startMs, int settleMs)
{
    m_startTimer.setInterval(startMs);
    m_settleTimer.setInterval(settleMs);
}

void SyncService::start()
{
    // The period timer runs even while automatic syncing is off, since syncNow() drops its ticks
    // then; switching the setting on later needs no second start().
    m_periodTimer.start();
    if (syncsAutomatically())
        m_startTimer.start();
}

void SyncService::noteChangedHere()
{
    // The sync's own changes are not the user's.
    if (m_direct.isChanging() || !syncsAutomatically())
        return;
    m_settleTimer.start();
}

void SyncService::syncNow(Trigger trigger)
{
    // The user's own request passes even when automatic syncing is off, but nothing passes once
    // the service is stopping.
    if (m_stopping.load() || (trigger != Trigger::user && !syncsAutomatically()))
        return;
    // There is one slot for a follow-up. If changes, timer and user ask in that order during a
    // sync, it holds changes, still changes, then user; a later timer does not replace it.
    if (m_thread) {
        // One sync at a time; one asked for meanwhile follows, as the user's when one was.
        if (!m_followUp || trigger == Trigger::user)
            m_followUp = trigger;
        return;
    }
    run(trigger);
}

void SyncService::run(Trigger trigger)
{
    // This sync covers the changes the timer was waiting to send.
    m_settleTimer.stop();
    const QString target = this->target();
    if (target.isEmpty()) {
        // With no target there is no thread: syncFinished comes at once with the failure, without
        // a syncStarted before it.
        SyncSummary summary;
        summary.failure = QStringLiteral("no sync folder or server is chosen");
        finish(summary, trigger, target);
        return;
    }
    // Password and database path are read here, on the service's thread, and captured by value, so
    // the worker does not touch the password map while setPassword() may be changing it.
    const QString password = m_passwords.value(passwordKey(target));
    const std::atomic<bool> *stop = &m_stopping;
    const QString databasePath = m_store.databasePath();
    m_thread = QThread::create([this, target, password, trigger, stop, databasePath] {
        QString error;
        bool passwordMissing = false;
        bool keyringMissing = false;
        SyncSummary summary;
        std::unique_ptr<SyncTarget> syncTarget =
            openTarget(target, password, &error, &passwordMissing, &keyringMissing, stop);
        bool refused = false;
        if (syncTarget) {
            syncTarget->setStopFlag(stop);
            // The engine keeps references to the store and the target, so both are declared before
            // it and outlive it.
            MainThreadSyncStore store(m_direct, this, stop, databasePath);
            SyncEngine engine(store, *syncTarget);
            engine.setStopFlag(stop);
            summary = engine.run();
            // Asked while the target still exists, and only after a failure, so a sync that
            // succeeded never leads to a password prompt.
            refused = summary.failed() && syncTarget->credentialsRefused();
        } else {
            summary.failure = error;
        }
        const bool noKeyring = keyringMissing;
        // The result is carried to the service's thread, because the members, the preferences and
        // the signals below belong there. If the service is destroyed first, the queued call is
        // dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, summary, trigger, target, password, passwordMissing, refused, noKeyring] {
                if (noKeyring)
                    m_keyringMissing = true;
                const QString key = passwordKey(target);
                // A password given while this sync ran is tried by the sync that follows.
                const bool givenSince = m_passwords.value(key) != password;
                // The password is asked for only when it was missing or refused, is still the one
                // this sync started with, and the target is still the chosen one. If the map held
                // nothing at the start and "abc" was typed meanwhile, the sync simply finishes as
                // failed.
                if ((!passwordMissing && !refused) || givenSince || target != this->target()) {
                    finish(summary, trigger, target);
                    return;
                }
                // What the server refused is not tried again; the user is asked anew.
                if (refused)
                    m_passwords.remove(key);
                // The worker queued this call shortly before its end and may still be closing the
                // target; a QThread must not be deleted while it runs.
                m_thread->wait();
                delete m_thread;
                m_thread = nullptr;
                // A follow-up would meet the same missing or refused password, so it is dropped.
                // On this path passwordNeeded takes the place of syncFinished, and as m_thread is
                // already null, a slot may call syncNow() at once.
                m_followUp.reset();
                m_lastFailure = summary.failure;
                Q_EMIT passwordNeeded(target,
                                      refused ? QStringLiteral("the server refused the user name or password")
                                              : summary.failure,
                                      trigger);
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("quillo-sync"));
    // m_thread is already set here, so a sync asked for by a slot of this signal becomes a
    // follow-up and does not start a second thread.
    Q_EMIT syncStarted(trigger);
    m_thread->start();
}

void SyncService::finish(SyncSummary summary, Trigger trigger, const QString &target)
{
    // There is no thread when run() found no target. Otherwise it is gone before syncFinished is
    // emitted, so that a slot can start the next sync directly.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    summary.target = target;
    // A sync with a target that was replaced meanwhile says nothing of the new one.
    if (target == this->target()) {
        // An empty failure clears the one before it; the time of the last sync moves only on
        // success.
        m_lastFailure = summary.failure;
        if (!summary.failed())
            m_preferences.setLastSyncTime(QDateTime::currentDateTime());
    }
    Q_EMIT syncFinished(summary, trigger);
    // Notes changed while this sync ran started the settle delay by their change; one that
    // waits to be closed is synced once the window closes it.
    if (m_followUp) {
        const Trigger next = *m_followUp;
        // Emptied before the call, because with no target chosen syncNow() comes straight back
        // into finish(), which would find the same follow-up again and never end.
        m_followUp.reset();
        syncNow(next);
    }
}

// Does not wait: a running sync sees the flag and ends on its own, and the destructor waits for
// the threads. The flag is not cleared again here, so syncNow() does nothing from now on.
void SyncService::stop()
{
    m_stopping.store(true);
    m_startTimer.stop();
    m_settleTimer.stop();
    m_periodTimer.stop();
    m_followUp.reset();
}

// True until a sync has looked for a password and found no keyring; connection tests do not change
// it.
bool SyncService::hasKeyring() const
{
    return !m_keyringMissing;
}

void SyncService::runBeside(std::function<void()> work)
{
    QThread *thread = QThread::create(std::move(work));
    // Listed so that the destructor can wait for work still running; a thread that ends earlier
    // takes itself off the list and is deleted through the event loop.
    m_otherThreads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_otherThreads.removeOne(thread);
        thread->deleteLater();
    });
    thread->start();
}

void SyncService::setPassword(const QString &target, const QString &password, bool keep,
                              std::function<void(bool, const QString &)> done)
{
    const QString key = passwordKey(target);
    if (key.isEmpty())
        return;
    // Kept in memory first, so the next sync can use it whether or not the keyring accepts it.
    // `done` reports on the keyring alone and is not called when `keep` is false or the target
    // takes no password.
    m_passwords.insert(key, password);
    if (!keep)
        return;
    const std::atomic<bool> *stop = &m_stopping;
    runBeside([this, key, password, done, stop] {
        QString problem;
        const bool kept = storeSyncPassword(key, password, &problem, stop);
        QMetaObject::invokeMethod(
            this,
            [done, kept, problem] {
                if (done)
                    done(kept, problem);
            },
            Qt::QueuedConnection);
    });
}

void SyncService::testConnection(const QString &target, const QString &password,
                                 std::function<void(bool, const QString &)> done)
{
    const std::atomic<bool> *stop = &m_stopping;
    // The password typed for the test comes first, then the one of this session; if both are
    // empty, openTarget() looks one up. The test only lists the target and runs no sync.
    const QString given = password.isEmpty() ? m_passwords.value(passwordKey(target)) : password;
    runBeside([this, target, given, done, stop] {
        QString error;
        bool passwordMissing = false;
        bool ok = false;
        QString message;
        if (std::unique_ptr<SyncTarget> syncTarget =
                openTarget(target, given, &error, &passwordMissing, nullptr, stop)) {
            syncTarget->setStopFlag(stop);
            if (const std::optional<QList<SyncTarget::Entry>> entries = syncTarget->list(&error)) {
                qint64 notes = 0;
                for (const SyncTarget::Entry &entry : *entries) {
                    const std::optional<RemoteName> name = RemoteName::parse(entry.name);
                    // Adds 1 for a note file and 0 for a name that does not parse or is of another
                    // kind: three entries of which two are notes count as 2.
                    notes += name && name->kind == RemoteName::Kind::note;
                }
                ok = true;
                message = notes == 0   ? QStringLiteral("Connected. No notes are there yet.")
                          : notes == 1 ? QStringLiteral("Connected. One note is there.")
                                       : QStringLiteral("Connected. %1 notes are there.").arg(notes);
            }
        }
        // `ok` is still false when the target could not be opened or listed. The error texts are
        // fragments, so "the sync folder notes is not a full path" gets a capital letter and a
        // full stop.
        if (!ok)
            message = passwordMissing ? QStringLiteral("Type the password to test the connection.")
                                      : error.left(1).toUpper() + error.mid(1) + QLatin1Char('.');
        QMetaObject::invokeMethod(
            this, [done, ok, message] { done(ok, message); }, Qt::QueuedConnection);
    });
}

} // namespace quillo::sync
