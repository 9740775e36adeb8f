// The plug-in that the stub tests install in a test installation, as
// "faklink_910.so" and under the names of the other stubs' plug-ins.
//
// Its fake-file entry serves format 180: a ".fak" file is a text header
// "FAK <pixels> <lines>" standing for one 8-bit channel whose sample at
// (x, y) is (x + y) % 256. The other entries put an Open of their own into
// whatever record they are given. Every entry call is counted.
#include <cstdio>
#include <cstring>
#include <map>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"

namespace {

int gEntryCalls = 0;

struct Size {
  int pixels = 0, lines = 0;
};
std::map<FILE*, Size>& Sizes() {
  static std::map<FILE*, Size> sizes;
  return sizes;
}

FILE* FakOpen(const char* path, const char* mode) {
  FILE* file = std::fopen(path, "r");
  if (!file) return nullptr;
  Size size;
  int fields = std::fscanf(file, "FAK %d %d", &size.pixels, &size.lines);
  std::fclose(file);
  if (fields != 2) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, 180, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  Sizes()[fp] = size;
  return fp;
}

FILE* FakCreate(const char* name, int pixels, int lines, int, int, const char*) {
  FILE* file = std::fopen(name, "w");
  if (!file) return nullptr;
  std::fprintf(file, "FAK %d %d\n", pixels, lines);
  std::fclose(file);
  return FakOpen(name, "r+");
}

int FakClose(FILE* fp) {
  Sizes().erase(fp);
  return fpDealloc(fp);
}

int FakSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  *pixels = Sizes()[fp].pixels;
  *lines = Sizes()[fp].lines;
  *channels = 1;
  return 1;
}

int FakByteChanIO(FILE*, int mode, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int count,
                  const int* channels) {
  if (mode != 0) return 0;
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i)
      for (int c = 0; c < count; ++c)
        if (channels[c] == 1) buffer[(j * bw + i) * count + c] = (x + i * w / bw + y + j * h / bh) % 256;
  return 0;
}

}  // namespace

// The Open that every entry but the fake file's installs: a handle of the
// lowest format it serves, for any path.
extern "C" FILE* ZYQTestPlugInOpen(const char* path, const char*) {
  for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
    GDBInfo_s* record = GDBGetFormatInfo(n);
    if (record && record->Open == ZYQTestPlugInOpen) return static_cast<FILE*>(fpAlloc(path, n, nullptr));
  }
  return nullptr;
}

extern "C" int ZYQTestPlugInEntryCalls() { return gEntryCalls; }

extern "C" void FAKFULLRegister(GDBInfo_s* record) {
  ++gEntryCalls;
  record->Open = FakOpen;
  record->Create = FakCreate;
  record->Close = FakClose;
  record->SizeInfo = FakSizeInfo;
  record->ByteChanIO = FakByteChanIO;
}

namespace {

void FillOther(GDBInfo_s* record) {
  ++gEntryCalls;
  record->Open = ZYQTestPlugInOpen;
  record->Close = [](FILE* fp) { return fpDealloc(fp); };
}

}  // namespace

extern "C" void ADOFULLRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void DAOFULLRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void ECWFullRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void EIIFULLRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void BIGFULLRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void JP2FULLRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void GMLFullRegister(GDBInfo_s* record) { FillOther(record); }
extern "C" void MITABFullRegister(GDBInfo_s* record) { FillOther(record); }
