#pragma once

#include "export/PdfTextObject.h"

#include <QPaintDevice>

#include <memory>

namespace quillo::exporting {

class PdfTextRecordingEngine;

// A paint device that draws nothing and notes, for each text item painted on it, the text
// object Qt's PDF writer makes of the same item: its font, its glyphs and which characters
// each glyph cluster was shaped from. Pages painted once on a QPdfWriter and once on this
// recorder (with the writer's metrics) give one PdfTextObject for each text object of the
// PDF, in the same order, so that the PDF can be given the text as it was written where its
// glyphs alone do not say it (reordered vowels, stacked consonants, ligatures).
class PdfTextRecorder : public QPaintDevice
{
public:
    // Takes its size and resolution from `writer`, which must outlive it.
    explicit PdfTextRecorder(const QPaintDevice &writer);
    ~PdfTextRecorder() override;

    PdfTextRecorder(const PdfTextRecorder &) = delete;
    PdfTextRecorder &operator=(const PdfTextRecorder &) = delete;

    // Starts the next page; the first page needs no call.
    void newPage();
    PdfTextPages takePages();

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    const QPaintDevice &m_writer;
    std::unique_ptr<PdfTextRecordingEngine> m_engine;
};

} // namespace quillo::exporting
