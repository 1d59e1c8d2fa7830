#pragma once

#include "keyboard/TextInputTarget.h"

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace quillo::keyboard {

// A line edit as something the on-screen keyboard types into: keys insert over the
// selection as typed text does, backspace deletes backward, and return acts as the Return
// key does there (adds a to-do, ends a rename). One per line edit, owned by it.
class LineEditInput : public QObject, public TextInputTarget
{
    Q_OBJECT

public:
    // The line edit's own, made on first use.
    static LineEditInput *of(QLineEdit *edit);

    QWidget *inputWidget() override;
    void insertTypedText(const QString &text) override;
    void deleteBackward() override;
    void insertNewline() override;

private:
    explicit LineEditInput(QLineEdit *edit);

    QPointer<QLineEdit> m_edit;
};

} // namespace quillo::keyboard
