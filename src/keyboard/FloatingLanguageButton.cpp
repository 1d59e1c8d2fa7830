#include "keyboard/FloatingLanguageButton.h"

#include "model/Palette.h"
#include "model/Preferences.h"
#include "ui/Icons.h"
#include "ui/PaletteWatcher.h"
#include "ui/PressableButton.h"
#include "ui/Shapes.h"
#include "ui/Spring.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <deque>
#include <vector>

namespace quillo::keyboard {

using input::KeyboardLanguage;

namespace {

constexpr qreal kStackSpacing = 10;
constexpr qreal kRowPaddingH = 16;
constexpr qreal kRowPaddingV = 10;
constexpr qreal kRowItemSpacing = 8;
constexpr qreal kMoveIconSpacing = 6;
constexpr qreal kLabelPadding = 6;
constexpr qreal kLabelMinimumScale = 0.6;
constexpr qreal kListTintOpacity = 0.45;
constexpr qreal kMainTintOpacity = 0.85;

constexpr ui::Spring kListSpring{0.5, 0.7};
constexpr ui::Spring kDropSpring{0.4, 0.8};

// The soft shadow under each glass shape: blurred this far, dropped this far, and the
// room it needs around the shapes.
constexpr qreal kShadowBlur = 7;
constexpr qreal kShadowDrop = 3;
constexpr int kShadowMargin = 10;

// Release velocity is measured over the pointer's last moves within this window.
constexpr quint64 kVelocityWindowMs = 100;
// A flick slows down like a scrolled list, by a factor of 0.998 every millisecond, so it
// comes to rest after v * 0.998 / (1 - 0.998) milliseconds' worth of its speed.
constexpr qreal kDecelerationPerMs = 0.998;

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

QRectF lerp(const QRectF &from, const QRectF &to, qreal t)
{
    return QRectF(lerp(from.x(), to.x(), t), lerp(from.y(), to.y(), t), lerp(from.width(), to.width(), t),
                  lerp(from.height(), to.height(), t));
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The height of one line of `text`, counting the fallback fonts its script needs.
qreal lineHeightOf(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? qMax(line.height(), ui::lineHeight(font)) : ui::lineHeight(font);
}

QColor labelColour(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

// Box-blurs an image of one colour (only its alpha varies) three times each way, which
// comes close to a Gaussian blur with a standard deviation of about `radius`.
void blurAlpha(QImage &image, int radius)
{
    const int width = image.width(), height = image.height();
    if (radius < 1 || width == 0 || height == 0)
        return;
    std::vector<int> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = qAlpha(line[x]);
    }
    std::vector<int> scratch(size_t(qMax(width, height)));
    const auto pass = [&](int count, int length, auto at) {
        for (int line = 0; line < count; ++line) {
            for (int i = 0; i < length; ++i)
                scratch[size_t(i)] = at(line, i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? scratch[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                at(line, i) = sum / (2 * radius + 1);
                const int leaving = i - radius, entering = i + radius + 1;
                sum += (entering < length ? scratch[size_t(entering)] : 0) -
                       (leaving >= 0 ? scratch[size_t(leaving)] : 0);
            }
        }
    };
    const auto horizontal = [&](int y, int x) -> int & {
        return alpha[size_t(y) * size_t(width) + size_t(x)];
    };
    const auto vertical = [&](int x, int y) -> int & { return alpha[size_t(y) * size_t(width) + size_t(x)]; };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, horizontal);
        pass(width, height, vertical);
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(width) + size_t(x)]);
    }
}

} // namespace

namespace detail {

// A button drawn as a piece of glass: a translucent fill, optionally tinted, with a light
// sheen, a hairline border and a label. While the list opens and closes the container
// resizes it between the main button and its own size and fades it; the label keeps its
// proportions and is scaled down to fit.
class GlassButton : public ui::PressableButton
{
public:
    explicit GlassButton(QWidget *parent) : ui::PressableButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // The size the button has when the list is fully open.
    virtual QSizeF naturalSize() const = 0;
    QSize sizeHint() const override { return naturalSize().toSize(); }

    void setFade(qreal opacity)
    {
        if (m_fade == opacity)
            return;
        m_fade = opacity;
        update();
    }

protected:
    // The glass tint, or an invalid colour for plain glass.
    virtual QColor tint() const { return {}; }
    // Paints the label into `area`, which has the natural size.
    virtual void paintLabel(QPainter &painter, const QRectF &area, bool dark) = 0;

    void paintContent(QPainter &painter) override
    {
        if (m_fade <= 0)
            return;
        painter.setOpacity(qMin<qreal>(m_fade, 1));
        const bool dark = ui::Theme::isDark(this);
        const QRectF area = QRectF(rect());
        const QPainterPath shape = ui::capsule(area);

        // The frosted body, the tint over it, then a sheen that lights its upper half.
        painter.fillPath(shape, dark ? QColor(46, 46, 52, 222) : QColor(252, 252, 254, 226));
        const QColor colour = tint();
        const bool tinted = colour.isValid();
        if (tinted)
            painter.fillPath(shape, colour);
        QLinearGradient sheen(area.topLeft(), area.bottomLeft());
        sheen.setColorAt(0, withAlpha(Qt::white, tinted ? 0.22 : (dark ? 0.12 : 0.5)));
        sheen.setColorAt(0.55, withAlpha(Qt::white, 0));
        painter.fillPath(shape, sheen);
        if (isDown())
            painter.fillPath(shape, dark ? withAlpha(Qt::white, 0.1) : withAlpha(Qt::black, 0.07));

        // Hairline: a faint outer edge, and a brighter inner rim towards the top.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(dark ? withAlpha(Qt::white, 0.16) : withAlpha(Qt::black, tinted ? 0.16 : 0.1), 0.75));
        painter.drawPath(ui::capsule(area.adjusted(0.375, 0.375, -0.375, -0.375)));
        QLinearGradient rim(area.topLeft(), area.bottomLeft());
        rim.setColorAt(0, withAlpha(Qt::white, dark ? 0.3 : 0.75));
        rim.setColorAt(1, withAlpha(Qt::white, dark ? 0.04 : 0.15));
        painter.setPen(QPen(QBrush(rim), 0.75));
        painter.drawPath(ui::capsule(area.adjusted(1.1, 1.1, -1.1, -1.1)));

        const QSizeF natural = naturalSize();
        if (!natural.isEmpty()) {
            const qreal scale =
                qMin<qreal>(1, qMin(area.width() / natural.width(), area.height() / natural.height()));
            painter.save();
            painter.translate(area.center());
            painter.scale(scale, scale);
            // Labels fade faster than the glass so they never smear while it is small.
            const qreal fade = qMin<qreal>(m_fade, 1);
            painter.setOpacity(fade * fade);
            paintLabel(painter, QRectF(QPointF(-natural.width() / 2, -natural.height() / 2), natural), dark);
            painter.restore();
        }
        if (showsFocusRing())
            paintFocusRing(painter, ui::capsule(area.adjusted(1.5, 1.5, -1.5, -1.5)));
    }

private:
    qreal m_fade = 1;
};

// The round button with the language's short label. It turns a press that moves far
// enough into a drag and reports the drag's translation and release velocity.
class LanguageMainButton : public GlassButton
{
public:
    explicit LanguageMainButton(QWidget *parent) : GlassButton(parent) {}

    std::function<void()> onDragBegin;
    std::function<void(QPointF translation)> onDragMove;
    std::function<void(QPointF translation, QPointF velocity)> onDragEnd;

    void setDiameter(qreal diameter)
    {
        m_diameter = diameter;
        update();
    }
    QSizeF naturalSize() const override { return {m_diameter, m_diameter}; }

protected:
    QColor tint() const override { return withAlpha(model::Palette::royalBlue(), kMainTintOpacity); }

    void paintLabel(QPainter &painter, const QRectF &area, bool) override
    {
        const QRectF inner = area.adjusted(kLabelPadding, kLabelPadding, -kLabelPadding, -kLabelPadding);
        painter.setFont(ui::shrunkToFit(ui::Theme::font(ui::TextStyle::headline), text(), inner.width(),
                                        kLabelMinimumScale));
        painter.setPen(Qt::white);
        ui::drawOneLine(painter, inner, text(), Qt::AlignCenter);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_tracking = true;
            m_dragging = false;
            m_pressPosition = event->globalPosition();
            m_samples.clear();
            record(event);
        }
        GlassButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_tracking && (event->buttons() & Qt::LeftButton)) {
            record(event);
            const QPointF translation = event->globalPosition() - m_pressPosition;
            if (!m_dragging &&
                qHypot(translation.x(), translation.y()) >= FloatingLanguageButton::dragThreshold) {
                // From here on the press is a drag and can no longer click.
                m_dragging = true;
                setDown(false);
                if (onDragBegin)
                    onDragBegin();
            }
            if (m_dragging) {
                if (onDragMove)
                    onDragMove(translation);
                event->accept();
                return;
            }
        }
        GlassButton::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool endsDrag = event->button() == Qt::LeftButton && m_dragging;
        if (event->button() == Qt::LeftButton)
            m_tracking = m_dragging = false;
        if (!endsDrag) {
            GlassButton::mouseReleaseEvent(event);
            return;
        }
        record(event);
        setDown(false);
        // Lets the base class forget the press; with the button up it clicks nothing.
        GlassButton::mouseReleaseEvent(event);
        event->accept();
        if (onDragEnd)
            onDragEnd(event->globalPosition() - m_pressPosition, releaseVelocity());
    }

private:
    struct Sample
    {
        quint64 time;
        QPointF position;
    };

    void record(const QMouseEvent *event)
    {
        m_samples.push_back({event->timestamp(), event->globalPosition()});
        while (m_samples.size() > 1 && m_samples.front().time + kVelocityWindowMs < m_samples.back().time)
            m_samples.pop_front();
    }

    // Points per second over the last moves; zero when the pointer rested before release.
    QPointF releaseVelocity() const
    {
        if (m_samples.size() < 2)
            return {};
        const Sample &first = m_samples.front(), &last = m_samples.back();
        if (last.time <= first.time)
            return {};
        return (last.position - first.position) * (1000.0 / qreal(last.time - first.time));
    }

    qreal m_diameter = 58;
    bool m_tracking = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
    std::deque<Sample> m_samples;
};

// One language of the list: its own name, its English name and, when current, a check mark.
class LanguageRow : public GlassButton
{
public:
    LanguageRow(KeyboardLanguage language, QWidget *parent) : GlassButton(parent), m_language(language)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setText(input::displayName(language));
        setAccessibleName(input::displayName(language));
        setAccessibleDescription(input::nativeName(language));
    }

    QSizeF naturalSize() const override
    {
        qreal width =
            kRowPaddingH * 2 + QFontMetricsF(nativeFont()).horizontalAdvance(input::nativeName(m_language)) +
            kRowItemSpacing + QFontMetricsF(nameFont()).horizontalAdvance(input::displayName(m_language));
        if (isChecked())
            width += kRowItemSpacing + checkSize();
        return QSizeF(qCeil(width), rowHeight());
    }

protected:
    QColor tint() const override
    {
        return isChecked() ? withAlpha(model::Palette::skyBlue(), kListTintOpacity) : QColor();
    }

    void paintLabel(QPainter &painter, const QRectF &area, bool dark) override
    {
        qreal x = area.left() + kRowPaddingH;
        const QString native = input::nativeName(m_language), name = input::displayName(m_language);
        painter.setFont(nativeFont());
        painter.setPen(labelColour(dark));
        const qreal nativeWidth = QFontMetricsF(nativeFont()).horizontalAdvance(native);
        painter.drawText(QRectF(x, area.top(), nativeWidth + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, native);
        x += nativeWidth + kRowItemSpacing;
        painter.setFont(nameFont());
        painter.setPen(ui::Theme::secondaryText(palette()));
        const qreal nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(name);
        painter.drawText(QRectF(x, area.top(), nameWidth + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += nameWidth + kRowItemSpacing;
        if (isChecked()) {
            const qreal side = checkSize();
            ui::Icons::paint(painter, QStringLiteral("checkmark"),
                             QRectF(x, area.center().y() - side / 2, side, side), labelColour(dark),
                             ui::Icons::Weight::semibold);
        }
    }

private:
    static QFont nativeFont() { return ui::Theme::font(ui::TextStyle::headline); }
    static QFont nameFont() { return ui::Theme::font(ui::TextStyle::subheadline); }
    static qreal checkSize() { return ui::Theme::pixelSize(ui::TextStyle::subheadline); }

    // Every row has the height of the tallest, so the list reads as one column.
    static qreal rowHeight()
    {
        qreal line = ui::lineHeight(nameFont());
        for (KeyboardLanguage language : input::allKeyboardLanguages())
            line = qMax(line, lineHeightOf(nativeFont(), input::nativeName(language)));
        return qCeil(line + kRowPaddingV * 2);
    }

    KeyboardLanguage m_language;
};

// Moves the floating button to the other corner.
class MoveButton : public GlassButton
{
public:
    explicit MoveButton(QWidget *parent) : GlassButton(parent) { setSide(false); }

    void setSide(bool onLeft)
    {
        m_onLeft = onLeft;
        setText(onLeft ? QStringLiteral("Move to Right") : QStringLiteral("Move to Left"));
        setAccessibleName(text());
        update();
    }

    QSizeF naturalSize() const override
    {
        const QFont font = ui::Theme::font(ui::TextStyle::subheadline);
        const qreal width =
            kRowPaddingH * 2 + iconSize() + kMoveIconSpacing + QFontMetricsF(font).horizontalAdvance(text());
        return QSizeF(qCeil(width), qCeil(ui::lineHeight(font) + kRowPaddingV * 2));
    }

protected:
    void paintLabel(QPainter &painter, const QRectF &area, bool dark) override
    {
        const QFont font = ui::Theme::font(ui::TextStyle::subheadline);
        const qreal side = iconSize();
        qreal x = area.left() + kRowPaddingH;
        ui::Icons::paint(painter, m_onLeft ? QStringLiteral("arrow.right") : QStringLiteral("arrow.left"),
                         QRectF(x, area.center().y() - side / 2, side, side), labelColour(dark));
        x += side + kMoveIconSpacing;
        painter.setFont(font);
        painter.setPen(labelColour(dark));
        painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static qreal iconSize() { return ui::Theme::pixelSize(ui::TextStyle::subheadline); }

    bool m_onLeft = false;
};

} // namespace detail

FloatingLanguageButton::FloatingLanguageButton(model::Preferences *preferences, QWidget *parent)
    : QWidget(parent), m_preferences(preferences)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_onLeft = m_preferences && m_preferences->floatingButtonOnLeft();
    m_alignment = m_onLeft ? 1 : 0;

    const auto languages = input::allKeyboardLanguages();
    for (size_t i = 0; i < languages.size(); ++i) {
        auto *row = new detail::LanguageRow(languages[i], this);
        row->hide();
        connect(row, &QAbstractButton::clicked, this,
                [this, language = languages[i]] { chooseLanguage(language); });
        m_rows[i] = row;
    }
    m_move = new detail::MoveButton(this);
    m_move->hide();
    connect(m_move, &QAbstractButton::clicked, this, &FloatingLanguageButton::moveToOtherSide);
    m_main = new detail::LanguageMainButton(this);
    connect(m_main, &QAbstractButton::clicked, this, &FloatingLanguageButton::toggleExpanded);
    m_main->onDragBegin = [this] { beginDrag(); };
    m_main->onDragMove = [this](QPointF translation) { dragBy(translation); };
    m_main->onDragEnd = [this](QPointF translation, QPointF velocity) { endDrag(translation, velocity); };

    // Keyboard order follows the list from the top down to the main button.
    QWidget *previous = nullptr;
    QList<QAbstractButton *> focusOrder = languageRows();
    focusOrder.append({m_move, m_main});
    for (QAbstractButton *button : focusOrder) {
        button->installEventFilter(this);
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }

    m_listAnimation = new QVariantAnimation(this);
    m_listAnimation->setEasingCurve(ui::springEasing(kListSpring));
    m_listAnimation->setDuration(ui::springDurationMs(kListSpring));
    connect(m_listAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_listProgress = value.toReal();
        relayout();
    });
    connect(m_listAnimation, &QVariantAnimation::finished, this, [this] {
        m_listProgress = m_expanded ? 1 : 0;
        relayout();
    });

    m_dockAnimation = new QVariantAnimation(this);
    m_dockAnimation->setStartValue(0.0);
    m_dockAnimation->setEndValue(1.0);
    connect(m_dockAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        m_dragOffset = m_dockFromOffset * (1 - t);
        m_alignment = lerp(m_dockFromAlignment, m_onLeft ? 1 : 0, t);
        relayout();
    });
    connect(m_dockAnimation, &QVariantAnimation::finished, this, [this] {
        m_dragOffset = {};
        m_alignment = m_onLeft ? 1 : 0;
        relayout();
    });

    if (m_preferences) {
        connect(m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
            if (key == model::Preferences::floatingButtonOnLeftKey)
                adoptStoredSide();
        });
    }
    if (parent)
        parent->installEventFilter(this);
    ui::PaletteWatcher::watch(this, [this] {
        m_shadowCache.clear();
        update();
    });

    updateTexts();
    relayout();
    raise();
}

FloatingLanguageButton::~FloatingLanguageButton() = default;

void FloatingLanguageButton::setLanguage(KeyboardLanguage language)
{
    m_language = language;
    updateTexts();
    relayout();
}

void FloatingLanguageButton::setOnLeft(bool onLeft)
{
    m_dockAnimation->stop();
    m_onLeft = onLeft;
    if (m_preferences && m_preferences->floatingButtonOnLeft() != onLeft)
        m_preferences->setFloatingButtonOnLeft(onLeft);
    m_alignment = onLeft ? 1 : 0;
    if (!m_dragging)
        m_dragOffset = {};
    updateTexts();
    relayout();
}

void FloatingLanguageButton::adoptStoredSide()
{
    const bool stored = m_preferences->floatingButtonOnLeft();
    if (stored != m_onLeft)
        setOnLeft(stored);
}

void FloatingLanguageButton::toggleExpanded()
{
    setExpanded(!m_expanded);
}

void FloatingLanguageButton::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    QList<QAbstractButton *> listButtons = languageRows();
    listButtons.append(m_move);
    for (QAbstractButton *button : listButtons) {
        // Closing items fade out under the pointer without catching clicks.
        button->setAttribute(Qt::WA_TransparentForMouseEvents, !expanded);
        if (expanded)
            button->show();
        else if (button->hasFocus())
            m_main->setFocus(Qt::OtherFocusReason);
    }
    m_listAnimation->stop();
    const qreal target = expanded ? 1 : 0;
    if (isVisible()) {
        m_listAnimation->setStartValue(m_listProgress);
        m_listAnimation->setEndValue(target);
        m_listAnimation->start();
    } else {
        m_listProgress = target;
    }
    relayout();
}

void FloatingLanguageButton::chooseLanguage(KeyboardLanguage language)
{
    setLanguage(language);
    setExpanded(false);
    if (onLanguageChange)
        onLanguageChange(language);
}

void FloatingLanguageButton::moveToOtherSide()
{
    setExpanded(false);
    dockAnimated(!m_onLeft, kListSpring.response, kListSpring.dampingFraction);
}

QAbstractButton *FloatingLanguageButton::mainButton() const
{
    return m_main;
}

QList<QAbstractButton *> FloatingLanguageButton::languageRows() const
{
    QList<QAbstractButton *> rows;
    for (detail::GlassButton *row : m_rows)
        rows << row;
    return rows;
}

QAbstractButton *FloatingLanguageButton::moveButton() const
{
    return m_move;
}

void FloatingLanguageButton::setButtonSize(qreal size)
{
    m_buttonSize = size;
    m_main->setDiameter(size);
    relayout();
}

void FloatingLanguageButton::setEdgePadding(qreal padding)
{
    m_edgePadding = padding;
    relayout();
}

bool FloatingLanguageButton::docksLeft(qreal startCentreX, qreal predictedEndDx, qreal width)
{
    return startCentreX + predictedEndDx < width / 2;
}

qreal FloatingLanguageButton::predictedEnd(qreal translation, qreal velocityPerSecond)
{
    const qreal restAfterMs = kDecelerationPerMs / (1 - kDecelerationPerMs);
    return translation + velocityPerSecond / 1000 * restAfterMs;
}

void FloatingLanguageButton::beginDrag()
{
    // A drag that catches the button while it springs home continues from where it is.
    m_dockAnimation->stop();
    m_dragStartOffset = m_dragOffset;
    m_alignment = m_onLeft ? 1 : 0;
    m_dragging = true;
}

void FloatingLanguageButton::dragBy(QPointF translation)
{
    m_dragOffset = m_dragStartOffset + translation;
    relayout();
}

void FloatingLanguageButton::endDrag(QPointF translation, QPointF velocity)
{
    m_dragging = false;
    m_dragOffset = m_dragStartOffset + translation;
    const qreal width = parentWidget() ? parentWidget()->width() : 0;
    const qreal startCentreX = dockedMainRect().center().x() + m_dragStartOffset.x();
    const bool left = docksLeft(startCentreX, predictedEnd(translation.x(), velocity.x()), width);
    dockAnimated(left, kDropSpring.response, kDropSpring.dampingFraction);
}

void FloatingLanguageButton::dockAnimated(bool onLeft, qreal response, qreal dampingFraction)
{
    const QPointF drawnAt = dockedMainRect().topLeft() + m_dragOffset;
    const qreal alignment = m_alignment;
    setOnLeft(onLeft);
    m_dockFromOffset = drawnAt - dockedMainRect().topLeft();
    m_dockFromAlignment = alignment;
    if (!isVisible() || (m_dockFromOffset.isNull() && m_dockFromAlignment == m_alignment))
        return;
    m_dragOffset = m_dockFromOffset;
    m_alignment = m_dockFromAlignment;
    m_dockAnimation->setEasingCurve(ui::springEasing(response, dampingFraction));
    m_dockAnimation->setDuration(ui::springDurationMs(response, dampingFraction));
    m_dockAnimation->start();
    relayout();
}

void FloatingLanguageButton::updateTexts()
{
    m_main->setText(input::shortLabel(m_language));
    m_main->setAccessibleName(QStringLiteral("Keyboard language, ") + input::displayName(m_language));
    const auto languages = input::allKeyboardLanguages();
    for (size_t i = 0; i < languages.size(); ++i) {
        if (languages[i] == m_language)
            m_rows[i]->setChecked(true);
    }
    static_cast<detail::MoveButton *>(m_move)->setSide(m_onLeft);
}

QRectF FloatingLanguageButton::dockedMainRect() const
{
    const QWidget *area = parentWidget();
    const QSizeF size = area ? QSizeF(area->size()) : QSizeF();
    const qreal x = m_onLeft ? m_edgePadding : size.width() - m_edgePadding - m_buttonSize;
    return {x, size.height() - m_edgePadding - m_buttonSize, m_buttonSize, m_buttonSize};
}

void FloatingLanguageButton::relayout()
{
    // Everything is placed in the parent's coordinates first; the widget then wraps the
    // shapes that show, with room for their shadows.
    const QRectF main = dockedMainRect().translated(m_dragOffset);
    const bool listShows = m_expanded || m_listProgress > 0;
    struct Placed
    {
        detail::GlassButton *button;
        QRectF rect;
        qreal fade;
    };
    QList<Placed> placed;
    if (listShows) {
        const qreal fade = qBound<qreal>(0, m_listProgress, 1);
        qreal bottom = main.top() - kStackSpacing;
        QList<detail::GlassButton *> upwards{m_move};
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
            upwards << *it;
        for (detail::GlassButton *button : upwards) {
            const QSizeF size = button->naturalSize();
            const qreal x = main.left() + (1 - m_alignment) * (main.width() - size.width());
            const QRectF target(x, bottom - size.height(), size.width(), size.height());
            placed.prepend({button, lerp(main, target, m_listProgress), fade});
            bottom = target.top() - kStackSpacing;
        }
    } else {
        QList<QAbstractButton *> listButtons = languageRows();
        listButtons.append(m_move);
        for (QAbstractButton *button : listButtons)
            button->hide();
    }
    placed.append({m_main, main, 1});

    QRectF bounds;
    for (const Placed &item : placed)
        bounds |= item.rect;
    const QRect frame =
        bounds.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin).toAlignedRect();
    setGeometry(frame);

    m_shadowedShapes.clear();
    m_shadowOpacities.clear();
    QRegion covered;
    for (const Placed &item : placed) {
        const QRectF local = item.rect.translated(-frame.topLeft());
        const QRect shape(qRound(local.x()), qRound(local.y()), qMax(1, qRound(local.width())),
                          qMax(1, qRound(local.height())));
        item.button->setGeometry(shape);
        item.button->setFade(item.fade);
        if (item.fade > 0) {
            m_shadowedShapes << shape;
            m_shadowOpacities << item.fade;
            covered += shape.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
        }
    }
    // Only the shapes and their shadows take the pointer; the gaps beside narrower items
    // pass clicks on to the text.
    if (listShows)
        setMask(covered);
    else
        clearMask();
    update();
}

const QImage &FloatingLanguageButton::shadowFor(QSize size, qreal scale) const
{
    if (m_shadowCache.size() > 48)
        m_shadowCache.clear();
    QImage &shadow =
        m_shadowCache[QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(scale)];
    if (!shadow.isNull())
        return shadow;
    // The shape in black, blurred, then cut out where the glass lies over it so the
    // translucent glass does not look dirty.
    const QSizeF full = QSizeF(size) + QSizeF(kShadowBlur * 2, kShadowBlur * 2);
    shadow = QImage((full * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(scale);
    shadow.fill(Qt::transparent);
    QPainter draw(&shadow);
    draw.setRenderHint(QPainter::Antialiasing);
    draw.fillPath(ui::capsule(QRectF(QPointF(kShadowBlur, kShadowBlur), QSizeF(size))), Qt::black);
    draw.end();
    blurAlpha(shadow, qRound(kShadowBlur * scale / 2));
    draw.begin(&shadow);
    draw.setRenderHint(QPainter::Antialiasing);
    draw.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    const QRectF glass(QPointF(kShadowBlur, kShadowBlur - kShadowDrop), QSizeF(size));
    draw.fillPath(ui::capsule(glass.adjusted(0.5, 0.5, -0.5, -0.5)), Qt::black);
    return shadow;
}

void FloatingLanguageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const qreal scale = painter.device()->devicePixelRatioF();
    const qreal strength = ui::Theme::isDark(this) ? 0.55 : 0.22;
    for (qsizetype i = 0; i < m_shadowedShapes.size(); ++i) {
        const QRect shape = m_shadowedShapes[i];
        painter.setOpacity(strength * m_shadowOpacities[i]);
        painter.drawImage(QPointF(shape.x() - kShadowBlur, shape.y() - kShadowBlur + kShadowDrop),
                          shadowFor(shape.size(), scale));
    }
}

void FloatingLanguageButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_expanded) {
        setExpanded(false);
        m_main->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FloatingLanguageButton::moveFocusWithin(bool forward)
{
    QList<QAbstractButton *> order;
    if (m_expanded)
        order << languageRows() << m_move;
    order << m_main;
    const qsizetype at = order.indexOf(qobject_cast<QAbstractButton *>(focusWidget()));
    if (at < 0)
        return false;
    const qsizetype next = (at + (forward ? 1 : order.size() - 1)) % order.size();
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FloatingLanguageButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            relayout();
        else if (event->type() == QEvent::ChildAdded)
            raise();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            if (!m_expanded)
                break;
            setExpanded(false);
            m_main->setFocus(Qt::OtherFocusReason);
            return true;
        // Arrows walk the list instead of checking the neighbouring language.
        case Qt::Key_Up:
        case Qt::Key_Left:
            return moveFocusWithin(false);
        case Qt::Key_Down:
        case Qt::Key_Right:
            return moveFocusWithin(true);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillo::keyboard
