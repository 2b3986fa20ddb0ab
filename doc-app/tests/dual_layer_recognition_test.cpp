#include "doc-app/document/dual_layer_recognition.h"

#include <gtest/gtest.h>

namespace doc::app {
namespace {

// A dual-layer page is recognised on every core the process may run on,
// whatever thread count the profile gives other work: on four cores the
// automatic profile's one thread left three idle while a lone page was read.
// Only a user's own low-memory choice keeps to one page and its threads.
TEST(DualLayerRecognition, PagesUseEveryCoreUnlessLowMemoryIsChosen)
{
    using Profile = AppConfig::InferenceResourceProfile;
    struct Case {
        Profile chosen;
        int profileThreads;
        int cores;
        std::size_t pages;
        int threads;
    };
    const Case cases[] = {
        {Profile::Auto, 1, 4, 2, 4},         {Profile::Balanced, 2, 4, 2, 4}, {Profile::HighPerformance, 3, 4, 2, 4},
        {Profile::HighPerformance, 4, 15, 2, 15}, {Profile::Auto, 1, 1, 1, 1},     {Profile::Auto, 1, 0, 1, 1},
        {Profile::LowMemory, 1, 4, 1, 1},
    };
    for (const Case& c : cases) {
        const DualLayerRecognition got = dualLayerRecognition(c.chosen, c.profileThreads, c.cores);
        EXPECT_EQ(got.pages, c.pages) << int(c.chosen) << " on " << c.cores << " cores";
        EXPECT_EQ(got.threads, c.threads) << int(c.chosen) << " on " << c.cores << " cores";
    }
}

} // namespace
} // namespace doc::app
