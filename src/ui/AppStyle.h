#pragma once

#include <QProxyStyle>

class QApplication;
class QStyleOptionSlider;

namespace quillo::ui {

// The application's widget style: the desktop's own style, with slim scroll bars painted in
// the palette's ink colors (no arrow buttons, a track that only shows under the pointer, a
// rounded translucent thumb) and menus in the palette's colors, so both follow the light
// and the dark appearance.
class AppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of `base`; without one the application's default style is used.
    explicit AppStyle(QStyle *base = nullptr);

    // The thickness of a scroll bar, as it is laid out and drawn.
    static constexpr int scrollBarExtent = 10;
    // The shortest thumb, so that a long document still has one to grab.
    static constexpr int minimumThumbLength = 32;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     const QPoint &position, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    using QProxyStyle::polish;
    void polish(QWidget *widget) override;

private:
    QRect scrollBarRect(const QStyleOptionSlider &bar, SubControl subControl) const;
    void drawScrollBar(const QStyleOptionSlider &bar, QPainter *painter) const;
    void drawOutlinedOnDark(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const;
};

// Makes AppStyle the application's style, over the style the application would use anyway.
void installAppStyle(QApplication &app);

} // namespace quillo::ui
