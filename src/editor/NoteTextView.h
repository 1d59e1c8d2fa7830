#pragma once

#include "input/FormatShortcut.h"
#include "input/KeyboardLanguage.h"
#include "keyboard/TextInputTarget.h"
#include "model/AttributedText.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"
#include "model/ReadingPlace.h"
#include "text/RuledDocumentLayout.h"

#include <QStringList>
#include <QTextEdit>

#include <optional>

class QTimer;

namespace quillo::editor {

class TextControlRequests;

// The view a note is written in: a QTextEdit on a text::RuledDocumentLayout, with the page
// (color and ruling) drawn behind the text and scrolling with it. It translates
// physical keys into the current script language, reports the format and language
// shortcuts, toggles checklist boxes on a click and offers `replaceText`, the one
// undoable replacement that restores the selection on undo and redo.
class NoteTextView : public QTextEdit, public keyboard::TextInputTarget
{
    Q_OBJECT

public:
    using FormatShortcut = input::FormatShortcut;

    static constexpr qreal verticalInset = 80;
    static constexpr qreal firstLineTop = 32;

    // The clipboard and drag type that carries our content archive of a selection, so that
    // copy and paste inside Quillo keep every attribute (color roles, line heights, fonts).
    static inline const QString attributedTextMimeType =
        QStringLiteral("application/x-quillo-attributed-text");

    explicit NoteTextView(QWidget *parent = nullptr);
    ~NoteTextView() override;

    // Replaces the document; the new one gets a ruled layout first, as Qt would otherwise
    // install its own.
    void setNoteDocument(QTextDocument *document);
    text::RuledDocumentLayout *ruledLayout() const;

    input::KeyboardLanguage language() const { return m_language; }
    void setLanguage(input::KeyboardLanguage language);
    // Script languages switch the input method off so that keys reach the translation.
    void applyLanguageTextSettings();

    model::PaperStyle paperStyle() const { return m_paperStyle; }
    void setPaperStyle(model::PaperStyle style);
    model::NoteBackground noteBackground() const { return m_noteBackground; }
    void setNoteBackground(const model::NoteBackground &background);

    // Dark or light: forced by the owner, or else judged from the palette.
    void setForcedAppearance(std::optional<bool> dark);
    bool isDarkAppearance() const;
    void updateBackgroundColor();
    void updateLayoutMetrics();
    // (horizontal, vertical) text insets: the column's left edge and the space below the text.
    QSizeF textInsets() const;

    bool didRequestInitialFocus() const { return m_didRequestInitialFocus; }

    // The attributes the next typed text gets: the current character format with the
    // paragraph style of the caret's paragraph.
    model::TextAttributes typingAttributes() const;
    // Sets the character part for the caret without touching the text or the undo stack
    // (nothing with a selection); paragraph styles belong to the paragraph.
    void setTypingAttributes(const model::TextAttributes &attributes);

    // Replaces [start, start + length) by `replacement` as one undoable step named
    // `actionName`, then selects [selectionStart, selectionStart + selectionLength)
    // clamped to the text. Undo and redo restore text, attributes and selection.
    void replaceText(int start, int length, const model::AttributedText &replacement,
                     const QString &actionName, int selectionStart, int selectionLength);
    // The same for a change of attributes only (`changed` has the characters of
    // [start, start + changed.length())): the formats are set in place, so the step keeps
    // only formats and a change over a long note stays fast. Paragraph formats are looked
    // at only when `paragraphStylesChanged`.
    void replaceAttributes(int start, const model::AttributedText &changed, const QString &actionName,
                           int selectionStart, int selectionLength, bool paragraphStylesChanged = true);
    // Sets the block format of the caret's paragraph as one undoable step named `actionName`.
    void setParagraphFormat(const QTextBlockFormat &format, const QString &actionName);
    // The names of the steps undo and redo would take back; "Typing" for typed text.
    QString undoActionName() const;
    QString redoActionName() const;

    // What the on-screen keyboard types through: the same insertion as typed text, and
    // Backspace and Return as if their keys were pressed, so list handling applies alike.
    QWidget *inputWidget() override { return this; }
    void insertTypedText(const QString &text) override;
    void deleteBackward() override;
    void insertNewline() override;

    // The paragraph start of the checklist box under a point of the viewport, if any.
    std::optional<int> checkboxAt(const QPointF &viewportPoint) const;
    // Switches the box of the checklist line starting at `paragraphStart`.
    void toggleCheckbox(int paragraphStart);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Where the user is in the note: the selection and the line at the top of the view.
    model::ReadingPlace readingPlace() const;
    // Puts the selection and the top line back, clamped to the text. The top line is scrolled
    // to once the view shows, and kept at the top through the resizes of its first showing
    // until the user scrolls, types or clicks.
    void restoreReadingPlace(const model::ReadingPlace &place);

    // The text control's caret requests this view takes over (see TextControlRequests).
    const TextControlRequests *controlRequests() const { return m_controlRequests; }

Q_SIGNALS:
    // A language shortcut was pressed, asking for `language`.
    void languageChangeRequested(quillo::input::KeyboardLanguage language);
    // A bold, italic or underline shortcut was pressed; the view itself changes nothing.
    void formatShortcutPressed(quillo::input::FormatShortcut shortcut);

public Q_SLOTS:
    // These shadow QTextEdit's, adding the selection that replaceText steps restore.
    void undo();
    void redo();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private Q_SLOTS:
    // QTextEdit's text control finds the caret through the paragraph's own QTextLayout,
    // which a paragraph laid out in runs leaves empty; these take its requests instead.
    void ensureCaretVisible(const QRectF &controlRect);
    void repaintCaretInRuns();

private:
    friend class SelectionUndoItem;
    void takeOverCaretRequests();
    // Line-wise keys (Up, Down, Home, End, Page Up and Down, with Shift) where a paragraph
    // laid out in runs is concerned; false when Qt's own handling applies.
    bool moveByLineInRuns(QKeyEvent *event);
    bool isInRuns(int position, bool layOutFirst = false) const;
    QRectF viewportRect(const QRectF &documentRect) const;
    void installLayout(QTextDocument *document);
    void undoLevelAdded();
    void applyPendingSelection();
    void keepCaretFragmentVisible();
    void scrollToPendingTop();
    void applyDeferredSelection();
    // Repaints the lines a selection [first, second) covers on screen, as their bands are drawn.
    void repaintSelectionBand(std::pair<int, int> selection);
    QPointF documentPoint(const QPointF &viewportPoint) const;

    input::KeyboardLanguage m_language = input::KeyboardLanguage::english;
    model::PaperStyle m_paperStyle = model::PaperStyle::plain;
    model::NoteBackground m_noteBackground;
    std::optional<bool> m_forcedDark;
    bool m_didRequestInitialFocus = false;
    bool m_updatingPalette = false;
    std::optional<std::pair<int, int>> m_pendingSelection; // (anchor, position) set by undo items
    // The document's undo levels, oldest first: how many of the document's undo commands
    // there are once the level is done, and the level's name. How many levels can be undone
    // follows from the document's own count, whichever way it was undone.
    struct UndoLevel
    {
        int commandsAfter = 0;
        QString name;
    };
    std::vector<UndoLevel> m_undoLevels;
    int m_lastUndoCommandCount = 0; // the document's count when last seen
    int undoDepth() const;
    QString m_pendingStepName; // the name the next undo level gets, while replaceText runs
    TextControlRequests *m_controlRequests = nullptr;
    QRectF m_caretInRuns;                       // the caret last drawn in a paragraph laid out in runs
    bool m_selectionInRuns = false;             // an end of the selection was last in such a paragraph
    std::pair<int, int> m_shownSelection{0, 0}; // the selection last drawn, as (start, end)
    // The restored top line (text position, pixels past its top) until the user moves away.
    std::optional<std::pair<int, int>> m_pendingTop;
    bool m_restoringPlace = false; // the caret moved by restoreReadingPlace, not by the user
    // A restored selection (anchor, position) far below the top line, set once laid out.
    std::optional<std::pair<int, int>> m_deferredSelection;
    QTimer *m_deferredSelectionCheck = nullptr;
};

} // namespace quillo::editor
