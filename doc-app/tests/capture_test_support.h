/*
 * Sets up capture sessions on disk for tests and reads or rewrites their JSON directly. The
 * fixture keeps an image store and its repositories inside one temporary folder, so a second
 * repository made in the same test works on the same sessions folder and shares the store. The
 * free functions put a manifest, and the save-folder ledger beside it, into the state a finished
 * save leaves without running one. The manifest must exist before publishManifest edits it, and
 * the ledger entry comes last, once the output folder is there.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "doc-app/capture/capture_session_repository.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/tests/asset_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace capture_test {

using doc::app::CaptureItem;
using doc::app::CaptureSessionRepository;
using doc::fileio::ContentAddressedImageAssetStore;

// A cache folder with an asset store and the capture sessions beside it.
class CaptureRepositoryFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because makeStore() builds its path from dir, and members are initialised
    // in declaration order.
    std::shared_ptr<ContentAddressedImageAssetStore> store = makeStore();

    std::shared_ptr<ContentAddressedImageAssetStore> makeStore() const
    {
        return std::make_shared<ContentAddressedImageAssetStore>(dir.filePath(QStringLiteral("assets")), nullptr,
                                                                 asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    }

    // The cache volume has room, whatever the test machine's disk holds.
    std::unique_ptr<CaptureSessionRepository> makeRepository() const
    {
        auto repository =
            std::make_unique<CaptureSessionRepository>(dir.filePath(QStringLiteral("sessions")), store, nullptr);
        // 1LL << 40 bytes is 1 TiB, answered for whatever path is asked about.
        repository->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
        return repository;
    }

    // A seed of 3 calls patternImage(40, 33, 3), so items with different seeds differ in more than
    // the seed argument. Without an original, originalImage stays null.
    static CaptureItem item(int sequence, int seed, QImage original = {})
    {
        CaptureItem item;
        item.sequence = sequence;
        item.dpi = 200;
        item.source = 1;
        item.image = asset_test::patternImage(40, 30 + seed, seed);
        item.originalImage = std::move(original);
        item.taskId = QStringLiteral("camera.capture");
        return item;
    }

    // A manifest that cannot be opened or parsed comes back as an empty object; the failed open is
    // reported but the test runs on.
    QJsonObject manifest(const CaptureSessionRepository& repository, const QUuid& id) const
    {
        QFile file(repository.manifestPath(id));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Replaces an existing file of that name. ASSERT_TRUE needs the void return type, and on
    // failure it leaves only this helper, not the calling test.
    void writeManifest(const QString& name, const QJsonObject& object) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("sessions")));
        QFile file(dir.filePath(QStringLiteral("sessions/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
};

// Records `folder` as a save folder of the session, as the repository does
// when a save's files are recorded.
inline void recordSaveFolder(const QString& root, const QString& sessionId, const QString& folder)
{
    QFile file(QDir(root).filePath(QStringLiteral("save-folders.ledger")));
    QJsonObject ledger;
    if (file.open(QIODevice::ReadOnly)) {
        ledger = QJsonDocument::fromJson(file.readAll()).object();
        // Closed so that the same QFile can be opened again for writing below.
        file.close();
    }
    QJsonObject sessions = ledger.value(QStringLiteral("sessions")).toObject();
    QJsonArray folders = sessions.value(sessionId).toArray();
    // canonicalFilePath() is empty for a path that does not exist, so the folder has to be created
    // first. A folder recorded twice is listed twice.
    folders.append(QFileInfo(folder).canonicalFilePath());
    // The JSON values read above are copies, so the array must go back into sessions, and sessions
    // back into the ledger.
    sessions.insert(sessionId, folders);
    ledger.insert(QStringLiteral("version"), 1);
    ledger.insert(QStringLiteral("sessions"), sessions);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(ledger).toJson(QJsonDocument::Compact));
}

// Rewrites a session manifest as a finished capture leaves it: frozen unless
// told otherwise, the first `published` pages with an output file in
// `folder`. Every page's file is written with `pixels(index)`; the files come
// back in page order.
inline QStringList publishManifest(const QString& manifestPath, const QString& folder, int published, bool frozen,
                                   const std::function<QImage(int)>& pixels)
{
    QFile file(manifestPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QDir().mkpath(folder);
    QJsonObject pagePaths;
    QStringList files;
    for (const QJsonValue& page : object.value(QStringLiteral("pages")).toArray()) {
        const QString id =
            page.toObject().value(QStringLiteral("summary")).toObject().value(QStringLiteral("pageId")).toString();
        // File names count from 1 and pixels() from 0: the first page is page-1.png, drawn by
        // pixels(0).
        files.append(QDir(folder).filePath(QStringLiteral("page-%1.png").arg(files.size() + 1)));
        EXPECT_TRUE(pixels(static_cast<int>(files.size() - 1)).save(files.last()));
        // With three pages and published at 2, page-3.png is still written and returned but gets
        // no entry here.
        if (pagePaths.size() < published) {
            pagePaths.insert(id, files.last());
        }
    }
    object.insert(QStringLiteral("frozen"), frozen);
    // A save records the folder it wrote into; the page files lie in it.
    object.insert(QStringLiteral("outputDirectory"), QFileInfo(folder).absoluteFilePath());
    object.insert(QStringLiteral("outputFiles"), QJsonObject{{QStringLiteral("documentPath"), QString()},
                                                             {QStringLiteral("pagePaths"), pagePaths}});
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    recordSaveFolder(QFileInfo(manifestPath).absolutePath(), object.value(QStringLiteral("sessionId")).toString(),
                     folder);
    return files;
}

} // namespace capture_test
