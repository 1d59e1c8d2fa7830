#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;

namespace quillo::model {
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::app {

class ContentView;

// The application's one window: the "Keyboard" menu, the root view, and the
// appearance taken from the preferences.
class QuilloApp : public QMainWindow
{
    Q_OBJECT

public:
    // Sizes of the root view; the window adds its menu bar to them.
    static constexpr QSize minimumContentSize{640, 500};
    static constexpr QSize defaultContentSize{1040, 760};

    QuilloApp(model::NoteStore &store, model::Preferences &preferences, QWidget *parent = nullptr);
    ~QuilloApp() override;

    ContentView *contentView() const { return m_content; }
    QMenu *keyboardMenu() const { return m_keyboardMenu; }
    // Overrides the stored appearance for this run only (the command line's --appearance).
    void setAppearanceOverride(std::optional<bool> dark);
    void applyAppearance();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Sizes the window so that the root view gets `size`.
    void resizeContent(QSize size);
    void buildKeyboardMenu();
    void updateKeyboardMenu();

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    ContentView *m_content = nullptr;
    QMenu *m_keyboardMenu = nullptr;
    QList<QAction *> m_languageActions;
    QAction *m_onScreenKeyboardAction = nullptr;
    std::optional<bool> m_appearanceOverride;
    bool m_applyingAppearance = false;
};

} // namespace quillo::app
