#include "app/ContentView.h"

#include "app/HomeView.h"
#include "app/QuilloTabBar.h"
#include "editor/NoteEditorView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillo::app {

ContentView::ContentView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_preferences(preferences)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigation = new QStackedWidget(this);
    layout->addWidget(m_navigation);

    m_root = new QWidget(m_navigation);
    auto *rootLayout = new QVBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QStackedWidget(m_root);
    rootLayout->addWidget(m_tabs);
    m_navigation->addWidget(m_root);

    m_home = new HomeView(m_store, m_preferences, m_tabs);
    m_home->onCreate = [this](NewNoteKind kind) { createNote(kind); };
    m_home->onOpen = [this](model::Note *note) { openNote(note); };
    m_tabs->addWidget(m_home);

    // The tab bar floats over the tab's screen at the bottom edge.
    m_tabBar = new QuilloTabBar(m_root);
    m_tabBar->onCreate = [this](NewNoteKind kind) { createNote(kind); };
    m_tabBar->onSelect = [this](AppTab tab) { setSelectedTab(tab); };
    m_tabBar->setTabs({AppTab::home});
    m_tabBar->setSelection(m_selectedTab);
    m_tabBar->raise();
    // The last row of the Home screen can scroll clear of the floating bar.
    m_home->setBottomInset(m_tabBar->sizeHint().height() + 4 + 16);
    m_root->installEventFilter(this);
    placeTabBar();
}

ContentView::~ContentView() = default;

void ContentView::setSelectedTab(AppTab tab)
{
    // Only the Home screen exists so far; the others come with their own screens.
    if (tab != AppTab::home)
        return;
    m_selectedTab = tab;
    m_tabs->setCurrentWidget(m_home);
    m_tabBar->setSelection(tab);
}

model::Note *ContentView::createNote(NewNoteKind kind)
{
    model::Note *note = app::createNote(kind, m_store, m_preferences);
    if (note)
        openNote(note);
    return note;
}

void ContentView::openNote(model::Note *note)
{
    if (!note)
        return;
    goBack();
    m_editor = new editor::NoteEditorView(note, &m_preferences, m_navigation);
    m_editor->setOnBack([this] { goBack(); });
    m_navigation->addWidget(m_editor);
    m_navigation->setCurrentWidget(m_editor);
}

void ContentView::goBack()
{
    if (!m_editor)
        return;
    m_navigation->setCurrentWidget(m_root);
    // Deleting the editor commits its title and saves its text.
    delete m_editor;
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        placeTabBar();
    return QWidget::eventFilter(watched, event);
}

void ContentView::placeTabBar()
{
    // At most 640 wide plus 16 on each side, 4 above the bottom edge, centred.
    const QSize area = m_root->size();
    const int width = std::min(area.width() - 2 * 16, QuilloTabBar::maximumBarWidth);
    const int height = m_tabBar->sizeHint().height();
    m_tabBar->setGeometry((area.width() - width) / 2, area.height() - height - 4, width, height);
}

} // namespace quillo::app
