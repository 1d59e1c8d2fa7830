/*
 * Changes how marked widgets appear to assistive technology. The public functions store a mark as
 * a dynamic property on the widget and make sure one factory is registered with QAccessible. When
 * Qt later asks for the widget's interface, the factory reads the marks and picks the matching
 * QAccessibleWidget subclass. The properties are the only link between the two halves, so a mark
 * has to be set before Qt creates the interface.
 */
#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <mutex>

namespace quillo::ui {

namespace {

constexpr char kHiddenProperty[] = "quilloAccessibilityHidden";
constexpr char kHeadingProperty[] = "quilloAccessibleHeading";
constexpr char kActionsProperty[] = "quilloAccessibleActions";

class HiddenAccessible : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        // Starts from the real state so that the other flags stay as the widget has them.
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        hidden.focusable = false;
        return hidden;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

// A widget's own QActions offered as accessibility actions. A button keeps its role
// and its press action.
class ActionsAccessible : public QAccessibleWidget
{
public:
    explicit ActionsAccessible(QWidget *widget)
        : QAccessibleWidget(widget, qobject_cast<QAbstractButton *>(widget) ? QAccessible::Button
                                                                            : QAccessible::Client)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // The press action is added by hand because this class derives from the plain widget
        // interface, not from Qt's button one.
        if (qobject_cast<QAbstractButton *>(widget()))
            names.append(pressAction());
        names.append(QAccessibleWidget::actionNames());
        for (QAction *action : widget()->actions()) {
            if (action->isEnabled())
                names.append(action->text());
        }
        return names;
    }

    void doAction(const QString &name) override
    {
        // Handled first, so a QAction whose text equals the press name is listed but cannot be
        // triggered from here.
        if (name == pressAction()) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget()); button && button->isEnabled())
                button->click();
            return;
        }
        // Actions are matched by their text: if two enabled ones share it, the first in the
        // widget's list is triggered.
        for (QAction *action : widget()->actions()) {
            if (action->isEnabled() && action->text() == name) {
                action->trigger();
                return;
            }
        }
        QAccessibleWidget::doAction(name);
    }
};

// A text widget announced as a heading; its name is its text.
class HeadingAccessible : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the widget wins over the label's text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// The order of the checks decides when a widget has several marks: hidden beats heading, and
// heading beats actions. Returning null leaves the object to Qt's other factories.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->property(kHiddenProperty).toBool())
        return new HiddenAccessible(widget);
    if (widget->property(kHeadingProperty).toBool())
        return new HeadingAccessible(widget);
    if (widget->property(kActionsProperty).toBool())
        return new ActionsAccessible(widget);
    return nullptr;
}

void installFactory()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

} // namespace

void hideFromAccessibility(QWidget *widget)
{
    installFactory();
    widget->setProperty(kHiddenProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
}

bool isHiddenFromAccessibility(const QWidget *widget)
{
    // Looks at the widget's own mark only, so a child of a hidden widget gives false, as does
    // null.
    return widget && widget->property(kHiddenProperty).toBool();
}

void markAsHeading(QWidget *widget)
{
    installFactory();
    widget->setProperty(kHeadingProperty, true);
}

void exposeActionsToAccessibility(QWidget *widget)
{
    installFactory();
    widget->setProperty(kActionsProperty, true);
}

} // namespace quillo::ui
