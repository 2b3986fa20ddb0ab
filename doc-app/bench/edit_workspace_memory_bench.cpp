// Memory of a long editing session: a workspace of generated 300-dpi pages,
// each edited many times, with the undo history at its full depth. The
// history and the snapshots hold asset references only; pixels live in the
// asset store's files and its bounded cache, so the resident size must stay
// far below the pixels the edits produced.

#include "doc-app/workspace/edit_workspace.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace doc::app;
using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;

namespace {

// A4 at 300 dpi.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
// The store's settings in the program.
constexpr qint64 kCacheBytes = 268435456;

// Kilobytes of a /proc/self/status field (VmRSS, VmHWM).
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0.0;
}

// A grey scan: white paper with ruled "text" lines and a mark that makes
// each page and each edit a different image.
QImage scan(int page, int edit)
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(245);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QPainter painter(&image);
    for (int y = 300; y < kHeight - 300; y += 90) {
        painter.fillRect(250, y, kWidth - 500 - (y * 7 + page * 13) % 600, 28, QColor(40, 40, 40));
    }
    painter.fillRect(100 + edit * 100, 100 + (page % 20) * 40, 60, 30, Qt::black);
    return image;
}

ImageAssetRef store(doc::fileio::ImageAssetStore& assets, const QImage& image)
{
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = 300;
    return assets.put(image, metadata).ref;
}

void EditSessionMemory(benchmark::State& state)
{
    const int pageCount = static_cast<int>(state.range(0));
    const int editsPerPage = static_cast<int>(state.range(1));
    for (auto _ : state) {
        QTemporaryDir dir;
        auto assets = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, kCacheBytes, 5, kCacheBytes);
        EditWorkspace workspace(assets.get(), 20);

        WorkspaceSnapshot document;
        document.workspaceId = WorkspaceId::create();
        document.generation = 1;
        document.sourceKind = 1;
        QList<ImageAssetRef> loaded;
        for (int p = 0; p < pageCount; ++p) {
            const ImageAssetRef ref = store(*assets, scan(p, -1));
            loaded.append(ref);
            doc::domain::PageRecord page;
            page.id = PageId::create();
            page.source = {QStringLiteral("/scans/page-%1.png").arg(p), 0};
            page.imageAsset = ref;
            page.pixelSize = ref.size;
            page.dpi = 300;
            page.physicalSize = QSizeF(595.2, 841.9);
            page.annotations.canvasSize = QSizeF(ref.size);
            page.materializationState = 2;
            document.pages.append(page);
        }
        if (!workspace.reset(document)) {
            state.SkipWithError("reset failed");
            return;
        }
        for (const ImageAssetRef& ref : loaded) {
            assets->release(ref);
        }

        // Every other edit is a new page image, the others annotations.
        qint64 producedPixels = 0;
        for (int e = 0; e < editsPerPage; ++e) {
            for (int p = 0; p < pageCount; ++p) {
                const PageId id = document.pages.at(p).id;
                QString error;
                bool ok = false;
                if (e % 2 == 0) {
                    const ImageAssetRef ref = store(*assets, scan(p, e));
                    producedPixels += qint64(kWidth) * kHeight;
                    ok = workspace.applyCommand(EditCommand{QStringLiteral("图像编辑"), ImageReplacement{id, ref, 0}},
                                                &error);
                    assets->release(ref);
                } else {
                    AnnotationLayer layer = workspace.findPage(id)->annotations;
                    AnnotationObject note;
                    note.id = AnnotationId::create();
                    note.kind = AnnotationObject::Rectangle;
                    note.startPoint = QPointF(200 + e * 30, 400);
                    note.endPoint = QPointF(600 + e * 30, 700);
                    layer.objects.append(note);
                    ok = workspace.applyCommand(EditCommand{QStringLiteral("添加标注"), AnnotationReplacement{id, layer}},
                                                &error);
                }
                if (!ok) {
                    state.SkipWithError(error.toUtf8().constData());
                    return;
                }
            }
        }
        state.counters["history"] = static_cast<double>(workspace.history().size());
        state.counters["assets"] = static_cast<double>(workspace.referencedAssetHashes().size());
        state.counters["producedMB"] = static_cast<double>(producedPixels) / (1024.0 * 1024.0);
        state.counters["rssMB"] = statusMegabytes("VmRSS");
        state.counters["peakRssMB"] = statusMegabytes("VmHWM");
    }
}

BENCHMARK(EditSessionMemory)->Args({20, 20})->Args({200, 20})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
