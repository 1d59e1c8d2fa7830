/*
 * Builds the window's own menus and routes their actions to the content view, the preferences or
 * the focused text field. The constructor runs the four build steps and then tints the icons,
 * which needs the actions those steps made. Greying, check marks and step names are worked out as
 * a menu is about to show. File and Edit enable their shortcut actions again as they hide, so the
 * handlers must cope with having nothing to act on. Sync items come later, through a separate call
 * that finds its place by the Print action.
 */
#include "app/AppMenus.h"

#include "app/AppTab.h"
#include "app/ContentView.h"
#include "app/SyncControl.h"
#include "app/TextAbilities.h"
#include "browse/NewNoteKind.h"
#include "browse/NotesGalleryView.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "export/ExportMenu.h"
#include "model/AppAppearance.h"
#include "model/Preferences.h"
#include "ui/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>

#ifndef QUILLO_VERSION
// Used when the build defines no version. Whatever replaces it must be a quoted string literal,
// because aboutText() wraps it in QStringLiteral.
#define QUILLO_VERSION "0.0.0"
#endif

namespace quillo::app {

namespace {

// A null widget gives false, since qobject_cast passes null through, so callers may hand over
// QApplication::focusWidget() unchecked when nothing has the focus.
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// Icons in the ink of the application's palette, which an appearance change has already
// replaced when the menus are told.
QIcon menuIcon(const QString &symbol)
{
    return ui::Icons::icon(symbol, QApplication::palette().color(QPalette::WindowText));
}

} // namespace

AppMenus::AppMenus(QMenuBar *bar, QAction *before, ContentView *content, model::Preferences &preferences,
                   QWidget *window)
    : QObject(window), m_content(content), m_preferences(preferences), m_window(window)
{
    // File, Edit and View are each inserted directly before the same action, so the order of these
    // calls is their order on the bar.
    buildFileMenu(bar, before);
    buildEditMenu(bar, before);
    buildViewMenu(bar, before);
    buildHelpMenu(bar);
    // Without Alt, the keyboard's way into the menus is F10, as on the common desktops.
    auto *openMenus = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(openMenus, &QShortcut::activated, this,
            [bar, this] { bar->setActiveAction(m_file->menuAction()); });
    refreshIcons();
}

void AppMenus::buildFileMenu(QMenuBar *bar, QAction *before)
{
    // insertMenu() does not take ownership, so the bar is made the parent here to have the menu
    // deleted with it.
    m_file = new QMenu(QStringLiteral("File"), bar);
    bar->insertMenu(before, m_file);
    for (browse::NewNoteKind kind : browse::allNewNoteKinds()) {
        QAction *action = m_file->addAction(QStringLiteral("New ") + browse::title(kind));
        // The raw value lets refreshIcons() find the kind again from the action alone when the
        // palette changes.
        action->setData(browse::rawValue(kind));
        if (kind == browse::NewNoteKind::note)
            action->setShortcut(QKeySequence::New);
        connect(action, &QAction::triggered, this, [this, kind] { m_content->createNote(kind); });
        m_newActions.append(action);
    }
    m_file->addSeparator();
    m_export = m_content->makeOpenNoteExportMenu(m_file);
    m_file->addMenu(m_export);
    m_print = m_file->addAction(QStringLiteral("Print…"));
    m_print->setShortcut(QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, [this] { m_content->printOpenNote(); });
    m_file->addSeparator();
    m_closeNote = m_file->addAction(QStringLiteral("Close Note"));
    m_closeNote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_closeNote, &QAction::triggered, this, [this] {
        if (m_content->editorView())
            m_content->goBack();
    });
    m_quit = m_file->addAction(QStringLiteral("Quit"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    // Closing the window ends the event loop; the open note is saved on the way out (a
    // note that cannot be saved is kept as a recovery file, and the exit status says so).
    connect(m_quit, &QAction::triggered, m_window, &QWidget::close);

    connect(m_file, &QMenu::aboutToShow, this, [this] {
        const bool open = m_content->editorView() != nullptr;
        m_closeNote->setEnabled(open);
        m_export->menuAction()->setEnabled(open);
        m_print->setEnabled(open);
    });
    // Their shortcuts work whenever the menu is closed; they act only on an open note.
    connect(m_file, &QMenu::aboutToHide, this, [this] {
        m_closeNote->setEnabled(true);
        m_print->setEnabled(true);
    });
}

void AppMenus::addSyncItems(SyncControl *sync)
{
    // After Print and its separator: the sync items form a group of their own.
    const QList<QAction *> actions = m_file->actions();
    // With Print, separator, Close Note in the menu, the anchor is that separator. Each insertion
    // goes in front of it, giving Print, new separator, Sync Now, settings, status, old separator,
    // Close Note. Were Print missing or last, the anchor would be null and Qt would append the
    // items at the end.
    const qsizetype printAt = actions.indexOf(m_print);
    QAction *before = printAt >= 0 && printAt + 1 < actions.size() ? actions.at(printAt + 1) : nullptr;
    m_file->insertSeparator(before);
    m_file->insertAction(before, sync->syncNowAction());
    m_file->insertAction(before, sync->settingsAction());
    m_file->insertAction(before, sync->statusAction());
    // The status text is fetched at each opening, as it may have changed since the last one. With
    // sync as the context, the connection ends when that object is destroyed, so the captured
    // pointer is not used afterwards.
    connect(m_file, &QMenu::aboutToShow, sync, [sync] { sync->statusAction()->setText(sync->statusText()); });
}

void AppMenus::buildEditMenu(QMenuBar *bar, QAction *before)
{
    m_edit = new QMenu(QStringLiteral("Edit"), bar);
    bar->insertMenu(before, m_edit);
    // The command name is looked up on the focused field at trigger time. Only the pointer is
    // captured, so the text must outlive the action, as a string literal does.
    auto add = [this](const QString &text, QKeySequence::StandardKey key, const char *command) {
        QAction *action = m_edit->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, command] { runOnFocusedText(command); });
        return action;
    };
    // Built without the helper because it needs undo(), which can fall back to restoring a deleted
    // note; the other text commands have no such fallback.
    m_undo = m_edit->addAction(QStringLiteral("Undo"));
    m_undo->setShortcut(QKeySequence::Undo);
    connect(m_undo, &QAction::triggered, this, &AppMenus::undo);
    m_redo = add(QStringLiteral("Redo"), QKeySequence::Redo, "redo");
    // Both Ctrl+Shift+Z and Ctrl+Y, as the note itself takes them.
    m_redo->setShortcuts(QKeySequence::Redo);
    m_edit->addSeparator();
    m_cut = add(QStringLiteral("Cut"), QKeySequence::Cut, "cut");
    m_copy = add(QStringLiteral("Copy"), QKeySequence::Copy, "copy");
    m_paste = add(QStringLiteral("Paste"), QKeySequence::Paste, "paste");
    m_selectAll = add(QStringLiteral("Select All"), QKeySequence::SelectAll, "selectAll");
    m_edit->addSeparator();
    m_find = m_edit->addAction(QStringLiteral("Find"));
    m_find->setShortcut(QKeySequence::Find);
    connect(m_find, &QAction::triggered, this, [this] {
        // The search is the Notes gallery's; inside a note there is nothing to search.
        if (m_content->editorView())
            return;
        m_content->setSelectedTab(AppTab::notes);
        m_content->notesView()->focusSearch();
    });
    connect(m_edit, &QMenu::aboutToShow, this, &AppMenus::updateEditActions);
    connect(m_edit, &QMenu::aboutToHide, this, [this] {
        // Live again for the keyboard; they check for themselves when triggered.
        for (QAction *action : m_edit->actions())
            action->setEnabled(true);
        // updateEditActions() sets a step's name but does not put the plain word back, so without
        // this reset an old "Undo Typing" could still show at the next opening.
        m_undo->setText(QStringLiteral("Undo"));
        m_redo->setText(QStringLiteral("Redo"));
    });
}

void AppMenus::buildViewMenu(QMenuBar *bar, QAction *before)
{
    m_view = new QMenu(QStringLiteral("View"), bar);
    bar->insertMenu(before, m_view);
    m_tabGroup = new QActionGroup(this);
    for (AppTab tab : allAppTabs()) {
        QAction *action = m_view->addAction(title(tab));
        action->setCheckable(true);
        action->setData(rawValue(tab));
        m_tabGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, tab] {
            // Leaving a note saves it, as its Back button does.
            if (m_content->editorView())
                m_content->goBack();
            m_content->setSelectedTab(tab);
        });
    }
    m_view->addSeparator();
    m_appearance = m_view->addMenu(QStringLiteral("Appearance"));
    m_appearanceGroup = new QActionGroup(this);
    for (model::AppAppearance appearance : model::allAppAppearances()) {
        QAction *action = m_appearance->addAction(model::displayName(appearance));
        action->setCheckable(true);
        action->setData(model::rawValue(appearance));
        m_appearanceGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, appearance] { m_preferences.setAppAppearance(appearance); });
    }
    connect(m_view, &QMenu::aboutToShow, this, &AppMenus::updateViewActions);
}

void AppMenus::buildHelpMenu(QMenuBar *bar)
{
    // addMenu() appends, so Help lands after the action that the other menus were inserted before,
    // and the bar owns it.
    m_help = bar->addMenu(QStringLiteral("Help"));
    m_about = m_help->addAction(QStringLiteral("About Quillo"));
    m_about->setMenuRole(QAction::AboutRole);
    connect(m_about, &QAction::triggered, this, &AppMenus::showAbout);
}

void AppMenus::refreshIcons()
{
    for (QAction *action : std::as_const(m_newActions)) {
        if (const auto kind = browse::newNoteKindFromRawValue(action->data().toString()))
            action->setIcon(menuIcon(browse::systemImage(*kind)));
    }
    // The tabs and appearances are checked items: their check mark is their picture.
    m_closeNote->setIcon(menuIcon(QStringLiteral("xmark")));
    m_find->setIcon(menuIcon(QStringLiteral("magnifyingglass")));
    m_about->setIcon(menuIcon(QStringLiteral("info.circle")));
}

// Works from whatever has the focus at this moment. A text field is asked what it can do; anything
// else gets a default-built TextAbilities. The naming at the end reads the enabled state set above
// it, so it has to stay last.
void AppMenus::updateEditActions()
{
    QWidget *focused = QApplication::focusWidget();
    const bool editing = m_content->editorView() != nullptr;
    const TextAbilities can = isTextField(focused) ? abilitiesOf(focused) : TextAbilities{};
    // Mirrors undo(): while a text field has the focus the command goes to that field, so a
    // deletion that could be undone does not enable the action.
    m_undo->setEnabled(can.undo || (!isTextField(focused) && !editing && m_content->canUndoDeletion()));
    m_redo->setEnabled(can.redo);
    m_cut->setEnabled(can.cut);
    m_copy->setEnabled(can.copy);
    m_paste->setEnabled(can.paste);
    m_selectAll->setEnabled(can.selectAll);
    m_find->setEnabled(!editing);
    // The note's own steps have names ("Undo Typing", "Redo Bold").
    if (auto *note = qobject_cast<editor::NoteTextView *>(focused)) {
        if (can.undo && !note->undoActionName().isEmpty())
            m_undo->setText(QStringLiteral("Undo ") + note->undoActionName());
        if (can.redo && !note->redoActionName().isEmpty())
            m_redo->setText(QStringLiteral("Redo ") + note->redoActionName());
    } else if (m_undo->isEnabled() && !isTextField(focused)) {
        m_undo->setText(QStringLiteral("Undo Delete Note"));
    }
}

void AppMenus::updateViewActions()
{
    // While a note is open the first test fails for every tab, so none is checked. With the
    // gallery showing, the value is "notes" and only the action carrying that data is checked.
    const QString shown = rawValue(m_content->selectedTab());
    for (QAction *action : m_tabGroup->actions())
        action->setChecked(!m_content->editorView() && action->data().toString() == shown);
    const QString appearance = model::rawValue(m_preferences.appAppearance());
    for (QAction *action : m_appearanceGroup->actions())
        action->setChecked(action->data().toString() == appearance);
}

// Returns true when the command could be invoked, not when it changed anything: undo on a field
// with an empty history still counts. invokeMethod() looks the name up at run time, so a misspelt
// command compiles and simply returns false.
bool AppMenus::runOnFocusedText(const char *command)
{
    QWidget *focused = QApplication::focusWidget();
    if (!isTextField(focused))
        return false;
    // By name, so that a view's own undo and redo (which restore the selection) are the ones used.
    return QMetaObject::invokeMethod(focused, command);
}

// The early return keeps Ctrl+Z within a focused text field: with nothing left to undo there, a
// deleted note does not come back instead.
void AppMenus::undo()
{
    if (runOnFocusedText("undo"))
        return;
    // On the tabs, Undo brings back the last deleted note.
    if (!m_content->editorView())
        m_content->undoDeletion();
}

QString AppMenus::aboutText()
{
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the version cannot be taken for a placeholder. The text is HTML, so additions must
    // escape & and <.
    return QStringLiteral(
               "<h3>Quillo %1</h3>"
               "<p>Notes in English, Sgaw Karen, Myanmar, Eastern Pwo Karen and Western Pwo Karen, "
               "with keyboards of their own.</p>"
               "<p>Built with Qt %2.</p>"
               "<p><b>Fonts</b> (as installed on this computer)</p>"
               "<ul>"
               "<li>Noto Sans Myanmar UI: SIL Open Font License 1.1</li>"
               "<li>Padauk, \u00A9 SIL International: SIL Open Font License 1.1</li>"
               "<li>DejaVu Sans and DejaVu Serif: Bitstream Vera Fonts License, public domain changes</li>"
               "<li>URW Gothic and C059, \u00A9 URW++: GNU AGPL 3 with the font exception</li>"
               "<li>Comic Neue, \u00A9 Craig Rozynski: SIL Open Font License 1.1</li>"
               "<li>Comfortaa, \u00A9 Johan Aakerlund: SIL Open Font License 1.1</li>"
               "</ul>"
               "<p><b>Icons</b></p>"
               "<ul><li>Bootstrap Icons, \u00A9 The Bootstrap Authors: MIT License</li></ul>")
        .arg(QStringLiteral(QUILLO_VERSION), QString::fromLatin1(qVersion()));
}

void AppMenus::showAbout()
{
    // exec() runs its own event loop and returns once the box is closed, so the box can live on
    // the stack.
    QMessageBox box(m_window);
    box.setWindowTitle(QStringLiteral("About Quillo"));
    box.setTextFormat(Qt::RichText);
    box.setText(aboutText());
    box.setIconPixmap(QIcon(QStringLiteral(":/quillo/QuilloLogo.svg")).pixmap(64, 64));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace quillo::app
