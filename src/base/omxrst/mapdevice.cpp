// The plotter table (named devices and generic "C300X600"-style descriptions with their colour mode, resolutions
// and printable size) and the hard-copy channel that opens, writes to and closes the output file or device.

#include "base/omxrst/mapdevice.h"

#include "base/low/imperror.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Plotter {
  const char* name;
  int device;
  int colourMode;
  double xDpi, yDpi;
  double width, height;
};

const Plotter kPlotters[] = {
    {"HPLASERIV", 16, 1, 600, 600, 4800, 6360},  {"EPSON", 5, 1, 72, 72, 576, 756},
    {"TEK4696", 6, 2, 120, 120, 960, 1200},      {"TEK4695", 6, 2, 120, 120, 960, 1200},
    {"TEK4697", 7, 2, 216, 216, 1728, 2160},     {"COLORQU", 7, 2, 216, 216, 1728, 2160},
    {"COLOURQ", 7, 2, 216, 216, 1728, 2160},     {"TEK4693", 8, 2, 300, 300, 2400, 3000},
    {"TEK4694", 8, 2, 300, 300, 2400, 3000},     {"PHASER", 8, 2, 300, 300, 2400, 3000},
    {"XL7700", 9, 4, 200, 200, 2000, 2000},      {"HP7600-355", 10, 2, 406, 406, 3248, 4060},
    {"HP7600-250", 11, 1, 406, 406, 3248, 4060}, {"DESKJET500C", 12, 2, 300, 300, 2400, 3000},
    {"DESKJET500", 13, 1, 300, 300, 2400, 3000}, {"CALCOMP68", 14, 2, 400, 400, 3400, 4000},
    {"COLORMA", 15, 2, 300, 300, 2400, 3000},    {"DESIGNJET650", 17, 2, 300, 300, 2400, 3000},
};

// Any "HPLASER <model>" is driven as the plain LaserJet.
const Plotter kHpLaser = {"HPLASER ", 4, 1, 300, 300, 2400, 3180};

int GenericColourMode(char letter) {
  switch (letter) {
    case 'B':
      return 1;
    case 'C':
    case 'D':
      return 2;
    case 'G':
      return 3;
    case 'I':
      return 4;
    default:
      return 0;
  }
}

// A resolution of a generic description: digits read as a double up to
// the end or the "X"; false for anything else.
bool ReadResolution(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// "C300" or "C300X600": the colour mode and the two resolutions.
bool ParseGeneric(const char* name, int* mode, double* x, double* y) {
  *mode = GenericColourMode(name[0]);
  if (!*mode) return false;
  // Parsed from a copy: the caller's name may be a literal.
  const std::string rest(name + 1);
  const size_t cross = rest.find('X');
  if (cross == std::string::npos) {
    if (!ReadResolution(rest, x)) return false;
    *y = *x;
    return true;
  }
  return ReadResolution(rest.substr(0, cross), x) && ReadResolution(rest.substr(cross + 1), y);
}

int gChannel = -1;
MAPHardcopyWriter gWriter = nullptr;
int gPauseMs = 2000;

}  // namespace

void MapDevice(const char* name, int* deviceCode, int* colourMode, double* xResolution, double* yResolution,
               double* printableWidth, double* printableHeight) {
  const char* text = name ? name : "";
  const Plotter* found = nullptr;
  for (const Plotter& p : kPlotters)
    if (std::strcmp(text, p.name) == 0) found = &p;
  if (!found && strncasecmp(text, kHpLaser.name, 8) == 0) found = &kHpLaser;
  if (found) {
    *deviceCode = found->device;
    *colourMode = found->colourMode;
    *xResolution = found->xDpi;
    *yResolution = found->yDpi;
    *printableWidth = found->width;
    *printableHeight = found->height;
  } else {
    int mode = 0;
    double x = 0, y = 0;
    if (!ParseGeneric(text, &mode, &x, &y)) IMPErrChar(4, IMP_ERROR, "MAPDEVIC", text);
    *colourMode = mode;
    *xResolution = x;
    *yResolution = y;
  }
  if (!(*xResolution >= 72) || !(*yResolution >= 72)) IMPErrMsg(11, IMP_ERROR);
}

int mapopc_(const char* path) {
  mapclc_();
  gChannel = open(path ? path : "", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (gChannel < 0) {
    const int err = errno;
    IMPError(-1, IMP_WARNING, "Unable to open hardcopy file/device: %d (%s)", err, std::strerror(err));
  }
  return gChannel;
}

int mapwrc_(const char* buffer, const int* count) {
  if (!buffer || !count || *count <= 0) return 0;
  // 0x1A ends a text stream on some spoolers; it is sent as 0x19, from a
  // copy so that the caller's buffer stays what it was.
  std::vector<char> bytes(buffer, buffer + *count);
  for (char& c : bytes)
    if (c == 0x1A) c = 0x19;
  const MAPHardcopyWriter write = gWriter ? gWriter : ::write;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(gChannel, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
    // A plotter that takes only part of a block is busy: give it time.
    if (done < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(gPauseMs));
  }
  return static_cast<int>(done);
}

void mapclc_() {
  if (gChannel >= 0) close(gChannel);
  gChannel = -1;
}

void MAPSetHardcopyWriter(MAPHardcopyWriter writer, int pauseMs) {
  gWriter = writer;
  gPauseMs = writer ? pauseMs : 2000;
}
