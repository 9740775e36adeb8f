// Idrisi ASCII and packed images: a four-byte head (line width, rows, data
// type, form) and the image file after it, every line read in a scrambled
// order through the line readers.
#include "base/gdbfrmts/idrisi/idrisi.h"
#include "base/low/diskfile.h"
#include "fuzzcommon.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] * 4, rows = 1 + (data[1] & 63);
  static const int kTypes[] = {IDR_TYPE_BYTE, IDR_TYPE_INTEGER, IDR_TYPE_REAL, 3};
  const int type = kTypes[data[2] & 3];
  const bool ascii = data[3] & 1;
  std::string path = fuzz::Put("image.img", data + 4, size - 4);
  FILE* fp = nullptr;
  IMPTrap([&] { fp = DKOpen(path.c_str(), 1, "r"); });
  if (!fp) return 0;
  IDRFileInfo info;
  info.fp = fp;
  info.dataType = type;
  info.rows = rows;
  info.lineStarts.assign(static_cast<size_t>(rows), 0);
  info.lineStarts[0] = -1;
  info.runAdjust.assign(static_cast<size_t>(rows), 0);
  IDRList = &info;
  std::vector<uint8_t> line(static_cast<size_t>(width) * 4);
  for (int k = 0; k < rows; ++k) {
    const int wanted = (k * 7 + data[1]) % rows;
    if (ascii)
      IDRReadAsciiLine(fp, 1, wanted, width, line.data());
    else
      IDRReadPackedLine(fp, 1, wanted, width, line.data());
  }
  IDRList = nullptr;
  DKClose(fp);
  return 0;
}
