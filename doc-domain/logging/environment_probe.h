#pragma once

#include <QtCore/QString>

// Linux sources for the figures of the environment report: the processor
// name from /proc/cpuinfo, the machine's maker and model from the DMI
// tables, the memory figures from /proc/meminfo. `root` lets the files be
// read from another tree than "/".

struct EnvironmentHardware {
    QString processorName;
    QString systemManufacturer;
    QString systemProductName;
};

struct EnvironmentMemory {
    bool ok = false;
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
    int errorCode = 0;
};

// Values are white-space simplified; an absent or empty one is "unknown".
EnvironmentHardware probeEnvironmentHardware(const QString& root = QStringLiteral("/"));
EnvironmentMemory probeEnvironmentMemory(const QString& root = QStringLiteral("/"));
