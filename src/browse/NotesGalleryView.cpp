/*
 * Keeps the grid in step with the store, the search field and the sort preference. Store changes
 * are gathered into one queued refresh, while typing and sorting refresh at once. A refresh either
 * works out the list directly or, for a search over many notes, asks the store to search in the
 * background and takes the answer in showFound. Both ways end in showNotes, which updates the
 * model, restores the selection and chooses between grid and empty state. Commands on a note hold
 * guarded pointers, because the note can go away while a menu or dialog is open.
 */
#include "browse/NotesGalleryView.h"

#include "browse/CircleSymbolButton.h"

#include "browse/BackgroundMenu.h"
#include "browse/NoteGridView.h"
#include "browse/NoteThumbnailDelegate.h"
#include "browse/NotesEmptyState.h"
#include "browse/NotesGalleryModel.h"
#include "browse/SearchField.h"
#include "export/ExportMenu.h"
#include "model/AttributedText.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace quillo::browse {

namespace {

constexpr int kHeaderTopMargin = 8;
constexpr int kHeaderSpacing = 12;
const QColor kDestructiveRed(0xFF, 0x3B, 0x30);

QColor menuTint(const QWidget *widget)
{
    return widget->palette().color(QPalette::Text);
}

} // namespace

NotesGalleryView::NotesGalleryView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_store(store), m_preferences(preferences)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header comes first because it creates the search field and the sort menu, which the
    // connections and the first refresh below rely on.
    column->addWidget(buildHeader());

    auto *body = new QWidget(this);
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    m_grid = new NoteGridView(body);
    m_model = new NotesGalleryModel(this);
    m_delegate = new NoteThumbnailDelegate(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setAccessibleName(QStringLiteral("Notes"));
    stack->addWidget(m_grid, 0, 0);
    // The empty state lies over the grid, centred in the part not covered by a floating bar.
    m_emptyArea = new QWidget(body);
    // The area covers the grid, so without this it would take the clicks and wheel events meant
    // for the grid.
    m_emptyArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *emptyLayout = new QVBoxLayout(m_emptyArea);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_emptyState = new NotesEmptyState(m_emptyArea);
    emptyLayout->addWidget(m_emptyState, 0, Qt::AlignCenter);
    // Shares the grid's layout cell; being the later sibling, it is stacked on top.
    stack->addWidget(m_emptyArea, 0, 0);
    column->addWidget(body, 1);

    connect(m_grid, &NoteGridView::openRequested, this,
            [this](const QModelIndex &index) { open(m_model->noteAt(index.row())); });
    connect(m_grid, &NoteGridView::deleteRequested, this,
            [this](const QModelIndex &index) { deleteNote(m_model->noteAt(index.row())); });
    connect(m_grid, &NoteGridView::contextMenuRequested, this, &NotesGalleryView::showContextMenu);
    connect(m_search, &QLineEdit::textChanged, this, &NotesGalleryView::refresh);

    connect(&m_store, &model::NoteStore::notesChanged, this, &NotesGalleryView::scheduleRefresh);
    connect(&m_store, &model::NoteStore::indexProgress, this, &NotesGalleryView::showIndexProgress);
    connect(&m_store, &model::NoteStore::searchFound, this, &NotesGalleryView::showFound);
    // Indexing may already be under way before the connection above exists, so the label starts
    // from what is still waiting; a count of zero keeps it hidden.
    showIndexProgress(0, m_store.notesAwaitingIndex());
    // The note is remembered as changed because its place in the list may stay the same, in which
    // case showNotes has to announce the change itself.
    connect(&m_store, &model::NoteStore::noteChanged, this, [this](model::Note *note) {
        m_changedNotes.insert(note);
        scheduleRefresh();
    });
    connect(&m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
        if (key != model::Preferences::gallerySortOptionKey)
            return;
        refreshSortMenu();
        refresh();
    });
    // Fills the model for the first time; otherwise the grid would stay empty until something
    // changed.
    refresh();
}

NotesGalleryView::~NotesGalleryView() = default;

QWidget *NotesGalleryView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(NoteGridView::padding, kHeaderTopMargin, NoteGridView::padding, 0);
    row->setSpacing(kHeaderSpacing);
    auto *title = new QLabel(QStringLiteral("Notes"), header);
    title->setFont(ui::Theme::font(ui::TextStyle::largeTitle, QFont::Bold));
    ui::markAsHeading(title);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch();
    // While the store takes in notes written before its search index existed.
    m_indexStatus = new QLabel(header);
    m_indexStatus->setFont(ui::Theme::font(ui::TextStyle::footnote));
    m_indexStatus->setForegroundRole(QPalette::PlaceholderText);
    m_indexStatus->hide();
    row->addWidget(m_indexStatus, 0, Qt::AlignVCenter);
    m_search = new SearchField(header);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    // The Sort menu's button: the sort symbol on a grey circle.
    m_sortButton = new CircleSymbolButton(34, ui::Theme::pixelSize(ui::TextStyle::title3),
                                          QStringLiteral("arrow.up.arrow.down"), header);
    m_sortButton->setText(QStringLiteral("Sort"));
    m_sortButton->setToolTip(QStringLiteral("Sort"));
    m_sortButton->setAccessibleName(QStringLiteral("Sort"));
    // Needs the sort button, which owns the menu and receives its accessible description.
    buildSortMenu();
    row->addWidget(m_sortButton, 0, Qt::AlignVCenter);
    return header;
}

void NotesGalleryView::focusSearch()
{
    // Selecting the old text lets the next typing replace it.
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void NotesGalleryView::buildSortMenu()
{
    m_sortMenu = new QMenu(m_sortButton);
    m_sortMenu->setTitle(QStringLiteral("Sort"));
    m_sortMenu->setIcon(ui::Icons::icon(QStringLiteral("arrow.up.arrow.down"), menuTint(this)));
    m_sortMenu->addSection(QStringLiteral("Sort By"));
    auto *group = new QActionGroup(m_sortMenu);
    group->setExclusive(true);
    for (NoteSortOption option : allNoteSortOptions()) {
        QAction *action = m_sortMenu->addAction(displayName(option));
        action->setCheckable(true);
        action->setData(rawValue(option));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, option] { setSortOption(option); });
    }
    m_sortButton->setMenu(m_sortMenu);
    refreshSortMenu();
}

void NotesGalleryView::refreshSortMenu()
{
    const NoteSortOption current = sortOption();
    // An action whose data isn't an option's raw value is passed over. Checking an action from
    // code doesn't emit triggered, so this can't loop back into setSortOption.
    for (QAction *action : m_sortMenu->actions()) {
        if (const auto option = noteSortOptionFromRawValue(action->data().toString()))
            action->setChecked(*option == current);
    }
    m_sortButton->setAccessibleDescription(QStringLiteral("Sorted by ") + displayName(current));
}

NoteSortOption NotesGalleryView::sortOption() const
{
    return noteSortOption(m_preferences);
}

void NotesGalleryView::setSortOption(NoteSortOption option)
{
    setNoteSortOption(m_preferences, option);
    // The preference announces the change when the stored value changes; an unknown stored
    // value that already reads as this option is replaced all the same.
    refreshSortMenu();
    refresh();
}

void NotesGalleryView::setBottomInset(int points)
{
    m_grid->setBottomInset(points);
    // The empty state is centred in what the inset leaves: an inset of 80 moves it up by 40.
    // Negative values count as none here.
    m_emptyArea->layout()->setContentsMargins(0, 0, 0, qMax(0, points));
}

QList<model::Note *> NotesGalleryView::displayedNotes()
{
    // Catches up with a queued refresh first, so the caller never gets a list that is behind the
    // store.
    if (m_refreshPending)
        refresh();
    // A caller asking now gets the answer now, not the list still waiting for it.
    if (isSearching()) {
        // Forgetting the awaited search makes showFound drop a background answer that arrives
        // later.
        m_awaitedSearch = QString();
        showNotes(m_index.displayedNotes(m_store, m_search->text(), sortOption()));
    }
    return m_model->notes();
}

namespace {
// A variable shared by all gallery views, so that tests can lower it and reach the background path
// with few notes.
int backgroundSearchThreshold = 5000;
} // namespace

int NotesGalleryView::searchInBackgroundFrom()
{
    return backgroundSearchThreshold;
}

void NotesGalleryView::setSearchInBackgroundFromForTesting(int count)
{
    backgroundSearchThreshold = count;
}

// Many changes in one go cost one refresh: the first queues it and the rest return early until it
// has run.
void NotesGalleryView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued before the store's deferred deletion of a removed note, so the model lets go
    // of a deleted note before the note object goes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh() may have run since this was queued; it cleared the flag, and
            // nothing is left to do.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void NotesGalleryView::refresh()
{
    m_refreshPending = false;
    const QString searchText = m_search->text();
    // The direct path: with no search text, or fewer than 5000 notes by default, the list is ready
    // before this returns. It also cancels any background search still awaited, whose answer would
    // otherwise replace this list.
    if (searchText.isEmpty() || m_store.notes().size() < searchInBackgroundFrom()) {
        m_awaitedSearch = QString();
        showNotes(m_index.displayedNotes(m_store, searchText, sortOption()));
        return;
    }
    // Until the reader answers, the list shows what it showed, less any note that is gone.
    QList<model::Note *> kept;
    kept.reserve(m_model->notes().size());
    for (model::Note *note : m_model->notes()) {
        // Reads the id through the model's pointer, so a removed note must still exist at this
        // point; the queued refresh runs early enough for that. Comparing pointers also rejects
        // another note found under the same id.
        if (m_store.noteWithId(note->id()) == note)
            kept.append(note);
    }
    // Filtering keeps the order, so equal sizes mean an equal list and the grid can be left alone
    // until the answer comes.
    if (kept.size() != m_model->notes().size())
        showNotes(kept);
    // Set before the request, so that an answer is recognised however soon it arrives. The text is
    // never empty here, which lets a null string mean that nothing is awaited.
    m_awaitedSearch = searchText;
    m_store.searchInBackground(searchText);
}

void NotesGalleryView::showFound(const QString &searchText, const QSet<qint64> &found)
{
    // Only the answer to the search still being waited for; older ones are dropped.
    if (m_awaitedSearch.isNull() || searchText != m_awaitedSearch || searchText != m_search->text())
        return;
    m_awaitedSearch = QString();
    // The answer only says which notes match; their order follows the sort option in force now,
    // not the one when the search began.
    showNotes(m_index.orderedNotes(m_store, &found, sortOption()));
}

void NotesGalleryView::showNotes(const QList<model::Note *> &shown)
{
    // Taken before the model changes, since a reset invalidates the current index. The note
    // pointer is only compared below, never followed, so it may belong to a note that was removed.
    const QModelIndex current = m_grid->currentIndex();
    model::Note *currentNote = current.isValid() ? m_model->noteAt(current.row()) : nullptr;
    const QString searchText = m_search->text();

    // The same notes in the same order need no reset, so scroll position and selection stay and
    // only the changed rows are redrawn.
    if (shown == m_model->notes()) {
        for (model::Note *note : std::as_const(m_changedNotes))
            m_model->noteDidChange(note);
    } else {
        m_model->setNotes(shown);
        // The selection follows its note to its new row, or is -1 when that note is gone. With
        // keyboard focus it then falls to the same row, held to the last one: deleting row 4 of
        // five notes leaves rows 0 to 3, so row 3 is selected.
        int row = int(shown.indexOf(currentNote));
        // A note deleted from the keyboard hands the selection to the note that took its place.
        if (row < 0 && current.isValid() && m_grid->hasFocus() && !shown.isEmpty())
            row = qMin(current.row(), int(shown.size()) - 1);
        if (row >= 0) {
            // The selection comes back without scrolling: the list changed, not the user's place.
            const bool autoScroll = m_grid->hasAutoScroll();
            m_grid->setAutoScroll(false);
            m_grid->selectionModel()->setCurrentIndex(m_model->index(row),
                                                      QItemSelectionModel::ClearAndSelect);
            // Puts back the grid's earlier setting, so moving with the keyboard scrolls as it did
            // before.
            m_grid->setAutoScroll(autoScroll);
        }
    }
    // Cleared on both paths: a reset makes the grid read every row anew, so the single changes
    // need no announcement.
    m_changedNotes.clear();

    if (!shown.isEmpty()) {
        m_emptyArea->hide();
    } else {
        if (searchText.isEmpty())
            m_emptyState->showNoNotes();
        else
            m_emptyState->showNoResults(searchText);
        m_emptyArea->show();
    }
}

void NotesGalleryView::showIndexProgress(int done, int total)
{
    // Searching works meanwhile: notes not yet in the index are read one by one.
    const bool busy = total > 0 && done < total;
    // Rounded down, so 999 of 1000 reads 99% and 100% never appears; the label is hidden at that
    // point. The check on total also keeps the division from zero, and 64 bits keep the product
    // from overflowing.
    if (busy)
        m_indexStatus->setText(QStringLiteral("Preparing search: %1%").arg(qint64(done) * 100 / total));
    m_indexStatus->setVisible(busy);
}

void NotesGalleryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void NotesGalleryView::open(model::Note *note)
{
    if (note)
        Q_EMIT openRequested(note);
}

void NotesGalleryView::showContextMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    model::Note *note = m_model->noteAt(index.row());
    if (!note)
        return;
    // exec() returns only when the menu has closed, after which the menu and its submenus are
    // freed together. Events keep running meanwhile, so the note can be deleted while the menu is
    // open.
    const std::unique_ptr<QMenu> menu(makeContextMenu(note, this));
    menu->exec(globalPosition);
}

QMenu *NotesGalleryView::makeContextMenu(model::Note *note, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Turns null when the note is destroyed, so each command below checks it when it is chosen,
    // not when the menu is built.
    const QPointer<model::Note> guarded(note);
    const QColor tint = menuTint(this);

    QAction *rename =
        menu->addAction(ui::Icons::icon(QStringLiteral("pencil"), tint), QStringLiteral("Rename"));
    connect(rename, &QAction::triggered, this, [this, guarded] {
        if (guarded)
            beginRename(guarded);
    });
    QAction *duplicate = menu->addAction(ui::Icons::icon(QStringLiteral("plus.square.on.square"), tint),
                                         QStringLiteral("Duplicate"));
    connect(duplicate, &QAction::triggered, this, [this, guarded] {
        if (guarded)
            duplicateNote(guarded);
    });
    menu->addMenu(new BackgroundMenu(note, menu));
    // The title and page are read when the export menu asks for its items, and the content only
    // when the inner function is called. That function checks the note again, because it can run
    // later; a note that is gone gives no content.
    auto *exportMenu = new exporting::ExportMenu(
        [guarded] {
            exporting::ExportMenuItems items;
            if (!guarded)
                return items;
            items.title = guarded->title();
            items.page = {guarded->paperStyle(), guarded->background()};
            items.content = [guarded] { return guarded ? exportContent(*guarded) : std::nullopt; };
            return items;
        },
        menu);
    menu->addMenu(exportMenu);
    QAction *remove =
        menu->addAction(ui::Icons::icon(QStringLiteral("trash"), kDestructiveRed), QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this, guarded] {
        if (guarded)
            deleteNote(guarded);
    });
    return menu;
}

std::optional<model::AttributedText> NotesGalleryView::exportContent(const model::Note &note)
{
    // What the editor would show for the note.
    return note.currentContent();
}

void NotesGalleryView::beginRename(model::Note *note)
{
    if (!note)
        return;
    // Only one rename dialog is open at a time: starting another cancels the first without
    // renaming.
    if (m_renameDialog)
        m_renameDialog->reject();

    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Rename Note"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(300);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(QStringLiteral("Rename Note"), dialog);
    heading->setFont(ui::Theme::font(ui::TextStyle::headline));
    ui::markAsHeading(heading);
    layout->addWidget(heading);
    auto *field = new QLineEdit(note->title(), dialog);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setAccessibleName(QStringLiteral("Name"));
    field->selectAll();
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *renameButton = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole);
    renameButton->setDefault(true);
    // Says why a name was not kept; the dialog then stays open with what was typed.
    auto *problem = new QLabel(dialog);
    problem->setWordWrap(true);
    problem->hide();
    layout->addWidget(problem);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    const QPointer<model::Note> guarded(note);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, guarded, field, problem, dialog] {
        // A missing note or a blank name closes the dialog and changes nothing. These cases are
        // tested first because commitRename returns false for them too, which would otherwise show
        // a write problem that never happened.
        if (!guarded || field->text().trimmed().isEmpty() || commitRename(guarded, field->text())) {
            dialog->accept();
            return;
        }
        problem->setText(QStringLiteral("Quillo can't rename the note: %1.")
                             .arg(model::NoteStore::describe(m_store.lastWriteProblem())));
        problem->show();
    });
    // A note that goes away while its dialog is open takes the dialog with it.
    connect(note, &QObject::destroyed, dialog, &QDialog::reject);
    m_renameDialog = dialog;
    // Returns at once, unlike exec(), so the handlers above run after this method has ended and
    // must not rely on its note pointer.
    dialog->open();
    field->setFocus();
}

// Trims the name, so "  Trip " is stored as "Trip", and judges success by reading the title back:
// if the note did not take the name, the result is false. Giving the name it already has counts as
// success.
bool NotesGalleryView::commitRename(model::Note *note, const QString &text)
{
    const QString name = text.trimmed();
    if (!note || name.isEmpty())
        return false;
    note->setTitle(name);
    return note->title() == name;
}

void NotesGalleryView::duplicateNote(model::Note *note)
{
    // A refused insert reaches the window through the store's failure signal.
    if (note)
        m_store.insert(note->duplicate());
}

// When something is connected to deleteRequested, the deletion is left to it and the note stays in
// the store for now. With no listener the note is removed directly, so the command works either
// way.
void NotesGalleryView::deleteNote(model::Note *note)
{
    if (!note)
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&NotesGalleryView::deleteRequested)))
        Q_EMIT deleteRequested(note);
    else
        m_store.remove(note);
}

} // namespace quillo::browse
