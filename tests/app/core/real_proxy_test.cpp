// The proxy settings against a real proxy: tinyproxy with Basic authentication on loopback in
// front of a loopback HTTP server, reached through the libcurl client; and a loopback one that
// records the credentials it is sent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/core/proxy_settings.h"
#include "feed/http/curl_http_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

// Runs a tinyproxy process and an HTTP server once for the suite, then fetches a feed with
// settings that were first saved to an ini file and loaded again. The server's handler adds the
// Via header of a request, or an empty string without one, to a shared vector; a mutex guards it
// because the handler runs beside the test's own thread. An empty vector thus shows that no
// request got through, and an empty entry that one came directly. The vector is cleared before
// each test, while the proxy's log keeps growing across them.
extern char** environ;

namespace kestrel {
namespace {

using simplerss::EHTTPError;
using simplerss::TCurlHTTPClient;
using simplerss::TProxySettings;
using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;

constexpr const char* kProxyName = "kestrel-test-proxy";
constexpr const char* kUser = "kuser";
constexpr const char* kPassword = "pw0rd-x";
constexpr const char* kFeed = "<rss version=\"2.0\"><channel/></rss>";

// Probes with a full TCP connect that is closed at once. A failed socket call also ends as false,
// because connect refuses the descriptor -1.
bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(std::uint16_t(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// tinyproxy in the foreground, its configuration and log in a temporary folder. Stopped with
// SIGTERM and reaped when the object goes.
class TTinyproxy {
 public:
  explicit TTinyproxy(const std::filesystem::path& folder)
      : FPort(testing::UnusedLoopbackPort()), FLog(folder / "tinyproxy.log") {
    const auto config = folder / "tinyproxy.conf";
    WriteBytes(config, "Port " + std::to_string(FPort) +
                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                           "BasicAuth " +
                           kUser + " " + kPassword + "\nViaProxyName \"" + kProxyName +
                           "\"\nLogLevel Info\n");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the log, and the next action copies it to standard
    // error. The order matters: copied first, standard error would still point at the test's own
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The argument array keeps a pointer into this string, so it has to live until the spawn call
    // has returned.
    const std::string configText = config.string();
    // With "-d" the spawned process stays the proxy itself, so its pid can be polled, signalled
    // and reaped. Without it the proxy would move to another process.
    std::vector<char*> argv{const_cast<char*>("tinyproxy"), const_cast<char*>("-d"),
                            const_cast<char*>("-c"), const_cast<char*>(configText.c_str()),
                            nullptr};
    // The error comes back as the return value, not through errno. The program is looked up in
    // PATH.
    const int error = posix_spawnp(&FPid, "tinyproxy", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("tinyproxy could not be started");
    // Waits until it listens; gives up when it exits or after a generous limit.
    for (int i = 0; i < 2000 && !AcceptsConnections(FPort); ++i) {
      int status;
      // With WNOHANG the call returns 0 while the child runs and its pid once it has ended, so a
      // proxy that quits early is reported at once with its log.
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = 0;
        throw std::runtime_error("tinyproxy exited: " + ReadBytes(FLog));
      }
      // 2000 rounds of 10 ms give the proxy about 20 seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop also ends when its rounds are used up, so one more probe tells a listening proxy
    // from a timeout.
    if (!AcceptsConnections(FPort)) throw std::runtime_error("tinyproxy does not listen");
  }

  ~TTinyproxy() {
    // A pid of 0 would make kill signal the whole process group, the test included.
    if (FPid == 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }

  int Port() const { return FPort; }
  std::string Log() const { return ReadBytes(FLog); }

 private:
  int FPort;
  std::filesystem::path FLog;
  pid_t FPid = 0;
};

// One proxy and one server for the whole suite; each test looks at the requests it caused.
class RealProxyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<TTempFolder>();
    Server = std::make_unique<testing::TLoopbackServer>();
    Server->Get("/feed", [](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(Mutex);
      Vias.push_back(request.has_header("Via") ? request.get_header_value("Via") : "");
      response.set_content(kFeed, "application/rss+xml");
    });
    Server->Start();
    Proxy = std::make_unique<TTinyproxy>(Folder->Path());
  }

  static void TearDownTestSuite() {
    // The proxy goes before the folder that holds its configuration and log.
    Proxy.reset();
    Server.reset();
    Folder.reset();
  }

  void SetUp() override {
    std::lock_guard lock(Mutex);
    Vias.clear();
  }

  // The Via headers of the requests that reached the server during this test.
  static std::vector<std::string> SeenVias() {
    std::lock_guard lock(Mutex);
    return Vias;
  }

  // Fetches the feed with the proxy settings as they come back from "proxy.ini".
  static std::string FetchThroughFile(const TProxySettings& settings) {
    const auto file = Folder->Path() / "proxy.ini";
    SaveProxySettings(file, settings);
    // Loading into a fresh object means that a field lost on the way to the file cannot reach the
    // client from the original settings.
    TProxySettings loaded;
    LoadProxySettings(file, loaded);
    TCurlHTTPClient client;
    client.SetProxy(loaded);
    std::ostringstream body;
    client.Get(Server->Url("/feed"), body);
    return body.str();
  }

  static inline std::unique_ptr<TTempFolder> Folder;
  static inline std::unique_ptr<testing::TLoopbackServer> Server;
  static inline std::unique_ptr<TTinyproxy> Proxy;
  static inline std::mutex Mutex;
  static inline std::vector<std::string> Vias;
};

TEST_F(RealProxyTest, RightCredentialsGoThroughProxy) {
  EXPECT_EQ(FetchThroughFile({"127.0.0.1", Proxy->Port(), kUser, kPassword}), kFeed);
  const auto vias = SeenVias();
  ASSERT_EQ(vias.size(), 1u);
  EXPECT_NE(vias[0].find(kProxyName), std::string::npos) << vias[0];
  // A client sends the absolute address in its request line to a proxy, so this entry shows that
  // the request was addressed to the proxy.
  EXPECT_NE(Proxy->Log().find("GET " + Server->Url("/feed")), std::string::npos);
}

TEST_F(RealProxyTest, WrongCredentialsFail) {
  for (const auto& [user, password] : {std::pair{kUser, "wrong"}, std::pair{"", ""}}) {
    EXPECT_THROW(FetchThroughFile({"127.0.0.1", Proxy->Port(), user, password}), EHTTPError)
        << "user '" << user << "'";
  }
  // The proxy has to refuse before it forwards anything; the exception alone would not show that.
  EXPECT_TRUE(SeenVias().empty());
}

TEST_F(RealProxyTest, ServerWithPortZeroFails) {
  EXPECT_THROW(FetchThroughFile({"127.0.0.1", 0, kUser, kPassword}), EHTTPError);
  // A server name with port 0 still asks for a proxy. Had the client quietly gone direct, the
  // server would have recorded a request.
  EXPECT_TRUE(SeenVias().empty());
}

// The key that sealed the saved password moved away: what goes to the proxy holds the user
// name and an empty password, never the sealed text in the password's place.
TEST_F(RealProxyTest, ASealedPasswordWhoseKeyIsGoneIsNeverSent) {
  std::mutex mutex;
  std::vector<std::string> sent;
  testing::TLoopbackServer recorder;  // a proxy that asks for credentials again
  recorder.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    sent.push_back(request.get_header_value("Proxy-Authorization"));
    response.status = 407;
  });
  recorder.Start();
  const auto file = Folder->Path() / "sealed.ini";
  SaveProxySettings(file, {"127.0.0.1", recorder.Port(), kUser, kPassword});
  const std::filesystem::path key = DefaultKeyPath(), moved = Folder->Path() / "moved-key";
  std::filesystem::rename(key, moved);
  TProxySettings loaded;
  LoadProxySettings(file, loaded);
  std::filesystem::rename(moved, key);
  {
    TCurlHTTPClient client;  // gone before the recorder stops, with its open connection
    client.SetProxy(loaded);
    std::ostringstream body;
    EXPECT_THROW(client.Get(Server->Url("/feed"), body), EHTTPError);
  }
  recorder.Stop();
  EXPECT_EQ(sent, std::vector<std::string>{"Basic a3VzZXI6"});  // "kuser:"
  EXPECT_TRUE(SeenVias().empty());
}

TEST_F(RealProxyTest, EmptyServerGoesDirectDespiteEnvironment) {
  const std::string deadProxy = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  const testing::TScopedEnv variables[] = {{"http_proxy", deadProxy},  {"HTTP_PROXY", deadProxy},
                                           {"all_proxy", deadProxy},   {"ALL_PROXY", deadProxy},
                                           {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}};
  EXPECT_EQ(FetchThroughFile({"", 0, "", ""}), kFeed);
  const auto vias = SeenVias();
  ASSERT_EQ(vias.size(), 1u);
  EXPECT_EQ(vias[0], "");
}

}  // namespace
}  // namespace kestrel
