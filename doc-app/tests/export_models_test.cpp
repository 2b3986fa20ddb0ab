/*
 * Runs real exports through CoreStructuredExportRunner and judges them by the signals it emits.
 * One test runs two exports on one runner and checks that only the first reports loading models.
 * The other starts this same test program again as a child process with an incomplete models
 * folder, then reads the counts and log lines the child prints.
 */
#include "doc-app/document/core_structured_export_runner.h"
#include "doc-app/tests/printed_page_fixture.h"

#include "doc-recognition/models/model_directory.h"
#include "doc-structure/export/planning/export_request_builder.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using doc::app::CoreStructuredExportRunner;

namespace {

// Progress reports are compared with this text exactly, so it must match the runner's wording.
const QString kLoading = QStringLiteral("正在加载识别模型");

// The looked-up format is dereferenced directly, so the id must be a registered one. The plan is
// returned by value because the request that holds it is a temporary.
doc::structure::ExportConversionPlan planFor(const char* id, int pages)
{
    return doc::structure::buildExportRequest(pages, QStringLiteral("x"),
                                              *doc::structure::ExportFormatRegistry::find(QLatin1String(id)), 0, {},
                                              {}, nullptr)
        ->plan;
}

// Supplies the pages to export. The runner counts from 0 and the fixture from 1, so index 0 yields
// printed page 1.
doc::structure::ExportPageData printed(int index, QString*)
{
    doc::structure::ExportPageData page;
    page.image = printed_fixture::printedPage(index + 1);
    page.dpi = 200;
    return page;
}

// Counts loading reports from a given position on, so the reports of an earlier export can be left
// out.
int loadReports(const QSignalSpy& progress, qsizetype from)
{
    int count = 0;
    for (qsizetype i = from; i < progress.size(); ++i) {
        count += progress.at(i).at(0).toString() == kLoading ? 1 : 0;
    }
    return count;
}

} // namespace

// The editor's exports share one set of loaded models: the second export
// loads nothing.
TEST(ExportModels, EditorExportsLoadTheModelsOnce)
{
    QTemporaryDir dir;
    CoreStructuredExportRunner runner;
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy progress(&runner, &CoreStructuredExportRunner::progressChanged);
    runner.exportPages(1, printed, dir.filePath(QStringLiteral("first.txt")), planFor("txt", 1));
    ASSERT_TRUE(finished.wait(120000));
    const qsizetype afterFirst = progress.size();
    // Proves that loading is reported at all; without this, the zero expected for the second
    // export would mean nothing.
    EXPECT_GT(loadReports(progress, 0), 0);
    runner.exportPages(1, printed, dir.filePath(QStringLiteral("second.txt")), planFor("txt", 1));
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(completed.size(), 2);
    EXPECT_EQ(loadReports(progress, afterFirst), 0);
}

// Run as a child by the test below, with a models folder that lacks the
// layout model: exports a two-page dual-layer PDF and prints what it was
// told.
TEST(ExportModelsChild, ExportsWithoutTheLayoutModel)
{
    // The variable is both the switch and the output path. In an ordinary run it is unset and the
    // test skips itself.
    if (qEnvironmentVariableIsEmpty("QUILLO_MISSING_MODEL_CHILD")) {
        GTEST_SKIP() << "run by ExportModels.AMissingModelIsLoggedAndToldOnce";
    }
    CoreStructuredExportRunner runner;
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy info(&runner, &CoreStructuredExportRunner::infoRequested);
    runner.exportPages(2, printed, qEnvironmentVariable("QUILLO_MISSING_MODEL_CHILD"), planFor("dual_pdf", 2));
    ASSERT_TRUE(finished.wait(120000));
    // The parent test searches for this text literally, so the wording and the spacing must stay
    // in step with it.
    std::cout << "completed=" << completed.size() << " notices=" << info.size() << '\n';
    for (const QList<QVariant>& notice : info) {
        std::cout << "notice: " << notice.at(1).toString().toStdString() << '\n';
    }
}

// An optional model that is missing leaves its step out: the export still
// succeeds, the log names the file once, and the user is told once.
TEST(ExportModels, AMissingModelIsLoggedAndToldOnce)
{
    QTemporaryDir dir;
    const QDir shipped(cachedModelDirectory() + QStringLiteral("/ONNX"));
    ASSERT_TRUE(shipped.exists());
    // The ONNX folder is rebuilt one level down because the variable set below names its parent
    // folder.
    const QDir models(dir.filePath(QStringLiteral("models/ONNX")));
    ASSERT_TRUE(QDir().mkpath(models.path()));
    for (const QString& entry : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("layout")) {
            ASSERT_TRUE(QFile::link(shipped.filePath(entry), models.filePath(entry)));
        }
    }
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    QProcess child;
    // The child receives exactly the environment it is given, so the two variables are added to a
    // copy of the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLO_MODEL_DIR"), dir.filePath(QStringLiteral("models")));
    environment.insert(QStringLiteral("QUILLO_MISSING_MODEL_CHILD"), target);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExportModelsChild.ExportsWithoutTheLayoutModel")});
    // Longer than the child's own two-minute wait, so a stuck export fails there first and its
    // output can still be read.
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("completed=1 notices=1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("notice: 以下识别模型缺失，已跳过相应步骤：版面分析。"))) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    const QStringList logged = err.split(QLatin1Char('\n')).filter(QStringLiteral("model missing"));
    // Two pages were exported, but the missing model may be logged only once, not once per page.
    ASSERT_EQ(logged.size(), 1) << err.toStdString();
    EXPECT_TRUE(logged.first().contains(models.filePath(QStringLiteral("layout")))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(QStringLiteral("stage=layout_detection"))) << logged.first().toStdString();
}
