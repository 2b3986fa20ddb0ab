#include "doc-audit/audit_event.h"

#include <QtCore/QJsonDocument>

#include <algorithm>

namespace doc::audit {

namespace {

QString stringOr(const QJsonObject& object, const char* key, const QString& fallback = {})
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

QJsonObject objectOrEmpty(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toObject();
}

} // namespace

QString auditEventTypeName(AuditEventType type)
{
    return type == AuditEventType::SCAN ? QStringLiteral("SCAN") : QStringLiteral("PRINT");
}

QString auditResultName(AuditResult result)
{
    return result == AuditResult::SUCCESS ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED");
}

QString auditEvidenceStateName(AuditEvidenceState state)
{
    switch (state) {
    case AuditEvidenceState::NOT_REQUIRED:
        return QStringLiteral("NOT_REQUIRED");
    case AuditEvidenceState::PENDING:
        return QStringLiteral("PENDING");
    case AuditEvidenceState::COMPLETE:
        return QStringLiteral("COMPLETE");
    case AuditEvidenceState::CAPTURE_FAILED:
        return QStringLiteral("CAPTURE_FAILED");
    case AuditEvidenceState::EXPIRED:
        return QStringLiteral("EXPIRED");
    }
    return QStringLiteral("PENDING");
}

AuditEvidenceState parseAuditEvidenceState(const QString& text, AuditResult result)
{
    if (text == QLatin1String("NOT_REQUIRED")) {
        return AuditEvidenceState::NOT_REQUIRED;
    }
    if (text == QLatin1String("COMPLETE")) {
        return AuditEvidenceState::COMPLETE;
    }
    if (text == QLatin1String("CAPTURE_FAILED")) {
        return AuditEvidenceState::CAPTURE_FAILED;
    }
    if (text == QLatin1String("EXPIRED")) {
        return AuditEvidenceState::EXPIRED;
    }
    return result == AuditResult::FAILED ? AuditEvidenceState::NOT_REQUIRED : AuditEvidenceState::PENDING;
}

QString auditTimeText(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime parseAuditTime(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QByteArray compactJsonText(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, nested objects included.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject auditEventToJson(const AuditEvent& event)
{
    QJsonObject object;
    object.insert(QStringLiteral("eventType"), auditEventTypeName(event.eventType));
    object.insert(QStringLiteral("result"), auditResultName(event.result));
    object.insert(QStringLiteral("clientOccurredAt"), auditTimeText(event.clientOccurredAt));
    object.insert(QStringLiteral("pageCount"), event.pageCount);
    object.insert(QStringLiteral("physicalPageCount"), event.physicalPageCount);
    object.insert(QStringLiteral("outcomeDetail"), event.outcomeDetail);
    object.insert(QStringLiteral("errorCode"), event.errorCode);
    object.insert(QStringLiteral("errorMessage"), event.errorMessage);
    object.insert(QStringLiteral("policyVersion"), event.policyVersion);
    object.insert(QStringLiteral("imageMode"), event.imageMode);
    object.insert(QStringLiteral("maxPageMb"), event.maxPageMb);
    object.insert(QStringLiteral("evidenceState"), auditEvidenceStateName(event.evidenceState));
    object.insert(QStringLiteral("evidenceErrorCode"), event.evidenceErrorCode);
    object.insert(QStringLiteral("evidenceErrorMessage"), event.evidenceErrorMessage);
    object.insert(QStringLiteral("externalDevice"), event.externalDevice);
    object.insert(QStringLiteral("parameters"), event.parameters);
    return object;
}

AuditEvent auditEventFromJson(const QJsonObject& object, bool* valid)
{
    AuditEvent event;
    const QString type = stringOr(object, "eventType");
    const QString result = stringOr(object, "result");
    const QDateTime occurredAt = parseAuditTime(stringOr(object, "clientOccurredAt"));
    const bool usable = (type == QLatin1String("SCAN") || type == QLatin1String("PRINT"))
                        && (result == QLatin1String("SUCCESS") || result == QLatin1String("FAILED"))
                        && occurredAt.isValid();
    event.eventType = type == QLatin1String("PRINT") ? AuditEventType::PRINT : AuditEventType::SCAN;
    event.result = result == QLatin1String("FAILED") ? AuditResult::FAILED : AuditResult::SUCCESS;
    event.clientOccurredAt = occurredAt;
    if (!jsonWholeNumber(object.value(QLatin1String("pageCount")), &event.pageCount)) {
        event.pageCount = 0;
    }
    if (!jsonWholeNumber(object.value(QLatin1String("physicalPageCount")), &event.physicalPageCount)) {
        event.physicalPageCount = 0;
    }
    event.outcomeDetail = stringOr(object, "outcomeDetail");
    event.errorCode = stringOr(object, "errorCode");
    event.errorMessage = stringOr(object, "errorMessage");
    event.evidenceErrorCode = stringOr(object, "evidenceErrorCode");
    event.evidenceErrorMessage = stringOr(object, "evidenceErrorMessage");
    if (!jsonWholeNumber(object.value(QLatin1String("policyVersion")), &event.policyVersion)) {
        event.policyVersion = 0;
    }
    event.imageMode = stringOr(object, "imageMode", QStringLiteral("ORIGINAL_AND_THUMBNAIL"));
    int maxPageMb = 100;
    jsonWholeNumber(object.value(QLatin1String("maxPageMb")), &maxPageMb);
    event.maxPageMb = std::clamp(maxPageMb, 1, 100);
    event.evidenceState = parseAuditEvidenceState(stringOr(object, "evidenceState"), event.result);
    event.externalDevice = objectOrEmpty(object, "externalDevice");
    event.parameters = objectOrEmpty(object, "parameters");
    if (valid) {
        *valid = usable;
    }
    return event;
}

} // namespace doc::audit
