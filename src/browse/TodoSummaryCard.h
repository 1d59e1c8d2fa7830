#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quillo::ui {
class ProgressRing;
} // namespace quillo::ui

namespace quillo::browse {

// The summary's texts: "All Done" or "3 to do"; "2 done · 1 list"; "40%".
QString todoSummaryTitle(int done, int total);
QString todoSummarySubtitle(int done, int listCount);
QString todoSummaryPercentText(int done, int total);

// Overall progress over every list: a ring with the percentage, what is left to do, what
// is done over how many lists, and the "New List" button.
class TodoSummaryCard : public QWidget
{
    Q_OBJECT

public:
    explicit TodoSummaryCard(QWidget *parent = nullptr);
    ~TodoSummaryCard() override;

    void setCounts(int done, int total, int listCount);

    QString title() const;
    QString subtitle() const;
    QString percentText() const;
    ui::ProgressRing *ring() const { return m_ring; }
    QAbstractButton *newListButton() const { return m_newList; }

Q_SIGNALS:
    // The "New To-Do List" action.
    void createRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshColors();

    ui::ProgressRing *m_ring = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QAbstractButton *m_newList = nullptr;
};

} // namespace quillo::browse
