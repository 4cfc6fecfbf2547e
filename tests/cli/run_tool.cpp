// RunTool: posix_spawn with standard input, output and error redirected to files of a
// temporary folder, so no pipe can fill up and block either side.
#include "tests/cli/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

// Starts the tool built with the tests, waits for it to end and hands back its exit status and
// what it wrote. The input file is written before the spawn and the output files are read only
// after waitpid returns, while the temporary folder still exists. Failing to start or to wait
// throws; a tool that fails is an ordinary result.
extern char** environ;

namespace kestrel::testing {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

TToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  TTempDir folder;
  const std::string in = folder.Write("stdin", input).string();
  const std::string out = folder.File("stdout").string();
  const std::string err = folder.File("stderr").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argv = {KESTREL_FEED_TOOL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of argv, so argv must not change or go away before
  // posix_spawn returns. The null pointer added next ends the list.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("cannot wait for " + argv[0]);

  TToolRun run;
  // WEXITSTATUS is valid only after a normal exit; a tool killed by a signal gives -1, which no
  // real exit status equals.
  run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = ReadAll(out);
  run.Err = ReadAll(err);
  return run;
}

}  // namespace kestrel::testing
