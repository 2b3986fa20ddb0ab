/*
 * Runs one scanner operation per process and reports it on the private channel. runScannerProbe()
 * opens the channel, parses the options and picks a path: enumeration and capability queries yield
 * a single reply, while a TWAIN scan streams events until Completed. Exit code 2 stands for bad
 * arguments, 3 for an oversized reply and 4 for a channel failure; a back end that fails is told
 * in the reply or events, and the exit code can still be 0.
 */
#include "scanner-probe/scanner_probe_entry.h"

#include "doc-integration/scanner/platform/twainwrapper.h"
#include "doc-integration/scanner/platform/wiawrapper.h"
#include "doc-integration/scanner/scan_settings.h"
#include "scanner-probe/scanner_probe_channel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace doc::probe {

using namespace doc::integration;

namespace {

// For dpi, 20 becomes 50 and 10000 becomes 4800, while "abc" gives the fallback 300. So does a
// number too large for int, since toInt() then reports failure instead of a value to clamp.
int clampedOption(const QCommandLineParser& parser, const QString& name, int low, int high, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok, 10);
    return ok ? std::clamp(value, low, high) : fallback;
}

// A top-level native window for the manager to act as the parent of the
// source; it never appears on screen.
std::unique_ptr<QWidget> createHiddenHost()
{
    auto host = std::make_unique<QWidget>();
    host->setAttribute(Qt::WA_DontShowOnScreen);
    // Asking for the id forces Qt to create the native window now, without showing it.
    host->winId();
    return host;
}

std::unique_ptr<QWidget> createScanHost()
{
    auto host = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    host->setWindowTitle(QStringLiteral("扫描仪驱动"));
    // Hiding or closing this helper must not count as the last window closing and end the
    // application.
    host->setAttribute(Qt::WA_QuitOnClose, false);
    host->resize(1, 1);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        host->move(screen->availableGeometry().center());
    }
    host->winId();
    return host;
}

// Whatever is not one of the two WIA operations or TwainEnumerate is handled as TwainCapabilities,
// so the caller has to divert TwainScan beforehand.
ScannerProbeReply runProbeOperation(ScannerProbeOperation operation, const QString& deviceId)
{
    ScannerProbeReply reply;
    reply.operation = operation;
    QString lastError;
    // Each error overwrites the one before, so the reply carries the last. The wrappers are
    // declared in inner blocks and are gone before the captured string is.
    const auto rememberProbeError = [&lastError](const QString& error) { lastError = error; };
    const bool needsDevice = operation == WiaCapabilities || operation == TwainCapabilities;
    if (needsDevice && deviceId.isEmpty()) {
        reply.error = QStringLiteral("missing --device-id");
        return reply;
    }
    if (operation == WiaEnumerate || operation == WiaCapabilities) {
        WiaWrapper wia;
        QObject::connect(&wia, &WiaWrapper::errorOccurred, &wia, rememberProbeError);
        if (operation == WiaEnumerate) {
            for (const WiaDeviceEntry& entry : wia.listDevices()) {
                reply.devices.append({QStringLiteral("wia"), entry.id, entry.name, entry.vendor, entry.type});
            }
            // One reported error marks the enumeration as failed, yet devices already found stay
            // in the reply.
            reply.ok = lastError.isEmpty();
        } else {
            const WiaProbeResult result = wia.probeCapabilities(deviceId);
            reply.ok = result.ok;
            reply.nativeErrorCode = static_cast<quint32>(result.nativeError);
            reply.capabilities = result.capabilities;
        }
    } else {
        // Declared before the wrapper so that the window outlives it.
        const std::unique_ptr<QWidget> host = createHiddenHost();
        TwainWrapper twain;
        QObject::connect(&twain, &TwainWrapper::errorOccurred, &twain, rememberProbeError);
        if (operation == TwainEnumerate) {
            for (const TwainSourceEntry& source : twain.listSources()) {
                reply.devices.append({QStringLiteral("twain"), source.id, source.name, source.vendor, source.type});
            }
            reply.ok = lastError.isEmpty();
        } else {
            reply.capabilities = twain.probeCapabilities(deviceId);
            reply.ok = reply.capabilities.probed;
        }
    }
    if (!reply.ok) {
        // A failed reply always has text, even when the back end gave no reason.
        reply.error = !lastError.isEmpty() ? lastError
                                           : QStringLiteral("scanner backend did not complete the requested operation");
    }
    return reply;
}

int runTwainScan(const QCommandLineParser& parser, std::FILE* channel)
{
    const QString deviceId = parser.value(QStringLiteral("device-id")).trimmed();
    if (deviceId.isEmpty()) {
        TwainScanEvent missing;
        missing.type = TwainScanEventType::Error;
        missing.error = QStringLiteral("missing --device-id");
        writeScanEvent(missing, channel);
        return 2;
    }
    const std::unique_ptr<QWidget> host = createScanHost();
    auto twain = std::make_unique<TwainWrapper>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    StdinCancelWatcher watcher(cancel);
    ScanEventWriter events(channel, cancel, host.get());
    // Direct connections run the slot before the emit returns, so events are written in the order
    // of the signals without waiting for an event loop.
    QObject::connect(twain.get(), &TwainWrapper::errorOccurred, &events, &ScanEventWriter::handleScanError,
                     Qt::DirectConnection);
    QObject::connect(twain.get(), &TwainWrapper::pageScanned, &events, &ScanEventWriter::handlePageScanned,
                     Qt::DirectConnection);
    QObject::connect(twain.get(), &TwainWrapper::sessionPhaseChanged, &events, &ScanEventWriter::handleSessionPhase,
                     Qt::DirectConnection);

    TwainScanEvent completed;
    completed.type = TwainScanEventType::Completed;
    int code = 0;
    if (twain->openSource(deviceId)) {
        ScannerScanSettings settings;
        settings.dpi = clampedOption(parser, QStringLiteral("dpi"), 50, 4800, 300);
        settings.colorMode = parser.value(QStringLiteral("color"));
        settings.source = parser.value(QStringLiteral("source"));
        settings.brightness = clampedOption(parser, QStringLiteral("brightness"), -100, 100, 0);
        settings.maxPages = clampedOption(parser, QStringLiteral("max-pages"), 0, 0x7FFF, 0);
        settings = normalizeScanSettings(settings);
        // The same flag is raised by the watcher on "cancel" and by the event writer on a lost
        // page, so either can stop the scan.
        const int pages = twain->scan(settings, cancel);
        twain->closeSource();
        // After a failed write no Completed event is attempted; the exit code alone reports the
        // broken channel.
        if (events.channelGood()) {
            completed.pageCount = pages;
            completed.canceled = cancel->load();
            code = events.write(completed) ? 0 : 4;
        } else {
            code = 4;
        }
    } else {
        // A source that does not open still ends the stream with Completed, and the code is 0 if
        // the channel held. The write is tried first, even when an earlier one failed.
        completed.canceled = cancel->load();
        code = events.write(completed) && events.channelGood() ? 0 : 4;
    }
    watcher.stop();
    // Done by hand while events and host still exist; plain scope order would destroy events
    // before the wrapper connected to it.
    twain.reset();
    return code;
}

} // namespace

int runScannerProbe(int argc, char** argv)
{
    // Comes before QApplication, so anything Qt or a driver prints while starting up already goes
    // to standard error.
    std::FILE* channel = openProbeOutputChannel();
    if (channel == nullptr) {
        return 4;
    }
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    int code = 0;
    {
        // The block ends the application's life before the channel is closed and the code
        // returned.
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("QuilloScannerProbe"));
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("QuilloTool isolated scanner discovery helper"));
        parser.addHelpOption();
        parser.addOptions({
            {QStringLiteral("operation"), QStringLiteral("Probe operation"), QStringLiteral("name")},
            {QStringLiteral("device-id"), QStringLiteral("Scanner backend device identifier"), QStringLiteral("id")},
            {QStringLiteral("dpi"), QStringLiteral("Requested scan DPI"), QStringLiteral("dpi"), QStringLiteral("300")},
            {QStringLiteral("color"), QStringLiteral("Requested color mode"), QStringLiteral("mode"),
             QStringLiteral("Color")},
            {QStringLiteral("source"), QStringLiteral("Requested scan source"), QStringLiteral("source"),
             QStringLiteral("adf_duplex")},
            {QStringLiteral("brightness"), QStringLiteral("Requested brightness"), QStringLiteral("value"),
             QStringLiteral("0")},
            {QStringLiteral("max-pages"), QStringLiteral("Maximum pages, zero means until feeder empty"),
             QStringLiteral("count"), QStringLiteral("0")},
        });
        // For --help or an unknown option Qt ends the process inside this call, so nothing below
        // runs.
        parser.process(app);
        ScannerProbeOperation operation = WiaEnumerate;
        if (!scannerProbeOperationFromName(parser.value(QStringLiteral("operation")), &operation)) {
            code = 2;
        } else if (operation == TwainScan) {
            code = runTwainScan(parser, channel);
        } else {
            // The code tells whether the reply was delivered, not whether the operation succeeded;
            // that is in the reply's ok field.
            code = writeProbeReply(runProbeOperation(operation, parser.value(QStringLiteral("device-id"))), channel);
        }
    }
    std::fclose(channel);
    return code;
}

} // namespace doc::probe
