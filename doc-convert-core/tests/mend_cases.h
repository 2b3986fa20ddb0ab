#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace doc::convert::testing {

// Each reading, mended by `mend`, reads as the second of its pair.
inline void expectMended(const std::vector<std::pair<std::string, std::string>>& cases, void (*mend)(std::string&))
{
    for (const auto& [read, mended] : cases) {
        std::string text = read;
        mend(text);
        EXPECT_EQ(text, mended) << read;
    }
}

} // namespace doc::convert::testing
