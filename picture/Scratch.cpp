#include "picture/Scratch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace picture {

namespace {

// A lock held for a few instructions, which every part of a job takes at
// its start and end at once: a thread that finds it held tries again at
// once rather than sleep in the kernel (a mutex so contended cost tens of
// microseconds a job), and lets others run after a while.
class TSpinLock {
public:
    void lock() {
        for (uint32_t spins = 0; held_.exchange(true, std::memory_order_acquire);)
            while (held_.load(std::memory_order_relaxed))
                if (++spins % 1024 == 0) std::this_thread::yield();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

// Every scratch ever made, owned here until the program ends, and those
// free to lease. At most as many as parts ever ran at once (and threads
// that drew outside a part).
struct TPool {
    TSpinLock m;
    std::vector<std::unique_ptr<TScratch>> all;
    std::vector<TScratch*> free;

    TScratch* Take() {
        std::lock_guard<TSpinLock> lock(m);
        if (!free.empty()) {
            TScratch* s = free.back();
            free.pop_back();
            return s;
        }
        all.push_back(std::make_unique<TScratch>());
        return all.back().get();
    }
    void Give(TScratch* s) {
        std::lock_guard<TSpinLock> lock(m);
        free.push_back(s);
    }
};

TPool& Pool() {
    static TPool pool;
    return pool;
}

// A plain pointer: nothing for the thread's end to destroy.
thread_local TScratch* tCurrent = nullptr;

}  // namespace

TScratch& CurrentScratch() {
    if (tCurrent == nullptr) tCurrent = Pool().Take();  // kept: drawn outside a part
    return *tCurrent;
}

TScratchLease::TScratchLease() : mine_(Pool().Take()), before_(tCurrent) { tCurrent = mine_; }

TScratchLease::~TScratchLease() {
    tCurrent = before_;
    Pool().Give(mine_);
}

}  // namespace picture
