// GCP segments: the old form (213), the current form (214) and GCP2
// segments, checked byte by byte from outside the driver where the layout
// matters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_gcps_test {

namespace {

// Parallel arrays of 300 points (more than any form holds) with the
// callers' geosys and unit strings.
struct Gcps {
  // Used both ways: the number of points to write, and after a read the number found.
  int count = 0;
  char rasterGeosys[17] = "PIXEL";
  char groundGeosys[17] = "UTM 11 E000";
  char rasterUnit[17] = "METRE";
  char groundUnit[17] = "FOOT";
  std::vector<int> ids = std::vector<int>(300);
  std::vector<double> v = std::vector<double>(300 * 6);
  // The six columns lie one after another in v, each 300 values long, so column 5 starts at
  // element 1500.
  double* col(int c) { return &v[static_cast<size_t>(c) * 300]; }

  // Each value tells its column and point: column 4 of point 127 holds 4000 + 127 + 0.5 = 4127.5.
  // A swapped column or a shifted point therefore shows up in the checks.
  void Fill(int n) {
    count = n;
    for (int i = 0; i < n; ++i) {
      ids[static_cast<size_t>(i)] = i + 1;
      for (int c = 0; c < 6; ++c) col(c)[i] = 1000 * c + i + 0.5;
    }
  }
  // The members are passed as they are, so a read overwrites the count, the texts, the ids and the
  // columns of the object it is called on.
  int IO(FILE* fp, int func, int selection, int segment) {
    return IDBGcpIO(fp, func, selection, segment, &count, rasterGeosys, groundGeosys, rasterUnit, groundUnit,
                    ids.data(), col(0), col(1), col(2), col(3), col(4), col(5));
  }
};

TEST(ZyqdskGcps, OldFormKeeps128PointsWithoutIdsOrElevations) {
  TempDir dir;
  const std::string path = dir.file("g.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "GCP", "", 213, 0);
  Gcps in;
  // Two points more than the form holds. The write still succeeds, and the count stored below is
  // 128.
  in.Fill(130);
  ASSERT_EQ(in.IO(fp, 1, 0, s), 0) << imp_errstring;
  IDBClose(fp);

  const std::string d = zyqtest::File(path).dataArea(s);
  EXPECT_EQ(d.substr(0, 16), "PIXEL           ");
  EXPECT_EQ(d.substr(32, 16), std::string(13, ' ') + "128");
  // After one 512-byte header block each column takes 128 * 16 = 2048 bytes, so the last value of
  // column 0 starts at 512 + 2048 - 16 = 2544.
  EXPECT_EQ(d.substr(512 + 2048 - 16, 16), std::string(MkName("%16.9E", 127.5)));
  // 4608 is 512 + 2 * 2048, the third stored column. It holds column 3 of the caller, because the
  // elevations in column 2 are left out.
  EXPECT_EQ(d.substr(4608, 16), std::string(MkName("%16.9E", 3000.5)));

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  Gcps out;
  ASSERT_EQ(out.IO(fp, 0, 0, s), 0) << imp_errstring;
  ASSERT_EQ(out.count, 128);
  // With no ids in the file, the read numbers the points by position, from 1.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(out.ids[static_cast<size_t>(i)], i + 1);
  EXPECT_EQ(out.col(0)[127], 127.5);
  EXPECT_EQ(out.col(4)[127], 4127.5);
  EXPECT_EQ(out.col(2)[5], 0.0);
  EXPECT_EQ(out.col(5)[5], 0.0);
  EXPECT_STREQ(out.rasterUnit, "METRE");
  // The ground unit went in as FOOT but comes back as METRE: this form does not bring the caller's
  // unit back.
  EXPECT_STREQ(out.groundUnit, "METRE");
  EXPECT_STREQ(out.rasterGeosys, "PIXEL           ");
  // Selection 2 finds no check points in a form without ids.
  ASSERT_EQ(out.IO(fp, 0, 2, s), 0);
  EXPECT_EQ(out.count, 0);
  IDBClose(fp);
}

TEST(ZyqdskGcps, CurrentFormRecordsIdsAndSelections) {
  TempDir dir;
  const std::string path = dir.file("g.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "GCP", "", 214, 0);
  const int t = IDBSegCreate(fp, "GCP", "", 214, 0);
  Gcps in;
  in.Fill(5);
  // A negative id marks a check point. Selection 1 writes the control points alone, so four of the
  // five points reach the file.
  in.ids[4] = -5;
  ASSERT_EQ(in.IO(fp, 1, 1, s), 0) << imp_errstring;
  // Ids that do not fit six characters are cut, with one warning per call.
  in.Fill(4);
  // The cut keeps the last digits and the sign: 1234567 becomes 234567, and -123456 becomes
  // -23456, still a check point. -7 fits as it is.
  in.ids[0] = 1234567;
  in.ids[1] = -123456;
  in.ids[2] = -7;
  {
    Warnings w;
    ASSERT_EQ(in.IO(fp, 1, 0, t), 0) << imp_errstring;
    // Two ids were cut, yet there is one warning; the second call adds its own.
    EXPECT_EQ(w.seen.size(), 1u);
    ASSERT_EQ(in.IO(fp, 1, 0, t), 0);
    EXPECT_EQ(w.seen.size(), 2u);
    EXPECT_NE(w.seen[0].find("1234567"), std::string::npos) << w.seen[0];
  }
  IDBClose(fp);

  const std::string d = zyqtest::File(path).dataArea(s);
  EXPECT_EQ(d.substr(0, 16), std::string(15, ' ') + "4");
  EXPECT_EQ(d.substr(48, 32), "METRE           FOOT            ");
  // A record is 6 + 6 * 18 = 114 characters, blank-padded to 128, so four fit in a block. The
  // fourth one starts at 512 + 3 * 128 = 896.
  const std::string record =
      MkName("%6d%18.10E%18.10E%18.10E%18.10E%18.10E%18.10E", 4, 3.5, 1003.5, 2003.5, 3003.5, 4003.5, 5003.5);
  EXPECT_EQ(d.substr(512 + 3 * 128, 128), record + std::string(128 - record.size(), ' '));
  // A fifth record would begin at 512 + 4 * 128 = 1024. The blanks there show that the check point
  // was not written.
  EXPECT_EQ(d.substr(1024, 512), std::string(512, ' '));
  const std::string e = zyqtest::File(path).dataArea(t);
  EXPECT_EQ(e.substr(512, 6), "234567");
  EXPECT_EQ(e.substr(640, 6), "-23456");

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  Gcps out;
  // Selection 2 picks the negative ids as they were stored after the cut. The second of them was
  // the caller's third point, hence 2.5 in column 0.
  ASSERT_EQ(out.IO(fp, 0, 2, t), 0);
  ASSERT_EQ(out.count, 2);
  EXPECT_EQ(out.ids[0], -23456);
  EXPECT_EQ(out.ids[1], -7);
  EXPECT_EQ(out.col(0)[1], 2.5);
  EXPECT_STREQ(out.groundUnit, "FOOT            ");
  {
    Warnings w;
    // A selection of -1 is accepted with a warning. Segment t holds two control points and two
    // check points, so a count of 2 means that one kind was picked, not the whole list.
    ASSERT_EQ(out.IO(fp, 0, -1, t), 0);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(w.seen.size(), 1u);
  }
  // The control points as a record.
  GCPInfo* info = IDBGcpToGCPInfo(fp, t);
  ASSERT_NE(info, nullptr);
  // The control points are the ones stored as 234567 and 4. Ids lie in slots of IDB_GCP_ID_SLOT
  // characters, so the second id starts one slot in.
  ASSERT_EQ(info->count, 2);
  EXPECT_STREQ(info->ids + IDB_GCP_ID_SLOT, "4");
  EXPECT_EQ(info->kinds[1], 'G');
  EXPECT_EQ(info->elevation[1], 5003.5);
  IDBGcp2Free(info);
  IDBClose(fp);
}

TEST(ZyqdskGcps, RefusalsLeaveTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir.file("g.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "GCP", "", 214, 0);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  // Right type, but its first block claims 300 points. The read must refuse that count before it
  // fills arrays of the caller.
  const int damaged = IDBSegCreate(fp, "GCP", "", 214, 0);
  char block[512];
  std::memset(block, ' ', sizeof block);
  std::memcpy(block, "             300", 16);
  IDBSegIO(fp, damaged, 1, 1, block, 1);
  // Brings the file on disk up to date before the snapshot, so that a later difference can come
  // from the refused calls alone.
  IDBSync(fp);
  const std::string before = ReadFile(path);
  Gcps g;
  // The count of 257 stays set for the func case too, which still reports 43 and not 187: func is
  // checked before the number of points.
  g.Fill(257);
  struct Case {
    const char* what;
    int func, selection, segment, error;
    const char* name;
  } cases[] = {
      {"257 points", 1, 0, s, 187, "numgcp"},    {"func", 2, 0, s, 43, "func"},
      {"selection", 0, 3, s, 43, "gcptyp"},      {"type", 0, 0, lut, 20, "segment"},
      {"damaged count", 0, 0, damaged, 177, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.IO(fp, c.func, c.selection, c.segment), c.error) << c.what;
    EXPECT_NE(std::string(imp_errstring).find(c.name), std::string::npos) << c.what << ": " << imp_errstring;
  }
  IDBSync(fp);
  EXPECT_EQ(ReadFile(path), before);
  IDBClose(fp);
}

TEST(ZyqdskGcps, Gcp2RecordsRoundTrip) {
  TempDir dir;
  const std::string path = dir.file("g.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // Five points, one a check point, one with an id of 52 characters.
  GCPInfo* in = static_cast<GCPInfo*>(std::calloc(1, sizeof(GCPInfo)));
  const int n = 5;
  in->count = n;
  in->ids = static_cast<char*>(std::calloc(n, IDB_GCP_ID_SLOT));
  in->kinds = static_cast<char*>(std::calloc(n, 1));
  in->geosys = static_cast<char*>(std::calloc(17, 1));
  std::strcpy(in->geosys, "TM          D000");
  for (double** a : {&in->pixel, &in->line, &in->groundX, &in->groundY, &in->elevation})
    *a = static_cast<double*>(std::calloc(n, sizeof(double)));
  const std::string longId(52, 'x');
  for (int i = 0; i < n; ++i) {
    in->kinds[i] = i == 1 ? 'C' : 'G';
    std::snprintf(in->ids + IDB_GCP_ID_SLOT * i, IDB_GCP_ID_SLOT, "%s", i == 4 ? longId.c_str() : MkName("P%d", i));
    in->pixel[i] = 10.125 + i;
    in->line[i] = 20.25;
    in->elevation[i] = -3.5;
    in->groundX[i] = 500000.125 + i;
    in->groundY[i] = 4.5e6;
  }
  in->projection = static_cast<ProjInfo_t*>(std::calloc(1, sizeof(ProjInfo_t)));
  InitProjInfo(in->projection, 0);
  in->projection->parms[2] = -117.5;
  in->projection->parms[8] = 0.9996;
  // Without a segment number the write makes a new segment, and success returns the caller's own
  // record. The two writes here give segments 1 and 2.
  ASSERT_EQ(IDBGcpIO2(fp, 1, 0, nullptr, in), in) << imp_errstring;
  GCPInfo empty{};
  ASSERT_EQ(IDBGcpIO2(fp, 1, 0, nullptr, &empty), &empty) << imp_errstring;
  IDBSync(fp);

  const zyqtest::File f(path);
  ASSERT_EQ(f.entry(1).name, "GCP2");
  // Two blocks of segment header, one block of GCP2 header and two of records: five records of 128
  // bytes, four to a block, need a second block.
  ASSERT_EQ(f.entry(1).size, 2 + 1 + 2);
  const std::string d = zyqtest::File(path).dataArea(1);
  // Three fields of 8 characters: the magic, the number of record blocks padded with NULs, and the
  // number of points padded with blanks.
  EXPECT_EQ(d.substr(0, 24), std::string("GCP2    2\0\0\0\0\0\0\0       5", 24));
  EXPECT_EQ(d.substr(24, 16), "TM          D000");
  // The kind and the numbers take 1 + 10 + 10 + 11 + 22 + 22 = 76 characters, which leaves 52 of
  // the 128 for the id.
  EXPECT_EQ(d.substr(512, 76), MkName("G%10.3f%10.3f%11.4f%22.14e%22.14e", 10.125, 20.25, -3.5, 500000.125, 4.5e6));
  // The fifth record starts at 512 + 4 * 128 = 1024. Its id of 52 characters fills the record to
  // the last byte, with no terminator.
  EXPECT_EQ(d.substr(1024 + 76, 52), longId);
  EXPECT_EQ(d.substr(1024 + 128, 384), std::string(384, ' '));
  const std::string z = zyqtest::File(path).dataArea(2);
  EXPECT_EQ(z.substr(0, 24), std::string("GCP2    0\0\0\0\0\0\0\0       0", 24));
  EXPECT_EQ(f.entry(2).size, 3);

  int segment = 1;
  GCPInfo* out = IDBGcpIO2(fp, 0, 1, &segment, nullptr);
  ASSERT_NE(out, nullptr) << imp_errstring;
  // Leaving out check point P1 closes the gap: P2 moves to slot 1, and the fifth point, with pixel
  // 10.125 + 4, to slot 3.
  ASSERT_EQ(out->count, 4);
  EXPECT_STREQ(out->ids + IDB_GCP_ID_SLOT * 3, longId.c_str());
  EXPECT_STREQ(out->ids + IDB_GCP_ID_SLOT, "P2");
  EXPECT_EQ(out->pixel[3], 14.125);
  EXPECT_EQ(out->groundX[3], 500004.125);
  EXPECT_STREQ(out->geosys, "TM          D000");
  EXPECT_EQ(out->projection->parms[2], -117.5);
  EXPECT_EQ(out->projection->parms[8], 0.9996);
  IDBGcp2Free(out);
  // Check points alone, into the caller's record.
  GCPInfo mine{};
  ASSERT_EQ(IDBGcpIO2(fp, 0, 2, &segment, &mine), &mine);
  ASSERT_EQ(mine.count, 1);
  EXPECT_STREQ(mine.ids, "P1");
  EXPECT_EQ(mine.kinds[0], 'C');
  // The record itself is on the stack, so a heap copy is handed over to be freed. The copy shares
  // its arrays with mine, which must not be used afterwards.
  IDBGcp2Free(static_cast<GCPInfo*>(std::memcpy(std::calloc(1, sizeof mine), &mine, sizeof mine)));
  segment = 2;
  out = IDBGcpIO2(fp, 0, 0, &segment, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->count, 0);
  IDBGcp2Free(out);

  // A binary segment without the magic.
  segment = IDBSegCreate(fp, "GCP2", "", 180, 3);
  EXPECT_EQ(IDBGcpIO2(fp, 0, 0, &segment, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_NE(std::string(imp_errstring).find("GCP2"), std::string::npos);
  IDBGcp2Free(in);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_gcps_test
