#pragma once

#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

namespace quillo::model {
class Preferences;
}

namespace quillo::app {

class ContentView;
class SyncControl;

// The File, Edit, View and Help menus of the window. None has a mnemonic: Alt with a
// letter types English in the note, so it must never open a menu.
//
// Actions that depend on what is shown (Close Note, Export, Find, Undo on the tabs) are
// greyed while their menu is open and nothing is there to act on; their shortcuts stay
// live at other times and do nothing when there is nothing to act on.
class AppMenus : public QObject
{
    Q_OBJECT

public:
    // Adds File, Edit and View before `before` (the Keyboard menu) and Help at the end.
    AppMenus(QMenuBar *bar, QAction *before, ContentView *content, model::Preferences &preferences,
             QWidget *window);

    QMenu *fileMenu() const { return m_file; }
    QMenu *editMenu() const { return m_edit; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *helpMenu() const { return m_help; }

    QAction *closeNoteAction() const { return m_closeNote; }
    QAction *quitAction() const { return m_quit; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *cutAction() const { return m_cut; }
    QAction *copyAction() const { return m_copy; }
    QAction *pasteAction() const { return m_paste; }
    QAction *selectAllAction() const { return m_selectAll; }
    QAction *findAction() const { return m_find; }
    QAction *aboutAction() const { return m_about; }

    // Adds Sync Now, Sync Settings… and the line that says when the notes were last synced
    // to the File menu, after Print.
    void addSyncItems(SyncControl *sync);

    // Tints the menus' icons for the current palette.
    void refreshIcons();

    // The About box's text: version, Qt version, and the fonts and icons with their licences.
    static QString aboutText();

private:
    void buildFileMenu(QMenuBar *bar, QAction *before);
    void buildEditMenu(QMenuBar *bar, QAction *before);
    void buildViewMenu(QMenuBar *bar, QAction *before);
    void buildHelpMenu(QMenuBar *bar);
    void updateEditActions();
    void updateViewActions();
    // Runs a text command ("undo", "copy", …) on the focused text field, if any.
    bool runOnFocusedText(const char *command);
    void undo();
    void showAbout();

    ContentView *m_content;
    model::Preferences &m_preferences;
    QWidget *m_window;
    QMenu *m_file = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_help = nullptr;
    QMenu *m_export = nullptr;
    QAction *m_print = nullptr;
    QMenu *m_appearance = nullptr;
    QList<QAction *> m_newActions;
    QAction *m_closeNote = nullptr;
    QAction *m_quit = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_find = nullptr;
    QAction *m_about = nullptr;
    QActionGroup *m_tabGroup = nullptr;
    QActionGroup *m_appearanceGroup = nullptr;
};

} // namespace quillo::app
