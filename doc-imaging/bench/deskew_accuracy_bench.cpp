// How closely automatic deskew finds the tilt of printed pages, and whether
// it leaves pages without text lines alone: the table of pages x tilts that
// the deskew tests sample from. One run is the whole sweep (several minutes
// on A4 pages at 300 dpi); the time column means little, the table printed
// on standard output is the result. QUILLO_DESKEW_STEP sets the tilt step
// in degrees (0.25 when unset).
//
//   build-bench/bin/doc-imaging-bench --benchmark_filter=DeskewAccuracy

#include "doc-imaging/tests/tool_fixtures.h"
#include "doc-imaging/tools/deskewer.h"


#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace doc::imaging::testing;

namespace {

// Measures the deskewer on two sets of generated pages. Each text page is turned by every tilt of
// the sweep, and the angle the deskewer returns is compared with the turn that would undo the
// tilt. Pages without text lines are passed in as they are, and only a result of exactly 0 counts
// as leaving them alone. Both sets are built before the timed loop; the tallies filled inside it
// feed the printed summary and then the benchmark counters.
struct Page {
    std::string name;
    QImage image;
};

// Mixed leaves the switch for the final return, so a value outside the three cases is also named
// "mixed".
QString scriptName(PageScript script)
{
    switch (script) {
    case PageScript::Latin:
        return QStringLiteral("English");
    case PageScript::Chinese:
        return QStringLiteral("Chinese");
    case PageScript::Mixed:
        break;
    }
    return QStringLiteral("mixed");
}

std::vector<Page> textPages()
{
    const QSize a4at300(2480, 3508);
    const QSize a4at200(1654, 2339);
    const QSize a5at300(1748, 2480);
    struct Layout {
        QSize size;
        PrintedPageStyle style;
        bool scanned;
    };
    // The order here fixes the column labels P1 to P16. P14 and P15 repeat the styles of P1 and P5
    // with the scanned look added, so comparing those columns shows what scanning alone costs.
    const Layout layouts[] = {
        {a4at300, {"Noto Serif CJK SC", 42, 1.7, PageScript::Chinese, false, true, 1}, false},
        {a4at300, {"DejaVu Serif", 42, 1.7, PageScript::Latin, false, true, 2}, false},
        {a4at300, {"Noto Serif CJK SC", 42, 1.7, PageScript::Mixed, false, false, 3}, false},
        {a4at300, {"Liberation Serif", 32, 1.5, PageScript::Latin, false, false, 4}, false},
        {a4at300, {"Liberation Sans", 24, 1.2, PageScript::Latin, false, true, 5}, false},
        {a4at300, {"Noto Sans CJK SC", 24, 1.2, PageScript::Chinese, false, true, 6}, false},
        {a4at300, {"Droid Sans Fallback", 36, 2.0, PageScript::Chinese, false, false, 7}, false},
        {a4at300, {"DejaVu Sans", 50, 2.0, PageScript::Mixed, true, false, 8}, false},
        {a4at300, {"Noto Sans CJK SC", 42, 1.7, PageScript::Chinese, true, false, 9}, false},
        {a4at200, {"DejaVu Sans Mono", 28, 1.3, PageScript::Latin, false, false, 10}, false},
        {a4at300, {"Liberation Serif", 80, 1.4, PageScript::Latin, true, false, 11}, false},
        {a5at300, {"Noto Serif CJK SC", 30, 1.5, PageScript::Chinese, false, false, 12}, false},
        {a4at200, {"DejaVu Serif", 20, 1.15, PageScript::Mixed, false, true, 13}, false},
        {a4at300, {"Noto Serif CJK SC", 42, 1.7, PageScript::Chinese, false, true, 1}, true},
        {a4at300, {"Liberation Sans", 24, 1.2, PageScript::Latin, false, true, 5}, true},
        {QSize(600, 1800), {"DejaVu Sans Mono", 18, 1.3, PageScript::Mixed, false, false, 16}, false},
    };
    std::vector<Page> pages;
    for (const Layout& l : layouts) {
        QImage image = printedPage(l.size, l.style);
        if (l.scanned) {
            image = scannedLook(image);
        }
        // Each arg() fills the lowest marker still left, so the calls must keep this order. Flags
        // that are off insert nothing: P4 becomes "Liberation Serif 32px x1.5 English, 2480x3508".
        const QString name = QStringLiteral("%1 %2px x%3 %4%5%6%7, %8x%9")
                                 .arg(l.style.family)
                                 .arg(l.style.pixelSize)
                                 .arg(l.style.lineSpacing)
                                 .arg(scriptName(l.style.script))
                                 .arg(l.style.book ? QStringLiteral(" book") : QString())
                                 .arg(l.style.sparse ? QStringLiteral(" sparse") : QString())
                                 .arg(l.scanned ? QStringLiteral(" scanned") : QString())
                                 .arg(l.size.width())
                                 .arg(l.size.height());
        pages.push_back({name.toStdString(), image});
    }
    return pages;
}

std::vector<Page> pagesWithoutLines()
{
    std::vector<Page> pages;
    for (int count : {300, 3000, 20000, 50000}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            pages.push_back({"dots " + std::to_string(count) + " seed " + std::to_string(seed),
                             randomDots(1000, 1400, count, seed)});
        }
    }
    pages.push_back({"dots 40000 on A4 at 300 dpi", randomDots(2480, 3508, 40000, 4)});
    for (int seed : {1, 2}) {
        // cv::Mat takes rows before columns, so this is 1000 wide and 1400 high.
        cv::Mat noise(1400, 1000, CV_8UC3);
        cv::RNG random{uint64_t(seed)};
        random.fill(noise, cv::RNG::NORMAL, 160, 50);
        // The same matrix is refilled in place below, so the image stored here has to hold its own
        // pixels.
        pages.push_back({"sensor noise seed " + std::to_string(seed), CvEngine::matToQImage(noise)});
        // The generator carries on from the normal fill above, so reordering the two fills changes
        // both pages of a seed.
        random.fill(noise, cv::RNG::UNIFORM, 0, 255);
        // An empty kernel size lets OpenCV derive it from the sigma of 6. Blurring averages the
        // noise towards mid-grey, and the normalize after it stretches the contrast back to
        // 0..255.
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), 6);
        cv::normalize(noise, noise, 0, 255, cv::NORM_MINMAX);
        pages.push_back({"blotchy texture seed " + std::to_string(seed), CvEngine::matToQImage(noise)});
    }
    return pages;
}

void BM_DeskewAccuracy(benchmark::State& state)
{
    const double step = qEnvironmentVariableIsSet("QUILLO_DESKEW_STEP")
        ? qEnvironmentVariable("QUILLO_DESKEW_STEP").toDouble()
        : 0.25;
    std::vector<double> tilts;
    // Multiplying by i avoids the drift of repeated addition, and the 1e-9 keeps +10 in the sweep
    // when rounding lands just above it. A step of 0.25 gives 81 tilts, hence 16 x 81 = 1296
    // cases.
    for (int i = 0; -10.0 + i * step <= 10.0 + 1e-9; ++i) {
        tilts.push_back(-10.0 + i * step);
    }
    // A shared machine: three threads are plenty for an accuracy table.
    cv::setNumThreads(3);
    const std::vector<Page> pages = textPages();
    const std::vector<Page> others = pagesWithoutLines();
    const Deskewer deskewer;
    double worst = 0.0;
    int within = 0;
    int refusedOthers = 0;
    for (auto _ : state) {
        std::printf("\nDeskew of printed pages (maxAngle 10, minConfidence 0.03): error |found - (-tilt)| in "
                    "hundredths of a degree; R = page left as it is.\n");
        for (size_t p = 0; p < pages.size(); ++p) {
            std::printf("  P%-2zu %s\n", p + 1, pages[p].name.c_str());
        }
        // The row heads "  tilt", "   max" and %6.2f are all six characters wide, and every cell
        // is a space plus four, which keeps the columns aligned.
        std::printf("\n  tilt");
        for (size_t p = 0; p < pages.size(); ++p) {
            std::printf(" %4s", ("P" + std::to_string(p + 1)).c_str());
        }
        std::printf("\n");
        std::vector<double> pageWorst(pages.size(), 0.0);
        for (double tilt : tilts) {
            std::printf("%6.2f", tilt);
            for (size_t p = 0; p < pages.size(); ++p) {
                const double found = deskewer.estimateSkewAngle(turnedPage(pages[p].image, tilt), 10.0, 0.03);
                // A correct answer is the negative of the tilt, so the sum is the error: tilt 3.00
                // with found -2.93 leaves 0.07, printed as 7 and counted as within 0.1.
                const double error = std::abs(found + tilt);
                pageWorst[p] = std::max(pageWorst[p], error);
                worst = std::max(worst, error);
                within += error <= 0.1 ? 1 : 0;
                // A result of 0 is also right for a nearly straight page, so R needs a tilt above
                // 0.1. A refusal still enters the error tallies in full: R at tilt 5 puts at least
                // 500 in that page's max row.
                if (found == 0.0 && std::abs(tilt) > 0.1) {
                    std::printf(" %4s", "R");
                } else {
                    std::printf(" %4d", int(std::lround(error * 100.0)));
                }
            }
            std::printf("\n");
            // Flushing after each tilt shows progress during a long sweep even when output goes to
            // a pipe or file.
            std::fflush(stdout);
        }
        std::printf("   max");
        for (double w : pageWorst) {
            std::printf(" %4d", int(std::lround(w * 100.0)));
        }
        std::printf("\n\nPages without text lines (each must be left as it is):\n");
        for (const Page& page : others) {
            const double found = deskewer.estimateSkewAngle(page.image, 10.0, 0.03);
            refusedOthers += found == 0.0 ? 1 : 0;
            std::printf("  %-32s %s\n", page.name.c_str(),
                        found == 0.0 ? "left alone" : ("turned by " + std::to_string(found)).c_str());
        }
        std::printf("\n%d of %zu tilted pages within 0.1 degree (worst %.2f); %d of %zu pages without lines left "
                    "alone\n",
                    within, pages.size() * tilts.size(), worst, refusedOthers, others.size());
    }
    state.counters["worst_error_deg"] = worst;
    state.counters["within_0.1"] = within;
    state.counters["cases"] = double(pages.size() * tilts.size());
    state.counters["lineless_left_alone"] = refusedOthers;
}
// The worst and count tallies live outside the loop, so a second iteration would add to the counts
// while "cases" stayed the same; fixing one iteration keeps them comparable.
BENCHMARK(BM_DeskewAccuracy)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
