// A small native file for the classification and clustering tests:
// channel 1 is 8-bit (the codes), channels 2 ... n + 1 32-bit real bands.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/raster/sigclassify.h"
#include "testsupport.h"

namespace classifytest {

// Owns a temporary directory and one open image file in it for the length of a test. A test first
// writes bands or codes, then hands the result of Options() to the code under test, which works
// through the same open handle. Copies are disabled because two owners would close one FILE twice.
class BandFile {
 public:
  BandFile(int width, int height, int bands) : width_(width), height_(height), bands_(bands) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("c.zyq").c_str(), width, height, 1, 0, 0, bands, "BAND");
    // A failed create only records a test failure; construction goes on with a null handle, which
    // the destructor checks for.
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    for (int b = 0; b < bands; ++b) channels_.push_back(b + 2);
  }
  ~BandFile() {
    if (fp_) IDBClose(fp_);
  }
  BandFile(const BandFile&) = delete;
  BandFile& operator=(const BandFile&) = delete;

  FILE* fp() const { return fp_; }
  const TempDir& dir() const { return dir_; }
  int* channels() { return channels_.data(); }
  // Pixel-interleaved values of every band over the whole file.
  void PutBands(std::vector<float> values) {
    // Here 1 writes, where the 0 in Codes() reads. A 4 x 4 file with 3 bands needs 48 values.
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, values.data(), width_, height_, bands_, channels_.data());
  }
  void PutCodes(std::vector<int32_t> codes) {
    int one = 1;
    GDBIntChanIO(fp_, 1, 0, 0, width_, height_, codes.data(), width_, height_, 1, &one);
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes(static_cast<size_t>(width_) * height_);
    int one = 1;
    GDBIntChanIO(fp_, 0, 0, 0, width_, height_, codes.data(), width_, height_, 1, &one);
    return codes;
  }
  // A request over the whole file with the given signatures.
  SigClassifyOptions Options(std::vector<SigRecord*>& sigs, int method) {
    // The result borrows the arrays of sigs and channels_, so this object and the vector must
    // outlive it and the vector must not grow meanwhile.
    SigClassifyOptions o;
    InitSigClassifyOptions(&o);
    o.method = method;
    o.inputFile = o.outputFile = fp_;
    o.channelCount = bands_;
    o.channels = channels_.data();
    o.signatureCount = static_cast<int>(sigs.size());
    o.signatures = sigs.data();
    return o;
  }

 private:
  TempDir dir_;
  int width_, height_, bands_;
  std::vector<int> channels_;
  FILE* fp_ = nullptr;
};

struct SigDeleter {
  void operator()(SigRecord* s) const { SigFree(s); }
};
using SigPtr = std::unique_ptr<SigRecord, SigDeleter>;

}  // namespace classifytest
