// Text on the GDI devices.
#include "gearkit/gdidevice.h"

int GDIDrawText(VDS_t*, const char*, const GDBVertex*) { return 0; }

int GDIGetTextBox(VDS_t*, const char*, int32_t* width, int32_t* height) {
  *width = *height = 0;
  return 0;
}
