// One SigClassify of a window of a file into memory with the given
// signatures, the reference the supervised classification's benchmarks
// measure against: the seconds the classification took.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/registration.h"
#include "base/raster/channelwindow.h"
#include "base/raster/sigclassify.h"

inline double TimedSigClassify(FILE* input, int method, std::vector<int32_t> channels, SigRecord** signatures,
                               int signatureCount, int width, int height, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * height, 0);
  CMLRegister();
  FILE* local = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, "Window", width, height, 1, 1, nullptr);
  CMLSetChanInfo(local, 1, 1, out->data(), 1, width, 0);
  ChannelWindow window{0, 0, width, height};
  SigClassifyOptions o{};
  InitSigClassifyOptions(&o);
  o.method = method;
  o.inputFile = input;
  o.inputWindow = &window;
  o.channelCount = static_cast<int>(channels.size());
  o.channels = channels.data();
  o.signatureCount = signatureCount;
  o.signatures = signatures;
  o.outputFile = local;
  const auto start = std::chrono::steady_clock::now();
  SigClassify(&o);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  GDBClose(local);
  return seconds;
}
