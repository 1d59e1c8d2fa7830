#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

namespace quillo::editor {

// The editor's toolbar row. Where it is too narrow for the buttons' labels next to the
// title field at its least width (the window at its narrowest), the buttons show their
// symbols alone, their names in tooltips and for assistive technology, so that the title
// field never runs under them.
class EditorToolbar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override;

private:
    // The width of `button` with its label beside its symbol, measured on a hidden twin so
    // that the shown buttons are not laid out again for it.
    int labelledWidth(const QToolButton *button);
    void fitLabels();

    QToolButton *m_twin = nullptr;
    QMenu *m_twinMenu = nullptr;
};

} // namespace quillo::editor
