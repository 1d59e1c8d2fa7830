#pragma once

#include <QWidget>

class QLineEdit;

namespace quillo::browse {

// A to-do list card's add field: a plus symbol and a borderless line edit on a capsule,
// which shows a ring while the edit has the focus.
class TodoAddFieldFrame : public QWidget
{
public:
    explicit TodoAddFieldFrame(QWidget *parent);

    QLineEdit *edit() const { return m_edit; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
};

} // namespace quillo::browse
