#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/ocr/seal_ink.h"

#include <vector>

namespace doc::convert {

// What the caller of a read knows of the seals stamped on a raster cut from
// a page whose red seals it found and painted out: their rings in the
// raster's pixels, and the raster as it was before. No rings where none
// reaches the raster (it need not be searched), and then no raster either.
struct RasterSeals {
    std::vector<SealRing> rings;
    PageImage asWas;
};

class IOcrEngine {
public:
    virtual ~IOcrEngine() = default;

    virtual const char* name() const = 0;
    virtual bool isReady() const = 0;
    virtual Status recognize(const PageImage& page, std::vector<OcrLine>* lines) = 0;
    // Per-region records of the last recognize call; null for an engine that keeps none.
    virtual const std::vector<OcrCandidate>* candidates() const = 0;
    // Reads the whole raster as one line, without looking for text in it:
    // for a crop already known to hold one line the detector may miss (a
    // lone digit). An engine that cannot fails, and callers go without.
    virtual Status recognizeLine(const PageImage& crop, OcrLine* line)
    {
        (void)crop;
        (void)line;
        return {3, "OCR engine reads no single lines"};
    }
    // Reads each raster as recognize() would, one list of lines (and, when
    // candidates is not null, of candidates) per raster. An engine that
    // batches lines reads those of all the rasters together, so many small
    // rasters (a table's cells) fill its batches and threads; here they are
    // read one after another. The first failure is returned.
    virtual Status recognizeEach(const std::vector<PageImage>& rasters, std::vector<std::vector<OcrLine>>* lines,
                                 std::vector<std::vector<OcrCandidate>>* candidates)
    {
        if (lines == nullptr) {
            return {1, "OCR output is null"};
        }
        lines->assign(rasters.size(), {});
        if (candidates != nullptr) {
            candidates->assign(rasters.size(), {});
        }
        for (std::size_t i = 0; i < rasters.size(); ++i) {
            if (Status status = recognize(rasters[i], &(*lines)[i]); !status.ok()) {
                return status;
            }
            const std::vector<OcrCandidate>* read = this->candidates();
            if (candidates != nullptr && read != nullptr) {
                (*candidates)[i] = *read;
            }
        }
        return {};
    }
    // As recognizeEach, for rasters whose seals the caller painted out (one
    // entry of `seals` each): an engine that tells a seal's ink from the
    // print it lies on reads the rasters as it would have with the seals in
    // place. One that does not reads them as they are.
    virtual Status recognizeEachUnsealed(const std::vector<PageImage>& rasters, const std::vector<RasterSeals>& seals,
                                         std::vector<std::vector<OcrLine>>* lines,
                                         std::vector<std::vector<OcrCandidate>>* candidates)
    {
        (void)seals;
        return recognizeEach(rasters, lines, candidates);
    }
    // Reads each crop as recognizeLine() would; a crop that cannot be read
    // gives an empty line. An engine that reads no single lines, or is not
    // ready, fails at the first crop.
    virtual Status recognizeLines(const std::vector<PageImage>& crops, std::vector<OcrLine>* lines)
    {
        if (lines == nullptr) {
            return {1, "OCR output is null"};
        }
        lines->assign(crops.size(), {});
        for (std::size_t i = 0; i < crops.size(); ++i) {
            Status status = recognizeLine(crops[i], &(*lines)[i]);
            if (status.code == 3) {
                return status;
            }
            if (!status.ok()) {
                (*lines)[i] = OcrLine{};
            }
        }
        return {};
    }
};

} // namespace doc::convert
