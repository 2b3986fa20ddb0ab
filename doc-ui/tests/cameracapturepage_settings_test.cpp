/*
 * Drives the settings cards of the camera page and checks what reaches AppConfig, the page's
 * controls and the next capture job. The fixture clicks a settings button, edits the dialog from a
 * timer callback while the click is still being handled, and then accepts or rejects it. A
 * recording job processor stands in for the real processing, so a test can compare the submitted
 * request with the saved options. Other tests write configuration values before the page is built
 * and check how it reads them back.
 */
#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-ui/dialogs/bookcapturesettingsdialog.h"
#include "doc-ui/dialogs/capturecustomsettingsdialog.h"
#include "doc-ui/dialogs/pageprocessingsettingsdialog.h"
#include "doc-ui/tests/cameracapturepage_test_support.h"

#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace {

using camera_page_test::CameraCapturePageTest;
using camera_page_test::oneJobPage;
using doc::integration::testing::waitFor;

// Relies on a key that was never written giving an invalid QVariant, which is how the tests tell
// "not stored" from a stored zero or false.
QVariant stored(const char* key)
{
    return AppConfig::instance().captureValue(QString::fromLatin1(key));
}

class CameraPageSettingsTest : public CameraCapturePageTest {
protected:
    // Clicks a settings button and lets `edit` work the card it opens; the
    // card is saved when `edit` returns true and cancelled otherwise.
    template <typename Dialog>
    void runCard(const QString& button, const std::function<bool(Dialog*)>& edit)
    {
        bool opened = false;
        // The timer has to be set before the click: click() does not return until the card is
        // closed, so the callback runs inside the card's own event loop. That also keeps the
        // captured references valid, as this function is still on the stack.
        QTimer::singleShot(0, page.get(), [&] {
            auto* dialog = page->findChild<Dialog*>();
            // ASSERT leaves just the callback here, not the test; `opened` then stays false and is
            // reported after the click.
            ASSERT_NE(dialog, nullptr);
            opened = true;
            if (edit(dialog)) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        QPushButton* settings = page->findChild<QPushButton*>(button);
        ASSERT_NE(settings, nullptr) << button.toStdString();
        // Clicking a disabled button does nothing, so this tells a locked option apart from a card
        // that failed to open.
        ASSERT_TRUE(settings->isEnabled()) << button.toStdString();
        settings->click();
        EXPECT_TRUE(opened) << button.toStdString();
    }

    // The mode buttons share one object name; their captureMode property tells them apart. Null
    // when no button carries the mode.
    QPushButton* modeSettingsButton(int mode) const
    {
        for (QPushButton* button : page->findChildren<QPushButton*>(QStringLiteral("PageProcessingModeSettingsButton"))) {
            if (button->property("captureMode").toInt() == mode) {
                return button;
            }
        }
        return nullptr;
    }

    template <typename Dialog>
    void runModeCard(int mode, const std::function<bool(Dialog*)>& edit)
    {
        QPushButton* button = modeSettingsButton(mode);
        ASSERT_NE(button, nullptr);
        // runCard finds its button by name, and the shared name could lead it to another mode's
        // button, so this one gets a unique name for the time of the call.
        button->setObjectName(QStringLiteral("modeUnderTest"));
        runCard<Dialog>(QStringLiteral("modeUnderTest"), edit);
        // The shared name is put back, or modeSettingsButton would no longer find this button.
        button->setObjectName(QStringLiteral("PageProcessingModeSettingsButton"));
    }

    // Records the next job the page submits.
    std::shared_ptr<QList<CaptureJobRequest>> recordJobs()
    {
        // Shared with the processor, which lives on in the coordinator after this function
        // returns.
        auto submitted = std::make_shared<QList<CaptureJobRequest>>();
        page->coordinator()->setJobProcessor(
            [submitted](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
                submitted->append(request);
                // Answers with the picture as it came in, so the shot finishes and settles in the
                // queue without any real processing.
                return oneJobPage(requestId, request, request.image, request.dpi);
            });
        return submitted;
    }
};

TEST_F(CameraPageSettingsTest, SavedCardsAreStoredAndReachTheNextShotWhileCancelledOnesChangeNothing)
{
    showPage(int(CaptureMode::Document));
    runCard<CaptureCustomSettingsDialog>(QStringLiteral("CustomProcessingSettingsButton1"), [](auto* dialog) {
        // `template` is needed because dialog is a generic parameter, so the compiler cannot know
        // that findChild is a template.
        dialog->template findChild<QSpinBox*>(QStringLiteral("captureHoleMinDiameter"))->setValue(20);
        return true;
    });
    EXPECT_EQ(page->statusText(), QStringLiteral("孔洞填充设置已保存。"));
    EXPECT_EQ(stored("camera/custom/holeMinDiameter").toInt(), 20);
    // Untouched in the card, yet stored: saving writes the other options of the page too, with
    // their current values.
    EXPECT_EQ(stored("camera/custom/pageTurnSensitivity").toInt(), 50);
    // Options without a control on this page are never written.
    EXPECT_FALSE(stored("camera/custom/deskewEnabled").isValid());
    EXPECT_FALSE(stored("camera/custom/removeBorderStrength").isValid());

    // Choosing a head colour switches the option on.
    auto* head = page->findChild<QCheckBox*>(QStringLiteral("headDocument"));
    // Has to start unchecked, or the check after the card would prove nothing.
    ASSERT_FALSE(head->isChecked());
    runCard<CaptureCustomSettingsDialog>(QStringLiteral("CustomProcessingSettingsButton4"), [](auto* dialog) {
        dialog->template findChild<QComboBox*>(QStringLiteral("captureHeadColor"))->setCurrentIndex(1);
        return true;
    });
    EXPECT_TRUE(head->isChecked());
    EXPECT_TRUE(stored("camera/custom/greenHead").toBool());
    EXPECT_FALSE(stored("camera/custom/redHead").toBool());

    runCard<CaptureCustomSettingsDialog>(QStringLiteral("CustomProcessingSettingsButton1"), [](auto* dialog) {
        dialog->template findChild<QSpinBox*>(QStringLiteral("captureHoleMinDiameter"))->setValue(40);
        return false;
    });
    // The cancelled 40 must not replace the 20 saved earlier.
    EXPECT_EQ(stored("camera/custom/holeMinDiameter").toInt(), 20);

    runModeCard<PageProcessingSettingsDialog>(int(CaptureMode::Document), [](auto* dialog) {
        dialog->template findChild<QCheckBox*>(QStringLiteral("DocumentStraightenEnabled"))->setChecked(true);
        // The index is the row in the list, not the value: row 1 is stored as 2 passes.
        dialog->template findChild<QComboBox*>(QStringLiteral("DocumentStraightenPasses"))->setCurrentIndex(1);
        return true;
    });
    EXPECT_EQ(page->statusText(), QStringLiteral("平整单张设置已保存。"));
    EXPECT_TRUE(stored("camera/document/straighten").toBool());
    EXPECT_EQ(stored("camera/document/straightenPasses").toInt(), 2);

    // A mode's card saved while another mode is current leaves the current mode.
    runModeCard<BookCaptureSettingsDialog>(int(CaptureMode::Book), [](auto* dialog) {
        auto* selection = dialog->template findChild<QComboBox*>(QStringLiteral("bookPageSelection"));
        // Chosen by the data behind the entry, so the test does not depend on the order of the
        // list.
        selection->setCurrentIndex(selection->findData(2));
        return true;
    });
    EXPECT_EQ(page->statusText(), QStringLiteral("书籍采集设置已保存。"));
    EXPECT_EQ(stored("camera/book/pageSelection").toInt(), 2);
    // Changed and then cancelled; the request at the end must still carry 300 for the duplex
    // output.
    runModeCard<PageProcessingSettingsDialog>(int(CaptureMode::Duplex), [](auto* dialog) {
        dialog->template findChild<QComboBox*>(QStringLiteral("duplexOutputPpi"))->setCurrentIndex(2);
        return false;
    });
    EXPECT_EQ(page->currentCaptureMode(), int(CaptureMode::Document));

    const auto jobs = recordJobs();
    shoot();
    // The job must be through before the recorded list is read.
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    ASSERT_EQ(jobs->size(), 1);
    const CaptureJobRequest& request = jobs->first();
    EXPECT_EQ(request.mode, int(CaptureMode::Document));
    EXPECT_EQ(request.custom.holeMinDiameter, 20);
    EXPECT_TRUE(request.custom.greenHead);
    EXPECT_TRUE(request.straighten);
    EXPECT_EQ(request.straightenPasses, 2);
    // The request carries the book and duplex options even though the shot is in Document mode,
    // which lets one shot check the saved book card and the cancelled duplex card together.
    EXPECT_EQ(request.book.pageSelection, 2);
    EXPECT_EQ(request.duplex.outputPpi, 300);
}

TEST_F(CameraPageSettingsTest, StoredOptionsAreReadBackWithTheirOlderFormsAndLimits)
{
    AppConfig& config = AppConfig::instance();
    // Some values are out of range or in an older form and are adjusted when read: blankStrength
    // 80 comes back as an adjustment of 30, pageTurnStableFrames 9 as 3, removeBorderStrength 11
    // as 5. Others, such as holeMinDiameter 15 and the yellow canvas, come back unchanged.
    const std::pair<const char*, QVariant> keys[] = {
        {"camera/custom/blankStrength", 80},          {"camera/custom/holeMinDiameter", 15},
        {"camera/custom/pageTurnSensitivity", 100},   {"camera/custom/pageTurnStableFrames", 9},
        {"camera/custom/removeBorderStrength", 11},   {"camera/custom/canvasColor", QColor(Qt::yellow)},
        {"camera/custom/rotationDegrees", 45},        {"camera/custom/autoRotate", false},
    };
    for (const auto& [key, value] : keys) {
        config.setCaptureValue(QString::fromLatin1(key), value);
    }
    showPage(int(CaptureMode::Document));
    CaptureCustomSettings read;
    // Copies the settings out of an open card and cancels it, so that looking at them stores
    // nothing. Each call replaces the whole of `read`.
    const auto peek = [&](int item) {
        runCard<CaptureCustomSettingsDialog>(QStringLiteral("CustomProcessingSettingsButton%1").arg(item), [&](auto* dialog) {
            read = dialog->settings();
            return false;
        });
    };
    // One card is enough for these checks, as its settings() also returns options that belong to
    // other cards.
    peek(2);
    EXPECT_EQ(read.blankStrengthAdjustment, 30);
    EXPECT_EQ(read.holeMinDiameter, 15);
    EXPECT_EQ(read.pageTurnStableFrames, 3);
    EXPECT_EQ(read.pageTurnCooldownMs, 1000);
    EXPECT_EQ(read.removeBorderStrength, 5);
    EXPECT_EQ(read.canvasColor, QColor(Qt::yellow));
    peek(0);
    EXPECT_FALSE(read.autoRotate);
    EXPECT_EQ(read.rotationDegrees, 45);

    // The card of an option the mode cannot use is closed with the option.
    page->setCaptureMode(int(CaptureMode::Duplex));
    auto* blankSettings = page->findChild<QPushButton*>(QStringLiteral("CustomProcessingSettingsButton2"));
    EXPECT_FALSE(blankSettings->isEnabled());
    // The button borrows the reason from its check box, so both explain the lock in the same
    // words.
    EXPECT_EQ(blankSettings->toolTip(), page->findChild<QCheckBox*>(QStringLiteral("deleteBlank"))->toolTip());
    EXPECT_EQ(modeSettingsButton(int(CaptureMode::Duplex))->toolTip(), QStringLiteral("双面合成设置"));
    page->setCaptureMode(int(CaptureMode::Document));
    EXPECT_TRUE(blankSettings->isEnabled());
}

TEST_F(CameraPageSettingsTest, AModeStoredByNameStartsInThatModeAndIsStoredAsItsNumber)
{
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/pageMode"), QStringLiteral("id_card"));
    // Built directly and not through showPage, which takes a mode: here the mode must come from
    // the stored value alone.
    page = std::make_unique<CameraCapturePage>(nullptr, repository, segmenter);
    EXPECT_EQ(page->currentCaptureMode(), int(CaptureMode::Duplex));
    // Building the page is enough to rewrite the key, so the name has been replaced by the number
    // from then on.
    EXPECT_EQ(stored("camera/pageMode"), QVariant(int(CaptureMode::Duplex)));
}

} // namespace
