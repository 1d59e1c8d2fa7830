#pragma once

#include "model/Palette.h"
#include "ui/PressableButton.h"

#include <QString>

namespace quillo::browse {

// A large creation card: a gradient circle with a plus, "Create" and the title on the
// ink gradient, with the decoration symbol large and tilted at the bottom-trailing corner.
class CreateCard : public ui::PressableButton
{
    Q_OBJECT

public:
    static constexpr int minimumCardHeight = 176;

    CreateCard(const QString &title, const QString &decoration, const model::PaletteGradient &gradient,
               QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString decoration() const { return m_decoration; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    QString m_decoration;
    model::PaletteGradient m_gradient;
};

} // namespace quillo::browse
