#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace doc::imaging::testing {

// Runs check() in a new process started from this test program (it runs
// only the current test up to this call), so process-wide state that is
// built on first use really is built there for the first time, whatever
// the tests before it in this process touched. Passes when check() is true.
template <typename Check>
void expectTrueInFreshProcess(const Check& check)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "threadsafe" starts the program again instead of forking this
    // process with everything it has built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace doc::imaging::testing
