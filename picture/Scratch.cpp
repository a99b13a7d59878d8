#include "picture/Scratch.h"

#include <memory>
#include <mutex>

namespace picture {

namespace {

// Every scratch ever made, owned here until the program ends, and those
// free to lease. At most as many as parts ever ran at once (and threads
// that drew outside a part).
struct TPool {
    std::mutex m;
    std::vector<std::unique_ptr<TScratch>> all;
    std::vector<TScratch*> free;

    TScratch* Take() {
        std::lock_guard<std::mutex> lock(m);
        if (!free.empty()) {
            TScratch* s = free.back();
            free.pop_back();
            return s;
        }
        all.push_back(std::make_unique<TScratch>());
        return all.back().get();
    }
    void Give(TScratch* s) {
        std::lock_guard<std::mutex> lock(m);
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
