#pragma once

#include "ui/StateButton.h"

namespace quillo::editor {

// The font menu's button: the font's name and an up-down chevron on a grey capsule.
class FontMenuButton : public ui::StateButton
{
public:
    explicit FontMenuButton(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override;

private:
    static constexpr int kPadding = 16;
    static constexpr int kGap = 14;
    // The caption size, as the chevron's text style.
    static constexpr int kChevron = 11;
};

} // namespace quillo::editor
