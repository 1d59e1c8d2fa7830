#pragma once

#include <QList>
#include <QTextLayout>

class QTextBlock;
class QTextCharFormat;

namespace quillo::text::RoleColorFormats {

// Text in a role color (secondary label, red, …) is stored with the role's light value.
// The layout gives it the appearance's value through formats set on the QTextLayout that
// lays it out, when it is laid out, so drawing only draws. The label role has no brush of
// its own: it is the painter's pen, set for the appearance when drawing.

// `format` with the role color's value for the appearance.
QTextCharFormat resolved(QTextCharFormat format, bool dark);

// The formats for the role colors of the paragraph's own layout in the appearance: empty in
// the light, whose values the text already carries.
QList<QTextLayout::FormatRange> forParagraph(const QTextBlock &block, bool dark);

// Whether a paragraph's own layout holds formats set by `apply`.
bool isApplied(const QTextLayout &layout);

// Sets `formats` on a paragraph's own layout in place of those set before, keeping the
// formats others set there (the text control's for text an input method is composing).
void apply(QTextLayout &layout, const QList<QTextLayout::FormatRange> &formats);

} // namespace quillo::text::RoleColorFormats
