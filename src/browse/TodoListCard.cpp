/*
 * Shows a to-do list as a card with a header, a limited number of item rows, a button for the full
 * list when there are more, and a field for new items. Content enters through setList(), which
 * matches the existing rows to the items and then places the children through a transition. User
 * actions leave as signals or through the m_add callback, and rows change when setList() is called
 * again. heightForWidth() and layoutChildren() have to count the same parts, or the card's height
 * no longer fits its content.
 */
#include "browse/TodoListCard.h"

#include "browse/BackgroundMenu.h"
#include "browse/SpringLayoutTransition.h"
#include "browse/TodoAddFieldFrame.h"
#include "browse/TodoCardHeader.h"
#include "browse/TodoItemRow.h"
#include "browse/TodoShowAllButton.h"
#include "model/Note.h"
#include "model/NoteBackground.h"
#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QtMath>

namespace quillo::browse {

TodoListCard::TodoListCard(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_transition = new SpringLayoutTransition(ui::selectionSpring, this);

    auto *header = new TodoCardHeader(this);
    connect(header, &QAbstractButton::clicked, this, [this] {
        if (m_note)
            Q_EMIT openRequested(m_note);
    });
    m_header = header;

    m_showAll = new TodoShowAllButton(this);
    connect(m_showAll, &QAbstractButton::clicked, this, [this] {
        if (m_note)
            Q_EMIT openRequested(m_note);
    });
    m_showAll->hide();

    auto *frame = new TodoAddFieldFrame(this);
    m_fieldFrame = frame;
    m_field = frame->edit();
    connect(m_field, &QLineEdit::returnPressed, this, &TodoListCard::addDraft);
    // The capsule shows a ring while the field has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == m_field || now == m_field)
            m_fieldFrame->update();
    });
    refreshAppearance();
}

TodoListCard::~TodoListCard() = default;

void TodoListCard::setList(const TodoList &list, bool animated)
{
    // Has to be worked out before m_note is replaced below. Only an update of the same note on a
    // visible card may animate.
    const bool sameNote = m_note && m_note == list.note;
    animated = animated && sameNote && isVisible();
    m_list = list;
    m_note = list.note;
    // The title and background are kept as copies, so that shows() can later tell whether the note
    // has moved on from them.
    m_title = m_note ? m_note->title() : QString();
    m_backgroundRawValue = m_note ? m_note->backgroundRawValue() : QString();

    static_cast<TodoCardHeader *>(m_header)->setContent(m_title, list.doneCount, list.itemCount());

    // Rows follow their items: a ticked item's row travels to its new place.
    const QList<model::ChecklistItem> shown = list.orderedItems().mid(0, TodoCardMetrics::previewLimit);
    // m_rows holds the shown rows first, in order, and the hidden ones kept for reuse after them;
    // m_shownRows is the border between the two.
    QList<TodoItemRow *> unmatched = m_rows.mid(0, m_shownRows);
    QList<TodoItemRow *> spare = m_rows.mid(m_shownRows);
    QList<TodoItemRow *> next(shown.size(), nullptr);
    // Matches by location, and takes each matched row out so that it cannot serve two items. If
    // locations 3, 5, 8 are now ordered 3, 8, 5, the three rows change order with their items.
    if (sameNote) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = 0; j < unmatched.size(); ++j) {
                if (unmatched[j]->item().location == shown[i].location) {
                    next[i] = unmatched.takeAt(j);
                    break;
                }
            }
        }
    }
    QList<TodoItemRow *> appearing;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (next[i])
            continue;
        TodoItemRow *row = nullptr;
        // Items without a row take a leftover shown row first, then a hidden one, and a new row is
        // made only when both run out.
        if (!unmatched.isEmpty()) {
            row = unmatched.takeFirst();
        } else if (!spare.isEmpty()) {
            row = spare.takeFirst();
        } else {
            row = new TodoItemRow(this);
            // The location is read at the time of the click, because the row may have been given
            // another item since it was connected.
            connect(row, &QAbstractButton::clicked, this, [this, row] {
                if (m_note)
                    Q_EMIT toggleRequested(m_note, row->item().location);
            });
        }
        next[i] = row;
        appearing.append(row);
    }
    for (TodoItemRow *row : std::as_const(unmatched)) {
        row->hide();
        spare.prepend(row);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A row that shows another item starts from a clean state.
        if (appearing.contains(next[i]))
            next[i]->setItem(model::ChecklistItem{-1, {}, false});
        // The blank item with location -1 keeps a reused row from taking this for a toggle of its
        // previous item. A matched row skips the blank, so a real toggle is still announced.
        next[i]->setItem(shown[i]);
        next[i]->show();
    }
    m_shownRows = int(shown.size());
    // Restores the order that the split by m_shownRows relies on: shown rows first, spare ones
    // after.
    m_rows = next + spare;

    // Six items all fit and need no button; with seven, six rows are shown above "Show all 7
    // items".
    const bool showsAll = list.itemCount() > TodoCardMetrics::previewLimit;
    m_showAll->setText(QStringLiteral("Show all ") + QString::number(list.itemCount()) +
                       QStringLiteral(" items"));
    m_showAll->setAccessibleName(m_showAll->text());
    // Set before the layout below, since both the height and the placing ask whether the button is
    // hidden.
    m_showAll->setVisible(showsAll);

    refreshAppearance();
    updateGeometry();
    // New rows appear in place rather than sliding in from wherever they were.
    m_appearing = appearing;
    layoutChildren(animated);
    // Holds only for the layout just made; left filled, it would make later layouts treat these
    // rows as new.
    m_appearing.clear();
    update();
}

bool TodoListCard::shows(const TodoList &list) const
{
    // The revision and counts cover the items, while the title and background are compared with
    // the note's current ones, so a renamed note is noticed even when its list is unchanged.
    return m_note && m_note == list.note && m_list.revision == list.revision &&
           m_list.doneCount == list.doneCount && m_list.totalCount == list.totalCount &&
           m_title == m_note->title() && m_backgroundRawValue == m_note->backgroundRawValue();
}

QString TodoListCard::draft() const
{
    return m_field->text();
}

void TodoListCard::setDraft(const QString &draft)
{
    m_field->setText(draft);
}

QList<TodoItemRow *> TodoListCard::rows() const
{
    return m_rows.mid(0, m_shownRows);
}

QList<QWidget *> TodoListCard::focusChain() const
{
    QList<QWidget *> chain{m_header};
    for (int i = 0; i < m_shownRows; ++i)
        chain.append(m_rows[i]);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the card or a parent is not shown, and would drop the button too early.
    if (!m_showAll->isHidden())
        chain.append(m_showAll);
    chain.append(m_field);
    return chain;
}

void TodoListCard::addDraft()
{
    const QString text = m_field->text();
    // The field keeps the focus for the next item, and keeps the text until it is written.
    m_field->setFocus(Qt::OtherFocusReason);
    // A draft of nothing but spaces is cleared and never reaches m_add.
    if (text.trimmed().isEmpty()) {
        m_field->clear();
        return;
    }
    if (!m_add || !m_note)
        return;
    // The callback may change or destroy this card, so the field is watched through a guarded
    // pointer and no member is used after the call. The draft is cleared only when adding
    // succeeded and the text is still the one handed over.
    QPointer<QLineEdit> field = m_field;
    if (m_add(m_note, text) && field && field->text() == text)
        field->clear();
}

QList<qreal> TodoListCard::rowAdvances() const
{
    QList<qreal> advances;
    for (int i = 0; i < m_shownRows; ++i)
        advances.append(m_rows[i]->textAdvance());
    return advances;
}

int TodoListCard::heightForWidth(int width) const
{
    return qCeil(m_metrics.cardHeight(width, rowAdvances(), !m_showAll->isHidden()));
}

QSize TodoListCard::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void TodoListCard::resizeEvent(QResizeEvent *)
{
    // On a resize the children follow the new width at once, without a spring.
    layoutChildren(false);
}

void TodoListCard::layoutChildren(bool animated)
{
    // The place() calls between begin() and commit() form one transition, so the children move
    // together.
    m_transition->begin(animated);
    const int padding = int(TodoCardMetrics::padding);
    const int spacing = int(TodoCardMetrics::spacing);
    const int inset = int(TodoCardMetrics::rowInset);
    const int contentWidth = qMax(0, width() - 2 * padding);
    int y = padding;
    const int headerHeight = int(m_metrics.headerHeight());
    m_transition->place(m_header, QRect(padding, y, contentWidth, headerHeight));
    y += headerHeight;
    if (m_shownRows > 0) {
        y += spacing;
        for (int i = 0; i < m_shownRows; ++i) {
            TodoItemRow *row = m_rows[i];
            // For a card 360 wide the content is 360 - 2 * 18 = 324 wide, and a row is 324 + 2 * 6
            // = 336, starting at x = 12. The row takes its insets off again, which leaves its
            // content lined up with the header.
            const int rowWidth = contentWidth + 2 * inset;
            const int rowHeight = row->heightForWidth(rowWidth);
            m_transition->place(row, QRect(padding - inset, y, rowWidth, rowHeight),
                                m_appearing.contains(row));
            // Rows follow each other without a gap; the card's spacing goes only before the first
            // row, the button and the field.
            y += rowHeight;
        }
        if (!m_showAll->isHidden()) {
            y += spacing;
            const QSize hint = m_showAll->sizeHint();
            m_transition->place(m_showAll, QRect(padding - int(TodoShowAllButton::sidePadding), y,
                                                 qMin(hint.width(), contentWidth), hint.height()));
            y += hint.height();
        }
    }
    y += spacing;
    m_transition->place(m_fieldFrame, QRect(padding, y, contentWidth, int(m_metrics.fieldHeight())));
    m_transition->commit();
}

QColor TodoListCard::fillColor() const
{
    // Asks the parent's palette because the card's own may be overridden by refreshAppearance(),
    // and reading that would let the override influence the color it is derived from.
    const QWidget *context = parentWidget();
    const bool dark = ui::Theme::isDark(context ? context->palette() : QApplication::palette());
    // A raw value that names no background falls back to the default one.
    const model::NoteBackground background =
        model::NoteBackground::fromRawValue(m_backgroundRawValue).value_or(model::NoteBackground());
    if (background.kind() == model::NoteBackground::Kind::paper)
        return model::Palette::groupedBackground().resolved(dark);
    return background.pageColor(dark);
}

bool TodoListCard::appearsDark() const
{
    return ui::Theme::isDark(fillColor());
}

void TodoListCard::refreshAppearance()
{
    // setPalette() sends a palette change straight back to changeEvent(), which calls this method
    // again; the flag ends that loop.
    if (m_refreshingAppearance)
        return;
    m_refreshingAppearance = true;
    // A page color that is dark in a light appearance (or light in a dark one) gets the
    // other appearance's text colors, so that its text stays readable.
    const QWidget *context = parentWidget();
    const bool appDark = ui::Theme::isDark(context ? context->palette() : QApplication::palette());
    const bool dark = appearsDark();
    // No value means that the inherited palette fits. A dark page in a light application gives
    // true, a light page in a dark one gives false, and a match gives no value.
    const std::optional<bool> wanted = dark != appDark ? std::optional<bool>(dark) : std::nullopt;
    if (wanted != m_paletteOverride) {
        m_paletteOverride = wanted;
        // An empty palette removes the override, so the card inherits its parent's colors again.
        setPalette(wanted ? ui::Theme::palette(*wanted) : QPalette());
    }
    m_refreshingAppearance = false;
    update();
}

void TodoListCard::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    // The colors depend on the parent's palette, so a new parent calls for a fresh decision.
    case QEvent::ParentChange:
        refreshAppearance();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
        // Replaced before the geometry update, so that the next height is computed from the new
        // fonts.
        m_metrics = TodoCardMetrics();
        updateGeometry();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TodoListCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), TodoCardMetrics::cornerRadius), fillColor());
}

QMenu *TodoListCard::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QColor text = menu->palette().color(QPalette::WindowText);
    // A guarded pointer turns null if the note is destroyed while the menu is open, and the
    // actions below then do nothing.
    QPointer<model::Note> note = m_note;
    // The actions act on the note the menu was opened for, even if the card shows
    // another list by the time one is chosen.
    QAction *open =
        menu->addAction(ui::Icons::icon(QStringLiteral("arrow.up.right"), text), QStringLiteral("Open"));
    connect(open, &QAction::triggered, this, [this, note] {
        if (note)
            Q_EMIT openRequested(note);
    });

    menu->addMenu(new BackgroundMenu(note, menu));

    menu->addSeparator();
    QAction *remove = menu->addAction(ui::Icons::icon(QStringLiteral("trash"), QColor(0xFF, 0x3B, 0x30)),
                                      QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this, note] {
        if (note)
            Q_EMIT deleteRequested(note);
    });
    return menu;
}

void TodoListCard::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_note)
        return;
    // Not modal: the store may change, and this card be given another list, while it is open.
    QMenu *menu = createContextMenu(this);
    // popup() returns at once, so the menu has to outlive this call; it deletes itself on closing,
    // and each request builds a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quillo::browse
