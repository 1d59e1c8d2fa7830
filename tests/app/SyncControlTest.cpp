#include "app/SyncControl.h"

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "editor/NoteEditorView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/NoticeBar.h"
#include "ui/Toast.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillo;
using app::SyncControl;

namespace {

class SyncControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = model::NoteStore::open(m_data.path());
        ASSERT_TRUE(m_store);
        m_preferences = std::make_unique<model::Preferences>(m_data.path());
        m_preferences->setSyncsAutomatically(false);
        m_window = std::make_unique<app::MainWindow>(*m_store, *m_preferences);
        m_sync = m_window->syncControl();
    }

    // File > Sync Now, waited for.
    bool syncNow()
    {
        QSignalSpy finished(m_sync->service(), &sync::SyncService::syncFinished);
        m_sync->syncNowAction()->trigger();
        return finished.wait(15'000);
    }
    ui::NoticeBar *bar() const { return m_window->contentView()->noticeBar(); }

    // Another machine takes in the one note of the sync folder, gives it `text` and sends it.
    void changeOnAnotherMachine(const QString &text)
    {
        QTemporaryDir other;
        const auto store = model::NoteStore::open(other.path());
        model::Preferences preferences(other.path());
        preferences.setSyncTarget(m_folder.path());
        sync::SyncService service(*store, preferences);
        QSignalSpy finished(&service, &sync::SyncService::syncFinished);
        service.syncNow();
        ASSERT_TRUE(finished.wait(15'000));
        ASSERT_EQ(store->notes().size(), 1);
        ASSERT_TRUE(
            store->notes().front()->updateContent(model::AttributedText(text, model::defaultAttributes())));
        service.syncNow();
        ASSERT_TRUE(finished.wait(15'000));
        store->waitForBackgroundWrites();
    }

    QTemporaryDir m_data, m_folder;
    std::unique_ptr<model::NoteStore> m_store;
    std::unique_ptr<model::Preferences> m_preferences;
    std::unique_ptr<app::MainWindow> m_window;
    SyncControl *m_sync = nullptr;
};

} // namespace

TEST(SyncControlText, SaysWhenTheNotesWereLastSynced)
{
    const QDateTime now(QDate(2027, 1, 3), QTime(15, 30));
    const struct
    {
        QDateTime when;
        const char *said;
    } cases[] = {
        {QDateTime(QDate(2027, 1, 3), QTime(9, 5)), "Last synced today at 09:05"},
        {QDateTime(QDate(2027, 1, 2), QTime(23, 59)), "Last synced yesterday at 23:59"},
        {QDateTime(QDate(2027, 1, 1), QTime(14, 2)), "Last synced on 1 January at 14:02"},
        {QDateTime(QDate(2026, 12, 31), QTime(8, 0)), "Last synced on 31 December 2026 at 08:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncControl::lastSyncedText(c.when, now).toStdString(), c.said);
}

TEST_F(SyncControlTest, AFailureStaysInTheNoticeBarUntilASyncWorksAgain)
{
    EXPECT_EQ(m_sync->statusText(), QStringLiteral("Sync is off"));
    m_preferences->setSyncTarget(m_folder.filePath(QStringLiteral("gone")));
    ASSERT_TRUE(syncNow());
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_TRUE(bar()->message().startsWith(QStringLiteral("Quillo couldn't sync with ")))
        << bar()->message().toStdString();
    QStringList actions;
    for (const QPushButton *button : bar()->actionButtons())
        actions.append(button->text());
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Try Again"), QStringLiteral("Sync Settings…")}));
    EXPECT_EQ(m_sync->statusText(), QStringLiteral("The last sync failed"));

    m_preferences->setSyncTarget(m_folder.path());
    ASSERT_TRUE(m_store->insert(std::make_unique<model::Note>(QStringLiteral("Walk"), QStringLiteral("Park"),
                                                              std::nullopt, model::PaperStyle::lines)));
    ASSERT_TRUE(syncNow());
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_TRUE(m_sync->statusText().startsWith(QStringLiteral("Last synced today at ")));
    const auto toasts = m_window->findChildren<ui::Toast *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(
        toasts.front()->message(),
        QStringLiteral("Synced with %1: one note sent.").arg(QDir::toNativeSeparators(m_folder.path())));
}

TEST_F(SyncControlTest, AConflictOffersToShowTheOtherVersion)
{
    m_preferences->setSyncTarget(m_folder.path());
    model::Note *note = m_store->insert(std::make_unique<model::Note>(
        QStringLiteral("Plan"), QStringLiteral("Here"), std::nullopt, model::PaperStyle::lines));
    ASSERT_TRUE(note);
    ASSERT_TRUE(syncNow());
    // Another machine changes the note's file while it is changed here too.
    ASSERT_NO_FATAL_FAILURE(changeOnAnotherMachine(QStringLiteral("There")));
    ASSERT_TRUE(note->updateContent(
        model::AttributedText(QStringLiteral("Here, changed"), model::defaultAttributes())));
    ASSERT_TRUE(syncNow());
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_TRUE(bar()->message().contains(QStringLiteral("both versions are kept")))
        << bar()->message().toStdString();
    // A later sync that goes well leaves the news until it is seen.
    const QString news = bar()->message();
    ASSERT_TRUE(syncNow());
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->message(), news);
    ASSERT_EQ(bar()->actionButtons().size(), 1);
    bar()->actionButtons().front()->click();
    ASSERT_TRUE(m_window->contentView()->editorView());
    EXPECT_TRUE(
        m_window->contentView()->editorView()->note()->title().startsWith(QStringLiteral("Plan (conflict ")));
    EXPECT_EQ(m_window->contentView()->editorView()->note()->plainText(), QStringLiteral("There"));
}

// What the notice bar says of something else stays over a sync nobody asked for.
TEST_F(SyncControlTest, AnAutomaticSyncLeavesOtherNoticesAlone)
{
    m_preferences->setSyncsAutomatically(true);
    m_preferences->setSyncTarget(m_folder.filePath(QStringLiteral("gone")));
    m_window->show(); // the bar is told when it is hidden only in a shown window
    const QString restore = QStringLiteral("One note could not be saved last time.");
    bar()->showMessage(restore);
    QSignalSpy finished(m_sync->service(), &sync::SyncService::syncFinished);
    m_sync->service()->syncNow(sync::SyncService::Trigger::timer);
    ASSERT_TRUE(finished.wait(15'000));
    EXPECT_EQ(bar()->message(), restore);
    EXPECT_EQ(m_sync->statusText(), QStringLiteral("The last sync failed"));
    // Once that is dealt with, the failure is said.
    bar()->dismissButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar()->isHidden(); }, 2000));
    EXPECT_TRUE(bar()->message().startsWith(QStringLiteral("Quillo couldn't sync with ")));
    bar()->dismiss();

    // Asked for, the failure is said over it.
    ASSERT_TRUE(syncNow());
    EXPECT_TRUE(bar()->message().startsWith(QStringLiteral("Quillo couldn't sync with ")));
}

// A title being typed when a sync brings a change of its note is left as typed; the note
// waits for the next sync, and the sync does not say that everything is in step.
TEST_F(SyncControlTest, ATitleBeingTypedIsNotTouchedAndTheNoteWaits)
{
    m_preferences->setSyncTarget(m_folder.path());
    model::Note *note = m_store->insert(std::make_unique<model::Note>(
        QStringLiteral("Plan"), QStringLiteral("Here"), std::nullopt, model::PaperStyle::lines));
    ASSERT_TRUE(syncNow());
    ASSERT_NO_FATAL_FAILURE(changeOnAnotherMachine(QStringLiteral("There")));
    m_window->contentView()->openNote(note);
    QLineEdit *title = m_window->contentView()->editorView()->titleField();
    title->setText(QStringLiteral("Plan "));
    Q_EMIT title->textEdited(title->text());
    ASSERT_TRUE(m_window->contentView()->editorView()->hasUnsavedTitle());
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(title->text(), QStringLiteral("Plan "));
    EXPECT_EQ(note->plainText(), QStringLiteral("Here"));
    // The toast of the first sync gives way to this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto toasts = m_window->findChildren<ui::Toast *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.front()->message().contains(QStringLiteral("One note waits for the next sync")))
        << toasts.front()->message().toStdString();
}

// Files left as they were are said with the news of both versions kept, not lost behind it.
TEST_F(SyncControlTest, FilesLeftAsTheyWereAreSaidWithTheNewsOfAConflict)
{
    m_preferences->setSyncTarget(m_folder.path());
    model::Note *note = m_store->insert(std::make_unique<model::Note>(
        QStringLiteral("Plan"), QStringLiteral("Here"), std::nullopt, model::PaperStyle::lines));
    ASSERT_TRUE(syncNow());
    ASSERT_NO_FATAL_FAILURE(changeOnAnotherMachine(QStringLiteral("There")));
    ASSERT_TRUE(note->updateContent(
        model::AttributedText(QStringLiteral("Here, changed"), model::defaultAttributes())));
    QFile damaged(m_folder.filePath(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.quillo-note")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    ASSERT_EQ(damaged.write("not a note"), 10);
    damaged.close();
    ASSERT_TRUE(syncNow());
    EXPECT_TRUE(bar()->message().contains(QStringLiteral("both versions are kept")));
    EXPECT_TRUE(bar()->message().contains(QStringLiteral("Also, one file or note was left as it was: ")))
        << bar()->message().toStdString();
}
