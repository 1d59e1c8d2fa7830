/*
 * Joins the sync service to the window: it offers the sync actions, words each outcome for the
 * notice bar or a toast, and hands what the user enters back to the service and the preferences.
 * Results arrive through finished and passwordNeeded. Notices go through say, which shows them or
 * parks one in m_waiting until the bar hides. m_shownKind and m_shownNotice record what was last
 * put in the bar, so a sync notice can be told from somebody else's. Once closing has begun,
 * closing a note no longer starts a sync.
 */
#include "app/SyncControl.h"

#include "app/ContentView.h"
#include "app/SyncSettingsDialog.h"
#include "editor/NoteEditorView.h"
#include "model/Note.h"
#include "model/Preferences.h"
#include "sync/WebDavTarget.h"
#include "ui/NoticeBar.h"
#include "ui/Toast.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace quillo::app {

using sync::SyncService;
using sync::SyncSummary;
using Open = sync::DirectSyncStore::Editor::Open;

namespace {

// Makes a fragment fit to stand alone: "disk full" becomes "Disk full.", and a text that already
// ends in a full stop gets no second one.
QString sentence(const QString &text)
{
    QString said = text.left(1).toUpper() + text.mid(1);
    if (!said.endsWith(QLatin1Char('.')))
        said += QLatin1Char('.');
    return said;
}

// Only exactly 1 takes the singular text; any other number, 0 included, replaces %1 in the plural
// one.
QString count(qsizetype n, const char *one, const char *many)
{
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
}

} // namespace

SyncControl::SyncControl(ContentView *content, model::NoteStore &store, model::Preferences &preferences,
                         QWidget *window)
    : QObject(window), m_content(content), m_preferences(preferences), m_window(window)
{
    m_service = new SyncService(store, preferences, this);
    sync::DirectSyncStore::Editor editor;
    // Answers whether the note is open in the editor: no when another note or none is there, saved
    // when its text could be flushed, unsaved when a title is being typed or the flush failed.
    editor.saveIfOpen = [this](qint64 noteId) {
        editor::NoteEditorView *screen = m_content->editorView();
        if (!screen || !screen->note() || screen->note()->id() != noteId)
            return Open::no;
        // Set before the outcome is known, so a note that was saved also gets another sync once it
        // is closed.
        m_waitsForClose = true;
        // A title being typed is left as it is: saving it would trim it under the cursor.
        if (screen->hasUnsavedTitle())
            return Open::unsaved;
        return screen->flush() ? Open::saved : Open::unsaved;
    };
    editor.showAnew = [this](qint64 noteId) { m_content->showNoteAnew(noteId); };
    m_service->setEditor(std::move(editor));

    m_syncNow = new QAction(QStringLiteral("Sync Now"), this);
    m_syncNow->setObjectName(QStringLiteral("syncNow"));
    m_syncNow->setShortcut(QKeySequence(Qt::Key_F5));
    connect(m_syncNow, &QAction::triggered, this, &SyncControl::syncNow);
    m_settings = new QAction(QStringLiteral("Sync Settings…"), this);
    m_settings->setObjectName(QStringLiteral("syncSettings"));
    connect(m_settings, &QAction::triggered, this, &SyncControl::showSettings);
    m_status = new QAction(this);
    m_status->setEnabled(false);
    m_bar = m_content->noticeBar();
    // The filter notices when the bar hides, which is when a parked message gets its turn.
    m_bar->installEventFilter(this);

    connect(m_service, &SyncService::syncStarted, this, &SyncControl::updateStatus);
    connect(m_service, &SyncService::syncFinished, this, &SyncControl::finished);
    connect(m_service, &SyncService::passwordNeeded, this, &SyncControl::passwordNeeded);
    connect(&m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
        if (key == model::Preferences::syncTargetKey || key == model::Preferences::lastSyncTimeKey)
            updateStatus();
    });
    // A note left by a sync because it was open is synced once it is closed.
    connect(m_content, &ContentView::noteClosed, this, [this] {
        // While the window closes, the open note closes too, and that must not start a new sync.
        if (!m_waitsForClose || m_closing)
            return;
        // Cleared before the sync starts, because that sync may find a note open and set it again
        // through saveIfOpen.
        m_waitsForClose = false;
        m_service->syncNow(SyncService::Trigger::changes);
    });
    updateStatus();
}

SyncControl::~SyncControl() = default;

void SyncControl::start()
{
    m_service->start();
}

QString SyncControl::targetName() const
{
    const QString target = m_service->target();
    if (!sync::isWebAddress(target))
        return QDir::toNativeSeparators(target);
    // The server and the folder on it, without the scheme and the user.
    const QUrl url(target);
    // Without its scheme the address still begins with two slashes, which mid(2) cuts off:
    // //server/notes becomes server/notes.
    return url.toDisplayString(QUrl::RemoveScheme | QUrl::RemoveUserInfo).mid(2);
}

// Counts calendar days in local time, not spans of 24 hours: a sync at 23:50 is already
// "yesterday" at 00:10. A time on a later day than now gives a negative count and falls through to
// the dated form.
QString SyncControl::lastSyncedText(const QDateTime &when, const QDateTime &now)
{
    const QDateTime local = when.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return QStringLiteral("Last synced today at %1").arg(time);
    if (days == 1)
        return QStringLiteral("Last synced yesterday at %1").arg(time);
    // Month names are English whatever the system's language, to match the sentence around them.
    // The year is added only when it differs from the current one.
    const QLocale english(QLocale::English);
    const QString date = local.date().year() == now.toLocalTime().date().year()
                             ? english.toString(local.date(), QStringLiteral("d MMMM"))
                             : english.toString(local.date(), QStringLiteral("d MMMM yyyy"));
    return QStringLiteral("Last synced on %1 at %2").arg(date, time);
}

QString SyncControl::statusText() const
{
    // The order of these checks decides what is said: a running sync hides an earlier failure, and
    // a failure hides the time of the last sync.
    if (m_service->target().isEmpty())
        return QStringLiteral("Sync is off");
    if (m_service->isSyncing())
        return QStringLiteral("Syncing…");
    if (!m_service->lastFailure().isEmpty())
        return QStringLiteral("The last sync failed");
    const QDateTime last = m_service->lastSyncTime();
    return last.isValid() ? lastSyncedText(last, QDateTime::currentDateTime())
                          : QStringLiteral("Not synced yet");
}

void SyncControl::updateStatus()
{
    m_status->setText(statusText());
    m_syncNow->setEnabled(!m_service->isSyncing());
}

void SyncControl::syncNow()
{
    // With no target there is nothing to sync with, so the settings open instead.
    if (m_service->target().isEmpty()) {
        showSettings();
        return;
    }
    m_service->syncNow(SyncService::Trigger::user);
    updateStatus();
}

// The kind alone is not enough, since it stays set after the user dismisses the bar or something
// else writes to it. The bar must also be up and still hold the very text that say put there.
bool SyncControl::oursShowing() const
{
    const ui::NoticeBar *bar = m_content->noticeBar();
    return m_shownKind != Notice::none && !bar->isHidden() && bar->message() == m_shownNotice;
}

// Returns true when the message went into the bar and false when it was parked. With asked set, it
// replaces whatever the bar holds; otherwise it replaces only a sync notice or fills a hidden bar.
bool SyncControl::say(Notice kind, const QString &message, const QList<ui::NoticeBar::Action> &actions,
                      bool asked)
{
    std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
    ui::NoticeBar *bar = m_content->noticeBar();
    // What the bar says of something else (notes to restore, a store set aside) stays until
    // it is dealt with; what a sync nobody asked for has to say waits for the bar.
    if (!asked && !bar->isHidden() && !oursShowing()) {
        // There is room for one waiting message, so a newer one takes the place of an older one.
        m_waiting = Waiting{kind, message, actions};
        return false;
    }
    // What is shown now is newer than anything parked, so the parked message is dropped.
    m_waiting.reset();
    bar->showMessage(message, actions);
    m_shownNotice = message;
    m_shownKind = kind;
    return true;
}

// Hiding only schedules the follow-up: the zero timer lets the hide finish before the bar is shown
// again. The event itself goes on to the base class.
bool SyncControl::eventFilter(QObject *watched, QEvent *event)
{
    // The bar was dealt with: what waited is said now, unless a sync said something since.
    // (The bar is also hidden while the window goes, when the view is no longer whole: only
    // the watched pointer is compared here.)
    if (event->type() == QEvent::Hide && m_waiting && watched == m_bar.data())
        QTimer::singleShot(0, this, [this] {
            const auto *bar = qobject_cast<ui::NoticeBar *>(m_bar.data());
            // Checked again because, before the timer fires, a sync may have cleared the waiting
            // message or something else may have taken the bar.
            if (!m_waiting || !bar || !bar->isHidden())
                return;
            // A copy is needed: say resets m_waiting, and references into it would be left
            // dangling.
            const Waiting waiting = *m_waiting;
            say(waiting.kind, waiting.message, waiting.actions, true);
        });
    return QObject::eventFilter(watched, event);
}

// Handles one outcome in order of weight: failure, both versions kept, items left alone, and last
// a plain summary for a sync the user asked for. Each case returns, so a lesser one is not
// announced on top of a greater.
void SyncControl::finished(const SyncSummary &summary, SyncService::Trigger trigger)
{
    // Comes before the target check, so the status line and the Sync Now action are refreshed even
    // when the result belongs to a replaced target.
    updateStatus();
    // A sync with a target the user has since replaced has nothing to say of the new one.
    if (summary.target != m_service->target())
        return;
    const bool user = trigger == SyncService::Trigger::user;
    if (summary.failed()) {
        // Repetition is judged by the finished text. An automatic sync that fails for the same
        // reason stays quiet while the notice is up, but a new reason, or a notice the user has
        // dismissed, lets it speak again.
        const QString message =
            QStringLiteral("Quillo couldn't sync with %1: %2").arg(targetName(), sentence(summary.failure));
        // A failure still showing is not said again by every automatic sync.
        if (user || !oursShowing() || m_shownNotice != message)
            say(Notice::failure, message, retryActions(), user);
        return;
    }
    // The sync works again: what said it did not goes, or no longer waits.
    if (m_waiting && (m_waiting->kind == Notice::failure || m_waiting->kind == Notice::password))
        m_waiting.reset();
    // Only failure and password notices are outdated by a success. News, such as a note kept in
    // two versions, stays for the user to deal with.
    if (oursShowing() && (m_shownKind == Notice::failure || m_shownKind == Notice::password)) {
        m_content->noticeBar()->dismiss();
        m_shownKind = Notice::none;
    }
    // Every problem goes to standard error, while the sentence built below gives their number and
    // quotes just the first.
    for (const QString &problem : summary.problems)
        std::fprintf(stderr, "quillo: %s\n", qPrintable(problem));
    // Files or notes left as they were, said with the news of both versions kept or alone.
    const QString leftAsTheyWere =
        summary.problems.isEmpty()
            ? QString()
            : QStringLiteral("%1 left as %2: %3")
                  .arg(count(summary.problems.size(), "one file or note was", "%1 files or notes were"),
                       summary.problems.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"),
                       sentence(summary.problems.front()));
    if (!summary.conflicts.isEmpty()) {
        // Copied out of the summary because the Show button can be pressed long after this call
        // has returned. With several conflicts, Show opens the first.
        const QString first = summary.conflicts.front();
        QString message =
            summary.conflicts.size() == 1
                ? QStringLiteral(
                      "A note was changed here and elsewhere, so both versions are kept: the other one "
                      "is \u201C%1\u201D.")
                      .arg(first)
                : QStringLiteral(
                      "%1 notes were changed here and elsewhere, so both versions are kept: the other "
                      "ones are titled \u201C(conflict …)\u201D.")
                      .arg(summary.conflicts.size());
        // Joined as a second sentence, for example "Also, 2 files or notes were left as they were:
        // …", because the return below skips the separate notice for them.
        if (!leftAsTheyWere.isEmpty())
            message += QStringLiteral(" Also, ") + leftAsTheyWere;
        // Kept news: always said, over anything but the user's other news.
        say(Notice::news, message,
            {{QStringLiteral("Show"),
              [this, first] {
                  m_content->openNoteTitled(first);
                  return true;
              }}},
            true);
        return;
    }
    if (!leftAsTheyWere.isEmpty()) {
        const QString message =
            QStringLiteral("Quillo synced with %1, but %2").arg(targetName(), leftAsTheyWere);
        // Passing user as the last argument lets a sync the user asked for replace what is in the
        // bar, while an automatic one waits its turn.
        say(Notice::news, message,
            {{QStringLiteral("Sync Settings…"),
              [this] {
                  showSettings();
                  return true;
              }}},
            user);
        return;
    }
    // An automatic sync that went through without conflicts or problems says nothing.
    if (!user)
        return;
    // Parts that are zero are left out. Three notes sent, one received and two deleted read "3
    // notes sent, one received, 2 deleted".
    QStringList done;
    if (!summary.sent.isEmpty())
        done.append(count(summary.sent.size(), "one note sent", "%1 notes sent"));
    if (!summary.taken.isEmpty())
        done.append(count(summary.taken.size(), "one received", "%1 received"));
    // Deletions on either side are added into one figure.
    const qsizetype deleted = summary.deletedHere.size() + summary.deletedThere.size();
    if (deleted > 0)
        done.append(count(deleted, "one deleted", "%1 deleted"));
    // "In step" is said only if nothing moved and nothing was put off. If notes were only put off,
    // the text is "Synced with …." and the sentence about them follows.
    QString message =
        done.isEmpty() && summary.deferred.isEmpty()
            ? QStringLiteral("Your notes are in step with %1.").arg(targetName())
            : QStringLiteral("Synced with %1%2")
                  .arg(targetName(), done.isEmpty() ? QStringLiteral(".")
                                                    : QStringLiteral(": ") + done.join(QStringLiteral(", ")) +
                                                          QLatin1Char('.'));
    if (!summary.deferred.isEmpty())
        message += QLatin1Char(' ') + (summary.deferred.size() == 1
                                           ? QStringLiteral("One note waits for the next sync: %1")
                                                 .arg(sentence(summary.deferred.front()))
                                           : QStringLiteral("%1 notes wait for the next sync; the first: %2")
                                                 .arg(summary.deferred.size())
                                                 .arg(sentence(summary.deferred.front())));
    // A toast leaves the notice bar alone, so a routine summary does not push out a notice that is
    // still showing.
    ui::Toast::showMessage(m_content, message);
}

// Try Again runs as the user's own sync, so its result is reported even if it fails again with the
// same text.
QList<ui::NoticeBar::Action> SyncControl::retryActions()
{
    return {{QStringLiteral("Try Again"),
             [this] {
                 m_service->syncNow(SyncService::Trigger::user);
                 return true;
             }},
            {QStringLiteral("Sync Settings…"), [this] {
                 showSettings();
                 return true;
             }}};
}

// A sync the user asked for opens the password dialog at once. An automatic one only posts a
// notice whose button opens it, so no dialog appears in the middle of other work.
void SyncControl::passwordNeeded(const QString &target, const QString &reason, SyncService::Trigger trigger)
{
    updateStatus();
    if (trigger == SyncService::Trigger::user) {
        askForPassword(target, reason);
        return;
    }
    const QString message =
        QStringLiteral("Quillo needs the password for %1 to sync: %2").arg(targetName(), sentence(reason));
    say(Notice::password, message,
        {{QStringLiteral("Enter Password…"),
          [this, target, reason] {
              // Uses the target the sync reported, not the one set when the button is pressed.
              askForPassword(target, reason);
              return true;
          }}},
        false);
}

// Reached from the setPassword callback of either dialog when the password was not kept. It counts
// as asked for, since it answers something the user just did, and so replaces what the bar holds.
void SyncControl::keptForThisRun(const QString &problem)
{
    say(Notice::news, QStringLiteral("The password is used until Quillo quits: %1").arg(sentence(problem)),
        {}, true);
}

// Takes a value rather than only switching on, so that syncing after a note closes can resume if
// the window stays open after all.
void SyncControl::setClosing(bool closing)
{
    m_closing = closing;
}

void SyncControl::stop()
{
    // Set before the service stops, so a note closed from here on does not start it again.
    m_closing = true;
    m_service->stop();
}

void SyncControl::askForPassword(const QString &target, const QString &reason)
{
    // One dialog at a time: a further call brings the open one forward, and that one keeps the
    // target and reason it was opened with.
    if (m_passwordDialog) {
        m_passwordDialog->raise();
        m_passwordDialog->activateWindow();
        return;
    }
    const QUrl url(target);
    auto *dialog = new QDialog(m_window);
    m_passwordDialog = dialog;
    dialog->setObjectName(QStringLiteral("syncPassword"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Sync Password"));
    auto *layout = new QVBoxLayout(dialog);
    const QString who = url.userName().isEmpty()
                            ? QStringLiteral("Type the password for %1").arg(url.host())
                            : QStringLiteral("Type the password of %1 on %2").arg(url.userName(), url.host());
    auto *label = new QLabel(QStringLiteral("%1 to sync your notes: %2.").arg(who, reason), dialog);
    // The reason and the user name come from elsewhere; as plain text, any markup in them is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("password"));
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(QStringLiteral("Password"));
    layout->addWidget(field);
    auto *keep = new QCheckBox(QStringLiteral("Keep the password in the desktop's keyring"), dialog);
    keep->setObjectName(QStringLiteral("keepInKeyring"));
    // Without a keyring the password lives only as long as this run.
    keep->setChecked(m_service->hasKeyring());
    // With no keyring the box is unticked and greyed, so it cannot promise something that will not
    // happen.
    keep->setEnabled(m_service->hasKeyring());
    layout->addWidget(keep);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Sync"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // An empty password cannot be sent; the button starts disabled because the field starts empty.
    connect(field, &QLineEdit::textChanged, dialog, [buttons](const QString &text) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
    });
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, field, keep, target] {
        // The password is handed over before syncNow, so the sync that follows can use it. It goes
        // with the captured target, the one named in the dialog.
        m_service->setPassword(target, field->text(), keep->isChecked(),
                               [this](bool kept, const QString &problem) {
                                   if (!kept)
                                       keptForThisRun(problem);
                               });
        dialog->accept();
        m_service->syncNow(SyncService::Trigger::user);
        updateStatus();
    });
    // open returns at once, so the work is done in the handlers above, after this function has
    // ended; they therefore capture their pointers and the target by value.
    dialog->open();
    field->setFocus();
}

void SyncControl::showSettings()
{
    if (m_settingsDialog) {
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return;
    }
    // The dialog holds the test callback and belongs to the window, not to the service, so the
    // guarded pointer skips the call if the service has gone first.
    QPointer<SyncService> service(m_service);
    auto *dialog = new SyncSettingsDialog(
        m_preferences.syncTarget(), m_preferences.syncsAutomatically(),
        [service](const QString &target, const QString &password,
                  std::function<void(bool, const QString &)> done) {
            if (service)
                service->testConnection(target, password, std::move(done));
        },
        m_window);
    m_settingsDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_service->hasKeyring()) {
        dialog->keyringBox()->setChecked(false);
        dialog->keyringBox()->setEnabled(false);
    }
    // With a target set, a failure takes precedence over the time of the last sync. With no target
    // the line stays empty, whatever happened before.
    const QString failure = m_service->lastFailure();
    dialog->setLastSyncText(
        failure.isEmpty() || m_service->target().isEmpty()
            ? (m_service->lastSyncTime().isValid() && !m_service->target().isEmpty()
                   ? lastSyncedText(m_service->lastSyncTime(), QDateTime::currentDateTime())
                   : QString())
            : QStringLiteral("The last sync failed: %1").arg(sentence(failure)));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString target = dialog->target();
        // Compared before anything is written, because setSyncTarget would make the two equal and
        // the sync decision below needs the answer.
        const bool changed = target != m_preferences.syncTarget();
        if (changed) {
            // The old time tells of the previous target. It is cleared first, so that whoever
            // hears of the new target does not find that time beside it.
            m_preferences.setLastSyncTime({});
            m_preferences.setSyncTarget(target);
        }
        m_preferences.setSyncsAutomatically(dialog->syncsAutomatically());
        // An empty field means no new password was typed, so setPassword is not called. A sync
        // starts only with a target set and either the target changed or a password typed;
        // switching automatic syncing on or off alone starts none here.
        if (!dialog->password().isEmpty())
            m_service->setPassword(target, dialog->password(), dialog->keepPasswordInKeyring(),
                                   [this](bool kept, const QString &problem) {
                                       if (!kept)
                                           keptForThisRun(problem);
                                   });
        if (!target.isEmpty() && (changed || !dialog->password().isEmpty()))
            m_service->syncNow(SyncService::Trigger::user);
        updateStatus();
    });
    dialog->open();
}

} // namespace quillo::app
