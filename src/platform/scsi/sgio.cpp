// Finding the generic device of a tape at a target id through /sys/class/scsi_generic, and one command with its
// data through the SG_IO request, host and driver failures kept apart from the SCSI status.
#include "platform/scsi/sgio.h"

#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The driver status that only says sense data came with the answer.
constexpr unsigned kDriverSense = 0x08;

// The contents of a small sysfs file, "" when it cannot be read.
std::string ReadSmall(const std::string& path) {
  char text[256] = "";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "";
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  return text;
}

// The target id of a generic device from the last part of the link to its
// SCSI device ("H:C:T:L"); -1 when it has none.
int TargetOf(const std::string& sysDevice) {
  char link[512];
  ssize_t n = readlink(sysDevice.c_str(), link, sizeof link - 1);
  if (n <= 0) return -1;
  link[n] = '\0';
  const char* last = std::strrchr(link, '/');
  unsigned host, channel, target, lun;
  if (std::sscanf(last ? last + 1 : link, "%u:%u:%u:%u", &host, &channel, &target, &lun) != 4) return -1;
  return static_cast<int>(target);
}

}  // namespace

int PLTScsiOpenTape(int target) {
  DIR* dir = opendir("/sys/class/scsi_generic");
  if (!dir) return -1;
  int fd = -1;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, "sg", 2) != 0) continue;
    std::string sys = std::string("/sys/class/scsi_generic/") + e->d_name + "/device";
    if (TargetOf(sys) != target) continue;
    if (std::atoi(ReadSmall(sys + "/type").c_str()) != 1) continue;  // not sequential access
    fd = open((std::string("/dev/") + e->d_name).c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
    if (fd >= 0) break;
  }
  closedir(dir);
  return fd;
}

int PLTScsiExecute(int handle, const uint8_t* cdb, int cdbLength, void* data, uint32_t dataLength, int direction,
                   uint8_t* sense, int senseLength, int timeoutSeconds, int* hostStatus) {
  sg_io_hdr_t io;
  std::memset(&io, 0, sizeof io);
  io.interface_id = 'S';
  io.cmdp = const_cast<uint8_t*>(cdb);
  io.cmd_len = static_cast<unsigned char>(cdbLength);
  io.dxferp = dataLength ? data : nullptr;
  io.dxfer_len = dataLength;
  io.dxfer_direction = dataLength == 0 ? SG_DXFER_NONE : direction == PLT_SCSI_IN ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  io.sbp = sense;
  io.mx_sb_len = static_cast<unsigned char>(senseLength);
  io.timeout = static_cast<unsigned>(timeoutSeconds) * 1000u;
  if (hostStatus) *hostStatus = 0;
  int rc;
  do {
    rc = ioctl(handle, SG_IO, &io);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    if (hostStatus) *hostStatus = errno;
    return -1;
  }
  if (io.host_status || (io.driver_status & ~kDriverSense)) {
    if (hostStatus) *hostStatus = io.host_status ? io.host_status : io.driver_status;
    return -1;
  }
  return io.status;
}

void PLTScsiClose(int handle) {
  if (handle >= 0) close(handle);
}
