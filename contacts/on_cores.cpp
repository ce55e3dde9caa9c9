#include "contacts/on_cores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace tolvane {
namespace {

std::atomic<ThreadStarter> starter{nullptr};

std::thread Start(std::function<void()> body) {
  if (const ThreadStarter start = starter.load()) return start(std::move(body));
  return std::thread(std::move(body));
}

}  // namespace

void SetThreadStarter(ThreadStarter start) { starter.store(start); }

void OnCores(std::size_t pieces, const std::function<void(std::size_t)>& work, unsigned threads) {
  if (pieces == 0) return;
  const std::size_t wanted = std::min<std::size_t>(pieces, threads ? threads : UsableCores());
  std::atomic<std::size_t> next{1};  // piece 0 is this thread's
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  const auto run = [&](std::size_t i) {
    try {
      work(i);
    } catch (...) {
      const std::lock_guard lock(errorMutex);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  const auto share = [&] {
    for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < pieces;) run(i);
  };
  std::vector<std::thread> others;
  others.reserve(wanted - 1);
  for (std::size_t t = 1; t < wanted; ++t) {
    try {
      others.push_back(Start(share));
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running, and this one, take the rest
    } catch (const std::bad_alloc&) {
      break;  // no memory for one more: the same
    } catch (...) {
      const std::lock_guard lock(errorMutex);
      error = std::current_exception();
      failed = true;
      break;
    }
  }
  if (!failed) run(0);
  share();
  for (std::thread& t : others) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tolvane
