// Page 1 of a large PDF at 150 dpi: PdfiumWrapper beside poppler's pdftoppm
// on the same file. Both sides open the document on every iteration.

#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Created on first use and shared by both benchmarks. As a static object it outlives every
// iteration and deletes the folder, with the unpacked PDF and the rendered page in it, when the
// process exits normally.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The largest PDF Debian ships here: the valgrind manual, unpacked once.
const QString& largePdf()
{
    // The lambda runs once per process and its result is cached, the empty path included: after a
    // failed unpacking both benchmarks skip without trying again.
    static const QString path = [] {
        const QString target = scratch().filePath(QStringLiteral("valgrind_manual.pdf"));
        QProcess gzip;
        gzip.setStandardOutputFile(target);
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QStringLiteral("/usr/share/doc/valgrind/valgrind_manual.pdf.gz")});
        gzip.waitForFinished(60000);
        // A missing gzip or a missing manual leaves no file or an empty one; both have size 0 here
        // and give the empty path.
        return QFileInfo(target).size() > 0 ? target : QString();
    }();
    return path;
}

void BM_PdfiumWrapperRenderFirstPage(benchmark::State& state)
{
    // Fetched before the loop, so unpacking never counts towards the timing.
    const QString pdf = largePdf();
    if (pdf.isEmpty()) {
        state.SkipWithError("no large PDF under /usr/share/doc");
        return;
    }
    for (auto _ : state) {
        PdfiumWrapper wrapper;
        if (!wrapper.open(pdf)) {
            state.SkipWithError("PDFium could not open the file");
            return;
        }
        const QImage page = wrapper.renderPage(0, 150);
        benchmark::DoNotOptimize(page.constBits());
        // Each iteration overwrites the counter, so it reports one page's pixels and not a sum.
        state.counters["pixels"] = double(page.width()) * page.height();
    }
    state.SetLabel(QFileInfo(pdf).fileName().toStdString());
}

void BM_PdftoppmFirstPage(benchmark::State& state)
{
    const QString pdf = largePdf();
    if (pdf.isEmpty()) {
        state.SkipWithError("no large PDF under /usr/share/doc");
        return;
    }
    const QString prefix = scratch().filePath(QStringLiteral("poppler"));
    for (auto _ : state) {
        QProcess pdftoppm;
        // pdftoppm counts pages from 1, so this is the page that renderPage calls 0. The time also
        // covers starting the process and writing the image file, which each iteration writes
        // under the same prefix.
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
                                                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
    state.SetLabel(QFileInfo(pdf).fileName().toStdString());
}

BENCHMARK(BM_PdfiumWrapperRenderFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
// The rendering happens in a child process, whose work is not in this process's CPU time; only
// wall-clock time measures it.
BENCHMARK(BM_PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace
