// The device registry and the life cycle of a drawing context: devices
// register a function table under a name; a context opens a device by that
// name and every drawing call goes to the open device's table.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

// Registers the built-in devices once per process (later calls return 1 at
// once), after initialising the font list.
ZYQ_API int RegisterOMXDevice();
// Appends a device with a fresh table filled by fill. Names are not checked
// for duplicates: the first registration under a name is the one found.
ZYQ_API int OMXRegister(const char* name, uint32_t caps, OMXFillFunc fill);
ZYQ_API OMXDevice_t* OMXGetDeviceList();
// A null-terminated array (malloc, the caller frees it) of the names of the
// devices whose bits include every bit of the mask, in registration order.
// The names belong to the registry.
ZYQ_API char** OMXQueryDevice(uint32_t mask);

ZYQ_API VDS_t* OMXCreateVDS();
ZYQ_API void OMXDestroyVDS(VDS_t* vds);
// Opens the device registered under exactly this name and returns the
// result of its Open; 0, with the context as it was, for an unknown name.
ZYQ_API int OMXOpenDevice(VDS_t* vds, const char* name, ...);
ZYQ_API int OMXCloseDevice(VDS_t* vds);

// A drawing context of its own, closed and freed however the drawing ends.
struct OMXOwnedDevice {
  VDS_t* vds = OMXCreateVDS();
  OMXOwnedDevice() = default;
  OMXOwnedDevice(const OMXOwnedDevice&) = delete;
  OMXOwnedDevice& operator=(const OMXOwnedDevice&) = delete;
  ~OMXOwnedDevice() {
    OMXCloseDevice(vds);
    OMXDestroyVDS(vds);
  }
};
ZYQ_API uint32_t OMXGetDeviceCaps(VDS_t* vds);
ZYQ_API const char* OMXGetDevName(VDS_t* vds);

// Frees every registry entry; the exit function of the registry.
void OMXReleaseDeviceList();
