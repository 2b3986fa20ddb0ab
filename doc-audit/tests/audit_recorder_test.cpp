#include "doc-audit/audit_recorder.h"
#include "doc-audit/tests/audit_test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace doc::audit;
using namespace audit_test;

namespace {

QImage pageImage(int width, int height, QColor color = QColor(40, 90, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), color);
    return image;
}

class AuditRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(queue.open(nullptr));
    }

    QString spool() const { return QDir(folder.path()).filePath(QStringLiteral("spool")); }
    QString eventFolder(int n) const { return QDir(spool()).filePath(eventId(n)); }

    // The event as the queue stored it, and its pages.
    AuditEvent stored(int n)
    {
        const QString json =
            raw.value(QStringLiteral("SELECT event_json FROM audit_event WHERE client_event_id=?"), {eventId(n)})
                .toString();
        return auditEventFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), nullptr);
    }

    QTemporaryDir folder;
    QString queuePath = QDir(folder.path()).filePath(QStringLiteral("audit-queue.db"));
    AuditQueue queue{queuePath};
    RawDatabase raw{queuePath};
};

TEST_F(AuditRecorderTest, EvidenceFilesAreWrittenAsTheQueueRecordsThem)
{
    const QString asset = QDir(folder.path()).filePath(QStringLiteral("stored-page.jpg"));
    ASSERT_TRUE(pageImage(4000, 3000, Qt::red).save(asset, "JPEG", 90));
    AuditEvent event = sampleEvent(1);
    event.pageCount = 9;
    DevicePolicy policy;
    policy.version = 12;
    policy.maxPageMb = 500;
    AuditRecorder recorder(&queue, spool());
    QString error;
    ASSERT_TRUE(recorder.record(event, {{pageImage(600, 400), 300, {}, {}}, {QImage(), 150, asset, QSize(4000, 3000)}},
                                policy, &error))
        << error.toStdString();

    const AuditEvent queued = stored(1);
    EXPECT_EQ(queued.pageCount, 2);
    EXPECT_EQ(queued.policyVersion, 12);
    EXPECT_EQ(queued.maxPageMb, 100);
    EXPECT_EQ(queued.evidenceState, AuditEvidenceState::PENDING);
    const QList<AuditPage> pages = queue.pages(eventId(1));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(QFileInfo(pages[0].originalPath).fileName(), QStringLiteral("page-0001-original.png"));
    EXPECT_EQ(QFileInfo(pages[1].thumbnailPath).fileName(), QStringLiteral("page-0002-thumbnail.jpg"));
    EXPECT_EQ(QFileInfo(pages[0].originalPath).absolutePath(), eventFolder(1));

    const struct {
        int page;
        QSize original;
        QSize thumbnail;
        int dpi;
    } expected[] = {{0, {600, 400}, {1200, 800}, 300}, {1, {4000, 3000}, {1200, 900}, 150}};
    for (const auto& e : expected) {
        const AuditPage& page = pages[e.page];
        EXPECT_EQ(QSize(page.width, page.height), e.original);
        for (const auto& [path, size, digest, bytes] :
             {std::tuple{page.originalPath, e.original, page.originalSha256, page.originalSize},
              std::tuple{page.thumbnailPath, e.thumbnail, page.thumbnailSha256, page.thumbnailSize}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            EXPECT_EQ(content.size(), bytes);
            EXPECT_EQ(digest,
                      QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
            const QImage image = QImage::fromData(content);
            EXPECT_EQ(image.size(), size) << path.toStdString();
            EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), e.dpi) << path.toStdString();
        }
    }
    // The PNG keeps the page's pixels and its resolution exactly.
    const QImage original(pages[0].originalPath);
    EXPECT_EQ(original.dotsPerMeterX(), 11811);
    EXPECT_EQ(original.pixel(300, 200), pageImage(600, 400).pixel(300, 200));
    EXPECT_EQ(original.pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(AuditRecorderTest, EventsAreQueuedEvenWhenTheirImagesCannotBeKept)
{
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("gone.png"));
    DevicePolicy noUploads;
    noUploads.uploadEnabled = false;
    DevicePolicy thumbnailsOnly;
    thumbnailsOnly.imageMode = QStringLiteral("THUMBNAIL");
    struct Case {
        const char* what;
        std::function<void(AuditEvent&)> change;
        QList<AuditPageImage> pages;
        DevicePolicy policy;
        std::function<void(const AuditEvent&, const QList<AuditPage>&)> check;
    };
    const auto fallback = [](const char* code, QString message) {
        return [code, message](const AuditEvent& event, const QList<AuditPage>& pages) {
            EXPECT_EQ(event.evidenceState, AuditEvidenceState::CAPTURE_FAILED);
            EXPECT_EQ(event.evidenceErrorCode, QLatin1String(code));
            EXPECT_TRUE(event.evidenceErrorMessage.startsWith(message)) << event.evidenceErrorMessage.toStdString();
            EXPECT_TRUE(pages.isEmpty());
        };
    };
    const QImage page = pageImage(300, 200);
    const Case cases[] = {
        {"failed job",
         [](AuditEvent& e) { e.result = AuditResult::FAILED; },
         {{page, 300, {}, {}}},
         {},
         [](const AuditEvent& event, const QList<AuditPage>& pages) {
             EXPECT_EQ(event.pageCount, 0);
             EXPECT_EQ(event.evidenceState, AuditEvidenceState::NOT_REQUIRED);
             EXPECT_TRUE(pages.isEmpty());
         }},
        {"no final page",
         [](AuditEvent& e) { e.physicalPageCount = 2; },
         {},
         {},
         [&](const AuditEvent& event, const QList<AuditPage>& pages) {
             EXPECT_EQ(event.pageCount, 2);
             fallback("NO_FINAL_PAGE", QStringLiteral("没有可上报的最终成稿页"))(event, pages);
         }},
        {"dpi 0",
         [](AuditEvent&) {},
         {{page, 0, {}, {}}, {page, 300, {}, {}}},
         {},
         fallback("IMAGE_ENCODE_FAILED", QStringLiteral("第 1 页图像或 DPI 无效"))},
        {"unreadable file",
         [](AuditEvent&) {},
         {{page, 300, {}, {}}, {QImage(), 300, missing, QSize(10, 10)}},
         {},
         fallback("IMAGE_ENCODE_FAILED", QStringLiteral("第 2 页资产读取失败："))},
        {"uploads disabled",
         [](AuditEvent&) {},
         {{page, 300, {}, {}}, {page, 200, {}, {}}},
         noUploads,
         [](const AuditEvent& event, const QList<AuditPage>& pages) {
             EXPECT_EQ(event.imageMode, QStringLiteral("METADATA_ONLY"));
             EXPECT_EQ(event.evidenceState, AuditEvidenceState::PENDING);
             ASSERT_EQ(pages.size(), 2);
             EXPECT_EQ(pages[1].dpi, 200);
             EXPECT_EQ(pages[1].originalSize + pages[1].thumbnailSize, 0);
             EXPECT_TRUE(pages[0].originalPath.isEmpty());
         }},
        {"unknown image mode",
         [](AuditEvent&) {},
         {{page, 300, {}, {}}},
         thumbnailsOnly,
         [](const AuditEvent& event, const QList<AuditPage>& pages) {
             EXPECT_EQ(event.imageMode, QStringLiteral("THUMBNAIL"));
             ASSERT_EQ(pages.size(), 1);
             EXPECT_TRUE(pages[0].originalPath.isEmpty());
             EXPECT_TRUE(QFileInfo::exists(pages[0].thumbnailPath));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        AuditEvent event = sampleEvent(n);
        c.change(event);
        AuditRecorder recorder(&queue, spool());
        QString error;
        ASSERT_TRUE(recorder.record(event, c.pages, c.policy, &error)) << error.toStdString();
        const QList<AuditPage> pages = queue.pages(eventId(n));
        c.check(stored(n), pages);
        if (pages.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(eventFolder(n)));
        }
    }
    // With uploads disabled the folder stays, empty, for the uploader.
    EXPECT_TRUE(QDir(eventFolder(5)).isEmpty());
}

TEST_F(AuditRecorderTest, OnlyABraceLessUuidNamesAnEvent)
{
    AuditRecorder recorder(&queue, spool());
    for (const QString& id : {QStringLiteral("{") + eventId(1) + QStringLiteral("}"), QString(),
                              QStringLiteral("../../etc"), QStringLiteral("00000000-0000-0000-0000-000000000000")}) {
        AuditEvent event = sampleEvent(1);
        event.clientEventId = id;
        QString error;
        EXPECT_FALSE(recorder.record(event, {}, {}, &error)) << id.toStdString();
        EXPECT_EQ(error, QStringLiteral("审计事件编号必须是无大括号 UUID"));
    }
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM audit_event")).toInt(), 0);
    AuditEvent upper = sampleEvent(1);
    upper.clientEventId = upper.clientEventId.toUpper();
    EXPECT_TRUE(recorder.record(upper, {}, {}, nullptr));
}

TEST_F(AuditRecorderTest, PagesOverTheirLimitOrTheQueuesFallBackWithoutFiles)
{
    // Noise does not compress: about 1.4 MiB of PNG.
    QImage noisy(700, 700, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            line[x] = random.generate() | 0xff000000u;
        }
    }
    AuditRecorder recorder(&queue, spool());
    DevicePolicy small;
    small.maxPageMb = 1;
    ASSERT_TRUE(
        recorder.record(sampleEvent(1), {{pageImage(100, 100), 300, {}, {}}, {noisy, 300, {}, {}}}, small, nullptr));
    EXPECT_EQ(stored(1).evidenceErrorCode, QStringLiteral("IMAGE_TOO_LARGE"));
    EXPECT_EQ(stored(1).evidenceErrorMessage, QStringLiteral("第 2 页成稿超过 1 MB 上限"));
    EXPECT_FALSE(QFileInfo::exists(eventFolder(1)));
    small.maxPageMb = 2;
    ASSERT_TRUE(recorder.record(sampleEvent(2), {{noisy, 300, {}, {}}}, small, nullptr));
    EXPECT_EQ(queue.pages(eventId(2)).size(), 1);

    // What is queued already leaves less than this page needs.
    raw.exec(QStringLiteral("UPDATE audit_page SET original_size=1073741824-1000 WHERE client_event_id=?"),
             {eventId(2)});
    DevicePolicy oneGb;
    oneGb.queueLimitGb = 0;
    ASSERT_TRUE(recorder.record(sampleEvent(3), {{pageImage(100, 100), 300, {}, {}}}, oneGb, nullptr));
    EXPECT_EQ(stored(3).evidenceErrorCode, QStringLiteral("IMAGE_QUEUE_FULL"));
    EXPECT_EQ(stored(3).evidenceErrorMessage, QStringLiteral("审计图片队列已达到 0 GB 上限"));
    EXPECT_FALSE(QFileInfo::exists(eventFolder(3)));
}

TEST(AuditMemoryEstimate, CountsWhatRecordingWillHoldWithoutDecodingFiles)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("page.bin"));
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write(QByteArray(5000000, 'x'));
    bytes.close();
    const AuditPageImage byFile{QImage(), 300, file, QSize(1000, 1000)};
    const AuditPageImage inMemory{QImage(600, 400, QImage::Format_ARGB32), 300, {}, {}};
    DevicePolicy both;
    DevicePolicy thumbnail;
    thumbnail.imageMode = QStringLiteral("THUMBNAIL");
    DevicePolicy metadata;
    metadata.imageMode = QStringLiteral("METADATA_ONLY");
    DevicePolicy disabled;
    disabled.uploadEnabled = false;
    const struct {
        QList<AuditPageImage> pages;
        DevicePolicy policy;
        qint64 bytes;
    } cases[] = {
        {{byFile}, both, 5000000 + 65536 + 1200 * 1200 * 4 + 65536},
        {{byFile}, thumbnail, 1200 * 1200 * 4 + 65536},
        {{inMemory}, both, 600 * 400 * 4 + 65536 + 1200 * 800 * 4 + 65536},
        {{AuditPageImage{QImage(), 300, {}, QSize()}}, both, 0},
        {{byFile, inMemory}, metadata, 0},
        {{byFile}, disabled, 0},
        {{}, both, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(estimateAuditMemoryBytes(c.pages, c.policy), c.bytes);
    }
    EXPECT_EQ(auditSpoolFileName(12345, QStringLiteral("original.png")), QStringLiteral("page-12345-original.png"));
    EXPECT_EQ(auditSpoolFileName(7, QStringLiteral("thumbnail.jpg")), QStringLiteral("page-0007-thumbnail.jpg"));
}

} // namespace
