// Plumbing: the document pipeline models do not exist here; these tests run
// the enhancer on stand-in networks of tools/make_test_models.py that answer
// known fields, and check the contract, the checks and the rendering.

#include "doc-imaging/smart_document_enhancer.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/pipeline_models.h"
#include "doc-imaging/tests/synthetic_scenes.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QRegularExpression>

#include <opencv2/core/utility.hpp>

using namespace doc::imaging;
using namespace doc::imaging::detail;
using namespace doc::imaging::testing;

namespace {

const QString kEnhance = QStringLiteral("document_enhance_v1.onnx");
const QString kGate = QStringLiteral("black_level_gate_v1.onnx");
const QString kMap = QStringLiteral("black_level_map_v1.onnx");

// Stand-ins (null: none) as the enhancement, gate and black-level models.
void installEnhancerModels(const PipelineRoot& root, const char* enhance, const char* gate, const char* map)
{
    // A null entry leaves that model out of the root, which is how the tests produce a missing
    // file.
    const std::pair<const char*, QString> models[] = {{enhance, kEnhance}, {gate, kGate}, {map, kMap}};
    for (const auto& [standIn, name] : models) {
        if (standIn) {
            root.install(QString::fromLatin1(standIn), name);
        }
    }
}

// A text page under light that falls from full on the left to about half on
// the right and a little towards the bottom.
QImage shadedPage(int width, int height, unsigned seed = 4)
{
    cv::Mat page = renderTextPage(cv::Size(width, height), seed);
    for (int y = 0; y < height; ++y) {
        auto* row = page.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x) {
            // Light is 1.0 at the top left, 0.5 at the top right and 0.4 at the bottom right. The
            // max keeps a page one pixel wide or high from dividing by zero.
            const double light = 1.0 - 0.5 * x / std::max(1, width - 1) - 0.1 * y / std::max(1, height - 1);
            for (int c = 0; c < 3; ++c) {
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] * light);
            }
        }
    }
    return CvEngine::matToQImage(page);
}

QImage uniformPage(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Row padding left out: it is never written.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format()) {
        return false;
    }
    const size_t rowBytes = size_t(a.width()) * size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.constScanLine(y), a.constScanLine(y) + rowBytes, b.constScanLine(y))) {
            return false;
        }
    }
    return true;
}

// The field a stand-in network answers for the page, read through the same
// contract the enhancer builds.
std::vector<float> fieldOf(const QString& root, const QString& file, const char* output, const QImage& page)
{
    QString error;
    const auto session = acquireReadyModelSession(root, file, error);
    if (!session) {
        // Records the failure and goes on, since a function that returns a value cannot use the
        // fatal assertions.
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    auto inputs = makeContractInputs();
    // The view shares memory with the input tensor, so shrinking the page into it fills the
    // network's input. This has to happen before the run.
    cv::Mat view = contractView(inputs.front());
    const ContractRaster raster = prepareContractRaster(page);
    downsizeAreaContract(raster.rgb, raster.layout, view);
    const doc::convert::InferenceResult run = session->run(inputs);
    const doc::convert::InferenceTensor* tensor = findOutputTensor(run.outputs, output);
    return tensor ? tensor->floatData : std::vector<float>{};
}

// The rendering rule evaluated per pixel with four reads per grid, the
// straightforward way.
QImage referenceRender(const QImage& page, const std::vector<float>& light, const std::vector<float>& black)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    // Even the source is read through interpolated positions, because the sampling rule does not
    // map a row of pixels exactly onto itself. The light field has 320 cells per side, the
    // black-level field 20.
    const auto sc = makeAxisSamples(w, w), sr = makeAxisSamples(h, h);
    const auto lc = makeAxisSamples(w, 320), lr = makeAxisSamples(h, 320);
    const auto bc = makeAxisSamples(w, 20), br = makeAxisSamples(h, 20);
    const auto& t = byteToFloatTable();
    // Blends along the columns first, then between the two rows. The result is compared byte for
    // byte, so regrouping these float operations could move a value across a rounding step and
    // fail the test.
    const auto bilinear = [](const AxisSample& r, const AxisSample& c, const auto& at) {
        return (1.0f - r.fraction) * ((1.0f - c.fraction) * at(r.lower, c.lower) + c.fraction * at(r.lower, c.upper))
            + r.fraction * ((1.0f - c.fraction) * at(r.upper, c.lower) + c.fraction * at(r.upper, c.upper));
    };
    QImage out(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                const float s = bilinear(sr[size_t(y)], sc[size_t(x)],
                                         [&](int r, int c) { return t[rgb.constScanLine(r)[c * 3 + ch]]; });
                // Each cell holds four floats, of which the first three serve the colour channels,
                // hence the factor 4.
                const float l = bilinear(lr[size_t(y)], lc[size_t(x)],
                                         [&](int r, int c) { return light[size_t((r * 320 + c) * 4 + ch)]; });
                // The lower limit on the light prevents a division by zero, and the upper one
                // keeps a field value above 1 from darkening the page.
                float q = std::clamp(s / std::clamp(l, 1e-7f, 1.0f), 0.0f, 1.0f);
                // An empty field means the black level is not applied.
                if (!black.empty()) {
                    const float k = std::clamp(
                        bilinear(br[size_t(y)], bc[size_t(x)],
                                 [&](int r, int c) { return black[size_t((r * 20 + c) * 4 + ch)]; }),
                        0.0f, 0.5f);
                    // Moves the black level to 0 and stretches the rest back to full range. As k
                    // is at most 0.5, the divisor is never below 0.5. With k = 0.5, q = 0.75
                    // becomes 0.5.
                    q = std::clamp((q - k) / (1.0f - k), 0.0f, 1.0f);
                }
                // The cast truncates: 0.5 * 255 = 127.5 picks entry 127, which is 98.
                out.scanLine(y)[x * 3 + ch] = enhanceToneCurve[size_t(int(q * 255.0f))];
            }
        }
    }
    return out;
}

TEST(SmartDocumentEnhancer, ToneCurveAndAxisSamples)
{
    EXPECT_EQ(enhanceToneCurve[0], 0);
    EXPECT_EQ(enhanceToneCurve[127], 98);
    EXPECT_EQ(enhanceToneCurve[128], 99);
    EXPECT_EQ(enhanceToneCurve[182], 182);
    EXPECT_EQ(enhanceToneCurve[192], 201);
    EXPECT_EQ(enhanceToneCurve[255], 255);
    // A sorted table means that a brighter input never comes out darker than a darker one.
    EXPECT_TRUE(std::is_sorted(enhanceToneCurve.begin(), enhanceToneCurve.end()));

    // Two output positions over 320 cells: the outer half-cells, clamped.
    const auto two = makeAxisSamples(2, 320);
    EXPECT_EQ(two[0].lower, 0);
    EXPECT_EQ(two[0].fraction, 0.0f);
    // Position 1 of 2 gives 1 * 320 / 1 - 0.5 = 319.5, beyond the last cell centre, so both
    // neighbours are held at cell 319.
    EXPECT_EQ(two[1].lower, 319);
    EXPECT_EQ(two[1].upper, 319);
    // Over a source of its own size, column x reads x * W / (W - 1) - 0.5.
    const auto same = makeAxisSamples(11, 11);
    // 3 * 11 / 10 - 0.5 = 2.8, that is cell 2 and a fraction of 0.8. Column 5 gives exactly 5.0,
    // and column 10 gives 10.5, held at 10.
    EXPECT_EQ(same[3].lower, 2);
    EXPECT_NEAR(same[3].fraction, 0.8f, 1e-6f);
    EXPECT_EQ(same[5].lower, 5);
    EXPECT_EQ(same[5].fraction, 0.0f);
    EXPECT_EQ(same[10].lower, 10);
    EXPECT_EQ(same[10].upper, 10);
}

// Every failure returns status 1 with the input page untouched, a score of 0 and no black level
// applied.
TEST(SmartDocumentEnhancer, FailuresKeepThePageAndSayWhy)
{
    struct Case {
        const char* enhance;
        const char* gate;
        const char* map;
        bool darken;
        QString message; // empty: the engine's own run error
    };
    // The rows follow the order of the steps. With darkening requested, a missing gate is an
    // error. The map is required once the gate's score is negative, so a negative gate without a
    // map also reports a missing model.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, QStringLiteral("document enhancement model is missing")},
        {"illumination_one.onnx", nullptr, nullptr, true, QStringLiteral("document enhancement model is missing")},
        {"illumination_planar_input.onnx", nullptr, nullptr, false, QString()},
        {"illumination_inf.onnx", nullptr, nullptr, false, QStringLiteral("enhancement contract mismatch")},
        {"illumination_three_channels.onnx", nullptr, nullptr, false, QStringLiteral("enhancement contract mismatch")},
        {"illumination_wrong_name.onnx", nullptr, nullptr, false, QStringLiteral("enhancement contract mismatch")},
        {"illumination_one.onnx", "gate_nan.onnx", nullptr, true, QStringLiteral("black level score is invalid")},
        {"illumination_one.onnx", "gate_vector.onnx", nullptr, true, QStringLiteral("black level gate mismatch")},
        {"illumination_one.onnx", "gate_flat.onnx", nullptr, true, QStringLiteral("black level gate mismatch")},
        {"illumination_one.onnx", "gate_negative.onnx", nullptr, true,
         QStringLiteral("document enhancement model is missing")},
        {"illumination_one.onnx", "gate_negative.onnx", "black_nan.onnx", true,
         QStringLiteral("black level map mismatch")},
        {"illumination_one.onnx", "gate_negative.onnx", "black_wrong_shape.onnx", true,
         QStringLiteral("black level map mismatch")},
    };
    const QImage page = shadedPage(64, 48);
    for (const Case& c : cases) {
        // A fresh root for each case keeps the models of one row from being found by the next.
        PipelineRoot root;
        installEnhancerModels(root, c.enhance, c.gate, c.map);
        const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(page, root.path(), c.darken);
        SCOPED_TRACE(std::string(c.enhance ? c.enhance : "-") + " " + (c.gate ? c.gate : "-") + " "
                     + (c.map ? c.map : "-"));
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(samePixels(result.image, page));
        // Holds even in the rows where the gate answered with a valid negative score and the map
        // failed afterwards: that score is not reported.
        EXPECT_EQ(result.blackScore, 0.0f);
        EXPECT_FALSE(result.blackApplied);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(result.message.isEmpty());
            // The network's own error text is not fixed here, only that it differs from the
            // contract message.
            EXPECT_NE(result.message, QStringLiteral("enhancement contract mismatch"));
        } else {
            EXPECT_EQ(result.message, c.message);
        }
    }

    // The enhancement model is installed, so the refusal below is due to the page's width of one
    // pixel and not to a missing file.
    const PipelineRoot root({{"illumination_one.onnx", "document_enhance_v1.onnx"}});
    const QImage thin = uniformPage(1, 500, Qt::white);
    const SmartDocumentEnhanceResult unusable = SmartDocumentEnhancer::process(thin, root.path(), false);
    EXPECT_EQ(unusable.status, 1);
    EXPECT_EQ(unusable.message, QStringLiteral("input image is unusable"));
    EXPECT_TRUE(samePixels(unusable.image, thin));
    EXPECT_EQ(unusable.inferenceMs, 0);
    EXPECT_TRUE(SmartDocumentEnhancer::process(QImage(), root.path(), false).image.isNull());
    // A default result already counts as a failure; success has to be set explicitly.
    EXPECT_EQ(SmartDocumentEnhanceResult().status, 1);
}

// Exactly the per-pixel rule, whether the field rows are cached (tall pages)
// or interpolated per pixel (short pages and thin stripes).
TEST(SmartDocumentEnhancer, RendersThePerPixelRule)
{
    const PipelineRoot root({{"illumination_pooled.onnx", "document_enhance_v1.onnx"},
                             {"gate_negative.onnx", "black_level_gate_v1.onnx"},
                             {"black_pooled.onnx", "black_level_map_v1.onnx"}});
    // The thread count is global to OpenCV, so it is saved here and put back before later tests
    // run.
    const int threads = cv::getNumThreads();
    // Two sizes are shorter than the 320 rows of the light field and one is taller, and the odd
    // widths 37 and 701 leave padding at the row ends.
    for (const QSize size : {QSize(37, 23), QSize(300, 50), QSize(701, 650)}) {
        for (const bool darken : {false, true}) {
            const QImage page = shadedPage(size.width(), size.height());
            const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(page, root.path(), darken);
            ASSERT_EQ(result.status, 0) << result.message.toStdString();
            EXPECT_EQ(result.blackApplied, darken);
            // The gate runs only when darkening is asked for; otherwise the score keeps its
            // initial 0.
            EXPECT_FLOAT_EQ(result.blackScore, darken ? -0.001f : 0.0f);
            // Computed outside the enhancer from the same page, so the expected picture does not
            // depend on the enhancer's own rendering code.
            const std::vector<float> light = fieldOf(root.path(), kEnhance, "illumination_field", page);
            const std::vector<float> black =
                darken ? fieldOf(root.path(), kMap, "black_level_field", page) : std::vector<float>{};
            EXPECT_TRUE(samePixels(result.image, referenceRender(page, light, black)))
                << size.width() << "x" << size.height() << " darken=" << darken;
        }
    }
    // One thread: stripes of many rows, so every cache stays in use.
    cv::setNumThreads(1);
    const QImage tall = shadedPage(120, 700);
    const SmartDocumentEnhanceResult single = SmartDocumentEnhancer::process(tall, root.path(), true);
    // Restored before the comparison, so a mismatch cannot leave the process on one thread.
    cv::setNumThreads(threads);
    EXPECT_TRUE(samePixels(single.image,
                           referenceRender(tall, fieldOf(root.path(), kEnhance, "illumination_field", tall),
                                           fieldOf(root.path(), kMap, "black_level_field", tall))));
}

// Pages read in place (32-bit, BGR) and pages converted to RGB888 first
// come out the same.
TEST(SmartDocumentEnhancer, EveryPixelFormatGivesTheSameResult)
{
    const PipelineRoot root({{"illumination_pooled.onnx", "document_enhance_v1.onnx"}});
    const QImage page = shadedPage(203, 151);
    const QImage reference = SmartDocumentEnhancer::process(page, root.path(), false).image;
    // Without this check a failed run that returned null would compare equal to other null
    // results.
    ASSERT_FALSE(reference.isNull());
    // The page is opaque, so the alpha and premultiplied formats hold the same colours and the
    // output must match byte for byte.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBA8888,
                                        QImage::Format_RGBX8888, QImage::Format_BGR888,
                                        QImage::Format_ARGB32_Premultiplied}) {
        const SmartDocumentEnhanceResult result =
            SmartDocumentEnhancer::process(page.convertToFormat(format), root.path(), false);
        EXPECT_TRUE(samePixels(result.image, reference)) << format;
    }
}

TEST(SmartDocumentEnhancer, FieldValuesAtTheirLimits)
{
    struct Case {
        const char* enhance;
        const char* gate;
        const char* map;
        int source;
        int expected;
    };
    // On a page of one grey value, interpolation returns that same value, so each row reduces to
    // arithmetic on a single number. For source 191 and a black level held at 0.5, 191 / 255 is
    // about 0.749, and (0.749 - 0.5) / 0.5 * 255 comes to 127, whose entry is 98.
    const Case cases[] = {
        // Unit light: only the tone curve.
        {"illumination_one.onnx", nullptr, nullptr, 128, 99},
        // Half light doubles the value: 100 -> 200.
        {"illumination_half.onnx", nullptr, nullptr, 100, enhanceToneCurve[200]},
        // Zero light is held at 1e-7: anything but black turns white.
        {"illumination_zero.onnx", nullptr, nullptr, 1, 255},
        {"illumination_zero.onnx", nullptr, nullptr, 0, 0},
        // Light above 1 is held at 1.
        {"illumination_two.onnx", nullptr, nullptr, 200, enhanceToneCurve[200]},
        // A score of exactly 0 leaves the black level alone.
        {"illumination_one.onnx", "gate_zero.onnx", "black_high.onnx", 128, 99},
        {"illumination_one.onnx", "gate_positive.onnx", "black_high.onnx", 128, 99},
        // Black level 0.9 is held at 0.5: q = 0.75 -> 0.5 -> entry 127; q <= 0.5 -> 0.
        {"illumination_one.onnx", "gate_negative.onnx", "black_high.onnx", 191, 98},
        {"illumination_one.onnx", "gate_negative.onnx", "black_high.onnx", 120, 0},
        {"illumination_one.onnx", "gate_negative.onnx", "black_zero.onnx", 128, 99},
    };
    for (const Case& c : cases) {
        PipelineRoot root;
        installEnhancerModels(root, c.enhance, c.gate, c.map);
        const QImage page = uniformPage(9, 7, QColor(c.source, c.source, c.source));
        // Darkening is switched on exactly for the rows that name a gate.
        const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(page, root.path(), c.gate != nullptr);
        SCOPED_TRACE(std::string(c.enhance) + " " + (c.gate ? c.gate : "-") + " " + std::to_string(c.source));
        ASSERT_EQ(result.status, 0) << result.message.toStdString();
        // A negative score counts as applied even with a map of zeros, where the pixels do not
        // change. The null test comes first because std::string must not be built from a null
        // pointer.
        EXPECT_EQ(result.blackApplied, c.gate && std::string(c.gate) == "gate_negative.onnx");
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9 * 3; ++x) {
                ASSERT_EQ(result.image.constScanLine(y)[x], c.expected);
            }
        }
    }
}

TEST(SmartDocumentEnhancer, OutputFormatAndLogLine)
{
    // Only the enhancement model: with darkenText off the others are never opened.
    const PipelineRoot root({{"illumination_extra_outputs.onnx", "document_enhance_v1.onnx"}});
    // Alpha is 0, but this format keeps the colour beneath it. The expected output uses 10, 20 and
    // 30, so transparency is dropped without blending.
    QImage page = uniformPage(2, 2, QColor(10, 20, 30, 0), QImage::Format_ARGB32);
    // Two different resolutions, so swapped axes would be noticed.
    page.setDotsPerMeterX(5905);
    page.setDotsPerMeterY(3937);
    page.setText(QStringLiteral("Author"), QStringLiteral("scanner"));
    LogCapture log;
    const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(page, root.path(), false);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.image.size(), QSize(2, 2));
    EXPECT_EQ(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(result.image.dotsPerMeterX(), 5905);
    EXPECT_EQ(result.image.dotsPerMeterY(), 3937);
    // Resolution is carried over to the result, text entries are not.
    EXPECT_TRUE(result.image.text(QStringLiteral("Author")).isEmpty());
    EXPECT_EQ(result.image.pixelColor(1, 1), QColor(enhanceToneCurve[10], enhanceToneCurve[20], enhanceToneCurve[30]));

    const QStringList lines = log.lines().filter(QStringLiteral("[PERF][smart-enhance]"));
    ASSERT_EQ(lines.size(), 1);
    // The pattern is anchored at both ends, so adding, dropping or reordering a field in the log
    // line breaks it. The gate and black-level times must be plain 0, as those steps do not run
    // here, while the inference thread count may be negative.
    const QRegularExpression pattern(QStringLiteral(
        "^\\[PERF\\]\\[smart-enhance\\] source=2x2 sessionMs=\\d+ normalizeMs=\\d+ prepareRgbMs=\\d+ "
        "sample320Ms=\\d+ tensorMs=\\d+ enhanceInferMs=\\d+ gateInferMs=0 blackSessionMs=0 blackInferMs=0 "
        "renderMs=\\d+ inferenceMs=\\d+ totalMs=\\d+ blackScore=0\\.000000 blackApplied=0 pixelBackend=sse2 "
        "opencvThreads=\\d+ inferenceThreads=-?\\d+ threadSpinning=0$"));
    EXPECT_TRUE(pattern.match(lines.front()).hasMatch()) << lines.front().toStdString();

    // No line on failure.
    LogCapture quiet;
    SmartDocumentEnhancer::process(page, QStringLiteral("/nonexistent-models"), false);
    EXPECT_FALSE(quiet.contains(QStringLiteral("[PERF][smart-enhance]")));
}

// The pooled stand-in estimates the paper under the page from the contract
// picture; dividing by it takes the shading off while the text stays dark.
TEST(SmartDocumentEnhancer, ShadedPageComesOutEven)
{
    const PipelineRoot root({{"illumination_pooled.onnx", "document_enhance_v1.onnx"}});
    const QImage page = shadedPage(1200, 900);
    const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(page, root.path(), false);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    cv::Mat before;
    cv::Mat after;
    cv::cvtColor(CvEngine::qImageToMat(page), before, cv::COLOR_BGR2GRAY);
    cv::cvtColor(CvEngine::qImageToMat(result.image), after, cv::COLOR_BGR2GRAY);
    // Paper: the margins left and right, clear of text.
    const cv::Rect left(10, 300, 60, 300);
    const cv::Rect right(1130, 300, 60, 300);
    const double beforeGap = cv::mean(before(left))[0] - cv::mean(before(right))[0];
    const double afterGap = std::abs(cv::mean(after(left))[0] - cv::mean(after(right))[0]);
    // Confirms that the input really is uneven; without this, a small gap afterwards would prove
    // nothing.
    EXPECT_GT(beforeGap, 90.0);
    EXPECT_LT(afterGap, 6.0);
    // The gap must close by lifting the dark side to near white, not by darkening the bright side.
    EXPECT_GT(cv::mean(after(right))[0], 235.0);
    // Ink stays dark on both sides.
    double minLeft = 0;
    double minRight = 0;
    // The minimum over a block of text is its darkest ink, so one dark pixel in each block is
    // enough.
    cv::minMaxLoc(after(cv::Rect(100, 300, 400, 300)), &minLeft);
    cv::minMaxLoc(after(cv::Rect(700, 300, 400, 300)), &minRight);
    EXPECT_LT(minLeft, 90.0);
    EXPECT_LT(minRight, 90.0);
}

} // namespace
