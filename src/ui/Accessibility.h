#pragma once

class QWidget;

namespace quillo::ui {

// Accessibility adjustments that Qt's standard interfaces do not offer. Each is set on
// a widget before it is first shown (Qt caches a widget's accessible interface).

// Keeps a purely decorative widget, and everything inside it, away from assistive
// technology: its interface reports itself invisible and without children.
void hideFromAccessibility(QWidget *widget);
bool isHiddenFromAccessibility(const QWidget *widget);

// Announces a text widget as a heading.
void markAsHeading(QWidget *widget);

// Offers the widget's own QActions (QWidget::addAction) as named accessibility actions,
// next to the standard ones of its role; performing one triggers the QAction.
void exposeActionsToAccessibility(QWidget *widget);

} // namespace quillo::ui
