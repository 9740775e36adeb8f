// The installed transport (the host's generic driver unless a caller put another in), and one request checked,
// carried with a long time limit and its outcome turned into good, check-condition, host or target status codes.
#include "base/low/tape/scsipass.h"

#include <cstring>

#include "base/low/tape/scsi.h"
#include "platform/scsi/sgio.h"

namespace {

// A tape command may rewind or space over a whole tape.
constexpr int kTimeoutSeconds = 1000;

const SCSITransport kHostTransport = {PLTScsiOpenTape, PLTScsiExecute, PLTScsiClose};
const SCSITransport* gTransport = &kHostTransport;

}  // namespace

const SCSITransport* SCSISetTransport(const SCSITransport* transport) {
  const SCSITransport* former = gTransport;
  gTransport = transport ? transport : &kHostTransport;
  return former;
}

const SCSITransport* SCSIGetTransport() { return gTransport; }

int ScsiPassThrough(ScsiPassRequest* request) {
  SCSIDevice* device = request->device;
  uint8_t sense[SCSI_SENSE_LENGTH] = {};
  if (request->dataLength < 0 || request->dataLength > SCSI_PASS_MAX_DATA || request->cdbLength < 1 ||
      request->cdbLength > SCSI_PASS_MAX_CDB || (request->dataLength > 0 && !request->data)) {
    std::memcpy(device->sense, sense, sizeof sense);
    return SCSI_STATUS_FAILED;
  }
  int direction = request->dataLength == 0 ? PLT_SCSI_NONE : request->readFlag ? PLT_SCSI_IN : PLT_SCSI_OUT;
  int hostStatus = 0;
  int status = gTransport->execute(device->handle, request->cdb, request->cdbLength, request->data,
                                   static_cast<uint32_t>(request->dataLength), direction, sense, SCSI_SENSE_LENGTH,
                                   kTimeoutSeconds, &hostStatus);
  std::memcpy(device->sense, sense, sizeof sense);
  // A request the transport could not carry must not read as a good one.
  if (status < 0) return SCSI_STATUS_HOST + (hostStatus & 0xFF);
  if (status == 0) return SCSI_STATUS_GOOD;
  if (status == 2) {
    int key = sense[2] & 0x0F;
    return ((sense[0] & 0x7F) == 0x70 ? SCSI_STATUS_CHECK : SCSI_STATUS_DEFERRED) + key;
  }
  return SCSI_STATUS_TARGET + (status & 0xFF);
}
