#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo::app {

// The Sync settings: what the notes are synced with (nothing, a folder that a file-sync
// program keeps in step, or a WebDAV collection), whether syncs start on their own, and a
// test of the connection. The target is checked on Save and before a test as the sync
// engine would check it; an entry that cannot be used keeps the dialog open, says why and
// puts the keyboard in the field at fault. The connection test is the caller's and may
// answer at any later time; the dialog never waits for it.
class SyncSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Tests `target` (a folder path or a collection URL, as target() would give it) with
    // `password`, and calls `done` once with the outcome, now or later from the event loop.
    // `done` may be called after the dialog is gone.
    using ConnectionTester = std::function<void(const QString &target, const QString &password,
                                                std::function<void(bool ok, const QString &message)> done)>;
    // Asks for a folder, starting at `current`; empty when the user cancels.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &current)>;

    // `storedTarget` as kept in the preferences: empty, a folder path or a collection URL
    // with the user in it. Without a tester there is no Test Connection button.
    SyncSettingsDialog(const QString &storedTarget, bool automatic, ConnectionTester tester,
                       QWidget *parent = nullptr);

    // The state of the last sync, shown at the top; none for an empty text.
    void setLastSyncText(const QString &text);
    // Replaces the folder dialog of the Choose… button.
    void setFolderChooser(FolderChooser chooser);

    // The target to store, as of the last Save (until then the stored one): empty for no
    // sync, an absolute folder path, or the collection URL with the user in it (fully
    // encoded), never with a password.
    QString target() const;
    // The password typed for a WebDAV server; empty when none was typed or the target is not
    // a WebDAV server.
    QString password() const;
    bool keepPasswordInKeyring() const;
    bool syncsAutomatically() const;

    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *folderEdit() const { return m_folder; }
    QPushButton *chooseFolderButton() const { return m_chooseFolder; }
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *keyringBox() const { return m_keyring; }
    QCheckBox *automaticBox() const { return m_automatic; }
    QPushButton *testButton() const { return m_test; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *lastSyncLabel() const { return m_lastSync; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

    // Saves when the entry can be used; otherwise stays open and says why.
    void accept() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Kind { nothing, folder, webDav };

    // The target the fields describe, or none after showing why it cannot be used.
    std::optional<QString> checkedTarget();
    QString folderTarget(QString *problem) const;
    QString webDavTarget(QString *problem) const;
    Kind kind() const;
    void load(const QString &storedTarget);
    void showKind();
    void chooseFolder();
    void testConnection();
    void finishTest(int test, bool ok, const QString &message);
    void showStatus(const QString &text, bool problem);
    // A row of the grid: its title (none when empty) for `buddy` (the field itself when none),
    // and the field.
    void addRow(const QString &label, QWidget *field, QWidget *buddy = nullptr, Qt::Alignment alignment = {});
    // Shows or hides the row of `field` with its title.
    void showRow(QWidget *field, bool shown);
    void applyColors();
    void updateTestButton();
    // Fits the height to the rows shown, keeping the width the user gave.
    void fitHeight();

    ConnectionTester m_tester;
    FolderChooser m_folderChooser;
    QString m_target;
    // The number of the test under way; a `done` of an earlier one is not listened to.
    int m_testNumber = 0;
    bool m_testing = false;
    bool m_statusIsProblem = false;

    QGridLayout *m_grid = nullptr;
    // The title of each row that has one, by the row's field.
    QHash<QWidget *, QLabel *> m_rowLabels;
    QLabel *m_lastSync = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_chooseFolder = nullptr;
    QWidget *m_folderRow = nullptr;
    QLabel *m_nothingHint = nullptr;
    QLabel *m_folderHint = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_keyring = nullptr;
    QCheckBox *m_automatic = nullptr;
    QLabel *m_automaticHint = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace quillo::app
