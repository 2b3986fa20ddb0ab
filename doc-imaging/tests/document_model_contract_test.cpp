/*
 * Checks how a page becomes the 320 by 320 four-channel float input of the models, and how model
 * sessions are opened. The axis tables list which source pixels each output reads, and the
 * sampler's result is compared with a slow double-precision evaluation of the same formula.
 * Further tests cover row strides, writing straight into a tensor, and the image formats and
 * colour spaces a page may arrive in. The last one checks the error text for model files that are
 * absent or unreadable.
 */
#include "doc-imaging/cv_engine.h"
#include "doc-imaging/document_model_contract.h"
#include "doc-imaging/tests/pipeline_models.h"

#include <gtest/gtest.h>

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>

using namespace doc::imaging;
using namespace doc::imaging::detail;
using namespace doc::imaging::testing;

namespace {

// Noise makes neighbouring pixels differ, so a tap that is off by one pixel changes the result.
// The upper bound 256 is exclusive in randu, which gives bytes over the whole 0..255 range.
cv::Mat randomRgb(int width, int height, unsigned seed)
{
    cv::Mat rgb(height, width, CV_8UC3);
    cv::randu(rgb, cv::Scalar::all(0), cv::Scalar::all(256));
    std::mt19937 random(seed);
    // A few smooth gradients on top, so neighbouring taps differ in a known way.
    for (int y = 0; y < height; y += 1 + int(random() % 7)) {
        // Flat rows, one to seven apart, add sharp vertical edges, and their three different
        // channel values would expose swapped channels.
        rgb.row(y).setTo(cv::Scalar(255, 0, 128));
    }
    return rgb;
}

cv::Mat contractOf(const cv::Mat& rgb)
{
    // Starts from -1, which no average of values in 0..1 can produce, so a cell the sampler failed
    // to write stands out in a comparison.
    cv::Mat contract(kContractSide, kContractSide, CV_32FC4, cv::Scalar::all(-1.0));
    downsizeAreaContract(rgb, contract);
    return contract;
}

// The sampler's definition evaluated in double precision, for one output pixel.
cv::Vec3d referencePixel(const cv::Mat& rgb, int i, int j)
{
    // The reduction is rounded half up, held to at least 1, then halved rounding up. For 800
    // pixels 2.5 becomes 3 and gives 2 taps; for 799 it rounds to 2 and gives 1.
    const auto taps = [](int length) { return (std::max(int(std::floor(length / 320.0 + 0.5)), 1) + 1) / 2; };
    const int kx = taps(rgb.cols);
    const int ky = taps(rgb.rows);
    // Taps lie two source pixels apart whatever the scale, starting half a pixel before the
    // output's position. Clamping comes before the split into lower and upper, so on the last
    // pixel both are equal and the fraction is 0, and no read leaves the page.
    const auto sample = [](int length, int out, int tap, int& lower, int& upper, double& fraction) {
        double u = double(2 * tap) + double(out) * length / 320.0 - 0.5;
        u = std::clamp(u, 0.0, double(length - 1));
        lower = int(std::floor(u));
        upper = std::min(lower + 1, length - 1);
        fraction = u - lower;
    };
    cv::Vec3d sum(0, 0, 0);
    for (int k = 0; k < ky; ++k) {
        int y0 = 0, y1 = 0;
        double fy = 0;
        sample(rgb.rows, i, k, y0, y1, fy);
        for (int l = 0; l < kx; ++l) {
            int x0 = 0, x1 = 0;
            double fx = 0;
            sample(rgb.cols, j, l, x0, x1, fx);
            for (int c = 0; c < 3; ++c) {
                const auto p = [&](int y, int x) { return rgb.at<cv::Vec3b>(y, x)[c] / 255.0; };
                // Bilinear mix of the four pixels around the tap: fx weighs the right column and
                // fy the lower row.
                sum[c] += (1 - fy) * ((1 - fx) * p(y0, x0) + fx * p(y0, x1)) + fy * ((1 - fx) * p(y1, x0) + fx * p(y1, x1));
            }
        }
    }
    // All taps weigh the same, so the result is their plain mean and stays within 0..1.
    return sum / double(kx * ky);
}

TEST(DocumentModelContract, TapCountsFollowTheReduction)
{
    // The pairs 799/800 and 1439/1440 sit on either side of a step, where a different rounding
    // rule would show first. A page of 4000 pixels gives 12.5, rounded to 13, hence 7 taps.
    const struct {
        int length;
        int taps;
    } cases[] = {{2, 1}, {320, 1}, {799, 1}, {800, 2}, {1439, 2}, {1440, 3}, {2400, 4}, {3200, 5}, {4000, 7}};
    for (const auto& c : cases) {
        int taps = 0;
        const std::vector<AxisSample> table = contractAxisTable(c.length, taps);
        EXPECT_EQ(taps, c.taps) << c.length;
        // The table is flat, with the taps of one output next to each other: tap l of output j is
        // at j * taps + l.
        EXPECT_EQ(table.size(), size_t(320 * c.taps)) << c.length;
    }
}

TEST(DocumentModelContract, PageOf3200By2400UsesFiveByFourTapsTwoPixelsApart)
{
    int kx = 0;
    const std::vector<AxisSample> columns = contractAxisTable(3200, kx);
    ASSERT_EQ(kx, 5);
    // Column j: taps at j*10 - 0.5 + 0, 2, 4, 6, 8.
    for (int j : {1, 7, 160, 319}) {
        for (int l = 0; l < 5; ++l) {
            const AxisSample& s = columns[size_t(j * 5 + l)];
            // For j = 7 and l = 3 the position is 70 - 0.5 + 6 = 75.5, so lower is 75 and the
            // fraction one half.
            EXPECT_EQ(s.lower, j * 10 - 1 + 2 * l) << j << "/" << l;
            EXPECT_EQ(s.upper, s.lower + 1);
            EXPECT_NEAR(s.fraction, 0.5f, 1e-3f);
        }
    }
    // The first tap of the first column starts at -0.5 and is held at 0.
    EXPECT_EQ(columns[0].lower, 0);
    EXPECT_EQ(columns[0].upper, 1);
    EXPECT_EQ(columns[0].fraction, 0.0f);
    // Clamping applies to each tap by itself. The second tap stays at -0.5 + 2 = 1.5 and is not
    // shifted along with the first.
    EXPECT_EQ(columns[1].lower, 1);

    int ky = 0;
    const std::vector<AxisSample> rows = contractAxisTable(2400, ky);
    ASSERT_EQ(ky, 4);
    // Row i: taps at i*7.5 - 0.5 + 0, 2, 4, 6.
    for (int i : {1, 2, 100, 319}) {
        for (int k = 0; k < 4; ++k) {
            // With a step of 7.5 the odd rows fall on whole pixels and the even ones halfway: row
            // 1 starts at 7.0, row 2 at 14.5. Both kinds are among the rows tested.
            const double u = i * 7.5 - 0.5 + 2 * k;
            const AxisSample& s = rows[size_t(i * 4 + k)];
            EXPECT_EQ(s.lower, int(std::floor(u))) << i << "/" << k;
            EXPECT_NEAR(s.fraction, u - std::floor(u), 1e-3) << i << "/" << k;
        }
    }

    const cv::Mat rgb = randomRgb(3200, 2400, 3);
    const cv::Mat contract = contractOf(rgb);
    double worst = 0;
    // The reference is slow, so a coarse grid is compared. Its strides of 3 and 5 still reach rows
    // and columns of either parity.
    for (int i = 0; i < 320; i += 3) {
        for (int j = 0; j < 320; j += 5) {
            const cv::Vec4f got = contract.at<cv::Vec4f>(i, j);
            const cv::Vec3d want = referencePixel(rgb, i, j);
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(double(got[c]) - want[c]));
            }
            ASSERT_EQ(got[3], 1.0f);
        }
    }
    // The tolerance is about half of one byte step, 1 / 255 or roughly 0.0039, which leaves room
    // for float rounding but not for a wrong tap.
    EXPECT_LT(worst, 2e-3);
}

// One bright source column lands in the output column whose taps reach it,
// which is not where an area resize puts it: the taps of column j start half
// a pixel before j * 10, the area cell at j * 10.
TEST(DocumentModelContract, TapsAreNotAnAreaResize)
{
    cv::Mat rgb(2400, 3200, CV_8UC3, cv::Scalar::all(0));
    rgb.col(1009).setTo(cv::Scalar::all(255));
    const cv::Mat contract = contractOf(rgb);
    // The first tap of column 101 sits at 1009.5 and gives the bright column half its weight. As
    // one of five taps it adds 0.5 / 5 = 0.1. The last tap of column 100 is at 1007.5 and reads no
    // further than 1008, so that output stays black.
    EXPECT_NEAR(contract.at<cv::Vec4f>(50, 101)[0], 0.1f, 1e-4f);
    EXPECT_EQ(contract.at<cv::Vec4f>(50, 100)[0], 0.0f);

    cv::Mat area;
    cv::resize(rgb, area, cv::Size(320, 320), 0, 0, cv::INTER_AREA);
    // The area cell of column 100 covers source columns 1000 to 1009 and so includes the bright
    // one, while cell 101 starts at 1010.
    EXPECT_GT(area.at<cv::Vec3b>(50, 100)[0], 0);
    EXPECT_EQ(area.at<cv::Vec3b>(50, 101)[0], 0);
}

TEST(DocumentModelContract, TinyPageIsEnlargedBilinearly)
{
    cv::Mat rgb(2, 2, CV_8UC3);
    // Each channel is lit in one source pixel alone, so an output value is directly the weight of
    // that pixel.
    rgb.at<cv::Vec3b>(0, 0) = {0, 0, 0};
    rgb.at<cv::Vec3b>(0, 1) = {255, 0, 0};
    rgb.at<cv::Vec3b>(1, 0) = {0, 255, 0};
    rgb.at<cv::Vec3b>(1, 1) = {0, 0, 255};
    const cv::Mat contract = contractOf(rgb);
    for (int i = 0; i < 320; ++i) {
        for (int j = 0; j < 320; ++j) {
            ASSERT_EQ(contract.at<cv::Vec4f>(i, j)[3], 1.0f);
        }
    }
    // Corners hold the corner pixels (taps clamped to the page), the middle
    // mixes all four.
    EXPECT_EQ(contract.at<cv::Vec4f>(0, 0), cv::Vec4f(0, 0, 0, 1));
    EXPECT_EQ(contract.at<cv::Vec4f>(0, 319), cv::Vec4f(1, 0, 0, 1));
    EXPECT_EQ(contract.at<cv::Vec4f>(319, 0), cv::Vec4f(0, 1, 0, 1));
    EXPECT_EQ(contract.at<cv::Vec4f>(319, 319), cv::Vec4f(0, 0, 1, 1));
    // Output 160 samples u = 160/320*2 - 0.5 = 0.5.
    const cv::Vec4f middle = contract.at<cv::Vec4f>(160, 160);
    for (int c = 0; c < 3; ++c) {
        // At 0.5 on both axes each of the four pixels weighs 0.5 * 0.5 = 0.25.
        EXPECT_NEAR(middle[c], 0.25f, 1e-6f);
    }
}

TEST(DocumentModelContract, RowStepOfTheSourceIsHonoured)
{
    const cv::Mat packed = randomRgb(901, 333, 9);
    // The view's rows are 3000 bytes apart but hold 2703 bytes of pixels, with 77 in the rest.
    // Code that assumed packed rows would read that filler and drift further off with each row, so
    // the two contracts must match exactly.
    cv::Mat wide(333, 1000, CV_8UC3, cv::Scalar::all(77));
    packed.copyTo(wide(cv::Rect(0, 0, 901, 333)));
    const cv::Mat view = wide(cv::Rect(0, 0, 901, 333));
    ASSERT_FALSE(view.isContinuous());
    EXPECT_EQ(cv::norm(contractOf(packed), contractOf(view), cv::NORM_INF), 0.0);
}

TEST(DocumentModelContract, InputTensorViewWritesTheTensor)
{
    std::vector<doc::convert::InferenceTensor> inputs = makeContractInputs();
    ASSERT_EQ(inputs.size(), 1u);
    doc::convert::InferenceTensor& tensor = inputs.front();
    EXPECT_EQ(tensor.name, "image_rgba");
    EXPECT_EQ(tensor.shape, (std::vector<int64_t>{1, 320, 320, 4}));
    EXPECT_EQ(tensor.elementType, doc::convert::TensorElementType::Float32);
    ASSERT_EQ(tensor.floatData.size(), 409600u);
    // The view shares the tensor's memory, with 16 bytes per pixel. The sampler has to fill it in
    // place, since a newly allocated matrix would leave floatData untouched.
    cv::Mat view = contractView(tensor);
    EXPECT_EQ(view.step[0], 320u * 16u);
    // A page of one colour gives the same value at any tap, so this checks the memory layout and
    // not the sampling: 51 / 255 is 0.2.
    downsizeAreaContract(cv::Mat(40, 30, CV_8UC3, cv::Scalar(255, 51, 0)), view);
    // Pixel (1, 2) sits at float (1 * 320 + 2) * 4.
    EXPECT_FLOAT_EQ(tensor.floatData[(320 + 2) * 4 + 0], 1.0f);
    EXPECT_FLOAT_EQ(tensor.floatData[(320 + 2) * 4 + 1], 0.2f);
    EXPECT_FLOAT_EQ(tensor.floatData[(320 + 2) * 4 + 2], 0.0f);
    EXPECT_FLOAT_EQ(tensor.floatData[(320 + 2) * 4 + 3], 1.0f);
    EXPECT_EQ(byteToFloatTable()[0], 0.0f);
    EXPECT_EQ(byteToFloatTable()[255], 1.0f);
}

// The models see sRGB RGB888 bytes. Formats that hold them already are
// read in place; the contract is the same as from an RGB888 conversion.
TEST(DocumentModelContract, RasterReadsWhatAnRgb888ConversionHolds)
{
    const QImage rgb = CvEngine::matToQImage(randomRgb(901, 333, 21));
    const struct {
        QImage::Format format;
        bool inPlace;
    } cases[] = {
        {QImage::Format_RGB888, true},      {QImage::Format_BGR888, true},
        {QImage::Format_RGBX8888, true},    {QImage::Format_RGBA8888, true},
        {QImage::Format_RGB32, true},       {QImage::Format_ARGB32, true},
        {QImage::Format_Grayscale8, false}, {QImage::Format_ARGB32_Premultiplied, false},
        {QImage::Format_RGB16, false},
    };
    for (const auto& c : cases) {
        QImage page = rgb.convertToFormat(c.format);
        if (page.hasAlphaChannel()) {
            // Straight alpha is dropped, never blended in.
            QImage withAlpha = page.convertToFormat(QImage::Format_ARGB32);
            // Every second row gets an alpha ramp and the others keep theirs. Blending alpha in
            // would therefore change some rows against the RGB888 reference.
            for (int y = 0; y < withAlpha.height(); y += 2) {
                auto* line = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
                for (int x = 0; x < withAlpha.width(); ++x) {
                    line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), x % 256);
                }
            }
            page = withAlpha.convertToFormat(c.format);
        }
        const ContractRaster raster = prepareContractRaster(page);
        ASSERT_FALSE(raster.rgb.empty()) << c.format;
        // Equal pointers show that the page's own bytes are used without a copy, so the page has
        // to stay alive and unchanged while the raster is read.
        EXPECT_EQ(raster.rgb.data == page.constBits(), c.inPlace) << c.format;
        EXPECT_EQ(raster.rgb.channels(), raster.layout.bytesPerPixel);
        cv::Mat direct(kContractSide, kContractSide, CV_32FC4);
        downsizeAreaContract(raster.rgb, raster.layout, direct);
        const QImage converted = page.convertToFormat(QImage::Format_RGB888);
        // QImage pads its rows to four bytes, 2703 to 2704 here, so the real stride is passed on.
        // The cast is needed because cv::Mat takes a non-const pointer; the sampler just reads it.
        const cv::Mat convertedView(converted.height(), converted.width(), CV_8UC3,
                                    const_cast<uchar*>(converted.constBits()), size_t(converted.bytesPerLine()));
        EXPECT_EQ(cv::norm(direct, contractOf(convertedView), cv::NORM_INF), 0.0) << c.format;
    }

    // A page tagged with a wide-gamut space is converted before it is sampled.
    QImage wide(4, 4, QImage::Format_RGB888);
    wide.fill(QColor(40, 160, 90));
    // Setting a colour space tags the image without touching its bytes, so bytes that differ
    // afterwards prove a real conversion.
    wide.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
    ContractRaster raster = prepareContractRaster(wide);
    ASSERT_FALSE(raster.rgb.empty());
    EXPECT_EQ(raster.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_NE(raster.rgb.at<cv::Vec3b>(1, 1), cv::Vec3b(40, 160, 90));

    // sRGB or no colour space: the bytes are used as they are.
    QImage plain(4, 4, QImage::Format_RGB888);
    plain.fill(QColor(40, 160, 90));
    plain.setColorSpace(QColorSpace(QColorSpace::SRgb));
    raster = prepareContractRaster(plain);
    EXPECT_EQ(raster.rgb.at<cv::Vec3b>(1, 1), cv::Vec3b(40, 160, 90));
}

// Plumbing: stand-in networks, not real models.
TEST(DocumentModelContract, SessionsOpenOnlyFromReadyModelFiles)
{
    const PipelineRoot root({{"illumination_one.onnx", "document_enhance_v1.onnx"}});
    // This file exists but cannot be parsed, which separates a load failure from a missing file.
    root.write(QStringLiteral("black_level_gate_v1.onnx"), QByteArray("not a network"));

    // A successful open must leave the error string as it was, so the text set here has to survive
    // the call.
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(acquireReadyModelSession(root.path(), QStringLiteral("document_enhance_v1.onnx"), error));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    const struct {
        QString root;
        QString file;
    } missing[] = {
        {root.path(), QStringLiteral("page_straighten_v1.onnx")},
        // The default models directory of this test program holds no pipeline file.
        {QString(), QStringLiteral("document_enhance_v1.onnx")},
        // A folder by the model's name is not a model file.
        {root.path(), QStringLiteral("..")},
    };
    for (const auto& m : missing) {
        // Cleared for each case, so the message checked below comes from this call and not from
        // the one before.
        error.clear();
        EXPECT_FALSE(acquireReadyModelSession(m.root, m.file, error));
        EXPECT_EQ(error, QStringLiteral("document enhancement model is missing")) << m.file.toStdString();
    }

    error.clear();
    EXPECT_FALSE(acquireReadyModelSession(root.path(), QStringLiteral("black_level_gate_v1.onnx"), error));
    EXPECT_FALSE(error.isEmpty());
    // A broken file must report its own cause, neither the generic session text nor the message
    // for a missing model.
    EXPECT_NE(error, QStringLiteral("model session failed"));
    EXPECT_NE(error, QStringLiteral("document enhancement model is missing"));
}

} // namespace
