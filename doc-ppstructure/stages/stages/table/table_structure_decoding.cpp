/*
 * Decodes a table image into rows of cell texts and an HTML string. recognizeTable fits the image
 * onto a square canvas, runs the model, turns its scores into structure tokens and its boxes into
 * image pixels, and then has the OCR provider read the same image. matchLinesToCells links each
 * text line to one cell, and three passes over the tokens produce the size, the cell grid and the
 * markup. The passes share a running cell number, so boxes, matches and closing tokens have to be
 * counted in the same order.
 */
#include "doc-ppstructure/stages/stages/table/table_structure_decoding.h"

#include "doc-ppstructure/stages/formatting_tags.h"
#include "doc-ppstructure/stages/image_utils.h"
#include "doc-ppstructure/stages/stages/ocr/ocr_stage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::ppstructure {

namespace {

constexpr int kCanvasSide = 488;
// Makes overlap outweigh distance: a difference of 0.1 in overlap ratio counts as much as 100
// pixels.
constexpr float kMatchKeyWeight = 1000.0f;
// Marks a real cell without text in the grid, as opposed to the empty string that fills columns
// covered by a span.
const QString kEmptyCell = QStringLiteral(" ");

// A prefix test, so it accepts the complete "<td>" as well as the open "<td" that attributes
// follow.
bool opensCell(const QString& token)
{
    return token.startsWith(QLatin1String("<td"));
}

// Column span of the cell opened at position p: the last colspan attribute
// before the cell's ">" or "</td>".
int columnSpan(const QStringList& tokens, qsizetype p)
{
    int span = 1;
    for (qsizetype i = p + 1; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        if (token == QLatin1String(">") || token == QLatin1String("</td>")) {
            break;
        }
        if (token.startsWith(QLatin1String("colspan")) && token.contains(QLatin1Char('='))) {
            // For colspan="3" the part after the equals sign loses its quotes and gives 3; text
            // that is not a number counts as 1.
            QString value = token.mid(token.indexOf(QLatin1Char('=')) + 1);
            value.remove(QLatin1Char('"'));
            bool ok = false;
            const int parsed = value.toInt(&ok, 10);
            span = ok ? parsed : 1;
        }
    }
    return span;
}

// The matched line texts of a cell, trimmed, empty ones left out, a blank
// after every piece but the last when there are several.
QStringList cellPieces(const QList<int>& lines, const QStringList& texts)
{
    QStringList pieces;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int index = lines[i];
        // An index outside the list gives an empty text, which is then left out like a blank line.
        QString text = index >= 0 && index < texts.size() ? texts[index].trimmed() : QString();
        if (text.isEmpty()) {
            continue;
        }
        if (lines.size() >= 2 && i + 1 < lines.size()) {
            text += QLatin1Char(' ');
        }
        pieces.append(text);
    }
    return pieces;
}

// Recognised text is escaped for HTML; only the recogniser's own
// formatting tags are let through as markup.
QString htmlPiece(const QString& text)
{
    // Escaping comes first, and then just the escaped form of each known tag is turned back. In
    // "<b>1 < 2" the tag is restored while the single "<" stays escaped.
    QString html = text.toHtmlEscaped();
    for (const QString& tag : recogniserFormattingTags()) {
        html.replace(tag.toHtmlEscaped(), tag);
    }
    return html;
}

// Centres the shrunken image on a black square and reports the margins, which the caller needs to
// map boxes back. An image of 976 by 488 with ratio 0.5 becomes 488 by 244, with padX 0 and padY
// 122.
std::vector<float> canvasTensorData(const QImage& rgb, float ratio, int* padX, int* padY)
{
    // At least one pixel: an image of 2000 by 1 has ratio 0.244, and its height would otherwise
    // truncate to 0.
    const int width = std::max(1, static_cast<int>(ratio * rgb.width()));
    const int height = std::max(1, static_cast<int>(ratio * rgb.height()));
    const QImage scaled = rgb.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    *padX = (kCanvasSide - width) / 2;
    *padY = (kCanvasSide - height) / 2;
    QImage canvas(kCanvasSide, kCanvasSide, QImage::Format_RGB888);
    canvas.fill(Qt::black);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.drawImage(*padX, *padY, scaled);
    }
    return imageToTensorData(canvas, NormalizeOptions{}, true);
}

} // namespace

// Each line goes to exactly one cell, the one with the lowest key, even if it overlaps none. The
// result maps a cell index to line indices in their original order; cells without lines have no
// entry, and without cells the map is empty.
QHash<int, QList<int>> matchLinesToCells(const QList<QRectF>& lineBoxes, const QList<QRectF>& cellBoxes)
{
    QHash<int, QList<int>> match;
    if (cellBoxes.isEmpty()) {
        return match;
    }
    for (qsizetype a = 0; a < lineBoxes.size(); ++a) {
        const QRectF& line = lineBoxes[a];
        const float lineArea = static_cast<float>(line.width() * line.height());
        int bestCell = 0;
        float bestKey = std::numeric_limits<float>::infinity();
        for (qsizetype c = 0; c < cellBoxes.size(); ++c) {
            const QRectF& cell = cellBoxes[c];
            const QRectF common = line.intersected(cell);
            float iou = 0.0f;
            if (common.width() > 0.0 && common.height() > 0.0) {
                const float inter = static_cast<float>(common.width() * common.height());
                const float unionArea = lineArea + static_cast<float>(cell.width() * cell.height()) - inter;
                // Guards the division when both boxes have no area.
                iou = unionArea > 0.0f ? inter / unionArea : 0.0f;
            }
            const float d1 = static_cast<float>(std::abs(line.left() - cell.left()) + std::abs(line.top() - cell.top()));
            const float d2 =
                static_cast<float>(std::abs(line.right() - cell.right()) + std::abs(line.bottom() - cell.bottom()));
            // Lower is better. A line from (10, 10) to (50, 30) inside a cell from (0, 0) to (100,
            // 40) has overlap 0.2, d1 = 20 and d2 = 60, so 800 + 80 + 20 = 900. The neighbour from
            // (100, 0) to (200, 40) gets 1000 + 260 + 100 = 1360 and loses.
            const float key = (1.0f - iou) * kMatchKeyWeight + (d1 + d2) + std::min(d1, d2);
            // The first cell is taken whatever its key; after that only a smaller key replaces it,
            // so ties stay with the earlier cell.
            if (c == 0 || key < bestKey) {
                bestCell = static_cast<int>(c);
                bestKey = key;
            }
        }
        match[bestCell].append(static_cast<int>(a));
    }
    return match;
}

// Has no error value: the early returns hand back a block with nothing but its box filled in. The
// model has to be loaded by the caller, since only run() is called here.
TableBlock recognizeTable(const TableStageState& state, const QImage& image, const QRectF& bbox)
{
    TableBlock block;
    block.bbox = bbox;
    if (state.engine == nullptr) {
        return block;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int imageWidth = rgb.width();
    const int imageHeight = rgb.height();
    if (imageWidth <= 0 || imageHeight <= 0) {
        return block;
    }
    // Capped at 1, so small images are padded and never enlarged.
    const float ratio = std::min({1.0f, static_cast<float>(kCanvasSide) / imageWidth,
                                  static_cast<float>(kCanvasSide) / imageHeight});
    int padX = 0;
    int padY = 0;
    Tensor input;
    input.shape = {1, 3, kCanvasSide, kCanvasSide};
    input.dataType = Float32;
    input.floatData = canvasTensorData(rgb, ratio, &padX, &padY);
    const std::vector<Tensor> outputs = state.engine->run({input});
    // The first output holds scores by step and class, the second the cell boxes; both need three
    // dimensions.
    if (outputs.size() < 2 || outputs[0].shape.size() < 3 || outputs[1].shape.size() < 3 ||
        outputs[0].floatData.empty() || outputs[1].floatData.empty()) {
        return block;
    }
    const Tensor& scores = outputs[0];
    const Tensor& boxes = outputs[1];
    const int steps = static_cast<int>(scores.shape[1]);
    const int classes = static_cast<int>(scores.shape[2]);
    const int boxCount = static_cast<int>(boxes.shape[1]);
    // Reads stay inside what the model actually returned.
    if (steps < 0 || classes < 0 ||
        static_cast<uint64_t>(steps) * static_cast<uint64_t>(classes) > scores.floatData.size()) {
        return block;
    }

    QStringList tokens;
    QList<QRectF> cellBoxes;
    int tdCount = 0;
    // Takes the best class of each step, the lower one on a tie. Fewer than two classes decode to
    // nothing, as 0 and 1 are reserved for the start and end markers.
    for (int s = 0; s < steps && classes >= 2; ++s) {
        const float* step = scores.floatData.data() + static_cast<std::size_t>(s) * classes;
        int k = 0;
        for (int c = 1; c < classes; ++c) {
            if (step[c] > step[k]) {
                k = c;
            }
        }
        if (k == 0) {
            continue;
        }
        if (k == 1) {
            break;
        }
        // A class beyond the dictionary has no token, so the step is skipped while decoding goes
        // on.
        if (k >= state.dictionary.size()) {
            continue;
        }
        const QString& token = state.dictionary[k];
        tokens.append(token);
        // Boxes are read by cell number, not by step: the third opened cell takes the third group
        // of four values. Once the boxes run out, further cells keep their token but get no box.
        const std::size_t boxOffset = static_cast<std::size_t>(tdCount) * 4;
        if (opensCell(token) && tdCount < boxCount && boxOffset + 4 <= boxes.floatData.size()) {
            const float* b = boxes.floatData.data() + boxOffset;
            // Undoes margin and scaling. With ratio 0.5, padX 0 and padY 122, corners (100, 172)
            // and (200, 222) give x 200, y 100, width 200 and height 100; the margin cancels out
            // in the sizes.
            cellBoxes.append(QRectF((b[0] - padX) / ratio, (b[1] - padY) / ratio, (b[2] - b[0]) / ratio,
                                    (b[3] - b[1]) / ratio));
            ++tdCount;
        }
    }

    QStringList texts;
    QList<QRectF> lineBoxes;
    // The provider reads the unscaled image, so its line boxes are in the same pixels as the cell
    // boxes above.
    if (state.provider != nullptr && state.provider->isReady()) {
        float minTop = std::numeric_limits<float>::max();
        for (const QRectF& cell : cellBoxes) {
            minTop = std::min(minTop, static_cast<float>(cell.y()));
        }
        for (const OcrTextLine& line : state.provider->recognize(image)) {
            // Lines above the first row are captions or titles, not cells.
            if (!cellBoxes.isEmpty() && minTop > line.box.y() + line.box.height()) {
                continue;
            }
            // Both lists grow together; a line index from the matching is valid for either.
            texts.append(line.text);
            lineBoxes.append(line.box);
        }
    }

    // Counts rows by "<tr>" and takes the widest row as the column count: a cell spanning two
    // columns plus a single one makes 3. A row in which no cell closes counts here but adds no
    // entry to the grid.
    int rows = 0;
    int cols = 0;
    int cursor = 0;
    for (qsizetype p = 0; p < tokens.size(); ++p) {
        if (tokens[p] == QLatin1String("<tr>")) {
            ++rows;
            cursor = 0;
        } else if (opensCell(tokens[p])) {
            cursor += columnSpan(tokens, p);
            cols = std::max(cols, cursor);
        }
    }

    const QHash<int, QList<int>> match =
        !lineBoxes.isEmpty() && !cellBoxes.isEmpty() ? matchLinesToCells(lineBoxes, cellBoxes) : QHash<int, QList<int>>();

    QStringList row;
    cursor = 0;
    // Advances on closing tokens, whereas boxes were numbered on opening ones; the two agree as
    // long as each cell closes before the next opens.
    int cellIndex = 0;
    for (qsizetype p = 0; p < tokens.size(); ++p) {
        const QString& token = tokens[p];
        if (token == QLatin1String("<tr>")) {
            // A row is stored when the next one begins, so the last one needs the extra step after
            // the loop.
            if (!row.isEmpty()) {
                block.cells.append(row);
                row.clear();
            }
            cursor = 0;
        } else if (opensCell(token)) {
            cursor += columnSpan(tokens, p);
        } else if (token == QLatin1String("</td>")) {
            QString text;
            for (const QString& piece : cellPieces(match.value(cellIndex), texts)) {
                if (!text.isEmpty()) {
                    text += QLatin1Char(' ');
                }
                text += stripRichTextTags(piece);
            }
            // A "</td>" before any cell opened in its row (or after a zero
            // span) has no column yet: it takes the first one rather than
            // indexing an empty row.
            while (row.size() < std::max(cursor, 1)) {
                row.append(QString());
            }
            // The text lands in the last column its cell covers: a first cell spanning two columns
            // gives an empty string followed by the text.
            row.last() = text.isEmpty() ? kEmptyCell : text;
            ++cellIndex;
        }
    }
    if (!row.isEmpty()) {
        block.cells.append(row);
    }

    QString html;
    // Set between an opening "<td" and its ">", where attributes need a blank in front because the
    // dictionary tokens are trimmed. The tokens "<td", colspan="2" and ">" join to <td
    // colspan="2">.
    bool inTag = false;
    cellIndex = 0;
    for (const QString& token : tokens) {
        if (opensCell(token)) {
            if (inTag && !html.endsWith(QLatin1Char(' '))) {
                html += QLatin1Char(' ');
            }
            html += token;
            inTag = true;
        } else if (token == QLatin1String("</td>")) {
            // Text is inserted just before the closing token. Formatting tags survive here as
            // markup, while the grid above has them stripped.
            for (const QString& piece : cellPieces(match.value(cellIndex), texts)) {
                html += htmlPiece(piece);
            }
            html += token;
            ++cellIndex;
            inTag = false;
        } else if (token == QLatin1String(">")) {
            html += token;
            inTag = false;
        } else {
            if (inTag && !html.endsWith(QLatin1Char(' '))) {
                html += QLatin1Char(' ');
            }
            html += token;
        }
    }

    block.rows = rows;
    block.cols = cols;
    // The outer table element is added here, around whatever the decoded tokens produced.
    block.html = QStringLiteral("<table>") + html + QStringLiteral("</table>");
    return block;
}

} // namespace doc::ppstructure
