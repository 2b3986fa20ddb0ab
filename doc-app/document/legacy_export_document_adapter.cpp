/*
 * Builds a page-list document from selected output pages and fills it with their geometry, source
 * and recognition results. Creation validates the selection, leases its assets, then resolves or
 * composes one image file per page before adding that page. The adapter owns what it gathers on
 * the way, so giving up halfway only means dropping it: the destructor returns the compositions
 * stored so far. The document's pages refer to files by path, so they must not be used after the
 * adapter is gone.
 */
#include "doc-app/document/legacy_export_document_adapter.h"

#include "doc-app/document/export_page_selection.h"
#include "doc-app/output/output_page_composition.h"
#include "doc-domain/document/document.h"
#include "doc-domain/records/error_text.h"
#include "doc-domain/records/value_rules.h"
#include "doc-fileio/export/export_raster_writer_backend.h"

#include <QCoreApplication>

namespace doc::app {

using doc::domain::OutputPage;
using doc::domain::PageId;
using doc::domain::WorkspacePageAnalysis;

namespace {

using doc::domain::fail;

// Copies the recognition results onto a page whose image is already set. The order matters only
// for the stale mark at the end.
void copyAnalysis(Page& page, const WorkspacePageAnalysis& analysis)
{
    page.setRecognizedText(analysis.text);
    page.setTextLines(analysis.textLines);
    page.setBarcodeText(analysis.barcodeText);
    page.setHasTextLayer(analysis.hasTextLayer);
    // Origins outside 1 to 3 fall back to 0, so a stored 7 or -1 never reaches the page.
    page.setTextOrigin(analysis.textOrigin >= 1 && analysis.textOrigin <= 3 ? analysis.textOrigin : 0);
    page.setTextEngine(analysis.textEngine);
    page.setFullText(analysis.fullText);
    page.setMarkdown(analysis.markdown);
    page.setTextBlocks(analysis.textBlocks);
    page.setTables(analysis.tables);
    page.setHasTextBlocks(analysis.hasTextBlocks);
    page.setHasTables(analysis.hasTables);
    page.setStructureSource(analysis.structureSource);
    // After every setter above, several of which clear the flag.
    if (analysis.stale) {
        page.markResultsStale();
    }
}

} // namespace

LegacyExportDocumentAdapter::LegacyExportDocumentAdapter(std::shared_ptr<doc::fileio::ImageAssetStore> store)
    : document_(std::make_unique<Document>())
    , store_(std::move(store))
{
}

// Also runs for a half-built adapter when `create` fails, so each step has to cope with members
// that were not filled yet.
LegacyExportDocumentAdapter::~LegacyExportDocumentAdapter()
{
    // Decoded images are dropped while the files behind them are still held.
    if (document_) {
        for (int i = 0; i < document_->pageCount(); ++i) {
            document_->page(i)->releaseCachedImage();
        }
    }
    if (store_) {
        // Each stored composition came with a reference that belongs to the adapter, and it is
        // given back here, last one first. Errors are ignored, since a destructor has nobody to
        // report them to.
        for (qsizetype i = stagedAssets_.size() - 1; i >= 0; --i) {
            store_->release(stagedAssets_.at(i), nullptr);
        }
    }
    // Implicit destruction would take the same order: lease, store, document. Spelled out, it does
    // not depend on how the members are declared.
    assetLease_.reset();
    store_.reset();
    document_.reset();
}

std::shared_ptr<LegacyExportDocumentAdapter> LegacyExportDocumentAdapter::create(
    const doc::domain::OutputDocumentSnapshot& snapshot, std::shared_ptr<doc::fileio::ImageAssetStore> store,
    const QList<PageId>& pageIds, const QList<quint64>& pageRevisions, QString* error)
{
    // Cleared up front, so after a successful call the caller does not find a message left from an
    // earlier one.
    if (error) {
        error->clear();
    }
    ExportPageSelection selection;
    if (!selectExportPages(snapshot, store.get(), pageIds, pageRevisions,
                           QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                       "导出选页包含空或重复 PageId"),
                           QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                       "导出选页中的页面已不存在"),
                           &selection, error)) {
        return nullptr;
    }
    // The constructor is private, which rules out `std::make_shared`. From here on each early
    // return destroys the adapter, and with it whatever was staged.
    std::shared_ptr<LegacyExportDocumentAdapter> adapter(new LegacyExportDocumentAdapter(store));
    adapter->document_->setFilePath(snapshot.sourcePath);
    adapter->document_->setSourceType(snapshot.sourceKind);
    // Taken before any file path is asked for, so the assets are held while pages are built from
    // them. It covers only what the snapshot refers to; compositions made below are tracked in
    // `stagedAssets_`.
    adapter->assetLease_ = leaseExportAssets(store, selection.assets, error);
    if (!adapter->assetLease_) {
        return nullptr;
    }

    const QList<const OutputPage*>& kept = selection.pages;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const OutputPage& output = *kept.at(i);
        const int number = static_cast<int>(i + 1);
        QString fileError;
        QString imageFile;
        // Without annotations the stored image is already the finished page, so its file is used
        // directly and nothing is encoded again.
        if (output.annotations.isEmpty()) {
            imageFile = store->filePath(output.imageAsset, &fileError);
            if (imageFile.isEmpty()) {
                fail(error, fileError.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                              "无法解析导出适配文档第 %1 页")
                                      .arg(number)
                                : fileError);
                return nullptr;
            }
        } else {
            QString composeError;
            const QImage composed = composeOutputPage(output, *store, &composeError);
            // A composition of another size would no longer fit the snapshot's pixel size, from
            // which the page size in points is worked out below.
            if (composed.isNull() || composed.size() != output.pixelSize) {
                fail(error, composeError.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                              "无法构造导出适配文档第 %1 页")
                                      .arg(number)
                                : composeError);
                return nullptr;
            }
            doc::fileio::ImageAssetMetadata metadata;
            metadata.dpi = output.dpi;
            metadata.encodeJpeg = 0;
            metadata.jpegQuality = 100;
            const doc::fileio::ImageAssetPutResult put = store->put(composed, metadata);
            if (!put.isOk()) {
                // A reference that came back beside an error is still ours.
                if (doc::domain::isNonBlank(put.ref.hash)) {
                    store->release(put.ref, nullptr);
                }
                fail(error, put.error.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                              "无法暂存导出适配文档第 %1 页")
                                      .arg(number)
                                : put.error);
                return nullptr;
            }
            // Recorded before anything else can fail, so a later error, even on another page,
            // still releases this reference.
            adapter->stagedAssets_.append(put.ref);
            imageFile = store->filePath(put.ref, &fileError);
            if (imageFile.isEmpty()) {
                fail(error, fileError);
                return nullptr;
            }
        }

        Page page(output.id.uuid, imageFile);
        // Compares the size the page reports for its file with the snapshot. An asset that is
        // unreadable or has other dimensions stops the export here instead of giving a distorted
        // page.
        if (page.imageSize() != output.pixelSize) {
            fail(error, QCoreApplication::translate("Quillo::doc-app/document/legacy_export_document_adapter",
                                                    "导出适配文档第 %1 页的资产尺寸与快照不一致")
                            .arg(number));
            return nullptr;
        }
        // Such a source is a marker and not a file path, so the page gets an empty path; the
        // source page index is kept either way.
        const bool captureSession = output.source.path.startsWith(QStringLiteral("capture-session:"));
        page.setSourcePath(captureSession ? QString() : output.source.path);
        page.setSourcePageIndex(output.source.pageIndex);
        page.setDpi(output.dpi);
        page.setPageSizePoints(doc::fileio::outputPagePoints(output.pixelSize, output.dpi, output.physicalSize));
        page.setColorMode(output.colorMode);
        copyAnalysis(page, output.analysis);
        page.markClean();
        adapter->document_->addPageSilent(page);
    }
    // Index 0 exists: an empty snapshot was refused, and empty ids select every page, so at least
    // one page was added.
    adapter->document_->setCurrentIndex(0);
    adapter->document_->markAllClean();
    return adapter;
}

} // namespace doc::app
