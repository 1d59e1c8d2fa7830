#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace quillo::ui {

// A non-modal bar that tells the user about a problem or an offer (a note that cannot be
// saved, a store that was set aside, notes waiting to be restored) without stopping them.
// It holds one message at a time with optional action buttons; its text can be selected,
// so a path in it can be copied.
class NoticeBar : public QFrame
{
    Q_OBJECT

public:
    explicit NoticeBar(QWidget *parent = nullptr);

    // Shows the message with the given actions (label and what it does). An action's
    // button hides the bar after running, unless it returns false.
    struct Action
    {
        QString label;
        std::function<bool()> run;
    };
    void showMessage(const QString &message, const QList<Action> &actions = {}, bool dismissible = true);
    void dismiss();

    QString message() const;
    QList<QPushButton *> actionButtons() const { return m_buttons; }
    QPushButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QList<QPushButton *> m_buttons;
    QPushButton *m_dismiss = nullptr;
};

} // namespace quillo::ui
