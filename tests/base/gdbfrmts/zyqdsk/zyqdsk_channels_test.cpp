// Adding and deleting channels of ZYQDSK files in every layout: type
// order, renumbering, header growth that shifts the table, the data and
// the segments, metadata that follows its channel, the rollback of a
// failed extension, and the channel description operations.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_channels_test {

namespace {

using zyqtest::NoGeoref;

const int kW = 100, kH = 30;

// A value of the sample type that tells channel, pixel and line apart.
float Value(int type, int seed, int x, int y) {
  switch (type) {
    case 1:
      return static_cast<float>((seed * 31 + x * 7 + y * 3) % 256);
    case 2:
      return static_cast<float>(seed * 100 - x * 300 - y * 7);
    case 3:
      return static_cast<float>(seed * 1000 + x * 40 + y);
    default:
      return static_cast<float>(seed) + static_cast<float>(x) * 0.25f - static_cast<float>(y) * 1.5f;
  }
}

void Fill(FILE* fp, int channel, int type, int seed) {
  std::vector<float> v(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) v[y * kW + x] = Value(type, seed, x, y);
  ASSERT_EQ(IDBRealChanIO(fp, 1, 0, 0, kW, kH, v.data(), kW, kH, 1, &channel), 0) << imp_errstring;
}

// Checks a channel's samples (seed -1: all zero).
void Expect(FILE* fp, int channel, int type, int seed) {
  std::vector<float> v(kW * kH, -99.0f);
  IDBRealChanIO(fp, 0, 0, 0, kW, kH, v.data(), kW, kH, 1, &channel);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float want = seed < 0 ? 0.0f : Value(type, seed, x, y);
      ASSERT_EQ(v[y * kW + x], want) << "channel " << channel << " at " << x << "," << y;
    }
}

std::string MetaValue(FILE* fp, int channel, const char* key) {
  StringList list = IDBMetaDataIO(fp, 0, 2, channel, nullptr);
  const char* value = FetchAuxEntry(list, key);
  std::string out = value ? value : "<none>";
  DestroyStringList(list);
  return out;
}

void SetMeta(FILE* fp, int channel, const char* key, const char* value) {
  StringList list = SetAuxEntry(nullptr, key, value);
  IDBMetaDataIO(fp, 1, 2, channel, list);
  DestroyStringList(list);
}

// A channel, its type and the seed it was filled with (0: a new channel).
struct Chan {
  int type;
  int seed;
};

// Gives a channel its samples, a metadata entry and a history record.
void Mark(FILE* fp, int c, const Chan& chan) {
  Fill(fp, c, chan.type, chan.seed);
  SetMeta(fp, c, "Seed", std::to_string(chan.seed).c_str());
  IDBChanWriteHis(fp, c, ("made " + std::to_string(chan.seed)).c_str());
}

// Marks every channel and gives the file a binary segment with known
// bytes; syncs.
int Prepare(FILE* fp, const std::vector<Chan>& chans) {
  for (size_t i = 0; i < chans.size(); ++i) Mark(fp, static_cast<int>(i + 1), chans[i]);
  int segment = IDBSegCreate(fp, "BYTES", "known bytes", 180, 0);
  std::vector<char> data(3 * 512);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  IDBSegIO(fp, segment, 1, 3, data.data(), 1);
  EXPECT_EQ(IDBSync(fp), 1);
  return segment;
}

// A file of the layout with the channels, prepared; *segment receives the
// binary segment.
FILE* MakePrepared(const std::string& path, const char* layout, const std::vector<Chan>& chans, int* segment) {
  int counts[4] = {0, 0, 0, 0};
  for (const Chan& ch : chans) ++counts[ch.type - 1];
  FILE* fp = IDBCreate(path.c_str(), kW, kH, counts[0], counts[1], counts[2], counts[3], layout);
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) *segment = Prepare(fp, chans);
  return fp;
}

// Checks every channel (samples, metadata, history) and the segment.
void Check(FILE* fp, const std::vector<Chan>& chans, int segment) {
  int w = 0, h = 0, n = 0;
  IDBSizeInfo(fp, &w, &h, &n);
  ASSERT_EQ(n, static_cast<int>(chans.size()));
  for (size_t i = 0; i < chans.size(); ++i) {
    const int c = static_cast<int>(i + 1);
    EXPECT_EQ(IDBChanType(fp, c), chans[i].type) << c;
    Expect(fp, c, chans[i].type, chans[i].seed ? chans[i].seed : -1);
    char line[81];
    IDBChanReadHis(fp, c, 1, line);
    if (chans[i].seed) {
      EXPECT_EQ(MetaValue(fp, c, "Seed"), std::to_string(chans[i].seed)) << c;
      EXPECT_EQ(zyqtest::Trim(std::string(line + 8, 56)), "made " + std::to_string(chans[i].seed)) << c;
    } else {
      EXPECT_EQ(MetaValue(fp, c, "Seed"), "<none>") << c;
      EXPECT_EQ(std::string(line + 8, 5), "Empty") << c;
    }
  }
  std::vector<char> data(3 * 512);
  IDBSegIO(fp, segment, 1, 3, data.data(), 0);
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], static_cast<char>(i * 7)) << i;
}

TEST(ZyqdskChannels, AdditionsInEveryLayout) {
  TempDir dir;
  NoGeoref noGeoref;
  struct Case {
    const char* name;
    const char* layout;
    std::vector<Chan> before;
    int add[4];
    std::vector<Chan> after;
    const char* layoutAfter;
    int64_t headerGrowth;  // blocks the image headers gain
    int64_t counts[4];
  } cases[] = {
      // A 32R band appends: only the headers (full in BAND) grow.
      {"band_append", "BAND", {{1, 3}, {1, 4}}, {0, 0, 0, 1}, {{1, 3}, {1, 4}, {4, 0}}, "BAND", 2, {2, 0, 0, 1}},
      // An 8U channel cannot go before the 16S one: FILE first, then after
      // all channels.
      {"band_to_file", "BAND", {{1, 5}, {2, 6}}, {1, 0, 0, 0}, {{1, 5}, {2, 6}, {1, 0}}, "FILE", 2, {2, 1, 0, 0}},
      // The 32R channel is renumbered from 2 to 3 and every line widens.
      {"pixel_insert", "PIXEL", {{1, 7}, {4, 8}}, {0, 1, 0, 0}, {{1, 7}, {2, 0}, {4, 8}}, "PIXEL", 2, {1, 1, 0, 1}},
      // FILE keeps room for 64 headers: nothing grows but the data area.
      {"file_internal", "FILE", {{3, 9}}, {0, 0, 1, 0}, {{3, 9}, {3, 0}}, "FILE", 0, {0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".zyq");
    int segment = 0;
    FILE* fp = MakePrepared(path, c.layout, c.before, &segment);
    ASSERT_NE(fp, nullptr);
    const zyqtest::File before(path);

    std::vector<double> fractions;
    static std::vector<double>* seen;
    seen = &fractions;
    auto progress = [](double f, const char*, void*) {
      seen->push_back(f);
      return 1;
    };
    ASSERT_EQ(IDBChanAdd(fp, c.add[0], c.add[1], c.add[2], c.add[3], progress), 1) << imp_errstring;
    ASSERT_GE(fractions.size(), 2u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.001);
    Check(fp, c.after, segment);
    IDBClose(fp);

    // From outside: the header fields and everything behind the headers
    // moved up by the growth.
    const zyqtest::File f(path);
    EXPECT_EQ(f.h.layout, c.layoutAfter);
    EXPECT_EQ(f.h.channels, static_cast<int64_t>(c.after.size()));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(f.h.counts[t], c.counts[t]) << t;
    EXPECT_EQ(f.h.headerBlocks, before.h.headerBlocks + c.headerGrowth);
    EXPECT_EQ(f.h.tableStart, before.h.tableStart + c.headerGrowth);
    EXPECT_EQ(f.h.dataStart, before.h.dataStart + c.headerGrowth);
    const int64_t shift = f.h.dataStart + f.h.dataBlocks - (before.h.dataStart + before.h.dataBlocks);
    EXPECT_GT(shift, 0);
    EXPECT_EQ(f.entry(segment).start, before.entry(segment).start + shift);
    EXPECT_EQ(f.segmentData(f.entry(segment), 1, 3), before.segmentData(before.entry(segment), 1, 3));
    EXPECT_EQ(static_cast<int64_t>(f.bytes.size()), f.h.fileBlocks * 512);
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(zyqtest::Trim(f.image(static_cast<int>(i + 1)).type), idbTypeText(c.after[i].type)) << i;

    fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    Check(fp, c.after, segment);
    IDBClose(fp);
  }
}

TEST(ZyqdskChannels, PixelLinesAreRepackedOnDisk) {
  TempDir dir;
  NoGeoref noGeoref;
  const std::string path = dir.file("p.zyq");
  // 200 pixels of 8U + 32R: 5 bytes a pixel, 2 blocks a line; with 16S
  // added 7 bytes, 3 blocks a line.
  FILE* fp = IDBCreate(path.c_str(), 200, 2, 1, 0, 0, 1, "PIXEL");
  ASSERT_NE(fp, nullptr);
  std::vector<float> v(400);
  for (int i = 0; i < 400; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i) + 0.5f;
  int two = 2;
  IDBRealChanIO(fp, 1, 0, 0, 200, 2, v.data(), 200, 2, 1, &two);
  ASSERT_EQ(IDBChanAdd(fp, 0, 1, 0, 0, nullptr), 1) << imp_errstring;
  IDBClose(fp);
  const zyqtest::File f(path);
  EXPECT_EQ(f.h.dataBlocks, 2 * 3);
  const size_t line1 = f.Block(f.h.dataStart + 3);
  float got;
  std::memcpy(&got, &f.bytes[line1 + 17 * 7 + 3], 4);  // pixel 17 of line 1, after 8U and 16S
  EXPECT_EQ(got, 217.5f);
}

TEST(ZyqdskChannels, DeletionsRenumberAndShrink) {
  TempDir dir;
  NoGeoref noGeoref;
  struct Case {
    const char* name;
    const char* layout;
    std::vector<Chan> before;
    std::vector<int> remove;
    std::vector<Chan> after;
  } cases[] = {
      {"band", "BAND", {{1, 1}, {1, 2}, {2, 3}}, {2}, {{1, 1}, {2, 3}}},
      {"pixel", "PIXEL", {{1, 4}, {2, 5}, {4, 6}}, {1, 2}, {{4, 6}}},
      {"pixel_all", "PIXEL", {{1, 4}, {4, 6}}, {2, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".zyq");
    int segment = 0;
    FILE* fp = MakePrepared(path, c.layout, c.before, &segment);
    ASSERT_NE(fp, nullptr);
    const zyqtest::File before(path);
    ASSERT_EQ(IDBChanDelete(fp, static_cast<int>(c.remove.size()), c.remove.data(), nullptr), 1) << imp_errstring;
    Check(fp, c.after, segment);
    IDBClose(fp);

    const zyqtest::File f(path);
    EXPECT_EQ(f.h.channels, static_cast<int64_t>(c.after.size()));
    EXPECT_EQ(f.h.headerBlocks, before.h.headerBlocks);
    EXPECT_LT(f.h.dataBlocks, before.h.dataBlocks);
    const int64_t shrink = f.h.dataBlocks - before.h.dataBlocks;
    EXPECT_EQ(f.entry(segment).start, before.entry(segment).start + shrink);
    EXPECT_EQ(f.h.fileBlocks, before.h.fileBlocks + shrink);
    EXPECT_EQ(static_cast<int64_t>(f.bytes.size()), f.h.fileBlocks * 512);
    // The headers behind the survivors are blank.
    EXPECT_EQ(f.image(static_cast<int>(c.before.size())).description, "");

    fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    Check(fp, c.after, segment);
    IDBClose(fp);
  }
}

TEST(ZyqdskChannels, FileLayoutAddsRawChannelsAndPacksInternalOnes) {
  TempDir dir;
  NoGeoref noGeoref;
  // A BAND file turned FILE: internal channels at explicit positions.
  const std::string path = dir.file("f.zyq");
  int segment = 0;
  FILE* fp = MakePrepared(path, "BAND", {{1, 11}, {2, 12}}, &segment);
  ASSERT_NE(fp, nullptr);
  IDBMakeFileInterleaved(fp);
  SCOPED_TRACE("converted");
  {
    const zyqtest::File f(path);
    EXPECT_EQ(f.h.layout, "FILE");
    EXPECT_EQ(f.image(2).link, "");
    EXPECT_EQ(f.image(2).offset, MkName("%16d", static_cast<int>((f.h.dataStart - 1) * 512 + kW * kH)));
    EXPECT_EQ(f.image(2).order, 'N');
  }
  Check(fp, {{1, 11}, {2, 12}}, segment);

  // The driver's addition gives a FILE file a raw file per channel; a
  // name already taken is not overwritten.
  const std::string taken = idbChannelFileName(path, 3);
  WriteFile(taken, "keep");
  ASSERT_EQ(GDBChanAdd(fp, 4, 1, nullptr), 1) << imp_errstring;
  EXPECT_EQ(ReadFile(taken), "keep");
  {
    const zyqtest::File f(path);
    EXPECT_EQ(f.image(3).link, "f.004");
    EXPECT_EQ(zyqtest::Trim(f.image(3).type), "32R");
    EXPECT_EQ(f.image(3).order, 'S');
  }
  SCOPED_TRACE("added");
  Mark(fp, 3, {4, 13});
  Check(fp, {{1, 11}, {2, 12}, {4, 13}}, segment);

  // Deleting the first channel packs the 16S band down to the data start.
  int first = 1;
  ASSERT_EQ(IDBChanDelete(fp, 1, &first, nullptr), 1) << imp_errstring;
  Check(fp, {{2, 12}, {4, 13}}, segment);
  {
    const zyqtest::File f(path);
    EXPECT_EQ(f.image(1).offset, MkName("%16d", static_cast<int>((f.h.dataStart - 1) * 512)));
    EXPECT_EQ(f.image(2).link, "f.004");
    EXPECT_EQ(f.h.dataBlocks, (kW * kH * 2 + 511) / 512);
  }
  IDBClose(fp);
}

TEST(ZyqdskChannels, HeaderOnlyChannelsHaveNoTypeAndNoSamples) {
  TempDir dir;
  NoGeoref noGeoref;
  const std::string path = dir.file("h.zyq");
  int segment = 0;
  FILE* fp = MakePrepared(path, "BAND", {{1, 21}, {1, 22}}, &segment);
  ASSERT_NE(fp, nullptr);
  const zyqtest::File before(path);
  ASSERT_EQ(IDBChanHeaderAdd(fp, 2, nullptr), 1) << imp_errstring;
  IDBClose(fp);
  const zyqtest::File f(path);
  EXPECT_EQ(f.h.layout, "FILE");
  EXPECT_EQ(f.h.channels, 4);
  EXPECT_EQ(f.h.dataBlocks, before.h.dataBlocks);
  for (int c : {3, 4}) {
    EXPECT_EQ(f.image(c).link, "<uninitialized>");
    EXPECT_EQ(zyqtest::Trim(f.image(c).type), "");
    EXPECT_EQ(f.image(c).description, "Contents Not Specified");
  }
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  Expect(fp, 2, 1, 22);
  EXPECT_EQ(MetaValue(fp, 2, "Seed"), "22");
  char data[512];
  IDBSegIO(fp, segment, 2, 1, data, 0);
  EXPECT_EQ(data[5], static_cast<char>((512 + 5) * 7));
  IDBClose(fp);
}

// Runs an addition in a child whose file size is limited to the file's
// present length; the child reports the error it met.
void AddBeyondTheSizeLimit(const std::string& path, int count8U, int count16S) {
  const int64_t length = static_cast<int64_t>(zyqtest::Slurp(path).size());
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(length);
        setrlimit(RLIMIT_FSIZE, &limit);
        FILE* fp = IDBOpen(path.c_str(), "r+");
        if (!fp) std::exit(1);
        if (IDBChanAdd(fp, count8U, count16S, 0, 0, nullptr) != 0) std::exit(2);
        if (imp_errno != 339 || !std::strstr(imp_errstring, "Attempt to extend")) std::exit(3);
        IDBClose(fp);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ZyqdskChannels, AFailedExtensionLeavesAReadableFile) {
  TempDir dir;
  NoGeoref noGeoref;
  // Appending to a BAND file: the file is exactly as it was.
  const std::string band = dir.file("band.zyq");
  int segment = 0;
  FILE* fp = MakePrepared(band, "BAND", {{1, 31}, {1, 32}}, &segment);
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  const std::string bytes = zyqtest::Slurp(band);
  AddBeyondTheSizeLimit(band, 1, 0);
  EXPECT_EQ(zyqtest::Slurp(band), bytes);

  // Converted to FILE before the extension failed: still readable, every
  // sample and segment where its header says.
  const std::string mixed = dir.file("mixed.zyq");
  int other = 0;
  fp = MakePrepared(mixed, "BAND", {{1, 33}, {2, 34}}, &other);
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  const int64_t length = static_cast<int64_t>(zyqtest::Slurp(mixed).size());
  AddBeyondTheSizeLimit(mixed, 1, 0);
  EXPECT_EQ(static_cast<int64_t>(zyqtest::Slurp(mixed).size()), length);
  for (const auto& [path, chans, seg] : {std::make_tuple(band, std::vector<Chan>{{1, 31}, {1, 32}}, segment),
                                         std::make_tuple(mixed, std::vector<Chan>{{1, 33}, {2, 34}}, other)}) {
    fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    Check(fp, chans, seg);
    IDBClose(fp);
  }
}

// What the rendering library's hooks are told, with where the file's
// references to channels 1 and 2 pointed at the time.
struct Told {
  std::vector<std::string> calls;
};
Told* gTold = nullptr;

std::string Join(const int* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

// The references channel 1 keeps in its metadata, as "<first> <second>".
std::string References(FILE* fp) { return MetaValue(fp, 1, "First") + " " + MetaValue(fp, 1, "Second"); }

TEST(ZyqdskChannels, HooksHearOfRenumberingAndTiledLayersGo) {
  TempDir dir;
  NoGeoref noGeoref;
  Told told;
  gTold = &told;
  const IDBHooks saved = IDBGetHooks();
  IDBHooks hooks = {};
  hooks.ChannelsAdded = [](FILE* fp, const int* m, int n, int o) {
    gTold->calls.push_back("added " + Join(m, n) + " of " + std::to_string(o) + ", refs " + References(fp));
  };
  hooks.RemapChannelAdditions = [](FILE* fp, const int* m, int n, int o) {
    gTold->calls.push_back("remap+ " + Join(m, n) + " of " + std::to_string(o) + ", refs " + References(fp));
  };
  hooks.RemapChannelDeletions = [](FILE* fp, const int* m, int n, int o) {
    gTold->calls.push_back("remap- " + Join(m, n) + " of " + std::to_string(o) + ", refs " + References(fp));
  };
  IDBSetHooks(&hooks);

  // The references are renumbered after the layers are, for the addition
  // (2 to 3) and for the deletion (3 back to 2).
  const std::string path = dir.file("t.zyq");
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 0, 1, 0, "PIXEL");
  ASSERT_NE(fp, nullptr);
  {
    StringList refs = SetAuxEntry(SetAuxEntry(nullptr, "First", "gdb:/{IMG:1}"), "Second", "gdb:/{IMG:2}");
    IDBMetaDataIO(fp, 1, 2, 1, refs);
    DestroyStringList(refs);
  }
  ASSERT_EQ(IDBChanAdd(fp, 1, 0, 0, 0, nullptr), 1) << imp_errstring;
  EXPECT_EQ(References(fp), "gdb:/{IMG:1} gdb:/{IMG:3}");
  int second = 2;
  ASSERT_EQ(IDBChanDelete(fp, 1, &second, nullptr), 1) << imp_errstring;
  EXPECT_EQ(References(fp), "gdb:/{IMG:1} gdb:/{IMG:2}");
  IDBClose(fp);
  EXPECT_EQ(told.calls, (std::vector<std::string>{"added 1,-1,2 of 2, refs gdb:/{IMG:1} gdb:/{IMG:2}",
                                                  "remap+ 1,-1,2 of 2, refs gdb:/{IMG:1} gdb:/{IMG:2}",
                                                  "remap- 1,3 of 3, refs gdb:/{IMG:1} gdb:/{IMG:3}"}));

  // A FILE channel linked to a tiled layer, with an overview layer: both
  // of its layers go, channel 1's overview layer stays.
  const std::string file = dir.file("tiled.zyq");
  fp = IDBCreate(file.c_str(), kW, kH, 2, 0, 0, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  int linked = -1, overview = -1, kept = -1;
  ASSERT_TRUE(IMPTrapHere([&] {
    linked = SISCreateLayer(fp, kW, kH, 1, "");
    overview = SISCreateLayer(fp, kW / 4, kH / 4, 1, "");
    kept = SISCreateLayer(fp, kW / 2, kH / 2, 1, "");
  })) << imp_errstring;
  const int64_t keptLength = IDBSysGetLayerLength(fp, kept);
  IDBSetGDBChanFile(fp, 2, MkName("/SIS=%d", linked), 1, nullptr, 1);
  SetMeta(fp, 2, "_Overview_4", MkName("%d 1", overview));
  const std::string keptEntry = MkName("%d 1", kept);
  SetMeta(fp, 1, "_Overview_2", keptEntry.c_str());
  ASSERT_EQ(IDBChanDelete(fp, 1, &second, nullptr), 1) << imp_errstring;
  EXPECT_EQ(IDBSysGetLayerLength(fp, linked), 0);
  EXPECT_EQ(IDBSysGetLayerLength(fp, overview), 0);
  EXPECT_EQ(IDBSysGetLayerLength(fp, kept), keptLength);
  EXPECT_EQ(MetaValue(fp, 1, "_Overview_2"), keptEntry);
  IDBClose(fp);

  // A tiled file: added channels get tiled layers of their own, of the
  // file's size, type and layout (large enough for its tiles to show).
  const int width = 3 * kW, height = 10 * kH;
  const std::string tiled = dir.file("tiles.zyq");
  fp = IDBCreate(tiled.c_str(), width, height, 1, 0, 0, 0, "TILED64 RLE");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  ASSERT_EQ(IDBChanAdd(fp, 0, 0, 1, 0, nullptr), 1) << imp_errstring;
  IDBClose(fp);
  const zyqtest::File f(tiled);
  const zyqtest::BlockMap map(f);
  ASSERT_EQ(map.layers.size(), 2u);
  const char* const types[] = {"8U", "16U"};
  for (int layer = 0; layer < 2; ++layer) {
    const zyqtest::TiledLayer l(map.stream(layer));
    EXPECT_EQ(l.width, width);
    EXPECT_EQ(l.height, height);
    EXPECT_EQ(l.tileWidth, 64);
    EXPECT_EQ(l.tileHeight, 64);
    EXPECT_EQ(l.type, types[layer]);
    EXPECT_EQ(l.compression, "RLE");
  }
  EXPECT_EQ(f.h.channels, 2);
  EXPECT_EQ(f.h.dataBlocks, 0);
  EXPECT_EQ(f.image(1).link, "/SIS=0");
  EXPECT_EQ(f.image(2).link, "/SIS=1");
  EXPECT_EQ(zyqtest::Trim(f.image(2).type), "16U");
  IDBSetHooks(nullptr);
  IDBSetHooks(&saved);
  gTold = nullptr;
}

TEST(ZyqdskChannels, DescriptionsHeadersAndListing) {
  TempDir dir;
  NoGeoref noGeoref;
  const std::string path = dir.file("d.zyq");
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 1, 0, 0, "PIXEL");
  ASSERT_NE(fp, nullptr);
  char text[128];
  // No proper description: the newest history record stands in.
  ASSERT_EQ(IDBChanDescIO(fp, 0, 1, text), 1);
  EXPECT_EQ(std::string(text), "");
  IDBChanWriteHis(fp, 2, "stretched");
  ASSERT_EQ(IDBChanDescIO(fp, 0, 2, text), 1);
  EXPECT_EQ(std::string(text).substr(0, 17), std::string(MkName("%-7.7s:", IMPInfo.taskName)) + "stretched");
  ASSERT_EQ(IDBChanDescIO(fp, 1, 1, const_cast<char*>("Red band")), 1);
  ASSERT_EQ(IDBChanDescIO(fp, 0, 1, text), 1);
  EXPECT_EQ(std::string(text), "Red band");
  EXPECT_EQ(IDBChanDescIO(fp, 0, 3, text), 0);
  EXPECT_EQ(imp_errno, 21);

  char header[1024];
  ASSERT_EQ(IDBImageHeaderIO(fp, 0, 1, header), 1);
  EXPECT_EQ(std::string(header, 8), "Red band");
  header[1000] = 'Q';
  ASSERT_EQ(IDBImageHeaderIO(fp, 1, 1, header), 1);
  EXPECT_EQ(IDBImageHeaderIO(fp, 0, 0, header), 0);
  EXPECT_EQ(imp_errno, 21);

  // A PIXEL file cannot become FILE.
  EXPECT_FALSE(IMPTrap([&] { IDBMakeFileInterleaved(fp); }));
  EXPECT_EQ(imp_errno, -1);
  EXPECT_NE(std::string(imp_errstring).find("PIXEL interleaved"), std::string::npos);

  // Listing: type, newest record's program, text and date; blanks for a
  // channel without history.
  TempDir out;
  const std::string listing = out.file("list.txt");
  FILE* saved = Report;
  Report = std::fopen(listing.c_str(), "w");
  const int both[2] = {1, 2};
  EXPECT_EQ(IDBChanDesc(fp, 2, both), 2);
  std::fclose(Report);
  Report = saved;
  char date[20];
  IMPTime(date, 8);
  const std::string expected = std::string("    1 [ 8U] ") + std::string(7 + 1 + 50 + 9, ' ') + "\n" + "    2 [16S] " +
                               MkName("%-7.7s", IMPInfo.taskName) + " " + "stretched" + std::string(41, ' ') +
                               std::string(date + 6, 9) + "\n";
  EXPECT_EQ(ReadFile(listing), expected);
  const int zero = 0;
  EXPECT_FALSE(IMPTrap([&] { IDBChanDesc(fp, 1, &zero); }));
  EXPECT_EQ(imp_errno, 21);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path).bytes[zyqtest::File(path).Block(2) + 1000], 'Q');
}

}  // namespace

namespace {

TEST(ZyqdskChannels, ReferencesFollowRenumberedChannels) {
  TempDir dir;
  NoGeoref noGeoref;
  const std::string path = dir.file("r.zyq");
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 4, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  SetMeta(fp, 3, "DEFAULT_LUT_REF", "gdb:/{IMG:3}");
  SetMeta(fp, 4, "Derived", "gdb:/{IMG:3}");
  SetMeta(fp, 1, "Other", "gdb:/{IMG:4}");
  int second = 2;
  ASSERT_EQ(IDBChanDelete(fp, 1, &second, nullptr), 1) << imp_errstring;
  EXPECT_EQ(MetaValue(fp, 2, "DEFAULT_LUT_REF"), "gdb:/{IMG:2}");
  EXPECT_EQ(MetaValue(fp, 3, "Derived"), "gdb:/{IMG:2}");
  EXPECT_EQ(MetaValue(fp, 1, "Other"), "gdb:/{IMG:3}");
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_channels_test
