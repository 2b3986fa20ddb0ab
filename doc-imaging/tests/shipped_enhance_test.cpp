// The shipped smart-enhancement models (models/shipped, installed by the
// bootstrap) through the program's own enhancer: a page photographed under a
// hand's shadow and light falling off comes out evenly lit with its stamp
// still red, and the black-level gate lifts washed-out print only. Until the
// graphs are shipped (models/enhance/MODEL_CARD.md says why they are not
// yet) the tests are skipped; the black-level pair is also tried on its own,
// behind a stand-in illumination network of full light.

#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/smart_document_enhancer.h"
#include "doc-imaging/tests/pipeline_models.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace doc::imaging;
using doc::imaging::testing::shippedRoot;

namespace {

const cv::Scalar kPaper(236, 238, 240);
const cv::Scalar kStamp(200, 40, 40);

// An A4 text page at about 150 dpi (RGB) with a red stamp ring lower right;
// `inkLift` raises ink towards white, as faint print or an overexposed shot.
cv::Mat drawPage(double inkLift)
{
    cv::Mat page = doc::imaging::testing::renderTextPage(cv::Size(1240, 1754), 5, true, 1.0, kPaper);
    cv::circle(page, cv::Point(900, 1350), 150, kStamp, 18);
    page.convertTo(page, CV_32FC3);
    page = cv::Scalar::all(255.0) - (1.0 - inkLift) * (cv::Scalar::all(255.0) - page);
    return page;
}

// A hand's shadow (palm and four fingers, soft-edged) over the left of the
// page, and light falling to three quarters towards the bottom.
cv::Mat handLight(cv::Size size)
{
    cv::Mat hand(size, CV_32F, cv::Scalar(0.0f));
    cv::ellipse(hand, cv::Point(220, 900), cv::Size(260, 330), 10.0, 0.0, 360.0, cv::Scalar(1.0f), cv::FILLED);
    for (int f = 0; f < 4; ++f) {
        const cv::Point base(330 + f * 30, 700 + f * 110);
        cv::line(hand, base, base + cv::Point(380, -120 + f * 60), cv::Scalar(1.0f), 80);
    }
    cv::GaussianBlur(hand, hand, cv::Size(0, 0), 18.0);
    cv::Mat light(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        auto* row = light.ptr<float>(y);
        const float* h = hand.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            row[x] = (1.0f - 0.25f * float(y) / float(size.height)) * (1.0f - 0.5f * h[x]);
        }
    }
    return light;
}

QImage rgbToImage(const cv::Mat& rgb)
{
    cv::Mat bytes;
    rgb.convertTo(bytes, CV_8UC3);
    return QImage(bytes.data, bytes.cols, bytes.rows, int(bytes.step), QImage::Format_RGB888).copy();
}

QImage photograph(const cv::Mat& page, const cv::Mat& light)
{
    cv::Mat lit;
    cv::Mat light3;
    cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
    cv::multiply(page, light3, lit);
    return rgbToImage(lit);
}

// Pixels of the drawn page that are plain paper, away from any ink edge.
cv::Mat paperMask(const cv::Mat& page)
{
    cv::Mat mask;
    cv::inRange(page, kPaper - cv::Scalar::all(0.5), kPaper + cv::Scalar::all(0.5), mask);
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 4);
    return mask;
}

// 90th minus 10th percentile of the paper's brightness (luma, 0..255).
double paperSpread(const QImage& image, const cv::Mat& mask)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<float> values;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (m[x]) {
                values.push_back(0.299f * p[3 * x] + 0.587f * p[3 * x + 1] + 0.114f * p[3 * x + 2]);
            }
        }
    }
    std::sort(values.begin(), values.end());
    return values[values.size() * 9 / 10] - values[values.size() / 10];
}

// The stamp ring's mean colour (it lies under the light's fall-off).
cv::Vec3d stampColour(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Vec3d sum(0, 0, 0);
    int n = 0;
    for (int y = 1350 - 160; y < 1350 + 160; ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 900 - 160; x < 900 + 160; ++x) {
            const double r = std::hypot(x - 900.0, y - 1350.0);
            if (r > 144.0 && r < 156.0) {  // inside the ring's 18-pixel band
                sum += cv::Vec3d(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
                ++n;
            }
        }
    }
    return n ? sum / n : sum;
}

QString shippedModel(const char* name)
{
    return shippedRoot() + QStringLiteral("/ONNX/document_pipeline_v1/") + QLatin1String(name);
}

bool enhanceGraphShipped()
{
    return QFileInfo::exists(shippedModel("document_enhance_v1.onnx"));
}

// Mean brightness (luma) over the pixels where `mask` is set.
double meanLuma(const QImage& image, const cv::Mat& mask)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (m[x]) {
                sum += 0.299 * p[3 * x] + 0.587 * p[3 * x + 1] + 0.114 * p[3 * x + 2];
                ++n;
            }
        }
    }
    return n ? sum / n : 0.0;
}

}  // namespace

TEST(ShippedEnhancement, EvensOutAPageUnderAHandsShadow)
{
    if (!enhanceGraphShipped()) {
        GTEST_SKIP() << "no shipped illumination graph";
    }
    const cv::Mat page = drawPage(0.0);
    const QImage photo = photograph(page, handLight(page.size()));
    const cv::Mat paper = paperMask(page);
    ASSERT_GE(paperSpread(photo, paper), 40.0);

    const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(photo, shippedRoot(), false);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_LE(paperSpread(result.image, paper), 12.0);
    const cv::Vec3d stamp = stampColour(result.image);
    EXPECT_GT(stamp[0] - std::max(stamp[1], stamp[2]), 110.0) << stamp[0] << " " << stamp[1] << " " << stamp[2];
}

// A flat scan of printed lines (about 10-point type at 150 dpi, strokes two
// pixels wide) in near-black ink; `inkLift` as in drawPage.
cv::Mat drawPrint(double inkLift)
{
    cv::Mat page(cv::Size(1240, 1754), CV_8UC3, kPaper);
    const char* words[] = {"invoice", "total", "amount", "the", "of", "payment", "due", "date", "account",
                           "number", "and", "service", "period", "tax", "rate", "customer", "order", "to"};
    unsigned state = 12345;
    for (int y = 150; y < 1650; y += 36) {
        std::string line;
        while (line.size() < 70) {
            state = state * 1103515245u + 12345u;
            line += std::string(words[(state >> 16) % 18]) + " ";
        }
        cv::putText(page, line, cv::Point(100, y), cv::FONT_HERSHEY_SIMPLEX, 0.75, cv::Scalar(30, 30, 32), 2,
                    cv::LINE_AA);
    }
    page.convertTo(page, CV_32FC3);
    return cv::Scalar::all(255.0) - (1.0 - inkLift) * (cv::Scalar::all(255.0) - page);
}

// The shipped gate and map through the program's loader, with full light as
// the illumination: a flat scan of dark print is left alone; the same page
// washed out (faint print, lifted by 0.3 and 0.45 of white) is lifted, its
// ink brought most of the way back to the dark print's.
TEST(ShippedBlackLevel, LiftsWashedOutInkOnly)
{
    if (!QFileInfo::exists(shippedModel("black_level_gate_v1.onnx"))) {
        GTEST_SKIP() << "no shipped black-level pair";
    }
    doc::imaging::testing::PipelineRoot root({{"illumination_one.onnx", "document_enhance_v1.onnx"}});
    doc::imaging::testing::copyFile(shippedModel("black_level_gate_v1.onnx"),
                                    root.modelPath(QStringLiteral("black_level_gate_v1.onnx")));
    doc::imaging::testing::copyFile(shippedModel("black_level_map_v1.onnx"),
                                    root.modelPath(QStringLiteral("black_level_map_v1.onnx")));
    const cv::Mat dark = drawPrint(0.0);
    cv::Mat ink;
    cv::inRange(dark, cv::Scalar::all(0.0), cv::Scalar::all(100.0), ink);
    ASSERT_GT(cv::countNonZero(ink), 10000);
    const SmartDocumentEnhanceResult printed = SmartDocumentEnhancer::process(rgbToImage(dark), root.path(), true);
    ASSERT_EQ(printed.status, 0) << printed.message.toStdString();
    EXPECT_FALSE(printed.blackApplied) << "score " << printed.blackScore;
    const double printedInk = meanLuma(printed.image, ink);

    for (const double lift : {0.3, 0.45}) {
        const QImage photo = rgbToImage(drawPrint(lift));
        const SmartDocumentEnhanceResult washed = SmartDocumentEnhancer::process(photo, root.path(), false);
        const SmartDocumentEnhanceResult lifted = SmartDocumentEnhancer::process(photo, root.path(), true);
        ASSERT_EQ(lifted.status, 0) << lift << ": " << lifted.message.toStdString();
        EXPECT_TRUE(lifted.blackApplied) << lift << " score " << lifted.blackScore;
        const double before = meanLuma(washed.image, ink);
        const double after = meanLuma(lifted.image, ink);
        // Half or more of the washing undone.
        EXPECT_LT(after - printedInk, 0.5 * (before - printedInk)) << lift << ": ink " << printedInk << " printed, "
                                                                  << before << " washed, " << after << " lifted";
    }
}

// The editor's "智能增强" (the colour mode, which always asks the gate)
// runs with the shipped models; the gate lifts the ink of a washed-out page
// and leaves a page of dark print alone.
TEST(ShippedEnhancement, BlackLevelLiftsWashedOutInkOnly)
{
    if (!enhanceGraphShipped()) {
        GTEST_SKIP() << "no shipped illumination graph";
    }
    struct Case {
        const char* name;
        double inkLift;
        bool applied;
    };
    for (const Case& c : {Case{"dark print", 0.0, false}, Case{"washed out", 0.4, true}}) {
        const cv::Mat page = drawPage(c.inkLift);
        const QImage photo = photograph(page, handLight(page.size()));
        const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(photo, shippedRoot(), true);
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.message.toStdString();
        EXPECT_EQ(result.blackApplied, c.applied) << c.name << " score " << result.blackScore;

        QString error;
        const QImage edited = ColorOptimizer().optimize(photo, ColorOptimizer::SmartEnhance, shippedRoot(), &error);
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        EXPECT_NE(edited, photo) << c.name;
    }
}
