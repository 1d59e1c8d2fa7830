#include "app/ContentView.h"

#include "app/QuilloTabBar.h"
#include "browse/HomeView.h"
#include "browse/NotesGalleryView.h"
#include "browse/TodoListsView.h"
#include "editor/NoteEditorView.h"
#include "editor/RichTextEditor.h"
#include "export/ExportMenu.h"
#include "export/NotePrinter.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/NoticeBar.h"
#include "ui/Toast.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace quillo::app {

ContentView::ContentView(model::NoteStore &store, model::Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_store(store), m_preferences(preferences)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigation = new QStackedWidget(this);
    layout->addWidget(m_navigation);

    m_root = new QWidget(m_navigation);
    auto *rootLayout = new QVBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    m_noticeBar = new ui::NoticeBar(m_root);
    rootLayout->addWidget(m_noticeBar);
    m_tabs = new QStackedWidget(m_root);
    rootLayout->addWidget(m_tabs);
    m_navigation->addWidget(m_root);

    m_home = new HomeView(m_store, m_preferences, m_tabs);
    connect(m_home, &HomeView::createRequested, this, [this](NewNoteKind kind) { createNote(kind); });
    connect(m_home, &HomeView::openRequested, this, [this](model::Note *note) { openNote(note); });
    connect(m_home, &HomeView::deleteRequested, this, [this](model::Note *note) { deleteNote(note); });
    connect(m_home, &HomeView::showAllNotesRequested, this, [this] { setSelectedTab(AppTab::notes); });
    connect(m_home, &HomeView::showTodosRequested, this, [this] { setSelectedTab(AppTab::todos); });
    m_home->setOffersAllNotes(true);
    m_home->setOffersTodos(true);
    m_tabs->addWidget(m_home);

    m_notes = new browse::NotesGalleryView(m_store, m_preferences, m_tabs);
    connect(m_notes, &browse::NotesGalleryView::openRequested, this,
            [this](model::Note *note) { openNote(note); });
    connect(m_notes, &browse::NotesGalleryView::deleteRequested, this,
            [this](model::Note *note) { deleteNote(note); });
    m_tabs->addWidget(m_notes);

    m_todos = new browse::TodoListsView(m_store, m_preferences, m_tabs);
    connect(m_todos, &browse::TodoListsView::openRequested, this,
            [this](model::Note *note) { openNote(note); });
    connect(m_todos, &browse::TodoListsView::createRequested, this,
            [this] { createNote(NewNoteKind::todo); });
    connect(m_todos, &browse::TodoListsView::deleteRequested, this,
            [this](model::Note *note) { deleteNote(note); });
    m_tabs->addWidget(m_todos);

    // The tab bar floats over the tab's screen at the bottom edge.
    m_tabBar = new QuilloTabBar(m_root);
    connect(m_tabBar, &QuilloTabBar::createRequested, this, [this](NewNoteKind kind) { createNote(kind); });
    connect(m_tabBar, &QuilloTabBar::tabSelected, this, &ContentView::setSelectedTab);
    m_tabBar->setTabs(allAppTabs());
    m_tabBar->setSelection(m_selectedTab);
    m_tabBar->raise();
    // Messages such as "Note deleted" float above the bar, never over its buttons.
    ui::Toast::keepClear(m_tabBar);
    // The last row of the Home screen can scroll clear of the floating bar.
    const int barRoom = m_tabBar->sizeHint().height() + 4 + 16;
    m_home->setBottomInset(barRoom);
    m_notes->setBottomInset(barRoom);
    m_todos->setBottomInset(barRoom);
    m_root->installEventFilter(this);
    placeTabBar();

    // Writes from the tabs (a title, a page color, a to-do ticked or added, a copy of a
    // note) that the store refuses are said here; the open editor says its own.
    connect(&m_store, &model::NoteStore::writeFailed, this, [this] {
        if (m_editor)
            return;
        const QString message = QStringLiteral("Quillo can't save the change: %1.")
                                    .arg(model::NoteStore::describe(m_store.lastWriteProblem()));
        if (!m_noticeBar->isVisible() || m_noticeBar->message() != message)
            showNotice(message);
    });
    // A text that cannot be read (a To-Do ticked, a note copied) is said here; the open
    // editor says it for its own note, and exports in their own message.
    connect(&m_store, &model::NoteStore::readFailed, this, [this](const QString &message) {
        if (m_editor)
            std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
        else if (!m_noticeBar->isVisible() || m_noticeBar->message() != message)
            showNotice(message);
    });
}

ContentView::~ContentView()
{
    // An editor still open goes with the children, after this object has stopped being a
    // ContentView: what it says on the way (a title committed) must not reach it.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
}

void ContentView::setSelectedTab(AppTab tab)
{
    m_selectedTab = tab;
    switch (tab) {
    case AppTab::home:
        m_tabs->setCurrentWidget(m_home);
        break;
    case AppTab::notes:
        m_tabs->setCurrentWidget(m_notes);
        break;
    case AppTab::todos:
        m_tabs->setCurrentWidget(m_todos);
        break;
    }
    m_tabBar->setSelection(tab);
}

// Null means either that the open editor had to stay, which goBack has already told the user, or
// that the note could not be made. On success openNote calls goBack a second time, which finds no
// editor and returns true at once.
model::Note *ContentView::createNote(NewNoteKind kind)
{
    // A note that can be neither saved nor kept keeps the editor; nothing new is made.
    if (!goBack())
        return nullptr;
    model::Note *note = browse::createNote(kind, m_store, m_preferences);
    if (note)
        openNote(note);
    else
        showNotice(QStringLiteral("Quillo can't create the note: %1.")
                       .arg(model::NoteStore::describe(m_store.lastWriteProblem())));
    return note;
}

void ContentView::openNote(model::Note *note)
{
    if (!note || !goBack())
        return;
    m_editor = new editor::NoteEditorView(note, &m_preferences, m_navigation);
    m_editor->setShowsBackButton(true);
    connect(m_editor, &editor::NoteEditorView::backRequested, this, &ContentView::goBack);
    attachExportMenu(m_editor);
    m_navigation->addWidget(m_editor);
    m_navigation->setCurrentWidget(m_editor);
    connect(m_editor, &editor::NoteEditorView::shownTitleChanged, this, &ContentView::navigationTitleChanged);
    Q_EMIT navigationTitleChanged(m_editor->shownTitle());
}

void ContentView::showNoteAnew(qint64 noteId)
{
    if (!m_editor || !m_editor->note() || m_editor->note()->id() != noteId)
        return;
    model::Note *note = m_editor->note();
    const bool hadFocus = m_editor->isAncestorOf(QApplication::focusWidget());
    const bool inTitle = m_editor->titleField()->hasFocus();
    // The same note stays open: no one is told that it was closed.
    m_reopening = true;
    openNote(note);
    m_reopening = false;
    if (m_editor && hadFocus) {
        if (inTitle)
            m_editor->titleField()->setFocus(Qt::OtherFocusReason);
        else if (m_editor->editor())
            m_editor->editor()->setFocus(Qt::OtherFocusReason);
    }
}

void ContentView::openNoteTitled(const QString &title)
{
    for (model::Note *note : m_store.notes()) {
        if (note->title() == title) { // newest modification first
            openNote(note);
            return;
        }
    }
    showNotice(QStringLiteral("No note is titled \u201C%1\u201D.").arg(title));
}

// Only the latest deletion can be undone: a successful one replaces the copy in m_lastDeleted,
// while a refused one leaves the earlier copy in place. The copy does not depend on the message
// below, so undoDeletion still works after that has gone.
void ContentView::deleteNote(model::Note *note)
{
    std::optional<model::NoteStore::DeletedNote> deleted = m_store.removeKeepingCopy(note);
    if (!deleted) {
        showNotice(QStringLiteral("Quillo can't delete the note: %1.")
                       .arg(model::NoteStore::describe(m_store.lastWriteProblem())));
        return;
    }
    m_lastDeleted = std::move(deleted);
    ui::Toast::showMessage(m_root, QStringLiteral("Note deleted"),
                           {{QStringLiteral("Undo"), [this] { undoDeletion(); }}}, 8000);
}

// The copy is dropped only after the store has taken the note back. A refused restore can
// therefore be tried again, and a second call after a success returns false instead of inserting
// the note twice.
bool ContentView::undoDeletion()
{
    if (!m_lastDeleted)
        return false;
    if (!m_store.restore(*m_lastDeleted)) {
        showNotice(QStringLiteral("Quillo can't bring the note back: %1.")
                       .arg(model::NoteStore::describe(m_store.lastWriteProblem())));
        return false;
    }
    m_lastDeleted.reset();
    // All toasts in the window are closed, so that none goes on offering Undo for a note that is
    // already back.
    for (ui::Toast *toast : m_root->window()->findChildren<ui::Toast *>())
        toast->close();
    return true;
}

namespace {

// The export menu's items for an editor screen: its live title and text.
exporting::ExportMenuItems exportItemsOf(const QPointer<editor::NoteEditorView> &screen)
{
    exporting::ExportMenuItems items;
    if (!screen || !screen->note())
        return items;
    model::Note *note = screen->note();
    // The title as it stands in the title field, typed or not yet saved.
    const QString shown = screen->shownTitle().trimmed();
    items.title = shown.isEmpty() ? note->title() : shown;
    items.page = {note->paperStyle(), note->background()};
    items.content = [screen] { return screen ? screen->exportContent() : std::nullopt; };
    return items;
}

} // namespace

void ContentView::attachExportMenu(editor::NoteEditorView *screen)
{
    QPointer<editor::NoteEditorView> guarded(screen);
    screen->setExportMenu(new exporting::ExportMenu([guarded] { return exportItemsOf(guarded); }, screen));
}

// Unlike the menu made by attachExportMenu, which is tied to one screen, this one reads m_editor
// each time it asks for items. It follows whichever note is open and gets empty items when none
// is. It captures this, so it must not be used after the ContentView is gone.
exporting::ExportMenu *ContentView::makeOpenNoteExportMenu(QWidget *parent)
{
    return new exporting::ExportMenu([this] { return exportItemsOf(m_editor); }, parent);
}

void ContentView::printOpenNote()
{
    const exporting::ExportMenuItems items = exportItemsOf(m_editor);
    if (!items.content)
        return;
    // The text as it is now: the dialog is modal, so what the preview shows is what prints.
    const std::optional<model::AttributedText> content = items.content();
    if (!content) {
        showNotice(QStringLiteral("The note could not be printed: its text cannot be read."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    exporting::NotePrinter::prepare(printer, items.title);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("Print %1").arg(items.title));
    QString previewFailure;
    QString printFailure;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
        const bool preview = exporting::NotePrinter::isPreview(*target);
        (preview ? previewFailure : printFailure) =
            exporting::NotePrinter::print(*target, *content, items.title, items.page);
    });
    // A failed print is said once the dialog has closed; a preview that could not be drawn
    // only when nothing was printed after it.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted && !printFailure.isEmpty())
        showNotice(QStringLiteral("The note could not be printed: %1.").arg(printFailure));
    else if (printFailure.isEmpty() && !previewFailure.isEmpty() && !accepted)
        showNotice(QStringLiteral("The note's pages could not be shown: %1.").arg(previewFailure));
}

// Also returns true when no editor is open: the result then keeps its defaults, with saved true
// and no recovery path, and no notice appears.
bool ContentView::goBack()
{
    const LeaveResult result = leaveEditor();
    if (result.stayedOpen) {
        m_editor->showTextCannotBeKept(result.error);
        return false;
    }
    if (!result.recoveryPath.isEmpty())
        showNotice(
            QStringLiteral("The note could not be saved. A copy is kept in %1 and will be offered back "
                           "when Quillo starts.")
                .arg(result.recoveryPath));
    else if (!result.saved)
        showNotice(
            QStringLiteral("The note could not be saved, and no copy could be kept: %1.").arg(result.error));
    return true;
}

ContentView::LeaveResult ContentView::leaveEditor(UnkeptText unkept)
{
    LeaveResult result;
    if (!m_editor)
        return result;
    result.hadEditor = true;
    // The final save happens here, explicitly; the screen itself goes once the event that
    // led here (the Back button's own click) has returned.
    editor::NoteEditorView *screen = m_editor;
    result.saved = screen->flush();
    if (!result.saved) {
        result.recoveryPath = screen->keepAsRecoveryFile(&result.error);
        if (!result.recoveryPath.isEmpty()) {
            std::fprintf(stderr, "quillo: the note could not be saved; it was kept in %s\n",
                         qPrintable(result.recoveryPath));
        } else if (unkept == UnkeptText::stayOpen) {
            // Closing now would lose the text: the editor stays, and keeps retrying the save.
            std::fprintf(stderr,
                         "quillo: the note could not be saved, and no copy could be kept: %s; "
                         "it stays open\n",
                         qPrintable(result.error));
            result.stayedOpen = true;
            return result;
        } else {
            std::fprintf(stderr, "quillo: the note could not be saved, and no copy could be kept: %s\n",
                         qPrintable(result.error));
            m_discardedUnkeptText = true;
        }
    }
    m_editor = nullptr;
    m_navigation->setCurrentWidget(m_root);
    m_navigation->removeWidget(screen);
    disconnect(screen, nullptr, this, nullptr);
    Q_EMIT navigationTitleChanged(QString());
    if (!m_reopening)
        Q_EMIT noteClosed();
    screen->hide();
    // What the recovery file holds (or what the user chose to lose) is not saved again when
    // the screen goes.
    if (!result.saved)
        screen->discardUnsaved();
    screen->deleteLater();
    return result;
}

void ContentView::showNotice(const QString &message)
{
    std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
    // The bar is on the root page, so a message given while an editor is in front is seen only
    // after going back; standard error has it at once.
    m_noticeBar->showMessage(message);
}

void ContentView::offerRecoveredNotes()
{
    const QStringList files = model::pendingRecoveryFiles(m_store.dataDirectory());
    if (files.isEmpty())
        return;
    const QString message =
        files.size() == 1 ? QStringLiteral("One note could not be saved last time. Quillo kept it in %1.")
                                .arg(QFileInfo(files.front()).absolutePath())
                          : QStringLiteral("%1 notes could not be saved last time. Quillo kept them in %2.")
                                .arg(files.size())
                                .arg(QFileInfo(files.front()).absolutePath());
    std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
    // The button keeps its own copy of the list, so it restores the files counted in the message
    // even if others turn up later. The message needs this button, which showNotice cannot add, so
    // the line for standard error is printed separately above.
    m_noticeBar->showMessage(message, {{QStringLiteral("Restore as Notes"),
                                        [this, files] { return restoreRecoveredNotes(files); }}});
}

// Each file is handled on its own, and a failure is counted without ending the loop: with three
// files of which one cannot be read, the other two are still restored, the notice counts 1, and
// false is returned.
bool ContentView::restoreRecoveredNotes(const QStringList &files)
{
    int failed = 0;
    QString lastProblem;
    for (const QString &file : files) {
        const auto recovered = model::readRecoveryFile(file);
        if (!recovered) {
            ++failed;
            continue;
        }
        // The note is filled in completely before the store gets it. The plain style is only a
        // starting value; the raw values from the file are applied next.
        auto note = std::make_unique<model::Note>(recovered->title, QString(), std::nullopt,
                                                  model::PaperStyle::plain);
        note->setPaperStyleRawValue(recovered->paperStyleRawValue);
        note->setBackgroundRawValue(recovered->backgroundRawValue);
        note->updateContent(recovered->text);
        // One step: a note is restored only when the file is also marked as restored, so
        // that it is never offered (and inserted) again; a note whose file cannot be marked
        // is taken out again and its file stays on offer.
        model::Note *inserted = m_store.insert(std::move(note));
        if (!inserted) {
            ++failed;
            continue;
        }
        QString problem;
        if (!model::markRecoveryFileRestored(m_store.dataDirectory(), file, &problem)) {
            ++failed;
            lastProblem = problem;
            if (!m_store.remove(inserted))
                lastProblem +=
                    QStringLiteral("; the note was restored all the same and may be offered again");
        }
    }
    if (failed > 0) {
        QString message = QStringLiteral("%1 of the kept notes could not be restored; they stay in %2.")
                              .arg(failed)
                              .arg(QFileInfo(files.front()).absolutePath());
        // Only the latest failure to mark a file has a reason to add; files that could not be read
        // or inserted are counted without one.
        if (!lastProblem.isEmpty())
            message += QLatin1Char(' ') + lastProblem + QLatin1Char('.');
        showNotice(message);
        return false;
    }
    return true;
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        placeTabBar();
    // The resize is only observed: the event goes on to the base class, and m_root still handles
    // it.
    return QWidget::eventFilter(watched, event);
}

void ContentView::placeTabBar()
{
    // At most 640 wide plus 16 on each side, 4 above the bottom edge, centred.
    const QSize area = m_root->size();
    // A root page 1000 wide gives min(968, 640) = 640 and a left edge of 180; one 500 wide gives
    // 468 and a left edge of 16.
    const int width = std::min(area.width() - 2 * 16, QuilloTabBar::maximumBarWidth);
    const int height = m_tabBar->sizeHint().height();
    m_tabBar->setGeometry((area.width() - width) / 2, area.height() - height - 4, width, height);
}

} // namespace quillo::app
