// The shipped finger mask (models/shipped, installed by the bootstrap) read
// the way cleanupBookPage reads it: the report page of the OCR samples,
// which no training drew, with a thumb and two fingers of light and of dark
// skin laid over its margins, is masked where the fingers are; the page
// without fingers gets an (almost) empty mask.

#include "doc-imaging/book/finger_removal.h"
#include "doc-recognition/tests/ocr_sample_pages.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

using namespace doc::imaging;
using doc::imaging::testing::shippedRoot;

namespace {

QDir cleanupFolder()
{
    return QDir(shippedRoot() + QStringLiteral("/ONNX/book_cleanup_v1"));
}

bool fingerMaskShipped()
{
    return QFileInfo::exists(cleanupFolder().filePath(QStringLiteral("hand_occlusion_v1.onnx")));
}

// The report page at 150 dpi, as a flattened book page.
QImage bookPage()
{
    return quillo::testing::reportPage()
        .scaled(1240, 1754, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// A digit from outside the page to its tip: a capsule shaded darker at its
// sides, with a paler nail near the tip.
void paintDigit(QPainter& painter, const QPointF& from, const QPointF& tip, double radius, const QColor& skin)
{
    const QLineF axis(from, tip);
    painter.save();
    painter.translate(from);
    painter.rotate(-axis.angle());
    const QRectF body(0, -radius, axis.length() + radius, 2 * radius);
    QLinearGradient shade(0, -radius, 0, radius);
    shade.setColorAt(0.0, skin.darker(125));
    shade.setColorAt(0.5, skin);
    shade.setColorAt(1.0, skin.darker(125));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(body, radius, radius);
    painter.setBrush(QColor::fromRgbF(skin.redF() * 0.5 + 0.46, skin.greenF() * 0.5 + 0.37, skin.blueF() * 0.5 + 0.36));
    painter.drawEllipse(QRectF(axis.length() - radius * 0.9, -radius * 0.6, radius * 1.5, radius * 1.2));
    painter.restore();
}

cv::Mat occlusion(const QImage& page)
{
    const cv::Mat proxy = detail::pageCleanupProxy(page, true);
    return detail::runCleanupModel(cleanupFolder(), QStringLiteral("hand_occlusion_v1.onnx"), "image_rgba", proxy,
                                   "occlusion_mask", 1);
}

// The digits' own mask at the proxy's 320 x 320 (the page is stretched).
cv::Mat truthOf(const QImage& drawn)
{
    const QImage small = drawn.scaled(320, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
    cv::Mat truth(320, 320, CV_8UC1);
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 320; ++x) {
            truth.at<uchar>(y, x) = qGray(small.pixel(x, y)) > 127 ? 1 : 0;
        }
    }
    return truth;
}

} // namespace

TEST(ShippedHandOcclusion, FingersOverTheMarginsAreMasked)
{
    if (!fingerMaskShipped()) {
        GTEST_SKIP() << "no shipped finger mask";
    }
    struct Case {
        const char* name;
        QColor skin;
    };
    const Case cases[] = {{"light skin", QColor(232, 190, 160)}, {"dark skin", QColor(112, 74, 52)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage page = bookPage();
        QImage drawn(page.size(), QImage::Format_RGB888);
        drawn.fill(Qt::black);
        const auto digits = [&](QPainter& painter, const QColor& skin) {
            // A thumb on the left margin, two fingers from the right edge over the text.
            paintDigit(painter, QPointF(-60, 700), QPointF(150, 760), 46, skin);
            paintDigit(painter, QPointF(1300, 1150), QPointF(1020, 1130), 38, skin);
            paintDigit(painter, QPointF(1300, 1232), QPointF(1050, 1222), 38, skin.darker(108));
        };
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            digits(painter, c.skin);
            QPainter mask(&drawn);
            digits(mask, Qt::white);
        }
        const cv::Mat answer = occlusion(page);
        const cv::Mat truth = truthOf(drawn);
        int inter = 0;
        int uni = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool hit = answer.at<float>(y, x) > 0.05f; // the program's threshold
                const bool finger = truth.at<uchar>(y, x) != 0;
                inter += hit && finger;
                uni += hit || finger;
            }
        }
        ASSERT_GT(uni, 0);
        // Drawn unlike the training's digits: a looser bar than the card's figure.
        EXPECT_GE(double(inter) / uni, 0.6) << inter << " of " << uni;
    }
}

TEST(ShippedHandOcclusion, APageWithoutFingersIsLeftAlone)
{
    if (!fingerMaskShipped()) {
        GTEST_SKIP() << "no shipped finger mask";
    }
    const cv::Mat answer = occlusion(bookPage());
    const int masked = cv::countNonZero(answer > 0.05f);
    EXPECT_LE(masked, 320 * 320 / 1000) << masked << " proxy pixels masked";
}
