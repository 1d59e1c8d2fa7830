#pragma once

#include "ui/StateButton.h"

#include <QString>

namespace quillo::ui {

// One segment of a segmented control: a symbol, named for accessibility.
class SegmentButton : public StateButton
{
public:
    SegmentButton(const QString &symbol, const QString &name, QWidget *parent);

    QSize sizeHint() const override { return {44, 28}; }
    QSize minimumSizeHint() const override { return {32, 28}; }

protected:
    void paintContent(QPainter &painter) override;

private:
    QString m_symbol;
};

} // namespace quillo::ui
