/*
 * Checks that an output snapshot and its asset store become a Document whose pages point at image
 * files on disk. A plain page uses its stored file directly, while an annotated one gets a newly
 * composed file that lives as long as the adapter. The second test passes selections that do not
 * fit the snapshot and expects a null adapter, an exact message and unchanged reference counts.
 */
#include "doc-app/document/legacy_export_document_adapter.h"

#include "doc-app/tests/output_test_support.h"
#include "doc-domain/document/document.h"

using namespace output_test;
using doc::app::LegacyExportDocumentAdapter;

namespace {

class LegacyAdapter : public OutputFixture {};

} // namespace

TEST_F(LegacyAdapter, PagesPointAtStoredFilesAndCarryTheirResults)
{
    PageRecord& plain = addPage(filled(64, 32, Qt::white), 200, QStringLiteral("/scans/a.png"), 0);
    plain.analysis.text = QStringLiteral("甲");
    // This origin comes back as 0 from the finished page, while the text beside it is kept.
    plain.analysis.textOrigin = 7;
    plain.analysisRevision = plain.imageRevision;
    PageRecord& annotated = addPage(filled(64, 32, Qt::white), 300, QStringLiteral("capture-session:abc/1"), 0);
    annotated.annotations.canvasSize = QSizeF(64, 32);
    annotated.annotations.objects = {rectangleAnnotation(QPointF(2, 2), QPointF(30, 20))};
    // The capture-session prefix is matched by case: the lower-case source above ends up empty,
    // this one is passed through unchanged.
    addPage(filled(64, 32, Qt::white), 300, QStringLiteral("Capture-Session:kept"), 0);

    // Works on a copy, so the flag below can be set without touching the snapshot the fixture
    // returned.
    auto output = std::make_shared<OutputDocumentSnapshot>(*snapshot());
    output->pages[0].analysis.stale = true; // a hand-made snapshot; builds never carry one

    QString error;
    std::shared_ptr<LegacyExportDocumentAdapter> adapter
        = LegacyExportDocumentAdapter::create(*output, store, {}, {}, &error);
    ASSERT_TRUE(adapter) << error.toStdString();
    Document* document = adapter->document();
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->currentIndex(), 0);
    EXPECT_FALSE(document->isModified());

    const Page* first = document->pageAt(0);
    EXPECT_EQ(first->uuid(), output->pages[0].id.uuid);
    EXPECT_EQ(first->cachePath(), store->filePath(output->pages[0].imageAsset));
    EXPECT_EQ(first->recognizedText(), QStringLiteral("甲"));
    EXPECT_EQ(first->textOrigin(), 0);
    EXPECT_TRUE(first->resultsStale());
    EXPECT_EQ(first->dpi(), 200);
    EXPECT_EQ(first->sourcePath(), QStringLiteral("/scans/a.png"));

    const Page* second = document->pageAt(1);
    EXPECT_TRUE(second->sourcePath().isEmpty());
    EXPECT_NE(second->cachePath(), store->filePath(output->pages[1].imageAsset));
    const QImage composed(second->cachePath());
    // The canvas matches the image size, so annotation coordinates are pixels. The rectangle runs
    // from (2, 2) to (30, 20), which puts (2, 10) on its left edge. The OR forces alpha to 255 so
    // that only the colour is compared.
    EXPECT_EQ(composed.pixel(2, 10) | 0xFF000000U, qRgb(255, 0, 0));
    EXPECT_EQ(document->pageAt(2)->sourcePath(), QStringLiteral("Capture-Session:kept"));

    // The composition was stored for the adapter alone and goes with it.
    const QString stagedFile = second->cachePath();
    ASSERT_TRUE(QFileInfo::exists(stagedFile));
    // Both paths are copied out before the reset, since the page pointers must not be used once
    // the adapter is gone.
    const QString plainFile = first->cachePath();
    adapter.reset();
    EXPECT_FALSE(QFileInfo::exists(stagedFile));
    EXPECT_TRUE(QFileInfo::exists(plainFile));
    // The one reference left is not the adapter's, so its own hold on the asset was released.
    EXPECT_EQ(store->referenceCount(output->pages[0].imageAsset), 1);
}

TEST_F(LegacyAdapter, RefusesSelectionsThatNoLongerMatch)
{
    const PageId a = addPage(filled(16, 16, Qt::white)).id;
    const PageId b = addPage(filled(16, 16, Qt::black)).id;
    const auto output = snapshot();
    struct Case {
        QList<PageId> ids;
        QList<quint64> revisions;
        QString error;
    };
    // An empty revision list skips the version check, which lets the first and third cases reach
    // their own errors. In the last case the count matches and the page exists, so only revision 1
    // can be refused.
    const QList<Case> cases = {
        {{a, a}, {}, QStringLiteral("导出选页包含空或重复 PageId")},
        {{a, b}, {1}, QStringLiteral("导出选页的版本与 PageId 数量不一致")},
        {{PageId::create()}, {}, QStringLiteral("导出选页中的页面已不存在")},
        {{b}, {1}, QStringLiteral("导出选页中的页面像素版本已更新")},
    };
    for (const Case& c : cases) {
        // Declared per case, so a message from an earlier refusal cannot satisfy this one.
        QString error;
        EXPECT_FALSE(LegacyExportDocumentAdapter::create(*output, store, c.ids, c.revisions, &error));
        EXPECT_EQ(error, c.error);
    }
    QString error;
    EXPECT_FALSE(LegacyExportDocumentAdapter::create(*output, nullptr, {}, {}, &error));
    EXPECT_EQ(error, QStringLiteral("输出快照的来源、页面或资产仓库为空"));
    // Nothing leased or staged is left behind by the refusals.
    EXPECT_EQ(store->referenceCount(output->pages[0].imageAsset), 1);
}
