#pragma once

#include "browse/NoteSearchIndex.h"
#include "browse/NoteSortOption.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace quillo::model {
class AttributedText;
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::browse {

class NoteGridView;
class NoteThumbnailDelegate;
class NotesEmptyState;
class NotesGalleryModel;

// The Notes tab: every note as a page-shaped thumbnail in a grid, with a search field
// (Ctrl+F), a Sort menu, and a context menu per note for renaming, duplicating, page
// color, export and deleting. Clicking a note (or Return) asks for it to be opened.
// The gallery keeps no copy of the notes: it shows the store's notes, filtered and
// ordered, and follows the store's changes.
class NotesGalleryView : public QWidget
{
    Q_OBJECT

public:
    NotesGalleryView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~NotesGalleryView() override;

    // Extra room below the last row, for a bar that floats over the bottom edge.
    void setBottomInset(int points);

    // What is shown now: the store's notes matching the search, in the chosen order.
    QList<model::Note *> displayedNotes();
    // From this many notes on, a search runs on the store's reader thread and the list
    // follows when it answers; typing never waits for it.
    static int searchInBackgroundFrom();
    static void setSearchInBackgroundFromForTesting(int count);
    // Whether a search made on the reader thread has not answered yet.
    bool isSearching() const { return !m_awaitedSearch.isNull(); }
    NoteSortOption sortOption() const;
    // Shows and stores the order.
    void setSortOption(NoteSortOption option);

    // The context menu of `note` (Rename, Duplicate, Background, Export, Delete), owned by
    // the caller.
    QMenu *makeContextMenu(model::Note *note, QWidget *parent);
    // Opens the "Rename Note" dialog for `note`; its "Rename" button runs commitRename.
    void beginRename(model::Note *note);
    QDialog *renameDialog() const { return m_renameDialog; }
    // Stores `text` without surrounding white space as the note's title; blank text is
    // ignored. The modification date is left as it is. Returns whether the title was stored.
    static bool commitRename(model::Note *note, const QString &text);
    void duplicateNote(model::Note *note);
    void deleteNote(model::Note *note);
    // What the Export menu exports: the note's rich content, or its plain text without
    // attributes when there is none.
    static std::optional<model::AttributedText> exportContent(const model::Note &note);

    // The parts, for the shell and for tests.
    QLineEdit *searchField() const { return m_search; }
    // Puts the keyboard in the search field with its text selected (the window's Find).
    void focusSearch();
    QToolButton *sortButton() const { return m_sortButton; }
    QMenu *sortMenu() const { return m_sortMenu; }
    NoteGridView *gridView() const { return m_grid; }
    NotesGalleryModel *galleryModel() const { return m_model; }
    NoteThumbnailDelegate *thumbnailDelegate() const { return m_delegate; }
    NotesEmptyState *emptyState() const { return m_emptyState; }

Q_SIGNALS:
    void openRequested(model::Note *note);
    // A note to delete; with nobody connected, the gallery removes it from the store itself.
    void deleteRequested(model::Note *note);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    void buildSortMenu();
    void refreshSortMenu();
    // Store changes arrive in bursts; they are gathered into one refresh.
    void scheduleRefresh();
    void refresh();
    // Shows `shown`, keeping the selection on the note it was on.
    void showNotes(const QList<model::Note *> &shown);
    // The answer of a search made on the store's reader thread.
    void showFound(const QString &searchText, const QSet<qint64> &found);
    void showIndexProgress(int done, int total);
    void showContextMenu(const QModelIndex &index, const QPoint &globalPosition);
    void open(model::Note *note);

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    NoteSearchIndex m_index;
    QLineEdit *m_search = nullptr;
    QLabel *m_indexStatus = nullptr;
    QToolButton *m_sortButton = nullptr;
    QMenu *m_sortMenu = nullptr;
    NoteGridView *m_grid = nullptr;
    NotesGalleryModel *m_model = nullptr;
    NoteThumbnailDelegate *m_delegate = nullptr;
    NotesEmptyState *m_emptyState = nullptr;
    QWidget *m_emptyArea = nullptr;
    QPointer<QDialog> m_renameDialog;
    QSet<model::Note *> m_changedNotes;
    bool m_refreshPending = false;
    // The text of the search asked of the reader thread and not answered yet; null if none.
    QString m_awaitedSearch;
};

} // namespace quillo::browse
