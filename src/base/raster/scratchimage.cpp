// The scratch native raster file.
#include "base/raster/scratchimage.h"

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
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
