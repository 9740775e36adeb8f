// Pen tablets of the host: a small tablet-driver interface of six calls
// (information, open, close, packets, read and write a context) over the
// kernel's input devices. A pen tablet is an input device with a pen tool
// and absolute x and y that the user may read.
//
// Buttons are numbered as the device reports them, from zero: 0 the tip,
// 1 and 2 the barrel buttons. A context reports in one of two packet modes:
// absolute (one packet per button pressed, holding that button's number) or
// relative buttons (a packet per position or button change, the button
// number in the low 16 bits and the change in the high 16: 0 none, 1
// released, 2 pressed).
#pragma once

#include <cstdint>

enum {
  PLT_PEN_DEFAULT_CONTEXT = 3,  // information category: index 0, the default context
  PLT_PEN_DEVICES = 100,        // index 1: the device's name
  PLT_PEN_CURSORS = 200,        // index 7: the button map, one byte per button
  PLT_PEN_RELATIVE_BUTTONS = 0x40
};

struct PLTPenContext {
  uint32_t packetData;  // what packets hold (kept as given)
  uint32_t packetMode;  // PLT_PEN_RELATIVE_BUTTONS or 0
};

struct PLTPenPacket {
  int32_t x, y;
  uint32_t buttons;
};

// The size of the information asked for, copied to `output` when it is not
// null; 0 when there is no pen tablet or no such information.
unsigned PLTPenInfo(unsigned category, unsigned index, void* output);
// A context on the pen tablet for the window, or null.
void* PLTPenOpen(void* window, const PLTPenContext* context, int enable);
int PLTPenClose(void* context);
// Takes up to `count` packets that wait, without waiting; a count of 0
// discards every packet that waits. The number taken.
int PLTPenPacketsGet(void* context, int count, PLTPenPacket* packets);
int PLTPenGet(void* context, PLTPenContext* out);
int PLTPenSet(void* context, const PLTPenContext* in);

// Where pen tablets are looked for (null: "/dev/input"), and a descriptor
// delivering recorded input events in their place (-1: look for devices).
void PLTPenSearchIn(const char* directory);
void PLTPenUseEvents(int descriptor, const char* name);
