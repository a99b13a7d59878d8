// Reserved address space through VirtualAlloc. Windows gives reservations
// on 64 KB boundaries and cannot move committed pages to another address;
// the store copies instead when an array outgrows its reservation.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "util/platform/VirtualMemory.h"

namespace jww::platform {

void* ReserveSpace(std::size_t bytes) noexcept {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitSpace(void* p, std::size_t bytes, bool) noexcept {
    return ::VirtualAlloc(p, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool MoveSpace(void*, std::size_t, std::size_t, void*) noexcept { return false; }

void ReleaseSpace(void* p, std::size_t) noexcept { ::VirtualFree(p, 0, MEM_RELEASE); }

}  // namespace jww::platform
