// Raw image descriptions: a side file (the input up to its first zero
// byte) describing the data file (the rest), opened and read at its
// corners.
#include "base/gdbfrmts/raw/rawengine.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string description = fuzz::Part(data, size, 0);
  size_t rest = description.size() + 1;
  std::string path = fuzz::Put("image.raw", rest < size ? data + rest : data, rest < size ? size - rest : 0);
  fuzz::Put("image.aux", description);
  FILE* fp = nullptr;
  IMPTrap([&] { fp = RawOpenDescribed(path.c_str(), "r"); });
  if (!fp) return 0;
  int pixels = 0, lines = 0, channels = 0;
  RawSizeInfo(fp, &pixels, &lines, &channels);
  for (int c = 1; c <= channels && c <= 4; ++c) {
    uint8_t value = 0;
    for (int corner = 0; corner < 4; ++corner) {
      int x = corner & 1 ? pixels - 1 : 0, y = corner & 2 ? lines - 1 : 0;
      IMPTrap([&] { RawByteChanIO(fp, 0, x, y, 1, 1, &value, 1, 1, 1, &c); });
    }
  }
  IMPTrap([&] { RawClose(fp); });
  return 0;
}
