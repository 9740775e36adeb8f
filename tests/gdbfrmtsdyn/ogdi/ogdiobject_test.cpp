// OGDI objects as shapes: ids from id texts, ring starts of areas, the
// attribute text in the server's fields; raster categories as classes.
#include "gdbfrmtsdyn/ogdi/ogdiobject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace ogdiobject_test {

// The list is static because the handler below is a lambda without captures, passed as a plain
// function, and has no other way to reach a test's data.
std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// Each case makes its own collector. The list is emptied before the handler goes in, so a count
// covers one case alone, and the destructor takes the handler off even when a failed ASSERT leaves
// the test early.
struct CollectWarnings {
  CollectWarnings() {
    Warnings().clear();
    InstallIMPWarningHandler([](const char* text) { Warnings().push_back(text); });
  }
  ~CollectWarnings() { PopIMPWarningHandler(); }
};

// The number at the front of the text is the id and the rest is only warned about: "17abc" gives
// 17. An empty or null text gives the sequence number passed in, here 5, without a warning.
TEST(OGDIObject, IdsComeFromTheIdTextOrTheSequence) {
  struct Case {
    const char* id;
    int expected;
    const char* warning;  // "" for none
  } cases[] = {
      {"17abc", 17, "Extracting shape id from 17abc has abc left over."},
      {"", 5, ""},
      {nullptr, 5, ""},
      {"42", 42, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id ? c.id : "(none)");
    CollectWarnings collect;
    ecs_Object object{};
    // Id is a writable char pointer, so it points into this copy, which has to live as long as the
    // object. An empty string still has its end character, which keeps the "" case apart from the
    // null one.
    std::string id = c.id ? c.id : "";
    object.Id = c.id ? &id[0] : nullptr;
    EXPECT_EQ(OGDIShapeId(object, 5), c.expected);
    if (*c.warning) {
      ASSERT_EQ(Warnings().size(), 1u);
      EXPECT_NE(Warnings()[0].find(c.warning), std::string::npos) << Warnings()[0];
    } else {
      EXPECT_TRUE(Warnings().empty());
    }
  }
}

// A layer with the server's fields, then the plug-in's own.
struct Layer {
  // The three server fields take the indexes 0 to 2, so a field that a test adds afterwards is
  // pasRecord[3].
  GDBLayer_t* layer = GDBLayerAlloc(nullptr);
  Layer() {
    GDBAddAttInfo(layer, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddAttInfo(layer, "COUNT", GDB_FIELD_INTEGER, nullptr);
    GDBAddAttInfo(layer, "LENGTH", GDB_FIELD_DOUBLE, nullptr);
  }
  ~Layer() { GDBLayerFree(layer); }
};

// Three rings lie one after the other in one vertex list. The attribute text is split at blanks
// and fills the server's fields in their order.
TEST(OGDIObject, AreaRingsGiveRingStartsAndAttributesFillTheFields) {
  Layer l;
  GDBAddAttInfo(l.layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  std::vector<ecs_Coordinate> points;
  for (int i = 0; i < 13; ++i) points.push_back({static_cast<double>(i), static_cast<double>(-i)});
  ecs_FeatureRing rings[3] = {};
  // The sizes add up to the 13 points, and the running offset puts the rings at 0, 5 and 9.
  const unsigned sizes[3] = {5, 4, 4};
  for (unsigned r = 0, at = 0; r < 3; at += sizes[r], ++r) {
    rings[r].c.c_len = sizes[r];
    rings[r].c.c_val = &points[at];
  }
  ecs_Object object{};
  object.geom.family = Area;
  object.geom.ecs_Geometry_u.area.ring.ring_len = 3;
  object.geom.ecs_Geometry_u.area.ring.ring_val = rings;
  // Braces hold a value with blanks together. The two inner blanks stay and the one before the
  // closing brace goes, which gives "North  road".
  std::string attributes = " {North  road }  12 3.5 ";
  object.attr = &attributes[0];
  GDBShape* shape = OGDIObjectToShape(l.layer, Area, 1, object);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 13);
  EXPECT_EQ(shape->pasVertices[12].x, 12.0);
  EXPECT_EQ(shape->pasVertices[12].y, -12.0);
  // The list begins with its own length. The first ring's start at 0 is implied, so three rings
  // give 2, 5, 9 and a single ring gives just 0.
  const int32_t* starts = shape->pasRecord[3].l;
  ASSERT_NE(starts, nullptr);
  EXPECT_EQ(std::vector<int32_t>(starts, starts + 3), (std::vector<int32_t>{2, 5, 9}));
  EXPECT_STREQ(shape->pasRecord[0].s, "North  road");
  EXPECT_EQ(shape->pasRecord[1].i, 12);
  EXPECT_EQ(shape->pasRecord[2].d, 3.5);
  GDBShapeFree(l.layer, shape);

  // A short attribute text leaves the later fields empty.
  std::string shorter = "only";
  object.attr = &shorter[0];
  object.geom.ecs_Geometry_u.area.ring.ring_len = 1;
  shape = OGDIObjectToShape(l.layer, Area, 1, object);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->nVertices, 5);
  EXPECT_EQ(shape->pasRecord[3].l[0], 0);
  EXPECT_STREQ(shape->pasRecord[0].s, "only");
  EXPECT_EQ(shape->pasRecord[1].i, 0);
  GDBShapeFree(l.layer, shape);
}

// A text object becomes one vertex, and its string goes to the field after the server's three. The
// line case has no such field and passes 0 instead of 1 as the third argument.
TEST(OGDIObject, PointsLinesAndTexts) {
  Layer l;
  GDBAddAttInfo(l.layer, "TextString", GDB_FIELD_STRING, nullptr);
  ecs_Object object{};
  std::string text = "Lake", attributes = "a 1 2";
  object.attr = &attributes[0];
  object.geom.family = Text;
  object.geom.ecs_Geometry_u.text.desc = &text[0];
  object.geom.ecs_Geometry_u.text.c = {3, 4};
  GDBShape* shape = OGDIObjectToShape(l.layer, Text, 1, object);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 1);
  EXPECT_EQ(shape->pasVertices[0].x, 3.0);
  EXPECT_STREQ(shape->pasRecord[3].s, "Lake");
  GDBShapeFree(l.layer, shape);

  Layer plain;
  // The coordinates have only x and y, so the z of the vertices is expected to be 0.
  ecs_Coordinate line[2] = {{1, 2}, {3, 4}};
  object.geom.family = Line;
  object.geom.ecs_Geometry_u.line.c.c_len = 2;
  object.geom.ecs_Geometry_u.line.c.c_val = line;
  shape = OGDIObjectToShape(plain.layer, Line, 0, object);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 2);
  EXPECT_EQ(shape->pasVertices[1].y, 4.0);
  EXPECT_EQ(shape->pasVertices[1].z, 0.0);
  EXPECT_EQ(shape->pasRecord[2].d, 2.0);
  GDBShapeFree(plain.layer, shape);
}

// A list is a ramp when every colour is grey and follows the category number, either equal to it
// or one below it. Category 7 with 10, 20, 200 breaks this, and then all categories are listed,
// the black one too. A class name is cut to 8 characters, "Water bo", while the description keeps
// the whole label.
TEST(OGDIObject, GreyRampsHaveNoClasses) {
  char water[] = "Water bodies", none[] = "";
  struct Case {
    std::vector<ecs_Category> categories;
    std::vector<std::string> entries;
  } cases[] = {
      {{{0, 0, 0, 0, none, 0}, {1, 1, 1, 1, none, 0}, {2, 2, 2, 2, none, 0}}, {}},
      // Numbered from 1 over values from 0 is a ramp too.
      {{{1, 0, 0, 0, none, 0}, {2, 1, 1, 1, none, 0}}, {}},
      {{{1, 0, 0, 0, none, 0}, {7, 10, 20, 200, water, 0}},
       {"Class_1_Name: ", "Class_1_Desc: ", "Class_1_Color: (RGB:0 0 0)", "Class_7_Name: Water bo",
        "Class_7_Desc: Water bodies", "Class_7_Color: (RGB:10 20 200)"}},
  };
  for (const Case& c : cases) {
    ecs_RasterInfo info{};
    info.cat.cat_len = static_cast<u_int>(c.categories.size());
    info.cat.cat_val = const_cast<ecs_Category*>(c.categories.data());
    std::vector<std::string> got = TakeList(OGDIClassEntries(info));
    // Both sides are sorted, so the order of the entries is not part of what is tested.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.entries;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

}  // namespace ogdiobject_test
