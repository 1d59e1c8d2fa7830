#include "export/PngEncoder.h"

#include "export/Crc32.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace quillo::exporting {
namespace {

constexpr qsizetype kChunkLimit = 1 << 20; // IDAT chunks of at most 1 MiB

void appendChunk(QByteArray &png, const char type[4], QByteArrayView data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    const qsizetype typeAt = png.size();
    png.append(type, 4);
    png.append(data);
    char crc[4];
    qToBigEndian(crc32(QByteArrayView(png.constData() + typeAt, png.size() - typeAt)), crc);
    png.append(crc, 4);
}

// One row as non-premultiplied RGBA bytes.
void unpremultipliedRow(const uchar *source, uchar *row, int width)
{
    std::memcpy(row, source, std::size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        uchar *pixel = row + 4 * x;
        const int alpha = pixel[3];
        if (alpha == 255)
            continue;
        if (alpha == 0) {
            pixel[0] = pixel[1] = pixel[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            pixel[c] = uchar(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
    }
}

// Rows [first, last) as filtered PNG rows, compressed as raw deflate data that a later part
// can follow: the final part closes the stream, the others end on a byte boundary.
struct CompressedPart
{
    QByteArray data;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

CompressedPart compressRows(const QImage &image, int first, int last, bool final, int level)
{
    CompressedPart part;
    const int width = image.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    z_stream stream{};
    // The fastest level: the differences between rows are mostly runs of zeros, which it
    // packs nearly as tightly as the slower levels.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return part;
    std::vector<uchar> out(256 * 1024);
    std::vector<uchar> previous(rowBytes, 0);
    std::vector<uchar> current(rowBytes);
    std::vector<uchar> filtered(rowBytes + 1);
    if (first > 0)
        unpremultipliedRow(image.constScanLine(first - 1), previous.data(), width);
    bool failed = false;
    auto deflateSome = [&](const uchar *data, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef *>(data);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR) {
                failed = true;
                return;
            }
            part.data.append(reinterpret_cast<const char *>(out.data()),
                             qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (int y = first; y < last && !failed; ++y) {
        unpremultipliedRow(image.constScanLine(y), current.data(), width);
        // Filter "Up" (2): each byte minus the byte above it; the first row has none above.
        filtered[0] = y == 0 ? 0 : 2;
        if (y == 0) {
            std::memcpy(filtered.data() + 1, current.data(), rowBytes);
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = uchar(current[i] - previous[i]);
        }
        part.adler = adler32(part.adler, filtered.data(), uInt(filtered.size()));
        part.length += uLong(filtered.size());
        deflateSome(filtered.data(), filtered.size(), Z_NO_FLUSH);
        current.swap(previous);
    }
    if (!failed)
        deflateSome(nullptr, 0, final ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&stream);
    part.ok = !failed;
    return part;
}

} // namespace

QByteArray encodePng(const QImage &input, int compressionLevel)
{
    if (input.isNull())
        return {};
    const QImage image = input.format() == QImage::Format_RGBA8888_Premultiplied
                             ? input
                             : input.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = image.width();
    const int height = image.height();

    // Tall pictures are compressed in bands on the processor's cores; the bands' deflate
    // data join into one stream, as each but the last ends on a byte boundary.
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
    const int bands = std::max(1, std::min(cores, height / 2048));
    std::vector<CompressedPart> parts(static_cast<std::size_t>(bands));
    {
        std::vector<std::thread> workers;
        for (int band = 0; band < bands; ++band) {
            const int first = int(qint64(height) * band / bands);
            const int last = int(qint64(height) * (band + 1) / bands);
            auto work = [&parts, &image, band, first, last, bands, compressionLevel] {
                parts[std::size_t(band)] =
                    compressRows(image, first, last, band == bands - 1, compressionLevel);
            };
            if (band == bands - 1)
                work();
            else
                workers.emplace_back(work);
        }
        for (std::thread &worker : workers)
            worker.join();
    }
    QByteArray compressed("\x78\x01", 2); // deflate, 32 KiB window, no preset dictionary
    uLong adler = 1;
    for (const CompressedPart &part : parts) {
        if (!part.ok)
            return {};
        compressed.append(part.data);
        adler = adler32_combine(adler, part.adler, z_off_t(part.length));
    }
    char check[4];
    qToBigEndian(quint32(adler), check);
    compressed.append(check, 4);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    png.reserve(compressed.size() + 64 + (compressed.size() / kChunkLimit + 1) * 12);
    appendChunk(png, "IHDR", QByteArrayView(header, 13));
    for (qsizetype at = 0; at < compressed.size(); at += kChunkLimit)
        appendChunk(
            png, "IDAT",
            QByteArrayView(compressed.constData() + at, std::min(kChunkLimit, compressed.size() - at)));
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace quillo::exporting
