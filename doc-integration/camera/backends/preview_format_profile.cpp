/*
 * Turns a camera's advertised formats into ranked preview candidates and keeps, per backend and
 * device, a record of the format that proved itself. Candidates built by previewFormatCandidate go
 * through rankPreviewFormatCandidates, and isBetterPreviewMeasurement compares them once real
 * rates are measured. storePreviewProfile writes the winner to the user settings,
 * loadPreviewProfile reads it back, and the ranking moves it to the front. A stored profile counts
 * only while the fingerprint of the candidate list is unchanged, so loading and storing need lists
 * built the same way. Still format choice and frame pacing are separate helpers that keep no state
 * here.
 */
#include "doc-integration/camera/backends/preview_format_profile.h"

#include "doc-integration/camera/backends/camera_user_settings.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QSettings>

#include <algorithm>
#include <cmath>

namespace doc::integration {

namespace {

// Doubles as the limit for "no rate known": the checks below treat a rate at or under it as
// missing.
constexpr double kRateTolerance = 0.01;
// Wider than the plain tolerance so that a device reporting 29.97 in one session and 30 in another
// still matches its profile.
constexpr double kProfileRateTolerance = 0.51;
constexpr double kTargetFps = 6.0;
// Used in two ways: as slack below the target rate, and as the difference under which two slow
// rates count as equal.
constexpr double kTargetAllowance = 0.25;

// Widened before multiplying so that large sizes cannot overflow int. An invalid default size is
// -1 by -1 and yields 1, not 0, so callers test validity first.
qint64 pixelArea(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

// Compares long side with long side and short side with short side, so orientation does not
// matter: 1080x1920 fits within 1920x1080.
bool fitsWithin(const QSize& size, const QSize& limit)
{
    return std::max(size.width(), size.height()) <= std::max(limit.width(), limit.height())
           && std::min(size.width(), size.height()) <= std::min(limit.width(), limit.height());
}

// The tolerance is one percent of the wanted aspect, so 1366x768 (1.779) matches 16:9 (1.778)
// while 4:3 (1.333) does not. The aspect must be above zero because it is a divisor. Orientation
// matters here, unlike in fitsWithin.
bool aspectMatches(const QSize& size, double aspect)
{
    return size.isValid() && size.height() > 0
           && std::abs(double(size.width()) / double(size.height()) - aspect) / aspect <= 0.01;
}

bool sameCandidate(const PreviewFormatCandidate& a, const PreviewFormatCandidate& b)
{
    return a.resolution == b.resolution && a.formatId == b.formatId
           && std::abs(a.minFps - b.minFps) <= kRateTolerance && std::abs(a.maxFps - b.maxFps) <= kRateTolerance
           && std::abs(a.advertisedFps - b.advertisedFps) <= kRateTolerance;
}

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

void logProfile(const char* what, const QString& backendName, const CameraPreviewProfile& profile)
{
    qInfo().noquote() << QStringLiteral("Camera preview profile %1 | backend=%2 | resolution=%3x%4 | "
                                        "advertised_fps=%5 | measured_fps=%6 | format=%7")
                             .arg(QLatin1String(what), backendName)
                             .arg(profile.resolution.width())
                             .arg(profile.resolution.height())
                             .arg(fixed2(profile.advertisedFps), fixed2(profile.measuredFps), profile.formatId);
}

} // namespace

// With the allowance, 5.75 passes and 5.7 does not.
bool meetsPreviewTargetRate(double fps)
{
    return fps + kTargetAllowance >= kTargetFps;
}

// A higher score wins between formats of equal size. NV12 and JPEG tie at 5 unless the preference
// lifts one of them to 6; formats not listed get 1, so they stay usable as a last choice.
int previewPixelScore(QVideoFrameFormat::PixelFormat format, CameraPreviewFormatPreference preference)
{
    switch (format) {
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return 2;
    case QVideoFrameFormat::Format_UYVY:
        return 3;
    case QVideoFrameFormat::Format_YUYV:
        return 4;
    case QVideoFrameFormat::Format_NV12:
        return preference == CameraPreviewFormatPreference::Nv12First ? 6 : 5;
    case QVideoFrameFormat::Format_Jpeg:
        return preference == CameraPreviewFormatPreference::JpegFirst ? 6 : 5;
    default:
        return 1;
    }
}

PreviewFormatCandidate previewFormatCandidate(const CameraVideoFormat& format,
                                              CameraPreviewFormatPreference preference)
{
    PreviewFormatCandidate candidate;
    candidate.resolution = format.resolution;
    candidate.minFps = format.minFps;
    candidate.maxFps = format.maxFps;
    candidate.advertisedFps = format.maxFps;
    candidate.formatScore = previewPixelScore(format.pixelFormat, preference);
    // The numeric enum value is the identity that gets stored in profiles and hashed into the
    // fingerprint, so changing how it is written voids what was learned.
    candidate.formatId = QString::number(int(format.pixelFormat));
    return candidate;
}

QString describeCameraFormat(const CameraVideoFormat& format)
{
    return QStringLiteral("%1x%2 pf=%3 fps=%4-%5")
        .arg(format.resolution.width())
        .arg(format.resolution.height())
        .arg(int(format.pixelFormat))
        .arg(QString::number(format.minFps, 'f', 1), QString::number(format.maxFps, 'f', 1));
}

// Takes the aspect of the largest size, the first one on equal area. Returns 0.0 when no size is
// usable, which the ranking reads as "no aspect preference". Height is checked separately because
// a QSize with zero height still counts as valid.
double nativeFramingAspect(const QList<QSize>& sizes)
{
    QSize best;
    for (const QSize& size : sizes) {
        if (size.isValid() && size.height() > 0 && (!best.isValid() || pixelArea(size) > pixelArea(best))) {
            best = size;
        }
    }
    return best.isValid() ? double(best.width()) / double(best.height()) : 0.0;
}

bool previewProfileMatches(const CameraPreviewProfile& profile, const PreviewFormatCandidate& candidate)
{
    if (!profile.resolution.isValid() || profile.resolution != candidate.resolution) {
        return false;
    }
    // A profile without a format id matches any pixel format of its size.
    if (!profile.formatId.isEmpty() && profile.formatId != candidate.formatId) {
        return false;
    }
    // An unknown rate on either side does not rule out a match; only two known rates that differ
    // too much do.
    const double candidateFps = candidate.effectiveAdvertisedFps();
    return profile.advertisedFps <= kRateTolerance || candidateFps <= kRateTolerance
           || std::abs(profile.advertisedFps - candidateFps) <= kProfileRateTolerance;
}

// Returns indices into the given list, best first, so they are valid only while that list keeps
// its order. Candidates with an invalid size are left out; sizes beyond the requested one are
// kept, but placed last.
QList<int> rankPreviewFormatCandidates(const QList<PreviewFormatCandidate>& candidates,
                                       const CameraPreviewProfile& learnedProfile, const QSize& previewResolution,
                                       double nativeAspect)
{
    QList<int> order;
    for (int i = 0; i < candidates.size(); ++i) {
        const PreviewFormatCandidate& candidate = candidates.at(i);
        if (!candidate.resolution.isValid()) {
            continue;
        }
        // The first of several equal entries is kept, so a repeated format is not offered twice.
        const bool repeat = std::any_of(order.cbegin(), order.cend(),
                                        [&](int kept) { return sameCandidate(candidates.at(kept), candidate); });
        if (!repeat) {
            order.append(i);
        }
    }

    const bool explicitResolution = previewResolution.isValid();
    // The rules apply in order, each one deciding only when those before it tie. With 1280x720
    // requested and no native aspect, 1920x1080, 640x480 and 1280x720 come out as 1280x720,
    // 640x480, 1920x1080. The stable sort leaves full ties in the order the candidates came in.
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const PreviewFormatCandidate& a = candidates.at(ia);
        const PreviewFormatCandidate& b = candidates.at(ib);
        if (explicitResolution) {
            const bool exactA = a.resolution == previewResolution;
            const bool exactB = b.resolution == previewResolution;
            if (exactA != exactB) {
                return exactA;
            }
            const bool fitsA = fitsWithin(a.resolution, previewResolution);
            const bool fitsB = fitsWithin(b.resolution, previewResolution);
            if (fitsA != fitsB) {
                return fitsA;
            }
        }
        if (nativeAspect > 0.0) {
            const bool matchA = aspectMatches(a.resolution, nativeAspect);
            const bool matchB = aspectMatches(b.resolution, nativeAspect);
            if (matchA != matchB) {
                return matchA;
            }
        }
        if (pixelArea(a.resolution) != pixelArea(b.resolution)) {
            return pixelArea(a.resolution) > pixelArea(b.resolution);
        }
        if (a.formatScore != b.formatScore) {
            return a.formatScore > b.formatScore;
        }
        const double fpsA = a.effectiveAdvertisedFps();
        const double fpsB = b.effectiveAdvertisedFps();
        if (std::abs(fpsA - fpsB) > kRateTolerance) {
            return fpsA > fpsB;
        }
        return false;
    });

    // A learned format must not override an explicit request for another size.
    if (learnedProfile.resolution.isValid()
        && (!explicitResolution || previewResolution == learnedProfile.resolution)) {
        const auto match = std::find_if(order.begin(), order.end(), [&](int index) {
            return previewProfileMatches(learnedProfile, candidates.at(index));
        });
        if (match != order.end()) {
            // Moves the match to the front and shifts those before it back by one, keeping their
            // order: 4, 2, 7 with 7 matching becomes 7, 4, 2.
            std::rotate(order.begin(), match, match + 1);
        }
    }
    return order;
}

// Answers true only when a is strictly better, so on a full tie the candidate passed as b stays. A
// missing measurement for a loses even when b has none either.
bool isBetterPreviewMeasurement(const PreviewFormatCandidate& a, double fpsA, const PreviewFormatCandidate& b,
                                double fpsB)
{
    if (!a.resolution.isValid() || fpsA <= kRateTolerance) {
        return false;
    }
    if (!b.resolution.isValid() || fpsB <= kRateTolerance) {
        return true;
    }
    const bool aMeets = meetsPreviewTargetRate(fpsA);
    const bool bMeets = meetsPreviewTargetRate(fpsB);
    // Reaching the target outweighs size, but speed beyond it earns nothing: 1920x1080 at 7 fps
    // beats 1280x720 at 30.
    if (aMeets != bMeets) {
        return aMeets;
    }
    // When both miss the target, the faster one wins only by a clear margin; 5.0 against 4.9 falls
    // through to the size comparison.
    if (!aMeets && std::abs(fpsA - fpsB) > kTargetAllowance) {
        return fpsA > fpsB;
    }
    if (pixelArea(a.resolution) != pixelArea(b.resolution)) {
        return pixelArea(a.resolution) > pixelArea(b.resolution);
    }
    return a.formatScore > b.formatScore;
}

// Applies the same identity rules as previewProfileMatches, then also asks whether the rate now
// seen holds up against the learned one. Without a known rate on both sides the answer is false.
bool CameraPreviewProfile::isStableFor(const PreviewFormatCandidate& candidate, double fps) const
{
    if (!resolution.isValid() || resolution != candidate.resolution) {
        return false;
    }
    if (!formatId.isEmpty() && formatId != candidate.formatId) {
        return false;
    }
    const double candidateFps = candidate.effectiveAdvertisedFps();
    if (advertisedFps > kRateTolerance && candidateFps > kRateTolerance
        && std::abs(advertisedFps - candidateFps) > kProfileRateTolerance) {
        return false;
    }
    if (fps <= kRateTolerance || measuredFps <= kRateTolerance) {
        return false;
    }
    // A profile measured at 30 fps needs at least 22. The fixed half frame matters mostly at low
    // rates: one measured at 2 needs 1, not 1.5.
    return fps + 0.5 >= 0.75 * measuredFps;
}

// Covers the scores too, so a changed format preference that alters an NV12 or JPEG score also
// voids the stored profile.
QString previewCapabilityFingerprint(const QList<PreviewFormatCandidate>& candidates)
{
    QStringList texts;
    texts.reserve(candidates.size());
    for (const PreviewFormatCandidate& candidate : candidates) {
        texts.append(QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                         .arg(candidate.resolution.width())
                         .arg(candidate.resolution.height())
                         .arg(QString::number(candidate.minFps, 'f', 3), QString::number(candidate.maxFps, 'f', 3),
                              QString::number(candidate.advertisedFps, 'f', 3))
                         .arg(candidate.formatScore)
                         .arg(candidate.formatId));
    }
    // Sorting makes the result independent of the order in which the device lists its formats.
    std::sort(texts.begin(), texts.end());
    return QString::fromLatin1(
        QCryptographicHash::hash(texts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString previewProfileGroup(const QString& backendName, const QString& deviceId)
{
    QByteArray bytes = backendName.toUtf8();
    // The separator keeps "ab" with "c" apart from "a" with "bc". Hashing also keeps slashes in
    // device ids from opening nested settings groups.
    bytes.append('\0');
    bytes.append(deviceId.toUtf8());
    return QStringLiteral("camera/previewProfiles/v5/")
           + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Returns a default profile whenever nothing usable is stored, which the ranking then ignores
// because its size is invalid.
CameraPreviewProfile loadPreviewProfile(const QString& backendName, const QString& deviceId,
                                        const QList<PreviewFormatCandidate>& candidates)
{
    if (backendName.isEmpty() || deviceId.isEmpty() || candidates.isEmpty()) {
        return {};
    }
    const auto settings = cameraUserSettings();
    settings->beginGroup(previewProfileGroup(backendName, deviceId));
    const QString stored = settings->value(QStringLiteral("capabilityFingerprint")).toString();
    if (stored != previewCapabilityFingerprint(candidates)) {
        // The device now advertises other formats: what was learned is void.
        if (!stored.isEmpty()) {
            // An empty key removes everything in the current group, so this relies on beginGroup
            // having been called above.
            settings->remove(QString());
        }
        return {};
    }
    CameraPreviewProfile profile;
    profile.resolution = QSize(settings->value(QStringLiteral("width")).toInt(),
                               settings->value(QStringLiteral("height")).toInt());
    profile.advertisedFps = settings->value(QStringLiteral("advertisedFps")).toDouble();
    profile.measuredFps = settings->value(QStringLiteral("measuredFps")).toDouble();
    profile.formatId = settings->value(QStringLiteral("formatId")).toString();
    // Guards against incomplete or altered entries: missing numbers read as 0, and such a size is
    // accepted only if a candidate has it.
    const bool matches = std::any_of(candidates.cbegin(), candidates.cend(), [&](const PreviewFormatCandidate& c) {
        return previewProfileMatches(profile, c);
    });
    if (!matches) {
        return {};
    }
    logProfile("hit", backendName, profile);
    return profile;
}

void storePreviewProfile(const QString& backendName, const QString& deviceId,
                         const QList<PreviewFormatCandidate>& candidates, const PreviewFormatCandidate& candidate,
                         double measuredFps)
{
    if (backendName.isEmpty() || deviceId.isEmpty() || candidates.isEmpty() || !candidate.resolution.isValid()) {
        return;
    }
    CameraPreviewProfile profile;
    profile.resolution = candidate.resolution;
    profile.advertisedFps = candidate.effectiveAdvertisedFps();
    profile.measuredFps = measuredFps;
    profile.formatId = candidate.formatId;
    const auto settings = cameraUserSettings();
    settings->beginGroup(previewProfileGroup(backendName, deviceId));
    // The fingerprint covers the whole list, not just the winner, so any added or dropped format
    // makes the next load discard this profile.
    settings->setValue(QStringLiteral("capabilityFingerprint"), previewCapabilityFingerprint(candidates));
    settings->setValue(QStringLiteral("width"), profile.resolution.width());
    settings->setValue(QStringLiteral("height"), profile.resolution.height());
    settings->setValue(QStringLiteral("advertisedFps"), profile.advertisedFps);
    settings->setValue(QStringLiteral("measuredFps"), profile.measuredFps);
    settings->setValue(QStringLiteral("formatId"), profile.formatId);
    logProfile("learned", backendName, profile);
}

void invalidatePreviewProfile(const QString& backendName, const QString& deviceId)
{
    if (backendName.isEmpty() || deviceId.isEmpty()) {
        return;
    }
    const auto settings = cameraUserSettings();
    // No group is open here, so the full group name is passed and all keys beneath it go.
    settings->remove(previewProfileGroup(backendName, deviceId));
    qInfo().noquote() << QStringLiteral("Camera preview profile invalidated | backend=%1").arg(backendName);
}

// Returns an index into the formats, or -1 when the list is empty or no entry has exactly the
// wanted size; there is no fallback to a near size. Without a valid request the largest size is
// wanted.
int selectStillFormat(const QList<CameraVideoFormat>& formats, const QSize& requested,
                      CameraPreviewFormatPreference preference)
{
    if (formats.isEmpty()) {
        return -1;
    }
    QSize wanted = requested;
    if (!wanted.isValid()) {
        for (const CameraVideoFormat& format : formats) {
            if (format.resolution.isValid() && (!wanted.isValid() || pixelArea(format.resolution) > pixelArea(wanted))) {
                wanted = format.resolution;
            }
        }
    }
    int chosen = -1;
    for (int i = 0; i < formats.size(); ++i) {
        const CameraVideoFormat& format = formats.at(i);
        if (format.resolution != wanted) {
            continue;
        }
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const int score = previewPixelScore(format.pixelFormat, preference);
        const int chosenScore = previewPixelScore(formats.at(chosen).pixelFormat, preference);
        // The pixel format decides first and the frame rate only breaks ties; on a full tie the
        // earlier entry stays.
        if (score > chosenScore || (score == chosenScore && format.maxFps > formats.at(chosen).maxFps)) {
            chosen = i;
        }
    }
    return chosen;
}

// Answers true at most once per interval and moves the due time past now, keeping it on the
// original grid so that late calls do not add drift.
bool isFrameDue(qint64 nowMs, qint64 intervalMs, qint64& nextDueMs)
{
    // An interval of zero or less becomes 1 ms, which avoids a division by zero below.
    const qint64 step = std::max<qint64>(intervalMs, 1);
    if (nowMs < nextDueMs) {
        return false;
    }
    // Skips missed slots instead of delivering a burst: with an interval of 100, due at 100 and
    // called at 350, three slots are consumed and the next is due at 400.
    const qint64 missed = (nowMs - nextDueMs) / step + 1;
    nextDueMs += missed * step;
    return true;
}

} // namespace doc::integration
