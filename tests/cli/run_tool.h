// Running kestrel-feed as a child process with given arguments and standard input, capturing
// its exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace kestrel::testing {

struct TToolRun {
  int ExitStatus = -1;  // -1 when the process did not exit normally
  std::string Out;
  std::string Err;
};

// Runs the kestrel-feed built with the tests; input is its whole standard input.
TToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "");

}  // namespace kestrel::testing
