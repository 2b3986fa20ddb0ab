// Option boxes that the installed recogniser reads as nothing or as "口",
// drawn in fonts, sizes and inks other than the business pages', and lines
// whose framed characters must stay as they were read.
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/tick_boxes.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {
namespace {

// One line drawn on paper with a margin of a third of its size round it, as
// a detected line is cut for the recogniser.
QImage drawnLine(const char* text, const char* family, int pixels, QColor ink = Qt::black)
{
    testing::ensureGuiApplication();
    // "A,B": the box from one face, the characters it lacks from the next.
    QFont font;
    font.setFamilies(QString::fromLatin1(family).split(QLatin1Char(',')));
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString line = QString::fromUtf8(text);
    const QRectF inked = QFontMetricsF(font).tightBoundingRect(line);
    const int margin = pixels / 3;
    QImage image(static_cast<int>(inked.width()) + 2 * margin, static_cast<int>(inked.height()) + 2 * margin,
                 QImage::Format_RGB888);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(margin - inked.x(), margin - inked.y()), line);
    painter.end();
    return image;
}

cv::Mat rgbOf(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar*>(image.constBits()),
                   static_cast<std::size_t>(image.bytesPerLine()))
        .clone();
}

std::string withoutSpaces(std::string text)
{
    std::erase(text, ' ');
    for (std::size_t at = text.find("　"); at != std::string::npos; at = text.find("　")) {
        text.erase(at, std::string_view("　").size());
    }
    return text;
}

TEST(TickBoxesTest, BoxesAreFoundAloneAndNotInCombsOrCharacters)
{
    struct Case {
        const char* text;
        const char* family;
        std::vector<bool> marked;
    };
    for (const Case& c : std::vector<Case>{
             {"□是  ☑否", "Noto Sans CJK SC", {false, true}},
             {"☐ Yes   ☒ No", "DejaVu Sans", {false, true}},
             // A comb to write a code into, and frames inside characters.
             {"邮编 □□□□□□", "Noto Serif CJK SC", {}},
             {"品如恒", "Noto Serif CJK SC", {}},
             {"■ 已付", "Noto Sans CJK SC", {}},
         }) {
        for (const int pixels : {24, 44}) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(pixels) + " px");
            const std::vector<TickBox> boxes = findTickBoxes(rgbOf(drawnLine(c.text, c.family, pixels)));
            ASSERT_EQ(boxes.size(), c.marked.size());
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_EQ(boxes[i].marked, c.marked[i]) << i;
            }
        }
    }
}

// A small box scanned at 200 dpi and blurred, then scaled up to the
// recogniser's line height: its frame's grey edge runs deeper than a sharp
// frame's, and is no mark. A face whose box is half as tall as the line's
// characters (URW Gothic's, beside AR PL UKai's) has its boxes found too.
TEST(TickBoxesTest, SmallAndBlurredBoxesAreReadAsDrawn)
{
    struct Case {
        const char* family;
        int pixels;
        double sigma;
        double scale;
    };
    for (const Case& c : std::vector<Case>{{"DejaVu Sans", 16, 0.0, 2.6},
                                           {"DejaVu Sans", 16, 0.8, 2.6},
                                           {"DejaVu Sans", 16, 1.1, 2.6},
                                           {"URW Gothic,AR PL UKai CN", 16, 0.0, 2.6},
                                           {"URW Gothic,AR PL UKai CN", 42, 0.0, 1.0}}) {
        SCOPED_TRACE(std::string(c.family) + " at " + std::to_string(c.pixels) + " px blurred by " +
                     std::to_string(c.sigma));
        cv::Mat crop = rgbOf(drawnLine("□ 合格    ☑ 不合格    □ 复检", c.family, c.pixels));
        if (c.sigma > 0.0) {
            cv::GaussianBlur(crop, crop, {0, 0}, c.sigma);
        }
        if (c.scale != 1.0) {
            cv::resize(crop, crop, {}, c.scale, c.scale, cv::INTER_LINEAR);
        }
        const std::vector<TickBox> boxes = findTickBoxes(crop);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_FALSE(boxes[0].marked);
        EXPECT_TRUE(boxes[1].marked);
        EXPECT_FALSE(boxes[2].marked);
    }
}

TEST(TickBoxesTest, TheInstalledRecogniserReadsAnOptionListWithItsBoxes)
{
    CoreOnnxOcrEngine engine;
    const Status init = testing::initializeWithInstalledModels(engine);
    ASSERT_EQ(init.code, 0) << init.message;
    struct Case {
        const char* text;
        const char* family;
        int pixels;
        QColor ink;
        const char* read; // without spaces
    };
    const std::vector<Case> cases{
        {"□是  ☑否", "Noto Sans CJK SC", 44, Qt::black, "□是☑否"},
        {"☑同意    □不同意", "Noto Serif CJK SC", 26, QColor(30, 40, 120), "☑同意□不同意"},
        {"☐ Yes   ☒ No", "DejaVu Sans", 36, Qt::black, "□Yes☑No"},
        {"☑", "DejaVu Sans", 40, Qt::black, "☑"},
        // Small type, as a form scanned at 150 dpi shows it.
        {"□是  ☒否", "Noto Serif CJK SC", 21, Qt::black, "□是☑否"},
        {"☒是  □否", "Noto Sans CJK SC", 21, QColor(60, 60, 60), "☑是□否"},
        // What holds a frame and is no box is read as before.
        {"进口商品", "Noto Serif CJK SC", 40, Qt::black, "进口商品"},
        // A face whose "口" has its strokes down run past the one across at
        // its foot, which leaves ink inside the frame as a mark would.
        {"宁波明港进出口有限公司", "Droid Sans Fallback", 23, Qt::black, "宁波明港进出口有限公司"},
        {"宁波明港进出口有限公司", "Droid Sans Fallback", 34, Qt::black, "宁波明港进出口有限公司"},
        {"国际回执", "Noto Sans CJK SC", 40, Qt::black, "国际回执"},
        // An option list of small boxes, none marked, read "口".
        {"回执：□ 核对相符　□ 核对不符", "Carlito,Noto Serif CJK SC", 36, Qt::black, "回执：□核对相符□核对不符"},
        {"□ 同意　□ 不同意", "Carlito,Noto Sans CJK SC", 30, QColor(60, 60, 60), "□同意□不同意"},
        // Words that begin with "口", each after a space.
        {"口罩　口红　口杯", "Noto Sans CJK SC", 40, Qt::black, "口罩口红口杯"},
        {"口罩　口红　口杯", "Noto Serif CJK SC", 30, Qt::black, "口罩口红口杯"},
        {"口罩　口红　口杯", "AR PL UKai CN", 36, Qt::black, "口罩口红口杯"},
        {"口罩　口红　口杯", "AR PL UMing CN", 28, Qt::black, "口罩口红口杯"},
        {"口罩　口红　口杯", "Droid Sans Fallback", 32, Qt::black, "口罩口红口杯"},
        {"2026年12月12日", "Noto Sans CJK SC", 40, Qt::black, "2026年12月12日"},
    };
    std::vector<QImage> images;
    std::vector<PageImage> crops;
    for (const Case& c : cases) {
        images.push_back(drawnLine(c.text, c.family, c.pixels, c.ink));
        crops.push_back(testing::pageFromImage(images.back(), 300.0));
    }
    std::vector<OcrLine> lines;
    ASSERT_EQ(engine.recognizeLines(crops, &lines).code, 0);
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(withoutSpaces(lines[i].text), cases[i].read) << cases[i].text;
    }
}

} // namespace
} // namespace doc::convert
