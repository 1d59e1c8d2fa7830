#pragma once

#include "browse/TodoFilter.h"
#include "browse/TodoLists.h"

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillo::model {
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::browse {

class TodoCardGrid;
class TodoFilterPicker;
class TodoSummaryCard;

// The To-Dos tab: every note that holds checklist lines, with a summary of all their
// items, a filter, and one card per list whose items can be ticked and added to without
// opening the note. Ticks and new items are written into the notes at once.
//
// It follows the store's live list of notes: changes are gathered and applied once per
// turn of the event loop (at once for its own ticks and additions), and only while it is
// shown. Only the cards in view have widgets.
class TodoListsView : public QWidget
{
    Q_OBJECT

public:
    static QString navigationTitle() { return QStringLiteral("To-Dos"); }

    // Takes the same arguments as the other tab screens.
    TodoListsView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~TodoListsView() override;

    // Extra room below the last section, for a bar that floats over the bottom edge.
    void setBottomInset(int points);

    TodoFilter filter() const { return m_filter; }
    void setFilter(TodoFilter filter);
    // What is shown now.
    const TodoLists &lists() const { return m_lists; }
    // Applies pending store changes now instead of on the next turn of the event loop.
    void refreshNow();

    // The parts, for the shell and for tests.
    TodoSummaryCard *summaryCard() const { return m_summary; }
    TodoFilterPicker *filterPicker() const { return m_picker; }
    TodoCardGrid *grid() const { return m_grid; }
    QLabel *messageLabel() const { return m_message; }
    QWidget *noListsView() const { return m_noLists; }
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void openRequested(model::Note *note);
    // Makes a new to-do list (and opens it).
    void createRequested();
    // A note deleted from a card's menu; with nobody connected, the view removes it from
    // the store itself.
    void deleteRequested(model::Note *note);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void notesDidChange();
    void refresh(bool animated);
    void placeNoListsView();
    void toggle(model::Note *note, int location);
    bool add(model::Note *note, const QString &text);
    void deleteNote(model::Note *note);
    void keepFocusInView();

    model::NoteStore &m_store;
    TodoFilter m_filter = TodoFilter::active;
    TodoLists m_lists;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_sections = nullptr;
    TodoSummaryCard *m_summary = nullptr;
    TodoFilterPicker *m_picker = nullptr;
    TodoCardGrid *m_grid = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_noLists = nullptr;
    int m_bottomInset = 0;
    bool m_stale = true;
    bool m_refreshQueued = false;
};

} // namespace quillo::browse
