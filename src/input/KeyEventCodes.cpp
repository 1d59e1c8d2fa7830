#include "input/KeyEventCodes.h"

#include "input/PhysicalKeys.h"

#include <QKeyEvent>

namespace quillo::input {

quint32 keyPositionCode(const QKeyEvent &event)
{
    return currentKeyPlatform() == KeyPlatform::mac ? event.nativeVirtualKey() : event.nativeScanCode();
}

QString charactersIgnoringModifiers(const QKeyEvent &event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key > 0 && key < 0x10000)
        return QString(QChar(char16_t(key))).toLower();
    return {};
}

} // namespace quillo::input
