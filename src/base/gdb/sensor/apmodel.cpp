// The airphoto camera model in its binary segment: the record's numbers as
// right-aligned decimal text in fixed 22-byte fields at fixed offsets, so
// that the segment reads the same on every machine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/sensor/segdata.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/apinfo.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Converts the camera model between its record and a text block of fixed size, and moves that
// block to and from a segment. GDBAPModelIO is the entry that works on a file: it checks the
// handle and mode, then writes what GDBAPInfoToBinary makes or passes the bytes read to
// GDBBinaryToAPInfo. Both converters rely on the same offsets, so a change to one must be made in
// the other. The leading segment name is what identifies a block as valid on reading.
const char kName[] = "APMODEL ";
const char kDescription[] = "Airphoto Model Segment";

// The runs fit together exactly: 20 doubles from 556 end at 556 + 20 x 22 = 996 and 22 from 1024
// end at 1508, both places of a terminator; 8 from 1536 end at 1712, where the four switches
// start, and these end at the terminator at 1800.
enum : size_t {
  kField = 22,
  kDsTag = 22,
  kThirdInt = 24,
  kFirstInt = 512,
  kSecondInt = 534,
  kDoubles1 = 556,   // doubles 1..20
  kDoubles2 = 1024,  // doubles 21..42
  kDoubles3 = 1536,  // doubles 43..50
  kSwitches = 1712,
  kGeosys = 2048,
  kText = 2064,
  kProjParms = 2304,
  kProjParmsSize = 256
};

// Zero bytes that end the text blocks.
const size_t kTerminators[] = {8, 27, 996, 1508, 1800};

struct APInfoFree {
  void operator()(APInfo* record) const { APDeallocate(record); }
};
using APInfoOwner = std::unique_ptr<APInfo, APInfoFree>;

// An error trapped by a nested call, passed on to the caller's trap.
[[noreturn]] void PassOn() {
  // The message is copied before it is reported again, so that the report does not work from the
  // global string it may be replacing.
  const std::string text = imp_errstring ? imp_errstring : "";
  IMPReportError(imp_errno, IMP_ERROR, text.c_str(), 1);
  // Reached only if the report returned; it keeps the promise of noreturn.
  std::abort();
}

int GetInt(const uint8_t* at) { return GDBGetFieldInt(at, kField); }

double GetDouble(const uint8_t* at) { return GDBGetFieldDouble(at, kField); }

// Takes over the members of `from` into `to`, whose own go.
void TakeOver(APInfo* to, APInfo* from) {
  // These blocks must come from the ordinary heap or be null. They go before the structure copy
  // overwrites the only pointers to them.
  std::free(to->text);
  std::free(to->geosys);
  std::free(to->proj);
  *to = *from;
  // Both records now point to the same blocks; clearing the source leaves one owner, so releasing
  // it does not free them again.
  from->text = nullptr;
  from->geosys = nullptr;
  from->proj = nullptr;
}

}  // namespace

// The caller releases the block with free. A null record still gives a full block, with the name,
// tag and terminators but blank fields; a null answer means that no memory was left.
uint8_t* GDBAPInfoToBinary(const APInfo* record, int* length) {
  auto* out = static_cast<uint8_t*>(std::malloc(GDB_APMODEL_SIZE));
  if (!out) return nullptr;
  std::memset(out, ' ', GDB_APMODEL_SIZE);
  std::memcpy(out, kName, 8);
  std::memcpy(out + kDsTag, "DS", 2);
  for (size_t at : kTerminators) out[at] = 0;
  if (record) {
    GDBPutField(out + kThirdInt, 3, "%3d", record->ints[2]);
    GDBPutField(out + kFirstInt, kField, "%22d", record->ints[0]);
    GDBPutField(out + kSecondInt, kField, "%22d", record->ints[1]);
    for (int i = 0; i < 50; ++i) {
      // Maps the running index to its run: params[19] lies at 974, params[20] at 1024, params[41]
      // at 1486 and params[42] at 1536.
      const size_t at = i < 20   ? kDoubles1 + i * kField
                        : i < 42 ? kDoubles2 + (i - 20) * kField
                                 : kDoubles3 + (i - 42) * kField;
      // The widest value, with a minus sign and a three-digit exponent, takes 1 + 1 + 1 + 14 + 5 =
      // 22 characters and just fills the field.
      GDBPutField(out + at, kField, "%22.14e", record->params[i]);
    }
    for (int i = 0; i < 4; ++i) GDBPutField(out + kSwitches + i * kField, kField, "%22d", record->switches[i]);
    GDBPutFieldText(out + kGeosys, record->geosys, 16);
    GDBPutFieldText(out + kText, record->text, 16);
    HeapText parms(record->proj ? ProjInfo2Parms(record->proj) : nullptr);
    GDBPutFieldText(out + kProjParms, parms.get(), kProjParmsSize);
  }
  if (length) *length = GDB_APMODEL_SIZE;
  return out;
}

APInfo* GDBBinaryToAPInfo(int length, const uint8_t* buffer) {
  // Fields past the end of a short segment read as blanks.
  std::vector<uint8_t> block(GDB_APMODEL_SIZE, ' ');
  if (buffer && length > 0) std::memcpy(block.data(), buffer, std::min<size_t>(length, GDB_APMODEL_SIZE));
  const uint8_t* b = block.data();
  if (std::memcmp(b, kName, 8) != 0) IMPErrMsg(20, IMP_ERROR);

  APInfoOwner record(APAllocate(nullptr));
  APInfo* r = record.get();
  // Without the tag the third integer keeps the value it was allocated with.
  if ((b[kDsTag] == 'D' || b[kDsTag] == 'd') && (b[kDsTag + 1] == 'S' || b[kDsTag + 1] == 's')) {
    char field[4];
    GDBGetFieldText(field, b + kThirdInt, 3);
    r->ints[2] = ScanInt(field, 3);
  }
  r->ints[0] = GetInt(b + kFirstInt);
  r->ints[1] = GetInt(b + kSecondInt);
  for (int i = 0; i < 50; ++i) {
    const size_t at = i < 20   ? kDoubles1 + i * kField
                      : i < 42 ? kDoubles2 + (i - 20) * kField
                               : kDoubles3 + (i - 42) * kField;
    r->params[i] = GetDouble(b + at);
  }
  for (int i = 0; i < 4; ++i) r->switches[i] = GetInt(b + kSwitches + i * kField);
  GDBGetFieldText(r->geosys, b + kGeosys, 16);
  GDBGetFieldText(r->text, b + kText, 16);

  // The projection is first set from the system text with zero parameters, which is why that text
  // is read before; the stored parameters are then laid over it only for systems that need them.
  Geosys2ProjInfo(r->proj, r->geosys, 0.0, 0.0, 0.0, 0.0);
  if (RequiresProjInfo(DecodeGeosys(r->geosys, nullptr))) {
    char parms[kProjParmsSize + 1];
    GDBGetFieldText(parms, b + kProjParms, kProjParmsSize);
    ProjParms2Info(parms, r->proj);
  }
  return record.release();
}

void GDBFreeAPInfo(APInfo* record) { APDeallocate(record); }

// Answers null after a trapped error. Writing returns the caller's record; reading fills it, or
// makes a new one for the caller to release with GDBFreeAPInfo when none is given.
APInfo* GDBAPModelIO(FILE* fp, int mode, int segment, APInfo* record) {
  return IMPTrapValue<APInfo*>(nullptr, [&]() -> APInfo* {
    GDBHandleInfo(fp, 46);
    if (mode != 0 && mode != 1) IMPErrInt(11, IMP_ERROR, "func", mode, -1);
    if (mode == 1) {
      if (!fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
      if (!record) IMPErrChar(11, IMP_ERROR, "record", fp2name(fp));
      // A segment number below 1 asks for a new segment; the number it gets stays local to this
      // call.
      if (segment < 1) segment = GDBSegCreate(fp, kName, kDescription, GDB_SEG_APMODEL);
      if (segment < 1) IMPErrChar(338, IMP_ERROR, "GDBSegCreate", fp2name(fp));
      int length = 0;
      std::unique_ptr<uint8_t, HeapFree> bytes(GDBAPInfoToBinary(record, &length));
      if (!bytes) IMPErrMsg(6, IMP_ERROR);
      if (GDBBinaryIO(fp, 1, segment, 0, length, bytes.get()) != 0) PassOn();
      return record;
    }
    const int64_t length = GDBGetBinaryLength(fp, segment);
    if (!GDBSegExist(fp, GDB_SEG_APMODEL, segment))
      IMPError(20, IMP_ERROR, NLSLookup("@InvalidAPMODEL_SEG_:Invalid APMODEL segment %d.\n"), segment);
    // Only the first GDB_APMODEL_SIZE bytes carry the model: a longer
    // segment is not read whole.
    const int64_t wanted = std::min<int64_t>(std::max<int64_t>(length, 0), GDB_APMODEL_SIZE);
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
    if (wanted > 0 && GDBBinaryIO(fp, 0, segment, 0, wanted, bytes.data()) != 0) PassOn();
    // An empty segment comes through as zero bytes; the converter then sees only blanks, misses
    // the name and raises error 20.
    APInfoOwner read(GDBBinaryToAPInfo(static_cast<int>(wanted), bytes.data()));
    if (!record) return read.release();
    TakeOver(record, read.get());
    return record;
  });
}
