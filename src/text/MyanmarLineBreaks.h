#pragma once

#include <QString>

namespace quillo::text {

// Line breaks inside Myanmar-script text (Myanmar, Sgaw and Pwo Karen). The script writes
// words without spaces, and Qt has no dictionary for it, so without help a line may break
// inside a syllable. These rules give syllable boundaries instead: a break may come before
// a letter, digit or sign that starts a syllable, never before a consonant that closes or
// stacks onto the syllable before it (one followed by asat U+103A or virama U+1039, with
// at most a dot below U+1037 between), never after a virama, never before a mark, never
// inside a number and never before the section signs U+104A and U+104B.

// Whether the character belongs to one of the Myanmar blocks (U+1000–U+109F,
// U+A9E0–U+A9FF, U+AA60–U+AA7F).
bool isMyanmarScript(char16_t c);

// Whether `position` lies between two characters of the Myanmar blocks, where these rules
// (rather than the general ones) decide.
bool isInsideMyanmarRun(const QString &text, int position);

// Whether a line may break before `position` (0 < position < size) inside a Myanmar run.
bool isMyanmarSyllableBreak(const QString &text, int position);

} // namespace quillo::text
