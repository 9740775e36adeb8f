// The display-server substitute, started for a test on a loopback port of
// the system's choosing, and its report of what reached it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/low/v19link.h"

extern char** environ;

class SubstituteServer {
 public:
  // Options as the program takes them ("--flags", "8", ...).
  explicit SubstituteServer(std::vector<std::string> options = {}) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> words = {ZYQ_TEST_DISPLAYSERVER};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    // "PORT <n>\n"
    std::string line;
    char c;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
  }
  ~SubstituteServer() {
    // Closing its input ends it.
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  SubstituteServer(const SubstituteServer&) = delete;
  SubstituteServer& operator=(const SubstituteServer&) = delete;

  int port() const { return port_; }
  // "VDx host port": the address text of a link to it.
  std::string address() const { return "VD1 127.0.0.1 " + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// What the substitute received on a link: a request's header, the number
// of bytes that followed it and the first 64 KiB of them.
struct Received {
  std::vector<int32_t> header;
  int64_t length = 0;
  std::vector<uint8_t> bytes;

  // The integer at byte offset `at` of what followed, little-endian.
  int32_t Int(size_t at) const {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
  }
};

// The request `back` places before the last one on the link (-1: the
// counts of connections and of end-of-link requests, in the header).
inline Received LastReceived(int link, int back = 0) {
  Received r;
  uint8_t block[36];
  if (!V19SendHeader(link, 99, back) || !V19Accept(link, block, sizeof block)) return r;
  Received words;
  words.bytes.assign(block, block + 36);
  for (int i = 0; i < 8; i++) r.header.push_back(words.Int(4 * i));
  r.length = words.Int(32);
  r.bytes.resize(static_cast<size_t>(std::min<int64_t>(r.length, 64 << 10)));
  if (!r.bytes.empty()) V19Accept(link, r.bytes.data(), static_cast<int>(r.bytes.size()));
  return r;
}

// The end-of-link requests the substitute has seen, once they are at
// least `expected` (each link is served on a thread of its own, so the
// last ones may still be on their way), or after two seconds.
inline int EndsOfLinkSeen(int link, int expected) {
  int seen = 0;
  for (int i = 0; i < 200; i++) {
    seen = LastReceived(link, -1).header.at(1);
    if (seen >= expected) break;
    usleep(10000);
  }
  return seen;
}
