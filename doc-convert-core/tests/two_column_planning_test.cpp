// A two-column page drawn with real fonts, read by the installed OCR models
// and planned for Word as page analysis would hand it over: one fragment per
// recognised line.
#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/planning/column_split.h"
#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/planning/ink_mask.h"
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/planning/word_flow_validation.h"
#include "doc-convert-core/planning/word_layout_planner.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

constexpr double kDpi = 300.0;
constexpr int kPageWidth = 2480; // A4 at 300 dpi
constexpr int kPageHeight = 3508;
constexpr int kMargin = 240;
constexpr int kGutter = 240;

using testing::ensureGuiApplication;

struct Script {
    const char* family;
    bool cjk;
};

struct DrawnParagraph {
    std::vector<QString> lines;
};

struct DrawnColumn {
    std::vector<DrawnParagraph> paragraphs;
};

const QString kLatin[] = {
    QStringLiteral("The committee met on the morning of the third day and agreed that every branch office "
                   "would send its quarterly figures before the end of the month."),
    QStringLiteral("Copies of the signed minutes were filed with the records department, and the chairman "
                   "asked that a summary be posted for all staff."),
    QStringLiteral("Shipping costs rose sharply during the winter because two of the northern routes were "
                   "closed by heavy snow for several weeks."),
    QStringLiteral("The new warehouse will open in spring once the inspectors have approved the fire doors "
                   "and the loading bays."),
};

const QString kChinese[] = {
    QStringLiteral("本公司于本月召开年度会议，会议审议通过了各分公司提交的季度报告，并决定在下月底之前完成全部财务核对工作。"),
    QStringLiteral("会议纪要已经由档案部门归档保存，董事长要求将会议摘要张贴在公告栏，以便全体员工及时了解。"),
    QStringLiteral("由于北方两条运输线路在冬季因大雪关闭数周，本季度的运输成本明显上升，采购部门正在寻找替代方案。"),
    QStringLiteral("新仓库将在春季投入使用，届时消防设施和装卸平台须经检查人员验收合格。"),
};

// Breaks a text into lines no wider than the column: at spaces for Latin,
// between any two characters for Chinese. A Chinese first line starts two
// ideographs in, as such paragraphs are set.
std::vector<QString> wrapText(const QString& text, const QFontMetricsF& metrics, double width, bool cjk)
{
    std::vector<QString> lines;
    QString line;
    const double indent = cjk ? metrics.horizontalAdvance(QStringLiteral("中中")) : 0.0;
    const auto available = [&] { return width - (lines.empty() ? indent : 0.0); };
    if (cjk) {
        for (const QChar c : text) {
            // Closing punctuation never starts a line; it hangs at the end.
            const bool closing = QStringLiteral("，。、；：").contains(c);
            if (!closing && metrics.horizontalAdvance(line + c) > available()) {
                lines.push_back(line);
                line.clear();
            }
            line += c;
        }
    } else {
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(next) > available() && !line.isEmpty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = next;
            }
        }
        // A paragraph ends on a short line, as most do; the line it leaves
        // is justified to the full width like the others.
        const qsizetype cut = line.lastIndexOf(QLatin1Char(' '));
        if (metrics.horizontalAdvance(line) > 0.5 * width && cut > 0) {
            lines.push_back(line.left(cut));
            line = line.mid(cut + 1);
        }
    }
    lines.push_back(line);
    return lines;
}

// Body text as printed: every line but a paragraph's last is stretched to
// the column, between words for Latin and between characters for Chinese.
void drawJustified(QPainter& painter, const QFontMetricsF& metrics, const QString& line, double x, double baseline,
                   double width, bool justify, bool cjk)
{
    const QStringList pieces = cjk ? QStringList() : line.split(QLatin1Char(' '));
    std::vector<QString> units;
    if (cjk) {
        for (const QChar c : line) {
            units.emplace_back(c);
        }
    } else {
        units.assign(pieces.begin(), pieces.end());
    }
    double inked = 0.0;
    for (const QString& unit : units) {
        inked += metrics.horizontalAdvance(unit);
    }
    const double natural = cjk ? 0.0 : metrics.horizontalAdvance(QLatin1Char(' '));
    const double space = justify && units.size() > 1 ? (width - inked) / static_cast<double>(units.size() - 1) : natural;
    for (const QString& unit : units) {
        painter.drawText(QPointF(x, baseline), unit);
        x += metrics.horizontalAdvance(unit) + space;
    }
}

struct RenderedPage {
    PageImage image;
    std::vector<DrawnColumn> columns;
};

// Two columns of two paragraphs each at the given size. Latin paragraphs are
// parted by half a line and a short last line, Chinese ones by their
// first-line indent.
RenderedPage renderTwoColumnPage(const Script& script, double pointSize)
{
    ensureGuiApplication();
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    QFont font(QString::fromLatin1(script.family));
    font.setPixelSize(static_cast<int>(std::lround(pointSize * kDpi / 72.0)));
    font.setHintingPreference(QFont::PreferNoHinting);
    // A missing font would be replaced silently and measure another face.
    EXPECT_EQ(QFontInfo(font).family(), font.family());
    const QFontMetricsF metrics(font, &image);
    const double pitch = std::round(1.25 * pointSize * kDpi / 72.0);
    const double columnWidth = (kPageWidth - 2 * kMargin - kGutter) / 2.0;

    RenderedPage page;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString* texts = script.cjk ? kChinese : kLatin;
    for (int c = 0; c < 2; ++c) {
        DrawnColumn column;
        const double x = kMargin + c * (columnWidth + kGutter);
        double baseline = kMargin + metrics.ascent();
        for (int p = 0; p < 2; ++p) {
            DrawnParagraph paragraph;
            paragraph.lines = wrapText(texts[2 * c + p], metrics, columnWidth, script.cjk);
            for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
                const double indent = script.cjk && i == 0 ? metrics.horizontalAdvance(QStringLiteral("中中")) : 0.0;
                drawJustified(painter, metrics, paragraph.lines[i], x + indent, baseline, columnWidth - indent,
                              i + 1 < paragraph.lines.size(), script.cjk);
                baseline += pitch;
            }
            baseline += script.cjk ? 0.0 : 0.5 * pitch;
            column.paragraphs.push_back(paragraph);
        }
        page.columns.push_back(column);
    }
    painter.end();

    page.image.width = image.width();
    page.image.height = image.height();
    page.image.dpiX = kDpi;
    page.image.dpiY = kDpi;
    page.image.pixelFormat = Rgb24;
    page.image.stride = static_cast<int>(image.bytesPerLine());
    page.image.ownedPixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    return page;
}

// Page analysis' share, in its least form: one body fragment per line, put
// back together by paragraph reconstruction region by region, a column being
// the region its layout model would find.
PageAnalysis analysePage(const RenderedPage& rendered, std::vector<OcrLine> lines)
{
    PageAnalysis page;
    page.width = kPageWidth;
    page.height = kPageHeight;
    page.widthPt = kPageWidth * 72.0 / kDpi;
    page.heightPt = kPageHeight * 72.0 / kDpi;
    page.dpiX = kDpi;
    page.dpiY = kDpi;
    page.hasFullPageReferenceImage = true;
    page.fullPageReferenceImage = rendered.image;
    std::vector<Paragraph> fragments;
    for (OcrLine& line : lines) {
        Paragraph fragment;
        fragment.role = 1;
        fragment.bbox = {line.x, line.y, line.width, line.height};
        fragment.confidence = line.confidence;
        fragment.lines.push_back(std::move(line));
        fragment.style = estimateParagraphStyle(fragment, kDpi);
        // Analysis hands every run over with the style of its paragraph.
        for (OcrWord& word : fragment.lines.front().words) {
            word.style = fragment.style;
        }
        fragments.push_back(std::move(fragment));
    }
    page.paragraphs = fragments;
    const ColumnSplit split = detectColumnSplit(page);
    if (!split.found) {
        page.paragraphs = reconstructParagraphs(std::move(fragments), {page.width, page.height});
        return page;
    }
    std::vector<Paragraph> columns[2];
    for (Paragraph& fragment : fragments) {
        columns[columnSide(fragment.bbox, split) == ColumnRight ? 1 : 0].push_back(std::move(fragment));
    }
    const int widths[2] = {static_cast<int>(std::ceil(split.gutterLeftPx - kMargin)),
                           static_cast<int>(std::ceil(kPageWidth - kMargin - split.gutterRightPx))};
    page.paragraphs.clear();
    for (int c = 0; c < 2; ++c) {
        for (Paragraph& paragraph : reconstructParagraphs(std::move(columns[c]), {widths[c], page.height})) {
            page.paragraphs.push_back(std::move(paragraph));
        }
    }
    return page;
}

class TwoColumnPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_engine = new CoreOnnxOcrEngine;
        InferenceOptions options;
        options.intraOpThreads = 2;
        s_init = s_engine->initialize(ModelLocator(testing::installedModelsRoot().wstring(), 1), options);
    }
    static void TearDownTestSuite()
    {
        delete s_engine;
        s_engine = nullptr;
    }

    std::vector<OcrLine> recognise(const PageImage& image)
    {
        std::vector<OcrLine> lines;
        const Status status = s_engine->recognize(image, &lines);
        EXPECT_EQ(status.code, 0) << status.message;
        return lines;
    }

    static CoreOnnxOcrEngine* s_engine;
    static Status s_init;
};

CoreOnnxOcrEngine* TwoColumnPageTest::s_engine = nullptr;
Status TwoColumnPageTest::s_init;

std::string firstLineText(const Paragraph& paragraph)
{
    return paragraph.lines.empty() ? std::string() : ocrLineText(linesInReadingOrder(paragraph).front());
}

// The drawn text without spaces, to compare with what OCR read.
std::string squeezed(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    return s.toStdString();
}

std::string squeezed(const std::string& text)
{
    return squeezed(QString::fromStdString(text));
}

TEST_F(TwoColumnPageTest, ColumnsParagraphsAndFlowAsDrawn)
{
    ASSERT_EQ(s_init.code, 0) << s_init.message;
    const Script scripts[] = {{"DejaVu Serif", false}, {"Liberation Sans", false}, {"Noto Sans CJK SC", true},
                              {"Noto Serif CJK SC", true}};
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.family);
        const RenderedPage rendered = renderTwoColumnPage(script, 12.0);
        DocumentAnalysis document;
        document.pages.push_back(analysePage(rendered, recognise(rendered.image)));

        DocumentAnalysis planned;
        ASSERT_TRUE(planWordLayout(document, DocxWriteOptions{}, &planned).ok());
        const PageAnalysis& page = planned.pages.front();

        // One section of two columns, each holding its two paragraphs in
        // drawn order with the lines drawn.
        ASSERT_EQ(page.wordSections.size(), 1u);
        const WordSection& section = page.wordSections.front();
        ASSERT_EQ(section.columns.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            const std::vector<FlowBlock>& blocks = section.columns[c].flowBlocks;
            const std::vector<DrawnParagraph>& drawn = rendered.columns[c].paragraphs;
            ASSERT_EQ(blocks.size(), drawn.size()) << "column " << c;
            for (std::size_t p = 0; p < drawn.size(); ++p) {
                ASSERT_EQ(blocks[p].kind, FlowBlockParagraph);
                const Paragraph& paragraph = page.paragraphs[blocks[p].index];
                EXPECT_EQ(paragraph.lines.size(), drawn[p].lines.size()) << "column " << c << " paragraph " << p;
                EXPECT_EQ(squeezed(firstLineText(paragraph)), squeezed(drawn[p].lines.front()))
                    << "column " << c << " paragraph " << p;
                // Wrapped text flows again in Word rather than keeping the
                // source breaks.
                EXPECT_FALSE(paragraph.preserveLineBreaks) << "column " << c << " paragraph " << p;
            }
        }
        // The page's flow is the left column, then the right one.
        ASSERT_EQ(page.flowBlocks.size(), 4u);
        EXPECT_LT(page.paragraphs[page.flowBlocks[1].index].bbox.x + 1.0, page.paragraphs[page.flowBlocks[2].index].bbox.x);

        const WordFlowValidation flow = validateWordFlow(planned);
        EXPECT_TRUE(flow.failures.empty()) << (flow.failures.empty() ? "" : flow.failures.front());
        EXPECT_LT(flow.maxCapacityRatio, 1.0);
    }
}

TEST_F(TwoColumnPageTest, InkHeightOfEveryLineGivesTheDrawnSize)
{
    ASSERT_EQ(s_init.code, 0) << s_init.message;
    struct Case {
        Script script;
        double pointSize;
    };
    // Chinese only: Latin ink (ascenders to baseline, descenders trimmed as
    // the outer ink) spans about 0.7 em, so Latin lines measure 1 to 4 pt
    // small with the 0.82 em ink factor, varying with their letters.
    const Case cases[] = {
        {{"Noto Sans CJK SC", true}, 12.0},  {{"Noto Serif CJK SC", true}, 12.0},
        {{"Noto Sans CJK SC", true}, 10.5},  {{"Droid Sans Fallback", true}, 14.0},
        {{"Noto Serif CJK SC", true}, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script.family) + " " + std::to_string(c.pointSize));
        const RenderedPage rendered = renderTwoColumnPage(c.script, c.pointSize);
        const InkMask mask = buildInkMask(rendered.image);
        ASSERT_TRUE(mask.isReady());
        const std::vector<OcrLine> lines = recognise(rendered.image);
        std::size_t drawnLines = 0;
        for (const DrawnColumn& column : rendered.columns) {
            for (const DrawnParagraph& paragraph : column.paragraphs) {
                drawnLines += paragraph.lines.size();
            }
        }
        EXPECT_EQ(lines.size(), drawnLines);
        for (const OcrLine& line : lines) {
            const InkHeightMeasure ink = mask.measureInkHeight({line.x, line.y, line.width, line.height});
            ASSERT_GT(ink.confidence, 0.0) << line.text;
            const double points = fontPointsFromInkHeight(ink.inkHeightPx, kDpi);
            EXPECT_NEAR(points, c.pointSize, 1.0) << line.text;
        }
    }
}

} // namespace
} // namespace doc::convert
