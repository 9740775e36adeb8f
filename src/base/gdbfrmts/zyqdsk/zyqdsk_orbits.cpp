// Orbit segments of ZYQDSK files. A new segment is sized from the record's
// type and line count; the write that follows grows it to the whole image.
#include "base/gdbfrmts/zyqdsk/zyqdsk_orbits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

// Rounds up so that a partly filled block still counts: 21 lines at 10 per block give (21 + 9) /
// 10 = 3. A zero or negative count gives 0.
int BlocksFor(int lines, int perBlock) { return lines <= 0 ? 0 : (lines + perBlock - 1) / perBlock; }

// The starting values 'E' and 0 fail the test by themselves, so the answer is true only when the
// lookup fills in both a matching state and the orbit type.
bool IsOrbitSegment(FILE* fp, int segment) {
  char state = 'E';
  int type = 0;
  IDBSegInfo(fp, segment, &state, &type, nullptr, nullptr, nullptr);
  return (state == 'A' || state == 'L') && type == GDB_SEG_ORBIT;
}

}  // namespace

// Returns the new segment's number, or -1 when the type is not handled, its sub-record is absent
// or the making fails. For attitude and radar records it also stores the computed block count in
// the caller's record.
int idbCreateOrbitSegment(FILE* fp, GDBSatEphemeris* record) {
  int size = -1;
  int avhrrBlocks = 0;
  GDBOrbitLine* holder = record->OrbitLine;
  switch (record->Type) {
    case GDB_ORBIT_NO_DATA:
      size = 9;
      break;
    case GDB_ORBIT_ATTITUDE:
      if (holder && holder->AttitudeSeg) {
        AttSeg* att = holder->AttitudeSeg;
        att->NumberBlockData = BlocksFor(att->NumberData, 10);
        // 25 data lines need 3 blocks, so the size becomes 12.
        size = 9 + att->NumberBlockData;
      }
      break;
    case GDB_ORBIT_RADAR:
      if (holder && holder->RadarSegment) {
        RadarSeg* radar = holder->RadarSegment;
        radar->NumberBlockData = BlocksFor(radar->NumberData, 16);
        size = 10 + radar->NumberBlockData;
      }
      break;
    case GDB_ORBIT_AVHRR:
      if (holder && holder->AvhrrSegment) {
        // A negative count is taken as 0, which keeps both the size here and the zero fill below
        // valid.
        avhrrBlocks = std::max(holder->AvhrrSegment->AvhNumBlocks, 0);
        size = 11 + avhrrBlocks;
      }
      break;
    default:
      break;
  }
  // Still -1 when no case could work out a size; leaving here means the file has not been touched.
  if (size < 0) return -1;
  int segment = -1;
  IMPTrapHere([&] {
    const int made = IDBSegCreate(fp, "ORBIT", "", GDB_SEG_ORBIT, size);
    if (made < 1) return;
    std::vector<char> block(IDB_BLOCK, ' ');
    std::memcpy(block.data(), "ORBIT   ", 8);
    block[8] = '\0';
    IDBSegIO(fp, made, 1, 1, block.data(), 1);
    if (record->Type == GDB_ORBIT_AVHRR) {
      // Covers everything after the first block: with 5 AVHRR blocks the size is 16, and 15 zeroed
      // blocks go to blocks 2 to 16.
      std::vector<char> zeros(static_cast<size_t>(avhrrBlocks + 10) * IDB_BLOCK, '\0');
      IDBSegIO(fp, made, 2, avhrrBlocks + 10, zeros.data(), 1);
    }
    // Set only after the writes, so an error trapped in one of them still yields -1.
    segment = made;
  });
  return segment;
}

int Find1stEpSegment(FILE* fp) { return GDBSegNext(fp, GDB_SEG_ORBIT, 0); }

void IDBSatEphemerisFree(GDBSatEphemeris* record) { GDBSatEphemerisFree(record); }

int IDBSatEphemerisIO(FILE* fp, int func, int segment, GDBSatEphemeris* record) {
  if (!fp || !fpValidate(fp) || fp2type(fp) != IDB_FORMAT) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
  IDBFileInfo* info = idbRecord(fp, 46, "fp");
  if (func != 0 && func != 1) IMPErrInt(11, IMP_ERROR, "func", func, -1);
  if (func == 1 && info->access != 1) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
  if (segment < 0) IMPErrInt(11, IMP_ERROR, "segno", segment, -1);
  if (!record) IMPErrChar(11, IMP_ERROR, "segment", fp2name(fp));
  // Segment 0 skips this test because it names no segment yet: a write makes a new one, a read
  // takes the first orbit segment found.
  if (segment > 0 && !IsOrbitSegment(fp, segment)) IMPErrInt(20, IMP_ERROR, "segno", segment, -1);

  if (func == 1) {
    // Encoded before a segment is made, so that a record the codec refuses
    // leaves no empty segment behind.
    int length = 0;
    std::unique_ptr<uint8_t, HeapFree> image(GDBEphemerisToBinary(record, &length));
    // A new segment and its record appear together.
    IDBChange change(fp);
    if (segment == 0) {
      segment = idbCreateOrbitSegment(fp, record);
      if (segment < 1) IMPErrInt(23, IMP_ERROR, "segno", 0, -1);
    }
    IDBSegIO(fp, segment, 1, length / IDB_BLOCK, image.get(), 1);
    return 0;
  }
  if (segment == 0) {
    segment = Find1stEpSegment(fp);
    if (segment < 1) IMPErrInt(20, IMP_ERROR, "segno", 0, -1);
  }
  const int64_t length = IDBGetBinaryLength(fp, segment);
  const int blocks = static_cast<int>(length / IDB_BLOCK);
  std::vector<uint8_t> image(static_cast<size_t>(blocks) * IDB_BLOCK);
  if (blocks > 0) IDBSegIO(fp, segment, 1, blocks, image.data(), 0);
  GDBSatEphemeris* read = GDBBinaryToEphemeris(static_cast<int>(image.size()), image.data());
  *record = *read;
  // The assignment above copied the pointers too, so the caller's record now owns what they lead
  // to. Only the outer structure is freed; IDBSatEphemerisFree here would leave the record with
  // dangling pointers.
  std::free(read);
  return 0;
}
