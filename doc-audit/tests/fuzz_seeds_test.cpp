/*
 * Builds sample audit events, server replies and device binding files, and passes the bytes of
 * each to checkFuzzSeed under a target name and a seed file name. Events and binding files come
 * from the module's own serialisers, so a change in either format changes the bytes checked here;
 * the replies are put together by hand. The seeds differ in framing: events are bare JSON, replies
 * carry two leading bytes and bindings one.
 */
#include "doc-audit/audit_event.h"
#include "doc-audit/device_settings.h"
#include "doc-audit/tests/audit_test_support.h"
#include "testing/fuzz_seeds.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace doc::audit;

namespace {

// Events as the recorder settles them and the queue stores them.
TEST(AuditFuzzSeeds, AreWhatTheWritersWrite)
{
    AuditEvent scan = audit_test::sampleEvent(1);
    scan.pageCount = 3;
    scan.physicalPageCount = 3;
    scan.policyVersion = 7;
    scan.parameters = QJsonObject{{QStringLiteral("dpi"), 300}, {QStringLiteral("colorMode"), QStringLiteral("GRAY")}};
    AuditEvent print = audit_test::sampleEvent(2);
    // A failed print carries both error fields and needs no evidence, so it covers a path the
    // successful scan does not.
    print.eventType = AuditEventType::PRINT;
    print.result = AuditResult::FAILED;
    print.errorCode = QStringLiteral("PRINTER_OFFLINE");
    print.errorMessage = QStringLiteral("打印机未连接");
    print.evidenceState = AuditEvidenceState::NOT_REQUIRED;
    print.imageMode = QStringLiteral("METADATA_ONLY");
    AuditEvent noPage = audit_test::sampleEvent(3);
    noPage.evidenceState = AuditEvidenceState::CAPTURE_FAILED;
    noPage.evidenceErrorCode = QStringLiteral("NO_FINAL_PAGE");
    noPage.evidenceErrorMessage = QStringLiteral("没有可上报的最终成稿页");
    // Numbering follows the order of the list below: scan is event-1.json, print event-2.json,
    // noPage event-3.json. An event inserted before the end renames those after it.
    int n = 0;
    for (const AuditEvent& event : {scan, print, noPage}) {
        checkFuzzSeed("doc-audit", "audit_event", QStringLiteral("event-%1.json").arg(++n),
                      compactJsonText(auditEventToJson(event)));
    }

    // The test server's replies: status byte (an index into the target's
    // table), page-count byte, body.
    const auto envelope = [](int code, const char* message, const QJsonObject& data) {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                         {QStringLiteral("msg"), QString::fromUtf8(message)},
                                         {QStringLiteral("data"), data}})
            .toJson(QJsonDocument::Compact);
    };
    const QJsonObject policy{{QStringLiteral("policyVersion"), 3},
                             {QStringLiteral("uploadEnabled"), true},
                             {QStringLiteral("imageMode"), QStringLiteral("THUMBNAIL")},
                             {QStringLiteral("imageRetentionDays"), 30},
                             {QStringLiteral("metadataRetentionDays"), 365},
                             {QStringLiteral("queueLimitGb"), 5},
                             {QStringLiteral("maxPageMb"), 20}};
    const struct {
        const char* name;
        // An index, not the HTTP code: refused.bin has 5 here and 401 in its body. The two are set
        // separately and must be kept in step by hand.
        char status;
        // In upsert.bin this is 3 while the body accepts pages 1 and 3, so page 2 is left out.
        char pages;
        QByteArray body;
    } replies[] = {
        {"enroll.bin", 0, 0, envelope(200, "ok", {{QStringLiteral("policy"), policy}})},
        {"heartbeat.bin", 0, 0, envelope(200, "ok", {{QStringLiteral("policy"), policy}})},
        {"upsert.bin", 0, 3, envelope(200, "ok", {{QStringLiteral("acceptedPages"), QJsonArray{1, 3}}})},
        {"state.bin", 0, 2, envelope(200, "ok", {{QStringLiteral("state"), QStringLiteral("COMPLETE")}})},
        {"refused.bin", 5, 0, envelope(401, "unknown device", {})},
        {"busy.bin", 11, 1, envelope(503, "maintenance", {})},
    };
    for (const auto& reply : replies) {
        // The count-and-character constructor keeps a zero byte, which a C string would end at:
        // upsert.bin starts with bytes 0 and 3, then the JSON.
        checkFuzzSeed("doc-audit", "device_reply", QString::fromLatin1(reply.name),
                      QByteArray(1, reply.status) + QByteArray(1, reply.pages) + reply.body);
    }

    // Binding files as the store writes them, whole and as their payload.
    const DeviceBinding binding{QStringLiteral("https://audit.example.com"), QStringLiteral("财务部扫描电脑"),
                                QStringLiteral("ABCD-1234-EF56-7890-AAAA"),
                                QStringLiteral("8b0e6c7c-1f5e-4d47-9a36-0c2ad0e6a111")};
    const QByteArray file = deviceBindingFileBytes(binding, defaultBindingChecksumPrefix());
    // A missing payload key would give an empty array here, not an error.
    const QByteArray payload = QByteArray::fromBase64(
        QJsonDocument::fromJson(file).object().value(QStringLiteral("payload")).toString().toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    DeviceBinding read;
    // Parsing needs the checksum prefix the file was written with; a failure ends the test before
    // either binding seed is checked.
    ASSERT_TRUE(parseDeviceBindingFile(file, defaultBindingChecksumPrefix(), &read));
    // The leading byte tells the two forms apart: 0 before a whole file, 1 before a bare payload.
    checkFuzzSeed("doc-audit", "device_binding", QStringLiteral("file.json"), QByteArray(1, '\0') + file);
    checkFuzzSeed("doc-audit", "device_binding", QStringLiteral("payload.json"), QByteArray(1, '\1') + payload);
}

} // namespace
