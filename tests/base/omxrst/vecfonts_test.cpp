// Vector fonts: finding and reading "fonts.zyq" (a native file each test
// writes), the names and widths of its fonts, and their text drawn on the
// recording and the memory devices.

#include "base/omxrst/vecfonts.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/seams.h"
#include "glyphfont.h"
#include "memraster.h"
#include "recdevice.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vecfonts_test {

namespace {

using glyphfont::Box;
using glyphfont::Glyphs;
using glyphfont::MemoryFont;
using glyphfont::Polygon;

struct Layer {
  const char* description;
  std::vector<const char*> fields;
  Glyphs glyphs;
};

// A native file of one vector layer per entry; answers their segments.
std::vector<int> WriteFontFile(const std::string& path, const std::vector<Layer>& layers) {
  IDBRegister();
  std::vector<int> segments;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 0, 1, "");
  EXPECT_NE(fp, nullptr);
  if (!fp) return segments;
  for (const Layer& l : layers) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "Font", l.description, nullptr);
    segments.push_back(GDBLayer2Segment(layer));
    for (const char* f : l.fields) GDBAddField(layer, f, GDB_FIELD_INTEGER, nullptr);
    const int group = GDBGetFieldIndex(layer, "GroupId");
    for (const auto& [code, polygons] : l.glyphs)
      for (const Polygon& p : polygons) {
        const int id = GDBCreateShape(layer, -1);
        GDBSetVertices(layer, id, static_cast<int>(p.size()), p.data());
        GDBField value;
        value.d = 0;
        value.i = code;
        if (group >= 0) GDBSetFieldValue(layer, id, group, value);
      }
  }
  GDBClose(fp);
  return segments;
}

const std::vector<const char*> kBoth = {"REPCode", "GroupId"};

OMXFont_t* FindFont(const std::string& name) {
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (name == f->name) return f;
  return nullptr;
}

struct FontListGuard {
  FontListGuard() { OMXReleaseFontList(); }
  ~FontListGuard() { OMXReleaseFontList(); }
};

}  // namespace

TEST(VecFontsTest, FontsOfTheFileAreNamedAndMeasured) {
  FontListGuard fonts;
  TempDir dir;
  const std::string path = dir.file("fonts.zyq");
  const Glyphs sans = {
      {'A', {Box(0, 0, 1, 1)}}, {' ', {Box(0, 0, 3, 1)}}, {'I', {Box(0.5, 0, 2, 1), Box(0, 0, 0.2, 0.5)}}};
  const std::vector<int> segments = WriteFontFile(path, {{"Dummy", {"REPCode"}, {}},
                                                         {"Oblique", kBoth, {{'A', {Box(0, 0, 1, 1)}}}},
                                                         {"the [Test Sans] font", kBoth, sans},
                                                         {"no group", {"REPCode"}, sans},
                                                         {"[]", kBoth, {}}});
  ASSERT_EQ(segments.size(), 5u);
  ASSERT_EQ(segments[1], 3) << "the fixture expects its second layer in segment 3";
  ScopedEnv env("VECFONTS", path.c_str());
  EXPECT_EQ(_OMXRegisterVectorFonts(), 3);
  std::vector<std::string> names;
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f)) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"ZYQ Oblique\tWestern", "Test Sans", "ZYQ Sans Serif Light\tWestern"}));
  OMXFont_t* font = FindFont("Test Sans");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, OMX_FONT_FILLED);
  EXPECT_EQ(font->value, 0);
  EXPECT_EQ(font->script, OMX_SCRIPT_WESTERN);
  EXPECT_STREQ(font->path, path.c_str());
  EXPECT_EQ(font->widths['A'], 770);
  EXPECT_EQ(font->widths[' '], 210);
  EXPECT_EQ(font->widths['\t'], 210);
  EXPECT_EQ(font->widths['I'], 1470);
  EXPECT_EQ(font->widths['B'], 0);
  EXPECT_EQ(font->widest, 1470);
  EXPECT_EQ(font->loaded, 1);
  const auto* table = static_cast<const OMXGlyphTable_t*>(font->data);
  ASSERT_NE(table->glyphs['I'], nullptr);
  EXPECT_EQ(table->glyphs['I']->count, 2);
  EXPECT_EQ(table->glyphs['B'], nullptr);
  EXPECT_EQ(table->file, nullptr);
  // The glyphs live in memory: the file is no longer needed.
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(table->glyphs['A']->shapes[0].count, 5);
  EXPECT_EQ(table->glyphs['A']->shapes[0].vertices[2].x, 1.0);
}

TEST(VecFontsTest, TheFirstFontFileFoundIsRead) {
  TempDir home, elsewhere;
  WriteFontFile(home.file("fonts.zyq"), {{"[Home]", kBoth, {{'A', {Box(0, 0, 1, 1)}}}}});
  WriteFontFile(elsewhere.file("mine.zyq"), {{"[Mine]", kBoth, {{'A', {Box(0, 0, 1, 1)}}}}});
  ScopedEnv homeEnv("HOME", home.path().c_str());
  struct Case {
    const char* vecfonts;
    const char* font;
  } cases[] = {{nullptr, "Home"}, {"mine", "Mine"}, {"missing.zyq", "Home"}};
  for (const Case& c : cases) {
    FontListGuard fonts;
    const std::string value = c.vecfonts ? elsewhere.file(std::string(c.vecfonts) + ".zyq") : "";
    ScopedEnv env("VECFONTS", c.vecfonts ? value.c_str() : nullptr);
    _OMXRegisterVectorFonts();
    ASSERT_NE(OMXGetFirstFont(), nullptr);
    EXPECT_STREQ(OMXGetFirstFont()->name, c.font);
  }
}

TEST(VecFontsTest, TextIsPlacedAlongItsBaselineOnTheRecorder) {
  FontListGuard fonts;
  recdevice::Register();
  recdevice::Opened opened;
  VDS_t* vds = opened.vds;
  OMXFont_t* font = MemoryFont({{'A', {Box(0, 0, 1, 1)}}});
  vds->font = font;
  vds->rep2pix = 1;
  vds->fontSize = 10 / 0.7;  // a glyph unit of 10
  vds->speed = OMX_SPEED_TEXT;
  const double s = 10 / 0.7;
  auto first = [&](const char* text, int flip) {
    recdevice::Clear();
    const GDBVertex at{100, 100, 0};
    _OMXDrawVecText(vds, text, &at, flip);
    std::vector<GDBVertex> starts;
    for (const recdevice::Call& c : recdevice::Calls())
      if (c.slot == "FilledPolygon") starts.push_back(c.vertices[2]);
    return starts;
  };
  struct Case {
    const char* text;
    int flip;
    double angle;
    int anchor;
    std::vector<std::pair<double, double>> corners;  // the far corner of each glyph drawn
  } cases[] = {
      {"A", 0, 0, 0, {{110, 110}}},
      {"A", 1, 0, 0, {{110, 90}}},  // y runs downward: the glyph stands upright
      {"AA", 0, 0, 0, {{110, 110}, {110 + s, 110}}},
      {"BA", 0, 0, 0, {{110, 110}}},  // no glyph, no room
      {" A", 0, 0, 0, {{110, 110}}},  // a blank without glyph advances nothing
      // Centred on a baseline turned by 90 degrees: back by half of the
      // recorder's 600 thousandths along it.
      {"A", 0, M_PI / 2, 1, {{100 - 10, 100 - 0.3 * s + 10}}},
      {"A", 0, 0, 2, {{110 - 0.6 * s, 110}}},
  };
  for (const Case& c : cases) {
    vds->angle = c.angle;
    OMXAnchor2_t anchor{c.anchor, 0};
    OMXSetFontAnchor(vds, &anchor);
    const std::vector<GDBVertex> got = first(c.text, c.flip);
    ASSERT_EQ(got.size(), c.corners.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.corners[i].first, 1e-9) << c.text << " " << c.angle;
      EXPECT_NEAR(got[i].y, c.corners[i].second, 1e-9) << c.text << " " << c.angle;
    }
  }
  vds->angle = 0;
  OMXAnchor2_t none{0, 0};
  OMXSetFontAnchor(vds, &none);
  // Without the text speed bit: the outline of the box, width 0; kind 2
  // strokes its shapes at 0.01.
  vds->speed = 0;
  recdevice::Clear();
  const GDBVertex at{100, 100, 0};
  _OMXDrawVecText(vds, "A ", &at, 0);
  ASSERT_EQ(recdevice::Calls().size(), 1u);
  EXPECT_EQ(recdevice::Calls()[0].slot, "Line");
  ASSERT_EQ(recdevice::Calls()[0].vertices.size(), 5u);
  EXPECT_NEAR(recdevice::Calls()[0].vertices[2].x, 100 + 1.21 / 0.7 * 10, 1e-9);
  EXPECT_NEAR(recdevice::Calls()[0].vertices[2].y, 110, 1e-9);
  EXPECT_EQ(vds->lineWidth, 0);
  vds->speed = OMX_SPEED_TEXT;
  font->kind = OMX_FONT_STROKED;
  recdevice::Clear();
  _OMXDrawVecText(vds, "A", &at, 0);
  ASSERT_EQ(recdevice::Calls().size(), 1u);
  EXPECT_EQ(recdevice::Calls()[0].slot, "Line");
  EXPECT_EQ(vds->lineWidth, 0.01);
  EXPECT_EQ(vds->scaling, 1);
  vds->font = nullptr;
}

TEST(VecFontsTest, MemoryDeviceFillsTheGlyphPixels) {
  FontListGuard fonts;
  memraster::MemRaster r(60, 60);
  r.vds->font = MemoryFont({{'L', {Box(0, 0, 0.5, 2), Box(0, 0, 1.5, 0.5)}}});
  r.vds->rep2pix = 1;
  r.vds->fontSize = 10 / 0.7;
  r.vds->speed = OMX_SPEED_TEXT | OMX_SPEED_WIDE;
  const GDBVertex at{10, 40, 0};
  OMXDrawText(r.vds, "L", &at);
  // An upright L: its stem from y 20 to 40, its foot to x 25.
  EXPECT_TRUE(r.Red(12, 22));
  EXPECT_TRUE(r.Red(23, 38));
  EXPECT_FALSE(r.Red(23, 25));
  EXPECT_FALSE(r.Red(12, 45));
  const std::set<memraster::Pixel> drawn = r.Drawn();
  for (const memraster::Pixel& p : drawn) {
    EXPECT_GE(p.first, 9);
    EXPECT_LE(p.first, 25);
    EXPECT_GE(p.second, 19);
    EXPECT_LE(p.second, 40);
  }
  r.vds->font = nullptr;
}

}  // namespace vecfonts_test
