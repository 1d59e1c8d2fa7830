#include "keyboard/ScriptFieldTyping.h"

#include "input/KeyEventCodes.h"
#include "input/KeyTranslation.h"
#include "input/PhysicalKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace quillo::keyboard {

ScriptFieldTyping::ScriptFieldTyping(std::function<input::KeyboardLanguage()> currentLanguage, QObject *parent)
    : QObject(parent), m_currentLanguage(std::move(currentLanguage))
{
    // Keys go to the widget with the keyboard, so only that field is watched: a filter on the
    // whole application would see every event of every object.
    connect(qApp, &QApplication::focusChanged, this, &ScriptFieldTyping::focusChanged);
    focusChanged(nullptr, QApplication::focusWidget());
}

ScriptFieldTyping::~ScriptFieldTyping()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void ScriptFieldTyping::focusChanged(QWidget *, QWidget *now)
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = typedField(now);
    if (m_watched) {
        m_watched->installEventFilter(this);
        followLanguage(m_watched);
    }
}

QLineEdit *ScriptFieldTyping::typedField(QObject *object)
{
    auto *field = qobject_cast<QLineEdit *>(object);
    if (!field || field->isReadOnly() || field->echoMode() != QLineEdit::Normal)
        return nullptr;
    return field;
}

void ScriptFieldTyping::languageChanged()
{
    if (QLineEdit *field = typedField(QApplication::focusWidget()))
        followLanguage(field);
}

void ScriptFieldTyping::followLanguage(QLineEdit *field) const
{
    const bool script = m_currentLanguage() != input::KeyboardLanguage::english;
    if (field->testAttribute(Qt::WA_InputMethodEnabled) == !script)
        return;
    field->setAttribute(Qt::WA_InputMethodEnabled, !script);
    // The input method looks again at the field it serves.
    if (field->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool ScriptFieldTyping::translates(QKeyEvent *key, QString *text) const
{
    const input::KeyDecision decision =
        input::decideKey(input::keyPositionCode(*key), input::currentKeyPlatform(), key->modifiers(),
                         input::charactersIgnoringModifiers(*key), m_currentLanguage());
    // Format shortcuts and language requests are the note's and the menus' to take.
    if (decision.action != input::KeyDecision::Action::insertText)
        return false;
    *text = decision.text;
    return true;
}

bool ScriptFieldTyping::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A key this types is claimed before any shortcut sees it (Alt with a letter types
        // English and must not reach a menu).
        if (typedField(watched)) {
            QString text;
            if (translates(static_cast<QKeyEvent *>(event), &text)) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        if (QLineEdit *field = typedField(watched)) {
            QString text;
            if (translates(static_cast<QKeyEvent *>(event), &text)) {
                field->insert(text);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillo::keyboard
