#pragma once

#include "app/ContentView.h"
#include "input/KeyboardLanguage.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;

namespace quillo::model {
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::keyboard {
class ScriptFieldTyping;
}

namespace quillo::app {

class AppMenus;
class ContentView;
class SyncControl;

// The application's one window (called QuilloApp before): the File, Edit, View, Keyboard
// and Help menus, the root view, and the appearance taken from the preferences.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Sizes of the root view; the window adds its menu bar to them.
    static constexpr QSize minimumContentSize{640, 500};
    static constexpr QSize defaultContentSize{1040, 760};

    MainWindow(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~MainWindow() override;

    ContentView *contentView() const { return m_content; }
    QMenu *keyboardMenu() const { return m_keyboardMenu; }
    AppMenus *menus() const { return m_menus; }
    SyncControl *syncControl() const { return m_sync; }
    // Overrides the stored appearance for this run only (the command line's --appearance).
    void setAppearanceOverride(std::optional<bool> dark);
    void applyAppearance();

    // Puts the window where it was at the end of the last run, maximised if it was, when
    // that place still fits on one of the screens, and otherwise gives it its usual size as
    // far as its screen has room for it; from then on, the place is kept when the window
    // closes or the application quits.
    void restorePlacement();
    void savePlacement();

    // How the open note was left when the window closed (closing saves it first); none when
    // the window has not closed that way.
    const std::optional<ContentView::LeaveResult> &leaveResultAtClose() const { return m_leaveAtClose; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Sizes the window so that the root view gets `size`.
    void resizeContent(QSize size);
    // Gives the window its usual size, less what its screen has no room for, and not below
    // its minimum unless the screen itself is smaller.
    void fitToScreen();
    void buildKeyboardMenu();
    // Asks whether to quit although the open note can be neither saved nor kept.
    void askToQuitLosingText(const QString &problem);
    void updateKeyboardMenu();
    // The "Show On-Screen Keyboard" command: flips the setting while a script language is
    // current; with English, brings back the last script language with its keyboard.
    void toggleOnScreenKeyboard();

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    ContentView *m_content = nullptr;
    QMenu *m_keyboardMenu = nullptr;
    AppMenus *m_menus = nullptr;
    SyncControl *m_sync = nullptr;
    keyboard::ScriptFieldTyping *m_fieldTyping = nullptr;
    bool m_keepsPlacement = false;
    QList<QAction *> m_languageActions;
    QAction *m_onScreenKeyboardAction = nullptr;
    // The script language current most recently in this run, if any.
    std::optional<input::KeyboardLanguage> m_lastScriptLanguage;
    std::optional<bool> m_appearanceOverride;
    bool m_applyingAppearance = false;
    std::optional<ContentView::LeaveResult> m_leaveAtClose;
};

} // namespace quillo::app
