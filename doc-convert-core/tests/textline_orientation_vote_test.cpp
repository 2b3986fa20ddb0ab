#include "doc-convert-core/preprocess/document_preprocessor.h"
#include "doc-convert-core/preprocess/textline_orientation_vote.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QPen>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Lines of running prose, as a typed letter or a report page shows them.
std::vector<std::string> proseLines(int count)
{
    static const char* const words[] = {"the",     "archive", "received", "boxes", "of",      "records", "this",
                                        "year",    "most",    "came",     "from",  "district", "courts",  "and",
                                        "land",    "registry", "nearly",  "third", "were",    "scanned", "on",
                                        "arrival", "reading", "rooms",    "opened", "Saturdays", "visitors", "asked"};
    std::vector<std::string> lines;
    unsigned state = 7;
    for (int i = 0; i < count; ++i) {
        std::string line;
        while (line.size() < 62) {
            state = state * 1103515245u + 12345u;
            line += (line.empty() ? "" : " ") + std::string(words[(state >> 16) % std::size(words)]);
        }
        lines.push_back(line);
    }
    return lines;
}

bool samePixels(const PageImage& a, const PageImage& b)
{
    const PageImage x = rotatePageImage(a, 0);
    const PageImage y = rotatePageImage(b, 0);
    return x.width == y.width && x.height == y.height && x.ownedPixels == y.ownedPixels;
}

// Pages of plain text in the top half of the sheet, as a letter is typed:
// the page model alone, which sees the sheet at about 30 dpi, took their
// blank lower half for the top and turned them upside down. Read through the
// page's own lines, every page comes back upright whichever way it was fed.
TEST(TextlineOrientationVoteTest, PlainPagesOfTextComeBackUpright)
{
    DocumentPreprocessor preprocessor;
    const Status ready = testing::initializeWithInstalledModels(preprocessor);
    ASSERT_TRUE(ready.ok()) << ready.message;
    struct Case {
        const char* family;
        double pointSize;
        double dpi;
    };
    for (const Case& c : {Case{"Liberation Serif", 11, 150}, Case{"DejaVu Sans", 9, 200}}) {
        const PageImage upright = testing::renderTextPage(proseLines(18), c.family, c.pointSize, c.dpi).image;
        for (const int turn : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(c.family) + " turned " + std::to_string(turn));
            const PreprocessResult result = preprocessor.process({turn == 0 ? upright : rotatePageImage(upright, turn)});
            ASSERT_TRUE(result.status.ok()) << result.status.message;
            ASSERT_EQ(result.pages.size(), 1u);
            EXPECT_TRUE(samePixels(result.pages.front(), upright));
        }
    }
}

// An upright page of a ruled table of marks: a title, a line of who and
// when, a grid of two-figure numbers under names, and a note.
PageImage scoreTablePage(double dpi)
{
    testing::ensureGuiApplication();
    const int width = static_cast<int>(8.27 * dpi + 0.5);
    const int height = static_cast<int>(11.69 * dpi + 0.5);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(static_cast<int>(14 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    const double left = 0.8 * dpi;
    const double right = width - 0.8 * dpi;
    painter.drawText(QRectF(left, 0.5 * dpi, right - left, 0.4 * dpi), Qt::AlignCenter,
                     QString::fromUtf8("高二（3）班期中考试成绩表"));
    font.setPixelSize(static_cast<int>(9 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.drawText(QPointF(left, 1.1 * dpi), QString::fromUtf8("考试时间：2026年4月　　　　　　　　班主任：林老师"));
    const char* const names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊",
                                 "黄敏", "周杰", "吴婷", "徐鹏", "孙悦", "马超", "朱琳"};
    const char* const subjects[] = {"序号", "姓名", "语文", "数学", "英语", "物理", "化学",
                                    "生物", "历史", "地理", "政治", "总分"};
    const int columns = static_cast<int>(std::size(subjects));
    const int rows = static_cast<int>(std::size(names)) + 1;
    const double top = 1.2 * dpi;
    const double rowHeight = 0.22 * dpi;
    const double columnWidth = (right - left) / columns;
    unsigned state = 11;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QString cell;
            if (r == 0) {
                cell = QString::fromUtf8(subjects[c]);
            } else if (c == 0) {
                cell = QString::number(r);
            } else if (c == 1) {
                cell = QString::fromUtf8(names[r - 1]);
            } else {
                state = state * 1103515245u + 12345u;
                cell = QString::number(c + 1 == columns ? 600 + (state >> 16) % 280 : 55 + (state >> 16) % 45);
            }
            painter.drawText(QRectF(left + c * columnWidth, top + r * rowHeight, columnWidth, rowHeight),
                             Qt::AlignCenter, cell);
        }
    }
    painter.setPen(QPen(Qt::darkGray, std::max(1.0, dpi / 150.0)));
    for (int r = 0; r <= rows; ++r) {
        painter.drawLine(QPointF(left, top + r * rowHeight), QPointF(right, top + r * rowHeight));
    }
    for (int c = 0; c <= columns; ++c) {
        painter.drawLine(QPointF(left + c * columnWidth, top), QPointF(left + c * columnWidth, top + rows * rowHeight));
    }
    painter.setPen(Qt::black);
    painter.drawText(QPointF(left, top + rows * rowHeight + 0.25 * dpi),
                     QString::fromUtf8("注：成绩如有疑问，请于一周内向教务处提出复核申请。"));
    painter.end();
    return testing::pageFromImage(image, dpi);
}

// A page model that takes an upright page of a number table for one on its
// side: the table's columns, turned, read as lines too, a few of them as
// upside down ones. The page's own lines as it came read clearly, and more of
// them lie down, so the quarter turn is not taken; the same page fed on its
// side still gets it.
TEST(TextlineOrientationVoteTest, AQuarterTurnOfAnUprightTablePageIsRefused)
{
    TextlineOrientationVote vote;
    const Status ready = testing::initializeWithInstalledModels(vote);
    ASSERT_TRUE(ready.ok()) << ready.message;
    for (const double dpi : {150.0, 200.0}) {
        const PageImage upright = scoreTablePage(dpi);
        for (const int proposed : {90, 270}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, proposed " + std::to_string(proposed));
            const TextlineOrientationVote::Check check = vote.check(upright, proposed);
            EXPECT_EQ(check.correction, 0) << check.detail;
            EXPECT_TRUE(check.decided);
            const TextlineOrientationVote::Check turned = vote.check(rotatePageImage(upright, 360 - proposed), proposed);
            EXPECT_EQ(turned.correction, proposed) << turned.detail;
        }
    }
}

// A camera shot's page is read by the detector at the scale of the whole
// shot, a quarter of the page's own pixels or less, where its type is only a
// few pixels high: the lines found on the reduced copy are cut from the page
// at its own resolution, so each piece shows letters, not blur, and a line
// is judged long and high in the page's pixels.
TEST(TextlineOrientationVoteTest, LinesFoundOnAReducedCopyAreReadAtThePagesResolution)
{
    TextlineOrientationVote vote;
    const Status ready = testing::initializeWithInstalledModels(vote);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const PageImage upright = testing::renderTextPage(proseLines(18), "DejaVu Sans", 11, 300).image;
    const cv::Mat full = pageImageToRgbMat(upright);
    cv::Mat small;
    cv::resize(full, small, cv::Size(full.cols / 4, full.rows / 4), 0, 0, cv::INTER_AREA);
    PageImage search;
    search.width = small.cols;
    search.height = small.rows;
    search.pixelFormat = Rgb24;
    search.stride = static_cast<int>(small.step);
    search.ownedPixels.assign(small.data, small.data + small.step * small.rows);
    EXPECT_EQ(vote.vote(upright, &search).lying, vote.vote(search).lying);
    EXPECT_GE(vote.vote(upright, &search).lying, 12);
    // Read turned, the pieces cut where the lines lie on the page as it is
    // read the same as on the page turned.
    for (const int turn : {90, 180, 270}) {
        const PageImage turnedSearch = rotatePageImage(search, turn);
        const TextlineVotes inPlace = vote.vote(upright, &search, turn);
        const TextlineVotes turned = vote.vote(rotatePageImage(upright, turn), &turnedSearch);
        EXPECT_EQ(inPlace.upright, turned.upright) << turn;
        EXPECT_EQ(inPlace.upsideDown, turned.upsideDown) << turn;
        EXPECT_EQ(inPlace.lying, turned.lying) << turn;
    }
    // The page fed turned, its copy with it: read as the page model proposes
    // (the right turn, or none), only the copy is turned for the detector
    // and each piece is cut from the fed page where its line lies.
    struct Case {
        int turn;
        int proposed;
    };
    for (const Case c : {Case{0, 0}, Case{180, 0}, Case{180, 180}, Case{90, 270}, Case{270, 90}}) {
        SCOPED_TRACE("turned " + std::to_string(c.turn) + ", proposed " + std::to_string(c.proposed));
        const PageImage fed = rotatePageImage(upright, c.turn);
        const PageImage fedSearch = rotatePageImage(search, c.turn);
        const TextlineOrientationVote::Check read = vote.check(fed, c.proposed, &fedSearch);
        EXPECT_TRUE(read.decided) << read.detail;
        EXPECT_EQ(read.correction, (360 - c.turn) % 360) << read.detail;
        EXPECT_GE(read.share, 0.9) << read.detail;
    }
}

// The vote's thresholds: four pieces at least, and two thirds of them (five
// sixths to turn a page over).
TEST(TextlineOrientationVoteTest, OnlyAClearMajorityDecides)
{
    struct Case {
        TextlineVotes votes;
        bool upsideDown;
        bool upright;
        bool sideways;
        bool clearlyUpsideDown = false; // enough to turn a page over
    };
    const Case cases[] = {
        {{0, 4, 4, 0}, true, false, false, true},   // four of four
        {{2, 4, 6, 0}, true, false, false},         // exactly two thirds
        {{3, 4, 7, 0}, false, false, false},        // short of two thirds
        {{0, 3, 3, 0}, false, false, false},        // too few pieces
        {{3, 9, 12, 0}, true, false, false},        // as blurred type on an upright page reads
        {{2, 10, 12, 0}, true, false, false, true}, // exactly five sixths
        {{8, 1, 9, 0}, false, true, false},
        {{1, 2, 3, 12}, false, false, true},  // lines stand on end: a quarter turn
        {{10, 1, 11, 11}, false, true, false}, // as many lie as stand
        {{0, 0, 0, 3}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readsUpsideDown(c.votes), c.upsideDown) << c.votes.upright << "/" << c.votes.upsideDown;
        EXPECT_EQ(readsClearlyUpsideDown(c.votes), c.clearlyUpsideDown) << c.votes.upright << "/" << c.votes.upsideDown;
        EXPECT_EQ(readsUpright(c.votes), c.upright) << c.votes.upright << "/" << c.votes.upsideDown;
        EXPECT_EQ(readsSideways(c.votes), c.sideways) << c.votes.sideways << " on end";
    }
}

} // namespace
} // namespace doc::convert
