// Serial ports: a communications device opened with the usual line
// settings, moving single characters. Every open port is entered in the
// open-file table under its device name, the port record being the handle.
#pragma once

#include "platform/export/zyqapi.h"

// One open port.
struct ZYQ_API SIO {
  int port;  // the host's descriptor
};

// Opens the device ("COM1" names the first serial line; a path is used as
// given) for reading and writing when the mode is exactly "rw", else for
// reading only, with baud rate 300, 1200, 2400, 4800, 9600, 19200 or 38400,
// parity 0 none, 1 odd, 2 even, data bits 7 or 8 and stop bits 1 or 2. The
// port, or null after an error report (kind 1) naming the device.
ZYQ_API SIO* SIOOpen(const char* device, const char* mode, int baud, int parity, int dataBits, int stopBits);
// Takes the port out of the open-file table and closes it: 1, or 0 when
// closing failed.
ZYQ_API int SIOClose(SIO* port);
// 1 when a waiting character was read into *c; 0 at once when none waits.
ZYQ_API int SIOGetChar(SIO* port, char* c);
// 1 when the character went out; 0 when the line did not take it within
// 50 milliseconds or failed.
ZYQ_API int SIOPutChar(SIO* port, char c);
