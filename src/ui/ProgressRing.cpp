#include "ui/ProgressRing.h"

#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Spring.h"
#include "ui/StripedProgressBar.h"
#include "ui/Theme.h"

#include <QConicalGradient>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace quillo::ui {

ProgressRing::ProgressRing(QWidget *parent) : QWidget(parent)
{
    hideFromAccessibility(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(springEasing(selectionSpring));
    m_animation->setDuration(springDurationMs(selectionSpring));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_displayed = value.toDouble();
        update();
    });
}

ProgressRing::~ProgressRing() = default;

void ProgressRing::setProgress(double progress)
{
    m_progress = progress;
    const double target = clampedProgress(progress);
    m_animation->stop();
    if (!isVisible() || target == m_displayed) {
        m_displayed = target;
        update();
        return;
    }
    m_animation->setStartValue(m_displayed);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ProgressRing::setLineWidth(qreal width)
{
    m_lineWidth = qMax<qreal>(0, width);
    update();
}

void ProgressRing::setLabelWidget(QWidget *label)
{
    if (m_label == label)
        return;
    delete m_label;
    m_label = label;
    if (m_label) {
        m_label->setParent(this);
        hideFromAccessibility(m_label);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->show();
        placeLabel();
    }
}

void ProgressRing::setLabelText(const QString &text)
{
    auto *label = qobject_cast<QLabel *>(m_label.data());
    if (!label) {
        label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        setLabelWidget(label);
    }
    label->setText(text);
    placeLabel();
}

void ProgressRing::placeLabel()
{
    if (!m_label)
        return;
    const QSize hint = m_label->sizeHint().boundedTo(size());
    m_label->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void ProgressRing::resizeEvent(QResizeEvent *)
{
    placeLabel();
}

bool ProgressRing::event(QEvent *event)
{
    // A label whose size hint changes (new text: "0%" becomes "50%") asks its parent to lay
    // it out again while the ring is visible, and nothing asks while it is hidden; placing
    // it then and whenever the ring is shown keeps it centred and as large as its text.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        placeLabel();
    return QWidget::event(event);
}

QSize ProgressRing::sizeHint() const
{
    return QSize(38, 38);
}

void ProgressRing::paint(QPainter &painter, const QRectF &bounds, qreal lineWidth, double progress, bool dark)
{
    const qreal side = qMin(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    // The stroke is centred on the circle, so inset it by half the line width to keep
    // the ring inside the bounds.
    const qreal inset = lineWidth / 2;
    const QRectF circle(bounds.center().x() - side / 2 + inset, bounds.center().y() - side / 2 + inset,
                        side - lineWidth, side - lineWidth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen track(model::Palette::cardBackground().resolved(dark), lineWidth, Qt::SolidLine, Qt::FlatCap,
               Qt::MiterJoin);
    track.setMiterLimit(10);
    painter.setPen(track);
    painter.drawEllipse(circle);

    const double p = clampedProgress(progress);
    if (p > 0) {
        // Qt's conical gradient runs counter-clockwise from its angle; the colors go
        // clockwise from the top, so they are listed in reverse from 90°.
        QConicalGradient gradient(circle.center(), 90);
        gradient.setColorAt(0, model::Palette::skyBlue());
        gradient.setColorAt(1.0 / 3, model::Palette::coral());
        gradient.setColorAt(2.0 / 3, model::Palette::royalBlue());
        gradient.setColorAt(1, model::Palette::skyBlue());
        QPen arc(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        arc.setMiterLimit(10);
        painter.setPen(arc);
        // Angles in sixteenths of a degree; negative spans run clockwise.
        painter.drawArc(circle, 90 * 16, -qRound(p * 360 * 16));
    }
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_lineWidth, m_displayed, Theme::isDark(this));
}

} // namespace quillo::ui
