#pragma once

#include <QWidget>

namespace quillo::ui {

// A hairline across a panel or between a field and a list, hidden from assistive
// technology.
class Divider : public QWidget
{
public:
    enum class Tone {
        // The secondary text color, faded: between the sections of a panel.
        panel,
        // The appearance's separator: white or black at a low alpha.
        separator,
    };

    explicit Divider(QWidget *parent, Tone tone = Tone::panel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
};

} // namespace quillo::ui
