// The URL fetcher run as a program against a local HTTP server: the body written to the output, the
// command line's forms, the usage text, and failures that exit 2 and leave no file behind.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace update_test {

namespace {

// A port nobody listens on: the system's choice for a socket closed again.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
  close(s);
  return ntohs(a.sin_port);
}

// Python's HTTP server on a folder of files, stopped when the object goes.
struct Server {
  TempDir files;
  int port = 0;
  pid_t pid = -1;
  Server() {
    const std::string portFile = files.file("port");
    pid = fork();
    if (pid == 0) {
      execl("/usr/bin/python3", "python3", "-c",
            "import functools, http.server, sys\n"
            "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
            "  def log_message(self, *a): pass\n"
            "h = functools.partial(Quiet, directory=sys.argv[1])\n"
            "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)\n"
            "open(sys.argv[2] + '.new', 'w').write(str(s.server_address[1]))\n"
            "import os; os.rename(sys.argv[2] + '.new', sys.argv[2])\n"
            "s.serve_forever()\n",
            files.path().c_str(), portFile.c_str(), static_cast<char*>(nullptr));
      _exit(91);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (port == 0 && std::chrono::steady_clock::now() < end) {
      const std::string text = ReadFile(portFile);
      if (!text.empty())
        port = std::stoi(text);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in the folder with the arguments; its exit code and what it printed.
Outcome Fetcher(const TempDir& dir, const std::vector<std::string>& args, const char* debug = nullptr) {
  std::string command = "cd " + ShellWord(dir.path()) + " && ";
  command += debug ? std::string("ZYQDEBUG_AUTOUPDATE=") + debug + " " : "env -u ZYQDEBUG_AUTOUPDATE ";
  command += ShellWord(UPDATE_PROGRAM);
  for (const std::string& a : args) command += " " + ShellWord(a);
  const TempDir errors;
  const std::string errFile = errors.file("stderr");
  Outcome r;
  int status = -1;
  r.out = CommandOutput(command + " 2>" + ShellWord(errFile), &status);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : status;
  r.err = ReadFile(errFile);
  return r;
}

std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(UpdateFetcher, WritesTheBodyOfTheURLNamedOnTheCommandLine) {
  Server server;
  ASSERT_GT(server.port, 0);
  WriteFile(server.files.file("a"), "first body\n");
  WriteFile(server.files.file("b"), std::string(200000, 'b'));
  const struct {
    std::vector<std::string> args;
    const char* output;
    const char* source;
  } cases[] = {
      {{"-o", "out.txt", server.Url("a")}, "out.txt", "a"},
      {{server.Url("a"), "-o"}, "get.out", "a"},
      {{server.Url("a")}, "get.out", "a"},
      {{"-o", "x.txt", server.Url("a"), server.Url("b")}, "x.txt", "b"},
      {{"-o", "one.txt", server.Url("b"), "-o", "two.txt"}, "two.txt", "b"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Outcome r = Fetcher(dir, c.args);
    EXPECT_EQ(r.status, 0) << c.output << " " << r.err;
    EXPECT_EQ(r.out, "") << "nothing is printed without a debug level";
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{c.output});
    EXPECT_EQ(ReadFile(dir.file(c.output)), ReadFile(server.files.file(c.source))) << c.output;
  }
  // From debug level 4 on the program tells how it ended.
  TempDir dir;
  const Outcome r = Fetcher(dir, {"-o", "out.txt", server.Url("a")}, "4");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "update.exe exited completely via terminate handler.\n");
}

TEST(UpdateFetcher, WithoutAURLPrintsTheUsage) {
  TempDir dir;
  const Outcome r = Fetcher(dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Type the URI of document you want to load and the name of the local file.\n\t", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find(" <address> -o <localfile>\n"), std::string::npos);
  EXPECT_EQ(TextLines(r.out).size(), 8u) << r.out;
  EXPECT_TRUE(FilesIn(dir).empty());
}

// A missing page, a host that does not answer and an output folder that is not there all exit 2, say why,
// and leave no output file, not even the one an earlier run left.
TEST(UpdateFetcher, AFailedFetchExitsTwoAndLeavesNoFile) {
  Server server;
  ASSERT_GT(server.port, 0);
  const std::string closed = "http://127.0.0.1:" + std::to_string(FreePort()) + "/a";
  const struct {
    std::string url;
    const char* output;
    const char* printed;
    const char* error;
  } cases[] = {
      {server.Url("missing"), "out.txt", "", "404"},
      {closed, "out.txt", "", "onnect"},
      {server.Url("missing"), "no/such/folder/out.txt", "Can't open output file\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir.file("out.txt"), "stale");
    const Outcome r = Fetcher(dir, {c.url, "-o", c.output});
    EXPECT_EQ(r.status, 2) << c.url;
    EXPECT_EQ(r.out, c.printed) << c.url;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    const bool sameFile = std::string(c.output) == "out.txt";
    EXPECT_EQ(FilesIn(dir), sameFile ? std::vector<std::string>{} : std::vector<std::string>{"out.txt"}) << c.url;
  }
}

}  // namespace update_test
