/*
 * Looks again for rows of text that an earlier reading of page crops left out, and merges what it
 * finds into that reading. Ink is compared with the lines already read to find missed bands; crops
 * with such bands are shrunk and searched once more, and each find on a band is cut from the page
 * and read there. The shrunk search supplies only positions, the second reading the text. The
 * lists lines, cropOf and cutOff run in step, one entry per line, and are changed only after both
 * OCR calls have returned.
 */
#include "doc-convert-core/converter/missed_rows.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// Lengths in inches.
constexpr double kLeastRow = 0.04;  // a band of ink rows: the height of small type at least
constexpr double kMostRow = 0.3;    // and at most a line of large type
constexpr double kUnread = 2.0;     // of a row's height: the inked columns of a few characters
constexpr double kLeastLine = 4.0;  // of a row's height: a stretch of a few characters
constexpr double kRowInk = 0.015;   // of the crop's width inked on a row of text
constexpr double kLook = 0.6;       // of the scale a crop is searched at: the second look's
constexpr double kSure = 0.6;       // least confidence of a line read again
constexpr double kCovered = 0.5;    // of a found line's width: covered by lines read already

// Rows in page pixels, not crop pixels; bottom is the row just after the last inked one.
struct Band {
    double top = 0.0;
    double bottom = 0.0;
};

// Bands of inked rows of a crop along which the lines read from it leave
// the ink of a few characters unread.
std::vector<Band> missedBands(const PageImage& page, const Box& crop, const std::vector<const OcrLine*>& lines)
{
    const double dpi = std::max(page.dpiX, page.dpiY);
    const cv::Rect rect = pixelsOf(page, crop);
    std::vector<Band> bands;
    if (rect.area() <= 0 || !(dpi > 0.0)) {
        return bands;
    }
    const cv::Mat ink = inkAgainstNearPaper(page, rect, dpi);
    if (ink.empty()) {
        return bands;
    }
    // A crop 1000 pixels wide needs 15 inked pixels in a row; the floor of 3 serves narrow crops.
    const int least = std::max(3, static_cast<int>(std::lround(kRowInk * ink.cols)));
    std::vector<bool> inked(static_cast<std::size_t>(ink.rows));
    for (int y = 0; y < ink.rows; ++y) {
        inked[static_cast<std::size_t>(y)] = cv::countNonZero(ink.row(y)) >= least;
    }
    for (int y = 0; y < ink.rows;) {
        if (!inked[static_cast<std::size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < ink.rows && inked[static_cast<std::size_t>(end)]) {
            ++end;
        }
        const int height = end - y;
        // At 300 dpi this keeps bands of 12 to 90 rows, so thin rules and tall pictures are passed
        // over.
        if (height >= kLeastRow * dpi && height <= kMostRow * dpi) {
            // The band's inked columns no line read from the crop spans.
            cv::Mat columns;
            // Flattens the band to a single row in which a column is set when any of its rows has
            // ink there.
            cv::reduce(ink.rowRange(y, end), columns, 0, cv::REDUCE_MAX);
            const double middle = rect.y + y + height / 2.0;
            for (const OcrLine* line : lines) {
                if (line->y <= middle && line->y + line->height >= middle) {
                    // Both ends are clamped to the crop, and the right end to no less than the
                    // left, because colRange needs an ordered range inside the matrix.
                    const int from = std::clamp(static_cast<int>(std::floor(line->x)) - rect.x, 0, columns.cols);
                    const int to = std::clamp(static_cast<int>(std::ceil(line->x + line->width)) - rect.x, from,
                                              columns.cols);
                    columns.colRange(from, to).setTo(0);
                }
            }
            // A band 20 rows high counts as missed from 40 unread inked columns on, so a stray
            // mark beside a read line does not bring on a second search.
            if (cv::countNonZero(columns) >= kUnread * height) {
                bands.push_back({static_cast<double>(rect.y + y), static_cast<double>(rect.y + end)});
            }
        }
        y = end;
    }
    return bands;
}

// Lines lying apart would give a negative width; zero keeps them from lowering the covered sum.
double overlapAcross(const OcrLine& a, const OcrLine& b)
{
    return std::max(0.0, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x));
}

// Heights of 20 and 30 need more than 10 shared rows, so neighbouring lines that only touch do not
// count as one row.
bool sharesRows(const OcrLine& a, const OcrLine& b)
{
    const double rows = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return rows > 0.5 * std::min(a.height, b.height);
}

} // namespace

// images[k] shows crops[k] at page scale with a border of paper pixels at the left and top, as the
// mapping back to the page assumes. A failed OCR call returns before read is touched.
Status readRowsTheCropsMissed(const PageImage& page, IOcrEngine& ocr, const std::vector<PageImage>& images,
                              const std::vector<Box>& crops, int paper, CropLines& read)
{
    PerfStage stage("ocr.missed_rows");
    const int limit = textDetectionLimitSide(std::max(page.dpiX, page.dpiY));
    std::vector<PageImage> small;
    std::vector<std::size_t> smallCrop;
    std::vector<Point2d> origins;
    std::vector<double> scales;
    std::vector<std::vector<Band>> missed(crops.size());
    for (std::size_t k = 0; k < crops.size() && k < images.size(); ++k) {
        std::vector<const OcrLine*> lines;
        for (std::size_t i = 0; i < read.lines.size(); ++i) {
            if (read.cropOf[i] == k) {
                lines.push_back(&read.lines[i]);
            }
        }
        missed[k] = missedBands(page, crops[k], lines);
        if (missed[k].empty()) {
            continue;
        }
        const PageImage& image = images[k];
        const cv::Mat pixels = pageImageToRgbRaster(image);
        if (pixels.empty()) {
            continue;
        }
        // A longest side of 2000 against a limit of 1000 gives 0.6 * 0.5 = 0.3; an image within
        // the limit is still shrunk to 0.6, so this search differs from one at the usual scale.
        const double scale = kLook * std::min(1.0, limit / static_cast<double>(std::max(image.width, image.height)));
        cv::Mat shrunk;
        cv::resize(pixels, shrunk, cv::Size(), scale, scale, cv::INTER_AREA);
        small.push_back(rgbPageImage(shrunk, image, scale, ""));
        // Crops can be skipped above, so position s in small is not the crop's number; smallCrop,
        // origins and scales lead back from it.
        smallCrop.push_back(k);
        origins.push_back({crops[k].x - paper, crops[k].y - paper});
        scales.push_back(scale);
    }
    stage.setDetail("crops=" + std::to_string(crops.size()) + " searched=" + std::to_string(small.size()));
    if (small.empty()) {
        return {};
    }
    std::vector<std::vector<OcrLine>> found;
    if (Status status = ocr.recognizeEach(small, &found, nullptr); !status.ok()) {
        return status;
    }
    // What was found on a missed band, in page pixels, read again at full size.
    std::vector<OcrLine> again;
    std::vector<std::size_t> againCrop;
    std::vector<PageImage> lineCrops;
    for (std::size_t s = 0; s < found.size() && s < small.size(); ++s) {
        const std::size_t k = smallCrop[s];
        for (const OcrLine& piece : found[s]) {
            OcrLine line;
            // Undoes the shrinking, then the shift: at scale 0.3, a piece 30 pixels wide is 100
            // wide on the page.
            line.x = origins[s].x + piece.x / scales[s];
            line.y = origins[s].y + piece.y / scales[s];
            line.width = piece.width / scales[s];
            line.height = piece.height / scales[s];
            const double middle = line.y + line.height / 2.0;
            // Finds off the missed bands are dropped, since the shrunk search also sees rows that
            // were read already.
            if (!std::any_of(missed[k].begin(), missed[k].end(),
                             [&](const Band& band) { return band.top <= middle && band.bottom >= middle; })) {
                continue;
            }
            const double margin = 0.15 * line.height;
            PageCrop cut = cropPageImage(page, {line.x - margin, line.y - margin, line.width + 2.0 * margin,
                                                line.height + 2.0 * margin},
                                         "#row");
            if (cut.image.width <= 0 || cut.image.height <= 0) {
                continue;
            }
            again.push_back(std::move(line));
            againCrop.push_back(k);
            lineCrops.push_back(std::move(cut.image));
        }
    }
    std::vector<OcrLine> texts;
    // Code 3 does not end the run: whatever texts were filled in are still used, and the loop
    // below stops at the shorter list.
    if (Status status = ocr.recognizeLines(lineCrops, &texts); !status.ok() && status.code != 3) {
        return status;
    }
    for (std::size_t i = 0; i < again.size() && i < texts.size(); ++i) {
        OcrLine& line = again[i];
        if (texts[i].text.empty() || texts[i].confidence < kSure) {
            continue;
        }
        line.text = std::move(texts[i].text);
        line.confidence = texts[i].confidence;
        line.quad = {{line.x, line.y}, {line.x + line.width, line.y}, {line.x + line.width, line.y + line.height},
                     {line.x, line.y + line.height}};
        // The new reading brings no word boxes into the result, so the whole line stands as one
        // word.
        line.words.assign(1, {line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence});
        // The pieces of this line read already, and how much of it they
        // and the other lines on its rows cover.
        double pieces = 0.0;
        double covered = 0.0;
        std::vector<std::size_t> held;
        // Lines added earlier in this loop are compared too, so a row found twice in a crop is not
        // added twice: the first copy counts as a piece and leaves too little new width.
        for (std::size_t j = 0; j < read.lines.size(); ++j) {
            const OcrLine& other = read.lines[j];
            if (!sharesRows(line, other)) {
                continue;
            }
            const double across = overlapAcross(line, other);
            covered += across;
            // Only a line of the same crop with at least 90% of its width inside the new one may
            // be replaced; lines of other crops just count as cover.
            if (read.cropOf[j] == againCrop[i] && across >= 0.9 * other.width) {
                pieces += other.width;
                held.push_back(j);
            }
        }
        if (line.width - pieces < kLeastLine * line.height || covered - pieces >= kCovered * line.width) {
            continue;
        }
        // held is in ascending order, so erasing from the back keeps the remaining positions
        // valid.
        for (auto j = held.rbegin(); j != held.rend(); ++j) {
            read.lines.erase(read.lines.begin() + static_cast<std::ptrdiff_t>(*j));
            read.cropOf.erase(read.cropOf.begin() + static_cast<std::ptrdiff_t>(*j));
            read.cutOff.erase(read.cutOff.begin() + static_cast<std::ptrdiff_t>(*j));
        }
        read.lines.push_back(std::move(line));
        read.cropOf.push_back(againCrop[i]);
        read.cutOff.push_back(0.0);
    }
    return {};
}

} // namespace doc::convert
