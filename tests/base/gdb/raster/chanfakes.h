// In-memory raster drivers for the channel transfer tests, each with one
// kind of transfer slot, registered through GDBRegister under numbers no
// other test takes:
//
//   170 BYO  bytes only     171 INO  32-bit integers only
//   172 RLO  reals only     173 NON  no transfer slot at all
//   174 GEN  bytes only, generated: every sample of line y is y % 251;
//            nothing is stored, writes are counted and dropped
//   175 SNK  reals only, a sink: written lines are counted and checked
//            against the generated values, nothing is stored
//
// An image is a set of channels of doubles; the transfers resample the
// window to the buffer by nearest pixel and touch only list positions
// naming a channel, as real drivers do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace chanfakes {

enum { kBytes = 170, kInts = 171, kReals = 172, kNone = 173, kGen = 174, kSink = 175 };

struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<std::vector<double>> samples;  // per channel, line by line
  double& at(int channel, int x, int y) { return samples[channel - 1][static_cast<size_t>(y) * width + x]; }
};

// What a driver was last asked.
struct Call {
  int mode = -1, x = 0, y = 0, w = 0, h = 0, bw = 0, bh = 0;
};

inline std::map<FILE*, Image>& Images() {
  static std::map<FILE*, Image> images;
  return images;
}
inline std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
inline int64_t& GeneratedWrites() {
  static int64_t lines = 0;
  return lines;
}
// Lines the sink took, and those whose ends did not hold the generated value.
struct SinkCount {
  int64_t lines = 0, wrong = 0;
};
inline SinkCount& Sunk() {
  static SinkCount count;
  return count;
}

inline int SizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  Image& image = Images()[fp];
  *pixels = image.width;
  *lines = image.height;
  *channels = image.channels;
  return 1;
}

template <class Sample>
int Transfer(FILE* fp, int mode, int x, int y, int w, int h, Sample* buffer, int bw, int bh, int count,
             const int* channels) {
  Calls().push_back({mode, x, y, w, h, bw, bh});
  Image& image = Images()[fp];
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i)
      for (int c = 0; c < count; ++c) {
        if (channels[c] < 1) continue;
        double& stored =
            image.at(channels[c], x + static_cast<int>(int64_t(i) * w / bw), y + static_cast<int>(int64_t(j) * h / bh));
        Sample& sample = buffer[(static_cast<size_t>(j) * bw + i) * count + c];
        if (mode == 0)
          sample = static_cast<Sample>(stored);
        else
          stored = sample;
      }
  return 0;
}

// Lines of any length cost one memset each: the source of the big copies.
inline int Generate(FILE*, int mode, int, int y, int, int h, uint8_t* buffer, int bw, int bh, int count, const int*) {
  if (mode == 1) {
    GeneratedWrites() += bh;
    return 0;
  }
  for (int j = 0; j < bh; ++j) {
    int line = y + static_cast<int>(int64_t(j) * h / bh);
    std::memset(buffer + static_cast<size_t>(j) * bw * count, line % 251, static_cast<size_t>(bw) * count);
  }
  return 0;
}

inline int Sink(FILE*, int mode, int, int y, int, int h, float* buffer, int bw, int bh, int count, const int*) {
  if (mode != 1) return 0;
  for (int j = 0; j < bh; ++j) {
    float expected = static_cast<float>((y + static_cast<int>(int64_t(j) * h / bh)) % 251);
    const float* line = buffer + static_cast<size_t>(j) * bw * count;
    if (line[0] != expected || line[static_cast<size_t>(bw) * count - 1] != expected) ++Sunk().wrong;
    ++Sunk().lines;
  }
  return 0;
}

inline int Release(FILE* fp) {
  Images().erase(fp);
  return fpDealloc(fp);
}

inline void RegisterFakes() {
  struct Entry {
    int format;
    const char* code;
  } entries[] = {{kBytes, "BYO"}, {kInts, "INO"}, {kReals, "RLO"}, {kNone, "NON"}, {kGen, "GEN"}, {kSink, "SNK"}};
  for (const Entry& e : entries) {
    GDBInfo_s* r = GDBRegister(e.format);
    if (!r) continue;
    std::strcpy(r->ShortName, e.code);
    r->Description = e.code;
    r->SizeInfo = SizeInfo;
    r->Close = Release;
    switch (e.format) {
      case kBytes:
        r->ByteChanIO = Transfer<uint8_t>;
        r->ChanType = [](FILE*, int) { return 1; };
        break;
      case kInts:
        r->IntChanIO = Transfer<int32_t>;
        r->ChanType = [](FILE*, int) { return 2; };
        break;
      case kReals:
        r->RealChanIO = Transfer<float>;
        r->ChanType = [](FILE*, int) { return 4; };
        break;
      case kGen:
        r->ByteChanIO = Generate;
        break;
      case kSink:
        r->RealChanIO = Sink;
        r->ChanType = [](FILE*, int) { return 4; };
        break;
      default:
        break;
    }
  }
}

// A new image of the format, open for writing unless said otherwise.
inline FILE* NewImage(int format, int width, int height, int channels, bool writable = true) {
  FILE* fp = static_cast<FILE*>(fpAlloc("memory image", format, nullptr));
  if (writable) fpSETflag(fp, FPF_WRITE);
  Image& image = Images()[fp];
  image.width = width;
  image.height = height;
  image.channels = channels;
  if (format != kGen && format != kSink)
    image.samples.assign(channels, std::vector<double>(static_cast<size_t>(width) * height, 0.0));
  return fp;
}

// Registers the fakes, arms the test's own traps and closes its images.
class ChanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFakes();
    fatal_ = IMPFatal(0);
    Calls().clear();
    IMPSetErrno(0);
  }
  void TearDown() override {
    for (FILE* fp : opened_)
      if (fpValidate(fp)) GDBCloseHandle(fp);
    IMPFatal(fatal_);
  }
  FILE* Open(int format, int width, int height, int channels, bool writable = true) {
    FILE* fp = NewImage(format, width, height, channels, writable);
    opened_.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

}  // namespace chanfakes
