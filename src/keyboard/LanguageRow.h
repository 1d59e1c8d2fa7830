#pragma once

#include "input/KeyboardLanguage.h"
#include "ui/GlassButton.h"

namespace quillo::keyboard {

// One language of the floating language button's list: its own name, its English name
// and, when current, a check mark. Rows are checkable and exclusive among their siblings.
class LanguageRow : public ui::GlassButton
{
    Q_OBJECT

public:
    LanguageRow(input::KeyboardLanguage language, QWidget *parent);
    ~LanguageRow() override;

    input::KeyboardLanguage language() const { return m_language; }
    QSizeF naturalSize() const override;

protected:
    QColor tint() const override;
    void paintLabel(QPainter &painter, const QRectF &area, bool dark) override;

private:
    static QFont nativeFont();
    static QFont nameFont();
    static qreal checkSize();
    static qreal rowHeight();

    input::KeyboardLanguage m_language;
};

} // namespace quillo::keyboard
