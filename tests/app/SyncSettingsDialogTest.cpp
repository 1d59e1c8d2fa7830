#include "app/SyncSettingsDialog.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace quillo::app;

namespace {

enum Kind { nothing = 0, folder = 1, webDav = 2 };

using Done = std::function<void(bool ok, const QString &message)>;

// A tester that records each call and keeps its `done` for the test to answer with.
struct RecordingTester
{
    struct Call
    {
        QString target;
        QString password;
        Done done;
    };
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    SyncSettingsDialog::ConnectionTester tester() const
    {
        return [calls = calls](const QString &target, const QString &password, Done done) {
            calls->append({target, password, std::move(done)});
        };
    }
};

QPushButton *saveButton(const SyncSettingsDialog &dialog)
{
    for (QAbstractButton *button : dialog.buttonBox()->buttons()) {
        if (dialog.buttonBox()->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

void showActive(SyncSettingsDialog &dialog)
{
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

QColor textColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

TEST(SyncSettingsDialogTest, LoadsEachKindOfStoredTarget)
{
    struct Case
    {
        const char *stored;
        bool automatic;
        Kind kind;
        const char *folder;
        const char *address;
        const char *user;
    };
    const Case cases[] = {
        {"", false, nothing, "", "", ""},
        {"/srv/notes", true, folder, "/srv/notes", "", ""},
        {"https://ana@dav.example.org/notes/", false, webDav, "", "https://dav.example.org/notes/", "ana"},
        {"https://ana%40example.org@dav.example.org:8443/my%20notes/", true, webDav, "",
         "https://dav.example.org:8443/my notes/", "ana@example.org"},
        {"https://dav.example.org/notes/", true, webDav, "", "https://dav.example.org/notes/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        SyncSettingsDialog dialog(QString::fromUtf8(c.stored), c.automatic, {});
        EXPECT_EQ(dialog.kindBox()->currentIndex(), c.kind);
        EXPECT_EQ(dialog.folderEdit()->text(), QString::fromUtf8(c.folder));
        EXPECT_EQ(dialog.addressEdit()->text(), QString::fromUtf8(c.address));
        EXPECT_EQ(dialog.userEdit()->text(), QString::fromUtf8(c.user));
        EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
        EXPECT_EQ(dialog.syncsAutomatically(), c.automatic);
        EXPECT_TRUE(dialog.keepPasswordInKeyring());
        // A stored address comes back unchanged from its split fields.
        if (c.kind == webDav) {
            dialog.accept();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.target(), QString::fromUtf8(c.stored));
        }
    }
}

TEST(SyncSettingsDialogTest, SaveBuildsTheTargetOrSaysWhyNot)
{
    QTemporaryDir syncFolder;
    ASSERT_TRUE(syncFolder.isValid());
    const QString missing = syncFolder.filePath(QStringLiteral("missing"));
    const QString home = QDir::homePath();

    struct Case
    {
        const char *name;
        Kind kind;
        QString folder;
        QString address;
        QString user;
        // The target saved; none when Save is refused.
        std::optional<QString> target;
        // For a refusal: part of the reason shown, and the field that gets the keyboard.
        QString reason;
        bool faultInFolder = false;
    };
    const Case cases[] = {
        {"nothing", nothing, {}, {}, {}, QString(), {}},
        {"folder, trailing slash",
         folder,
         syncFolder.path() + QStringLiteral("/"),
         {},
         {},
         syncFolder.path(),
         {}},
        {"missing folder",
         folder,
         missing,
         {},
         {},
         std::nullopt,
         missing + QStringLiteral(" does not exist"),
         true},
        {"no folder",
         folder,
         QStringLiteral("  "),
         {},
         {},
         std::nullopt,
         QStringLiteral("Choose the folder"),
         true},
        {"relative folder",
         folder,
         QStringLiteral("notes"),
         {},
         {},
         std::nullopt,
         QStringLiteral("full path"),
         true},
        {"folder under ~",
         folder,
         QStringLiteral("~/no-such-sync-folder"),
         {},
         {},
         std::nullopt,
         home + QStringLiteral("/no-such-sync-folder does not exist"),
         true},
        {"user in field",
         webDav,
         {},
         QStringLiteral("https://dav.example.org/notes"),
         QStringLiteral("ana"),
         QStringLiteral("https://ana@dav.example.org/notes/"),
         {}},
        {"user in address",
         webDav,
         {},
         QStringLiteral(" https://ana@dav.example.org/notes "),
         {},
         QStringLiteral("https://ana@dav.example.org/notes/"),
         {}},
        {"field over address",
         webDav,
         {},
         QStringLiteral("https://ana@dav.example.org/notes"),
         QStringLiteral("bo"),
         QStringLiteral("https://bo@dav.example.org/notes/"),
         {}},
        {"no user, default port",
         webDav,
         {},
         QStringLiteral("https://dav.example.org:443/notes/"),
         {},
         QStringLiteral("https://dav.example.org/notes/"),
         {}},
        {"mail address as user",
         webDav,
         {},
         QStringLiteral("https://dav.example.org/notes"),
         QStringLiteral("ana@example.org"),
         QStringLiteral("https://ana%40example.org@dav.example.org/notes/"),
         {}},
        {"http to loopback",
         webDav,
         {},
         QStringLiteral("http://localhost:8080/dav"),
         QStringLiteral("ana"),
         QStringLiteral("http://ana@localhost:8080/dav/"),
         {}},
        {"http to another host",
         webDav,
         {},
         QStringLiteral("http://dav.example.org/notes"),
         QStringLiteral("ana"),
         std::nullopt,
         QStringLiteral("use https")},
        {"password in address",
         webDav,
         {},
         QStringLiteral("https://ana:secret@dav.example.org/notes"),
         {},
         std::nullopt,
         QStringLiteral("Leave the password out")},
        {"password in address, user in field",
         webDav,
         {},
         QStringLiteral("https://x:secret@dav.example.org/"),
         QStringLiteral("ana"),
         std::nullopt,
         QStringLiteral("Leave the password out")},
        {"not a web address",
         webDav,
         {},
         QStringLiteral("dav.example.org/notes"),
         {},
         std::nullopt,
         QStringLiteral("looks like https://")},
        {"no address",
         webDav,
         {},
         {},
         QStringLiteral("ana"),
         std::nullopt,
         QStringLiteral("server's address")},
    };
    const QString stored = QStringLiteral("https://kept@dav.example.org/old/");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncSettingsDialog dialog(stored, true, {});
        dialog.kindBox()->setCurrentIndex(c.kind);
        dialog.folderEdit()->setText(c.folder);
        dialog.addressEdit()->setText(c.address);
        dialog.userEdit()->setText(c.user);
        showActive(dialog);
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        if (c.target) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.target(), *c.target);
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.target(), stored);
            EXPECT_TRUE(dialog.statusLabel()->isVisible());
            EXPECT_TRUE(dialog.statusLabel()->text().contains(c.reason))
                << dialog.statusLabel()->text().toStdString();
            QWidget *faulty =
                c.faultInFolder ? static_cast<QWidget *>(dialog.folderEdit()) : dialog.addressEdit();
            EXPECT_EQ(QApplication::focusWidget(), faulty);
        }
    }
}

TEST(SyncSettingsDialogTest, KindShowsOnlyItsOwnFieldsAndTheHeightFollows)
{
    SyncSettingsDialog dialog(QStringLiteral("https://ana@dav.example.org/notes/"), true,
                              RecordingTester().tester());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto shown = [&dialog](const QWidget *widget) { return widget->isVisibleTo(&dialog); };

    EXPECT_TRUE(shown(dialog.addressEdit()) && shown(dialog.userEdit()) && shown(dialog.passwordEdit()) &&
                shown(dialog.keyringBox()));
    EXPECT_FALSE(shown(dialog.folderEdit()) || shown(dialog.chooseFolderButton()));
    EXPECT_TRUE(shown(dialog.automaticBox()) && shown(dialog.testButton()));
    const int webDavHeight = dialog.height();

    dialog.kindBox()->setCurrentIndex(nothing);
    EXPECT_FALSE(shown(dialog.addressEdit()) || shown(dialog.folderEdit()) || shown(dialog.automaticBox()) ||
                 shown(dialog.testButton()));
    EXPECT_LT(dialog.height(), webDavHeight);

    dialog.kindBox()->setCurrentIndex(folder);
    EXPECT_TRUE(shown(dialog.folderEdit()) && shown(dialog.chooseFolderButton()) &&
                shown(dialog.automaticBox()));
    EXPECT_FALSE(shown(dialog.addressEdit()) || shown(dialog.passwordEdit()) || shown(dialog.keyringBox()));
    EXPECT_LT(dialog.height(), webDavHeight);

    // Without a tester there is nothing to test with.
    SyncSettingsDialog untested(QStringLiteral("/srv/notes"), true, {});
    EXPECT_FALSE(untested.testButton()->isVisibleTo(&untested));
}

TEST(SyncSettingsDialogTest, TestConnectionHandsTheTargetToTheTesterAndShowsItsAnswer)
{
    RecordingTester recorder;
    SyncSettingsDialog dialog(QStringLiteral("https://ana@dav.example.org/notes/"), true, recorder.tester());
    dialog.show();
    const QColor plain = textColor(dialog.statusLabel());
    dialog.passwordEdit()->setText(QStringLiteral("s3cret"));

    dialog.testButton()->click();
    ASSERT_EQ(recorder.calls->size(), 1);
    EXPECT_EQ(recorder.calls->at(0).target, QStringLiteral("https://ana@dav.example.org/notes/"));
    EXPECT_EQ(recorder.calls->at(0).password, QStringLiteral("s3cret"));
    EXPECT_FALSE(dialog.testButton()->isEnabled());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Testing…"));

    recorder.calls->at(0).done(false, QStringLiteral("the server refused the password"));
    EXPECT_TRUE(dialog.testButton()->isEnabled());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Failed: the server refused the password"));
    EXPECT_NE(textColor(dialog.statusLabel()), plain);

    // A second test; a late answer of the first one does not end it.
    dialog.testButton()->click();
    ASSERT_EQ(recorder.calls->size(), 2);
    recorder.calls->at(0).done(true, QStringLiteral("stale"));
    EXPECT_FALSE(dialog.testButton()->isEnabled());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Testing…"));
    recorder.calls->at(1).done(true, QStringLiteral("Connected to dav.example.org."));
    EXPECT_TRUE(dialog.testButton()->isEnabled());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Connected to dav.example.org."));
    EXPECT_EQ(textColor(dialog.statusLabel()), plain);
    // Testing saves nothing.
    EXPECT_TRUE(dialog.isVisible());
}

TEST(SyncSettingsDialogTest, TestConnectionChecksTheEntryFirst)
{
    QTemporaryDir syncFolder;
    ASSERT_TRUE(syncFolder.isValid());
    RecordingTester recorder;
    SyncSettingsDialog dialog(QStringLiteral("https://ana@dav.example.org/notes/"), true, recorder.tester());
    showActive(dialog);
    dialog.passwordEdit()->setText(QStringLiteral("s3cret"));

    dialog.addressEdit()->setText(QStringLiteral("http://dav.example.org/notes"));
    dialog.testButton()->click();
    EXPECT_TRUE(recorder.calls->isEmpty());
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("use https")));
    EXPECT_TRUE(dialog.testButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.addressEdit());

    // A folder is tested without the password typed for the server.
    dialog.kindBox()->setCurrentIndex(folder);
    dialog.folderEdit()->setText(syncFolder.path());
    dialog.testButton()->click();
    ASSERT_EQ(recorder.calls->size(), 1);
    EXPECT_EQ(recorder.calls->at(0).target, syncFolder.path());
    EXPECT_TRUE(recorder.calls->at(0).password.isEmpty());
}

TEST(SyncSettingsDialogTest, AnswersMayComeAtOnceOrAfterTheDialogIsGone)
{
    // At once, from inside the tester.
    SyncSettingsDialog quick(
        QStringLiteral("https://dav.example.org/notes/"), true,
        [](const QString &, const QString &, const Done &done) { done(true, QString()); });
    quick.testButton()->click();
    EXPECT_TRUE(quick.testButton()->isEnabled());
    EXPECT_EQ(quick.statusLabel()->text(), QStringLiteral("Connected."));

    // After the dialog was deleted.
    RecordingTester recorder;
    auto *dialog =
        new SyncSettingsDialog(QStringLiteral("https://dav.example.org/notes/"), true, recorder.tester());
    dialog->show();
    dialog->testButton()->click();
    ASSERT_EQ(recorder.calls->size(), 1);
    delete dialog;
    recorder.calls->at(0).done(false, QStringLiteral("timed out"));
    recorder.calls->at(0).done(true, QStringLiteral("again"));
}

TEST(SyncSettingsDialogTest, ChooseButtonPutsTheChosenFolderInTheField)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    SyncSettingsDialog dialog(first.path(), true, {});
    QStringList starts;
    QString answer = second.path();
    dialog.setFolderChooser([&](QWidget *, const QString &current) {
        starts.append(current);
        return answer;
    });

    dialog.chooseFolderButton()->click();
    EXPECT_EQ(dialog.folderEdit()->text(), second.path());
    // Cancelled: the field keeps its folder.
    answer.clear();
    dialog.chooseFolderButton()->click();
    EXPECT_EQ(dialog.folderEdit()->text(), second.path());
    // The dialog opens at the folder in the field, or at home when that is no folder.
    dialog.folderEdit()->setText(QStringLiteral("/no/such/folder"));
    dialog.chooseFolderButton()->click();
    EXPECT_EQ(starts, QStringList({first.path(), second.path(), QDir::homePath()}));
}

TEST(SyncSettingsDialogTest, LastSyncLineShowsOnlyWithText)
{
    SyncSettingsDialog dialog(QString(), false, {});
    EXPECT_FALSE(dialog.lastSyncLabel()->isVisibleTo(&dialog));
    dialog.setLastSyncText(QStringLiteral("Last synced today at 14:02"));
    EXPECT_TRUE(dialog.lastSyncLabel()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.lastSyncLabel()->text(), QStringLiteral("Last synced today at 14:02"));
    EXPECT_EQ(textColor(dialog.lastSyncLabel()), quillo::ui::Theme::secondaryText(dialog.palette()));
    dialog.setLastSyncText(QString());
    EXPECT_FALSE(dialog.lastSyncLabel()->isVisibleTo(&dialog));
}
