#pragma once

#include <QLineEdit>

class QPainter;

namespace quillo::browse {

// A search field: a rounded field with a magnifying glass, a clear button and the
// placeholder "Search".
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // A magnifying glass fitted into `rect`, in `color`; the symbol artwork has none.
    static void paintSymbol(QPainter &painter, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::browse
