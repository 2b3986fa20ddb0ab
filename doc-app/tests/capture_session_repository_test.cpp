/*
 * Checks the disk-backed store of capture sessions from the outside: a test creates a session,
 * commits pages, then inspects the snapshot, the JSON manifest and the reference counts in the
 * image store. A restart is played by dropping the repository and building a new store and
 * repository over the same temporary folder, so later snapshots come from disk. Other tests write
 * or alter manifests by hand before makeRepository reads them. The edit tests use a derived
 * fixture that prepares a session with published image files, and the last test compares reloaded
 * sessions with their manifests byte for byte.
 */
#include "doc-app/capture/capture_save_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/tests/asset_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using doc::app::CaptureItem;
using doc::app::CaptureSessionHandoff;
using doc::app::CaptureSessionRepository;
using doc::fileio::ContentAddressedImageAssetStore;

// Gives the shared fixture a suite name and adds nothing else. The folder and the image store come
// from the base, while the repository is left to the tests, which decide when one is built and
// dropped.
class CaptureSessionRepositoryTest : public capture_test::CaptureRepositoryFixture {};

// Fills the placeholders of one capture while pages of other captures stand before and after them.
// Capture 7 is committed after capture 9, yet the final order by sequence is 1, 7, 7, 7, 9,
// because the placeholders had reserved the position.
TEST_F(CaptureSessionRepositoryTest, CapturedPagesTakeTheirPlaceholdersPlaceAndSurviveARestart)
{
    auto repository = makeRepository();
    QString error;
    const doc::app::CaptureSessionToken token = repository->createSession(1, &error);
    ASSERT_FALSE(token.sessionId.isNull()) << error.toStdString();
    // Creation counts as revision 1 and every successful change adds one: the commit of capture 1
    // gives 2, the two appended placeholders 3 and 4, the commit of capture 9 gives 5 and that of
    // capture 7 gives 6.
    EXPECT_EQ(token.revision, 1U);

    // Page 1 ready, then two placeholders of capture 7, then a page after them.
    ASSERT_TRUE(repository->commitCapturedPages(token.sessionId, 1, {item(1, 1)}, 2).succeeded());
    QUuid first;
    QUuid second;
    ASSERT_TRUE(repository->appendPage(token.sessionId, item(7, 0), &first, &error)) << error.toStdString();
    // The first placeholder got its id from the repository through the out parameter. This one
    // brings its own, which must be kept. Both ids are compared again below to show that a filled
    // placeholder keeps its identity.
    CaptureItem withId = item(7, 0);
    withId.pageId = QUuid::createUuid();
    ASSERT_TRUE(repository->appendPage(token.sessionId, withId, &second, &error));
    EXPECT_EQ(second, withId.pageId);
    ASSERT_TRUE(repository->commitCapturedPages(token.sessionId, 9, {item(9, 9)}, 3).succeeded());

    // Three pages of capture 7 with one shared unprocessed image.
    const QImage spread = asset_test::patternImage(80, 60, 5);
    // Two placeholders wait but three pages arrive. The first two pages take over indexes 1 and 2,
    // and the third is inserted at index 3, which moves the page of capture 9 from 3 to 4.
    const doc::app::CaptureSessionCommitResult committed = repository->commitCapturedPages(
        token.sessionId, 7, {item(7, 2, spread), item(7, 3, spread), item(7, 4)}, 0);
    ASSERT_TRUE(committed.succeeded()) << committed.error.toStdString();
    EXPECT_EQ(committed.revision, 6U);

    const CaptureSessionRepository::Session session = repository->sessionSnapshot(token.sessionId, &error);
    ASSERT_EQ(session.pages.size(), 5);
    EXPECT_EQ(session.pages.at(1).summary.pageId, first);
    EXPECT_EQ(session.pages.at(2).summary.pageId, second);
    EXPECT_EQ(session.pages.at(3).summary.sequence, 7);
    EXPECT_EQ(session.pages.at(4).summary.sequence, 9);
    EXPECT_EQ(session.pages.at(1).originalAsset, session.pages.at(2).originalAsset);
    // Equal images share one stored asset, but each page that uses it holds its own reference,
    // hence 2. The third page came without an unprocessed image and must say so.
    EXPECT_EQ(store->referenceCount(session.pages.at(1).originalAsset), 2);
    EXPECT_FALSE(session.pages.at(3).summary.hasOriginalAsset);
    EXPECT_EQ(session.pages.at(1).imageAsset.dpi, 200);
    EXPECT_EQ(manifest(*repository, token.sessionId).value(QStringLiteral("revision")).toInt(), 6);

    const doc::app::CaptureSessionStatistics statistics = repository->sessionStatistics(token.sessionId);
    EXPECT_EQ(statistics.pages, 5);
    EXPECT_EQ(statistics.ready, 5);
    EXPECT_EQ(statistics.pending, 0);

    // A new program over the same folders finds the session as it was.
    repository.reset();
    // Replacing the store along with the repository drops the reference counts and sessions held
    // in memory, so the checks below depend on what was written to the folder.
    store = makeStore();
    repository = makeRepository();
    const CaptureSessionRepository::Session loaded = repository->sessionSnapshot(token.sessionId);
    ASSERT_EQ(loaded.pages.size(), 5);
    EXPECT_EQ(loaded.revision, 6U);
    EXPECT_EQ(loaded.source, 1);
    EXPECT_EQ(loaded.createdAt, session.createdAt);
    for (qsizetype i = 0; i < loaded.pages.size(); ++i) {
        EXPECT_EQ(loaded.pages.at(i).summary.pageId, session.pages.at(i).summary.pageId);
        EXPECT_EQ(loaded.pages.at(i).summary.state, session.pages.at(i).summary.state);
        EXPECT_EQ(loaded.pages.at(i).imageAsset, session.pages.at(i).imageAsset);
        EXPECT_EQ(loaded.pages.at(i).summary.taskId, QStringLiteral("camera.capture"));
    }
    // Equal references show that the manifest survived. Reading one image back and comparing its
    // pixels shows that the stored file did too, and that index 4 still belongs to capture 9.
    EXPECT_TRUE(asset_test::samePixels(store->read(loaded.pages.at(4).imageAsset), item(9, 9).image));
}

// A handoff carries a copy of the session and a lease on its images, so whoever received it can go
// on reading after the session itself has been removed.
TEST_F(CaptureSessionRepositoryTest, AHandoffKeepsItsImagesAfterTheSessionIsRemoved)
{
    auto repository = makeRepository();
    const QUuid id = repository->createSession(0).sessionId;
    ASSERT_TRUE(repository->commitCapturedPages(id, 1, {item(1, 1, asset_test::patternImage(50, 50, 8))}, 1)
                    .succeeded());
    const doc::domain::ImageAssetRef image = repository->sessionSnapshot(id).pages.first().imageAsset;

    CaptureSessionHandoff handoff = repository->createHandoff(id);
    ASSERT_TRUE(handoff.isUsable()) << handoff.error.toStdString();
    // Creation and one commit make revision 2, so creating the handoff does not count as a change.
    // The lease covers two assets because the page has both a processed and an unprocessed image.
    EXPECT_EQ(handoff.session.revision, 2U);
    EXPECT_EQ(handoff.lease->size(), 2);
    EXPECT_EQ(handoff.lease->store(), store.get());

    ASSERT_TRUE(repository->removeSession(id));
    EXPECT_FALSE(QFile::exists(repository->manifestPath(id)));
    // Removing the session gave back its own reference, which leaves the single one of the lease.
    // Assigning an empty handoff below drops the lease and with it the last reference, so the
    // count falls from 1 to 0.
    EXPECT_EQ(store->referenceCount(image), 1);
    EXPECT_FALSE(store->read(image).isNull());
    handoff = {};
    EXPECT_EQ(store->referenceCount(image), 0);
}

// The messages are compared word for word, so rewording one in the repository means changing it
// here as well.
TEST_F(CaptureSessionRepositoryTest, RefusalsNameTheirReasonAndChangeNothing)
{
    auto repository = makeRepository();
    const QUuid unknown = QUuid::createUuid();
    // Starts with text in it to show that a failing call replaces what the caller's string held
    // before.
    QString error = QStringLiteral("old");

    const CaptureSessionHandoff handoff = repository->createHandoff(unknown);
    // A refused handoff has a null lease, so a caller has to ask isUsable before it touches the
    // lease.
    EXPECT_FALSE(handoff.isUsable());
    EXPECT_FALSE(handoff.lease);
    EXPECT_EQ(handoff.error, QStringLiteral("采集会话不存在"));
    EXPECT_TRUE(repository->sessionSnapshot(unknown, &error).sessionId.isNull());
    EXPECT_EQ(error, QStringLiteral("采集会话不存在"));
    EXPECT_EQ(repository->sessionStatistics(unknown).pages, 0);
    EXPECT_FALSE(repository->appendPage(unknown, item(1, 1), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("采集会话不存在"));
    EXPECT_EQ(repository->commitCapturedPages(unknown, 1, {item(1, 1)}, 2).error, QStringLiteral("采集会话不存在"));
    EXPECT_FALSE(repository->removeSession(unknown, &error));

    const QUuid id = repository->createSession(1).sessionId;
    EXPECT_EQ(repository->commitCapturedPages(id, 1, {}, 2).error, QStringLiteral("采集处理没有生成页面"));
    // The good page stands ahead of the blank one, so a commit that stores images as it goes has
    // something to undo. The revision staying at 1 shows that no part of the batch was kept.
    CaptureItem blank = item(1, 1);
    blank.image = QImage();
    EXPECT_EQ(repository->commitCapturedPages(id, 1, {item(1, 2), blank}, 2).error,
              QStringLiteral("采集结果包含空图像"));
    EXPECT_EQ(repository->sessionSnapshot(id).revision, 1U);
    // Commits the same good page again, this time alone. Its image should have one owner; a count
    // of 2 would mean that the refused commit still held a reference.
    EXPECT_EQ(store->referenceCount(repository->commitCapturedPages(id, 1, {item(1, 2)}, 2).pages.first().imageAsset),
              1) << "the failed commit must have given its asset back";

    // Room for the images, 64 MiB of headroom and 512 MiB that must stay free.
    const qint64 needed = (576LL << 20) + item(1, 1).image.sizeInBytes();
    for (const auto& [free, message] : {std::pair<std::optional<qint64>, QString>{needed - 1, QStringLiteral("磁盘剩余空间不足，已停止继续采集")},
                                        {std::nullopt, QStringLiteral("无法读取采集缓存磁盘状态")},
                                        {needed, QString()}}) {
        // The value is captured by copy because the repository keeps the probe after this
        // iteration has ended, when a reference to the loop variable would dangle.
        repository->setFreeSpaceProbe([free](const QString&) { return free; });
        EXPECT_EQ(repository->commitCapturedPages(id, 3, {item(3, 1)}, 2).error, message);
    }

    CaptureSessionRepository nowhere(QString(), store, nullptr);
    EXPECT_TRUE(nowhere.createSession(0, &error).sessionId.isNull());
    EXPECT_EQ(error, QStringLiteral("无法创建采集会话目录："));
}

TEST_F(CaptureSessionRepositoryTest, LoadingSkipsForeignFilesAndExpiresOldFrozenSessions)
{
    // Builds a manifest without pages. A negative age leaves updatedAt out altogether, which makes
    // the undated case. Otherwise the time is written as milliseconds since 1970 in a double, as
    // JSON numbers are.
    const auto session = [](int daysAgo, bool frozen) {
        const QUuid id = QUuid::createUuid();
        QJsonObject object{{QStringLiteral("version"), 1},
                           {QStringLiteral("sessionId"), id.toString(QUuid::WithoutBraces)},
                           {QStringLiteral("revision"), 3},
                           {QStringLiteral("frozen"), frozen},
                           {QStringLiteral("pages"), QJsonArray{}}};
        if (daysAgo >= 0) {
            object.insert(QStringLiteral("updatedAt"),
                          static_cast<double>(QDateTime::currentDateTimeUtc().addDays(-daysAgo).toMSecsSinceEpoch()));
        }
        return std::make_pair(id, object);
    };
    // Frozen sessions expire by the age of updatedAt: at six days one is kept, at seven it is
    // removed, and one without a time is removed too. The stamp is taken before the repository
    // loads, so the seven days are complete by then. A session that is not frozen stays even after
    // 400 days.
    const auto [recent, recentObject] = session(6, true);
    const auto [old, oldObject] = session(7, true);
    const auto [undated, undatedObject] = session(-1, true);
    const auto [running, runningObject] = session(400, false);
    auto [future, futureObject] = session(0, false);
    futureObject.insert(QStringLiteral("version"), 2);
    for (const auto& [id, object] : {std::pair{recent, recentObject}, std::pair{old, oldObject},
                                     std::pair{undated, undatedObject}, std::pair{running, runningObject},
                                     std::pair{future, futureObject}}) {
        writeManifest(id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"), object);
    }
    QFile notJson(dir.filePath(QStringLiteral("sessions/notes.json")));
    ASSERT_TRUE(notJson.open(QIODevice::WriteOnly));
    notJson.write("not json");
    notJson.close();

    auto repository = makeRepository();
    EXPECT_EQ(repository->sessionSnapshot(recent).revision, 3U);
    EXPECT_FALSE(repository->sessionSnapshot(running).sessionId.isNull());
    for (const QUuid& gone : {old, undated}) {
        EXPECT_TRUE(repository->sessionSnapshot(gone).sessionId.isNull());
        EXPECT_FALSE(QFile::exists(repository->manifestPath(gone)));
    }
    // Expiry deletes the manifest, but a file with another version number or without valid JSON is
    // merely passed over. It must remain on disk, since it may belong to something else that can
    // still read it.
    EXPECT_TRUE(repository->sessionSnapshot(future).sessionId.isNull());
    EXPECT_TRUE(QFile::exists(repository->manifestPath(future)));
    EXPECT_TRUE(notJson.exists());
}

// Regression: "revision": 1e300 was cast to an integer (undefined
// behaviour), times likewise, and a manifest was read whole however large.
// Numbers out of range now refuse the manifest or fall back field by field.
TEST_F(CaptureSessionRepositoryTest, ManifestNumbersOutOfRangeAndOversizedManifestsAreRefused)
{
    // Gives a manifest that loads as it stands, so that a case differs from it in one value. Each
    // call makes a new session id and therefore another file name. As the session is frozen,
    // updatedAt has to be recent or the expiry rule would delete it.
    const auto base = [] {
        const QJsonObject page{{QStringLiteral("pageId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {QStringLiteral("state"), 1}, {QStringLiteral("dpi"), 300},
                               {QStringLiteral("width"), 40}, {QStringLiteral("height"), 30}};
        return QJsonObject{{QStringLiteral("version"), 1},
                           {QStringLiteral("sessionId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("revision"), 3},
                           {QStringLiteral("frozen"), true},
                           {QStringLiteral("updatedAt"), static_cast<double>(QDateTime::currentMSecsSinceEpoch())},
                           {QStringLiteral("pages"), QJsonArray{QJsonObject{{QStringLiteral("summary"), page}}}}};
    };
    // Qt's JSON classes return copies, so a changed summary has to be put back into its page
    // entry, the entry into the array and the array into the object. Leaving out one of these
    // steps would lose the change.
    const auto withPage = [](QJsonObject object, const char* key, const QJsonValue& value) {
        QJsonArray pages = object.value(QStringLiteral("pages")).toArray();
        QJsonObject entry = pages.at(0).toObject();
        QJsonObject summary = entry.value(QStringLiteral("summary")).toObject();
        summary.insert(QLatin1String(key), value);
        entry.insert(QStringLiteral("summary"), summary);
        pages[0] = entry;
        object.insert(QStringLiteral("pages"), pages);
        return object;
    };
    using Check = std::function<void(const CaptureSessionRepository::Session&)>;
    struct Case {
        const char* what;
        QJsonObject manifest;
        bool loads;
        // Left empty for manifests that must be refused, as there is no session to look at then.
        Check check;
    };
    const auto set = [](QJsonObject object, const char* key, const QJsonValue& value) {
        object.insert(QLatin1String(key), value);
        return object;
    };
    // Of the numbers varied here, a bad revision refuses the whole manifest, while the others fall
    // back alone: times become invalid, source, dpi and width become 0, and an unknown state
    // becomes Failed with the page excluded. The width case expects QSize(0, 30), so the good
    // height survives. 9007199254740992 is 2 to the power 53, up to which a double holds every
    // whole number exactly.
    const Case cases[] = {
        {"a huge revision", set(base(), "revision", 1e300), false, {}},
        {"a negative revision", set(base(), "revision", -1), false, {}},
        {"a fractional revision", set(base(), "revision", 2.5), false, {}},
        {"the largest exact revision", set(base(), "revision", 9007199254740992.0), true,
         [](const auto& s) { EXPECT_EQ(s.revision, 9007199254740992ULL); }},
        {"a huge update time", set(base(), "updatedAt", 1e300), true,
         [](const auto& s) { EXPECT_FALSE(s.updatedAt.isValid()); }},
        {"a time before 1970", set(base(), "createdAt", -5.0), true,
         [](const auto& s) { EXPECT_FALSE(s.createdAt.isValid()); }},
        {"an unknown source", set(base(), "source", 7), true, [](const auto& s) { EXPECT_EQ(s.source, 0); }},
        {"a huge page resolution", withPage(base(), "dpi", 1e9), true,
         [](const auto& s) { EXPECT_EQ(s.pages.at(0).summary.dpi, 0); }},
        {"a negative page width", withPage(base(), "width", -40), true,
         [](const auto& s) { EXPECT_EQ(s.pages.at(0).summary.size, QSize(0, 30)); }},
        {"an unknown page state", withPage(base(), "state", 7), true,
         [](const auto& s) {
             EXPECT_EQ(s.pages.at(0).summary.state, static_cast<int>(doc::app::CapturePageState::Failed));
             EXPECT_TRUE(s.pages.at(0).summary.excluded);
         }},
    };
    for (const Case& c : cases) {
        const QUuid id = QUuid::fromString(c.manifest.value(QStringLiteral("sessionId")).toString());
        writeManifest(id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"), c.manifest);
        const auto repository = makeRepository();
        const CaptureSessionRepository::Session loaded = repository->sessionSnapshot(id);
        EXPECT_EQ(!loaded.sessionId.isNull(), c.loads) << c.what;
        EXPECT_EQ(repository->unreadManifests().contains(repository->manifestPath(id)), !c.loads) << c.what;
        // Calling an empty std::function throws, so refused cases must not get here. The second
        // condition keeps the checks from indexing pages of a session that unexpectedly failed to
        // load.
        if (c.loads && !loaded.sessionId.isNull()) {
            c.check(loaded);
        }
        // A refused manifest stays on disk for a build that can read it.
        EXPECT_TRUE(QFile::exists(repository->manifestPath(id))) << c.what;
        // Clears the folder for the next case. Refused manifests left behind would also be found
        // by the last repository of this test, which expects exactly one unread file.
        QFile::remove(repository->manifestPath(id));
    }

    // A readable manifest padded past 64 MiB is not read at all.
    const QJsonObject padded = base();
    const QUuid id = QUuid::fromString(padded.value(QStringLiteral("sessionId")).toString());
    writeManifest(id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"), padded);
    {
        // The inner block closes the file, and so writes out buffered data, before the repository
        // opens it.
        QFile file(dir.filePath(QStringLiteral("sessions/") + id.toString(QUuid::WithoutBraces) + ".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size()));
        // Spaces, so that the padded text is still a valid manifest.
        const QByteArray spaces(1 << 20, ' ');
        // Adds 1 MiB at a time until the size is above the limit, not just equal to it. With the
        // small manifest in front, 64 blocks are enough to pass 64 MiB.
        while (file.size() <= CaptureSessionRepository::kMaxManifestBytes) {
            ASSERT_EQ(file.write(spaces), spaces.size());
        }
    }
    const auto repository = makeRepository();
    EXPECT_TRUE(repository->sessionSnapshot(id).sessionId.isNull());
    EXPECT_EQ(repository->unreadManifests().size(), 1);
}

TEST_F(CaptureSessionRepositoryTest, APageWhoseImageIsGoneLoadsFailedAndExcluded)
{
    auto repository = makeRepository();
    const QUuid id = repository->createSession(0).sessionId;
    ASSERT_TRUE(repository->commitCapturedPages(id, 1, {item(1, 1)}, 2).succeeded());
    QJsonObject object = manifest(*repository, id);
    QJsonArray pages = object.value(QStringLiteral("pages")).toArray();
    QJsonObject page = pages.first().toObject();
    QJsonObject asset = page.value(QStringLiteral("imageAsset")).toObject();
    // Sixty-four times the letter a has the form of a hexadecimal hash but names an image that was
    // not stored. The manifest is therefore still readable, and the fault lies with a single page.
    asset.insert(QStringLiteral("hash"), QString(64, QLatin1Char('a')));
    page.insert(QStringLiteral("imageAsset"), asset);
    pages.replace(0, page);
    object.insert(QStringLiteral("pages"), pages);
    writeManifest(id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"), object);

    // The right side runs first, so the new repository loads the altered manifest while the old
    // one still exists. Both use the same store.
    repository = makeRepository();
    // value(0) gives a default page if the list is empty, where first() would be an invalid
    // access, so a lost page shows up as failed expectations.
    const doc::app::CaptureSessionPage loaded = repository->sessionSnapshot(id).pages.value(0);
    EXPECT_EQ(loaded.summary.state, static_cast<int>(doc::app::CapturePageState::Failed));
    EXPECT_TRUE(loaded.summary.excluded);
    EXPECT_FALSE(loaded.summary.status.isEmpty());
    EXPECT_FALSE(loaded.imageAsset.isValid());
}

TEST_F(CaptureSessionRepositoryTest, ACopiedManifestDoesNotKeepItsImagesTwice)
{
    auto repository = makeRepository();
    const QUuid id = repository->createSession(1).sessionId;
    ASSERT_TRUE(repository->commitCapturedPages(id, 1, {item(1, 1)}, 2).succeeded());
    const doc::domain::ImageAssetRef image = repository->sessionSnapshot(id).pages.first().imageAsset;
    // The copy has another file name but the same session id inside, so the next start meets one
    // session twice.
    ASSERT_TRUE(QFile::copy(repository->manifestPath(id), dir.filePath(QStringLiteral("sessions/copy.json"))));

    repository.reset();
    store = makeStore();
    repository = makeRepository();
    EXPECT_EQ(repository->sessionSnapshot(id).pages.size(), 1);
    // Taking references for both files would give 2, and removing the session would then leave its
    // image behind with an owner that no longer exists.
    EXPECT_EQ(store->referenceCount(image), 1);
}

// A finished session whose pages were saved to image files, as the save
// coordinator leaves it, then edited in the editor and written back.
class CaptureEditSaveTest : public CaptureSessionRepositoryTest {
protected:
    std::unique_ptr<CaptureSessionRepository> repository;
    QUuid sessionId;
    // Shares its index with files: the page at index i was published as the file at index i. Both
    // lists describe the session made by the latest call of publish.
    QList<QUuid> pageIds;
    QStringList files;

    // `published` pages get an output file; the session is frozen unless told.
    void SetUp() override { publish(3, true); }

    // Commits three pages, then has the helper write the output files and update the manifest on
    // disk. The repository that wrote the manifest knows nothing of that, so it and the store are
    // rebuilt to pick it up. A test may call this again for a fresh session, which is why pageIds
    // is cleared.
    void publish(int published, bool frozen)
    {
        repository = makeRepository();
        sessionId = repository->createSession(1).sessionId;
        QList<CaptureItem> items;
        for (int i = 0; i < 3; ++i) {
            // One page has an unprocessed image and two have none, so the edit test can see both
            // cases preserved.
            items.append(item(1, i + 1, i == 0 ? asset_test::patternImage(30, 30, 7) : QImage()));
        }
        const doc::app::CaptureSessionCommitResult stored = repository->commitCapturedPages(sessionId, 1, items, 2);
        ASSERT_TRUE(stored.succeeded());
        pageIds.clear();
        for (const doc::app::CaptureSessionPage& page : stored.pages) {
            pageIds.append(page.summary.pageId);
        }
        files = capture_test::publishManifest(repository->manifestPath(sessionId), dir.filePath(QStringLiteral("out")),
                                              published, frozen,
                                              [](int i) { return asset_test::patternImage(90, 50 + i, 20 + i); });
        // Read back as the next start of the program would.
        repository.reset();
        store = makeStore();
        repository = makeRepository();
    }

    // Reads the revision when called, so a request built after a save carries the new one. The
    // fingerprint is 32 bytes long; a test below cuts it to 31 and expects a refusal.
    doc::app::CaptureEditSaveRequest request(const QList<int>& pages) const
    {
        doc::app::CaptureEditSaveRequest request;
        request.token = {sessionId, repository->sessionSnapshot(sessionId).revision};
        request.workspaceFingerprint = QByteArray(32, 'f');
        for (int index : pages) {
            request.pages.append({pageIds.at(index), files.at(index)});
        }
        return request;
    }
};

TEST_F(CaptureEditSaveTest, EditedFilesBecomeTheSessionPagesUnderOneNewRevision)
{
    const CaptureSessionRepository::Session before = repository->sessionSnapshot(sessionId);
    const doc::app::CaptureSessionCommitResult saved = repository->saveEditedPages(request({0, 2}));
    ASSERT_TRUE(saved.succeeded()) << saved.error.toStdString();
    // Two pages change in one request, yet the revision rises by one, not by two.
    EXPECT_EQ(saved.revision, before.revision + 1);
    const CaptureSessionRepository::Session after = repository->sessionSnapshot(sessionId);
    for (int index : {0, 2}) {
        const doc::app::CaptureSessionPage& page = after.pages.at(index);
        EXPECT_EQ(page.summary.status, QStringLiteral("已保存编辑"));
        EXPECT_EQ(page.summary.state, 1);
        EXPECT_EQ(page.summary.size, QSize(90, 50 + index));
        // An edit replaces the processed image and leaves the unprocessed one alone, so page 0
        // keeps its original and page 2 remains without one. The replaced image loses its last
        // reference, as the count of 0 below shows.
        EXPECT_EQ(page.originalAsset, before.pages.at(index).originalAsset);
        EXPECT_TRUE(asset_test::samePixels(store->read(page.imageAsset), QImage(files.at(index))));
        EXPECT_EQ(store->referenceCount(before.pages.at(index).imageAsset), 0);
    }
    EXPECT_EQ(after.pages.at(1).imageAsset, before.pages.at(1).imageAsset);
    EXPECT_EQ(manifest(*repository, sessionId).value(QStringLiteral("revision")).toInt(),
              static_cast<int>(saved.revision));

    // The same file named through another form of its path is the same file.
    doc::app::CaptureEditSaveRequest relative = request({1});
    relative.pages[0].filePath = dir.filePath(QStringLiteral("out/../out/./page-2.png"));
    EXPECT_TRUE(repository->saveEditedPages(relative).succeeded());
}

TEST_F(CaptureEditSaveTest, RequestsThatDoNotMatchTheSessionChangeNothing)
{
    // Has the folder and base name of the first published file and differs in the suffix alone,
    // which is enough for a refusal.
    const QString webp = dir.filePath(QStringLiteral("out/page-1.webp"));
    struct Case {
        const char* what;
        // Spoils one thing in a request that is otherwise valid for all three pages.
        std::function<void(doc::app::CaptureEditSaveRequest&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a short fingerprint", [](auto& r) { r.workspaceFingerprint.chop(1); }, "采集会话保存请求缺少有效工作区指纹"},
        {"a stale revision", [](auto& r) { --r.token.revision; }, "采集会话版本已变化，请刷新后重试"},
        {"an unknown session", [](auto& r) { r.token.sessionId = QUuid::createUuid(); }, "采集会话不存在"},
        {"one page twice", [](auto& r) { r.pages.append(r.pages.first()); }, "采集页面身份或已发布输出路径不匹配"},
        {"another file", [this](auto& r) { r.pages[0].filePath = files.at(1); }, "采集页面身份或已发布输出路径不匹配"},
        {"a WebP file", [&](auto& r) { r.pages[0].filePath = webp; }, "采集页面身份或已发布输出路径不匹配"},
        {"a file that is not an image", [this](auto&) {
             // Opening for writing empties the published third file, so this case stands last,
             // after those that need it intact. The request itself still matches the session, and
             // the failure comes when the image is read.
             QFile broken(files.at(2));
             ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
             broken.write("not an image");
         }, "无法读取已保存的采集页 page-3.png："},
    };
    const CaptureSessionRepository::Session before = repository->sessionSnapshot(sessionId);
    for (const Case& c : cases) {
        doc::app::CaptureEditSaveRequest r = request({0, 1, 2});
        c.change(r);
        const doc::app::CaptureSessionCommitResult result = repository->saveEditedPages(r);
        EXPECT_TRUE(result.sessionId.isNull()) << c.what;
        // Comparing the start is enough, since the message for the unreadable file ends in a colon
        // after which details may follow.
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(c.message))) << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(repository->sessionSnapshot(sessionId).revision, before.revision) << c.what;
    }
    // The first page, stored before the broken third failed, was given back:
    // storing the same image again finds no other owner.
    doc::fileio::ImageAssetMetadata png;
    png.dpi = 200;
    const doc::fileio::ImageAssetPutResult again = store->put(QImage(files.at(0)), png);
    ASSERT_TRUE(again.isOk());
    // The put above accounts for this one reference. A count of 2 would mean that the failed save
    // had kept its own. The release afterwards balances the put.
    EXPECT_EQ(store->referenceCount(again.ref), 1);
    store->release(again.ref);
}

TEST_F(CaptureEditSaveTest, OnlyAFinishedSessionWithPublishedFilesTakesEdits)
{
    // Each call of publish replaces the session prepared by SetUp. The first leaves it unfrozen,
    // so even a matching request is refused. The second freezes it with one published file, so
    // index 1 has no recorded output to match while index 0 is accepted.
    publish(3, false);
    EXPECT_EQ(repository->saveEditedPages(request({0})).error, QStringLiteral("等待采集页面保存完成"));
    publish(1, true);
    EXPECT_EQ(repository->saveEditedPages(request({1})).error, QStringLiteral("采集页面身份或已发布输出路径不匹配"));
    EXPECT_TRUE(repository->saveEditedPages(request({0})).succeeded());
}

} // namespace

namespace {

// The manifests the program writes for the kinds of capture it makes, read
// back as the next start reads them: the same text comes out again. With
// QUILLO_WRITE_FUZZ_SEEDS=1 they also become the manifest fuzzer's seeds.
TEST_F(CaptureSessionRepositoryTest, TheProgramsOwnManifestsReadBackUnchanged)
{
    auto repository = makeRepository();
    QMap<QString, QUuid> kinds;

    const QUuid single = repository->createSession(1).sessionId;
    QUuid placeholder;
    ASSERT_TRUE(repository->appendPage(single, item(1, 0), &placeholder));
    // The thumbnail is asked for while the page is still an empty placeholder. The commit that
    // follows supplies the image, and the last check of this test expects the thumbnail to be in
    // the reloaded session.
    repository->requestThumbnail(placeholder);
    ASSERT_TRUE(repository->commitCapturedPages(single, 1, {item(1, 1)}, 1).succeeded());
    kinds.insert(QStringLiteral("single"), single);

    const QUuid duplex = repository->createSession(1).sessionId;
    // Both sides share one unprocessed image and carry a warning, which puts a repeated asset and
    // a list of texts into this manifest.
    const QImage sheet = asset_test::patternImage(90, 60, 3);
    QList<CaptureItem> sides{item(1, 2, sheet), item(1, 3, sheet)};
    for (CaptureItem& side : sides) {
        side.taskId = QStringLiteral("camera.duplex.side");
        side.warnings = {QStringLiteral("未找到可靠边界，已保留完整画面")};
    }
    ASSERT_TRUE(repository->commitCapturedPages(duplex, 1, sides, 2).succeeded());
    kinds.insert(QStringLiteral("duplex"), duplex);

    const QUuid book = repository->createSession(1).sessionId;
    const QImage spread = asset_test::patternImage(120, 80, 4);
    QList<CaptureItem> pages{item(1, 4, spread), item(1, 5, spread)};
    for (int i = 0; i < 2; ++i) {
        pages[i].taskId = QStringLiteral("camera.book");
        pages[i].bookSide = i + 1;
        pages[i].bookSelection = 3;
        pages[i].hasBookGeometry = true;
        // The fractions used here, such as 60.5, 59.25 and 0.875, are exact in binary, so writing
        // them as decimal text and reading them back cannot change them by rounding.
        pages[i].bookGeometry.spine = QPolygonF({QPointF(60.5, 2), QPointF(59.25, 78)});
        pages[i].bookGeometry.left = QPolygonF({QPointF(1, 2), QPointF(60, 2), QPointF(59, 78), QPointF(2, 77)});
        pages[i].bookGeometry.right = QPolygonF({QPointF(60, 2), QPointF(118, 3), QPointF(117, 78), QPointF(59, 78)});
        pages[i].bookGeometry.confidence = 0.875;
        pages[i].barcodes = {doc::app::CaptureBarcode{QStringLiteral("ISBN 978-7-111"), QStringLiteral("EAN-13"), 3.5,
                                                      4, 40, 12.25}};
    }
    ASSERT_TRUE(repository->commitCapturedPages(book, 1, pages, 3).succeeded());
    kinds.insert(QStringLiteral("book"), book);

    // Saved as the save coordinator leaves a finished capture.
    const QUuid saved = repository->createSession(0).sessionId;
    // Each page is a capture of its own with its own sequence, so this session is built by two
    // commits, unlike the duplex and book sessions, where one commit brings both pages.
    for (int sequence = 1; sequence <= 2; ++sequence) {
        CaptureItem scanned = item(sequence, sequence + 5);
        scanned.taskId = QStringLiteral("scanner.capture");
        ASSERT_TRUE(repository->commitCapturedPages(saved, sequence, {scanned}, 3).succeeded());
    }
    const QString output = dir.filePath(QStringLiteral("out"));
    // The writer works from the pages of the handoff, and its lease keeps their images referenced
    // while they are read from the store.
    const doc::app::CaptureSessionHandoff handoff = repository->createHandoff(saved);
    StoredCapturePages stored;
    stored.pages = handoff.session.pages;
    stored.assetStore = store;
    stored.assetLease = handoff.lease;
    CaptureWriteResult written;
    ASSERT_TRUE(writeStoredImageFilesIncrementally(QDir(output).filePath(QStringLiteral("采集件")),
                                                   QStringLiteral("page"), QStringLiteral("png"),
                                                   CaptureOutputFormat::Png, "PNG", stored, {}, &written));
    // Follows the writing of the files, because the recorded output is what the writer returned.
    // Freezing closes the sequence. The session was updated moments ago, so the expiry of frozen
    // sessions does not touch it at the reload below.
    ASSERT_TRUE(repository->setOutputDirectory(saved, output));
    ASSERT_TRUE(repository->recordOutputFiles(saved, written.output));
    ASSERT_TRUE(repository->freezeSession(saved));
    kinds.insert(QStringLiteral("saved"), saved);

    repository.reset();
    store = makeStore();
    repository = makeRepository();
    // An unset variable reads as 0, so an ordinary test run leaves the seed folder alone.
    const bool writeSeeds = qEnvironmentVariableIntValue("QUILLO_WRITE_FUZZ_SEEDS") == 1;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        QFile file(repository->manifestPath(it.value()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.key().toStdString();
        const QByteArray onDisk = file.readAll();
        const CaptureSessionRepository::Session loaded = repository->sessionSnapshot(it.value());
        ASSERT_FALSE(loaded.sessionId.isNull()) << it.key().toStdString();
        // Compares bytes, not fields, so a value that is dropped, defaulted or written in another
        // form on loading shows up even if no other test looks at it.
        EXPECT_EQ(CaptureSessionRepository::manifestJson(loaded), onDisk) << it.key().toStdString();
        if (writeSeeds) {
            QFile seed(QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-app/fuzz/capture_manifest_seeds/%1.json").arg(it.key()));
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            seed.write(onDisk);
        }
    }
    const CaptureSessionRepository::Session reloaded = repository->sessionSnapshot(saved);
    // One output path for each of the two scanned pages shows that the recorded files outlive the
    // restart.
    EXPECT_EQ(reloaded.pagePaths.size(), 2);
    EXPECT_FALSE(repository->sessionSnapshot(single).pages.first().summary.thumbnail.isEmpty());
}

} // namespace
