#pragma once

#include "app/AppTab.h"
#include "browse/NewNoteKind.h"
#include "editor/NoteEditorView.h"
#include "model/NoteStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace quillo::model {
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::ui {
class NoticeBar;
}

namespace quillo::exporting {
class ExportMenu;
}

namespace quillo::browse {
class HomeView;
class NotesGalleryView;
class TodoListsView;
} // namespace quillo::browse

namespace quillo::app {

using browse::HomeView;
using browse::NewNoteKind;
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
    // Shows the open note again as the store now holds it, when it is the note with this
    // identity (a sync changed it): a new editor over it, with the focus where it was.
    void showNoteAnew(qint64 noteId);
    // Opens the most recently changed note titled `title`; a title no note has is said in
    // the notice bar.
    void openNoteTitled(const QString &title);
    // Leaves the open note (saving it) and shows the tab that was selected. A note that
    // cannot be saved is first kept as a recovery file, and the user is told where. A note
    // that can neither be saved nor kept stays open with its text; returns false then.
    bool goBack();

    // Takes the open editor down after a final save. When the text cannot be saved it is
    // written as a recovery file; the result says which happened. Text that can be neither
    // saved nor kept leaves the editor open, unless `unkept` says to discard it.
    struct LeaveResult
    {
        bool hadEditor = false;
        bool saved = true;
        bool stayedOpen = false;
        QString recoveryPath;
        QString error;
    };
    enum class UnkeptText { stayOpen, discard };
    LeaveResult leaveEditor(UnkeptText unkept = UnkeptText::stayOpen);
    // True once text that could be neither saved nor kept was discarded (quitting anyway).
    bool discardedUnkeptText() const { return m_discardedUnkeptText; }

    // Says something to the user in the bar over the screens (a store that was set aside,
    // a note that could not be made); the same line goes to standard error.
    void showNotice(const QString &message);

    // Deletes a note chosen on one of the tabs, with a short "Note deleted" message that
    // offers to undo it (the window's Undo on the tabs does the same).
    void deleteNote(model::Note *note);
    // Puts the last deleted note back; false when there is none or the store refused it.
    bool undoDeletion();
    bool canUndoDeletion() const { return m_lastDeleted.has_value(); }
    // Offers notes kept as recovery files back as notes, if there are any.
    void offerRecoveredNotes();
    ui::NoticeBar *noticeBar() const { return m_noticeBar; }

    // An export menu for whichever note is open when it is shown (the window's File menu).
    exporting::ExportMenu *makeOpenNoteExportMenu(QWidget *parent);
    // Shows the print preview of the open note, from which it is printed (File > Print…).
    // Does nothing without an open note.
    void printOpenNote();

    editor::NoteEditorView *editorView() const { return m_editor; }
    HomeView *homeView() const { return m_home; }
    browse::NotesGalleryView *notesView() const { return m_notes; }
    browse::TodoListsView *todosView() const { return m_todos; }
    QuilloTabBar *tabBar() const { return m_tabBar; }

Q_SIGNALS:
    // The title of what the window shows: the open note's, or empty for the tabs.
    void navigationTitleChanged(const QString &title);
    // The open note's editor went away.
    void noteClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives the editor screen its Export menu, made from the screen's live title and text.
    void attachExportMenu(editor::NoteEditorView *screen);
    void placeTabBar();
    bool restoreRecoveredNotes(const QStringList &files);

    model::NoteStore &m_store;
    std::optional<model::NoteStore::DeletedNote> m_lastDeleted;
    model::Preferences &m_preferences;
    QStackedWidget *m_navigation = nullptr;
    QWidget *m_root = nullptr;
    QStackedWidget *m_tabs = nullptr;
    HomeView *m_home = nullptr;
    browse::NotesGalleryView *m_notes = nullptr;
    browse::TodoListsView *m_todos = nullptr;
    QuilloTabBar *m_tabBar = nullptr;
    ui::NoticeBar *m_noticeBar = nullptr;
    QPointer<editor::NoteEditorView> m_editor;
    AppTab m_selectedTab = AppTab::home;
    bool m_discardedUnkeptText = false;
    bool m_reopening = false;
};

} // namespace quillo::app
