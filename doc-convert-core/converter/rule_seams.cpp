#include "doc-convert-core/converter/rule_seams.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace doc::convert {

std::vector<int> seamsOf(const std::vector<cv::Rect>& across, const std::vector<cv::Rect>& down, const cv::Rect& piece)
{
    constexpr int kPairGap = 5;          // pixels: the dilation that joined the two
    constexpr int kSameHeight = 3;       // pixels: rules across at one height
    constexpr double kDownMost = 0.6;    // of the piece's height: a table's side
    constexpr double kRunTogether = 1.4; // of the rules' width: two run together
    std::vector<cv::Rect> sides;
    std::vector<double> widths;
    for (const cv::Rect& rule : down) {
        if ((rule & piece) == rule && rule.height >= kDownMost * piece.height) {
            sides.push_back(rule);
            widths.push_back(rule.width);
        }
    }
    std::sort(sides.begin(), sides.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
    const double width = medianOf(std::move(widths), 0.0);
    std::vector<std::pair<cv::Rect, cv::Rect>> pairs;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const int gap = k + 1 < sides.size() ? sides[k + 1].x - sides[k].br().x : 0;
        if (gap >= 1 && gap <= kPairGap) {
            pairs.emplace_back(sides[k], sides[k + 1]);
        }
        if (sides.size() >= 3 && sides[k].width >= kRunTogether * width) {
            pairs.emplace_back(sides[k], sides[k]);
        }
    }
    const auto unmatched = [](const std::vector<int>& a, const std::vector<int>& b) {
        return std::any_of(a.begin(), a.end(), [&](int y) {
            return std::none_of(b.begin(), b.end(), [&](int z) { return std::abs(y - z) <= kSameHeight; });
        });
    };
    std::vector<int> seams;
    for (const auto& [left, right] : pairs) {
        // The heights of the rules across meeting each side, or ending a
        // blurred rule's width short of it.
        std::vector<int> fromLeft;
        std::vector<int> fromRight;
        for (const cv::Rect& rule : across) {
            if ((rule & piece) != rule) {
                continue;
            }
            const int middle = rule.y + rule.height / 2;
            if (rule.x < left.x && rule.br().x >= left.x - kPairGap) {
                fromLeft.push_back(middle);
            }
            if (rule.br().x > right.br().x && rule.x <= right.br().x + kPairGap) {
                fromRight.push_back(middle);
            }
        }
        // Each side has rows the other has not: where only one has (a
        // two-row head's rule under its groups, beside a head spanning both
        // rows), the rows of the other run on across, one table.
        if (fromLeft.size() >= 3 && fromRight.size() >= 3 && unmatched(fromLeft, fromRight) &&
            unmatched(fromRight, fromLeft)) {
            seams.push_back((left.br().x + right.x) / 2);
        }
    }
    std::sort(seams.begin(), seams.end());
    seams.erase(std::unique(seams.begin(), seams.end()), seams.end());
    return seams;
}

void cutRulesAt(std::vector<cv::Rect>& rules, const cv::Rect& piece, int at)
{
    std::vector<cv::Rect> cut;
    for (const cv::Rect& rule : rules) {
        if ((rule & piece) == rule && rule.x < at && rule.br().x > at) {
            cut.emplace_back(rule.x, rule.y, at - rule.x, rule.height);
            cut.emplace_back(at, rule.y, rule.br().x - at, rule.height);
        } else {
            cut.push_back(rule);
        }
    }
    rules = std::move(cut);
}

cv::Rect withinRulesAcross(const std::vector<cv::Rect>& across, const std::vector<cv::Rect>& down,
                           const cv::Rect& grid)
{
    constexpr double kAcrossShare = 0.5; // of the grid's width: a rule across it
    constexpr int kSlack = 2;           // pixels: a rule's end on the rule it meets
    constexpr int kGrown = 2;           // pixels the piece was grown by
    int top = grid.br().y;
    int bottom = grid.y;
    // The top rule's lowest row and the foot rule's highest: on a tilted
    // scan a rule across spans rows, and a side meets it at one end of them.
    int topUnder = top;
    int footOver = bottom;
    for (const cv::Rect& rule : across) {
        if ((rule & grid).width >= kAcrossShare * grid.width) {
            if (rule.y < top) {
                top = rule.y;
                topUnder = rule.br().y;
            }
            if (rule.br().y > bottom) {
                bottom = rule.br().y;
                footOver = rule.y;
            }
        }
    }
    if (bottom <= top) {
        return grid;
    }
    int over = 0;
    int under = 0;
    // The frame's sides: the outermost rules down meeting the top (the
    // foot) rule, and whether they run on past it.
    const cv::Rect* topLeft = nullptr;
    const cv::Rect* topRight = nullptr;
    const cv::Rect* footLeft = nullptr;
    const cv::Rect* footRight = nullptr;
    for (const cv::Rect& rule : down) {
        if ((rule & grid).empty()) {
            continue;
        }
        over += rule.y < top - kSlack;
        under += rule.br().y > bottom + kSlack;
        if (rule.y <= topUnder + kSlack) {
            topLeft = topLeft == nullptr || rule.x < topLeft->x ? &rule : topLeft;
            topRight = topRight == nullptr || rule.x > topRight->x ? &rule : topRight;
        }
        if (rule.br().y >= footOver - kSlack) {
            footLeft = footLeft == nullptr || rule.x < footLeft->x ? &rule : footLeft;
            footRight = footRight == nullptr || rule.x > footRight->x ? &rule : footRight;
        }
    }
    // Letters set tight under the foot of a frame whose sides stop at it
    // carry on the inner rules they touch, however many.
    const bool sidesEndAtTop = topLeft != nullptr && topLeft != topRight && topLeft->y >= top - kSlack &&
                               topRight->y >= top - kSlack;
    const bool sidesEndAtFoot = footLeft != nullptr && footLeft != footRight &&
                                footLeft->br().y <= bottom + kSlack && footRight->br().y <= bottom + kSlack;
    const int from = over == 1 || (over > 1 && sidesEndAtTop) ? std::max(grid.y, top - kGrown) : grid.y;
    const int to = under == 1 || (under > 1 && sidesEndAtFoot) ? std::min(grid.br().y, bottom + kGrown) : grid.br().y;
    return cv::Rect(grid.x, from, grid.width, to - from);
}

} // namespace doc::convert
