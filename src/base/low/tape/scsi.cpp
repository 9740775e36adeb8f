// Opening a drive by target id (tested and inquired), the six-byte commands sent again while the target is busy,
// reads and writes cut to what one command may move, counted from the sense residue, a filemark kept for later.
#include "base/low/tape/scsi.h"

#include <cstdlib>
#include <cstring>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/tape/scsipass.h"
#include "platform/clock/clock.h"

namespace {

// Opcodes of the six-byte commands.
enum : uint8_t {
  kTestUnitReady = 0x00,
  kRewind = 0x01,
  kReadBlockLimits = 0x05,
  kRead = 0x08,
  kWrite = 0x0A,
  kWriteFilemarks = 0x10,
  kSpace = 0x11,
  kInquiry = 0x12,
  kModeSelect = 0x15,
  kModeSense = 0x1A,
  kLoadUnload = 0x1B
};

// The largest single transfer of a read or a write.
constexpr int kMaxTransfer = 0xC000;
// Bits of sense byte 2 besides the sense key.
constexpr uint8_t kSenseFilemark = 0x80;
constexpr uint8_t kSenseEndOfMedium = 0x40;
constexpr uint8_t kSenseIncorrectLength = 0x20;
// What a read buffer is filled with, so that the bytes a failed read still
// delivered can be told from the rest.
constexpr uint8_t kFill = 0xFE;

int gBusyWaitMs = 60 * 1000;

struct Cdb {
  uint8_t b[6] = {};
  explicit Cdb(uint8_t opcode) { b[0] = opcode; }
  // 24-bit big-endian count in bytes 2 to 4; a negative one in two's
  // complement.
  Cdb& Count(int32_t count) {
    uint32_t v = static_cast<uint32_t>(count) & 0xFFFFFFu;
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 8);
    b[4] = static_cast<uint8_t>(v);
    return *this;
  }
};

bool CurrentSense(int status) { return (status & 0xFF00) == SCSI_STATUS_CHECK; }
bool CheckCondition(int status) { return CurrentSense(status) || (status & 0xFF00) == SCSI_STATUS_DEFERRED; }

// The information field of the sense data: the part of the request that
// was not done, negative when the request was for more than there was.
int32_t Residue(const SCSIDevice* d) {
  uint32_t v = (static_cast<uint32_t>(d->sense[3]) << 24) | (static_cast<uint32_t>(d->sense[4]) << 16) |
               (static_cast<uint32_t>(d->sense[5]) << 8) | d->sense[6];
  return static_cast<int32_t>(v);
}

// The request of a read or write cut to what one command may move, in
// bytes; in fixed-block mode a whole number of blocks.
int Transfer(const SCSIDevice* d, int request, int32_t* cdbCount) {
  int bytes = request < kMaxTransfer ? request : kMaxTransfer;
  if (d->blockSize.maximum > 0 && bytes > d->blockSize.maximum) bytes = d->blockSize.maximum;
  if (bytes < 0) bytes = 0;
  if (d->blockSize.fixed && d->blockSize.length > 0) {
    *cdbCount = bytes / d->blockSize.length;
    return *cdbCount * d->blockSize.length;
  }
  *cdbCount = bytes;
  return bytes;
}

// The bytes moved when the sense data give a residue: the transfer less
// what was not done, never beyond the transfer.
int Moved(const SCSIDevice* d, int transfer) {
  int64_t residue = Residue(d);
  if (d->blockSize.fixed && d->blockSize.length > 0) residue *= d->blockSize.length;
  int64_t moved = transfer - residue;
  if (moved < 0) moved = 0;
  if (moved > transfer) moved = transfer;
  return static_cast<int>(moved);
}

int Simple(SCSIDevice* d, Cdb cdb, int length = 0, void* data = nullptr, int readFlag = 0) {
  if (!d) return 0;
  return SCSICmd(d, length, data, readFlag, 6, cdb.b);
}

int ChoosePath() {
  if (IMPGetEnv("ZYQASPI")) return SCSI_PATH_ASPI;
  switch (ZYQGetOSVersion(nullptr, nullptr)) {
    case 1:
      return SCSI_PATH_ASPI;
    case 100:
    case 101:
      return SCSI_PATH_NT;
    default:
      return SCSI_PATH_NONE;
  }
}

// The ASPI manager library does not exist on this system: the path fails
// the way a missing library does.
bool OpenAspi(int target) {
  if (target < 0) {
    Debug("SCSI ID < 0.\n");
    return false;
  }
  if (target > 8) {
    Debug("SCSI ID > 8.\n");
    return false;
  }
  Debug("ASPIDevice return Failure\n");
  return false;
}

bool OpenPassThrough(SCSIDevice* d, int target, int sequential) {
  if (target < 0 || target > 8) return false;
  if (sequential != 1) {
    Debug("WIN32OpenASPI error. Sequential access only supported.\n");
    return false;
  }
  d->handle = SCSIGetTransport()->open(target);
  d->adapter = 0;
  return d->handle >= 0;
}

}  // namespace

int SCSISetBusyWait(int milliseconds) {
  int former = gBusyWaitMs;
  gBusyWaitMs = milliseconds;
  return former;
}

int WIN32SendSCSI(SCSIDevice* device, int dataLength, void* data, int readFlag, int cdbLength, const uint8_t* cdb) {
  Debug("WIN32SendSCSI\n");
  Debug("hSCSIDevice = %x\n", static_cast<unsigned>(device->handle));
  ScsiPassRequest request{
      device, dataLength, data, cdb, static_cast<int16_t>(cdbLength), static_cast<uint8_t>(readFlag ? 1 : 0)};
  int status = ScsiPassThrough(&request);
  Debug("WIN32SendSCSI return\n");
  return status;
}

int SCSICmd(SCSIDevice* device, int dataLength, void* data, int readFlag, int cdbLength, const uint8_t* cdb) {
  const int64_t start = PLTMonotonicMillis();
  int status;
  for (;;) {
    status = device->path == SCSI_PATH_NT ? WIN32SendSCSI(device, dataLength, data, readFlag, cdbLength, cdb)
                                          : SCSI_STATUS_FAILED;
    if (status != SCSI_STATUS_TARGET + 8) break;
    if (PLTMonotonicMillis() - start >= gBusyWaitMs) break;
    PLTSleepMicroseconds(1000);
  }
  device->status = status;
  if (status != SCSI_STATUS_GOOD) SCSIErrorDebugDisplay(device);
  return status == SCSI_STATUS_GOOD;
}

SCSIDevice* SCSIOpen(int target, int sequential, int* result) {
  int ignored;
  if (!result) result = &ignored;
  *result = SCSI_RESULT_NO_DEVICE;
  auto* d = static_cast<SCSIDevice*>(std::calloc(1, sizeof(SCSIDevice)));
  if (!d) return nullptr;
  d->handle = -1;
  d->target = static_cast<uint8_t>(target);
  d->path = ChoosePath();
  bool opened = d->path == SCSI_PATH_ASPI ? OpenAspi(target)
                : d->path == SCSI_PATH_NT ? OpenPassThrough(d, target, sequential)
                                          : false;
  if (!opened) {
    std::free(d);
    return nullptr;
  }
  if (!SCSITestUnitReady(d) && !CheckCondition(d->status)) {
    Debug("TestUnitReady error\n");
    *result = SCSI_RESULT_NOT_READY;
    SCSIClose(d);
    return nullptr;
  }
  if (!SCSIInquire(d, d->inquiry)) {
    Debug("Open Inquiry error\n");
    *result = SCSI_RESULT_INQUIRY;
    SCSIClose(d);
    return nullptr;
  }
  char product[17];
  std::memcpy(product, d->inquiry + 16, 16);
  product[16] = '\0';
  Debug("ProductID = %s\n", product);
  *result = SCSI_RESULT_OK;
  return d;
}

int SCSIClose(SCSIDevice* device) {
  if (!device) return 1;
  if (device->path == SCSI_PATH_NT && device->handle >= 0) SCSIGetTransport()->close(device->handle);
  std::free(device);
  return 1;
}

int SCSITestUnitReady(SCSIDevice* device) { return Simple(device, Cdb(kTestUnitReady)); }

int SCSIInquire(SCSIDevice* device, uint8_t* buffer36) {
  Cdb cdb(kInquiry);
  cdb.b[4] = 36;
  return Simple(device, cdb, 36, buffer36, 1);
}

int SCSIModeSense(SCSIDevice* device, uint8_t* buffer12) {
  Cdb cdb(kModeSense);
  cdb.b[4] = 12;
  if (!Simple(device, cdb, 12, buffer12, 1)) return 0;
  Debug((buffer12[2] & 0x80) ? "Access Status\t: Read Only\n" : "Access Status\t: Read/Write\n");
  int density = buffer12[4];
  TapeDensityDesc desc;
  if (density == 0) {
    Debug("Density\t\t: Device default\n");
  } else if (GetTapeDensityDesc(density, &desc)) {
    Debug("Bits/mm\t\t: %s\n", desc.bpmm);
    Debug("Bits/inch\t: %s\n", desc.bpi);
    Debug("Tracks\t\t: %s\n", desc.tracks);
    Debug("Width (mm)\t: %s\n", desc.mm);
    Debug("Width (in.)\t: %s\n", desc.inches);
    Debug("Media Type\t: %s\n", desc.type);
  } else {
    Debug("Density Code\t: %d\n", density);
  }
  return 1;
}

int SCSIModeSelect(SCSIDevice* device, const uint8_t* buffer12) {
  uint8_t copy[12];
  std::memcpy(copy, buffer12, sizeof copy);
  Cdb cdb(kModeSelect);
  cdb.b[4] = 12;
  return Simple(device, cdb, 12, copy, 0);
}

int SCSIEject(SCSIDevice* device) { return Simple(device, Cdb(kLoadUnload)); }

int SCSIReadBlockLimits(SCSIDevice* device, uint8_t* buffer6) {
  return Simple(device, Cdb(kReadBlockLimits), 6, buffer6, 1);
}

void SCSISetBlockSize(SCSIDevice* device, const SCSIBlockSize* blockSize) {
  if (device && blockSize) device->blockSize = *blockSize;
}

SCSIBlockSize SCSIGetBlockSize(SCSIDevice* device) { return device ? device->blockSize : SCSIBlockSize{}; }

int SCSIGetStatus(SCSIDevice* device) { return device ? device->status : 0; }

int SCSIRead(SCSIDevice* device, int* count, void* buffer, int* result) {
  if (device->pendingFilemark) {
    device->pendingFilemark = 0;
    *count = 0;
    *result = SCSI_RESULT_READ_FILEMARK;
    return 1;
  }
  int32_t cdbCount = 0;
  int transfer = Transfer(device, *count, &cdbCount);
  if (transfer <= 0) {  // a buffer smaller than one fixed block
    *count = 0;
    *result = SCSI_RESULT_READ_ERROR;
    return 0;
  }
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::memset(bytes, kFill, static_cast<size_t>(transfer));
  Cdb cdb(kRead);
  cdb.b[1] = device->blockSize.fixed ? 1 : 0;
  cdb.Count(cdbCount);
  if (SCSICmd(device, transfer, bytes, 1, 6, cdb.b)) {
    *count = transfer;
    *result = SCSI_RESULT_OK;
    return 1;
  }
  int read = transfer;
  while (read > 0 && bytes[read - 1] == kFill) --read;
  *count = read;
  uint8_t flags = CheckCondition(device->status) ? device->sense[2] : 0;
  if (flags & kSenseIncorrectLength) {
    *count = Moved(device, transfer);
    *result = SCSI_RESULT_READ_SHORT;
    return 1;
  }
  if (flags & kSenseFilemark) {
    *count = Moved(device, transfer);
    *result = SCSI_RESULT_READ_FILEMARK;
    // The caller gets the data now and the filemark with its next read.
    if (*count > 0) device->pendingFilemark = 1;
    return 1;
  }
  *result = (flags & kSenseEndOfMedium) ? SCSI_RESULT_READ_EOM : SCSI_RESULT_READ_ERROR;
  return 0;
}

int SCSIWrite(SCSIDevice* device, int* count, const void* buffer, int* result) {
  int32_t cdbCount = 0;
  int transfer = Transfer(device, *count, &cdbCount);
  if (transfer <= 0) {
    *count = 0;
    *result = SCSI_RESULT_WRITE_ERROR;
    return 0;
  }
  Cdb cdb(kWrite);
  cdb.b[1] = device->blockSize.fixed ? 1 : 0;
  cdb.Count(cdbCount);
  if (SCSICmd(device, transfer, const_cast<void*>(buffer), 0, 6, cdb.b)) {
    *count = transfer;
    *result = SCSI_RESULT_OK;
    return 1;
  }
  if (!CurrentSense(device->status)) {
    *count = 0;
    *result = SCSI_RESULT_WRITE_NO_SENSE;
    return 0;
  }
  uint8_t flags = device->sense[2];
  if (flags & (kSenseIncorrectLength | kSenseFilemark)) {
    *count = Moved(device, transfer);
    *result = (flags & kSenseIncorrectLength) ? SCSI_RESULT_WRITE_SHORT : SCSI_RESULT_WRITE_FILEMARK;
    return 1;
  }
  *count = 0;
  *result = SCSI_RESULT_WRITE_ERROR;
  return 0;
}

int SCSIIOControl(SCSIDevice* device, int operation, int* count, int* result) {
  int n = *count;
  Cdb cdb(kSpace);
  switch (operation) {
    case SCSI_OP_WRITE_FILEMARKS:
      cdb = Cdb(kWriteFilemarks);
      cdb.Count(n);
      break;
    case SCSI_OP_BSF:
      cdb.b[1] = 1;
      cdb.Count(-n);
      break;
    case SCSI_OP_FSF:
      cdb.b[1] = 1;
      cdb.Count(n);
      break;
    case SCSI_OP_BSR:
      cdb.Count(-n);
      break;
    case SCSI_OP_FSR:
      cdb.Count(n);
      break;
    case SCSI_OP_REWIND:
      cdb = Cdb(kRewind);
      break;
    default:
      Debug("SCSIIOControl assert.\n");
      *result = SCSI_RESULT_SPACE_NO_SENSE;
      return 0;
  }
  if (SCSICmd(device, 0, nullptr, 0, 6, cdb.b)) {
    *result = SCSI_RESULT_OK;
    return 1;
  }
  if (!CurrentSense(device->status)) {
    *result = SCSI_RESULT_SPACE_NO_SENSE;
    return 0;
  }
  // The drive gives what was not done with the sign of the request, which
  // is negative when spacing backwards.
  int64_t left = std::llabs(static_cast<int64_t>(Residue(device)));
  *count = left >= n ? 0 : static_cast<int>(n - left);
  uint8_t flags = device->sense[2];
  if (flags & kSenseFilemark) {
    *result = SCSI_RESULT_SPACE_FILEMARK;
    return 1;
  }
  *result = (flags & kSenseEndOfMedium) ? SCSI_RESULT_SPACE_EOM : SCSI_RESULT_SPACE_ERROR;
  return 0;
}
