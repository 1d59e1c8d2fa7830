/*
 * Shows one message at a time over a tinted rounded band. showMessage swaps the text and the
 * action buttons, shows the bar and raises an accessibility alert. Dismissing only hides the bar,
 * so message() still returns the last text until the next one replaces it.
 */
#include "ui/NoticeBar.h"

#include "model/Palette.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quillo::ui {

NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBar"));
    setAccessibleName(QStringLiteral("Notice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 12, 18, 12);
    layout->setSpacing(10);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    // Plain text keeps a "<" in a message or path from being read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setFont(Theme::font(TextStyle::body));
    layout->addWidget(m_label, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(6);
    layout->addLayout(m_actions);
    m_dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(m_dismiss, &QPushButton::clicked, this, &NoticeBar::dismiss);
    layout->addWidget(m_dismiss);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    hide();
}

void NoticeBar::showMessage(const QString &message, const QList<Action> &actions, bool dismissible)
{
    m_label->setText(message);
    setAccessibleDescription(message);
    // Deleting a button also takes it out of the m_actions layout, so only the list needs
    // clearing.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.label, this);
        button->setAccessibleName(action.label);
        connect(button, &QPushButton::clicked, this, [this, run = action.run] {
            // An action without a function just closes the bar: !run is tested first because
            // calling an empty std::function throws.
            if (!run || run())
                dismiss();
        });
        m_actions->addWidget(button);
        m_buttons.append(button);
    }
    m_dismiss->setVisible(dismissible);
    show();
    // The bar does not take the focus, so this alert is what announces it. It follows the new
    // description and show().
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void NoticeBar::dismiss()
{
    hide();
}

QString NoticeBar::message() const
{
    return m_label->text();
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    // A soft coral band with a hairline of the same color, in either appearance.
    const bool dark = Theme::isDark(this);
    const QColor tone = model::Palette::coral();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half units put the 1 wide outline on pixel centres at scale 1. The layout's left margin
    // of 22 leaves the text 13.5 inside the band.
    const QRectF area = QRectF(rect()).adjusted(8.5, 4.5, -8.5, -4.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 10, 10);
    QColor fill = tone;
    fill.setAlphaF(dark ? 0.22f : 0.16f);
    painter.fillPath(shape, fill);
    QColor line = tone;
    line.setAlphaF(0.55f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
}

} // namespace quillo::ui
