/*
 * Checks which camera the page picks, when it pauses, resumes or reopens the preview, and how a
 * camera's role and the capture mode decide on processing and on keeping the page model. The page
 * runs against a fake camera rig; most tests read the rig's state for the device side and count
 * captured log lines for steps that leave no other trace. Log captures and signal spies are
 * created after showPage(), so that the page's first search and opening are not counted. Where a
 * test needs a model or a processing result, it hands in a counting segmenter before the page is
 * shown, or a job processor before the shot.
 */
#include "doc-ui/tests/cameracapturepage_test_support.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

#include <atomic>

using namespace camera_page_test;
using doc::integration::testing::idOf;
using doc::integration::testing::LogCapture;

namespace {

// The group size is given by hand, not counted from the list, so the entries of a test have to
// agree with each other: both members of "g2" say 2.
CameraDevice listed(const char* id, CameraDeviceRole role, const char* group, int groupSize)
{
    CameraDevice device;
    device.id = QString::fromLatin1(id);
    device.description = device.id;
    device.role = role;
    device.groupId = QString::fromLatin1(group);
    device.groupSize = groupSize;
    return device;
}

TEST(CameraDeviceChoice, ARebuiltListKeepsTheRunningCameraElseAPrimaryOfTheRightGroup)
{
    const auto P = CameraDeviceRole::Primary;
    const auto S = CameraDeviceRole::Secondary;
    // The expected results are positions in this list: solo 0, doc 1, face 2, lone-face 3, other
    // 4.
    const QList<CameraDevice> devices = {listed("solo", P, "g1", 1), listed("doc", P, "g2", 2),
                                         listed("face", S, "g2", 2), listed("lone-face", S, "g3", 1),
                                         listed("other", P, "g4", 1)};
    struct Case {
        const char* live;
        const char* saved;
        int expected;
    };
    // The running camera is matched first, then the saved one, then the fallback. "lone-face" is
    // alone in g3, so its group offers no primary; "solo" at 0 is a primary but stands alone, and
    // so the choice falls on "doc" at 1, whose group has two cameras. Ids that are no longer
    // listed are treated like empty ones.
    const Case cases[] = {
        {"face", "other", 2},  // a running preview keeps its camera, even a secondary one
        {"", "face", 1},       // a saved secondary camera leads to its group's primary
        {"", "other", 4},
        {"", "lone-face", 1},  // no primary in its group: the first primary of a group of several
        {"", "", 1},
        {"gone", "gone", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseCameraDeviceIndex(devices, QString::fromLatin1(c.live), QString::fromLatin1(c.saved)),
                  c.expected)
            << "live=" << c.live << " saved=" << c.saved;
    }
    // Without a group of several cameras, a primary still goes before a secondary that is listed
    // earlier. A lone secondary is taken as it is, and an empty list gives -1.
    EXPECT_EQ(chooseCameraDeviceIndex({listed("face", S, "g", 1), listed("solo", P, "h", 1)}, {}, {}), 1);
    EXPECT_EQ(chooseCameraDeviceIndex({listed("face", S, "g", 1)}, {}, {}), 0);
    EXPECT_EQ(chooseCameraDeviceIndex({}, {}, {}), -1);
}

// A spread laid under the camera, found at once; counts how often the page
// lets go of the model.
class CountingSpread final : public doc::vision::IPageInstanceSegmenter {
public:
    CountingSpread()
        : spread_(spreadMasks(), {0.95f, 0.95f})
    {
    }
    doc::vision::PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override
    {
        return spread_.segment(image, cancel);
    }
    // Counts the calls and leaves the masks in place, so recognition goes on working after a
    // release and the tests can count further ones.
    void releaseResources() override { ++releases; }
    bool isLoaded() override { return true; }

    // Atomic, so that the test can read the count whichever thread lets go of the model.
    std::atomic<int> releases {0};

private:
    // Two pages side by side, as fractions of any frame the masks are scaled to.
    static QList<QImage> spreadMasks()
    {
        QList<QImage> masks;
        // On a mask of 100 by 100 the rectangles read as percentages: the left page covers x 10 to
        // 50, the right one 50 to 90, both y 8 to 92. They meet at x = 50, where the spine lies.
        for (const QRect& page : {QRect(10, 8, 40, 84), QRect(50, 8, 40, 84)}) {
            QImage mask(100, 100, QImage::Format_Grayscale8);
            mask.fill(0);
            // The temporary painter ends with this statement, so the mask is complete and no
            // longer being painted on when it is appended.
            QPainter(&mask).fillRect(page, Qt::white);
            masks.append(mask);
        }
        return masks;
    }

    doc::imaging::testing::MaskFileSegmenter spread_;
};

class CameraPageDevicesTest : public CameraCapturePageTest {
protected:
    QByteArray firstNativeId() const { return FakeCameraRig::instance().devices().value(0).nativeId; }

    // A snapshot taken at the call. Conditions that wait for a change have to call it again each
    // time rather than keep the result.
    FakeCameraState cameraState() const { return FakeCameraRig::instance().state(firstNativeId()); }

    // Emits the popover's signal in place of a user's choice. As ASSERT_NE leaves only this
    // helper, a missing popover shows up as a failure here while the test goes on.
    void setRole(CameraDeviceRole role)
    {
        page->showDeviceInfoPopover();
        auto* popover = page->findChild<CameraDeviceInfoPopover*>();
        ASSERT_NE(popover, nullptr);
        emit popover->roleChangeRequested(role);
    }

    void clickMode(CaptureMode mode)
    {
        // The mode buttons share one object name, so the right one is found by its id in the
        // button group, which equals the mode's number.
        for (QRadioButton* button : page->findChildren<QRadioButton*>(QStringLiteral("PageProcessingModeOption"))) {
            if (button->group() && button->group()->id(button) == int(mode)) {
                button->click();
                return;
            }
        }
        FAIL() << "no button for mode " << int(mode);
    }
};

// Leaving the page pauses the camera without closing it, and coming back
// resumes the same device; a photo on its way keeps the stream running
// until it has arrived.
TEST_F(CameraPageDevicesTest, HidingPausesThePreviewAndShowingResumesIt)
{
    showPage(int(CaptureMode::Original));
    ASSERT_TRUE(cameraState().active);

    // Starts after the first opening, so the counts below cover only the hide, the return and the
    // photo.
    LogCapture log;
    page->hide();
    ASSERT_TRUE(waitFor([&] { return !cameraState().active; }));
    EXPECT_TRUE(cameraState().open) << "the device stays open while the page is away";
    // A frame already on its way when the stream stopped may still be counted.
    QTest::qWait(100);
    const quint64 framesWhileAway = cameraState().framesDelivered;
    // The rig's frame count must stand still for 300 ms; a paused stream would otherwise look the
    // same as a page that ignores its frames.
    QTest::qWait(300);
    EXPECT_EQ(cameraState().framesDelivered, framesWhileAway);

    page->show();
    // An active flag alone would not show that pictures arrive, so the count also has to rise
    // above its value while away.
    ASSERT_TRUE(waitFor([&] { return cameraState().active && cameraState().framesDelivered > framesWhileAway; }));
    ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000))
        << page->statusText().toStdString();
    EXPECT_EQ(log.count(QStringLiteral("forceReopen=true")), 0) << "the paused stream is resumed, not reopened";
    EXPECT_EQ(log.count(QStringLiteral("forceReopen=false")), 1);

    // The page is left while the photo is on its way: the stream pauses
    // only once the photo has arrived.
    page->coordinator()->setJobProcessor([](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        return oneJobPage(requestId, request, request.image.scaled(320, 240), 200);
    });
    // The first hide is already in the log, so later pauses are counted from here.
    const int pausesBefore = log.count(QStringLiteral("pausePreview queued"));
    shoot();
    page->hide();
    // Read right after hide(), before the photo can arrive through the event loop: hiding alone
    // must not ask for a pause.
    EXPECT_EQ(log.count(QStringLiteral("pausePreview queued")), pausesBefore);
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    EXPECT_EQ(log.count(QStringLiteral("pausePreview queued")), pausesBefore + 1);
    EXPECT_TRUE(waitFor([&] { return !cameraState().active; }));
    EXPECT_TRUE(cameraState().open);
}

// A device change report while the camera is still listed leaves the
// running preview alone; the refresh button reopens it. Every list is
// reported to the device audit and named by role.
TEST_F(CameraPageDevicesTest, DeviceSearchesKeepOrReopenThePreviewByTheirReason)
{
    showPage();
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("cameraDeviceCombo"));
    const QString running = idOf(FakeCameraRig::instance().devices().value(0));
    LogCapture log;
    // Created after the page's first search, so 1 below means the search that follows the plugging
    // in.
    QSignalSpy found(page->cameraService(), &CameraCaptureService::devicesFound);

    FakeCameraSetup second = doc::integration::testing::fakeCamera("/dev/video8", {doc::integration::testing::jpeg(640, 480, 30)});
    second.description = QStringLiteral("Second Camera");
    FakeCameraRig::instance().plug(second);
    ASSERT_TRUE(waitFor([&] { return combo->count() == 2; }, 5000));
    EXPECT_EQ(found.count(), 1) << "the change reports of one plug lead to one search";
    EXPECT_EQ(combo->currentData().toString(), running);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Fake Document Camera · 主摄"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Second Camera · 主摄"));
    // The list is rebuilt, yet no opening is asked for. Together with the unchanged selection this
    // shows that the running preview was left alone.
    EXPECT_EQ(log.count(QStringLiteral("openDeviceAsync queued")), 0);
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->isEnabled());

    // The audit manager gets the same list as the combo box, in the same order, with the plain
    // description and without the role suffix.
    const QJsonArray reported = doc::audit::DeviceAuditManager::instance().externalDevices();
    ASSERT_EQ(reported.size(), 2);
    const QJsonObject first = reported.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("type")).toString(), QStringLiteral("CAMERA"));
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("Fake Document Camera"));
    EXPECT_EQ(first.value(QStringLiteral("deviceId")).toString(), running);
    EXPECT_EQ(first.value(QStringLiteral("source")).toString(), QStringLiteral("HIGH_CAMERA"));
    EXPECT_EQ(reported.at(1).toObject().value(QStringLiteral("deviceId")).toString(), idOf(second));

    page->findChild<QPushButton*>(QStringLiteral("cameraRefreshButton"))->click();
    ASSERT_TRUE(waitFor([&] { return found.count() == 2; }, 5000));
    // Still a single reopening in the whole log: the plugging in before it caused none.
    EXPECT_EQ(log.count(QStringLiteral("forceReopen=true")), 1);
    EXPECT_EQ(combo->currentData().toString(), running);
    EXPECT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000));

    // Pressing refresh again while a search runs starts nothing.
    FakeCameraRig::instance().setListingDelayMs(400);
    const auto quick = qScopeGuard([] { FakeCameraRig::instance().setListingDelayMs(0); });
    auto* refresh = page->findChild<QPushButton*>(QStringLiteral("cameraRefreshButton"));
    ASSERT_TRUE(waitFor([&] { return refresh->isEnabled(); }));
    refresh->click();
    // QAbstractButton::click() does nothing on a disabled button, so the signal is emitted
    // directly. That reaches the page's own check for a running search, which the log line
    // confirms.
    emit refresh->clicked();
    EXPECT_EQ(log.count(QStringLiteral("refreshDevices ignored: refresh already in progress")), 1);
    EXPECT_TRUE(waitFor([&] { return found.count() == 3; }, 5000));
}

// A camera plugged in while the page is away is found when it comes back,
// and the camera that was in use is resumed rather than swapped.
TEST_F(CameraPageDevicesTest, ADeviceChangeWhileAwayIsSearchedOnReturn)
{
    showPage();
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("cameraDeviceCombo"));
    const QString running = idOf(FakeCameraRig::instance().devices().value(0));
    page->hide();
    // Begins after the page is hidden, so a search logged from here on could only come from the
    // plugging in or from the return.
    LogCapture log;
    FakeCameraSetup second = doc::integration::testing::fakeCamera("/dev/video8", {doc::integration::testing::jpeg(640, 480, 30)});
    FakeCameraRig::instance().plug(second);
    // Long enough for a search to begin if the page reacted to the change while hidden.
    QTest::qWait(400);
    EXPECT_EQ(log.count(QStringLiteral("refreshDevices begin")), 0) << "no search while away";

    page->show();
    ASSERT_TRUE(waitFor([&] { return combo->count() == 2; }, 5000));
    EXPECT_EQ(log.count(QStringLiteral("refreshDevices begin: reason= 0")), 1);
    EXPECT_EQ(combo->currentData().toString(), running);
    ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000))
        << page->statusText().toStdString();
    // The search on return must not force a reopening, or the paused stream would be lost instead
    // of resumed.
    EXPECT_EQ(log.count(QStringLiteral("forceReopen=true")), 0);
}

TEST_F(CameraPageDevicesTest, ThePreviewRateFollowsTheInferenceProfile)
{
    using Profile = AppConfig::InferenceResourceProfile;
    const Profile before = AppConfig::instance().inferenceResourceProfile();
    // The profile is a process-wide setting, so the earlier one is put back even if a step fails.
    const auto restore = qScopeGuard([before] { AppConfig::instance().setInferenceResourceProfile(before); });
    showPage();
    auto* refresh = page->findChild<QPushButton*>(QStringLiteral("cameraRefreshButton"));
    const QPair<Profile, const char*> cases[] = {{Profile::LowMemory, "previewFrameRate=10"},
                                                 {Profile::Balanced, "previewFrameRate=12"},
                                                 {Profile::HighPerformance, "previewFrameRate=24"}};
    for (const auto& [profile, expected] : cases) {
        AppConfig::instance().setInferenceResourceProfile(profile);
        // A new capture for each profile, so the single opening counted below belongs to this
        // round.
        LogCapture log;
        ASSERT_TRUE(waitFor([&] { return refresh->isEnabled(); }, 15000));
        // Changing the profile alone is not expected to touch the running stream here; the refresh
        // reopens the camera, and the new rate shows in that opening.
        refresh->click();
        ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("openDeviceAsync queued")) == 1; }, 5000));
        // At least once, because the rate may appear in more than one line of an opening.
        EXPECT_GE(log.count(QString::fromLatin1(expected)), 1) << expected;
        ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000));
    }
}

// A camera made secondary takes portraits: its processing choices are off
// as a whole and the page model is let go; made primary again it returns
// to the capture mode.
TEST_F(CameraPageDevicesTest, TheCamerasRoleDecidesBetweenPortraitsAndDocuments)
{
    // The test keeps its own pointer to the model to read the count. The segmenter has to be in
    // place before showPage(), which builds the page.
    auto model = std::make_shared<CountingSpread>();
    segmenter = model;
    showPage(int(CaptureMode::Document));
    auto* parameters = page->findChild<QWidget*>(QStringLiteral("CameraParameterContent"));
    ASSERT_NE(parameters, nullptr);
    ASSERT_TRUE(parameters->isEnabled());
    const int releasedBefore = model->releases;

    setRole(CameraDeviceRole::Secondary);
    EXPECT_FALSE(parameters->isEnabled());
    EXPECT_EQ(page->statusText(), QStringLiteral("副摄采用人像原图采集，不执行文档优化。"));
    // Only a rise is required, because the change of role may let go of the model more than once.
    EXPECT_GT(model->releases, releasedBefore);
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("cameraDeviceCombo"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Fake Document Camera · 副摄"));

    setRole(CameraDeviceRole::Primary);
    EXPECT_TRUE(parameters->isEnabled());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Fake Document Camera · 主摄"));
    // The portrait notice has to go, but the text that follows it is left open, as it depends on
    // how far the camera has come.
    EXPECT_NE(page->statusText(), QStringLiteral("副摄采用人像原图采集，不执行文档优化。"));
}

// The page model stays loaded only while a shown book page recognises
// pages live: a book result keeps it, leaving the book mode and a result
// in another mode let it go.
TEST_F(CameraPageDevicesTest, TheModelIsReleasedWhenNoLiveBookRecognitionNeedsIt)
{
    auto model = std::make_shared<CountingSpread>();
    segmenter = model;
    showPage(int(CaptureMode::Book));
    page->coordinator()->setJobProcessor([](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        return oneJobPage(requestId, request, request.image.scaled(320, 240), 200);
    });
    // Waits until live recognition has produced an outline, so the model is in use before releases
    // are counted.
    ASSERT_TRUE(waitFor([&] { return page->trustedBookOutline().isUsable(); }, 15000)) << page->statusText().toStdString();
    const int loaded = model->releases;
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    EXPECT_EQ(model->releases, loaded) << "the live outline still needs the model";

    clickMode(CaptureMode::Original);
    // Exact steps from here: leaving the book mode adds one release, and the result of the shot in
    // the other mode adds a second, giving loaded + 2.
    EXPECT_EQ(model->releases, loaded + 1);
    shoot();
    ASSERT_TRUE(queueSettled(2)) << page->statusText().toStdString();
    EXPECT_EQ(model->releases, loaded + 2);
}

// Book results the page keeps in memory (no session store): each page
// becomes an item of its own with what a later correction needs, and a
// shot the processing could not settle is kept for the correction.
TEST_F(CameraPageDevicesTest, BookResultsHeldInMemoryCarryWhatACorrectionNeeds)
{
    // The store has to be gone before the page is shown. The queue items must then carry the
    // images and the geometry themselves.
    repository.reset();
    // With live recognition off, the results come from the job processor alone and no preview
    // outline mixes in.
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/book/livePreviewRecognition"), false);
    const auto restore = qScopeGuard(
        [] { AppConfig::instance().setCaptureValue(QStringLiteral("camera/book/livePreviewRecognition"), QVariant()); });
    segmenter = std::make_shared<CountingSpread>();
    showPage(int(CaptureMode::Book));
    // Drawn for the 400 by 300 source image returned below. The spine runs down x = 200, the edge
    // that both page outlines share.
    BookGeometry spread;
    spread.spine = QPolygonF({{200, 20}, {200, 150}, {200, 280}});
    spread.left = QPolygonF({{20, 20}, {200, 20}, {200, 280}, {20, 280}});
    spread.right = QPolygonF({{200, 20}, {380, 20}, {380, 280}, {200, 280}});
    spread.confidence = 0.9;

    // The first part is what the processor returns, the second what the queue has to show. The
    // length of `taskIds` is also the number of items expected.
    struct Case {
        const char* name;
        int status;
        bool needsCorrection;
        int layout;
        int selection;
        QList<int> sides;
        // What the queue shows.
        QStringList taskIds;
        QList<int> selections;
        bool hasGeometry;
        bool excluded;
        const char* message;
    };
    // A selection of 0 with sides 0 and 1 becomes 1 and 2, one per page, while a selection of 3
    // stays 3 on both. The single page gets no geometry although the result carries one, because
    // its layout is 1. The last three cases return no page and still leave one item each, with the
    // selection as it was returned.
    const QList<Case> cases = {
        {"split spread", 0, false, 2, 0, {0, 1}, {"camera.book", "camera.book"}, {1, 2}, true, false,
         "书籍双页已拆分并完成曲面处理。"},
        {"merged spread", 0, false, 2, 3, {0, 1}, {"camera.book", "camera.book"}, {3, 3}, true, false,
         "书籍双页已展平并合并为一张。"},
        {"single page", 0, false, 1, 0, {0}, {"camera.book"}, {1}, false, false, "曲面单页已完成自动展平。"},
        {"needs correction", 5, true, 2, 2, {}, {"camera.book.needs_correction"}, {2}, true, true,
         "书籍画面已保留，请在队列中点击校正。"},
        {"timed out", 2, false, 2, 0, {}, {"camera.book.needs_correction"}, {0}, true, false, "处理超时"},
        {"model missing", 6, false, 2, 0, {}, {"camera.book.needs_correction"}, {0}, true, true, "缺少模型"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the items of the one before are not counted or compared.
        page->resultQueue()->clear();
        // `c` is taken by reference, which holds because the list of cases outlives every shot of
        // the loop.
        page->coordinator()->setJobProcessor(
            [&c, spread](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
                CaptureJobResult result;
                result.requestId = requestId;
                result.sequence = request.sequence;
                result.mode = request.mode;
                result.dpi = 200;
                result.status = c.status;
                result.needsCorrection = c.needsCorrection;
                result.message = QString::fromUtf8(c.message);
                result.bookLayout = c.layout;
                result.book.pageSelection = c.selection;
                result.bookGeometry = spread;
                // QImage::scaled() ignores the aspect ratio unless told otherwise, so the source
                // is exactly 400 by 300 and the geometry lies within it for any frame size.
                result.sourceImage = request.image.scaled(400, 300);
                for (int side : c.sides) {
                    CaptureJobPage page;
                    page.image = request.image.scaled(200, 300);
                    page.bookSide = side;
                    result.pages.append(page);
                }
                return result;
            });
        shoot();
        ASSERT_TRUE(queueSettled(int(c.taskIds.size()))) << page->statusText().toStdString();
        const QList<CaptureItem> items = page->resultQueue()->items();
        for (int i = 0; i < items.size(); ++i) {
            const CaptureItem& item = items.at(i);
            EXPECT_EQ(item.taskId, c.taskIds.at(i)) << i;
            EXPECT_EQ(item.bookSelection, c.selections.at(i)) << i;
            EXPECT_EQ(item.hasBookGeometry, c.hasGeometry) << i;
            EXPECT_EQ(item.excluded, c.excluded) << i;
            // Every item keeps the original shot, the finished pages too, since a later correction
            // starts from it.
            EXPECT_FALSE(item.originalImage.isNull()) << i;
            if (c.hasGeometry) {
                EXPECT_EQ(item.bookGeometry.spine, spread.spine) << i;
            }
        }
        // The wording that asks for a correction is checked only where the result asked for one;
        // the timed-out and model cases share the task id but carry their own message.
        if (c.needsCorrection) {
            EXPECT_EQ(items.first().status, QStringLiteral("需要人工校正"));
            EXPECT_TRUE(items.first().warnings.contains(QStringLiteral("页面边界不够清晰，点击“校正”后继续处理")));
        }
        EXPECT_EQ(page->statusText(), QString::fromUtf8(c.message));
    }
}

} // namespace
