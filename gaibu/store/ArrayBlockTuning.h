// Internal to the library and its tests: the least address space a large
// array reserves, made small so that tests can outgrow a reservation
// without touching hundreds of megabytes.
#pragma once

#include <cstddef>

namespace jww::detail {

// Sets the least reservation (rounded up to whole huge pages) and answers
// the one before. Not for use while another thread grows an array.
std::size_t SetLeastReservation(std::size_t bytes) noexcept;

}  // namespace jww::detail
