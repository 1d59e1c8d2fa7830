#pragma once

#include <QMenu>
#include <QPointer>

namespace quillo::model {
class Note;
}

namespace quillo::browse {

// The "Background" submenu of a note: one checkable entry per named page color, the
// note's own color checked (none for a custom color, which is no entry). Choosing an
// entry stores it into the note at once; nothing else of the note changes.
class BackgroundMenu : public QMenu
{
    Q_OBJECT

public:
    explicit BackgroundMenu(model::Note *note, QWidget *parent = nullptr);

    // The seven entries, in menu order.
    QList<QAction *> choices() const { return m_choices; }

private:
    void refreshChecks();

    QPointer<model::Note> m_note;
    QList<QAction *> m_choices;
};

} // namespace quillo::browse
