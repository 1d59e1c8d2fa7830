/*
 * Builds the dialog in which the user picks what to sync with (nothing, a folder or a WebDAV
 * server), and turns its fields into one target string. A stored target is split over the fields
 * on opening; Save and the connection test both put it together again through the same check,
 * which either yields a target or shows the problem and focuses the field concerned. The selected
 * kind decides which rows are visible and how the fields are read. The connection test may answer
 * at once, later or after the dialog is gone, so its answers are matched by number. Whatever
 * changes the visible text or rows ends by fitting the window's height.
 */
#include "app/SyncSettingsDialog.h"

#include "app/LaunchOptions.h"
#include "model/Palette.h"
#include "sync/FolderTarget.h"
#include "sync/WebDavTarget.h"
#include "ui/Accessibility.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillo::app {

namespace {

constexpr int kMinimumWidth = 460;

// A reason from the sync code ("the sync folder … does not exist") as a sentence of its own.
QString asSentence(QString text)
{
    // Leaves before at(0) below, which needs at least one character; an empty reason stays empty
    // rather than becoming a lone full stop.
    if (text.isEmpty())
        return text;
    text[0] = text.at(0).toUpper();
    // Text that already ends in a full stop, exclamation mark or question mark keeps it: "no
    // access" becomes "No access.", while "who are you?" becomes "Who are you?".
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) &&
        !text.endsWith(QLatin1Char('?')))
        text.append(QLatin1Char('.'));
    return text;
}

QLabel *secondaryLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, so that markup characters in the text are shown as they are and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::Theme::font(ui::TextStyle::subheadline));
    return label;
}

// Gives a label its own text color, or none (the inherited one).
void setTextColor(QLabel *label, const std::optional<QColor> &color)
{
    // A fresh palette sets no role of its own, so applying it as it is drops an earlier color and
    // lets the label inherit again.
    QPalette palette;
    if (color)
        palette.setColor(QPalette::WindowText, *color);
    label->setPalette(palette);
}

// The default folder chooser; setFolderChooser() can put another in its place. An empty result
// means that the user cancelled.
QString chooseFolderWithDialog(QWidget *parent, const QString &current)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose Sync Folder"), current);
}

} // namespace

// Starts with the stored target as the result, so target() returns it unchanged until a Save
// passes the check. Without a tester the test button's row stays hidden.
SyncSettingsDialog::SyncSettingsDialog(const QString &storedTarget, bool automatic, ConnectionTester tester,
                                       QWidget *parent)
    : QDialog(parent), m_tester(std::move(tester)), m_folderChooser(chooseFolderWithDialog),
      m_target(storedTarget)
{
    setWindowTitle(QStringLiteral("Sync"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(kMinimumWidth);

    auto *stack = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Sync"), this);
    heading->setFont(ui::Theme::font(ui::TextStyle::headline));
    ui::markAsHeading(heading);
    stack->addWidget(heading);
    m_lastSync = secondaryLine(QString(), this);
    m_lastSync->setFont(ui::Theme::font(ui::TextStyle::callout));
    m_lastSync->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastSync->hide();
    stack->addWidget(m_lastSync);

    // The widgets are made in the order of the rows, which is also the order of Tab. A grid
    // rather than a form layout: it gives a wrapped line the height it takes at its width.
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    stack->addLayout(m_grid);
    m_kind = new QComboBox(this);
    m_kind->addItems(
        {QStringLiteral("Nothing"), QStringLiteral("A folder"), QStringLiteral("A WebDAV server")});
    m_kind->setAccessibleName(QStringLiteral("Sync with"));
    addRow(QStringLiteral("Sync with:"), m_kind);
    m_nothingHint =
        secondaryLine(QStringLiteral("Your notes stay on this machine. Choose a folder or a server "
                                     "to keep the same notes on each of your machines."),
                      this);
    addRow(QString(), m_nothingHint);

    m_folderRow = new QWidget(this);
    // The row's widget exists so that field and button can be shown and hidden together; without
    // margins the field lines up with those in the other rows.
    auto *folderLine = new QHBoxLayout(m_folderRow);
    folderLine->setContentsMargins(0, 0, 0, 0);
    m_folder = new QLineEdit(m_folderRow);
    m_folder->setAccessibleName(QStringLiteral("Folder"));
    m_chooseFolder = new QPushButton(QStringLiteral("Choose…"), m_folderRow);
    m_chooseFolder->setAccessibleName(QStringLiteral("Choose folder"));
    // Push buttons in a dialog are auto-default, so with the focus this one would take over
    // Return. Switched off, Return stays with Save.
    m_chooseFolder->setAutoDefault(false);
    folderLine->addWidget(m_folder, 1);
    folderLine->addWidget(m_chooseFolder);
    // The row is keyed by its container, which showRow() needs, but the label's buddy is the line
    // edit, the part that takes the focus.
    addRow(QStringLiteral("Folder:"), m_folderRow, m_folder);
    m_folderHint = secondaryLine(
        QStringLiteral("Choose a folder that a file-sync program keeps in step with your other machines."),
        this);
    addRow(QString(), m_folderHint);

    m_address = new QLineEdit(this);
    m_address->setPlaceholderText(QStringLiteral("https://dav.example.org/notes"));
    m_address->setAccessibleName(QStringLiteral("Server address"));
    addRow(QStringLiteral("Server address:"), m_address);
    m_user = new QLineEdit(this);
    m_user->setAccessibleName(QStringLiteral("User name"));
    addRow(QStringLiteral("User name:"), m_user);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Password"));
    addRow(QStringLiteral("Password:"), m_password);
    m_keyring = new QCheckBox(QStringLiteral("Keep the password in the desktop's keyring"), this);
    m_keyring->setChecked(true);
    addRow(QString(), m_keyring);

    m_automatic = new QCheckBox(QStringLiteral("Sync automatically"), this);
    m_automatic->setChecked(automatic);
    addRow(QString(), m_automatic);
    m_automaticHint = secondaryLine(
        QStringLiteral("Syncs when Quillo starts, shortly after each change and every ten minutes; "
                       "F5 syncs at once."),
        this);
    addRow(QString(), m_automaticHint);

    m_test = new QPushButton(QStringLiteral("Test Connection"), this);
    m_test->setAutoDefault(false);
    // Its own width, not the field column's.
    addRow(QString(), m_test, nullptr, Qt::AlignLeft);
    // Shown and hidden by showStatus() depending on its text, not by the selected kind as the rows
    // above are.
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_status->setAccessibleName(QStringLiteral("Sync status"));
    addRow(QString(), m_status);

    m_buttons = new QDialogButtonBox(this);
    QPushButton *save = m_buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    m_buttons->addButton(QDialogButtonBox::Cancel);
    stack->addSpacing(6);
    stack->addWidget(m_buttons);

    // Needs the widgets above to exist. It runs before the signals are connected, so filling in
    // the kind does not trigger showKind(), which is called once by hand after it.
    load(storedTarget);
    applyColors();
    showKind();

    connect(m_kind, &QComboBox::currentIndexChanged, this, &SyncSettingsDialog::showKind);
    connect(m_chooseFolder, &QPushButton::clicked, this, &SyncSettingsDialog::chooseFolder);
    connect(m_test, &QPushButton::clicked, this, &SyncSettingsDialog::testConnection);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SyncSettingsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SyncSettingsDialog::reject);
}

void SyncSettingsDialog::setLastSyncText(const QString &text)
{
    m_lastSync->setText(text);
    m_lastSync->setVisible(!text.isEmpty());
    fitHeight();
}

void SyncSettingsDialog::setFolderChooser(FolderChooser chooser)
{
    m_folderChooser = std::move(chooser);
}

QString SyncSettingsDialog::target() const
{
    return m_target;
}

// Taken as typed, without trimming, since spaces may belong to a password. For the other kinds it
// is empty, even if something was typed before the kind was changed.
QString SyncSettingsDialog::password() const
{
    return kind() == Kind::webDav ? m_password->text() : QString();
}

bool SyncSettingsDialog::keepPasswordInKeyring() const
{
    return m_keyring->isChecked();
}

bool SyncSettingsDialog::syncsAutomatically() const
{
    return m_automatic->isChecked();
}

// Save closes the dialog only with a usable target; otherwise checkedTarget() has already shown
// why and the dialog stays open.
void SyncSettingsDialog::accept()
{
    const std::optional<QString> target = checkedTarget();
    if (!target)
        return;
    // Stored before the base class closes the dialog and emits its signals, so that whoever reacts
    // to them reads the new target.
    m_target = *target;
    QDialog::accept();
}

// applyColors() sets palettes on the labels, not on the dialog, so it does not lead back here.
void SyncSettingsDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The colors of the secondary and problem lines follow the appearance.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// The index is used as the enum value, and load() does the reverse: the entries of the combo box
// must keep the order of the Kind values.
SyncSettingsDialog::Kind SyncSettingsDialog::kind() const
{
    return static_cast<Kind>(m_kind->currentIndex());
}

void SyncSettingsDialog::load(const QString &storedTarget)
{
    if (storedTarget.trimmed().isEmpty()) {
        m_kind->setCurrentIndex(int(Kind::nothing));
    } else if (sync::isWebAddress(storedTarget)) {
        // The user gets a field of its own; the address shows the rest.
        const QUrl url(storedTarget.trimmed(), QUrl::TolerantMode);
        m_kind->setCurrentIndex(int(Kind::webDav));
        // Fully decoded, as the user would type it; webDavTarget() sets it back in decoded mode,
        // so special characters survive the round trip.
        m_user->setText(url.userName(QUrl::FullyDecoded));
        m_address->setText(url.toDisplayString(QUrl::RemoveUserInfo));
    } else {
        m_kind->setCurrentIndex(int(Kind::folder));
        m_folder->setText(storedTarget);
    }
}

// Two empty results differ: an empty string is the valid target for syncing with nothing, while no
// value means that the input was refused.
std::optional<QString> SyncSettingsDialog::checkedTarget()
{
    QString problem;
    QString target;
    QLineEdit *field = nullptr;
    switch (kind()) {
    case Kind::nothing:
        return QString();
    case Kind::folder:
        target = folderTarget(&problem);
        field = m_folder;
        break;
    case Kind::webDav:
        target = webDavTarget(&problem);
        field = m_address;
        break;
    }
    // The problem text alone tells success from refusal, so a new check in the helpers has to set
    // it whenever it refuses a target.
    if (problem.isEmpty())
        return target;
    showStatus(problem, true);
    field->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

// Gives a clean absolute path. With the home folder /home/ana, "~/Notes/" becomes
// "/home/ana/Notes". A form such as "~ben/Notes" is not expanded and is refused as relative.
QString SyncSettingsDialog::folderTarget(QString *problem) const
{
    QString path = m_folder->text().trimmed();
    if (path.isEmpty()) {
        *problem = QStringLiteral("Choose the folder to sync with.");
        return {};
    }
    // A path typed as the shell would take it.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A relative path would depend on where Quillo was started from.
    if (QDir::isRelativePath(path)) {
        *problem = QStringLiteral("Give the folder's full path, such as %1.")
                       .arg(QDir::homePath() + QStringLiteral("/Sync"));
        return {};
    }
    // Cleaned before the check, so that the path checked is exactly the path returned.
    path = QDir::cleanPath(path);
    // check() answers with the reason why the folder cannot be used, or with nothing when it can.
    if (const QString unusable = sync::FolderTarget(path).check(); !unusable.isEmpty()) {
        *problem = asSentence(unusable);
        return {};
    }
    return path;
}

QString SyncSettingsDialog::webDavTarget(QString *problem) const
{
    const QString address = m_address->text().trimmed();
    if (address.isEmpty()) {
        *problem = QStringLiteral("Give the server's address, such as https://dav.example.org/notes.");
        return {};
    }
    QUrl url(address, QUrl::TolerantMode);
    // The password is handed over separately through password(), so the target string must not
    // carry one too.
    if (!url.password().isEmpty()) {
        *problem = QStringLiteral("Leave the password out of the address and type it under Password.");
        return {};
    }
    // The user name field wins over a user typed into the address.
    QString withUser = address;
    if (const QString user = m_user->text().trimmed(); !user.isEmpty()) {
        // Decoded mode takes the name literally: "ana@home" is written as "ana%40home" in the URL,
        // so its @ is not mistaken for the one before the host.
        url.setUserName(user, QUrl::DecodedMode);
        withUser = url.toString(QUrl::FullyEncoded);
    }
    QString reason;
    const std::optional<QUrl> collection = sync::WebDavTarget::collectionUrl(withUser, &reason);
    if (!collection) {
        *problem = asSentence(reason);
        return {};
    }
    return collection->toString(QUrl::FullyEncoded);
}

// Brings the rows in line with the selected kind. Hidden fields keep their text, so switching to
// another kind and back loses nothing.
void SyncSettingsDialog::showKind()
{
    const Kind shown = kind();
    showRow(m_folderRow, shown == Kind::folder);
    showRow(m_folderHint, shown == Kind::folder);
    showRow(m_nothingHint, shown == Kind::nothing);
    for (QWidget *row : {static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_user),
                         static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_keyring)})
        showRow(row, shown == Kind::webDav);
    showRow(m_automatic, shown != Kind::nothing);
    showRow(m_automaticHint, shown != Kind::nothing);
    showRow(m_test, shown != Kind::nothing && m_tester);
    // What was said about the other kind's fields no longer applies; a test under way still
    // reports when it ends.
    if (!m_testing)
        showStatus(QString(), false);
    updateTestButton();
    fitHeight();
}

void SyncSettingsDialog::chooseFolder()
{
    if (!m_folderChooser)
        return;
    // The dialog opens in the folder already entered if it exists, otherwise in the home folder.
    QString start = m_folder->text().trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    // The folder dialog runs an event loop of its own, in which this dialog may be closed.
    const QPointer<SyncSettingsDialog> self(this);
    const QString chosen = m_folderChooser(this, start);
    if (self && !chosen.isEmpty())
        m_folder->setText(chosen);
}

void SyncSettingsDialog::testConnection()
{
    // The kind needs a check of its own, because checkedTarget() accepts "nothing" with an empty
    // target.
    if (!m_tester || m_testing || kind() == Kind::nothing)
        return;
    const std::optional<QString> target = checkedTarget();
    if (!target)
        return;
    // Number and flag are set before the tester is called: if it answers at once, finishTest()
    // must find the test under way, or it would drop the answer and leave the button disabled.
    const int test = ++m_testNumber;
    m_testing = true;
    updateTestButton();
    showStatus(QStringLiteral("Testing…"), false);
    const QPointer<SyncSettingsDialog> self(this);
    // A copy: the tester may answer at once, and that answer may close the dialog.
    const ConnectionTester tester = m_tester;
    tester(*target, password(), [self, test](bool ok, const QString &message) {
        if (self)
            self->finishTest(test, ok, message);
    });
}

void SyncSettingsDialog::finishTest(int test, bool ok, const QString &message)
{
    // Takes one answer per test. If test 1 answers a second time while test 2 runs, 1 differs from
    // 2 and the answer is ignored; with no test running, the flag stops it.
    if (!m_testing || test != m_testNumber)
        return;
    m_testing = false;
    updateTestButton();
    if (ok)
        showStatus(message.isEmpty() ? QStringLiteral("Connected.") : message, false);
    else
        showStatus(QStringLiteral("Failed: %1")
                       .arg(message.isEmpty() ? QStringLiteral("no answer from the target") : message),
                   true);
}

void SyncSettingsDialog::showStatus(const QString &text, bool problem)
{
    m_status->setText(text);
    // Set before applyColors(), which reads it to choose the label's color.
    m_statusIsProblem = problem;
    applyColors();
    m_status->setVisible(!text.isEmpty());
    fitHeight();
}

// Appends a row to the grid. A field with a label is remembered with it, so showRow() must be
// given the same widget that was passed here.
void SyncSettingsDialog::addRow(const QString &label, QWidget *field, QWidget *buddy, Qt::Alignment alignment)
{
    // Read once, before anything is added: the label makes the grid grow, and a second reading
    // would put the field one row lower.
    const int row = m_grid->rowCount();
    if (!label.isEmpty()) {
        auto *title = new QLabel(label, this);
        title->setBuddy(buddy ? buddy : field);
        m_grid->addWidget(title, row, 0);
        m_rowLabels.insert(field, title);
    }
    m_grid->addWidget(field, row, 1, alignment);
}

void SyncSettingsDialog::showRow(QWidget *field, bool shown)
{
    field->setVisible(shown);
    // Rows added without a label have no entry; value() then gives null and just the field
    // changes.
    if (QLabel *label = m_rowLabels.value(field))
        label->setVisible(shown);
}

void SyncSettingsDialog::applyColors()
{
    const QColor secondary = ui::Theme::secondaryText(palette());
    for (QLabel *label : {m_lastSync, m_nothingHint, m_folderHint, m_automaticHint})
        setTextColor(label, secondary);
    // The coral that the notice bar uses reads well on dark; on light, its deeper shade.
    const QColor problem = ui::Theme::isDark(this) ? model::Palette::coral() : model::Palette::raspberry();
    // An ordinary message passes no color, which also clears the problem color left by an earlier
    // failure.
    setTextColor(m_status, m_statusIsProblem ? std::optional<QColor>(problem) : std::nullopt);
}

void SyncSettingsDialog::updateTestButton()
{
    m_test->setEnabled(!m_testing);
}

void SyncSettingsDialog::fitHeight()
{
    // Before the first show, the window takes its size from the layout anyway.
    if (!isVisible())
        return;
    // Rows may just have been shown or hidden; the layout has to take that in before it is asked
    // for a height.
    layout()->activate();
    // Wrapped lines need more height the narrower the window is, so the height is asked for at the
    // current width. The width itself stays as the user left it.
    const int height = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    resize(width(), std::max(height, minimumSizeHint().height()));
}

} // namespace quillo::app
