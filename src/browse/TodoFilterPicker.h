#pragma once

#include "browse/TodoFilter.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

namespace quillo::browse {

// The "Show" picker: its title, then one segment per filter, the chosen one on a raised thumb that
// slides to a new choice along a spring. Tab reaches each segment; Left and Right move
// the choice.
class TodoFilterPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumPickerWidth = 420;

    explicit TodoFilterPicker(QWidget *parent = nullptr);
    ~TodoFilterPicker() override;

    TodoFilter filter() const { return m_filter; }
    void setFilter(TodoFilter filter);

    QAbstractButton *segment(TodoFilter filter) const;
    QList<QAbstractButton *> segments() const { return m_segments; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void filterChanged(quillo::browse::TodoFilter filter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF trackRect() const;
    QRectF segmentRect(int index) const;
    void choose(int index, bool moveFocus);

    QList<QAbstractButton *> m_segments;
    TodoFilter m_filter = TodoFilter::active;
    qreal m_thumbPosition = 0; // in segments, animated
    QVariantAnimation *m_animation = nullptr;
};

} // namespace quillo::browse
