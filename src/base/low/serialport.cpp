// Opening a port through the platform's serial calls under an error trap, with its settings checked and the port
// entered in the open-file table; single characters in, and out with one short wait for the line.
#include "base/low/serialport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "platform/serial/serial.h"

namespace {

// How long a character may wait for the line before the write gives up.
constexpr int kWriteWaitMs = 50;

[[noreturn]] void ConfiguringError(const char* device) {
  IMPError(11, IMP_ERROR,
           NLSLookup("@ErrorConfiguringIOChannelForDevice_EXP_:Error configuring the I/O channel for device %s."),
           device);
  std::abort();  // an error of kind 1 does not come back
}

}  // namespace

SIO* SIOOpen(const char* device, const char* mode, int baud, int parity, int dataBits, int stopBits) {
  return IMPTrapValue<SIO*>(nullptr, [&]() -> SIO* {
    const char* name = device ? device : "";
    DebugOver(2, "Attempting to open device...\n");
    DebugOver(2, "Using host serial line\n");
    char path[4096];
    int port = -1;
    if (PLTSerialDevicePath(name, path, sizeof path)) port = PLTSerialOpen(path, mode && std::strcmp(mode, "rw") == 0);
    if (port < 0) {
      IMPError(11, IMP_ERROR, NLSLookup("@ErrorOpeningDevice_EXP_:Error opening device %s."), name);
      std::abort();
    }
    bool valid = PLTSerialBaudSupported(baud) && parity >= 0 && parity <= 2 && (dataBits == 7 || dataBits == 8) &&
                 (stopBits == 1 || stopBits == 2);
    if (!valid || !PLTSerialConfigure(port, baud, parity, dataBits, stopBits)) {
      PLTSerialClose(port);
      ConfiguringError(name);
    }
    auto* sio = new SIO{port};
    fpAlloc(name, GDB_FORMAT_SERIAL, sio);
    if (mode && (std::strchr(mode, 'w') || std::strchr(mode, '+'))) fpSETflag(sio, FPF_WRITE);
    return sio;
  });
}

int SIOClose(SIO* port) {
  if (!port) return 0;
  fpDealloc(port);
  int closed = PLTSerialClose(port->port);
  delete port;
  return closed;
}

int SIOGetChar(SIO* port, char* c) {
  if (!port || !c) return 0;
  if (PLTSerialWaiting(port->port) <= 0) return 0;
  return PLTSerialRead(port->port, c, 1) == 1;
}

int SIOPutChar(SIO* port, char c) {
  if (!port) return 0;
  int put = PLTSerialWrite(port->port, &c, 1, 0);
  if (put == 1) return 1;
  Debug("Write failed...error code %x.\n", static_cast<unsigned>(errno));
  if (put < 0) return 0;
  put = PLTSerialWrite(port->port, &c, 1, kWriteWaitMs);
  if (put == 1) {
    Debug("Wait succeeded.  Getting overlapped result.\n");
    return 1;
  }
  Debug(put < 0 ? "Wait failed.\n" : "Timeout failure.\n");
  return 0;
}
