#pragma once

#include "input/KeyboardLanguage.h"
#include "model/Note.h"
#include "ui/Popover.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QMenu;
class QToolButton;

namespace quillo::model {
class Preferences;
}

namespace quillo::ui {
class NoticeBar;
}

namespace quillo::keyboard {
class FloatingLanguageButton;
}

namespace quillo::editor {

class EditorController;
class FormatPanel;
class KeyboardDock;
class RichTextEditor;

// The screen on which one note is edited: a toolbar with the note's title, Undo, Redo
// and To-Do, and the note's text below it. It saves the note whenever the application
// stops being active or quits, and when it goes away.
class NoteEditorView : public QWidget
{
    Q_OBJECT

public:
    NoteEditorView(model::Note *note, model::Preferences *preferences, QWidget *parent = nullptr);
    ~NoteEditorView() override;

    model::Note *note() const { return m_note; }
    EditorController *controller() const { return m_controller; }
    RichTextEditor *editor() const { return m_editor; }
    QLineEdit *titleField() const { return m_titleField; }
    QWidget *toolbar() const { return m_toolbar; }

    input::KeyboardLanguage language() const;
    void setLanguage(input::KeyboardLanguage language);

    // After the user edited the title: trims it, a blank one becomes "Untitled", and writes
    // it with the modification time. A title the user never touched is left as stored.
    void commitTitle();
    bool hasUnsavedTitle() const { return m_titleEdited; }

    // Saves the title and the text now; true when everything is in the store.
    bool flush();
    // Writes what could not be saved into a recovery file; returns its path, or an empty
    // text with `error` set.
    QString keepAsRecoveryFile(QString *error = nullptr) const;
    // Forgets unsaved changes (once they are kept elsewhere), so going away writes nothing.
    void discardUnsaved();
    // Says that the note can be neither saved nor kept as a recovery file, so it stays open.
    void showTextCannotBeKept(const QString &problem);
    // Says that a change of the note's page (`what`: "the paper") was refused by the store.
    void showChangeRefused(const QString &what);
    // The bar that says when the note cannot be saved.
    ui::NoticeBar *noticeBar() const { return m_noticeBar; }

    // Shows or hides the back control at the toolbar's leading end; it (and Alt+Left)
    // emits `backRequested`.
    void setShowsBackButton(bool shows);
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *undoButton() const { return m_undoButton; }
    QToolButton *redoButton() const { return m_redoButton; }
    QToolButton *todoButton() const { return m_todoButton; }
    QToolButton *keyboardButton() const { return m_keyboardButton; }
    QToolButton *formatButton() const { return m_formatButton; }
    // The Export button, shown once a menu is given to it (the export menu lives in a layer
    // above the editor). The button does not take ownership of the menu.
    QToolButton *exportButton() const { return m_exportButton; }
    void setExportMenu(QMenu *menu);
    // The text to export: the live text of the text view, or, without one, the stored
    // content, or the plain text when that cannot be read; none when the note's text
    // could not be read at all.
    std::optional<model::AttributedText> exportContent() const;

    // The Format button (and Ctrl+Shift+T): opens the format panel under the button, or
    // closes it when it is open.
    void toggleFormatPanel();
    bool isShowingFormatPanel() const { return m_formatPopover != nullptr; }
    // The open panel, if any.
    FormatPanel *formatPanel() const;

    // The layout the on-screen keyboard shows, or none while it is hidden: English only
    // when shown on this screen, the scripts as the stored choice says.
    const input::KeyboardLayout *visibleKeyboardLayout() const;
    bool showsEnglishKeyboard() const { return m_showsEnglishKeyboard; }
    // The Keyboard button: shows or hides the keyboard of the current language.
    void toggleKeyboard();
    // The keyboard's hide key.
    void dismissKeyboard();
    KeyboardDock *scriptKeyboard() const { return m_scriptKeyboard; }
    // The round language button floating over the text.
    keyboard::FloatingLanguageButton *languageButton() const { return m_languageButton; }
    // The title the screen shows, as it is typed.
    QString shownTitle() const;

Q_SIGNALS:
    void shownTitleChanged(const QString &title);
    // The back control was clicked (or Alt+Left pressed).
    void backRequested();

private:
    void titleEdited(const QString &text);
    void writeEditedTitle();
    void saveFailed(const QString &problem);
    void showTextUnreadable(const QString &problem);
    void saveRecovered();
    void titleReturnPressed();
    void applyConfiguration();
    void languageChanged();
    void updateKeyboard(bool animated);
    void save();

    QPointer<model::Note> m_note;
    model::Preferences *m_preferences = nullptr;
    EditorController *m_controller = nullptr;
    RichTextEditor *m_editor = nullptr;
    QWidget *m_toolbar = nullptr;
    QLineEdit *m_titleField = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_undoButton = nullptr;
    QToolButton *m_redoButton = nullptr;
    QToolButton *m_todoButton = nullptr;
    QToolButton *m_keyboardButton = nullptr;
    QToolButton *m_formatButton = nullptr;
    QToolButton *m_exportButton = nullptr;
    QPointer<ui::Popover> m_formatPopover;
    KeyboardDock *m_scriptKeyboard = nullptr;
    keyboard::FloatingLanguageButton *m_languageButton = nullptr;
    bool m_showsEnglishKeyboard = false;
    input::KeyboardLanguage m_shownLanguage = input::KeyboardLanguage::english;
    ui::NoticeBar *m_noticeBar = nullptr;
    QTimer *m_titleTimer = nullptr;
    bool m_titleEdited = false; // typed by the user and not yet in the store
    QString m_titleFailure;
    QString m_textFailure;
};

} // namespace quillo::editor
