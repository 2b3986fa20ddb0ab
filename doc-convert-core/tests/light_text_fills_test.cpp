#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/ocr/light_text_fills.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

// A page at `dpi` with, in inches: a dark red bar holding a line of white
// letters, a navy bar holding white ideographs, a black bar holding none, a
// picture's shaded patch with light specks, and a bold line of black type;
// square to the page and turned as a scan turns it. Only the two bars with
// letters are fills of light text.
TEST(LightTextFillsTest, OnlyDarkBarsHoldingLightLettersAreFound)
{
    testing::ensureGuiApplication();
    for (const auto& [dpi, turn] : {std::pair{200.0, 0.0}, std::pair{300.0, 0.0}, std::pair{200.0, 0.6}}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi turned " + std::to_string(turn));
        QImage image(static_cast<int>(8.27 * dpi), static_cast<int>(6.0 * dpi), QImage::Format_RGB888);
        image.fill(QColor(252, 251, 248));
        const auto inches = [&](double x, double y, double w, double h) {
            return QRectF(x * dpi, y * dpi, w * dpi, h * dpi);
        };
        const QRectF red = inches(0.6, 0.5, 7.0, 0.28);
        const QRectF navy = inches(0.6, 1.3, 7.0, 0.3);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.rotate(turn);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(static_cast<int>(0.14 * dpi));
            painter.setFont(font);
            painter.fillRect(red, QColor(122, 31, 31));
            painter.setPen(Qt::white);
            painter.drawText(red.adjusted(0.05 * dpi, 0, 0, 0), Qt::AlignVCenter,
                             QStringLiteral("Payment due within 30 days of the invoice date"));
            painter.fillRect(navy, QColor(31, 56, 100));
            QFont han(QStringLiteral("Noto Sans CJK SC"));
            han.setPixelSize(static_cast<int>(0.16 * dpi));
            painter.setFont(han);
            painter.drawText(navy.adjusted(0.05 * dpi, 0, 0, 0), Qt::AlignVCenter,
                             QString::fromUtf8("发票号码：04418827　开票日期：2026年12月18日"));
            painter.fillRect(inches(0.6, 2.1, 7.0, 0.2), QColor(15, 15, 15));
            QLinearGradient shade(inches(0.6, 2.7, 3.0, 1.2).topLeft(), inches(0.6, 2.7, 3.0, 1.2).bottomRight());
            shade.setColorAt(0.0, QColor(20, 40, 30));
            shade.setColorAt(1.0, QColor(120, 140, 110));
            painter.fillRect(inches(0.6, 2.7, 3.0, 1.0), shade);
            painter.setPen(QColor(240, 240, 230));
            for (int s = 0; s < 40; ++s) {
                painter.drawPoint(QPointF((0.7 + 0.07 * s) * dpi, (2.8 + 0.02 * (s % 9)) * dpi));
            }
            QFont bold(QStringLiteral("DejaVu Sans"));
            bold.setBold(true);
            bold.setPixelSize(static_cast<int>(0.3 * dpi));
            painter.setFont(bold);
            painter.setPen(QColor(10, 10, 10));
            painter.drawText(inches(0.6, 4.3, 7.0, 0.5), Qt::AlignVCenter, QStringLiteral("STATEMENT OF ACCOUNT"));
        }
        const cv::Mat rgb(image.height(), image.width(), CV_8UC3, image.bits(),
                          static_cast<std::size_t>(image.bytesPerLine()));
        cv::Mat grey;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        std::vector<cv::Rect> fills = darkFillsWithLightText(grey, dpi);
        std::sort(fills.begin(), fills.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
        ASSERT_EQ(fills.size(), 2u);
        // The bars' boxes, as turned.
        for (const auto& [fill, drawn] : {std::pair{fills[0], red}, std::pair{fills[1], navy}}) {
            const QRectF box = QTransform().rotate(turn).mapRect(drawn);
            EXPECT_NEAR(fill.x, box.left(), 2.0);
            EXPECT_NEAR(fill.y, box.top(), 2.0);
            EXPECT_NEAR(fill.width, box.width(), 3.0);
            EXPECT_NEAR(fill.height, box.height(), 3.0);
        }
    }
}

// An invoice's first lines an office suite set (office_notice_bars.html,
// 200 dpi): a title, a notice and the invoice's number and date each printed
// white on a dark bar, the layout finding no region round the last two.
// Word holds every bar's words.
TEST(LightTextFillsTest, AScansNoticesOnDarkBarsAreInItsWordDocument)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    const QImage image(QString::fromStdString(testing::testDataPath("office_notice_bars_200.png").string()));
    ASSERT_FALSE(image.isNull());
    const testing::TempDir dir;
    const auto path = dir.path() / "notice.docx";
    const OfficeConversionResult result = DocumentConverter().convertDocx(
        {testing::pageFromImage(image.convertToFormat(QImage::Format_RGB888), 200.0)}, path, options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    const auto zip = testing::readZip(path);
    ASSERT_TRUE(zip.has_value());
    std::string text = testing::collectText(testing::parseXml(zip->contents.at("word/document.xml")), "w:t");
    std::erase(text, ' ');
    for (const char* words : {"Paymentduewithin30days", "发票号码：04418827", "2026年12月18日"}) {
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
    }
}

} // namespace
} // namespace doc::convert
