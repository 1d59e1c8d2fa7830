/*
 * Builds the screen for one note: toolbar, notice bar, text editor and script keyboard from top to
 * bottom, with the language button floating over the editor. Language and button side live in the
 * preferences, and their changed signal brings new values back to the widgets. Title and text are
 * saved on separate paths with a failure string each, but share one notice bar. save() runs both
 * through flush() when the application is deactivated or quits. The destructor has to delete the
 * editor before the rest of the screen goes.
 */
#include "editor/NoteEditorView.h"

#include "editor/EditorController.h"
#include "editor/EditorToolbar.h"
#include "editor/FormatPanel.h"
#include "editor/KeyboardDock.h"
#include "editor/NoteAutosaver.h"
#include "editor/NoteFontPicker.h"
#include "editor/NoteTextView.h"
#include "editor/NoteTitleField.h"
#include "editor/RichTextEditor.h"
#include "input/KeyboardLayout.h"
#include "input/LanguagePreference.h"
#include "keyboard/FloatingLanguageButton.h"
#include "model/Checklist.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "text/TextDocumentConversion.h"
#include "ui/Icons.h"
#include "ui/NoticeBar.h"
#include "ui/PaletteWatcher.h"
#include "ui/Popover.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace quillo::editor {

using text::attributedText;

namespace {

// Draws the button's symbol (its "symbolName" property) in the toolbar's accent.
void applySymbol(QToolButton *button)
{
    // The accent is resolved for light or dark at this moment, so the icon has to be made again
    // after a change of appearance or of the property.
    button->setIcon(ui::Icons::icon(button->property("symbolName").toString(),
                                    model::Palette::accent().resolved(ui::Theme::isDark(button))));
}

QToolButton *makeButton(const QString &label, const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(label);
    // The name also shows where the toolbar has room for the symbol alone.
    button->setToolTip(label);
    // The symbol is kept in a property and not in the watcher's lambda, so updateKeyboard() can
    // swap it and a later palette change redraws the current one.
    button->setProperty("symbolName", symbol);
    // The accent of the toolbar's appearance, redrawn whenever it changes.
    ui::PaletteWatcher::watch(button, [button] { applySymbol(button); });
    button->setIconSize(QSize(16, 16));
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // The button takes focus by Tab but not by click, so clicking it leaves the caret in the text.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// The controller is made in the initializer list because the editor, the keyboard and the format
// panel all work through it. Without preferences the language stays English, and choosing another
// has no effect.
NoteEditorView::NoteEditorView(model::Note *note, model::Preferences *preferences, QWidget *parent)
    : QWidget(parent), m_note(note), m_preferences(preferences), m_controller(new EditorController(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new EditorToolbar(this);
    m_toolbar->setObjectName(QStringLiteral("editorToolbar"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(6);

    m_backButton = makeButton(QStringLiteral("Back"), QStringLiteral("arrow.left"), m_toolbar);
    m_backButton->setToolTip(QStringLiteral("Back to your notes"));
    // A hidden button's shortcut does not fire, so the key works only once setShowsBackButton()
    // has shown the button.
    m_backButton->setShortcut(QKeySequence::Back);
    m_backButton->hide();
    connect(m_backButton, &QToolButton::clicked, this, &NoteEditorView::backRequested);
    bar->addWidget(m_backButton);

    m_titleField = new NoteTitleField(m_toolbar);
    m_titleField->setPlaceholderText(QStringLiteral("Untitled"));
    m_titleField->setToolTip(QStringLiteral("Click to rename note"));
    m_titleField->setAccessibleName(QStringLiteral("Title"));
    m_titleField->setFrame(false);
    m_titleField->setTextMargins(6, 3, 6, 3);
    m_titleField->setMinimumWidth(140);
    m_titleField->setMaximumWidth(320);
    m_titleField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont headline = m_titleField->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_titleField->setFont(headline);
    bar->addWidget(m_titleField);
    bar->addStretch(1);

    m_undoButton = makeButton(QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), m_toolbar);
    m_redoButton = makeButton(QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), m_toolbar);
    m_todoButton = makeButton(QStringLiteral("To-Do"), QStringLiteral("checklist"), m_toolbar);
    bar->addWidget(m_undoButton);
    bar->addWidget(m_redoButton);
    bar->addWidget(m_todoButton);
    m_keyboardButton = makeButton(QStringLiteral("Keyboard"), QStringLiteral("keyboard"), m_toolbar);
    m_keyboardButton->setToolTip(QStringLiteral("Show or hide the on-screen keyboard layout"));
    bar->addWidget(m_keyboardButton);
    m_formatButton = makeButton(QStringLiteral("Format"), QStringLiteral("paintbrush"), m_toolbar);
    m_formatButton->setToolTip(QStringLiteral("Format text and page (Ctrl+Shift+T)"));
    // The click that closes the open panel only closes it, and does not open it again.
    m_formatButton->setAttribute(Qt::WA_NoMouseReplay);
    bar->addWidget(m_formatButton);
    m_exportButton = makeButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), m_toolbar);
    m_exportButton->setToolTip(
        QStringLiteral("Save or share this note as PDF, image, Word document or text"));
    // A click opens the menu directly. setExportMenu() supplies the menu and shows the button.
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->hide();
    bar->addWidget(m_exportButton);
    layout->addWidget(m_toolbar);

    m_noticeBar = new ui::NoticeBar(this);
    layout->addWidget(m_noticeBar);

    m_editor = new RichTextEditor(note, m_controller, this);
    // The stretch gives the editor the height that the other rows leave, so it shrinks as the
    // keyboard strip slides in.
    layout->addWidget(m_editor, 1);
    connect(m_editor->textView(), &NoteTextView::languageChangeRequested, this, &NoteEditorView::setLanguage);

    // The language button floats over the text area, in a bottom corner of its own choice.
    // Its side is stored, and shared by every screen.
    m_languageButton = new keyboard::FloatingLanguageButton(m_editor);
    m_languageButton->setButtonSize(58);
    m_languageButton->setEdgePadding(16);
    m_languageButton->setLanguage(language());
    // The stored side is taken over before sideChanged is connected, so restoring it cannot write
    // it back.
    if (m_preferences)
        m_languageButton->setOnLeft(m_preferences->floatingButtonOnLeft());
    connect(m_languageButton, &keyboard::FloatingLanguageButton::languageChosen, this,
            &NoteEditorView::setLanguage);
    connect(m_languageButton, &keyboard::FloatingLanguageButton::sideChanged, this, [this](bool onLeft) {
        // This comparison and the one in the preferences handler below keep the button and the
        // stored side from answering each other in a loop.
        if (m_preferences && m_preferences->floatingButtonOnLeft() != onLeft)
            m_preferences->setFloatingButtonOnLeft(onLeft);
    });

    m_scriptKeyboard = new KeyboardDock(this);
    layout->addWidget(m_scriptKeyboard);
    connect(m_scriptKeyboard, &KeyboardDock::nextLanguageRequested, this,
            [this] { setLanguage(input::next(language())); });
    connect(m_scriptKeyboard, &KeyboardDock::dismissRequested, this, &NoteEditorView::dismissKeyboard);

    // Title keystrokes are written like the text: together with the modification time, once
    // typing pauses.
    m_titleTimer = new QTimer(this);
    m_titleTimer->setSingleShot(true);
    m_titleTimer->setInterval(NoteAutosaver::saveDelayMs);
    connect(m_titleTimer, &QTimer::timeout, this, &NoteEditorView::writeEditedTitle);
    if (m_note) {
        m_titleField->setText(m_note->title());
        connect(m_note, &model::Note::changed, this, [this] {
            if (!m_note)
                return;
            // A rename made elsewhere shows here unless the user is typing one.
            if (!m_titleEdited && !m_titleField->hasFocus() && m_titleField->text() != m_note->title())
                m_titleField->setText(m_note->title());
            applyConfiguration();
        });
    }
    connect(m_editor->autosaver(), &NoteAutosaver::saveFailed, this, [this](const QString &problem) {
        // The problem is kept apart from the title's, so a title that saves again does not take
        // down the notice about the text.
        m_textFailure = problem;
        saveFailed(problem);
    });
    connect(m_editor->autosaver(), &NoteAutosaver::saveRecovered, this, [this] {
        // Cleared before the call, because saveRecovered() returns early while either failure
        // string is set.
        m_textFailure.clear();
        saveRecovered();
    });
    if (!m_editor->isContentReadable())
        showTextUnreadable(m_editor->unreadableProblem());
    // textEdited comes only from the user's input and marks the title as unsaved. textChanged also
    // comes from setText(), so shownTitleChanged reports renames made elsewhere too.
    connect(m_titleField, &QLineEdit::textEdited, this, &NoteEditorView::titleEdited);
    connect(m_titleField, &QLineEdit::textChanged, this, &NoteEditorView::shownTitleChanged);
    connect(m_titleField, &QLineEdit::returnPressed, this, &NoteEditorView::titleReturnPressed);
    // Return and the loss of focus both emit this, so commitTitle() can run several times for one
    // edit. Once the title is stored, m_titleEdited is false and the later calls return at once.
    connect(m_titleField, &QLineEdit::editingFinished, this, &NoteEditorView::commitTitle);

    NoteTextView *view = m_editor->textView();
    // The two signals report changes only, so the buttons have to start out disabled by hand.
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    connect(view, &QTextEdit::undoAvailable, m_undoButton, &QWidget::setEnabled);
    connect(view, &QTextEdit::redoAvailable, m_redoButton, &QWidget::setEnabled);
    connect(m_undoButton, &QToolButton::clicked, this, [this] {
        if (NoteTextView *textView = m_controller->textView())
            textView->undo();
    });
    connect(m_redoButton, &QToolButton::clicked, this, [this] {
        if (NoteTextView *textView = m_controller->textView())
            textView->redo();
    });
    connect(m_todoButton, &QToolButton::clicked, this,
            [this] { m_controller->toggleList(model::ListPrefix::openBox, QStringLiteral("Checklist")); });

    if (m_preferences) {
        // Changes arrive here whether this screen or another user of the same preferences made
        // them. setLanguage() and the keyboard toggle rely on it and do not update the widgets
        // themselves.
        connect(m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
            if (key == model::Preferences::keyboardLanguageKey)
                languageChanged();
            else if (key == model::Preferences::showsOnScreenKeyboardKey)
                updateKeyboard(true);
            else if (key == model::Preferences::floatingButtonOnLeftKey &&
                     m_preferences->floatingButtonOnLeft() != m_languageButton->isOnLeft())
                m_languageButton->setOnLeft(m_preferences->floatingButtonOnLeft());
        });
    }
    // Save whenever the application stops being active, and before it quits.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Inactive, hidden and suspended all count. When neither title nor text was edited, the
        // call writes neither.
        if (state != Qt::ApplicationActive)
            save();
    });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &NoteEditorView::save);
    connect(m_keyboardButton, &QToolButton::clicked, this, &NoteEditorView::toggleKeyboard);
    connect(m_formatButton, &QToolButton::clicked, this, &NoteEditorView::toggleFormatPanel);
    auto *formatShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    // Fires only while the focus is inside this screen, so two note screens in one window do not
    // make the key sequence ambiguous.
    formatShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(formatShortcut, &QShortcut::activated, this, &NoteEditorView::toggleFormatPanel);
    // Recorded first, so that languageChanged() can tell a new language from a repeated signal.
    // The keyboard then takes its opening state without a slide.
    m_shownLanguage = language();
    applyConfiguration();
    updateKeyboard(false);
}

NoteEditorView::~NoteEditorView()
{
    // An edited title is committed like a loss of focus; then the editor goes first, saving
    // its text while this screen is still whole.
    commitTitle();
    // Nothing reaches this screen while it is taken apart: the field's loss of focus, when
    // the window closes, would otherwise call into a half-destroyed screen.
    disconnect(m_titleField, nullptr, this, nullptr);
    disconnect(qGuiApp, nullptr, this, nullptr);
    if (m_preferences)
        disconnect(m_preferences, nullptr, this, nullptr);
    if (m_note)
        disconnect(m_note, nullptr, this, nullptr);
    // Left to QWidget's destructor, the editor would go only after this class's own members, which
    // the handlers for failed and recovered saves still use.
    delete m_editor;
    m_editor = nullptr;
}

input::KeyboardLanguage NoteEditorView::language() const
{
    return m_preferences ? input::currentKeyboardLanguage(*m_preferences) : input::KeyboardLanguage::english;
}

// Writes the preference only. The button, the editor and the keyboard follow when the changed
// signal leads to languageChanged().
void NoteEditorView::setLanguage(input::KeyboardLanguage language)
{
    if (m_preferences)
        input::setCurrentKeyboardLanguage(*m_preferences, language);
}

void NoteEditorView::languageChanged()
{
    const input::KeyboardLanguage current = language();
    if (current == m_shownLanguage)
        return;
    m_shownLanguage = current;
    m_languageButton->setLanguage(current);
    // Leaving English forgets this screen's English keyboard: a later return to English
    // starts with it hidden.
    if (current != input::KeyboardLanguage::english)
        m_showsEnglishKeyboard = false;
    applyConfiguration();
    // No slide here, even when the switch shows or hides the strip, as from English with its
    // keyboard hidden to a script whose keyboard is on.
    updateKeyboard(false);
}

// English follows a flag that belongs to this screen and is not stored; the other languages follow
// the stored preference. Null makes the strip go away.
const input::KeyboardLayout *NoteEditorView::visibleKeyboardLayout() const
{
    const input::KeyboardLanguage current = language();
    if (current == input::KeyboardLanguage::english)
        return m_showsEnglishKeyboard ? &input::englishLayout() : nullptr;
    const bool showsScript = !m_preferences || m_preferences->showsOnScreenKeyboard();
    return showsScript ? input::layout(current) : nullptr;
}

void NoteEditorView::toggleKeyboard()
{
    if (language() == input::KeyboardLanguage::english) {
        // This flag sends no signal, so the strip has to be updated right here.
        m_showsEnglishKeyboard = !m_showsEnglishKeyboard;
        updateKeyboard(true);
    } else if (m_preferences) {
        // No updateKeyboard() call is needed: the changed signal brings one to each screen
        // connected to these preferences.
        m_preferences->setShowsOnScreenKeyboard(!m_preferences->showsOnScreenKeyboard());
    }
}

// Sets the state outright instead of flipping it, so a second request while the strip is sliding
// away cannot bring it back.
void NoteEditorView::dismissKeyboard()
{
    if (language() == input::KeyboardLanguage::english) {
        m_showsEnglishKeyboard = false;
        updateKeyboard(true);
    } else if (m_preferences) {
        m_preferences->setShowsOnScreenKeyboard(false);
    }
}

void NoteEditorView::updateKeyboard(bool animated)
{
    const input::KeyboardLayout *layout = visibleKeyboardLayout();
    const QString symbol = layout ? QStringLiteral("keyboard.fill") : QStringLiteral("keyboard");
    // The comparison saves making the icon again on every update. The property is set before
    // applySymbol(), which reads it.
    if (m_keyboardButton->property("symbolName").toString() != symbol) {
        m_keyboardButton->setProperty("symbolName", symbol);
        applySymbol(m_keyboardButton);
    }
    // Called even when the symbol stays the same, since a switch between two scripts changes the
    // layout and not the symbol.
    m_scriptKeyboard->updateKeyboard(layout, m_controller, animated);
}

// The panel is reached through its popover, so no second pointer has to be kept in step.
FormatPanel *NoteEditorView::formatPanel() const
{
    return m_formatPopover ? qobject_cast<FormatPanel *>(m_formatPopover->content()) : nullptr;
}

void NoteEditorView::toggleFormatPanel()
{
    if (m_formatPopover) {
        m_formatPopover->close();
        return;
    }
    auto *panel = new FormatPanel(m_controller);
    // The lambda outlives this call. If the note is deleted while the panel is open, the guarded
    // pointer turns null and the panel shows plain paper.
    QPointer<model::Note> note = m_note;
    // Reads the values back from the note after each choice, so a refused change puts the panel
    // back on what the note really has.
    auto showNotePage = [panel, note] {
        panel->setPaperStyle(note ? note->paperStyle() : model::PaperStyle::plain);
        panel->setBackground(note ? note->background() : model::NoteBackground());
    };
    showNotePage();
    connect(panel, &FormatPanel::paperStyleChosen, this, [this, showNotePage](model::PaperStyle style) {
        if (m_note && !m_note->setPaperStyle(style))
            showChangeRefused(QStringLiteral("the paper"));
        showNotePage();
    });
    connect(panel, &FormatPanel::backgroundChosen, this,
            [this, showNotePage](const model::NoteBackground &background) {
                if (m_note && !m_note->setBackground(background))
                    showChangeRefused(QStringLiteral("the page colour"));
                showNotePage();
            });
    // The panel is the context object, so the connection ends with it; the lambda holds a bare
    // pointer to the panel.
    if (m_note)
        connect(m_note, &model::Note::changed, panel, showNotePage);
    m_controller->refresh();
    m_formatPopover = new ui::Popover(panel, m_formatButton);
    m_formatPopover->setAccessibleName(QStringLiteral("Format"));
    m_formatPopover->showAtAnchor();
}

void NoteEditorView::applyConfiguration()
{
    if (!m_editor)
        return;
    // Built afresh on each call. Without a note, paper and background keep the defaults of the
    // structure.
    RichTextEditor::Configuration configuration;
    configuration.language = language();
    if (m_note) {
        configuration.paperStyle = m_note->paperStyle();
        configuration.background = m_note->background();
    }
    m_editor->setConfiguration(configuration);
}

void NoteEditorView::titleEdited(const QString &)
{
    m_titleEdited = true;
    // Each keystroke restarts the delay: typing at 0, 0.3 and 0.5 seconds gives one write at 1.1
    // seconds.
    m_titleTimer->start();
}

void NoteEditorView::writeEditedTitle()
{
    // m_titleEdited stays set even after a successful write, because the stored title is still
    // untrimmed; commitTitle() clears it.
    if (!m_note || !m_titleEdited)
        return;
    // The title as typed; trimming waits for the end of editing, so spaces can be typed.
    if (m_note->rename(m_titleField->text(), QDateTime::currentDateTimeUtc())) {
        if (!m_titleFailure.isEmpty()) {
            m_titleFailure.clear();
            saveRecovered();
        }
        return;
    }
    // A refused title is tried again after the same delay, for as long as the store refuses it.
    m_titleTimer->start();
    const QString problem =
        m_note->store() ? model::NoteStore::describe(m_note->store()->lastWriteProblem()) : QString();
    // Only a different problem is reported, so the retry every 0.6 seconds does not repeat the
    // notice.
    if (problem != m_titleFailure) {
        m_titleFailure = problem;
        saveFailed(problem);
    }
}

// Shared by title and text. Repeats are filtered before this point, by writeEditedTitle() and by
// the autosaver.
void NoteEditorView::saveFailed(const QString &problem)
{
    const QString message =
        QStringLiteral("Quillo can't save this note: %1. Your text stays here, and Quillo "
                       "keeps trying.")
            .arg(problem);
    m_noticeBar->showMessage(message, {}, false);
    std::fprintf(stderr, "quillo: can't save the note \"%s\": %s\n", qPrintable(m_titleField->text()),
                 qPrintable(problem));
}

// `what` is put into the sentence, as in "can't change the paper of this note". Unlike title and
// text, such a change is not tried again; the user has to choose once more.
void NoteEditorView::showChangeRefused(const QString &what)
{
    const QString problem = m_note && m_note->store()
                                ? model::NoteStore::describe(m_note->store()->lastWriteProblem())
                                : QString();
    // The two-argument arg() fills both places in one pass, so a percent sign in the first text is
    // not taken for a placeholder.
    const QString message =
        QStringLiteral("Quillo can't change %1 of this note: %2.")
            .arg(what, problem.isEmpty() ? QStringLiteral("the note store refused it") : problem);
    m_noticeBar->showMessage(message);
    std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
}

// `problem` tells why the copy failed. Why the save failed is asked of the store here, so call
// this while that is still its last write problem.
void NoteEditorView::showTextCannotBeKept(const QString &problem)
{
    const QString store = m_note && m_note->store()
                              ? model::NoteStore::describe(m_note->store()->lastWriteProblem())
                              : QString();
    m_noticeBar->showMessage(
        QStringLiteral("Quillo can't save this note (%1), and can't keep a copy of it: %2. The note stays "
                       "open so that its text is not lost; Quillo keeps trying to save it.")
            .arg(store.isEmpty() ? QStringLiteral("the note store refused it") : store, problem),
        {}, false);
}

void NoteEditorView::showTextUnreadable(const QString &problem)
{
    const QString message = QStringLiteral("Quillo can't read this note's text: %1. It is shown empty and "
                                           "cannot be edited, so that nothing is saved over it.")
                                .arg(problem);
    m_noticeBar->showMessage(message, {}, false);
}

void NoteEditorView::saveRecovered()
{
    // If both title and text were failing, the first to recover stops here and the second takes
    // the notice down.
    if (!m_textFailure.isEmpty() || !m_titleFailure.isEmpty())
        return;
    m_noticeBar->dismiss();
    std::fprintf(stderr, "quillo: the note \"%s\" is saved again\n", qPrintable(m_titleField->text()));
}

void NoteEditorView::titleReturnPressed()
{
    commitTitle();
    if (NoteTextView *view = m_controller->textView())
        view->setFocus(Qt::OtherFocusReason);
}

void NoteEditorView::setShowsBackButton(bool shows)
{
    m_backButton->setVisible(shows);
}

void NoteEditorView::commitTitle()
{
    if (!m_note || !m_titleEdited)
        return;
    m_titleTimer->stop();
    QString title = m_titleField->text().trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    // setText() moves the caret to the end and clears the field's undo history, so it is skipped
    // when trimming changed nothing.
    if (m_titleField->text() != title)
        m_titleField->setText(title);
    // The timer may have stored the title already: "Trip" needs no second write, but "Trip " was
    // stored with its space and is written again without it.
    if (title == m_note->title()) {
        m_titleEdited = false;
        return;
    }
    writeEditedTitle();
    // The note's own title decides. While it differs, the edit stays open, flush() returns false,
    // and the timer that a refused write restarted tries again.
    if (m_note->title() == title)
        m_titleEdited = false;
}

bool NoteEditorView::flush()
{
    commitTitle();
    // The text is saved even when the title was refused; the two results are joined only at the
    // end. A missing editor counts as saved.
    const bool textSaved = !m_editor || m_editor->autosaver()->saveNow();
    if (m_editor)
        m_editor->keepReadingPlace();
    return textSaved && !m_titleEdited;
}

QString NoteEditorView::shownTitle() const
{
    return m_titleField->text();
}

void NoteEditorView::setExportMenu(QMenu *menu)
{
    // The tool button does not take ownership of the menu, so the caller has to keep it alive.
    m_exportButton->setMenu(menu);
    m_exportButton->setVisible(menu != nullptr);
}

// No value means that there must be no export, while an empty text is a valid result.
std::optional<model::AttributedText> NoteEditorView::exportContent() const
{
    // The view of a text that could not be read is empty, and no export of it.
    if (!m_editor->isContentReadable())
        return std::nullopt;
    // The live document comes first, so an export includes changes not saved yet. The stored
    // content serves only when the controller has no view.
    if (const NoteTextView *view = m_controller->textView())
        return attributedText(*view->document());
    if (!m_note)
        return model::AttributedText();
    return m_note->currentContent();
}

void NoteEditorView::discardUnsaved()
{
    m_titleTimer->stop();
    // Stopping the timer is not enough: with the flag still set, commitTitle() would write the
    // title from the destructor or the next flush().
    m_titleEdited = false;
    if (m_editor)
        m_editor->autosaver()->discardUnsaved();
}

QString NoteEditorView::keepAsRecoveryFile(QString *error) const
{
    // The store is needed for its data directory, where the recovery file goes. `error` may be
    // null.
    if (!m_note || !m_note->store()) {
        if (error)
            *error = QStringLiteral("the note has no store");
        return {};
    }
    model::RecoveredNote recovered;
    // A field holding only spaces falls back to the note's title, not to "Untitled" as in
    // commitTitle().
    recovered.title =
        m_titleField->text().trimmed().isEmpty() ? m_note->title() : m_titleField->text().trimmed();
    recovered.paperStyleRawValue = m_note->paperStyleRawValue();
    recovered.backgroundRawValue = m_note->backgroundRawValue();
    // Taken from the view, because the stored text may lack the very changes this file has to
    // keep.
    recovered.text = m_editor ? m_editor->autosaver()->currentText() : model::AttributedText();
    return model::writeRecoveryFile(m_note->store()->dataDirectory(), recovered, error);
}

// Drops the result of flush(): what was refused stays marked as unsaved, and its timer is running
// again.
void NoteEditorView::save()
{
    flush();
}

} // namespace quillo::editor
