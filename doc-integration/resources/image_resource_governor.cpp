/*
 * Counts image bytes by kind and decides whether a new reservation fits. acquire() lines up decode
 * and processing requests in two ticket queues, and the request at the front retries tryAdmit()
 * until it is admitted or cancelled. tryAdmit() refreshes the memory figures, checks the limits
 * under the mutex and charges a Lease; leaseImage() charges without those checks. Destroying a
 * Lease subtracts its bytes and wakes the waiters. The counters and queues live in State, which
 * each Lease also references, so a lease may outlive the governor.
 */
#include "doc-integration/resources/image_resource_governor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace doc::integration {

namespace {

constexpr qint64 kProcessSampleIntervalNs = 100'000'000;
// Upper bound on one wait. Releases wake the waiters, but a change in free system memory or a
// cancellation does not, so both are looked at again after this time.
constexpr auto kQueueWaitStep = std::chrono::milliseconds(25);
constexpr std::size_t kPixelLeaseSweepThreshold = 128;
constexpr quint64 kMiB = 1024ULL * 1024ULL;

// Indexed by the integer value of the kind, so the order must follow the enum; the names become
// keys in the snapshot.
constexpr const char* kKindNames[kImageResourceKindCount] = {
    "inputPixels", "decodeReservation", "processingEstimate", "nativeAlgorithmPixels",
    "idleScratch", "assetPixels",       "thumbnailPixels",    "outputEstimate",
};

// Charging and releasing both use this test to move activeProcessingLeases; if they disagreed, the
// count would drift.
bool isProcessingKind(int kind)
{
    return kind == static_cast<int>(ImageResourceKind::processingEstimate)
        || kind == static_cast<int>(ImageResourceKind::outputEstimate);
}

bool isQueuedKind(int kind)
{
    return kind == static_cast<int>(ImageResourceKind::decodeReservation) || isProcessingKind(kind);
}

// Free memory every admission must leave untouched.
quint64 systemHeadroom(quint64 totalPhysical)
{
    // One sixteenth of physical memory, kept between 256 MiB and 1 GiB: 2 GiB gives 256 MiB, 8 GiB
    // gives 512 MiB and 32 GiB gives 1 GiB.
    return std::min(std::max(totalPhysical >> 4, 256 * kMiB), 1024 * kMiB);
}

} // namespace

struct ImageResourceGovernor::State {
    explicit State(std::shared_ptr<SystemResourceSampler> s)
        : sampler(std::move(s))
    {
    }

    std::shared_ptr<SystemResourceSampler> sampler;
    std::mutex mutex;
    std::condition_variable changed;
    // Bumped on every release and queue removal, so a waiter that saw a
    // refusal never sleeps through the change that would admit it.
    quint64 changeSerial = 0;
    std::array<quint64, kImageResourceKindCount> bytesInUse{};
    quint64 residentBytes = 0;
    quint64 privateBytes = 0;
    // Zero means that no sample has been taken yet.
    qint64 lastProcessSampleNs = 0;
    SystemResourceSample lastSystemSample;
    quint64 delayedAdmissions = 0;
    int activeProcessingLeases = 0;
    quint64 nextTicket = 0;
    std::deque<quint64> decodeQueue;
    // Shared by processing and output estimates, so either kind can wait behind the other.
    std::deque<quint64> processingQueue;
    // Keyed by pixel address. The references are weak, so the map itself does not keep bytes
    // charged.
    std::map<const void*, std::weak_ptr<Lease>> pixelLeases;

    // Charges a new lease; the mutex is held.
    std::shared_ptr<Lease> charge(const std::shared_ptr<State>& self, int kind, quint64 bytes)
    {
        std::shared_ptr<Lease> lease(new Lease(self, kind, bytes));
        bytesInUse[kind] += bytes;
        if (isProcessingKind(kind)) {
            ++activeProcessingLeases;
        }
        // Set last: if something throws before this, the destructor returns early instead of
        // locking the mutex that the caller already holds.
        lease->active_ = true;
        return lease;
    }

    // Call with the mutex held, since waiters read the serial under it.
    void notifyChanged()
    {
        ++changeSerial;
        changed.notify_all();
    }
};

ImageResourceGovernor::Lease::Lease(std::shared_ptr<State> state, int kind, quint64 bytes)
    : state_(std::move(state))
    , kind_(kind)
    , bytes_(bytes)
{
}

ImageResourceGovernor::Lease::~Lease()
{
    if (!active_) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        quint64& inUse = state_->bytesInUse[kind_];
        // Stops at zero, because an unsigned count that went below it would wrap to a huge value
        // and block admissions.
        inUse = inUse > bytes_ ? inUse - bytes_ : 0;
        if (isProcessingKind(kind_) && state_->activeProcessingLeases > 0) {
            --state_->activeProcessingLeases;
        }
        state_->notifyChanged();
    }
}

ImageResourceGovernor::ImageResourceGovernor(std::shared_ptr<SystemResourceSampler> sampler)
    : state_(std::make_shared<State>(std::move(sampler)))
{
}

ImageResourceGovernor::~ImageResourceGovernor() = default;

std::shared_ptr<ImageResourceGovernor> ImageResourceGovernor::instance()
{
    static const auto governor = std::make_shared<ImageResourceGovernor>(SystemResourceSampler::processWide());
    return governor;
}

// Reads memory at most once per interval. After a sample at 1,000,000,000 ns, a call at
// 1,100,000,000 reuses it and one a nanosecond later reads again. The probes run outside the
// mutex, so releases need not wait for them.
void ImageResourceGovernor::sampleProcessIfDue()
{
    SystemResourceProbe& probe = state_->sampler->probe();
    const qint64 now = probe.nowNs();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->lastProcessSampleNs != 0 && now - state_->lastProcessSampleNs <= kProcessSampleIntervalNs) {
            return;
        }
        // Claims the interval before reading, so that threads arriving together do not all start a
        // probe.
        state_->lastProcessSampleNs = now;
    }
    // Callers inside the window keep using the stored figures, also while
    // this one is still reading them.
    const ProcessMemoryCounters counters = probe.processMemory();
    const SystemResourceSample system = state_->sampler->sample();
    std::lock_guard lock(state_->mutex);
    // A failed read counts as zero, which leaves the processing check to rest on the leased bytes
    // alone.
    state_->residentBytes = counters.ok ? counters.residentBytes : 0;
    state_->privateBytes = counters.ok ? counters.privateBytes : 0;
    state_->lastSystemSample = system;
}

std::shared_ptr<ImageResourceGovernor::Lease> ImageResourceGovernor::tryAdmit(ImageResourceKind kindValue,
                                                                              quint64 bytes)
{
    const int kind = static_cast<int>(kindValue);
    if (kind < 0 || kind >= kImageResourceKindCount) {
        return {};
    }
    sampleProcessIfDue();

    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    const auto refuse = [&s]() -> std::shared_ptr<Lease> {
        ++s.delayedAdmissions;
        return {};
    };

    bool systemRuleApplies = false;
    if (kind == static_cast<int>(ImageResourceKind::decodeReservation) && s.bytesInUse[kind] != 0) {
        // The first decode is always admitted, so a single large file can
        // still be opened; later ones share the budget.
        if (kDecodeBudget < bytes || s.bytesInUse[kind] > kDecodeBudget - bytes) {
            return refuse();
        }
        systemRuleApplies = true;
    }
    // The first processing or output lease skips this block, so a job larger than the budget can
    // still run alone.
    if (isProcessingKind(kind) && s.activeProcessingLeases != 0) {
        const quint64 g = kProcessingBudget;
        const quint64 processing = s.bytesInUse[static_cast<int>(ImageResourceKind::processingEstimate)];
        const quint64 output = s.bytesInUse[static_cast<int>(ImageResourceKind::outputEstimate)];
        const quint64 m = std::max(s.residentBytes, s.privateBytes);
        // Two limits apply: the request must fit beside the process's own memory and beside the
        // bytes already leased. With memory at 1,500,000,000 only 432,525,568 remain, so a request
        // of 480,000,000 is refused even if few bytes are leased. The earlier comparisons make the
        // later subtractions valid.
        if (processing >= g || output >= g - processing || m >= g || bytes > g - m
            || bytes > g - processing - output) {
            return refuse();
        }
        systemRuleApplies = true;
    }
    // Skipped when the system figures are unknown and for a first decode or processing lease. As
    // above, available is compared with headroom before one is subtracted from the other.
    if (systemRuleApplies && s.lastSystemSample.known) {
        const quint64 headroom = systemHeadroom(s.lastSystemSample.totalPhysicalBytes);
        const quint64 available = s.lastSystemSample.availablePhysicalBytes;
        if (s.lastSystemSample.pressure == 4 || available < headroom || bytes > available - headroom) {
            return refuse();
        }
    }
    // Applies to all kinds, since a wrapped sum would make a full account look almost empty.
    if (s.bytesInUse[kind] + bytes < s.bytesInUse[kind]) {
        return refuse();
    }
    return s.charge(state_, kind, bytes);
}

std::shared_ptr<ImageResourceGovernor::Lease> ImageResourceGovernor::acquire(ImageResourceKind kindValue,
                                                                             quint64 bytes,
                                                                             std::function<bool()> cancelled)
{
    const int kind = static_cast<int>(kindValue);
    if (kind < 0 || kind >= kImageResourceKindCount) {
        return {};
    }

    State& s = *state_;
    std::deque<quint64>* queue = nullptr;
    quint64 ticket = 0;
    if (isQueuedKind(kind)) {
        // Tickets are numbered and queued under one lock, so each queue stays in ticket order.
        queue = kind == static_cast<int>(ImageResourceKind::decodeReservation) ? &s.decodeQueue : &s.processingQueue;
        std::lock_guard lock(s.mutex);
        ticket = ++s.nextTicket;
        queue->push_back(ticket);
    }
    // Leaves the queue on every way out, exceptions included, and lets the
    // next ticket move up at once.
    struct TicketGuard {
        State& state;
        std::deque<quint64>* queue;
        quint64 ticket;
        ~TicketGuard()
        {
            if (queue == nullptr) {
                return;
            }
            std::lock_guard lock(state.mutex);
            const auto it = std::find(queue->begin(), queue->end(), ticket);
            if (it != queue->end()) {
                queue->erase(it);
            }
            state.notifyChanged();
        }
    } guard{s, queue, ticket};

    for (;;) {
        if (cancelled && cancelled()) {
            return {};
        }
        // Noted before the attempt: a release between the refusal and the wait changes the serial,
        // and the wait below then returns at once.
        quint64 seenSerial = 0;
        {
            std::unique_lock lock(s.mutex);
            seenSerial = s.changeSerial;
            // Only the front ticket goes on to tryAdmit(), so a small request cannot overtake a
            // large one in its queue. A direct tryAdmit() call takes no ticket and is not held
            // back by this.
            if (queue != nullptr && queue->front() != ticket) {
                s.changed.wait_for(lock, kQueueWaitStep, [&] { return s.changeSerial != seenSerial; });
                continue;
            }
        }
        // The mutex is free again at this point; tryAdmit() locks it itself and it is not
        // recursive.
        if (auto lease = tryAdmit(kindValue, bytes)) {
            return lease;
        }
        std::unique_lock lock(s.mutex);
        s.changed.wait_for(lock, kQueueWaitStep, [&] { return s.changeSerial != seenSerial; });
    }
}

std::shared_ptr<ImageResourceGovernor::Lease> ImageResourceGovernor::leaseImage(const QImage& image,
                                                                                ImageResourceKind kindValue)
{
    const int kind = static_cast<int>(kindValue);
    if (image.isNull() || kind < 0 || kind >= kImageResourceKindCount) {
        return {};
    }
    // constBits() does not detach, so shallow copies give the same address and find the same
    // entry.
    const void* address = image.constBits();
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    auto& entry = s.pixelLeases[address];
    // The existing lease is returned as it is, with its first kind, even if this call names
    // another one.
    if (auto existing = entry.lock()) {
        return existing;
    }
    auto lease = s.charge(state_, kind, static_cast<quint64>(image.sizeInBytes()));
    entry = lease;
    // Expired entries are cleared only once the map has grown past the threshold. The new entry
    // survives because `lease` still holds it.
    if (s.pixelLeases.size() > kPixelLeaseSweepThreshold) {
        std::erase_if(s.pixelLeases, [](const auto& item) { return item.second.expired(); });
    }
    return lease;
}

// A 4000 x 3000 image at 4 bytes per pixel gives 48,000,000. Empty sizes give 0, and an overflow
// gives the largest value instead of a small wrapped one.
quint64 ImageResourceGovernor::estimateImageBytes(const QSize& size, int bytesPerPixel)
{
    if (size.width() <= 0 || size.height() <= 0 || bytesPerPixel <= 0) {
        return 0;
    }
    quint64 result = 0;
    if (__builtin_mul_overflow(static_cast<quint64>(size.width()), static_cast<quint64>(size.height()), &result)
        || __builtin_mul_overflow(result, static_cast<quint64>(bytesPerPixel), &result)) {
        return ~quint64(0);
    }
    return result;
}

quint64 ImageResourceGovernor::estimateProcessingBytes(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0) {
        return 0;
    }
    // Two positive ints multiply to less than 2^62, so this product cannot wrap; only the factor
    // of 40 needs the check below.
    const quint64 pixels = static_cast<quint64>(size.width()) * static_cast<quint64>(size.height());
    // The largest count whose product with 40 still fits in 64 bits. An ordinary 4000 x 3000 image
    // gives 480,000,000.
    if (pixels > 461'168'601'842'738'790ULL) {
        return ~quint64(0);
    }
    return pixels * 40;
}

QString ImageResourceGovernor::perfSnapshotJson()
{
    std::array<quint64, kImageResourceKindCount> inUse{};
    quint64 delayed = 0;
    {
        std::lock_guard lock(state_->mutex);
        // Only the counters are copied under the mutex; the slower probes and the JSON work run
        // after it is released. Memory is read afresh here, so it can differ from the figures the
        // last admission used.
        inUse = state_->bytesInUse;
        delayed = state_->delayedAdmissions;
    }
    SystemResourceProbe& probe = state_->sampler->probe();
    const ProcessMemoryCounters memory = probe.processMemory();
    const ProcessCpuTimes times = probe.processCpuTimes();
    const SystemResourceSample system = state_->sampler->sample();

    const auto number = [](quint64 value) { return QJsonValue(static_cast<qint64>(value)); };
    QJsonObject json;
    for (int kind = 0; kind < kImageResourceKindCount; ++kind) {
        json.insert(QLatin1String(kKindNames[kind]), number(inUse[kind]));
    }
    json.insert(QStringLiteral("residentBytes"), number(memory.ok ? memory.residentBytes : 0));
    json.insert(QStringLiteral("privateOrFootprintBytes"), number(memory.ok ? memory.privateBytes : 0));
    json.insert(QStringLiteral("processUserMicros"), number(times.ok ? times.userMicros : 0));
    json.insert(QStringLiteral("processKernelMicros"), number(times.ok ? times.kernelMicros : 0));
    json.insert(QStringLiteral("delayedAdmissions"), number(delayed));
    json.insert(QStringLiteral("systemMemoryKnown"), system.known);
    json.insert(QStringLiteral("systemPhysicalBytes"), number(system.totalPhysicalBytes));
    json.insert(QStringLiteral("systemAvailableEstimateBytes"), number(system.availablePhysicalBytes));
    // Unknown swap and compressed figures are written as null, which keeps them apart from a
    // measured zero.
    json.insert(QStringLiteral("systemSwapUsedBytes"),
                system.swapKnown ? number(system.swapUsedBytes) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("systemCompressedBytes"),
                system.compressedKnown ? number(system.compressedBytes) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("systemMemoryPressure"), system.pressure);
    json.insert(QStringLiteral("systemCpuBusyPercent"), system.cpuBusyPercent);
    json.insert(QStringLiteral("otherCpuBusyPercentEstimate"), system.otherCpuBusyPercentEstimate);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace doc::integration
