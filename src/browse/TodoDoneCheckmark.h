#pragma once

#include <QWidget>

namespace quillo::browse {

// The tick in the progress ring of a to-do list whose items are all done.
class TodoDoneCheckmark : public QWidget
{
public:
    explicit TodoDoneCheckmark(QWidget *parent = nullptr);

    // The ring centres its label at the label's size hint.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::browse
