// Binary metafiles built here from the element table: the picture's primitives as shapes normalised into -1 to
// 1, a filled polygon with its outline, a circle stroked by the degree, colour texts and groups from COLOR.TXT,
// the metadata, and the probe's check of the opening element.
#include "base/gdbfrmts/cgm/cgm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "testsupport.h"

namespace cgm_test {

namespace {

// One element: its command header (short form) and parameters, padded to
// an even length.
std::string Element(int cls, int id, const std::string& parameters) {
  std::string e;
  const int header = cls << 12 | id << 5 | static_cast<int>(parameters.size());
  e += static_cast<char>(header >> 8);
  e += static_cast<char>(header & 0xFF);
  e += parameters;
  if (parameters.size() % 2) e += '\0';
  return e;
}

std::string Words(std::initializer_list<int> values) {
  std::string w;
  for (int v : values) {
    w += static_cast<char>((v >> 8) & 0xFF);
    w += static_cast<char>(v & 0xFF);
  }
  return w;
}

std::string Text(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

std::string Metafile(const std::string& name) {
  std::string m = Element(0, 1, Text(name));
  m += Element(1, 1, Words({1}));
  m += Element(1, 2, Text("Test picture"));
  m += Element(0, 3, Text("Pic"));
  m += Element(2, 6, Words({0, 0, 200, 100}));
  m += Element(0, 4, "");
  m += Element(5, 4, std::string(1, 3));  // line colour 3
  m += Element(5, 3, Words({0}));         // width 0 counts as 2
  m += Element(5, 2, Words({1}));
  m += Element(4, 1, Words({0, 0, 200, 100}));
  m += Element(5, 22, Words({1}));  // solid interior
  m += Element(5, 23, std::string(1, 5));
  m += Element(5, 30, Words({1}));
  m += Element(5, 28, Words({3}));
  m += Element(5, 29, std::string(1, 6));
  m += Element(5, 27, Words({1}));
  m += Element(4, 7, Words({10, 10, 50, 10, 50, 50}));
  m += Element(4, 12, Words({100, 50, 20}));
  m += Element(4, 4, Words({20, 30, 1}) + Text("Hello"));
  m += Element(0, 5, "");
  m += Element(0, 2, "");
  return m;
}

}  // namespace

TEST(CGMReader, PrimitivesBecomeNormalisedShapesWithColoursAndGroups) {
  TempDir dir;
  IMPFatalScope trappable;
  CGMRegister();
  WriteFile(dir.file("picture.cgm"), Metafile("TESTMETA"));
  WriteFile(dir.file("COLOR.TXT"), "3|Red|255|0|0\n5|Blue|0|0|255\n6|Red|255|0|0\n");
  WriteFile(dir.file("seven.cgm"), Metafile("SEVENCH"));
  EXPECT_NE(GDBTestOpen(dir.file("seven.cgm").c_str()), CGM_FORMAT);
  FILE* fp = GDBOpen(dir.file("picture.cgm").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // Polyline, polygon and its outline, circle and its outline (the edge
  // attributes still in force), text.
  ASSERT_EQ(GDBGetNumShapes(layer), 6);
  const int color = GDBGetFieldIndex(layer, "Color"), group = GDBGetFieldIndex(layer, "GroupId");
  const int text = GDBGetFieldIndex(layer, "Text");
  GDBShape* line = GDBGetShape(layer, 0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->nVertices, 2);
  EXPECT_DOUBLE_EQ(line->pasVertices[0].x, -1);
  EXPECT_DOUBLE_EQ(line->pasVertices[0].y, -0.5);
  EXPECT_DOUBLE_EQ(line->pasVertices[1].x, 1);
  EXPECT_DOUBLE_EQ(line->pasVertices[1].y, 0.5);
  EXPECT_STREQ(line->pasRecord[color].s, "Red(255,0,0)");
  // With the system's symbol styles each element has a style of its own.
  const int rep = GDBGetFieldIndex(layer, "REPCode");
  if (GDBGetFormatInfo(CGM_FORMAT)->GetRst(layer)) {
    EXPECT_GT(line->pasRecord[rep].i, 0);
  } else {
    EXPECT_EQ(line->pasRecord[rep].i, -1);
  }
  GDBShape* polygon = GDBGetShape(layer, 1);
  GDBShape* outline = GDBGetShape(layer, 2);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->nVertices, polygon->nVertices);
  EXPECT_STREQ(polygon->pasRecord[color].s, "Blue(0,0,255)");
  // The outline's edge colour maps to the polyline's text: one group.
  EXPECT_EQ(outline->pasRecord[group].i, line->pasRecord[group].i);
  EXPECT_NE(polygon->pasRecord[group].i, line->pasRecord[group].i);
  GDBShape* circle = GDBGetShape(layer, 3);
  ASSERT_EQ(circle->nVertices, 363);
  EXPECT_NEAR(circle->pasVertices[360].x, circle->pasVertices[0].x, 1e-9);
  GDBShape* label = GDBGetShape(layer, 5);
  EXPECT_STREQ(label->pasRecord[text].s, "Hello");
  for (GDBShape* s : {line, polygon, outline, circle, label}) GDBShapeFree(layer, s);
  StringList meta = GDBMetaDataIO(fp, 0, 116, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "VERSION"), "1");
  EXPECT_STREQ(FetchAuxEntry(meta, "DESCRIPTION"), "Test picture");
  DestroyStringList(meta);
  GDBClose(fp);
}

}  // namespace cgm_test
