// Reading and writing a signature segment: the fixed offsets of the channel list, means, deviations, bounds and both
// covariance matrices in the data blocks, each real a 16-character field.
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

// Byte offsets into the segment data, where the sample count takes the first field at 0. Each gap
// is the room for one array of 16-byte fields: 272 - 16 = 256 bytes hold 16 channels, and 3520 -
// 1344 = 2176 bytes hold 136 reals, the 16 * 17 / 2 values of a triangular matrix.
enum : size_t {
  kField = 16,
  kBlocks = 12,
  kChannelList = 16,
  kMean = 272,
  kStdDev = 528,
  kLowerPP = 784,
  kUpperPP = 1040,
  kDeterminant = 1296,
  kThreshold = 1312,
  kBias = 1328,
  kCovariance = 1344,
  kICovariance = 3520,
  kEncoding = 5696
};

// Every real fills its 16 characters: a sign takes one of the digits.
void PutReal(uint8_t* at, double value) { GDBPutField(at, kField, value >= 0 ? "%16.9E" : "%16.8E", value); }

void PutReals(uint8_t* at, const double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) PutReal(at + kField * i, values[i]);
}

void GetReals(const uint8_t* at, double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] = GDBGetFieldDouble(at + kField * i, kField);
}

// Frees the old string only once the copy exists. The record's strings must therefore be null or
// come from malloc.
void Replace(char** text, const std::string& value) {
  char* copy = strdup(value.c_str());
  if (!copy) IMPErrMsg(6, IMP_ERROR);
  std::free(*text);
  *text = copy;
}

void Write(FILE* fp, int segment, const SigRecord* s) {
  // The name is cut to eight characters, and a null name is written as an empty one.
  std::string name = std::string(s->Name ? s->Name : "").substr(0, 8);
  IDBSegInfoIO(fp, segment, 1, nullptr, nullptr, &name[0], nullptr, nullptr);
  IDBSegWriteContents(fp, segment, s->Description ? s->Description : "");
  // Zero filling gives the bytes after the last field, from 5712 on, a defined value.
  std::vector<uint8_t> data(kBlocks * IDB_BLOCK, 0);
  uint8_t* b = data.data();
  GDBPutField(b, kField, "%16d", s->Samples);
  // The whole list is written whatever Channels says, and Read counts the nonzero entries, so
  // unused entries must be zero.
  for (size_t i = 0; i < SIG_MAX_CHANNELS; ++i)
    GDBPutField(b + kChannelList + kField * i, kField, "%16d", s->ChannelList[i]);
  PutReals(b + kMean, s->Mean, SIG_MAX_CHANNELS);
  PutReals(b + kStdDev, s->StdDev, SIG_MAX_CHANNELS);
  PutReals(b + kLowerPP, s->LowerPP, SIG_MAX_CHANNELS);
  PutReals(b + kUpperPP, s->UpperPP, SIG_MAX_CHANNELS);
  PutReal(b + kDeterminant, s->Determinant);
  PutReal(b + kThreshold, s->Threshold);
  PutReal(b + kBias, s->Bias);
  PutReals(b + kCovariance, s->Covariance, SIG_MATRIX_SIZE);
  PutReals(b + kICovariance, s->ICovariance, SIG_MATRIX_SIZE);
  GDBPutField(b + kEncoding, kField, "%16d", s->Encoding);
  IDBSegIO(fp, segment, 1, kBlocks, b, 1);
}

void Read(FILE* fp, int segment, SigRecord* s) {
  char name[9] = {};
  IDBSegInfo(fp, segment, nullptr, nullptr, name, nullptr, nullptr);
  std::string trimmed(name, strnlen(name, 8));
  // For an all-blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  char description[81] = {};
  IDBSegReadHis(fp, segment, 0, description);
  std::vector<uint8_t> data(kBlocks * IDB_BLOCK, 0);
  uint8_t* b = data.data();
  // The last segment access comes before the first change to the record, so an error trapped up to
  // here leaves the record as it was.
  IDBSegIO(fp, segment, 1, kBlocks, b, 0);
  Replace(&s->Name, trimmed);
  Replace(&s->Description, description);

  s->Samples = GDBGetFieldInt(b, kField);
  size_t n = 0;
  // The channel count is not stored but derived from the nonzero entries. The statistics are then
  // taken from the front of each array, so used channels must come first.
  for (size_t i = 0; i < SIG_MAX_CHANNELS; ++i) {
    s->ChannelList[i] = GDBGetFieldInt(b + kChannelList + kField * i, kField);
    if (s->ChannelList[i] != 0) ++n;
  }
  s->Channels = static_cast<int32_t>(n);
  // Array elements from n on keep their earlier values.
  GetReals(b + kMean, s->Mean, n);
  GetReals(b + kStdDev, s->StdDev, n);
  GetReals(b + kLowerPP, s->LowerPP, n);
  GetReals(b + kUpperPP, s->UpperPP, n);
  s->Determinant = GDBGetFieldDouble(b + kDeterminant, kField);
  s->Threshold = GDBGetFieldDouble(b + kThreshold, kField);
  s->Bias = GDBGetFieldDouble(b + kBias, kField);
  s->Encoding = GDBGetFieldInt(b + kEncoding, kField);
  // Three channels take the first 6 values, sixteen take all 136.
  GetReals(b + kCovariance, s->Covariance, n * (n + 1) / 2);
  GetReals(b + kICovariance, s->ICovariance, n * (n + 1) / 2);
}

}  // namespace

int IDBSignatureIO(FILE* fp, int func, int segment, SigRecord* signature) {
  return IMPTrap([&] {
    IDBFileInfo* info = idbContentFile(fp);
    // Checked before func is passed on, so the later calls see only 0 or 1.
    if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
    idbRequireUpdate(fp, info, func);
    if (!signature) IMPErrChar(11, IMP_ERROR, "signature", fp2name(fp));
    // Only a signature segment may be renamed and overwritten here.
    idbRequireSegment(fp, segment, GDB_SEG_SIGNATURE, "segment");
    if (func == 1) {
      // The name, the description and the statistics change together.
      IDBChange change(fp);
      Write(fp, segment, signature);
    } else {
      Read(fp, segment, signature);
    }
  });
}
