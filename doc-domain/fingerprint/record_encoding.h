#pragma once

#include "doc-domain/fingerprint/fingerprint_encoder.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/workspace_page_analysis.h"

#include <QFont>
#include <QList>
#include <QPainterPath>

namespace doc::domain {

// The record encodings shared by workspace pages and output pages, which
// carry the fingerprinted fields under the same names.

void encodeAnnotation(FingerprintEncoder& out, const AnnotationObject& annotation);
void encodePageAnalysis(FingerprintEncoder& out, const WorkspacePageAnalysis& analysis);

template <typename PageLike>
QByteArray pageRecordDigest(const PageLike& page, QByteArray* recording = nullptr)
{
    FingerprintEncoder out(recording);
    out.str(QStringLiteral("quillo-page-persistent-v1"));
    out.uuid(page.id.uuid);
    out.path(page.source.path);
    out.i64(page.source.pageIndex);
    out.asset(page.imageAsset);
    out.i64(page.pixelSize.width());
    out.i64(page.pixelSize.height());
    out.i64(page.dpi);
    out.sizeF(page.physicalSize);
    out.str(page.colorMode.trimmed().toUpper());
    out.sizeF(page.annotations.canvasSize);
    out.u64(static_cast<quint64>(page.annotations.objects.size()));
    for (const AnnotationObject& annotation : page.annotations.objects) {
        encodeAnnotation(out, annotation);
    }
    return out.result();
}

// Page digests are always recomputed from the page fields, never taken from
// a fingerprint stored on the page.
template <typename PageLike>
QByteArray workspaceRecordDigest(int sourceKind, const QString& sourcePath, const QList<PageLike>& pages,
                                 QByteArray* recording = nullptr)
{
    FingerprintEncoder out(recording);
    out.str(QStringLiteral("quillo-workspace-persistent-v1"));
    out.i64(sourceKind);
    out.path(sourcePath);
    out.u64(static_cast<quint64>(pages.size()));
    for (const PageLike& page : pages) {
        out.bytes(pageRecordDigest(page));
    }
    return out.result();
}

} // namespace doc::domain
