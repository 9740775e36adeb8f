// A stand-in for the image side-file plug-in that the binary grid tests
// install as "eiilink_910.so": a side file is the header tag followed by
// the paths of data sets, one a line, each served as an overview of
// channel 1 at the reduction its size gives.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/fptable.h"

namespace {

std::map<FILE*, std::vector<GDBOverview>>& Overviews() {
  static std::map<FILE*, std::vector<GDBOverview>> overviews;
  return overviews;
}

FILE* SideOpen(const char* path, const char*) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line.rfind("EHFA_HEADER_TAG", 0) != 0) return nullptr;
  std::vector<GDBOverview> list;
  while (std::getline(in, line))
    if (FILE* overview = GDBOpen(line.c_str(), "r")) list.push_back({overview, 1, 1, 1, 1, 2});
  FILE* fp = static_cast<FILE*>(fpAlloc(path, 58, nullptr));
  Overviews()[fp] = list;
  return fp;
}

int SideClose(FILE* fp) {
  for (const GDBOverview& o : Overviews()[fp]) GDBClose(o.file);
  Overviews().erase(fp);
  return fpDealloc(fp);
}

GDBOverview* SideOverviews(FILE* fp, int* count) {
  std::vector<GDBOverview>& list = Overviews()[fp];
  *count = static_cast<int>(list.size());
  return list.empty() ? nullptr : list.data();
}

}  // namespace

extern "C" void EIIFULLRegister(GDBInfo_s* record) {
  record->Open = SideOpen;
  record->Close = SideClose;
  record->GetOverviews = SideOverviews;
}
