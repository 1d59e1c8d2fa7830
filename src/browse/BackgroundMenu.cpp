/*
 * Fills a menu with a checkable entry per page color and keeps the check marks in step with the
 * note. Choosing an entry writes to the note, and the marks are then read back from it, as they
 * are before each showing. Once the note is deleted, entries change nothing and none is checked.
 */
#include "browse/BackgroundMenu.h"

#include "model/Note.h"
#include "ui/Icons.h"

#include <QActionGroup>

namespace quillo::browse {

BackgroundMenu::BackgroundMenu(model::Note *note, QWidget *parent) : QMenu(parent), m_note(note)
{
    setTitle(QStringLiteral("Background"));
    setIcon(ui::Icons::icon(QStringLiteral("paintpalette"), palette().color(QPalette::Text)));
    addSection(QStringLiteral("Background"));
    auto *group = new QActionGroup(this);
    // Exclusive but possibly with nothing checked, for a custom color.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const model::NoteBackground &background : model::NoteBackground::allCases()) {
        QAction *action = addAction(background.displayName());
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, background] {
            if (m_note)
                m_note->setBackground(background);
            // The optional exclusion lets a click on the checked entry uncheck it; this restores
            // its mark.
            refreshChecks();
        });
        m_choices.append(action);
    }
    refreshChecks();
    connect(this, &QMenu::aboutToShow, this, &BackgroundMenu::refreshChecks);
}

void BackgroundMenu::refreshChecks()
{
    const QList<model::NoteBackground> cases = model::NoteBackground::allCases();
    const bool hasNote = !m_note.isNull();
    const model::NoteBackground current = hasNote ? m_note->background() : model::NoteBackground();
    // Entries and cases are matched by position, so both loops rely on the same order.
    for (qsizetype i = 0; i < m_choices.size() && i < cases.size(); ++i)
        m_choices[i]->setChecked(hasNote && current == cases[i]);
}

} // namespace quillo::browse
