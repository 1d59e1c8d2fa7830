#pragma once

#include <QString>
#include <QToolButton>

namespace quillo::browse {

// A round menu button of the screens' headers: a symbol in the accent color on a grey
// circle, with a focus ring when the keyboard brought the focus (Home's appearance button,
// the gallery's Sort button). Its menu opens on a press.
class CircleSymbolButton : public QToolButton
{
    Q_OBJECT

public:
    // `symbolSide` is the side of the drawn symbol in device-independent pixels.
    CircleSymbolButton(int diameter, qreal symbolSide, const QString &symbol, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    qreal m_symbolSide;
    QString m_symbol;
    bool m_keyboardFocus = false;
};

} // namespace quillo::browse
