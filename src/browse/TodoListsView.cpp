/*
 * Builds the To-Dos screen and keeps it in step with the store. Store signals, filter changes,
 * ticks and additions end in refresh(), which recomputes the lists and hands the results to the
 * summary, the grid and the messages. Store signals only queue that work, or mark the screen stale
 * while it is hidden; showEvent() or refreshNow() then catches up. Ticks and additions refresh
 * directly with animation, and a refresh already queued at that point is dropped.
 */
#include "browse/TodoListsView.h"

#include "browse/NoTodoListsView.h"
#include "browse/TodoCardGrid.h"
#include "browse/TodoFilterPicker.h"
#include "browse/TodoSummaryCard.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quillo::browse {

namespace {

constexpr int kMaximumContentWidth = 1100;
constexpr int kSideMargin = 32;
constexpr int kVerticalMargin = 12;
constexpr int kSectionSpacing = 20;
constexpr int kMessageTopPadding = 24;
constexpr int kNoListsTopPadding = 180;

} // namespace

TodoListsView::TodoListsView(model::NoteStore &store, model::Preferences &, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);
    outer->addWidget(m_scroll);

    // One column, centred and at most 1100 points wide.
    auto *page = new QWidget;
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(page);
    column->setMaximumWidth(kMaximumContentWidth);
    // The stretches have factor 0 against the column's 1, so the column takes the whole width
    // until it reaches its maximum; only then do both sides share what is left.
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    m_sections = new QVBoxLayout(column);
    m_sections->setContentsMargins(kSideMargin, kVerticalMargin, kSideMargin, kVerticalMargin);
    m_sections->setSpacing(kSectionSpacing);

    m_summary = new TodoSummaryCard(column);
    connect(m_summary, &TodoSummaryCard::createRequested, this, &TodoListsView::createRequested);
    m_sections->addWidget(m_summary);

    m_picker = new TodoFilterPicker(column);
    connect(m_picker, &TodoFilterPicker::filterChanged, this, &TodoListsView::setFilter);
    m_sections->addWidget(m_picker, 0, Qt::AlignLeading);

    m_grid = new TodoCardGrid(column);
    connect(m_grid, &TodoCardGrid::openRequested, this, &TodoListsView::openRequested);
    connect(m_grid, &TodoCardGrid::toggleRequested, this,
            [this](model::Note *note, int location) { toggle(note, location); });
    m_grid->setAddHandler([this](model::Note *note, const QString &text) { return add(note, text); });
    connect(m_grid, &TodoCardGrid::deleteRequested, this, [this](model::Note *note) { deleteNote(note); });
    // last() needs at least one segment, so the picker must have built its segments by now.
    m_grid->setTabOrderAnchor(m_picker->segments().last());
    m_sections->addWidget(m_grid);

    m_message = new QLabel(column);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(ui::Theme::font(ui::TextStyle::subheadline));
    m_message->setContentsMargins(0, kMessageTopPadding, 0, 0);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    m_sections->addWidget(m_message);
    m_sections->addStretch();
    // Set once the page has its layout, as QScrollArea requires for the contents to show. The
    // scroll area takes ownership of the page, which was created without a parent.
    m_scroll->setWidget(page);
    m_grid->setViewport(m_scroll->viewport());
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_grid,
            &TodoCardGrid::updateVisibleCards);

    // A child of the view itself and in no layout, so it stays put while the page scrolls;
    // placeNoListsView() has to set its geometry.
    m_noLists = new NoTodoListsView(this);

    connect(&m_store, &model::NoteStore::notesChanged, this, &TodoListsView::notesDidChange);
    connect(&m_store, &model::NoteStore::noteChanged, this, &TodoListsView::notesDidChange);
    // The lists are made when the screen first shows: measuring every card of a large store
    // is no part of starting on another screen.
    m_stale = true;
    m_grid->markListsStale();
    m_noLists->hide();
}

TodoListsView::~TodoListsView() = default;

void TodoListsView::setFilter(TodoFilter filter)
{
    // When the picker differs, the nested call made through filterChanged stores the filter and
    // refreshes. This outer call then finds the filter already equal and returns, so the lists are
    // computed once.
    if (m_picker->filter() != filter)
        m_picker->setFilter(filter); // comes back here through filterChanged
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh(false);
}

void TodoListsView::setBottomInset(int points)
{
    m_bottomInset = qMax(0, points);
    // The inset adds to the normal margin: 60 gives 72 points below the last section.
    m_sections->setContentsMargins(kSideMargin, kVerticalMargin, kSideMargin,
                                   kVerticalMargin + m_bottomInset);
    placeNoListsView();
}

void TodoListsView::notesDidChange()
{
    // While another screen is shown, catch up once when this one shows again.
    if (!isVisible()) {
        m_stale = true;
        m_grid->markListsStale();
        return;
    }
    // A burst of changes (an import, several notes deleted) is applied once.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // With this view as the timer's context, the call is dropped if the view is destroyed first.
    // The flag is tested again because a refresh made in the meantime has already applied the
    // changes and cleared it.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshQueued)
            refresh(false);
    });
}

void TodoListsView::refreshNow()
{
    // A stale screen is brought up to date even while hidden, so callers can read lists() without
    // showing it.
    if (m_refreshQueued || m_stale)
        refresh(false);
}

void TodoListsView::refresh(bool animated)
{
    // Both flags are cleared before the work, so a store change reported during it is recorded for
    // another pass instead of being lost.
    m_refreshQueued = false;
    m_stale = false;
    m_lists = TodoLists::compute(m_store.notes(), m_filter);
    const bool anyList = m_lists.listCount > 0;
    m_summary->setCounts(m_lists.doneCount, m_lists.itemCount, m_lists.listCount);
    m_picker->setVisible(anyList);
    m_grid->setLists(m_lists.shown, animated);
    m_message->setText(m_filter == TodoFilter::completed ? QStringLiteral("No finished lists yet.")
                                                         : QStringLiteral("Everything's done. Nice work!"));
    // Shown only when lists exist but the filter hides them all; with no list at all, the view
    // below takes over.
    m_message->setVisible(anyList && m_lists.shown.isEmpty());
    m_noLists->setVisible(!anyList);
    if (!anyList)
        m_noLists->raise();
    // Has to follow setLists(), since the grid is asked where the focused widget will end up in
    // the new arrangement.
    if (animated)
        keepFocusInView();
}

void TodoListsView::keepFocusInView()
{
    // A changed list moves to the front; the field or row being used goes with it.
    QWidget *focus = QApplication::focusWidget();
    const QRect destination = focus ? m_grid->destinationOf(focus) : QRect();
    // Without a focused widget the rectangle is empty too, and the scroll position is left alone.
    if (destination.isEmpty())
        return;
    const QPoint centre = m_grid->mapTo(m_scroll->widget(), destination.center());
    // Works in the page's coordinates, around the centre of the destination. The vertical margin
    // covers half its height plus one section gap: a row 40 high asks for 20 + 20 = 40 points
    // above and below the centre.
    m_scroll->ensureVisible(centre.x(), centre.y(), 0, destination.height() / 2 + kSectionSpacing);
}

void TodoListsView::toggle(model::Note *note, int location)
{
    // A refused write leaves the item as stored; refreshing shows it so.
    note->toggleChecklistItem(location);
    // Refreshing at once also clears a refresh queued by the write, which would otherwise run
    // later without animation.
    refresh(true);
}

bool TodoListsView::add(model::Note *note, const QString &text)
{
    // A refused write changes nothing to show; the store's failure reaches the window.
    if (!note->appendChecklistItem(text))
        return false;
    refresh(true);
    return true;
}

void TodoListsView::deleteNote(model::Note *note)
{
    // Exactly one side deletes: a connected receiver takes over the whole job, and the store is
    // called directly only when nobody listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&TodoListsView::deleteRequested)))
        Q_EMIT deleteRequested(note);
    else
        m_store.remove(note);
}

void TodoListsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done here rather than queued, so the lists are current before the screen is first painted.
    if (m_stale)
        refresh(false);
    placeNoListsView();
}

void TodoListsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNoListsView();
}

void TodoListsView::placeNoListsView()
{
    const int top = kNoListsTopPadding;
    // A view 700 high with an inset of 60 leaves 700 - 180 - 60 = 460; below 240 the height stops
    // at 0 instead of going negative.
    m_noLists->setGeometry(0, top, width(), qMax(0, height() - top - m_bottomInset));
}

} // namespace quillo::browse
