/*
 * Finds the text control among the edit's children, diverts its scroll requests to a signal and
 * relays its repaint requests.
 */
#include "editor/TextControlRequests.h"

#include <QTextEdit>

#include <algorithm>

namespace quillo::editor {

TextControlRequests::TextControlRequests(QTextEdit *edit) : QObject(edit), m_edit(edit)
{
    const QObjectList children = edit->children();
    const auto control = std::find_if(children.begin(), children.end(),
                                      [](QObject *child) { return child->inherits("QWidgetTextControl"); });
    if (control != children.end()) {
        m_takenOver = QObject::disconnect(*control, SIGNAL(visibilityRequest(QRectF)), edit,
                                          SLOT(_q_ensureVisible(QRectF)));
        // Relayed only after a successful disconnect; otherwise the edit would still scroll by
        // itself and a listener could handle the same request twice.
        if (m_takenOver)
            connect(*control, SIGNAL(visibilityRequest(QRectF)), this, SIGNAL(visibilityRequested(QRectF)));
        // Nothing is disconnected for this signal, so the edit keeps its own repainting.
        connect(*control, SIGNAL(updateRequest(QRectF)), this, SIGNAL(updateRequested(QRectF)));
    }
    if (!m_takenOver)
        qWarning("Quillo: the text control's scroll requests could not be taken over; "
                 "the caret in very long paragraphs may not be kept in view");
}

bool TextControlRequests::passOn(const QRectF &controlRect)
{
    // The direct call scrolls before passOn returns; false means the slot could not be invoked.
    return QMetaObject::invokeMethod(m_edit, "_q_ensureVisible", Qt::DirectConnection,
                                     Q_ARG(QRectF, controlRect));
}

} // namespace quillo::editor
