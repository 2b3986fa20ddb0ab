// Ticks and crosses drawn alone, as a checklist's cells hold them, in the
// faces office documents are set in, sharp and blurred as a scan leaves
// them; the lone digits, letters and signs a cell holds as often, which are
// no mark; and a checklist an office suite set, scanned, in Excel.
#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/table/cell_marks.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// The glyph's ink on paper, cut as a cell's ink is: darker than 0.6 of the
// paper, or than halfway to the darkest where the ink is faint.
cv::Mat drawnInk(const char* glyph, const char* family, int pixels, double blur)
{
    testing::ensureGuiApplication();
    QFont font;
    font.setFamily(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    const QString text = QString::fromUtf8(glyph);
    const QRectF inked = QFontMetricsF(font).tightBoundingRect(text);
    const int margin = pixels / 3;
    QImage image(static_cast<int>(inked.width()) + 2 * margin, static_cast<int>(inked.height()) + 2 * margin,
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(margin - inked.x(), margin - inked.y()), text);
    painter.end();
    cv::Mat grey = cv::Mat(image.height(), image.width(), CV_8UC1, image.bits(),
                           static_cast<std::size_t>(image.bytesPerLine()))
                       .clone();
    if (blur > 0.0) {
        cv::GaussianBlur(grey, grey, cv::Size(), blur);
    }
    double darkest = 0.0;
    cv::minMaxLoc(grey, &darkest);
    const double cut = darkest < 0.75 * 255 ? std::max(0.6 * 255, (255 + darkest) / 2) : 0.6 * 255;
    return grey < cut;
}

const std::vector<const char*> kFaces{"DejaVu Sans",      "DejaVu Serif",     "FreeSerif",
                                      "Noto Sans CJK SC", "AR PL UMing CN",   "AR PL UKai CN",
                                      "Liberation Sans",  "Nimbus Sans Narrow", "Noto Serif CJK SC"};

// The ink as a photograph leaves it round a lone mark: a grain of specks,
// and off to one side a bit of the cell's rule its blur kept.
cv::Mat withGrainAndRule(const cv::Mat& ink)
{
    cv::Mat out = cv::Mat::zeros(ink.rows, ink.cols + ink.rows, CV_8UC1);
    ink.copyTo(out(cv::Rect(0, 0, ink.cols, ink.rows)));
    for (int k = 0; k < 12; ++k) {
        out.at<std::uint8_t>((k * 7) % out.rows, (k * 13) % ink.cols) = 255;
    }
    cv::rectangle(out, cv::Rect(out.cols - 3, out.rows / 4, 2, out.rows / 2), cv::Scalar(255), cv::FILLED);
    return out;
}

// Each face at the sizes a cell read at 300 dpi holds (a 10 to 14 point
// mark), sharp and through a scan's blur, and with a photograph's grain.
TEST(CellMarksTest, TicksAndCrossesAreTheirMarksInEveryFace)
{
    struct Case {
        const char* glyph;
        std::string_view mark;
    };
    const std::vector<Case> cases{
        {"\u2713", "\u221A"}, {"\u2714", "\u221A"}, {"\u221A", "\u221A"}, {"\u00D7", "\u00D7"}};
    for (const Case& c : cases) {
        int drawn = 0;
        int read = 0;
        for (const char* face : kFaces) {
            for (const int pixels : {44, 60}) {
                for (const double blur : {0.0, 1.0}) {
                    const cv::Mat ink = drawnInk(c.glyph, face, pixels, blur);
                    for (const cv::Mat& seen : {ink, withGrainAndRule(ink)}) {
                        ++drawn;
                        const std::string_view mark = handMarkOf(seen);
                        read += mark == c.mark ? 1 : 0;
                        EXPECT_TRUE(mark.empty() || mark == c.mark) << c.glyph << " in " << face << " at " << pixels;
                    }
                }
            }
        }
        // A face's odd drawing may pass for nothing; never most of them.
        EXPECT_GE(read, drawn * 9 / 10) << c.glyph;
    }
}

TEST(CellMarksTest, DigitsLettersAndSignsAreNoMark)
{
    for (const char* glyph : {"1", "2", "4", "7", "8", "0", "v", "V", "L", "J", "y", "k", "f", "<", "/", "~", "-",
                              "\u53E3", "\u4E00", "\u4EBA", "\u5341", "\u5165"}) {
        for (const char* face : kFaces) {
            for (const int pixels : {30, 44, 60}) {
                for (const double blur : {0.0, 1.0, 1.5}) {
                    EXPECT_TRUE(handMarkOf(drawnInk(glyph, face, pixels, blur)).empty())
                        << glyph << " in " << face << " at " << pixels << " blur " << blur;
                }
            }
        }
    }
    EXPECT_TRUE(handMarkOf(cv::Mat()).empty());
    EXPECT_TRUE(handMarkOf(cv::Mat::zeros(40, 40, CV_8UC1)).empty());
}

// The scans (office_checklist.html, its table's rows) read every tick
// alone in its cell: at 200 dpi the recogniser reads most of them too
// unsurely to keep, at 300 dpi as "<" or "/".
TEST(CellMarksTest, AScannedChecklistsTicksAreItsCellsInExcel)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    const testing::TempDir dir;
    for (const auto& [name, dpi] : {std::pair{"office_checklist_scan_200.jpg", 200.0},
                                    std::pair{"office_checklist_scan_300.jpg", 300.0}}) {
        const QImage sheet(QString::fromStdString(testing::testDataPath(name).string()));
        ASSERT_FALSE(sheet.isNull()) << name;
        const auto path = dir.path() / "checklist.xlsx";
        const OfficeConversionResult result = DocumentConverter().convertXlsx(
            {testing::pageFromImage(sheet.convertToFormat(QImage::Format_RGB888), dpi)}, path, options);
        ASSERT_EQ(result.status.code, 0) << result.status.message;
        const auto zip = testing::readZip(path);
        ASSERT_TRUE(zip.has_value());
        const std::vector<std::vector<std::string>> rows =
            testing::sheetRows(zip->contents.at("xl/worksheets/sheet1.xml"));
        int ticked = 0;
        for (const std::vector<std::string>& row : rows) {
            if (row.size() < 8 || row[0].empty() || row[0] == "2" || row[0] == "\u5E8F\u53F7") {
                continue; // the heads and the temperatures
            }
            for (std::size_t day = 3; day < 8; ++day) {
                const bool crossed = row[0] == "5" && day == 6;
                EXPECT_EQ(row[day], crossed ? "\u00D7" : "\u221A") << name << " row " << row[0] << " day " << day;
                ++ticked;
            }
        }
        EXPECT_GE(ticked, 15) << name;
    }
}

} // namespace
} // namespace doc::convert
