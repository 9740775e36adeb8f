// The scratch native raster files.
#include "base/raster/scratchimage.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"

ScratchImage::ScratchImage(int width, int height, int channels, int type) {
  const char* dir = IMPGetTempDir();
  path_ = IMPRelTempNameExt(dir ? dir : "", "zyq");
  // The name was made as an empty file to reserve it; the native file
  // takes its place.
  std::remove(path_.c_str());
  IDBRegister();
  const bool bytes = type == GDB_CHAN_8U;
  fp_ = IDBCreate(path_.c_str(), width, height, bytes ? channels : 0, 0, 0, bytes ? 0 : channels, "PIXEL");
  if (!fp_) IMPErrChar(11, IMP_ERROR, "tempName", path_.c_str());
}

ScratchImage::~ScratchImage() {
  if (fp_) IDBClose(fp_);
  std::remove(path_.c_str());
}

namespace {

// The existing file of that name when it opens as a native file with room
// for the asked image; otherwise none, and the file is gone.
FILE* Reusable(const char* name, int width, int height, int channels) {
  if (!DKCheck(name)) return nullptr;
  FILE* fp = IDBOpen(name, "r+");
  IMPSetErrno(0);
  if (fp) {
    int w = 0, h = 0, n = 0;
    IDBSizeInfo(fp, &w, &h, &n);
    bool fits = w >= width && h >= height && n >= channels;
    for (int c = 1; fits && c <= channels; ++c) fits = IDBChanType(fp, c) == GDB_CHAN_32R;
    if (fits) return fp;
    IDBClose(fp);
  }
  DKDelete(name);
  return nullptr;
}

}  // namespace

FILE* FFTDiskBuffer(char* name, size_t nameSize, int width, int height, int channels) {
  IDBRegister();
  if (!name || nameSize == 0) IMPErrChar(11, IMP_ERROR, "name", "(none)");
  if (name[0]) {
    if (FILE* fp = Reusable(name, width, height, channels)) return fp;
  } else {
    const char* dir = IMPGetTempDir();
    std::string folder = std::string(dir ? dir : "./");
    if (folder.back() != '/') folder += '/';
    folder += "zyqfftXXXXXX";
    if (!mkdtemp(folder.data())) IMPErrChar(11, IMP_ERROR, "name", folder.c_str());
    const std::string path = folder + "/spectrum.zyq";
    if (path.size() >= nameSize) {
      rmdir(folder.c_str());
      IMPErrChar(11, IMP_ERROR, "name", path.c_str());
    }
    std::memcpy(name, path.c_str(), path.size() + 1);
  }
  return IDBCreate(name, width, height, 0, 0, 0, channels, "PIXEL");
}
