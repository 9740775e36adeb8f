// Native files of 1 x 1 pixels and many channels in the run's folder, for
// the benchmarks whose cost grows with the channel count: each is made
// once per run (outside any timing) and named by its channel counts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"

// A file with the given numbers of 8U, 16S, 16U and 32R channels.
inline const std::string& ChannelFile(int count8U, int count16S, int count16U, int count32R) {
  static std::map<std::tuple<int, int, int, int>, std::string> made;
  const auto key = std::make_tuple(count8U, count16S, count16U, count32R);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string path = BenchDir() + "/c" + std::to_string(count8U) + "_" + std::to_string(count16S) + "_" +
                     std::to_string(count16U) + "_" + std::to_string(count32R) + ".zyq";
  gbSuppressIDBCreateGeoref = 1;
  FILE* fp = IDBCreate(path.c_str(), 1, 1, count8U, count16S, count16U, count32R, "BAND");
  gbSuppressIDBCreateGeoref = 0;
  if (!fp) std::abort();
  IDBClose(fp);
  return made[key] = path;
}
