// The profile database on an image the program shows: the line's pixels
// against an independent Bresenham walk and their values against GDAL's
// gdallocationinfo, the line's direction, distances in the image's units,
// display settings kept across a recomputation, several selected shapes
// ignored, and the database gone with its layer while users still hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/color.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/profiledb.h"
#include "cv/rastertools/profileviews.h"
#include "programstart.h"
#include "testsupport.h"

namespace profiledb_test {
namespace {

constexpr int kWidth = 40, kHeight = 30, kBands = 3;

int Value(int band, int x, int y) { return (x * 7 + y * 13 + band * 50) % 256; }

// An ENVI file of three 8-bit bands that both GDAL and the program read.
std::string WriteImage(const TempDir& dir, const std::string& mapInfo) {
  std::string bytes;
  for (int b = 0; b < kBands; ++b)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) bytes.push_back(static_cast<char>(Value(b, x, y)));
  WriteFile(dir.file("scene"), bytes);
  std::ostringstream header;
  header << "ENVI\nsamples = " << kWidth << "\nlines = " << kHeight << "\nbands = " << kBands
         << "\nheader offset = 0\nfile type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n"
         << "map info = {" << mapInfo << "}\n";
  WriteFile(dir.file("scene.hdr"), header.str());
  return dir.file("scene.hdr");
}

// The pixels a Bresenham walk visits between two pixel positions, worked
// out by the system's Python apart from the program.
std::vector<std::pair<int, int>> OracleWalk(double x0, double y0, double x1, double y1) {
  char script[1024];
  std::snprintf(script, sizeof script,
                "python3 -c 'import math\n"
                "x0,y0,x1,y1=[int(math.floor(v)) for v in (%.9f,%.9f,%.9f,%.9f)]\n"
                "dx=abs(x1-x0); dy=abs(y1-y0); n=max(dx,dy)\n"
                "sx=1 if x1>x0 else -1; sy=1 if y1>y0 else -1\n"
                "x,y=x0,y0; err=dx-dy\n"
                "print(x,y)\n"
                "while (x,y)!=(x1,y1):\n"
                "  e2=2*err\n"
                "  if e2>-dy: err-=dy; x+=sx\n"
                "  if e2<dx: err+=dx; y+=sy\n"
                "  print(x,y)\n'",
                x0, y0, x1, y1);
  std::vector<std::pair<int, int>> cells;
  std::istringstream lines(CommandOutput(script));
  int x = 0, y = 0;
  while (lines >> x >> y) cells.emplace_back(x, y);
  return cells;
}

// GDAL's values of every band at the pixels, in one batch run.
std::vector<std::vector<int>> OracleValues(const TempDir& dir, const std::vector<std::pair<int, int>>& cells) {
  std::string points;
  for (const auto& c : cells) points += std::to_string(c.first) + " " + std::to_string(c.second) + "\n";
  WriteFile(dir.file("points.txt"), points);
  std::istringstream out(CommandOutput("gdallocationinfo -valonly " + ShellWord(dir.file("scene")) + " < " +
                                       ShellWord(dir.file("points.txt"))));
  std::vector<std::vector<int>> values(cells.size(), std::vector<int>(kBands));
  for (auto& row : values)
    for (int& v : row) out >> v;
  return values;
}

TYRNProfileDB* MakeDatabase(const TempDir& dir, const std::string& mapInfo, TYRNMapRGBLayer** shown) {
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", WriteImage(dir, mapInfo))) return nullptr;
  *shown = programstart::ShownRGBLayer();
  return *shown ? TYRNProfileDB::GetOrCreate(*shown) : nullptr;
}

// Draws the profile line again through the selection, as the viewer's
// line tool leaves it.
void DrawLine(TYRNProfileDB* db, const std::vector<GDBVertex>& line) {
  TYRNMapVectorLayer* layer = db->GetProfileLayer();
  const int id = db->GetShapeId();
  layer->SetSelection(&id, 1);
  layer->SetShapeVertices(id, static_cast<int>(line.size()), line.data());
  programstart::Settle();
}

TEST(ProfileDB, OrderVerticesRunsTowardsLargerXThenLargerY) {
  struct Case {
    std::vector<GDBVertex> in;
    double firstX, firstY, secondX;
  } cases[] = {
      {{{5, 1, 0}, {1, 5, 0}}, 1, 5, 5},                        // lower right to upper left: reversed
      {{{1, 5, 0}, {5, 1, 0}}, 1, 5, 5},                        // already in order
      {{{2, 9, 0}, {2, 3, 0}}, 2, 3, 2},                        // same x, larger y first: reversed
      {{{4, 4, 0}, {1, 1, 0}, {6, 6, 0}, {4, 4, 0}}, 4, 4, 6},  // closed: the second vertex lies left, reversed
      {{{4, 4, 0}, {6, 6, 0}, {1, 1, 0}, {4, 4, 0}}, 4, 4, 6},  // closed, the second vertex right: kept
      {{{7, 7, 0}}, 7, 7, 7},
  };
  for (Case& c : cases) {
    TYRNProfileDB::OrderVertices(c.in.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(c.in[0].x, c.firstX);
    EXPECT_EQ(c.in[0].y, c.firstY);
    EXPECT_EQ(c.in[c.in.size() > 1 ? 1 : 0].x, c.secondX);
  }
}

TEST(ProfileDB, SamplesAndValuesMatchTheOraclesAndFollowTheSelection) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMapRGBLayer* rgb = nullptr;
    // 30 m pixels from (500000, 4000000) at the upper left.
    TYRNProfileDB* db = MakeDatabase(dir, "UTM, 1, 1, 500000, 4000000, 30, 30, 17, North, WGS-84", &rgb);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->GetChannelCount(), 3);
    EXPECT_EQ(TYRNProfileDB::GetOrCreate(rgb), db) << "one database per layer";
    ASSERT_NE(db->GetProfileLayer(), nullptr);
    EXPECT_GT(db->GetSampleCount(), 1) << "the first line crosses the middle of the area";

    // From lower right (pixel 33.5, line 25.5) to upper left (2.5, 4.5).
    auto map = [](double px, double py) { return GDBVertex{500000 + 30 * px, 4000000 - 30 * py, 0}; };
    DrawLine(db, {map(33.5, 25.5), map(2.5, 4.5)});
    const std::vector<std::pair<int, int>> cells = OracleWalk(2.5, 4.5, 33.5, 25.5);
    ASSERT_EQ(db->GetSampleCount(), static_cast<int>(cells.size()));
    const std::vector<std::vector<int>> gdal = OracleValues(dir, cells);
    bool same = true;
    for (size_t k = 0; k < cells.size(); ++k) {
      const ProfileSample* s = db->GetSample(static_cast<int>(k));
      same = same && static_cast<int>(s->pixel) == cells[k].first && static_cast<int>(s->line) == cells[k].second;
      for (int b = 0; b < kBands; ++b)
        same = same && db->GetChannelRecord(b)->values[k] == gdal[k][static_cast<size_t>(b)] &&
               gdal[k][static_cast<size_t>(b)] == Value(b, cells[k].first, cells[k].second);
    }
    EXPECT_TRUE(same) << "the samples or values differ from the walk and from GDAL";
    EXPECT_EQ(static_cast<int>(db->GetSample(0)->pixel), 2) << "the line was not reversed";
    // Projected units: one pixel step along x is 30 m.
    DrawLine(db, {map(3.5, 10.5), map(13.5, 10.5)});
    ASSERT_EQ(db->GetSampleCount(), 11);
    EXPECT_DOUBLE_EQ(db->GetSample(10)->distance, 300.0);
    EXPECT_DOUBLE_EQ(db->GetChannelLineIntegral(0), [&] {
      double sum = 0;
      for (int x = 3; x <= 13; ++x) sum += Value(0, x, 10) * (10.0 / 11.0);
      return sum;
    }());

    // Hidden channel 2 and a yellow channel 1 survive moving the line.
    db->SetChannelShown(1, 0);
    db->GetChannelRecord(0)->SetColour(XOMColor(255, 255, 0));
    DrawLine(db, {map(1.5, 1.5), map(20.5, 1.5)});
    EXPECT_EQ(db->GetSampleCount(), 20);
    EXPECT_EQ(db->IsChannelShown(1), 0);
    EXPECT_EQ(db->IsChannelShown(0), 1);
    EXPECT_EQ(db->GetChannelRecord(0)->colour.GetBlue(), 0);
    EXPECT_EQ(db->GetChannelRecord(0)->colour.GetGreen(), 255);
    EXPECT_EQ(db->GetChannelRecord(2)->colour.GetBlue(), 255);

    // Two selected shapes change nothing.
    TYRNMapVectorLayer* lines = db->GetProfileLayer();
    const int other = lines->CreateShape(-1, nullptr);
    const GDBVertex otherLine[2] = {map(0.5, 0.5), map(5.5, 0.5)};
    lines->SetShapeVertices(other, 2, otherLine);
    const int both[2] = {db->GetShapeId(), other};
    lines->SetSelection(both, 2);
    const GDBVertex moved[2] = {map(1.5, 8.5), map(4.5, 8.5)};
    lines->SetShapeVertices(db->GetShapeId(), 2, moved);
    programstart::Settle();
    EXPECT_EQ(db->GetSampleCount(), 20) << "recomputed with two shapes selected";

    // The graph's reading of the profile between samples: three samples
    // 30 m apart, interpolated on distance, whole samples in sample mode.
    lines->SetSelection(&both[0], 1);
    DrawLine(db, {map(3.5, 10.5), map(5.5, 10.5)});
    ASSERT_EQ(db->GetSampleCount(), 3);
    db->SetCurrentChannel(2);
    const double v1 = Value(2, 4, 10), v2 = Value(2, 5, 10);
    EXPECT_DOUBLE_EQ(ProfileValueAtX(db, 45), v1 + 15 * (v2 - v1) / 30);
    db->SetDistanceAxis(0);
    EXPECT_DOUBLE_EQ(ProfileValueAtX(db, 1.7), v1);
    // As a view would: one use held beside the markers' own.
    TYRNProfileDB::Acquire(rgb);
    {
      Mensuration markers(nullptr, rgb);
      markers.DragMarker(1, 3.4);
      EXPECT_EQ(markers.GetMarker(1), 3.0);
      markers.DragMarker(1, 2.2);
      EXPECT_EQ(markers.GetMarker(1), 3.0) << "moved onto the other marker";
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      EXPECT_EQ(markers.GetMarkerValues(&x1, &y1, &x2, &y2), 1);
      db->SetChannelShown(2, 0);
      EXPECT_EQ(markers.GetMarkerValues(&x1, &y1, &x2, &y2), 0) << "a hidden current channel has no readings";
      db->SetChannelShown(2, 1);
    }
    EXPECT_NE(rgb->GetNamedChild("TYRNProfileDB"), nullptr) << "the markers' release took the database";

    // The report: ".txt" added to a base name without a dot, whatever the
    // folder's name holds; the table of the shown channels (channel 2 is
    // still hidden) read back by Python's csv module.
    struct Name {
      const char* in;
      const char* out;
    } names[] = {{"a.b/report", "a.b/report.txt"},
                 {"a.b\\report", "a.b\\report.txt"},
                 {"r.csv", "r.csv"},
                 {"dir/r", "dir/r.txt"}};
    for (const Name& n : names) EXPECT_EQ(YXTProfileTable::ReportName(n.in), n.out);
    const std::string folder = dir.file("out.d");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(YXTProfileTable::SaveProfileReport(db, (folder + "/report").c_str()), 1);
    const std::string read = CommandOutput(
        "python3 -c 'import csv,sys\nrows=list(csv.reader(open(sys.argv[1]),delimiter=\"\\t\"))\n"
        "print(len(rows)); print(\"|\".join(rows[0])); print(\"|\".join(rows[2]))' " +
        ShellWord(folder + "/report.txt"));
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "4\nChannel 1|Channel 3|Pixel|Line|X Position|Y Position|Distance\n%d|%d|5|11|%.1f|%.1f|30.000000\n",
                  Value(0, 4, 10), Value(2, 4, 10), 500000 + 30 * 4.5, 4000000 - 30 * 10.5);
    EXPECT_EQ(read, expected);

    // Removing the profiled layer destroys the database though two users
    // hold it; its listeners hear of it first.
    TYRNProfileDB::Acquire(rgb);
    static int told = 0;
    db->AddCallback(
        ARELayerRemovedEvent::Code, [](XOMEvent*) { ++told; }, EvImmediate, nullptr, nullptr);
    TYRNAction* remove = FindAction("RemoveMapLayer");
    ASSERT_NE(remove, nullptr);
    remove->Invoke(rgb, 0, nullptr);
    programstart::Settle();
    EXPECT_EQ(told, 1);
  });
}

TEST(ProfileDB, GeographicImagesMeasureInMetres) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMapRGBLayer* rgb = nullptr;
    TYRNProfileDB* db = MakeDatabase(dir, "Geographic Lat/Lon, 1, 1, 10.0, 50.0, 0.01, 0.01, WGS-84", &rgb);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetGeosysKind(), 3);
    DrawLine(db, {{10.035, 49.895, 0}, {10.135, 49.895, 0}});
    ASSERT_EQ(db->GetSampleCount(), 11);
    EXPECT_NEAR(db->GetSample(1)->distance, 0.01 * 111200, 1e-6);
    EXPECT_NEAR(db->GetSample(10)->distance, 0.1 * 111200, 1e-5);
    // A database released by its last user goes.
    TYRNProfileDB::Acquire(rgb);
    TYRNProfileDB::Release(rgb);
    EXPECT_EQ(rgb->GetNamedChild("TYRNProfileDB"), nullptr);
  });
}

}  // namespace
}  // namespace profiledb_test
