// Plot files built here block by block: the plot-to-map transform and pen points, pens and their colours, texts,
// symbols and arcs, the attribute file's records with inline changes, files written and read back with their
// header, end block and attribute file checked as bytes, and the refusals.
#include "base/gdbfrmts/plt/plt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/omxinit.h"
#include "testsupport.h"

namespace plt_test {

namespace {

// A stream of little-endian words and half-words.
struct Words {
  std::string b;
  Words& U32(uint32_t w) {
    // The lowest byte goes first: 0x8001 is written as 01 80 00 00.
    for (int k = 0; k < 4; ++k) b += static_cast<char>(w >> (8 * k) & 0xFF);
    return *this;
  }
  Words& I16(int v) {
    // Negative values keep their two's complement bits, so -2 becomes FE FF.
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8 & 0xFF);
    return *this;
  }
  Words& Pair(int a, int c) { return I16(a).I16(c); }
  Words& F32(float f) {
    uint32_t w;
    // The bits are copied, not the value converted, so the word holds the float's own
    // representation.
    std::memcpy(&w, &f, sizeof w);
    return U32(w);
  }
  Words& F64(double d) {
    uint64_t w;
    std::memcpy(&w, &d, sizeof w);
    // The low word goes first, which makes the eight bytes little-endian as a whole.
    return U32(static_cast<uint32_t>(w)).U32(static_cast<uint32_t>(w >> 32));
  }
  // A marker has the block code in its high half and 0x8001 in its low half, so code 20 is
  // 0x00148001.
  Words& Mark(int code) { return U32(0x8001u | static_cast<uint32_t>(code) << 16); }
  // The count is the number of data words after it, without the two header words. A block of five
  // F64 values thus has the count 10. The caller must keep it right, as nothing here checks it.
  Words& Block(int code, int count) { return Mark(code).U32(static_cast<uint32_t>(count)); }
  // The start takes six words. The last, at byte 20, is where a written file has its length; the
  // files built here leave it 0.
  Words& Start() { return Block(1, 1).Pair(2, 1).Block(2001, 1).U32(0); }
  Words& End() { return Mark(999); }
  Words& Points(std::initializer_list<float> xy) {
    Block(2001, static_cast<int>(xy.size()));
    for (float v : xy) F32(v);
    return *this;
  }
  Words& Text(const std::string& t) {
    // The text ends in at least one zero and is filled up to whole words: "Well 7" takes 6 + 1
    // bytes, padded to 8, so its count is 2.
    std::string z = t + '\0';
    while (z.size() % 4) z += '\0';
    Block(2001, static_cast<int>(z.size() / 4));
    b += z;
    return *this;
  }
};

// An inline attribute block that sets only the given tags.
struct Inline {
  // Holds the tagged values until Into wraps them in a block. Each value follows a half-word tag,
  // so four-byte values need not start on a word boundary.
  Words w;
  Inline& Colour(int tag, int r, int g, int b) {
    // In file order the bytes are FF, red, green, blue: pure red is FF FF 00 00.
    w.I16(tag).U32(0xFFu | static_cast<uint32_t>(r) << 8 | static_cast<uint32_t>(g) << 16 |
                   static_cast<uint32_t>(b) << 24);
    return *this;
  }
  Inline& Short(int tag, int v) {
    w.I16(tag).I16(v);
    return *this;
  }
  Inline& Size(float size) {
    w.I16(6).F32(size).F32(0.67f * size).F32(1).F32(0);
    return *this;
  }
  Inline& Font(const char* name) {
    char f[9];
    // The format pads or cuts the name to exactly eight characters. The ninth byte of the buffer
    // is for the terminator, which is not written to the block.
    std::snprintf(f, sizeof f, "%-8.8s", name);
    w.I16(7);
    w.b.append(f, 8);
    return *this;
  }
  void Into(Words& out) {
    // Tag 0 ends the list, and zeros fill the block to the 56 bytes that its count of 14 words
    // promises. A colour, a size and a font take 6 + 18 + 10 bytes, so with the end tag 36 are
    // used and 20 are filling.
    w.I16(0);
    while (w.b.size() < 56) w.b += '\0';
    out.Block(2000, 14);
    out.b += w.b;
  }
};

struct PLT : ::testing::Test {
  void SetUp() override {
    OMXInitLayer();
    ARTInitSystem();
    PLTRegister();
  }
  TempDir dir;
  IMPFatalScope trappable;

  FILE* Open(const std::string& name, const Words& w) {
    WriteFile(dir.file(name), w.b);
    FILE* fp = GDBOpen(dir.file(name).c_str(), "r");
    // A fatal assertion cannot be used in a function that returns a value, so this only records
    // the failure and the caller must test the handle before using it.
    EXPECT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    return fp;
  }
};

// The vertices are copied out before the shape is freed. A missing shape gives an empty vector, so
// callers check the size before they index it.
std::vector<GDBVertex> VerticesOf(GDBLayer_t* layer, int id) {
  GDBShape* s = GDBGetShape(layer, id);
  std::vector<GDBVertex> v;
  if (s) v.assign(s->pasVertices, s->pasVertices + s->nVertices);
  GDBShapeFree(layer, s);
  return v;
}

struct Fields {
  int rep = 0;
  double angle = 0;
  std::string text;
};

// Columns are looked up by name, so their order does not matter here. The text is copied before
// the shape that holds it is freed, and a missing shape gives the defaults.
Fields FieldsOf(GDBLayer_t* layer, int id) {
  Fields f;
  GDBShape* s = GDBGetShape(layer, id);
  if (!s) return f;
  f.rep = s->pasRecord[GDBGetFieldIndex(layer, "REPCode")].i;
  f.angle = s->pasRecord[GDBGetFieldIndex(layer, "Angle")].f;
  const char* t = s->pasRecord[GDBGetFieldIndex(layer, "TextString")].s;
  f.text = t ? t : "";
  GDBShapeFree(layer, s);
  return f;
}

GDBStyleSummary StyleOf(GDBLayer_t* layer, int code) {
  // The summary starts zeroed because it is returned even when the lookup fails, and the callers
  // go on to compare it.
  GDBStyleSummary s{};
  EXPECT_EQ(GDBGetStyleHooks().DescribeStyle(GDBGetRepTable(layer), code, &s), 1) << "no style " << code;
  return s;
}

uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t w = 0;
  // The step through uint8_t stops sign extension: a byte of 0x80 in a signed char would otherwise
  // set all the higher bits of the word.
  for (int k = 0; k < 4; ++k) w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
  return w;
}

float FloatAt(const std::string& bytes, size_t offset) {
  const uint32_t w = WordAt(bytes, offset);
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

}  // namespace

TEST_F(PLT, PlotPointsPenPointsAndPensBecomeMapShapes) {
  // Without the transform block points stand as they are.
  Words plain;
  plain.Start().Block(20, 5).Pair(0, 1).F32(1).F32(2).F32(3).F32(4).End();
  FILE* fp = Open("plain.plt", plain);
  ASSERT_NE(fp, nullptr);
  // The format must be recognised from the file itself, apart from the open that already
  // succeeded.
  EXPECT_EQ(GDBTestOpen(dir.file("plain.plt").c_str()), PLT_FORMAT);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  std::vector<GDBVertex> v = VerticesOf(layer, 0);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 1);
  EXPECT_EQ(v[0].y, 2);
  EXPECT_EQ(v[1].x, 3);
  EXPECT_EQ(v[1].y, 4);
  EXPECT_EQ(GDBGetShape(layer, 1), nullptr);
  GDBClose(fp);

  // Scale 10000 : 1 turned by 90 degrees from (500000, 6000000); pen
  // points offset by -23000 in twentieths; pen 9 draws them.
  Words placed;
  // One plot unit becomes 10 map units, and the quarter turn takes (x, y) to (500000 - 10y,
  // 6000000 + 10x). Plot point (1, 0) therefore lands on (500000, 6000010). The single offset
  // -23000 serves both axes of the pen points: -22980 is 20 steps above it, or 1 plot unit.
  placed.Start()
      .Block(4, 10)
      .F64(10000)
      .F64(1)
      .F64(500000)
      .F64(6000000)
      .F64(90)
      .Block(32767, 3)
      .Pair(-23000, 0)
      .U32(0)
      .U32(0)
      .Block(20, 5)
      .Pair(0, 1)
      .F32(1)
      .F32(0)
      .F32(0)
      .F32(1)
      .Mark(1009)
      .Mark(3)
      .Pair(-22980, -23000);
  placed.Pair(-22960, -22980);                // a bare word draws
  placed.Mark(2).Pair(-23000, -23000).End();  // and so does a marked one
  fp = Open("placed.plt", placed);
  ASSERT_NE(fp, nullptr);
  layer = GDBGetLayer(fp, 1);
  v = VerticesOf(layer, 0);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].x, 500000, 1e-6);
  EXPECT_NEAR(v[0].y, 6000010, 1e-6);
  EXPECT_NEAR(v[1].x, 499990, 1e-6);
  EXPECT_NEAR(v[1].y, 6000000, 1e-6);
  v = VerticesOf(layer, 1);
  ASSERT_EQ(v.size(), 3u);
  // The pen points in plot units: (-22960, -22980) is 40 and 20 steps from the offset, so divided
  // by twenty it is (2, 1).
  const double plot[3][2] = {{1, 0}, {2, 1}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i].x, 500000 - 10 * plot[i][1], 1e-6) << i;
    EXPECT_NEAR(v[i].y, 6000000 + 10 * plot[i][0], 1e-6) << i;
  }
  // The pen number chosen by marker 1009 becomes the style code of the shape, as no attribute file
  // stands beside the plot.
  EXPECT_EQ(FieldsOf(layer, 1).rep, 9);
  EXPECT_EQ(GDBGetNumShapes(layer), 2);
  // Pen 9: the lowest bit set, times 136.
  EXPECT_EQ(StyleOf(layer, 9).color, 136);
  EXPECT_STREQ(StyleOf(layer, 9).primitive, "Line - Solid");
  StringList meta = GDBMetaDataIO(fp, 0, 116, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "Map_Scale"), "10000");
  // The list returned by the call belongs to the caller and is freed here.
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(PLT, TextsSymbolsAndArcsTakeTheirPlacesAnglesAndStyles) {
  Words w;
  w.Start();
  // Mode 5: the text sits at its second point, turned towards it.
  w.Block(26, 6).Pair(0, 0).F32(10).F32(10).F32(20).F32(20).Pair(5, 0);
  // These settings are the same as those of the second text, so alignment is the one thing left
  // that can separate their styles.
  Inline().Colour(1, 255, 0, 0).Size(2.5f).Font("ARIAL").Into(w);
  w.Text("Well 7");
  // Mode 0: the rotation is the first value, in degrees.
  w.Block(26, 6).Pair(0, 0).F32(1).F32(2).F32(30).F32(0).Pair(0, 0);
  // The tags come in another order than for the first text, which must make no difference: values
  // are found by tag, not by place.
  Inline().Size(2.5f).Font("ARIAL").Colour(1, 255, 0, 0).Into(w);
  w.Text("A");
  // Symbol 4 at scale 2, turned by 45 degrees, at (7, 8). The half-word before the floats puts
  // them off word boundaries, and the one at the end brings the block back to six whole words.
  w.Block(28, 6).Pair(0, 0).I16(4).F32(2).F32(45).F32(7).F32(8).I16(0);
  Inline().Size(1.5f).Into(w);
  // An arc of radius 10 from 0 to 90 degrees about (100, 200). It too has half-words between its
  // floats.
  w.Block(27, 7).Pair(0, 0).F32(10).F32(0).F32(90).I16(0).F32(100).F32(200).I16(0);
  // Tag 2 gives the width in thousandths, so 250 is 0.25, and tag 3 with the value 3 makes the
  // line dotted.
  Inline().Short(2, 250).Short(3, 3).Into(w);
  w.End();
  FILE* fp = Open("marks.plt", w);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  std::vector<GDBVertex> v = VerticesOf(layer, 0);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].x, 20);
  EXPECT_EQ(v[0].y, 20);
  const Fields text = FieldsOf(layer, 0);
  EXPECT_EQ(text.text, "Well 7");
  // From (10, 10) to (20, 20) the direction is 45 degrees; the field holds it in radians.
  EXPECT_NEAR(text.angle, M_PI / 4, 1e-6);
  const GDBStyleSummary font = StyleOf(layer, text.rep);
  EXPECT_STREQ(font.primitive, "Vector - Text");
  EXPECT_EQ(font.color, 0xFF0000);
  EXPECT_DOUBLE_EQ(font.size, 2.5);
  EXPECT_STREQ(font.font, "ARIAL");
  EXPECT_EQ(font.alignment, 2);
  const Fields second = FieldsOf(layer, 1);
  EXPECT_NEAR(second.angle, M_PI / 6, 1e-6);
  EXPECT_EQ(StyleOf(layer, second.rep).alignment, 1);
  // Texts that differ in their alignment only have styles of their own.
  EXPECT_NE(second.rep, text.rep);

  const Fields symbol = FieldsOf(layer, 2);
  EXPECT_NEAR(symbol.angle, M_PI / 4, 1e-6);
  const GDBStyleSummary sym = StyleOf(layer, symbol.rep);
  EXPECT_STREQ(sym.primitive, "Point - Symbol");
  EXPECT_EQ(sym.symbol, 4);
  EXPECT_DOUBLE_EQ(sym.scale, 3);  // text size 1.5 times the block's 2

  v = VerticesOf(layer, 3);
  // A quarter circle in steps of 3 degrees has 90 / 3 = 30 steps.
  ASSERT_GE(v.size(), 30u);
  for (const GDBVertex& p : v) EXPECT_NEAR(std::hypot(p.x - 100, p.y - 200), 10, 1e-9);
  EXPECT_NEAR(v.front().x, 110, 1e-9);
  // Stroked by steps of 3 degrees up to the end.
  EXPECT_NEAR(std::atan2(v.back().y - 200, v.back().x - 100), M_PI / 2, 3 * M_PI / 180);
  // A dotted line 0.25 wide: with no pattern length, ten widths.
  const GDBStyleSummary dotted = StyleOf(layer, FieldsOf(layer, 3).rep);
  EXPECT_STREQ(dotted.primitive, "Line - Dotted");
  EXPECT_DOUBLE_EQ(dotted.diameter, 0.25);
  // Ten widths of 0.25 make a pattern of 2.5, and the dots are a quarter of it apart.
  EXPECT_DOUBLE_EQ(dotted.step, 0.625);
  GDBClose(fp);
}

TEST_F(PLT, AttributeFileRecordsAndInlineChangesGiveTheStyles) {
  // Two records: a dashed red line 0.5 wide with pattern 10, and a blue
  // fill; one unnamed.
  Words records;
  // Appends one record of 40 bytes: eight words of values and a name of eight blanks. Two records
  // give the count of 20 words for the block that holds them.
  const auto record = [&](uint32_t line, int width, int type, float pattern, uint32_t fill) {
    records.U32(line).I16(width).I16(type).F32(pattern).U32(fill).F32(1).F32(0.67f).F32(1).F32(0);
    records.b += "        ";
  };
  // The width 500 is in thousandths and so means 0.5; type 2 is the dashed line.
  record(0xFFu | 255u << 8, 500, 2, 10, 0xFF);
  record(0xFF, 0, 0, 0, 0xFFu | 255u << 24);
  Words att;
  att.Start().Block(3000, 1).Pair(7, 2).Block(2001, static_cast<int>(records.b.size() / 4));
  att.b += records.b;
  att.Block(3002, 0).Text("red").End();
  // The attribute file has the plot's base name and is there before the plot is opened, so its
  // records are at hand when the shapes are read.
  WriteFile(dir.file("map.att"), att.b);

  Words w;
  w.Start();
  // The second half-word chooses the record: 1 is the dashed red line. The polygons below give -2
  // and take the fill of record 2.
  w.Block(21, 1).Pair(0, 1).Points({0, 0, 5, 0, 5, 5});
  w.Block(22, 1).Pair(0, -2);
  // Tag 5 replaces the fill colour for this polygon only; the next one must come out blue again.
  Inline().Colour(5, 0, 255, 0).Into(w);
  w.Points({0, 0, 1, 0, 1, 1, 0, 0});
  w.Block(22, 1).Pair(0, -2);
  Inline().Short(2, 100).Into(w);
  w.Points({0, 0, 2, 0, 2, 2, 0, 0});
  w.End();
  FILE* fp = Open("map.plt", w);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_EQ(VerticesOf(layer, 0).size(), 3u);
  const GDBStyleSummary dash = StyleOf(layer, FieldsOf(layer, 0).rep);
  EXPECT_STREQ(dash.primitive, "Line - Dash");
  EXPECT_EQ(dash.color, 0xFF0000);
  EXPECT_DOUBLE_EQ(dash.width, 0.5);
  // Eight tenths of the pattern length are drawn: 0.8 * 10 = 8.
  EXPECT_DOUBLE_EQ(dash.dash, 8);
  const GDBStyleSummary green = StyleOf(layer, FieldsOf(layer, 1).rep);
  EXPECT_STREQ(green.primitive, "Polygon - Fill");
  EXPECT_EQ(green.color, 0x00FF00);
  // A change of the width alone keeps the record's blue fill, and the
  // equal fill is the same style.
  const int blue = FieldsOf(layer, 2).rep;
  EXPECT_EQ(StyleOf(layer, blue).color, 0x0000FF);
  EXPECT_NE(blue, FieldsOf(layer, 1).rep);
  // The table handed out holds what the shapes use, and not the seed.
  ARTStyleList_t* table = GDBGetRepTable(layer);
  GDBStyleSummary none{};
  EXPECT_EQ(GDBGetStyleHooks().DescribeStyle(table, 1000, &none), 0);
  GDBClose(fp);
}

TEST_F(PLT, WrittenFilesReadBackWithTheirHeaderEndAndAttributes) {
  const std::string path = dir.file("out.plt");
  FILE* fp = GDBCreate(PLT_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "plot", "", "");
  ASSERT_NE(layer, nullptr);
  // A plot file takes a single layer, so a second one is refused.
  EXPECT_EQ(GDBCreateLayer(fp, "second", "", ""), nullptr);
  // The order of these calls fixes the field numbers used below: 0 for the style code, 1 for the
  // angle, 2 for the text.
  GDBAddField(layer, "REPCode", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(layer, "Angle", GDB_FIELD_FLOAT, nullptr);
  GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr);
  // The styles: a dashed green line and a centred text.
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  ARTStyleList_t* styles = hooks.NewGroundStyleList(2);
  GDBStylePart dash{};
  dash.kind = GDBStylePart::kDashedLine;
  dash.color = 0x00FF00;
  dash.width = 0.5;
  // Dash and space add up to a pattern of 10 with eight tenths drawn, the division the reader
  // makes, so the dash can come back unchanged.
  dash.dash = 8;
  dash.space = 2;
  // The call returns the code of the style in the list. It is stored in REPCode to tie a shape to
  // its style, so the list has to be filled before the shapes are made.
  const int dashed = hooks.FindOrInsertPartStyle(styles, &dash);
  GDBStylePart font{};
  font.kind = GDBStylePart::kVectorText;
  font.color = 0x0000FF;
  font.width = 3;
  font.font = "ROMAN";
  font.alignment = 1;
  const int lettering = hooks.FindOrInsertPartStyle(styles, &font);
  GDBSetRepTable(layer, styles);
  // The list goes before any shape is written, so nothing after this line may use it; the layer
  // must get by with what it took over in the call before.
  hooks.DestroyStyleList(styles);

  const std::vector<GDBVertex> line = {{100, 200, 0}, {150, 250, 0}, {175, 205, 0}};
  int id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, 3, line.data());
  GDBField value{};
  value.i = dashed;
  GDBSetFieldValue(layer, id, 0, value);
  const GDBVertex at{120, 230, 0};
  id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, 1, &at);
  value.i = lettering;
  GDBSetFieldValue(layer, id, 0, value);
  GDBField text{};
  text.s = const_cast<char*>("Station 4");
  GDBSetFieldValue(layer, id, 2, text);
  // The close comes before the checks below, because the length and extents near the start depend
  // on everything written after them.
  GDBClose(fp);

  // The file: the header with the length and extents, the end block last.
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size() % 4, 0u);
  EXPECT_EQ(WordAt(bytes, 0), 0x8001u | 1u << 16);
  EXPECT_EQ(WordAt(bytes, 12), 0x8001u | 2001u << 16);
  // The length word counts all words of the file but one. It sits at byte 20, after the three-word
  // first block and the two header words of the second.
  EXPECT_EQ(WordAt(bytes, 20), bytes.size() / 4 - 1);
  EXPECT_EQ(WordAt(bytes, 24), 0x8001u | 5u << 16);
  // The four floats are the smallest x and y, then the largest x and y. The line spans 100 to 175
  // and 200 to 250, and the text at (120, 230) lies inside, so it does not widen them.
  EXPECT_EQ(FloatAt(bytes, 32), 100);
  EXPECT_EQ(FloatAt(bytes, 36), 200);
  EXPECT_EQ(FloatAt(bytes, 40), 175);
  EXPECT_EQ(FloatAt(bytes, 44), 250);
  // A written file ends in code 9999 with a count of 0, two words, while the files built here end
  // in the bare marker 999; the reader has to stop at either.
  EXPECT_EQ(WordAt(bytes, bytes.size() - 8), 0x8001u | 9999u << 16);
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0u);
  const std::string att = ReadFile(dir.file("out.att"));
  ASSERT_GE(att.size(), 32u);
  EXPECT_EQ(WordAt(att, 20), att.size() / 4 - 1);
  EXPECT_EQ(WordAt(att, 24), 0x8001u | 3000u << 16);
  // The high half of the block's one data word is the number of records, one for each style in
  // use.
  EXPECT_EQ(WordAt(att, 32) >> 16, 2u);  // two records

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  layer = GDBGetLayer(fp, 1);
  const std::vector<GDBVertex> back = VerticesOf(layer, 0);
  ASSERT_EQ(back.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Exact comparison is right here, as whole numbers this small pass through single precision
    // unchanged.
    EXPECT_EQ(back[i].x, line[i].x);
    EXPECT_EQ(back[i].y, line[i].y);
  }
  const GDBStyleSummary d = StyleOf(layer, FieldsOf(layer, 0).rep);
  EXPECT_STREQ(d.primitive, "Line - Dash");
  EXPECT_EQ(d.color, 0x00FF00);
  EXPECT_DOUBLE_EQ(d.width, 0.5);
  EXPECT_NEAR(d.dash, 8, 1e-6);
  const Fields label = FieldsOf(layer, 1);
  EXPECT_EQ(label.text, "Station 4");
  const std::vector<GDBVertex> where = VerticesOf(layer, 1);
  ASSERT_EQ(where.size(), 1u);
  EXPECT_EQ(where[0].x, 120);
  const GDBStyleSummary t = StyleOf(layer, label.rep);
  EXPECT_STREQ(t.primitive, "Vector - Text");
  EXPECT_EQ(t.color, 0x0000FF);
  EXPECT_STREQ(t.font, "ROMAN");
  EXPECT_EQ(t.alignment, 1);
  EXPECT_EQ(GDBGetShape(layer, 2), nullptr);
  GDBClose(fp);
}

TEST_F(PLT, OutOfOrderWritesDamagedFilesAndWrongAccessAreRefused) {
  // Shapes go out in order only: 0, 1, then 3 is refused.
  const std::string path = dir.file("seq.plt");
  FILE* fp = GDBCreate(PLT_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "plot", "", "");
  GDBInfo_s* driver = GDBGetFormatInfo(PLT_FORMAT);
  // Four numbers are handed out before anything is written, so that shape 3 exists as a number
  // while shape 2 is still due.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(driver->CreateShape(layer, -1), k);
  GDBShape* shape = GDBShapeAlloc(layer);
  GDBVertex p{1, 1, 0};
  // The shape borrows a vertex from the stack. It must be detached again before GDBShapeFree,
  // which would otherwise try to free memory that was never allocated.
  shape->pasVertices = &p;
  shape->nVertices = 1;
  EXPECT_EQ(driver->SetShape(layer, 0, shape), 1);
  EXPECT_EQ(driver->SetShape(layer, 1, shape), 1);
  EXPECT_EQ(driver->SetShape(layer, 3, shape), 0);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("supports only sequential access"), std::string::npos);
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  GDBShapeFree(layer, shape);
  GDBClose(fp);
  // Neither the plot file nor its attribute file is made over one there.
  const std::string before = ReadFile(path);
  EXPECT_EQ(driver->Create(path.c_str(), 512, 512, 0, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 2);
  WriteFile(dir.file("other.att"), "x");
  // Here the plot file does not exist but its attribute file does, and that alone is enough to
  // refuse the creation.
  EXPECT_EQ(driver->Create(dir.file("other.plt").c_str(), 512, 512, 0, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 2);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(ReadFile(dir.file("other.att")), "x");

  Words plain;
  plain.Start().Block(20, 5).Pair(0, 1).F32(1).F32(2).F32(3).F32(4).End();
  WriteFile(dir.file("plain.plt"), plain.b);
  // A plot can be read or newly created, but not opened for update.
  EXPECT_EQ(GDBOpen(dir.file("plain.plt").c_str(), "r+"), nullptr);
  EXPECT_EQ(imp_errno, 11);
  // The same bytes under another name are no plot file.
  WriteFile(dir.file("plain.txt"), plain.b);
  EXPECT_NE(GDBTestOpen(dir.file("plain.txt").c_str()), PLT_FORMAT);

  // A points block cut short, and a header without its count: the shapes
  // before stay readable.
  struct Case {
    const char* name;
    std::string tail;
    const char* message;
  } cases[] = {
      {"cut.plt", Words().Block(21, 1).Pair(0, 1).Block(2001, 100).F32(1).F32(2).b, "read past end"},
      {"header.plt", Words().Mark(21).b, "Invalid PMF block header"},
  };
  for (const Case& c : cases) {
    Words w;
    // There is no end marker, so the damaged tail follows directly on a complete line. The first
    // tail promises 100 words and has 2; the second stops after its marker.
    w.Start().Block(20, 5).Pair(0, 1).F32(1).F32(2).F32(3).F32(4);
    w.b += c.tail;
    fp = Open(c.name, w);
    ASSERT_NE(fp, nullptr) << c.name;
    layer = GDBGetLayer(fp, 1);
    EXPECT_EQ(VerticesOf(layer, 0).size(), 2u) << c.name;
    EXPECT_EQ(GDBGetShape(layer, 1), nullptr) << c.name;
    // The message is looked at only after shape 1 was asked for, since the open itself succeeds
    // and the damage shows up on reading.
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.message), std::string::npos)
        << c.name << ": " << (imp_errstring ? imp_errstring : "");
    GDBClose(fp);
  }
}

}  // namespace plt_test
