#include "doc-ui/tests/cameracapturepage_test_support.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"

#include "doc-ui/widgets/cameradeviceinfopopover.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

using namespace camera_page_test;

namespace {

// Scales to exactly 320 x 240, whatever the proportions of the shot, and passes a fixed 200 where
// the request's own dpi could go, so results do not depend on the camera picture.
CaptureJobResult keptAsTaken(quint64 requestId, const CaptureJobRequest& request)
{
    return oneJobPage(requestId, request, request.image.scaled(320, 240), 200);
}

// Sequence numbers follow the order of shooting and the list follows the rows, so comparing the
// two shows where an inserted shot went.
QList<int> queueSequences(const CaptureResultQueue* queue)
{
    QList<int> sequences;
    for (const CaptureItem& item : queue->items()) {
        sequences.append(item.sequence);
    }
    return sequences;
}

} // namespace

// The queue's insert action puts the shot at the asked row, kept within the
// list, and says where; pressed while a shot is pending it does nothing and
// leaves no row behind for the next plain shot.
TEST_F(CameraCapturePageTest, AnInsertShotGoesWhereAskedWithinTheQueue)
{
    showPage(int(CaptureMode::Original));
    page->coordinator()->setJobProcessor(
        [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            return keptAsTaken(requestId, request);
        });
    CaptureResultQueue* queue = page->resultQueue();
    // Kept to show that the ignored request does not even change the status text.
    const QString before = page->statusText();
    page->captureAtInsertPosition(0);
    EXPECT_EQ(queue->count(), 0) << "an empty queue has no place to insert at";
    EXPECT_EQ(page->statusText(), before);

    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    shoot();
    ASSERT_TRUE(queueSettled(2)) << page->statusText().toStdString();

    // Two rows exist, so 99 is cut to row 2, the end of the list, which the user reads as page 3.
    page->captureAtInsertPosition(99);
    EXPECT_EQ(page->statusText(), QStringLiteral("正在拍照并插入到第 3 页位置…"));
    // Sent straight after the previous call, without waiting, so that the shot for page 3 is still
    // pending.
    page->captureAtInsertPosition(0);
    EXPECT_EQ(page->statusText(), QStringLiteral("正在拍照并插入到第 3 页位置…")) << "a pending shot ignores it";
    ASSERT_TRUE(queueSettled(3)) << page->statusText().toStdString();
    // A plain shot has to go to the end. Had the ignored request left its row 0 behind, the queue
    // would read 3, 0, 1, 2.
    shoot();
    ASSERT_TRUE(queueSettled(4)) << page->statusText().toStdString();
    EXPECT_EQ(queueSequences(queue), (QList<int>{0, 1, 2, 3}));

    // A settled queue does not by itself mean the page takes another shot, and an early request
    // would be ignored as above; the enabled shutter is the sign to go on.
    ASSERT_TRUE(waitFor([&] { return page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->isEnabled(); }));
    // Negative rows are raised to 0, so sequence 4 leads the list.
    page->captureAtInsertPosition(-4);
    EXPECT_EQ(page->statusText(), QStringLiteral("正在拍照并插入到第 1 页位置…"));
    ASSERT_TRUE(queueSettled(5)) << page->statusText().toStdString();
    EXPECT_EQ(queueSequences(queue), (QList<int>{4, 0, 1, 2, 3}));
}

// An option a mode forbids says why, on its check box and its settings
// button, and keeps its check mark for the next mode.
TEST_F(CameraCapturePageTest, OptionsAModeForbidsSayWhy)
{
    // Prepares the mode 1 row on unifySize, whose reason speaks of merged pages; the option is
    // refused because of this stored selection, not for the mode as such.
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/book/pageSelection"), 3);
    // Stored as checked before the page is built, so that the last check can show the mark
    // surviving the modes that lock it.
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/deleteBlank"), true);
    showPage(int(CaptureMode::Duplex));
    struct Case {
        int mode;
        const char* option;
        int settingsButton; // -1: the option sits in the assist bar
        const char* reason;
    };
    // Order matters: deleteBlank is locked in mode 2 first and then looked at in modes 5 and 1,
    // which shows that the lock and its text are taken away again. A null reason means the option
    // is allowed.
    const Case cases[] = {
        {2, "deleteBlank", 2, "双面合成必须保留正面和反面两次采集，不能删除其中一面"},
        {2, "unifySize", 3, "双面合成已在页面处理设置中指定目标幅面，避免再次套入纸张"},
        {2, "professionalCrop", 5, "双面合成需要稳定的正反面版式，专业裁剪在当前模式暂停"},
        {2, "pageTurnAutoCapture", -1, "双面合成需要明确拍摄正面和反面，暂不使用翻页自动扫描"},
        {1, "unifySize", 3, "合并跨页时统一规格会产生双倍画布，当前不可用。"},
        {5, "deleteBlank", 2, nullptr},
        {1, "deleteBlank", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.option);
        page->setCaptureMode(c.mode);
        auto* box = page->findChild<QCheckBox*>(QString::fromLatin1(c.option));
        ASSERT_NE(box, nullptr);
        auto* button = c.settingsButton < 0 ? nullptr
                                            : page->findChild<QPushButton*>(
                                                  QStringLiteral("CustomProcessingSettingsButton%1").arg(c.settingsButton));
        if (c.reason) {
            EXPECT_FALSE(box->isEnabled());
            EXPECT_EQ(box->toolTip(), QString::fromUtf8(c.reason));
            // The assist bar option has no settings button, so just its check box is checked.
            if (button) {
                EXPECT_FALSE(button->isEnabled());
                EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.reason));
            }
        } else {
            EXPECT_TRUE(box->isEnabled());
            EXPECT_TRUE(box->toolTip().isEmpty());
            ASSERT_NE(button, nullptr);
            // Once allowed, the button goes back to its ordinary tooltip, made from the option's
            // own label, while the check box has none.
            EXPECT_EQ(button->toolTip(), box->text() + QStringLiteral("设置"));
        }
    }
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("deleteBlank"))->isChecked());
}

// The secondary camera keeps its shots as taken: the mode, colour and
// processing controls are locked while it is selected, and come back with
// the primary one; a duplex pair left open does not stop its shutter.
TEST_F(CameraCapturePageTest, TheSecondaryCameraLocksTheProcessingControls)
{
    showPage(int(CaptureMode::Document));
    // Emits the popover's signal directly, as if the user had picked the role there. The popover
    // is opened and looked up anew for each change.
    const auto setRole = [&](CameraDeviceRole role) {
        page->showDeviceInfoPopover();
        auto* popover = page->findChild<CameraDeviceInfoPopover*>();
        ASSERT_NE(popover, nullptr);
        emit popover->roleChangeRequested(role);
    };
    const auto anyEnabled = [&](const QList<QAbstractButton*>& buttons) {
        return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isEnabled(); });
    };
    QList<QAbstractButton*> modes;
    QList<QAbstractButton*> colours;
    for (QRadioButton* button : page->findChildren<QRadioButton*>()) {
        (button->objectName() == QStringLiteral("PageProcessingModeOption") ? modes : colours).append(button);
    }
    ASSERT_EQ(modes.size(), 6);
    ASSERT_FALSE(colours.isEmpty());
    auto* hole = page->findChild<QCheckBox*>(QStringLiteral("holeFill"));
    auto* restore = page->findChild<QPushButton*>(QStringLiteral("CameraResetProcessingSettings"));
    auto* shutter = page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"));
    // Without this starting point, the disabled state below could have been there before the
    // switch.
    ASSERT_TRUE(anyEnabled(modes));

    setRole(CameraDeviceRole::Secondary);
    EXPECT_FALSE(anyEnabled(modes));
    EXPECT_FALSE(anyEnabled(colours));
    EXPECT_FALSE(hole->isEnabled());
    // The pointing hand marks a clickable option, so the cursor has to change along with the lock.
    EXPECT_EQ(hole->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(restore->isEnabled());
    EXPECT_TRUE(shutter->isEnabled());
    EXPECT_EQ(shutter->text(), QStringLiteral("拍照采集"));
    // The way back to the primary camera leads through this button, so it must not be locked with
    // the rest.
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("CameraDeviceInfoButton"))->isEnabled());

    setRole(CameraDeviceRole::Primary);
    // Each mode must be available again, whereas one enabled colour choice is enough.
    EXPECT_TRUE(std::all_of(modes.cbegin(), modes.cend(), [](const QAbstractButton* b) { return b->isEnabled(); }));
    EXPECT_TRUE(anyEnabled(colours));
    EXPECT_TRUE(hole->isEnabled());
    EXPECT_EQ(hole->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(restore->isEnabled());
}

// A new session starts only once the finished one is frozen: a session whose
// file cannot be written stays bound with its pages, rather than being left
// open beside a fresh one.
TEST_F(CameraCapturePageTest, InsertModeKeepsTheSessionItCannotFreeze)
{
    showPage(int(CaptureMode::Original));
    page->coordinator()->setJobProcessor(
        [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            return keptAsTaken(requestId, request);
        });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // Copied before the switch, to compare with whatever session the page is bound to later.
    const doc::app::CaptureSessionToken token = page->currentSession();
    ASSERT_FALSE(repository->sessionSnapshot(token.sessionId).frozen);

    // A folder where the manifest was: the frozen state cannot be written.
    const QString manifest = repository->manifestPath(token.sessionId);
    ASSERT_TRUE(QFile::rename(manifest, manifest + QStringLiteral(".aside")));
    // The folder is given a child because an empty folder might simply be removed or replaced; one
    // with content stands in the way of writing the file.
    ASSERT_TRUE(QDir().mkpath(manifest + QStringLiteral("/occupied")));
    // Counts plain files ending in .json. Neither the blocking folder nor the .aside copy matches,
    // so a rise could come only from another session file.
    const int before = QDir(QFileInfo(manifest).absolutePath()).entryList({QStringLiteral("*.json")}, QDir::Files).size();
    page->enterInsertMode(2);
    EXPECT_EQ(page->currentSession().sessionId, token.sessionId);
    EXPECT_EQ(QDir(QFileInfo(manifest).absolutePath()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), before)
        << "no second session was made";

    // The folder goes first, as QFile::rename does not overwrite something that already has the
    // target name.
    ASSERT_TRUE(QDir(manifest).removeRecursively());
    ASSERT_TRUE(QFile::rename(manifest + QStringLiteral(".aside"), manifest));
    // Created after the failed attempt, so the first recorded signal belongs to the attempt that
    // succeeds.
    QSignalSpy updated(page.get(), &CameraCapturePage::captureSessionUpdated);
    page->enterInsertMode(2);
    EXPECT_NE(page->currentSession().sessionId, token.sessionId);
    EXPECT_TRUE(repository->sessionSnapshot(token.sessionId).frozen);
    ASSERT_FALSE(updated.isEmpty());
    // The first update names the finished session, not the new one, so a listener hears about the
    // session being closed.
    EXPECT_EQ(updated.first().at(0).value<doc::app::CaptureSessionToken>().sessionId, token.sessionId);
    // The new session starts empty; the earlier page stays with the frozen one.
    EXPECT_EQ(page->resultQueue()->count(), 0);
}
