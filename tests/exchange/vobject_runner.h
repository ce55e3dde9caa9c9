#pragma once
// Debian's python3-vobject as the judge of what we write: tests/exchange/vobject_check.py
// run on a file, its output and exit status.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tolvane::testing {

// The interpreter that has Debian's python3-vobject: the system's, before any other on PATH.
inline std::string Python() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// What vobject_check.py prints of the vCard file `path`; `ok` tells whether it could read it.
inline std::string VobjectReading(const std::string& path, bool& ok) {
  int status = 0;
  std::string out = RunCommand(Python() + " " TOLVANE_TESTS_DIR "/exchange/vobject_check.py " + path, status);
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace tolvane::testing
