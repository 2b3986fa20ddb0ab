#pragma once

// The resident memory of the benchmark's own process, from /proc/self.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace process_memory {

// Mebibytes of a /proc/self/status field named with its colon ("VmRSS:",
// "VmHWM:"); -1 where the field cannot be read.
inline double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// Starts a new peak ("VmHWM:") at the present resident size.
inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

} // namespace process_memory
