// libFuzzer target: the device binding file. The first byte chooses the
// form: even, the rest is the file as it lies on disk; odd, the rest is the
// payload, which the target wraps with its valid checksum as the program
// would, so that mutations get past the checksum to the parser behind it.
// A binding that reads is written again and must read back unchanged.

#include "doc-audit/device_settings.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace doc::audit;
    if (size < 1) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QByteArray prefix = defaultBindingChecksumPrefix();
    QByteArray file = rest;
    if (data[0] % 2 == 1) {
        const QJsonObject outer{
            {QStringLiteral("payload"),
             QString::fromLatin1(rest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))},
            {QStringLiteral("checksum"), deviceBindingChecksum(rest, prefix)}};
        file = QJsonDocument(outer).toJson(QJsonDocument::Compact);
    }
    DeviceBinding binding;
    if (!parseDeviceBindingFile(file, prefix, &binding)) {
        return 0;
    }
    DeviceBinding reread;
    if (!parseDeviceBindingFile(deviceBindingFileBytes(binding, prefix), prefix, &reread)
        || reread.serverUrl != binding.serverUrl || reread.deviceName != binding.deviceName
        || reread.deviceCode != binding.deviceCode || reread.installationId != binding.installationId) {
        std::abort();
    }
    return 0;
}
