#include "doc-convert-core/preprocess/document_preprocessor.h"
#include "doc-convert-core/preprocess/textline_orientation_vote.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    InferenceOptions options;
    options.intraOpThreads = 2;
    const Status ready = preprocessor.initialize(ModelLocator(testing::installedModelsRoot().wstring(), 1), options);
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

// The vote's thresholds: four pieces at least, and two thirds of them.
TEST(TextlineOrientationVoteTest, OnlyAClearMajorityDecides)
{
    struct Case {
        TextlineVotes votes;
        bool upsideDown;
        bool upright;
        bool sideways;
    };
    const Case cases[] = {
        {{0, 4, 4, 0}, true, false, false},   // four of four
        {{2, 4, 6, 0}, true, false, false},   // exactly two thirds
        {{3, 4, 7, 0}, false, false, false},  // short of two thirds
        {{0, 3, 3, 0}, false, false, false},  // too few pieces
        {{8, 1, 9, 0}, false, true, false},
        {{1, 2, 3, 12}, false, false, true},  // lines stand on end: a quarter turn
        {{10, 1, 11, 11}, false, true, false}, // as many lie as stand
        {{0, 0, 0, 3}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readsUpsideDown(c.votes), c.upsideDown) << c.votes.upright << "/" << c.votes.upsideDown;
        EXPECT_EQ(readsUpright(c.votes), c.upright) << c.votes.upright << "/" << c.votes.upsideDown;
        EXPECT_EQ(readsSideways(c.votes), c.sideways) << c.votes.sideways << " on end";
    }
}

} // namespace
} // namespace doc::convert
