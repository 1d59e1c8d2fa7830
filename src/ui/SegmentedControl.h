#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace quillo::ui {

// A grey track with a raised thumb under the checked segment.
class SegmentedControl : public QWidget
{
public:
    SegmentedControl(const QString &name, QWidget *parent);

    QAbstractButton *addSegment(const QString &symbol, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kInset = 2;
    QHBoxLayout *m_layout = nullptr;
    QList<QAbstractButton *> m_segments;
};

} // namespace quillo::ui
