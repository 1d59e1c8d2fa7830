#pragma once

#include <QByteArray>
#include <QImage>

namespace quillo::exporting {

// Encodes a picture as a PNG of 8-bit RGBA pixels with no further chunks (no color
// profile, gamma or text). Made for the tall pictures of notes: each row is stored as its
// difference from the row above (the paper repeats row after row, so most rows become
// zeros) and compressed in bands on all cores, several times faster than Qt's general
// encoder at these sizes. Empty bytes when the image is null or compression fails.
QByteArray encodePng(const QImage &image, int compressionLevel = 1);

} // namespace quillo::exporting
