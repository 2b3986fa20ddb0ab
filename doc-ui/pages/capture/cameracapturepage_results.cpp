/*
 * Turns the result of a finished capture job into pages of the queue, an audit event and a status
 * message. handleCaptureJobResult() is the entry: it finds the pending capture by request id,
 * picks a branch by mode and outcome, then announces the session change and asks for a save. A
 * duplex side may take a detour through readBackDuplexSide(), which returns to the same entry with
 * the pixels. applyDuplexSide() keeps a pair's state in the duplex members until both sides are
 * finished, and resetDuplexState() clears it.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/images/image_read_service.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-domain/records/value_rules.h"
#include "doc-imaging/book/book_geometry.h"
#include "doc-integration/resources/image_pixel_lease.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QCheckBox>

namespace {

// The banner of a processed shot: a page kept whole although a crop was
// asked for says why.
QString processedShotMessage(const CaptureJobResult& result, const QString& done)
{
    for (const CaptureJobPage& page : result.pages) {
        if (!page.notCroppedReason.isEmpty()) {
            return QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍照，但未裁剪：%1，已保留整幅画面。").arg(page.notCroppedReason);
        }
    }
    return done;
}

} // namespace

// Does nothing unless the audit manager is bound. Pages can be handed over in two ways: images
// carries pixels still in memory, pages refers to stored files by path and size. physicalPages
// counts what was photographed, not what came out: a spread split into two pages is still 1, a
// duplex pair 2. An event that is refused is logged and does not disturb the capture.
void CameraCapturePage::recordCameraAudit(const PendingCameraCapture& pending, bool success, int physicalPages,
                                          const QString& outcome, const QString& errorCode,
                                          const QString& errorMessage, const QList<QImage>& images,
                                          const QList<CaptureSessionPage>& pages)
{
    using namespace doc::audit;
    DeviceAuditManager& audit = DeviceAuditManager::instance();
    if (!audit.isBound()) {
        return;
    }
    AuditEvent event;
    event.clientEventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.eventType = AuditEventType::SCAN;
    event.result = success ? AuditResult::SUCCESS : AuditResult::FAILED;
    // The moment of the shot counts, not that of the processing; the present time is a fallback
    // for a capture without one.
    event.clientOccurredAt = pending.capturedAt.isValid() ? pending.capturedAt : QDateTime::currentDateTimeUtc();
    event.outcomeDetail = outcome;
    event.errorCode = errorCode;
    event.errorMessage = errorMessage;
    event.physicalPageCount = qMax(0, physicalPages);
    const doc::integration::CameraDevice* device = currentDevice();
    const QString name = device ? device->description : QString();
    event.externalDevice = QJsonObject{{QStringLiteral("type"), QStringLiteral("CAMERA")},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("deviceId"), deviceId_},
                                       {QStringLiteral("source"), QStringLiteral("HIGH_CAMERA")}};
    event.parameters = QJsonObject{{QStringLiteral("processingMode"), pending.mode}, {QStringLiteral("dpi"), pending.dpi}};
    if (pending.mode == int(CaptureMode::Region)) {
        event.parameters.insert(QStringLiteral("regionSelectionCount"), pending.regionCount);
    }
    QList<AuditPageImage> auditPages;
    for (const QImage& image : images) {
        auditPages.append({image, pending.dpi, QString(), QSize()});
    }
    for (const CaptureSessionPage& page : pages) {
        // A page without a hash has no stored image to refer to and is left out. The dpi is raised
        // to at least 1, so 0 is sent as 1.
        if (doc::domain::isNonBlank(page.imageAsset.hash)) {
            auditPages.append({QImage(), qMax(1, page.summary.dpi), page.imageAsset.path, page.imageAsset.size});
        }
    }
    QString error;
    if (!audit.submitEvent(event, auditPages, &error)) {
        qWarning().noquote() << "[CameraCapturePage] audit event not recorded:" << error;
    }
}

// Gives a page its final status together with the reasons. A failure without an error text, such
// as a missing queue, is passed back quietly; one with a text is also logged and shown to the
// user.
bool CameraCapturePage::markPageTerminal(int sequence, const QString& status, const QString& taskId,
                                         const QStringList& warnings)
{
    if (!queue_) {
        return false;
    }
    QString error;
    if (queue_->markSequenceTerminal(sequence, status, taskId, warnings, &error)) {
        return true;
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << "[CameraCapturePage] terminal page update failed:" << sequence << error;
        showStatusMessage(error, true);
    }
    return false;
}

// The id check makes a result count once: the pending entry is removed before a branch runs, so a
// second delivery of the same id is dropped. One branch of the long chain then handles the
// outcome, and the steps after it, from the session snapshot to the hand-over, run whichever
// branch was taken.
void CameraCapturePage::handleCaptureJobResult(const CaptureJobResult& result)
{
    if (result.requestId == 0 || !pendingCaptures_.contains(result.requestId)) {
        return;
    }
    const PendingCameraCapture pending = pendingCaptures_.value(result.requestId);
    // The side was stored, but its pixels did not come along, and composing needs them. Returning
    // before the entry is removed keeps the request pending and counted in inFlight_ until the
    // read ends. The repeated call does not turn in here again, as it brings either an image or a
    // failed status.
    if (pending.mode == int(CaptureMode::Duplex) && result.status == 0 && !result.persistedPages.isEmpty()
        && repository_ && (result.pages.isEmpty() || result.pages.first().image.isNull())) {
        readBackDuplexSide(result.requestId, result);
        return;
    }
    pendingCaptures_.remove(result.requestId);
    const QUuid sessionId = sessionId_;
    if (inFlight_ > 0) {
        --inFlight_;
    }
    // Only a shown book page with live recognition keeps using the model.
    if (!isVisible() || currentCaptureMode() != int(CaptureMode::Book) || !settings_.book.livePreviewRecognition) {
        releaseInactiveVisionModel();
    }
    const bool bookPipeline = result.mode == int(CaptureMode::Book);
    // The image the job worked on is preferred; the still kept with the request stands in when the
    // job sent none. It can be null, which the last branch tests before it treats the original as
    // kept.
    const QImage original = !result.sourceImage.isNull() ? result.sourceImage : pending.stillImage;
    // Builds the page for an outcome that gave no finished result. It starts out excluded, and the
    // branch that keeps a usable original clears that flag. The dpi comes from the result if it is
    // at least 1: with 0 there and 300 in the request, the item gets 300.
    const auto problemItem = [&](const QString& taskId, const QString& status, const QString& warning) {
        CaptureItem item;
        item.image = original;
        item.thumbnailImage = original.isNull() ? QImage() : scaledCaptureThumbnail(original, captureThumbnailSize());
        item.source = 1;
        item.dpi = result.dpi >= 1 ? result.dpi : pending.dpi;
        item.sequence = pending.sequence;
        item.excluded = true;
        item.taskId = taskId;
        item.status = status;
        if (!warning.trimmed().isEmpty()) {
            item.warnings.append(warning);
        }
        return item;
    };
    const auto storeFailure = [](const QString& message) {
        return message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "图像写入会话缓存失败") : message;
    };
    // A shot the session could not store leaves its placeholder failed and
    // stops auto capture, which would only fail again.
    const auto failStoringShot = [&](const QString& message) {
        markPageTerminal(pending.sequence, storeFailure(message), {}, {});
        if (optionBoxes_.size() > 6) {
            optionBoxes_.at(6)->setChecked(false);
        }
        updateShutterButton(false);
        showStatusMessage(message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "图像写盘失败，已停止自动拍摄；此前页面仍已保留。") : message,
                          true);
    };
    if (pending.mode == int(CaptureMode::Duplex)) {
        // Duplex results, failed ones included, bypass the branches below, because a side is
        // judged together with its partner.
        applyDuplexSide(pending, result);
    } else if (result.blankPage) {
        // A blank page leaves no result: its placeholder is taken out of the queue, while the
        // audit still records one photographed page with a failed outcome. If the removal does not
        // succeed, the page stays and the user is told.
        QString error;
        const bool removed = queue_->removeBySequence(pending.sequence, &error);
        recordCameraAudit(pending, false, 1, QStringLiteral("BLANK_PAGE_EXCLUDED"), QStringLiteral("CAMERA_BLANK_PAGE"),
                          QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪采集到的页面被当前规则判定为空白页"), {});
        updateShutterButton(false);
        if (removed) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "检测到空白页，已从页面队列中删除。"), false);
        } else {
            showStatusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "空白页删除失败，原页面仍保留在队列中。") : error, true);
        }
    } else if (!result.persistedPages.isEmpty()) {
        // These pages are in the session already, so the queue rows are built from the stored
        // summaries. This branch comes before those for correction and failure, so a stored page
        // with such an outcome is handled here.
        QList<CaptureItem> items;
        for (const CaptureSessionPage& page : result.persistedPages) {
            items.append(doc::app::makeCaptureItem(page.summary));
        }
        if (items.size() == 1) {
            queue_->replaceBySequence(pending.sequence, items.first());
        } else {
            queue_->replaceSequenceWithItems(pending.sequence, items);
        }
        if (result.status == 0) {
            recordCameraAudit(pending, true, 1, QStringLiteral("SUCCESS"), {}, {}, {}, result.persistedPages);
            showStatusMessage(pending.mode == int(CaptureMode::Book) ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍页面已完成处理并安全落盘。")
                                                                     : processedShotMessage(result, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍照并写入采集会话")),
                              false);
        } else {
            recordCameraAudit(pending, false, 1,
                              result.needsCorrection ? QStringLiteral("MANUAL_CORRECTION_REQUIRED")
                                                     : QStringLiteral("PROCESSING_FAILED"),
                              result.needsCorrection ? QStringLiteral("CAMERA_NEEDS_CORRECTION")
                                                     : QStringLiteral("CAMERA_PROCESSING_FAILED"),
                              result.message, {});
            const QString message = result.needsCorrection ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍画面已保留，请在队列中点击校正。") : result.message;
            // The flag follows the status code, not needsCorrection: codes 2 and 4 are shown as
            // plain notices, other unsuccessful codes as errors.
            showStatusMessage(message, result.status != 2 && result.status != 4);
        }
        updateShutterButton(false);
    } else if (result.needsCorrection) {
        CaptureItem item = problemItem(QStringLiteral("camera.book.needs_correction"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需要人工校正"),
                                       QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "页面边界不够清晰，点击“校正”后继续处理"));
        // A correction starts from the full photo and the geometry found so far, so both travel
        // with the item, and hasBookGeometry tells that they are there.
        item.originalImage = original;
        item.bookGeometry = result.bookGeometry;
        item.bookSelection = result.book.pageSelection;
        item.hasBookGeometry = true;
        queue_->replaceBySequence(pending.sequence, item);
        recordCameraAudit(pending, false, 1, QStringLiteral("MANUAL_CORRECTION_REQUIRED"), QStringLiteral("CAMERA_NEEDS_CORRECTION"),
                          QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪页面需要人工校正后才能形成最终成稿"), {});
        updateShutterButton(false);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍画面已保留，请在队列中点击校正。"), false);
    } else if (result.status == int(CaptureJobStatus::Failed) && repository_ && !sessionId.isNull()) {
        // With a session behind the queue, Failed is treated as a storing failure and ends
        // automatic capture; without one the result goes on to the last branch.
        failStoringShot(result.message);
    } else if (result.status == 0 && !result.pages.isEmpty()) {
        QList<CaptureItem> items;
        for (int i = 0; i < result.pages.size(); ++i) {
            const CaptureJobPage& page = result.pages.at(i);
            CaptureItem item;
            item.image = page.image;
            item.thumbnailImage = scaledCaptureThumbnail(page.image, captureThumbnailSize());
            item.source = 1;
            item.dpi = result.dpi;
            // The first page takes over the placeholder's number, further ones draw fresh numbers:
            // with placeholder 7 and captureSequence_ at 9, a spread becomes 7 and 9, and the
            // counter moves to 10.
            item.sequence = i == 0 ? pending.sequence : captureSequence_++;
            item.taskId = bookPipeline ? QStringLiteral("camera.book") : QStringLiteral("camera.capture");
            item.status = !page.notCroppedReason.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未裁剪（已保留整幅画面）")
                          : page.warnings.isEmpty()            ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保存")
                                                               : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需检查");
            item.warnings = page.warnings;
            item.barcodes = page.barcodes;
            if (bookPipeline) {
                item.originalImage = result.sourceImage;
                // A spread's pages keep the geometry, so either can be corrected later.
                if (result.bookLayout == 2) {
                    item.bookGeometry = result.bookGeometry;
                    item.bookSide = page.bookSide;
                    // Selection 3, the spread merged into one picture, is kept as it is; otherwise
                    // the item records its own side, 1 for bookSide 0 and 2 for the other.
                    item.bookSelection = result.book.pageSelection == 3 ? 3 : (page.bookSide == 0 ? 1 : 2);
                    item.hasBookGeometry = true;
                }
            }
            items.append(item);
        }
        QString error;
        if (!queue_->replaceSequenceWithItems(pending.sequence, items, &error)) {
            // The session kept only the placeholder: the shot failed, not succeeded.
            recordCameraAudit(pending, false, 1, QStringLiteral("PROCESSING_FAILED"),
                              QStringLiteral("CAMERA_PROCESSING_FAILED"), storeFailure(error), {});
            failStoringShot(error);
        } else {
            QList<QImage> images;
            for (const CaptureJobPage& page : result.pages) {
                images.append(page.image);
            }
            recordCameraAudit(pending, true, 1, QStringLiteral("SUCCESS"), {}, {}, images);
            updateShutterButton(false);
            // QT_TRANSLATE_NOOP marks the literals for the translation tools and leaves them
            // untranslated. The lookup happens in translate() below, which gets a variable and so
            // offers those tools no text to collect.
            const char* done = !bookPipeline                         ? QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍照并自动保存")
                               : result.bookLayout == 1               ? QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "曲面单页已完成自动展平。")
                               : result.book.pageSelection == 3       ? QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍双页已展平并合并为一张。")
                                                                      : QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍双页已拆分并完成曲面处理。");
            showStatusMessage(processedShotMessage(result, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", done)), false);
        }
    } else {
        // boundaryLost and timedOut exclude each other, being tests on one status, but a timed-out
        // book shot sets both timedOut and bookCorrection. The correction branch is asked first,
        // so that shot becomes a correction item, and it still counts as a kept original further
        // down.
        const bool boundaryLost = result.status == int(CaptureJobStatus::BoundaryNotFound) && !original.isNull();
        const bool timedOut = result.status == int(CaptureJobStatus::TimedOut) && !original.isNull();
        const bool bookCorrection = bookPipeline && !original.isNull()
                                    && (result.status == int(CaptureJobStatus::TimedOut)
                                        || result.status == int(CaptureJobStatus::BookModelUnavailable));
        CaptureItem item;
        if (boundaryLost) {
            item = problemItem(QStringLiteral("camera.autocrop.failed"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "边界未识别（原图已保存）"),
                               QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到文档边界，已保存原图，请在编辑中检查或裁剪"));
        } else if (bookCorrection) {
            item = problemItem(QStringLiteral("camera.book.needs_correction"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需要人工校正"), result.message);
            item.originalImage = original;
            // The job's geometry is used if it is valid for the photo's size; otherwise the
            // outline held by the live tracker is the starting point.
            item.bookGeometry = doc::imaging::isValidBookGeometry(result.bookGeometry, original.size())
                                    ? result.bookGeometry
                                    : contourTracker_.anchorBookResult();
            item.bookSelection = result.book.pageSelection;
            item.hasBookGeometry = true;
        } else if (timedOut) {
            item = problemItem(QStringLiteral("camera.processing.timeout"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理超时（原图已保存）"), result.message);
        } else {
            item = problemItem(QStringLiteral("camera.processing.failed"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理失败（未保存）"), result.message);
        }
        // A kept original takes part in saving.
        if (boundaryLost || timedOut) {
            // Example: a book shot that timed out is included, while one that ended with
            // BookModelUnavailable stays excluded.
            item.excluded = false;
        }
        queue_->replaceBySequence(pending.sequence, item);
        recordCameraAudit(pending, false, 1, QStringLiteral("PROCESSING_FAILED"), QStringLiteral("CAMERA_PROCESSING_FAILED"),
                          result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪采集处理失败") : result.message, {});
        updateShutterButton(false);
        if (boundaryLost) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到文档边界，已保存原图，可在编辑中继续处理。"), false);
        } else {
            showStatusMessage(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集处理失败") : result.message, true);
        }
    }
    // The snapshot is read after the branch has changed the queue, so the revision sent out is the
    // one reached by then. A snapshot with a null id sends nothing.
    if (repository_ && !sessionId.isNull()) {
        const doc::app::CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId);
        if (!snapshot.sessionId.isNull()) {
            emit captureSessionUpdated({snapshot.sessionId, snapshot.revision});
        }
    }
    requestSave();
    completeHandOverIfIdle();
}

// Loads the stored image of one side and sends the completed result through
// handleCaptureJobResult() again. The request stays pending meanwhile, so duplexFront can still be
// looked up when the pixels arrive. An unreadable image becomes a Failed result, which lets the
// pair come to an end instead of waiting for this side.
void CameraCapturePage::readBackDuplexSide(quint64 requestId, const CaptureJobResult& result)
{
    const doc::domain::ImageAssetRef asset = result.persistedPages.first().imageAsset;
    const QUuid sessionId = sessionId_;
    const auto service = doc::app::ImageReadService::forStore(repository_->assetStore());
    const auto apply = [this, requestId, sessionId, result](const doc::app::ImageReadResult& read) {
        // A read that ends after a change of session, or after the request was dropped, is
        // ignored.
        if (sessionId_ != sessionId || !pendingCaptures_.contains(requestId)) {
            return;
        }
        CaptureJobResult copy = result;
        // On success the lease goes into the member of its side and is held there along with the
        // image taken from it, until resetDuplexState() lets go of both.
        if (!read.pixels || read.image().isNull()) {
            copy.status = int(CaptureJobStatus::Failed);
            copy.message = read.error;
        } else {
            (pendingCaptures_.value(requestId).duplexFront ? duplexFrontLease_ : duplexBackLease_) = read.pixels;
            if (copy.pages.isEmpty()) {
                copy.pages.append(CaptureJobPage());
            }
            copy.pages.first().image = read.image();
        }
        handleCaptureJobResult(copy);
    };
    // A stored page without an image (a placeholder) has nothing to read back.
    const quint64 ticket = service && asset.isValid() ? service->requestOriginal(asset, this, apply) : 0;
    if (ticket == 0) {
        // A refused read never calls back: the side fails now instead of
        // holding its place in the shots in flight for good.
        doc::app::ImageReadResult refused;
        refused.error = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面单页读取失败");
        apply(refused);
    }
}

// Handles one side at a time, in whatever order they finish. It first records this side, then
// looks at the pair: wait for the other side, give up, or compose. A failed side is marked ready
// too, since ready means finished here, and the pair could not be closed otherwise.
void CameraCapturePage::applyDuplexSide(const PendingCameraCapture& pending, const CaptureJobResult& result)
{
    const bool front = pending.duplexFront;
    const bool failed = result.status != 0 || (result.pages.isEmpty() && result.persistedPages.isEmpty());
    if (failed) {
        const QString message = result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面单页处理失败") : result.message;
        // The stored page replaces the placeholder first, so that the terminal mark below lands on
        // the row that stays.
        if (!result.persistedPages.isEmpty()) {
            queue_->replaceBySequence(pending.sequence, doc::app::makeCaptureItem(result.persistedPages.first().summary));
        }
        markPageTerminal(pending.sequence, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理失败（未保存）"), QStringLiteral("camera.duplex.failed"), {message});
        duplexFailed_ = true;
        (front ? duplexFrontReady_ : duplexBackReady_) = true;
    } else {
        CaptureItem item;
        if (!result.persistedPages.isEmpty()) {
            item = doc::app::makeCaptureItem(result.persistedPages.first().summary);
        } else {
            item.image = result.pages.first().image;
            item.thumbnailImage = scaledCaptureThumbnail(item.image, captureThumbnailSize());
            item.source = 1;
            item.dpi = result.dpi >= 1 ? result.dpi : pending.dpi;
            item.sequence = pending.sequence;
        }
        // The page waits for its partner: pending keeps it unfinished, and it is also what
        // pairFailure looks for when it closes the leftovers.
        item.pending = true;
        item.taskId = QStringLiteral("camera.duplex.waiting");
        item.warnings = result.pages.isEmpty() ? QStringList() : result.pages.first().warnings;
        queue_->replaceBySequence(pending.sequence, item);
        const QImage side = result.pages.isEmpty() ? QImage() : result.pages.first().image;
        if (front) {
            duplexFrontImage_ = side;
            duplexFrontReady_ = true;
        } else {
            duplexBackImage_ = side;
            duplexBackReady_ = true;
        }
        for (const QString& warning : item.warnings) {
            if (!duplexWarnings_.contains(warning)) {
                duplexWarnings_.append(warning);
            }
        }
    }
    // Ends the pair without a sheet. The two sequence numbers must be read before
    // resetDuplexState() sets them to -1. Rows no longer pending, such as a side already marked as
    // failed, keep their own status and reason.
    const auto pairFailure = [this, &pending] {
        for (int sequence : {duplexFrontSequence_, duplexBackSequence_}) {
            if (queue_->itemAt(queue_->rowOfSequence(sequence)).pending) {
                markPageTerminal(sequence, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成未完成"), QStringLiteral("camera.duplex.incomplete"),
                                 {QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "另一面处理失败或合成结果未保存")});
            }
        }
        resetDuplexState();
        recordCameraAudit(pending, false, 2, QStringLiteral("DUPLEX_PROCESSING_FAILED"),
                          QStringLiteral("CAMERA_DUPLEX_FAILED"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪正反面处理未能完成"), {});
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成失败，已成功落盘的页面仍保留，请检查后重试。"), true);
    };
    // Reached while the back has not been shot or the front is unfinished. If the front failed and
    // there is no back yet, the pair is dropped at once. If the back failed while the front is
    // still being processed, duplexFailed_ remembers it until the front is finished too.
    if (duplexFrontSequence_ < 0 || duplexBackSequence_ < 0 || !duplexFrontReady_) {
        if (duplexFailed_ && duplexBackSequence_ < 0) {
            resetDuplexState();
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正面处理失败，请检查页面状态后重新拍摄。"), true);
        } else if (duplexBackSequence_ < 0) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正面已进入队列，请继续拍摄反面。"), false);
        } else {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面正在后台处理。"), false);
        }
    } else if (!duplexBackReady_) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面正在后台处理。"), false);
    } else if (duplexFailed_) {
        pairFailure();
    } else {
        // The weaker side decides. Below 85 percent of the requested resolution the sheet gets a
        // warning: for 300 PPI the limit is 255, so 240 warns and 255 does not. A value of 0 gives
        // no warning.
        const int effective = qMin(duplexSheetEffectiveDpi(duplexFrontImage_.size(), duplexPairOptions_),
                                   duplexSheetEffectiveDpi(duplexBackImage_.size(), duplexPairOptions_));
        if (effective > 0 && effective < int(std::lround(duplexPairOptions_.outputPpi * 0.85))) {
            const QString warning = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "原图像素不足，合成后的有效精度约为 %1 PPI").arg(effective);
            if (!duplexWarnings_.contains(warning)) {
                duplexWarnings_.append(warning);
            }
        }
        const QImage sheet = composeDuplexSheet(duplexFrontImage_, duplexBackImage_, duplexPairOptions_);
        CaptureItem item;
        item.image = sheet;
        item.thumbnailImage = sheet.isNull() ? QImage() : scaledCaptureThumbnail(sheet, captureThumbnailSize());
        item.source = 1;
        item.dpi = duplexPairOptions_.outputPpi;
        item.sequence = duplexFrontSequence_;
        item.taskId = QStringLiteral("camera.duplex");
        item.status = duplexWarnings_.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保存") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需检查");
        item.warnings = duplexWarnings_;
        // The back is removed after the sheet has taken the front's row. If composing or storing
        // fails, the back has not been removed, and pairFailure() finishes the rows that are still
        // pending.
        if (sheet.isNull() || !queue_->replaceBySequence(duplexFrontSequence_, item)) {
            pairFailure();
        } else {
            queue_->removeBySequence(duplexBackSequence_);
            recordCameraAudit(pending, true, 2, QStringLiteral("SUCCESS"), {}, {}, {sheet});
            resetDuplexState();
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面已完成合成。"), false);
        }
    }
    updateShutterButton(false);
}

// Forgets the current pair; -1 marks a side that has not been shot. Queue rows are not touched, so
// callers finish or replace them first. The options are copied from settings_.duplex because
// composing works from this copy: a change to the settings has no effect on the sheet until they
// are copied again.
void CameraCapturePage::resetDuplexState()
{
    duplexFrontSequence_ = -1;
    duplexBackSequence_ = -1;
    duplexFrontReady_ = false;
    duplexBackReady_ = false;
    duplexFailed_ = false;
    duplexFrontImage_ = QImage();
    duplexBackImage_ = QImage();
    duplexWarnings_.clear();
    duplexPairOptions_ = settings_.duplex;
    duplexFrontLease_.reset();
    duplexBackLease_.reset();
}

void CameraCapturePage::clearDuplexComposition()
{
    // The waiting front is stored as a pending page: it must end as a
    // finished page with its reason, not stay pending in the session.
    if (duplexFrontSequence_ >= 0 && queue_) {
        // Has to come before the reset, which would lose the front's sequence number.
        markPageTerminal(duplexFrontSequence_, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成已取消"), QStringLiteral("camera.duplex.cancelled"),
                         {QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仅有单面，未加入自动保存")});
    }
    resetDuplexState();
    applyCaptureMode();
    updateShutterButton(capturing_);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已清空双面合成，请重新拍摄正面。"), false);
}

