#pragma once

#include "doc-convert-core/core/positioned_text.h"
#include "doc-structure/export/dualpdfexporter.h"

#include <QString>

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

namespace doc::app {

// The pages of one output that carry text of their own (born-digital PDF
// pages): noted as they are fetched, read by the recognition workers, which
// leave these pages unrecognised, and by the writer, which copies them.
class OwnTextPages {
public:
    void note(std::size_t index, const QString& sourcePath, int sourcePage,
              std::vector<doc::convert::PositionedTextLine> lines);
    // Page `index` with its own lines when it has text of its own.
    bool ownPage(std::size_t index, const doc::convert::PageImage& image, doc::convert::PositionedTextPage* out) const;
    // The source page a dual-layer PDF copies for page `index`, or none;
    // earlier pages are forgotten.
    DocEngine::CopiedPdfPage take(std::size_t index);

private:
    struct Own {
        QString path;
        int page = -1;
        std::vector<doc::convert::PositionedTextLine> lines;
    };
    mutable std::mutex mutex_;
    std::map<std::size_t, Own> pages_;
};

} // namespace doc::app
