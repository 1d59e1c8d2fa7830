#pragma once

#include "input/KeyboardLanguage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace quillo::keyboard {

// Types the current language into every line edit of the application (a note's title, the
// search field, the "Add a to-do" field, a rename), exactly as the note's text view types:
// physical keys are translated by their position, Alt types English, and everything the
// translation leaves alone (shortcuts, Ctrl+1 … Ctrl+5, arrows, Return, Backspace) reaches
// the field and the menus as before. While a script language is current a field with the
// keyboard has its input method off, so that keys reach the translation first. Password
// fields are left to the keyboard as it is. One for the application, made with its window.
class ScriptFieldTyping : public QObject
{
    Q_OBJECT

public:
    explicit ScriptFieldTyping(std::function<input::KeyboardLanguage()> currentLanguage, QObject *parent = nullptr);
    ~ScriptFieldTyping() override;

    // Tells it the language changed, so that the field with the keyboard follows.
    void languageChanged();

    // The line edit this types into for `object`, or null.
    static QLineEdit *typedField(QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    bool translates(QKeyEvent *key, QString *text) const;
    void followLanguage(QLineEdit *field) const;

    std::function<input::KeyboardLanguage()> m_currentLanguage;
    QPointer<QLineEdit> m_watched; // the field with the keyboard, if it is one this types into
};

} // namespace quillo::keyboard
