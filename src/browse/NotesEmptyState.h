#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace quillo::browse {

// What the Notes gallery shows instead of the grid when it has nothing to show: with no
// notes at all, the logo, "No Notes" and how to make one; for a search without matches,
// the search text and a hint.
class NotesEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit NotesEmptyState(QWidget *parent = nullptr);

    // No notes at all.
    void showNoNotes();
    // Nothing matches `searchText`.
    void showNoResults(const QString &searchText);

    bool showsSearchResults() const { return m_searching; }
    QString title() const;
    QString description() const;
    // The logo, shown only while there are no notes.
    QWidget *logoView() const { return m_logo; }
    QWidget *searchSymbolView() const { return m_searchSymbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_logoShadow;
    QWidget *m_logo = nullptr;
    QWidget *m_searchSymbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    bool m_searching = false;
};

} // namespace quillo::browse
