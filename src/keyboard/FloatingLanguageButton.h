#pragma once

#include "input/KeyboardLanguage.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QVariantAnimation;

namespace quillo::model {
class Preferences;
}

namespace quillo::keyboard {

namespace detail {
class GlassButton;
class LanguageMainButton;
} // namespace detail

// A round button floating in a bottom corner of the area it is placed over, showing the
// current input language. A click opens a list of the languages and a button that moves
// it to the other corner; a drag moves it too, and it docks on the side the flick points
// to. The side is kept in the preferences.
//
// The widget covers only its glass shapes and their shadows (a mask keeps the gaps
// between them open), so clicks beside it reach the text below. Its buttons take focus
// only from the keyboard, so a click never takes it from the text view.
class FloatingLanguageButton : public QWidget
{
    Q_OBJECT

public:
    // How far the pointer moves before a press becomes a drag.
    static constexpr qreal dragThreshold = 8;

    // `parent` is the area the button floats over; the widget places itself in the
    // parent's bottom corner and follows the parent's resizes.
    FloatingLanguageButton(model::Preferences *preferences, QWidget *parent);
    ~FloatingLanguageButton() override;

    input::KeyboardLanguage language() const { return m_language; }
    // The host's current language: updates the label, the list and the accessible name.
    void setLanguage(input::KeyboardLanguage language);
    // Called when the user picks a language from the list.
    std::function<void(input::KeyboardLanguage)> onLanguageChange;

    bool isOnLeft() const { return m_onLeft; }
    // Docks at once on that side and stores it.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void chooseLanguage(input::KeyboardLanguage language);
    void moveToOtherSide();
    void setExpanded(bool expanded);
    void adoptStoredSide();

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

    model::Preferences *m_preferences = nullptr;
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

    detail::LanguageMainButton *m_main = nullptr;
    std::array<detail::GlassButton *, 5> m_rows{};
    detail::GlassButton *m_move = nullptr;

    // The glass shapes as drawn now, in this widget's coordinates, for the shadows.
    QList<QRect> m_shadowedShapes;
    QList<qreal> m_shadowOpacities;
    mutable QHash<QString, QImage> m_shadowCache;
};

} // namespace quillo::keyboard
