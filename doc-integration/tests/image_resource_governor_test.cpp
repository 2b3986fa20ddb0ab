/*
 * Feeds ImageResourceGovernor made-up memory, CPU and clock figures and checks which requests get
 * a lease, which wait and which are refused. FakeProbe holds the figures, a SystemResourceSampler
 * reads them for the governor, and the governor's JSON snapshot tells the tests what is in use.
 * acquire() may block, so the queue tests run it on other threads, while tryAdmit() answers at
 * once. A lease is a shared_ptr whose last owner gives the bytes back, so the tests steer the
 * queue by resetting leases. The last test reads the real Linux figures instead.
 */
#include "doc-integration/resources/image_pixel_lease.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace doc::integration;
using namespace std::chrono_literals;

namespace {

constexpr quint64 kMiB = 1024ULL * 1024ULL;
constexpr quint64 kGiB = 1024ULL * kMiB;

// Figures the test sets; the governor sees nothing of the real machine.
class FakeProbe final : public SystemResourceProbe {
public:
    // The getters lock because acquire() runs on std::async threads in the queue tests, and may
    // sample while the test thread changes the figures.
    ProcessMemoryCounters processMemory() override
    {
        std::lock_guard lock(mutex);
        return memory;
    }
    ProcessCpuTimes processCpuTimes() override
    {
        std::lock_guard lock(mutex);
        return process;
    }
    SystemMemoryStatus systemMemory() override
    {
        std::lock_guard lock(mutex);
        return system;
    }
    SystemCpuTimes systemCpuTimes() override
    {
        std::lock_guard lock(mutex);
        return cpu;
    }
    // Read without the mutex, hence the atomic: update() moves the clock after it has released the
    // lock.
    qint64 nowNs() override { return now.load(); }
    int idealThreadCount() override { return 4; }

    // Changes the figures and moves the clock past the sampling window, so
    // the next admission reads them.
    void update(const std::function<void(FakeProbe&)>& change)
    {
        {
            // The callback runs with the mutex held, so it has to write the fields directly;
            // calling a getter such as systemMemory() from it would lock the same std::mutex
            // twice.
            std::lock_guard lock(mutex);
            change(*this);
        }
        // Moves the clock by 200 ms once the new figures are in place. Moved earlier, it would let
        // a waiting thread sample the old figures at the new time and keep them for another
        // window.
        now += 200'000'000;
    }

    std::mutex mutex;
    ProcessMemoryCounters memory{true, 100 * kMiB, 100 * kMiB};
    ProcessCpuTimes process{true, 0, 0};
    // Success flag, total, available and load percent: 12 of 16 GiB available matches a load of
    // 25. The starting figures are mild, so a test meets a memory rule only after changing them.
    SystemMemoryStatus system{true, 16 * kGiB, 12 * kGiB, 25};
    // Idle time comes before total time, both as running totals: 500 of 1000 idle.
    SystemCpuTimes cpu{true, 500, 1000};
    std::atomic<qint64> now{1'000'000'000};
};

// One governor with its own probe for each test, so no lease or counter carries over. The probe is
// declared first because members are built in that order and the sampler takes a copy of its
// pointer.
struct GovernorFixture {
    std::shared_ptr<FakeProbe> probe = std::make_shared<FakeProbe>();
    ImageResourceGovernor governor{std::make_shared<SystemResourceSampler>(probe)};

    QJsonObject snapshot() { return QJsonDocument::fromJson(governor.perfSnapshotJson().toUtf8()).object(); }
    // A key missing from the snapshot also reads as 0 here, so a zero alone doesn't prove that the
    // kind is reported; the snapshot test checks the key names.
    qint64 inUse(const char* kind) { return snapshot().value(QLatin1String(kind)).toInteger(); }
    qint64 delayed() { return snapshot().value(QStringLiteral("delayedAdmissions")).toInteger(); }

    // Runs the blocking acquire() on its own thread. The future returned by std::async joins that
    // thread in its destructor, so a fixture declared before its futures outlives the captured
    // this pointer. An empty cancelled function means that the request can't be cancelled.
    std::future<std::shared_ptr<ImageResourceGovernor::Lease>> acquireAsync(ImageResourceKind kind, quint64 bytes,
                                                                            std::function<bool()> cancelled = {})
    {
        return std::async(std::launch::async, [this, kind, bytes, cancelled] {
            return governor.acquire(kind, bytes, cancelled);
        });
    }

    // Waits until some caller was refused at least `count` times in total,
    // which tells that a waiter has taken its ticket.
    void waitForDelays(qint64 count)
    {
        // Polls with a deadline, so a waiter that fails to queue ends in a failed check and not in
        // a hang.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (delayed() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_GE(delayed(), count);
    }
};

// True when the request is still blocked after d. This costs the whole duration whenever the
// answer is true, and it shows only that nothing was granted within that time.
template <typename T>
bool stillWaiting(std::future<T>& f, std::chrono::milliseconds d = 150ms)
{
    return f.wait_for(d) == std::future_status::timeout;
}

// Returns as soon as the result is there; the 5 s are an upper limit for slow machines.
template <typename T>
bool finishesSoon(std::future<T>& f)
{
    return f.wait_for(5s) == std::future_status::ready;
}

} // namespace

TEST(ImageResourceGovernorQueue, DecodesFillTheBudgetAndLaterOnesWaitFirstComeFirstServed)
{
    GovernorFixture f;
    auto first = f.governor.acquire(ImageResourceKind::decodeReservation, 128 * kMiB);
    auto second = f.governor.acquire(ImageResourceKind::decodeReservation, 128 * kMiB);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f.inUse("decodeReservation"), static_cast<qint64>(256 * kMiB));

    // The two leases fill the 256 MiB decode budget, so this request has to queue. Waiting for its
    // first refusal before starting the next thread fixes the ticket order, which thread start-up
    // alone wouldn't.
    auto big = f.acquireAsync(ImageResourceKind::decodeReservation, 128 * kMiB);
    f.waitForDelays(1);
    auto small = f.acquireAsync(ImageResourceKind::decodeReservation, 1);
    EXPECT_TRUE(stillWaiting(big));
    EXPECT_TRUE(stillWaiting(small));

    // Freeing 128 MiB lets the earlier, larger request in; had the 1-byte
    // request overtaken it, the larger one would no longer fit.
    first.reset();
    ASSERT_TRUE(finishesSoon(big));
    auto bigLease = big.get();
    ASSERT_TRUE(bigLease);
    EXPECT_TRUE(stillWaiting(small));

    second.reset();
    ASSERT_TRUE(finishesSoon(small));
    EXPECT_NE(small.get(), nullptr);
    // The 1-byte lease was a temporary inside the check above and is already gone, so just the 128
    // MiB of bigLease remain.
    EXPECT_EQ(f.inUse("decodeReservation"), static_cast<qint64>(128 * kMiB));
}

TEST(ImageResourceGovernorQueue, AFittingRequestStillWaitsBehindAnEarlierOne)
{
    GovernorFixture f;
    auto held = f.governor.acquire(ImageResourceKind::decodeReservation, 200 * kMiB);
    ASSERT_TRUE(held);
    // 200 + 100 MiB exceeds the 256 MiB budget, so this one waits and holds the head of the queue.
    auto early = f.acquireAsync(ImageResourceKind::decodeReservation, 100 * kMiB);
    f.waitForDelays(1);
    // 200 + 50 fits the budget, but the ticket of the earlier request is first.
    auto late = f.acquireAsync(ImageResourceKind::decodeReservation, 50 * kMiB);
    EXPECT_TRUE(stillWaiting(late, 200ms));
    EXPECT_TRUE(stillWaiting(early, 1ms));

    held.reset();
    ASSERT_TRUE(finishesSoon(early));
    ASSERT_TRUE(finishesSoon(late));
    auto earlyLease = early.get();
    auto lateLease = late.get();
    EXPECT_TRUE(earlyLease && lateLease);
    // Both futures have handed over their leases, which are still alive: 100 + 50 MiB.
    EXPECT_EQ(f.inUse("decodeReservation"), static_cast<qint64>(150 * kMiB));
}

TEST(ImageResourceGovernorQueue, FirstDecodeIgnoresPressureAndTheNextWaitsForIt)
{
    GovernorFixture f;
    // A load of 97 percent lies in the critical range and isn't lowered later in this test.
    f.probe->update([](FakeProbe& p) { p.system.memoryLoadPercent = 97; });
    // Four times the decode budget, yet admitted since no other decode is held; otherwise a
    // request larger than the budget could wait for ever.
    auto huge = f.governor.acquire(ImageResourceKind::decodeReservation, kGiB);
    ASSERT_TRUE(huge);
    auto next = f.acquireAsync(ImageResourceKind::decodeReservation, 1);
    EXPECT_TRUE(stillWaiting(next));
    huge.reset();
    // With the large lease gone this request is itself the first decode, so it gets in although
    // the load still stands at 97.
    ASSERT_TRUE(finishesSoon(next));
    EXPECT_TRUE(next.get());
}

TEST(ImageResourceGovernorQueue, CancellationLeavesNoTicketBehind)
{
    GovernorFixture f;
    auto held = f.governor.acquire(ImageResourceKind::decodeReservation, 256 * kMiB);
    ASSERT_TRUE(held);

    int calls = 0;
    // The budget is full, so the call would have to wait; the predicate is already true when first
    // asked, and acquire() gives up with null after that single call.
    EXPECT_EQ(f.governor.acquire(ImageResourceKind::decodeReservation, 1, [&] { return ++calls > 0; }), nullptr);
    EXPECT_EQ(calls, 1);

    // Declared before the future, because the waiting thread reads the flag by reference until it
    // ends.
    std::atomic<bool> cancel{false};
    auto cancelled = f.acquireAsync(ImageResourceKind::decodeReservation, 1, [&] { return cancel.load(); });
    EXPECT_TRUE(stillWaiting(cancelled, 80ms));
    cancel = true;
    ASSERT_TRUE(finishesSoon(cancelled));
    EXPECT_EQ(cancelled.get(), nullptr);

    // A ticket left at the head would block this request for ever.
    held.reset();
    auto after = f.acquireAsync(ImageResourceKind::decodeReservation, 1);
    ASSERT_TRUE(finishesSoon(after));
    EXPECT_TRUE(after.get());
}

TEST(ImageResourceGovernorAdmission, BudgetProcessAndSystemRules)
{
    // A row sets the figures, takes the held lease and then tries the second request. In most rows
    // the held lease is there to end the exemption of the first request, so that the second one
    // meets the rules.
    struct Case {
        const char* name;
        std::function<void(FakeProbe&)> figures;
        ImageResourceKind heldKind;
        quint64 heldBytes;
        ImageResourceKind kind;
        quint64 bytes;
        bool admitted;
    };
    using K = ImageResourceKind;
    // Output of 1024 MiB plus 900 for processing makes 1924 and is refused; plus 800 it makes 1824
    // and fits. A resident size of 1800 MiB leaves no room for 100 more. With 600 MiB available of
    // 8 GiB, a decode of 80 leaves 520 and passes, while 100 leaves 500 and fails. On the 64 GiB
    // machine a decode that leaves exactly 1 GiB passes. In the last row the sum would wrap past
    // 64 bits, so even a kind that is merely reported is refused.
    const Case cases[] = {
        {"processing while only asset pixels exist", {}, K::assetPixels, 4 * kGiB, K::processingEstimate,
         10 * kGiB, true},
        {"processing over output of 1 GiB", {}, K::outputEstimate, kGiB, K::processingEstimate, 900 * kMiB, false},
        {"processing that still fits", {}, K::outputEstimate, kGiB, K::processingEstimate, 800 * kMiB, true},
        {"process memory at the budget", [](FakeProbe& p) { p.memory.privateBytes = 1843 * kMiB; },
         K::processingEstimate, 1, K::outputEstimate, 1, false},
        {"process memory leaves too little", [](FakeProbe& p) { p.memory.residentBytes = 1800 * kMiB; },
         K::processingEstimate, 1, K::outputEstimate, 100 * kMiB, false},
        {"failed process counters count as zero",
         [](FakeProbe& p) { p.memory = ProcessMemoryCounters{false, 5 * kGiB, 5 * kGiB}; }, K::processingEstimate,
         1, K::outputEstimate, 100 * kMiB, true},
        {"decode inside the headroom",
         [](FakeProbe& p) { p.system = SystemMemoryStatus{true, 8 * kGiB, 600 * kMiB, 80}; },
         K::decodeReservation, 1, K::decodeReservation, 80 * kMiB, true},
        {"decode into the headroom",
         [](FakeProbe& p) { p.system = SystemMemoryStatus{true, 8 * kGiB, 600 * kMiB, 80}; },
         K::decodeReservation, 1, K::decodeReservation, 100 * kMiB, false},
        {"available below the headroom",
         [](FakeProbe& p) { p.system = SystemMemoryStatus{true, 8 * kGiB, 500 * kMiB, 80}; },
         K::decodeReservation, 1, K::decodeReservation, 1, false},
        {"critical pressure", [](FakeProbe& p) { p.system.memoryLoadPercent = 95; }, K::processingEstimate, 1,
         K::processingEstimate, 1, false},
        {"elevated pressure only", [](FakeProbe& p) { p.system.memoryLoadPercent = 94; }, K::processingEstimate, 1,
         K::processingEstimate, 1, true},
        {"unknown system memory switches the rule off",
         [](FakeProbe& p) { p.system = SystemMemoryStatus{false, 0, 0, 99}; }, K::decodeReservation, 1,
         K::decodeReservation, 100 * kMiB, true},
        {"headroom capped at 1 GiB on a big machine",
         [](FakeProbe& p) { p.system = SystemMemoryStatus{true, 64 * kGiB, kGiB + 10 * kMiB, 50}; },
         K::decodeReservation, 1, K::decodeReservation, 10 * kMiB, true},
        {"decode exactly filling the budget", {}, K::decodeReservation, 255 * kMiB, K::decodeReservation, kMiB,
         true},
        {"decode one byte over the budget", {}, K::decodeReservation, 255 * kMiB, K::decodeReservation,
         kMiB + 1, false},
        {"reported kind overflowing its counter", {}, K::inputPixels, ~quint64(0) - 5, K::inputPixels, 10, false},
    };
    for (const Case& c : cases) {
        GovernorFixture f;
        // Rows with {} carry an empty std::function, which would throw when called; they run on
        // the starting figures.
        if (c.figures) {
            f.probe->update(c.figures);
        }
        // Has to succeed even under the row's bad figures, since nothing else is held yet.
        auto held = f.governor.tryAdmit(c.heldKind, c.heldBytes);
        ASSERT_TRUE(held) << c.name;
        const qint64 delayedBefore = f.delayed();
        auto lease = f.governor.tryAdmit(c.kind, c.bytes);
        EXPECT_EQ(lease != nullptr, c.admitted) << c.name;
        // A refused tryAdmit() raises the delay counter by exactly one and an admitted one leaves
        // it alone.
        EXPECT_EQ(f.delayed() - delayedBefore, c.admitted ? 0 : 1) << c.name;
    }
}

TEST(ImageResourceGovernorAdmission, ProcessFiguresAreReadAtMostEveryHundredMilliseconds)
{
    GovernorFixture f;
    // Makes the later requests subject to the memory rules and causes the first sample, which
    // starts the window.
    auto held = f.governor.tryAdmit(ImageResourceKind::processingEstimate, 1);
    ASSERT_TRUE(held);
    {
        // Writes the field directly and not through update(), which would also move the clock past
        // the window.
        std::lock_guard lock(f.probe->mutex);
        f.probe->memory.residentBytes = 1843 * kMiB;
    }
    // Inside the window the earlier figures still stand.
    f.probe->now += 50'000'000;
    EXPECT_TRUE(f.governor.tryAdmit(ImageResourceKind::processingEstimate, 1));
    // 50 + 60 ms make 110 ms since the first sample, so the 1843 MiB are read now and even one
    // byte is refused.
    f.probe->now += 60'000'000;
    EXPECT_FALSE(f.governor.tryAdmit(ImageResourceKind::processingEstimate, 1));
}

TEST(ImageResourceGovernorLeases, ReportedKindsAndImageLeases)
{
    GovernorFixture f;
    EXPECT_EQ(f.governor.acquire(ImageResourceKind::none, 100), nullptr);
    EXPECT_EQ(f.governor.tryAdmit(ImageResourceKind::none, 100), nullptr);
    EXPECT_EQ(f.governor.leaseImage(QImage(), ImageResourceKind::assetPixels), nullptr);

    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::red);
    EXPECT_EQ(f.governor.leaseImage(image, ImageResourceKind::none), nullptr);
    // The size is taken from the pixels: 100 x 50 at 4 bytes each is 20000 bytes.
    auto lease = f.governor.leaseImage(image, ImageResourceKind::assetPixels);
    const QImage shallow = image;
    // The shallow copy shares the pixels of image, so the existing lease comes back. It stays
    // booked under the first kind, and the same memory isn't counted twice.
    auto again = f.governor.leaseImage(shallow, ImageResourceKind::thumbnailPixels);
    EXPECT_EQ(lease, again);
    EXPECT_EQ(f.inUse("assetPixels"), 20000);
    EXPECT_EQ(f.inUse("thumbnailPixels"), 0);

    // An input frame is only reported: it is never made to wait.
    auto frame = f.governor.acquire(ImageResourceKind::inputPixels, 8 * kGiB);
    ASSERT_TRUE(frame);
    EXPECT_EQ(f.inUse("inputPixels"), static_cast<qint64>(8 * kGiB));

    // Holds its own reference to the lease, so the bytes stay booked after both local pointers are
    // reset and are freed when pixels is overwritten.
    ImagePixelLease pixels{image, lease};
    lease.reset();
    again.reset();
    EXPECT_EQ(f.inUse("assetPixels"), 20000);
    pixels = {};
    EXPECT_EQ(f.inUse("assetPixels"), 0);

    // Leases outlive the governor they came from.
    auto survivor = std::make_unique<GovernorFixture>();
    auto kept = survivor->governor.tryAdmit(ImageResourceKind::decodeReservation, 10);
    // Destroys governor and probe while the lease is still held. The reset that follows must not
    // touch the dead governor; the test has no check for this beyond running through.
    survivor.reset();
    kept.reset();
}

TEST(ImageResourceGovernorEstimates, ProductsAndOverflow)
{
    struct Case {
        QSize size;
        int bytesPerPixel;
        quint64 image;
        quint64 processing;
    };
    // The largest quint64, which the estimates return in place of a product that doesn't fit.
    const quint64 all = ~quint64(0);
    // The image estimate is width x height x bytes per pixel, and processing takes 40 bytes per
    // pixel whatever the format: 2 x 3 gives 24 and 240. An empty or negative side gives 0. For
    // the largest QSize, 4 bytes per pixel still fit into 64 bits, while 5 bytes or the factor of
    // 40 don't.
    const Case cases[] = {
        {QSize(0, 100), 4, 0, 0},
        {QSize(100, -1), 4, 0, 0},
        {QSize(2, 3), 4, 24, 240},
        {QSize(2, 3), 0, 0, 240},
        {QSize(6000, 4000), 8, 192'000'000, 960'000'000},
        {QSize(2147483647, 2147483647), 4, 18'446'744'056'529'682'436ULL, all},
        {QSize(2147483647, 2147483647), 5, all, all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageResourceGovernor::estimateImageBytes(c.size, c.bytesPerPixel), c.image) << c.size.width();
        EXPECT_EQ(ImageResourceGovernor::estimateProcessingBytes(c.size), c.processing) << c.size.width();
    }
}

TEST(ImageResourceGovernorSnapshot, ReportsKindsAndCpuOnceTwoSamplesExist)
{
    GovernorFixture f;
    auto decode = f.governor.tryAdmit(ImageResourceKind::decodeReservation, 1234);
    QJsonObject first = f.snapshot();
    EXPECT_EQ(first.value(QStringLiteral("decodeReservation")).toInteger(), 1234);
    // A missing key would be undefined and not null, so this also checks that the key is present.
    EXPECT_TRUE(first.value(QStringLiteral("systemSwapUsedBytes")).isNull());
    EXPECT_TRUE(first.value(QStringLiteral("systemCompressedBytes")).isNull());
    // Busy percentages come from the difference between two samples; after a single one, -1 stands
    // for unknown.
    EXPECT_EQ(first.value(QStringLiteral("systemCpuBusyPercent")).toDouble(), -1.0);
    EXPECT_EQ(first.value(QStringLiteral("otherCpuBusyPercentEstimate")).toDouble(), -1.0);
    EXPECT_EQ(first.value(QStringLiteral("systemMemoryPressure")).toInt(), 1);
    EXPECT_TRUE(first.value(QStringLiteral("systemMemoryKnown")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("residentBytes")).toInteger(), static_cast<qint64>(100 * kMiB));
    for (const char* key : {"inputPixels", "processingEstimate", "nativeAlgorithmPixels", "idleScratch",
                            "assetPixels", "thumbnailPixels", "outputEstimate", "privateOrFootprintBytes",
                            "processUserMicros", "processKernelMicros", "systemPhysicalBytes",
                            "systemAvailableEstimateBytes"}) {
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
    }

    // 200 ms later: a quarter of the machine idle, and this process used one
    // of four threads for the whole time.
    f.probe->update([](FakeProbe& p) {
        // Idle grows by 250 of 1000, so the machine is 75 percent busy. The process used 150 + 50
        // = 200 ms of the 4 x 200 ms available, which is 25 percent and leaves 50 for the others.
        p.cpu = SystemCpuTimes{true, 750, 2000};
        p.process = ProcessCpuTimes{true, 150'000, 50'000};
        p.system.memoryLoadPercent = 90;
    });
    const QJsonObject second = f.snapshot();
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("systemCpuBusyPercent")).toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("otherCpuBusyPercentEstimate")).toDouble(), 50.0);
    EXPECT_EQ(second.value(QStringLiteral("systemMemoryPressure")).toInt(), 2);
}

TEST(LinuxSystemResourceProbeTest, ReadsThisMachine)
{
    LinuxSystemResourceProbe probe;
    const ProcessMemoryCounters memory = probe.processMemory();
    ASSERT_TRUE(memory.ok);
    EXPECT_GT(memory.residentBytes, 0U);
    EXPECT_GT(memory.privateBytes, 0U);

    const SystemMemoryStatus system = probe.systemMemory();
    ASSERT_TRUE(system.ok);
    EXPECT_GT(system.totalPhysicalBytes, 0U);
    EXPECT_LE(system.availablePhysicalBytes, system.totalPhysicalBytes);
    EXPECT_GE(system.memoryLoadPercent, 0);
    EXPECT_LE(system.memoryLoadPercent, 100);

    const SystemCpuTimes before = probe.systemCpuTimes();
    const ProcessCpuTimes processBefore = probe.processCpuTimes();
    // Spins for 30 ms so that the process CPU time has to grow; volatile keeps the additions from
    // being optimised away.
    volatile double sink = 0;
    const qint64 start = probe.nowNs();
    while (probe.nowNs() - start < 30'000'000) {
        sink = sink + 1.0;
    }
    const SystemCpuTimes after = probe.systemCpuTimes();
    const ProcessCpuTimes processAfter = probe.processCpuTimes();
    ASSERT_TRUE(before.ok && after.ok && processBefore.ok && processAfter.ok);
    EXPECT_GE(after.totalTime, before.totalTime);
    EXPECT_LE(after.idleTime, after.totalTime);
    EXPECT_GT(processAfter.userMicros + processAfter.kernelMicros,
              processBefore.userMicros + processBefore.kernelMicros);

    // The shared instance works on the real machine, so just the presence of memory figures is
    // checked, not their values.
    const QJsonObject real =
        QJsonDocument::fromJson(ImageResourceGovernor::instance()->perfSnapshotJson().toUtf8()).object();
    EXPECT_TRUE(real.value(QStringLiteral("systemMemoryKnown")).toBool());
    EXPECT_EQ(ImageResourceGovernor::instance(), ImageResourceGovernor::instance());
}
