// Automatic flattening with the shipped page instance package: one desk
// photo handed over at 600 x 800, 900 x 1200, 1200 x 1600 and at full size
// must get one verdict, one method and one page outline, relative to the
// photo. The editor hands over the page as it is, its preview and batches do
// the same, so any step that counted pixels would split the answers.
//
// Most photos here are not drawn by the suite's scene generators: real PDF
// pages (rendered once with pdftoppm from Kerberos' user guide and the
// Chinese Debian reference card, data/) laid in perspective onto desks made
// below, one of them bent; one photo comes from the realistic scene
// generator for comparison.

#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/tests/realistic_scenes.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <opencv2/imgproc.hpp>

#include <iostream>
#include <random>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const QSize kFullSize(1800, 2400);

enum class Desk {
    Wood,
    DarkCloth,
    Stone,
};

// A photo made without the scene generators: the page image laid through a
// homography onto the corners, its rows bent by `bow` (a share of the page
// height) in a half sine across the page, so that the corners stay put.
struct DeskPhoto {
    const char* name;
    const char* page;
    QRectF pageCrop;  // relative part of the page image that is the sheet
    Desk desk;
    Corners corners;  // in kFullSize pixels
    double bow;
    // None for a sheet whose sides measure near the curved-page threshold:
    // flat sheets measure 0.4 to 0.8 % of the shorter side against 0.8 %,
    // so the network's noise can tip such a sheet either way at any size.
    // Its outline must still hold.
    RectificationMethod method;
    double truthTolerance;  // share of the page diagonal
};

void PrintTo(const DeskPhoto& c, std::ostream* os)
{
    *os << c.name;
}

cv::Mat deskTexture(Desk desk, std::mt19937& random)
{
    const cv::Size size(kFullSize.width(), kFullSize.height());
    cv::Mat grain(size, CV_32F);
    if (desk == Desk::Wood) {
        // Streaks along the boards: noise of few rows stretched down the
        // photo, over a slow swell of light and dark.
        cv::Mat streaks(40, size.width / 3, CV_32F);
        cv::randn(streaks, 0.0, 1.0);
        cv::resize(streaks, streaks, size, 0.0, 0.0, cv::INTER_CUBIC);
        cv::Mat swell(6, 5, CV_32F);
        cv::randn(swell, 0.0, 1.0);
        cv::resize(swell, swell, size, 0.0, 0.0, cv::INTER_CUBIC);
        grain = 0.6 * streaks + 0.4 * swell;
    } else if (desk == Desk::DarkCloth) {
        // A fine weave with a little fluff.
        for (int y = 0; y < size.height; ++y) {
            float* row = grain.ptr<float>(y);
            for (int x = 0; x < size.width; ++x) {
                row[x] = float(std::sin(x * 2.0 * M_PI / 5.0) * std::sin(y * 2.0 * M_PI / 5.0));
            }
        }
        cv::Mat fluff(size, CV_32F);
        cv::randn(fluff, 0.0, 0.6);
        grain += fluff;
    } else {
        cv::randn(grain, 0.0, 1.0);
        cv::GaussianBlur(grain, grain, cv::Size(0, 0), 6.0);
        grain *= 4.0;
    }
    const cv::Vec3f dark = desk == Desk::Wood ? cv::Vec3f(35, 70, 120)
                           : desk == Desk::DarkCloth ? cv::Vec3f(58, 44, 38)
                                                     : cv::Vec3f(120, 135, 150);
    const cv::Vec3f light = desk == Desk::Wood ? cv::Vec3f(85, 135, 190)
                            : desk == Desk::DarkCloth ? cv::Vec3f(82, 66, 58)
                                                      : cv::Vec3f(150, 165, 178);
    cv::Mat out(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y) {
        const float* g = grain.ptr<float>(y);
        cv::Vec3f* o = out.ptr<cv::Vec3f>(y);
        for (int x = 0; x < size.width; ++x) {
            const float t = std::clamp(0.5f + 0.25f * g[x], 0.0f, 1.0f);
            o[x] = dark + t * (light - dark);
        }
    }
    return out;
}

QImage makeDeskPhoto(const DeskPhoto& c)
{
    // OpenCV's generator is shared by the whole test process: seeded here,
    // the photo does not depend on the tests that ran before.
    cv::theRNG().state = 7;
    std::mt19937 random(7);
    QImage source(QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-imaging/tests/data/") + QString::fromLatin1(c.page));
    source = source.convertToFormat(QImage::Format_RGB888);
    const QRect crop(int(c.pageCrop.x() * source.width()), int(c.pageCrop.y() * source.height()),
                     int(c.pageCrop.width() * source.width()), int(c.pageCrop.height() * source.height()));
    source = source.copy(crop);
    cv::Mat page(source.height(), source.width(), CV_8UC3, source.bits(), size_t(source.bytesPerLine()));
    cv::Mat pageBgr;
    cv::cvtColor(page, pageBgr, cv::COLOR_RGB2BGR);
    pageBgr.convertTo(pageBgr, CV_32FC3);

    const float w = float(page.cols);
    const float h = float(page.rows);
    const std::vector<cv::Point2f> flat{{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2f> quad;
    for (const QPointF& p : c.corners) {
        quad.emplace_back(float(p.x()), float(p.y()));
    }
    const cv::Mat back = cv::getPerspectiveTransform(quad, flat);
    const cv::Size size(kFullSize.width(), kFullSize.height());
    cv::Mat mapX(size, CV_32F);
    cv::Mat mapY(size, CV_32F);
    std::vector<cv::Point2f> row(size_t(size.width));
    std::vector<cv::Point2f> mapped;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            row[size_t(x)] = cv::Point2f(float(x), float(y));
        }
        cv::perspectiveTransform(row, mapped, back);
        float* mx = mapX.ptr<float>(y);
        float* my = mapY.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const cv::Point2f p = mapped[size_t(x)];
            mx[x] = p.x;
            my[x] = p.y - float(c.bow * h * std::sin(M_PI * std::clamp(p.x / w, 0.0f, 1.0f)));
        }
    }
    cv::Mat sheet;
    cv::remap(pageBgr, sheet, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::Mat ones(page.size(), CV_32F, cv::Scalar(1.0));
    cv::Mat coverage;
    cv::remap(ones, coverage, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0.0));

    cv::Mat photo = deskTexture(c.desk, random);
    // The sheet's soft shadow, cast down and to the right.
    cv::Mat shadow;
    cv::warpAffine(coverage, shadow, cv::Mat_<double>({2, 3}, {1, 0, 9, 0, 1, 13}), size);
    cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), 14.0);
    for (int y = 0; y < size.height; ++y) {
        const float* s = shadow.ptr<float>(y);
        const float* m = coverage.ptr<float>(y);
        const cv::Vec3f* p = sheet.ptr<cv::Vec3f>(y);
        cv::Vec3f* o = photo.ptr<cv::Vec3f>(y);
        // Light falls off towards the lower right corner.
        for (int x = 0; x < size.width; ++x) {
            const float light = 1.0f - 0.25f * float(x + y) / float(size.width + size.height);
            o[x] = ((1.0f - m[x]) * (1.0f - 0.45f * s[x]) * o[x] + m[x] * p[x]) * light;
        }
    }
    cv::GaussianBlur(photo, photo, cv::Size(0, 0), 0.8);
    cv::Mat noise(size, CV_32FC3);
    cv::theRNG().state = 7;
    cv::randn(noise, cv::Scalar::all(0.0), cv::Scalar::all(2.5));
    photo += noise;
    cv::Mat bytes;
    photo.convertTo(bytes, CV_8UC3);
    cv::cvtColor(bytes, bytes, cv::COLOR_BGR2RGB);
    const QImage image(bytes.data, bytes.cols, bytes.rows, int(bytes.step), QImage::Format_RGB888);
    return jpegRoundTrip(image.copy(), 85);
}

// The page's corners in the photo, from the page's mapping, in kFullSize
// pixels whatever size the photo was handed over at.
QList<QPointF> foundCorners(const RectifiedPage& page, const QSize& size)
{
    QList<QPointF> corners;
    const GeometryMapping& m = page.mapping;
    if (m.gridPoints.isEmpty()) {
        const QTransform back = m.transform.inverted();
        const double w = m.resultSize.width() - 1.0;
        const double h = m.resultSize.height() - 1.0;
        for (const QPointF& p : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}) {
            corners.append(back.map(p));
        }
    } else if (m.gridSize.width() > 1 && m.gridSize.height() > 1) {
        const int gw = m.gridSize.width();
        const int gh = m.gridSize.height();
        corners = {m.gridPoints[0], m.gridPoints[gw - 1], m.gridPoints[gw * gh - 1], m.gridPoints[gw * (gh - 1)]};
    }
    for (QPointF& p : corners) {
        p = QPointF(p.x() * kFullSize.width() / size.width(), p.y() * kFullSize.height() / size.height());
    }
    return corners;
}

// The largest distance of a found corner from its true one, as a share of
// the page's diagonal.
double outlineError(const QList<QPointF>& found, const Corners& truth)
{
    if (found.size() != 4) {
        return 1.0;
    }
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        worst = std::max(worst, QLineF(found[i], truth[size_t(i)]).length());
    }
    return worst / std::max(QLineF(truth[0], truth[2]).length(), QLineF(truth[1], truth[3]).length());
}

// QUILLO_SCENE_DUMP_DIR keeps each photo and its flattened pages, to look at.
void dump(const QString& name, const QImage& image)
{
    const QString folder = qEnvironmentVariable("QUILLO_SCENE_DUMP_DIR");
    if (!folder.isEmpty()) {
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".jpg"));
    }
}

// Every size gets `method`, unless it is None, and an outline within 1 % of
// the page diagonal of the full-size one and within `truthTolerance` of the
// true outline.
void expectOneVerdictAtEverySize(const QString& name, const QImage& photo, const Corners& truth,
                                 RectificationMethod method, double truthTolerance = 0.01)
{
    dump(name, photo);
    // Both variants of the package: the settings choose one.
    for (const bool performance : {true, false}) {
    const QString root = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/models/shipped");
    const SinglePageRectificationEngine engine(root, doc::vision::createPageInstanceSegmenter(root, performance));
    bool first = true;
    Corners full{};
    for (const QSize size : {kFullSize, QSize(600, 800), QSize(900, 1200), QSize(1200, 1600)}) {
        SCOPED_TRACE(::testing::Message() << name.toStdString() << " at " << size.width() << " x " << size.height()
                                          << (performance ? ", performance variant" : ", quality variant"));
        const QImage input
            = size == photo.size() ? photo : photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const SinglePageRectificationResult result = engine.rectify(input, false, nullptr);
        EXPECT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
        if (!result.isReliableSinglePage()) {
            continue;
        }
        const RectifiedPage& page = result.pages[0];
        dump(QStringLiteral("%1-%2").arg(name).arg(size.width()), page.image);
        const QList<QPointF> corners = foundCorners(page, size);
        ASSERT_EQ(corners.size(), 4);
        const double error = outlineError(corners, truth);
        if (first) {
            first = false;
            std::copy(corners.begin(), corners.end(), full.begin());
        }
        const double apart = outlineError(corners, full);
        std::cout << "  " << name.toStdString() << (performance ? " 512 " : " 640 ") << size.width() << " x " << size.height() << ": method "
                  << int(page.method) << ", outline " << 100.0 * error << " % of the page diagonal from the truth, "
                  << 100.0 * apart << " % from the full-size outline" << std::endl;
        if (method != RectificationMethod::None) {
            EXPECT_EQ(page.method, method);
        }
        EXPECT_LT(apart, 0.01);
        EXPECT_LT(error, truthTolerance);
    }
    }
}

class FlatteningAtEverySize : public ::testing::TestWithParam<DeskPhoto> {
};

TEST_P(FlatteningAtEverySize, OneMethodAndOneOutline)
{
    const DeskPhoto& c = GetParam();
    expectOneVerdictAtEverySize(QString::fromLatin1(c.name), makeDeskPhoto(c), c.corners, c.method, c.truthTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Desks, FlatteningAtEverySize,
    ::testing::Values(
        DeskPhoto{"white_sheet_on_wood", "page_guide.jpg", QRectF(0, 0, 1, 1), Desk::Wood,
                  {QPointF(380, 420), QPointF(1430, 470), QPointF(1480, 1900), QPointF(330, 1930)}, 0.0,
                  RectificationMethod::FourPointPerspective, 0.01},
        DeskPhoto{"page_on_dark_cloth", "page_refcard.jpg", QRectF(0, 0, 1, 1), Desk::DarkCloth,
                  {QPointF(420, 330), QPointF(1440, 420), QPointF(1360, 1980), QPointF(300, 1880)}, 0.0,
                  RectificationMethod::FourPointPerspective, 0.01},
        // The network rounds the short sides of a narrow sheet on a pale
        // desk by a few of its pixels: the contour's corners lie inside the
        // paper and the short sides bow.
        DeskPhoto{"receipt_on_stone", "page_guide.jpg", QRectF(0.1, 0.05, 0.36, 0.9), Desk::Stone,
                  {QPointF(700, 400), QPointF(1120, 430), QPointF(1080, 1980), QPointF(650, 1940)}, 0.0,
                  RectificationMethod::None, 0.015},
        DeskPhoto{"bent_page_on_wood", "page_refcard.jpg", QRectF(0, 0, 1, 1), Desk::Wood,
                  {QPointF(360, 380), QPointF(1440, 410), QPointF(1470, 2060), QPointF(320, 2040)}, 0.03,
                  RectificationMethod::CurvedUnwarp, 0.01}),
    [](const ::testing::TestParamInfo<DeskPhoto>& info) { return std::string(info.param.name); });

// The same table for a photo of the realistic scene generator.
TEST(FlatteningAtEverySize, GeneratedSheetOnLightWood)
{
    cv::theRNG().state = 7;
    RealisticScene scene;
    scene.imageSize = kFullSize;
    scene.backdrop = Backdrop::LightWood;
    scene.jpegQuality = 85;
    const Corners truth = rotatedRect(900, 1200, 1150, 1620, 3.0);
    expectOneVerdictAtEverySize(QStringLiteral("generated_sheet"), makeRealisticPhoto(truth, scene), truth,
                                RectificationMethod::None);
}

} // namespace
