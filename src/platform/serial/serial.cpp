// Serial ports over termios: "COMn" names mapped to /dev/ttyS(n-1), raw lines at the supported speeds, reads that
// never wait and writes that wait for room up to a time limit.
#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Zero marks a rate outside the list. It is also the value of B0, which termios takes as a request
// to hang up, so PLTSerialConfigure has to reject it before setting a speed.
speed_t BaudConstant(int baud) {
  switch (baud) {
    case 300:
      return B300;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    default:
      return 0;
  }
}

}  // namespace

int PLTSerialBaudSupported(int baud) { return BaudConstant(baud) != 0; }

int PLTSerialDevicePath(const char* name, char* path, size_t size) {
  if (!name || !path || size == 0) return 0;
  int written;
  char* end = nullptr;
  long number = 0;
  // Checking for a first digit of 1 to 9 keeps strtol from accepting a sign, blanks or a leading
  // zero. When the check fails, `end` stays null and the name is treated as a path.
  if (strncasecmp(name, "COM", 3) == 0 && name[3] >= '1' && name[3] <= '9') number = strtol(name + 3, &end, 10);
  // The whole rest of the name must be the number: "com3" gives /dev/ttyS2, while "COM3x" and
  // "COM257" are copied unchanged as paths.
  if (end && *end == '\0' && number >= 1 && number <= 256)
    written = snprintf(path, size, "/dev/ttyS%ld", number - 1);
  else
    written = snprintf(path, size, "%s", name);
  // snprintf answers the length it needed without the terminator, so a result equal to `size` was
  // cut short: "/dev/ttyS2" has 10 characters and needs 11 bytes.
  return written >= 0 && static_cast<size_t>(written) < size;
}

int PLTSerialOpen(const char* path, int readWrite) {
  if (!path) return -1;
  int port;
  do {
    // O_NONBLOCK keeps the open from waiting for a carrier, and it stays set on the descriptor.
    // PLTSerialRead and PLTSerialWrite depend on it to get EAGAIN instead of blocking.
    port = open(path, (readWrite ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (port < 0 && errno == EINTR);
  if (port < 0) return -1;
  if (!isatty(port)) {
    close(port);
    return -1;
  }
  return port;
}

int PLTSerialConfigure(int port, int baud, int parity, int dataBits, int stopBits) {
  termios state;
  // Settings gather in this copy and reach the line only at tcsetattr, so a rejected value returns
  // 0 with the line untouched.
  if (tcgetattr(port, &state) != 0) return 0;
  cfmakeraw(&state);
  // CLOCAL makes the line ignore the modem's carrier signal, and CREAD turns the receiver on.
  state.c_cflag |= CLOCAL | CREAD;
  // Reads come back at once with whatever waits.
  state.c_cc[VMIN] = 0;
  state.c_cc[VTIME] = 0;
  if (baud != -1) {
    speed_t speed = BaudConstant(baud);
    if (speed == 0) return 0;
    cfsetispeed(&state, speed);
    cfsetospeed(&state, speed);
  }
  if (parity != -1) {
    if (parity < 0 || parity > 2) return 0;
    // Odd parity needs both flags and even parity only PARENB, so a PARODD left from earlier would
    // turn even into odd.
    state.c_cflag &= ~(PARENB | PARODD);
    if (parity == 1) state.c_cflag |= PARENB | PARODD;
    if (parity == 2) state.c_cflag |= PARENB;
  }
  if (dataBits != -1) {
    if (dataBits != 7 && dataBits != 8) return 0;
    // CSIZE is a mask over several bits, so the old size must be cleared before the new one is
    // merged in.
    state.c_cflag = (state.c_cflag & ~CSIZE) | (dataBits == 7 ? CS7 : CS8);
  }
  if (stopBits != -1) {
    if (stopBits != 1 && stopBits != 2) return 0;
    if (stopBits == 2)
      state.c_cflag |= CSTOPB;
    else
      state.c_cflag &= ~CSTOPB;
  }
  if (tcsetattr(port, TCSANOW, &state) == 0) return 1;
  // A driver may keep what it cannot do (a pseudo-terminal keeps eight bits
  // without parity) and the C library then reports failure although the
  // line took the rest. The line counts as set up when it is raw at the
  // asked speed.
  termios now;
  if (tcgetattr(port, &now) != 0) return 0;
  return (now.c_lflag & ICANON) == 0 && now.c_cc[VMIN] == 0 && now.c_cc[VTIME] == 0 &&
         cfgetispeed(&now) == cfgetispeed(&state) && cfgetospeed(&now) == cfgetospeed(&state);
}

int PLTSerialWaiting(int port) {
  int waiting = 0;
  if (ioctl(port, FIONREAD, &waiting) != 0) return -1;
  return waiting;
}

int PLTSerialRead(int port, void* bytes, size_t count) {
  if (count == 0) return 0;
  for (;;) {
    ssize_t got = read(port, bytes, count);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

int PLTSerialWrite(int port, const void* bytes, size_t count, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so a line that takes the bytes in small pieces cannot stretch the
  // limit. With a negative limit it is never consulted.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  const auto* next = static_cast<const unsigned char*>(bytes);
  size_t done = 0;
  while (done < count) {
    // Writing comes before any look at the clock, so even a limit of 0 sends whatever the line has
    // room for.
    ssize_t put = write(port, next + done, count - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      wait = static_cast<int>(left);
    }
    pollfd p{port, POLLOUT, 0};
    int ready = poll(&p, 1, wait);
    if (ready < 0 && errno != EINTR) return -1;
    // poll reports these states at once whatever was asked for, so going round again could spin
    // without progress.
    if (ready > 0 && (p.revents & (POLLERR | POLLNVAL))) return -1;
  }
  return static_cast<int>(done);
}

int PLTSerialDiscard(int port, int input, int output) {
  int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
  // With neither side chosen `which` holds TCOFLUSH, so this return must come before the flush.
  if (!input && !output) return 1;
  return tcflush(port, which) == 0;
}

int PLTSerialClose(int port) { return close(port) == 0; }
