#pragma once

#include <QRectF>
#include <QWidget>

namespace quillo::browse {

// The card the Home screen shows instead of the recent notes while there are none: a
// pencil symbol and an invitation to write, on a rounded card.
class NoRecentNotesCard : public QWidget
{
public:
    static constexpr qreal padding = 18;
    static constexpr qreal spacing = 14;
    static constexpr qreal cornerRadius = 22;

    explicit NoRecentNotesCard(QWidget *parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(500, heightForWidth(500)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static qreal symbolSide();
    static qreal textWidth(int width);
    static QRectF layoutText(qreal width);
};

} // namespace quillo::browse
