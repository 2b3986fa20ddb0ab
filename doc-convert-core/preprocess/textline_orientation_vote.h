#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace doc::convert {

// How a page's text lines read: the pieces classified upright and upside
// down, and the lines found standing on end (a page turned a quarter).
struct TextlineVotes {
    int upright = 0;
    int upsideDown = 0;
    int lying = 0;
    int sideways = 0;
};

// Asks the page's own text lines which way up it is: the text detector finds
// the lines, and the text-line orientation classifier reads a piece of each
// of the longest. Letters tell up from down where a whole page seen at low
// resolution shows only its margins.
class TextlineOrientationVote {
public:
    TextlineOrientationVote();
    ~TextlineOrientationVote();
    TextlineOrientationVote(const TextlineOrientationVote&) = delete;
    TextlineOrientationVote& operator=(const TextlineOrientationVote&) = delete;

    // Needs the OCR text detector and the text-line orientation model.
    Status initialize(const ModelLocator& locator, const InferenceOptions& options);
    bool isReady() const;

    // No votes when the page shows no line long enough or a model fails.
    // The page is read turned clockwise by `turn`. With `search`, the page
    // at a smaller size (as the detector reduces a larger page), the
    // detector finds the lines on it, turned, and their pieces are cut from
    // the page at its own resolution where they lie, so the large page is
    // never turned.
    TextlineVotes vote(const PageImage& page, const PageImage* search = nullptr, int turn = 0) const;

    // What the page's lines make of a page model's turn (`correction`, the
    // clockwise turn that makes the page upright): they keep it when they
    // read upright or say nothing clear, give it the other half turn when
    // they read clearly upside down (five sixths of the pieces: blurred
    // type reads upside down for up to three quarters of them on a page
    // that stands upright; a weaker share leaves the model's turn), and
    // when they stand on end (or next to none lie down) the quarter turn in
    // which a page of lines reads clearly. A quarter turn gives way to the
    // page as it came (or its half turn, if that reads clearly upside down)
    // when that reads at least as clearly as a page of lines, with at least
    // as many lying down.
    struct Check {
        int correction = 0;
        bool decided = false; // the lines read clearly, one way or the other
        bool unclear = false; // pieces read, but too evenly (or too weakly upside down) to decide
        bool changed = false;
        double share = 0.0; // of the pieces that read the decided way
        std::string detail;
    };
    Check check(const PageImage& page, int correction, const PageImage* search = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// At least four pieces, two thirds of them upside down (upright).
bool readsUpsideDown(const TextlineVotes& votes);
bool readsUpright(const TextlineVotes& votes);

// At least four pieces, five sixths of them upside down: enough to turn a
// page over.
bool readsClearlyUpsideDown(const TextlineVotes& votes);

// At least four lines on end, more than lie down.
bool readsSideways(const TextlineVotes& votes);

// The classifier input of one piece (RGB): 48 rows high with its shape kept,
// at most 192 columns, zero beyond its width; blue, green, red planes scaled
// to -1..1 as the model was trained.
std::vector<float> prepareTextlineInput(const cv::Mat& piece);

} // namespace doc::convert
