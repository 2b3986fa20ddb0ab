#include "doc-app/tests/facade_test_support.h"
#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"
#include "doc-fileio/document/staged_publication.h"
#include "doc-fileio/export/export_raster_writer_backend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace workspace_driver;

namespace {

// Before a stage is published over doc.pdf, appends its SHA-256 to the
// ledger, so the parent knows every new file the target may hold.
void recordStagesBeforePublication(const QString& ledger)
{
    doc::fileio::setPublicationStepHook([ledger](doc::fileio::PublicationStep step, const QString& published) {
        if (step != doc::fileio::PublicationStep::BackupKept) {
            return;
        }
        QFileInfo newest;
        QDirIterator stages(QFileInfo(published).absolutePath(), {QStringLiteral(".doc.quillo-stage-*")},
                            QDir::Files | QDir::Hidden);
        while (stages.hasNext()) {
            const QFileInfo candidate(stages.next());
            if (!newest.exists() || candidate.lastModified() > newest.lastModified()) {
                newest = candidate;
            }
        }
        QFile stage(newest.filePath());
        QFile out(ledger);
        if (stage.open(QIODevice::ReadOnly) && out.open(QIODevice::Append)) {
            out.write(QCryptographicHash::hash(stage.readAll(), QCryptographicHash::Sha256).toHex() + '\n');
            out.flush();
            ::fsync(out.handle());
        }
    });
}

// Where a kill test child saves: doc.pdf in QUILLO_SAVE_KILL_DIR, with the
// old file and the ledger in the folder above.
struct KillChildPlace {
    QDir parent;
    QString target;

    // Puts the old file back over the target in one rename.
    void restoreOldFile() const
    {
        const QString temporary = parent.filePath(QStringLiteral("restore.pdf"));
        QFile::remove(temporary);
        QFile::copy(parent.filePath(QStringLiteral("old.pdf")), temporary);
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData());
    }

    QString ledger() const { return parent.filePath(QStringLiteral("published.sha256")); }
};

// The place, with the old file in it; none when no parent started the child.
std::optional<KillChildPlace> killChildPlace()
{
    const QString folder = qEnvironmentVariable("QUILLO_SAVE_KILL_DIR");
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    KillChildPlace place{QFileInfo(folder).dir(), QDir(folder).filePath(QStringLiteral("doc.pdf"))};
    place.restoreOldFile();
    return place;
}

} // namespace

// The child of the kill test (this test below, and doc-app/bench/kill_save.sh
// with many more runs): in QUILLO_SAVE_KILL_DIR it opens doc.pdf, turns
// page 2, and then again and again puts the old file back (one rename) and
// saves over it, until it is killed. Before each publication it appends the
// SHA-256 of the complete stage to ../published.sha256, so the parent knows
// every new file the target may hold. The old file is ../old.pdf.
TEST(SaveKillChild, SavesOverAnExistingPdfUntilKilled)
{
    const std::optional<KillChildPlace> place = killChildPlace();
    if (!place) {
        GTEST_SKIP() << "started by SaveKill.AKilledSaveLeavesTheOldFileOrTheCompleteNewOne";
    }

    // Beside the parent's files, so the parent's clean-up removes it: the
    // child is killed and never removes anything itself.
    QTemporaryDir assets(place->parent.filePath(QStringLiteral("assets-XXXXXX")));
    WorkspaceDriver driver(std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        assets.path(), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes));
    ASSERT_TRUE(driver.open(3, place->target, 150));
    ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    recordStagesBeforePublication(place->ledger());
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 1000; ++i) {
        place->restoreOldFile();
        // As if opened anew over the file put back, so every save copies
        // the untouched pages from the file it replaces.
        driver.workspace.workspaceId = driver.opened.workspaceId = doc::domain::WorkspaceId::create();
        ASSERT_EQ(driver.save(QStringLiteral("pdf")).status, 0);
    }
}

namespace facade_test {

class FacadeSaveKillChild : public FacadeFixture {};

// The child of doc-app/bench/kill_save.sh in its facade mode: in
// QUILLO_SAVE_KILL_DIR it opens the ten pages of doc.pdf through the edit
// workspace facade, and then again and again moves the first page to the
// end and saves over the file, until it is killed. Every other save goes
// over the old file put back, the others over the previous save's file, so
// kills land on both.
TEST_F(FacadeSaveKillChild, SavesATenPageDocumentOverItsSourceUntilKilled)
{
    const std::optional<KillChildPlace> place = killChildPlace();
    if (!place) {
        GTEST_SKIP() << "started by doc-app/bench/kill_save.sh";
    }
    makeFacade();
    openFile(3, place->target, 150);
    ASSERT_EQ(snapshot().pages.size(), 10);
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    recordStagesBeforePublication(place->ledger());
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0) {
            place->restoreOldFile();
        }
        ASSERT_TRUE(facade->movePages(page(0).id, {}).ok);
        const qsizetype before = observer.eventsOf<WorkspaceOutputOutcome>().size();
        ASSERT_TRUE(facade->save().ok);
        ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceOutputOutcome>().size() > before; }));
        ASSERT_EQ(observer.eventsOf<WorkspaceOutputOutcome>().last().status, 0);
    }
}

} // namespace facade_test

namespace {

QByteArray fileSha256(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                                          : QByteArray();
}

} // namespace

// A child saving over an existing PDF is killed at several moments; every
// time the target is byte for byte the old file or a complete new one, and
// nothing but the target is visible in its folder. The script beside the
// benchmarks does the same many more times.
TEST(SaveKill, AKilledSaveLeavesTheOldFileOrTheCompleteNewOne)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage page(300, 420, QImage::Format_RGB32);
    page.fill(Qt::white);
    QString error;
    ASSERT_TRUE(doc::fileio::ExportRasterWriter::writePdf({page, page, page}, {150, 150, 150},
                                                          dir.filePath(QStringLiteral("old.pdf")), &error, {}))
        << error.toStdString();
    const QByteArray oldHash = fileSha256(dir.filePath(QStringLiteral("old.pdf")));
    const QString target = QDir(folder).filePath(QStringLiteral("doc.pdf"));

    for (const int delayMs : {0, 40, 120, 300}) {
        SCOPED_TRACE(delayMs);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLO_SAVE_KILL_DIR"), folder);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SaveKillChild.SavesOverAnExistingPdfUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Killed only once it saves: the first save starts right after "ready".
        while (!child.readAllStandardOutput().contains("ready") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
        }
        QThread::msleep(delayMs);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        const QList<QByteArray> published
            = [&] {
                  QFile ledger(dir.filePath(QStringLiteral("published.sha256")));
                  return ledger.open(QIODevice::ReadOnly) ? ledger.readAll().split('\n') : QList<QByteArray>{};
              }();
        const QByteArray now = fileSha256(target);
        EXPECT_TRUE(now == oldHash || published.contains(now)) << now.toStdString();
        output_test::expectValidPdf(target, 3);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("doc.pdf")});
    }
}
