// The two port slots: opening with the settings mapped onto the platform's serial calls and the time limit given in
// hundredths of a second, raw and line reads, writes, discarding and closing, and their entries for other languages.
#include "base/low/tabletport.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "platform/serial/serial.h"

namespace {

constexpr int kSlots = 2;
// The pause before looking for input and after each byte of a record,
// long enough for the next byte of a tablet at serial speed.
constexpr int kPauseUs = 5000;

struct Slot {
  int port = -1;
  int waitMs = 0;  // -1 without limit
  bool inUse = false;
};
Slot gSlots[kSlots];

// The slot of an id in use, or null after the operation's trace.
Slot* SlotOf(int id, const char* operation) {
  int slot = id - 1;
  if (slot < 0 || slot >= kSlots) {
    Debug("ERROR %s with nTabletId < 0 || nTabletId >= nTABLETMAX  \n", operation);
    return nullptr;
  }
  if (!gSlots[slot].inUse) {
    Debug("ERROR %s  with sTable[nTabletId].bInUse FALSE  \n", operation);
    return nullptr;
  }
  return &gSlots[slot];
}

}  // namespace

int PCTabletOpen(const char* device, int baud, int parity, int dataBits, int stopBits, double timeout) {
  Debug("TabletOpenNT\n");
  Slot* slot = nullptr;
  for (Slot& s : gSlots)
    if (!s.inUse) {
      slot = &s;
      break;
    }
  if (!slot) return -1;
  char path[4096];
  int port = PLTSerialDevicePath(device ? device : "", path, sizeof path) ? PLTSerialOpen(path, 1) : -1;
  if (port < 0) {
    Debug("TBLIO Error in open\n");
    return -1;
  }
  if (baud != 0 && !PLTSerialBaudSupported(baud)) {
    PLTSerialClose(port);
    return -1;
  }
  int lineParity = parity == 1 ? 1 : parity == 2 ? 2 : parity == 3 ? 0 : -1;
  if (!PLTSerialConfigure(port, baud == 0 ? -1 : baud, lineParity, dataBits == 7 || dataBits == 8 ? dataBits : -1,
                          stopBits == 1 || stopBits == 2 ? stopBits : -1)) {
    PLTSerialClose(port);
    return -1;
  }
  slot->port = port;
  slot->inUse = true;
  if (timeout == 0)
    slot->waitMs = 0;
  else if (timeout < 0)
    slot->waitMs = -1;
  else
    slot->waitMs = timeout >= 2e8 ? 0x7fffffff : static_cast<int>(timeout) * 10;
  PLTSerialDiscard(port, 1, 1);
  return static_cast<int>(slot - gSlots) + 1;
}

int PCTabletClose(int id) {
  Slot* slot = SlotOf(id, "TableCloseNT");
  if (!slot) return 0;
  int closed = PLTSerialClose(slot->port);
  slot->port = -1;
  slot->inUse = false;
  return closed;
}

int PCTabletWrite(int id, int count, const char* bytes) {
  Slot* slot = SlotOf(id, "TableWriteNT");
  if (!slot) return 0;
  Debug(" TabletWriteNT nTabletId = %d\n", id - 1);
  if (count <= 0 || !bytes) return 0;
  int written = PLTSerialWrite(slot->port, bytes, static_cast<size_t>(count), slot->waitMs);
  return written < 0 ? 0 : written;
}

int PCTabletFlush(int id) {
  Slot* slot = SlotOf(id, "TableFlushNT");
  if (!slot) return 0;
  return PLTSerialDiscard(slot->port, 1, 1);
}

int PCTabletReadRaw(int id, int count, char* buffer) {
  Slot* slot = SlotOf(id, "TableReadRawNT");
  if (!slot) return 0;
  USleep(kPauseUs);
  if (count <= 0 || !buffer || PLTSerialWaiting(slot->port) <= 0) return 0;
  int got = PLTSerialRead(slot->port, buffer, static_cast<size_t>(count));
  return got < 0 ? 0 : got;
}

int PCTabletRead(int id, int length, char* buffer) {
  Slot* slot = SlotOf(id, "TableReadNT");
  if (!slot) return 0;
  PLTSerialDiscard(slot->port, 1, 0);
  int held = 0;
  char c;
  while (PCTabletReadRaw(id, 1, &c) == 1) {
    USleep(kPauseUs);
    if (held == length) return length;
    if (c == '\r' || c == '\n') {
      held = 0;
      continue;
    }
    Debug("[c = %c]\n", c);
    if (held < length) buffer[held++] = c;
  }
  if (length >= 1 && held == length) return length;
  // No complete record: nothing in the buffer may pass for a point.
  if (length >= 1 && buffer) std::memset(buffer, 0, static_cast<size_t>(length));
  return 0;
}

int PCTabletWaitMs(int id) {
  int slot = id - 1;
  if (slot < 0 || slot >= kSlots || !gSlots[slot].inUse) return 0;
  return gSlots[slot].waitMs;
}

int tblope_(int* id, const char* device, int* baud, int* parity, int* dataBits, int* stopBits, double* timeout) {
  std::string name;
  for (int i = 0; device && i < 31 && device[i] && device[i] != ' '; i++) name += device[i];
  bool com = name.size() >= 4 && strncasecmp(name.c_str(), "COM", 3) == 0 && name[3] >= '1' && name[3] <= '4';
  if (!com) {
    if (id) *id = -1;
    return 0;
  }
  name.resize(4);
  int opened = PCTabletOpen(name.c_str(), baud ? *baud : 0, parity ? *parity : 0, dataBits ? *dataBits : 0,
                            stopBits ? *stopBits : 0, timeout ? *timeout : 0.0);
  if (id) *id = opened;
  return 1;
}

int tblclo_(int* id) {
  PCTabletClose(id ? *id : -1);
  return 1;
}

int tblwri_(int* id, int* count, const char* bytes) { return PCTabletWrite(id ? *id : -1, count ? *count : 0, bytes); }

int tblrea_(int* id, int* length, char* buffer) { return PCTabletRead(id ? *id : -1, length ? *length : 0, buffer); }
