#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <cmath>
#include <limits>

namespace doc::audit {

// Stored as int; their texts are the only form that leaves the process.
enum class AuditEventType { SCAN = 0, PRINT = 1 };
enum class AuditResult { SUCCESS = 0, FAILED = 1 };
enum class AuditEvidenceState { NOT_REQUIRED = 0, PENDING = 1, COMPLETE = 2, CAPTURE_FAILED = 3, EXPIRED = 4 };

// One capture or print job that took place on this machine, as the server
// receives it. The recorder settles the policy and evidence fields.
struct AuditEvent {
    QString clientEventId;
    AuditEventType eventType = AuditEventType::SCAN;
    AuditResult result = AuditResult::SUCCESS;
    QDateTime clientOccurredAt;
    int pageCount = 0;
    int physicalPageCount = 0;
    QString outcomeDetail;
    QString errorCode;
    QString errorMessage;
    qint64 policyVersion = 0;
    QString imageMode = QStringLiteral("ORIGINAL_AND_THUMBNAIL");
    int maxPageMb = 100;
    AuditEvidenceState evidenceState = AuditEvidenceState::PENDING;
    QString evidenceErrorCode;
    QString evidenceErrorMessage;
    QJsonObject externalDevice;
    QJsonObject parameters;
};

QString auditEventTypeName(AuditEventType type);
QString auditResultName(AuditResult result);
QString auditEvidenceStateName(AuditEvidenceState state);
AuditEvidenceState parseAuditEvidenceState(const QString& text, AuditResult result);

QJsonObject auditEventToJson(const AuditEvent& event);
// Never fails; `valid` says whether type, result and time were usable.
AuditEvent auditEventFromJson(const QJsonObject& object, bool* valid);

// The one text form of an object: compact, keys in ascending order, so the
// same event always gives the same bytes (the queue compares them).
QByteArray compactJsonText(const QJsonObject& object);

// Audit times as stored and sent: UTC with milliseconds and "Z", 24
// characters, so text order is time order.
QString auditTimeText(const QDateTime& time);
QDateTime parseAuditTime(const QString& text);

// A JSON number that is whole and fits T; anything else leaves `out` alone.
template <typename T> bool jsonWholeNumber(const QJsonValue& value, T* out)
{
    if (!value.isDouble()) {
        return false;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < static_cast<double>(std::numeric_limits<T>::min())
        || number >= -static_cast<double>(std::numeric_limits<T>::min())) {
        return false;
    }
    *out = static_cast<T>(value.toInteger());
    return true;
}

} // namespace doc::audit
