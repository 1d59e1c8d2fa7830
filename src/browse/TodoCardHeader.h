#pragma once

#include "browse/TodoCardButton.h"

#include <QString>

namespace quillo::ui {
class ProgressRing;
} // namespace quillo::ui

namespace quillo::browse {

class TodoDoneCheckmark;

// A to-do list card's header: the progress ring, the title, "d of n done" and a chevron.
// Clicking it opens the note.
class TodoCardHeader : public TodoCardButton
{
public:
    explicit TodoCardHeader(QWidget *parent);

    void setContent(const QString &title, int done, int total);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintContent(QPainter &painter) override;

private:
    ui::ProgressRing *m_ring = nullptr;
    TodoDoneCheckmark *m_check = nullptr;
    QString m_title;
    QString m_subtitle;
};

} // namespace quillo::browse
