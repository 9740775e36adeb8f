// The device list and drawing contexts: registering and querying devices, creating and destroying a context, and
// opening and closing a device on it.

#include "base/omxrst/devices.h"

#include "base/low/impexit.h"
#include "base/omxrst/areanest.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/seams.h"

#include <cstdlib>
#include <cstring>

namespace {

// Head of a singly linked list kept in registration order. Each entry owns its name and function
// table, while open contexts only borrow the table's pointer.
OMXDevice_t* gDevices = nullptr;

OMXDevice_t* FindDevice(const char* name) {
  for (OMXDevice_t* d = gDevices; d; d = d->next)
    if (std::strcmp(d->name, name) == 0) return d;
  return nullptr;
}

// The pointer is cleared because OMXDestroyVDS frees the pattern again after OMXCloseDevice has
// done so.
void FreePattern(VDS_t* vds) {
  OMXFreePattern(vds->pattern);
  vds->pattern = nullptr;
}

}  // namespace

// Moves the head on before freeing an entry, so the list ends empty and a second call does
// nothing. Contexts must be closed first, since their funcs point into these entries.
void OMXReleaseDeviceList() {
  while (gDevices) {
    OMXDevice_t* d = gDevices;
    gDevices = d->next;
    // This name is the copy made by the device's fill function, separate from the entry's own; it
    // is null when no fill was given.
    std::free(d->funcs->name);
    std::free(d->funcs);
    std::free(d->name);
    std::free(d);
  }
}

int OMXRegister(const char* name, uint32_t caps, OMXFillFunc fill) {
  if (!name) return 0;
  auto* d = static_cast<OMXDevice_t*>(std::calloc(1, sizeof(OMXDevice_t)));
  d->name = strdup(name);
  d->caps = caps;
  // Zeroed, so slots that fill leaves alone stay null, which the drawing calls read as "not
  // supported".
  d->funcs = static_cast<OMXDeviceFuncs_t*>(std::calloc(1, sizeof(OMXDeviceFuncs_t)));
  if (fill) fill(d->funcs);
  // Walking a pointer to the link, not to the entry, lets the empty list take the same path as the
  // append.
  OMXDevice_t** tail = &gDevices;
  while (*tail) tail = &(*tail)->next;
  *tail = d;
  return 1;
}

int RegisterOMXDevice() {
  static bool registered = false;
  if (registered) return 1;
  registered = true;
  OMXInitFont();
  OMXRegister("AI88", 0, EPSNativeFunction);
  OMXRegister("Memory", OMX_CAPS_SCREEN | OMX_CAPS_MEMORY, MEMNativeFunction);
  OMXRegister("PostScript Level 2", OMX_CAPS_HARDCOPY | OMX_CAPS_OWNFILE, PSGNativeFunction);
  OMXRegister("GDBExportFormat", OMX_CAPS_MEMORY | OMX_CAPS_OWNFILE, GDBExport24NativeFunction);
  OMXRegister("MemoryBit", OMX_CAPS_MEMORY, MEMBitNativeFunction);
  OMXRegister("HP RTL", OMX_CAPS_HARDCOPY | OMX_CAPS_OWNFILE, DSK3NativeFunction);
  OMXRegister("ZYQDSK file", OMX_CAPS_HARDCOPY | OMX_CAPS_OWNFILE, DSK24NativeFunction);
  IMPAtExit(OMXReleaseDeviceList);
  return 1;
}

OMXDevice_t* OMXGetDeviceList() { return gDevices; }

char** OMXQueryDevice(uint32_t mask) {
  size_t n = 0;
  for (OMXDevice_t* d = gDevices; d; d = d->next) ++n;
  // Sized for the whole list plus one. Zeroed entries after the last match provide the terminator,
  // however few devices match.
  auto** names = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
  size_t i = 0;
  // All bits of the mask must be present: screen and memory together select only "Memory" among
  // the built-in devices, and a mask of 0 selects every device.
  for (OMXDevice_t* d = gDevices; d; d = d->next)
    if ((d->caps & mask) == mask) names[i++] = d->name;
  return names;
}

// Zeroed memory supplies the null pointers and a black RGB colour; the lines below set what must
// not be zero, such as a white background, scales of 1 and full opacity.
VDS_t* OMXCreateVDS() {
  auto* vds = static_cast<VDS_t*>(std::calloc(1, sizeof(VDS_t)));
  vds->speed = 15;
  vds->color.space = OMX_RGB;
  vds->backColor.space = OMX_RGB;
  std::memset(vds->backColor.c.byte, 255, 3);
  vds->recolor = 1;
  vds->transparency = 1.0;
  vds->mixMode = 1;
  vds->joinStyle = 1;
  vds->lineWidth = 1.0;
  vds->outsideArea = 1;
  vds->scaling = 1;
  vds->rep2pix = 1.0;
  vds->vec2pixX = 1.0;
  vds->vec2pixY = 1.0;
  return vds;
}

void OMXDestroyVDS(VDS_t* vds) {
  if (!vds) return;
  // A context dropped while its device is still open would leave the
  // device's output unfinished and its records behind.
  OMXCloseDevice(vds);
  // OMXCloseDevice returns early when the context has no device record, so the anchor, pattern and
  // mask are freed here as well. After a real close they are null and freeing them does nothing.
  std::free(vds->anchor);
  FreePattern(vds);
  std::free(vds->mask);
  OMXFreeArea(vds);
  std::free(vds);
}

int OMXOpenDevice(VDS_t* vds, const char* name, ...) {
  if (!vds || !name) return 0;
  OMXDevice_t* device = FindDevice(name);
  if (!device) return 0;
  // Opening over an open device would lose its output and its records.
  if (vds->funcs) OMXCloseDevice(vds);
  if (!vds->devInfo) vds->devInfo = static_cast<OMXDevInfo_t*>(std::calloc(1, sizeof(OMXDevInfo_t)));
  std::free(vds->devInfo->name);
  vds->devInfo->name = strdup(device->name);
  vds->devInfo->caps = device->caps;
  // Borrowed from the registry, not copied, so contexts on the same device share one table.
  vds->funcs = device->funcs;
  if (!vds->funcs->Open) return 0;
  va_list args;
  va_start(args, name);
  // The device reads the remaining arguments in its own order and types, which nothing here
  // checks; "MemoryBit" expects width, height, the own-buffer flag and perhaps a buffer.
  int result = vds->funcs->Open(vds, &args);
  va_end(args);
  return result;
}

int OMXCloseDevice(VDS_t* vds) {
  if (!vds || !vds->devInfo) return 0;
  // The device's Close runs first, while its record, pattern and mask still exist. Clearing
  // devInfo afterwards makes a second close return 0 at once, which lets OMXOwnedDevice close and
  // then destroy.
  int result = vds->funcs && vds->funcs->Close ? vds->funcs->Close(vds) : 0;
  std::free(vds->devInfo->name);
  std::free(vds->devInfo);
  vds->devInfo = nullptr;
  std::free(vds->anchor);
  vds->anchor = nullptr;
  FreePattern(vds);
  vds->funcs = nullptr;
  vds->maskOn = 0;
  std::free(vds->mask);
  vds->mask = nullptr;
  return result;
}

uint32_t OMXGetDeviceCaps(VDS_t* vds) { return vds && vds->devInfo ? vds->devInfo->caps : 0; }

// The text belongs to the context's record and is freed when the device is closed or another one
// is opened.
const char* OMXGetDevName(VDS_t* vds) { return vds && vds->devInfo ? vds->devInfo->name : nullptr; }
