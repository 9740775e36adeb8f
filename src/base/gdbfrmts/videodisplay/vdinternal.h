// The display records that the display-channel operations, the device
// interface and the driver share.
#pragma once

#include <cstdio>

struct VDDisplay {
  VDDisplay* next;
  FILE* handle;
  int kind;
  int width, height;
  int imagePlanes, graphicPlanes;
  int capabilities;  // the link's flags, 0 without a link
  int link;
  int vectorSegments;
};

// The current display (the one promoted last), null when none is open.
VDDisplay* VDCurrent();
// The handle's display, made the current one; error `error` naming `name`
// (kind 0) when the handle is no open display.
VDDisplay* VDCheckDevice(FILE* handle, int error, const char* name);
