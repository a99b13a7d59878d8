// Threads kept from one picture to the next, and how a job of parts is
// handed to them.
//
// Starting a thread for every part of every frame cost more than a small
// frame's drawing: each new thread has its stack and its thread-local
// buffers laid out afresh, which the kernel gives page by page. So the
// threads are kept. And a frame is several jobs one after another (plan,
// bands, highlight), each a fraction of a millisecond when the view is
// close: waking a sleeping thread through the kernel cost about 10
// microseconds a thread, 160 for a job of 15 parts, which was more than the
// work. So a worker that has done its part looks for the next one for a
// while (half a millisecond) before it sleeps, and the caller hands a part
// to a worker still looking by a store to memory, with no call into the
// kernel; a caller waiting for its parts does the same.
//
// One caller at a time has the workers; another meanwhile (a second
// picture drawn at once), or a part that asks for parts itself, is refused
// and runs threads of its own (TBandPlan::RunParts).
#pragma once

#include <cstdint>
#include <functional>

namespace picture {

// Runs f(part) for parts 0 .. parts-1, part 0 on the calling thread and
// each other on a kept worker of its own, and returns once every part is
// done; what a part throws is thrown on then (the first of them). False,
// having run nothing, when the workers are taken.
bool RunOnWorkers(int32_t parts, const std::function<void(int32_t)>& f);

}  // namespace picture
