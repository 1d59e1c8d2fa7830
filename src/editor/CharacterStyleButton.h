#pragma once

#include "ui/StateButton.h"

#include <QString>

namespace quillo::editor {

// A bold, italic, underline or strikethrough toggle: the symbol on a tinted rounded
// rectangle, accent when on, grey when off.
class CharacterStyleButton : public ui::StateButton
{
public:
    CharacterStyleButton(const QString &symbol, const QString &label, QWidget *parent);

    QSize sizeHint() const override { return {56, 40}; }
    QSize minimumSizeHint() const override { return {40, 40}; }

protected:
    void paintContent(QPainter &painter) override;

private:
    QString m_symbol;
};

} // namespace quillo::editor
