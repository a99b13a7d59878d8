// Address space reserved up front and made usable in parts, for the
// store's large arrays (gaibu/store/ArrayBlock.cpp says why).
#pragma once

#include <cstddef>

namespace jww::platform {

// The unit in which address space is reserved and made usable; huge pages
// where the system offers them.
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Reserves `bytes` (a multiple of kLargePage) of inaccessible address
// space starting at a multiple of kLargePage where the system allows it;
// nullptr when the process may not hold that much.
void* ReserveSpace(std::size_t bytes) noexcept;
// Makes [p, p + bytes) of a reservation readable and writable, zeroed;
// false when memory is short. `populate` asks for the pages at once
// rather than one fault at a time.
bool CommitSpace(void* p, std::size_t bytes, bool populate) noexcept;
// Moves the first `usable` bytes of the reservation at `from` (`reserved`
// long), pages and all, to the start of the reservation `to`, and gives
// back what remains of `from`. False where the system cannot move pages;
// the caller then copies, and both reservations stay as they were.
bool MoveSpace(void* from, std::size_t usable, std::size_t reserved, void* to) noexcept;
// Gives the whole reservation back.
void ReleaseSpace(void* p, std::size_t reserved) noexcept;

}  // namespace jww::platform
