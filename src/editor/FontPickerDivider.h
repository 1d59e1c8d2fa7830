#pragma once

#include <QWidget>

namespace quillo::editor {

// The line between the font picker's search field and its list.
class FontPickerDivider : public QWidget
{
public:
    explicit FontPickerDivider(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::editor
