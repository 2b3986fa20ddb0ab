/*
 * Reads and sets the capabilities of the open source, converting between the packed containers of
 * TWAIN and plain numbers. Reads go through getCapability, which locks, decodes and frees the
 * container; writes go through setCapability, and setCapabilityVerified surrounds a write with
 * reads to learn whether the value held. negotiateStandardParameters applies the scan settings in
 * a fixed order on top of these and leaves the chosen transfer mode in the shared state. A failed
 * call leaves its codes in lastRc and lastCc, from which conditionMessage forms the text for the
 * user. Without an open source, reads come back with ok unset and writes return false.
 */
#include "doc-integration/scanner/platform/twainwrapper.h"

#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/platform/twainwrapper_private.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace doc::integration {

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The callers pass finite values,
// since llround has no defined result for the others.
qint64 roundHalfAway(double value)
{
    return static_cast<qint64>(std::llround(value));
}

// The bytes one item takes in an array or enumeration. A width of 0 marks a type that is not
// decoded here, and the container is then refused before the width is used as a divisor.
int itemWidth(quint16 itemType)
{
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    default:
        return 0;
    }
}

// Copies instead of casting the pointer, because container fields are packed: the 32-bit count
// sits at offset 2, where a direct read could be misaligned. The offset is not checked here; that
// is up to the caller.
template <typename T>
T readAt(const uchar* bytes, quint64 offset)
{
    T value{};
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// Widens an item to 32 bits without sign extension; twainItemToDouble restores the sign from the
// item type. Widths other than 1 and 2 read four bytes, so a width of 0 must be refused
// beforehand.
quint32 readItem(const uchar* bytes, quint64 offset, int width)
{
    switch (width) {
    case 1:
        return bytes[offset];
    case 2:
        return readAt<quint16>(bytes, offset);
    default:
        return readAt<quint32>(bytes, offset);
    }
}

// Whether a listed value matches `target`, with slack for fractional encodings; whole-number codes
// one apart stay distinct. A range container fills no `values`, so the answer for it is false
// whatever its bounds are.
bool near(const TwainCapabilityValue& value, double target)
{
    return std::any_of(value.values.begin(), value.values.end(),
                       [target](double item) { return std::abs(item - target) < 0.51; });
}

int rounded(double value)
{
    return static_cast<int>(roundHalfAway(value));
}

} // namespace

double twainItemToDouble(quint16 itemType, quint32 raw)
{
    switch (itemType) {
    case TWTY_INT8:
        return static_cast<qint8>(raw & 0xff);
    case TWTY_INT16:
        return static_cast<qint16>(raw & 0xffff);
    case TWTY_INT32:
        return static_cast<qint32>(raw);
    case TWTY_UINT8:
        return raw & 0xff;
    case TWTY_UINT16:
    case TWTY_BOOL:
        return raw & 0xffff;
    case TWTY_UINT32:
        return raw;
    case TWTY_FIX32:
        // The low half is the signed whole part and the high half an unsigned fraction that is
        // added to it. 0x8000FFFE is therefore -2 + 0.5 = -1.5.
        return static_cast<qint16>(raw & 0xffff) + static_cast<double>(raw >> 16) / 65536.0;
    default:
        return 0;
    }
}

// Signed narrow types are sign-extended over the full 32 bits, so an INT16 of -1 becomes
// 0xFFFFFFFF; unsigned ones are masked to their width. Decoding masks again, so both forms read
// back correctly. Unknown types give 0.
quint32 twainEncodeItem(quint16 itemType, double value)
{
    switch (itemType) {
    case TWTY_INT8:
        return static_cast<quint32>(static_cast<qint32>(static_cast<qint8>(roundHalfAway(value))));
    case TWTY_INT16:
        return static_cast<quint32>(static_cast<qint32>(static_cast<qint16>(roundHalfAway(value))));
    case TWTY_INT32:
        return static_cast<quint32>(static_cast<qint32>(roundHalfAway(value)));
    case TWTY_UINT8:
        return static_cast<quint32>(roundHalfAway(value)) & 0xff;
    case TWTY_UINT16:
    case TWTY_BOOL:
        return static_cast<quint32>(roundHalfAway(value)) & 0xffff;
    case TWTY_UINT32:
        // A negative value has no unsigned form and becomes 0.
        return static_cast<quint32>(roundHalfAway(std::max(value, 0.0)));
    case TWTY_FIX32: {
        // The upper bound is a whole number, so the carry below cannot push the whole part past
        // what 16 signed bits hold.
        const double clamped = std::clamp(value, -32768.0, 32767.0);
        double whole = std::trunc(clamped);
        double fraction = clamped - whole;
        // The stored fraction is never negative, so a negative one borrows from the whole part:
        // -1.5 splits into -1 and -0.5, becomes -2 and 0.5, and is packed as 0x8000FFFE.
        if (fraction < 0) {
            whole -= 1;
            fraction += 1;
        }
        qint64 bits = roundHalfAway(fraction * 65536.0);
        // Rounding can fill the fraction completely, and 65536 does not fit in 16 bits. For
        // 299.999999 the fraction rounds to 65536, so it is carried and the result is exactly 300.
        if (bits == 65536) {
            whole += 1;
            bits = 0;
        }
        return (static_cast<quint32>(bits) << 16) | (static_cast<quint32>(static_cast<qint32>(whole)) & 0xffff);
    }
    default:
        return 0;
    }
}

// A refused container comes back as a default value with `ok` false. Fields are read at fixed byte
// offsets, and each container kind has its own header: 6 bytes for an array, 14 for an
// enumeration.
TwainCapabilityValue twainDecodeContainer(quint16 conType, const uchar* bytes, quint64 size)
{
    TwainCapabilityValue value;
    const bool sized = size != 0;
    // Shared by arrays and enumerations, which differ only in where the items start. A known size
    // must already be at least `header`, or the unsigned subtraction would wrap; both callers test
    // that first.
    const auto items = [&](quint64 header) {
        const quint16 type = readAt<quint16>(bytes, 0);
        const quint32 count = readAt<quint32>(bytes, 2);
        const int width = itemWidth(type);
        // Dividing the room left, rather than multiplying the count, cannot overflow. With 20
        // bytes, a header of 6 and a width of 4, three items fit and a count of 4 is refused. The
        // limit of 4096 also bounds the loop when the size is unknown.
        if (type > 7 || count > 4096 || width == 0 || (sized && (size - header) / width < count)) {
            return false;
        }
        value.itemType = type;
        for (quint32 i = 0; i < count; ++i) {
            value.values.append(twainItemToDouble(type, readItem(bytes, header + quint64(i) * width, width)));
        }
        return true;
    };
    switch (conType) {
    case TWON_ARRAY:
        if ((sized && size < 6) || !items(6)) {
            return {};
        }
        // An array carries no current or default index, so its first item stands for both.
        if (!value.values.isEmpty()) {
            value.currentValue = value.defaultValue = value.values.first();
        }
        value.ok = !value.values.isEmpty();
        return value;
    case TWON_ENUMERATION: {
        if ((sized && size < 14) || !items(14)) {
            return {};
        }
        const quint32 current = readAt<quint32>(bytes, 6);
        const quint32 fallback = readAt<quint32>(bytes, 10);
        // The current and default fields are indexes into the items, not values. An index past the
        // end leaves the number at 0, while the list itself stays usable.
        if (current < static_cast<quint32>(value.values.size())) {
            value.currentValue = value.values.at(current);
        }
        if (fallback < static_cast<quint32>(value.values.size())) {
            value.defaultValue = value.values.at(fallback);
        }
        value.ok = !value.values.isEmpty();
        return value;
    }
    case TWON_ONEVALUE: {
        const quint16 type = readAt<quint16>(bytes, 0);
        if ((sized && size < 6) || type > 7) {
            return {};
        }
        value.itemType = type;
        // A single item occupies a full 32-bit field whatever its type, so it is read whole and
        // then narrowed by type.
        const double item = twainItemToDouble(type, readAt<quint32>(bytes, 2));
        value.values = {item};
        value.currentValue = value.defaultValue = item;
        value.ok = true;
        return value;
    }
    case TWON_RANGE: {
        const quint16 type = readAt<quint16>(bytes, 0);
        // The 2-byte type is followed by five 32-bit items (minimum, maximum, step, default,
        // current), which makes 22 bytes.
        if ((sized && size < 22) || type > 7) {
            return {};
        }
        value.itemType = type;
        value.isRange = true;
        value.minValue = twainItemToDouble(type, readAt<quint32>(bytes, 2));
        value.maxValue = twainItemToDouble(type, readAt<quint32>(bytes, 6));
        value.stepSize = twainItemToDouble(type, readAt<quint32>(bytes, 10));
        value.defaultValue = twainItemToDouble(type, readAt<quint32>(bytes, 14));
        value.currentValue = twainItemToDouble(type, readAt<quint32>(bytes, 18));
        value.ok = std::isfinite(value.minValue) && std::isfinite(value.maxValue) && value.minValue <= value.maxValue;
        return value;
    }
    default:
        return {};
    }
}

// A list is taken as offered, while a range is sampled at common resolutions, because listing each
// step could give thousands of entries. Both are rounded, limited to 50 to 4800 and freed of
// duplicates.
QList<int> twainResolutionValues(const TwainCapabilityValue& value)
{
    QList<double> candidates;
    if (value.isRange) {
        for (double candidate : {75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0, 4800.0}) {
            if (candidate < value.minValue - 0.01 || candidate > value.maxValue + 0.01) {
                continue;
            }
            // Moves the candidate onto the grid of the range, counted from its minimum. With a
            // minimum of 100 and a step of 200, 150 becomes 100 and 400 becomes 500.
            if (value.stepSize > 0) {
                candidate = static_cast<double>(roundHalfAway((candidate - value.minValue) / value.stepSize))
                                * value.stepSize
                            + value.minValue;
                // The bounds are tested again because snapping can leave the range: with a maximum
                // of 450, the 400 that became 500 above is dropped.
                if (!std::isfinite(candidate) || candidate < value.minValue - 0.01
                    || candidate > value.maxValue + 0.01) {
                    continue;
                }
            }
            candidates.append(candidate);
        }
        // The source's own current and default settings are offered even when they are not among
        // the common values.
        candidates.append(value.currentValue);
        candidates.append(value.defaultValue);
    } else {
        candidates = value.values;
    }
    QList<int> result;
    for (double candidate : candidates) {
        if (!std::isfinite(candidate)) {
            continue;
        }
        const qint64 dpi = roundHalfAway(candidate);
        if (dpi >= 50 && dpi <= 4800 && !result.contains(static_cast<int>(dpi))) {
            result.append(static_cast<int>(dpi));
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Reads one capability. On failure the codes stay in lastRc and lastCc for a later
// conditionMessage; a successful read does not clear them, so callers that report them reset them
// first.
TwainCapabilityValue TwainWrapper::Private::getCapability(TW_UINT16 cap, TW_UINT16 message)
{
    if (dsmEntry == nullptr || !sourceOpen) {
        return {};
    }
    // A support query is answered with one value holding a bit mask; for other messages the source
    // picks the container kind and writes it to ConType, which selects the decoder.
    TW_CAPABILITY request{cap, message == MSG_QUERYSUPPORT ? TWON_ONEVALUE : TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = callSource(DG_CONTROL, DAT_CAPABILITY, message, &request);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
        lastRc = rc;
        // Asked directly after the failed call, since the condition code describes the latest
        // operation of the source.
        lastCc = conditionCode();
        qDebug().noquote() << QStringLiteral("[Twain] capability read unsupported/failed cap=0x%1 msg=0x%2 rc=0x%3 cc=0x%4")
                                  .arg(cap, 0, 16)
                                  .arg(message, 0, 16)
                                  .arg(rc, 0, 16)
                                  .arg(lastCc, 0, 16);
        freeHandle(request.hContainer);
        return {};
    }
    if (request.hContainer == nullptr) {
        return {};
    }
    // Sizes are known only for handles that carry them; with a size of 0
    // the size tests are skipped, as the standard leaves them to the source.
    const quint64 size = memoryEntryPoints ? 0 : globalSize(request.hContainer);
    const auto* bytes = static_cast<const uchar*>(lockHandle(request.hContainer));
    TwainCapabilityValue value;
    if (bytes != nullptr) {
        // With memory entry points the size is unknown and decoding relies on the counts in the
        // container. Without them a size of 0 means that the handle could not be measured, and
        // nothing is decoded.
        if (memoryEntryPoints || size != 0) {
            value = twainDecodeContainer(request.ConType, bytes, size);
        }
        unlockHandle(request.hContainer);
    }
    freeHandle(request.hContainer);
    return value;
}

// A failed query counts as not settable, so setCapabilityVerified does not attempt the write then.
bool TwainWrapper::Private::isCapabilitySettable(TW_UINT16 cap)
{
    const TwainCapabilityValue support = getCapability(cap, MSG_QUERYSUPPORT);
    return support.ok && (rounded(support.currentValue) & TWQC_SET) != 0;
}

// Success means that the source took the call, possibly with an adjusted value (TWRC_CHECKSTATUS).
// Use setCapabilityVerified where the exact value matters.
bool TwainWrapper::Private::setCapability(TW_UINT16 cap, TW_UINT16 itemType, double value)
{
    if (dsmEntry == nullptr || !sourceOpen) {
        return false;
    }
    // A one-value container is a 2-byte item type followed by a 4-byte item.
    TW_HANDLE handle = allocHandle(6);
    if (handle == nullptr) {
        return false;
    }
    auto* bytes = static_cast<uchar*>(lockHandle(handle));
    if (bytes == nullptr) {
        freeHandle(handle);
        return false;
    }
    const quint32 item = twainEncodeItem(itemType, value);
    std::memcpy(bytes, &itemType, 2);
    std::memcpy(bytes + 2, &item, 4);
    // The handle is unlocked before the source receives it, and it remains ours: it is freed after
    // the call whether or not the set succeeded.
    unlockHandle(handle);
    TW_CAPABILITY request{cap, TWON_ONEVALUE, handle};
    const TW_UINT16 rc = callSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    freeHandle(handle);
    if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) {
        return true;
    }
    lastRc = rc;
    lastCc = conditionCode();
    qWarning().noquote() << QStringLiteral("[Twain] capability set failed cap=0x%1 rc=0x%2 cc=0x%3")
                                .arg(cap, 0, 16)
                                .arg(rc, 0, 16)
                                .arg(lastCc, 0, 16);
    return false;
}

// A source that already has the value passes without a write, so a read-only capability with the
// right setting is no failure. Otherwise the value is written and read back within `tolerance`:
// with 0.51, a request for 300 accepts 300.4 but not 299.
bool TwainWrapper::Private::setCapabilityVerified(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance)
{
    // Cleared so that conditionMessage cannot report codes of an earlier capability.
    lastRc = 0;
    lastCc = 0;
    const TwainCapabilityValue current = getCapability(cap, MSG_GETCURRENT);
    if (current.ok && std::abs(current.currentValue - value) <= tolerance) {
        return true;
    }
    if (!isCapabilitySettable(cap) || !setCapability(cap, itemType, value)) {
        return false;
    }
    const TwainCapabilityValue after = getCapability(cap, MSG_GETCURRENT);
    return after.ok && std::abs(after.currentValue - value) <= tolerance;
}

// For parameters the scan cannot do without: a failure also sets the message for the user.
// Optional parameters call setCapabilityVerified and ignore its result.
bool TwainWrapper::Private::setCapabilityChecked(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance)
{
    if (setCapabilityVerified(cap, itemType, value, tolerance)) {
        return true;
    }
    conditionMessage(cap);
    return false;
}

// Keeps the first failure: once errorMessage is set, later calls change neither the text nor the
// reported codes. `cap` is used for the log only. Negotiation clears the text when it starts.
void TwainWrapper::Private::conditionMessage(TW_UINT16 cap)
{
    if (!errorMessage.isEmpty()) {
        return;
    }
    reportedRc = lastRc;
    // A value that merely did not hold counts as a bad value.
    reportedCc = lastCc != 0 ? lastCc : (lastRc == TWRC_BUSY ? 0 : TWCC_BADVALUE);
    if (reportedCc == TWCC_BADCAP || reportedCc == TWCC_BADVALUE || reportedCc == TWCC_CAPUNSUPPORTED
        || reportedCc == TWCC_CAPBADOPERATION) {
        errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪未接受当前扫描参数，请调整来源、分辨率或色彩后重试。");
    } else {
        errorMessage = twainConditionMessage(reportedCc, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描启动失败，请检查设备连接和占用情况后重试。"));
    }
    qWarning().noquote() << QStringLiteral("[Twain] startup capability failed cap=0x%1 rc=0x%2 cc=0x%3")
                                .arg(cap, 0, 16)
                                .arg(reportedRc, 0, 16)
                                .arg(reportedCc, 0, 16);
}

// Needs an open source, and marks the result as probed even if single capabilities cannot be read;
// those simply leave their lists empty or flags unset.
ScannerCapabilities TwainWrapper::Private::readCapabilities()
{
    ScannerCapabilities caps;
    if (!sourceOpen) {
        return caps;
    }
    caps.probed = true;
    const TwainCapabilityValue ui = getCapability(CAP_UICONTROLLABLE, MSG_GET);
    const TwainCapabilityValue feeder = getCapability(CAP_FEEDERENABLED, MSG_GET);
    const TwainCapabilityValue duplex = getCapability(CAP_DUPLEX, MSG_GET);
    const TwainCapabilityValue side = getCapability(CAP_CAMERASIDE, MSG_GET);
    const TwainCapabilityValue pixel = getCapability(ICAP_PIXELTYPE, MSG_GET);
    const TwainCapabilityValue xres = getCapability(ICAP_XRESOLUTION, MSG_GET);
    const TwainCapabilityValue yres = getCapability(ICAP_YRESOLUTION, MSG_GET);
    const TwainCapabilityValue brightness = getCapability(ICAP_BRIGHTNESS, MSG_GET);
    // A source that does not know the feeder capability is taken as a flatbed. One that lists both
    // 0 and 1 gets flatbed and feeder entries, one that lists only 1 gets the feeder alone.
    if (!feeder.ok || near(feeder, 0)) {
        caps.sources.append(QStringLiteral("flatbed"));
    }
    if (feeder.ok && near(feeder, 1)) {
        caps.sources.append(QStringLiteral("adf_front"));
        if (duplex.ok && rounded(duplex.currentValue) != 0) {
            caps.sources.append(QStringLiteral("adf_duplex"));
            caps.supportsDuplex = true;
        }
        if (side.ok && (near(side, TWCS_BOTTOM) || near(side, TWCS_BOTH))) {
            caps.sources.append(QStringLiteral("adf_back"));
            caps.supportsBackSide = true;
        }
    }
    // Reached when the feeder capability answers but names neither state, for example as a range,
    // whose `values` are empty.
    if (caps.sources.isEmpty()) {
        caps.sources.append(QStringLiteral("auto"));
    }
    if (pixel.ok) {
        if (near(pixel, TWPT_RGB)) {
            caps.colorModes.append(QStringLiteral("Color"));
        }
        if (near(pixel, TWPT_GRAY)) {
            caps.colorModes.append(QStringLiteral("Gray"));
        }
        if (near(pixel, TWPT_BW)) {
            caps.colorModes.append(QStringLiteral("Lineart"));
        }
    }
    QList<int> x = xres.ok ? twainResolutionValues(xres) : QList<int>();
    const QList<int> y = yres.ok ? twainResolutionValues(yres) : QList<int>();
    // One resolution is later set on both axes, so only values common to both are kept: 100, 200,
    // 300 and 200, 300, 600 give 200, 300. If just one axis gave values, they stand for both.
    if (!x.isEmpty() && !y.isEmpty()) {
        QList<int> common;
        for (int dpi : x) {
            if (y.contains(dpi)) {
                common.append(dpi);
            }
        }
        x = common;
    }
    caps.dpiValues = !x.isEmpty() ? x : y;
    caps.supportsBrightness = brightness.ok && isCapabilitySettable(ICAP_BRIGHTNESS);
    // Scanning without the driver's window needs more than the source's consent: at least one
    // color mode and one resolution must be known, too.
    caps.supportsApplicationControl =
        ui.ok && rounded(ui.currentValue) != 0 && !caps.colorModes.isEmpty() && !caps.dpiValues.isEmpty();
    return caps;
}

// Returns false at the first required parameter that fails, with errorMessage set. Autofeed, bit
// depth, brightness and page count are best effort. The order matters, because some capabilities
// depend on others set before them.
bool TwainWrapper::Private::negotiateStandardParameters(const ScannerScanSettings& settings)
{
    transferMechanism = TWSX_NATIVE;
    transferBufferBytes = 0;
    errorMessage.clear();
    lastRc = lastCc = reportedRc = reportedCc = 0;

    TwainCapabilityValue ui = getCapability(CAP_UICONTROLLABLE, MSG_GETCURRENT);
    // Some sources answer only one of the two read messages, so the general one is tried before
    // giving up.
    if (!ui.ok) {
        ui = getCapability(CAP_UICONTROLLABLE, MSG_GET);
    }
    if (!ui.ok || rounded(ui.currentValue) == 0) {
        // The read itself succeeded here, so no failure codes exist; these are supplied so that
        // the report says "unsupported".
        if (ui.ok) {
            lastRc = TWRC_FAILURE;
            lastCc = TWCC_CAPUNSUPPORTED;
        }
        conditionMessage(CAP_UICONTROLLABLE);
        if (ui.ok || reportedCc == TWCC_CAPUNSUPPORTED) {
            errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "此扫描仪驱动不支持无窗口扫描，请更新扫描仪驱动或选择其他可用设备。");
        }
        return false;
    }

    bool feederOk = true;
    const ScannerScanSource source = scanSourceFromKey(settings.source);
    // Enabling the feeder is required, autofeed is not. The duplex switch is written in either
    // case, but its failure counts only when duplex was requested.
    const auto enableFeeder = [&](bool duplexWanted) {
        if (setCapabilityVerified(CAP_FEEDERENABLED, TWTY_BOOL, 1, 0.01)) {
            setCapabilityVerified(CAP_AUTOFEED, TWTY_BOOL, 1, 0.01);
            if (!setCapabilityVerified(CAP_DUPLEXENABLED, TWTY_BOOL, duplexWanted ? 1 : 0, 0.01) && duplexWanted) {
                conditionMessage(CAP_DUPLEXENABLED);
                feederOk = false;
            }
        } else {
            conditionMessage(CAP_FEEDERENABLED);
            if (!duplexWanted) {
                setCapabilityVerified(CAP_DUPLEXENABLED, TWTY_BOOL, 0, 0.01);
            }
            feederOk = false;
        }
    };
    switch (source) {
    case ScannerScanSource::Flatbed:
        if (!setCapabilityVerified(CAP_FEEDERENABLED, TWTY_BOOL, 0, 0.01)) {
            conditionMessage(CAP_FEEDERENABLED);
            feederOk = false;
        }
        break;
    case ScannerScanSource::AdfFront:
    case ScannerScanSource::AdfBack:
        enableFeeder(false);
        break;
    case ScannerScanSource::AdfDuplex:
        enableFeeder(true);
        break;
    default:
        break;
    }

    const QString mode = settings.colorMode.trimmed();
    const bool gray = mode.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0;
    const bool lineart = mode.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0;
    // Any mode other than Gray or Lineart, including an empty one, scans in color.
    const int pixelType = gray ? TWPT_GRAY : lineart ? TWPT_BW : TWPT_RGB;
    const int bitDepth = lineart ? 1 : 8;
    bool pixelOk = false;
    // A feeder failure skips this step, which leaves pixelOk false and ends the negotiation below
    // with the feeder's message intact.
    if (feederOk) {
        pixelOk = setCapabilityVerified(ICAP_PIXELTYPE, TWTY_UINT16, pixelType, 0.01);
        if (!pixelOk) {
            conditionMessage(ICAP_PIXELTYPE);
        }
    }
    // Read after the pixel type, because the depths a source offers depend on it. The source's own
    // item type is used for the write, and a refusal is tolerated.
    const TwainCapabilityValue depth = getCapability(ICAP_BITDEPTH, MSG_GET);
    if (depth.ok && (depth.isRange || near(depth, bitDepth))) {
        setCapabilityVerified(ICAP_BITDEPTH, depth.itemType, bitDepth, 0.01);
    }

    const TwainCapabilityValue units = getCapability(ICAP_UNITS, MSG_GETCURRENT);
    if (!pixelOk) {
        return false;
    }
    // Must precede the resolutions, which the source interprets in the current unit; under another
    // unit the same number would mean a different density.
    if (!(units.ok && rounded(units.currentValue) == TWUN_INCHES)
        && !setCapabilityChecked(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, 0.01)) {
        return false;
    }
    if (!setCapabilityChecked(ICAP_XRESOLUTION, TWTY_FIX32, settings.dpi, 0.51)
        || !setCapabilityChecked(ICAP_YRESOLUTION, TWTY_FIX32, settings.dpi, 0.51)) {
        return false;
    }

    // 0 leaves the brightness of the source untouched instead of writing the middle of its range.
    if (settings.brightness != 0) {
        const TwainCapabilityValue range = getCapability(ICAP_BRIGHTNESS, MSG_GET);
        if (range.ok && range.isRange && isCapabilitySettable(ICAP_BRIGHTNESS)) {
            const int b = std::clamp(settings.brightness, -100, 100);
            // Maps -100..100 linearly onto the range: for -1000..1000, a setting of 50 gives -1000
            // + 2000 * 150 / 200 = 500. With a step of 200 that is 7.5 steps, rounded to 8, so 600
            // is sent.
            double target = range.minValue + (range.maxValue - range.minValue) * (b + 100) / 200.0;
            if (range.stepSize > 0) {
                target = static_cast<double>(roundHalfAway((target - range.minValue) / range.stepSize))
                             * range.stepSize
                         + range.minValue;
            }
            // Half a step of slack accepts a source that rounds to its own grid; the floor of 0.01
            // covers ranges without a step.
            const double tolerance = std::max(std::abs(range.stepSize) * 0.5 + 0.001, 0.01);
            setCapabilityVerified(ICAP_BRIGHTNESS, range.itemType, target, tolerance);
        }
    }

    if (!setCapabilityVerified(CAP_INDICATORS, TWTY_BOOL, 0, 0.01)) {
        conditionMessage(CAP_INDICATORS);
        // These codes mean that the driver cannot hide its progress window, so the general
        // parameter advice is replaced by a more fitting text.
        if (reportedCc == TWCC_BADCAP || reportedCc == TWCC_BADVALUE || reportedCc == TWCC_CAPUNSUPPORTED
            || reportedCc == TWCC_CAPBADOPERATION) {
            errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "此扫描仪驱动无法关闭提示窗口，请更新扫描仪驱动或选择其他可用设备。");
        }
        return false;
    }

    const TwainCapabilityValue flavor = getCapability(ICAP_PIXELFLAVOR, MSG_GETCURRENT);
    vanilla = flavor.ok && rounded(flavor.currentValue) == TWPF_VANILLA;

    bool memory = false;
    const TwainCapabilityValue mechanisms = getCapability(ICAP_XFERMECH, MSG_GET);
    // The chain stops at the first condition that fails, and each failure leads to native transfer
    // instead of ending the scan. Gray needs no layout setting, color must be chunky and
    // black-and-white most significant bit first. The mechanism is switched last, once the layout
    // is settled.
    if (!memoryTransferDisabled && mechanisms.ok && !mechanisms.values.isEmpty() && near(mechanisms, TWSX_MEMORY)
        && setCapabilityVerified(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, 0.01)
        && (pixelType == TWPT_GRAY
            || (pixelType == TWPT_RGB && setCapabilityVerified(ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY, 0.01))
            || (pixelType == TWPT_BW && setCapabilityVerified(ICAP_BITORDER, TWTY_UINT16, TWBO_MSBFIRST, 0.01)))
        && setCapabilityVerified(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, 0.01)) {
        TW_SETUPMEMXFER setup{};
        // Buffer sizes are requested only after memory transfer is active. Limits that are zero,
        // contradictory or above 64 MiB at the minimum are not used.
        if (callSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS && setup.MinBufSize != 0
            && setup.MinBufSize <= 0x4000000u && setup.MaxBufSize >= setup.MinBufSize) {
            // Prefers the source's wish up to 8 MiB, then applies its limits, with the minimum
            // winning. A preferred 64 KiB is kept if the limits allow it; a minimum of 16 MiB
            // gives 16 MiB.
            TW_UINT32 buffer = setup.Preferred == 0 || setup.Preferred >= 0x800000u ? 0x800000u : setup.Preferred;
            buffer = std::max(std::min(buffer, setup.MaxBufSize), setup.MinBufSize);
            transferBufferBytes = buffer;
            transferMechanism = TWSX_MEMORY;
            memory = true;
        }
    }
    if (!memory) {
        transferBufferBytes = 0;
        transferMechanism = TWSX_NATIVE;
        // Set explicitly, because the source may already have been switched to memory transfer
        // before its buffer sizes proved unusable.
        if (!setCapabilityChecked(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE, 0.01)) {
            return false;
        }
    }
    // -1 asks for as many pages as the source can deliver. The result is ignored, so a source may
    // keep its own count.
    setCapability(CAP_XFERCOUNT, TWTY_INT16, settings.maxPages > 0 ? settings.maxPages : -1);
    qInfo().noquote() << QStringLiteral("[Twain] standard parameter negotiation accepted source=%1 dpi=%2 color=%3 "
                                        "indicatorsSuppressed=true transfer=%4 transferBufferBytes=%5")
                             .arg(scanSourceKey(source))
                             .arg(settings.dpi)
                             .arg(settings.colorMode)
                             .arg(memory ? QStringLiteral("memory") : QStringLiteral("native"))
                             .arg(transferBufferBytes);
    return true;
}

// True only when the source positively reports an empty feeder. A flatbed scan, a disabled feeder
// or an unreadable paper state gives false, so a missing sensor does not block a scan.
bool TwainWrapper::Private::feederReportsNoPaper(const ScannerScanSettings& settings)
{
    if (scanSourceFromKey(settings.source) == ScannerScanSource::Flatbed) {
        return false;
    }
    const TwainCapabilityValue enabled = getCapability(CAP_FEEDERENABLED, MSG_GETCURRENT);
    if (!enabled.ok || rounded(enabled.currentValue) == 0) {
        return false;
    }
    const TwainCapabilityValue loaded = getCapability(CAP_FEEDERLOADED, MSG_GETCURRENT);
    const bool isLoaded = loaded.ok && rounded(loaded.currentValue) != 0;
    qInfo() << "[Twain] feeder paper state known=" << loaded.ok << "loaded=" << isLoaded;
    return loaded.ok && !isLoaded;
}

} // namespace doc::integration
