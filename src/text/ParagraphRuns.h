#pragma once

#include "text/PlacedLine.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextOption>

#include <functional>
#include <memory>
#include <vector>

class QElapsedTimer;
class QPaintDevice;
class QTextBlock;
class QTextLayout;

namespace quillo::text {

class LinePlacer;

// A long paragraph laid out in runs of lines (text pasted without line breaks, common in
// Myanmar script, which ends sentences with "။"): each run has a QTextLayout of its own over
// part of the paragraph's text, cut at line starts where RunStartRule allows, so that its
// lines are those of a layout of the whole paragraph. The runs are laid out from the
// paragraph's start only as far as something asks (`extend`); an edit lays out again only
// from the line before it until the new lines meet the old line starts (`update`), so typing
// shapes a few lines rather than the whole paragraph.
class ParagraphRuns
{
public:
    // What laying runs out needs from the document layout.
    struct Context
    {
        const LinePlacer &placer;
        QPaintDevice *device = nullptr; // fonts are resolved for it
        QFont font;                     // the document's default font
        QTextOption option;             // the paragraph's text option
        bool dark = false;              // role colors take their dark values
        int longParagraphLength = 4000; // run sizes are parts of it
    };

    // Lines [firstLine, firstLine + lineCount) of `layout`, whose position 0 is the
    // paragraph offset `offset`; the layout's y = 0 is at paragraph y `shiftY`. The layout
    // may hold lines outside that range (text since edited, or the start of the next run):
    // they are never used.
    struct Run
    {
        std::shared_ptr<QTextLayout> layout;
        int firstLine = 0;
        int lineCount = 0;
        int offset = 0;
        qreal top = 0; // paragraph y of the run's first line fragment
        qreal shiftY = 0;
        int firstNumber = 0; // the paragraph's line number of the run's first line
        int start() const;
        int end() const;
    };

    // A paragraph with no runs yet.
    explicit ParagraphRuns(const QTextBlock &block);

    // Adds runs until they reach below paragraph y `untilY`, past offset `untilOffset` and
    // line `untilLine` (-1: no need), or the text ends, or `clock` passes `budgetNs`.
    void extend(const QTextBlock &block, const Context &context, qreal untilY, int untilOffset, int untilLine,
                const QElapsedTimer *clock = nullptr, qint64 budgetNs = -1);
    // The runs of `old` after an edit of [at, at + removed) into `added` characters: the
    // lines around the edit laid out again, the rest kept; null when the change cannot be
    // taken in part (the paragraph is then laid out anew).
    static std::shared_ptr<ParagraphRuns> update(const QTextBlock &block, const Context &context,
                                                 const ParagraphRuns &old, int at, int removed, int added);

    const std::vector<Run> &runs() const { return m_runs; }
    int length() const { return m_length; }
    const QTextBlockFormat &format() const { return m_format; }
    bool isComplete() const { return m_complete; }
    int coveredTo() const { return m_runs.empty() ? 0 : m_runs.back().end(); }
    int lineCount() const { return m_runs.empty() ? 0 : m_runs.back().firstNumber + m_runs.back().lineCount; }
    // The height of the lines so far, without paragraph spacing.
    qreal linesHeight() const { return m_height; }
    // The paragraph's height, the part not laid out yet estimated from the part that is
    // (`estimate` before anything is).
    qreal height(qreal estimate) const;

    // Lines among those laid out; nothing is laid out here.
    PlacedLine line(int number) const;
    // The number of the line holding paragraph offset `offset`, which must be covered.
    int lineNumberAt(int offset) const;
    // The number of the first line of the run that holds paragraph y `y`.
    int firstLineOfRunAtY(qreal y) const;

private:
    void place(const LinePlacer &placer);
    int layOutLines(QTextLayout &layout, int start, const Context &context,
                    const std::function<bool(int lineStart, int lineEnd)> &stop) const;
    std::shared_ptr<QTextLayout> makeLayout(const QTextBlock &block, const Context &context, int start,
                                            int end) const;

    std::vector<Run> m_runs;
    int m_length = 0; // the paragraph's text length
    QTextBlockFormat m_format;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    int m_neutralPrefix = 0; // see RunStartRule
    QChar::Script m_leadingScript = QChar::Script_Common;
    qreal m_height = 0;
    bool m_complete = false;
};

} // namespace quillo::text
