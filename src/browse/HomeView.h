#pragma once

#include "browse/NewNoteKind.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractButton;
class QScrollArea;
class QToolButton;

namespace quillo::model {
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::browse {

class AdaptiveGridLayout;
class RecentNoteRow;
class TodoProgressCard;

// How many of the most recently modified notes the Home screen lists.
constexpr int recentNoteCount = 6;

// The first `recentNoteCount` of `notes` (which are newest first).
QList<model::Note *> recentNotes(const QList<model::Note *> &notes);

// Checklist items done and in all, over all notes.
std::pair<int, int> overallChecklistProgress(const QList<model::Note *> &notes);

// The Home tab: the title with the appearance menu, the two creation cards and the
// to-do progress card, tiles for the other kinds of note, and the most recent notes.
// It creates, opens and switches tabs only through the callbacks; it changes the
// appearance preference itself, and deletes a note from the store when asked to.
class HomeView : public QWidget
{
    Q_OBJECT

public:
    HomeView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~HomeView() override;

    // Whether the screens that "See All" and the progress card lead to exist; a control
    // that leads nowhere is not offered. Both are off until the host says so.
    void setOffersAllNotes(bool offered);
    void setOffersTodos(bool offered);

    // The parts, for the shell and for tests.
    QToolButton *appearanceButton() const { return m_appearanceButton; }
    TodoProgressCard *progressCard() const { return m_progressCard; }
    QAbstractButton *seeAllButton() const { return m_seeAll; }
    QWidget *emptyState() const { return m_emptyState; }
    QList<RecentNoteRow *> recentRows() const { return m_rows; }
    QList<QAbstractButton *> createButtons() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    // Extra room below the last section, for a bar that floats over the bottom edge.
    void setBottomInset(int points);

Q_SIGNALS:
    void createRequested(NewNoteKind kind);
    void openRequested(model::Note *note);
    // A note chosen for deletion here; with nobody connected, the view removes it from
    // the store itself.
    void deleteRequested(model::Note *note);
    void showAllNotesRequested();
    void showTodosRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCreateRow();
    QWidget *buildActions();
    QWidget *buildRecent();
    void refreshAppearance();
    // Recomputes everything shown from the store's notes; deferred while hidden.
    void notesDidChange();
    void refresh();
    void deleteNote(model::Note *note);

    bool m_offersAllNotes = false;
    bool m_offersTodos = false;
    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_appearanceButton = nullptr;
    QList<QAbstractButton *> m_createButtons;
    TodoProgressCard *m_progressCard = nullptr;
    QAbstractButton *m_seeAll = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_recentGrid = nullptr;
    AdaptiveGridLayout *m_recentLayout = nullptr;
    QList<RecentNoteRow *> m_rows;
    QLayout *m_sections = nullptr;
    bool m_stale = true;
};

} // namespace quillo::browse
