#pragma once

#include <QLineEdit>

namespace quillo::editor {

// The editor toolbar's title field: at least 140, ideally 220, at most 320 wide.
class NoteTitleField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override;
};

} // namespace quillo::editor
