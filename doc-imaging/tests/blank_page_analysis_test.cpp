#include "doc-imaging/blank_page_analysis.h"
#include "doc-imaging/cv_engine.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <ostream>
#include <random>

namespace doc::imaging {

void PrintTo(const BlankPageAnalysis& a, std::ostream* os)
{
    *os << "{analyzed=" << a.analyzed << " decision=" << int(a.decision) << " median=" << a.grayMedian
        << " p95=" << a.grayP95 << " ink=" << a.inkPercent << " strongInk=" << a.strongInkPercent
        << " contrast=" << a.localContrastPercent << " strongContrast=" << a.strongLocalContrastPercent
        << " colour=" << a.colorPercent << " edges=" << a.edgePercent << " componentArea=" << a.componentAreaPercent
        << " components=" << a.componentCount << " largest=" << a.largestComponentArea
        << " lines=" << a.lineComponentCount << "}";
}

} // namespace doc::imaging

using namespace doc::imaging;

namespace {

// Letter paper at 100 dpi; the analysis works on 396 x 512 with a 40 px margin.
const cv::Size kPage(850, 1100);

cv::Mat paper(cv::Scalar colour = cv::Scalar(250, 250, 250), cv::Size size = kPage)
{
    return cv::Mat(size, CV_8UC3, colour);
}

QImage bgrToImage(const cv::Mat& bgr)
{
    return CvEngine::matToQImage(bgr);
}

cv::Mat withNoise(cv::Mat page, double sigma, unsigned seed)
{
    cv::Mat noise(page.size(), CV_16SC3);
    cv::theRNG().state = seed;
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(sigma));
    cv::Mat out;
    cv::add(page, noise, out, cv::noArray(), CV_8UC3);
    return out;
}

cv::Mat textPage()
{
    cv::Mat page = paper();
    for (int line = 0; line < 24; ++line) {
        cv::putText(page, "The quick brown fox jumps over the lazy dog 0123", cv::Point(90, 140 + line * 36),
                    cv::FONT_HERSHEY_SIMPLEX, 0.75, cv::Scalar(30, 30, 30), 2, cv::LINE_AA);
    }
    return page;
}

// A scanner's dark edge: 14 % of the width on the left, top to bottom, so it
// reaches into the analysed region.
cv::Mat borderOnlyPage()
{
    cv::Mat page = withNoise(paper(cv::Scalar(238, 240, 242)), 3.0, 5);
    cv::rectangle(page, cv::Rect(0, 0, kPage.width * 14 / 100, kPage.height), cv::Scalar(35, 35, 35), cv::FILLED);
    return page;
}

// Dust: a couple of tiny specks on grey, noisy paper.
cv::Mat dustyGreyPage()
{
    cv::Mat page = withNoise(paper(cv::Scalar(196, 200, 203)), 6.0, 11);
    cv::circle(page, cv::Point(300, 400), 1, cv::Scalar(120, 120, 120), cv::FILLED);
    cv::circle(page, cv::Point(610, 820), 1, cv::Scalar(120, 120, 120), cv::FILLED);
    return page;
}

TEST(BlankPageAnalysis, SeparatesBlankFromContentPages)
{
    cv::Mat pageNumber = paper();
    cv::putText(pageNumber, "12", cv::Point(405, 960), cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(40, 40, 40), 2,
                cv::LINE_AA);
    cv::Mat ruled = paper();
    cv::rectangle(ruled, cv::Rect(150, 540, 550, 3), cv::Scalar(20, 20, 20), cv::FILLED);
    cv::Mat stamp = paper();
    cv::circle(stamp, cv::Point(420, 560), 90, cv::Scalar(60, 60, 220), 6, cv::LINE_AA);
    // A rule from the page edge into the page, as a scanner lid's shadow line leaves it.
    cv::Mat edgeRule = paper();
    cv::rectangle(edgeRule, cv::Rect(0, 600, 330, 2), cv::Scalar(40, 40, 40), cv::FILLED);

    struct Case {
        const char* name;
        cv::Mat page;
        int strength;
        BlankPageDecision decision;
    };
    const Case cases[] = {
        {"white", paper(cv::Scalar::all(255)), 0, BlankPageDecision::Blank},
        {"mid grey", paper(cv::Scalar::all(128)), 0, BlankPageDecision::Blank},
        {"black", paper(cv::Scalar::all(0)), 0, BlankPageDecision::Content},
        {"grey noise", withNoise(paper(cv::Scalar(200, 200, 200)), 8.0, 3), 0, BlankPageDecision::Blank},
        {"grey noise, cautious", withNoise(paper(cv::Scalar(200, 200, 200)), 8.0, 3), -50, BlankPageDecision::Blank},
        {"dust on grey paper", dustyGreyPage(), 0, BlankPageDecision::Blank},
        // The border's pixels count in the percentages below strength 16 ...
        {"border only", borderOnlyPage(), 0, BlankPageDecision::Content},
        {"border only", borderOnlyPage(), 15, BlankPageDecision::Content},
        // ... and are erased from 16 on.
        {"border only, strength 16", borderOnlyPage(), 16, BlankPageDecision::Blank},
        {"rule from the edge", edgeRule, 0, BlankPageDecision::Content},
        {"rule from the edge, strength 16", edgeRule, 16, BlankPageDecision::Blank},
        {"text", textPage(), 0, BlankPageDecision::Content},
        {"text, strength 50", textPage(), 50, BlankPageDecision::Content},
        {"page number", pageNumber, 0, BlankPageDecision::LowContent},
        {"page number, strength 50", pageNumber, 50, BlankPageDecision::Blank},
        {"page number, strength -50", pageNumber, -50, BlankPageDecision::Content},
        {"ruled line", ruled, 0, BlankPageDecision::Content},
        {"ruled line, strength 50", ruled, 50, BlankPageDecision::Content},
        {"red stamp", stamp, 0, BlankPageDecision::Content},
    };
    for (const Case& c : cases) {
        const BlankPageAnalysis analysis = analyzeBlankPage(bgrToImage(c.page), c.strength);
        EXPECT_TRUE(analysis.analyzed) << c.name;
        EXPECT_EQ(analysis.decision, c.decision) << c.name << " " << ::testing::PrintToString(analysis);
        EXPECT_EQ(isBlankPage(bgrToImage(c.page), c.strength), c.decision == BlankPageDecision::Blank) << c.name;
    }
}

TEST(BlankPageAnalysis, MeasuresOfKnownPages)
{
    const BlankPageAnalysis white = analyzeBlankPage(bgrToImage(paper(cv::Scalar::all(255))), 0);
    EXPECT_EQ(white.grayMedian, 255);
    EXPECT_EQ(white.grayP95, 255);
    EXPECT_EQ(white.inkPercent, 0.0);
    EXPECT_EQ(white.edgePercent, 0.0);
    EXPECT_EQ(white.componentCount, 0);

    const BlankPageAnalysis black = analyzeBlankPage(bgrToImage(paper(cv::Scalar::all(0))), 0);
    EXPECT_LT(black.grayP95, 48);

    // A dark 2 px rule across the page, clear of the border: one line-like
    // component, which keeps the page from the quiet rules.
    cv::Mat ruled = paper();
    cv::rectangle(ruled, cv::Rect(150, 540, 550, 4), cv::Scalar(20, 20, 20), cv::FILLED);
    const BlankPageAnalysis rule = analyzeBlankPage(bgrToImage(ruled), 0);
    EXPECT_EQ(rule.componentCount, 1);
    EXPECT_EQ(rule.lineComponentCount, 1);
    EXPECT_GT(rule.strongInkPercent, 0.0);

    // The border is never a component; below strength 16 its pixels still
    // count, from 16 on they are erased from every mask.
    const BlankPageAnalysis kept = analyzeBlankPage(bgrToImage(borderOnlyPage()), 0);
    const BlankPageAnalysis erased = analyzeBlankPage(bgrToImage(borderOnlyPage()), 16);
    EXPECT_EQ(kept.componentCount, 0);
    EXPECT_EQ(erased.componentCount, 0);
    EXPECT_GT(kept.strongInkPercent, 1.0);
    EXPECT_GT(kept.edgePercent, 0.1);
    EXPECT_LT(erased.strongInkPercent, 0.05);
    EXPECT_LT(erased.edgePercent, 0.05);

    const BlankPageAnalysis stamp = [] {
        cv::Mat page = paper();
        cv::circle(page, cv::Point(420, 560), 90, cv::Scalar(60, 60, 220), 6, cv::LINE_AA);
        return analyzeBlankPage(bgrToImage(page), 0);
    }();
    EXPECT_GT(stamp.colorPercent, 0.5);
}

TEST(BlankPageAnalysis, SmallAndNullImages)
{
    struct Case {
        QSize size;
        bool analyzed;
    };
    const Case cases[] = {
        {QSize(7, 100), false}, {QSize(100, 7), false}, {QSize(8, 8), true}, {QSize(8, 3000), false},
    };
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_RGB888);
        image.fill(Qt::white);
        const BlankPageAnalysis analysis = analyzeBlankPage(image, 0);
        EXPECT_EQ(analysis.analyzed, c.analyzed) << c.size.width() << "x" << c.size.height();
        if (!c.analyzed) {
            EXPECT_EQ(analysis.decision, BlankPageDecision::Content);
            EXPECT_EQ(analysis.grayMedian, 0);
        }
    }
    const BlankPageAnalysis null = analyzeBlankPage(QImage(), 50);
    EXPECT_FALSE(null.analyzed);
    EXPECT_EQ(null.decision, BlankPageDecision::Content);
    EXPECT_FALSE(isBlankPage(QImage(), 50));
}

// Large pages in formats OpenCV reads as they are get reduced from their own
// pixels; others are converted first. Every road gives the same measures,
// at fractional reductions and at a whole one (1024 x 2048 -> 256 x 512 is
// a reduction by 4, which takes OpenCV's fast area path).
TEST(BlankPageAnalysis, EveryPixelFormatGivesTheSameAnswer)
{
    for (const cv::Size size : {kPage, cv::Size(1024, 1536), cv::Size(1024, 2048)}) {
        cv::Mat page = paper(cv::Scalar(250, 250, 250), size);
        for (int line = 0; line < 20; ++line) {
            cv::putText(page, "Ledger 2024 entry", cv::Point(90, 140 + line * 50), cv::FONT_HERSHEY_SIMPLEX, 0.9,
                        cv::Scalar(30, 30, 30), 2, cv::LINE_AA);
        }
        cv::circle(page, cv::Point(600, 900), 60, cv::Scalar(40, 40, 200), 5);
        page = withNoise(page, 4.0, 2);
        const QImage rgb = bgrToImage(page);
        const std::string reference = ::testing::PrintToString(analyzeBlankPage(rgb, 0));
        // Converted whole by the generic road: a format with no direct layout.
        EXPECT_EQ(::testing::PrintToString(analyzeBlankPage(rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied), 0)), reference)
            << size.width;
        for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_ARGB32, QImage::Format_RGBX8888,
                                            QImage::Format_RGB32, QImage::Format_RGBA8888}) {
            EXPECT_EQ(::testing::PrintToString(analyzeBlankPage(rgb.convertToFormat(format), 0)), reference)
                << size.width << " format " << format;
        }
        // Grey pages: reduced as one channel, or expanded to three first.
        const QImage grey = rgb.convertToFormat(QImage::Format_Grayscale8);
        EXPECT_EQ(::testing::PrintToString(analyzeBlankPage(grey, 0)),
                  ::testing::PrintToString(analyzeBlankPage(grey.convertToFormat(QImage::Format_ARGB32_Premultiplied), 0)))
            << size.width;
        // A packed view whose rows carry padding.
        const QImage padded = rgb.copy(0, 0, size.width - 1, size.height);
        ASSERT_NE(padded.bytesPerLine(), (size.width - 1) * 3);
        EXPECT_EQ(::testing::PrintToString(analyzeBlankPage(padded, 0)),
                  ::testing::PrintToString(analyzeBlankPage(padded.convertToFormat(QImage::Format_ARGB32), 0)));
    }
}

} // namespace
