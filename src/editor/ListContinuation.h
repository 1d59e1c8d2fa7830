#pragma once

#include <QObject>
#include <QPointer>

namespace quillo::editor {

class NoteTextView;

// Continues bulleted and checklist lines on Return in a note text view: a list line
// with text in it gets a new line with the same prefix (a new checklist item always
// open, in plain typing attributes); an empty list line loses its prefix instead.
// Return with a modifier, or with a selection, is left to the view.
class ListContinuation : public QObject
{
    Q_OBJECT

public:
    explicit ListContinuation(NoteTextView *view);
    ~ListContinuation() override;

    // Return with a caret inside a bulleted or checklist line; true when handled.
    bool handleReturn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<NoteTextView> m_view;
};

} // namespace quillo::editor
