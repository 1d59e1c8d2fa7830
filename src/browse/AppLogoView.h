#pragma once

#include <QImage>
#include <QWidget>

namespace quillo::browse {

// The application logo, 96 points square with rounded corners. It draws the logo from
// the application's resources; where they are not built in (a test program), the brand
// gradient with a pencil stands in. It paints no shadow: a view behind it does, from the
// same side and corner radius.
class AppLogoView : public QWidget
{
public:
    static constexpr int side = 96;
    static constexpr qreal cornerRadius = 22;

    explicit AppLogoView(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage render(qreal dpr) const;

    QImage m_rendered;
};

} // namespace quillo::browse
