#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <new>

namespace quillo::testing {

// The message of the injected OpenCV error, in UTF-8 as OpenCV's own are.
inline constexpr const char* kInjectedFailureText = "注入的内存分配失败";

// While it lives, every OpenCV matrix allocation above `limitBytes` fails,
// as an OpenCV error or as std::bad_alloc; smaller ones go to OpenCV's own
// allocator, which also frees them. Install it on one thread only.
class FailingCvAllocations final : public cv::MatAllocator {
public:
    enum class Failure { OpenCvError, OutOfMemory };

    explicit FailingCvAllocations(Failure failure, std::size_t limitBytes = 0)
        : m_failure(failure)
        , m_limit(limitBytes)
        , m_previous(cv::Mat::getDefaultAllocator())
    {
        cv::Mat::setDefaultAllocator(this);
    }

    ~FailingCvAllocations() override { cv::Mat::setDefaultAllocator(m_previous); }

    FailingCvAllocations(const FailingCvAllocations&) = delete;
    FailingCvAllocations& operator=(const FailingCvAllocations&) = delete;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, std::size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        std::size_t bytes = CV_ELEM_SIZE(type);
        for (int i = 0; i < dims; ++i) {
            bytes *= std::size_t(sizes[i]);
        }
        if (data == nullptr && bytes > m_limit) {
            if (m_failure == Failure::OutOfMemory) {
                throw std::bad_alloc();
            }
            CV_Error(cv::Error::StsNoMem, kInjectedFailureText);
        }
        return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
    }

    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return cv::Mat::getStdAllocator()->allocate(data, flags, usage);
    }

    void deallocate(cv::UMatData* data) const override { cv::Mat::getStdAllocator()->deallocate(data); }

private:
    Failure m_failure;
    std::size_t m_limit;
    cv::MatAllocator* m_previous;
};

} // namespace quillo::testing
