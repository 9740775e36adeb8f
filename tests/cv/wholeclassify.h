// The whole image classified by one SigClassify into memory with the
// session's signatures: what a region-by-region classification must equal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/registration.h"
#include "base/raster/sigclassify.h"
#include "cv/classification/session.h"

// The result has one byte for each pixel, row by row: with a width of 64, column 3 of row 2 is
// out[2 * 64 + 3], which is out[131].
inline std::vector<uint8_t> ClassifyWholeImage(FILE* fp, TYRNSession* session, int method,
                                               std::vector<int32_t> channels, int width, int height) {
  int count = 0;
  SigRecord** sigs = session->GetSignatures(&count);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
  CMLRegister();
  FILE* local = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, "Whole", width, height, 1, 1, nullptr);
  // Lays the output channel over the vector's memory, so the classification writes straight into
  // out. The vector must not be resized while the data set is open.
  CMLSetChanInfo(local, 1, 1, out.data(), 1, width, 0);
  SigClassifyOptions o{};
  InitSigClassifyOptions(&o);
  o.method = method;
  o.inputFile = fp;
  o.channelCount = static_cast<int>(channels.size());
  o.channels = channels.data();
  o.signatureCount = count;
  o.signatures = sigs;
  o.outputFile = local;
  EXPECT_EQ(SigClassify(&o), 1);
  GDBClose(local);
  // The array is the caller's to delete; the records it points to are left alone.
  delete[] sigs;
  return out;
}
