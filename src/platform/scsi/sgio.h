// SCSI commands to a tape drive through the host's generic SCSI driver
// (/dev/sgN and the SG_IO request), so that nothing else in the system
// talks to it directly.
#pragma once

#include <cstdint>

// Direction of a command's data.
enum { PLT_SCSI_OUT = 0, PLT_SCSI_IN = 1, PLT_SCSI_NONE = 2 };

// Opens, for reading and writing and without sharing, the generic SCSI
// device whose address (host:channel:target:lun) has the target id and
// which reports a sequential-access device; the descriptor, or -1.
int PLTScsiOpenTape(int target);
// Runs one command and waits for it at most `timeoutSeconds`. Answers the
// target's status byte (0 good, 2 check condition, 8 busy, ...), with the
// sense data (at most `senseLength` bytes) in `sense`; or -1 when the
// request was not carried out, `hostStatus` then holding why (the host
// adapter's or driver's status, or the system error number).
int PLTScsiExecute(int handle, const uint8_t* cdb, int cdbLength, void* data, uint32_t dataLength, int direction,
                   uint8_t* sense, int senseLength, int timeoutSeconds, int* hostStatus);
void PLTScsiClose(int handle);
