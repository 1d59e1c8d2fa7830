#pragma once

#include "browse/TodoCardMetrics.h"
#include "model/Checklist.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace quillo::browse {

// One checklist item on a list card: its circle (open) or tick (done) and its text, at
// most two lines, struck through when done. The whole row is a button that toggles the
// item. For assistive technology it is one element: the text as its name, "Done" or
// "Not done" as its value, and a hint that activating it toggles the item.
class TodoItemRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TodoItemRow(QWidget *parent = nullptr);
    ~TodoItemRow() override;

    const model::ChecklistItem &item() const { return m_item; }
    // A change of the done state of the same item is announced and its symbol springs in.
    void setItem(const model::ChecklistItem &item);

    QString accessibleValue() const;
    static QString accessibleHint();

    // The text's natural one-line width.
    qreal textAdvance() const { return m_advance; }
    // Lines the text takes at the row's width: one or two.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    int lineCountFor(int width) const;

    model::ChecklistItem m_item;
    TodoCardMetrics m_metrics;
    qreal m_advance = 0;
    qreal m_symbolScale = 1;
    bool m_keyboardFocus = false;
    QVariantAnimation *m_symbolAnimation = nullptr;
};

} // namespace quillo::browse
