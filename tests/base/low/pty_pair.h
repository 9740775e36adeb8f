// A pseudo-terminal pair standing in for a serial line: the code under test
// opens the terminal side by its path, the test plays the device on the
// other side. Every read of the device side is bounded by a time-out.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

class PtyPair {
 public:
  PtyPair() {
    char name[256] = {};
    if (openpty(&device_, &terminal_, name, nullptr, nullptr) != 0) return;
    path_ = name;
    fcntl(device_, F_SETFL, fcntl(device_, F_GETFL) | O_NONBLOCK);
    // Until the code under test sets the line up, nothing is echoed back.
    termios state;
    if (tcgetattr(terminal_, &state) == 0) {
      cfmakeraw(&state);
      tcsetattr(terminal_, TCSANOW, &state);
    }
  }
  ~PtyPair() {
    if (device_ >= 0) close(device_);
    if (terminal_ >= 0) close(terminal_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return device_ >= 0 && !path_.empty(); }
  // The terminal side's path, what a serial port is opened on.
  const char* path() const { return path_.c_str(); }
  // The terminal side, whose line settings the code under test set.
  int terminal() const { return terminal_; }

  // Sends bytes as the device would, and waits until the terminal side
  // holds them, so that a read that does not wait sees them.
  void Send(const std::string& bytes) {
    Stream(bytes);
    for (int i = 0; i < 200 && Waiting() < static_cast<int>(bytes.size()); i++) usleep(1000);
  }
  // Sends bytes without waiting for them to arrive (a device that sends
  // all the time while the other side reads).
  void Stream(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(device_, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (!WaitFor(POLLOUT, 1000))
        return;
    }
    tcdrain(device_);
  }
  // Everything the terminal side sent within the time-out, stopping early
  // once `count` bytes came.
  std::string Receive(size_t count, int timeoutMs = 1000) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
      char buf[256];
      ssize_t n = read(device_, buf, sizeof buf < count - got.size() ? sizeof buf : count - got.size());
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
        continue;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !WaitFor(POLLIN, static_cast<int>(left.count()))) break;
    }
    return got;
  }

 private:
  bool WaitFor(short events, int timeoutMs) {
    pollfd p{device_, events, 0};
    return poll(&p, 1, timeoutMs) > 0;
  }
  int Waiting() {
    int n = 0;
    return ioctl(terminal_, FIONREAD, &n) == 0 ? n : 0;
  }

  int device_ = -1;
  int terminal_ = -1;
  std::string path_;
};
