#include "doc-domain/config/app_config.h"
#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/orientation/orientation_samples.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <vector>
#include <QTemporaryDir>
#include <QTransform>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QImage letterPage()
{
    return CvEngine::matToQImage(renderTextPage(cv::Size(700, 990), 5, true, 0.5));
}

QStringList names(const OrientationSampleList& samples)
{
    QStringList list;
    for (const OrientationSample& s : samples) {
        list << s.name;
    }
    return list;
}

// A models root holding one orientation network of the generator.
class OrientationRoot {
public:
    explicit OrientationRoot(const QString& network = QString())
    {
        if (!network.isEmpty()) {
            copyFile(generatedModels() + QStringLiteral("/orientation/") + network,
                     path() + QStringLiteral("/ONNX/structured/doc_orientation/rapid_orientation.onnx"));
        }
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(OrientationSamples, FullPageGivesSixViewsInOrder)
{
    const OrientationSampleList samples = buildOrientationSamples(CvEngine::matToQImage(renderTextPage(cv::Size(1400, 1980), 2)));
    EXPECT_EQ(names(samples), QStringList({"whole", "center", "top", "bottom", "left", "right"}));
    for (const OrientationSample& s : samples) {
        EXPECT_LE(std::max(s.image.width(), s.image.height()), 1024) << s.name.toStdString();
        EXPECT_GE(s.weight, 0.03);
        EXPECT_LE(s.weight, 1.0);
    }
    EXPECT_EQ(samples[0].image.size(), QSize(1024, 1024));
}

TEST(OrientationSamples, BlankPagesAndTinyImages)
{
    QImage blank(800, 1100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(buildOrientationSamples(blank).isEmpty());

    QImage tiny(20, 20, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    QPainter(&tiny).fillRect(4, 4, 8, 8, Qt::black);
    EXPECT_EQ(names(buildOrientationSamples(tiny)), QStringList({"whole", "center"}));

    OrientationSampleList list;
    QImage narrow(7, 100, QImage::Format_RGB32);
    narrow.fill(Qt::black);
    addOrientationSample(list, narrow, QStringLiteral("narrow"), std::nullopt);
    addOrientationSample(list, QImage(), QStringLiteral("null"), std::nullopt);
    EXPECT_TRUE(list.isEmpty());
}

TEST(OrientationSamples, WeightCountsEdgesWhenNothingIsDark)
{
    // Sparse bright dots on black: the 95th percentile is 0, so the dark
    // threshold is negative and only the 192 edge pixels of 3969 pairs count.
    QImage dots(64, 64, QImage::Format_Grayscale8);
    dots.fill(0);
    for (int y = 2; y < 64; y += 8) {
        for (int x = 2; x < 64; x += 8) {
            dots.scanLine(y)[x] = 200;
        }
    }
    OrientationSampleList list;
    addOrientationSample(list, dots, QStringLiteral("dots"), std::nullopt);
    ASSERT_EQ(list.size(), 1);
    EXPECT_NEAR(list[0].weight, 192.0 * 100.0 / 3969.0 * 1.5 / 10.0, 1e-12);

    OrientationSampleList ink;
    addOrientationSample(ink, letterPage(), QStringLiteral("page"), QImage::Format_RGB888);
    ASSERT_EQ(ink.size(), 1);
    EXPECT_EQ(ink[0].image.format(), QImage::Format_RGB888);
}

TEST(OrientationSamples, BandsAreCutAndLimited)
{
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::white);
    QPainter(&large).fillRect(1700, 100, 600, 300, Qt::black);
    // Viewed in place for large RGB32 bands, copied for other formats: the
    // same pixels either way.
    const QImage viewed = cropRelativeRegion(large, 0.55, 0.05, 0.45, 0.9);
    const QImage copied = cropRelativeRegion(large.convertToFormat(QImage::Format_RGBA8888), 0.55, 0.05, 0.45, 0.9);
    EXPECT_EQ(viewed.size(), QSize(768, 1024));
    EXPECT_EQ(viewed, copied.convertToFormat(viewed.format()));
    EXPECT_TRUE(cropRelativeRegion(QImage(40, 40, QImage::Format_RGB32), 0.0, 0.0, 0.5, 0.5).isNull());
    EXPECT_TRUE(cropRelativeRegion(QImage(), 0, 0, 1, 1).isNull());
    EXPECT_EQ(limitLongSide(large).size(), QSize(1024, 682));
    EXPECT_EQ(limitLongSide(QImage(1024, 10, QImage::Format_RGB32)).size(), QSize(1024, 10));
}

// A text page with a photograph-like patch of seeded noise: bilinear
// scaling of such pixels depends on the source format, where plain text
// and paper hide it.
QImage pageWithPhoto(QSize size, QImage::Format format)
{
    QImage page = CvEngine::matToQImage(renderTextPage(cv::Size(size.width(), size.height()), 3))
                      .convertToFormat(QImage::Format_RGB888);
    std::mt19937 random(11);
    const QRect patch(size.width() / 10, size.height() * 6 / 10, size.width() / 3, size.height() / 5);
    for (int y = patch.top(); y <= patch.bottom(); ++y) {
        uchar* row = page.scanLine(y);
        for (int x = patch.left() * 3; x < (patch.right() + 1) * 3; ++x) {
            row[x] = uchar(random() & 0xff);
        }
    }
    return page.convertToFormat(format);
}

// The views the way they were made before they were built side by side:
// whole page on a white square, then the centre and the four bands of the
// working image, one after another.
OrientationSampleList viewsOneAtATime(const QImage& source)
{
    OrientationSampleList samples;
    const int side = std::min(std::max(source.width(), source.height()), 1024);
    QImage canvas(side, side, QImage::Format_RGB32);
    const QSize scaled = source.size().scaled(side, side, Qt::KeepAspectRatio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled), source);
    painter.end();
    addOrientationSample(samples, canvas, QStringLiteral("whole"), std::nullopt);
    QImage working = source;
    std::optional<QImage::Format> target;
    const bool packed = source.format() == QImage::Format_RGB888 || source.format() == QImage::Format_BGR888;
    if (packed && std::lround(0.9 * std::min(source.width(), source.height())) > 2048) {
        working = source.convertToFormat(QImage::Format_RGB32);
        target = source.format();
    }
    addOrientationSample(samples, working, QStringLiteral("center"), target);
    const struct {
        const char* name;
        double x, y, w, h;
    } bands[] = {{"top", 0.05, 0.0, 0.9, 0.45},
                 {"bottom", 0.05, 0.55, 0.9, 0.45},
                 {"left", 0.0, 0.05, 0.45, 0.9},
                 {"right", 0.55, 0.05, 0.45, 0.9}};
    for (const auto& band : bands) {
        addOrientationSample(samples, cropRelativeRegion(working, band.x, band.y, band.w, band.h),
                             QString::fromLatin1(band.name), target);
    }
    return samples;
}

// Views built on several threads at once, as detection builds them, are the
// same pixels, formats and weights as the views made one after another:
// pages of each format, a small one whose bands are copied, 150- and 300-dpi
// pages on both sides of the rule that converts large 24-bit pages first.
TEST(OrientationSamples, ViewsBuiltSideBySideMatchViewsMadeOneAtATime)
{
    const struct {
        QSize size;
        QImage::Format format;
    } cases[] = {
        {{1754, 1240}, QImage::Format_RGB888},    // 150 dpi, lying sideways
        {{2480, 3508}, QImage::Format_RGB888},    // 300 dpi: converted first
        {{2278, 2400}, QImage::Format_BGR888},    // just over the rule
        {{2276, 3000}, QImage::Format_RGB888},    // just under it
        {{1240, 1754}, QImage::Format_RGB32},
        {{1240, 1754}, QImage::Format_Grayscale8},
        {{700, 990}, QImage::Format_RGB888},      // bands copied, not scaled
    };
    for (const auto& c : cases) {
        const QImage page = pageWithPhoto(c.size, c.format);
        const QString label = QStringLiteral("%1x%2 format %3").arg(c.size.width()).arg(c.size.height()).arg(int(c.format));
        const OrientationSampleList expected = viewsOneAtATime(page);
        ASSERT_EQ(expected.size(), OrientationViews::kCount) << label.toStdString();

        const OrientationViews views(page);
        std::vector<QFuture<std::optional<OrientationSample>>> futures;
        for (int i = 0; i < OrientationViews::kCount; ++i) {
            futures.push_back(QtConcurrent::run([&views, i] { return views.view(i); }));
        }
        OrientationSampleList together;
        for (QFuture<std::optional<OrientationSample>>& future : futures) {
            if (std::optional<OrientationSample> sample = future.takeResult()) {
                together.append(*sample);
            }
        }
        const OrientationSampleList inTurn = buildOrientationSamples(page);
        for (const OrientationSampleList* built : std::array<const OrientationSampleList*, 2>{&together, &inTurn}) {
            ASSERT_EQ(names(*built), names(expected)) << label.toStdString();
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const std::string where = (label + QLatin1Char(' ') + expected[i].name).toStdString();
                EXPECT_EQ((*built)[i].image.format(), expected[i].image.format()) << where;
                EXPECT_TRUE((*built)[i].image == expected[i].image) << where;
                EXPECT_EQ((*built)[i].weight, expected[i].weight) << where;
            }
        }
    }
}

struct TurnCase {
    int contentTurn;   // clockwise turn applied to the upright page
    int correction;    // expected correction
};

TEST(AutoOrient, TurnsAPageUprightWithTheGeneratedClassifier)
{
    const OrientationRoot root(QStringLiteral("ink_orientation.onnx"));
    const AutoOrient orienter(root.path(), nullptr);
    const QImage upright = letterPage();
    for (const TurnCase c : {TurnCase{0, 0}, TurnCase{90, 270}, TurnCase{180, 180}, TurnCase{270, 90}}) {
        const QImage turned = upright.transformed(QTransform().rotate(c.contentTurn));
        AutoOrientResult detection;
        const QImage restored = orienter.orientImage(turned, 0.6, AutoOrient::Auto, &detection);
        EXPECT_EQ(detection.method, QStringLiteral("model"));
        EXPECT_EQ(detection.correctionAngle, c.correction) << c.contentTurn;
        EXPECT_GT(detection.confidence, 0.6);
        // Turned back, the page is the upright page again.
        EXPECT_EQ(restored.convertToFormat(upright.format()), upright) << c.contentTurn;
    }
}

// Batches run their pages on the global pool, where detection puts its
// views too: with every pool thread taken, the caller runs the views
// itself instead of waiting for a thread that never comes.
TEST(AutoOrient, DecidesOnAPoolThreadOfAFullPool)
{
    const OrientationRoot root(QStringLiteral("ink_orientation.onnx"));
    const QImage page = letterPage().transformed(QTransform().rotate(90));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore done;
    AutoOrientResult detection;
    pool->start([&] {
        detection = AutoOrient(root.path(), nullptr).detect(page, AutoOrient::Auto);
        done.release();
    });
    const bool finished = done.tryAcquire(1, 60000);
    // Restored first: more threads would free a caller that waits.
    pool->setMaxThreadCount(threads);
    done.acquire(finished ? 0 : 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(detection.method, QStringLiteral("model"));
    EXPECT_EQ(detection.correctionAngle, 270);
}

TEST(AutoOrient, WithoutAModelThePageIsKept)
{
    const OrientationRoot empty;
    const AutoOrient orienter(empty.path(), nullptr);
    const QImage page = letterPage().transformed(QTransform().rotate(90));
    LogCapture log;
    AutoOrientResult detection;
    const QImage kept = orienter.orientImage(page, 0.5, AutoOrient::ModelOnly, &detection);
    EXPECT_EQ(kept, page);
    EXPECT_EQ(detection.correctionAngle, 0);
    EXPECT_EQ(detection.confidence, 0.0);
    EXPECT_EQ(detection.method, QStringLiteral("model-unavailable"));
    EXPECT_TRUE(log.contains(QStringLiteral("[auto-orient] document orientation descriptor unavailable")));
    EXPECT_TRUE(log.contains(QStringLiteral("strategy=model-only")));
    EXPECT_TRUE(log.contains(QStringLiteral("action=keep")));

    // The failure is remembered until a setting changes.
    EXPECT_EQ(orienter.detect(page, AutoOrient::Auto).method, QStringLiteral("model-unavailable"));
    EXPECT_TRUE(log.contains(QStringLiteral("[auto-orient] skip model load after previous failure method=model-unavailable")));
    const int loads = log.count(QStringLiteral("[auto-orient] model load begin"));
    AppConfig& config = AppConfig::instance();
    const auto profile = config.inferenceResourceProfile();
    config.setInferenceResourceProfile(config.isLowInferenceProfile() ? AppConfig::InferenceResourceProfile::HighPerformance
                                                                      : AppConfig::InferenceResourceProfile::LowMemory);
    orienter.detect(page, AutoOrient::Auto);
    config.setInferenceResourceProfile(profile);
    EXPECT_EQ(log.count(QStringLiteral("[auto-orient] model load begin")), loads + 1);
}

TEST(AutoOrient, NullSourceIsSkipped)
{
    const AutoOrient orienter;
    LogCapture log;
    const AutoOrientResult result = orienter.detect(QImage(), AutoOrient::Auto);
    EXPECT_EQ(result.correctionAngle, 0);
    EXPECT_EQ(result.confidence, 0.0);
    EXPECT_TRUE(result.method.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[auto-orient] detect skipped: null source strategy=auto")));
    EXPECT_TRUE(orienter.orientImage(QImage(), 0.0, AutoOrient::Auto).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("action=keep")));
}

TEST(AutoOrient, VoteCombinesProbabilitiesAndRefusesBadScores)
{
    const QImage page = letterPage();
    {
        // Scores summing to 1 are taken as probabilities: confidence 0.7,
        // not the 0.48 a softmax would give.
        const OrientationRoot root(QStringLiteral("probabilities_90.onnx"));
        const AutoOrient orienter(root.path(), nullptr);
        const AutoOrientResult result = orienter.detect(page, AutoOrient::Auto);
        EXPECT_EQ(result.correctionAngle, 270);
        EXPECT_NEAR(result.confidence, 0.7, 1e-6);
        // The threshold is inclusive.
        EXPECT_NE(orienter.orientImage(page, result.confidence, AutoOrient::Auto).size(), page.size());
        EXPECT_EQ(orienter.orientImage(page, result.confidence + 1e-6, AutoOrient::Auto).size(), page.size());
    }
    {
        const OrientationRoot root(QStringLiteral("tie_90_270.onnx"));
        EXPECT_EQ(AutoOrient(root.path(), nullptr).detect(page, AutoOrient::Auto).correctionAngle, 270);
    }
    for (const char* network : {"five_scores.onnx", "three_scores.onnx"}) {
        const OrientationRoot root(QString::fromLatin1(network));
        LogCapture log;
        const AutoOrientResult result = AutoOrient(root.path(), nullptr).detect(page, AutoOrient::Auto);
        EXPECT_EQ(result.method, QStringLiteral("model-error")) << network;
        EXPECT_EQ(result.correctionAngle, 0);
        EXPECT_TRUE(log.contains(QStringLiteral("[auto-orient] no accepted orientation samples"))) << network;
    }
}

// Views that disagree: the generated network answers 0 degrees firmly for
// the top band, whose crop is dark enough, and leans to 180 degrees
// for every other view. Each view counts with its ink weight times
// (min(margin, 0.75) + 0.25), so the one firm view outweighs the hesitant
// rest, which a plain average of the probabilities would not.
TEST(AutoOrient, VoteWeighsEachViewByInkAndMargin)
{
    QImage page(1000, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The block lies between the left and right bands and fills a fifth
        // of the top band's crop; the squares give the other views a little ink.
        QPainter painter(&page);
        painter.fillRect(QRect(455, 40, 90, 360), Qt::black);
        painter.fillRect(QRect(445, 700, 110, 110), Qt::black);
        painter.fillRect(QRect(150, 600, 60, 60), Qt::black);
        painter.fillRect(QRect(790, 600, 60, 60), Qt::black);
    }
    const OrientationSampleList samples = buildOrientationSamples(page);
    ASSERT_GE(samples.size(), 4);
    ASSERT_TRUE(names(samples).contains(QStringLiteral("top")));
    const bool someLightView = std::any_of(samples.begin(), samples.end(),
                                           [](const OrientationSample& s) { return s.weight < 0.99; });
    ASSERT_TRUE(someLightView) << "the fixture must show that ink weights count";

    const std::array<double, 4> firm = {0.9, 0.025, 0.05, 0.025};
    const std::array<double, 4> lean = {0.3, 0.1, 0.5, 0.1};
    std::array<double, 4> weighted{};
    std::array<double, 4> plain{};
    double total = 0.0;
    for (const OrientationSample& sample : samples) {
        const bool isFirm = sample.name == QLatin1String("top");
        const std::array<double, 4>& p = isFirm ? firm : lean;
        const double effective = (std::min(isFirm ? 0.85 : 0.2, 0.75) + 0.25) * sample.weight;
        for (size_t i = 0; i < 4; ++i) {
            weighted[i] += p[i] * effective;
            plain[i] += p[i];
        }
        total += effective;
    }
    ASSERT_GT(plain[2], plain[0]) << "an unweighted vote would turn the page over";
    ASSERT_GT(weighted[0], weighted[2]);

    const OrientationRoot root(QStringLiteral("dark_view_votes.onnx"));
    const AutoOrientResult result = AutoOrient(root.path(), nullptr).detect(page, AutoOrient::Auto);
    EXPECT_EQ(result.method, QStringLiteral("model"));
    EXPECT_EQ(result.correctionAngle, 0);
    EXPECT_NEAR(result.confidence, weighted[0] / total, 1e-4);
}

// Without the text-line models to ask, a vote near chance never turns a
// page, whatever the caller's own threshold; a turn of 0 is never applied.
TEST(AutoOrient, OnlyAVoteAboveTheFloorTurnsThePage)
{
    struct Case {
        int angle;
        double confidence;
        double minConfidence;
        bool turns;
    };
    for (const Case c : {Case{90, 0.30, 0.0, false}, Case{90, 0.64, 0.0, false}, Case{180, 0.65, 0.0, true},
                         Case{270, 0.70, 0.8, false}, Case{270, 0.90, 0.8, true}, Case{0, 1.0, 0.0, false},
                         Case{360, 1.0, 0.0, false}}) {
        AutoOrientResult result;
        result.correctionAngle = c.angle;
        result.confidence = c.confidence;
        EXPECT_EQ(AutoOrient::turns(result, c.minConfidence), c.turns) << c.angle << " at " << c.confidence;
    }
}

TEST(AutoOrient, RotateImageTurnsClockwise)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const AutoOrient orienter;
    const QImage turned = orienter.rotateImage(image, -90);
    EXPECT_EQ(turned.size(), QSize(20, 30));
    EXPECT_EQ(turned.pixel(0, 29), qRgb(255, 0, 0));
    EXPECT_EQ(orienter.rotateImage(image, 360), image);
    EXPECT_TRUE(orienter.rotateImage(QImage(), 90).isNull());
    EXPECT_EQ(AutoOrient::strategyName(AutoOrient::ModelOnly), QStringLiteral("model-only"));
    EXPECT_EQ(AutoOrient::strategyName(AutoOrient::Strategy(7)), QStringLiteral("unknown"));
}

} // namespace
