/*
 * Turns colour roles stored as character properties into foreground formats for the dark
 * appearance. The two public builders share one role lookup: one rewrites a single format, the
 * other walks a block's fragments and yields ranges relative to the block's start. Ranges built
 * here carry a marker property, and by that marker a later call finds and replaces them among the
 * formats already on a layout.
 */
#include "text/RoleColorFormats.h"

#include "model/TextAttributes.h"
#include "text/TextFormatProperties.h"

#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>
#include <optional>

namespace quillo::text::RoleColorFormats {

namespace {

// The role whose value follows the appearance, if the format has one other than the label.
std::optional<model::ColorRole> appearanceRole(const QTextCharFormat &format)
{
    if (!format.hasProperty(TextProperty::ColorRole))
        return std::nullopt;
    // The property holds the role's number plus one, so a stored 3 means role 2. Numbers outside
    // the span after label up to purple give no role.
    const int role = format.intProperty(TextProperty::ColorRole) - 1;
    if (role <= int(model::ColorRole::label) || role > int(model::ColorRole::purple))
        return std::nullopt;
    return model::ColorRole(role);
}

} // namespace

QTextCharFormat resolved(QTextCharFormat format, bool dark)
{
    if (dark) {
        if (const auto role = appearanceRole(format))
            format.setForeground(model::colorForRole(*role, true));
    }
    return format;
}

QList<QTextLayout::FormatRange> forParagraph(const QTextBlock &block, bool dark)
{
    QList<QTextLayout::FormatRange> formats;
    if (!dark)
        return formats;
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const auto role = appearanceRole(fragment.charFormat());
        if (!role)
            continue;
        QTextCharFormat format;
        format.setForeground(model::colorForRole(*role, true));
        // The marker by which isOurs later tells these ranges from those set by others.
        format.setProperty(TextProperty::AppearanceColor, true);
        const int start = fragment.position() - blockStart;
        // Neighbouring fragments that differ in something else, such as weight, share one range:
        // red at 0 to 5 and red bold at 5 to 8 become start 0, length 8.
        if (!formats.isEmpty() && formats.back().format == format &&
            formats.back().start + formats.back().length == start)
            formats.back().length += fragment.length();
        else
            formats.append({start, fragment.length(), format});
    }
    return formats;
}

namespace {

bool isOurs(const QTextLayout::FormatRange &range)
{
    return range.format.hasProperty(TextProperty::AppearanceColor);
}

} // namespace

bool isApplied(const QTextLayout &layout)
{
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    return std::any_of(formats.begin(), formats.end(), isOurs);
}

void apply(QTextLayout &layout, const QList<QTextLayout::FormatRange> &formats)
{
    // Setting formats lays the layout out anew: only when something changes.
    if (formats.isEmpty() && !isApplied(layout))
        return;
    QList<QTextLayout::FormatRange> merged = layout.formats();
    // Old ranges go first, so repeated calls do not pile them up.
    merged.erase(std::remove_if(merged.begin(), merged.end(), isOurs), merged.end());
    merged.append(formats);
    layout.setFormats(merged);
}

} // namespace quillo::text::RoleColorFormats
