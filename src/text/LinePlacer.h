#pragma once

#include <QRectF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextOption>

class QTextBlock;
class QTextLine;

namespace quillo::text {

// How the lines of a paragraph sit on the ruling: as wide as the text column, broken
// between Myanmar syllables, each line fragment as tall as the paragraph's line height (32
// or 64 for text the application writes) with the baseline from RuledLineLayout.
class LinePlacer
{
public:
    qreal columnWidth() const { return m_columnWidth; }
    void setColumnWidth(qreal width) { m_columnWidth = width; }

    // Sets a line's width, keeps Myanmar syllables whole and places it `y` below the top
    // of its layout; returns its fragment height.
    qreal place(QTextLine &line, const QString &text, const QTextBlockFormat &format, qreal y) const;
    // The fragment (the full line height) of a placed line, in its layout's coordinates.
    QRectF fragment(const QTextBlockFormat &format, const QTextLine &line) const;

    // The text option a paragraph is laid out with.
    static QTextOption option(const QTextBlock &block, QTextOption documentOption);
    // The height of one line fragment: the paragraph's line height when it has one
    // (minimum = maximum for text the application writes), the natural height otherwise.
    static qreal fragmentHeight(const QTextBlockFormat &format, qreal natural);
    // Whether every line of the paragraph is as tall as its format says, whatever its text.
    static bool hasFixedLineHeight(const QTextBlockFormat &format);
    static qreal paragraphSpacing(const QTextBlockFormat &format);

private:
    static void keepMyanmarSyllablesWhole(QTextLine &line, const QString &text);

    qreal m_columnWidth = 760;
};

} // namespace quillo::text
