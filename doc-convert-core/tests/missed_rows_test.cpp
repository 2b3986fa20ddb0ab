#include "doc-convert-core/converter/missed_rows.h"

#include "doc-convert-core/converter/page_routines.h"

#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::ocrLine;

// A crop of three rows of small marks set wide apart at 200 dpi, as an
// invoice's cipher lines are; the crop's page box and the paper it is read
// with.
constexpr double kDpi = 200.0;
const Box kCrop{50.0, 80.0, 800.0, 140.0};
constexpr int kPaper = 30;
constexpr double kRows[] = {100.0, 140.0, 180.0};

cv::Mat rowsOfMarks()
{
    cv::Mat page(400, 1000, CV_8UC3, cv::Scalar(250, 250, 250));
    for (const double top : kRows) {
        for (int x = 80; x < 780; x += 16) {
            cv::rectangle(page, cv::Rect(x, static_cast<int>(top), 9, 12), cv::Scalar(40, 40, 40), cv::FILLED);
        }
    }
    return page;
}

// Each row found whole, in the smaller raster's pixels.
std::vector<OcrLine> wholeRows(const PageImage& raster)
{
    const double scale = raster.width / (kCrop.width + 2.0 * kPaper);
    std::vector<OcrLine> rows;
    for (const double top : kRows) {
        rows.push_back(ocrLine("small", (80.0 - kCrop.x + kPaper) * scale, (top - kCrop.y + kPaper) * scale,
                               700.0 * scale, 12.0 * scale));
    }
    return rows;
}

TEST(MissedRowsTest, RowsTheCropLeftUnreadAreSearchedAgainSmallerAndReadAtFullSize)
{
    const cv::Mat pixels = rowsOfMarks();
    const PageImage page = testing::rasterPage(pixels, kDpi);
    FakeOcrEngine ocr;
    ocr.answer = wholeRows;
    ocr.lineAnswer = [](const PageImage& crop) {
        OcrLine line = ocrLine("whole", 0, 0, crop.width, crop.height, 0.9);
        return line;
    };
    const PageImage cropped = cropPageImage(page, kCrop, "#text", kPaper).image;
    // The first row read as a piece a tenth of its width, the second not at
    // all, the third whole.
    CropLines read;
    read.lines = {ocrLine("piece", 80, 100, 70, 12), ocrLine("third", 80, 180, 700, 12)};
    read.cropOf = {0, 0};
    read.cutOff = {0.0, 0.0};
    ASSERT_TRUE(readRowsTheCropsMissed(page, ocr, {cropped}, {kCrop}, kPaper, read).ok());
    ASSERT_EQ(ocr.rasters.size(), 1u);
    EXPECT_LT(ocr.rasters[0].width, 0.7 * (kCrop.width + 2.0 * kPaper));
    EXPECT_EQ(ocr.lineCrops.size(), 2u) << "the two rows left unread, read at full size";
    std::vector<std::string> texts;
    for (const OcrLine& line : read.lines) {
        texts.push_back(line.text);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"third", "whole", "whole"}));
    ASSERT_EQ(read.cropOf.size(), read.lines.size());
    ASSERT_EQ(read.cutOff.size(), read.lines.size());
    for (const OcrLine& line : read.lines) {
        EXPECT_NEAR(line.x, 80.0, 2.0) << line.text;
        EXPECT_NEAR(line.width, 700.0, 3.0) << line.text;
        if (line.text == "whole") {
            ASSERT_EQ(line.words.size(), 1u);
            EXPECT_EQ(line.words[0].text, line.text);
        }
    }

    // Every row read but for a mark or two: nothing is searched again.
    ocr.rasters.clear();
    ocr.lineCrops.clear();
    read.lines = {ocrLine("first", 80, 100, 670, 12), ocrLine("second", 80, 140, 700, 12),
                  ocrLine("third", 80, 180, 700, 12)};
    read.cropOf = {0, 0, 0};
    read.cutOff = {0.0, 0.0, 0.0};
    ASSERT_TRUE(readRowsTheCropsMissed(page, ocr, {cropped}, {kCrop}, kPaper, read).ok());
    EXPECT_TRUE(ocr.rasters.empty());
    EXPECT_EQ(read.lines.size(), 3u);

    // A row found again but read unsurely at full size stays unread.
    ocr.lineAnswer = [](const PageImage& crop) { return ocrLine("doubtful", 0, 0, crop.width, crop.height, 0.3); };
    read.lines = {ocrLine("third", 80, 180, 700, 12)};
    read.cropOf = {0};
    read.cutOff = {0.0};
    ASSERT_TRUE(readRowsTheCropsMissed(page, ocr, {cropped}, {kCrop}, kPaper, read).ok());
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].text, "third");
}

} // namespace
} // namespace doc::convert
