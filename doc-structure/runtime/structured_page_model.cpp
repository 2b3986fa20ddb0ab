/*
 * Turns one page's structure result and its image into the typed page model. buildDocPages first
 * makes a block per layout region, attaching table content or a cleaned seal crop, and then hands
 * the recognised text to those blocks in result order. Text that meets no suitable block gets a
 * block of its own, and a page left without blocks falls back to the full text. The helpers for
 * resolution and seal cleaning depend on nothing but their arguments.
 */
#include "doc-structure/runtime/structured_page_model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace DocEngine {

namespace {

constexpr double kInchesPerMetre = 39.3700787;
constexpr int kUnknownDpi = 144;

int roundHalfAway(double value)
{
    return static_cast<int>(std::round(value));
}

// Prefers the resolution stored in the image and guesses from the shape otherwise. 5669 dots per
// metre / 39.37 = 143.99, which rounds to 144.
int pageDpi(const QImage& image)
{
    if (image.dotsPerMeterX() >= 1) {
        return roundHalfAway(image.dotsPerMeterX() / kInchesPerMetre);
    }
    return estimateDpiFromPaperSize(image.size());
}

void attachTable(DocBlock& block, const QList<doc::ppstructure::TableBlock>& tables)
{
    for (const doc::ppstructure::TableBlock& table : tables) {
        // A table belongs to the block when the boxes overlap or their left edges lie less than 1
        // apart, even with no vertical overlap. The first match wins and is not used up, so two
        // blocks can receive the same table. With no match the block keeps an empty table.
        if (!table.bbox.intersects(block.bbox) && std::abs(table.bbox.left() - block.bbox.left()) >= 1.0) {
            continue;
        }
        block.table.rows = table.rows;
        block.table.cols = table.cols;
        // A capacity hint; the loops below follow the real row lengths, which may differ from
        // cols.
        block.table.cells.reserve(std::max(table.cols, 1) * table.cells.size());
        for (int r = 0; r < table.cells.size(); ++r) {
            for (int c = 0; c < table.cells[r].size(); ++c) {
                block.table.cells.append(DocCell{r, c, 1, 1, table.cells[r][c], table.bbox});
            }
        }
        block.tableHtml = table.html;
        return;
    }
}

// Seal blocks do take lines, so a seal can carry both a crop and its text.
bool takesLines(DocBlockType type)
{
    return type != DocBlockType::Table && type != DocBlockType::Image;
}

} // namespace

DocBlockType docBlockTypeForLabel(const QString& label)
{
    static const std::array<std::pair<const char*, DocBlockType>, 15> kLabels{{
        {"title", DocBlockType::Title},
        {"document_title", DocBlockType::Title},
        {"doc_title", DocBlockType::Title},
        {"section_header", DocBlockType::Title},
        {"paragraph_title", DocBlockType::Title},
        {"table", DocBlockType::Table},
        {"image", DocBlockType::Image},
        {"figure", DocBlockType::Image},
        {"chart", DocBlockType::Image},
        {"header_image", DocBlockType::Image},
        {"footer_image", DocBlockType::Image},
        {"list", DocBlockType::List},
        {"header", DocBlockType::Header},
        {"footer", DocBlockType::Footer},
        {"seal", DocBlockType::Seal},
    }};
    for (const auto& [name, type] : kLabels) {
        if (label == QLatin1String(name)) {
            return type;
        }
    }
    return DocBlockType::Text;
}

QList<DocPage> buildDocPages(const doc::ppstructure::StructuredDocumentResult& result, const QImage& image)
{
    DocPage page;
    page.image = image;
    page.dpi = pageDpi(image);

    for (const doc::ppstructure::PageLayoutRegion& region : result.layoutRegions) {
        DocBlock block;
        block.type = docBlockTypeForLabel(region.type);
        block.bbox = region.bbox;
        block.score = region.score;
        if (block.type == DocBlockType::Table) {
            attachTable(block, result.tables);
        } else if (block.type == DocBlockType::Seal && !image.isNull()) {
            // toAlignedRect rounds outwards, so a box from 10.4 to 20.2 covers pixels 10 to 20.
            // The intersection keeps the copy within the image, as QImage::copy would otherwise
            // fill the outside area with blank pixels.
            const QRect crop = region.bbox.toAlignedRect().intersected(image.rect());
            if (!crop.isEmpty()) {
                block.image = enhanceSealImage(image.copy(crop));
            }
        }
        page.blocks.append(block);
    }

    for (const doc::ppstructure::TextBlock& text : result.textBlocks) {
        const DocLine line{text.text, text.bbox, {}, text.confidence};
        // The first block in list order that overlaps wins, not the one with the largest overlap.
        // Blocks appended below for ownerless text are of type Text and join the search, so a
        // later line overlapping such a block is added to it.
        const auto owner = std::find_if(page.blocks.begin(), page.blocks.end(), [&](const DocBlock& block) {
            return takesLines(block.type) && block.bbox.intersects(text.bbox);
        });
        if (owner != page.blocks.end()) {
            owner->lines.append(line);
            owner->text = owner->text.isEmpty() ? text.text : owner->text + QLatin1Char('\n') + text.text;
            continue;
        }
        DocBlock block;
        block.bbox = text.bbox;
        block.text = text.text;
        block.score = text.confidence;
        block.lines.append(line);
        page.blocks.append(block);
    }

    // Reached when there were neither regions nor text blocks. The block spans the whole image and
    // keeps score 0.
    if (page.blocks.isEmpty() && !result.fullText.isEmpty()) {
        DocBlock block;
        block.bbox = QRectF(0, 0, image.width(), image.height());
        block.text = result.fullText;
        page.blocks.append(block);
    }
    return {page};
}

// Works in three passes: a grey histogram, the threshold that best separates dark from light, then
// a rewrite of each pixel by its grey value. Dark pixels keep their colour and the result is fully
// opaque.
QImage enhanceSealImage(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return image;
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const int width = out.width();
    const int height = out.height();

    std::array<qint64, 256> histogram{};
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            ++histogram[qGray(row[x])];
        }
    }

    const double total = static_cast<double>(width) * height;
    double sum = 0.0;
    for (int i = 0; i < 256; ++i) {
        sum += static_cast<double>(i) * histogram[i];
    }
    int threshold = 128;
    double best = 0.0;
    double weightBackground = 0.0;
    double sumBackground = 0.0;
    // Tries each grey level i as the split, with greys up to i on the dark side, and scores it by
    // the two pixel counts times the squared difference of their means. Both sides must hold
    // pixels, or a mean would divide by zero; hence the skip at 0 and the stop at total. A crop of
    // a single grey never gets a score and keeps threshold 128.
    for (int i = 0; i < 256; ++i) {
        weightBackground += histogram[i];
        if (weightBackground == 0.0) {
            continue;
        }
        if (weightBackground == total) {
            break;
        }
        sumBackground += static_cast<double>(i) * histogram[i];
        const double difference =
            sumBackground / weightBackground - (sum - sumBackground) / (total - weightBackground);
        const double between = weightBackground * (total - weightBackground) * difference * difference;
        if (between > best) {
            best = between;
            threshold = i;
        }
    }

    const int clamped = std::clamp(threshold, 60, 220);
    // The band narrows as the threshold rises. At 128, 127 * 0.28 = 35.56 gives 35, so low is 93
    // and high 163; at 220, 35 * 0.28 = 9.8 gives 9, so they are 211 and 229.
    const int band = std::clamp(static_cast<int>((255 - clamped) * 0.28), 8, 35);
    const int low = clamped - band;
    const int high = clamped + band;
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = row[x];
            const int grey = qGray(pixel);
            if (grey <= low) {
                row[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), 255);
            } else if (grey >= high) {
                row[x] = qRgba(255, 255, 255, 255);
            } else {
                // f runs from 0 at low to 1 at high, which avoids a hard edge. At the threshold it
                // is 0.5, and a channel of 100 becomes 177.
                const double f = static_cast<double>(grey - low) / (2.0 * band);
                const auto blend = [f](int c) { return std::clamp(static_cast<int>(c * (1.0 - f) + 255.0 * f), 0, 255); };
                row[x] = qRgba(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel)), 255);
            }
        }
    }
    return out;
}

int estimateDpiFromPaperSize(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0) {
        return kUnknownDpi;
    }
    struct Paper {
        double width;
        double height;
        double ratio;
    };
    static constexpr std::array<Paper, 3> kPapers{{{8.27, 11.69, 0.7074422583404619},
                                                   {8.5, 11.0, 0.7727272727272727},
                                                   {8.5, 14.0, 0.6071428571428571}}};
    // Picks the paper with the nearest width to height ratio, then averages the resolutions that
    // its two sides give. For 1654 x 2339 the ratio 0.7071 is nearest to 0.7074, and 1654 / 8.27 =
    // 200.0 and 2339 / 11.69 = 200.1 give 200.
    const double aspect = static_cast<double>(size.width()) / size.height();
    const Paper* winner = nullptr;
    double bestDistance = 1e9;
    for (const Paper& paper : kPapers) {
        const double distance = std::abs(aspect - paper.ratio);
        if (distance < bestDistance) {
            bestDistance = distance;
            winner = &paper;
        }
    }
    if (winner == nullptr) {
        return kUnknownDpi;
    }
    const double estimate = (size.width() / winner->width + size.height() / winner->height) * 0.5;
    return std::clamp(roundHalfAway(estimate), 96, 360);
}

} // namespace DocEngine
