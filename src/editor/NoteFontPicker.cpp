/*
 * Sorts a set of font family names, shows them in a fixed-size dialog, narrows them as the user
 * types and reports the outcome by signals. A folded copy of the names is kept beside the
 * originals, index for index. Each change of the search text is matched against the folded copy,
 * and the matching original names go to the list model. A click or Return is then resolved by row
 * in what the model holds at that moment, so it picks from the narrowed list. One event filter on
 * both the field and the list moves the focus between them.
 */
#include "editor/NoteFontPicker.h"

#include "editor/FontFamilyDelegate.h"
#include "editor/FontFamilyListModel.h"
#include "editor/SearchFieldFrame.h"

#include "ui/Accessibility.h"
#include "ui/Divider.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillo::editor {

namespace {

constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 420;
// The platform's standard padding around the header and beside the search field.
constexpr int kPadding = 16;
constexpr int kSearchBottom = 10;
constexpr int kFocusRing = SearchFieldFrame::focusRingWidth;

} // namespace

NoteFontPicker::NoteFontPicker(QWidget *parent) : NoteFontPicker(QFontDatabase::families(), parent) {}

NoteFontPicker::NoteFontPicker(QStringList families, QWidget *parent)
    : QDialog(parent), m_families(std::move(families))
{
    // Plain UTF-16 order, not a localised one.
    std::sort(m_families.begin(), m_families.end());
    // `std::unique` drops only neighbouring duplicates, so the sort has to come first: B, A, B
    // becomes A, B, B and then A, B.
    m_families.erase(std::unique(m_families.begin(), m_families.end()), m_families.end());
    // Folded once here, so a keystroke only searches.
    m_foldedFamilies.reserve(m_families.size());
    // Runs after sorting and removing duplicates, because `filterFamilies` pairs the two lists by
    // index. A later change to one list must be made to the other as well.
    for (const QString &family : std::as_const(m_families))
        m_foldedFamilies.append(foldedForSearch(family));

    // Creates the model that the next line fills, so the order matters. The search field is still
    // empty then, which is why the full list goes in.
    buildInterface();
    m_model->setFamilies(m_families);
}

NoteFontPicker::~NoteFontPicker() = default;

void NoteFontPicker::buildInterface()
{
    setWindowTitle(tr("Choose Font"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSheetWidth, kSheetHeight);

    auto *title = new QLabel(tr("Choose Font"), this);
    title->setFont(ui::Theme::font(ui::TextStyle::headline));
    ui::markAsHeading(title);

    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setAccessibleName(tr("Cancel"));
    // Return belongs to the list, never to the Cancel button.
    cancelButton->setAutoDefault(false);
    cancelButton->setDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &NoteFontPicker::cancel);
    m_cancelButton = cancelButton;

    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(tr("Search fonts"));
    m_searchField->setAccessibleName(tr("Search fonts"));
    m_searchField->setFrame(false);
    m_searchField->setFont(ui::Theme::font(ui::TextStyle::body));
    {
        // The frame around it paints the field.
        QPalette transparentBase;
        transparentBase.setColor(QPalette::Base, Qt::transparent);
        m_searchField->setPalette(transparentBase);
    }
    m_searchField->installEventFilter(this);
    // `textChanged` also fires when code sets the text, so the list follows the field however it
    // was changed.
    connect(m_searchField, &QLineEdit::textChanged, this, &NoteFontPicker::applySearch);
    auto *searchFrame = new SearchFieldFrame(m_searchField, this);

    m_model = new FontFamilyListModel(this);
    m_listView = new QListView(this);
    m_listView->setAccessibleName(tr("Fonts"));
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(new FontFamilyDelegate(m_listView));
    // The view measures one row and reuses its size, so the delegate must give all rows the same
    // height even though their typefaces differ.
    m_listView->setUniformItemSizes(true);
    // Rows are never selected, but the arrow keys still move the current index, and that is what
    // Return acts on.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setAutoFillBackground(false);
    m_listView->viewport()->setAutoFillBackground(false);
    m_listView->viewport()->setAttribute(Qt::WA_Hover);
    m_listView->setMouseTracking(true);
    m_listView->installEventFilter(this);
    connect(m_listView, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    header->setSpacing(0);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(cancelButton);

    auto *search = new QHBoxLayout;
    // The focus ring's room is taken from the padding, so the field lines up with the title.
    search->setContentsMargins(kPadding - kFocusRing, 0, kPadding - kFocusRing, kSearchBottom - kFocusRing);
    search->addWidget(searchFrame);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(header);
    stack->addLayout(search);
    stack->addWidget(new ui::Divider(this, ui::Divider::Tone::separator));
    // The stretch gives the list all the height that the header, search field and divider leave.
    stack->addWidget(m_listView, 1);

    // Without this, Tab would follow creation order, in which the Cancel button comes before the
    // field and the list.
    setTabOrder(m_searchField, m_listView);
    setTabOrder(m_listView, cancelButton);
    m_searchField->setFocus();
}

const QStringList &NoteFontPicker::families() const
{
    return m_families;
}

QStringList NoteFontPicker::filteredFamilies() const
{
    return m_model->families();
}

QLineEdit *NoteFontPicker::searchField() const
{
    return m_searchField;
}

QListView *NoteFontPicker::listView() const
{
    return m_listView;
}

QAbstractButton *NoteFontPicker::cancelButton() const
{
    return m_cancelButton;
}

// Decomposing splits an accented letter into its base and a mark, which the loop can then drop:
// "Café" becomes "café", then "cafe" plus U+0301, then "cafe". A letter with no decomposition,
// such as "ø", stays and is not found by "o".
QString NoteFontPicker::foldedForSearch(const QString &text)
{
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Only the Latin combining accents go; other marks (Myanmar signs, say) change
        // the letter and must still match exactly.
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            folded.append(c);
    }
    return folded;
}

// With families "Arial" and "Élan", folded to "arial" and "elan", the search "EL" folds to "el"
// and returns "Élan". A search made only of combining accents folds to nothing, which every name
// contains, so it returns all of them.
QStringList NoteFontPicker::filterFamilies(const QStringList &families, const QStringList &foldedFamilies,
                                           const QString &search)
{
    if (search.isEmpty())
        return families;
    const QString needle = foldedForSearch(search);
    QStringList result;
    // Lists of unequal length are compared only as far as the shorter one, so neither is read past
    // its end.
    const qsizetype count = std::min(families.size(), foldedFamilies.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (foldedFamilies.at(i).contains(needle))
            result.append(families.at(i));
    }
    return result;
}

void NoteFontPicker::applySearch(const QString &search)
{
    // Filters the full list each time, not the last result, so deleting a character brings
    // families back.
    m_model->setFamilies(filterFamilies(m_families, m_foldedFamilies, search));
}

void NoteFontPicker::choose(int row)
{
    if (row < 0 || row >= m_model->families().size())
        return;
    // A copy, as the list may change while the signal is handled.
    const QString family = m_model->families().at(row);
    Q_EMIT familyChosen(family);
}

void NoteFontPicker::cancel()
{
    Q_EMIT cancelled();
}

void NoteFontPicker::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject and hide itself; the caller dismisses the sheet instead.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        cancel();
        return;
    }
    // Return in the search field ends up here; with no default button in the dialog, it presses
    // nothing.
    QDialog::keyPressEvent(event);
}

void NoteFontPicker::closeEvent(QCloseEvent *event)
{
    // Only the window manager's close is the user's cancel; the caller closing the sheet
    // after a choice or a cancel is not.
    if (event->spontaneous())
        cancel();
    // Runs after `cancelled` has been emitted, so a receiver must not delete the sheet directly
    // from its slot.
    QDialog::closeEvent(event);
}

bool NoteFontPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keypad keys carry `KeypadModifier`, as do arrow keys on macOS, so it is masked out.
    // Shift+Down is not plain and goes on to the widget.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // When the search matches nothing, Down stays with the field, as there is no row to go to.
    if (watched == m_searchField && plain && key->key() == Qt::Key_Down && m_model->rowCount() > 0) {
        // Down leaves the field for the list, on its first row unless one is current.
        if (!m_listView->currentIndex().isValid())
            m_listView->setCurrentIndex(m_model->index(0));
        m_listView->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_listView && plain) {
        const QModelIndex current = m_listView->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
            choose(current.row());
            return true;
        }
        // Up leaves the list only from the first row or when no row is current; from row 3 it
        // passes through and the view moves to row 2.
        if (key->key() == Qt::Key_Up && (!current.isValid() || current.row() == 0)) {
            m_searchField->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillo::editor
