// Serial communication devices (terminals in the host's terms): the few
// calls the runtime's serial ports make, so that nothing else in the system
// talks to termios directly.
//
// A port is a descriptor opened without becoming the process's controlling
// terminal and without blocking: reads return at once with what is waiting,
// writes that cannot go out are bounded by a wait of the caller's choosing.
#pragma once

#include <cstddef>

// The host path for a device name: "COMn" (any case, n from 1) names the
// n-th serial line, /dev/ttyS(n-1); any other name is a path used as given.
// 1 done; 0 when it does not fit in `size` bytes.
int PLTSerialDevicePath(const char* name, char* path, size_t size);
// Opens the device for reading and writing or for reading only; the
// descriptor, or -1.
int PLTSerialOpen(const char* path, int readWrite);
// Puts the line in raw mode (every byte passes unchanged, null bytes
// included) with the given settings: baud rate 300 to 38400 of the usual
// seven, parity 0 none, 1 odd, 2 even, data bits 7 or 8, stop bits 1 or 2.
// Values the caller passes as -1 are left as the line has them. 1 done;
// 0 when a value is not one of those or the line refused the settings.
int PLTSerialConfigure(int port, int baud, int parity, int dataBits, int stopBits);
// The number of bytes waiting to be read, or -1 on error.
int PLTSerialWaiting(int port);
// Reads at most `count` waiting bytes without waiting: the number read, 0
// when none waited, -1 on error.
int PLTSerialRead(int port, void* bytes, size_t count);
// Writes the bytes, waiting at most `timeoutMs` milliseconds (negative:
// without limit) for the line to take them: the number written (less than
// `count` when the wait ran out), -1 on error.
int PLTSerialWrite(int port, const void* bytes, size_t count, int timeoutMs);
// Discards what waits to be read and/or what waits to be sent. 1 done.
int PLTSerialDiscard(int port, int input, int output);
// 1 when the descriptor closed.
int PLTSerialClose(int port);
