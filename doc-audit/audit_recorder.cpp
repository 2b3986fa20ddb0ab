#include "doc-audit/audit_recorder.h"

#include "doc-audit/owner_only_files.h"
#include "doc-domain/records/error_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStorageInfo>
#include <QtCore/QUuid>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <cmath>

namespace doc::audit {

namespace {

using doc::domain::setError;

const QString kOriginalAndThumbnail = QStringLiteral("ORIGINAL_AND_THUMBNAIL");
const QString kMetadataOnly = QStringLiteral("METADATA_ONLY");
constexpr int kThumbnailSide = 1200;
constexpr qint64 kEncoderOverhead = 65536;
constexpr qint64 kMiB = 1048576;
// Below this much free space the spool would crowd out the user's own files.
constexpr qint64 kMinimumFreeSpool = 2147483647;

bool imagesWanted(const DevicePolicy& policy)
{
    return policy.uploadEnabled && policy.imageMode != kMetadataOnly;
}

} // namespace

qint64 estimateAuditMemoryBytes(const QList<AuditPageImage>& pages, const DevicePolicy& policy)
{
    if (!imagesWanted(policy)) {
        return 0;
    }
    qint64 total = 0;
    for (const AuditPageImage& page : pages) {
        const QSize size = page.image.isNull() ? page.pixelSize : page.image.size();
        if (!size.isValid() || size.isEmpty()) {
            continue;
        }
        if (policy.imageMode == kOriginalAndThumbnail) {
            if (!page.image.isNull()) {
                total += page.image.sizeInBytes();
            } else {
                const qint64 decoded = qint64(size.width()) * size.height() * 4;
                const qint64 fileSize = page.assetPath.isEmpty() ? 0 : QFileInfo(page.assetPath).size();
                total += std::max(decoded, fileSize);
            }
            total += kEncoderOverhead;
        }
        const QSize thumbnail = size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio);
        total += qint64(thumbnail.width()) * thumbnail.height() * 4 + kEncoderOverhead;
    }
    return total;
}

QString auditSpoolFileName(int pageNo, const QString& kind)
{
    return QStringLiteral("page-%1-%2").arg(pageNo, 4, 10, QLatin1Char('0')).arg(kind);
}

bool writeAuditSpoolImage(const QString& path, const QImage& image, const char* format, int quality, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "无法创建审计暂存图片"));
        return false;
    }
    // Page images are evidence: this account's only, whatever the umask.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image)) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "审计图片编码失败：%1")
                            .arg(writer.errorString()));
        return false;
    }
    if (!file.commit()) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "审计图片编码失败：%1")
                            .arg(file.errorString()));
        return false;
    }
    return true;
}

QString sha256OfFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "无法读取审计暂存图片"));
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "无法计算审计图片 SHA-256"));
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

AuditRecorder::AuditRecorder(AuditQueue* queue, const QString& spoolRoot)
    : queue_(queue)
    , spoolRoot_(QDir::cleanPath(QFileInfo(spoolRoot).absoluteFilePath()))
{}

bool AuditRecorder::enqueueMetadataOnly(AuditEvent event, const QString& code, const QString& message, QString* error)
{
    event.evidenceState = AuditEvidenceState::CAPTURE_FAILED;
    event.evidenceErrorCode = code;
    event.evidenceErrorMessage = message;
    if (queue_->enqueue(event, {}, error)) {
        return true;
    }
    if (error && error->isEmpty()) {
        *error = message;
    }
    return false;
}

bool AuditRecorder::record(AuditEvent event, const QList<AuditPageImage>& pages, const DevicePolicy& policy,
                           QString* error)
{
    if (!queue_) {
        setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "审计队列尚未初始化"));
        return false;
    }
    event.policyVersion = policy.version;
    event.imageMode = policy.uploadEnabled ? policy.imageMode : kMetadataOnly;
    event.maxPageMb = std::clamp(policy.maxPageMb, 1, 100);
    event.evidenceState =
        event.result == AuditResult::FAILED ? AuditEvidenceState::NOT_REQUIRED : AuditEvidenceState::PENDING;

    // The id names the spool folder, so only a brace-less UUID will do.
    const QUuid id = QUuid::fromString(event.clientEventId);
    if (id.isNull() || event.clientEventId.toLower() != id.toString(QUuid::WithoutBraces)) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "审计事件编号必须是无大括号 UUID"));
        return false;
    }
    if (event.result == AuditResult::FAILED) {
        event.pageCount = 0;
        return queue_->enqueue(event, {}, error);
    }
    if (pages.isEmpty()) {
        event.pageCount = std::max(event.pageCount, event.physicalPageCount);
        return enqueueMetadataOnly(
            event, QStringLiteral("NO_FINAL_PAGE"),
            QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "没有可上报的最终成稿页"), error);
    }
    event.pageCount = static_cast<int>(pages.size());

    if (!makeOwnerOnlyFolder(spoolRoot_)) {
        return enqueueMetadataOnly(
            event, QStringLiteral("SPOOL_UNAVAILABLE"),
            QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "无法创建审计图片暂存目录"), error);
    }
    QStorageInfo volume(spoolRoot_);
    volume.refresh();
    if (volume.isValid() && volume.bytesAvailable() <= kMinimumFreeSpool) {
        return enqueueMetadataOnly(
            event, QStringLiteral("IMAGE_QUEUE_FULL"),
            QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "磁盘剩余空间低于 2 GB，未暂存审计图片"),
            error);
    }
    const QString eventFolder = QDir(spoolRoot_).filePath(event.clientEventId);
    if (!makeOwnerOnlyFolder(eventFolder)) {
        return enqueueMetadataOnly(
            event, QStringLiteral("SPOOL_UNAVAILABLE"),
            QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "无法创建本次审计事件目录"), error);
    }
    const auto dropFolder = [&eventFolder] { QDir(eventFolder).removeRecursively(); };

    QList<AuditPage> staged;
    qint64 stagedBytes = 0;
    const qint64 pageLimit = std::min(qint64(policy.maxPageMb) * kMiB, 100 * kMiB);
    for (int n = 1; n <= pages.size(); ++n) {
        AuditPage page;
        QString stageError;
        if (!stagePage(eventFolder, n, pages.at(n - 1), policy, &page, &stageError)) {
            dropFolder();
            return enqueueMetadataOnly(event, QStringLiteral("IMAGE_ENCODE_FAILED"),
                                       stageError.isEmpty() ? QCoreApplication::translate(
                                           "Quillo::doc-audit/audit_recorder", "审计图片编码失败")
                                                            : stageError,
                                       error);
        }
        if (page.originalSize > pageLimit) {
            dropFolder();
            return enqueueMetadataOnly(
                event, QStringLiteral("IMAGE_TOO_LARGE"),
                QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "第 %1 页成稿超过 %2 MB 上限")
                    .arg(n)
                    .arg(policy.maxPageMb),
                error);
        }
        stagedBytes += page.originalSize + page.thumbnailSize;
        staged.append(page);
    }
    if (queue_->pendingBytes() + stagedBytes > policy.queueLimitBytes()) {
        dropFolder();
        return enqueueMetadataOnly(
            event, QStringLiteral("IMAGE_QUEUE_FULL"),
            QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "审计图片队列已达到 %1 GB 上限")
                .arg(policy.queueLimitGb),
            error);
    }
    if (!queue_->enqueue(event, staged, error)) {
        // No spool folder may exist without its queue entry.
        dropFolder();
        return false;
    }
    return true;
}

bool AuditRecorder::stagePage(const QString& eventFolder, int pageNo, const AuditPageImage& page,
                              const DevicePolicy& policy, AuditPage* out, QString* error)
{
    QImage image = page.image;
    if (image.isNull() && !page.assetPath.isEmpty()) {
        QImageReader reader(page.assetPath);
        image = reader.read();
        if (image.isNull()) {
            setError(error, QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "第 %1 页资产读取失败：%2")
                                .arg(pageNo)
                                .arg(reader.errorString()));
        }
    }
    if (image.isNull() || page.dpi <= 0) {
        if (error && error->isEmpty()) {
            *error =
                QCoreApplication::translate("Quillo::doc-audit/audit_recorder", "第 %1 页图像或 DPI 无效").arg(pageNo);
        }
        return false;
    }
    out->pageNo = pageNo;
    out->width = image.width();
    out->height = image.height();
    out->dpi = page.dpi;
    if (!imagesWanted(policy)) {
        return true;
    }
    const int dotsPerMeter = static_cast<int>(std::lround(page.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    if (policy.imageMode == kOriginalAndThumbnail) {
        out->originalPath = QDir(eventFolder).filePath(auditSpoolFileName(pageNo, QStringLiteral("original.png")));
        if (!writeAuditSpoolImage(out->originalPath, image, "PNG", -1, error)) {
            return false;
        }
        out->originalSize = QFileInfo(out->originalPath).size();
        out->originalSha256 = sha256OfFile(out->originalPath, error);
        if (out->originalSha256.isEmpty()) {
            return false;
        }
    }
    // The longer side is always 1200 pixels, small pages are enlarged.
    const QImage thumbnail =
        image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = QImage();
    out->thumbnailPath = QDir(eventFolder).filePath(auditSpoolFileName(pageNo, QStringLiteral("thumbnail.jpg")));
    if (!writeAuditSpoolImage(out->thumbnailPath, thumbnail, "JPEG", 75, error)) {
        return false;
    }
    out->thumbnailSize = QFileInfo(out->thumbnailPath).size();
    out->thumbnailSha256 = sha256OfFile(out->thumbnailPath, error);
    return !out->thumbnailSha256.isEmpty();
}

} // namespace doc::audit
