// The raw memory of the store's arrays (TArrayBlock in DynArray.h).
//
// Why large arrays get address space of their own: every page of fresh
// memory costs a fault on first touch, and on virtual machines a fault is
// dear (a few microseconds each, tens of thousands of them for one large
// drawing), part of it spent outside the kernel of the machine where no
// profile of the process shows it. A block that asks for huge pages takes
// one fault per two megabytes instead, and making each new part usable
// with a single populate request takes even those out of the loop that
// fills it. (Populating small pages in one request saves the faults but
// not the share outside; measured on such a machine, a load of a million
// entities took 80 ms longer on small pages.)
//
// Huge pages survive only where a block stays aligned to them: a block
// that realloc moves to an address of another alignment comes back in
// small pages, and the next pass over it pays a fault per page again. So a
// large block is aligned, reserved far beyond its length, and grows in
// place; only a block that outgrows its reservation moves, and then to an
// aligned reservation by remapping, which keeps its pages as they are.
#include "gaibu/DynArray.h"
#include "gaibu/store/ArrayBlockTuning.h"

#include <mutex>

#include "util/platform/VirtualMemory.h"

namespace jww::detail {
namespace {

using jww::platform::kLargePage;
constexpr std::size_t kHuge = kLargePage;
constexpr std::size_t kSmallStep = std::size_t{64} << 10;
// A heap block of this size or more grows by doubling: realloc inside the
// heap copies, and would copy a block of some hundred kilobytes at every
// step of a thousand entries.
constexpr std::size_t kAheadBytes = std::size_t{256} << 10;

constexpr std::size_t RoundUp(std::size_t v, std::size_t unit) {
    return (v + unit - 1) / unit * unit;
}

TArrayBlock HeapBlock(void* p, std::size_t bytes) { return {p, bytes, 0, bytes}; }

// Address space for an array that needs `bytes` now: eight times as much,
// and at least 256 MB, so that a drawing of some million entities never
// moves its arrays. Address space that is never made usable costs nothing
// but its entry in the process's map.
std::size_t g_leastReservation =
    sizeof(void*) >= 8 ? std::size_t{256} << 20 : std::size_t{16} << 20;

std::size_t ReservationFor(std::size_t bytes) {
    const std::size_t least = g_leastReservation;
    const std::size_t want = bytes > (~std::size_t{0} >> 4) ? bytes : 8 * bytes;
    return RoundUp(want > least ? want : least, kHuge);
}

// Reserves address space aligned to huge pages, inaccessible until
// ExtendBlock makes parts of it usable. Tries smaller sizes when the
// process may not hold that much.
bool Reserve(std::size_t bytes, TArrayBlock& out) noexcept {
    for (std::size_t size = ReservationFor(bytes);; size = RoundUp(bytes, kHuge)) {
        if (void* base = jww::platform::ReserveSpace(size)) {
            out = TArrayBlock{base, 0, size, 0};
            return true;
        }
        if (size <= RoundUp(bytes, kHuge)) return false;
    }
}

// Small reservations given back, kept with their pages for the next store.
// A store of a few lines reserves, fills and gives back some reservations
// (the first thousand texts or dimensions already take a few hundred
// kilobytes); the system calls and page faults of that cost far more than
// reading the lines. A program that reads many small files in turn (a
// fuzzer, a batch tool) reuses them; at most kSpareCount of at most
// kSpareBytes each stay with the process.
constexpr std::size_t kSpareCount = 4;
constexpr std::size_t kSpareBytes = std::size_t{1} << 20;

struct TSpares {
    std::mutex lock;
    TArrayBlock blocks[kSpareCount];
    std::size_t n = 0;
};

TSpares& Spares() {
    static TSpares* spares = new TSpares;  // never destroyed: blocks may be freed at exit
    return *spares;
}

// A kept reservation that holds `bytes` and has the size a new one would
// have; its content is left over from before.
bool TakeSpare(std::size_t bytes, TArrayBlock& out) noexcept {
    TSpares& s = Spares();
    const std::lock_guard<std::mutex> hold(s.lock);
    const std::size_t reserved = ReservationFor(bytes);
    for (std::size_t i = s.n; i-- > 0;) {
        const TArrayBlock& b = s.blocks[i];
        if (b.reserved != reserved || b.usable < bytes) continue;
        out = b;
        out.clean = b.usable;  // not zero: whatever the last store left
        s.blocks[i] = s.blocks[--s.n];
        return true;
    }
    return false;
}

bool KeepSpare(const TArrayBlock& b) noexcept {
    if (b.usable > kSpareBytes) return false;
    TSpares& s = Spares();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.n == kSpareCount) return false;
    s.blocks[s.n++] = b;
    return true;
}

}  // namespace

TArrayBlock NewBlock(std::size_t bytes) {
    if (bytes >= kMapBytes) {
        TArrayBlock b;
        if (TakeSpare(bytes, b)) return b;
        if (Reserve(bytes, b)) {
            if (ExtendBlock(b, bytes)) return b;
            FreeBlock(b);
        }
        // Without address space to spare, the heap may still have room.
    }
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return HeapBlock(p, bytes);
}

bool ExtendBlock(TArrayBlock& b, std::size_t bytes) noexcept {
    if (bytes <= b.usable) return true;
    if (!b.Mapped() || bytes > b.reserved) return false;
    // Past the first two megabytes a block grows by whole huge pages. Below
    // that, it takes half as much again as it needs, in small pages and not
    // past the first huge page's end: a huge page for an array of a few
    // hundred kilobytes would waste most of it.
    std::size_t usable = RoundUp(bytes, kHuge);
    if (bytes < kHuge) {
        const std::size_t ahead = RoundUp(bytes + bytes / 2, kSmallStep);
        if (ahead < usable) usable = ahead;
    }
    if (usable > b.reserved) usable = b.reserved;
    char* from = static_cast<char*>(b.p) + b.usable;
    if (!jww::platform::CommitSpace(from, usable - b.usable, true)) return false;
    b.usable = usable;
    return true;
}

void ResizeBlock(TArrayBlock& b, std::size_t keep, std::size_t bytes) {
    if (bytes <= b.usable) return;
    TArrayBlock nb;
    if (bytes >= kMapBytes && Reserve(bytes, nb)) {
        if (b.Mapped()) {
            // Move the usable part as it is, pages and all, to the start of
            // the new reservation.
            if (jww::platform::MoveSpace(b.p, b.usable, b.reserved, nb.p)) {
                nb.usable = b.usable;
                nb.clean = b.clean;
                b = nb;
                if (!ExtendBlock(b, bytes)) throw std::bad_alloc();
                return;
            }
        }
        if (!ExtendBlock(nb, bytes)) {
            FreeBlock(nb);
            throw std::bad_alloc();
        }
        std::memcpy(nb.p, b.p, keep);
        nb.clean = keep;
        FreeBlock(b);
        b = nb;
        return;
    }
    std::size_t size = bytes;
    if (bytes >= kAheadBytes && size < 2 * b.usable) size = 2 * b.usable;
    void* p = std::realloc(b.p, size);
    if (!p) throw std::bad_alloc();
    b = HeapBlock(p, size);
}

std::size_t SetLeastReservation(std::size_t bytes) noexcept {
    const std::size_t before = g_leastReservation;
    g_leastReservation = RoundUp(bytes, kHuge);
    return before;
}

void FreeBlock(TArrayBlock& b) noexcept {
    if (b.Mapped()) {
        if (!KeepSpare(b)) jww::platform::ReleaseSpace(b.p, b.reserved);
        b = {};
        return;
    }
    std::free(b.p);
    b = {};
}

}  // namespace jww::detail
