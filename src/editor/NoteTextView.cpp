#include "editor/NoteTextView.h"

#include "input/KeyEventCodes.h"

#include "editor/TextControlRequests.h"
#include "input/KeyTranslation.h"
#include "model/Checklist.h"
#include "model/ContentArchive.h"
#include "model/Palette.h"
#include "text/InertHtmlDocument.h"
#include "text/NoteBodyFont.h"
#include "text/PaperDrawing.h"
#include "text/TextDocumentConversion.h"
#include "ui/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTimer>

#include <cmath>
#include <memory>

namespace quillo::editor {

using text::attributedText;
using text::blockFormat;
using text::charFormat;
using text::drawPaper;
using text::insertAttributedText;
using text::replaceRange;
using text::RuledDocumentLayout;
using text::textAttributes;

// One half of the selection bookkeeping of a replaceText step: the first item of the
// step hands back the old selection when the step is undone, the last one the new
// selection when it is redone. The view applies it after the document has finished.
class SelectionUndoItem : public QAbstractUndoItem
{
public:
    enum class When { undo, redo };

    SelectionUndoItem(NoteTextView *view, When when, int anchor, int position)
        : m_view(view), m_when(when), m_selection(anchor, position)
    {
    }

    void undo() override
    {
        if (m_when == When::undo && m_view)
            m_view->m_pendingSelection = m_selection;
    }

    void redo() override
    {
        if (m_when == When::redo && m_view)
            m_view->m_pendingSelection = m_selection;
    }

private:
    QPointer<NoteTextView> m_view;
    When m_when;
    std::pair<int, int> m_selection;
};

NoteTextView::NoteTextView(QWidget *parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    viewport()->setAutoFillBackground(false);
    setNoteDocument(new QTextDocument(this));
    connect(this, &QTextEdit::cursorPositionChanged, this, &NoteTextView::keepCaretFragmentVisible);
    // A restored top line stays until the user scrolls (bar or wheel), moves the caret,
    // clicks or edits; until then it is kept at the top while the layout learns the heights
    // of the text above it.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_pendingTop.reset(); });
    connect(this, &QTextEdit::textChanged, this, [this] {
        m_pendingTop.reset();
        m_deferredSelection.reset();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!m_restoringPlace) {
            m_pendingTop.reset();
            m_deferredSelection.reset();
        }
    });
    takeOverCaretRequests();
    updateBackgroundColor();
    applyLanguageTextSettings();
}

void NoteTextView::takeOverCaretRequests()
{
    // The control asks QTextEdit to scroll to a caret rectangle it takes from the paragraph's
    // own layout; the request comes here instead, and goes on unchanged where that is right.
    m_controlRequests = new TextControlRequests(this);
    connect(m_controlRequests, &TextControlRequests::visibilityRequested, this,
            &NoteTextView::ensureCaretVisible);
    // Its repaints of the caret (the blink, a move) miss a caret in runs: repaint that too.
    connect(m_controlRequests, &TextControlRequests::updateRequested, this,
            &NoteTextView::repaintCaretInRuns);
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (!isVisible())
            return;
        const QTextCursor cursor = textCursor();
        const bool inRuns =
            cursor.hasSelection() && (isInRuns(cursor.selectionStart()) || isInRuns(cursor.selectionEnd()));
        // The control repaints only what it thinks changed, from the empty layouts.
        if (inRuns || m_selectionInRuns)
            viewport()->update();
        m_selectionInRuns = inRuns;
        // A selected line's band covers the whole line as placed on the ruling, which for a
        // line of fixed height (a Title's 64 points) reaches above the line the control knows
        // and repaints: the bands of the old and the new selection are repainted whole.
        const std::pair<int, int> selection{cursor.selectionStart(), cursor.selectionEnd()};
        repaintSelectionBand(m_shownSelection);
        repaintSelectionBand(selection);
        m_shownSelection = selection;
    });
}

void NoteTextView::repaintSelectionBand(std::pair<int, int> selection)
{
    const RuledDocumentLayout *layout = ruledLayout();
    if (!layout || selection.first >= selection.second)
        return;
    // Only what is on screen: the lines there are laid out, those beyond need not be.
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    const qreal left = layout->horizontalInset();
    const int firstShown = layout->hitTest(QPointF(left, scroll), Qt::FuzzyHit);
    const int lastShown = layout->hitTest(QPointF(left, scroll + height), Qt::FuzzyHit);
    if (selection.second < firstShown || selection.first > lastShown)
        return;
    qreal top = scroll;
    qreal bottom = scroll + height;
    if (selection.first >= firstShown) {
        const RuledDocumentLayout::LineInfo line = layout->lineAt(selection.first);
        if (line.isValid())
            top = line.fragment.top();
    }
    if (selection.second <= lastShown) {
        const RuledDocumentLayout::LineInfo line = layout->lineAt(selection.second);
        if (line.isValid())
            bottom = line.fragment.bottom();
    }
    viewport()->update(
        QRect(0, int(std::floor(top)) - scroll, viewport()->width(), int(std::ceil(bottom - top)) + 1));
}

bool NoteTextView::isInRuns(int position, bool layOutFirst) const
{
    const RuledDocumentLayout *layout = ruledLayout();
    if (!layout)
        return false;
    const QTextBlock block = document()->findBlock(position);
    // Where the control would lay the paragraph out to ask about it (the caret's), it is laid
    // out first, so one edited before it was laid out is not taken for one laid out whole.
    // Elsewhere nothing is laid out: a paragraph not laid out yet has not been drawn either.
    if (layOutFirst)
        layout->blockBoundingRect(block);
    return layout->isLaidOutInRuns(block);
}

QRectF NoteTextView::viewportRect(const QRectF &documentRect) const
{
    return documentRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void NoteTextView::ensureCaretVisible(const QRectF &controlRect)
{
    if (isInRuns(textCursor().position(), true)) {
        keepCaretFragmentVisible();
        return;
    }
    if (!m_controlRequests->passOn(controlRect))
        ensureCursorVisible();
}

void NoteTextView::repaintCaretInRuns()
{
    QRectF caret;
    if (isVisible() && isInRuns(textCursor().position()))
        caret = ruledLayout()->caretRect(textCursor().position(), 1).adjusted(-2, -1, 4, 1);
    if (!m_caretInRuns.isNull())
        viewport()->update(viewportRect(m_caretInRuns).toAlignedRect());
    if (!caret.isNull() && caret != m_caretInRuns)
        viewport()->update(viewportRect(caret).toAlignedRect());
    m_caretInRuns = caret;
}

bool NoteTextView::moveByLineInRuns(QKeyEvent *event)
{
    enum class Kind { up, down, lineStart, lineEnd, pageUp, pageDown };
    struct Binding
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Kind kind;
    };
    static constexpr Binding bindings[] = {
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Kind::up},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Kind::down},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Kind::lineStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Kind::lineEnd},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Kind::pageUp},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Kind::pageDown},
    };
    const Binding *binding = nullptr;
    QTextCursor::MoveMode mode = QTextCursor::MoveAnchor;
    for (const Binding &candidate : bindings) {
        if (event->matches(candidate.move) || event->matches(candidate.select)) {
            binding = &candidate;
            mode = event->matches(candidate.select) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
            break;
        }
    }
    const RuledDocumentLayout *layout = ruledLayout();
    if (!binding || !layout)
        return false;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const QTextBlock block = cursor.block();
    const bool vertical = binding->kind == Kind::up || binding->kind == Kind::down;
    const bool page = binding->kind == Kind::pageUp || binding->kind == Kind::pageDown;
    const QTextBlock neighbour = binding->kind == Kind::up ? block.previous() : block.next();
    // A page step from anywhere can cross a paragraph in runs.
    if (!isInRuns(position, true) &&
        !(vertical && neighbour.isValid() && isInRuns(neighbour.position(), true)) &&
        !(page && layout->hasParagraphsInRuns()))
        return false;

    const QRectF caret = layout->caretRect(position);
    // The column x the caret keeps over vertical moves, as QTextCursor keeps it.
    const qreal x = cursor.verticalMovementX() >= 0 ? layout->horizontalInset() + cursor.verticalMovementX()
                                                    : caret.left();
    int target = position;
    switch (binding->kind) {
    case Kind::up:
    case Kind::down:
        target = layout->verticalMove(position, binding->kind == Kind::up ? -1 : 1, x);
        // Extending a selection past the first or last line takes in the rest of the text.
        if (target < 0 && mode == QTextCursor::KeepAnchor)
            target = binding->kind == Kind::up ? 0 : document()->characterCount() - 1;
        break;
    case Kind::lineStart:
    case Kind::lineEnd: {
        const RuledDocumentLayout::LineInfo line = layout->lineAt(position);
        target = block.position() + line.start;
        if (binding->kind == Kind::lineEnd) {
            target += line.length;
            // A wrapped line ends before the space it broke at, so the caret stays on it.
            if (!line.last && line.length > 0 && document()->characterAt(target - 1).isSpace())
                --target;
        }
        break;
    }
    case Kind::pageUp:
    case Kind::pageDown: {
        // A screen's worth of whole lines of the caret's height, so that Page Up undoes Page
        // Down; the caret keeps its place on the screen.
        const QRectF line = layout->lineAt(position).fragment;
        const qreal lineHeight = std::max<qreal>(line.height(), 1);
        const qreal lines = std::max<qreal>(1, std::floor(viewport()->height() / lineHeight));
        const int step = int(std::lround(lines * lineHeight)) * (binding->kind == Kind::pageUp ? -1 : 1);
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(bar->value() + step);
        target = layout->hitTest(QPointF(x, line.center().y() + step), Qt::FuzzyHit);
        break;
    }
    }
    if (target >= 0) {
        cursor.setPosition(target, mode);
        if (vertical)
            cursor.setVerticalMovementX(int(std::lround(x - layout->horizontalInset())));
        setTextCursor(cursor);
    }
    event->accept();
    return true;
}

NoteTextView::~NoteTextView() = default;

void NoteTextView::installLayout(QTextDocument *document)
{
    // Text without a font of its own is in the note's body font.
    const QFont font = text::noteBodyFont();
    // Asking the document for its layout would create Qt's own and have it lay out the text
    // first: a layout of ours is found among its children instead (the one it uses, as a
    // replaced layout is deleted). The font comes after, which ours takes in lazily.
    if (!document->findChild<RuledDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        document->setDocumentLayout(new RuledDocumentLayout(document));
    document->setDefaultFont(font);
    document->setUndoRedoEnabled(true);
}

void NoteTextView::setNoteDocument(QTextDocument *document)
{
    // The layout must be in place before QTextEdit sees the document.
    installLayout(document);
    QTextDocument *old = this->document();
    if (old)
        disconnect(old, &QTextDocument::undoCommandAdded, this, nullptr);
    m_undoLevels.clear();
    m_lastUndoCommandCount = document->availableUndoSteps();
    setDocument(document);
    connect(document, &QTextDocument::undoCommandAdded, this, &NoteTextView::undoLevelAdded);
    // Heights learnt above a restored top line move it: it is scrolled to again (after
    // QTextEdit has taken the new size into its scroll range).
    if (RuledDocumentLayout *layout = ruledLayout())
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &NoteTextView::scrollToPendingTop, Qt::QueuedConnection);
    updateBackgroundColor();
    updateLayoutMetrics();
}

RuledDocumentLayout *NoteTextView::ruledLayout() const
{
    return qobject_cast<RuledDocumentLayout *>(document()->documentLayout());
}

void NoteTextView::setLanguage(input::KeyboardLanguage language)
{
    m_language = language;
}

void NoteTextView::applyLanguageTextSettings()
{
    const bool script = input::layout(m_language) != nullptr;
    setAttribute(Qt::WA_InputMethodEnabled, !script);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void NoteTextView::setPaperStyle(model::PaperStyle style)
{
    if (style == m_paperStyle)
        return;
    m_paperStyle = style;
    updateBackgroundColor();
}

void NoteTextView::setNoteBackground(const model::NoteBackground &background)
{
    if (background == m_noteBackground)
        return;
    m_noteBackground = background;
    updateBackgroundColor();
}

void NoteTextView::setForcedAppearance(std::optional<bool> dark)
{
    if (dark == m_forcedDark)
        return;
    m_forcedDark = dark;
    updateBackgroundColor();
}

bool NoteTextView::isDarkAppearance() const
{
    if (m_forcedDark)
        return *m_forcedDark;
    return ui::Theme::isDark(palette());
}

void NoteTextView::updateBackgroundColor()
{
    const bool dark = isDarkAppearance();
    const QColor page = m_noteBackground.pageColor(dark);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, page);
    colors.setColor(QPalette::Text, model::colorForRole(model::ColorRole::label, dark));
    const QColor accent = model::Palette::accent().resolved(dark);
    QColor highlight = accent;
    highlight.setAlphaF(dark ? 0.45f : 0.25f);
    colors.setColor(QPalette::Highlight, highlight);
    colors.setColor(QPalette::HighlightedText, model::colorForRole(model::ColorRole::label, dark));
    // Setting the palette comes back here through changeEvent; ignore that echo.
    m_updatingPalette = true;
    setPalette(colors);
    m_updatingPalette = false;
    if (RuledDocumentLayout *layout = ruledLayout()) {
        layout->setDarkAppearance(dark);
        layout->setCaretColor(accent);
    }
    viewport()->update();
}

void NoteTextView::updateLayoutMetrics()
{
    // QTextEdit gives the document the viewport's width; the layout centres its column in it.
    if (RuledDocumentLayout *layout = ruledLayout()) {
        const qreal width = viewport()->width();
        if (std::abs(document()->pageSize().width() - width) > 0.5)
            document()->setPageSize(QSizeF(width, -1));
        layout->setTopInset(firstLineTop);
        layout->setBottomInset(verticalInset);
    }
}

QSizeF NoteTextView::textInsets() const
{
    return QSizeF(RuledDocumentLayout::horizontalInsetForWidth(viewport()->width()), verticalInset);
}

model::TextAttributes NoteTextView::typingAttributes() const
{
    return textAttributes(currentCharFormat(), textCursor().blockFormat());
}

void NoteTextView::setTypingAttributes(const model::TextAttributes &attributes)
{
    // With a selection QTextEdit would format the selected text; text typed over a
    // selection takes the format of its first character anyway.
    if (textCursor().hasSelection())
        return;
    setCurrentCharFormat(charFormat(attributes));
}

void NoteTextView::replaceText(int start, int length, const model::AttributedText &replacement,
                               const QString &actionName, int selectionStart, int selectionLength)
{
    QTextDocument *doc = document();
    const QTextCursor before = textCursor();
    QTextCursor cursor(doc);
    m_pendingStepName = actionName;
    cursor.beginEditBlock();
    doc->appendUndoItem(
        new SelectionUndoItem(this, SelectionUndoItem::When::undo, before.anchor(), before.position()));
    replaceRange(cursor, start, length, replacement);
    const int textLength = doc->characterCount() - 1;
    const int selStart = std::clamp(selectionStart, 0, textLength);
    const int selEnd = selStart + std::clamp(selectionLength, 0, textLength - selStart);
    doc->appendUndoItem(new SelectionUndoItem(this, SelectionUndoItem::When::redo, selStart, selEnd));
    cursor.endEditBlock();
    m_pendingStepName.clear();

    QTextCursor selection(doc);
    selection.setPosition(selStart);
    selection.setPosition(selEnd, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

namespace {

// Calls `visit(existingFormatIndex, wantedId)` for every piece of the document in [start,
// start + changed.length()) that has one character format now and one run of `changed`, in
// one walk over blocks, fragments and runs together; stops when `visit` returns false.
// `wanted` collects the distinct formats of the runs; `wantedId` indexes it.
template <typename Visit>
bool forEachFormatPiece(const QTextDocument &document, int start, const model::AttributedText &changed,
                        std::vector<std::pair<model::TextAttributes, QTextCharFormat>> &wanted, Visit visit)
{
    const int end = start + changed.length();
    auto run = changed.runs().begin();
    if (run == changed.runs().end())
        return true;
    int runEnd = start + run->length;
    // Runs repeat a few attribute sets; each set's format is made once.
    auto idOf = [&](const model::TextAttributes &attributes) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i].first == attributes)
                return int(i);
        }
        wanted.emplace_back(attributes, charFormat(attributes));
        return int(wanted.size() - 1);
    };
    int wantedId = idOf(run->attributes);
    auto visitRange = [&](int from, int to, int existing) {
        for (int position = from; position < to;) {
            while (runEnd <= position && std::next(run) != changed.runs().end()) {
                ++run;
                runEnd += run->length;
                wantedId = idOf(run->attributes);
            }
            if (!visit(existing, wantedId))
                return false;
            position = std::min(to, runEnd);
        }
        return true;
    };
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        int fragmentStart = block.position();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragmentStart + fragment.length();
            const int from = std::max(fragmentStart, start);
            const int to = std::min(fragmentEnd, end);
            if (to > from && !visitRange(from, to, fragment.charFormatIndex()))
                return false;
            fragmentStart = fragmentEnd;
        }
        // The block separator: its format is the character format of the next block.
        const int separator = block.position() + block.length() - 1;
        if (separator >= start && separator < end && block.next().isValid() &&
            !visitRange(separator, separator + 1, block.next().charFormatIndex()))
            return false;
    }
    return true;
}

// The properties to merge over the whole range so that every character gets the format of
// its run in `changed`: the changes all pieces agree on. None when pieces want different
// values for one property, or when a property must go (a merge cannot remove one).
std::optional<QTextCharFormat> commonFormatChange(const QTextDocument &document, int start,
                                                  const model::AttributedText &changed)
{
    const QList<QTextFormat> formats = document.allFormats();
    std::vector<std::pair<model::TextAttributes, QTextCharFormat>> wanted;
    QMap<int, QVariant> common;
    // Each pair of (format there now, format wanted) is judged once.
    QSet<QPair<int, int>> seen;
    bool agreed = forEachFormatPiece(document, start, changed, wanted, [&](int existingIndex, int wantedId) {
        if (seen.contains({existingIndex, wantedId}))
            return true;
        seen.insert({existingIndex, wantedId});
        const QMap<int, QVariant> existing = formats.value(existingIndex).properties();
        const QMap<int, QVariant> want = wanted[std::size_t(wantedId)].second.properties();
        for (auto it = existing.begin(); it != existing.end(); ++it) {
            if (!want.contains(it.key()))
                return false;
        }
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (existing.value(it.key()) == it.value())
                continue;
            const auto found = common.constFind(it.key());
            if (found != common.constEnd() && found.value() != it.value())
                return false;
            common.insert(it.key(), it.value());
        }
        return true;
    });
    if (!agreed || common.isEmpty())
        return std::nullopt;
    // Merging must also leave alone what each piece already has right.
    for (const auto &[existingIndex, wantedId] : std::as_const(seen)) {
        Q_UNUSED(existingIndex);
        const QMap<int, QVariant> want = wanted[std::size_t(wantedId)].second.properties();
        for (auto it = common.begin(); it != common.end(); ++it) {
            if (want.value(it.key()) != it.value())
                return std::nullopt;
        }
    }
    QTextCharFormat format;
    for (auto it = common.begin(); it != common.end(); ++it)
        format.setProperty(it.key(), it.value());
    return format;
}

} // namespace

void NoteTextView::replaceAttributes(int start, const model::AttributedText &changed,
                                     const QString &actionName, int selectionStart, int selectionLength,
                                     bool paragraphStylesChanged)
{
    QTextDocument *doc = document();
    const QTextCursor before = textCursor();
    const int textLength = doc->characterCount() - 1;
    start = std::clamp(start, 0, textLength);
    const int end = std::min(start + changed.length(), textLength);
    QTextCursor cursor(doc);
    m_pendingStepName = actionName;
    cursor.beginEditBlock();
    doc->appendUndoItem(
        new SelectionUndoItem(this, SelectionUndoItem::When::undo, before.anchor(), before.position()));
    // Characters, block separators included: a separator's format is the character format
    // of the block after it, as in the conversion to and from attributed text. When every
    // run changes by the same properties (Bold over a selection, say), one merge does it.
    if (const std::optional<QTextCharFormat> common = commonFormatChange(*doc, start, changed)) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(*common);
    } else {
        int runStart = start;
        for (const model::AttributedText::Run &run : changed.runs()) {
            const int runEnd = std::min(runStart + run.length, end);
            if (runEnd > runStart) {
                cursor.setPosition(runStart);
                cursor.setPosition(runEnd, QTextCursor::KeepAnchor);
                cursor.setCharFormat(charFormat(run.attributes));
            }
            runStart += run.length;
        }
    }
    // Paragraph styles: a paragraph that starts in the range takes the style of its first
    // character (of its line break when it is empty). Runs and blocks are walked together.
    if (paragraphStylesChanged && !changed.isEmpty()) {
        auto run = changed.runs().begin();
        int runEnd = start + run->length;
        for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            if (block.position() < start)
                continue;
            while (runEnd <= block.position() && std::next(run) != changed.runs().end()) {
                ++run;
                runEnd += run->length;
            }
            const QTextBlockFormat format = blockFormat(run->attributes.paragraphStyle);
            if (format != block.blockFormat()) {
                QTextCursor paragraph(block);
                paragraph.setBlockFormat(format);
            }
        }
    }
    const int selStart = std::clamp(selectionStart, 0, textLength);
    const int selEnd = selStart + std::clamp(selectionLength, 0, textLength - selStart);
    doc->appendUndoItem(new SelectionUndoItem(this, SelectionUndoItem::When::redo, selStart, selEnd));
    cursor.endEditBlock();
    m_pendingStepName.clear();

    // The selection stays as the user made it (direction included) when it already is the
    // one asked for, and the view does not move.
    const QTextCursor current = textCursor();
    if (current.selectionStart() == selStart && current.selectionEnd() == selEnd)
        return;
    QTextCursor selection(doc);
    selection.setPosition(selStart);
    selection.setPosition(selEnd, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void NoteTextView::setParagraphFormat(const QTextBlockFormat &format, const QString &actionName)
{
    QTextCursor cursor = textCursor();
    m_pendingStepName = actionName;
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
    m_pendingStepName.clear();
}

void NoteTextView::undoLevelAdded()
{
    // A new level drops whatever could have been redone: the levels above the count seen
    // before it was added.
    const int commands = document()->availableUndoSteps();
    while (!m_undoLevels.empty() && m_undoLevels.back().commandsAfter > m_lastUndoCommandCount)
        m_undoLevels.pop_back();
    m_undoLevels.push_back(
        {commands, m_pendingStepName.isEmpty() ? QStringLiteral("Typing") : m_pendingStepName});
    m_lastUndoCommandCount = commands;
}

int NoteTextView::undoDepth() const
{
    const int commands = document()->availableUndoSteps();
    const auto done =
        std::upper_bound(m_undoLevels.begin(), m_undoLevels.end(), commands,
                         [](int count, const UndoLevel &level) { return count < level.commandsAfter; });
    return int(done - m_undoLevels.begin());
}

QString NoteTextView::undoActionName() const
{
    const int depth = undoDepth();
    if (!document()->isUndoAvailable() || depth == 0)
        return {};
    return m_undoLevels[std::size_t(depth - 1)].name;
}

QString NoteTextView::redoActionName() const
{
    const int depth = undoDepth();
    if (!document()->isRedoAvailable() || depth >= int(m_undoLevels.size()))
        return {};
    return m_undoLevels[std::size_t(depth)].name;
}

void NoteTextView::undo()
{
    m_pendingSelection.reset();
    QTextEdit::undo();
    m_lastUndoCommandCount = document()->availableUndoSteps();
    applyPendingSelection();
}

void NoteTextView::redo()
{
    m_pendingSelection.reset();
    QTextEdit::redo();
    m_lastUndoCommandCount = document()->availableUndoSteps();
    applyPendingSelection();
}

void NoteTextView::applyPendingSelection()
{
    if (!m_pendingSelection)
        return;
    const int textLength = document()->characterCount() - 1;
    QTextCursor selection(document());
    selection.setPosition(std::clamp(m_pendingSelection->first, 0, textLength));
    selection.setPosition(std::clamp(m_pendingSelection->second, 0, textLength), QTextCursor::KeepAnchor);
    m_pendingSelection.reset();
    setTextCursor(selection);
}

QPointF NoteTextView::documentPoint(const QPointF &viewportPoint) const
{
    return viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

std::optional<int> NoteTextView::checkboxAt(const QPointF &viewportPoint) const
{
    const QTextDocument *doc = document();
    const RuledDocumentLayout *layout = ruledLayout();
    if (!layout || doc->isEmpty())
        return std::nullopt;
    const QPointF point = documentPoint(viewportPoint);
    int position = layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return std::nullopt;
    position = std::min(position, doc->characterCount() - 2);
    const QTextBlock block = doc->findBlock(position);
    const auto prefix = model::listPrefix(block.text(), 0);
    if (prefix != model::ListPrefix::openBox && prefix != model::ListPrefix::doneBox)
        return std::nullopt;
    const QRectF box = layout->characterRect(block.position()).adjusted(-8, -4, 8, 4);
    if (!box.contains(point))
        return std::nullopt;
    return block.position();
}

void NoteTextView::toggleCheckbox(int paragraphStart)
{
    const QTextBlock block = document()->findBlock(paragraphStart);
    if (!block.isValid())
        return;
    const bool isLast = !block.next().isValid();
    // The paragraph with its line break; the last one has none.
    const int length = block.length() - (isLast ? 1 : 0);
    const model::AttributedText paragraph = attributedText(*document(), block.position(), length);
    const auto toggled = model::toggledChecklistLine(paragraph);
    if (!toggled)
        return;
    const bool wasDone = model::listPrefix(paragraph.string(), 0) == model::ListPrefix::doneBox;
    const QTextCursor current = textCursor();
    const int selectionStart = current.selectionStart();
    replaceText(block.position(), length, *toggled,
                wasDone ? QStringLiteral("Uncheck Item") : QStringLiteral("Check Item"), selectionStart,
                current.selectionEnd() - selectionStart);
}

void NoteTextView::insertTypedText(const QString &text)
{
    // Typed like any other text: over the selection, with the typing attributes, merged
    // into the typing undo step by the document.
    QTextCursor cursor = textCursor();
    cursor.insertText(text, currentCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteTextView::deleteBackward()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(this, &release);
}

void NoteTextView::insertNewline()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(this, &release);
}

bool NoteTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the keys the view handles itself, so no menu shortcut takes them first:
        // Alt types English, Ctrl+B/I/U format, Ctrl+1 to Ctrl+5 switch the language.
        auto *key = static_cast<QKeyEvent *>(event);
        const input::KeyDecision decision =
            input::decideKey(input::keyPositionCode(*key), input::currentKeyPlatform(), key->modifiers(),
                             input::charactersIgnoringModifiers(*key), m_language);
        if (decision.action != input::KeyDecision::Action::passOn) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void NoteTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        // Qt's own Return resets the style of an empty paragraph that has one instead of
        // breaking it; a new paragraph here always continues the paragraph's style.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(cursor.blockFormat(), currentCharFormat());
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    const input::KeyDecision decision =
        input::decideKey(input::keyPositionCode(*event), input::currentKeyPlatform(), event->modifiers(),
                         input::charactersIgnoringModifiers(*event), m_language);
    switch (decision.action) {
    case input::KeyDecision::Action::insertText:
        insertTypedText(decision.text);
        event->accept();
        return;
    case input::KeyDecision::Action::formatShortcut:
        Q_EMIT formatShortcutPressed(decision.shortcut);
        event->accept();
        return;
    case input::KeyDecision::Action::requestLanguage:
        Q_EMIT languageChangeRequested(decision.language);
        event->accept();
        return;
    case input::KeyDecision::Action::passOn:
        break;
    }
    if (moveByLineInRuns(event))
        return;
    QTextEdit::keyPressEvent(event);
}

void NoteTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    // Qt's text control selects the word from the paragraph's own lines, which a paragraph in
    // runs does not have: the word is selected here instead.
    if (event->button() != Qt::LeftButton ||
        !isInRuns(cursorForPosition(event->position().toPoint()).position()))
        return;
    QTextCursor word = cursorForPosition(event->position().toPoint());
    word.select(QTextCursor::WordUnderCursor);
    if (word.hasSelection())
        setTextCursor(word);
}

QVariant NoteTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Where an input method shows its candidates: the caret, which the control would place at
    // the top of a paragraph in runs.
    if ((query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) &&
        isInRuns(textCursor().position())) {
        const int position = query == Qt::ImCursorRectangle ? textCursor().position() : textCursor().anchor();
        return viewportRect(ruledLayout()->caretRect(position)).translated(viewport()->pos()).toRect();
    }
    return QTextEdit::inputMethodQuery(query);
}

void NoteTextView::mousePressEvent(QMouseEvent *event)
{
    m_pendingTop.reset();
    m_deferredSelection.reset();
    // Double clicks arrive as their own event, so only a first click toggles a box.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        if (const auto box = checkboxAt(event->position())) {
            toggleCheckbox(*box);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void NoteTextView::paintEvent(QPaintEvent *event)
{
    {
        // The page scrolls with the text: it is drawn in document coordinates.
        QPainter painter(viewport());
        const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-offset);
        drawPaper(painter, m_paperStyle, m_noteBackground, isDarkAppearance(),
                  QRectF(event->rect()).translated(offset));
    }
    QTextEdit::paintEvent(event);
}

void NoteTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    updateLayoutMetrics();
    if (m_pendingTop)
        scrollToPendingTop();
}

void NoteTextView::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    // Scrolling asked for while hidden (at a size not yet final) is made good here: a
    // restored top line, or else the caret.
    if (m_pendingTop)
        scrollToPendingTop();
    else
        keepCaretFragmentVisible();
    if (m_didRequestInitialFocus || !window())
        return;
    m_didRequestInitialFocus = true;
    // After the window has finished showing, once per view.
    QTimer::singleShot(0, this, [view = QPointer<NoteTextView>(this)] {
        if (view && view->window() && !view->hasFocus())
            view->setFocus(Qt::OtherFocusReason);
    });
}

void NoteTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        !m_updatingPalette)
        updateBackgroundColor();
}

void NoteTextView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // Undo and redo go through this view, which also restores selections.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &NoteTextView::undo);
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &NoteTextView::redo);
        }
    }
    menu->exec(event->globalPos());
}

QMimeData *NoteTextView::createMimeDataFromSelection() const
{
    // Plain text and HTML for other programs, and our archive, which this view prefers.
    // (Qt's own mime data lists a fixed set of formats, so it cannot carry ours.)
    const QTextCursor cursor = textCursor();
    const QTextDocumentFragment fragment(cursor);
    auto *mime = new QMimeData;
    QString plain = fragment.toPlainText();
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    mime->setText(plain);
    mime->setHtml(fragment.toHtml());
    const QByteArray archive = model::encodeContentArchive(attributedText(
        *document(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    if (!archive.isEmpty())
        mime->setData(attributedTextMimeType, archive);
    return mime;
}

bool NoteTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // Pictures are never part of a note.
    return source->hasFormat(attributedTextMimeType) || source->hasText() || source->hasHtml();
}

namespace {

// Rich text from another program, made into text a note can hold: pictures and other
// objects go, text in the default (black) color follows the appearance as the label color,
// and every paragraph sits on the ruling with a fixed line height.
model::AttributedText foreignRichText(const QString &html)
{
    // Nothing the HTML names is loaded: a picture or background could be a local file, a
    // pipe that never answers or an endless device.
    text::InertHtmlDocument scratch;
    scratch.setHtml(html);
    const model::AttributedText text = attributedText(scratch);
    model::AttributedText result;
    const model::ParagraphStyle ruled = *model::defaultAttributes().paragraphStyle;
    int start = 0;
    for (const model::AttributedText::Run &run : text.runs()) {
        // Sizes and line heights beyond what the format panel sets are held to its limits.
        model::TextAttributes attributes = model::withinEditableLimits(run.attributes);
        const bool plainInk = !attributes.foregroundColor ||
                              (!attributes.foregroundColor->isRole() &&
                               (attributes.foregroundColor->fixedValue() | 0xff000000) == 0xff000000);
        if (plainInk)
            attributes.foregroundColor = model::TextColor::role(model::ColorRole::label);
        if (!attributes.font)
            attributes.font = model::defaultAttributes().font;
        if (!attributes.paragraphStyle || (attributes.paragraphStyle->minimumLineHeight <= 0 &&
                                           attributes.paragraphStyle->maximumLineHeight <= 0)) {
            model::ParagraphStyle style = ruled;
            if (attributes.paragraphStyle)
                style.alignment = attributes.paragraphStyle->alignment;
            attributes.paragraphStyle = style;
        }
        QString piece = text.string().mid(start, run.length);
        start += run.length;
        piece.remove(QChar::ObjectReplacementCharacter);
        result.append(piece, attributes);
    }
    return result;
}

} // namespace

void NoteTextView::insertFromMimeData(const QMimeData *source)
{
    QTextCursor cursor = textCursor();
    std::optional<model::AttributedText> ours;
    if (source->hasFormat(attributedTextMimeType))
        ours = model::decodeContentArchive(source->data(attributedTextMimeType));
    if (ours) {
        insertAttributedText(cursor, *ours);
    } else if (source->hasHtml()) {
        insertAttributedText(cursor, foreignRichText(source->html()));
    } else if (source->hasText()) {
        // Plain text takes the typing attributes, as typed text does, on the ruling.
        model::TextAttributes typing = typingAttributes();
        if (!typing.paragraphStyle)
            typing.paragraphStyle = model::defaultAttributes().paragraphStyle;
        insertAttributedText(cursor, model::AttributedText(source->text(), typing));
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

model::ReadingPlace NoteTextView::readingPlace() const
{
    const QTextCursor cursor = textCursor();
    model::ReadingPlace place{cursor.anchor(), cursor.position(), 0, 0};
    if (m_deferredSelection) {
        place.anchor = m_deferredSelection->first;
        place.position = m_deferredSelection->second;
    }
    if (m_pendingTop) {
        place.topPosition = m_pendingTop->first;
        place.topOffset = m_pendingTop->second;
        return place;
    }
    const RuledDocumentLayout *layout = ruledLayout();
    const int y = verticalScrollBar()->value();
    if (!layout || y <= 0)
        return place;
    place.topPosition = layout->hitTest(QPointF(layout->horizontalInset(), y), Qt::FuzzyHit);
    const RuledDocumentLayout::LineInfo line = layout->lineAt(place.topPosition);
    if (place.topPosition < 0 || !line.isValid()) {
        place.topPosition = 0;
        return place;
    }
    // The line's start is counted from its paragraph's.
    place.topPosition = document()->findBlock(place.topPosition).position() + line.start;
    place.topOffset = y - int(std::floor(line.fragment.top()));
    return place;
}

namespace {

// The nearest cursor position at or before `position` in the document: a position inside a
// character cluster (a text changed since the place was kept) moves to the cluster's start.
int cursorPositionAtOrBefore(const QTextDocument &document, int position)
{
    position = std::clamp(position, 0, std::max(0, document.characterCount() - 1));
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid())
        return position;
    const QString text = block.text();
    const int offset = position - block.position();
    if (offset <= 0 || offset >= text.size())
        return position;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(offset);
    if (clusters.isAtBoundary())
        return position;
    return block.position() + std::max<qsizetype>(0, clusters.toPreviousBoundary());
}

} // namespace

void NoteTextView::restoreReadingPlace(const model::ReadingPlace &place)
{
    const QTextDocument &text = *document();
    QTextCursor cursor(document());
    cursor.setPosition(cursorPositionAtOrBefore(text, place.anchor));
    cursor.setPosition(cursorPositionAtOrBefore(text, place.position), QTextCursor::KeepAnchor);
    const int top = cursorPositionAtOrBefore(text, place.topPosition);
    m_pendingTop = std::make_pair(top, place.topOffset);
    // Placing the caret lays the text out down to it. A caret far below the top line (the
    // user scrolled up to read) waits there until the idle layout has reached it, so that
    // opening costs the first screen only; meanwhile the caret is at the top line.
    constexpr int nearBlocks = 200;
    const int caretBlock = text.findBlock(cursor.selectionEnd()).blockNumber();
    if (caretBlock - text.findBlock(top).blockNumber() > nearBlocks) {
        m_deferredSelection = std::make_pair(cursor.anchor(), cursor.position());
        cursor.setPosition(top);
        // The layout's size need not change when it gets there (its estimates were right),
        // so whether it has is looked at now and then.
        if (!m_deferredSelectionCheck) {
            m_deferredSelectionCheck = new QTimer(this);
            m_deferredSelectionCheck->setInterval(100);
            connect(m_deferredSelectionCheck, &QTimer::timeout, this, &NoteTextView::applyDeferredSelection);
        }
        m_deferredSelectionCheck->start();
    }
    m_restoringPlace = true;
    setTextCursor(cursor);
    m_restoringPlace = false;
    // Its band is drawn with the first showing; the next change repaints it away.
    m_shownSelection = {cursor.selectionStart(), cursor.selectionEnd()};
    scrollToPendingTop();
}

void NoteTextView::applyDeferredSelection()
{
    const RuledDocumentLayout *layout = ruledLayout();
    if (!m_deferredSelection || !layout) {
        if (m_deferredSelectionCheck)
            m_deferredSelectionCheck->stop();
        return;
    }
    const auto [anchor, position] = *m_deferredSelection;
    if (!layout->isLaidOutThrough(document()->findBlock(std::max(anchor, position))))
        return;
    m_deferredSelection.reset();
    m_deferredSelectionCheck->stop();
    QTextCursor cursor(document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // The top line stays where it is; the caret is where it was left, if off screen.
    const QScrollBar *bar = verticalScrollBar();
    const int scroll = bar->value();
    m_restoringPlace = true;
    setTextCursor(cursor);
    m_restoringPlace = false;
    verticalScrollBar()->setValue(scroll);
}

void NoteTextView::scrollToPendingTop()
{
    // Hidden, the view has no final size yet, and the line's place depends on it.
    const RuledDocumentLayout *layout = ruledLayout();
    if (!m_pendingTop || !layout || !isVisible())
        return;
    const RuledDocumentLayout::LineInfo line = layout->lineAt(m_pendingTop->first);
    if (!line.isValid())
        return;
    // Setting the value triggers no scroll-bar action, so the line stays pending.
    verticalScrollBar()->setValue(int(std::floor(line.fragment.top())) + m_pendingTop->second);
}

void NoteTextView::keepCaretFragmentVisible()
{
    // A hidden view scrolls nothing; asking where the caret is would lay out the text up to
    // it (the whole note, while a note is loaded). Showing the view brings the caret in.
    const RuledDocumentLayout *layout = ruledLayout();
    if (!layout || !isVisible())
        return;
    const QTextCursor cursor = textCursor();
    const RuledDocumentLayout::LineInfo line = layout->lineAt(cursor.position());
    if (!line.isValid())
        return;
    QRectF fragment = line.fragment;
    // The first line shows the space above it, the last one the space below it.
    const QTextBlock block = cursor.block();
    if (!block.previous().isValid() && line.number == 0)
        fragment.setTop(0);
    if (!block.next().isValid() && line.last)
        fragment.setBottom(layout->documentSize().height());
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value();
    const int height = viewport()->height();
    if (fragment.height() >= height || fragment.top() < top)
        bar->setValue(int(std::floor(fragment.top())));
    else if (fragment.bottom() > top + height)
        bar->setValue(int(std::ceil(fragment.bottom() - height)));
}

} // namespace quillo::editor
