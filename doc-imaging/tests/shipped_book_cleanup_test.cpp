// The shipped book clean-up graphs (page content and page repair, in
// models/shipped) through the program's own loader and clean-up: the
// report page of the OCR samples, which no training drew, on cream paper
// with one finger over its text from the left margin and one over the bare
// paper at its right. The hand is found by the shipped finger mask, or
// while none is shipped by the colour stand-in of tools/make_book_models.py
// (then what is measured is the two other graphs).

#include "doc-imaging/book/finger_removal.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/test_models.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const QString kFolder = QStringLiteral("/ONNX/book_cleanup_v1/");

bool cleanupGraphShipped(const char* name)
{
    return QFileInfo::exists(shippedRoot() + kFolder + QLatin1String(name));
}

// A model root with the shipped content and repair graphs and the shipped
// finger mask, or the colour stand-in for it.
class ShippedRoot {
public:
    ShippedRoot()
    {
        QString hands = shippedRoot() + kFolder;
        if (!cleanupGraphShipped("hand_occlusion_v1.onnx")) {
            hands = runModelGenerator(
                QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-imaging/tests/tools/make_book_models.py"),
                QStringLiteral(QUILLO_TEST_BINARY_DIR "/doc-imaging-book-models"));
        }
        m_ready = !hands.isEmpty()
            && copyFile(hands + QStringLiteral("/hand_occlusion_v1.onnx"), path() + kFolder + "hand_occlusion_v1.onnx");
        for (const char* name : {"page_content_v1.onnx", "page_repair_v1.onnx"}) {
            m_ready = m_ready && copyFile(shippedRoot() + kFolder + name, path() + kFolder + name);
        }
    }
    QString path() const { return m_dir.path(); }
    bool ready() const { return m_ready; }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

const QColor kPaper(236, 226, 200);

struct BookPage {
    QImage clean;  // the page as printed
    QImage held;   // the same page with the two fingers on it
    QImage over;   // 255 under the finger over the text, 128 under the one over paper
};

void drawFinger(QPainter& painter, const QRectF& body, const QColor& skin)
{
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0.0, skin.darker(135));
    shade.setColorAt(0.4, skin.lighter(108));
    shade.setColorAt(1.0, skin.darker(150));
    QPainterPath path;
    path.addRoundedRect(body, body.height() / 2.0, body.height() / 2.0);
    painter.fillPath(path, shade);
}

const BookPage& bookPage()
{
    static const BookPage page = [] {
        BookPage p;
        QImage report = quillo::testing::reportPage().scaled(1240, 1754, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation);
        p.clean = report.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < p.clean.height(); ++y) {
            uchar* row = p.clean.scanLine(y);
            for (int x = 0; x < p.clean.width(); ++x) {
                row[3 * x] = uchar(row[3 * x] * kPaper.red() / 255);
                row[3 * x + 1] = uchar(row[3 * x + 1] * kPaper.green() / 255);
                row[3 * x + 2] = uchar(row[3 * x + 2] * kPaper.blue() / 255);
            }
        }
        const QRectF overText(-60, 395, 380, 100);  // from the left edge across the lines' starts
        const QRectF overPaper(1000, 905, 300, 105); // from the right edge, where the lines have ended
        p.held = p.clean.copy();
        QPainter painter(&p.held);
        painter.setRenderHint(QPainter::Antialiasing);
        drawFinger(painter, overText, QColor(214, 158, 128));
        drawFinger(painter, overPaper, QColor(190, 130, 100));
        painter.end();
        p.over = QImage(p.clean.size(), QImage::Format_Grayscale8);
        p.over.fill(0);
        QPainter mask(&p.over);
        mask.setRenderHint(QPainter::Antialiasing, false);
        mask.setPen(Qt::NoPen);
        mask.setBrush(QColor(255, 255, 255));
        mask.drawRoundedRect(overText, overText.height() / 2.0, overText.height() / 2.0);
        mask.setBrush(QColor(128, 128, 128));
        mask.drawRoundedRect(overPaper, overPaper.height() / 2.0, overPaper.height() / 2.0);
        return p;
    }();
    return page;
}

int greyOf(const uchar* p)
{
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

// Proxy-sized share of the finger mask, from the program's own sampler.
cv::Mat fingerShare(const QImage& over, int value)
{
    QImage mask(over.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < over.height(); ++y) {
        const uchar* in = over.constScanLine(y);
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < over.width(); ++x) {
            out[x] = (value == 0 ? in[x] != 0 : in[x] == value) ? 255 : 0;
        }
    }
    const cv::Mat proxy = detail::pageCleanupProxy(mask, false);
    cv::Mat share;
    cv::extractChannel(proxy, share, 0);
    return share;
}

} // namespace

TEST(ShippedBookCleanup, ContentIsSureOnPrintAndNeverOnTheHand)
{
    if (!cleanupGraphShipped("page_content_v1.onnx")) {
        GTEST_SKIP() << "no shipped page content graph";
    }
    const BookPage& page = bookPage();
    const cv::Mat proxy = detail::pageCleanupProxy(page.held, true);
    cv::Mat grey;
    cv::cvtColor(proxy, grey, cv::COLOR_RGBA2GRAY);
    const cv::Mat content = detail::runCleanupModel(QDir(shippedRoot() + kFolder), QStringLiteral("page_content_v1.onnx"),
                                                    "image_gray", grey, "content_mask", 1);
    const cv::Mat finger = fingerShare(page.over, 0);
    cv::Mat cleanGrey;
    cv::cvtColor(detail::pageCleanupProxy(page.clean, false), cleanGrey, cv::COLOR_RGBA2GRAY);
    const float paper = float(qGray(kPaper.rgb())) / 255.0f;
    int hand = 0, handSure = 0, print = 0, printSure = 0, bare = 0, bareSure = 0;
    for (int r = 0; r < 320; ++r) {
        for (int c = 0; c < 320; ++c) {
            const bool sure = content.at<float>(r, c) >= 0.95f;
            if (finger.at<float>(r, c) > 0.5f) {
                ++hand;
                handSure += sure;
            } else if (finger.at<float>(r, c) == 0.0f) {
                // Clear print (a stroke's worth of ink in the pixel) and paper
                // far from any print.
                const float ink = paper - cleanGrey.at<float>(r, c);
                if (ink > 0.2f) {
                    ++print;
                    printSure += sure;
                } else if (ink < 0.01f) {
                    ++bare;
                    bareSure += sure;
                }
            }
        }
    }
    ASSERT_GT(hand, 500);
    ASSERT_GT(print, 500);
    EXPECT_LE(handSure, hand * 2 / 100) << handSure << " of " << hand << " hand pixels kept as print";
    EXPECT_GE(printSure, print * 80 / 100) << printSure << " of " << print << " print pixels sure";
    EXPECT_LE(bareSure, bare * 5 / 100) << bareSure << " of " << bare << " paper pixels taken for print";
}

TEST(ShippedBookCleanup, FingersGoAndNoPrintIsInventedOnPaper)
{
    if (!cleanupGraphShipped("page_content_v1.onnx") || !cleanupGraphShipped("page_repair_v1.onnx")) {
        GTEST_SKIP() << "no shipped page content and repair graphs";
    }
    const ShippedRoot root;
    ASSERT_TRUE(root.ready());
    const BookPage& page = bookPage();
    LogCapture log;
    const FingerRemovalResult result = cleanupBookPage(page.held, page.held, root.path());
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("repair= model")));
    const QImage out = result.image.convertToFormat(QImage::Format_RGB888);

    int hand = 0, left = 0, overPaper = 0, invented = 0;
    for (int y = 0; y < out.height(); ++y) {
        const uchar* o = out.constScanLine(y);
        const uchar* c = page.clean.constScanLine(y);
        const uchar* h = page.held.constScanLine(y);
        const uchar* m = page.over.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            if (m[x] == 0) {
                continue;
            }
            ++hand;
            int toHand = 0, handToPage = 0;
            for (int k = 0; k < 3; ++k) {
                toHand += std::abs(o[3 * x + k] - h[3 * x + k]);
                handToPage += std::abs(h[3 * x + k] - c[3 * x + k]);
            }
            // Still the finger: its own colour kept where the page's differs
            // (text under it painted as paper is lost text, not a finger left).
            left += toHand < 30 && handToPage > 60;
            if (m[x] == 128) {
                ++overPaper;
                invented += greyOf(o + 3 * x) < greyOf(c + 3 * x) - 40;
            }
        }
    }
    ASSERT_GT(hand, 20000);
    EXPECT_LE(left, hand * 2 / 100) << left << " of " << hand << " finger pixels left";
    // Under the finger over bare paper the repair is paper: no dark marks.
    EXPECT_LE(invented, overPaper / 200) << invented << " of " << overPaper << " paper pixels darkened";
}
