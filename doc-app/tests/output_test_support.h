/*
 * Provides the store, workspace and checking helpers that output tests share. The fixture puts
 * real images into a store inside a temporary directory, describes them as pages of a workspace
 * and turns that workspace into a snapshot. Tests must therefore add and edit pages first and
 * build the snapshot afterwards. A wrapping store can interrupt the reading of one chosen asset,
 * and the free functions run external PDF and TIFF tools so that written files are judged by
 * something other than the code under test.
 */
#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/tests/asset_test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace output_test {

// Delegates to the real store; reading one chosen asset first runs a hook.
class ObservedStore final : public asset_test::ForwardingAssetStore {
public:
    using ForwardingAssetStore::ForwardingAssetStore;
    QString watchedHash;
    // Runs on each read of the watched asset, before the two settings below are looked at, so the
    // hook may set them for that same read.
    std::function<void()> onRead;
    QString failure; // when set, reading the watched asset fails with it
    QString thrown;  // when set, reading the watched asset throws it

    QImage read(const doc::fileio::ImageAssetRef& ref, QString* error) override
    {
        // The order is hook, reported failure, exception, real read. If both a failure and an
        // exception are set, the failure wins. Other assets go straight to the real store.
        if (ref.hash == watchedHash) {
            if (onRead) {
                onRead();
            }
            if (!failure.isEmpty()) {
                *error = failure;
                // A null image together with a message is how a read reports failure.
                return {};
            }
            if (!thrown.isEmpty()) {
                throw std::runtime_error(thrown.toStdString());
            }
        }
        return inner_->read(ref, error);
    }
};

using doc::domain::AnnotationObject;
using doc::domain::OutputDocumentSnapshot;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;

// A workspace over real stored page images, built into output snapshots the
// way the editor builds them.
class OutputFixture : public ::testing::Test {
protected:
    // Must stay declared before the store, whose initialiser asks it for a path. Members are
    // destroyed in reverse order, so the fixture lets go of the store before the directory is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    WorkspaceSnapshot workspace = makeWorkspace();

    static WorkspaceSnapshot makeWorkspace()
    {
        WorkspaceSnapshot w;
        w.workspaceId = doc::domain::WorkspaceId::create();
        // Preview requests have to repeat this generation and the workspace id to match the
        // snapshot.
        w.generation = 1;
        w.sourceKind = 1;
        return w;
    }

    // Stores the image as the workspace stores pages and appends the page.
    PageRecord& addPage(const QImage& image, int dpi = 300, const QString& sourcePath = QString(), int pageIndex = 0)
    {
        doc::fileio::ImageAssetMetadata metadata;
        // The resolution goes in with the image and comes back in the stored reference, from which
        // the page takes it, so the two agree.
        metadata.dpi = dpi;
        const doc::fileio::ImageAssetPutResult put = store->put(image, metadata);
        // ASSERT_TRUE needs a function returning void, so a failed put is recorded here and the
        // function carries on.
        EXPECT_TRUE(put.isOk()) << put.error.toStdString();
        PageRecord page;
        page.id = PageId::create();
        page.source = {sourcePath, pageIndex};
        page.imageAsset = put.ref;
        // Gives 1 for the first page, 2 for the second and so on, so no page starts at revision 0.
        page.imageRevision = static_cast<quint64>(workspace.pages.size() + 1);
        page.pixelSize = put.ref.size;
        page.dpi = put.ref.dpi;
        // Size in points, 72 to the inch: 120 x 80 pixels at 200 dpi give 43.2 x 28.8.
        page.physicalSize = QSizeF(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi);
        page.materializationState = 2;
        workspace.pages.append(page);
        // The reference points into the page list and holds only until the list changes again.
        // Copy the id before adding another page.
        return workspace.pages.last();
    }

    // Stores an image without adding a page, as needed for stickers.
    doc::domain::ImageAssetRef storeImage(const QImage& image)
    {
        doc::fileio::ImageAssetMetadata metadata;
        metadata.dpi = 300;
        const doc::fileio::ImageAssetPutResult put = store->put(image, metadata);
        EXPECT_TRUE(put.isOk()) << put.error.toStdString();
        return put.ref;
    }

    std::shared_ptr<const OutputDocumentSnapshot> snapshot() const
    {
        const doc::domain::OutputSnapshotBuildResult built = doc::domain::buildOutputDocumentSnapshot(workspace);
        EXPECT_TRUE(built.isReady()) << built.error.toStdString();
        return built.snapshot;
    }

    static QImage filled(int width, int height, QColor colour)
    {
        // This format has no alpha channel, so the image is opaque whatever the alpha of the
        // colour.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

// Runs an independent checker and returns what it printed on stdout.
inline QString runTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    // False when the program could not be started or ran longer than 60 seconds. Both give exit
    // code -1, as does a crash.
    if (!process.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard error is appended after standard output, so a failed expectation prints the tool's
    // own complaint.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// pdftotext's text of one page (1-based), spaces and line ends evened out.
inline QString pdfPageText(const QString& pdf, int page)
{
    int code = 0;
    // Passing the same number as first and last page limits the text to that page, and "-" sends
    // it to standard output.
    const QString number = QString::number(page);
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")},
                                 &code);
    EXPECT_EQ(code, 0) << text.toStdString();
    return text.simplified();
}

// qpdf --check passes and the file has this many pages.
inline void expectValidPdf(const QString& path, int pages)
{
    int code = 0;
    const QString check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    // If the tool prints no number, toInt gives 0, which cannot equal a positive page count.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}, &code).trimmed().toInt(), pages);
}

// tiffinfo reads every directory without complaint; returns the number of
// directories and (through *lzwFrames) how many are LZW-compressed.
inline int tiffDirectories(const QString& path, int* lzwFrames = nullptr)
{
    // Does not go through runTool, because the error stream must be examined separately: a warning
    // fails the test even when the exit code is 0.
    QProcess process;
    process.start(QStringLiteral("tiffinfo"), {path});
    if (!process.waitForFinished(60000)) {
        // No directory count can be -1, so callers comparing the count fail. The LZW count is left
        // untouched in this case.
        return -1;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QByteArray errors = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    if (lzwFrames) {
        *lzwFrames = static_cast<int>(out.count(QStringLiteral("Compression Scheme: LZW")));
    }
    // The tool prints this heading once per directory, so counting it counts the directories.
    return static_cast<int>(out.count(QStringLiteral("TIFF Directory at offset")));
}

inline AnnotationObject rectangleAnnotation(QPointF start, QPointF end, QColor stroke = Qt::red)
{
    AnnotationObject a;
    a.id = doc::domain::AnnotationId::create();
    a.kind = AnnotationObject::Rectangle;
    a.strokeColor = stroke;
    // The width matters to pixel checks: half of it, 2 pixels, lies on either side of the outline.
    a.strokeWidth = 4;
    a.penStyle = Qt::SolidLine;
    a.startPoint = start;
    a.endPoint = end;
    return a;
}

} // namespace output_test
