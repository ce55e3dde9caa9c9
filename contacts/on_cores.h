#pragma once
// The one way the engine spreads work over the cores: pieces of work, each run exactly once,
// on up to as many threads as there are pieces, the calling thread among them. A thread that
// the system will not start (std::system_error, or std::bad_alloc) is no failure: the threads
// that did start, and the calling one, run its pieces. What a piece throws comes out of
// OnCores, the first of them if several throw, once every thread has ended; no piece starts
// after one has thrown. Nothing here ends the process.

#include <cstddef>
#include <functional>
#include <thread>

#include "contacts/cores.h"

namespace tolvane {

// Runs work(0) to work(pieces - 1) on up to `threads` threads (0: one a usable core), none on
// more threads than pieces. work(0) runs on the calling thread, once the others have been
// started; the other pieces are taken in the order of their numbers, each by the first thread
// free for it, the calling one among them once work(0) has returned.
void OnCores(std::size_t pieces, const std::function<void(std::size_t)>& work,
             unsigned threads = 0);

// How OnCores starts a thread. Tests give one that fails, as a system out of threads does;
// nullptr puts std::thread back.
using ThreadStarter = std::thread (*)(std::function<void()> body);
void SetThreadStarter(ThreadStarter starter);

}  // namespace tolvane
