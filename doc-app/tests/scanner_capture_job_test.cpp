/*
 * Checks how makeScannerCaptureJobRequest turns a scan's resolution, sequence number and user
 * settings into a capture job request. The tests pass a null image and look only at the fields of
 * the request, so no job is run.
 */
#include "doc-app/capture/scanner_capture_job.h"

#include <gtest/gtest.h>

namespace {

using doc::integration::ScannerCustomSettings;

TEST(ScannerCaptureJobTest, OutOfRangeOptionsAreBroughtBackBeforeTheJobRuns)
{
    // An unknown colour mode becomes 7 instead of the nearest valid value: 9 gives 7 although 8 is
    // accepted. Blank strength is clamped, so 80 gives 50 and -80 gives -50. A resolution of zero
    // or less becomes 300.
    const struct {
        int colorMode, blank, dpi;
        int wantColor, wantBlank, wantDpi;
    } cases[] = {
        {4, 0, 200, 4, 0, 200},
        {9, 80, 0, 7, 50, 300},
        {-1, -80, -5, 7, -50, 300},
        {8, 50, 600, 8, 50, 600},
    };
    for (const auto& c : cases) {
        ScannerCustomSettings settings;
        settings.colorMode = c.colorMode;
        settings.blankStrengthAdjustment = c.blank;
        const CaptureJobRequest request = makeScannerCaptureJobRequest(QImage(), c.dpi, 3, settings);
        EXPECT_EQ(request.colorMode, c.wantColor);
        // The strength and the resolution are each stored in two places, which must agree after
        // the correction.
        EXPECT_EQ(request.postProcess.blankStrength, c.wantBlank);
        EXPECT_EQ(request.custom.blankStrengthAdjustment, c.wantBlank);
        EXPECT_EQ(request.dpi, c.wantDpi);
        EXPECT_EQ(request.postProcess.dpi, c.wantDpi);
        EXPECT_EQ(request.sequence, 3);
    }
}

TEST(ScannerCaptureJobTest, AScannedPageIsKeptAsScannedWithTheUsersProcessing)
{
    // Values are set so that a mix-up of fields would show: the numbers differ from one another,
    // and some switches are on while others are off.
    ScannerCustomSettings settings;
    settings.autoRotate = false;
    settings.rotationDegrees = 90;
    settings.holeFill = true;
    settings.deleteBlank = false;
    settings.unifySize = true;
    settings.targetPaper = 3;
    settings.cropLeft = 7;
    const CaptureJobRequest request = makeScannerCaptureJobRequest(QImage(), 300, 0, settings);
    EXPECT_EQ(request.source, static_cast<int>(CaptureSource::Scanner));
    EXPECT_EQ(request.mode, static_cast<int>(CaptureMode::Original));
    EXPECT_EQ(request.timeoutMs, 0);
    EXPECT_TRUE(request.applyColorMode);
    EXPECT_FALSE(request.postProcess.autoOrient);
    EXPECT_FALSE(request.postProcess.detectBlank);
    EXPECT_TRUE(request.postProcess.removeBorder);
    EXPECT_FALSE(request.postProcess.qualityCheck);
    // Border removal is done once, by the finishing stage.
    EXPECT_FALSE(request.custom.removeBorder);
    EXPECT_FALSE(request.custom.deskewEnabled);
    EXPECT_EQ(request.custom.rotationDegrees, 90);
    EXPECT_TRUE(request.custom.holeFill);
    EXPECT_TRUE(request.custom.unifySize);
    EXPECT_EQ(request.custom.targetPaper, 3);
    EXPECT_EQ(request.custom.cropLeft, 7);
}

} // namespace
