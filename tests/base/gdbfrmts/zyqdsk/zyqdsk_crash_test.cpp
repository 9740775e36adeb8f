// Crash safety of the changes that restructure a ZYQDSK file and of
// making one: a child process runs the change and is killed at its k-th
// write to any file (an interposed write counter), for every k; the file
// must then open exactly as it was before the change or exactly as after
// it, and a file whose making was cut off must not open at all.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/cipher.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_crash_test {

namespace {

long gWrites = 0;
long gKillAt = 0;  // 0: never
bool gCounting = false;
const int kKilled = 77;

void Count() {
  if (gCounting && ++gWrites == gKillAt) _exit(kKilled);
}

}  // namespace

// Every write of the library reaches a file through these: the stream
// writes of the disk file layer and its truncation.
extern "C" size_t fwrite(const void* __restrict bytes, size_t size, size_t count, FILE* __restrict stream) {
  using Real = size_t (*)(const void*, size_t, size_t, FILE*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fwrite"));
  Count();
  return real(bytes, size, count, stream);
}

// The journal's writes and its removal are points of their own, so that
// a journal cut off anywhere is met too.
extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  using Real = ssize_t (*)(int, const void*, size_t, off_t);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pwrite"));
  Count();
  return real(fd, bytes, count, offset);
}

extern "C" int unlink(const char* path) noexcept {
  using Real = int (*)(const char*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
  Count();
  return real(path);
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
  using Real = int (*)(int, off_t);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ftruncate"));
  Count();
  return real(fd, length);
}

namespace {

using zyqtest::NoGeoref;

const int kW = 8, kH = 4;

// Everything a reader sees of the file, as text: "open failed" when the
// driver refuses it.
std::string Contents(const std::string& path) {
  FILE* fp = IDBOpen(path.c_str(), "r");
  if (!fp) return std::string("open failed: ") + (imp_errstring ? imp_errstring : "");
  IDBFileInfo* info = IDBGetInfo(fp);
  std::string out = "layout " + std::to_string(info->layout) + " channels " + std::to_string(info->channelCount) + "\n";
  char geosys[17] = {}, unit[9] = {};
  double x0 = 0, x1 = 0, y0 = 0, y2 = 0, xSize = 0, ySize = 0;
  IDBGeorefIO(fp, 0, geosys, &x0, &x1, &y0, &y2);
  IMPTrap([&] { IDBPixelSize(fp, 0, &xSize, &ySize, unit); });
  out += std::string("georef ") + geosys + " " + std::to_string(x0) + " " + std::to_string(x1) + " " +
         std::to_string(y0) + " " + std::to_string(y2) + " pixel " + std::to_string(xSize) + " " +
         std::to_string(ySize) + " " + unit + "\n";
  std::vector<float> pixels(kW * kH);
  for (int c = 1; c <= info->channelCount; ++c) {
    out += "type " + std::to_string(IDBChanType(fp, c)) + ":";
    IDBRealChanIO(fp, 0, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
    for (float v : pixels) out += " " + std::to_string(v);
    out += "\n";
  }
  for (int s = 1; s <= info->segCount; ++s) {
    char state = ' ', name[9] = {};
    int type = 0, start = 0, size = 0;
    IDBSegInfo(fp, s, &state, &type, name, &start, &size);
    if (state != 'A' && state != 'L') continue;
    out += "segment " + std::to_string(s) + " " + std::to_string(type) + " " + name + " " + std::to_string(size) + ":";
    std::vector<char> data(static_cast<size_t>(size - 2) * 512);
    if (!IMPTrap([&] { IDBSegIO(fp, s, 1, size - 2, data.data(), 0); })) out += " unreadable";
    if (type != 182) out += std::string(data.begin(), data.end());
    out += "\n";
  }
  for (int i = 0; info->metaLines && info->metaLines[i]; ++i) out += std::string(info->metaLines[i]) + "\n";
  // What a reduced read shows: each overview's size, validity and pixels.
  int overviews = 0;
  const GDBOverview* list = IDBGetOverviews(fp, &overviews);
  for (int i = 0; i < overviews; ++i) {
    int w = 0, h = 0;
    GDBSizeInfo(list[i].file, &w, &h, nullptr);
    out += "overview " + std::to_string(list[i].level) + " " + std::to_string(w) + " x " + std::to_string(h) +
           " valid " + std::to_string(list[i].valid) + ":";
    std::vector<uint8_t> samples(static_cast<size_t>(w) * h);
    const int one = 1;
    if (!IMPTrap([&] { GDBByteChanIO(list[i].file, 0, 0, 0, w, h, samples.data(), w, h, 1, &one); }))
      out += " unreadable";
    for (uint8_t v : samples) out += " " + std::to_string(v);
    out += "\n";
  }
  IDBClose(fp);
  return out;
}

// A BAND file of two 8U channels and one 32R channel with samples, two
// segments of data (the first not at the end of the file) and metadata.
void MakeBase(const std::string& path) {
  NoGeoref noGeoref;
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 2, 0, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<float> pixels(kW * kH);
  for (int c = 1; c <= 3; ++c) {
    for (int i = 0; i < kW * kH; ++i) pixels[static_cast<size_t>(i)] = static_cast<float>(c * 40 + i);
    IDBRealChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
  }
  for (int s = 1; s <= 2; ++s) {
    ASSERT_EQ(IDBSegCreate(fp, s == 1 ? "FIRST" : "SECOND", "data", 180, 4), s);
    std::vector<char> data(2 * 512, static_cast<char>('a' + s));
    ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, s, 1, 2, data.data(), 1); }));
  }
  StringList entries = AddStringToList(nullptr, "Colour: red");
  IDBMetaDataIO(fp, 1, 2, 1, entries);
  DestroyStringList(entries);
  GDBTextHandle text{};
  ASSERT_EQ(IDBTextAccess(fp, &text, "w", 0), 3);
  for (const char* line : {"first line of the old text", "second line of the old text"})
    ASSERT_EQ(IDBTextWrite(&text, line), 1);
  ASSERT_EQ(IDBTextWrite(&text, nullptr), 1);
  ASSERT_EQ(IDBClose(fp), 0);
}

// Rewrites the text segment with `lines` lines, each of several blocks.
bool WriteText(FILE* fp, int lines) {
  GDBTextHandle text{};
  if (IDBTextAccess(fp, &text, "w", 3) != 3) return false;
  for (int i = 0; i < lines; ++i)
    if (IDBTextWrite(&text, std::string(700, static_cast<char>('A' + i)).c_str()) != 1) return false;
  return IDBTextWrite(&text, nullptr) == 1;
}

struct Change {
  const char* what;
  std::function<bool(FILE*)> run;  // true when it succeeded
};

const Change kChanges[] = {
    {"add a 32R channel (headers, data and segments move)",
     [](FILE* fp) { return IDBChanAdd(fp, 0, 0, 0, 1, nullptr) == 1; }},
    {"add an 8U channel (the BAND file becomes FILE first)",
     [](FILE* fp) { return IDBChanAdd(fp, 1, 0, 0, 0, nullptr) == 1; }},
    {"delete channel 1",
     [](FILE* fp) {
       const int one = 1;
       return IDBChanDelete(fp, 1, &one, nullptr) == 1;
     }},
    {"convert to FILE", [](FILE* fp) { return IMPTrap([&] { IDBMakeFileInterleaved(fp); }); }},
    {"grow the first segment (it moves to the end)",
     [](FILE* fp) {
       std::vector<char> data(4 * 512, 'g');
       return IMPTrap([&] { IDBSegIO(fp, 1, 1, 4, data.data(), 1); });
     }},
    {"write metadata",
     [](FILE* fp) {
       StringList entries = AddStringToList(nullptr, "Colour: green");
       entries = AddStringToList(entries, std::string(3000, 'm').insert(0, "Long: ").c_str());
       IDBMetaDataIO(fp, 1, 2, 2, entries);
       DestroyStringList(entries);
       return IDBSync(fp) == 1;
     }},
    {"delete the first segment and compact",
     [](FILE* fp) { return IMPTrap([&] { IDBSegDelete(fp, 1); }) && IDBCompress(fp) == 1; }},
    {"rewrite the text, line by line", [](FILE* fp) { return WriteText(fp, 3); }},
    {"rewrite the text longer than its segment", [](FILE* fp) { return WriteText(fp, 70); }},
};

// Runs `body` in a child process killed at its k-th write point (counted
// from where `body` calls `startCounting`); the child's exit status, or
// -1 when it did not exit.
int RunKilledAt(long k, const std::function<void(const std::function<void()>&)>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    body([k] {
      gWrites = 0;
      gKillAt = k;
      gCounting = true;
    });
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The change on the file, in a child killed at its k-th write point.
int RunKilledAt(const std::string& path, const Change& change, long k) {
  return RunKilledAt(k, [&](const std::function<void()>& startCounting) {
    FILE* f = IDBOpen(path.c_str(), "r+");
    if (!f) _exit(1);
    startCounting();
    change.run(f);
    IDBClose(f);
  });
}

// Runs every change on the file that `make` makes, killed at every
// `step`-th write point (and at the last few), and checks the file after
// each kill.
template <size_t N>
void KillAtWritePoints(int step, void (*make)(const std::string&), const Change (&changes)[N]) {
  TempDir dir;
  const std::string base = dir.file("base.zyq"), work = dir.file("work.zyq");
  make(base);
  const std::string original = ReadFile(base);
  const std::string before = Contents(base);
  ASSERT_EQ(before.find("open failed"), std::string::npos) << before;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // The change run whole, counting its writes.
    WriteFile(work, original);
    FILE* fp = IDBOpen(work.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    gWrites = 0;
    gCounting = true;
    const bool done = change.run(fp);
    gCounting = false;
    const long points = gWrites;
    ASSERT_TRUE(done) << imp_errstring;
    ASSERT_EQ(IDBClose(fp), 0);
    const std::string after = Contents(work);
    ASSERT_NE(after, before);
    ASSERT_GT(points, 0);
    for (long k = 1; k <= points + 1; ++k) {
      if (k % step != 1 % step && k < points - 3) continue;
      WriteFile(work, original);
      std::remove(idbJournalName(work).c_str());
      const int status = RunKilledAt(work, change, k);
      ASSERT_GE(status, 0) << "write point " << k;
      EXPECT_EQ(status, k <= points ? kKilled : 0) << "write point " << k;
      const std::string now = Contents(work);
      EXPECT_TRUE(now == before || now == after) << "killed at write point " << k << " of " << points << ":\n"
                                                 << now << "\nbefore:\n"
                                                 << before << "\nafter:\n"
                                                 << after;
      EXPECT_NE(access(idbJournalName(work).c_str(), F_OK), 0) << "the open plays the journal back and removes it";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(ZyqdskCrash, AKilledChangeLeavesTheOldStateOrTheNew) { KillAtWritePoints(10, MakeBase, kChanges); }

TEST(ZyqdskCrash, SlowAKilledChangeLeavesTheOldStateOrTheNewAtEveryWritePoint) {
  KillAtWritePoints(1, MakeBase, kChanges);
}

// A BAND file of one 8U channel of 12 x 9 samples, large enough for
// overviews of level 3.
void MakeForOverviews(const std::string& path) {
  NoGeoref noGeoref;
  const int w = 12, h = 9;
  FILE* fp = IDBCreate(path.c_str(), w, h, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<uint8_t> pixels(w * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5);
  const int one = 1;
  IDBByteChanIO(fp, 1, 0, 0, w, h, pixels.data(), w, h, 1, &one);
  ASSERT_EQ(IDBClose(fp), 0);
}

const Change kOverviewBuilds[] = {
    {"build overviews of level 3 (a tiled layer, its blocks and the metadata naming it)",
     [](FILE* fp) {
       const int one = 1;
       return IDBBuildOverviews(fp, 1, &one, 3, 0, "AVERAGE", nullptr, nullptr) == 1;
     }},
};

TEST(ZyqdskCrash, AKilledOverviewBuildLeavesNoOverviewOrAWholeOne) {
  KillAtWritePoints(1, MakeForOverviews, kOverviewBuilds);
}

// A georeferenced file with segments of ground control points and of an
// array, written as many blocks in several calls each.
void MakeGeoreferenced(const std::string& path) {
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  ASSERT_EQ(IDBSegCreate(fp, "GCP", "", 214, 0), 2);
  ASSERT_EQ(IDBSegCreate(fp, "ARRAY", "", 181, 0), 3);
  ASSERT_EQ(IDBClose(fp), 0);
}

// `n` points, or array values, whose numbers tell them apart.
std::vector<double> Numbers(int n, double from) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = from + i * 0.25;
  return v;
}

const Change kSegmentWrites[] = {
    {"write the georeferencing (its form and the pixel size)",
     [](FILE* fp) {
       char geosys[17] = "UTM 17 E000";
       double x0 = 500000, x1 = 30, y0 = 4000000, y2 = -30;
       return IDBGeorefIO(fp, 1, geosys, &x0, &x1, &y0, &y2) == 2;
     }},
    {"write 40 ground control points (ten blocks)",
     [](FILE* fp) {
       const int n = 40;
       std::vector<int> ids(n);
       for (int i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i + 1;
       std::vector<double> c[6];
       for (int k = 0; k < 6; ++k) c[k] = Numbers(n, 1000.0 * k);
       int count = n;
       char raster[17] = "PIXEL", ground[17] = "UTM 17 E000", rasterUnit[17] = "METRE", groundUnit[17] = "METRE";
       return IDBGDBGcpIO(fp, 1, 2, &count, raster, ground, rasterUnit, groundUnit, ids.data(), c[0].data(),
                          c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data()) == 0;
     }},
    {"write an array of 20,000 values (several pieces)",
     [](FILE* fp) {
       std::vector<double> values = Numbers(20000, 3);
       int count = 2, dims[2] = {200, 100};
       double* v = values.data();
       return IMPTrap([&] { IDBArrayIO(fp, 1, 3, &count, dims, &v); });
     }},
    {"write a new text segment",
     [](FILE* fp) {
       GDBTextHandle text{};
       if (IDBTextAccess(fp, &text, "w", 0) != 4) return false;
       for (int i = 0; i < 3; ++i)
         if (IDBTextWrite(&text, std::string(700, static_cast<char>('a' + i)).c_str()) != 1) return false;
       return IDBTextWrite(&text, nullptr) == 1;
     }},
};

TEST(ZyqdskCrash, AKilledSegmentWriteLeavesTheOldContentsOrTheNew) {
  KillAtWritePoints(1, MakeGeoreferenced, kSegmentWrites);
}

GDBField Int(int32_t i) {
  GDBField f{};
  f.i = i;
  return f;
}

// A vector layer (segment 2) of three lines with records of two fields.
void MakeWithLayer(const std::string& path) {
  TYRNInstallDataAccessHooks();
  NoGeoref noGeoref;
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  ASSERT_EQ(IDBSegCreate(fp, "FIRST", "data", 180, 4), 1);
  GDBLayer_t* layer = GDBCreateLayer(fp, "ROADS", "Road lines", nullptr);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  ASSERT_EQ(layer->nSegment, 2);
  for (const char* name : {"A", "B"}) ASSERT_GE(GDBAddField(layer, name, GDB_FIELD_INTEGER, nullptr), 0);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(GDBCreateShape(layer, -1), k);
    GDBVertex line[2] = {{1.0 * k, 2.0, 0}, {3.0 * k, 4.0, 0}};
    GDBSetVertices(layer, k, 2, line);
    GDBField r[2] = {Int(10 * k), Int(10 * k + 1)};
    GDBSetRecord(layer, k, r);
  }
  GDBSyncLayer(layer);
  ASSERT_EQ(IDBClose(fp), 0);
}

const Change kLayerWrites[] = {
    {"delete a field and sync the layer (its records are rewritten)",
     [](FILE* fp) {
       GDBLayer_t* layer = GDBGetLayer(fp, 2);
       if (!layer || GDBDeleteField(layer, "A") != 1) return false;
       return IDBSync(fp) == 1;
     }},
};

TEST(ZyqdskCrash, AKilledLayerSyncLeavesTheOldLayerOrTheNew) { KillAtWritePoints(1, MakeWithLayer, kLayerWrites); }

// Every layout, made with and without georeferencing and a key, and
// killed at each write point of its making and closing: the file is then
// refused, or missing, or whole.
TEST(ZyqdskCrash, AKilledCreateLeavesNoFileThatOpens) {
  IMPRememberEncryptKey("hunter2");
  struct Made {
    const char* options;
    bool georef;
  } made[] = {{"BAND", true}, {"PIXEL", false}, {"FILE", true}, {"TILED", true}, {"BAND ENCRYPT=hunter2", true}};
  TempDir dir;
  int n = 0;
  for (const Made& m : made) {
    SCOPED_TRACE(m.options);
    const std::string path = dir.file("new" + std::to_string(n++) + ".zyq");
    auto create = [&] {
      const int old = gbSuppressIDBCreateGeoref;
      gbSuppressIDBCreateGeoref = m.georef ? 0 : 1;
      FILE* fp = IDBCreate(path.c_str(), kW, kH, 2, 0, 0, 1, m.options);
      gbSuppressIDBCreateGeoref = old;
      return fp && IDBClose(fp) == 0;
    };
    gWrites = 0;
    gCounting = true;
    const bool done = create();
    gCounting = false;
    ASSERT_TRUE(done) << imp_errstring;
    const long points = gWrites;
    const std::string after = Contents(path);
    ASSERT_EQ(after.find("open failed"), std::string::npos) << after;
    auto removeAll = [&] {
      std::remove(path.c_str());
      for (int c = 1; c <= 3; ++c) std::remove(idbChannelFileName(path, c).c_str());
    };
    for (long k = 1; k <= points; ++k) {
      removeAll();
      const int status = RunKilledAt(k, [&](const std::function<void()>& startCounting) {
        startCounting();
        create();
      });
      ASSERT_EQ(status, kKilled) << "write point " << k;
      const std::string now = Contents(path);
      EXPECT_TRUE(now == after || now.rfind("open failed", 0) == 0)
          << "killed at write point " << k << " of " << points << ":\n"
          << now;
      if (::testing::Test::HasFailure()) break;
    }
    removeAll();
  }
  IMPForgetEncryptKeys();
}

// A new 8U PIXEL file with one channel of samples, unlike the base.
void MakeOther(const std::string& path) {
  NoGeoref noGeoref;
  FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 0, 0, 0, "PIXEL");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<uint8_t> pixels(kW * kH);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(200 - i);
  const int one = 1;
  IDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &one);
  ASSERT_EQ(IDBClose(fp), 0);
}

// A program died changing a file, and the file was then deleted: its
// journal belongs to no file, and a new file made under the name must not
// be put back from it.
TEST(ZyqdskCrash, ANewFileUnderADeletedOnesNameIgnoresItsJournal) {
  TempDir dir;
  const std::string work = dir.file("work.zyq"), clean = dir.file("clean.zyq");
  MakeBase(work);
  const Change& change = kChanges[0];
  FILE* fp = IDBOpen(work.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  gWrites = 0;
  gCounting = true;
  ASSERT_TRUE(change.run(fp));
  gCounting = false;
  const long points = gWrites;
  IDBClose(fp);
  std::remove(work.c_str());
  MakeBase(work);
  ASSERT_EQ(RunKilledAt(work, change, points / 2), kKilled);
  ASSERT_GT(ReadFile(idbJournalName(work)).size(), 24u) << "the change left a journal with records";

  std::remove(work.c_str());
  MakeOther(work);
  MakeOther(clean);
  EXPECT_EQ(Contents(work), Contents(clean));
  EXPECT_NE(access(idbJournalName(work).c_str(), F_OK), 0);
}

// A change that fails on its own (here a segment that cannot grow past
// the largest block number) puts the file back at once.
TEST(ZyqdskCrash, AFailedChangeIsUndone) {
  TempDir dir;
  const std::string path = dir.file("fail.zyq");
  MakeBase(path);
  const std::string before = Contents(path);
  FILE* fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  std::vector<char> data(512, 'x');
  EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, 1, 2147483000, 1, data.data(), 1); }));
  IDBClose(fp);
  EXPECT_EQ(Contents(path), before);
  EXPECT_NE(access(idbJournalName(path).c_str(), F_OK), 0);
}

}  // namespace

}  // namespace zyqdsk_crash_test
