// OpenCV errors inside the page kernels come back as the kernels' failure
// results: an allocator that fails one chosen large allocation is put in
// front of OpenCV's own, and every kernel is run with each of its first
// large allocations failing in turn.

#include "doc-imaging/src/opencv/auto_color_optimizer.h"
#include "doc-imaging/src/opencv/doc_head_recolor.h"
#include "doc-imaging/src/opencv/punch_hole_fill.h"
#include "doc-imaging/src/opencv/scan_border_removal.h"
#include "doc-imaging/tests/official_document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

class FailingAllocator : public cv::MatAllocator {
public:
    explicit FailingAllocator(const cv::MatAllocator* real)
        : m_real(real)
    {
    }

    // Fails the n-th allocation of at least 64 KiB from now on (1-based);
    // 0 fails none.
    void failAt(int n)
    {
        m_failAt = n;
        m_count = 0;
        m_failed = false;
    }

    bool failed() const { return m_failed; }

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        size_t bytes = CV_ELEM_SIZE(type);
        for (int i = 0; i < dims; ++i) {
            bytes *= size_t(sizes[i]);
        }
        if (!data && bytes >= 64 * 1024 && m_failAt > 0 && ++m_count == m_failAt) {
            m_failed = true;
            CV_Error(cv::Error::StsNoMem, "injected allocation failure");
        }
        return m_real->allocate(dims, sizes, type, data, step, flags, usage);
    }

    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return m_real->allocate(data, flags, usage);
    }

    void deallocate(cv::UMatData* data) const override { m_real->deallocate(data); }

private:
    const cv::MatAllocator* m_real;
    int m_failAt = 0;
    mutable std::atomic<int> m_count{0};
    mutable std::atomic<bool> m_failed{false};
};

class KernelFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        OfficialDocumentOptions options;
        options.size = cv::Size(620, 877);
        options.punchHoles = 3;
        options.leftMargin = 12;
        m_page = makeOfficialDocument(options).image;
        cv::Mat::setDefaultAllocator(&m_allocator);
    }

    void TearDown() override { cv::Mat::setDefaultAllocator(m_previous); }

    // Runs `kernel` with the 1st, 2nd, ... large allocation failing until a
    // run gets through; `failedCleanly` checks each failed run's result.
    void everyFailurePoint(const std::function<bool()>& kernelFailedCleanly)
    {
        int failures = 0;
        for (int n = 1; n <= 200; ++n) {
            m_allocator.failAt(n);
            bool clean = false;
            EXPECT_NO_THROW(clean = kernelFailedCleanly()) << "allocation " << n;
            if (!m_allocator.failed()) {
                break;
            }
            EXPECT_TRUE(clean) << "allocation " << n;
            ++failures;
        }
        m_allocator.failAt(0);
        EXPECT_GE(failures, 2);
    }

    QImage m_page;
    cv::MatAllocator* m_previous = cv::Mat::getDefaultAllocator();
    FailingAllocator m_allocator{m_previous};
};

TEST_F(KernelFailure, ColourKernelsReturnNull)
{
    everyFailurePoint([this] { return autoOptimizeColors(m_page).isNull(); });
    everyFailurePoint([this] { return enhanceColors(m_page).isNull(); });
}

TEST_F(KernelFailure, HoleFillReturnsAnEmptyResult)
{
    everyFailurePoint([this] {
        const PunchHoleFillResult r = fillPunchHoles(m_page, PunchHoleFillSettings{});
        return r.image.isNull() && r.holes.isEmpty();
    });
}

TEST_F(KernelFailure, BorderRemovalReturnsAnEmptyResult)
{
    everyFailurePoint([this] {
        const ScanBorderRemovalResult r = removeScanBorder(m_page, 0, QSize(30, 30));
        return r.image.isNull() && r.contentRect.isNull();
    });
}

TEST_F(KernelFailure, HeadRecolouringReturnsAnEmptyResult)
{
    everyFailurePoint([this] {
        const DocHeadRecolorResult r = recolorDocHead(m_page, DocHeadRecolorOptions{});
        return r.image.isNull() && r.headComponentCount == 0 && r.headLineCount == 0 && r.sealCount == 0;
    });
}

} // namespace
