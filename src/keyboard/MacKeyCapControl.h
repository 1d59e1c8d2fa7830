#pragma once

#include "keyboard/KeyCapColors.h"
#include "keyboard/KeyKind.h"

#include <QAbstractButton>
#include <QPixmap>

#include <functional>
#include <optional>
#include <utility>

namespace quillo::keyboard {

class MacKeyCapGlyphView;

// One key of the on-screen keyboard: a rounded cap that tracks the mouse itself and
// reports a press, a release inside and an abandoned press. A drag out of the cap
// abandons the press; coming back in highlights the cap again, and a release inside
// still counts as a click. It never takes the keyboard focus, so clicking keys leaves
// the focus in the note. The cap shows either a symbol or text (drawn by its glyph view).
class MacKeyCapControl : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MacKeyCapControl(const KeyKind &kind, QWidget *parent = nullptr);
    ~MacKeyCapControl() override;

    const KeyKind &kind() const { return m_kind; }
    bool isSpecialKey() const { return m_kind.isSpecial(); }

    std::function<void()> onPressDown;
    std::function<void()> onPressUpInside;
    std::function<void()> onPressCancel;

    MacKeyCapGlyphView *glyphView() const { return m_glyphView; }

    // A symbol hides the text; an empty name shows the text again.
    QString symbolName() const { return m_symbolName; }
    void setSymbol(const QString &symbolName);

    bool isPressed() const { return m_isPressed; }
    bool isProminent() const { return m_isProminent; }
    void setProminent(bool prominent);

    // Dark or light, from the widget's palette unless forced (for pictures and tests).
    bool isDarkAppearance() const;
    void setForcedAppearance(std::optional<bool> dark);

    // The colours of the current state and appearance.
    KeyCapColors colors() const { return m_colors; }
    void recolor();

    // Draws, ahead of need, the picture of this cap with another title and hint (the other
    // shift state), so switching to it later only copies the picture.
    void preparePicture(const std::optional<QString> &title, const std::optional<QString> &hint);

    static constexpr qreal cornerRadius = 7;

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    void setPressed(bool pressed);

    KeyKind m_kind;
    MacKeyCapGlyphView *m_glyphView = nullptr;
    QString m_symbolName;
    bool m_isPressed = false;
    bool m_isProminent = false;
    bool m_tracking = false;
    std::optional<bool> m_forcedDark;
    KeyCapColors m_colors;
    // The whole cap (shadow, fill, border, symbol or text) drawn once for its size, scale
    // and content. The last two pictures are kept, so shift going on and off again only
    // copies pictures.
    struct PictureKey
    {
        QSize size;
        qreal devicePixelRatio;
        QRgb background;
        QRgb title;
        QRgb hint;
        QString symbolName;
        std::optional<QString> titleText;
        std::optional<QString> hintText;
        qreal requestedFontSize;
        bool operator==(const PictureKey &) const = default;
    };
    PictureKey pictureKey(qreal devicePixelRatio) const;
    QPixmap drawPicture(const PictureKey &key, const MacKeyCapGlyphView &glyphs) const;
    std::pair<PictureKey, QPixmap> m_pictures[2] = {};
};

} // namespace quillo::keyboard
