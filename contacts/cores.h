#pragma once
// How many threads the engine's parallel work uses: one for each core this process may run
// on (taskset and cgroups narrow it), not each core of the machine.

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tolvane {

inline unsigned UsableCores() {
  cpu_set_t cores;
  const int mine = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
  return static_cast<unsigned>(std::max(1, mine > 0 ? mine : static_cast<int>(std::thread::hardware_concurrency())));
}

}  // namespace tolvane
