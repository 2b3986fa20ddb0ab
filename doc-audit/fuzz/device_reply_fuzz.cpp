// libFuzzer target: a device-management server's reply as the client reads
// it (HTTP status and body through parseDeviceReply), then what the uploader
// and the manager take from its data: the accepted pages of an event and
// the policy. Input: one byte choosing the status (its top bit a transport
// failure), one byte the event's page count, then the body.

#include "doc-audit/audit_uploader.h"
#include "doc-audit/device_api_client.h"
#include "doc-audit/device_settings.h"

#include <QtCore/QJsonValue>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace doc::audit;
    if (size < 2) {
        return 0;
    }
    static const int statuses[] = {200, 201, 204, 301, 400, 401, 403, 404, 409, 413, 500, 503, 0, 299, 300, 199};
    const int status = statuses[data[0] % std::size(statuses)];
    const bool transportFailed = (data[0] & 0x80) != 0;
    const int pageCount = data[1] % 8;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    const DeviceReply reply = parseDeviceReply(status, body, transportFailed, QStringLiteral("connection reset"));
    if (reply.success && (transportFailed || status < 200 || status > 299)) {
        std::abort();
    }
    if (reply.message.isEmpty()) {
        std::abort();
    }

    QList<AuditPage> pages;
    for (int n = 1; n <= pageCount; ++n) {
        AuditPage page;
        page.pageNo = n;
        pages.append(page);
    }
    int previous = 0;
    for (const int pageNo : acceptedAuditPages(reply.data, pageCount, pages)) {
        if (pageNo <= previous || pageNo > pageCount) {
            std::abort();
        }
        previous = pageNo;
    }

    const DevicePolicy policy = devicePolicyFromJson(reply.data.value(QStringLiteral("policy")).toObject(), {});
    if (policy.queueLimitGb < 1 || policy.queueLimitGb > 100 || policy.maxPageMb < 1 || policy.maxPageMb > 100
        || policy.imageRetentionDays < 1 || policy.metadataRetentionDays > 3650 || policy.imageMode.size() > 64) {
        std::abort();
    }
    return 0;
}
