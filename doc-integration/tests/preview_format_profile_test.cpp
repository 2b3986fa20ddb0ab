/*
 * Checks how preview and still formats of a camera are scored, ranked, measured, remembered and
 * paced, without opening a camera. Formats are turned into candidates, and ranking and still
 * selection answer with indexes into the list they were given. A measured rate is stored as a
 * profile through QSettings, and a loaded profile can then move its format to the front of the
 * ranking. Profiles belong to a backend, a device and a fingerprint of the candidates.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/backends/preview_format_profile.h"

#include <QtCore/QSettings>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using PF = QVideoFrameFormat::PixelFormat;

// Takes the maximum rate before the minimum, the reverse of the struct, so that most rows can
// leave the minimum at 5.
CameraVideoFormat format(int w, int h, PF pixelFormat, float maxFps, float minFps = 5.0f)
{
    return CameraVideoFormat{QSize(w, h), minFps, maxFps, pixelFormat};
}

// Keeps the order of the formats, so a candidate's index is also its format's index; the expected
// rankings rely on that.
QList<PreviewFormatCandidate> candidates(const QList<CameraVideoFormat>& formats,
                                         CameraPreviewFormatPreference preference =
                                             CameraPreviewFormatPreference::JpegFirst)
{
    QList<PreviewFormatCandidate> result;
    for (const CameraVideoFormat& f : formats) {
        result.append(previewFormatCandidate(f, preference));
    }
    return result;
}

TEST(PreviewFormat, PixelClassesFollowThePreference)
{
    // The preference just swaps the scores 6 and 5 between JPEG and NV12.
    const auto jpeg = CameraPreviewFormatPreference::JpegFirst;
    const auto nv12 = CameraPreviewFormatPreference::Nv12First;
    EXPECT_EQ(previewPixelScore(PF::Format_Jpeg, jpeg), 6);
    EXPECT_EQ(previewPixelScore(PF::Format_NV12, jpeg), 5);
    EXPECT_EQ(previewPixelScore(PF::Format_Jpeg, nv12), 5);
    EXPECT_EQ(previewPixelScore(PF::Format_NV12, nv12), 6);
    EXPECT_EQ(previewPixelScore(PF::Format_YUYV, nv12), 4);
    EXPECT_EQ(previewPixelScore(PF::Format_UYVY, jpeg), 3);
    EXPECT_EQ(previewPixelScore(PF::Format_BGRX8888, jpeg), 2);
    EXPECT_EQ(previewPixelScore(PF::Format_P010, jpeg), 1);
    EXPECT_EQ(describeCameraFormat(format(1920, 1080, PF::Format_Jpeg, 30.0f)),
              QStringLiteral("1920x1080 pf=%1 fps=5.0-30.0").arg(int(PF::Format_Jpeg)));
}

TEST(PreviewFormat, RanksByRequestAspectAreaClassAndRate)
{
    const QList<CameraVideoFormat> formats = {
        format(640, 480, PF::Format_YUYV, 30),    // 0
        format(1920, 1080, PF::Format_YUYV, 5),   // 1
        format(1920, 1080, PF::Format_Jpeg, 30),  // 2
        format(1920, 1080, PF::Format_Jpeg, 30),  // 3, a repeat of 2
        format(2592, 1944, PF::Format_Jpeg, 15),  // 4, the sensor's 4:3
        format(1920, 1080, PF::Format_Jpeg, 15),  // 5
        format(-1, -1, PF::Format_Jpeg, 30),      // 6, invalid
    };
    const QList<PreviewFormatCandidate> list = candidates(formats);
    struct Case {
        const char* what;
        QSize request;
        double aspect;
        QList<int> expected;
    };
    // Repeat 3 and invalid 6 appear in no ranking. Without a request, 2592x1944 leads by area;
    // among the 1920x1080 formats JPEG at 30 and 15 fps (2, 5) precedes YUYV (1). An aspect of 4:3
    // lifts 4 and 0 above the wide formats. For a request of 1920x1080, the exact matches come
    // first, then 640x480, which fits inside, and last the larger 2592x1944, although its aspect
    // matches.
    const Case cases[] = {
        {"area, then class, then rate", QSize(), 0.0, {4, 2, 5, 1, 0}},
        {"the sensor's aspect first", QSize(), 4.0 / 3.0, {4, 0, 2, 5, 1}},
        {"an exact request, then what fits", QSize(1920, 1080), 4.0 / 3.0, {2, 5, 1, 0, 4}},
        {"fit ignores orientation", QSize(1080, 1920), 0.0, {2, 5, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rankPreviewFormatCandidates(list, CameraPreviewProfile(), c.request, c.aspect), c.expected)
            << c.what;
    }

    // A learned profile moves its format to the front unless another size was asked for.
    CameraPreviewProfile learned;
    learned.resolution = QSize(1920, 1080);
    // Need not equal the listed rate: 15.3 still finds format 5 at 15 fps and not format 2 at 30.
    learned.advertisedFps = 15.3;
    learned.measuredFps = 14.8;
    learned.formatId = QString::number(int(PF::Format_Jpeg));
    EXPECT_EQ(rankPreviewFormatCandidates(list, learned, QSize(), 0.0), QList<int>({5, 4, 2, 1, 0}));
    // The request for 640x480 puts format 0 first and leaves format 5 in its usual place behind 2,
    // so the profile has no effect.
    EXPECT_EQ(rankPreviewFormatCandidates(list, learned, QSize(640, 480), 0.0), QList<int>({0, 4, 2, 5, 1}));
}

TEST(PreviewFormat, JudgesMeasuredRates)
{
    const PreviewFormatCandidate big = previewFormatCandidate(format(1920, 1080, PF::Format_Jpeg, 30), {});
    const PreviewFormatCandidate small = previewFormatCandidate(format(640, 480, PF::Format_Jpeg, 30), {});
    // A default-made candidate stands for having no measurement yet.
    const PreviewFormatCandidate none;
    struct Case {
        const char* what;
        const PreviewFormatCandidate& a;
        double fa;
        const PreviewFormatCandidate& b;
        double fb;
        bool better;
    };
    // From 5.75 fps on, a rate counts as fast enough. One fast and one slow: the fast one wins,
    // whatever its size. Both fast: the larger wins, even at 10 against 30 fps. Both slow: 4.0
    // beats 3.0, but 4.0 against 3.9 is too close and the larger wins.
    const Case cases[] = {
        {"anything beats nothing", small, 1.0, none, 0.0, true},
        {"no rate is never better", big, 0.01, small, 1.0, false},
        {"5.75 meets the target", small, 5.75, big, 5.74, true},
        {"the target beats the area", small, 6.0, big, 5.0, true},
        {"both slow: the faster", small, 4.0, big, 3.0, true},
        {"both slow and close: the larger", small, 4.0, big, 3.9, false},
        {"both fast: the larger", big, 10.0, small, 30.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBetterPreviewMeasurement(c.a, c.fa, c.b, c.fb), c.better) << c.what;
    }

    CameraPreviewProfile learned;
    learned.resolution = big.resolution;
    learned.advertisedFps = 30.0;
    learned.measuredFps = 8.0;
    learned.formatId = big.formatId;
    // 75 % of the learned rate, with half a frame of allowance.
    EXPECT_TRUE(learned.isStableFor(big, 5.5));
    // The limit is 8.0 x 0.75 - 0.5 = 5.5 fps, so 5.4 falls just below it.
    EXPECT_FALSE(learned.isStableFor(big, 5.4));
    EXPECT_FALSE(learned.isStableFor(small, 8.0));
    PreviewFormatCandidate otherRate = big;
    // Same size and pixel format, but 25 fps is too far from the learned 30 to be the same format.
    otherRate.advertisedFps = 25.0;
    EXPECT_FALSE(learned.isStableFor(otherRate, 8.0));
}

TEST(PreviewFormat, ProfilesAreKeptPerDeviceAndCapabilities)
{
    const QString device = QStringLiteral("2f6465762f766964656f30");
    const QList<CameraVideoFormat> formats = {format(1920, 1080, PF::Format_Jpeg, 30),
                                              format(1280, 720, PF::Format_Jpeg, 30)};
    const QList<PreviewFormatCandidate> jpegFirst = candidates(formats);
    // Without a stored profile the result is a default one, recognised by its invalid size.
    EXPECT_EQ(loadPreviewProfile(QStringLiteral("qt"), device, jpegFirst).resolution, QSize());

    storePreviewProfile(QStringLiteral("qt"), device, jpegFirst, jpegFirst.at(1), 24.5);
    const CameraPreviewProfile loaded = loadPreviewProfile(QStringLiteral("qt"), device, jpegFirst);
    EXPECT_EQ(loaded.resolution, QSize(1280, 720));
    EXPECT_DOUBLE_EQ(loaded.measuredFps, 24.5);
    EXPECT_DOUBLE_EQ(loaded.advertisedFps, 30.0);
    EXPECT_EQ(loaded.formatId, jpegFirst.at(1).formatId);
    EXPECT_EQ(loadPreviewProfile(QStringLiteral("fake"), device, jpegFirst).resolution, QSize());

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"));
    const QString group = previewProfileGroup(QStringLiteral("qt"), device);
    EXPECT_TRUE(group.startsWith(QLatin1String("camera/previewProfiles/v5/")));
    // The prefix has 26 characters and the part that stands for backend and device has 64.
    EXPECT_EQ(group.size(), 26 + 64);
    EXPECT_TRUE(settings.contains(group + QStringLiteral("/capabilityFingerprint")));

    // Another preference scores the formats differently: what was learned goes.
    const QList<PreviewFormatCandidate> nv12First = candidates(formats, CameraPreviewFormatPreference::Nv12First);
    EXPECT_NE(previewCapabilityFingerprint(nv12First), previewCapabilityFingerprint(jpegFirst));
    // Loading also cleans up: on a fingerprint mismatch the stored group is removed, as the check
    // after sync() shows.
    EXPECT_EQ(loadPreviewProfile(QStringLiteral("qt"), device, nv12First).resolution, QSize());
    settings.sync();
    EXPECT_FALSE(settings.contains(group + QStringLiteral("/capabilityFingerprint")));

    storePreviewProfile(QStringLiteral("qt"), device, jpegFirst, jpegFirst.at(0), 12.0);
    invalidatePreviewProfile(QStringLiteral("qt"), device);
    EXPECT_EQ(loadPreviewProfile(QStringLiteral("qt"), device, jpegFirst).resolution, QSize());
}

TEST(PreviewFormat, ChoosesTheStillFormat)
{
    const QList<CameraVideoFormat> formats = {
        format(1920, 1080, PF::Format_Jpeg, 30),
        format(4000, 3000, PF::Format_YUYV, 10),
        format(4000, 3000, PF::Format_Jpeg, 5),
        format(4000, 3000, PF::Format_Jpeg, 7),
    };
    const auto jpeg = CameraPreviewFormatPreference::JpegFirst;
    const auto nv12 = CameraPreviewFormatPreference::Nv12First;
    // Among formats of the wanted size the pixel class decides before the rate, so JPEG at 7 fps
    // beats YUYV at 10. Preferring NV12 changes nothing, since none is listed and JPEG still
    // scores above YUYV.
    EXPECT_EQ(selectStillFormat(formats, QSize(4000, 3000), jpeg), 3);
    EXPECT_EQ(selectStillFormat(formats, QSize(4000, 3000), nv12), 3);
    EXPECT_EQ(selectStillFormat(formats, QSize(), jpeg), 3);
    // Unlike the preview ranking, the still size must match in orientation too; -1 means no match.
    EXPECT_EQ(selectStillFormat(formats, QSize(3000, 4000), jpeg), -1);
    EXPECT_EQ(selectStillFormat({}, QSize(4000, 3000), jpeg), -1);
}

TEST(PreviewFormat, TheFrameLimiterKeepsItsGrid)
{
    qint64 next = 0;
    QList<qint64> due;
    // Slots lie 33 apart. The frame at 40 moves next to 66 and not to 73, so 70 is still due and
    // next becomes 99, which 95 misses. At 200 the slots already passed are skipped and next lands
    // on 7 x 33 = 231, where counting from the frame would give 233.
    for (qint64 now : {0, 10, 40, 70, 95, 200}) {
        if (isFrameDue(now, 33, next)) {
            due.append(now);
        }
    }
    EXPECT_EQ(due, QList<qint64>({0, 40, 70, 200}));
    EXPECT_EQ(next, 231);
}

} // namespace
