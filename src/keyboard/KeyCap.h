#pragma once

#include "keyboard/KeyCapColors.h"
#include "keyboard/KeyKind.h"

#include <QAbstractButton>
#include <QPixmap>

#include <optional>
#include <utility>

namespace quillo::keyboard {

class KeyCapGlyphs;

// The key cap control of the on-screen keyboard.
//
// One key of the on-screen keyboard: a rounded cap that tracks the mouse itself and
// reports a press, a release inside and an abandoned press. A drag out of the cap
// abandons the press; coming back in highlights the cap again, and a release inside
// still counts as a click. It never takes the keyboard focus, so clicking keys leaves
// the focus in the note. The cap shows either a symbol or text (drawn by its glyph view).
class KeyCap : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KeyCap(const KeyKind &kind, QWidget *parent = nullptr);
    ~KeyCap() override;

    const KeyKind &kind() const { return m_kind; }
    bool isSpecialKey() const { return m_kind.isSpecial(); }

    KeyCapGlyphs *glyphs() const { return m_glyphs; }

    // A symbol hides the text; an empty name shows the text again.
    QString symbolName() const { return m_symbolName; }
    void setSymbol(const QString &symbolName);

    bool isPressed() const { return m_isPressed; }
    bool isProminent() const { return m_isProminent; }
    void setProminent(bool prominent);

    // Dark or light, from the widget's palette unless forced (for pictures and tests).
    bool isDarkAppearance() const;
    void setForcedAppearance(std::optional<bool> dark);

    // The colors of the current state and appearance.
    KeyCapColors colors() const { return m_colors; }
    void recolor();

    // Draws, ahead of need, the picture of this cap with another title and hint (the other
    // shift state), so switching to it later only copies the picture.
    void preparePicture(const std::optional<QString> &title, const std::optional<QString> &hint);

    static constexpr qreal cornerRadius = 7;

    QSize sizeHint() const override { return QSize(40, 40); }

Q_SIGNALS:
    // The mouse went down on the cap (or assistive technology pressed it).
    void pressDown();
    // The press ended with the pointer over the cap: the key was typed.
    void pressUpInside();
    // The press was abandoned: dragged out of the cap, released outside it, or the cap
    // was disabled while held.
    void pressCancel();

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
    KeyCapGlyphs *m_glyphs = nullptr;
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
    QPixmap drawPicture(const PictureKey &key, const KeyCapGlyphs &glyphs) const;
    std::pair<PictureKey, QPixmap> m_pictures[2] = {};
};

} // namespace quillo::keyboard
