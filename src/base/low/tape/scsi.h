// SCSI-2 sequential-access tape drives: opening a drive by target id, the
// six-byte commands the tape layer needs, and the translation of a
// command's status and sense data into result codes.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Block sizes of a drive.
struct SCSIBlockSize {
  int32_t maximum;  // largest block, bytes (0: not known)
  int32_t minimum;  // smallest block, bytes
  int32_t length;   // block length in fixed-block mode
  int32_t fixed;    // 1 fixed-block mode, 0 variable
};

// How commands reach a drive.
enum { SCSI_PATH_NONE = 0, SCSI_PATH_ASPI = 1, SCSI_PATH_NT = 2 };

// One opened drive.
struct ZYQ_API SCSIDevice {
  uint8_t adapter;
  uint8_t target;
  int handle;  // the transport's handle of the open device
  int path;    // SCSI_PATH_...
  int status;  // status code of the last command (below)
  SCSIBlockSize blockSize;
  uint8_t inquiry[96];
  uint8_t sense[18];    // sense data of the last command
  int pendingFilemark;  // a filemark met by a read that also gave data
};

// Status codes of a command.
enum {
  SCSI_STATUS_GOOD = 1,
  SCSI_STATUS_CHECK = 0x800,      // plus the sense key: current sense data
  SCSI_STATUS_DEFERRED = 0x1000,  // plus the sense key: deferred sense data
  SCSI_STATUS_TARGET = 0x2000,    // plus the target's status byte
  SCSI_STATUS_HOST = 0x4000,      // plus the host adapter's status
  SCSI_STATUS_FAILED = 0x8000     // the request was not carried out
};

// Result codes the operations store through their result argument.
enum {
  SCSI_RESULT_OK = 0,
  SCSI_RESULT_NO_DEVICE = 6,    // no tape device could be reached at the id
  SCSI_RESULT_INQUIRY = 7,      // INQUIRY failed after the unit was ready
  SCSI_RESULT_NOT_READY = 8,    // TEST UNIT READY failed
  SCSI_RESULT_READ_SHORT = 16,  // short block; the count is what was read
  SCSI_RESULT_READ_FILEMARK = 17,
  SCSI_RESULT_READ_EOM = 18,
  SCSI_RESULT_READ_ERROR = 19,
  SCSI_RESULT_WRITE_SHORT = 32,  // the count is what was written
  SCSI_RESULT_WRITE_FILEMARK = 33,
  SCSI_RESULT_WRITE_ERROR = 35,
  SCSI_RESULT_WRITE_NO_SENSE = 36,
  SCSI_RESULT_SPACE_FILEMARK = 49,
  SCSI_RESULT_SPACE_EOM = 50,
  SCSI_RESULT_SPACE_ERROR = 51,
  SCSI_RESULT_SPACE_NO_SENSE = 52
};

// Operations of SCSIIOControl.
enum {
  SCSI_OP_WRITE_FILEMARKS = 1,
  SCSI_OP_BSF = 2,  // skip filemarks backwards
  SCSI_OP_FSF = 3,
  SCSI_OP_BSR = 4,  // skip blocks backwards
  SCSI_OP_FSR = 5,
  SCSI_OP_REWIND = 6
};

// One entry of the density-code table, each field a short text.
struct TapeDensityDesc {
  char mm[8];      // tape width, millimetres
  char inches[8];  // tape width, inches
  char tracks[8];
  char bpmm[8];   // bits per millimetre
  char bpi[8];    // bits per inch
  char type[12];  // "reel", "cartridge" or "cassette"
};

// Opens the drive at the target id (0 to 8) for sequential access (flag
// 1): the device, or null with the result code set.
ZYQ_API SCSIDevice* SCSIOpen(int target, int sequential, int* result);
ZYQ_API int SCSIClose(SCSIDevice* device);
// Transfers one block (or, in fixed-block mode, whole blocks) of at most
// *count bytes; *count becomes what was moved. 1 on success or on a
// handled condition (short block, filemark), else 0.
ZYQ_API int SCSIRead(SCSIDevice* device, int* count, void* buffer, int* result);
ZYQ_API int SCSIWrite(SCSIDevice* device, int* count, const void* buffer, int* result);
// Runs an SCSI_OP_... operation *count times; after a handled condition
// *count becomes what was done. 1 or 0.
ZYQ_API int SCSIIOControl(SCSIDevice* device, int operation, int* count, int* result);
// These give 1 when the command succeeded.
ZYQ_API int SCSIModeSense(SCSIDevice* device, uint8_t* buffer12);
ZYQ_API int SCSIModeSelect(SCSIDevice* device, const uint8_t* buffer12);
ZYQ_API int SCSIInquire(SCSIDevice* device, uint8_t* buffer36);
ZYQ_API int SCSITestUnitReady(SCSIDevice* device);
ZYQ_API int SCSIEject(SCSIDevice* device);
ZYQ_API int SCSIReadBlockLimits(SCSIDevice* device, uint8_t* buffer6);
ZYQ_API void SCSISetBlockSize(SCSIDevice* device, const SCSIBlockSize* blockSize);
ZYQ_API SCSIBlockSize SCSIGetBlockSize(SCSIDevice* device);
ZYQ_API int SCSIGetStatus(SCSIDevice* device);
// 1 and the entry for a listed density code (0 is the device default, all
// fields "---"), 0 for any other.
ZYQ_API int GetTapeDensityDesc(int code, TapeDensityDesc* entry);

// Sends one command and waits for it: 1 when its status is good. A busy
// target is asked again until it takes the command or the busy wait runs
// out, which leaves the busy status.
ZYQ_API int SCSICmd(SCSIDevice* device, int dataLength, void* data, int readFlag, int cdbLength, const uint8_t* cdb);
// The pass-through sender: the status code of one command.
ZYQ_API int WIN32SendSCSI(SCSIDevice* device, int dataLength, void* data, int readFlag, int cdbLength,
                          const uint8_t* cdb);
// Traces the device's last status and sense data.
ZYQ_API void SCSIErrorDebugDisplay(const SCSIDevice* device);
// The text of an additional sense code and qualifier; null when not listed.
const char* SCSISenseDescription(int asc, int ascq);
// How long a busy target is asked again, in milliseconds; the former wait.
int SCSISetBusyWait(int milliseconds);
