/*
 * Turns mouse input, clicks and palette changes into press signals, and paints the cap from stored
 * pictures. Changes that affect color pass through recolor(), which derives the colors, hands them
 * to the glyph view and asks for a repaint. Nothing marks a picture stale: paintEvent() builds a
 * key from the current size, scale, colors and content, and draws anew only if neither stored
 * picture has that key. m_tracking marks a mouse press in progress and outlasts a drag off the
 * cap, while m_isPressed follows the highlight.
 */
#include "keyboard/KeyCap.h"

#include "keyboard/KeyCapGlyphs.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QCache>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

namespace quillo::keyboard {

namespace {

// Symbols are drawn at the size of a 16-point symbol.
constexpr qreal kSymbolSize = 19;

} // namespace

KeyCap::KeyCap(const KeyKind &kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_glyphs(new KeyCapGlyphs(this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_glyphs->setCharacterKey(kind.type == KeyKind::Type::character);
    // The cap draws the glyph view's text into its own picture.
    m_glyphs->hide();
    // Assistive technology presses the key as one whole click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The mouse handlers do not call the base class, so clicked() comes from click(). During a
        // mouse press it is dropped, or its down and up would nest inside the held press.
        if (m_tracking)
            return;
        Q_EMIT pressDown();
        Q_EMIT pressUpInside();
    });
    recolor();
}

KeyCap::~KeyCap() = default;

void KeyCap::setSymbol(const QString &symbolName)
{
    if (symbolName == m_symbolName)
        return;
    // The name is part of the picture key, so a repaint is enough to replace the old picture.
    m_symbolName = symbolName;
    update();
}

void KeyCap::setProminent(bool prominent)
{
    if (prominent == m_isProminent)
        return;
    m_isProminent = prominent;
    recolor();
}

bool KeyCap::isDarkAppearance() const
{
    // Presence is tested, not the value: a stored false forces the light look.
    return m_forcedDark ? *m_forcedDark : ui::Theme::isDark(this);
}

void KeyCap::setForcedAppearance(std::optional<bool> dark)
{
    m_forcedDark = dark;
    recolor();
}

// Has to run after a change to a flag it reads. m_colors also feeds the picture key, so with stale
// colors the old picture would stay on screen.
void KeyCap::recolor()
{
    m_colors = keyCapColors(isSpecialKey(), m_isPressed, m_isProminent, isDarkAppearance());
    m_glyphs->setColors(m_colors.title, m_colors.hint);
    update();
}

void KeyCap::setPressed(bool pressed)
{
    if (pressed == m_isPressed)
        return;
    m_isPressed = pressed;
    // Keeps the base class's isDown() in step; setDown() emits no signals.
    setDown(pressed);
    recolor();
}

bool KeyCap::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

void KeyCap::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    setPressed(true);
    Q_EMIT pressDown();
    event->accept();
}

void KeyCap::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // Acts only when the pointer crosses the edge. Coming back in emits no second pressDown(), so
    // a receiver can see down, cancel, then up inside for one press.
    if (inside != m_isPressed) {
        setPressed(inside);
        if (!inside)
            Q_EMIT pressCancel();
    }
    event->accept();
}

void KeyCap::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the signals, so a slot that disables the cap does not make changeEvent()
    // cancel a press that has already ended.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    setPressed(false);
    if (inside)
        Q_EMIT pressUpInside();
    else
        Q_EMIT pressCancel();
    event->accept();
}

void KeyCap::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolor();
    // A disabled cap gets no release to finish the press, so it is ended here.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_tracking) {
        m_tracking = false;
        setPressed(false);
        Q_EMIT pressCancel();
    }
    QAbstractButton::changeEvent(event);
}

void KeyCap::resizeEvent(QResizeEvent *event)
{
    m_glyphs->setGeometry(rect());
    QAbstractButton::resizeEvent(event);
}

namespace {

// The cap's shape with its shadow, fill and border, shared by every cap of the same size,
// colors and scale.
QPixmap capBackground(QSize size, qreal ratio, const KeyCapColors &colors)
{
    // Holds up to 64 pictures at the default cost of 1 each. Title and hint colors are not in the
    // key because the background does not use them.
    static QCache<QString, QPixmap> cache(64);
    const QString key = QStringLiteral("%1x%2@%3 %4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(colors.background.rgba())
                            .arg(colors.border.rgba());
    if (const QPixmap *known = cache.object(key))
        return *known;
    // Allocated in device pixels: 40x40 points at ratio 2 give 80x80. With the ratio set on the
    // picture, the drawing below stays in points.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cap sits one point above its bottom edge, where its shadow shows.
    const QRectF cap = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0, 0, 0, -1);
    const QPainterPath shape = ui::continuousRoundedRect(cap, KeyCap::cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.22 * 255 + 0.5)));
    // Drawn before the fill, which then covers all of the shadow but the strip showing below the
    // cap.
    painter.drawPath(shape.translated(0, 1));
    painter.setBrush(colors.background);
    painter.drawPath(shape);
    // A hairline border inside the cap's edge.
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so insetting by half its 0.5 width keeps the whole line within the
    // cap. The radius shrinks equally, 7 to 6.75, to keep the curves parallel.
    painter.setPen(QPen(colors.border, 0.5));
    painter.drawPath(
        ui::continuousRoundedRect(cap.adjusted(0.25, 0.25, -0.25, -0.25), KeyCap::cornerRadius - 0.25));
    painter.end();
    // The cache owns this copy and may delete it, so the local picture is returned. Both share
    // pixels until drawPicture() paints on its own, which detaches it.
    cache.insert(key, new QPixmap(picture));
    return picture;
}

} // namespace

KeyCap::PictureKey KeyCap::pictureKey(qreal devicePixelRatio) const
{
    PictureKey key{size(),
                   devicePixelRatio,
                   m_colors.background.rgba(),
                   m_colors.title.rgba(),
                   m_colors.hint.rgba(),
                   m_symbolName,
                   {},
                   {},
                   0};
    // With a symbol shown the text fields stay empty, so a new title underneath causes no redraw.
    if (m_symbolName.isEmpty()) {
        key.titleText = m_glyphs->title();
        key.hintText = m_glyphs->hint();
        key.requestedFontSize = m_glyphs->requestedFontSize();
    }
    return key;
}

// Reads m_colors, m_symbolName and rect() directly, so the key has to describe the cap's present
// state; only the text may differ, through `glyphs`.
QPixmap KeyCap::drawPicture(const PictureKey &key, const KeyCapGlyphs &glyphs) const
{
    QPixmap picture = capBackground(key.size, key.devicePixelRatio, m_colors);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_symbolName.isEmpty()) {
        QRectF symbol(0, 0, kSymbolSize, kSymbolSize);
        // Centred in the cap without its shadow strip: at 40 points high the middle is 19.5, so
        // the symbol spans 10 to 29.
        symbol.moveCenter(QRectF(rect()).adjusted(0, 0, 0, -1).center());
        ui::Icons::paint(painter, m_symbolName, symbol, m_colors.title);
    } else {
        glyphs.drawGlyphs(painter);
    }
    return picture;
}

void KeyCap::preparePicture(const std::optional<QString> &title, const std::optional<QString> &hint)
{
    if (!m_symbolName.isEmpty() || width() <= 1 || height() <= 2)
        return;
    PictureKey key = pictureKey(devicePixelRatioF());
    key.titleText = title;
    key.hintText = hint;
    for (const auto &[known, picture] : m_pictures) {
        if (!picture.isNull() && known == key)
            return;
    }
    // A separate view without a parent lays out the other text, so the shown view keeps its layout
    // and no repaint is asked for. It copies what the picture key reads, or the prepared picture
    // would not match its key.
    KeyCapGlyphs glyphs;
    glyphs.resize(size());
    glyphs.setCharacterKey(m_glyphs->isCharacterKey());
    glyphs.setRequestedFontSize(m_glyphs->requestedFontSize());
    glyphs.setColors(m_colors.title, m_colors.hint);
    glyphs.setTitle(title);
    glyphs.setHint(hint);
    // The shown picture stays first; the prepared one takes the place of the older.
    m_pictures[1] = {key, drawPicture(key, glyphs)};
}

void KeyCap::paintEvent(QPaintEvent *)
{
    if (width() <= 1 || height() <= 2)
        return;
    QPainter painter(this);
    // The picture is drawn for the device really painted on (a window, or an image of
    // another scale when the keyboard is rendered), so it is always sharp.
    const QPaintDevice *target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const PictureKey key = pictureKey(target ? target->devicePixelRatioF() : devicePixelRatioF());
    // Slot 0 is the picture on screen, slot 1 the prepared or previous one. Toggling between two
    // contents just swaps the slots; a third is drawn into slot 0 and pushes the former one into
    // slot 1.
    if (m_pictures[0].second.isNull() || !(m_pictures[0].first == key)) {
        if (!m_pictures[1].second.isNull() && m_pictures[1].first == key)
            std::swap(m_pictures[0], m_pictures[1]);
        else if (m_pictures[0].second.isNull())
            m_pictures[0] = {key, drawPicture(key, *m_glyphs)}; // a prepared picture stays
        else
            m_pictures[1] = std::exchange(m_pictures[0], {key, drawPicture(key, *m_glyphs)});
    }
    painter.drawPixmap(0, 0, m_pictures[0].second);
}

} // namespace quillo::keyboard
