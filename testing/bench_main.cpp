#include "doc-domain/memory/heap_reuse.h"

#include <QByteArray>
#ifdef QUILLO_BENCH_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif

#include <benchmark/benchmark.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

// Benchmarks of Qt modules get an application object (image plugins, fonts,
// temporary folders want one); timing lines of the code under test would
// drown the report, so Qt messages stay silent unless QUILLO_BENCH_LOG is set.
int main(int argc, char** argv)
{
    doc::domain::keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QUILLO_BENCH_LOG")) {
        qInstallMessageHandler(&quiet);
    }
#ifdef QUILLO_BENCH_WIDGETS
    QApplication application(argc, argv);
#else
    QGuiApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
