#pragma once

#include <QWidget>

class QLineEdit;

namespace quillo::editor {

// The rounded border around a borderless search line edit, with a focus ring while
// the edit has focus.
class SearchFieldFrame : public QWidget
{
public:
    // Room around the field for its focus ring.
    static constexpr int focusRingWidth = 3;

    SearchFieldFrame(QLineEdit *edit, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit;
};

} // namespace quillo::editor
