#include "doc-imaging/book/finger_removal.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// The tests compare these texts in full, so a rewording in the library has to be repeated here. In
// order they say that the clean-up did not finish and the current page was kept, that no edge
// finger fit for cleaning was found, and that a finger was cleaned away but the text under it
// cannot be recovered.
const QString kUnfinished = QStringLiteral("手指清理未完成，已保留当前页面");
const QString kNothingFound = QStringLiteral("未发现可安全清理的边缘手指区域，已保留原图");
const QString kCleaned = QStringLiteral("已清理边缘手指并重建纸张背景；被遮挡文字无法恢复，可从原图重新处理");

const QColor kCream(246, 242, 232);
const QColor kSkin(214, 158, 128);
const QColor kCot(60, 170, 90);

// A page of paper with lines of dark text, and a finger-shaped blob laid
// from the given point.
QImage pageWithBlob(const QSize& size, const QColor& paper, const QColor& blob, const QRect& finger)
{
    QImage page(size, QImage::Format_RGB888);
    page.fill(paper);
    QPainter painter(&page);
    painter.setPen(Qt::NoPen);
    // The bars are painted before the blob, so the blob hides what it overlaps. On a 640 x 960
    // page they start at y = 96 every 68 rows, 16 high, from x = 128; a hand 180 wide at rows 200
    // to 289 therefore covers the start of the bar at row 232.
    for (int y = size.height() / 10; y < size.height() * 9 / 10; y += size.height() / 14) {
        painter.fillRect(QRect(size.width() / 5, y, size.width() * 3 / 5, size.height() / 60), QColor(30, 30, 30));
    }
    painter.setBrush(blob);
    // A radius of half the height rounds both ends, so the corners of the rectangle stay paper.
    // Callers shrink the rectangle before averaging for that reason.
    painter.drawRoundedRect(finger, finger.height() / 2.0, finger.height() / 2.0);
    return page;
}

// The rectangle must lie inside the image and hold at least one pixel, because the sums are
// divided by the pixel count.
QColor meanColour(const QImage& image, const QRect& rect)
{
    // Dropping alpha here lets RGB888 and RGBA8888 results be measured alike.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
            ++count;
        }
    }
    return QColor(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
}

// Sum of the three channel differences, from 0 to 765. Skin against cream gives 32 + 84 + 104 =
// 220, so a limit of 12 leaves no room for a finger that is still visible.
int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// ---- Edge finger removal -------------------------------------------------

TEST(EdgeFingerRemoval, FingerAtTheEdgeBecomesPaperAndOneInTheMiddleIsLeftAlone)
{
    struct Case {
        const char* name;
        QColor blob;
        int appearance;
    };
    for (const Case& c : {Case{"bare finger", kSkin, 0}, Case{"finger cot", kCot, 1}}) {
        SCOPED_TRACE(c.name);
        const QRect atEdge(0, 300, 170, 70);
        const QImage edge = pageWithBlob(QSize(900, 1200), kCream, c.blob, atEdge);
        LogCapture log;
        const FingerRemovalResult cleaned = removeEdgeFingers(edge, c.appearance);
        ASSERT_TRUE(cleaned.applied) << cleaned.message.toStdString();
        EXPECT_EQ(cleaned.message, kCleaned);
        EXPECT_EQ(cleaned.image.format(), QImage::Format_RGB888);
        EXPECT_GE(cleaned.confidence, 0.35);
        EXPECT_LT(colourDistance(meanColour(cleaned.image, atEdge.adjusted(5, 10, -5, -10)), kCream), 12);
        // Text far from the finger is untouched.
        EXPECT_EQ(cleaned.image.pixelColor(450, 120 + 6), edge.pixelColor(450, 120 + 6));
        EXPECT_TRUE(log.contains(QStringLiteral("fallback=paper-colour")));
        EXPECT_TRUE(log.contains(QStringLiteral("appearance=%1").arg(c.appearance == 0 ? "bare" : "cot")));

        // The same blob 370 pixels in from the left edge. Only its place differs from the case
        // above, so a refusal here shows that position counts as well as colour.
        const QRect middle(370, 560, 170, 70);
        const QImage inside = pageWithBlob(QSize(900, 1200), kCream, c.blob, middle);
        const FingerRemovalResult kept = removeEdgeFingers(inside, c.appearance);
        EXPECT_FALSE(kept.applied);
        EXPECT_EQ(kept.message, kNothingFound);
        EXPECT_EQ(kept.image, inside);
    }
}

TEST(EdgeFingerRemoval, TheHandBetweenACotAndTheEdgeIsCoveredToo)
{
    // A cot a little inside the left edge, joined to the edge by a dark hand
    // that matches no colour rule and reaches beyond the cot's rows: the
    // cuff toward the edge paints it over as well.
    const QRect cot(16, 500, 190, 80);
    // The hand fills columns 0 to 15 and the cot starts at column 16, so they touch without a gap.
    // It spans rows 470 to 609 against the cot's 500 to 579, 30 rows more on either side.
    const QRect hand(0, 470, 16, 140);
    QImage page = pageWithBlob(QSize(700, 1000), kCream, kCot, cot);
    // The temporary painter ends with this statement, so the page is no longer being painted on
    // when it is handed over.
    QPainter(&page).fillRect(hand, QColor(70, 62, 58));
    const FingerRemovalResult result = removeEdgeFingers(page, 1);
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    EXPECT_LT(colourDistance(meanColour(result.image, QRect(2, 500, 10, 80)), kCream), 16);
    // Rows 480 to 489 lie above the cot's first row, so this passes only if the cover spreads
    // beyond the cot's own rows. The limit is looser here, yet the unpainted hand would be 530
    // away from cream.
    EXPECT_LT(colourDistance(meanColour(result.image, QRect(2, 480, 10, 10)), kCream), 24);
    EXPECT_LT(colourDistance(meanColour(result.image, cot.adjusted(20, 10, -20, -10)), kCream), 12);
}

TEST(EdgeFingerRemoval, NothingToDoOrNothingToRead)
{
    const QImage plain = pageWithBlob(QSize(576, 768), kCream, kCream, QRect(0, 0, 1, 1));
    LogCapture log;
    FingerRemovalResult result = removeEdgeFingers(plain, 0);
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.message, kNothingFound);
    EXPECT_DOUBLE_EQ(result.confidence, 0.0);
    // A page this small is analysed at its own size.
    EXPECT_TRUE(log.contains(QStringLiteral("source=576x768 proxy=576x768")));

    // A null page comes back null with an empty message, unlike a readable page without a finger,
    // which gets the "nothing found" text.
    result = removeEdgeFingers(QImage(), 0);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.message.isEmpty());
}

TEST(EdgeFingerRemoval, OpenCvRefusalKeepsThePageWithAMessage)
{
    // A strip one pixel high shrinks to no rows at all for detection, which
    // OpenCV refuses with an exception; the page must come back untouched.
    QImage strip(10000, 1, QImage::Format_RGB888);
    strip.fill(kSkin);
    const FingerRemovalResult result = removeEdgeFingers(strip, 0);
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.message, kUnfinished);
    EXPECT_EQ(result.image, strip);
}

TEST(EdgeFingerRemoval, WithoutPlainPaperAroundTheFingerItIsInpainted)
{
    // Dense dark hatching all around the finger: no flat, bright samples.
    QImage page(800, 1000, QImage::Format_RGB888);
    page.fill(kCream);
    {
        // The block ends the painter before the page is passed on.
        QPainter painter(&page);
        painter.setPen(QPen(QColor(20, 20, 20), 3));
        // Each line moves 1000 pixels right on its way down, so starts from -1000 are needed to
        // hatch the lower left corner. A step of 7 is about 4.9 pixels measured across the lines;
        // with a pen 3 wide, some 2 pixels of cream remain between them.
        for (int x = -1000; x < 1800; x += 7) {
            painter.drawLine(x, 0, x + 1000, 1000);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSkin);
        painter.drawRoundedRect(QRect(0, 450, 180, 70), 35, 35);
    }
    LogCapture log;
    const FingerRemovalResult result = removeEdgeFingers(page, 0);
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("fallback=telea-roi")));
}

TEST(EdgeFingerColourMask, RulesFollowTheAppearance)
{
    // OpenCV pixels are in BGR order: this fill is kCream (246, 242, 232) written backwards.
    cv::Mat proxy(4, 4, CV_8UC3, cv::Scalar(232, 242, 246));
    proxy.at<cv::Vec3b>(0, 0) = cv::Vec3b(128, 158, 214); // skin, BGR
    proxy.at<cv::Vec3b>(0, 1) = cv::Vec3b(90, 170, 60); // green cot
    proxy.at<cv::Vec3b>(0, 2) = cv::Vec3b(200, 90, 40); // blue cot
    const cv::Mat bare = detail::buildFingerColourMask(proxy, 0, false);
    const cv::Mat cots = detail::buildFingerColourMask(proxy, 1, false);
    EXPECT_EQ(bare.at<uchar>(0, 0), 255);
    EXPECT_EQ(bare.at<uchar>(0, 1), 0);
    // The two appearances exclude each other: skin does not count when cots are sought, and a cot
    // does not count as a bare finger.
    EXPECT_EQ(cots.at<uchar>(0, 0), 0);
    EXPECT_EQ(cots.at<uchar>(0, 1), 255);
    EXPECT_EQ(cots.at<uchar>(0, 2), 255);
    EXPECT_EQ(cots.at<uchar>(1, 1), 0);
}

// ---- Clean-up models ------------------------------------------------------

QString bookModels()
{
    // The static makes the generator run once per process; later calls reuse the directory it
    // returned.
    static const QString models
        = runModelGenerator(QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-imaging/tests/tools/make_book_models.py"),
                            QStringLiteral(QUILLO_TEST_BINARY_DIR "/doc-imaging-book-models"));
    return models;
}

// A model root holding the clean-up stand-ins under the names the program
// looks for; each pair names a stand-in and its installed name.
class CleanupRoot {
public:
    // A replacement is still installed under the standard name: page_repair_nan.onnx becomes
    // page_repair_v1.onnx, so the code under test loads it like the usual one. The content model
    // is the same in every root.
    explicit CleanupRoot(const QString& occlusion = QStringLiteral("hand_occlusion_v1.onnx"),
                         const QString& repair = QStringLiteral("page_repair_v1.onnx"))
    {
        install(QStringLiteral("page_content_v1.onnx"), QStringLiteral("page_content_v1.onnx"));
        install(occlusion, QStringLiteral("hand_occlusion_v1.onnx"));
        install(repair, QStringLiteral("page_repair_v1.onnx"));
    }

    // This is the root above ONNX/book_cleanup_v1, not the model directory itself.
    QString path() const { return m_dir.path(); }

private:
    void install(const QString& standIn, const QString& name)
    {
        copyFile(bookModels() + QLatin1Char('/') + standIn,
                 m_dir.path() + QStringLiteral("/ONNX/book_cleanup_v1/") + name);
    }

    // The directory is deleted with this object, so a CleanupRoot must outlive the calls that use
    // its path.
    QTemporaryDir m_dir;
};

TEST(BookCleanupModels, HandOverWhitePaperIsPaintedWithThePaperColour)
{
    const CleanupRoot root;
    const QRect hand(0, 200, 180, 90);
    const QImage page = pageWithBlob(QSize(640, 960), Qt::white, kSkin, hand);
    LogCapture log;
    // The first image is the one used for detection, the second the page to be cleaned and
    // returned.
    const FingerRemovalResult result = cleanupBookPage(page, page, root.path());
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    // A successful model clean-up reports no text and a confidence of zero, whereas
    // removeEdgeFingers reports kCleaned and at least 0.35.
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_DOUBLE_EQ(result.confidence, 0.0);
    EXPECT_EQ(result.image.format(), QImage::Format_RGBA8888);
    EXPECT_LT(colourDistance(meanColour(result.image, hand.adjusted(10, 15, -10, -15)), Qt::white), 10);
    EXPECT_EQ(result.image.pixelColor(320, 600), page.pixelColor(320, 600));
    EXPECT_TRUE(log.contains(QStringLiteral("[book-cleanup] applied= true repair= paper-colour totalMs=")));

    // A page already in the working format is shared by the conversion: the
    // row workers must neither lose rows nor paint the caller's page.
    const QImage rgba = page.convertToFormat(QImage::Format_RGBA8888);
    // copy() duplicates the pixels. A plain assignment would share them with rgba, and a write
    // through to the caller's page could then go unnoticed.
    const QImage untouched = rgba.copy();
    EXPECT_EQ(cleanupBookPage(rgba, rgba, root.path()).image, result.image);
    EXPECT_EQ(rgba, untouched);
}

TEST(BookCleanupModels, HandOverCreamPaperIsRepairedByTheModel)
{
    const CleanupRoot root;
    const QRect hand(0, 200, 180, 90);
    // Apart from the paper colour this is the page of the white paper test, so it is the cream
    // that leads to the model here.
    const QImage page = pageWithBlob(QSize(640, 960), kCream, kSkin, hand);
    LogCapture log;
    const FingerRemovalResult result = cleanupBookPage(page, page, root.path());
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    // The stand-in repair paints a fixed cream (0.90, 0.86, 0.74).
    EXPECT_LT(colourDistance(meanColour(result.image, hand.adjusted(10, 15, -10, -15)), QColor(230, 219, 189)), 10);
    EXPECT_TRUE(log.contains(QStringLiteral("repair= model")));
}

TEST(BookCleanupModels, BrokenAnswersKeepThePageWithAMessage)
{
    const QImage page = pageWithBlob(QSize(640, 960), kCream, kSkin, QRect(0, 200, 180, 90));
    struct Case {
        const char* name;
        QString occlusion;
        QString repair;
    };
    const Case cases[] = {
        {"repair answers NaN", QStringLiteral("hand_occlusion_v1.onnx"), QStringLiteral("page_repair_nan.onnx")},
        {"repair answers three channels", QStringLiteral("hand_occlusion_v1.onnx"),
         QStringLiteral("page_repair_rgb.onnx")},
        {"occlusion output misnamed", QStringLiteral("hand_occlusion_renamed.onnx"),
         QStringLiteral("page_repair_v1.onnx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CleanupRoot root(c.occlusion, c.repair);
        const FingerRemovalResult result = cleanupBookPage(page, page, root.path());
        EXPECT_FALSE(result.applied);
        EXPECT_EQ(result.message, kUnfinished);
        EXPECT_EQ(result.image, page);
    }
    // A root without models ends like a broken answer: the message is set and the page comes back
    // as it was.
    const FingerRemovalResult missing = cleanupBookPage(page, page, QStringLiteral("/nonexistent-models"));
    EXPECT_EQ(missing.message, kUnfinished);
    EXPECT_EQ(missing.image, page);
}

TEST(BookCleanupModels, NothingToCleanOrNoMatchingDetectionImage)
{
    const CleanupRoot never(QStringLiteral("hand_occlusion_never.onnx"));
    const QImage page = pageWithBlob(QSize(640, 960), kCream, kSkin, QRect(0, 200, 180, 90));
    {
        LogCapture log;
        const FingerRemovalResult result = cleanupBookPage(page, page, never.path());
        EXPECT_FALSE(result.applied);
        // Finding nothing to clean is not a failure, so the message stays empty instead of being
        // kUnfinished.
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("[book-cleanup] unchanged; totalMs=")));
    }
    const CleanupRoot root;
    LogCapture log;
    // The detection image has half the page's size but the same proportions, and is refused all
    // the same: the sizes have to match.
    const FingerRemovalResult result = cleanupBookPage(page.scaled(320, 480), page, root.path());
    EXPECT_EQ(result.message, kUnfinished);
    EXPECT_EQ(result.image, page);
    EXPECT_FALSE(log.contains(QStringLiteral("[book-cleanup]")));
    EXPECT_TRUE(cleanupBookPage(page, QImage(), root.path()).image.isNull());
}

TEST(BookCleanupModels, MaskKeepsConfidentContentUnlessItIsOccluded)
{
    cv::Mat occlusion = cv::Mat::zeros(320, 320, CV_32FC1);
    cv::Mat content = cv::Mat::zeros(320, 320, CV_32FC1);
    // Indices are row first, then column. This pixel is the centre from which the reach is
    // measured below.
    occlusion.at<float>(100, 100) = 1.0f;
    occlusion.at<float>(100, 90) = 0.5f;
    content.at<float>(100, 90) = 1.0f; // occluded: in whatever the content
    content.at<float>(100, 105) = 0.95f; // sure content next to it: out
    content.at<float>(100, 106) = 0.94f; // not sure: in
    // The empty third matrix stands for an unknown finger tone, so sure content is judged without
    // regard to its colour.
    const cv::Mat mask = detail::combineCleanupMasks(occlusion, content, cv::Mat());
    EXPECT_EQ(mask.at<float>(100, 90), 1.0f);
    EXPECT_EQ(mask.at<float>(100, 105), 0.0f);
    EXPECT_EQ(mask.at<float>(100, 106), 1.0f);
    EXPECT_EQ(mask.at<float>(100, 112), 1.0f); // the 25 x 25 dilation reaches 12 pixels
    EXPECT_EQ(mask.at<float>(100, 113), 0.0f);
}

TEST(BookCleanupModels, SureContentOfTheFingersOwnColourIsTakenWithTheFinger)
{
    // A dark finger reaching in from the left over cream paper: the hand
    // model found its first 40 columns, the content model is sure of the
    // rest of it and of a black stroke just past its tip.
    const cv::Vec4f paper(0.95f, 0.93f, 0.88f, 1.0f);
    const cv::Vec4f skin(0.27f, 0.18f, 0.13f, 1.0f);
    cv::Mat detection(320, 320, CV_32FC4, paper);
    cv::Mat occlusion = cv::Mat::zeros(320, 320, CV_32FC1);
    cv::Mat content = cv::Mat::zeros(320, 320, CV_32FC1);
    // Rectangles are x, y, width, height: the finger covers columns 0 to 50 and rows 100 to 129.
    // The occlusion below marks columns 0 to 40 and the content columns 41 to 50.
    detection(cv::Rect(0, 100, 51, 30)).setTo(skin);
    detection.at<cv::Vec4f>(110, 41) = cv::Vec4f(0.30f, 0.20f, 0.16f, 1.0f); // shading within the tone
    occlusion(cv::Rect(0, 100, 41, 30)).setTo(1.0f);
    content(cv::Rect(41, 100, 10, 30)).setTo(1.0f);
    detection(cv::Rect(51, 112, 2, 2)).setTo(cv::Vec4f(0.1f, 0.1f, 0.1f, 1.0f));
    content(cv::Rect(51, 112, 2, 2)).setTo(1.0f);

    const cv::Mat distance = detail::fingerToneDistance(detection, occlusion);
    ASSERT_FALSE(distance.empty());
    EXPECT_FLOAT_EQ(distance.at<float>(110, 45), 0.0f);
    // The stroke differs from the skin by 0.17, 0.08 and 0.03. The expected value is the largest
    // of these and not their sum of 0.28, so one far channel is enough to set a pixel apart.
    EXPECT_NEAR(distance.at<float>(112, 52), 0.17f, 1e-6);
    const cv::Mat mask = detail::combineCleanupMasks(occlusion, content, distance);
    EXPECT_EQ(cv::countNonZero(mask(cv::Rect(41, 100, 10, 30))), 300); // the rest of the finger
    // Columns 51 and 52 are within 12 pixels of the last occluded column, 40, so it is their
    // colour and not the reach that keeps them out.
    EXPECT_EQ(cv::countNonZero(mask(cv::Rect(51, 112, 2, 2))), 0);      // the print stays
    // Without a tone the sure content is kept, finger or not.
    const cv::Mat untoned = detail::combineCleanupMasks(occlusion, content, cv::Mat());
    EXPECT_EQ(cv::countNonZero(untoned(cv::Rect(41, 100, 10, 30))), 0);
    // Without an occluded pixel there is nothing to take a tone from, and the empty result can go
    // straight into combineCleanupMasks.
    EXPECT_TRUE(detail::fingerToneDistance(detection, cv::Mat::zeros(320, 320, CV_32FC1)).empty());
}

TEST(BookCleanupModels, AroundTheFingerPaperBrighterThanThePaintIsKept)
{
    // One row: an occluded finger pixel, bright paper right next to it, then
    // bright paper, a shadowed pixel, a nail-pale one of the finger's colour,
    // and bright paper outside the mask.
    cv::Mat page(1, 6, CV_32FC4, cv::Vec4f(0.9f, 0.9f, 0.9f, 1.0f));
    page.at<cv::Vec4f>(0, 0) = cv::Vec4f(0.8f, 0.6f, 0.5f, 1.0f);
    page.at<cv::Vec4f>(0, 3) = cv::Vec4f(0.6f, 0.6f, 0.6f, 1.0f);
    const cv::Mat occlusion = (cv::Mat_<float>(1, 6) << 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Distance of each pixel from the finger's tone: 0.1 at column 4 counts as the finger's
    // colour, 0.3 does not.
    const cv::Mat distance = (cv::Mat_<float>(1, 6) << 0.0f, 0.3f, 0.3f, 0.3f, 0.1f, 0.3f);
    const cv::Mat base = (cv::Mat_<float>(1, 6) << 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    cv::Mat repaired(1, 6, CV_32FC4, cv::Vec4f(0.8f, 0.8f, 0.8f, 1.0f));
    repaired.at<cv::Vec4f>(0, 2) = cv::Vec4f(1.4f, 1.4f, 1.4f, 1.0f); // read as white: not darker than the page
    struct Case {
        const char* name;
        cv::Mat repaired;
        cv::Vec4f paper;
        std::vector<float> expected;
    };
    // With paint at 0.8, column 2 (0.9) is brighter and leaves the mask. Column 1 is as bright but
    // touches the occluded pixel, column 3 (0.6) is darker, and column 4 has the finger's colour,
    // so all three stay. In the second case the paper is black: if it were compared instead of the
    // repaired pixels, column 3 would drop out too.
    const Case cases[] = {
        {"paper colour", cv::Mat(), cv::Vec4f(0.8f, 0.8f, 0.8f, 1.0f), {1, 1, 0, 1, 1, 0}},
        {"repaired", repaired, cv::Vec4f(0.0f, 0.0f, 0.0f, 1.0f), {1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // keepBrighterPage changes the mask in place, so each case starts from its own copy.
        cv::Mat mask = base.clone();
        detail::keepBrighterPage(mask, occlusion, distance, page, c.repaired, c.paper);
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(mask.at<float>(0, x), c.expected[size_t(x)]) << x;
        }
    }
}

TEST(BookCleanupModels, PaperColourIsTheRingPixelAtThe85thBrightnessPercentile)
{
    cv::Mat mask = cv::Mat::zeros(20, 20, CV_32FC1);
    mask(cv::Rect(5, 5, 4, 4)).setTo(1.0f);
    cv::Mat grey(20, 20, CV_32FC1);
    cv::Mat proxy(20, 20, CV_32FC4);
    for (int i = 0; i < 400; ++i) {
        grey.at<float>(i / 20, i % 20) = float(i) / 400.0f;
        // Red holds the pixel's index, so the colour returned names the pixel that was picked.
        proxy.at<cv::Vec4f>(i / 20, i % 20) = cv::Vec4f(float(i), 0.0f, 0.0f, 1.0f);
    }
    cv::Vec4f colour;
    ASSERT_TRUE(detail::estimatePaperColour(proxy, grey, mask, &colour));
    // The ring: 16 pixels around the 4 x 4 block, brightness by index; rank
    // trunc(16 * 0.85) = 13 of them in index order.
    std::vector<int> ring;
    for (int y = 4; y <= 9; ++y) {
        for (int x = 4; x <= 9; ++x) {
            // The corners do not belong to the ring: 36 pixels in the 6 x 6 square, less 16 inside
            // and 4 corners, leave 16.
            const bool corner = (y == 4 || y == 9) && (x == 4 || x == 9);
            const bool inside = y >= 5 && y <= 8 && x >= 5 && x <= 8;
            if (!corner && !inside) {
                ring.push_back(y * 20 + x);
            }
        }
    }
    ASSERT_EQ(ring.size(), 16u);
    // Brightness rises with the index, so the list is already sorted. It runs 85 to 88, then two
    // pixels in each of rows 5 to 8, then 185 to 188; entry 13 is 186, at row 9, column 6.
    EXPECT_EQ(colour[0], float(ring[13]));
    EXPECT_FALSE(detail::estimatePaperColour(proxy, grey, cv::Mat::zeros(20, 20, CV_32FC1), &colour));
}

TEST(BookCleanupModels, ProxyAveragesThePageFootprint)
{
    // A horizontal ramp 960 wide: three taps a column, whose mean is the
    // ramp at the column's centre; rows are all equal.
    QImage ramp(960, 480, QImage::Format_RGB888);
    for (int y = 0; y < ramp.height(); ++y) {
        uchar* line = ramp.scanLine(y);
        for (int x = 0; x < ramp.width(); ++x) {
            line[3 * x] = uchar(x * 255 / 959);
            line[3 * x + 1] = 128;
            line[3 * x + 2] = 0;
        }
    }
    const cv::Mat proxy = detail::pageCleanupProxy(ramp, false);
    ASSERT_EQ(proxy.type(), CV_32FC4);
    // The proxy is square whatever the page's proportions: here 960 columns and 480 rows both
    // become 320.
    ASSERT_EQ(proxy.size(), cv::Size(320, 320));
    for (int i : {0, 1, 100, 319}) {
        // Taps at 3i - 0.5, 3i + 0.5, 3i + 1.5, clamped to the first pixel.
        double expected = 0.0;
        for (double x : {3 * i - 0.5, 3 * i + 0.5, 3 * i + 1.5}) {
            const double clamped = std::max(0.0, x);
            expected += std::floor(std::floor(clamped) * 255 / 959) * (1 - (clamped - std::floor(clamped)))
                + std::floor(std::min(std::floor(clamped) + 1, 959.0) * 255 / 959) * (clamped - std::floor(clamped));
        }
        // Three taps and the byte range are divided out together. For column 100 the taps at
        // 299.5, 300.5 and 301.5 read 79, 79.5 and 80, a mean of 79.5 or about 0.312.
        expected /= 3 * 255.0;
        EXPECT_NEAR(proxy.at<cv::Vec4f>(160, i)[0], expected, 1e-5) << "column " << i;
        EXPECT_NEAR(proxy.at<cv::Vec4f>(160, i)[1], 128 / 255.0, 1e-5);
        EXPECT_EQ(proxy.at<cv::Vec4f>(160, i)[3], 1.0f);
    }
    // The sharpened proxy of a flat page is the page itself.
    QImage flat(479, 300, QImage::Format_RGB888);
    flat.fill(QColor(200, 100, 50));
    const cv::Mat sharpened = detail::pageCleanupProxy(flat, true);
    EXPECT_NEAR(sharpened.at<cv::Vec4f>(10, 10)[0], 200 / 255.0, 1e-5);
    EXPECT_NEAR(sharpened.at<cv::Vec4f>(319, 319)[2], 50 / 255.0, 1e-5);
}

TEST(BookCleanupModels, ProxyIsTheSameInEveryPixelFormatAndSharpensAcrossItsRows)
{
    // Noise, so that every tap and every sharpened pixel differs from its
    // neighbours; 1283 rows give four taps a proxy row with a remainder.
    QImage noise(701, 1283, QImage::Format_RGBA8888);
    // The matrix wraps the image's own bytes, so filling it fills the page.
    cv::Mat bytes(noise.height(), noise.width(), CV_8UC4, noise.bits(), size_t(noise.bytesPerLine()));
    cv::setRNGSeed(97);
    cv::randu(bytes, 0, 256);
    // Opaque alpha lets the noise survive the formats below unchanged; formats without alpha would
    // drop it, and premultiplying would round the colours.
    bytes.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    const auto same = [](const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_INF) == 0.0; };

    const cv::Mat reference = detail::pageCleanupProxy(noise, false);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888,
                                        QImage::Format_RGB888, QImage::Format_BGR888}) {
        EXPECT_TRUE(same(detail::pageCleanupProxy(noise.convertToFormat(format), false), reference)) << format;
    }
    // Sharpening while sampling is sampling the sharpened page, its first
    // and last rows sharpened against themselves.
    const cv::Matx33f kernel(-0.0625f, -0.125f, -0.0625f, -0.125f, 1.75f, -0.125f, -0.0625f, -0.125f, -0.0625f);
    cv::Mat sharpened;
    // The weights add up to 1.75 - 0.5 - 0.25 = 1, so opaque alpha stays 255. The output keeps 8
    // bits, so each value is rounded and clipped to a byte before it is sampled, and the exact
    // comparison below requires the same of the proxy.
    cv::filter2D(bytes, sharpened, -1, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
    // The image borrows the matrix's memory, so sharpened must stay alive and unchanged while it
    // is in use.
    const QImage sharpenedPage(sharpened.data, sharpened.cols, sharpened.rows, qsizetype(sharpened.step),
                               QImage::Format_RGBA8888);
    const cv::Mat sharpenedReference = detail::pageCleanupProxy(sharpenedPage, false);
    EXPECT_TRUE(same(detail::pageCleanupProxy(noise, true), sharpenedReference));
    EXPECT_TRUE(same(detail::pageCleanupProxy(noise.convertToFormat(QImage::Format_RGB32), true), sharpenedReference));
}

TEST(BookCleanupModels, CompositeKeepsAlphaAndCoversThinPages)
{
    cv::Mat mask = cv::Mat::zeros(320, 320, CV_32FC1);
    // Mask rows 100 to 149 of 320 correspond to page rows 200 to 299 of 640. Row 250 is therefore
    // painted, while row 50 falls on mask row 25 and is kept.
    mask(cv::Rect(0, 100, 320, 50)).setTo(1.0f);
    QImage page(1, 640, QImage::Format_ARGB32);
    page.fill(QColor(10, 20, 30, 77));
    bool applied = false;
    const QImage out = detail::pageCleanupComposite(page, mask, cv::Mat(), cv::Vec4f(1.0f, 0.5f, 0.0f, 1.0f), &applied);
    ASSERT_TRUE(applied);
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    // 0.5 becomes 128 from 127.5. Alpha stays at the page's 77 although the paint's own alpha is
    // 1.
    EXPECT_EQ(out.pixelColor(0, 250), QColor(255, 128, 0, 77));
    EXPECT_EQ(out.pixelColor(0, 50), QColor(10, 20, 30, 77));

    // Starts as true, so the check below proves that the call itself writes false.
    bool none = true;
    const QImage same = detail::pageCleanupComposite(page, cv::Mat::zeros(320, 320, CV_32FC1), cv::Mat(),
                                                     cv::Vec4f(1, 1, 1, 1), &none);
    EXPECT_FALSE(none);
    // With nothing to paint, the page keeps its own format instead of being converted to RGBA8888.
    EXPECT_EQ(same.format(), QImage::Format_ARGB32);
}

} // namespace
