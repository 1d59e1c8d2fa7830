#pragma once

#include "browse/NewNoteKind.h"
#include "ui/PressableButton.h"

#include <QColor>

namespace quillo::browse {

// How a kind of note is shown on a tile: a symbol, or for the script kinds a letter,
// in the kind's color.
struct KindBadge
{
    QString symbolName; // empty when a letter is shown
    QString letter;
    QColor color;
};
KindBadge kindBadge(NewNoteKind kind, bool dark);

// A tile that creates a note of one kind: its icon on a tinted square and its title.
class ActionTile : public ui::PressableButton
{
    Q_OBJECT

public:
    static constexpr int tileHeight = 128;

    explicit ActionTile(NewNoteKind kind, bool fillsWidth = true, QWidget *parent = nullptr);

    NewNoteKind kind() const { return m_kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    NewNoteKind m_kind;
    bool m_fillsWidth;
};

} // namespace quillo::browse
