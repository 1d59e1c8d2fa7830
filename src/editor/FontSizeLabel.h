#pragma once

#include <QLabel>

class QFontMetricsF;

namespace quillo::editor {

// The size in points, with every digit in a cell of the widest digit so the text keeps its
// width while the number changes.
class FontSizeLabel : public QLabel
{
public:
    explicit FontSizeLabel(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static qreal digitCell(const QFontMetricsF &metrics);
    int tabularWidth() const;
};

} // namespace quillo::editor
