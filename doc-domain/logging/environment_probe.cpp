/*
 * Reads small text files below a root directory and picks processor, machine and memory figures
 * out of them. Hardware values that cannot be found become "unknown", while the memory probe
 * reports failure through its ok flag and an error code.
 */
#include "doc-domain/logging/environment_probe.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cerrno>

namespace {

QString orUnknown(const QString& value)
{
    const QString simplified = value.simplified();
    return simplified.isEmpty() ? QStringLiteral("unknown") : simplified;
}

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    // A key that first appears beyond 64 KiB is not found.
    return QString::fromUtf8(file.read(64 * 1024));
}

// The first "key : value" line whose key is one of `keys`, in file order.
QString cpuinfoValue(const QString& text, const QStringList& keys)
{
    // The outer loop runs over the keys, so an earlier key wins even when a later one stands
    // higher in the text. A key with an empty value does not end the search.
    for (const QString& key : keys) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            // Rejects lines without a colon (-1) or without a key (0). Only the first colon
            // splits, so a value may contain more.
            if (colon > 0 && line.left(colon).trimmed() == key) {
                const QString value = line.mid(colon + 1).simplified();
                if (!value.isEmpty()) {
                    return value;
                }
            }
        }
    }
    return {};
}

bool meminfoKiB(const QString& text, const QString& key, quint64* value)
{
    const QString prefix = key + QLatin1Char(':');
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix)) {
            continue;
        }
        const QStringList parts = line.mid(prefix.size()).simplified().split(QLatin1Char(' '));
        bool ok = false;
        const quint64 kib = parts.value(0).toULongLong(&ok);
        // The limit is 2^54 - 1, the largest count whose product with 1024 still fits 64 bits.
        // "16384 kB" passes and yields 16777216 bytes.
        if (!ok || kib > (~quint64(0)) / 1024) {
            return false;
        }
        *value = kib * 1024;
        return true;
    }
    return false;
}

} // namespace

EnvironmentHardware probeEnvironmentHardware(const QString& root)
{
    const QDir base(root);
    // The names have no leading slash because QDir::filePath returns absolute paths unchanged,
    // which would bypass root.
    const QString cpuinfo = readSmallFile(base.filePath(QStringLiteral("proc/cpuinfo")));
    EnvironmentHardware hardware;
    // x86 names the processor "model name"; ARM kernels use the other two.
    hardware.processorName = orUnknown(
        cpuinfoValue(cpuinfo, {QStringLiteral("model name"), QStringLiteral("Processor"), QStringLiteral("Hardware")}));
    hardware.systemManufacturer =
        orUnknown(readSmallFile(base.filePath(QStringLiteral("sys/class/dmi/id/sys_vendor"))));
    hardware.systemProductName =
        orUnknown(readSmallFile(base.filePath(QStringLiteral("sys/class/dmi/id/product_name"))));
    return hardware;
}

EnvironmentMemory probeEnvironmentMemory(const QString& root)
{
    EnvironmentMemory memory;
    QFile file(QDir(root).filePath(QStringLiteral("proc/meminfo")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The fallback keeps the error code from being 0 after a failed open.
        memory.errorCode = errno != 0 ? errno : ENOENT;
        return memory;
    }
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    // totalBytes may already be filled when MemAvailable fails, so callers must check ok first.
    if (!meminfoKiB(text, QStringLiteral("MemTotal"), &memory.totalBytes)
        || !meminfoKiB(text, QStringLiteral("MemAvailable"), &memory.availableBytes)) {
        memory.errorCode = EINVAL;
        return memory;
    }
    memory.ok = true;
    return memory;
}
