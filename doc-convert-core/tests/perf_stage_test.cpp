/*
 * Runs the timing stages with logging forced on or left off and reads back what they print. Stages
 * write to std::clog when they close, so each test redirects that stream first, lets the stages go
 * out of scope in an inner block, and only then looks at the text. Overrides are scoped as well,
 * and the order of declaration decides which stages they cover. Two tests parse setting strings
 * directly and need no stream.
 */
#include "doc-convert-core/perf/perf_log_settings.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/perf/scoped_perf_log_override.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

namespace doc::convert {
namespace {

// Captures what the stages write to std::clog.
class ClogCapture {
public:
    // Swapping the buffer hands back the old one, which is kept for the destructor. Captures may
    // nest, as in the totals test, because they are undone in reverse order.
    ClogCapture()
        : m_previous(std::clog.rdbuf(m_buffer.rdbuf()))
    {
    }
    // Runs before the members are destroyed, so std::clog never points at a dead buffer.
    ~ClogCapture() { std::clog.rdbuf(m_previous); }
    std::string text() const { return m_buffer.str(); }

private:
    // Must stay declared before the saved pointer: members are initialised in this order, and the
    // pointer's initialiser already uses the buffer.
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};

// Settings from the environment would change what the stages print, so the tests built on this
// fixture are skipped when any are present. The parsing tests take their strings as arguments and
// run regardless.
class PerfStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (perf::environmentLogEnabled() || perf::environmentMinimumMs() > 0.0) {
            GTEST_SKIP() << "QUILLO_PERF_LOG or QUILLO_PERF_MIN_MS is set for this process";
        }
    }
};

// The words for off match in either case but only exactly: "0" is off, while "0 " and " 0" are on
// because blanks are not trimmed.
TEST(PerfLogSettingsTest, FlagParsing)
{
    struct Case {
        const char* value;
        bool enabled;
    };
    const Case cases[] = {
        {nullptr, false}, {"", false}, {"0", false}, {"NO", false},  {"Off", false}, {"FALSE", false},
        {"2", true},      {"yes", true}, {"0 ", true}, {" 0", true}, {"on", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(perf::parsePerfLogFlag(c.value), c.enabled) << (c.value ? c.value : "(unset)");
    }
}

// A leading number is enough: "250ms" gives 250 and leading blanks are skipped. Text without a
// number, negative values, nan and overflow such as "1e999" fall back to 0, which means no
// minimum.
TEST(PerfLogSettingsTest, MinimumParsing)
{
    struct Case {
        const char* value;
        double minimum;
    };
    const Case cases[] = {
        {nullptr, 0.0}, {"", 0.0},        {"abc", 0.0},    {"-5", 0.0},     {"1e999", 0.0},
        {"nan", 0.0},   {"15.5x", 15.5},  {"250ms", 250.0}, {"  7", 7.0},   {"1e-999", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(perf::parsePerfMinimumMs(c.value), c.minimum) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(PerfStageTest, DisabledStagesWriteNothing)
{
    ClogCapture capture;
    {
        // Whether a stage is enabled is settled when it opens, before the override below exists.
        PerfStage stage("ocr.recognize", "page=0");
        EXPECT_FALSE(stage.enabled());
        ScopedPerfLogOverride later(true, 0.0);
        // Switching timing on after a stage opened does not revive it.
        stage.setDetail("late");
    }
    {
        // An override that does not force leaves logging as it was, here off.
        ScopedPerfLogOverride notForced(false, 0.0);
        PerfStage stage("ocr.recognize");
        EXPECT_FALSE(stage.enabled());
    }
    EXPECT_EQ(capture.text(), "");
}

TEST_F(PerfStageTest, NestedStagesPrintInnermostFirstWithIndent)
{
    ClogCapture capture;
    {
        // Declared before the stages so that it outlives them and is still in force when they
        // close.
        ScopedPerfLogOverride force(true, 0.0);
        PerfStage outer("convert.analyze", "pages=2");
        {
            PerfStage middle("ocr.recognize");
            {
                // A null name is allowed and prints as an empty one, leaving "stage=" followed
                // directly by the elapsed time.
                PerfStage inner(nullptr);
                inner.setDetail("lines=3");
            }
        }
    }
    std::istringstream lines(capture.text());
    std::string first, second, third, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    EXPECT_FALSE(std::getline(lines, rest));

    // A search with rfind from position 0 tests for a prefix. One blank follows the tag and each
    // level adds two, so the innermost stage, at depth two, shows five.
    EXPECT_EQ(first.rfind("[doc-convert-core][perf]     stage= elapsedMs=", 0), 0u) << first;
    EXPECT_NE(first.find(" lines=3"), std::string::npos);
    EXPECT_EQ(second.rfind("[doc-convert-core][perf]   stage=ocr.recognize elapsedMs=", 0), 0u) << second;
    EXPECT_EQ(third.rfind("[doc-convert-core][perf] stage=convert.analyze elapsedMs=", 0), 0u) << third;
    EXPECT_EQ(third.substr(third.size() - 8), " pages=2");

    // Exactly two digits after the decimal point.
    const auto at = second.find("elapsedMs=") + 10;
    // The middle stage has no detail, so its line ends with the number and the rest of the string
    // can be measured.
    const std::string number = second.substr(at);
    const auto dot = number.find('.');
    ASSERT_NE(dot, std::string::npos);
    EXPECT_EQ(number.size() - dot - 1, 2u) << number;
}

TEST_F(PerfStageTest, OverrideMinimumSuppressesShortStagesAndNestingKeepsForce)
{
    ClogCapture capture;
    {
        ScopedPerfLogOverride force(true, 0.0);
        {
            // A nested override that does not force keeps logging on and sets its own minimum.
            ScopedPerfLogOverride nested(false, 5.0);
            {
                PerfStage quick("stage.quick");
            }
            {
                PerfStage slow("stage.slow");
                // Sleeps for at least 8 ms, clear of the 5 ms minimum.
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            }
        }
        // As brief as the quick stage, so it would vanish if the inner minimum were still in
        // force.
        PerfStage after("stage.after");
    }
    const std::string text = capture.text();
    EXPECT_EQ(text.find("stage=stage.quick"), std::string::npos) << text;
    EXPECT_NE(text.find("stage=stage.slow"), std::string::npos) << text;
    // The outer override's minimum (0) is back in force.
    EXPECT_NE(text.find("stage=stage.after"), std::string::npos) << text;
}

TEST_F(PerfStageTest, EnablementIsPerThread)
{
    ClogCapture capture;
    ScopedPerfLogOverride force(true, 0.0);
    // Starts as true, so the false checked at the end must have come from the thread.
    bool otherEnabled = true;
    std::thread other([&] {
        PerfStage stage("other.thread");
        otherEnabled = stage.enabled();
    });
    other.join();
    EXPECT_FALSE(otherEnabled);
}

// The pieces on the two other threads count although forcing is per thread, so a piece follows the
// total it points to and not its own thread's setting.
TEST_F(PerfStageTest, TotalsSumPiecesFromSeveralThreadsIntoOneIndentedLine)
{
    ClogCapture capture;
    {
        ScopedPerfLogOverride force(true, 0.0);
        PerfStage loop("ocr.recognition_loop");
        // Opened after the loop stage, so it closes first and prints above it, indented one level.
        PerfStageTotal total("ocr.recognition_loop.infer");
        total.setDetail("runs=4");
        const auto piece = [&] {
            const PerfStageTotal::Piece timed(&total);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        };
        std::thread a(piece);
        std::thread b(piece);
        piece();
        piece();
        // Both threads must end before the total goes out of scope, since their pieces hold a
        // pointer to it.
        a.join();
        b.join();
    }
    std::istringstream lines(capture.text());
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, rest));
    EXPECT_EQ(first.rfind("[doc-convert-core][perf]   stage=ocr.recognition_loop.infer elapsedMs=", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 7), " runs=4");
    // Four pieces of 15 ms, two of them side by side with the others: the
    // total is their sum, more than the loop took.
    const double summed = std::stod(first.substr(first.find("elapsedMs=") + 10));
    const double wall = std::stod(second.substr(second.find("elapsedMs=") + 10));
    // Four times 15 ms is 60 ms, while the loop needs only about 30 when the threads run beside
    // the two direct calls.
    EXPECT_GE(summed, 60.0);
    EXPECT_GT(summed, wall);

    // A total created with logging off stays silent and times nothing.
    ClogCapture silent;
    {
        PerfStageTotal total("ocr.recognition_loop.decode");
        const PerfStageTotal::Piece timed(&total);
        EXPECT_FALSE(total.enabled());
    }
    EXPECT_EQ(silent.text(), "");
}

} // namespace
} // namespace doc::convert
