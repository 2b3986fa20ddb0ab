#include "doc-convert-core/ocr/seal_ink.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Stamp ink multiplies with what it covers, as a real stamp's does.
void stamp(cv::Mat& page, const std::function<void(cv::Mat&)>& draw, const cv::Vec3f& tint)
{
    cv::Mat layer(page.size(), CV_8U, cv::Scalar(0));
    draw(layer);
    for (int y = 0; y < page.rows; ++y) {
        for (int x = 0; x < page.cols; ++x) {
            const float a = layer.at<uint8_t>(y, x) / 255.0f * 0.8f;
            cv::Vec3b& p = page.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                p[c] = cv::saturate_cast<uint8_t>(p[c] * (1.0f - a * (1.0f - tint[c])));
            }
        }
    }
}

const cv::Vec3f kSealRed(0.85f, 0.15f, 0.15f);

void sealAt(cv::Mat& page, cv::Point centre, cv::Size axes)
{
    stamp(page, [&](cv::Mat& layer) {
        cv::ellipse(layer, centre, axes, 0, 0, 360, cv::Scalar(255), 6, cv::LINE_AA);
        cv::putText(layer, "91A2RY4X6R22", {centre.x - axes.width / 2, centre.y + axes.height / 2},
                    cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(255), 2, cv::LINE_AA);
    }, kSealRed);
}

// A page at 300 dpi about 20 cm wide, the seal 40 mm across.
cv::Mat paper(int width = 2400, int height = 1400)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(250, 250, 250));
}

TEST(SealInkTest, RingsOfRedInkAreFoundAndTheFormsOwnMarksAreNot)
{
    struct Case {
        const char* label;
        void (*draw)(cv::Mat&);
        std::size_t rings;
    };
    const Case cases[] = {
        {"an oval seal over a red rule and a red label",
         [](cv::Mat& p) {
             cv::line(p, {0, 500}, {2400, 500}, cv::Scalar(190, 30, 30), 3);
             cv::putText(p, "SELLER", {820, 590}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(190, 30, 30), 3);
             sealAt(p, {1000, 520}, {230, 155});
         },
         1},
        {"an oval seal over a photograph's leaning rules",
         [](cv::Mat& p) {
             // Just over a degree off: no straight run as long as a rule.
             cv::line(p, {0, 640}, {2400, 690}, cv::Scalar(190, 30, 30), 3);
             cv::line(p, {1140, 0}, {1154, 1400}, cv::Scalar(190, 30, 30), 3);
             sealAt(p, {1000, 520}, {230, 155});
         },
         1},
        {"a round seal", [](cv::Mat& p) { sealAt(p, {500, 500}, {190, 190}); }, 1},
        {"a round seal a red label runs into",
         [](cv::Mat& p) {
             sealAt(p, {1300, 600}, {190, 190});
             const std::string label = "SIGNATURE:";
             int base = 0;
             const cv::Size size = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 2.0, 5, &base);
             cv::putText(p, label, {1300 - 176 - size.width, 680}, cv::FONT_HERSHEY_SIMPLEX, 2.0,
                         cv::Scalar(190, 30, 30), 5);
         },
         1},
        {"a box of red rules",
         [](cv::Mat& p) { cv::rectangle(p, cv::Rect(300, 300, 460, 310), cv::Scalar(200, 40, 40), 9); }, 0},
        {"a filled red disc",
         [](cv::Mat& p) { cv::circle(p, {600, 500}, 150, cv::Scalar(200, 40, 40), cv::FILLED); }, 0},
        {"a red heading",
         [](cv::Mat& p) {
             cv::putText(p, "INVOICE 2020", {200, 500}, cv::FONT_HERSHEY_SIMPLEX, 6.0, cv::Scalar(200, 30, 30), 14);
         },
         0},
        {"a ring left open",
         [](cv::Mat& p) { cv::ellipse(p, {800, 500}, {230, 155}, 0, 0, 250, cv::Scalar(200, 40, 40), 9); }, 0},
        {"a black ring",
         [](cv::Mat& p) { cv::ellipse(p, {800, 500}, {230, 155}, 0, 0, 360, cv::Scalar(30, 30, 30), 9); }, 0},
        {"a ring too flat to be a seal",
         [](cv::Mat& p) { cv::ellipse(p, {800, 500}, {400, 120}, 0, 0, 360, cv::Scalar(200, 40, 40), 9); }, 0},
    };
    for (const Case& c : cases) {
        cv::Mat page = paper();
        c.draw(page);
        EXPECT_EQ(findSealRings(page, 300.0).size(), c.rings) << c.label;
    }
    EXPECT_TRUE(findSealRings(cv::Mat(), 300.0).empty());
    // A label's character closed all round ("日", "申"), in a form's brown,
    // on the crop of its line: the crop is looked at pixel for pixel, and
    // the character is a ring of red ink there, a tenth of a seal's size.
    cv::Mat line(60, 520, CV_8UC3, cv::Scalar(250, 250, 250));
    const cv::Scalar brown(150, 95, 45);
    cv::ellipse(line, {114, 29}, {13, 18}, 0, 0, 360, brown, 1);
    cv::line(line, {102, 29}, {126, 29}, brown, 1);
    EXPECT_TRUE(findSealRings(line, 300.0).empty());
}

// A red seal a grey scan made grey, or one stamped in black: a ring of dark
// ink holding its own text, however a form's rule crosses it. A heading's
// large O holds nothing, and a ring under half an inch is a letter.
TEST(SealInkTest, DarkRingsHoldingTextAreSeals)
{
    const auto greySeal = [](cv::Mat& p, cv::Point centre, cv::Size axes) {
        cv::ellipse(p, centre, axes, 0, 0, 360, cv::Scalar(120, 120, 120), 6, cv::LINE_AA);
        cv::putText(p, "SEAL 91A2", {centre.x - axes.width / 2, centre.y + 10}, cv::FONT_HERSHEY_SIMPLEX, 1.6,
                    cv::Scalar(120, 120, 120), 3, cv::LINE_AA);
    };
    struct Case {
        const char* label;
        std::function<void(cv::Mat&)> draw;
        std::size_t rings;
    };
    const Case cases[] = {
        {"a grey oval seal", [&](cv::Mat& p) { greySeal(p, {1000, 520}, {230, 155}); }, 1},
        {"a grey seal across a form's rule",
         [&](cv::Mat& p) {
             cv::line(p, {0, 600}, {2400, 600}, cv::Scalar(60, 60, 60), 3);
             greySeal(p, {1000, 520}, {230, 155});
         },
         1},
        {"a heading's large O",
         [](cv::Mat& p) { cv::ellipse(p, {800, 500}, {110, 140}, 0, 0, 360, cv::Scalar(30, 30, 30), 24); }, 0},
        {"a small ring round a figure", [&](cv::Mat& p) { greySeal(p, {800, 500}, {50, 40}); }, 0},
        {"a box of rules",
         [](cv::Mat& p) {
             cv::rectangle(p, cv::Rect(300, 300, 460, 310), cv::Scalar(40, 40, 40), 4);
             cv::putText(p, "TOTAL", {400, 460}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(40, 40, 40), 3);
         },
         0},
    };
    for (const Case& c : cases) {
        cv::Mat page = paper();
        c.draw(page);
        EXPECT_EQ(findDarkSealRings(page, 300.0).size(), c.rings) << c.label;
    }
    cv::Mat page = paper();
    greySeal(page, {1000, 520}, {230, 155});
    const std::vector<SealRing> rings = findDarkSealRings(page, 300.0);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].centreX, 1000, 8);
    EXPECT_NEAR(rings[0].radiusX, 235, 10);
    EXPECT_TRUE(findDarkSealRings(cv::Mat(), 300.0).empty());
}

TEST(SealInkTest, TheStampGoesAndTheTextUnderItStays)
{
    cv::Mat page = paper();
    // A black value and a dark red label on the seal's row, the seal's number below them.
    cv::putText(page, "CN 2020", {760, 560}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(20, 20, 20), 4);
    cv::putText(page, "SELLER", {1040, 560}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(160, 20, 20), 4);
    const cv::Mat printed = page.clone();
    sealAt(page, {1000, 520}, {230, 155});

    const std::vector<SealRing> rings = findSealRings(page, 300.0);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].centreX, 1000, 8);
    EXPECT_NEAR(rings[0].centreY, 520, 8);
    EXPECT_NEAR(rings[0].radiusX, 235, 10);
    EXPECT_NEAR(rings[0].radiusY, 160, 10);
    eraseSealInk(page, rings);

    // Every pixel the stamp alone inked is paper again; every pixel of the
    // printed text is still ink.
    int stampLeft = 0;
    int textLost = 0;
    for (int y = 0; y < page.rows; ++y) {
        for (int x = 0; x < page.cols; ++x) {
            const cv::Vec3b before = printed.at<cv::Vec3b>(y, x);
            const cv::Vec3b after = page.at<cv::Vec3b>(y, x);
            const bool text = before[1] < 120;
            if (text) {
                textLost += after[1] >= 200 ? 1 : 0;
            } else {
                stampLeft += after[1] < 200 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(textLost, 0);
    EXPECT_LE(stampLeft, 60);
}

// A crimson stamp over a label printed in a plainer red, as light as the
// stamp once scanned: the stamp goes by its hue, and the label and the
// soft edges of its strokes stay.
TEST(SealInkTest, APlainerRedLabelUnderACrimsonStampStays)
{
    cv::Mat page = paper();
    cv::putText(page, "SELLER", {900, 600}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(205, 95, 90), 4, cv::LINE_AA);
    const cv::Mat printed = page.clone();
    stamp(page, [&](cv::Mat& layer) {
        cv::ellipse(layer, {1000, 520}, {230, 155}, 0, 0, 360, cv::Scalar(255), 6, cv::LINE_AA);
        cv::putText(layer, "91A2RY4X6R22", {880, 590}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(255), 2,
                    cv::LINE_AA);
    }, cv::Vec3f(0.8f, 0.2f, 0.36f));
    const cv::Mat stamped = page.clone();
    const std::vector<SealRing> rings = findSealRings(page, 300.0);
    ASSERT_EQ(rings.size(), 1u);
    eraseSealInk(page, rings);
    int label = 0;
    int kept = 0;
    int stampInk = 0;
    int stampLeft = 0;
    for (int y = 0; y < page.rows; ++y) {
        for (int x = 0; x < page.cols; ++x) {
            if (printed.at<cv::Vec3b>(y, x)[1] < 170) {
                ++label;
                kept += page.at<cv::Vec3b>(y, x)[1] < 200 ? 1 : 0;
            } else if (printed.at<cv::Vec3b>(y, x)[1] >= 240 && stamped.at<cv::Vec3b>(y, x)[1] < 200) {
                ++stampInk;
                stampLeft += page.at<cv::Vec3b>(y, x)[1] < 200 ? 1 : 0;
            }
        }
    }
    ASSERT_GT(label, 0);
    EXPECT_GE(kept, 0.95 * label);
    EXPECT_LE(stampLeft, 0.05 * stampInk);
}

} // namespace
} // namespace doc::convert
