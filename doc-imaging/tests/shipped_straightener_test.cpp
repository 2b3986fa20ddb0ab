// The shipped straightening model (models/shipped, installed by the
// bootstrap) through the program's own straightener: the report page of the
// OCR samples, which no training drew, bent as a curled sheet or a book page
// near its gutter comes back with its lines level, and the same page flat
// comes back as the identity.

#include "doc-imaging/document_model_contract.h"
#include "doc-imaging/document_straightener.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-recognition/tests/ocr_sample_pages.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace doc::imaging;
using doc::imaging::testing::shippedRoot;

namespace {

bool straightenerShipped()
{
    return QFileInfo::exists(shippedRoot() + QStringLiteral("/ONNX/document_pipeline_v1/page_straighten_v1.onnx"));
}

// The report page at 150 dpi, grey.
cv::Mat flatPage()
{
    static const cv::Mat page = [] {
        const QImage image = quillo::testing::reportPage()
                                 .scaled(1240, 1754, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_Grayscale8);
        return cv::Mat(image.height(), image.width(), CV_8UC1, const_cast<uchar*>(image.constBits()),
                       size_t(image.bytesPerLine()))
            .clone();
    }();
    return page;
}

// The page bent: the pixel at (x, y) shows the flat page at (x, y) less the
// displacement, in page fractions.
using Displacement = std::function<cv::Point2d(double, double)>;

cv::Mat bend(const cv::Mat& page, const Displacement& shift)
{
    cv::Mat mapX(page.size(), CV_32F);
    cv::Mat mapY(page.size(), CV_32F);
    for (int y = 0; y < page.rows; ++y) {
        for (int x = 0; x < page.cols; ++x) {
            const cv::Point2d d = shift(double(x) / page.cols, double(y) / page.rows);
            mapX.at<float>(y, x) = float(x - d.x * page.cols);
            mapY.at<float>(y, x) = float(y - d.y * page.rows);
        }
    }
    cv::Mat bent;
    cv::remap(page, bent, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    return bent;
}

QImage greyToImage(const cv::Mat& grey)
{
    return QImage(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8)
        .convertToFormat(QImage::Format_RGB888);
}

cv::Mat toGrey(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                   size_t(grey.bytesPerLine()))
        .clone();
}

// How far the text of each of ten column bands across the text block sits
// from where it is on the flat page, in rows: the shift that best aligns the
// band's ink profile with the flat page's. A straight page has them all
// equal; a bent one spreads them by its bend.
std::vector<int> bandShifts(const cv::Mat& image, const cv::Mat& flat)
{
    const auto profile = [](const cv::Mat& page, int x0, int x1) {
        std::vector<double> ink(size_t(page.rows), 0.0);
        for (int y = 0; y < page.rows; ++y) {
            const uchar* row = page.ptr<uchar>(y);
            for (int x = x0; x < x1; ++x) {
                ink[size_t(y)] += 255.0 - row[x];
            }
        }
        return ink;
    };
    std::vector<int> shifts;
    const int left = flat.cols * 18 / 100;
    const int right = flat.cols * 62 / 100; // the report's lines end about here
    const int search = flat.rows / 20;
    for (int band = 0; band < 10; ++band) {
        const int x0 = left + (right - left) * band / 10;
        const int x1 = left + (right - left) * (band + 1) / 10;
        const std::vector<double> a = profile(image, x0, x1);
        const std::vector<double> b = profile(flat, x0, x1);
        int best = 0;
        double bestScore = -1.0;
        for (int s = -search; s <= search; ++s) {
            double score = 0.0;
            for (int y = search; y < flat.rows - search; ++y) {
                score += a[size_t(y + s)] * b[size_t(y)];
            }
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        shifts.push_back(best);
    }
    return shifts;
}

int spread(const std::vector<int>& shifts)
{
    const auto [low, high] = std::minmax_element(shifts.begin(), shifts.end());
    return *high - *low;
}

} // namespace

TEST(ShippedStraightener, LevelsTheLinesOfABentPage)
{
    if (!straightenerShipped()) {
        GTEST_SKIP() << "no shipped straightening graph";
    }
    struct Case {
        const char* name;
        Displacement shift;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        // A sheet that kept a wave across: every line rises and falls by 2 % of the height.
        {"wave", [pi](double x, double) { return cv::Point2d(0.0, 0.02 * std::sin(2.0 * pi * x)); }},
        // A book page, gutter on the left: lines fall into the spine, more so low on the page.
        {"gutter", [](double x, double y) {
             const double near = std::exp(-std::pow(x / 0.35, 2.0));
             return cv::Point2d(-0.02 * std::min(x / 0.35, 1.0) * near, near * (0.035 + 0.03 * (y - 0.5)));
         }},
    };
    const cv::Mat flat = flatPage();
    for (const Case& c : cases) {
        const cv::Mat bent = bend(flat, c.shift);
        const int before = spread(bandShifts(bent, flat));
        ASSERT_GE(before, flat.rows / 60) << c.name;

        const DocumentStraightenResult result = DocumentStraightener::process(greyToImage(bent), 1, shippedRoot());
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.message.toStdString();
        const int after = spread(bandShifts(toGrey(result.image), flat));
        // Lines level within 1 % of the height (the card's figure is 0.5 % of
        // the lines' own bend; this spread also holds the profile's rounding).
        EXPECT_LE(after, flat.rows / 100) << c.name << ": spread " << before << " rows before";
    }
}

TEST(ShippedStraightener, LeavesAFlatPageAsItIs)
{
    if (!straightenerShipped()) {
        GTEST_SKIP() << "no shipped straightening graph";
    }
    // The model's own answer on the flat page, read through the loader the
    // straightener uses: no cell moves by 1 % of the page.
    QString error;
    const auto session = acquireReadyModelSession(shippedRoot(), QStringLiteral("page_straighten_v1.onnx"), error);
    ASSERT_TRUE(session) << error.toStdString();
    const QImage page = greyToImage(flatPage());
    std::vector<doc::convert::InferenceTensor> inputs = detail::makeContractInputs();
    cv::Mat contract = detail::contractView(inputs.front());
    const detail::ContractRaster raster = detail::prepareContractRaster(page);
    detail::downsizeAreaContract(raster.rgb, raster.layout, contract);
    const doc::convert::InferenceResult run = session->run(inputs);
    ASSERT_TRUE(run.status.ok()) << run.status.message;
    const doc::convert::InferenceTensor* grid = findOutputTensor(run.outputs, "backward_grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->floatData.size(), size_t(kContractSide) * kContractSide * 2);
    float moved = 0.0f;
    for (int r = 0; r < kContractSide; ++r) {
        for (int c = 0; c < kContractSide; ++c) {
            const float* cell = grid->floatData.data() + (size_t(r) * kContractSide + c) * 2;
            moved = std::max({moved, std::abs(cell[0] - float(c) / 319.0f), std::abs(cell[1] - float(r) / 319.0f)});
        }
    }
    EXPECT_LE(moved, 0.01f);

    // And two passes through the straightener leave the lines where they were.
    const DocumentStraightenResult result = DocumentStraightener::process(page, 2, shippedRoot());
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    for (const int shift : bandShifts(toGrey(result.image), flatPage())) {
        EXPECT_LE(std::abs(shift), flatPage().rows / 100);
    }
}
