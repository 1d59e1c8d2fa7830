#pragma once

#include "browse/TodoCardMetrics.h"
#include "browse/TodoLists.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLineEdit;
class QMenu;

namespace quillo::model {
class Note;
} // namespace quillo::model

namespace quillo::browse {

class SpringLayoutTransition;
class TodoItemRow;

// One to-do list on a card: a header with its progress ring and title that opens the
// note, the first six items (open ones first, then done ones), "Show all N items" when
// there are more, and a field that adds an item on Return and keeps the focus for the
// next one. The card is filled with the note's page color (the grouped background for
// paper) and draws its text light on dark fills whatever the appearance.
class TodoListCard : public QWidget
{
    Q_OBJECT

public:
    explicit TodoListCard(QWidget *parent = nullptr);
    ~TodoListCard() override;

    // Shows a list. A change of the same note's items moves the rows along a spring when
    // `animated`; another note's list replaces everything at once.
    void setList(const TodoList &list, bool animated = false);
    const TodoList &list() const { return m_list; }
    // Whether the card shows exactly this list: its note with these items, and the
    // note's current title and page color.
    bool shows(const TodoList &list) const;
    model::Note *note() const { return m_note; }

    // Adds an item; false when it could not be written, and the field then keeps the text.
    // A handler rather than a signal: the card needs its answer.
    using AddHandler = std::function<bool(model::Note *, const QString &text)>;
    void setAddHandler(AddHandler add) { m_add = std::move(add); }

    // The add field's text, kept by the grid while the card is not on screen.
    QString draft() const;
    void setDraft(const QString &draft);

    QAbstractButton *headerButton() const { return m_header; }
    // The rows shown, top to bottom.
    QList<TodoItemRow *> rows() const;
    QAbstractButton *showAllButton() const { return m_showAll; }
    QLineEdit *addField() const { return m_field; }
    // The widgets Tab visits, in order.
    QList<QWidget *> focusChain() const;
    // The card's context menu: Open, Background, Delete.
    QMenu *createContextMenu(QWidget *parent);
    // The color the card is filled with.
    QColor fillColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void openRequested(model::Note *note);
    void toggleRequested(model::Note *note, int location);
    void deleteRequested(model::Note *note);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AddHandler m_add;
    void addDraft();
    void layoutChildren(bool animated);
    void refreshAppearance();
    bool appearsDark() const;
    QList<qreal> rowAdvances() const;

    TodoCardMetrics m_metrics;
    TodoList m_list;
    QPointer<model::Note> m_note;
    QString m_title;
    QString m_backgroundRawValue;
    QAbstractButton *m_header = nullptr;
    QList<TodoItemRow *> m_rows; // shown rows first, in order
    int m_shownRows = 0;
    QList<TodoItemRow *> m_appearing; // rows given a new item by the current setList
    QAbstractButton *m_showAll = nullptr;
    QWidget *m_fieldFrame = nullptr;
    QLineEdit *m_field = nullptr;
    SpringLayoutTransition *m_transition = nullptr;
    std::optional<bool> m_paletteOverride;
    bool m_refreshingAppearance = false;
};

} // namespace quillo::browse
