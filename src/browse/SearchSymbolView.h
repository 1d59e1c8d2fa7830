#pragma once

#include <QWidget>

namespace quillo::browse {

// The magnifying glass of the Notes gallery's no-results view, 40 points square in the
// secondary text color. Screen readers skip it.
class SearchSymbolView : public QWidget
{
public:
    static constexpr int side = 40;

    explicit SearchSymbolView(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::browse
