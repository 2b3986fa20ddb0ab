// Plumbing: the straightening model does not exist here; these tests run the
// straightener on stand-in networks of tools/make_test_models.py that answer
// known coordinate fields.

#include "doc-imaging/document_straightener.h"
#include "doc-imaging/cv_engine.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/pipeline_models.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QRegularExpression>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const char* const kModel = "page_straighten_v1.onnx";

DocumentStraightenResult straighten(const char* standIn, const QImage& image, int passes = 1)
{
    const PipelineRoot root({{standIn, kModel}});
    return DocumentStraightener::process(image, passes, root.path());
}

// Colour varies smoothly and independently in x and y, so every position
// has its own pixel.
QImage gradientPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = uchar(255 * x / std::max(1, width - 1));
            row[x * 4 + 1] = uchar(255 * y / std::max(1, height - 1));
            row[x * 4 + 2] = uchar((x * 7 + y * 3) % 256);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

int maxDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left() * 4; x < (area.right() + 1) * 4; ++x) {
            worst = std::max(worst, std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
        }
    }
    return worst;
}

TEST(DocumentStraightener, RefusesWhatItCannotStraighten)
{
    struct Case {
        const char* standIn;
        QSize size;
        int passes;
        QString message;
        int donePasses;
    };
    const Case cases[] = {
        {"straighten_identity.onnx", QSize(32767, 4), 1, QStringLiteral("straightening input size is unsupported"), 0},
        {"straighten_identity.onnx", QSize(1, 1), 3, QStringLiteral("straightening input size is unsupported"), 0},
        {"straighten_identity.onnx", QSize(0, 0), 1, QStringLiteral("straightening input size is unsupported"), 0},
        {"straighten_identity.onnx", QSize(40, 30), 0, QStringLiteral("straightening requires one or two passes"), 0},
        {"straighten_identity.onnx", QSize(40, 30), 3, QStringLiteral("straightening requires one or two passes"), 0},
        {"straighten_below.onnx", QSize(40, 30), 1, QStringLiteral("straightening coordinate field is invalid"), 0},
        {"straighten_nan.onnx", QSize(40, 30), 2, QStringLiteral("straightening coordinate field is invalid"), 0},
        {"straighten_wrong_shape.onnx", QSize(40, 30), 1, QStringLiteral("straightening coordinate field is invalid"), 0},
        // The first pass succeeds and leaves a flat page; the second pass's field is out of range.
        {"straighten_collapse_then_invalid.onnx", QSize(40, 30), 2,
         QStringLiteral("straightening coordinate field is invalid"), 1},
        {"illumination_one.onnx", QSize(40, 30), 1, QStringLiteral("straightening coordinate field is invalid"), 0},
    };
    for (const Case& c : cases) {
        const QImage page = c.size.isEmpty() ? QImage() : gradientPage(c.size.width(), c.size.height());
        LogCapture log;
        const DocumentStraightenResult result = straighten(c.standIn, page, c.passes);
        SCOPED_TRACE(std::string(c.standIn) + " " + std::to_string(c.size.width()));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_EQ(result.passes, c.donePasses);
        EXPECT_FALSE(log.contains(QStringLiteral("[PERF][document-straighten]")));
    }

    // The collapsing field alone is fine for one pass.
    EXPECT_EQ(straighten("straighten_collapse_then_invalid.onnx", gradientPage(40, 30)).status, 0);
    const PipelineRoot empty;
    EXPECT_EQ(DocumentStraightener::process(gradientPage(40, 30), 1, empty.path()).message,
              QStringLiteral("document enhancement model is missing"));
    // A file the engine cannot load: its own text.
    const PipelineRoot broken;
    broken.write(QString::fromLatin1(kModel), QByteArray("not a network"));
    const DocumentStraightenResult unloadable = DocumentStraightener::process(gradientPage(40, 30), 1, broken.path());
    EXPECT_EQ(unloadable.status, 1);
    EXPECT_FALSE(unloadable.message.isEmpty());
    EXPECT_NE(unloadable.message, QStringLiteral("model session failed"));
}

TEST(DocumentStraightener, LargestSideIsAccepted)
{
    QImage tall(4, 32766, QImage::Format_Grayscale8);
    tall.fill(200);
    const DocumentStraightenResult result = straighten("straighten_identity.onnx", tall);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.image.size(), tall.size());
}

TEST(DocumentStraightener, FieldSlackIsAccepted)
{
    for (const char* standIn : {"straighten_slack_low.onnx", "straighten_slack_high.onnx"}) {
        EXPECT_EQ(straighten(standIn, gradientPage(50, 40)).status, 0) << standIn;
    }
}

// c / 319 and r / 319 map every inner pixel onto itself; within half a
// contract cell of an edge the field is held at the edge cell, so those
// pixels repeat the pixel under the edge cell's centre.
TEST(DocumentStraightener, IdentityFieldKeepsThePage)
{
    const QImage page = gradientPage(640, 480);
    LogCapture log;
    const DocumentStraightenResult result = straighten("straighten_identity.onnx", page);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.passes, 1);
    EXPECT_TRUE(result.message.isEmpty());
    // Half a cell is one pixel across and 0.75 pixel down.
    EXPECT_LE(maxDifference(result.image, page, QRect(1, 1, 638, 478)), 1);
    // Column 0 takes x = 640 * 0.0015625 - 0.5 = 0.5: halfway between columns 0 and 1.
    const int red0 = page.constScanLine(200)[0];
    const int red1 = page.constScanLine(200)[4];
    EXPECT_NEAR(result.image.constScanLine(200)[0], (red0 + red1) / 2.0, 1.0);

    const QStringList lines = log.lines().filter(QStringLiteral("[PERF][document-straighten]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                       "^\\[PERF\\]\\[document-straighten\\] source=640x480 passes=1 "
                                       "inferenceMs=\\d+ totalMs=\\d+$"))
                    .match(lines.front())
                    .hasMatch())
        << lines.front().toStdString();
}

TEST(DocumentStraightener, EveryInputFormatComesOutAsItsRgbaConversion)
{
    // The formats read in place (channels reordered after the remap) and
    // those converted first; the alpha varies so that a lost or swapped
    // channel shows, over two passes so that the second reads the first's result.
    QImage page = gradientPage(97, 71);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            page.scanLine(y)[x * 4 + 3] = uchar(128 + (x * 5 + y) % 128);
        }
    }
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_RGBA8888, QImage::Format_BGR888, QImage::Format_Grayscale8}) {
        const QImage input = page.convertToFormat(format);
        for (const int passes : {1, 2}) {
            const DocumentStraightenResult direct = straighten("straighten_sine.onnx", input, passes);
            const DocumentStraightenResult converted =
                straighten("straighten_sine.onnx", input.convertToFormat(QImage::Format_RGBA8888), passes);
            ASSERT_EQ(direct.status, 0) << direct.message.toStdString();
            ASSERT_EQ(converted.status, 0);
            EXPECT_EQ(direct.image.format(), QImage::Format_RGBA8888);
            EXPECT_EQ(direct.image, converted.image) << int(format) << " passes " << passes;
        }
    }
}

TEST(DocumentStraightener, CentreFieldFillsWithTheCentrePixel)
{
    const QImage page = gradientPage(101, 61);
    const DocumentStraightenResult result = straighten("straighten_centre.onnx", page);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    // (W * 0.5 - 0.5, H * 0.5 - 0.5) = (50, 30): a pixel centre.
    const QColor centre = page.pixelColor(50, 30);
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 60), QPoint(37, 12)}) {
        const QColor got = result.image.pixelColor(p);
        EXPECT_NEAR(got.red(), centre.red(), 1);
        EXPECT_NEAR(got.green(), centre.green(), 1);
        EXPECT_NEAR(got.blue(), centre.blue(), 1);
    }
}

TEST(DocumentStraightener, KeepsTheInputsMetadata)
{
    QImage page(80, 60, QImage::Format_Grayscale8);
    page.fill(90);
    page.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(7874);
    page.setDevicePixelRatio(2.0);
    page.setOffset(QPoint(3, -4));
    page.setText(QStringLiteral("Description"), QStringLiteral("第 3 页"));
    const DocumentStraightenResult result = straighten("straighten_identity.onnx", page, 2);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.passes, 2);
    const QImage& out = result.image;
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(out.size(), page.size());
    EXPECT_EQ(out.colorSpace(), page.colorSpace());
    EXPECT_EQ(out.dotsPerMeterX(), 11811);
    EXPECT_EQ(out.dotsPerMeterY(), 7874);
    EXPECT_EQ(out.devicePixelRatio(), 2.0);
    EXPECT_EQ(out.offset(), QPoint(3, -4));
    EXPECT_EQ(out.text(QStringLiteral("Description")), QStringLiteral("第 3 页"));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(out.constScanLine(y)[x * 4 + 3], 255);
            ASSERT_EQ(out.constScanLine(y)[x * 4], 90);
        }
    }
}

// The second pass remaps what the first produced: a field that takes each
// pixel from 0.05 page widths to its right moves the content twice as far
// in two passes.
TEST(DocumentStraightener, SecondPassStraightensTheFirstResult)
{
    QImage page(640, 100, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    for (int y = 0; y < 100; ++y) {
        for (int x = 400; x < 404; ++x) {
            page.setPixelColor(x, y, Qt::black);
        }
    }
    const auto darkest = [](const QImage& image) {
        int best = 0;
        for (int x = 1; x < image.width(); ++x) {
            if (image.pixelColor(x, 50).red() < image.pixelColor(best, 50).red()) {
                best = x;
            }
        }
        return best;
    };
    const DocumentStraightenResult one = straighten("straighten_shift.onnx", page, 1);
    const DocumentStraightenResult two = straighten("straighten_shift.onnx", page, 2);
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(two.status, 0);
    EXPECT_EQ(two.passes, 2);
    // 0.05 * 319/320 of 640 pixels = 31.9 pixels per pass.
    EXPECT_NEAR(darkest(one.image), 400 - 32, 1);
    EXPECT_NEAR(darkest(two.image), 400 - 64, 2);
}

// Rows bent along one sine period come out straight when the field undoes
// the bend.
TEST(DocumentStraightener, BentLinesComeOutStraight)
{
    const int width = 800;
    const int height = 600;
    const double amplitude = 0.04 * 0.996875 * height;
    const int lineRows[] = {150, 250, 350, 450};
    cv::Mat bent(height, width, CV_8UC3, cv::Scalar(240, 240, 240));
    for (int x = 0; x < width; ++x) {
        const double shift = amplitude * std::sin(2.0 * M_PI * (x + 0.5) / width);
        for (const int row : lineRows) {
            for (int d = -2; d <= 2; ++d) {
                bent.at<cv::Vec3b>(int(std::lround(row + shift)) + d, x) = cv::Vec3b(20, 20, 20);
            }
        }
    }
    const QImage page = CvEngine::matToQImage(bent);
    const DocumentStraightenResult result = straighten("straighten_sine.onnx", page);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();

    // Row position of each line, column by column: the centre of the ink below the paper level.
    const auto spread = [&](const QImage& image, int row, int window) {
        double low = 1e9;
        double high = -1e9;
        for (int x = 20; x < width - 20; x += 10) {
            double sum = 0;
            double weight = 0;
            for (int y = row - window; y <= row + window; ++y) {
                const double dark = std::max(0, 240 - qGray(image.pixel(x, y)));
                sum += dark * y;
                weight += dark;
            }
            low = std::min(low, sum / weight);
            high = std::max(high, sum / weight);
        }
        return high - low;
    };
    for (const int row : lineRows) {
        EXPECT_GT(spread(page, row, 30), 40.0) << row;
        EXPECT_LT(spread(result.image, row, 12), 1.5) << row;
    }
}

} // namespace
