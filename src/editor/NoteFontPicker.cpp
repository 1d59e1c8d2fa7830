#include "editor/NoteFontPicker.h"

#include "ui/Accessibility.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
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
constexpr int kRowHeight = 28;
constexpr int kFamilyPixelSize = 15;
// Room around the search field for its focus ring.
constexpr int kFocusRing = 3;

// A hairline in the separator colour of the appearance.
QColor separatorColor(const QWidget *widget)
{
    return ui::Theme::isDark(widget) ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
}

// The rounded border around the borderless search line edit, with a focus ring while
// the edit has focus.
class SearchFieldFrame : public QWidget
{
public:
    explicit SearchFieldFrame(QLineEdit *edit, QWidget *parent) : QWidget(parent), m_edit(edit)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(kFocusRing + 7, kFocusRing + 4, kFocusRing + 7, kFocusRing + 4);
        layout->addWidget(edit);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF field = QRectF(rect()).adjusted(kFocusRing, kFocusRing, -kFocusRing, -kFocusRing);
        const qreal radius = 6;
        painter.fillPath(ui::continuousRoundedRect(field, radius), palette().color(QPalette::Base));
        if (m_edit->hasFocus()) {
            QColor ring = palette().color(QPalette::Highlight);
            ring.setAlphaF(0.45f);
            painter.setPen(QPen(ring, kFocusRing));
            painter.drawPath(ui::continuousRoundedRect(field.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5));
        } else {
            const bool dark = ui::Theme::isDark(this);
            painter.setPen(QPen(dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 45), 1));
            painter.drawPath(ui::continuousRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
        }
    }

private:
    QLineEdit *m_edit;
};

// The line between the search field and the list.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), separatorColor(this));
    }
};

// Draws one family row: its name in its own typeface, a soft fill under the pointer and
// the accent fill on the keyboard's current row. Only visible rows are painted.
class FamilyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Rows span the view's width by themselves; a small width keeps the first row's
        // name from widening the list.
        return QSize(1, kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        const bool dark = ui::Theme::isDark(view);
        const bool current = option.state & QStyle::State_HasFocus;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF highlight = QRectF(option.rect).adjusted(kPadding / 2, 1, -kPadding / 2, -1);
        if (current) {
            painter->fillPath(ui::continuousRoundedRect(highlight, 6),
                              option.palette.color(group, QPalette::Highlight));
        } else if (hovered) {
            painter->fillPath(ui::continuousRoundedRect(highlight, 6),
                              dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 14));
        }

        const QString family = index.data(Qt::DisplayRole).toString();
        const QFont font = qvariant_cast<QFont>(index.data(Qt::FontRole));
        const QFontMetricsF metrics(font);
        const QRectF textRect = QRectF(option.rect).adjusted(kPadding, 0, -kPadding, 0);
        // Centre the capitals, whatever the family's line metrics: symbol and script
        // fonts often have very tall ascents.
        const qreal capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
        const qreal baseline = std::round(textRect.center().y() + capHeight / 2);
        painter->setFont(font);
        painter->setPen(option.palette.color(group, current ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QPointF(textRect.left(), baseline),
                          metrics.elidedText(family, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

} // namespace

// The filtered families; each row's font is made the first time the row is drawn and
// kept, so scrolling and refiltering never build it again.
class FontFamilyListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QStringList &families() const { return m_families; }

    void setFamilies(const QStringList &families)
    {
        if (families == m_families)
            return;
        beginResetModel();
        m_families = families;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_families.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_families.size())
            return {};
        const QString &family = m_families.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return family;
        case Qt::FontRole:
            return fontFor(family);
        default:
            return {};
        }
    }

private:
    QFont fontFor(const QString &family) const
    {
        auto it = m_fonts.constFind(family);
        if (it == m_fonts.constEnd()) {
            QFont font(family);
            font.setPixelSize(kFamilyPixelSize);
            it = m_fonts.insert(family, font);
        }
        return *it;
    }

    QStringList m_families;
    mutable QHash<QString, QFont> m_fonts;
};

NoteFontPicker::NoteFontPicker(QWidget *parent) : NoteFontPicker(QFontDatabase::families(), parent)
{
}

NoteFontPicker::NoteFontPicker(QStringList families, QWidget *parent)
    : QDialog(parent), m_families(std::move(families))
{
    // Plain UTF-16 order, not a localised one.
    std::sort(m_families.begin(), m_families.end());
    m_families.erase(std::unique(m_families.begin(), m_families.end()), m_families.end());
    // Folded once here, so a keystroke only searches.
    m_foldedFamilies.reserve(m_families.size());
    for (const QString &family : std::as_const(m_families))
        m_foldedFamilies.append(foldedForSearch(family));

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
    connect(m_searchField, &QLineEdit::textChanged, this, &NoteFontPicker::applySearch);
    auto *searchFrame = new SearchFieldFrame(m_searchField, this);

    m_model = new FontFamilyListModel(this);
    m_listView = new QListView(this);
    m_listView->setAccessibleName(tr("Fonts"));
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(new FamilyDelegate(m_listView));
    m_listView->setUniformItemSizes(true);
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
    stack->addWidget(new Divider(this));
    stack->addWidget(m_listView, 1);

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

QStringList NoteFontPicker::filterFamilies(const QStringList &families, const QStringList &foldedFamilies,
                                           const QString &search)
{
    if (search.isEmpty())
        return families;
    const QString needle = foldedForSearch(search);
    QStringList result;
    const qsizetype count = std::min(families.size(), foldedFamilies.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (foldedFamilies.at(i).contains(needle))
            result.append(families.at(i));
    }
    return result;
}

void NoteFontPicker::applySearch(const QString &search)
{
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
    QDialog::keyPressEvent(event);
}

void NoteFontPicker::closeEvent(QCloseEvent *event)
{
    // Only the window manager's close is the user's cancel; the caller closing the sheet
    // after a choice or a cancel is not.
    if (event->spontaneous())
        cancel();
    QDialog::closeEvent(event);
}

bool NoteFontPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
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
        if (key->key() == Qt::Key_Up && (!current.isValid() || current.row() == 0)) {
            m_searchField->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillo::editor
