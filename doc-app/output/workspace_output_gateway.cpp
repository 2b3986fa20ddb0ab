/*
 * Saves a workspace's output snapshot back over its own source file. submit runs each save on the
 * global thread pool, one at a time per gateway, and brings the result back to the gateway's
 * thread. writeSnapshot checks the request and picks a writer by source kind and suffix; PDF, OFD
 * and TIFF go through writeStagedSnapshot, which composes pages ahead of the encoder and copies
 * untouched ones from the source. The encoders write to a stage file, and publishStaged then
 * replaces the source unless the shared token was cancelled first.
 */
#include "doc-app/output/workspace_output_gateway.h"

#include "doc-app/executors/executor_support.h"
#include "doc-app/output/output_page_composition.h"
#include "doc-app/output/source_file_pages.h"
#include "doc-domain/records/value_rules.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/export/tiff_source_frames.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QUnhandledException>
#include <QtConcurrent>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace doc::app {

using doc::domain::OutputDocumentSnapshot;
using doc::domain::OutputPage;
using doc::fileio::ExportRasterWriter;
using doc::fileio::ImageAssetStore;
using doc::fileio::StagedOutput;
using doc::integration::ImageResourceGovernor;
using SnapshotPtr = std::shared_ptr<const OutputDocumentSnapshot>;
using TokenPtr = std::shared_ptr<const OutputCancellationToken>;
using StorePtr = std::shared_ptr<ImageAssetStore>;

namespace {


OutputGatewayResult makeResult(int status, const QString& message = QString())
{
    OutputGatewayResult result;
    result.status = static_cast<decltype(result.status)>(status);
    result.message = message;
    return result;
}

// A missing token counts as cancelled, so callers may dereference the token once this has returned
// false.
bool tokenCancelled(const TokenPtr& token)
{
    return !token || token->isCancelled();
}

// formatName is handed to the image writer; canonicalSuffix is what the format named in the
// request is compared with.
struct SingleImageFormat {
    QByteArray formatName;
    QString canonicalSuffix;
};

QString normalizedSavePath(const QString& path)
{
    // A blank path stays empty instead of being resolved, which lets writeSnapshot refuse it.
    if (path.trimmed().isEmpty()) {
        return QString();
    }
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Links are resolved where the file exists, so two spellings of one file compare equal.
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// Several spellings share one entry: "JPEG" and "jpg" both give the suffix "jpg". An unknown
// suffix gives nullopt, which the caller reports as unsupported.
std::optional<SingleImageFormat> singleImageFormatForSuffix(const QString& suffix)
{
    const QString s = suffix.trimmed().toLower();
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg")) {
        return SingleImageFormat{"JPEG", QStringLiteral("jpg")};
    }
    if (s == QLatin1String("png")) {
        return SingleImageFormat{"PNG", QStringLiteral("png")};
    }
    if (s == QLatin1String("bmp")) {
        return SingleImageFormat{"BMP", QStringLiteral("bmp")};
    }
    if (s == QLatin1String("gif")) {
        return SingleImageFormat{"GIF", QStringLiteral("gif")};
    }
    if (s == QLatin1String("webp")) {
        return SingleImageFormat{"WEBP", QStringLiteral("webp")};
    }
    if (s == QLatin1String("tif") || s == QLatin1String("tiff")) {
        return SingleImageFormat{"TIFF", QStringLiteral("tiff")};
    }
    return std::nullopt;
}

bool requestedFormatMatches(const QString& requested, const SingleImageFormat& format)
{
    const QString f = requested.trimmed().toLower();
    return f == format.canonicalSuffix || (format.canonicalSuffix == QLatin1String("jpg") && f == QLatin1String("jpeg"))
        || (format.canonicalSuffix == QLatin1String("tiff") && f == QLatin1String("tif"));
}

// The multi-page writers pass their label with a trailing space, which sets the Latin name apart
// from the Chinese text; the single image passes its label without one.
OutputGatewayResult cancelledSaveResult(const QString& label)
{
    return makeResult(kCancelled, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                              "%1保存已取消，源文件未发布")
                                      .arg(label));
}

// Calls finishPublish when it goes, also when the publication throws.
class PublishEndGuard {
public:
    explicit PublishEndGuard(const TokenPtr& token)
        : token_(token)
    {
    }
    ~PublishEndGuard()
    {
        if (token_) {
            token_->finishPublish();
        }
    }
    PublishEndGuard(const PublishEndGuard&) = delete;
    PublishEndGuard& operator=(const PublishEndGuard&) = delete;

private:
    // A reference, not a share in the token: the guard has to go before the token it was made
    // with.
    const TokenPtr& token_;
};

// Replaces the source by the complete stage file, unless a cancel came
// first: the token's move to publishing is what a cancel loses against.
OutputGatewayResult publishStaged(const QString& cancelLabel, const QString& failureText, StagedOutput& output,
                                  const TokenPtr& token)
{
    // Both tests are needed: a cancel can arrive between them, and then tryBeginPublish is what
    // refuses. Either way the stage is dropped and the source stays as it was.
    if (tokenCancelled(token) || !token->tryBeginPublish()) {
        output.discard();
        return cancelledSaveResult(cancelLabel);
    }
    // Made only once tryBeginPublish has succeeded, so finishPublish is called just for a
    // publication that began, including one that fails.
    PublishEndGuard end(token);
    QString error;
    if (output.publish(&error)) {
        return makeResult(kSucceeded);
    }
    return makeResult(kFailed, error.isEmpty() ? failureText : error);
}

// One composed page with the memory it is charged to; for a PDF, the page
// already encoded, its pixels and their memory given back.
struct ComposedPage {
    QImage image;
    QString error;
    // Copies of the page share this lease, so the memory stays charged until the last copy lets go
    // of it.
    std::shared_ptr<ImageResourceGovernor::Lease> memory;
    // Composed with the snapshot's pixel size.
    bool composed = false;
    // Filled by the finish step of a PDF save; the other writers use `image`.
    ExportRasterWriter::EncodedPdfPage pdf;
};

// What a composer does with page k once composed, still on its pool thread.
using PageFinish = std::function<void(ComposedPage& page, int k)>;

// Composes the pages of one save ahead of the encoder, on the global pool:
// while page i is encoded, the next two pages to compose are read and
// composed (and, given a finish step, encoded there as well). Pages the
// save copies from its source are not composed at all.
// Memory is admitted strictly in page order, so a page only ever waits for
// pages before it to be encoded, never the other way round.
class ComposeAhead {
public:
    // How far past the page being taken composers are started. Taking the first page starts
    // positions 0, 1 and 2; taking the second adds position 3.
    static constexpr int kWindow = 2;

    // `pages` holds snapshot indices in the order they will be asked for. Nothing is composed
    // until the first take.
    ComposeAhead(SnapshotPtr snapshot, StorePtr store, TokenPtr token, PageFinish finish, QList<int> pages)
        : snapshot_(std::move(snapshot))
        , store_(std::move(store))
        , token_(std::move(token))
        , finish_(std::move(finish))
        , pages_(std::move(pages))
        , turn_(std::make_shared<Turn>())
    {
    }
    ComposeAhead(const ComposeAhead&) = delete;
    ComposeAhead& operator=(const ComposeAhead&) = delete;
    ~ComposeAhead() { stop(); }

    // Page `page`, asked for in order; the page before is finished with.
    ComposedPage take(int page)
    {
        // Has to come before the wait below: the composer of the page asked for may itself be
        // waiting for the memory that the previous page still holds.
        current_ = ComposedPage{};
        // From here on n is a position in pages_, not a page number. With pages_ {0, 3, 4}, page 3
        // is position 1.
        const int n = static_cast<int>(pages_.indexOf(page));
        // A page that is not in the list comes back empty with `composed` false, which takePage
        // treats as a failed page.
        if (n < 0) {
            return current_;
        }
        while (submitted_ < pages_.size() && submitted_ <= n + kWindow) {
            submit(submitted_++);
        }
        // Taken out of the hash so that futures_ does not go on holding the page's result and its
        // memory. For the same reason a page can be taken only once.
        QFuture<ComposedPage> future = futures_.take(n);
        try {
            // A blocked pool thread gives its place to the composers
            // meanwhile, and takes it back however the wait ends.
            QThreadPool::globalInstance()->releaseThread();
            const auto reserve = qScopeGuard([] { QThreadPool::globalInstance()->reserveThread(); });
            future.waitForFinished();
            current_ = future.result();
        } catch (const QUnhandledException& pooled) {
            // What the composer threw, not the pool's wrapper of it, which
            // tells nothing.
            if (pooled.exception()) {
                std::rethrow_exception(pooled.exception());
            }
            throw;
        }
        return current_;
    }

    // Pages not taken yet are given up; waits for those being composed.
    void stop()
    {
        // The page in hand goes first: a composer may be waiting for its
        // memory.
        current_ = ComposedPage{};
        {
            // The flag is atomic, yet it is set under the mutex: a composer that has just tested
            // it and is about to sleep would otherwise miss the notification.
            const std::lock_guard lock(turn_->mutex);
            turn_->abandoned = true;
        }
        turn_->changed.notify_all();
        // Composers that wait for their turn or for memory see the flag and return early; one in
        // the middle of a page completes it first.
        for (QFuture<ComposedPage>& future : futures_) {
            future.waitForFinished();
        }
        // With the hash emptied a second call has nothing to wait for. That happens in practice:
        // StagedWrite::finish calls stop and the destructor calls it again.
        futures_.clear();
    }

private:
    // Shared state of the composers of one save. Each task holds its own reference to it, so it
    // does not depend on the ComposeAhead object.
    struct Turn {
        std::mutex mutex;
        std::condition_variable changed;
        // Position of the composer that may reserve memory next; it moves on as soon as that
        // composer has its memory, not when its page is done.
        int next = 0;
        // Atomic because the stop test used during the wait for memory reads it without the mutex.
        std::atomic<bool> abandoned{false};
    };

    // The n-th page to compose, on the pool.
    void submit(int n)
    {
        // The task captures copies and shared pointers but not `this`, so it touches no member
        // that take or stop may be changing.
        futures_.insert(n, QtConcurrent::run(QThreadPool::globalInstance(),
                                             [snapshot = snapshot_, store = store_, token = token_, turn = turn_,
                                              finish = finish_, n, k = pages_.at(n)] {
                                                 ComposedPage page = composeInTurn(snapshot, store, token, turn, n, k);
                                                 // The finish step sees only pages of the right size.
                                                 // A failed page skips it and reaches takePage with
                                                 // its error.
                                                 if (finish && page.composed) {
                                                     finish(page, k);
                                                 }
                                                 return page;
                                             }));
    }

    static ComposedPage composeInTurn(const SnapshotPtr& snapshot, const StorePtr& store, const TokenPtr& token,
                                      const std::shared_ptr<Turn>& turn, int n, int k)
    {
        ComposedPage page;
        {
            std::unique_lock lock(turn->mutex);
            // At the start next is 0, so composer 0 goes through while 1 and 2 sleep. Once 0 has
            // its memory, 1 may ask for its own while 0 is still composing. Without this order a
            // later page could take the memory an earlier one needs, and the encoder would wait
            // for that earlier page forever.
            turn->changed.wait(lock, [&] { return turn->next == n || turn->abandoned; });
            // Tested even if the turn has come as well, so that an abandoned save reserves nothing
            // more.
            if (turn->abandoned) {
                return page;
            }
        }
        // A composer given up while it waits for memory stops waiting.
        ReservedOutputPage reserved = composeReservedOutputPage(
            snapshot->pages.at(k), *store, [token, turn] { return tokenCancelled(token) || turn->abandoned.load(); },
            [&turn, n] {
                {
                    // Reached only when the memory was granted. If the wait was given up, next
                    // stays where it is and the composers behind sleep until stop wakes them.
                    const std::lock_guard lock(turn->mutex);
                    turn->next = n + 1;
                }
                turn->changed.notify_all();
            });
        page.image = std::move(reserved.image);
        page.error = std::move(reserved.error);
        page.memory = std::move(reserved.memory);
        page.composed = reserved.composed;
        return page;
    }

    SnapshotPtr snapshot_;
    StorePtr store_;
    TokenPtr token_;
    PageFinish finish_;
    QList<int> pages_;
    std::shared_ptr<Turn> turn_;
    // Keyed by position in pages_; holds the pages submitted but not yet taken, which are the ones
    // stop waits for.
    QHash<int, QFuture<ComposedPage>> futures_;
    // The next position to submit, which is also the number of composers started so far.
    int submitted_ = 0;
    // Keeps the lease of the page last taken alive while the encoder works on its image; the next
    // take or stop gives it up.
    ComposedPage current_;
};

// What the three multi-page writers share: the stage file, the pages kept
// from the source, the first page failure and the pages composed ahead.
struct StagedWrite {
    QString label;
    QString stagePath;
    // Per page, the page of the source file it is copied from, or -1.
    QList<int> kept;
    // The first message from a page. Later ones do not replace it, as they may only follow from
    // the first failure.
    QString pageError;
    QString writerError;
    // Never cleared once set, so one failed page fails the whole save.
    bool pageFailed = false;
    std::unique_ptr<ComposeAhead> pages;

    // Page i as its composer left it; pageFailed is set when it was not
    // composed as the snapshot has it.
    ComposedPage takePage(const SnapshotPtr& snapshot, const StorePtr& store, const TokenPtr& token, int i,
                          const PageFinish& finish)
    {
        // Created on the first page that has to be composed, so a save that copies all its pages
        // starts no composers. The snapshot, store, token and finish step of this first call serve
        // all later ones.
        if (!pages) {
            QList<int> composed;
            for (int k = 0; k < snapshot->pages.size(); ++k) {
                // Only pages without a source page are composed: kept {0, -1, 1} gives the list
                // {1}. A page beyond the end of `kept` counts as not kept.
                if (kept.value(k, -1) < 0) {
                    composed.append(k);
                }
            }
            pages = std::make_unique<ComposeAhead>(snapshot, store, token, finish, composed);
        }
        ComposedPage page = pages->take(i);
        if (pageError.isEmpty()) {
            pageError = page.error;
        }
        if (!page.composed) {
            pageFailed = true;
            // No message from the composer leaves the size as the reason to give, with the page
            // counted from 1.
            if (pageError.isEmpty()) {
                pageError = QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                        "%1 第 %2 页合成尺寸与输出快照不一致")
                                .arg(label)
                                .arg(i + 1);
            }
        }
        return page;
    }

    // Page i composed as the user sees it, or null with pageFailed set.
    QImage composePage(const SnapshotPtr& snapshot, const StorePtr& store, const TokenPtr& token, int i)
    {
        const ComposedPage page = takePage(snapshot, store, token, i, {});
        // Looks at the save's flag rather than this page's, so pages after a failure come back
        // null too. The image returned stays charged through current_ until the next page is
        // taken.
        return pageFailed ? QImage() : page.image;
    }

    void finish()
    {
        // Null when no page had to be composed.
        if (pages) {
            pages->stop();
        }
    }
};

using EncodeStage = std::function<bool(StagedWrite& write)>;

// The steps every multi-page writer takes around its encoder. The stage
// goes on every way out that does not publish it, a throw included.
OutputGatewayResult writeStagedSnapshot(const QString& label, const OutputRequest& request,
                                        const SnapshotPtr& snapshot, const TokenPtr& token, const QList<int>& kept,
                                        const EncodeStage& encode)
{
    if (tokenCancelled(token)) {
        return cancelledSaveResult(label + QLatin1Char(' '));
    }
    StagedOutput output(request.targetPath);
    // Declared after `output`, so if the encoder throws, the composers are stopped before the
    // stage is cleaned up.
    StagedWrite write;
    write.label = label;
    write.stagePath = output.stagePath();
    // The same list later goes to noteSavedPages, so it has to be final here: the encoder must
    // copy exactly the pages it names.
    write.kept = kept;
    const bool encoded = encode(write);
    // Ends the composers whether or not the encoder asked for all pages, and frees their memory
    // before publication.
    write.finish();
    // The page flag counts even if the encoder reported success, so a stage that lacks a page is
    // never published.
    if (!encoded || write.pageFailed) {
        output.discard();
        // Asked before the errors are looked at: a cancel makes pages come back uncomposed, and
        // the user would otherwise read about a size mismatch.
        if (tokenCancelled(token)) {
            return cancelledSaveResult(label + QLatin1Char(' '));
        }
        // A page's own message goes before the encoder's, and the general text is used when both
        // are empty.
        if (!write.pageError.isEmpty()) {
            return makeResult(kFailed, write.pageError);
        }
        return makeResult(kFailed, write.writerError.isEmpty()
                                       ? QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                     "无法编码 %1 暂存文件")
                                             .arg(label)
                                       : write.writerError);
    }
    const OutputGatewayResult published = publishStaged(
        label + QLatin1Char(' '),
        QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway", "无法原子发布 %1 源文件")
            .arg(label),
        output, token);
    // Only after a successful publication, since recordSave reads the identity of the file now at
    // the target. Noting it earlier would tie the new page order to the old file.
    if (published.status == kSucceeded) {
        noteSavedPages(snapshot->workspaceId, snapshot->pages, request.targetPath, kept);
    }
    return published;
}

OutputGatewayResult writePdfSnapshot(const OutputRequest& request, const SnapshotPtr& snapshot, const TokenPtr& token,
                                     const StorePtr& store)
{
    constexpr int kJpegQuality = 92;
    const QString target = normalizedSavePath(request.targetPath);
    // Settled before anything is written; the pages named here are embedded from the source, the
    // others are composed.
    const QList<int> kept = pdfPagesKeptFromSource(snapshot->workspaceId, snapshot->pages, target);
    // Each composer encodes its own page, so pages are encoded side by side
    // and the writer only embeds them in order.
    const PageFinish encode = [snapshot](ComposedPage& page, int k) {
        const OutputPage& output = snapshot->pages.at(k);
        // Starts as the page's own resolution and is passed by pointer, so that downsampling can
        // change it; the encoder is given whatever value comes back.
        int dpi = output.dpi;
        // Worked out from the snapshot's pixel size, before downsampling, so fewer pixels do not
        // make the page smaller on paper.
        const QSizeF points = doc::fileio::outputPagePoints(output.pixelSize, output.dpi, output.physicalSize);
        const QImage image = doc::fileio::downsampleExportPage(std::move(page.image), points, output.dpi, &dpi, k);
        page.pdf = ExportRasterWriter::encodePdfPage(image, dpi, k, kJpegQuality, points);
        // Pixels and lease go right after encoding, on the pool thread, so a waiting composer need
        // not wait until the writer takes this page.
        page.image = QImage();
        page.memory.reset();
    };
    return writeStagedSnapshot(QStringLiteral("PDF"), request, snapshot, token, kept, [&](StagedWrite& write) {
        ExportRasterWriter::PdfWriteOptions options;
        options.jpegQuality = kJpegQuality;
        options.isCancelled = [token] { return tokenCancelled(token); };
        options.sourcePdf = target;
        // A page with a source index must not be asked of the callback below: it has no composer,
        // and takePage would mark the save as failed.
        options.sourcePages = kept;
        return ExportRasterWriter::writeEncodedPdfPages(
            static_cast<int>(snapshot->pages.size()),
            [&](int i) {
                // takePage instead of composePage, because the finish step has already dropped the
                // image and left the encoded page.
                ComposedPage page = write.takePage(snapshot, store, token, i, encode);
                return write.pageFailed ? ExportRasterWriter::EncodedPdfPage{} : std::move(page.pdf);
            },
            write.stagePath, &write.writerError, options);
    });
}

OutputGatewayResult writeOfdSnapshot(const OutputRequest& request, const SnapshotPtr& snapshot, const TokenPtr& token,
                                     const StorePtr& store)
{
    // A page that is one picture keeps that picture as the file stores it;
    // other pages are written as images of what they show.
    const QString target = normalizedSavePath(request.targetPath);
    // The check accepts every page here, because one call below fetches all the pictures and the
    // loop then compares their sizes.
    QList<int> kept = pagesKeptFromSource(snapshot->workspaceId, snapshot->pages, target,
                                          [](const OutputPage&, int) { return true; });
    // Read by the same index as `kept`, so one entry per page is needed, empty where there is no
    // picture to copy.
    const QList<std::optional<OfdSourcePicture>> pictures = OfdService::sourcePictures(target, kept);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const std::optional<OfdSourcePicture>& picture = pictures.at(i);
        // A page without a usable picture goes back to being composed. This has to happen before
        // writeStagedSnapshot, which takes its list of pages to compose from `kept`.
        if (!picture || !sameProportions(QSizeF(picture->pixelSize), snapshot->pages.at(i).pixelSize)) {
            kept[i] = -1;
        }
    }
    return writeStagedSnapshot(QStringLiteral("OFD"), request, snapshot, token, kept, [&](StagedWrite& write) {
        OfdWriter::WriteOptions options;
        options.isCancelled = [token] { return tokenCancelled(token); };
        return OfdWriter::exportImages(
            static_cast<int>(snapshot->pages.size()),
            [&](int i) {
                const OutputPage& page = snapshot->pages.at(i);
                // Unlike the PDF and TIFF writers, this callback answers for copied pages itself,
                // handing over the source picture without touching a composer.
                if (write.kept.value(i, -1) >= 0) {
                    OfdWriter::RasterPage copied;
                    copied.dpi = page.dpi;
                    copied.source = pictures.at(i);
                    return copied;
                }
                const QImage image = write.composePage(snapshot, store, token, i);
                // The empty page is only a placeholder for the encoder; pageFailed is already set
                // and keeps the stage from being published.
                if (image.isNull()) {
                    return OfdWriter::RasterPage{};
                }
                const QSizeF points = doc::fileio::outputPagePoints(page.pixelSize, page.dpi, page.physicalSize);
                return OfdWriter::RasterPage{image, page.dpi, points.width(), points.height(), std::nullopt};
            },
            write.stagePath, 92, &write.writerError, options);
    });
}

OutputGatewayResult writeTiffSnapshot(const OutputRequest& request, const SnapshotPtr& snapshot, const TokenPtr& token,
                                      const StorePtr& store)
{
    const QString target = normalizedSavePath(request.targetPath);
    const QList<QSize> frames = doc::fileio::TiffSourceFrames::copyableFrames(target);
    const QList<int> kept = pagesKeptFromSource(snapshot->workspaceId, snapshot->pages, target,
                                                [&](const OutputPage& page, int frame) {
                                                    // A frame number outside the list gives an invalid
                                                    // size, which matches no page, since writeSnapshot
                                                    // has refused pages with an empty pixel size.
                                                    const QSize size = frames.value(frame);
                                                    // The size has to agree to the pixel, not within 2 %
                                                    // as for a PDF, but a quarter turn is allowed: a
                                                    // frame of 2000 x 3000 fits a page of 3000 x 2000.
                                                    return size == page.pixelSize || size.transposed() == page.pixelSize;
                                                });
    return writeStagedSnapshot(QStringLiteral("TIFF"), request, snapshot, token, kept, [&](StagedWrite& write) {
        ExportRasterWriter::TiffWriteOptions options;
        // Pages the user changed are written in the least colour mode that
        // holds them; the others keep their own frame.
        options.colorMode = QStringLiteral("auto");
        options.isCancelled = [token] { return tokenCancelled(token); };
        options.sourceTiff = target;
        // As with the PDF pages, a frame listed here has no composer and must not be asked of the
        // callback.
        options.sourceFrames = kept;
        return ExportRasterWriter::writeMultipageTiffPages(
            static_cast<int>(snapshot->pages.size()),
            [&](int i, int* dpiOut) {
                const QImage image = write.composePage(snapshot, store, token, i);
                if (dpiOut) {
                    *dpiOut = snapshot->pages.at(i).dpi;
                }
                return image;
            },
            write.stagePath, &write.writerError, options);
    });
}

// With a single page there is nothing to compose ahead, so it is composed on the thread of the
// save itself. No layout is noted either, as nothing is copied from the source.
OutputGatewayResult writeSingleImage(const OutputRequest& request, const SingleImageFormat& format,
                                     const SnapshotPtr& snapshot, const TokenPtr& token, const StorePtr& store)
{
    const QString label = QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway", "单图片");
    if (tokenCancelled(token)) {
        return cancelledSaveResult(label);
    }
    const OutputPage& page = snapshot->pages.first();
    ReservedOutputPage composed = composeReservedOutputPage(page, *store, [token] { return tokenCancelled(token); });
    // Tested before the image, which is null in this case too: no lease means the wait was
    // cancelled, not that composing failed.
    if (!composed.memory) {
        return cancelledSaveResult(label);
    }
    if (composed.image.isNull()) {
        return makeResult(kFailed, composed.error.isEmpty()
                                       ? QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                     "无法合成单图片页面的可见内容")
                                       : composed.error);
    }
    // An image is there but has another size than the snapshot; writing it would change the page
    // unnoticed.
    if (!composed.composed) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "合成图片尺寸与输出快照不一致"));
    }
    if (tokenCancelled(token)) {
        return cancelledSaveResult(label);
    }
    // Only the image is moved out. The lease stays in `composed` until the function returns, so
    // the pixels remain charged while they are encoded.
    QImage image = std::move(composed.image);
    setImageDpi(image, page.dpi);
    // Written beside the source and published like the multi-page saves, so
    // a crash or a kill never leaves a half-written picture in its place.
    StagedOutput output(request.targetPath);
    ExportRasterWriter::ImageWriteOptions options;
    options.isCancelled = [token] { return tokenCancelled(token); };
    QString writerError;
    if (!ExportRasterWriter::writeImage(image, output.stagePath(), format.formatName, 92, &writerError, options)) {
        output.discard();
        // A cancel also makes the writer fail, so it is ruled out before the failure is reported
        // as an error.
        if (tokenCancelled(token)) {
            return cancelledSaveResult(label);
        }
        return makeResult(kFailed, writerError.isEmpty() ? QCoreApplication::translate(
                                       "Quillo::doc-app/output/workspace_output_gateway", "无法原子写回单图片源文件")
                                                         : output.namedForTarget(writerError));
    }
    return publishStaged(
        label,
        QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway", "无法原子写回单图片源文件"),
        output, token);
}

// The first page (1-based) that lacks what every page writer needs, or 0.
int firstInvalidPage(const OutputDocumentSnapshot& snapshot, bool needsId)
{
    for (qsizetype i = 0; i < snapshot.pages.size(); ++i) {
        const OutputPage& page = snapshot.pages.at(i);
        // The writers rely on these values for page sizes and for loading the image. The page id
        // is asked for only by the multi-page formats.
        if ((needsId && page.id.isNull()) || page.dpi < 1 || page.pixelSize.isEmpty()
            || !doc::domain::isNonBlank(page.imageAsset.hash)) {
            // Counted from 1 so that 0 is free to mean none, which lets callers test the result
            // directly: a third page without an image hash gives 3.
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

// Makes all its checks before a writer starts, so a refused request leaves the source untouched.
// The writers count on them: they dereference store, snapshot and token, and expect at least one
// page with valid image data.
OutputGatewayResult writeSnapshot(const OutputRequest& request, const SnapshotPtr& snapshot, const TokenPtr& token,
                                  const StorePtr& store)
{
    if (!store) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "工作区保存网关缺少图像资产仓库"));
    }
    if (!snapshot) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "工作区保存缺少不可变输出快照"));
    }
    // Checked here so that a missing token is reported as a failure; tokenCancelled would turn it
    // into a cancelled save.
    if (!token) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "工作区保存缺少共享取消令牌"));
    }
    if (static_cast<quint32>(request.kind) != 0U) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "工作区保存网关只接受覆盖保存请求"));
    }
    const QString target = normalizedSavePath(request.targetPath);
    // The empty test comes first because two blank paths would otherwise compare equal. Both sides
    // are normalized, so a link to the source is accepted as the source.
    if (target.isEmpty() || target != normalizedSavePath(snapshot->sourcePath)) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "覆盖保存目标必须与快照源路径一致"));
    }
    // Taken from the resolved path: for a link named "scan" that points to scan.pdf, the suffix is
    // "pdf".
    const QString suffix = QFileInfo(target).suffix().toLower();
    const QString format = request.format.trimmed().toLower();
    const int kind = snapshot->sourceKind;
    if (kind == 2 || kind == 3) {
        const QString label = kind == 2 ? QStringLiteral("PDF") : QStringLiteral("OFD");
        if (snapshot->pages.isEmpty()) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "%1 保存至少需要一页")
                                           .arg(label));
        }
        // The label doubles as the expected suffix and format, so "PDF" asks for "pdf" in both.
        if (suffix != label.toLower() || format != label.toLower()) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "%1 保存格式与源文件扩展名不一致")
                                           .arg(label));
        }
        if (const int bad = firstInvalidPage(*snapshot, true)) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "%1 输出第 %2 页的图像元数据无效")
                                           .arg(label)
                                           .arg(bad));
        }
        return kind == 2 ? writePdfSnapshot(request, snapshot, token, store)
                         : writeOfdSnapshot(request, snapshot, token, store);
    }
    // Decided by suffix ahead of the single-image branch, so a TIFF of one page also goes through
    // the multi-page writer and can keep its frame.
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        if (kind != 0 && kind != 1) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "TIFF 保存不支持当前文档来源"));
        }
        // Either spelling will do, whichever the file itself has: "tif" is accepted for a source
        // ending in .tiff.
        if (format != QLatin1String("tif") && format != QLatin1String("tiff")) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "TIFF 保存格式与源文件扩展名不一致"));
        }
        if (snapshot->pages.isEmpty()) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "TIFF 保存至少需要一页"));
        }
        if (const int bad = firstInvalidPage(*snapshot, true)) {
            return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                   "TIFF 输出第 %1 页的图像元数据无效")
                                           .arg(bad));
        }
        return writeTiffSnapshot(request, snapshot, token, store);
    }
    // Source kind 1 is accepted only with a TIFF suffix; from here on just kind 0 is left.
    if (kind != 0) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "工作区保存网关暂不支持当前文档来源"));
    }
    if (snapshot->pages.size() != 1) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "单图片保存必须且只能包含一页"));
    }
    const std::optional<SingleImageFormat> single = singleImageFormatForSuffix(suffix);
    if (!single) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "单图片源文件扩展名不受支持：%1")
                                       .arg(suffix));
    }
    if (!requestedFormatMatches(request.format, *single)) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "保存格式与源文件扩展名不一致：%1 / %2")
                                       .arg(request.format, suffix));
    }
    // The page id is not needed here, as the picture is the whole document.
    if (firstInvalidPage(*snapshot, false) != 0) {
        return makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                               "单图片输出页的图像元数据无效"));
    }
    return writeSingleImage(request, *single, snapshot, token, store);
}

} // namespace

// The store and the mutex are held by shared pointer so that each save task can keep its own
// reference to them.
QtWorkspaceOutputGateway::QtWorkspaceOutputGateway(std::shared_ptr<ImageAssetStore> store, QObject* parent)
    : QObject(parent)
    , assetStore(std::move(store))
    , saveMutex(std::make_shared<QMutex>())
{
}

QtWorkspaceOutputGateway::~QtWorkspaceOutputGateway()
{
    // Cleared before the wait, so results that arrive while closing are not handed to callbacks.
    // The wait then blocks until the running saves have ended.
    accepting = false;
    waitForFutures(futures);
}

// Has to be called on the gateway's own thread, and onFinished runs there as well. It runs within
// this call when the gateway is closing and through the event loop otherwise; it is not called at
// all if the gateway closes before the result is delivered.
void QtWorkspaceOutputGateway::submit(const OutputRequest& request, SnapshotPtr snapshot, TokenPtr token,
                                      std::function<void(OutputGatewayResult)> onFinished)
{
    // `accepting` and `futures` have no lock and belong to the gateway's thread, so a call from
    // elsewhere touches neither and only has its failure queued.
    if (QThread::currentThread() != thread()) {
        QPointer<QtWorkspaceOutputGateway> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, callback = std::move(onFinished)]() mutable {
                if (self && callback) {
                    callback(makeResult(kFailed,
                                        QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                    "单图片输出任务从错误线程提交")));
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (!accepting) {
        if (onFinished) {
            onFinished(
                makeResult(kFailed, QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                "单图片输出网关正在关闭")));
        }
        return;
    }
    // Keeps the list from growing with each save over the life of the gateway.
    pruneFinishedFutures(futures);
    QPointer<QtWorkspaceOutputGateway> self(this);
    futures.append(QtConcurrent::run(
        QThreadPool::globalInstance(),
        [self, request, snapshot = std::move(snapshot), token = std::move(token), store = assetStore,
         mutex = saveMutex, callback = std::move(onFinished)]() mutable {
            OutputGatewayResult result = makeResult(kFailed);
            {
                // Saves of one gateway run one after the other. The lock spans the whole of
                // writeSnapshot, so a save looks up its pages only after the one before has
                // published and noted its own.
                const QMutexLocker lock(mutex.get());
                // An exception that left the task would end up in the future, and the caller would
                // never get a result.
                try {
                    result = writeSnapshot(request, snapshot, token, store);
                } catch (const std::exception& error) {
                    result = makeResult(kFailed,
                                        QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                    "单图片保存发生异常：%1")
                                            .arg(QString::fromUtf8(error.what())));
                } catch (...) {
                    result = makeResult(kFailed,
                                        QCoreApplication::translate("Quillo::doc-app/output/workspace_output_gateway",
                                                                    "单图片保存发生未知异常"));
                }
            }
            if (!self) {
                return;
            }
            // The lock is already released here, so the next save can start before this result is
            // delivered.
            QMetaObject::invokeMethod(
                self.data(),
                [self, result, callback = std::move(callback)]() mutable {
                    // Asked again on the gateway's thread, since closing may have begun after the
                    // result was queued.
                    if (self && self->accepting && callback) {
                        callback(result);
                    }
                },
                Qt::QueuedConnection);
        }));
}

} // namespace doc::app
