/*
 * Builds a page of four stacked sections once and then keeps it in step with the note store and
 * the preferences. The build methods fill the member pointers that refreshAppearance() and
 * refresh() use, so the constructor runs them first. Store signals go to notesDidChange(), which
 * refreshes at once or, while the view is hidden, leaves a mark that showEvent() acts on. Clicks
 * leave as signals for a host to handle, except that a choice of appearance goes to the
 * preferences here, as does an unclaimed deletion to the store.
 */
#include "browse/HomeView.h"

#include "browse/CircleSymbolButton.h"

#include "browse/ActionTile.h"
#include "browse/AdaptiveGridLayout.h"
#include "browse/CreateCard.h"
#include "browse/HomeTextButton.h"
#include "browse/NoRecentNotesCard.h"
#include "browse/RecentNoteRow.h"
#include "browse/TodoProgressCard.h"
#include "model/AppAppearance.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillo::browse {

namespace {

constexpr int kMaximumContentWidth = 1100;
constexpr int kSideMargin = 32;
constexpr int kTopMargin = 8;
constexpr int kBottomMargin = 24;
constexpr int kSectionSpacing = 32;
constexpr int kCreateRowSpacing = 18;
constexpr int kGroupSpacing = 14;
constexpr int kActionColumnWidth = 128;
constexpr int kRecentRowSpacing = 12;

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(ui::Theme::font(ui::TextStyle::title3, QFont::DemiBold));
    return label;
}

} // namespace

QList<model::Note *> recentNotes(const QList<model::Note *> &notes)
{
    // mid() stops at the end of the list, so three notes come back as three and none as none.
    // Nothing is sorted here: the order is the caller's.
    return notes.mid(0, recentNoteCount);
}

// Adds up the pairs of the single notes: 2 of 3 and 1 of 4 make 3 of 7. Notes without checklist
// items that report 0 of 0 change nothing, and the total can be 0, so check it before dividing by
// it.
std::pair<int, int> overallChecklistProgress(const QList<model::Note *> &notes)
{
    int done = 0;
    int total = 0;
    for (const model::Note *note : notes) {
        const auto [noteDone, noteTotal] = note->checklistProgress();
        done += noteDone;
        total += noteTotal;
    }
    return {done, total};
}

HomeView::HomeView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_store(store), m_preferences(preferences)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);
    outer->addWidget(m_scroll);

    // The column is centred and at most 1100 points wide.
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(page);
    column->setMaximumWidth(kMaximumContentWidth);
    // The stretches have factor 0 and the column has 1, so the column takes the width first and
    // the sides share what lies beyond its maximum: a page 1500 wide leaves about 200 on each
    // side.
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    auto *sections = new QVBoxLayout(column);
    sections->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    sections->setSpacing(kSectionSpacing);
    sections->addWidget(buildHeader());
    sections->addWidget(buildCreateRow());
    sections->addWidget(buildActions());
    sections->addWidget(buildRecent());
    sections->addStretch();
    m_sections = sections;
    m_scroll->setWidget(page);

    connect(&m_store, &model::NoteStore::notesChanged, this, &HomeView::notesDidChange);
    connect(&m_store, &model::NoteStore::noteChanged, this, &HomeView::notesDidChange);
    // Other preference keys are ignored. Besides a palette change, this is the one way a later
    // change of appearance reaches the button and the menu's check marks.
    connect(&m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
        if (key == model::Preferences::appAppearanceKey)
            refreshAppearance();
    });
    // This first pass also clears the stale mark, so the first show does not repeat the work
    // unless a note changed in between.
    refreshAppearance();
    refresh();
}

HomeView::~HomeView() = default;

QList<QAbstractButton *> HomeView::createButtons() const
{
    return m_createButtons;
}

QWidget *HomeView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Quillo Note"), header);
    title->setFont(ui::Theme::font(ui::TextStyle::largeTitle, QFont::Bold));
    ui::markAsHeading(title);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch();

    // The appearance menu's button: the current appearance's symbol on a grey circle.
    auto *button =
        new CircleSymbolButton(48, ui::Theme::pixelSize(ui::TextStyle::title3) + 5, QString(), header);
    auto *menu = new QMenu(button);
    // The section is a separator action in the menu's list, which is why refreshAppearance() steps
    // over separators.
    menu->addSection(QStringLiteral("Appearance"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (model::AppAppearance appearance : model::allAppAppearances()) {
        QAction *action = menu->addAction(model::displayName(appearance));
        action->setCheckable(true);
        // refreshAppearance() reads this value back to learn which appearance the action stands
        // for, so the two must use the same string form.
        action->setData(model::rawValue(appearance));
        group->addAction(action);
        // triggered() comes from a user's choice and not from setChecked(), so updating the check
        // marks does not write the preference again.
        connect(action, &QAction::triggered, this,
                [this, appearance] { m_preferences.setAppAppearance(appearance); });
    }
    button->setMenu(menu);
    m_appearanceButton = button;
    row->addWidget(button, 0, Qt::AlignVCenter);
    return header;
}

QWidget *HomeView::buildCreateRow()
{
    auto *createRow = new QWidget;
    auto *row = new QHBoxLayout(createRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kCreateRowSpacing);
    auto *newNote = new CreateCard(QStringLiteral("New Note"), QStringLiteral("doc.text"),
                                   model::Palette::blueGradient(), createRow);
    connect(newNote, &QAbstractButton::clicked, this, [this] { Q_EMIT createRequested(NewNoteKind::note); });
    auto *newTask = new CreateCard(QStringLiteral("New Task"), QStringLiteral("checklist"),
                                   model::Palette::coralGradient(), createRow);
    connect(newTask, &QAbstractButton::clicked, this, [this] { Q_EMIT createRequested(NewNoteKind::todo); });
    m_progressCard = new TodoProgressCard(createRow);
    // The flag is tested here as well as in refresh(): turning off mouse and focus does not stop a
    // click() made from code.
    connect(m_progressCard, &QAbstractButton::clicked, this, [this] {
        if (m_offersTodos)
            Q_EMIT showTodosRequested();
    });
    // This assignment replaces the list and buildActions() appends its tiles to it, so this method
    // has to run before that one.
    m_createButtons = {newNote, newTask};
    row->addWidget(newNote, 1);
    row->addWidget(newTask, 1);
    row->addWidget(m_progressCard, 1);
    return createRow;
}

QWidget *HomeView::buildActions()
{
    auto *actions = new QWidget;
    auto *stack = new QVBoxLayout(actions);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kGroupSpacing);
    stack->addWidget(sectionTitle(QStringLiteral("Actions"), actions));
    auto *grid = new QWidget(actions);
    auto *layout = new AdaptiveGridLayout(grid);
    layout->setMinimumColumnWidth(kActionColumnWidth);
    layout->setSpacing(kGroupSpacing, kGroupSpacing);
    for (NewNoteKind kind : {NewNoteKind::lined, NewNoteKind::grid, NewNoteKind::dotted, NewNoteKind::karen,
                             NewNoteKind::myanmar}) {
        auto *tile = new ActionTile(kind, true, grid);
        // The kind is captured by value because the loop variable is gone by the time a tile is
        // clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, kind] { Q_EMIT createRequested(kind); });
        layout->addWidget(tile);
        m_createButtons.append(tile);
    }
    stack->addWidget(grid);
    return actions;
}

QWidget *HomeView::buildRecent()
{
    auto *recent = new QWidget;
    auto *stack = new QVBoxLayout(recent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kGroupSpacing);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(sectionTitle(QStringLiteral("Recent"), recent), 0, Qt::AlignVCenter);
    header->addStretch();
    auto *seeAll = new HomeTextButton(QStringLiteral("See All"), recent);
    seeAll->setFont(ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold));
    connect(seeAll, &QAbstractButton::clicked, this, [this] {
        if (m_offersAllNotes)
            Q_EMIT showAllNotesRequested();
    });
    m_seeAll = seeAll;
    header->addWidget(seeAll, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_recentGrid = new QWidget(recent);
    m_recentLayout = new AdaptiveGridLayout(m_recentGrid);
    m_recentLayout->setColumnCount(2);
    m_recentLayout->setSpacing(kGroupSpacing, kRecentRowSpacing);
    stack->addWidget(m_recentGrid);

    // The grid and this card sit in the same stack, and refresh() makes exactly one of them
    // visible.
    m_emptyState = new NoRecentNotesCard(recent);
    stack->addWidget(m_emptyState);
    return recent;
}

// Brings the button's symbol, its accessible name and the menu's check marks and icons in line
// with the preference. The icons are drawn in plain white or black and do not follow the palette
// by themselves, so a palette change has to come through here too.
void HomeView::refreshAppearance()
{
    const model::AppAppearance appearance = m_preferences.appAppearance();
    // The member is typed as the base class, but buildHeader() is where it is set and it makes a
    // CircleSymbolButton, so the cast holds as long as that stays so.
    auto *button = static_cast<CircleSymbolButton *>(m_appearanceButton);
    button->setSymbol(model::symbolName(appearance));
    button->setAccessibleName(QStringLiteral("Appearance, ") + model::displayName(appearance));
    const bool dark = ui::Theme::isDark(this);
    for (QAction *action : button->menu()->actions()) {
        if (action->isSeparator())
            continue;
        const auto choice = model::appAppearanceFromRawValue(action->data().toString());
        if (!choice)
            continue;
        action->setChecked(*choice == appearance);
        action->setIcon(
            ui::Icons::icon(model::symbolName(*choice), dark ? QColor(Qt::white) : QColor(Qt::black)));
    }
}

void HomeView::setBottomInset(int points)
{
    // The inset is added to the fixed margin, not to the last result, so a new call replaces the
    // old inset: 60 gives a bottom margin of 84, and a negative value counts as 0.
    m_sections->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin + qMax(0, points));
}

void HomeView::changeEvent(QEvent *event)
{
    // The menu's symbols follow the light or dark text color.
    if (event->type() == QEvent::PaletteChange)
        refreshAppearance();
    QWidget::changeEvent(event);
}

void HomeView::notesDidChange()
{
    // While another screen is shown, catch up once when this one shows again.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    refresh();
}

void HomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// This setter and the next refresh even while the view is hidden, because refresh() is where the
// flags take effect on the controls.
void HomeView::setOffersAllNotes(bool offered)
{
    m_offersAllNotes = offered;
    refresh();
}

void HomeView::setOffersTodos(bool offered)
{
    m_offersTodos = offered;
    refresh();
}

// Fits the existing widgets to the store's notes instead of rebuilding them. The stale mark is
// cleared first, and afterwards m_rows holds one row for each recent note, in the same order.
void HomeView::refresh()
{
    m_stale = false;
    const QList<model::Note *> &notes = m_store.notes();
    const auto [done, total] = overallChecklistProgress(notes);
    m_progressCard->setProgress(done, total);

    const QList<model::Note *> recent = recentNotes(notes);
    // Rows are reused; one that goes away may be the one whose menu deleted its note,
    // so it is deleted once control has left it.
    while (m_rows.size() > recent.size()) {
        RecentNoteRow *row = m_rows.takeLast();
        // Leaving the layout and hiding happen at once, so the row is out of sight although the
        // object lives until the event loop deletes it.
        m_recentLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // Row i shows note i. Going from 4 notes to 6 gives rows 0 to 3 their notes again and makes
    // rows 4 and 5; going from 5 to 4 drops the last row, whichever note went away, and the others
    // move up by one note.
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (i < m_rows.size()) {
            m_rows[i]->setNote(recent[i]);
            continue;
        }
        auto *row = new RecentNoteRow(recent[i], m_recentGrid);
        connect(row, &RecentNoteRow::openRequested, this, &HomeView::openRequested);
        connect(row, &RecentNoteRow::deleteRequested, this, [this](model::Note *note) { deleteNote(note); });
        m_recentLayout->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    const bool empty = notes.isEmpty();
    // Controls that lead to another screen show only where that screen exists.
    m_seeAll->setVisible(!empty && m_offersAllNotes);
    // With no screen to lead to, the card still shows the progress but takes neither the mouse nor
    // the keyboard focus.
    m_progressCard->setAttribute(Qt::WA_TransparentForMouseEvents, !m_offersTodos);
    m_progressCard->setFocusPolicy(m_offersTodos ? Qt::StrongFocus : Qt::NoFocus);
    m_recentGrid->setVisible(!empty);
    m_emptyState->setVisible(empty);
}

// A connected receiver takes over the deletion entirely: the store is then left alone here, so a
// receiver that does nothing keeps the note.
void HomeView::deleteNote(model::Note *note)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&HomeView::deleteRequested)))
        Q_EMIT deleteRequested(note);
    else
        m_store.remove(note);
}

} // namespace quillo::browse
