/*
 * Pins down the JSON form of audit events: the defaults a fresh event is written with, the
 * byte-for-byte stability of its text, and how reading treats damaged members. The tests build an
 * event or a JSON text, pass it through auditEventToJson and auditEventFromJson, and check the
 * fields and the separate validity flag. An unusable member generally costs only its own value,
 * while a bad type, result or time makes the event invalid.
 */
#include "doc-audit/audit_event.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace doc::audit;

namespace {

// Text that is not a JSON object yields an empty object without an error, so a typo in a literal
// shows up as missing members.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(AuditEventJson, ANewEventIsWrittenWholeAndIsNotValidWithoutATime)
{
    const QJsonObject json = auditEventToJson(AuditEvent());
    // Counts every member, so adding or dropping one in the writer fails here even if the checks
    // below still hold.
    EXPECT_EQ(json.size(), 16);
    EXPECT_EQ(json.value(QStringLiteral("eventType")).toString(), QStringLiteral("SCAN"));
    EXPECT_EQ(json.value(QStringLiteral("result")).toString(), QStringLiteral("SUCCESS"));
    EXPECT_EQ(json.value(QStringLiteral("imageMode")).toString(), QStringLiteral("ORIGINAL_AND_THUMBNAIL"));
    EXPECT_EQ(json.value(QStringLiteral("maxPageMb")).toInt(), 100);
    EXPECT_EQ(json.value(QStringLiteral("evidenceState")).toString(), QStringLiteral("PENDING"));
    EXPECT_EQ(json.value(QStringLiteral("clientOccurredAt")).toString(), QString());
    EXPECT_TRUE(json.value(QStringLiteral("externalDevice")).isObject());
    EXPECT_TRUE(json.value(QStringLiteral("parameters")).toObject().isEmpty());
    EXPECT_FALSE(json.contains(QStringLiteral("clientEventId")));
    // Starts as true so that the expected false must come from the call.
    bool valid = true;
    auditEventFromJson(json, &valid);
    EXPECT_FALSE(valid);
}

// The queue compares stored texts byte for byte, so one event must always
// give one text, and a written event must read back as itself.
TEST(AuditEventJson, TextIsStableAcrossWriteReadWrite)
{
    AuditEvent event;
    event.clientEventId = QStringLiteral("not-in-the-json");
    event.eventType = AuditEventType::PRINT;
    event.result = AuditResult::FAILED;
    // 10:30 at UTC+8 is 02:30 UTC.
    event.clientOccurredAt = QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 7), QTimeZone(8 * 3600));
    event.pageCount = 3;
    event.physicalPageCount = 6;
    event.outcomeDetail = QStringLiteral("SUBMIT_FAILED");
    event.errorMessage = QStringLiteral("打印任务未能提交到系统队列");
    // This is 2^53 + 1, which a double cannot represent; going through one would give
    // 9007199254740992 and fail the text check below.
    event.policyVersion = 9007199254740993LL;
    event.maxPageMb = 40;
    event.evidenceState = AuditEvidenceState::EXPIRED;
    event.externalDevice = parse(R"({"type":"PRINTER","name":"前台打印机"})");
    // Keys are deliberately out of order and one number is written 2.0: the expected text has them
    // sorted at both levels, with the number as 2.
    event.parameters = parse(R"({"z":1,"a":{"y":2.0,"b":[1,2]},"copyCount":2})");

    const QByteArray text = compactJsonText(auditEventToJson(event));
    EXPECT_TRUE(text.contains(R"("clientOccurredAt":"2024-03-05T02:30:15.007Z")"));
    EXPECT_TRUE(text.contains(R"("policyVersion":9007199254740993)"));
    EXPECT_TRUE(text.contains(R"("parameters":{"a":{"b":[1,2],"y":2},"copyCount":2,"z":1})"));
    EXPECT_TRUE(text.contains("前台打印机"));
    // No value set above contains a space, so any space found would come from the formatting.
    EXPECT_FALSE(text.contains(' '));

    bool valid = false;
    const AuditEvent back = auditEventFromJson(QJsonDocument::fromJson(text).object(), &valid);
    EXPECT_TRUE(valid);
    // QDateTime compares instants, so the UTC time read back equals the UTC+8 time that was set.
    EXPECT_EQ(back.clientOccurredAt, event.clientOccurredAt);
    EXPECT_EQ(back.policyVersion, event.policyVersion);
    EXPECT_EQ(back.evidenceState, AuditEvidenceState::EXPIRED);
    EXPECT_EQ(compactJsonText(auditEventToJson(back)), text);
}

TEST(AuditEventJson, ReadBackIsTolerantFieldByField)
{
    // Every case gets this valid time, so an invalid result must come from the case's own members.
    const QByteArray base = R"("clientOccurredAt":"2024-01-02T03:04:05.678Z")";
    struct Case {
        QByteArray members;
        bool valid;
        std::function<void(const AuditEvent&)> check;
    };
    const auto evidence = [](AuditEvidenceState expected) {
        return [expected](const AuditEvent& e) { EXPECT_EQ(e.evidenceState, expected); };
    };
    const auto maxPage = [](int expected) {
        return [expected](const AuditEvent& e) { EXPECT_EQ(e.maxPageMb, expected); };
    };
    const auto pages = [](int expected) {
        return [expected](const AuditEvent& e) { EXPECT_EQ(e.pageCount, expected); };
    };
    // Evidence states that are not accepted fall back according to the result: NOT_REQUIRED for
    // FAILED, PENDING for SUCCESS; even a literal PENDING gives way on a failed event, while
    // EXPIRED is kept. For maxPageMb, whole numbers are clamped (0 to 1, 250 to 100), whereas 12.5
    // and "12" leave the default of 100. A pageCount of 4294967296 is 2^32, too large for an int,
    // and stays 0. Names are case-sensitive, and a bad result still leaves the event type
    // readable.
    const Case cases[] = {
        {R"("eventType":"SCAN","result":"FAILED","evidenceState":"PENDING")", true,
         evidence(AuditEvidenceState::NOT_REQUIRED)},
        {R"("eventType":"SCAN","result":"FAILED","evidenceState":"")", true,
         evidence(AuditEvidenceState::NOT_REQUIRED)},
        {R"("eventType":"SCAN","result":"FAILED","evidenceState":"complete")", true,
         evidence(AuditEvidenceState::NOT_REQUIRED)},
        {R"("eventType":"SCAN","result":"SUCCESS","evidenceState":"whatever")", true,
         evidence(AuditEvidenceState::PENDING)},
        {R"("eventType":"SCAN","result":"FAILED","evidenceState":"EXPIRED")", true,
         evidence(AuditEvidenceState::EXPIRED)},
        {R"("eventType":"SCAN","result":"SUCCESS","maxPageMb":0)", true, maxPage(1)},
        {R"("eventType":"SCAN","result":"SUCCESS","maxPageMb":-5)", true, maxPage(1)},
        {R"("eventType":"SCAN","result":"SUCCESS","maxPageMb":250)", true, maxPage(100)},
        {R"("eventType":"SCAN","result":"SUCCESS","maxPageMb":12.5)", true, maxPage(100)},
        {R"("eventType":"SCAN","result":"SUCCESS","maxPageMb":"12")", true, maxPage(100)},
        {R"("eventType":"SCAN","result":"SUCCESS","pageCount":3.0)", true, pages(3)},
        {R"("eventType":"SCAN","result":"SUCCESS","pageCount":3.5)", true, pages(0)},
        {R"("eventType":"SCAN","result":"SUCCESS","pageCount":4294967296)", true, pages(0)},
        {R"("eventType":"print","result":"SUCCESS")", false,
         [](const AuditEvent& e) { EXPECT_EQ(e.eventType, AuditEventType::SCAN); }},
        {R"("eventType":"PRINT","result":"Failed")", false,
         [](const AuditEvent& e) { EXPECT_EQ(e.eventType, AuditEventType::PRINT); }},
        {R"("eventType":"SCAN","result":"SUCCESS","externalDevice":[1],"parameters":"x")", true,
         [](const AuditEvent& e) {
             EXPECT_TRUE(e.externalDevice.isEmpty());
             EXPECT_TRUE(e.parameters.isEmpty());
             EXPECT_EQ(e.imageMode, QStringLiteral("ORIGINAL_AND_THUMBNAIL"));
         }},
    };
    for (const Case& c : cases) {
        // Names the failing case by its members, since all cases share the same assertions.
        SCOPED_TRACE(c.members.toStdString());
        // Starts as the opposite of the expected value, so a call that left the flag untouched
        // would fail.
        bool valid = !c.valid;
        const AuditEvent event = auditEventFromJson(parse("{" + base + "," + c.members + "}"), &valid);
        EXPECT_EQ(valid, c.valid);
        c.check(event);
    }
    // The time needs its own check because the shared base above already supplies a valid one.
    bool valid = true;
    auditEventFromJson(parse(R"({"eventType":"SCAN","result":"SUCCESS","clientOccurredAt":"yesterday"})"), &valid);
    EXPECT_FALSE(valid);
}

} // namespace
