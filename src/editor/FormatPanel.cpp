#include "editor/FormatPanel.h"

#include "editor/NoteFontPicker.h"
#include "editor/TextColorChoice.h"
#include "model/Checklist.h"
#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/PressableButton.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillo::editor {

namespace {

constexpr int kPadding = 20;
constexpr int kRowSpacing = 18;
constexpr qreal kSwatchSize = 28;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

bool isDark(const QWidget *widget)
{
    return ui::Theme::isDark(widget);
}
QColor accentColor(const QWidget *widget)
{
    return model::Palette::accent().resolved(isDark(widget));
}
QColor primaryColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}
QColor secondaryColor(const QWidget *widget)
{
    return ui::Theme::secondaryText(widget->palette());
}

// A pressable button whose checked state only the panel sets, from the controller's state or
// the page bindings: a click asks for the change, and the state follows once it happened.
class StateButton : public ui::PressableButton
{
public:
    using ui::PressableButton::PressableButton;

protected:
    void nextCheckState() override {}
};

// A grey rounded button in the accent colour, with a symbol, a label or both.
class BorderedButton : public StateButton
{
public:
    BorderedButton(const QString &symbol, const QString &label, QWidget *parent)
        : StateButton(parent), m_symbol(symbol), m_label(label)
    {
        setFont(ui::Theme::font(ui::TextStyle::body));
        setAccessibleName(label);
    }

    // Icon-only buttons still carry their label as the accessible name.
    void setIconOnly(bool iconOnly)
    {
        m_iconOnly = iconOnly;
        setToolTip(iconOnly ? accessibleName() : QString());
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const int textWidth = m_iconOnly ? 0 : fontMetrics().horizontalAdvance(m_label);
        const int symbolWidth = m_symbol.isEmpty() ? 0 : kSymbolSize + (m_iconOnly ? 0 : kGap);
        const int padding = m_iconOnly ? 10 : (m_symbol.isEmpty() ? 11 : 14);
        return {textWidth + symbolWidth + 2 * padding, 32};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        const QPainterPath shape = ui::continuousRoundedRect(bounds, 8);
        painter.fillPath(shape, withAlpha(secondaryColor(this), 0.14));
        const QColor ink = isEnabled() ? accentColor(this) : secondaryColor(this);
        const int textWidth = m_iconOnly ? 0 : fontMetrics().horizontalAdvance(m_label);
        const int symbolWidth = m_symbol.isEmpty() ? 0 : kSymbolSize + (m_iconOnly ? 0 : kGap);
        qreal x = bounds.center().x() - (textWidth + symbolWidth) / 2.0;
        if (!m_symbol.isEmpty()) {
            const QRectF symbolRect(x, bounds.center().y() - kSymbolSize / 2.0, kSymbolSize, kSymbolSize);
            ui::Icons::paint(painter, m_symbol, symbolRect, ink);
            x += symbolWidth;
        }
        if (!m_iconOnly) {
            painter.setPen(ink);
            painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, m_label);
        }
        if (showsFocusRing())
            paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 7));
    }

private:
    static constexpr int kSymbolSize = 15;
    static constexpr int kGap = 6;
    QString m_symbol;
    QString m_label;
    bool m_iconOnly = false;
};

// A bold, italic, underline or strikethrough toggle: the symbol on a tinted rounded
// rectangle, accent when on, grey when off.
class CharacterStyleButton : public StateButton
{
public:
    CharacterStyleButton(const QString &symbol, const QString &label, QWidget *parent)
        : StateButton(parent), m_symbol(symbol)
    {
        setCheckable(true);
        setAccessibleName(label);
        setToolTip(label);
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override { return {56, 40}; }
    QSize minimumSizeHint() const override { return {40, 40}; }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        const QPainterPath shape = ui::continuousRoundedRect(bounds, 8);
        const bool on = isChecked();
        painter.fillPath(shape,
                         on ? withAlpha(accentColor(this), 0.20) : withAlpha(secondaryColor(this), 0.12));
        const qreal size = ui::Theme::pixelSize(ui::TextStyle::title3) + 2;
        const QRectF symbolRect(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size);
        ui::Icons::paint(painter, m_symbol, symbolRect, on ? accentColor(this) : primaryColor(this),
                         ui::Icons::Weight::semibold);
        if (showsFocusRing())
            paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 7));
    }

private:
    QString m_symbol;
};

// The font menu's button: the font's name and an up-down chevron on a grey capsule.
class FontMenuButton : public StateButton
{
public:
    explicit FontMenuButton(QWidget *parent) : StateButton(parent)
    {
        setFont(ui::Theme::font(ui::TextStyle::body));
        setAccessibleName(QStringLiteral("Font"));
    }

    QSize sizeHint() const override
    {
        return {kPadding + fontMetrics().horizontalAdvance(text()) + kGap + kChevron + kPadding, 36};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        const QPainterPath shape = ui::capsule(bounds);
        painter.fillPath(shape, withAlpha(secondaryColor(this), 0.14));
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.setPen(primaryColor(this));
        painter.drawText(QRectF(kPadding, 0, textWidth + 1, bounds.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        const QRectF chevron(kPadding + textWidth + kGap, bounds.center().y() - kChevron / 2.0, kChevron,
                             kChevron);
        ui::Icons::paint(painter, QStringLiteral("chevron.up.chevron.down"), chevron, secondaryColor(this),
                         ui::Icons::Weight::semibold);
        if (showsFocusRing())
            paintFocusRing(painter, ui::capsule(bounds.adjusted(1.25, 1.25, -1.25, -1.25)));
    }

private:
    static constexpr int kPadding = 16;
    static constexpr int kGap = 14;
    // The caption size, as the chevron's text style.
    static constexpr int kChevron = 11;
};

// One segment of a segmented control: a symbol, named for accessibility.
class SegmentButton : public StateButton
{
public:
    SegmentButton(const QString &symbol, const QString &name, QWidget *parent)
        : StateButton(parent), m_symbol(symbol)
    {
        setCheckable(true);
        setAccessibleName(name);
        setToolTip(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {44, 28}; }
    QSize minimumSizeHint() const override { return {32, 28}; }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        const qreal size = 16;
        const QRectF symbolRect(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size);
        ui::Icons::paint(painter, m_symbol, symbolRect, primaryColor(this),
                         isChecked() ? ui::Icons::Weight::semibold : ui::Icons::Weight::regular);
        if (showsFocusRing())
            paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 6));
    }

private:
    QString m_symbol;
};

// A grey track with a raised thumb under the checked segment.
class SegmentedControl : public QWidget
{
public:
    SegmentedControl(const QString &name, QWidget *parent) : QWidget(parent)
    {
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(kInset, kInset, kInset, kInset);
        m_layout->setSpacing(0);
    }

    QAbstractButton *addSegment(const QString &symbol, const QString &name)
    {
        auto *segment = new SegmentButton(symbol, name, this);
        m_layout->addWidget(segment, 1);
        m_segments.append(segment);
        connect(segment, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
        return segment;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(this);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(ui::continuousRoundedRect(bounds, 9), withAlpha(secondaryColor(this), 0.12));
        int checked = -1;
        for (int i = 0; i < m_segments.size(); ++i)
            if (m_segments.at(i)->isChecked())
                checked = i;
        // Hairlines between neighbouring segments that are not next to the thumb.
        const QColor separator = withAlpha(secondaryColor(this), 0.35);
        for (int i = 1; i < m_segments.size(); ++i) {
            if (i == checked || i - 1 == checked)
                continue;
            const qreal x = m_segments.at(i)->geometry().left();
            painter.fillRect(QRectF(x - 0.5, bounds.top() + 8, 1, bounds.height() - 16), separator);
        }
        if (checked < 0)
            return;
        const QRectF thumb = QRectF(m_segments.at(checked)->geometry());
        const QPainterPath thumbShape = ui::continuousRoundedRect(thumb, 7);
        if (!dark)
            painter.fillPath(thumbShape.translated(0, 1), QColor(0, 0, 0, 22));
        painter.fillPath(thumbShape, dark ? QColor(255, 255, 255, 48) : QColor(Qt::white));
    }

private:
    static constexpr int kInset = 2;
    QHBoxLayout *m_layout = nullptr;
    QList<QAbstractButton *> m_segments;
};

// A colour circle with a faint edge; background swatches are checkable, text ones never are.
class SwatchButton : public StateButton
{
public:
    SwatchButton(std::function<QColor(bool dark)> color, qreal edgeOpacity, const QString &name,
                 QWidget *parent)
        : StateButton(parent), m_color(std::move(color)), m_edgeOpacity(edgeOpacity)
    {
        setAccessibleName(name);
        setToolTip(name);
        setFixedSize(int(kSwatchSize), int(kSwatchSize));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color(isDark(this)));
        painter.drawEllipse(bounds);
        // A one-point edge inside the circle, so that pale colours stand out from the panel.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(secondaryColor(this), m_edgeOpacity), 1));
        painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
        if (showsFocusRing()) {
            QPainterPath ring;
            ring.addEllipse(bounds.adjusted(1.25, 1.25, -1.25, -1.25));
            paintFocusRing(painter, ring);
        }
    }

private:
    std::function<QColor(bool dark)> m_color;
    qreal m_edgeOpacity = 0.4;
};

// A colour well: the current colour inside a ring of hues; clicking it opens a colour picker.
class ColorWell : public StateButton
{
public:
    ColorWell(std::function<QColor()> color, const QString &name, QWidget *parent)
        : StateButton(parent), m_color(std::move(color))
    {
        setAccessibleName(name);
        setToolTip(name);
        setFixedSize(int(kSwatchSize), int(kSwatchSize));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF bounds = QRectF(rect());
        QConicalGradient hues(bounds.center(), 90);
        for (int i = 0; i <= 6; ++i)
            hues.setColorAt(i / 6.0, QColor::fromHsvF(float(i % 6) / 6.0f, 0.85f, 1.0f));
        QPainterPath ring;
        ring.addEllipse(bounds);
        ring.addEllipse(bounds.adjusted(3, 3, -3, -3));
        painter.fillPath(ring, hues);
        const QRectF inner = bounds.adjusted(5, 5, -5, -5);
        painter.setPen(QPen(withAlpha(secondaryColor(this), 0.35), 1));
        painter.setBrush(m_color());
        painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
        if (showsFocusRing()) {
            QPainterPath focus;
            focus.addEllipse(bounds.adjusted(1.25, 1.25, -1.25, -1.25));
            paintFocusRing(painter, focus);
        }
    }

private:
    std::function<QColor()> m_color;
};

// The size in points, with every digit in a cell of the widest digit so the text keeps its
// width while the number changes.
class SizeLabel : public QLabel
{
public:
    explicit SizeLabel(QWidget *parent) : QLabel(parent)
    {
        setFont(ui::Theme::font(ui::TextStyle::body));
        setMinimumWidth(52);
        setAlignment(Qt::AlignCenter);
    }

    QSize sizeHint() const override { return {std::max(52, tabularWidth()), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(primaryColor(this));
        const QFontMetricsF metrics(font());
        const qreal cell = digitCell(metrics);
        qreal x = (width() - tabularWidth()) / 2.0;
        for (const QChar character : text()) {
            const qreal advance = metrics.horizontalAdvance(character);
            const qreal slot = character.isDigit() ? cell : advance;
            painter.drawText(QRectF(x, 0, slot, height()), Qt::AlignCenter, QString(character));
            x += slot;
        }
    }

private:
    static qreal digitCell(const QFontMetricsF &metrics)
    {
        qreal widest = 0;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
        return widest;
    }

    int tabularWidth() const
    {
        const QFontMetricsF metrics(font());
        const qreal cell = digitCell(metrics);
        qreal width = 0;
        for (const QChar character : text())
            width += character.isDigit() ? cell : metrics.horizontalAdvance(character);
        return int(std::ceil(width));
    }
};

// A hairline across the panel.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(secondaryColor(this), 0.35));
    }
};

// The panel's content; it also paints what must reach past a child's edges.
class PanelContent : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void(QPainter &)> paintUnderChildren;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!paintUnderChildren)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintUnderChildren(painter);
    }
};

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

QFont sectionFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold);
}

// A scroll area that draws nothing of its own, so the host's background shows through.
void makeTransparent(QScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setFocusPolicy(Qt::NoFocus);
}

} // namespace

FormatPanel::FormatPanel(EditorController *controller, QWidget *parent)
    : QScrollArea(parent), m_controller(controller)
{
    m_colorPicker = [this](const QColor &initial, const QString &title) -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(initial, window(), title);
        if (!picked.isValid())
            return std::nullopt;
        return picked;
    };

    makeTransparent(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumPanelHeight);

    auto *content = new PanelContent;
    content->paintUnderChildren = [this](QPainter &painter) { paintSelectionRing(painter); };
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kRowSpacing);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(buildHeaderRow());
    column->addWidget(buildParagraphStyleRow());
    column->addWidget(buildCharacterStyleRow());
    column->addWidget(buildSizeRow());
    column->addWidget(buildAlignmentRow());
    column->addWidget(buildTextColorRow());
    column->addWidget(buildListRow());
    column->addWidget(new Divider(content));
    column->addWidget(buildPaperSection());
    column->addWidget(buildBackgroundSection());
    setWidget(content);

    if (m_controller)
        connect(m_controller, &EditorController::stateChanged, this, &FormatPanel::followController);
    followController();
    showPage();
}

// An open font picker stays: it belongs to the host window and ends by itself.
FormatPanel::~FormatPanel() = default;

QSize FormatPanel::sizeHint() const
{
    const int contentHeight = m_content ? m_content->sizeHint().height() : 0;
    return {panelWidth, std::min(maximumPanelHeight, contentHeight)};
}

void FormatPanel::showEvent(QShowEvent *event)
{
    showPage();
    QScrollArea::showEvent(event);
}

QWidget *FormatPanel::buildHeaderRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = makeLabel(QStringLiteral("Format"), ui::Theme::font(ui::TextStyle::headline), row);
    ui::markAsHeading(title);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *button = new FontMenuButton(row);
    m_fontMenuButton = button;
    layout->addWidget(button, 0, Qt::AlignVCenter);

    m_fontMenu = new QMenu(this);
    m_chooseFontAction = m_fontMenu->addAction(QStringLiteral("Choose Font\u2026"));
    connect(m_chooseFontAction, &QAction::triggered, this, &FormatPanel::showFontPicker);
    m_fontMenu->addSeparator();
    auto *group = new QActionGroup(m_fontMenu);
    group->setExclusive(true);
    for (const FontChoice choice : allFontChoices()) {
        // The system choice reads "Default Font" in the menu; the others by their names.
        QAction *action = m_fontMenu->addAction(choice == FontChoice::system ? QStringLiteral("Default Font")
                                                                             : displayName(choice));
        action->setCheckable(true);
        group->addAction(action);
        m_fontChoiceActions.append(action);
        connect(action, &QAction::triggered, this, [this, choice] {
            if (m_controller)
                m_controller->setFontChoice(choice);
            // The action checked itself; show the controller's choice whatever came of it.
            followController();
        });
    }
    connect(button, &QAbstractButton::clicked, this,
            [this, button] { m_fontMenu->popup(button->mapToGlobal(QPoint(0, button->height() + 4))); });
    return row;
}

QWidget *FormatPanel::buildParagraphStyleRow()
{
    m_paragraphStyleRow = new QScrollArea(m_content);
    makeTransparent(m_paragraphStyleRow);
    m_paragraphStyleRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paragraphStyleRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paragraphStyleRow->setWidgetResizable(true);

    auto *strip = new QWidget;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ParagraphStyleKind kind : allParagraphStyleKinds()) {
        auto *button = new BorderedButton(QString(), displayName(kind), strip);
        m_paragraphStyleButtons.append(button);
        layout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            if (m_controller)
                m_controller->applyParagraphStyle(kind);
        });
    }
    layout->addStretch(1);
    m_paragraphStyleRow->setWidget(strip);
    m_paragraphStyleRow->setFixedHeight(strip->sizeHint().height());
    return m_paragraphStyleRow;
}

QWidget *FormatPanel::buildCharacterStyleRow()
{
    struct Style
    {
        const char *symbol;
        const char *label;
        void (EditorController::*command)(bool);
        bool (EditorController::*state)() const;
    };
    static constexpr Style styles[] = {
        {"bold", "Bold", &EditorController::setBold, &EditorController::isBold},
        {"italic", "Italic", &EditorController::setItalic, &EditorController::isItalic},
        {"underline", "Underline", &EditorController::setUnderline, &EditorController::isUnderlined},
        {"strikethrough", "Strikethrough", &EditorController::setStrikethrough,
         &EditorController::isStrikethrough},
    };
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const Style &style : styles) {
        auto *button = new CharacterStyleButton(QString::fromLatin1(style.symbol),
                                                QString::fromLatin1(style.label), row);
        m_characterStyleButtons.append(button);
        layout->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, style] {
            if (m_controller)
                (m_controller->*style.command)(!(m_controller->*style.state)());
        });
    }
    return row;
}

QWidget *FormatPanel::buildSizeRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Size"), ui::Theme::font(ui::TextStyle::body), row), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);

    auto *smaller = new BorderedButton(QStringLiteral("minus"), QStringLiteral("Smaller"), row);
    smaller->setIconOnly(true);
    m_smallerButton = smaller;
    m_sizeLabel = new SizeLabel(row);
    auto *larger = new BorderedButton(QStringLiteral("plus"), QStringLiteral("Larger"), row);
    larger->setIconOnly(true);
    m_largerButton = larger;
    layout->addWidget(smaller, 0, Qt::AlignVCenter);
    layout->addWidget(m_sizeLabel, 0, Qt::AlignVCenter);
    layout->addWidget(larger, 0, Qt::AlignVCenter);
    connect(smaller, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->decreaseFontSize();
    });
    connect(larger, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->increaseFontSize();
    });
    return row;
}

QWidget *FormatPanel::buildAlignmentRow()
{
    auto *control = new SegmentedControl(QStringLiteral("Alignment"), m_content);
    for (const TextAlignmentChoice choice : allTextAlignmentChoices()) {
        QAbstractButton *segment = control->addSegment(symbolName(choice), displayName(choice));
        m_alignmentSegments.append(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, choice] {
            if (m_controller)
                m_controller->setAlignment(choice);
        });
    }
    return control;
}

QWidget *FormatPanel::buildTextColorRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    for (const TextColorChoice choice : allTextColorChoices()) {
        auto *swatch = new SwatchButton([choice](bool dark) { return textColor(choice).resolved(dark); }, 0.4,
                                        displayName(choice), row);
        m_textColorSwatches.append(swatch);
        layout->addWidget(swatch, 0, Qt::AlignVCenter);
        connect(swatch, &QAbstractButton::clicked, this, [this, choice] {
            if (m_controller)
                m_controller->setTextColor(textColor(choice));
        });
    }
    auto *well = new ColorWell(
        [this] {
            // The colour as the note shows it: in the text view's appearance, light without one.
            const NoteTextView *view = m_controller ? m_controller->textView() : nullptr;
            const bool dark = view && view->isDarkAppearance();
            return m_controller ? m_controller->textColor().resolved(dark) : QColor(Qt::black);
        },
        QStringLiteral("Custom Text Color"), row);
    m_customTextColorWell = well;
    layout->addWidget(well, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    connect(well, &QAbstractButton::clicked, this, &FormatPanel::pickTextColor);
    return row;
}

QWidget *FormatPanel::buildListRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    struct List
    {
        const char *symbol;
        const char *label;
        model::ListPrefix prefix;
        const char *actionName;
    };
    static constexpr List lists[] = {
        {"list.bullet", "Bulleted List", model::ListPrefix::bullet, "Bullets"},
        {"checklist", "To-Do List", model::ListPrefix::openBox, "Checklist"},
    };
    for (const List &list : lists) {
        auto *button =
            new BorderedButton(QString::fromLatin1(list.symbol), QString::fromLatin1(list.label), row);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_listButtons.append(button);
        layout->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, list] {
            if (m_controller)
                m_controller->toggleList(list.prefix, QString::fromLatin1(list.actionName));
        });
    }
    return row;
}

QWidget *FormatPanel::buildPaperSection()
{
    auto *section = new QWidget(m_content);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Paper"), sectionFont(), section), 0, Qt::AlignLeft);
    auto *control = new SegmentedControl(QStringLiteral("Paper"), section);
    for (const model::PaperStyle style : model::allPaperStyles()) {
        QAbstractButton *segment = control->addSegment(model::symbolName(style), model::displayName(style));
        m_paperSegments.append(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, style] { choosePaperStyle(style); });
    }
    layout->addWidget(control);
    return section;
}

QWidget *FormatPanel::buildBackgroundSection()
{
    auto *section = new QWidget(m_content);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Background"), sectionFont(), section), 0, Qt::AlignLeft);

    auto *row = new QWidget(section);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(10);
    for (const model::NoteBackground &value : model::NoteBackground::allCases()) {
        auto *swatch = new SwatchButton([value](bool dark) { return value.pageColor(dark); }, 0.35,
                                        value.displayName(), row);
        swatch->setCheckable(true);
        // The ring is painted by the panel around the swatch; repaint it with the state.
        connect(swatch, &QAbstractButton::toggled, m_content, qOverload<>(&QWidget::update));
        m_backgroundSwatches.append(swatch);
        rowLayout->addWidget(swatch, 0, Qt::AlignVCenter);
        connect(swatch, &QAbstractButton::clicked, this, [this, value] { chooseBackground(value); });
    }
    auto *well =
        new ColorWell([this] { return QColor::fromRgb(QRgb(0xFF000000u | m_background.lightRGB())); },
                      QStringLiteral("Custom Background Color"), row);
    m_customBackgroundWell = well;
    rowLayout->addWidget(well, 0, Qt::AlignVCenter);
    rowLayout->addStretch(1);
    connect(well, &QAbstractButton::clicked, this, &FormatPanel::pickBackgroundColor);
    layout->addWidget(row);
    return section;
}

void FormatPanel::followController()
{
    if (!m_controller)
        return;
    const EditorController &state = *m_controller;
    m_fontMenuButton->setText(state.fontDisplayName());
    m_fontMenuButton->setAccessibleDescription(state.fontDisplayName());
    m_fontMenuButton->updateGeometry();
    const auto choices = allFontChoices();
    for (qsizetype i = 0; i < m_fontChoiceActions.size(); ++i)
        m_fontChoiceActions.at(i)->setChecked(choices.at(size_t(i)) == state.fontChoice());

    m_characterStyleButtons.at(0)->setChecked(state.isBold());
    m_characterStyleButtons.at(1)->setChecked(state.isItalic());
    m_characterStyleButtons.at(2)->setChecked(state.isUnderlined());
    m_characterStyleButtons.at(3)->setChecked(state.isStrikethrough());

    // The whole points only: 17.9 shows as 17.
    m_sizeLabel->setText(QStringLiteral("%1 pt").arg(qint64(state.fontSize())));
    m_sizeLabel->updateGeometry();

    const auto alignments = allTextAlignmentChoices();
    for (qsizetype i = 0; i < m_alignmentSegments.size(); ++i)
        m_alignmentSegments.at(i)->setChecked(alignments.at(size_t(i)) == state.alignment());

    m_customTextColorWell->update();
}

void FormatPanel::setPaperStyle(model::PaperStyle style)
{
    m_paperStyle = style;
    showPage();
}

void FormatPanel::setBackground(const model::NoteBackground &background)
{
    m_background = background;
    showPage();
}

void FormatPanel::showPage()
{
    const QList<model::PaperStyle> styles = model::allPaperStyles();
    for (qsizetype i = 0; i < m_paperSegments.size(); ++i)
        m_paperSegments.at(i)->setChecked(styles.at(i) == m_paperStyle);

    const QList<model::NoteBackground> values = model::NoteBackground::allCases();
    for (qsizetype i = 0; i < m_backgroundSwatches.size(); ++i)
        m_backgroundSwatches.at(i)->setChecked(values.at(i) == m_background);
    m_customBackgroundWell->update();
    m_content->update();
}

void FormatPanel::choosePaperStyle(model::PaperStyle style)
{
    Q_EMIT paperStyleChosen(style);
    showPage();
}

void FormatPanel::chooseBackground(const model::NoteBackground &value)
{
    Q_EMIT backgroundChosen(value);
    showPage();
}

void FormatPanel::pickTextColor()
{
    if (!m_colorPicker)
        return;
    const NoteTextView *view = m_controller ? m_controller->textView() : nullptr;
    const bool dark = view && view->isDarkAppearance();
    const QColor initial = m_controller ? m_controller->textColor().resolved(dark) : QColor(Qt::black);
    const std::optional<QColor> picked = m_colorPicker(initial, QStringLiteral("Text Color"));
    if (picked && picked->isValid() && m_controller)
        m_controller->setTextColor(model::TextColor::fixed(*picked));
    m_customTextColorWell->update();
}

void FormatPanel::pickBackgroundColor()
{
    if (!m_colorPicker)
        return;
    const QColor initial = QColor::fromRgb(QRgb(0xFF000000u | m_background.lightRGB()));
    const std::optional<QColor> picked = m_colorPicker(initial, QStringLiteral("Background Color"));
    if (!picked)
        return;
    if (const std::optional<model::NoteBackground> custom = model::NoteBackground::customFromColor(*picked))
        chooseBackground(*custom);
}

void FormatPanel::paintSelectionRing(QPainter &painter) const
{
    for (const QAbstractButton *swatch : m_backgroundSwatches) {
        if (!swatch->isChecked())
            continue;
        const QRectF swatchRect(swatch->mapTo(m_content, QPointF(0, 0)), QSizeF(swatch->size()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accentColor(this), 2.5));
        painter.drawEllipse(swatchRect.adjusted(-4, -4, 4, 4));
    }
}

void FormatPanel::showFontPicker()
{
    if (m_fontPicker)
        return;
    // The picker belongs to the window the panel's popover floats over, not to the panel:
    // the popover closes, and is deleted with the panel, as soon as another window shows.
    QWidget *host = window();
    while (host && host->windowType() == Qt::Popup)
        host = host->parentWidget() ? host->parentWidget()->window() : nullptr;
    const QPointer<EditorController> controller = m_controller;
    const QPointer<FormatPanel> panel(this);
    auto shown = std::make_shared<QPointer<NoteFontPicker>>();
    // Ends the picker once, whichever way it goes: a choice, Cancel, Escape or a close.
    auto dismiss = [panel, shown] {
        const QPointer<NoteFontPicker> picker = std::exchange(*shown, nullptr);
        if (!picker)
            return;
        if (panel && panel->m_fontPicker == picker)
            panel->m_fontPicker = nullptr;
        picker->close();
        picker->deleteLater();
    };
    auto *picker = new NoteFontPicker(host);
    connect(picker, &NoteFontPicker::familyChosen, picker, [controller, dismiss](const QString &family) {
        if (controller)
            controller->setFontFamily(family);
        dismiss();
    });
    connect(picker, &NoteFontPicker::cancelled, picker, dismiss);
    *shown = picker;
    m_fontPicker = picker;
    connect(picker, &QDialog::finished, picker, dismiss);
    picker->setWindowModality(Qt::WindowModal);
    picker->open();
}

} // namespace quillo::editor
