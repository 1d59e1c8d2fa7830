/*
 * Shows a stack of a round main button, language rows and a side button, and turns clicks, drags
 * and keys into state changes. Language, side and open state change at once, while two animations
 * carry the list progress, the drag offset and the alignment after them. The setters, drags and
 * animation steps lead to relayout, which derives the geometry from these values, wraps the widget
 * around the shapes and records the shadows that paintEvent draws. A drag must begin before it
 * moves or ends, because its translations are added to the offset saved at the beginning.
 */
#include "keyboard/FloatingLanguageButton.h"

#include "keyboard/LanguageMainButton.h"
#include "keyboard/LanguageRow.h"
#include "keyboard/MoveSideButton.h"
#include "ui/PaletteWatcher.h"
#include "ui/Shapes.h"
#include "ui/SoftShadow.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>

#include <vector>

namespace quillo::keyboard {

using input::KeyboardLanguage;

namespace {

constexpr qreal kStackSpacing = 10;

constexpr ui::Spring kListSpring{0.5, 0.7};
constexpr ui::Spring kDropSpring{0.4, 0.8};

// The soft shadow under each glass shape: blurred this far, dropped this far, and the
// room it needs around the shapes.
constexpr qreal kShadowBlur = 7;
constexpr qreal kShadowDrop = 3;
// A shadow reaches farthest below its shape, by blur plus drop, 7 + 3. Raising either one means
// raising this margin too, or the shadow is cut off.
constexpr int kShadowMargin = 10;

// A flick slows down like a scrolled list, by a factor of 0.998 every millisecond, so it
// comes to rest after v * 0.998 / (1 - 0.998) milliseconds' worth of its speed.
constexpr qreal kDecelerationPerMs = 0.998;

// t is not clamped, so a spring can pass its target: from 0 to 100, a t of 1.05 gives 105.
qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

QRectF lerp(const QRectF &from, const QRectF &to, qreal t)
{
    return QRectF(lerp(from.x(), to.x(), t), lerp(from.y(), to.y(), t), lerp(from.width(), to.width(), t),
                  lerp(from.height(), to.height(), t));
}

} // namespace

FloatingLanguageButton::FloatingLanguageButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);

    // m_rows has five slots, so there must be exactly five languages: more would write past the
    // array, fewer would leave null rows that are dereferenced below.
    const auto languages = input::allKeyboardLanguages();
    for (size_t i = 0; i < languages.size(); ++i) {
        auto *row = new LanguageRow(languages[i], this);
        row->hide();
        connect(row, &QAbstractButton::clicked, this,
                [this, language = languages[i]] { chooseLanguage(language); });
        m_rows[i] = row;
    }
    m_move = new MoveSideButton(this);
    m_move->hide();
    connect(m_move, &QAbstractButton::clicked, this, &FloatingLanguageButton::moveToOtherSide);
    m_main = new LanguageMainButton(this);
    connect(m_main, &QAbstractButton::clicked, this, &FloatingLanguageButton::toggleExpanded);
    connect(m_main, &LanguageMainButton::dragBegan, this, &FloatingLanguageButton::beginDrag);
    connect(m_main, &LanguageMainButton::dragMoved, this, &FloatingLanguageButton::dragBy);
    connect(m_main, &LanguageMainButton::dragEnded, this, &FloatingLanguageButton::endDrag);

    // Keyboard order follows the list from the top down to the main button.
    QWidget *previous = nullptr;
    QList<QAbstractButton *> focusOrder = languageRows();
    focusOrder.append({m_move, m_main});
    for (QAbstractButton *button : focusOrder) {
        // The filter sees a key before the button does, which lets eventFilter take Escape and the
        // arrows first.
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
    // Sets the exact end value, whatever the last step of the curve gave. The closed list must end
    // at 0, since relayout keeps the mask and the list's shapes for anything above it.
    connect(m_listAnimation, &QVariantAnimation::finished, this, [this] {
        m_listProgress = m_expanded ? 1 : 0;
        relayout();
    });

    // Runs from 0, drawn where the dock started, to 1, resting in the corner. From an offset of
    // (-200, -50), a t of 0.25 gives (-150, -37.5).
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

// Emits nothing, so the host can call it in answer to languageChosen without starting a loop.
void FloatingLanguageButton::setLanguage(KeyboardLanguage language)
{
    m_language = language;
    updateTexts();
    relayout();
}

// Jumps to the corner and ends a running dock animation. During a drag the offset stays, because
// the following moves still build on it.
void FloatingLanguageButton::setOnLeft(bool onLeft)
{
    m_dockAnimation->stop();
    const bool changed = onLeft != m_onLeft;
    m_onLeft = onLeft;
    m_alignment = onLeft ? 1 : 0;
    if (!m_dragging)
        m_dragOffset = {};
    updateTexts();
    relayout();
    // Comes after the new side is in place and only on a change, so a host that answers by setting
    // the same side gets no second signal.
    if (changed)
        Q_EMIT sideChanged(onLeft);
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
    // Starting from the current progress lets a list reversed midway turn back without a jump:
    // closed at 0.6, it runs from 0.6 to 0. A hidden widget takes the end value directly.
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

// The signal goes last, so listeners find the new language set and the list closed. Picking the
// current language again closes the list and emits too.
void FloatingLanguageButton::chooseLanguage(KeyboardLanguage language)
{
    setLanguage(language);
    setExpanded(false);
    Q_EMIT languageChosen(language);
}

void FloatingLanguageButton::moveToOtherSide()
{
    setExpanded(false);
    // Uses the list's spring, so the closing list and the travelling button keep the same pace.
    dockAnimated(!m_onLeft, kListSpring.response, kListSpring.dampingFraction);
}

QAbstractButton *FloatingLanguageButton::mainButton() const
{
    return m_main;
}

QList<QAbstractButton *> FloatingLanguageButton::languageRows() const
{
    QList<QAbstractButton *> rows;
    for (LanguageRow *row : m_rows)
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

// A centre at 300 with a predicted move of -120 ends at 180, which is left of the middle of a 400
// wide area. Exactly in the middle docks right.
bool FloatingLanguageButton::docksLeft(qreal startCentreX, qreal predictedEndDx, qreal width)
{
    return startCentreX + predictedEndDx < width / 2;
}

qreal FloatingLanguageButton::predictedEnd(qreal translation, qreal velocityPerSecond)
{
    // 0.998 / 0.002 is 499, so a release at 1000 per second, or 1 per millisecond, travels 499
    // further. With a translation of 40 the result is 539.
    const qreal restAfterMs = kDecelerationPerMs / (1 - kDecelerationPerMs);
    return translation + velocityPerSecond / 1000 * restAfterMs;
}

void FloatingLanguageButton::beginDrag()
{
    // A drag that catches the button while it springs home continues from where it is.
    m_dockAnimation->stop();
    m_dragStartOffset = m_dragOffset;
    // Stopping an animation does not emit finished, so the alignment has to be brought to its end
    // value here.
    m_alignment = m_onLeft ? 1 : 0;
    m_dragging = true;
}

void FloatingLanguageButton::dragBy(QPointF translation)
{
    // The translation counts from the start of the drag, not from the last move, so it is added to
    // the saved offset and never accumulated.
    m_dragOffset = m_dragStartOffset + translation;
    relayout();
}

void FloatingLanguageButton::endDrag(QPointF translation, QPointF velocity)
{
    // Must be cleared before docking, because setOnLeft resets the offset only when no drag is
    // running.
    m_dragging = false;
    m_dragOffset = m_dragStartOffset + translation;
    const qreal width = parentWidget() ? parentWidget()->width() : 0;
    // This is the centre where the drag began. The translation is left out because predictedEnd
    // already contains it.
    const qreal startCentreX = dockedMainRect().center().x() + m_dragStartOffset.x();
    const bool left = docksLeft(startCentreX, predictedEnd(translation.x(), velocity.x()), width);
    dockAnimated(left, kDropSpring.response, kDropSpring.dampingFraction);
}

void FloatingLanguageButton::dockAnimated(bool onLeft, qreal response, qreal dampingFraction)
{
    // Taken before setOnLeft, which moves the docked rectangle and resets both the offset and the
    // alignment.
    const QPointF drawnAt = dockedMainRect().topLeft() + m_dragOffset;
    const qreal alignment = m_alignment;
    setOnLeft(onLeft);
    // Expresses the old place relative to the new corner, so the first frame does not jump. Going
    // from x 326 on the right to 16 on the left gives an offset of 310.
    m_dockFromOffset = drawnAt - dockedMainRect().topLeft();
    m_dockFromAlignment = alignment;
    if (!isVisible() || (m_dockFromOffset.isNull() && m_dockFromAlignment == m_alignment))
        return;
    // setOnLeft has already jumped to the corner, so the starting values are put back before the
    // animation runs.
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
    m_move->setSide(m_onLeft);
}

// The resting place without any drag offset. With the default size and padding in a 400 by 300
// parent, x is 16 on the left or 326 on the right, and y is 226.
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
    // Both tests are needed: an opening list still has progress 0, and a closing one is no longer
    // expanded but still visible.
    const bool listShows = m_expanded || m_listProgress > 0;
    struct Placed
    {
        ui::GlassButton *button;
        QRectF rect;
        qreal fade;
    };
    QList<Placed> placed;
    if (listShows) {
        // Only the opacity is clamped. The positions below use the raw progress, so items
        // overshoot while they stay fully opaque.
        const qreal fade = qBound<qreal>(0, m_listProgress, 1);
        qreal bottom = main.top() - kStackSpacing;
        // Built from the main button upwards: the move button is nearest, then the rows in
        // reverse, which leaves the first language on top.
        QList<ui::GlassButton *> upwards{m_move};
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
            upwards << *it;
        for (ui::GlassButton *button : upwards) {
            const QSizeF size = button->naturalSize();
            // With the main button at 326 and 58 wide, an item 158 wide starts at 226 for
            // alignment 0, sharing the right edge 384, and at 326 for alignment 1, sharing the
            // left edge.
            const qreal x = main.left() + (1 - m_alignment) * (main.width() - size.width());
            const QRectF target(x, bottom - size.height(), size.width(), size.height());
            placed.prepend({button, lerp(main, target, m_listProgress), fade});
            // Stacks on the final rectangle, not the animated one, so each item heads for a fixed
            // place.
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
        // Rounding can bring an item to zero size, so each side is kept at one pixel or more.
        const QRect shape(qRound(local.x()), qRound(local.y()), qMax(1, qRound(local.width())),
                          qMax(1, qRound(local.height())));
        item.button->setGeometry(shape);
        item.button->setFade(item.fade);
        // A fully faded item gets neither a shadow nor a part of the mask.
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

// The reference points into the cache and holds only until the next call, which may clear the hash
// or make it grow.
const QImage &FloatingLanguageButton::shadowFor(QSize size, qreal scale) const
{
    // Animated items pass through many sizes, so the cache is emptied once it holds more than 48
    // images. This has to come before the lookup, or the reference below would dangle.
    if (m_shadowCache.size() > 48)
        m_shadowCache.clear();
    QImage &shadow =
        m_shadowCache[QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(scale)];
    // The lookup inserts a null image for a new key, so null means the shadow has yet to be drawn.
    if (!shadow.isNull())
        return shadow;
    // The shape in black, blurred, then cut out where the glass lies over it so the
    // translucent glass does not look dirty.
    const QSizeF full = QSizeF(size) + QSizeF(kShadowBlur * 2, kShadowBlur * 2);
    // The image is in device pixels: a 58 wide shape at scale 2 needs (58 + 14) * 2 = 144. The
    // pixel ratio set next lets the drawing below use logical units.
    shadow = QImage((full * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(scale);
    shadow.fill(Qt::transparent);
    QPainter draw(&shadow);
    draw.setRenderHint(QPainter::Antialiasing);
    draw.fillPath(ui::capsule(QRectF(QPointF(kShadowBlur, kShadowBlur), QSizeF(size))), Qt::black);
    // The painter has to let go of the image before the blur changes its pixels.
    draw.end();
    ui::blurPremultiplied(shadow, qRound(kShadowBlur * scale / 2));
    draw.begin(&shadow);
    draw.setRenderHint(QPainter::Antialiasing);
    draw.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // paintEvent draws the image lower by the drop, so the cut sits higher by the same amount to
    // line up with the glass. The half-unit inset leaves a little shadow under the edge.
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
        // Steps back by the blur border of the image, then down by the drop: a shape at (10, 10)
        // has its image drawn at (3, 6).
        painter.drawImage(QPointF(shape.x() - kShadowBlur, shape.y() - kShadowBlur + kShadowDrop),
                          shadowFor(shape.size(), scale));
    }
}

void FloatingLanguageButton::keyPressEvent(QKeyEvent *event)
{
    // Handles an Escape that reaches the widget itself; one pressed on a button is already taken
    // by eventFilter.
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
    // When none of these buttons has the focus, false lets the key carry on to its usual handling.
    const qsizetype at = order.indexOf(qobject_cast<QAbstractButton *>(focusWidget()));
    if (at < 0)
        return false;
    // Adding size - 1 steps back without a negative remainder: with the list open there are 7
    // buttons, and from 0 this gives 6, the main button.
    const qsizetype next = (at + (forward ? 1 : order.size() - 1)) % order.size();
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FloatingLanguageButton::eventFilter(QObject *watched, QEvent *event)
{
    // Parent events are only observed and then passed on. A resize moves the corner, and a newly
    // added child would otherwise lie above this widget.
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
            // With the list closed, Escape is left to the button and whatever lies behind it.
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
