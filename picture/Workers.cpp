#include "picture/Workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "util/Compiler.h"

namespace picture {

namespace {

using TJob = std::function<void(int32_t)>;
using TClock = std::chrono::steady_clock;

// How long a thread looks for what it waits for before it sleeps.
constexpr auto kLookFor = std::chrono::microseconds(500);

// A pause in a loop that waits on memory another processor writes: the
// processor's hint where it has one.
inline void Relax() {
#if JWW_SSE2
    _mm_pause();
#endif
}

// Looks for ready() to hold for kLookFor; answers whether it did.
template <class F>
bool LookFor(F&& ready) {
    const auto until = TClock::now() + kLookFor;
    for (uint32_t i = 1;; ++i) {
        if (ready()) return true;
        if (i % 64 == 0 && TClock::now() >= until) return false;
        Relax();
    }
}

class TWorkers {
public:
    static TWorkers& Get() {
        static TWorkers w;
        return w;
    }
    ~TWorkers() {
        stop_.store(true, std::memory_order_release);
        for (auto& w : workers_) {
            { std::lock_guard<std::mutex> lock(w->m); }
            w->wake.notify_one();
        }
        for (auto& w : workers_) w->thread.join();
    }

    bool Run(int32_t parts, const TJob& f) {
        if (inWorker_) return false;
        std::unique_lock<std::mutex> job(jobMutex_, std::try_to_lock);
        if (!job.owns_lock()) return false;
        while (static_cast<int32_t>(workers_.size()) < parts - 1) {
            auto w = std::make_unique<TWorker>();
            w->part = static_cast<int32_t>(workers_.size()) + 1;
            TWorker* me = w.get();
            w->thread = std::thread([this, me] { Loop(*me); });
            workers_.push_back(std::move(w));
        }
        fault_ = nullptr;
        left_.store(parts - 1, std::memory_order_relaxed);
        // Only the workers this job has parts for: a job of a few parts
        // keeps no more threads busy than it uses.
        for (int32_t i = 0; i < parts - 1; ++i) {
            TWorker& w = *workers_[static_cast<std::size_t>(i)];
            w.job.store(&f, std::memory_order_release);
            bool sleeping;
            {
                std::lock_guard<std::mutex> lock(w.m);
                sleeping = w.sleeping;
            }
            if (sleeping) w.wake.notify_one();
        }
        std::exception_ptr fault;
        try {
            f(0);
        } catch (...) {
            fault = std::current_exception();
        }
        auto done = [this] { return left_.load(std::memory_order_acquire) == 0; };
        if (!LookFor(done)) {
            std::unique_lock<std::mutex> lock(doneMutex_);
            callerSleeping_ = true;
            doneWake_.wait(lock, done);
            callerSleeping_ = false;
        }
        if (!fault) fault = fault_;
        fault_ = nullptr;
        job.unlock();
        if (fault) std::rethrow_exception(fault);
        return true;
    }

private:
    // Aligned apart, so that one worker's slot shares no cache line with
    // another's.
    struct alignas(64) TWorker {
        std::atomic<const TJob*> job{nullptr};  // the part to run, handed over
        int32_t part = 0;                       // which part of a job it runs
        std::mutex m;
        std::condition_variable wake;
        bool sleeping = false;  // under m
        std::thread thread;
    };

    TWorkers() = default;

    // The next job handed to w, or null when the workers stop.
    const TJob* Next(TWorker& w) {
        auto handed = [&] {
            return w.job.load(std::memory_order_acquire) != nullptr ||
                   stop_.load(std::memory_order_acquire);
        };
        if (!LookFor(handed)) {
            std::unique_lock<std::mutex> lock(w.m);
            w.sleeping = true;
            w.wake.wait(lock, handed);
            w.sleeping = false;
        }
        // The slot is emptied before the part runs, and the caller hands
        // the next job only once every part of this one is done.
        return w.job.exchange(nullptr, std::memory_order_acquire);
    }

    void Loop(TWorker& w) {
        inWorker_ = true;
        for (;;) {
            const TJob* f = Next(w);
            if (f == nullptr) return;  // stopping
            try {
                (*f)(w.part);
            } catch (...) {
                std::lock_guard<std::mutex> lock(faultMutex_);
                if (!fault_) fault_ = std::current_exception();
            }
            if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                bool sleeping;
                {
                    std::lock_guard<std::mutex> lock(doneMutex_);
                    sleeping = callerSleeping_;
                }
                if (sleeping) doneWake_.notify_one();
            }
        }
    }

    static thread_local bool inWorker_;
    std::mutex jobMutex_;  // held by the caller whose job the workers do
    std::vector<std::unique_ptr<TWorker>> workers_;
    std::atomic<int32_t> left_{0};  // parts of the job the workers have still to do
    std::mutex doneMutex_;
    std::condition_variable doneWake_;
    bool callerSleeping_ = false;  // under doneMutex_
    std::mutex faultMutex_;
    std::exception_ptr fault_;  // the first a worker's part threw
    std::atomic<bool> stop_{false};
};

thread_local bool TWorkers::inWorker_ = false;

}  // namespace

bool RunOnWorkers(int32_t parts, const std::function<void(int32_t)>& f) {
    return TWorkers::Get().Run(parts, f);
}

}  // namespace picture
