#include "doc-convert-core/inference/huge_page_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace doc::convert {

namespace {

// The runtime's own CPU allocator aligns to 64 bytes.
constexpr std::size_t kAlignment = 64;
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// glibc maps blocks from this size on their own (see the heap settings in
// doc-domain/memory), so the advice covers no other block's memory; only
// whole huge pages inside the block are advised either way.
constexpr std::size_t kLargeBlock = std::size_t(8) << 20;

bool usesHugePages(std::size_t bytes)
{
    return bytes >= kLargeBlock;
}

struct HugePageAllocator : OrtAllocator {
    HugePageAllocator()
        : info(Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeDefault))
    {
        version = ORT_API_VERSION;
        OrtAllocator::Alloc = &HugePageAllocator::allocate;
        OrtAllocator::Free = &HugePageAllocator::release;
        OrtAllocator::Info = &HugePageAllocator::describe;
        OrtAllocator::Reserve = &HugePageAllocator::allocate;
    }

    static void* ORT_API_CALL allocate(OrtAllocator*, std::size_t size)
    {
        void* block = nullptr;
        if (posix_memalign(&block, kAlignment, size == 0 ? kAlignment : size) != 0) {
            return nullptr;
        }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (usesHugePages(size)) {
            const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
            const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHugePage - 1);
            if (end > begin) {
                madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
            }
        }
#endif
        return block;
    }

    static void ORT_API_CALL release(OrtAllocator*, void* block) { std::free(block); }

    static const OrtMemoryInfo* ORT_API_CALL describe(const OrtAllocator* self)
    {
        return static_cast<const HugePageAllocator*>(self)->info.GetConst();
    }

    Ort::MemoryInfo info;
};

} // namespace

void registerHugePageAllocator(Ort::Env& environment)
{
    // The runtime keeps the pointer for as long as the environment lives.
    static HugePageAllocator allocator;
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    // The environment is one for the process; once all its owners are gone
    // a new one starts without the allocator, so each is asked again (a
    // second registration is refused and changes nothing).
    if (OrtStatus* status = Ort::GetApi().RegisterAllocator(environment, &allocator)) {
        Ort::GetApi().ReleaseStatus(status);
    }
}

} // namespace doc::convert
