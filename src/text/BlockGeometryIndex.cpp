/*
 * Keeps paragraph heights and answers position queries from running sums that are filled in on
 * demand. setHeight() and splice() only lower m_topsValid, and top() later recomputes from there
 * to the index asked for. splice() leaves m_firstDirty alone, so the caller has to adjust it.
 */
#include "text/BlockGeometryIndex.h"

#include <algorithm>

namespace quillo::text {

void BlockGeometryIndex::reset(const std::vector<qreal> &heights)
{
    m_blocks.assign(heights.size(), Block{});
    for (std::size_t i = 0; i < heights.size(); ++i)
        m_blocks[i].height = heights[i];
    m_firstDirty = 0;
    m_topsValid = 0;
}

void BlockGeometryIndex::invalidateAll()
{
    for (Block &block : m_blocks) {
        block.laidOut = false;
        block.runs.reset();
    }
    m_firstDirty = 0;
}

void BlockGeometryIndex::splice(int first, int oldLast, int newCount)
{
    m_blocks.erase(m_blocks.begin() + first, m_blocks.begin() + oldLast + 1);
    m_blocks.insert(m_blocks.begin() + first, std::size_t(newCount), Block{});
    // Tops up to and including that of first depend only on paragraphs before it and stay valid.
    m_topsValid = std::min(m_topsValid, first + 1);
}

void BlockGeometryIndex::setHeight(int index, qreal height)
{
    Block &block = at(index);
    if (block.height == height)
        return;
    block.height = height;
    m_topsValid = std::min(m_topsValid, index + 1);
}

qreal BlockGeometryIndex::top(int index) const
{
    const int total = count();
    index = std::clamp(index, 0, total);
    if (int(m_tops.size()) != total + 1) {
        m_tops.resize(std::size_t(total) + 1);
        m_topsValid = std::min(m_topsValid, 0);
    }
    if (index >= m_topsValid) {
        int k = std::max(m_topsValid, 1);
        m_tops[0] = 0;
        for (; k <= index; ++k)
            m_tops[std::size_t(k)] = m_tops[std::size_t(k - 1)] + m_blocks[std::size_t(k - 1)].height;
        m_topsValid = index + 1;
    }
    return m_tops[std::size_t(index)];
}

int BlockGeometryIndex::indexAtY(qreal y) const
{
    const int total = count();
    if (total == 0)
        return -1;
    totalHeight(); // makes every top valid
    const auto end = m_tops.begin() + total;
    // Finds the first top beyond y and steps back one. With heights 32, 32 and 64 the tops are 0,
    // 32 and 64, so y = 32 gives paragraph 1; y = -5 would give -1 and is clamped to 0.
    const auto after = std::upper_bound(m_tops.begin(), end, y);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, total - 1);
}

void BlockGeometryIndex::markDirty(int index)
{
    at(index).laidOut = false;
    m_firstDirty = std::min(m_firstDirty, index);
}

} // namespace quillo::text
