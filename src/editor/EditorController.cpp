/*
 * Turns formatting commands into edits of the attached text view. Character and paragraph commands
 * wrap their change in a function on one set of attributes; a shared routine applies it to a copy
 * of the affected text and hands that copy to the view only if it differs, or changes the typing
 * attributes. List toggling rebuilds the text itself, because prefixes are real characters in the
 * paragraphs. Commands finish by re-reading the formatting at the selection, which updates the
 * cached state and signals the differences, so the view must hold its final typing attributes by
 * then.
 */
#include "editor/EditorController.h"

#include "text/NoteBodyFont.h"
#include "text/TextDocumentConversion.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace quillo::editor {

using text::attributedText;
using text::blockFormat;
using text::paragraphRange;
using text::paragraphStyle;

using model::TextAttributes;
using model::TextFont;

namespace {

constexpr int regularWeight = 400;
constexpr int boldWeight = 700;

QString formatActionName()
{
    return QStringLiteral("Format");
}

// Text without a font attribute is drawn with the 17-point system font.
TextFont fontOf(const TextAttributes &attributes)
{
    return attributes.font.value_or(TextFont::system(text::noteBodyPointSize));
}

// A font that already has the bold trait keeps its weight (semibold stays semibold);
// removing the trait gives the regular face.
void setBoldTrait(TextFont &font, bool on)
{
    if (on && !font.isBold())
        font.weight = boldWeight;
    else if (!on && font.isBold())
        font.weight = regularWeight;
}

void resizeFont(TextAttributes &attributes, qreal step)
{
    TextFont font = fontOf(attributes);
    // The step starts from the attributes' own size, so text of mixed sizes keeps its differences
    // until a limit is reached: 12 and 20 become 13 and 21 if both lie within the limits.
    font.pointSize = std::clamp(font.pointSize + step, model::minimumFontSize, model::maximumFontSize);
    attributes.font = font;
}

struct Selection
{
    int start = 0;
    int length = 0;
};

// The start is the lower position whichever way the user dragged, so the length is zero or more.
Selection selectionOf(const NoteTextView &view)
{
    const QTextCursor cursor = view.textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// The empty last paragraph has no character to carry a style, so its block format stands
// in for the typing paragraph style; the change is a "Format" step of its own.
void setEmptyParagraphStyle(NoteTextView &view, const std::optional<model::ParagraphStyle> &style)
{
    // Choosing the style the block already has must not add an undo step.
    if (paragraphStyle(view.textCursor().blockFormat()) == style)
        return;
    view.setParagraphFormat(blockFormat(style), QStringLiteral("Format"));
}

} // namespace

EditorController::EditorController(QObject *parent) : QObject(parent)
{
    registerFontSubstitutions();
}

EditorController::~EditorController() = default;

void EditorController::setBold(bool on)
{
    applyCharacterTransform([on](TextAttributes &attributes) {
        TextFont font = fontOf(attributes);
        setBoldTrait(font, on);
        attributes.font = font;
    });
}

void EditorController::setItalic(bool on)
{
    applyCharacterTransform([on](TextAttributes &attributes) {
        TextFont font = fontOf(attributes);
        font.italic = on;
        attributes.font = font;
    });
}

void EditorController::setUnderline(bool on)
{
    // These commands write only 0 or 1, while refresh takes any nonzero value as on.
    applyCharacterTransform([on](TextAttributes &attributes) { attributes.underlineStyle = on ? 1 : 0; });
}

void EditorController::setStrikethrough(bool on)
{
    applyCharacterTransform([on](TextAttributes &attributes) { attributes.strikethroughStyle = on ? 1 : 0; });
}

void EditorController::decreaseFontSize()
{
    applyCharacterTransform([](TextAttributes &attributes) { resizeFont(attributes, -1); });
}

void EditorController::increaseFontSize()
{
    applyCharacterTransform([](TextAttributes &attributes) { resizeFont(attributes, 1); });
}

void EditorController::setTextColor(const model::TextColor &color)
{
    applyCharacterTransform([color](TextAttributes &attributes) { attributes.foregroundColor = color; });
}

void EditorController::setFontChoice(FontChoice choice)
{
    applyCharacterTransform([choice](TextAttributes &attributes) {
        // Only bold or not, italic and the size carry over; the exact weight is not handed to
        // makeFont. setFontFamily edits a copy of the font instead and so keeps the weight as it
        // is.
        const TextFont font = fontOf(attributes);
        attributes.font = makeFont(choice, font.isBold(), font.italic, font.pointSize);
    });
}

void EditorController::setFontFamily(const QString &family)
{
    applyCharacterTransform([family](TextAttributes &attributes) {
        TextFont font = fontOf(attributes);
        font.family = family;
        // Clears a design such as serif or rounded left over from the previous font, so that an
        // empty family gives the plain system font.
        font.design = model::SystemFontDesign::standard;
        attributes.font = font;
    });
}

void EditorController::applyParagraphStyle(ParagraphStyleKind kind)
{
    const ParagraphPreset preset = paragraphPreset(kind);
    applyParagraphTransform([preset](TextAttributes &attributes) {
        // The whole font is replaced, so a named family gives way to the system font and only
        // italic survives. Colour, underline and strikethrough are separate attributes and stay.
        attributes.font = TextFont::system(preset.pointSize, preset.weight, fontOf(attributes).italic);
        // Read before the paragraph style is rebuilt below, or a centred paragraph would lose its
        // alignment when it becomes a heading.
        const model::TextAlignment alignment =
            attributes.paragraphStyle ? attributes.paragraphStyle->alignment : model::TextAlignment::natural;
        attributes.paragraphStyle = model::ParagraphStyle::fixedLineHeight(preset.lineHeight, alignment);
    });
}

void EditorController::setAlignment(TextAlignmentChoice choice)
{
    applyParagraphTransform([choice](TextAttributes &attributes) {
        // An existing style keeps its line height and changes only its alignment; a paragraph
        // without one also gains a fixed line height of 32.
        model::ParagraphStyle style =
            attributes.paragraphStyle.value_or(model::ParagraphStyle::fixedLineHeight(32));
        style.alignment = platformAlignment(choice);
        attributes.paragraphStyle = style;
    });
}

// Edits a copy of the selected text and compares it with the original before touching the view.
// With no selection the document stays as it is and only the typing attributes change.
void EditorController::applyCharacterTransform(const Transform &transform)
{
    NoteTextView *view = m_textView;
    if (!view)
        return;
    const Selection selection = selectionOf(*view);
    if (selection.length > 0) {
        const model::AttributedText original =
            attributedText(*view->document(), selection.start, selection.length);
        model::AttributedText changed = original;
        changed.modifyAttributes(0, changed.length(), transform);
        // A command that changes nothing leaves no empty step behind.
        if (changed != original)
            view->replaceAttributes(selection.start, changed, formatActionName(), selection.start,
                                    selection.length,
                                    false); // character commands leave paragraph styles alone
    } else {
        TextAttributes typing = view->typingAttributes();
        transform(typing);
        view->setTypingAttributes(typing);
    }
    refresh();
}

// Applies the transform twice: to the typing attributes, and to the text of the paragraphs
// touched. Both are needed, so that the paragraphs change and text typed next at the caret matches
// them.
void EditorController::applyParagraphTransform(const Transform &transform)
{
    NoteTextView *view = m_textView;
    if (!view)
        return;
    const Selection selection = selectionOf(*view);
    // Taken before the replacement, which resets them to the text at the caret.
    TextAttributes typing = view->typingAttributes();
    transform(typing);

    // Widens the selection to whole paragraphs; a bare caret in a non-empty paragraph still yields
    // that paragraph. The edit covers this range, but the user's own selection is what gets passed
    // on to the view.
    const auto [start, length] = paragraphRange(*view->document(), selection.start, selection.length);
    if (length > 0) {
        const model::AttributedText original = attributedText(*view->document(), start, length);
        model::AttributedText changed = original;
        changed.modifyAttributes(0, changed.length(), transform);
        if (changed != original)
            view->replaceAttributes(start, changed, formatActionName(), selection.start, selection.length);
    } else {
        setEmptyParagraphStyle(*view, typing.paragraphStyle);
    }
    // Must follow the replacement, which would overwrite these attributes, and precede refresh,
    // which reads them when nothing is selected.
    view->setTypingAttributes(typing);
    refresh();
}

// Decides first whether to remove or add, then builds the new text paragraph by paragraph, copying
// each kept stretch with its attributes, and replaces the whole range at once.
void EditorController::toggleList(model::ListPrefix prefix, const QString &actionName)
{
    NoteTextView *view = m_textView;
    if (!view)
        return;
    QTextDocument &document = *view->document();
    const Selection selection = selectionOf(*view);
    const auto [start, length] = paragraphRange(document, selection.start, selection.length);
    const QString prefixText = model::listPrefixText(prefix);

    if (length == 0) {
        // As if typed: the prefix takes the typing attributes and joins the typing undo step.
        QTextCursor cursor = view->textCursor();
        cursor.insertText(prefixText, view->currentCharFormat());
        // textCursor returns a copy, so the caret moves past the new prefix only once the cursor
        // is set back.
        view->setTextCursor(cursor);
        refresh();
        return;
    }

    model::AttributedText text = attributedText(document, start, length);
    const QString original = text.string();
    // Offsets are relative to the extracted text. A final newline starts no further paragraph:
    // "a\nb\n" gives 0 and 2, not 4.
    std::vector<int> paragraphStarts{0};
    for (int i = 0; i + 1 < original.size(); ++i) {
        if (original[i] == u'\n')
            paragraphStarts.push_back(i + 1);
    }
    // A single paragraph without the prefix is enough to switch to adding. The list holds at least
    // the 0, so this is never true merely for want of paragraphs.
    const bool removal = std::all_of(paragraphStarts.begin(), paragraphStarts.end(), [&](int paragraphStart) {
        return model::sameListKind(model::listPrefix(original, paragraphStart), prefix);
    });

    // One pass over the paragraphs and the runs together: long selections stay linear.
    const TextAttributes typing = view->typingAttributes();
    // Refers into `text`, which therefore must not be reassigned until the loop over the
    // paragraphs is done.
    const auto &runs = text.runs();
    std::size_t runIndex = 0;
    int runStart = 0;
    // Moves forward only, so callers must ask for positions in rising order. It stops at the last
    // run instead of stepping past it.
    auto seek = [&](int position) {
        while (runIndex + 1 < runs.size() && runStart + runs[runIndex].length <= position) {
            runStart += runs[runIndex].length;
            ++runIndex;
        }
    };
    model::AttributedText result;
    // Copies a range piece by piece, split where the attributes change. With runs of 3 and 5
    // characters, the range 2 to 6 is appended as 2 to 3 with the first run's attributes, then 3
    // to 6 with the second's.
    auto appendRange = [&](int from, int to) {
        while (from < to) {
            seek(from);
            const int end = std::min(to, runStart + runs[runIndex].length);
            result.append(original.mid(from, end - from), runs[runIndex].attributes);
            from = end;
        }
    };
    for (std::size_t k = 0; k < paragraphStarts.size(); ++k) {
        const int paragraphStart = paragraphStarts[k];
        const int paragraphEnd =
            k + 1 < paragraphStarts.size() ? paragraphStarts[k + 1] : int(original.size());
        const std::optional<model::ListPrefix> found = model::listPrefix(original, paragraphStart);
        const int foundLength = found ? int(model::listPrefixText(*found).size()) : 0;
        // Characters before this offset are dropped. A prefix of another kind is skipped and
        // replaced, so adding bullets to "• a\nb" keeps the first line and gives "• a\n• b".
        int keepFrom = paragraphStart;
        if (removal) {
            keepFrom += foundLength;
        } else if (!model::sameListKind(found, prefix)) {
            // A line of the same kind stays as it is, so a checked line stays checked.
            keepFrom += foundLength;
            // The new prefix takes the look of the character that follows it, which may be the
            // newline of an empty line. Nothing follows when the last paragraph consists of an old
            // prefix alone; the typing attributes then step in.
            const bool hasCharacter = keepFrom < int(original.size());
            if (hasCharacter)
                seek(keepFrom);
            result.append(prefixText, hasCharacter ? runs[runIndex].attributes : typing);
        }
        appendRange(keepFrom, paragraphEnd);
    }
    text = result;

    // The caret goes to the end of the last paragraph, before its newline: with start 10 and the
    // new text "• a\n", 14 becomes 13. The selection is not kept.
    int caret = start + text.length();
    if (text.string().endsWith(u'\n'))
        --caret;
    view->replaceText(start, length, text, actionName, caret, 0);
    refresh();
}

TextAttributes EditorController::currentAttributes() const
{
    const NoteTextView *view = m_textView;
    if (!view)
        return {};
    const Selection selection = selectionOf(*view);
    const QTextDocument &document = *view->document();
    // characterCount includes the document's closing paragraph separator, so the last position
    // holds no character to read.
    if (selection.length > 0 && selection.start < document.characterCount() - 1)
        return attributedText(document, selection.start, 1).attributesAt(0);
    return view->typingAttributes();
}

// Stores the value before signalling, so a listener that calls the getter sees the new one. Fields
// later in refresh may still be old at that moment; stateChanged comes when all of them agree.
template <typename T, typename Signal> bool EditorController::update(T &field, const T &value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(this->*signal)(field);
    return true;
}

void EditorController::refresh()
{
    // Without a view the state keeps its last values and nothing is signalled.
    if (!m_textView)
        return;
    const TextAttributes attributes = currentAttributes();
    const TextFont font = fontOf(attributes);
    const FontChoice choice = detectFontChoice(font);
    const TextAlignmentChoice alignment = attributes.paragraphStyle
                                              ? alignmentChoice(attributes.paragraphStyle->alignment)
                                              : TextAlignmentChoice::left;

    // The |= evaluates every update; a short-circuiting || would skip the remaining fields after
    // the first change.
    bool changed = false;
    changed |= update(m_isBold, font.isBold(), &EditorController::isBoldChanged);
    changed |= update(m_isItalic, font.italic, &EditorController::isItalicChanged);
    changed |= update(m_isUnderlined, attributes.underlineStyle != 0, &EditorController::isUnderlinedChanged);
    changed |= update(m_isStrikethrough, attributes.strikethroughStyle != 0,
                      &EditorController::isStrikethroughChanged);
    changed |= update(m_textColor,
                      attributes.foregroundColor.value_or(model::TextColor::role(model::ColorRole::label)),
                      &EditorController::textColorChanged);
    changed |= update(m_fontSize, font.pointSize, &EditorController::fontSizeChanged);
    changed |= update(m_fontChoice, choice, &EditorController::fontChoiceChanged);
    // The namespace is spelled out because the member function of the same name would hide the
    // free one.
    changed |= update(m_fontDisplayName, editor::fontDisplayName(choice, font),
                      &EditorController::fontDisplayNameChanged);
    changed |= update(m_alignment, alignment, &EditorController::alignmentChanged);
    if (changed)
        Q_EMIT stateChanged();
}

} // namespace quillo::editor
