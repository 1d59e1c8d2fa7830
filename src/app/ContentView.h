#pragma once

#include "app/AppTab.h"
#include "app/NewNoteKind.h"
#include "editor/NoteEditorView.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace quillo::model {
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model


namespace quillo::app {

class HomeView;
class QuilloTabBar;

// The root of the window: the screen of the selected tab with the floating tab bar
// over it, and a navigation stack that shows a note's editor over all of that.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    ContentView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~ContentView() override;

    AppTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(AppTab tab);

    // Makes a note of the kind and opens it.
    model::Note *createNote(NewNoteKind kind);
    void openNote(model::Note *note);
    // Leaves the open note (saving it) and shows the tab that was selected.
    void goBack();

    editor::NoteEditorView *editorView() const { return m_editor; }
    HomeView *homeView() const { return m_home; }
    QuilloTabBar *tabBar() const { return m_tabBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTabBar();

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    QStackedWidget *m_navigation = nullptr;
    QWidget *m_root = nullptr;
    QStackedWidget *m_tabs = nullptr;
    HomeView *m_home = nullptr;
    QuilloTabBar *m_tabBar = nullptr;
    QPointer<editor::NoteEditorView> m_editor;
    AppTab m_selectedTab = AppTab::home;
};

} // namespace quillo::app
