#pragma once

#include "input/KeyTranslation.h"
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
// translation leaves alone (shortcuts, arrows, Return, Backspace) reaches the field and the
// menus as before, and Ctrl+1 … Ctrl+5 switch the language from any field. While a script language is current
// a field with the keyboard has its input method off, so that keys reach the translation first. Password
// fields are left to the keyboard as it is. One for the application, made with its window.
class ScriptFieldTyping : public QObject
{
    Q_OBJECT

public:
    // `currentLanguage` tells which language the fields type.
    explicit ScriptFieldTyping(std::function<input::KeyboardLanguage()> currentLanguage,
                               QObject *parent = nullptr);
    ~ScriptFieldTyping() override;

    // Tells it the language changed, so that the field with the keyboard follows.
    void languageChanged();

    // The line edit this types into for `object`, or null.
    static QLineEdit *typedField(QObject *object);

Q_SIGNALS:
    // Ctrl+1 … Ctrl+5 was typed in a field, also in a dialog, where the Keyboard menu's
    // shortcuts do not reach. While nothing is connected the keys go on to the field.
    void languageRequested(input::KeyboardLanguage language);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    input::KeyDecision decide(QKeyEvent *key) const;
    void followLanguage(QLineEdit *field) const;

    std::function<input::KeyboardLanguage()> m_currentLanguage;
    // While a completer's list is open it has the keyboard and hands keys to the field
    // past its filters, so the list is watched too.
    QPointer<QWidget> m_watchedPopup;
    QPointer<QLineEdit> m_watched; // the field with the keyboard, if it is one this types into
};

} // namespace quillo::keyboard
