// The channel identifier calls: the driver's own slots where it has them, else the checksum of five lines across the
// middle of the channel, kept in its metadata; and the default tables followed from their references.
#include "base/gdb/raster/chanpid.h"

#include <cstdlib>
#include <string>

#include "base/gdb/core/checksums.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Computes, stores and finds channel checksums, kept as hex text under this metadata key, and
// follows default table references. The exported calls run the helpers inside IMPTrapValue, so an
// error raised below becomes the call's failure value. The PID calls use a driver slot when it is
// filled and otherwise share the helpers of the CRC calls: Store writes what Generate computes,
// Stored parses it back, and Find compares it channel by channel. The two table calls turn a
// metadata text into an accessed reference through FollowTable.
const char kCrcKey[] = "LAYER_CRC";

void CheckHandle(FILE* fp) {
  if (!IMPHandleValid(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
}

// The driver record of a handle; none is error 338 naming the operation.
GDBInfo_s* DriverOf(FILE* fp, const char* operation) {
  // Callers use the returned record unchecked, so they rely on a raised error leaving for the
  // enclosing trap.
  CheckHandle(fp);
  GDBInfo_s* info = GDBHandleInfo(fp, 11);
  if (!info) IMPErrChar(338, IMP_ERROR, operation, fp2filename(fp));
  return info;
}

int Generate(FILE* fp, int channel, uint32_t* value) {
  CheckHandle(fp);
  GDBInfo_s* info = GDBHandleInfo(fp, 11);
  if (!info || !info->ChanDelete) return 0;
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  const int y = static_cast<int>(lines * 0.5);
  const int height = lines < y + 5 ? lines - y : 5;
  const int hash = HashGDBImage(fp, channel, 0, y, pixels, height);
  // The cast keeps the bit pattern, so a hash of -1 is stored and compared as 0xffffffff.
  if (value) *value = static_cast<uint32_t>(hash);
  return 1;
}

// Clears value before the handle check, so a raised error leaves 0 behind. An empty entry counts
// as none.
int Stored(FILE* fp, int channel, uint32_t* value) {
  if (value) *value = 0;
  CheckHandle(fp);
  const char* text = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, kCrcKey);
  if (!text || !*text) return 0;
  // Base 16 accepts the "0x" prefix that Store writes: "0x1f" reads as 31.
  if (value) *value = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  return 1;
}

int Store(FILE* fp, int channel, uint32_t* value) {
  // A local receives the checksum because value may be null, as it is from GDBAssignAllPIDs.
  uint32_t generated = 0;
  const int made = Generate(fp, channel, &generated);
  if (value) *value = made ? generated : 0;
  if (!made) return 0;
  GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, kCrcKey, MkName("0x%x", generated));
  return 1;
}

int Find(FILE* fp, uint32_t value) {
  for (int c = 1, n = GDBChanNum(fp); c <= n; ++c) {
    uint32_t stored = 0;
    // The result of Stored is tested first, so a search for 0 does not match a channel without an
    // entry. Of channels with equal checksums the lowest number wins.
    if (Stored(fp, c, &stored) && stored == value) return c;
  }
  return -1;
}

// Follows a table reference of a channel: the accessed reference when
// its file opens and still has the segment, else null after a trace.
GDBLRef* FollowTable(FILE* fp, const char* caller, const char* text, const char* openFailed) {
  GDBLRef* ref = nullptr;
  {
    IMPFatalScope cleared;
    IMPSetErrno(0);
    ref = GDBParseREF(fp, text);
    if (ref) GDBAccessLRef(ref);
  }
  // Both texts end up in the trace, so they pass through GDBMaskPassword first.
  const std::string name = GDBMaskPassword(fp2filename(fp)), shown = GDBMaskPassword(text);
  if (ref && ref->accessed) {
    // An opened file does not prove that the table still exists, so the segments of its type are
    // walked until the number turns up.
    for (int s = GDBSegNext(ref->file, ref->type, 0); s > 0; s = GDBSegNext(ref->file, ref->type, s))
      if (s == ref->number) return ref;
    Debug("%s(%s,%s):segment missing ... returning NULL.\n", caller, name.c_str(), shown.c_str());
  } else {
    Debug(openFailed, caller, name.c_str(), shown.c_str());
  }
  // Both failing paths release the reference here; on success it has already gone to the caller.
  GDBDestroyLRef(ref);
  return nullptr;
}

}  // namespace

int GenerateCRC(FILE* fp, int channel, uint32_t* value) {
  // On failure value keeps what the caller put there, unlike in SetChanCRC and GetChanCRC.
  return IMPTrapValue(0, [&] { return Generate(fp, channel, value); });
}

int SetChanCRC(FILE* fp, int channel, uint32_t* value) {
  if (value) *value = 0;
  return IMPTrapValue(0, [&] { return Store(fp, channel, value); });
}

int GetChanCRC(FILE* fp, int channel, uint32_t* value) {
  if (value) *value = 0;
  return IMPTrapValue(0, [&] { return Stored(fp, channel, value); });
}

int FindChanFromCRC(FILE* fp, uint32_t value) {
  return IMPTrapValue(-1, [&] {
    CheckHandle(fp);
    return Find(fp, value);
  });
}

int GDBAutoSetChanPID(FILE* fp, int channel, uint32_t* value) {
  return IMPTrapValue(0, [&] {
    // Nothing is cleared before the driver lookup, so after error 338 value is unchanged.
    GDBInfo_s* info = DriverOf(fp, "GDBAutoSetChanPID");
    return info->AutoSetChanPID ? info->AutoSetChanPID(fp, channel, value) : Store(fp, channel, value);
  });
}

int GDBGetChanPID(FILE* fp, int channel, uint32_t* value) {
  return IMPTrapValue(0, [&] {
    GDBInfo_s* info = DriverOf(fp, "GDBGetChanPID");
    return info->GetChanPID ? info->GetChanPID(fp, channel, value) : Stored(fp, channel, value);
  });
}

int GDBFindChanFromPID(FILE* fp, uint32_t value) {
  return IMPTrapValue(-1, [&] {
    GDBInfo_s* info = DriverOf(fp, "GDBFindChanFromPID");
    return info->FindChanFromPID ? info->FindChanFromPID(fp, value) : Find(fp, value);
  });
}

int GDBAssignAllPIDs(FILE* fp) {
  // One trap covers the whole loop: a raised error ends the pass at that channel, and the answer
  // is still 0.
  IMPTrap([&] {
    GDBInfo_s* info = DriverOf(fp, "GDBAutoSetChanPID");
    for (int c = 1, n = GDBChanNum(fp); c <= n; ++c) {
      uint32_t pid = 0;
      const int got = info->GetChanPID ? info->GetChanPID(fp, c, &pid) : Stored(fp, c, &pid);
      // An identifier of 0 counts as unset and is generated anew.
      if (got && pid != 0) continue;
      if (info->AutoSetChanPID)
        info->AutoSetChanPID(fp, c, nullptr);
      else
        Store(fp, c, nullptr);
    }
  });
  return 0;
}

GDBLRef* GDBDefaultLUT(FILE* fp, int channel) {
  const char* text = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, "DEFAULT_LUT_REF");
  if (!text) return nullptr;
  const std::string kept = text;
  return FollowTable(fp, "GDBDefaultLUT", kept.c_str(), "%s(%s,%s) failed ... returning NULL.\n");
}

GDBLRef* GDBDefaultPCT(FILE* fp, int channel) {
  // A negative number selects a bitmap segment: -3 reads the entry of segment 3.
  const char* text = channel < 0 ? GDBFetchMetaDataEntry(fp, GDB_SEG_BITMAP, -channel, "DEFAULT_PCT_REF")
                                 : GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, "DEFAULT_PCT_REF");
  std::string kept;
  if (text) {
    kept = text;
  } else {
    // A one-channel file with a single colour table uses that table.
    if (channel != 1 || GDBChanNum(fp) != 1 || GDBSegCount(fp, GDB_SEG_PCT) != 1) return nullptr;
    // The reference is built as text so that it takes the same path as a stored one: a lone table
    // in segment 4 becomes "gdb:{PCT:4}".
    kept = MkName("gdb:{PCT:%d}", GDBSegNext(fp, GDB_SEG_PCT, 0));
  }
  return FollowTable(fp, "GDBDefaultPCT", kept.c_str(), "%s(%s,%s): open failed ... returning NULL.\n");
}
