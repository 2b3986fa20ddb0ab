/*
 * Reads a JSON preset that maps camera vendor and product ids to megapixel modes, and turns a
 * camera's largest preview resolution into enlarged sizes of the same proportions. The pointer
 * overload loads the bundled preset once, passes it through the parser and hands the table to the
 * reference overload, which does the calculation. When the file, a table entry or a matching mode
 * is lacking, the plan is empty. Separately, two functions build per-device settings keys from a
 * hash of the device id.
 */
#include "doc-ui/pages/capture/camerainterpolation.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QString kPresetFile = QStringLiteral(":/presets/camera_interpolation.json");

// All modes of a rule, or none when any of them is invalid.
QList<CameraInterpolationMode> parseModes(const QJsonArray& modes)
{
    QList<CameraInterpolationMode> parsed;
    for (const QJsonValue& value : modes) {
        const QJsonObject object = value.toObject();
        const QJsonArray range = object.value(QStringLiteral("nativeMegapixels")).toArray();
        // A missing or wrongly typed range reads as an empty array and ends here, so the two at()
        // calls below stay in bounds.
        if (range.size() != 2) {
            return {};
        }
        CameraInterpolationMode mode;
        mode.minMegapixels = range.at(0).toDouble(0.0);
        mode.maxMegapixels = range.at(1).toDouble(0.0);
        // Non-numeric ends read as 0.0 and fail the first test. Because the minimum is above zero,
        // a native area of zero matches no parsed mode, which keeps the plan from dividing by
        // zero.
        if (!(mode.minMegapixels > 0.0) || mode.minMegapixels > mode.maxMegapixels) {
            return {};
        }
        for (const QJsonValue& output : object.value(QStringLiteral("outputMegapixels")).toArray()) {
            const double u = output.toDouble(0.0);
            // An output must exceed the top of the range, so it enlarges whichever native size
            // matches the mode. The upper bound keeps the pixel count within a signed 32-bit
            // integer, about 2147.48 megapixels.
            if (!(u > mode.maxMegapixels) || u * 1000000.0 > 2147483647.0 || mode.outputMegapixels.contains(u)) {
                return {};
            }
            mode.outputMegapixels.append(u);
        }
        if (mode.outputMegapixels.isEmpty()) {
            return {};
        }
        std::sort(mode.outputMegapixels.begin(), mode.outputMegapixels.end());
        parsed.append(mode);
    }
    std::sort(parsed.begin(), parsed.end(), [](const CameraInterpolationMode& a, const CameraInterpolationMode& b) {
        return a.minMegapixels < b.minMegapixels;
    });
    // After the sort, comparing neighbours is enough. Both ends are inclusive when matched: with 5
    // to 8 and 8 to 12, a camera of exactly 8 megapixels would fit two modes, so such a pair
    // empties the rule.
    for (int i = 1; i < parsed.size(); ++i) {
        // Ranges may neither overlap nor touch.
        if (!(parsed.at(i - 1).maxMegapixels < parsed.at(i).minMegapixels)) {
            return {};
        }
    }
    return parsed;
}

} // namespace

std::optional<CameraInterpolationTable> parseCameraInterpolationConfig(const QByteArray& json, const QString& fileName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = document.object();
    // A document that failed to parse yields an empty root, and a missing version reads as 0.0, so
    // both are refused along with a "rules" value that is not an array.
    if (error.error != QJsonParseError::NoError || root.value(QStringLiteral("version")).toDouble(0.0) != 1.0
        || !root.value(QStringLiteral("rules")).isArray()) {
        qWarning().noquote() << "[CameraCapturePage] invalid camera interpolation config:" << fileName
                             << "parse error:" << int(error.error);
        return std::nullopt;
    }
    // The anchors demand exactly nine characters, not even a trailing newline, which is what lets
    // left(4) and right(4) below cut out the two hex numbers.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-fA-F]{4}:[0-9a-fA-F]{4}\\z"));
    CameraInterpolationTable table;
    QSet<quint32> seen;
    const QJsonArray rules = root.value(QStringLiteral("rules")).toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QJsonObject rule = rules.at(i).toObject();
        const QJsonArray devices = rule.value(QStringLiteral("devices")).toArray();
        const QList<CameraInterpolationMode> modes = parseModes(rule.value(QStringLiteral("modes")).toArray());
        if (devices.isEmpty() || modes.isEmpty()) {
            qWarning().noquote() << "[CameraCapturePage] invalid camera interpolation rule at index" << i;
        }
        // Ids of invalid rules still count, so that a repeated id is
        // disabled wherever it occurs.
        for (const QJsonValue& value : devices) {
            const QString id = value.toString();
            if (!pattern.match(id).hasMatch()) {
                qWarning().noquote() << "[CameraCapturePage] invalid camera interpolation device ID at index" << i;
                continue;
            }
            // "1234:abcd" becomes 0x1234abcd. Upper and lower case digits give the same key, so
            // ids differing only in case count as repeats.
            const quint32 key = id.left(4).toUInt(nullptr, 16) << 16 | id.right(4).toUInt(nullptr, 16);
            if (seen.contains(key)) {
                qWarning().noquote() << "[CameraCapturePage] duplicate camera interpolation device ID:" << id;
                // The id stays in the seen set after removal, so a third occurrence cannot bring
                // it back.
                table.remove(key);
            } else if (!modes.isEmpty()) {
                table.insert(key, modes);
            }
            seen.insert(key);
        }
    }
    return table;
}

CameraInterpolationPlan cameraInterpolationPlan(const doc::integration::CameraDevice& device,
                                                const CameraInterpolationTable* table)
{
    if (device.vendorId == 0 || device.productId == 0 || !table) {
        return {};
    }
    const auto entry = table->constFind(quint32(device.vendorId) << 16 | device.productId);
    if (entry == table->cend() || device.previewResolutions.isEmpty()) {
        return {};
    }
    // Widening to 64 bits before multiplying avoids integer overflow; an empty size counts as zero
    // pixels.
    const auto area = [](const QSize& size) { return size.isEmpty() ? qint64(0) : qint64(size.width()) * size.height(); };
    QSize native = device.previewResolutions.first();
    for (const QSize& size : device.previewResolutions) {
        // The strict comparison keeps the earliest of several sizes with equal area.
        if (area(size) > area(native)) {
            native = size;
        }
    }
    const double megapixels = double(area(native)) / 1000000.0;
    for (const CameraInterpolationMode& mode : *entry) {
        if (mode.minMegapixels > megapixels || megapixels > mode.maxMegapixels) {
            continue;
        }
        CameraInterpolationPlan plan;
        plan.nativeSize = native;
        for (const double u : mode.outputMegapixels) {
            // The area ratio is spread over both sides by its square root: 4000x3000 is 12
            // megapixels, so an output of 48 gives a factor of 2 and 8000x6000.
            const double factor = std::sqrt(u / megapixels);
            const QSize size(int(std::round(native.width() * factor)), int(std::round(native.height() * factor)));
            // Rounding can swallow a small enlargement: 12.001 megapixels from 4000x3000 rounds
            // back to 4000x3000 and is dropped. Close outputs may also round to the same size,
            // which is listed once.
            if (size.width() > native.width() && size.height() > native.height() && !plan.outputSizes.contains(size)) {
                plan.outputSizes.append(size);
            }
        }
        return plan;
    }
    return {};
}

CameraInterpolationPlan cameraInterpolationPlan(const doc::integration::CameraDevice* device)
{
    static std::once_flag once;
    static std::optional<CameraInterpolationTable> table;
    if (!device) {
        return {};
    }
    // A failed open or parse leaves the table unset and is not retried, so later calls get empty
    // plans until the process restarts.
    std::call_once(once, [] {
        QFile file(kPresetFile);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "[CameraCapturePage] camera interpolation config unavailable:" << file.errorString();
            return;
        }
        table = parseCameraInterpolationConfig(file.readAll(), kPresetFile);
    });
    return cameraInterpolationPlan(*device, table ? &*table : nullptr);
}

namespace {

// Device ids are driver paths: the key holds their digest instead.
QString perDeviceKey(const QString& prefix, const QString& deviceId)
{
    if (deviceId.isEmpty()) {
        return {};
    }
    return prefix
           + QString::fromLatin1(QCryptographicHash::hash(deviceId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString previewResolutionSettingsKey(const QString& deviceId)
{
    return perDeviceKey(QStringLiteral("camera/previewResolution/"), deviceId);
}

QString rememberedRegionsSettingsKey(const QString& deviceId)
{
    return perDeviceKey(QStringLiteral("camera/region/selections/"), deviceId);
}
