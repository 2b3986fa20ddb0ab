/*
 * Finds scanners through SANE, reads what they can do and scans pages from them into raster files.
 * Scanning needs a successful open first; scanAll then applies the settings and calls scanPage
 * until the glass is done, the feeder runs empty, the page limit is reached, or a cancel or error
 * ends the run. Pages and errors leave as signals, while errorText_ and statusText_ keep the
 * outcome of the latest run. The device handle and the feeder flag live in Private, whose helpers
 * find options by name and translate between SANE's words and strings and Qt's types. Source and
 * mode names differ between back ends, so they are matched by the words they contain.
 */
#include "doc-integration/scanner/platform/sanewrapper.h"

#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <pthread.h>

// Back ends built on sanei_thread ask for asynchronous cancellation of their
// reader thread, then cancel it just as it ends. Landing inside malloc the
// cancel leaves the thread's heap arena locked by a dead thread: the back end
// waits for that thread for ever and so does any thread of ours that later
// uses the arena (a cancel landing while the unwinder loads held the loader's
// locks the same way). Asked for that way, cancellation is made deferred: the
// reader then stops at its next read or write, where the C library unwinds
// cleanly. The programs export this definition so the back ends, loaded
// later, bind to it rather than to the C library's.
extern "C" int pthread_setcanceltype(int type, int* oldType)
{
    using SetCancelType = int (*)(int, int*);
    // RTLD_NEXT finds the next definition after this one. Calling the function by its plain name
    // would come straight back here.
    static const auto next = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (next == nullptr) {
        return ENOSYS;
    }
    // Asynchronous is the one request that changes; anything else is passed on as it came, and
    // oldType is filled by the C library.
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}
#endif

namespace doc::integration {

namespace {

// SANE is initialised once per process and never left: back ends may keep
// threads or sockets whose teardown races with a late caller.
QMutex& saneLock()
{
    // Not recursive: a method that holds it must not call another that takes it, such as close.
    static QMutex mutex;
    return mutex;
}

bool ensureSaneInitialised()
{
    // The flag has no protection of its own, so callers hold saneLock. A failed sane_init leaves
    // it false and the next call tries again.
    static bool initialised = false;
    if (!initialised) {
        SANE_Int version = 0;
        initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return initialised;
}

QString statusMessage(SANE_Status status)
{
    // Conditions the user can put right get a text of their own; other statuses fall through to a
    // general message that carries SANE's own wording.
    switch (status) {
    case SANE_STATUS_JAMMED:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "扫描仪卡纸，请清理后重试。");
    case SANE_STATUS_COVER_OPEN:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "扫描仪盖板未关好，请关闭盖板后重试。");
    case SANE_STATUS_DEVICE_BUSY:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "扫描仪正在被占用，请关闭其他扫描程序后重试。");
    case SANE_STATUS_ACCESS_DENIED:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "没有访问扫描仪的权限，请检查系统权限设置。");
    case SANE_STATUS_NO_DOCS:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "扫描仪送纸器为空，请放入纸张后重试。");
    default:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                           "扫描仪通信失败：%1")
            .arg(QString::fromUtf8(sane_strstatus(status)));
    }
}

bool isFeederSource(const QString& value)
{
    // "duplex" counts by itself, since a source may be named that way without mentioning a feeder.
    const QString text = value.toLower();
    return text.contains(QLatin1String("adf")) || text.contains(QLatin1String("feeder"))
           || text.contains(QLatin1String("automatic document")) || text.contains(QLatin1String("duplex"));
}

// The source key a SANE source name stands for; Auto for a name that is
// none of ours (a transparency unit, say).
ScannerScanSource sourceOfValue(const QString& value)
{
    // The order of the tests decides: glass first, then duplex before back. "ADF Duplex" gives
    // AdfDuplex, "ADF Back" gives AdfBack, and a plain "ADF" is taken as AdfFront.
    const QString v = value.toLower();
    if (v.contains(QLatin1String("flatbed")) || v.contains(QLatin1String("platen"))) {
        return ScannerScanSource::Flatbed;
    }
    if (!isFeederSource(v)) {
        return ScannerScanSource::Auto;
    }
    if (v.contains(QLatin1String("duplex"))) {
        return ScannerScanSource::AdfDuplex;
    }
    return v.contains(QLatin1String("back")) ? ScannerScanSource::AdfBack : ScannerScanSource::AdfFront;
}

// The device's own value for a source key, empty when it has none: a
// missing source is never replaced by another, so a duplex request never
// scans fronts only.
QString pickSource(const QStringList& values, ScannerScanSource source)
{
    // The first match in the device's order wins. Not meant for Auto, which would match a source
    // we have no key for; applySettings skips the call in that case.
    for (const QString& value : values) {
        if (sourceOfValue(value) == source) {
            return value;
        }
    }
    return {};
}

QString missingSourceMessage()
{
    return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                       "当前扫描仪没有所选的扫描来源，请选择设备实际支持的来源。");
}

QString pickMode(const QStringList& values, const QString& colorMode)
{
    // Unknown and empty modes fall through to colour.
    const QString wanted = colorMode.trimmed().toLower();
    QStringList words;
    if (wanted == QLatin1String("gray") || wanted == QLatin1String("grayscale")) {
        words = {QStringLiteral("gray"), QStringLiteral("grey")};
    } else if (wanted == QLatin1String("lineart") || wanted == QLatin1String("bw")) {
        words = {QStringLiteral("lineart"), QStringLiteral("binary"), QStringLiteral("black")};
    } else {
        words = {QStringLiteral("color"), QStringLiteral("colour")};
    }
    // Words form the outer loop, so their order outranks the device's: from "Black & White" and
    // "Lineart" a lineart request picks "Lineart", though it comes second.
    for (const QString& word : words) {
        for (const QString& value : values) {
            if (value.toLower().contains(word)) {
                return value;
            }
        }
    }
    return {};
}

// Our name of a SANE mode value, empty for one we do not scan in.
QString modeOfValue(const QString& value)
{
    // Runs pickMode on a list of this one value, so the modes offered and the modes later chosen
    // follow the same matching: "24bit Color" becomes "Color".
    for (const char* mode : {"Color", "Gray", "Lineart"}) {
        if (pickMode({value}, QLatin1String(mode)) == value) {
            return QLatin1String(mode);
        }
    }
    return {};
}

// The resolutions a device takes exactly. A range offers the usual steps it
// holds, or its own steps when it holds none of them.
QList<int> offeredResolutions(const QList<double>& list, double min, double max, double quant)
{
    QList<int> values;
    // Drops fractions and repeats: 300.0 is kept, while 299.5 is left out because the whole number
    // shown would not be what the device takes.
    const auto add = [&values](double dpi) {
        const int rounded = static_cast<int>(std::lround(dpi));
        if (rounded >= 1 && std::abs(dpi - rounded) < 1e-6 && !values.contains(rounded)) {
            values.append(rounded);
        }
    };
    // A word list takes precedence. With neither list nor range the caller passes max -1 below min
    // 0, and the result is empty.
    if (!list.isEmpty()) {
        for (double dpi : list) {
            add(dpi);
        }
    } else if (max >= min) {
        const auto holds = [&](double dpi) {
            // remainder gives the distance to the nearest step, so a value a hair below a step
            // passes as well as one just above. A quant of 0 means any value within the range will
            // do. From 50 to 1200 in steps of 50, 75 falls out and 100 stays.
            return dpi >= min && dpi <= max && (quant <= 0 || std::abs(std::remainder(dpi - min, quant)) < 1e-6);
        };
        for (int dpi : {75, 100, 150, 200, 300, 400, 600, 1200}) {
            if (holds(dpi)) {
                add(dpi);
            }
        }
        // For a range of 180 to 720 in steps of 180 none of the usual values fits, so the result
        // is 180, 360, 540 and 720. The cap of 64 keeps a fine-stepped range from flooding the
        // list, and the small allowance on max absorbs the error that repeated addition builds up.
        if (values.isEmpty() && quant > 0) {
            for (double dpi = min; dpi <= max + 1e-6 && values.size() < 64; dpi += quant) {
                add(dpi);
            }
        }
    }
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

namespace detail {

// Accepts a page that arrives as a single gray or RGB frame of 1, 8 or 16 bits, with 1 bit for
// gray alone. Colour sent as separate red, green and blue frames is refused, as scanPage reads one
// frame per page.
bool saneFrameUsable(bool rgb, bool gray, bool lastFrame, int depth, int pixelsPerLine, int bytesPerLine)
{
    if (!(rgb || gray) || !lastFrame || (rgb && depth == 1) || (depth != 1 && depth != 8 && depth != 16)
        || pixelsPerLine < 1 || bytesPerLine < 1) {
        return false;
    }
    // A line shorter than its pixels would have the conversion read past it.
    const qint64 bits = static_cast<qint64>(pixelsPerLine) * (rgb ? 3 : 1) * depth;
    // Rounds bits up to whole bytes: 2481 one-bit pixels need 311 bytes, 2481 RGB pixels at 8 bits
    // need 7443. Longer lines are fine, since back ends may pad them. The 64-bit product can't
    // overflow for widths an int holds.
    return bytesPerLine >= (bits + 7) / 8;
}

} // namespace detail

// Has no destructor that closes the handle: whoever opened it must call sane_close.
struct SaneWrapper::Private {
    SANE_Handle handle = nullptr;
    QString deviceId;
    // Decides whether scanAll goes on after the first page. Set by applySettings from the source
    // the device reports.
    bool feeder = false;

    int optionIndex(const char* name) const
    {
        // Option 0 holds the number of options, so the search starts at 1 and ends at the first
        // missing descriptor. Inactive or read-only options count as absent. Callers look an index
        // up right before use, because setting one option can change which others are active.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
            if (option == nullptr) {
                return -1;
            }
            if (option->name != nullptr && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap)
                && SANE_OPTION_IS_SETTABLE(option->cap)) {
                return i;
            }
        }
    }

    QStringList stringChoices(int index) const
    {
        QStringList values;
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        if (option != nullptr && option->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            // The list ends with a null pointer and has no count.
            for (const SANE_String_Const* item = option->constraint.string_list; *item != nullptr; ++item) {
                values.append(QString::fromUtf8(*item));
            }
        }
        return values;
    }

    bool setString(int index, const QString& value)
    {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        QByteArray bytes = value.toUtf8();
        // SANE expects a buffer of the option's full size and may write the value it really took
        // back into it. "Gray" for an option of size 20 goes out as 20 bytes padded with zeros; a
        // longer text still keeps its terminator.
        bytes.resize(std::max<qsizetype>(bytes.size() + 1, option->size), '\0');
        return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, bytes.data(), nullptr) == SANE_STATUS_GOOD;
    }

    QString readString(int index) const
    {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        QByteArray bytes(std::max<SANE_Int>(option->size, 1), '\0');
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, bytes.data(), nullptr) != SANE_STATUS_GOOD) {
            return {};
        }
        // Decodes up to the first zero byte, so the padding doesn't end up in the text.
        return QString::fromUtf8(bytes.constData());
    }

    // The option's range in its own unit (fixed point unfixed); false
    // without one.
    bool range(int index, double* min, double* max, double* quant) const
    {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        if (option == nullptr || option->constraint_type != SANE_CONSTRAINT_RANGE) {
            return false;
        }
        const SANE_Range* r = option->constraint.range;
        // SANE_Fixed has 16 fractional bits, so a raw 98304 stands for 1.5. Integer options are
        // taken as they are.
        const bool fixed = option->type == SANE_TYPE_FIXED;
        *min = fixed ? SANE_UNFIX(r->min) : r->min;
        *max = fixed ? SANE_UNFIX(r->max) : r->max;
        *quant = fixed ? SANE_UNFIX(r->quant) : r->quant;
        return true;
    }

    // The values of a word-list option in its own unit.
    QList<double> numberChoices(int index) const
    {
        QList<double> values;
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        if (option != nullptr && option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            const bool fixed = option->type == SANE_TYPE_FIXED;
            // Element 0 is the count and the values start at 1: {3, 75, 150, 300} yields three
            // numbers.
            for (SANE_Int i = 1; i <= option->constraint.word_list[0]; ++i) {
                const SANE_Word word = option->constraint.word_list[i];
                values.append(fixed ? SANE_UNFIX(word) : word);
            }
        }
        return values;
    }

    // Sets an int or fixed-point option, clamped into its range.
    bool setNumber(int index, double value)
    {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        double min = 0;
        double max = 0;
        double quant = 0;
        // Only the ends of the range are enforced: 1200 on a device that stops at 600 becomes 600.
        // Rounding to a step is left to the device, so callers who need the exact result use
        // readNumber.
        if (range(index, &min, &max, &quant)) {
            value = std::clamp(value, min, max);
        }
        SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
        return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
    }

    // The option's value as the device holds it, which may differ from what
    // was set: a device rounds to the values it has.
    std::optional<double> readNumber(int index) const
    {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        // An option without room for a word, or of another type such as a string or button, has no
        // number to read.
        if (option == nullptr || option->size < static_cast<SANE_Int>(sizeof(SANE_Word))
            || (option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED)) {
            return std::nullopt;
        }
        // The device writes the whole option, which may be an array, so the buffer covers its full
        // size even though just the first word is used.
        std::vector<SANE_Word> words(static_cast<size_t>(option->size) / sizeof(SANE_Word) + 1);
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD) {
            return std::nullopt;
        }
        return option->type == SANE_TYPE_FIXED ? SANE_UNFIX(words[0]) : static_cast<double>(words[0]);
    }

    // Changes nothing on the device. Options the device lacks leave their part of the result at
    // its default.
    ScannerCapabilities capabilities() const
    {
        ScannerCapabilities caps;
        caps.probed = true;
        if (const int source = optionIndex(SANE_NAME_SCAN_SOURCE); source > 0) {
            for (const QString& value : stringChoices(source)) {
                const ScannerScanSource kind = sourceOfValue(value);
                // Several device names can map to one key, such as "ADF" and "ADF Front"; the key
                // is listed once. Names that map to Auto aren't offered.
                if (kind != ScannerScanSource::Auto && !caps.sources.contains(scanSourceKey(kind))) {
                    caps.sources.append(scanSourceKey(kind));
                }
            }
            caps.supportsBackSide = caps.sources.contains(scanSourceKey(ScannerScanSource::AdfBack));
            caps.supportsDuplex = caps.sources.contains(scanSourceKey(ScannerScanSource::AdfDuplex));
        } else {
            // A device without a source choice scans from its one glass.
            caps.sources.append(scanSourceKey(ScannerScanSource::Flatbed));
        }
        if (const int mode = optionIndex(SANE_NAME_SCAN_MODE); mode > 0) {
            for (const QString& value : stringChoices(mode)) {
                if (const QString ours = modeOfValue(value); !ours.isEmpty() && !caps.colorModes.contains(ours)) {
                    caps.colorModes.append(ours);
                }
            }
        }
        if (const int resolution = optionIndex(SANE_NAME_SCAN_RESOLUTION); resolution > 0) {
            double min = 0;
            // max below min marks "no range", which is what remains when range finds none and
            // leaves the values alone.
            double max = -1;
            double quant = 0;
            range(resolution, &min, &max, &quant);
            caps.dpiValues = offeredResolutions(numberChoices(resolution), min, max, quant);
        }
        caps.supportsBrightness = optionIndex(SANE_NAME_BRIGHTNESS) > 0;
        return caps;
    }
};

SaneWrapper::SaneWrapper(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Queued connections need the type registered to carry a page from the scanning thread to a
    // receiver in another.
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
}

SaneWrapper::~SaneWrapper()
{
    close();
}

QList<SaneWrapper::Device> SaneWrapper::listDevices(QString* error)
{
    QMutexLocker lock(&saneLock());
    QList<Device> devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. Finding no device is no failure:
    // the list is empty and error stays untouched.
    if (!ensureSaneInitialised() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) {
        if (error != nullptr) {
            *error = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                                 "扫描仪查找失败，请检查设备连接后刷新列表。");
        }
        return devices;
    }
    // The list belongs to SANE and holds good until the next sane_get_devices, so its strings are
    // copied while the lock is held.
    for (const SANE_Device** entry = list; *entry != nullptr; ++entry) {
        Device device{QString::fromUtf8((*entry)->name), QString::fromUtf8((*entry)->vendor),
                      QString::fromUtf8((*entry)->model), QString::fromUtf8((*entry)->type)};
        // Webcams reach SANE through v4l; the camera page serves them.
        const QString type = device.type.toLower();
        if (type.contains(QLatin1String("camera")) || type.contains(QLatin1String("video"))) {
            continue;
        }
        devices.append(device);
    }
    return devices;
}

bool SaneWrapper::readCapabilities(const QString& deviceId, ScannerCapabilities* capabilities)
{
    QMutexLocker lock(&saneLock());
    SANE_Handle handle = nullptr;
    const QByteArray name = deviceId.toUtf8();
    // On failure capabilities is left as it was, and no error signal is sent.
    if (deviceId.isEmpty() || !ensureSaneInitialised() || sane_open(name.constData(), &handle) != SANE_STATUS_GOOD) {
        return false;
    }
    Private reader;
    reader.handle = handle;
    *capabilities = reader.capabilities();
    // The handle is this method's own and separate from the one open keeps, so it is closed here.
    sane_close(handle);
    return true;
}

bool SaneWrapper::open(const QString& deviceId)
{
    errorText_.clear();
    statusText_.clear();
    // Must come before the lock below, because close takes the same mutex.
    close();
    // An empty id therefore just closes the current device, and the false that follows comes
    // without an error text.
    if (deviceId.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&saneLock());
    if (!ensureSaneInitialised()) {
        reportError(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                                "扫描功能暂不可用，请重启软件后重试。"));
        return false;
    }
    const QByteArray name = deviceId.toUtf8();
    const SANE_Status status = sane_open(name.constData(), &d->handle);
    if (status != SANE_STATUS_GOOD) {
        // A null handle is how close and scanAll recognise that no device is open.
        d->handle = nullptr;
        qWarning() << "[Sane] open failed device=" << deviceId << "status=" << sane_strstatus(status);
        reportError(status == SANE_STATUS_DEVICE_BUSY || status == SANE_STATUS_ACCESS_DENIED
                        ? statusMessage(status)
                        : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                                      "无法打开扫描仪设备，请检查连接、权限或驱动。"));
        return false;
    }
    d->deviceId = deviceId;
    return true;
}

int SaneWrapper::setScanSettings(const ScannerScanSettings& settings)
{
    // Sends nothing to the device; scanAll applies the settings it is given.
    settings_ = normalizeScanSettings(settings);
    return 0;
}

void SaneWrapper::close()
{
    // Does nothing without an open device, so it can be called again, as open and the destructor
    // do.
    if (d->handle != nullptr) {
        QMutexLocker lock(&saneLock());
        // Ends a scan that may still be running before the handle goes; after sane_close the
        // handle must not be used.
        sane_cancel(d->handle);
        sane_close(d->handle);
        d->handle = nullptr;
        d->deviceId.clear();
    }
}

void SaneWrapper::reportError(const QString& error)
{
    // Keeps the first error, which is nearest the cause, while the signal goes out for later ones
    // too. The text is cleared by open and scanAll.
    if (errorText_.isEmpty()) {
        errorText_ = error;
    }
    emit errorOccurred(error);
}

bool SaneWrapper::applySettings(const ScannerScanSettings& settings)
{
    usedDpi_ = settings.dpi;
    if (const int resolution = d->optionIndex(SANE_NAME_SCAN_RESOLUTION); resolution > 0) {
        d->setNumber(resolution, settings.dpi);
        // Pages carry what the device will scan at, which is not always the
        // request: a device rounds to its own steps.
        const std::optional<double> used = d->readNumber(resolution);
        // Keeps the requested value when the device reports nothing or a figure that can't be a
        // resolution. Asked for 310, a device that settles on 300 gives pages marked 300.
        if (used && *used >= 1 && *used <= 100000) {
            usedDpi_ = static_cast<int>(std::lround(*used));
        }
        if (usedDpi_ != settings.dpi) {
            qInfo() << "[Sane] resolution asked=" << settings.dpi << "used=" << usedDpi_ << "device=" << d->deviceId;
        }
    }
    if (const int mode = d->optionIndex(SANE_NAME_SCAN_MODE); mode > 0) {
        const QString value = pickMode(d->stringChoices(mode), settings.colorMode);
        // A mode the device lacks leaves its current mode in place, unlike a missing source, which
        // ends the run.
        if (!value.isEmpty()) {
            d->setString(mode, value);
        }
    }
    const ScannerScanSource wanted = scanSourceFromKey(settings.source);
    if (const int source = d->optionIndex(SANE_NAME_SCAN_SOURCE); source > 0) {
        if (wanted != ScannerScanSource::Auto) {
            const QString value = pickSource(d->stringChoices(source), wanted);
            if (value.isEmpty() || !d->setString(source, value)) {
                qWarning() << "[Sane] source refused device=" << d->deviceId << "source=" << settings.source;
                reportError(missingSourceMessage());
                return false;
            }
        }
        // Read back instead of taken from the request, because Auto leaves the source as the
        // device has it and that may be the feeder.
        d->feeder = isFeederSource(d->readString(source));
    } else if (wanted == ScannerScanSource::AdfBack || wanted == ScannerScanSource::AdfDuplex) {
        // Without a source choice there is no back side to ask for.
        reportError(missingSourceMessage());
        return false;
    } else {
        d->feeder = false;
    }
    // 0 means "leave alone": the option isn't touched, so devices without a brightness control
    // still scan.
    if (settings.brightness != 0) {
        const int brightness = d->optionIndex(SANE_NAME_BRIGHTNESS);
        if (brightness <= 0) {
            reportError(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                                    "当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。"));
            return false;
        }
        // SANE brightness runs over the option's own range; -100..100 maps onto it.
        double value = settings.brightness;
        double min = 0;
        double max = 0;
        double quant = 0;
        if (d->range(brightness, &min, &max, &quant)) {
            const double middle = (min + max) / 2.0;
            // 0 falls on the middle and 100 on the top. In a range of 0 to 255 the middle is
            // 127.5, so -100 gives 0, 50 gives 191.25 and 100 gives 255. Without a range the
            // number goes out unscaled.
            value = middle + settings.brightness / 100.0 * (max - middle);
        }
        d->setNumber(brightness, value);
    }
    return true;
}

// Returns the number of pages sent out through pageScanned. Pages finished before a cancel or an
// error still count, so a result above 0 doesn't mean the run ended without error; errorText_
// tells that.
int SaneWrapper::scanAll(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel)
{
    errorText_.clear();
    statusText_.clear();
    if (d->handle == nullptr) {
        return 0;
    }
    const ScannerScanSettings normalized = normalizeScanSettings(settings);
    if (!applySettings(normalized)) {
        return 0;
    }
    int pages = 0;
    bool stop = false;
    // Reset for each run, or an empty feeder from the last one would be reported again.
    feederEmpty_ = false;
    while (!stop) {
        if (cancel && cancel->load()) {
            break;
        }
        // Pages get the resolution the device settled on in applySettings, not the requested one.
        const ScannerPageDescriptor page = scanPage(cancel, usedDpi_, &stop);
        if (!page.file) {
            break;
        }
        ++pages;
        emit pageScanned(page);
        // A glass gives one page; going on would scan the same sheet again. A maxPages of 0 sets
        // no limit for the feeder.
        if (!d->feeder || (normalized.maxPages > 0 && pages >= normalized.maxPages)) {
            break;
        }
    }
    QMutexLocker lock(&saneLock());
    // SANE wants a cancel after the last page even when the scan went well; it returns the device
    // to idle so that options can be set for the next run.
    sane_cancel(d->handle);
    // The empty feeder that ends every feeder run is no news; only before
    // the first page does it need a word.
    if (feederEmpty_ && pages == 0) {
        statusText_ = QStringLiteral("no-documents");
        qInfo() << "[Sane] feeder empty before the first page device=" << d->deviceId;
    }
    qInfo() << "[Sane] scan completed device=" << d->deviceId << "feeder=" << d->feeder << "pages=" << pages;
    return pages;
}

ScannerPageDescriptor SaneWrapper::scanPage(const std::shared_ptr<std::atomic<bool>>& cancel, int dpi, bool* stop)
{
    *stop = true;
    // stop has just been set and is cleared again at the very end, so whichever way this method
    // leaves early, the run in scanAll ends.
    SANE_Status status = sane_start(d->handle);
    if (status == SANE_STATUS_NO_DOCS) {
        // Raised as a flag and not as an error, since only scanAll knows whether pages came before
        // it.
        feederEmpty_ = true;
        return {};
    }
    SANE_Parameters parameters{};
    if (status == SANE_STATUS_GOOD) {
        // Asked after sane_start, because before it the parameters are merely an estimate.
        status = sane_get_parameters(d->handle, &parameters);
    }
    if (status != SANE_STATUS_GOOD) {
        // A cancelled scan ends quietly, as the user asked for it.
        if (status != SANE_STATUS_CANCELLED) {
            reportError(statusMessage(status));
        }
        return {};
    }
    const bool rgb = parameters.format == SANE_FRAME_RGB;
    const bool gray = parameters.format == SANE_FRAME_GRAY;
    const int depth = parameters.depth;
    if (!detail::saneFrameUsable(rgb, gray, parameters.last_frame != SANE_FALSE, depth, parameters.pixels_per_line,
                                 parameters.bytes_per_line)) {
        qWarning() << "[Sane] unsupported frame format=" << parameters.format << "depth=" << depth;
        reportError(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/sanewrapper",
                                                "扫描仪返回了不支持的图像格式。"));
        return {};
    }

    ScannerRasterLayout layout;
    layout.width = parameters.pixels_per_line;
    // SANE reports -1 lines when the length isn't known beforehand. It becomes 0 here, and
    // scanProgress is then not sent.
    layout.height = std::max(parameters.lines, 0);
    layout.dpi = dpi;
    const int channels = rgb ? 3 : 1;
    if (depth == 1) {
        layout.pixelFormat = 1;
        // In SANE's one-bit data a 0 is white and a 1 is black, so the palette lists white first.
        layout.palette = {0xffffffffu, 0xff000000u};
        layout.rowStride = parameters.bytes_per_line;
    } else {
        layout.pixelFormat = rgb ? 4 : 3;
        // At 16 bits the lines are rewritten as one byte per sample without padding, so the stride
        // is the sample count: 2480 RGB pixels give 7440. 8-bit lines are passed on as they come
        // and keep the device's stride.
        layout.rowStride = depth == 8 ? parameters.bytes_per_line : static_cast<qint64>(layout.width) * channels;
    }
    ScannerRasterWriter writer(layout, nullptr);
    QString writeError;
    if (!writer.begin(&writeError)) {
        reportError(writeError);
        return {};
    }

    const qsizetype lineBytes = parameters.bytes_per_line;
    // Reads don't end on line borders, so bytes of an unfinished line wait here for the next read.
    QByteArray pending;
    QByteArray converted(depth == 16 ? layout.rowStride : 0, '\0');
    std::vector<SANE_Byte> buffer(65536);
    int rows = 0;
    while (true) {
        // Looked at before each read, so a cancel takes effect within a page, once the read in
        // progress returns. The unfinished page is not delivered.
        if (cancel && cancel->load()) {
            sane_cancel(d->handle);
            return {};
        }
        SANE_Int length = 0;
        status = sane_read(d->handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
        if (status == SANE_STATUS_EOF) {
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            if (status != SANE_STATUS_CANCELLED) {
                reportError(statusMessage(status));
            }
            return {};
        }
        pending.append(reinterpret_cast<const char*>(buffer.data()), length);
        qsizetype offset = 0;
        // With lines of 7443 bytes, a full read of 65536 yields 8 lines and leaves 5992 bytes
        // over.
        for (; pending.size() - offset >= lineBytes; offset += lineBytes) {
            const char* line = pending.constData() + offset;
            bool appended = false;
            if (depth == 16) {
                // Host-order 16-bit samples; the page keeps the high byte.
                const auto* samples = reinterpret_cast<const quint16*>(line);
                for (qsizetype i = 0; i < converted.size(); ++i) {
                    // A sample of 0xABCD becomes 0xAB.
                    converted[i] = static_cast<char>(samples[i] >> 8);
                }
                appended = writer.append(converted.constData(), converted.size(), &writeError);
            } else {
                appended = writer.append(line, lineBytes, &writeError);
            }
            if (!appended) {
                reportError(writeError);
                return {};
            }
            ++rows;
            if (layout.height > 0) {
                // 1754 of 3508 rows gives 50. The clamp covers a device that sends more lines than
                // it announced.
                emit scanProgress(std::clamp(rows * 100 / layout.height, 0, 100));
            }
        }
        // Cut once after the loop, so the remainder is moved once per read and not once per line.
        pending.remove(0, offset);
    }
    // Reached only through the end-of-file status. A page without a file counts as failed and
    // leaves stop set.
    ScannerPageDescriptor page = writer.finish(&writeError);
    if (!page.file) {
        reportError(writeError);
        return {};
    }
    *stop = false;
    return page;
}

} // namespace doc::integration
