#pragma once

#include "input/KeyboardLanguage.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <array>

class QAbstractButton;
class QVariantAnimation;

namespace quillo::keyboard {

class LanguageMainButton;
class LanguageRow;
class MoveSideButton;

// A round button floating in a bottom corner of the area it is placed over, showing the
// current input language. A click opens a list of the languages and a button that moves
// it to the other corner; a drag moves it too, and it docks on the side the flick points
// to. It reports the language chosen and the side it moved to; its host keeps them.
//
// The widget covers only its glass shapes and their shadows (a mask keeps the gaps
// between them open), so clicks beside it reach the text below. Its buttons take focus
// only from the keyboard, so a click never takes it from the text view.
class FloatingLanguageButton : public QWidget
{
    Q_OBJECT

public:
    // `parent` is the area the button floats over; the widget places itself in the
    // parent's bottom corner and follows the parent's resizes.
    explicit FloatingLanguageButton(QWidget *parent);
    ~FloatingLanguageButton() override;

    input::KeyboardLanguage language() const { return m_language; }
    // The host's current language: updates the label, the list and the accessible name.
    void setLanguage(input::KeyboardLanguage language);

    bool isOnLeft() const { return m_onLeft; }
    // Docks at once on that side (the host's stored side); reports a change of side.
    void setOnLeft(bool onLeft);

    // The list's state changes at once; only its look animates.
    bool isExpanded() const { return m_expanded; }
    void toggleExpanded();

    QAbstractButton *mainButton() const;
    // One row per language in the order of `allKeyboardLanguages`; hidden while closed.
    // The current language's row is checked.
    QList<QAbstractButton *> languageRows() const;
    QAbstractButton *moveButton() const;

    qreal buttonSize() const { return m_buttonSize; }
    void setButtonSize(qreal size);
    qreal edgePadding() const { return m_edgePadding; }
    void setEdgePadding(qreal padding);

    // Whether a drag that started with the button's centre at `startCentreX` and whose
    // flick is predicted to come to rest `predictedEndDx` further docks on the left of an
    // area `width` wide.
    static bool docksLeft(qreal startCentreX, qreal predictedEndDx, qreal width);
    // Where a flick released at `translation` moving at `velocityPerSecond` comes to rest.
    static qreal predictedEnd(qreal translation, qreal velocityPerSecond);

Q_SIGNALS:
    // The user picked a language from the list.
    void languageChosen(input::KeyboardLanguage language);
    // The button moved to the other side: by the move button, by a drag, or by `setOnLeft`.
    void sideChanged(bool onLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void chooseLanguage(input::KeyboardLanguage language);
    void moveToOtherSide();
    void setExpanded(bool expanded);

    void beginDrag();
    void dragBy(QPointF translation);
    void endDrag(QPointF translation, QPointF velocity);
    // Docks on `onLeft`, springing from where the main button is drawn now.
    void dockAnimated(bool onLeft, qreal response, qreal dampingFraction);

    void updateTexts();
    void relayout();
    QRectF dockedMainRect() const;
    bool moveFocusWithin(bool forward);

    const QImage &shadowFor(QSize size, qreal scale) const;

    input::KeyboardLanguage m_language = input::KeyboardLanguage::english;
    bool m_onLeft = false;
    bool m_expanded = false;
    qreal m_buttonSize = 58;
    qreal m_edgePadding = 16;

    // How far the list is open (0 closed, 1 open; the spring overshoots a little).
    qreal m_listProgress = 0;
    // Translation of the whole stack while dragging and while springing to its corner.
    QPointF m_dragOffset;
    QPointF m_dragStartOffset;
    // 1 when the list's items line up on the left edge, 0 on the right; between while
    // the button springs from one side to the other.
    qreal m_alignment = 0;
    QPointF m_dockFromOffset;
    qreal m_dockFromAlignment = 0;
    bool m_dragging = false;

    QVariantAnimation *m_listAnimation = nullptr;
    QVariantAnimation *m_dockAnimation = nullptr;

    LanguageMainButton *m_main = nullptr;
    std::array<LanguageRow *, 5> m_rows{};
    MoveSideButton *m_move = nullptr;

    // The glass shapes as drawn now, in this widget's coordinates, for the shadows.
    QList<QRect> m_shadowedShapes;
    QList<qreal> m_shadowOpacities;
    mutable QHash<QString, QImage> m_shadowCache;
};

} // namespace quillo::keyboard
