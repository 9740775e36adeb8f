// A pseudo-terminal pair for the console tests: the far end stands in for
// the user's terminal, the near end is put in place of a standard stream
// (output or input) while the object lives.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class ConsolePty {
 public:
  // Puts the terminal end in place of descriptor `fd` (1: standard output,
  // 0: standard input). Output is passed through unchanged (no "\r" added).
  explicit ConsolePty(int fd) : fd_(fd) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios t;
    tcgetattr(slave_, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave_, TCSANOW, &t);
    std::fflush(stdout);
    saved_ = dup(fd_);
    dup2(slave_, fd_);
  }
  ~ConsolePty() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, fd_);
      close(saved_);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  ConsolePty(const ConsolePty&) = delete;
  ConsolePty& operator=(const ConsolePty&) = delete;

  bool ok() const { return saved_ >= 0; }
  int terminal() const { return slave_; }
  // Types the text on the terminal.
  void Type(const std::string& text) { (void)!write(master_, text.data(), text.size()); }
  // Everything the terminal has shown since the last call.
  std::string Shown() {
    std::fflush(stdout);
    std::string text;
    char buf[4096];
    pollfd p = {master_, POLLIN, 0};
    while (poll(&p, 1, 50) == 1 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  int fd_;
  int master_ = -1;
  int slave_ = -1;
  int saved_ = -1;
};
