#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QtMessageHandler>

// The process-wide runtime log: every Qt message becomes one line of the day's
// "runtime-yyyyMMdd.txt" in "logs" under the application data location, is
// mirrored to standard error and passed on to the handler installed before.

void installRuntimeLog();
void runtimeMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// "%1 [%2] %3" plus the category and source suffixes, exactly as written.
QString formatRuntimeLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                             const QDateTime& time);

QString currentRuntimeLogPath();
QString readRuntimeLog();
bool exportRuntimeLog(const QString& targetPath, QString* error = nullptr);
void logEnvironment();
