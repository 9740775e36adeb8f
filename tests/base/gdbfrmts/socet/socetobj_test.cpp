// Socet Set annotation files written here: layers by element type, closed
// polygons, radians turned into degrees, text and icon lines, and damaged
// files refused.
#include "base/gdbfrmts/socet/socetobj.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace socetobj_test {

namespace {

// The angles are written as given; no unit goes into the file, so the reader has to judge radians
// from the values themselves.
struct Point {
  double lat, lon, elev;
};

// Builds one element block line by line. num_points is taken from the list, so it agrees with the
// points that follow, and extra, when given, goes between the last point and end_element, where
// the type 6 element carries its text.
std::string Element(int type, int feature, int element, std::initializer_list<Point> points,
                    const char* extra = nullptr) {
  std::string s = "type " + std::to_string(type) + "\nfeature_id " + std::to_string(feature) + "\nelement_id " +
                  std::to_string(element) + "\nnum_points " + std::to_string(points.size()) + "\ncolor 1 2 3\n";
  for (const Point& p : points) {
    char text[160];
    // Ten decimals matter for the tolerances below: rounding 0.7 radians at the tenth decimal
    // could move it by at most about 3e-9 degrees, far inside the 1e-6 allowed.
    std::snprintf(text, sizeof text, "lat %.10f\nlon %.10f\nelev %.3f\n", p.lat, p.lon, p.elev);
    s += text;
  }
  if (extra) s += std::string(extra) + "\n";
  return s + "end_element\n";
}

class SocetObj : public ::testing::Test {
 protected:
  void SetUp() override { OBJRegister(); }
  // Each call overwrites the same notes.obj, so a test closes its earlier handle before opening
  // another text. The result is whatever GDBOpen gives, null for a refused file, and the caller
  // closes it.
  FILE* Open(const std::string& text) {
    const std::string path = dir_.file("notes.obj");
    WriteFile(path, text);
    return GDBOpen(path.c_str(), "r");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

}  // namespace

TEST_F(SocetObj, RadiansLayersAndClosedPolygons) {
  FILE* fp = Open("ANNOTATION_FILE v1\n" + Element(2, 10, 1, {{0.7, 0.2, 5}, {0.71, 0.21, 6}}) +
                  Element(3, 11, 2, {{0.72, 0.22, 7}, {0.73, 0.23, 8}}) +
                  Element(4, 12, 3, {{0.7, 0.2, 0}, {0.7, 0.25, 0}, {0.75, 0.25, 0}}) +
                  Element(6, 13, 4, {{0.69, 0.19, 1}}, "A TEXT LINE") + Element(7, 14, 5, {{0.68, 0.18, 2}}));
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), OBJ_FORMAT);
  // Type 2 elements get no layer of their own: they share layer 3 with type 3, which is why that
  // layer holds two shapes below.
  EXPECT_EQ(OBJGetLayer(fp, 2), nullptr);
  // The walk starts at 0 and feeds each answer back in. Number 5, for which there is no element,
  // is passed over, and -1 ends the walk.
  EXPECT_EQ(OBJSegNext(fp, 116, 0), 3);
  EXPECT_EQ(OBJSegNext(fp, 116, 3), 4);
  EXPECT_EQ(OBJSegNext(fp, 116, 4), 6);
  EXPECT_EQ(OBJSegNext(fp, 116, 6), 7);
  EXPECT_EQ(OBJSegNext(fp, 116, 7), -1);
  GDBLayer_t* lines = OBJGetLayer(fp, 3);
  ASSERT_NE(lines, nullptr);
  EXPECT_STREQ(lines->pszName, "Lines");
  // Shape ids count from 1 within a layer and are not the element_id: the polygon written with
  // element_id 3 is shape 1 of layer 4.
  EXPECT_EQ(OBJGetNextShapeId(lines, -1), 1);
  EXPECT_EQ(OBJGetNextShapeId(lines, 1), 2);
  EXPECT_EQ(OBJGetNextShapeId(lines, 2), -1);
  GDBShape* second = OBJGetShape(lines, 2);
  ASSERT_NE(second, nullptr);
  // Field 0 holds the feature_id; 11 shows that the second shape is the type 3 element, so shapes
  // keep the order of the file.
  EXPECT_EQ(second->pasRecord[0].i, 11);
  EXPECT_EQ(second->pasRecord[2].i, 3);
  // Radians become degrees: 0.7 is 40.107 degrees.
  GDBShape* first = OBJGetShape(lines, 1);
  EXPECT_NEAR(first->pasVertices[0].y, 40.107045659, 1e-6);
  // Longitude goes to x and latitude to y. Only the angles are scaled; the elevation stays 5.
  EXPECT_NEAR(first->pasVertices[0].x, 0.2 * 57.29577951308232, 1e-9);
  EXPECT_EQ(first->pasVertices[0].z, 5);
  ProjInfo_t proj;
  OBJGetProjectionInfo(lines, &proj);
  EXPECT_EQ(std::string(proj.geosys).substr(0, 4), "LONG");
  EXPECT_NE(std::string(proj.geosys).find("E012"), std::string::npos);
  // The open triangle is closed with a fourth point.
  GDBShape* polygon = OBJGetShape(OBJGetLayer(fp, 4), 1);
  // This must stop the test on failure, since the next lines read vertex 3.
  ASSERT_EQ(polygon->nVertices, 4);
  EXPECT_EQ(polygon->pasVertices[3].x, polygon->pasVertices[0].x);
  EXPECT_EQ(polygon->pasVertices[3].y, polygon->pasVertices[0].y);
  GDBLayer_t* text = OBJGetLayer(fp, 6);
  // The line after the point lands in field 3, and nTextField names that same field.
  EXPECT_STREQ(OBJGetShape(text, 1)->pasRecord[3].s, "A TEXT LINE");
  EXPECT_EQ(text->nTextField, 3);
  EXPECT_EQ(OBJGetShape(lines, 3), nullptr);
  EXPECT_EQ(OBJClose(fp), 0);
}

TEST_F(SocetObj, OneLongitudeOfSevenKeepsMetresAndDamageIsRefused) {
  // 7 is more than a full turn of 2π, about 6.283, so it cannot be an angle in radians within one
  // turn. That one value turns the conversion off for the whole file: even the first point keeps
  // its latitude of 0.7.
  FILE* fp = Open("annotation_file\n" + Element(2, 1, 1, {{0.7, 0.2, 0}, {0.7, 7, 0}}));
  ASSERT_NE(fp, nullptr);
  GDBShape* line = OBJGetShape(OBJGetLayer(fp, 3), 1);
  EXPECT_EQ(line->pasVertices[0].y, 0.7);
  EXPECT_EQ(line->pasVertices[1].x, 7);
  ProjInfo_t proj;
  OBJGetProjectionInfo(OBJGetLayer(fp, 3), &proj);
  EXPECT_EQ(std::string(proj.geosys).substr(0, 5), "METRE");
  OBJClose(fp);

  // In order: a wrong first line, a feature_id that is no number, two points promised but only one
  // given, and an element of type 9.
  struct Case {
    std::string text;
  } cases[] = {{"not an annotation\n"},
               {"annotation_file\ntype 2\nfeature_id x\n"},
               {"annotation_file\ntype 2\nfeature_id 1\nelement_id 1\nnum_points 2\nlat 1\nlon 2\nelev 3\n"},
               {"annotation_file\ntype 9\nfeature_id 1\nelement_id 1\nnum_points 0\n"}};
  for (const Case& c : cases) {
    const std::string path = dir_.file("bad.obj");
    WriteFile(path, c.text);
    EXPECT_EQ(OBJOpen(path.c_str(), "r"), nullptr) << c.text;
  }
}

}  // namespace socetobj_test
