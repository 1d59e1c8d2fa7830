#include "app/MainWindow.h"

#include "app/AppMenus.h"
#include "app/ApplicationFont.h"
#include "app/ContentView.h"
#include "app/SignalHandler.h"
#include "app/SyncControl.h"
#include "input/KeyboardLanguage.h"
#include "input/LanguagePreference.h"
#include "keyboard/ScriptFieldTyping.h"
#include "model/Preferences.h"
#include "ui/Icons.h"
#include "ui/Theme.h"
#include "ui/Toast.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace quillo::app {

MainWindow::MainWindow(model::NoteStore &store, model::Preferences &preferences, QWidget *parent)
    : QMainWindow(parent), m_store(store), m_preferences(preferences)
{
    setWindowTitle(QStringLiteral("Quillo"));
    // Every field of the window types the current language, as the note does.
    m_fieldTyping = new keyboard::ScriptFieldTyping(
        [this] { return input::currentKeyboardLanguage(m_preferences); }, this);
    connect(m_fieldTyping, &keyboard::ScriptFieldTyping::languageRequested, this,
            [this](input::KeyboardLanguage language) {
                input::setCurrentKeyboardLanguage(m_preferences, language);
            });
    m_content = new ContentView(store, preferences, this);
    // The window's own minimum follows from its layout: the content's plus the menu bar.
    m_content->setMinimumSize(minimumContentSize);
    setCentralWidget(m_content);
    // The open note's title names the window, as its navigation title.
    connect(m_content, &ContentView::navigationTitleChanged, this, [this](const QString &title) {
        setWindowTitle(title.isEmpty() ? QStringLiteral("Quillo") : title + QStringLiteral(" \u2014 Quillo"));
    });
    buildKeyboardMenu();
    m_menus = new AppMenus(menuBar(), m_keyboardMenu->menuAction(), m_content, m_preferences, this);
    m_sync = new SyncControl(m_content, store, preferences, this);
    m_menus->addSyncItems(m_sync);
    resizeContent(defaultContentSize);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::savePlacement);
    connect(&m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
        if (key == model::Preferences::appAppearanceKey) {
            applyAppearance();
        } else {
            updateKeyboardMenu();
            if (key == model::Preferences::keyboardLanguageKey)
                m_fieldTyping->languageChanged();
        }
    });
    applyAppearance();
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeContent(QSize size)
{
    // Let the layout place the menu bar (none where the desktop shows menus elsewhere) at
    // this width, then add whatever it took around the content.
    resize(size);
    layout()->invalidate();
    layout()->activate();
    resize(size + (size - m_content->size()));
}

void MainWindow::fitToScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    // Room on the usable area for the content, once the menu bar has its share; the usual
    // size leaves a margin around the window for its frame and the desktop's edges.
    constexpr QSize margin(48, 64);
    const QSize room = shown->availableGeometry().size() - (size() - m_content->size());
    const QSize least = minimumContentSize.boundedTo(room);
    m_content->setMinimumSize(least);
    resizeContent(defaultContentSize.boundedTo(room - margin).expandedTo(least));
}

void MainWindow::buildKeyboardMenu()
{
    // No mnemonics: Alt with a letter types English in the note.
    m_keyboardMenu = menuBar()->addMenu(QStringLiteral("Keyboard"));
    int position = 1;
    for (input::KeyboardLanguage language : input::allKeyboardLanguages()) {
        const QString text = input::displayName(language) + QStringLiteral(" (") +
                             input::nativeName(language) + QStringLiteral(")");
        QAction *action = m_keyboardMenu->addAction(text);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + position)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(input::rawValue(language));
        connect(action, &QAction::triggered, this,
                [this, language] { input::setCurrentKeyboardLanguage(m_preferences, language); });
        m_languageActions.append(action);
        ++position;
    }
    m_keyboardMenu->addSeparator();
    m_onScreenKeyboardAction = m_keyboardMenu->addAction(QStringLiteral("Show On-Screen Keyboard"));
    m_onScreenKeyboardAction->setCheckable(true);
    m_onScreenKeyboardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    connect(m_onScreenKeyboardAction, &QAction::triggered, this, &MainWindow::toggleOnScreenKeyboard);
    updateKeyboardMenu();
}

void MainWindow::toggleOnScreenKeyboard()
{
    if (input::currentKeyboardLanguage(m_preferences) != input::KeyboardLanguage::english) {
        m_preferences.setShowsOnScreenKeyboard(!m_preferences.showsOnScreenKeyboard());
        updateKeyboardMenu();
        return;
    }
    // The on-screen keyboard is for the script languages, so with English current the
    // setting alone would show nothing: switch to the script last used, keyboard shown.
    if (!m_lastScriptLanguage) {
        updateKeyboardMenu(); // the trigger flipped the check mark; the setting stays
        ui::Toast::showMessage(this,
                               QStringLiteral("The on-screen keyboard is for the script languages. Choose "
                                              "one first in the Keyboard menu (Ctrl+2 to Ctrl+5)."));
        return;
    }
    m_preferences.setShowsOnScreenKeyboard(true);
    input::setCurrentKeyboardLanguage(m_preferences, *m_lastScriptLanguage);
    updateKeyboardMenu();
}

void MainWindow::updateKeyboardMenu()
{
    if (const input::KeyboardLanguage current = input::currentKeyboardLanguage(m_preferences);
        current != input::KeyboardLanguage::english)
        m_lastScriptLanguage = current;
    // The check mark compares the stored text itself: an unknown text checks nothing.
    const QString stored = m_preferences.keyboardLanguageRawValue();
    // The application's palette: the window's own may not have taken an appearance change yet.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    for (QAction *action : std::as_const(m_languageActions)) {
        const bool current = action->data().toString() == stored;
        action->setIcon(current ? ui::Icons::icon(QStringLiteral("checkmark"), ink) : QIcon());
        action->setIconVisibleInMenu(true);
    }
    const QSignalBlocker blocker(m_onScreenKeyboardAction);
    m_onScreenKeyboardAction->setChecked(m_preferences.showsOnScreenKeyboard());
}

void MainWindow::setAppearanceOverride(std::optional<bool> dark)
{
    m_appearanceOverride = dark;
    applyAppearance();
}

void MainWindow::applyAppearance()
{
    if (m_applyingAppearance)
        return;
    m_applyingAppearance = true;
    const bool dark = m_appearanceOverride ? *m_appearanceOverride
                                           : ui::Theme::isDarkAppearance(m_preferences.appAppearance());
    ui::Theme::applyAppearance(*qApp, dark);
    m_applyingAppearance = false;
    updateKeyboardMenu();
    if (m_menus)
        m_menus->refreshIcons();
}

void MainWindow::restorePlacement()
{
    m_keepsPlacement = true;
    fitToScreen();
    const std::optional<QRect> stored = m_preferences.windowGeometry();
    if (!stored)
        return;
    // Only a place that lies whole on one screen's usable area, and not below the
    // window's minimum: a screen since removed or made smaller would leave it unreachable.
    const QSize smallest = minimumSizeHint().expandedTo(minimumSize());
    bool fits = false;
    for (const QScreen *screen : QGuiApplication::screens())
        fits = fits || screen->availableGeometry().contains(*stored);
    if (!fits || stored->width() < smallest.width() || stored->height() < smallest.height())
        return;
    setGeometry(*stored);
    if (m_preferences.windowMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::savePlacement()
{
    if (!m_keepsPlacement)
        return;
    m_preferences.setWindowPlacement(normalGeometry().isValid() ? normalGeometry() : geometry(),
                                     isMaximized());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing saves the open note first. Text that can be neither saved nor kept as a
    // recovery file is dropped only once the user says so; a signal to stop cannot wait
    // for an answer, and leaves the note to the last save after the event loop.
    m_sync->setClosing(true);
    if (!m_leaveAtClose && !SignalHandler::wasSignalled()) {
        ContentView::LeaveResult left = m_content->leaveEditor();
        if (left.stayedOpen) {
            m_sync->setClosing(false);
            event->ignore();
            askToQuitLosingText(left.error);
            return;
        }
        m_leaveAtClose = std::move(left);
    }
    // A sync under way gives up what it waits for, so quitting never waits on the network.
    m_sync->stop();
    savePlacement();
    QMainWindow::closeEvent(event);
}

void MainWindow::askToQuitLosingText(const QString &problem)
{
    if (findChild<QMessageBox *>(QStringLiteral("quitLosingText")))
        return;
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Quit Quillo?"),
        QStringLiteral("Quillo can't save the open note, and can't keep a copy of it: %1.").arg(problem),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("quitLosingText"));
    box->setInformativeText(QStringLiteral(
        "If you quit now, the text you wrote since the last save is lost. Keep the note open to copy "
        "its text somewhere safe, or to free some space so that it can be saved."));
    QPushButton *lose =
        box->addButton(QStringLiteral("Quit and Lose the Text"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(QStringLiteral("Keep the Note Open"), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, lose](QAbstractButton *button) {
        if (button != lose)
            return;
        m_leaveAtClose = m_content->leaveEditor(ContentView::UnkeptText::discard);
        // Closed once the box has gone, not from inside its click.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    box->open();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A change of the desktop's color scheme matters when the appearance follows the system.
    if (event->type() == QEvent::ThemeChange) {
        // The desktop's font may have changed with its theme; it keeps the Myanmar fallback.
        installApplicationFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        if (!m_appearanceOverride) {
            ui::Theme::refreshPlatformPalette(*qApp);
            applyAppearance();
        }
    }
}

} // namespace quillo::app
