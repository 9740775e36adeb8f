// The SCSI pass-through: one command with its data to an open tape device,
// carried by a transport (the host's generic SCSI driver, or whatever a
// caller installs in its place), its outcome turned into a status code.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct SCSIDevice;

// The largest data transfer and command block one request may carry.
enum { SCSI_PASS_MAX_DATA = 131072, SCSI_PASS_MAX_CDB = 16, SCSI_SENSE_LENGTH = 18 };

// One command.
struct ZYQ_API ScsiPassRequest {
  SCSIDevice* device;  // its handle is used; its sense area receives the sense data
  int32_t dataLength;  // 0 for a command without data
  void* data;
  const uint8_t* cdb;
  int16_t cdbLength;
  uint8_t readFlag;  // nonzero: data flows from the device
};

// What carries commands to devices. `execute` answers the target's status
// byte, or -1 when the request was not carried out (`hostStatus` says why).
struct SCSITransport {
  int (*open)(int target);
  int (*execute)(int handle, const uint8_t* cdb, int cdbLength, void* data, uint32_t dataLength, int direction,
                 uint8_t* sense, int senseLength, int timeoutSeconds, int* hostStatus);
  void (*close)(int handle);
};

// Status code of the command: 1 good; 0x800 plus the sense key for a check
// condition with current fixed-format sense data, 0x1000 plus the key for
// other sense data; 0x2000 plus the status byte for any other status;
// 0x4000 plus the host status when the transport failed to carry it and
// 0x8000 for a request refused before it was sent (too much data, a
// command block too long).
ZYQ_API int ScsiPassThrough(ScsiPassRequest* request);

// Installs the transport used from now on (null puts back the host's);
// answers the one it replaces.
const SCSITransport* SCSISetTransport(const SCSITransport* transport);
const SCSITransport* SCSIGetTransport();
