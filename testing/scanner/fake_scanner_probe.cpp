// A stand-in for QuilloScannerProbe in tests of the desktop side. It records
// its arguments and answers as a script says:
//   QUILLO_FAKE_PROBE_ARGS_FILE  the arguments are written here, one a line
//   QUILLO_FAKE_PROBE_REPLY      a file whose bytes go to standard output; a
//                                "%1" in its name stands for the operation
//   QUILLO_FAKE_PROBE_STDERR     a text for standard error
//   QUILLO_FAKE_PROBE_SLEEP_MS   a pause before answering
//   QUILLO_FAKE_PROBE_EXIT       the exit code (default 0)
// For "twain-scan", QUILLO_FAKE_PROBE_SCRIPT names a file of event lines,
// printed as they are, with these directives:
//   @page               a raw page written into the spool, and its event
//   @page-short N       the same, its file then cut by N bytes
//   @sleep MS           a pause
//   @wait-cancel        blocks until "cancel" arrives on standard input
// Scans through a TWAIN source are run by the real probe program.

#include "doc-integration/scanner/scanner_raster_writer.h"
#include "scanner-probe/scanner_probe_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace doc::integration;

namespace {

void writeLine(const QByteArray& document)
{
    const QByteArray line = document + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// The probe's own encoder writes the event, so the fake follows any change.
QByteArray pageEvent(const ScannerPageDescriptor& page)
{
    TwainScanEvent event;
    event.type = TwainScanEventType::Page;
    event.page = page;
    return doc::probe::encodeScanEvent(event);
}

ScannerPageDescriptor writePage(int shade)
{
    ScannerRasterLayout layout;
    layout.width = 64;
    layout.height = 32;
    layout.rowStride = 64;
    layout.pixelFormat = 3;
    layout.dpi = 200;
    ScannerRasterWriter writer(layout, nullptr);
    QString error;
    if (!writer.begin(&error)) {
        return {};
    }
    const QByteArray row(64, static_cast<char>(shade));
    for (int y = 0; y < layout.height; ++y) {
        writer.append(row.constData(), row.size(), &error);
    }
    ScannerPageDescriptor page = writer.finish(&error);
    // Handed over: the desktop program owns the file from the event on.
    if (page.file) {
        page.file->handedOver.store(true);
    }
    return page;
}

void waitForCancel()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "cancel") {
            return;
        }
    }
}

int runScript(const QString& path)
{
    QFile script(path);
    if (!script.open(QIODevice::ReadOnly)) {
        return 3;
    }
    int shade = 40;
    for (const QByteArray& raw : script.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (line == "@page" || line.startsWith("@page-short")) {
            const ScannerPageDescriptor page = writePage(shade);
            shade += 30;
            const qint64 cut = line == "@page" ? 0 : line.mid(12).trimmed().toLongLong();
            const qint64 bytes = page.byteCount - cut;
            if (cut > 0) {
                QFile::resize(page.file->path, bytes);
            }
            // The event still names the full size: the file was cut after it was announced.
            writeLine(pageEvent(page));
        } else if (line.startsWith("@sleep")) {
            QThread::msleep(line.mid(7).trimmed().toULong());
        } else if (line == "@wait-cancel") {
            waitForCancel();
        } else {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    }
    return qEnvironmentVariableIntValue("QUILLO_FAKE_PROBE_EXIT");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (const QString argsFile = qEnvironmentVariable("QUILLO_FAKE_PROBE_ARGS_FILE"); !argsFile.isEmpty()) {
        QFile file(argsFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(arguments.join(QLatin1Char('\n')).toUtf8());
        }
    }
    // Each run leaves a file named by its process id, so a test can tell
    // whether the run was ended.
    if (const QString pidDir = qEnvironmentVariable("QUILLO_FAKE_PROBE_PID_DIR"); !pidDir.isEmpty()) {
        QFile file(QDir(pidDir).filePath(QString::number(QCoreApplication::applicationPid())));
        file.open(QIODevice::WriteOnly);
    }
    if (const QByteArray text = qgetenv("QUILLO_FAKE_PROBE_STDERR"); !text.isEmpty()) {
        std::fprintf(stderr, "%s\n", text.constData());
    }
    QThread::msleep(static_cast<unsigned long>(qEnvironmentVariableIntValue("QUILLO_FAKE_PROBE_SLEEP_MS")));
    if (arguments.value(1) == QLatin1String("twain-scan")) {
        return runScript(qEnvironmentVariable("QUILLO_FAKE_PROBE_SCRIPT"));
    }
    if (const QString reply = qEnvironmentVariable("QUILLO_FAKE_PROBE_REPLY"); !reply.isEmpty()) {
        QFile file(reply.contains(QLatin1String("%1")) ? reply.arg(arguments.value(1)) : reply);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
            std::fflush(stdout);
        }
    }
    return qEnvironmentVariableIntValue("QUILLO_FAKE_PROBE_EXIT");
}
