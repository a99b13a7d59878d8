// Reserved address space through mmap: huge pages where the kernel gives
// them, and pages moved by mremap instead of copied.
#include "util/platform/VirtualMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace jww::platform {

void* ReserveSpace(std::size_t bytes) noexcept {
    if (bytes > ~std::size_t{0} - kLargePage) return nullptr;
    // A large page more than asked for, so that an aligned start can be
    // cut out of it; the ends are given back.
    void* raw = ::mmap(nullptr, bytes + kLargePage, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t base = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    if (base > start) ::munmap(raw, base - start);
    const std::uintptr_t tail = base + bytes;
    if (tail < start + bytes + kLargePage)
        ::munmap(reinterpret_cast<void*>(tail), start + bytes + kLargePage - tail);
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(base), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(base);
}

bool CommitSpace(void* p, std::size_t bytes, bool populate) noexcept {
    if (::mprotect(p, bytes, PROT_READ | PROT_WRITE) != 0) return false;
#if defined(MADV_POPULATE_WRITE)
    // One request for the whole part instead of a fault per page. It only
    // fails where the kernel lacks it or memory is short; the pages then
    // come one by one as they are touched.
    if (populate) ::madvise(p, bytes, MADV_POPULATE_WRITE);
#else
    (void)populate;
#endif
    return true;
}

bool MoveSpace(void* from, std::size_t usable, std::size_t reserved, void* to) noexcept {
#if defined(MREMAP_FIXED)
    void* moved = ::mremap(from, usable, usable, MREMAP_MAYMOVE | MREMAP_FIXED, to);
    if (moved == MAP_FAILED) return false;
    if (reserved > usable) ::munmap(static_cast<char*>(from) + usable, reserved - usable);
    return true;
#else
    (void)from, (void)usable, (void)reserved, (void)to;
    return false;
#endif
}

void ReleaseSpace(void* p, std::size_t reserved) noexcept { ::munmap(p, reserved); }

}  // namespace jww::platform
