#pragma once

#include "editor/FontChoice.h"
#include "editor/NoteTextView.h"
#include "editor/ParagraphStyleKind.h"
#include "editor/TextAlignmentChoice.h"
#include "model/Checklist.h"
#include "model/TextAttributes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quillo::editor {

// The one object through which the editor screen, the format panel and the shortcuts act
// on the note text view. It mirrors the formatting at the selection as observable state,
// which only `refresh` writes, and carries the formatting commands: each changes the
// selected text as one undoable "Format" step, or, with nothing selected, only the
// attributes of what will be typed next.
class EditorController : public QObject
{
    Q_OBJECT

public:
    explicit EditorController(QObject *parent = nullptr);
    ~EditorController() override;

    // The view all commands act on, held weakly; commands do nothing without one.
    NoteTextView *textView() const { return m_textView; }
    void setTextView(NoteTextView *view) { m_textView = view; }

    bool isBold() const { return m_isBold; }
    bool isItalic() const { return m_isItalic; }
    bool isUnderlined() const { return m_isUnderlined; }
    bool isStrikethrough() const { return m_isStrikethrough; }
    model::TextColor textColor() const { return m_textColor; }
    qreal fontSize() const { return m_fontSize; }
    FontChoice fontChoice() const { return m_fontChoice; }
    QString fontDisplayName() const { return m_fontDisplayName; }
    TextAlignmentChoice alignment() const { return m_alignment; }

    // Character commands.
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikethrough(bool on);
    void decreaseFontSize();
    void increaseFontSize();
    void setTextColor(const model::TextColor &color);
    void setFontChoice(FontChoice choice);
    // A named family (empty: the system font) at the current size and weight, keeping italic.
    void setFontFamily(const QString &family);

    // Paragraph commands: they act on every paragraph the selection touches.
    void applyParagraphStyle(ParagraphStyleKind kind);
    void setAlignment(TextAlignmentChoice choice);

    // Removes `prefix` ("• " or a checkbox) from the selected paragraphs when all of them
    // carry one of its kind, and adds it to the others otherwise, as one step named `actionName`.
    void toggleList(model::ListPrefix prefix, const QString &actionName);

    // Reads the attributes at the selection into the state; only real changes are signalled.
    void refresh();

    // The attributes at the first selected character, or the typing attributes.
    model::TextAttributes currentAttributes() const;

Q_SIGNALS:
    void isBoldChanged(bool isBold);
    void isItalicChanged(bool isItalic);
    void isUnderlinedChanged(bool isUnderlined);
    void isStrikethroughChanged(bool isStrikethrough);
    void textColorChanged(const quillo::model::TextColor &color);
    void fontSizeChanged(qreal fontSize);
    void fontChoiceChanged(quillo::editor::FontChoice fontChoice);
    void fontDisplayNameChanged(const QString &fontDisplayName);
    void alignmentChanged(quillo::editor::TextAlignmentChoice alignment);
    // Once after every refresh that changed at least one field.
    void stateChanged();
    // Asks the editor of the view to write the view's text into the note now.
    void saveRequested();

private:
    using Transform = std::function<void(model::TextAttributes &)>;

    void applyCharacterTransform(const Transform &transform);
    void applyParagraphTransform(const Transform &transform);

    template <typename T, typename Signal> bool update(T &field, const T &value, Signal signal);

    QPointer<NoteTextView> m_textView;
    bool m_isBold = false;
    bool m_isItalic = false;
    bool m_isUnderlined = false;
    bool m_isStrikethrough = false;
    model::TextColor m_textColor = model::TextColor::role(model::ColorRole::label);
    qreal m_fontSize = 17;
    FontChoice m_fontChoice = FontChoice::system;
    QString m_fontDisplayName = QStringLiteral("Default Font");
    TextAlignmentChoice m_alignment = TextAlignmentChoice::left;
};

} // namespace quillo::editor
