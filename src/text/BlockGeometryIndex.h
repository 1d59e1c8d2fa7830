#pragma once

#include "text/ParagraphRuns.h"

#include <memory>
#include <vector>

namespace quillo::text {

// The heights and tops of a document's paragraphs, as far as they are laid out: every
// paragraph before `firstDirty()` is laid out, the others may hold estimates. Tops are sums
// of the heights before, kept lazily, so an edit that changes one height costs nothing until
// a top below it is asked for.
class BlockGeometryIndex
{
public:
    struct Block
    {
        qreal height = 0;
        // Set when the paragraph's layout is complete; a paragraph in runs may have runs and
        // not be laid out: its height is then partly estimated.
        bool laidOut = false;
        bool darkColors = false;             // the appearance its role colors were given for
        std::shared_ptr<ParagraphRuns> runs; // set for a paragraph laid out in runs
    };

    int count() const { return int(m_blocks.size()); }
    const Block &at(int index) const { return m_blocks[std::size_t(index)]; }
    Block &at(int index) { return m_blocks[std::size_t(index)]; }

    // `count` paragraphs with these heights, none laid out.
    void reset(const std::vector<qreal> &heights);
    // Every paragraph is to be laid out again; the heights stay as estimates.
    void invalidateAll();
    // Paragraphs [first, oldLast] are replaced by `newCount` ones, not laid out, of height 0.
    void splice(int first, int oldLast, int newCount);

    void setHeight(int index, qreal height);
    // The top of a paragraph (or of the end, for `count()`), relative to the first one's.
    qreal top(int index) const;
    qreal totalHeight() const { return top(count()); }
    // The paragraph holding `y` (relative to the first one's top), clamped to the document.
    int indexAtY(qreal y) const;

    int firstDirty() const { return m_firstDirty; }
    void setFirstDirty(int index) { m_firstDirty = index; }
    bool isComplete() const { return m_firstDirty >= count(); }
    // The paragraph is to be laid out again, its height kept as an estimate until then.
    void markDirty(int index);

private:
    std::vector<Block> m_blocks;
    mutable std::vector<qreal> m_tops; // m_tops[i] = sum of heights before i, valid below m_topsValid
    mutable int m_topsValid = 0;
    int m_firstDirty = 0;
};

} // namespace quillo::text
