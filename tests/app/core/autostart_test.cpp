// The autostart entry: written where the desktop looks for it, valid, launching exactly the
// program with the options it was started with even from awkward paths; removed quietly; and
// its state read back.
#include "app/core/autostart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/exception_message.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;

// Output and exit status of a shell command line (built from safe temporary paths only).
std::pair<std::string, int> RunCommand(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"popen failed", -1};
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Reads an Exec value back as a launcher does: the escapes of a string value, then the quoted
// arguments with their backslash escapes and "%%". An unquoted argument reads "<unquoted>".
std::vector<std::string> ExecArguments(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char c = value[++i];
    text += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text[i] != '"') return {"<unquoted>"};
    std::string argument;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\') {
        argument += text[++i];
      } else if (text[i] == '%') {
        argument += text[++i] == '%' ? "%" : "<field code>";
      } else {
        argument += text[i];
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string ExecLine(const std::string& entry) {
  const auto start = entry.find("\nExec=");
  if (start == std::string::npos) return "";
  const auto end = entry.find('\n', start + 1);
  return entry.substr(start + 6, end - start - 6);
}

// Waits until file exists (the launched program writes it); false after a generous limit.
bool WaitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct TPathCase {
  const char* Folder;  // folder of the executable inside the temporary folder
  bool Launch;         // also start it through the desktop's launcher
};
void PrintTo(const TPathCase& c, std::ostream* out) { *out << c.Folder; }

class AutoStartPathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(AutoStartPathTest, EntryValidAndRunsExactlyTheProgram) {
  const TTempFolder folder;
  const auto marker = folder / "started";
  const auto executable = folder / GetParam().Folder / "kestrel";
  std::filesystem::create_directories(executable.parent_path());
  WriteBytes(executable, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.string() + "'\n");
  std::filesystem::permissions(executable, std::filesystem::perms(0755));

  SetAutoStart(true, executable);
  const auto entry = folder / "config" / "autostart" / "Kestrel.desktop";
  ASSERT_EQ(AutoStartEntryPath(), entry);
  const std::string text = ReadBytes(entry);
  EXPECT_EQ(ExecArguments(ExecLine(text)), std::vector<std::string>{executable.string()}) << text;
  EXPECT_EQ(text, AutoStartEntryText({executable.string()}));
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Kestrel\n",
                           "\nX-GNOME-Autostart-enabled=true\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  const auto [output, status] = RunCommand("desktop-file-validate '" + entry.string() + "'");
  EXPECT_EQ(status, 0) << output;

  // GLib's launcher looks up the program before it expands "%%", so it cannot start a path
  // holding '%'; the entry is still the correct one by the Desktop Entry rules checked above.
  if (GetParam().Launch) {
    const auto [launchOutput, launchStatus] = RunCommand("gio launch '" + entry.string() + "'");
    ASSERT_EQ(launchStatus, 0) << launchOutput;
    ASSERT_TRUE(WaitForFile(marker)) << "the program did not start";
    EXPECT_EQ(ReadBytes(marker), executable.string());
  }
}

const TPathCase kPathCases[] = {
    {"plain", true},
    {"with blanks/My Apps", true},
    {"double\"quote", true},
    {"single'quote", true},
    {"back\\slash", true},
    {"dollar$HOME", true},
    {"back`tick`", true},
    {"tab\there", true},
    {"line\nfeed", true},
    {"\xC3\xBCnic\xC3\xB6"
     "de",
     true},
    {"percent 100%", false},
    {"percent%u", false},
};

INSTANTIATE_TEST_SUITE_P(Paths, AutoStartPathTest, ::testing::ValuesIn(kPathCases));

// A build tree's program is no program to start at login: the entry names the installed one.
TEST(AutoStart, ABuildTreesProgramGivesWayToTheInstalledOne) {
  const TTempFolder folder;
  std::filesystem::create_directories(folder / "build");
  WriteBytes(folder / "build" / "CMakeCache.txt", "");
  const std::filesystem::path installed = "/usr/local/bin/kestrel";
  const struct {
    std::filesystem::path Running, Expected;
  } cases[] = {
      {folder / "build" / "app" / "kestrel", installed},
      {folder / "build" / "kestrel", installed},
      {folder / "portable" / "kestrel", folder / "portable" / "kestrel"},
      {installed, installed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AutoStartProgram(c.Running, installed), c.Expected) << c.Running;
}

TEST(AutoStart, RelativePathMadeAbsolute) {
  const TTempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  SetAutoStart(true, "bin/kestrel");
  std::filesystem::current_path(previous);
  const std::string text = ReadBytes(AutoStartEntryPath());
  EXPECT_EQ(ExecArguments(ExecLine(text)),
            std::vector<std::string>{(folder / "bin" / "kestrel").string()});
}

TEST(AutoStart, EnableReplacesDisableRemovesQuietly) {
  const TTempFolder folder;
  const auto entry = folder / "config" / "autostart" / "Kestrel.desktop";
  SetAutoStart(true, "/opt/old/kestrel");
  SetAutoStart(true, "/opt/new/kestrel");
  EXPECT_EQ(ReadBytes(entry), AutoStartEntryText({"/opt/new/kestrel"}));
  SetAutoStart(false, "/opt/new/kestrel");
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_NO_THROW(SetAutoStart(false, "/opt/new/kestrel"));  // nothing left to delete
}

TEST(AutoStart, UnwritableFolderFails) {
  const TTempFolder folder;
  WriteBytes(folder / "plain-file", "");
  setenv("XDG_CONFIG_HOME", (folder / "plain-file").c_str(), 1);
  EXPECT_THROW_MSG(SetAutoStart(true, "/opt/kestrel/kestrel"), EAutoStartError,
                   "Failed to set data for 'Kestrel'");
  EXPECT_NO_THROW(SetAutoStart(false, "/opt/kestrel/kestrel"));
}

TEST(AutoStart, TheOptionsTheProgramWasStartedWithAreKept) {
  const TTempFolder folder;
  const auto marker = folder / "started";
  const auto executable = folder / "kestrel";
  WriteBytes(executable, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.string() + "'\n");
  std::filesystem::permissions(executable, std::filesystem::perms(0755));
  const std::vector<std::string> options = {"--feed-host", "http://127.0.0.1:8642/a b$HOME%u"};
  SetAutoStart(true, executable, options);
  const std::string text = ReadBytes(AutoStartEntryPath());
  EXPECT_EQ(ExecArguments(ExecLine(text)),
            (std::vector<std::string>{executable.string(), options[0], options[1]}));
  const auto [output, status] = RunCommand("gio launch '" + AutoStartEntryPath().string() + "'");
  ASSERT_EQ(status, 0) << output;
  ASSERT_TRUE(WaitForFile(marker)) << "the program did not start";
  EXPECT_EQ(ReadBytes(marker), options[0] + "|" + options[1] + "|");
}

TEST(AutoStart, StateIsReadFromTheEntry) {
  const TTempFolder folder;
  EXPECT_FALSE(AutoStartEnabled());
  SetAutoStart(true, "/opt/kestrel/kestrel");
  EXPECT_TRUE(AutoStartEnabled());
  // Turned off in the desktop's settings: the entry stays with one of these lines.
  for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    WriteBytes(
        AutoStartEntryPath(),
        std::string("[Desktop Entry]\nType=Application\nName=Kestrel\nExec=kestrel\n") + off);
    EXPECT_FALSE(AutoStartEnabled()) << off;
  }
  SetAutoStart(false, "/opt/kestrel/kestrel");
  EXPECT_FALSE(AutoStartEnabled());
}

}  // namespace
}  // namespace kestrel
