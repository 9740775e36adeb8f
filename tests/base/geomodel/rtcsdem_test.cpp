// DEM elevations for the radar orbital model: values at pixel centres and
// between them, no-data neighbours, both readers alike, unit checks, and
// the simulation window and cache over the synthetic radar scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/geomodel/rtcsdem.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/low/imperror.h"
#include "rtcsscene.h"
#include "testsupport.h"

namespace rtcsdem_test {

namespace {

const double kNoData = -32767;

double Height(int column, int row) { return 100 + column + 0.1 * row; }

// A north-up DEM in longitude/latitude over the scene, from (9.9, 3.1),
// with one no-data pixel at column 5, row 7 unless all is no-data.
struct DemFile {
  TempDir dir;
  FILE* fp = nullptr;
  DemFile(int width, int height, int type, double ySize, bool empty = false, double flat = -1, double xSpan = 0.4) {
    const int counts[4] = {type == 1, type == 2, type == 3, type == 4};
    fp = IDBCreate(dir.file("dem.zyq").c_str(), width, height, counts[0], counts[1], counts[2], counts[3], "BAND");
    char geosys[17] = "LONG/LAT    E012";
    double x0 = 9.9, xs = xSpan / width, y0 = 3.1, ys = ySize;
    IDBGeorefIO(fp, 1, geosys, &x0, &xs, &y0, &ys);
    std::vector<float> row(static_cast<size_t>(width));
    const int channel = 1;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c)
        row[c] = empty || (flat < 0 && c == 5 && r == 7) ? static_cast<float>(kNoData)
                 : flat >= 0                             ? static_cast<float>(flat)
                                                         : static_cast<float>(Height(c, r));
      IDBRealChanIO(fp, 1, 0, r, width, 1, row.data(), width, 1, 1, &channel);
    }
  }
  ~DemFile() { IDBClose(fp); }
};

}  // namespace

TEST(RTCSDem, ValuesThroughBothReaders) {
  DemFile file(40, 120, 4, -0.01);
  RTCSDem dem;
  RTCSDemOpen(file.fp, 1, kNoData, &dem);
  ASSERT_EQ(dem.pixels, 40);
  ASSERT_EQ(dem.lines, 120);
  RTCSDemRows rows{};
  RTCSDemRowsInit(&dem, &rows);
  // A cache over the whole width with three slots.
  RTCSDemCache cache{1, 40, 3, 1, nullptr, nullptr, nullptr};
  std::vector<float> slots(42 * 3);
  std::vector<int> rowToSlot(120, -1), slotToRow(3, 0);
  cache.slots = slots.data();
  cache.rowToSlot = rowToSlot.data();
  cache.slotToRow = slotToRow.data();

  auto centre = [&](double c, double r) {
    return std::pair<double, double>{9.9 + (c + 0.5) * 0.01, 3.1 - (r + 0.5) * 0.01};
  };
  struct Case {
    double column, row, expected;
  } cases[] = {
      {10, 20, Height(10, 20)},                             // a pixel centre
      {10.5, 20.5, (Height(10, 20) + Height(11, 21)) / 2},  // between four centres
      {0, 0, Height(0, 0)},                                 // the first pixel
      {5.5, 7.5, kNoData},                                  // left-top is the no-data pixel
      {4.5, 6.5, Height(4, 6)},                             // one neighbour no-data: left-top as it is
      {-3, 10, kNoData},                                    // off the DEM
  };
  int minColumn = 1000000, maxColumn = -1;
  for (const Case& c : cases) {
    const auto p = centre(c.column, c.row);
    EXPECT_NEAR(RTCSCalElev(&dem, &rows, p.first, p.second, &minColumn, &maxColumn), c.expected, 1e-3)
        << c.column << " " << c.row;
    EXPECT_NEAR(RTCSCCalElev(&dem, &cache, p.first, p.second), c.expected, 1e-3) << c.column << " " << c.row;
  }
  EXPECT_EQ(minColumn, 1);
  EXPECT_EQ(maxColumn, 11);

  // A one-sample profile reads at its start; a longer one at equal steps.
  double profile[5];
  int valid = -1;
  const auto a = centre(10, 20), b = centre(14, 20);
  RTCSDemLine(&dem, &rows, a.first, a.second, b.first, b.second, "LONG/LAT E012", "LON", 1, &valid, profile, &minColumn,
              &maxColumn);
  EXPECT_EQ(valid, 1);
  EXPECT_NEAR(profile[0], Height(10, 20), 1e-3);
  RTCSCDemLine(&dem, &cache, a.first, a.second, b.first, b.second, "LON", "lon", 5, &valid, profile);
  EXPECT_EQ(valid, 5);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(profile[k], Height(10 + k, 20), 1e-3) << k;

  struct Unit {
    const char *dem, *out, *name;
  } units[] = {{"METRE", "LON", "DEMUNIT"}, {"LON", "Lon", "OUTUNIT"}};
  for (const Unit& u : units) {
    std::string text;
    {
      Warnings shown;
      EXPECT_EQ(IMPTrap([&] {
                  RTCSDemLine(&dem, &rows, 10, 2, 10, 2, u.dem, u.out, 1, &valid, profile, &minColumn, &maxColumn);
                }),
                0);
      text = IMPErrString() ? IMPErrString() : "";
    }
    EXPECT_EQ(IMPErrno(), 32);
    EXPECT_NE(text.find(u.name), std::string::npos) << text;
  }
  RTCSDemRowsFree(&rows);
}

TEST(RTCSDem, SimulationWindowAndCache) {
  rtcsscene::Scene scene;
  rtcsscene::RawFile raw(scene, rtcsscene::Records(scene));
  struct Case {
    int lines, type;
    double ySize;
    bool empty;
    int error;
    const char* text;
    int cacheLines;
  } cases[] = {{1000, 2, -0.0012, false, 0, "", 500},
               {1000, 1, -0.0012, false, 0, "", 1000},
               {6, 4, -0.2, false, 67, "CACHSZ", 0},
               {120, 4, -0.01, true, 11, "No valid value found from DEM! Check you DEM file.", 0}};
  for (const Case& c : cases) {
    DemFile file(40, c.lines, c.type, c.ySize, c.empty);
    RTCSLineTable table{};
    RTCSDem dem{};
    RTCSDemCache cache{};
    int length = 0, error = 0;
    double minE = 0, maxE = 0;
    std::string text;
    int ok = 0;
    {
      Warnings shown;
      PrintedText([&] {
        ok = IMPTrap([&] {
          RTCSIniSim(raw.fp, file.fp, raw.segment, 1, kNoData, &table, &dem, &cache, &length, &minE, &maxE, &error);
        });
      });
      text = IMPErrString() ? IMPErrString() : "";
    }
    if (c.error) {
      EXPECT_EQ(ok, 0) << c.lines;
      EXPECT_EQ(IMPErrno(), c.error) << c.lines;
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
    } else {
      ASSERT_EQ(ok, 1) << text;
      EXPECT_EQ(error, 0);
      EXPECT_EQ(cache.cacheLines, c.cacheLines);
      EXPECT_GE(cache.firstColumn, 1);
      EXPECT_LE(cache.firstColumn + cache.windowWidth - 1, 40);
      // Of the scene's 200 lines only line 1 is sampled: its ground runs
      // along longitude 10, DEM column 10.
      EXPECT_LE(cache.firstColumn, 10);
      EXPECT_GE(cache.firstColumn + cache.windowWidth - 1, 10);
      EXPECT_LT(cache.windowWidth, 5);
      EXPECT_GT(length, scene.pixels);
      EXPECT_EQ(cache.nextSlot, 1);
      EXPECT_EQ(cache.rowToSlot[0], -1);
    }
    RTCSDemCacheFree(&cache);
    for (double* a : {table.slantFirst, table.slantLast, table.longitudeFirst, table.longitudeMiddle,
                      table.longitudeLast, table.latitudeFirst, table.latitudeMiddle, table.latitudeLast})
      std::free(a);
  }
}

namespace {

std::vector<double> gFractions;
int Record(double fraction, void*) {
  gFractions.push_back(fraction);
  return 7;
}

// The incidence profile of a line of the scene, from the line geometry.
struct LineProfiles {
  double slant[3], inc[3], spacing;
  LineProfiles(const RTCSLineTable& table, int lines, int pixels, double line) {
    double sF, sL, lat[3], lon[3], sat[3], radius[3], px[3], py[3], pz[3];
    int outside = 0, status = 0;
    RTCSGetPositionInfo(&table, lines, line, &sF, &sL, lat, lon, &outside);
    RTCSCalParameters(sF, sL, sat, lat, lon, radius, slant, inc, px, py, pz, &spacing, pixels, &status);
  }
};

void FreeTable(RTCSLineTable& t) {
  for (double* a : {t.slantFirst, t.slantLast, t.longitudeFirst, t.longitudeMiddle, t.longitudeLast, t.latitudeFirst,
                    t.latitudeMiddle, t.latitudeLast})
    std::free(a);
}

// The simulation set up over a raw file and a DEM; ok when it succeeded.
struct Simulation {
  RTCSLineTable table{};
  RTCSDem dem{};
  RTCSDemCache cache{};
  int length = 0, error = 0, ok = 0;
  double minE = 0, maxE = 0;
  Simulation(const rtcsscene::RawFile& raw, FILE* demFile) {
    PrintedText([&] {
      ok = IMPTrap([&] {
        RTCSIniSim(raw.fp, demFile, raw.segment, 1, kNoData, &table, &dem, &cache, &length, &minE, &maxE, &error);
      });
    });
  }
  ~Simulation() {
    RTCSDemCacheFree(&cache);
    FreeTable(table);
  }
};

}  // namespace

// Flat ground at 0 m shows every pixel at the cosine of its incidence; at
// 500 m an image point lies farther out than the flat ground under it.
TEST(RTCSDem, SimulatedChipAndTerrainPositions) {
  rtcsscene::Scene scene;
  rtcsscene::RawFile raw(scene, rtcsscene::Records(scene));
  for (double flat : {0.0, 500.0}) {
    DemFile file(40, 1000, 2, -0.0012, false, flat);
    Simulation sim(raw, file.fp);
    ASSERT_EQ(sim.ok, 1);
    RTCSLineTable& table = sim.table;
    RTCSDem& dem = sim.dem;
    RTCSDemCache& cache = sim.cache;
    const double minE = sim.minE, maxE = sim.maxE;
    EXPECT_EQ(minE, flat);
    EXPECT_EQ(maxE, flat);
    if (flat == 0.0) {
      int window[4] = {100, 50, 20, 3};
      std::vector<float> chip(60, -1.0f);
      gFractions.clear();
      EXPECT_EQ(RTCSSimChip(raw.fp, &dem, &cache, &table, scene.pixels, scene.lines, window, chip.data(), minE, maxE,
                            Record, nullptr),
                7);
      EXPECT_EQ(gFractions, (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3, 1.00001}));
      for (int row = 0; row < 3; ++row) {
        const LineProfiles g(table, scene.lines, scene.pixels, 51 + row);
        for (int k = 1; k < 19; ++k)
          EXPECT_NEAR(chip[row * 20 + k], std::cos(RTCSProfile(g.inc, 101 + k)), 2e-3) << row << " " << k;
      }
    } else {
      RTCSDemRows rows{};
      RTCSDemRowsInit(&dem, &rows);
      const double column = 400, line = 100;
      double lat = 0, lon = 0, h = 0;
      RTCSSimToGeo(&dem, &rows, &table, scene.pixels, scene.lines, 1, &column, &line, &lat, &lon, &h, minE, maxE);
      EXPECT_NEAR(h, 500.0, 1e-3);
      EXPECT_NEAR(lon, scene.Longitude(line, column), 1e-3);
      // Raised ground is seen nearer the satellite: it lies 500 / tan(theta)
      // metres farther out than the flat ground of the column.
      const LineProfiles g(table, scene.lines, scene.pixels, line);
      const double out = 500.0 / std::tan(RTCSProfile(g.inc, column)) / 111320.0;
      EXPECT_NEAR(lat - scene.Latitude(column), out, 0.15 * out);
      RTCSDemRowsFree(&rows);
    }
  }
}

// The window is measured on every 500th line from the first: a scene of
// 1,200 lines reaches its DEM columns at lines 1, 501 and 1001, not at its
// last line. The satellite moves a thousandth of a degree east per line,
// a DEM column is a hundredth of a degree.
TEST(RTCSDem, WindowFromEveryFiveHundredthLine) {
  struct Case {
    int lines, lastLow, lastHigh;
  } cases[] = {{1000, 69, 75}, {1200, 129, 135}};
  for (const Case& c : cases) {
    rtcsscene::Scene scene;
    scene.lines = scene.description[1] = c.lines;
    rtcsscene::RawFile raw(scene, rtcsscene::Records(scene));
    DemFile file(200, 120, 4, -0.01, false, 100, 2.0);
    Simulation sim(raw, file.fp);
    ASSERT_EQ(sim.ok, 1) << c.lines;
    EXPECT_EQ(sim.cache.firstColumn, 1) << c.lines;
    const int last = sim.cache.firstColumn + sim.cache.windowWidth - 1;
    EXPECT_GE(last, c.lastLow) << c.lines;
    EXPECT_LE(last, c.lastHigh) << c.lines;
  }
}

}  // namespace rtcsdem_test
