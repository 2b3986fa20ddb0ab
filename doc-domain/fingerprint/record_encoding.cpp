/*
 * Writes annotations and page analysis results field by field into an encoder supplied by the
 * caller. Lists are preceded by their count, so elements cannot run into the fields after them,
 * and fields are written whether or not the annotation's kind uses them. The sequence of calls is
 * therefore the format, and adding, dropping or moving one changes the digests. pageRecordDigest
 * uses the annotation encoding but not the analysis encoding, so recognised text does not affect a
 * page digest.
 */
#include "doc-domain/fingerprint/record_encoding.h"

namespace doc::domain {

namespace {

void encodePainterPath(FingerprintEncoder& out, const QPainterPath& path)
{
    // The same elements can cover different areas under the odd-even and winding rules.
    out.i64(static_cast<qint32>(path.fillRule()));
    const int count = path.elementCount();
    out.i64(count);
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // A cubic curve is one CurveTo element followed by two CurveToData elements; without the
        // type, its points would look like the ends of three lines.
        out.i64(static_cast<qint32>(element.type));
        out.f64(element.x);
        out.f64(element.y);
    }
}

void encodeFont(FingerprintEncoder& out, const QFont& font)
{
    // Family order is the fallback order, so the same names in another order hash differently.
    const QStringList families = font.families();
    out.u64(static_cast<quint64>(families.size()));
    for (const QString& family : families) {
        out.str(family);
    }
    out.str(font.styleName());
    // Qt reports -1 for the size that was not set, so writing both keeps 12 points apart from 12
    // pixels.
    out.f64(font.pointSizeF());
    out.i64(font.pixelSize());
    out.i64(static_cast<qint32>(font.weight()));
    out.i64(static_cast<qint32>(font.style()));
    out.boolean(font.underline());
    out.boolean(font.overline());
    out.boolean(font.strikeOut());
    out.boolean(font.kerning());
    out.i64(static_cast<qint32>(font.capitalization()));
    // The type tells whether the spacing below is a percentage or an absolute distance.
    out.i64(static_cast<qint32>(font.letterSpacingType()));
    out.f64(font.letterSpacing());
    out.f64(font.wordSpacing());
    out.i64(font.stretch());
    out.boolean(font.fixedPitch());
    out.i64(static_cast<qint32>(font.styleHint()));
    out.i64(static_cast<qint32>(font.styleStrategy()));
    out.i64(static_cast<qint32>(font.hintingPreference()));
}

} // namespace

void encodeAnnotation(FingerprintEncoder& out, const AnnotationObject& annotation)
{
    // The id takes part, so two annotations that look the same still encode differently.
    out.uuid(annotation.id.uuid);
    out.i64(annotation.kind);
    out.color(annotation.strokeColor);
    out.f64(annotation.strokeWidth);
    out.i64(annotation.penStyle);
    out.i64(annotation.capStyle);
    out.i64(annotation.joinStyle);
    encodePainterPath(out, annotation.path);
    out.point(annotation.startPoint);
    out.point(annotation.endPoint);
    out.asset(annotation.imageAsset);
    out.rect(annotation.rect);
    out.str(annotation.text);
    encodeFont(out, annotation.font);
    out.color(annotation.textColor);
    out.boolean(annotation.fillEnabled);
    out.color(annotation.fillColor);
    out.i64(annotation.rasterEffect);
    out.i64(annotation.rasterStrength);
}

void encodePageAnalysis(FingerprintEncoder& out, const WorkspacePageAnalysis& analysis)
{
    out.str(analysis.text);
    out.u64(static_cast<quint64>(analysis.textLines.size()));
    for (const TextLine& line : analysis.textLines) {
        out.str(line.text);
        out.rect(line.box);
        out.u64(static_cast<quint64>(line.polygon.size()));
        for (const QPointF& point : line.polygon) {
            out.point(point);
        }
        // Widening a float to double is exact, so different confidences stay different.
        out.f32as64(line.confidence);
    }
    out.str(analysis.barcodeText);
    out.boolean(analysis.hasTextLayer);
    out.i64(analysis.textOrigin);
    out.str(analysis.textEngine);
    out.boolean(analysis.stale);
    out.str(analysis.structureSource);
    out.str(analysis.fullText);
    out.str(analysis.markdown);
    out.u64(static_cast<quint64>(analysis.textBlocks.size()));
    for (const QString& block : analysis.textBlocks) {
        out.str(block);
    }
    out.u64(static_cast<quint64>(analysis.tables.size()));
    for (const PageTable& table : analysis.tables) {
        out.i64(table.rows);
        out.i64(table.columns);
        out.str(table.html);
        out.u64(static_cast<quint64>(table.cells.size()));
        for (const PageTableCell& cell : table.cells) {
            out.i64(cell.row);
            out.i64(cell.column);
            out.i64(cell.rowSpan);
            out.i64(cell.columnSpan);
            out.str(cell.text);
        }
    }
    // These flags are separate from the counts above: an empty list with the flag set encodes
    // differently from an empty list without it.
    out.boolean(analysis.hasTextBlocks);
    out.boolean(analysis.hasTables);
}

} // namespace doc::domain
