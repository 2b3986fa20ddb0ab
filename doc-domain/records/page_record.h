#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/page_source.h"
#include "doc-domain/records/workspace_page_analysis.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace doc::domain {

enum class PageMaterializationState : int {
    Cold = 0,
    Materializing = 1,
    Materialized = 2,
    Failed = 3,
};

// One page of an edit workspace.
struct PageRecord {
    PageId id;
    PageSource source;
    ImageAssetRef imageAsset;
    quint64 imageRevision = 0;
    QSize pixelSize;
    int dpi = 300;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    QString colorMode = QStringLiteral("RGB");
    AnnotationLayer annotations;
    WorkspacePageAnalysis analysis;
    quint64 analysisRevision = 0;
    int materializationState = static_cast<int>(PageMaterializationState::Cold);
    QByteArray fingerprint;

    // Results count only while they were made from the pixels the page
    // shows now; anything else must not be merged with new results.
    bool hasCurrentRecognition() const;
};

} // namespace doc::domain
