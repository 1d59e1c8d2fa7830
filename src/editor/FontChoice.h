#pragma once

#include "model/TextAttributes.h"

#include <QString>

#include <array>

namespace quillo::editor {

// The font families the format panel offers.
enum class FontChoice { system, rounded, serif, mono, avenir, georgia, noteworthy };

QString rawValue(FontChoice choice);
QString displayName(FontChoice choice);

constexpr std::array<FontChoice, 7> allFontChoices()
{
    return {FontChoice::system, FontChoice::rounded, FontChoice::serif,     FontChoice::mono,
            FontChoice::avenir, FontChoice::georgia, FontChoice::noteworthy};
}

// The font of a choice with the bold and italic traits at `pointSize`: the system font in
// one of its designs, or a named family.
model::TextFont makeFont(FontChoice choice, bool bold, bool italic, qreal pointSize);

// The choice a font belongs to, judged by its family name; the system font by its design.
FontChoice detectFontChoice(const model::TextFont &font);

// The name on the panel's font button for a font detected as `choice`.
QString fontDisplayName(FontChoice choice, const model::TextFont &font);

// Lets the named families of the choices draw with similar installed families where the
// machine lacks them. The stored family stays the requested name. Main thread; idempotent.
void registerFontSubstitutions();

} // namespace quillo::editor
