/*
 * Keeps pages with their own text in a map ordered by output index, behind one mutex because
 * fetching, recognition and writing touch it from different threads.
 */
#include "doc-app/document/own_text_pages.h"

namespace doc::app {

void OwnTextPages::note(std::size_t index, const QString& sourcePath, int sourcePage,
                        std::vector<doc::convert::PositionedTextLine> lines)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    pages_[index] = {sourcePath, sourcePage, std::move(lines)};
}

bool OwnTextPages::ownPage(std::size_t index, const doc::convert::PageImage& image,
                           doc::convert::PositionedTextPage* out) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pages_.find(index);
    if (found == pages_.end() || out == nullptr) {
        return false;
    }
    out->pageIndex = image.pageIndex;
    out->image = image;
    // Copied, not moved, since the entry must stay for `take`.
    out->lines = found->second.lines;
    return true;
}

DocEngine::CopiedPdfPage OwnTextPages::take(std::size_t index)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Points past `index`: with pages 2, 5 and 7, `take(5)` returns 5 and erases 2 and 5.
    // `take(6)` returns an empty result and erases the same two.
    const auto after = pages_.upper_bound(index);
    DocEngine::CopiedPdfPage copied;
    if (after != pages_.begin() && std::prev(after)->first == index) {
        copied = {std::prev(after)->second.path, std::prev(after)->second.page};
    }
    pages_.erase(pages_.begin(), after);
    return copied;
}

} // namespace doc::app
