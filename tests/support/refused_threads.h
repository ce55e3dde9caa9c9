#pragma once
// Thread starts that the system refuses, as it does when it is out of threads: OnCores's
// starter replaced for the life of a RefusedThreads.

#include <atomic>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include "contacts/on_cores.h"

namespace tolvane::testing {

class RefusedThreads {
 public:
  // Refuses every start from the `from`-th on (1 is the first; 0 refuses none).
  explicit RefusedThreads(int from) {
    asked = 0;
    refusedFrom = from;
    SetThreadStarter(&Start);
  }
  ~RefusedThreads() { SetThreadStarter(nullptr); }
  RefusedThreads(const RefusedThreads&) = delete;
  RefusedThreads& operator=(const RefusedThreads&) = delete;

  // The starts asked for so far.
  static int Asked() { return asked; }

 private:
  static std::thread Start(std::function<void()> body) {
    const int n = ++asked;
    if (refusedFrom && n >= refusedFrom)
      throw std::system_error(EAGAIN, std::generic_category(), "no more threads");
    return std::thread(std::move(body));
  }
  static inline std::atomic<int> asked{0};
  static inline std::atomic<int> refusedFrom{0};
};

}  // namespace tolvane::testing
