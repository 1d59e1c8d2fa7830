#pragma once

#include "ui/StateButton.h"

#include <QString>

namespace quillo::ui {

// A grey rounded button in the accent color, with a symbol, a label or both.
class BorderedButton : public StateButton
{
public:
    BorderedButton(const QString &symbol, const QString &label, QWidget *parent);

    // Icon-only buttons still carry their label as the accessible name.
    void setIconOnly(bool iconOnly);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override;

private:
    static constexpr int kSymbolSize = 15;
    static constexpr int kGap = 6;
    QString m_symbol;
    QString m_label;
    bool m_iconOnly = false;
};

} // namespace quillo::ui
