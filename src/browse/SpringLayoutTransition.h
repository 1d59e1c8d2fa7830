#pragma once

#include "ui/Spring.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QVariantAnimation;
class QWidget;

namespace quillo::browse {

// Moves widgets to new places along a spring. A batch of placements starts with `begin`
// and runs with `commit`: animated, every widget moves from where it is shown now (also
// mid-way through an earlier move) to its new place; otherwise all jump there at once.
class SpringLayoutTransition : public QObject
{
    Q_OBJECT

public:
    SpringLayoutTransition(ui::Spring spring, QObject *parent = nullptr);
    ~SpringLayoutTransition() override;

    void begin(bool animated);
    // Where `widget` goes. A widget placed for the first time (`appearing`) goes there
    // at once, even in an animated batch.
    void place(QWidget *widget, const QRect &target, bool appearing = false);
    void commit();
    // Puts every widget at its destination and stops.
    void finish();

    bool isRunning() const;
    // Where `widget` is going, or its geometry when it is not moving.
    QRect destination(const QWidget *widget) const;

private:
    struct Move
    {
        QPointer<QWidget> widget;
        QRect from;
        QRect to;
    };
    void step(qreal progress);

    QVariantAnimation *m_animation = nullptr;
    QList<Move> m_moves;
    QList<Move> m_pending;
    bool m_animated = false;
};

} // namespace quillo::browse
