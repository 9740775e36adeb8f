/*
 * Checks how a study area is read from the folder of a map file: the fixed-offset file
 * curparam.dat gives the projection and the universe, the record store vembl.dat gives windows and
 * class schemes. Tests fill temporary folders through WriteParams and MakeStudyArea, then pass the
 * path of a map that is not there, since just its folder counts. Window queries join both sources
 * by scaling stored steps to the universe. One study area is open at a time for the whole process,
 * so many tests end by checking that it was closed again.
 */
#include "base/gdbfrmts/vembl/studyarea.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/vembl/trnseam.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/directory.h"
#include "base/low/imperror.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "vembltestsupport.h"

namespace studyarea_test {

namespace {

// The fields of a parameter file.
struct Params {
  std::string file;
  double x0, y0, x1, y1;
  std::string projection;
  double quadUnit = 0.5;
  // A 32-bit integer at byte 132: 0 is read back as internal tables, 1001 as not internal.
  int storage = 0;
  // Written at byte 231, which leaves 9 of the 240 bytes: eight characters, as in basemap1, and a
  // closing zero.
  std::string basemap = "world";
  // How much of the 240-byte image reaches the file. The value 100 ends it before the quad unit at
  // byte 103.
  int size = 240;
};

// Writes parameter files with Python's struct, as another program would;
// one interpreter for them all.
void WriteParams(const std::vector<Params>& files) {
  std::string script = "import struct\n";
  for (const Params& p : files) {
    char line[1024];
    // %.17g gives enough digits for a double to come back exactly, so 32.768 is the same number on
    // both sides. '<' fixes little-endian order and standard sizes whatever the host. Texts and
    // paths land inside single-quoted Python literals, so they must hold no quote or backslash.
    snprintf(line, sizeof line,
             "b = bytearray(240); struct.pack_into('<4d', b, 0, %.17g, %.17g, %.17g, %.17g); "
             "b[32:32 + %zu] = b'%s'; struct.pack_into('<d', b, 103, %.17g); struct.pack_into('<i', b, 132, %d); "
             "b[231:231 + %zu] = b'%s'; open('%s', 'wb').write(bytes(b[:%d]))\n",
             p.x0, p.y0, p.x1, p.y1, p.projection.size(), p.projection.c_str(), p.quadUnit, p.storage, p.basemap.size(),
             p.basemap.c_str(), p.file.c_str(), p.size);
    script += line;
  }
  // The script gets a folder of its own, so the study area receives nothing but parameter files.
  TempDir scripts;
  WriteFile(scripts.file("params.py"), script);
  CommandOutput("python3 " + ShellWord(scripts.file("params.py")));
}

void WriteParams(const std::string& file, double x0, double y0, double x1, double y1, const std::string& projection) {
  WriteParams({Params{file, x0, y0, x1, y1, projection}});
}

}  // namespace

// Projection texts to geosys strings and parameters.
TEST(StudyArea, ProjectionTextsRead) {
  // The zone follows from the central meridian: (-75 + 180) / 6 = 17.5, cut to 17, plus 1 is 18;
  // 177.5 gives 60 and -180 gives 1. A false northing of 10000000 picks row letter M, 0 picks N.
  // The six numbers of the LCC text go to slots 4, 5, 2, 3, 6 and 7. An empty list leaves the
  // parameters unchecked.
  struct Case {
    const char* text;
    const char* geosys;
    std::vector<std::pair<int, double>> parms;
  } cases[] = {
      {"3 1 -75.0 0.0 0.9996 500000.0 0.0", "UTM    18 N E008", {{2, -75}, {3, 0}, {8, 0.9996}, {6, 500000}, {7, 0}}},
      {"3 1 -75.0 0.0 0.9996 500000.0 10000000.0", "UTM    18 M E008", {{7, 10000000}}},
      {"3 1 177.5 0 0.9996 500000 0", "UTM    60 N E008", {}},
      {"3 1 -180 0 0.9996 500000 0", "UTM     1 N E008", {}},
      {"19 1", "KROV        E002", {}},
      {"19 6", "KROV        E002", {}},
      {"20 9", "LONG/LAT  D-04", {}},
      {"21 1", "LONG/LAT  D-02", {}},
      {"22", "LONG/LAT  D-21", {}},
      {"0 17", "LONG        E999", {{0, 6371221.0}, {1, 6371221.0}}},
      {"2 1 33 45 -96 23 100 200", "LCC         E008", {{4, 33}, {5, 45}, {2, -96}, {3, 23}, {6, 100}, {7, 200}}},
      {"1", "METER        E000", {}},
      {"99 1", "", {}},
  };
  for (const Case& c : cases) {
    // Not initialised here, so the reader itself has to set the string and the flag bit, even for
    // the unknown code 99.
    ProjInfo_t proj;
    VEMBLToZYQProjection(c.text, &proj);
    EXPECT_STREQ(c.geosys, proj.geosys) << c.text;
    EXPECT_EQ(1, proj.flags & 1) << c.text;
    for (const auto& p : c.parms) EXPECT_DOUBLE_EQ(p.second, proj.parms[p.first]) << c.text << " [" << p.first << "]";
  }
}

// Geosys strings and parameters to projection texts.
TEST(StudyArea, ProjectionTextsWritten) {
  // M and S are row letters: M lies south of the equator and gets 10000000, S lies north and gets
  // 0. Zone 17 has the meridian 17 * 6 - 183 = -81; zone 0 falls back to plain "1". For E999 the
  // second number comes from the axes in slots 0 and 1: 6371221 becomes 17, 6371000 becomes 7.
  // D-87 and D-04 both become "20", so that difference is lost in writing.
  struct Case {
    const char* geosys;
    std::vector<std::pair<int, double>> parms;
    const char* text;
  } cases[] = {
      {"UTM    17 M E008", {}, "3 1 -81.000000 0 0.9996 500000 10000000"},
      {"UTM    17 S E008", {}, "3 1 -81.000000 0 0.9996 500000 0"},
      {"UTM     0 N E008", {}, "1"},
      {"LONG/LAT  D-87", {}, "20"},
      {"LONG/LAT  D-04", {}, "20"},
      {"LONG        E008", {}, "0"},
      {"LONG        E999", {{0, 6371221.0}, {1, 6371221.0}}, "0"},
      {"LCC         E999",
       {{0, 6371221.0}, {1, 6371221.0}, {4, 33}, {5, 45}, {2, -96}, {3, 23}, {6, 100}, {7, 200}},
       "2 17 33.000000 45.000000 -96.000000 23.000000 100.000000 200.000000"},
      {"LCC         E999",
       {{0, 6371000.0}, {1, 6371000.0}},
       "2 7 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000"},
      {"TM          E008", {{2, 9}, {8, 0.9996}, {6, 500000}}, "9 1 9.000000 0.000000 0.9996000000 500000.00 0.00"},
      {"KROV        E002", {}, "19"},
      {"METRE", {}, "1"},
  };
  for (const Case& c : cases) {
    ProjInfo_t proj;
    // Needed because slots that a case does not list are printed too, as the zeros of the LCC case
    // that gives just its axes.
    InitProjInfo(&proj, 0);
    snprintf(proj.geosys, sizeof proj.geosys, "%s", c.geosys);
    for (const auto& p : c.parms) proj.parms[p.first] = p.second;
    char text[161];
    ZYQToVEMBLProjection(&proj, text);
    EXPECT_STREQ(c.text, text) << c.geosys;
  }
  // LCC both ways keeps its parameters.
  ProjInfo_t proj;
  VEMBLToZYQProjection("2 1 33 45 -96 23 100 200", &proj);
  char text[161];
  ZYQToVEMBLProjection(&proj, text);
  EXPECT_STREQ("2 1 33.000000 45.000000 -96.000000 23.000000 100.000000 200.000000", text);
  // UTM helpers.
  EXPECT_EQ(static_cast<int>(strlen("3 1 -81.000000 0 0.9996 500000 -1")), VEMBLUtmZone(17, 'x', 1, text));
  // Here the letter names a hemisphere, not a row: s gives 10000000 where row S gave 0 above, and
  // x, which is neither n nor s, leaves -1.
  EXPECT_STREQ("3 1 -81.000000 0 0.9996 500000 -1", text);
  VEMBLUtmZone(17, 's', 1, text);
  EXPECT_STREQ("3 1 -81.000000 0 0.9996 500000 10000000", text);
  // From meridian back to zone: (-81 + 180) / 6 = 16.5, cut to 16, plus 1. A text without a zone
  // gives 0.
  EXPECT_EQ(17, zoneno("3 1 -81.0 0 0.9996 500000 0"));
  EXPECT_EQ(0, zoneno("garbage"));
}

// curparam.dat: projection, quad unit, basemap, universe and table flag.
TEST(StudyArea, ParameterFile) {
  StandInScope standIn;
  TempDir dir;
  std::string path = dir.file("roads.map");
  ProjInfo_t proj;
  double unit = 0, e[4] = {-1, -1, -1, -1};
  int internal = -1;
  // None at all.
  strcpy(proj.geosys, "junk");
  // Without a parameter file the answer is 0, and the old projection string is still emptied.
  EXPECT_EQ(0, GetVEMBLStudyAreaProjection(path.c_str(), &proj, &unit, e, &internal));
  EXPECT_STREQ("", proj.geosys);
  EXPECT_EQ(nullptr, GetVEMBLBasemapName(path.c_str()));
  // Every variant is written at once and put in place in turn.
  const char* utm = "3 1 -75.0 0.0 0.9996 500000.0 0.0";
  WriteParams({{dir.file("km"), 10, 20, 30, 60, "1 1", 0.25, 1001, "basemap1"},
               {dir.file("flat"), 10, 20, 10, 60, "1 1"},
               {dir.file("utm145"), -76, 145, -74, 47, utm},
               {dir.file("utm45"), -76, 45, -74, 47, utm},
               {dir.file("bad"), -76, 45, -74, 95, utm},
               {dir.file("short"), 0, 0, 1, 1, "1 1", 0.5, 0, "x", 100},
               {dir.file("upper"), 0, 0, 1, 1, "0 1"}});
  // The rename replaces the parameter file then in place, so each variant serves once. A failed
  // ASSERT leaves just this lambda, not the test.
  auto use = [&](const char* name, const char* as = "curparam.dat") {
    ASSERT_EQ(0, rename(dir.file(name).c_str(), dir.file(as).c_str()));
  };
  // Kilometres: corners times 1000, the universe twice the corner span.
  use("km");
  // x ends at 10 + 2 * (30 - 10) = 50 km and y at 20 + 2 * (60 - 20) = 100 km, hence 50000 and
  // 100000 m.
  ASSERT_EQ(1, GetVEMBLStudyAreaProjection(path.c_str(), &proj, &unit, e, &internal));
  EXPECT_STREQ("METER        E008", proj.geosys);
  EXPECT_EQ(0.25, unit);
  EXPECT_EQ(0, internal);
  EXPECT_EQ((std::vector<double>{10000, 20000, 50000, 100000}), std::vector<double>(e, e + 4));
  EXPECT_EQ("basemap1", TakeText(GetVEMBLBasemapName(path.c_str())));
  // Equal corner x values: extents untouched, still 1; storage 0 means
  // internal tables.
  use("flat");
  // Distinct values, so that a write to any extent shows. The quad unit may be null, and calls
  // below pass null for the extents and the flag too.
  double kept[4] = {1, 2, 3, 4};
  ASSERT_EQ(1, GetVEMBLStudyAreaProjection(path.c_str(), &proj, nullptr, kept, &internal));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), std::vector<double>(kept, kept + 4));
  EXPECT_EQ(1, internal);
  // UTM corners in degrees; a first-corner y of 145 means 45 and half the
  // span.
  for (const char* name : {"utm145", "utm45"}) {
    use(name);
    ASSERT_EQ(1, GetVEMBLStudyAreaProjection(path.c_str(), &proj, nullptr, e, nullptr)) << name;
    ProjInfo_t geo, target;
    InitProjInfo(&geo, 0);
    geo.flags |= 1;
    strcpy(geo.geosys, "LONG/LAT E008");
    VEMBLToZYQProjection(utm, &target);
    double ax, ay, bx, by;
    ASSERT_TRUE(GCTPTransform(&geo, -76, 45, &target, &ax, &ay));
    ASSERT_TRUE(GCTPTransform(&geo, -74, 47, &target, &bx, &by));
    // Corners that cover half the span double the usual factor of 2. The stretching is done on the
    // transformed corners, in metres, since stretching the degrees first would give other numbers.
    double times = strcmp(name, "utm145") == 0 ? 4 : 2;
    EXPECT_NEAR(ax, e[0], 1e-6) << name;
    EXPECT_NEAR(ay, e[1], 1e-6) << name;
    EXPECT_NEAR(ax + times * (bx - ax), e[2], 1e-6) << name;
    EXPECT_NEAR(ay + times * (by - ay), e[3], 1e-6) << name;
  }
  // A corner that cannot be transformed.
  use("bad");
  // Latitude 95 is past the pole, so the second corner has no UTM position and the whole call
  // fails.
  EXPECT_EQ(0, GetVEMBLStudyAreaProjection(path.c_str(), &proj, nullptr, e, nullptr));
  EXPECT_EQ(77, IMPErrno()) << IMPErrString();
  EXPECT_NE(nullptr, strstr(IMPErrString(), "Could not perform transformation"));
  // Too short for the projection text.
  use("short");
  EXPECT_EQ(0, GetVEMBLStudyAreaProjection(path.c_str(), &proj, nullptr, nullptr, nullptr));
  // Upper case, which the basemap name does not look for.
  unlink(dir.file("curparam.dat").c_str());
  // The lower-case file was removed first, as otherwise both names would be there and the test
  // could not tell which one was read.
  use("upper", "CURPARAM.DAT");
  EXPECT_EQ(1, GetVEMBLStudyAreaProjection(path.c_str(), &proj, nullptr, nullptr, nullptr));
  EXPECT_STREQ("LONG        E008", proj.geosys);
  EXPECT_EQ(nullptr, GetVEMBLBasemapName(path.c_str()));
}

// Without the transformation layer the universe stays as it was.
TEST(StudyArea, UniverseWithoutTransformation) {
  TempDir dir;
  WriteParams(dir.file("curparam.dat"), 10, 20, 30, 60, "1 1");
  ProjInfo_t proj;
  double e[4] = {1, 2, 3, 4};
  StandInScope none(nullptr);
  TraceCapture trace(1);
  // Still 1, because the projection was read: the universe that could not be computed shows in the
  // trace, not in the return value.
  EXPECT_EQ(1, GetVEMBLStudyAreaProjection(dir.file("a.map").c_str(), &proj, nullptr, e, nullptr));
  EXPECT_NE(std::string::npos, trace.text().find("no polynomial transformation"));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), std::vector<double>(e, e + 4));
}

// The library's own polynomial fit through the two corners gives the
// universe twice the corner span.
TEST(StudyArea, UniverseThroughTheLibrarysFit) {
  TempDir dir;
  WriteParams(dir.file("curparam.dat"), 10, 20, 30, 60, "1 1");
  ProjInfo_t proj;
  double e[4] = {1, 2, 3, 4};
  EXPECT_EQ(1, GetVEMBLStudyAreaProjection(dir.file("a.map").c_str(), &proj, nullptr, e, nullptr));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((std::vector<double>{10000, 20000, 50000, 100000})[i], e[i], 1e-6) << i;
}

// Windows: corners in map units, the default window, keys in order,
// names without regard to case.
TEST(StudyArea, Windows) {
  StandInScope standIn;
  TempDir dir, bare, broken;
  // Corners at 0 and 32.768 km make a universe of 2 * 32768 = 65536 m. Windows are stored in steps
  // of 1/32768 of a side, so one step is 2 m.
  WriteParams({{dir.file("curparam.dat"), 0, 0, 32.768, 32.768, "1 1"},
               {bare.file("curparam.dat"), 0, 0, 32.768, 32.768, "1 1"},
               {broken.file("curparam.dat"), -76, 45, -74, 95, "3 1 -75.0 0.0 0.9996 500000.0 0.0"}});
  // The keys go in out of order, to tell sorted output from storage order. The four numbers are
  // left, top, right and bottom.
  MakeStudyArea(dir,
                {VemblWindow("b7", "Harbour", 100, 900, 400, 50), VemblWindow("00", "Whole area", 0, 32768, 32768, 0),
                 VemblWindow("a1", "North Shore", 1, 2, 3, 4)});
  std::string path = dir.file("x.map");
  // b7 holds 100, 900, 400, 50: the first corner is the lower left, (100 * 2, 50 * 2) = (200,
  // 100), the second the upper right, (400 * 2, 900 * 2) = (800, 1800). The unknown keys 99 and zz
  // get window 00, the whole universe.
  struct Case {
    const char* key;
    double first[2], second[2];
  } cases[] = {{"b7", {200, 100}, {800, 1800}},
               {"B7", {200, 100}, {800, 1800}},
               {"99", {0, 0}, {65536, 65536}},
               {"zz", {0, 0}, {65536, 65536}}};
  for (const Case& c : cases) {
    double first[2], second[2];
    ASSERT_EQ(1, RetrieveWindow(path.c_str(), c.key, first, second)) << c.key;
    EXPECT_EQ((std::vector<double>{c.first[0], c.first[1], c.second[0], c.second[1]}),
              (std::vector<double>{first[0], first[1], second[0], second[1]}))
        << c.key;
  }
  double first[2], second[2];
  EXPECT_EQ(0, RetrieveWindow(path.c_str(), "$$", first, second));
  EXPECT_EQ((std::vector<std::string>{"00", "a1", "b7"}), TakeList(RetrieveAllWindows(path.c_str())));
  EXPECT_EQ("North Shore", TakeText(RetrieveWindowName(path.c_str(), "A1")));
  // Names have no fallback: an unknown key gives null although window 00 exists.
  EXPECT_EQ(nullptr, RetrieveWindowName(path.c_str(), "c9"));
  EXPECT_FALSE(VDBIsOpen());
  // Without the default window a missing key answers 0.
  MakeStudyArea(bare, {VemblWindow("a1", "North Shore", 1, 2, 3, 4)});
  EXPECT_EQ(0, RetrieveWindow(bare.file("x.map").c_str(), "zz", first, second));
  EXPECT_EQ(1, RetrieveWindow(bare.file("x.map").c_str(), "a1", first, second));
  EXPECT_FALSE(VDBIsOpen());
  // An error while the study area is open closes it too.
  MakeStudyArea(broken, {VemblWindow("00", "All", 0, 32768, 32768, 0)});
  EXPECT_EQ(0, RetrieveWindow(broken.file("x.map").c_str(), "00", first, second));
  EXPECT_EQ(77, IMPErrno());
  EXPECT_FALSE(VDBIsOpen());
}

// Class schemes: equal intervals from start and end, others by members.
TEST(StudyArea, ClassSchemes) {
  TempDir dir;
  // No parameter file is needed, as schemes hold plain values. In scheme 1 the 4 cuts 0 to 10 into
  // steps of 10 / (4 + 1) = 2, giving 0, 2, 4, 6, 8 without the end 10. Scheme 2 has three
  // members, but its count of 2 takes the first two.
  MakeStudyArea(dir, {},
                {{Scheme(1, "Equal", 0x80, 4), {0.0f, 10.0f}},
                 {Scheme(2, "Listed", 0x40, 2), {5.0f, 7.5f, 9.0f}},
                 {Scheme(3, "Empty", 0x40, 0), {5.0f}},
                 {Scheme(4, "Equal, no end", 0x80 | 0x200, 3), {1.0f}}});
  std::string path = dir.file("x.map");
  struct Case {
    int scheme;
    int ok;
    std::vector<double> values;
    std::string title;
  } cases[] = {
      {1, 1, {0, 2, 4, 6, 8}, "Equal"}, {2, 1, {5, 7.5}, "Listed"}, {3, 0, {}, ""}, {4, 0, {}, ""}, {9, 0, {}, ""}};
  for (const Case& c : cases) {
    // Invalid non-null pointers show that a failing call sets both results to null and does not
    // just leave them alone.
    double* values = reinterpret_cast<double*>(1);
    char* title = reinterpret_cast<char*>(1);
    int count = -1;
    ASSERT_EQ(c.ok, RetrieveClassScheme(path.c_str(), c.scheme, &values, &count, &title)) << c.scheme;
    if (!c.ok) {
      EXPECT_EQ(nullptr, values);
      EXPECT_EQ(nullptr, title);
      continue;
    }
    EXPECT_EQ(c.values, std::vector<double>(values, values + count)) << c.scheme;
    EXPECT_EQ(c.title, TakeText(title));
    free(values);
  }
  EXPECT_FALSE(VDBIsOpen());
}

// One study area at a time: a nested open reuses it, its close does
// nothing; a foreign or missing vembl.dat answers 0 or null.
TEST(StudyArea, OpenAndClose) {
  TempDir dir, other, foreign, none;
  MakeStudyArea(dir, {VemblWindow("00", "All", 0, 1, 1, 0)});
  MakeStudyArea(other, {VemblWindow("zz", "Other", 0, 1, 1, 0)});
  // The second open answers 0 yet keeps the first folder, so the query below lists 00 and not zz.
  // Two opens need two closes; a third finds nothing to do.
  ASSERT_EQ(0, VEMBLOpenStudyArea(dir.file("a.map").c_str()));
  EXPECT_EQ(0, VEMBLOpenStudyArea(other.file("a.map").c_str()));
  // The inner query (opening again, then closing) keeps the outer open.
  EXPECT_EQ((std::vector<std::string>{"00"}), TakeList(RetrieveAllWindows(other.file("a.map").c_str())));
  VEMBLCloseStudyArea();
  EXPECT_TRUE(VDBIsOpen());
  VEMBLCloseStudyArea();
  EXPECT_FALSE(VDBIsOpen());
  VEMBLCloseStudyArea();

  Warnings warnings;
  // The right name with contents that are no store. The parameter file beside it rules out its
  // absence as the cause of the failures.
  WriteFile(foreign.file("vembl.dat"), std::string(4096, '\x07'));
  WriteParams(foreign.file("curparam.dat"), 0, 0, 1, 1, "1 1");
  std::string path = foreign.file("a.map");
  double first[2], second[2], *values = nullptr;
  int count;
  char* title;
  EXPECT_NE(0, VEMBLOpenStudyArea(path.c_str()));
  EXPECT_EQ(0, RetrieveWindow(path.c_str(), "00", first, second));
  EXPECT_EQ(nullptr, RetrieveAllWindows(path.c_str()));
  EXPECT_EQ(nullptr, RetrieveWindowName(path.c_str(), "00"));
  EXPECT_EQ(0, RetrieveClassScheme(path.c_str(), 1, &values, &count, &title));
  ASSERT_EQ(1u, warnings.seen.size()) << "said once";
  EXPECT_NE(std::string::npos, warnings.seen[0].find("study-area database format not supported"));
  EXPECT_FALSE(VDBIsOpen());
  EXPECT_EQ(-1, VEMBLOpenStudyArea(none.file("a.map").c_str()));
  EXPECT_EQ(nullptr, RetrieveAllWindows(none.file("a.map").c_str()));
  EXPECT_EQ(0, RetrieveWindow(none.file("a.map").c_str(), "00", first, second));
}

// A read-only study area is read in place: nothing written there or in
// the temporary directory, the working directory unchanged.
TEST(StudyArea, ReadOnlyDirectoryUntouched) {
  StandInScope standIn;
  TempDir dir, temp;
  // Both variables point at an empty folder, so a temporary copy left by the reader would show in
  // the last listing.
  ScopedEnv tmp("TMPDIR", temp.path().c_str());
  ScopedEnv imptmp("TEMP", temp.path().c_str());
  WriteParams(dir.file("curparam.dat"), 0, 0, 32.768, 32.768, "1 1");
  MakeStudyArea(dir, {VemblWindow("00", "All", 0, 32768, 32768, 0), VemblWindow("a1", "One", 0, 2, 2, 0)});
  // The files with their times and the directory's own time (not its
  // parent's, which other tests change).
  const std::string listing =
      "ls -l --time-style=full-iso " + ShellWord(dir.path()) + " && stat -c %y " + ShellWord(dir.path());
  std::string before = CommandOutput(listing);
  std::string cwd = IMPGetCWD();
  struct stat status;
  ASSERT_EQ(0, stat(dir.path().c_str(), &status));
  chmod(dir.path().c_str(), 0555);
  double first[2], second[2];
  EXPECT_EQ(1, RetrieveWindow(dir.file("x.map").c_str(), "a1", first, second));
  EXPECT_EQ(4, second[0]);
  EXPECT_EQ((std::vector<std::string>{"00", "a1"}), TakeList(RetrieveAllWindows(dir.file("x.map").c_str())));
  // Even where the system would let the user write (root), the store does
  // not.
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  std::string w = VemblWindow("b2", "Two", 0, 0, 0, 0);
  // The record is built like those accepted above, so it is the folder's mode that gets it
  // refused.
  EXPECT_EQ(VDB_READONLY, VDBFillNew(VDB_WINDOW_RECORD, w.data(), w.size()));
  VDBClose();
  // & 07777 drops the file-type bits, which are no part of a mode to set. Changing the mode does
  // not alter the modification time that the listing compares.
  chmod(dir.path().c_str(), status.st_mode & 07777);
  EXPECT_EQ(before, CommandOutput(listing));
  EXPECT_EQ("", CommandOutput("ls -A " + ShellWord(temp.path())));
  EXPECT_EQ(cwd, IMPGetCWD());
}

// The Access database of a study area, and Morton codes.
TEST(StudyArea, AccessNameAndMorton) {
  TempDir dir;
  EXPECT_EQ(nullptr, VEMBLGetAccessName(dir.file("a.map").c_str()));
  WriteFile(dir.file("Zeta.MDB"), "");
  WriteFile(dir.file("beta.mdb"), "");
  WriteFile(dir.file("Alpha.txt"), "");
  // In byte order Zeta.MDB would come first, as capitals sort before small letters; the answer is
  // beta.mdb all the same.
  EXPECT_EQ(dir.file("beta.mdb"), TakeText(VEMBLGetAccessName(dir.file("a.map").c_str())));
  WriteFile(dir.file("vembl.mdb"), "");
  EXPECT_EQ(dir.file("vembl.mdb"), TakeText(VEMBLGetAccessName(dir.file("a.map").c_str())));
  // Even bits of the code make x, odd bits make y. 0x7fffffff has bits 0 to 30 set: sixteen even
  // ones give 65535, fifteen odd ones 32767.
  struct Case {
    int code, x, y;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0x7fffffff, 65535, 32767}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    VEMBLMortonDecode(c.code, &x, &y);
    EXPECT_EQ(c.x, x) << c.code;
    EXPECT_EQ(c.y, y) << c.code;
  }
}

}  // namespace studyarea_test
