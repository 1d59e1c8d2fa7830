#include "keyboard/ScriptFieldTyping.h"

#include "input/KeyEventCodes.h"
#include "input/PhysicalKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>

namespace quillo::keyboard {

ScriptFieldTyping::ScriptFieldTyping(std::function<input::KeyboardLanguage()> currentLanguage,
                                     QObject *parent)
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
    if (m_watchedPopup)
        m_watchedPopup->removeEventFilter(this);
}

void ScriptFieldTyping::focusChanged(QWidget *, QWidget *now)
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    if (m_watchedPopup)
        m_watchedPopup->removeEventFilter(this);
    m_watchedPopup = nullptr;
    m_watched = typedField(now);
    if (!m_watched)
        return;
    m_watched->installEventFilter(this);
    if (QCompleter *completer = m_watched->completer(); completer && completer->popup()) {
        m_watchedPopup = completer->popup();
        m_watchedPopup->installEventFilter(this);
    }
    followLanguage(m_watched);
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

input::KeyDecision ScriptFieldTyping::decide(QKeyEvent *key) const
{
    return input::decideKey(input::keyPositionCode(*key), input::currentKeyPlatform(), key->modifiers(),
                            input::charactersIgnoringModifiers(*key), m_currentLanguage());
}

bool ScriptFieldTyping::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The field the keys are for: the watched one, also while its completer's list is open.
    QLineEdit *field = watched == m_watchedPopup ? typedField(m_watched) : typedField(watched);
    if (!field)
        return QObject::eventFilter(watched, event);
    const input::KeyDecision decision = decide(static_cast<QKeyEvent *>(event));
    // Format shortcuts are the note's; everything else the translation leaves alone goes on.
    const bool takes = decision.action == input::KeyDecision::Action::insertText ||
                       (decision.action == input::KeyDecision::Action::requestLanguage &&
                        isSignalConnected(QMetaMethod::fromSignal(&ScriptFieldTyping::languageRequested)));
    if (!takes)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed before any shortcut sees it: Alt with a letter types English and must not
        // reach a menu, and Ctrl+1 … Ctrl+5 switch the language here as in the note.
        event->accept();
        return true;
    }
    if (decision.action == input::KeyDecision::Action::insertText)
        field->insert(decision.text);
    else
        Q_EMIT languageRequested(decision.language);
    return true;
}

} // namespace quillo::keyboard
