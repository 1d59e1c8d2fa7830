#pragma once

#include <QObject>
#include <QRectF>

class QTextEdit;

namespace quillo::editor {

// The requests QTextEdit's private text control makes about the caret, taken over for a
// view whose layout keeps some paragraphs' lines outside their own QTextLayout.
//
// The control asks its QTextEdit to scroll a caret rectangle into view through a private
// slot, `_q_ensureVisible(QRectF)`, with a rectangle taken from the paragraph's own layout.
// This disconnects that slot and emits `visibilityRequested` instead; `passOn` hands a
// request to the private slot unchanged. Qt names neither in its API: a Qt release that
// renames them leaves `isTakenOver()` false (and a warning), which the tests check.
class TextControlRequests : public QObject
{
    Q_OBJECT

public:
    explicit TextControlRequests(QTextEdit *edit);

    bool isTakenOver() const { return m_takenOver; }
    // Scrolls as QTextEdit itself would have; false when it could not be asked.
    bool passOn(const QRectF &controlRect);

Q_SIGNALS:
    // The control asked to scroll `controlRect` (from the paragraph's own layout) into view.
    void visibilityRequested(const QRectF &controlRect);
    // The control repaints part of the document (the caret's blink or move, a selection).
    void updateRequested(const QRectF &documentRect);

private:
    QTextEdit *m_edit = nullptr;
    bool m_takenOver = false;
};

} // namespace quillo::editor
