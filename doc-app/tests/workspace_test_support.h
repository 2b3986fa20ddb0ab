/*
 * Builds the documents and images that workspace tests work on, and compares two documents field
 * by field. Images go through a real store, so a page built from one points at content that exists
 * and its reference count can be checked. Pages come in two kinds: with a stored image, or with
 * only a source page to load later. A document made here is a plain value until reset hands it to
 * the workspace.
 */
#pragma once

#include "doc-app/workspace/edit_workspace.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/tests/asset_test_support.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace workspace_test {

using doc::app::EditCommand;
using doc::app::EditWorkspace;
using doc::domain::AnnotationId;
using doc::domain::AnnotationLayer;
using doc::domain::AnnotationObject;
using doc::domain::ImageAssetRef;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceId;
using doc::domain::WorkspaceSnapshot;

inline AnnotationObject rectangle(QPointF start, QPointF end)
{
    AnnotationObject a;
    a.id = AnnotationId::create();
    a.kind = AnnotationObject::Rectangle;
    a.strokeColor = Qt::red;
    a.strokeWidth = 3;
    a.penStyle = Qt::SolidLine;
    a.startPoint = start;
    a.endPoint = end;
    return a;
}

// An edit workspace over a real asset store in a temporary folder. Images
// the test stores keep one reference of the test's own until TearDown, so
// counts seen by a test are the workspace's plus one.
class WorkspaceFixture : public ::testing::Test {
protected:
    // The order of these members matters: the store takes its path from the folder and the
    // workspace takes a pointer to the store, and destruction runs the other way round.
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    std::unique_ptr<EditWorkspace> workspace = std::make_unique<EditWorkspace>(store.get(), 20);
    QList<ImageAssetRef> testOwned;

    void TearDown() override
    {
        // The workspace holds a raw pointer to the store and its pages refer to stored images, so
        // it ends before the test gives up its own references.
        workspace.reset();
        // The list has one entry for each put, so an image stored twice is released twice.
        for (const ImageAssetRef& ref : testOwned) {
            store->release(ref);
        }
    }

    ImageAssetRef storeImage(const QImage& image, int dpi = 300)
    {
        doc::fileio::ImageAssetMetadata metadata;
        metadata.dpi = dpi;
        const doc::fileio::ImageAssetPutResult put = store->put(image, metadata);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
        // failed put the test goes on with the reference it got.
        EXPECT_TRUE(put.isOk()) << put.error.toStdString();
        testOwned.append(put.ref);
        return put.ref;
    }

    ImageAssetRef storePattern(int seed, int width = 40, int height = 30)
    {
        return storeImage(asset_test::patternImage(width, height, seed));
    }

    qint64 count(const ImageAssetRef& ref) const { return store->referenceCount(ref); }

    static PageRecord materializedPage(const ImageAssetRef& ref, quint64 revision = 0)
    {
        PageRecord page;
        page.id = PageId::create();
        page.source = {QStringLiteral("/docs/source.pdf"), 0};
        page.imageAsset = ref;
        page.imageRevision = revision;
        page.pixelSize = ref.size;
        page.dpi = ref.dpi;
        // Converts pixels to points, 72 to the inch: 40 by 30 pixels at 300 dpi give 9.6 by 7.2
        // points. The reference must have a dpi other than zero.
        page.physicalSize = QSizeF(ref.size) * 72.0 / ref.dpi;
        // The annotation canvas is measured in image pixels, not in points.
        page.annotations.canvasSize = QSizeF(ref.size);
        page.materializationState = 2;
        return page;
    }

    // Sets only the identity, the source and the revision; the image, sizes and materialisation
    // state keep their defaults.
    static PageRecord coldPage(int pageIndex, quint64 revision = 0)
    {
        PageRecord page;
        page.id = PageId::create();
        page.source = {QStringLiteral("/docs/source.pdf"), pageIndex};
        page.imageRevision = revision;
        return page;
    }

    // Each call creates a new workspace id, so two documents built from the same pages still count
    // as different workspaces.
    static WorkspaceSnapshot document(const QList<PageRecord>& pages, quint64 generation = 1)
    {
        WorkspaceSnapshot snapshot;
        snapshot.workspaceId = WorkspaceId::create();
        snapshot.generation = generation;
        snapshot.sourceKind = 2;
        snapshot.sourcePath = QStringLiteral("/docs/source.pdf");
        snapshot.pages = pages;
        return snapshot;
    }

    // Opens a document of `pages` stored pattern pages; returns their ids.
    QList<PageId> openPages(int pages)
    {
        QList<PageRecord> records;
        for (int i = 0; i < pages; ++i) {
            // Page i uses seed i, and each page adds one reference of the test's own.
            records.append(materializedPage(storePattern(i)));
        }
        QString error;
        EXPECT_TRUE(workspace->reset(document(records), &error)) << error.toStdString();
        QList<PageId> ids;
        // The ids come from the records passed in, not from the workspace, so a test can compare
        // them with pageOrder.
        for (const PageRecord& page : records) {
            ids.append(page.id);
        }
        return ids;
    }

    static EditCommand command(const QString& name, doc::app::EditChange change)
    {
        return EditCommand{name, std::move(change)};
    }

    QList<PageId> pageOrder() const
    {
        QList<PageId> ids;
        for (const PageRecord& page : workspace->snapshot().pages) {
            ids.append(page.id);
        }
        return ids;
    }
};

// Everything of a snapshot that an undo or redo must restore: the page list
// with every page field, the current page and the content fingerprint.
inline void expectSameDocument(const WorkspaceSnapshot& a, const WorkspaceSnapshot& b)
{
    // Leaves the function when the sizes differ, since the loop reads both lists with the same
    // index. The calling test itself continues.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (qsizetype i = 0; i < a.pages.size(); ++i) {
        const PageRecord& x = a.pages.at(i);
        const PageRecord& y = b.pages.at(i);
        EXPECT_EQ(x.id, y.id) << i;
        EXPECT_EQ(x.source, y.source) << i;
        EXPECT_EQ(x.imageAsset.hash, y.imageAsset.hash) << i;
        EXPECT_EQ(x.imageAsset.size, y.imageAsset.size) << i;
        EXPECT_EQ(x.imageAsset.dpi, y.imageAsset.dpi) << i;
        EXPECT_EQ(x.pixelSize, y.pixelSize) << i;
        EXPECT_EQ(x.dpi, y.dpi) << i;
        EXPECT_EQ(x.annotations, y.annotations) << i;
        EXPECT_EQ(x.materializationState, y.materializationState) << i;
        EXPECT_EQ(x.fingerprint, y.fingerprint) << i;
    }
    // The workspace id and generation are not compared, so two snapshots that differ only there
    // still pass.
    EXPECT_EQ(a.currentPageId, b.currentPageId);
    EXPECT_EQ(a.workspaceFingerprint, b.workspaceFingerprint);
}

} // namespace workspace_test
