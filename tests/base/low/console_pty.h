// The terminal side of a pseudo-terminal pair put in place of a standard
// descriptor (1: standard output, 0: standard input) while the object
// lives, for the console tests: the device side stands in for the user's
// terminal. Output is passed through raw (no "\r" added, no echo until a
// test turns it on).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pty_pair.h"

class ConsolePty {
 public:
  explicit ConsolePty(int fd) : fd_(fd) {
    if (!pty_.ok()) return;
    terminal_ = open(pty_.path(), O_RDWR | O_NOCTTY);
    if (terminal_ < 0) return;
    std::fflush(stdout);
    saved_ = dup(fd_);
    dup2(terminal_, fd_);
  }
  ~ConsolePty() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, fd_);
      close(saved_);
    }
    if (terminal_ >= 0) close(terminal_);
  }
  ConsolePty(const ConsolePty&) = delete;
  ConsolePty& operator=(const ConsolePty&) = delete;

  bool ok() const { return saved_ >= 0; }
  int terminal() const { return terminal_; }
  // Types the text on the terminal.
  void Type(const std::string& text) { pty_.Send(text); }
  // Everything the terminal has shown since the last call.
  std::string Shown() {
    std::fflush(stdout);
    return pty_.Receive(1 << 20, 100);
  }

 private:
  PtyPair pty_;
  int fd_;
  int terminal_ = -1;
  int saved_ = -1;
};
