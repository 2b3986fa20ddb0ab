// libFuzzer target: an audit event as the queue stores it (its event_json
// column), read back as the queue does before an upload. An event that
// reads as valid is written again and must read back to the same text.

#include "doc-audit/audit_event.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace doc::audit;
    // The column is text: what SQLite hands back went through UTF-16.
    const QByteArray stored =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toUtf8();
    bool valid = false;
    const AuditEvent event = auditEventFromJson(QJsonDocument::fromJson(stored).object(), &valid);
    if (!valid) {
        return 0;
    }
    const QByteArray written = compactJsonText(auditEventToJson(event));
    bool again = false;
    const AuditEvent reread = auditEventFromJson(QJsonDocument::fromJson(written).object(), &again);
    if (!again || compactJsonText(auditEventToJson(reread)) != written) {
        std::abort();
    }
    return 0;
}
