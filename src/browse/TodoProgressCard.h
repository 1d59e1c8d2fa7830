#pragma once

#include "ui/PressableButton.h"

#include <QString>

namespace quillo::browse {

// done / total as a whole percentage, halves rounded away from zero; 0 without items.
int percentDone(int done, int total);

// The card's texts: "Your To-Dos" / "3 of 5 tasks done" with items, "Plan Your Day" /
// "Create a task list to track progress" without, and "38% Done".
QString todoProgressTitle(int total);
QString todoProgressSubtitle(int done, int total);
QString todoProgressPercentText(int done, int total);

// The overall to-do progress: title and subtitle, a striped bar and the percentage on a
// rounded card. It is the label of a pressable button and one accessibility element
// that reads all of its texts.
class TodoProgressCard : public ui::PressableButton
{
    Q_OBJECT

public:
    explicit TodoProgressCard(QWidget *parent = nullptr);

    void setProgress(int done, int total);
    int done() const { return m_done; }
    int total() const { return m_total; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    int m_done = 0;
    int m_total = 0;
};

} // namespace quillo::browse
