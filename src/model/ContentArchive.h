#pragma once

#include "model/AttributedText.h"

#include <QByteArray>

#include <optional>

namespace quillo::model {

// The bytes kept in a note's contentData: a CBOR archive of one attributed text, tagged
// with our format name and version. Every attribute of TextAttributes is carried exactly;
// text is stored as UTF-8, so an unpaired surrogate (never produced by editing) reads back
// as '?'. Returns an empty array when the text holds a value that no archive may carry:
// a point size that is not finite and positive, a weight outside 1...1000, a paragraph
// measure that is negative or not finite, or an enumeration value out of range.
QByteArray encodeContentArchive(const AttributedText &text);

// The attributed text of an archive written by encodeContentArchive, or none for any other
// bytes. Never throws, and allocates only in proportion to the bytes actually given.
// Font sizes and paragraph measures are brought within the editor's limits
// (withinEditableLimits), so the text read back may differ from an archive's extreme values.
std::optional<AttributedText> decodeContentArchive(const QByteArray &data);

} // namespace quillo::model
