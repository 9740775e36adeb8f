// The built-in primitives, drawn on the recording device.

#include "base/omxrst/artprims.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "recdevice.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace artprims_test {

namespace {

using recdevice::Call;
using recdevice::Calls;

// The values of one part, built by hand so that any value can be given,
// also one the declarations' limits would refuse.
class PartValues {
 public:
  // Stores the value in a container owned by this object and points the record at it. The setters
  // return the object, so calls can be chained.
  PartValues& Real(int id, double v) {
    doubles_.push_back(v);
    return Add(id, &doubles_.back());
  }
  PartValues& Int(int id, int32_t v) {
    ints_.push_back(v);
    return Add(id, &ints_.back());
  }
  PartValues& Color(uint8_t r, uint8_t g, uint8_t b) {
    OMXColor2_t c{};
    c.space = OMX_RGB;
    c.c.byte[0] = r;
    c.c.byte[1] = g;
    c.c.byte[2] = b;
    colors_.push_back(c);
    return Add(ART_PARAM_COLOR, &colors_.back());
  }
  PartValues& Anchor(int32_t code, double value) {
    anchors_.push_back(ARTAnchor_t{code, value});
    return Add(ART_PARAM_ALIGNMENT, &anchors_.back());
  }
  // Keeps the caller's pointer instead of a copy, so the name has to outlive the drawing call.
  PartValues& Font(const char* name) { return Add(ART_PARAM_FONT, const_cast<char*>(name)); }
  PartValues& Symbol(int32_t id) {
    symbols_.push_back(ARTSymbolStruct_t{id, nullptr});
    return Add(ART_PARAM_SYMBOLID, &symbols_.back());
  }
  // One entry per parameter of any primitive; the rest are null.
  ARTParameter_t** Array() {
    // Records stand in the order they were added, not at the positions a primitive declares, so
    // drawing code must find them by id and step over null entries. No more than 16 values may be
    // added. The array has to be fetched again after adding a value, and it dies with this object.
    array_.assign(16, nullptr);
    for (size_t i = 0; i < records_.size(); ++i) array_[i] = &records_[i];
    return array_.data();
  }

 private:
  PartValues& Add(int id, void* payload) {
    records_.push_back(ARTParameter_t{id, 0, payload});
    return *this;
  }
  // Deques are used because push_back leaves the addresses of existing elements valid. In vectors,
  // a later value could move the earlier ones and leave the records pointing at freed memory.
  std::deque<double> doubles_;
  std::deque<int32_t> ints_;
  std::deque<OMXColor2_t> colors_;
  std::deque<ARTAnchor_t> anchors_;
  std::deque<ARTSymbolStruct_t> symbols_;
  std::deque<ARTParameter_t> records_;
  std::vector<ARTParameter_t*> array_;
};

// A recorder whose text box is 600 thousandths per byte.
void FillFixedWidth(OMXDeviceFuncs_t* t) {
  // The general recorder has to be filled in first, since it would overwrite the text box function
  // set below.
  recdevice::FillAll(t);
  t->GetTextBox = [](VDS_t*, const char* s, int32_t* w, int32_t* h) {
    *w = 600 * static_cast<int32_t>(std::strlen(s));
    *h = 700;
    return 1;
  };
}

// A layer with a text, an angle and a height field, read straight from the
// shapes' records.
struct TextLayer {
  GDBDefn fields[3] = {};
  GDBInfo_s info = {};
  GDBLayer_t layer = {};
  TextLayer() {
    // The field types match the order in which Shape fills its record: text at 0, angle at 1,
    // height at 2.
    fields[0].nType = GDB_FIELD_STRING;
    fields[1].nType = GDB_FIELD_DOUBLE;
    fields[2].nType = GDB_FIELD_DOUBLE;
    layer.nFields = 3;
    layer.pasFieldDefn = fields;
    // The layer starts zeroed, and 0 is a valid field index: it would name the text field. Each
    // special field is therefore marked absent explicitly.
    for (int32_t* special : {&layer.nREPCodeField, &layer.nGroupIdField, &layer.nChildListField, &layer.nLengthField,
                             &layer.nAreaField, &layer.nPerimeterField, &layer.nXCoordField, &layer.nYCoordField})
      *special = GDB_FIELD_NONE;
    layer.nTextField = 0;
    // Angle and height stay switched off although every record carries them; a test that needs one
    // sets its index to 1 or 2.
    layer.nAngleField = GDB_FIELD_NONE;
    layer.nHeightField = GDB_FIELD_NONE;
  }
};

// A shape over the vertices with a record of text, angle and height.
struct Shape {
  std::vector<GDBVertex> vertices;
  std::string text;
  GDBField record[3] = {};
  GDBShape shape = {};
  Shape(std::vector<GDBVertex> v, std::string t = "", double angle = 0, double height = 0)
      : vertices(std::move(v)), text(std::move(t)) {
    // The record and the shape point into this object's own string and vector, so a Shape has to
    // stay where it was built and outlive the Draw call.
    record[0].s = const_cast<char*>(text.c_str());
    record[1].d = angle;
    record[2].d = height;
    // An empty shape gets a null vertex pointer with a count of 0.
    shape.pasVertices = vertices.empty() ? nullptr : vertices.data();
    shape.nVertices = static_cast<int32_t>(vertices.size());
    shape.pasRecord = record;
  }
};

class ARTPrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ARTInitSystem();
    recdevice::Register();
    // The driver registration lasts for the whole process while SetUp runs before each test, so
    // the static flag keeps "FixedWidth" from being registered again.
    static bool registered = false;
    if (!registered) {
      registered = true;
      OMXRegister("FixedWidth", 0, FillFixedWidth);
    }
    // Starting from an emptied list leaves one known font. Its widest character of 600 agrees with
    // what the device's text box reports per byte.
    OMXReleaseFontList();
    OMXFont_t* font = OMXAddFontParamsInList("ZYQ Roman", nullptr, OMX_FONT_OUTLINE, nullptr, 0, 0);
    font->widest = 600;
    dev = std::make_unique<recdevice::Opened>("FixedWidth");
    ctx.vds = dev->vds;
    ctx.groundDivisor = 1.0;
  }
  void TearDown() override {
    // The device is closed before the fonts are released, the reverse of the order in SetUp.
    dev.reset();
    OMXReleaseFontList();
  }
  // Clears the recording first, so the calls seen afterwards belong to this drawing alone. Device
  // state such as speed, colour and line width is not reset and carries over from one Draw to the
  // next within a test.
  int Draw(int primitive, GDBShape* shape, ARTParameter_t** values, GDBLayer_t* layer = nullptr) {
    Calls().clear();
    return ARTGetPrimFunc(primitive)(&ctx, layer, 1, shape, values);
  }
  // Returns copies of the calls for one device function in drawing order, so a result stays usable
  // after the next Draw has cleared the recording.
  std::vector<Call> Only(const char* slot) {
    std::vector<Call> out;
    for (const Call& c : Calls())
      if (c.slot == slot) out.push_back(c);
    return out;
  }
  std::unique_ptr<recdevice::Opened> dev;
  ARTDrawContext_t ctx{};
};

std::vector<double> Xs(const std::vector<GDBVertex>& v) {
  std::vector<double> xs;
  for (const GDBVertex& p : v) xs.push_back(p.x);
  return xs;
}

void ExpectNear(const GDBVertex& v, double x, double y) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
}

}  // namespace

TEST_F(ARTPrimTest, EveryVectorPrimitiveHasADrawFunction) {
  for (const char* name :
       {"Point - Symbol", "Simple-Point", "Line - Solid", "Private-Symbol-Line", "Line - Dash", "Line - Dotted",
        "Line - Spaced Symbols", "Line - Arrowhead", "Polygon - Fill", "Polygon - Patterned Fill", "Vector - Text"})
    EXPECT_NE(ARTGetPrimFunc(ARTGetPrimIdByName(name)), nullptr) << name;
  // Raster fill has no vector drawing function, so the null returned here has to be checked before
  // calling through it.
  EXPECT_EQ(ARTGetPrimFunc(ARTGetPrimIdByName("Raster - Fill")), nullptr);
}

TEST_F(ARTPrimTest, DashesAlongTheLine) {
  // With dash 2 and space 1 the pattern repeats every 3 units: dashes start at 0, 3, 6 and 9, and
  // the last is cut at the line's end, 10. An offset of -1 starts one unit into the first dash,
  // leaving 0 to 1, then a gap to 2. A period of 0 could never advance along the line, so it draws
  // nothing.
  struct Case {
    const char* what;
    double dash, space, offset;
    uint32_t speed;
    std::vector<std::vector<double>> pieces;
  } cases[] = {
      {"period 3 from 0", 2, 1, 0, 15, {{0, 2}, {3, 5}, {6, 8}, {9, 10}}},
      {"negative phase starts in a dash", 2, 1, -1, 15, {{0, 1}, {2, 4}, {5, 7}, {8, 10}}},
      {"empty period", 0, 0, 0, 15, {}},
      {"without patterns one solid line", 2, 1, 0, 1, {{0, 10}}},
  };
  for (const Case& c : cases) {
    OMXSetSpeed(dev->vds, c.speed);
    Shape line({{0, 0, 0}, {10, 0, 0}});
    PartValues v;
    v.Real(ART_PARAM_DASH, c.dash).Real(ART_PARAM_SPACE, c.space).Real(ART_PARAM_OFFSET, c.offset);
    Draw(25, &line.shape, v.Array());
    std::vector<std::vector<double>> got;
    for (const Call& call : Only("Line")) got.push_back(Xs(call.vertices));
    EXPECT_EQ(got, c.pieces) << c.what;
    // The join style is set before the pattern is looked at: it is 1 even in the case that draws
    // no line.
    EXPECT_EQ(dev->vds->joinStyle, 1) << c.what;
  }
  // A dash keeps the vertices it passes.
  Shape bent({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  PartValues v;
  // The line is 8 long. The first dash of 5 runs 4 units to the corner and 1 up, to (4, 1); after
  // the gap of 1 the second starts at (4, 2) and is cut at (4, 4). The corner has to be a vertex
  // of the first dash, or it would cut across diagonally.
  v.Real(ART_PARAM_DASH, 5).Real(ART_PARAM_SPACE, 1);
  // The last case of the loop left the speed at 1, which turns patterns off, so it has to be
  // raised again here.
  OMXSetSpeed(dev->vds, 15);
  Draw(25, &bent.shape, v.Array());
  std::vector<Call> lines = Only("Line");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].vertices.size(), 3u);
  ExpectNear(lines[0].vertices[1], 4, 0);
  ExpectNear(lines[0].vertices[2], 4, 1);
  ExpectNear(lines[1].vertices[0], 4, 2);
  ExpectNear(lines[1].vertices[1], 4, 4);
}

TEST_F(ARTPrimTest, DotsAlongTheLine) {
  Shape line({{0, 0, 0}, {10, 0, 0}});
  PartValues v;
  v.Real(ART_PARAM_STEP, 2.5).Real(ART_PARAM_DIAMETER, 0.5);
  Draw(40, &line.shape, v.Array());
  std::vector<Call> dots = Only("FilledEllipse");
  // Dots sit at both ends as well as between: 10 / 2.5 gives 4 steps and so 5 dots.
  ASSERT_EQ(dots.size(), 5u);
  for (size_t i = 0; i < dots.size(); ++i) {
    ExpectNear(dots[i].vertices[0], 2.5 * i, 0);
    // The device takes radii, so the diameter of 0.5 arrives as 0.25 on each axis.
    EXPECT_EQ(dots[i].numbers, (std::vector<double>{0.25, 0.25}));
  }

  PartValues none;
  // A step of 0 would never reach the end of the line, so nothing is drawn, not even a first dot.
  none.Real(ART_PARAM_STEP, 0);
  Draw(40, &line.shape, none.Array());
  EXPECT_TRUE(Calls().empty());

  // Dots closer than a device pixel come one per pixel, not billions.
  Shape longLine({{0, 0, 0}, {1000, 0, 0}});
  PartValues tiny;
  tiny.Real(ART_PARAM_STEP, 1e-7);
  Draw(40, &longLine.shape, tiny.Array());
  // The requested step would give ten billion dots. Raised to one pixel, which is one unit on this
  // device, it gives 1000 steps and a dot at each end: 1001.
  EXPECT_EQ(Only("FilledEllipse").size(), 1001u);

  // At speed 0 the dots give way to one plain line of width 0, which costs a single device call.
  OMXSetSpeed(dev->vds, 0);
  Draw(40, &line.shape, v.Array());
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].slot, "Line");
  EXPECT_EQ(dev->vds->lineWidth, 0.0);
}

TEST_F(ARTPrimTest, ParallelLines) {
  // A positive distance lies to the left of the line's direction. For the first corner the shifted
  // lines are y = 1 and x = 9, which meet at (9, 1); with -1 they are y = -1 and x = 11. A closed
  // ring needs the same meeting point at both ends, here (1, 1). Segments that run straight on
  // have no crossing to compute, so their common vertex is just shifted by the distance.
  struct Case {
    const char* what;
    std::vector<GDBVertex> shape;
    double distance;
    std::vector<GDBVertex> expected;
  } cases[] = {
      {"left of a corner", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
      {"right of a corner", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, -1, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},
      {"closed ring meets at its start",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
       1,
       {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}, {1, 1, 0}}},
      {"straight on", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 2, {{0, 2, 0}, {5, 2, 0}, {10, 2, 0}}},
  };
  for (const Case& c : cases) {
    Shape s(c.shape);
    PartValues v;
    v.Real(ART_PARAM_DISTANCE, c.distance);
    Draw(1010, &s.shape, v.Array());
    std::vector<Call> lines = Only("Line");
    ASSERT_EQ(lines.size(), 1u) << c.what;
    ASSERT_EQ(lines[0].vertices.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(std::string(c.what) + " vertex " + std::to_string(i));
      ExpectNear(lines[0].vertices[i], c.expected[i].x, c.expected[i].y);
    }
  }
  // Nearly reversing segments keep the corner near the vertex.
  Shape back({{0, 0, 0}, {10, 0, 0}, {0, 0.001, 0}});
  PartValues v;
  v.Real(ART_PARAM_DISTANCE, 1);
  Draw(1010, &back.shape, v.Array());
  const GDBVertex corner = Only("Line").at(0).vertices.at(1);
  // The two segments enclose an angle of about 0.0001, so the plain crossing of the shifted lines
  // would lie roughly 20000 units away. The limit of 1.5 holds the corner close to (10, 0).
  EXPECT_LT(std::hypot(corner.x - 10, corner.y), 1.5);
}

TEST_F(ARTPrimTest, GroundListsDivideLengths) {
  ARTStyleList_t* list = ARTAllocStyleList();
  // Units of type 2 make the lengths ground lengths, which are divided by the context's divisor:
  // distance 10 / 10 = 1 puts the corner at (9, 1), and width 5 / 10 = 0.5. The vertices
  // themselves are not scaled.
  list->units.type = 2;
  ctx.list = list;
  ctx.groundDivisor = 10;
  Shape s({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  PartValues v;
  v.Real(ART_PARAM_DISTANCE, 10).Real(ART_PARAM_WIDTH, 5);
  Draw(1010, &s.shape, v.Array());
  ExpectNear(Only("Line").at(0).vertices.at(1), 9, 1);
  EXPECT_DOUBLE_EQ(dev->vds->lineWidth, 0.5);
  // The context merely borrows the list, so it is detached before the list is destroyed.
  ctx.list = nullptr;
  ARTDestroyStyleList(list);
}

TEST_F(ARTPrimTest, PointsAndArrowheadsWithoutSymbolsDrawCrosses) {
  // The point falls back to a plain "Simple-Point" (scale 1, strokes
  // reaching 0.5 to each side) whatever the part's scale.
  Shape point({{5, 5, 0}});
  PartValues symbol;
  symbol.Symbol(42).Real(ART_PARAM_SCALE, 2);
  Draw(1200, &point.shape, symbol.Array());
  std::vector<Call> strokes = Only("Line");
  ASSERT_EQ(strokes.size(), 2u);
  ExpectNear(strokes[0].vertices[0], 4.5, 5);
  ExpectNear(strokes[0].vertices[1], 5.5, 5);
  ExpectNear(strokes[1].vertices[0], 5, 4.5);
  EXPECT_EQ(dev->vds->lineWidth, 0.0);

  Shape line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  // Line symbols fall back to a cross of the part's scale.
  PartValues first;
  // Node 1 marks the first vertex alone. Scale 2 doubles the reach of 0.5, so the strokes run from
  // -1 to 1 about (0, 0).
  first.Symbol(42).Int(ART_PARAM_NODE, 1).Int(ART_PARAM_ORIENTATION, 1).Real(ART_PARAM_SCALE, 2);
  Draw(50, &line.shape, first.Array());
  strokes = Only("Line");
  ASSERT_EQ(strokes.size(), 2u);
  ExpectNear(strokes[0].vertices[0], -1, 0);
  ExpectNear(strokes[0].vertices[1], 1, 0);
  ExpectNear(strokes[1].vertices[1], 0, 1);

  PartValues both;
  both.Symbol(42);
  Draw(50, &line.shape, both.Array());
  // Without a node value both ends of the line are marked: two crosses of two strokes each.
  EXPECT_EQ(Only("Line").size(), 4u);
}

// Symbol 7 of a native symbol file: a horizontal and a vertical stroke
// drawn with the symbol style list's "Line - Solid" (REP code 1).
TEST_F(ARTPrimTest, PointSymbolsDrawTheShapesOfTheirSymbolFile) {
  TempDir dir;
  const std::string path = dir.file("symbols.zyq");
  IDBRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Symbol", "Symbol-Layer", nullptr);
  ASSERT_NE(layer, nullptr);
  ASSERT_GE(GDBAddField(layer, "REPCode", GDB_FIELD_INTEGER, nullptr), 0);
  ASSERT_GE(GDBAddField(layer, "GroupId", GDB_FIELD_INTEGER, nullptr), 0);
  const GDBVertex strokes[2][2] = {{{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}};
  for (const auto& stroke : strokes) {
    // Passing -1 makes a new shape and returns its id, which the calls below use.
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, 2, stroke);
    GDBField value;
    value.d = 0;
    value.i = 1;
    GDBSetFieldValue(layer, id, GDBGetFieldIndex(layer, "REPCode"), value);
    // The group id is the symbol's number. Both strokes carry 7, so they are drawn together as one
    // symbol.
    value.i = 7;
    GDBSetFieldValue(layer, id, GDBGetFieldIndex(layer, "GroupId"), value);
  }
  // The file is closed before it is opened again for reading, so that the shapes have been written
  // out.
  GDBClose(fp);

  ARTStyleList_t* list = ARTAllocStyleList();
  ASSERT_EQ(ARTOpenSymbolDataSet(list, path.c_str(), "r"), 1);
  ctx.list = list;
  OMXSetSpeed(dev->vds, OMX_SPEED_WIDE | OMX_SPEED_PATTERN);
  // Drawing a symbol moves the origin and scale of the device for a while. They are noted here to
  // check that they are put back; otherwise whatever is drawn next would be displaced.
  const double originX = dev->vds->originX, originY = dev->vds->originY, scale = dev->vds->vec2pixX;
  Shape point({{5, 5, 0}});
  PartValues seven;
  seven.Symbol(7);
  Draw(1200, &point.shape, seven.Array());
  std::vector<Call> drawn = Only("Line");
  // The cross used when a symbol is missing has two strokes as well, so the count proves little;
  // the coordinates below, with a reach of 1 about zero, tell the two apart.
  ASSERT_EQ(drawn.size(), 2u);
  // In the symbol's own coordinates: the origin puts (0, 0) on the point.
  ExpectNear(drawn[0].vertices[0], -1, 0);
  ExpectNear(drawn[0].vertices[1], 1, 0);
  ExpectNear(drawn[1].vertices[1], 0, 1);
  EXPECT_EQ(dev->vds->originX, originX);
  EXPECT_EQ(dev->vds->originY, originY);
  EXPECT_EQ(dev->vds->vec2pixX, scale);

  // Spaced along a bent line under orientation 1, the second symbol sits on
  // the vertical segment and is turned with it.
  Shape bent({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  PartValues spaced;
  // Along the length of 20 the symbols fall at 5 and 15, that is at (5, 0) and (10, 5). Each has
  // two strokes, so calls 0 and 1 belong to the first and calls 2 and 3 to the second.
  spaced.Symbol(7).Real(ART_PARAM_OFFSET, 5).Real(ART_PARAM_STEP, 10).Int(ART_PARAM_ORIENTATION, 1);
  Draw(30, &bent.shape, spaced.Array());
  drawn = Only("Line");
  ASSERT_EQ(drawn.size(), 4u);
  ExpectNear(drawn[0].vertices[0], -1, 0);
  // The horizontal stroke's end at (-1, 0) turns to (0, 1) or (0, -1) by a quarter turn; the
  // absolute value accepts either sense.
  EXPECT_NEAR(std::fabs(drawn[2].vertices[0].y), 1, 1e-9);
  EXPECT_NEAR(drawn[2].vertices[0].x, 0, 1e-9);
  EXPECT_EQ(dev->vds->originX, originX);

  // A symbol the file does not hold falls back to the plain cross.
  PartValues missing;
  missing.Symbol(8);
  Draw(1200, &point.shape, missing.Array());
  drawn = Only("Line");
  ASSERT_EQ(drawn.size(), 2u);
  // The fallback is drawn in map coordinates at scale 1, hence 5 - 0.5 = 4.5.
  ExpectNear(drawn[0].vertices[0], 4.5, 5);
  ctx.list = nullptr;
  ARTDestroyStyleList(list);
}

TEST_F(ARTPrimTest, FillsAndTransparency) {
  Shape square({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  PartValues solid;
  solid.Color(0, 0, 255).Real(ART_PARAM_OPACITY, 100);
  Draw(1100, &square.shape, solid.Array());
  EXPECT_EQ(Only("FilledPolygon").size(), 1u);
  EXPECT_EQ(dev->vds->fillKind, OMX_FILL_SOLID);
  EXPECT_EQ(dev->vds->color.c.byte[2], 255);

  PartValues quarter;
  quarter.Real(ART_PARAM_OPACITY, 25);
  Draw(1100, &square.shape, quarter.Array());
  EXPECT_EQ(dev->vds->fillKind, OMX_FILL_TRANSPARENT);
  // Opacity is a percentage and transparency a fraction of the opposite sense: 1 - 25 / 100 =
  // 0.75.
  EXPECT_DOUBLE_EQ(dev->vds->transparency, 0.75);

  // A pattern whose symbol has no shapes has no cell: the fill is solid.
  PartValues pattern;
  pattern.Symbol(42);
  Draw(110, &square.shape, pattern.Array());
  EXPECT_TRUE(Only("SetPattern").empty());
  EXPECT_EQ(Only("FilledPolygon").size(), 1u);
  // The fill kind was left transparent by the drawing before, so solid here shows that the pattern
  // primitive sets it itself.
  EXPECT_EQ(dev->vds->fillKind, OMX_FILL_SOLID);
}

TEST_F(ARTPrimTest, OverrideAndPackedColours) {
  Shape line({{0, 0, 0}, {1, 0, 0}});
  OMXColor2_t green{};
  green.space = OMX_RGB;
  green.c.byte[1] = 200;
  const uint32_t packed = 0x112233;
  // This colour entry is present but has no payload, unlike a missing one. It stands among null
  // entries, which the search by id has to step over.
  ARTParameter_t noColor{ART_PARAM_COLOR, 0, nullptr};
  ARTParameter_t* values[5] = {nullptr, nullptr, nullptr, &noColor, nullptr};
  // The packed colour steps in when the part's own colour is empty: 0x112233 gives red 0x11 and
  // blue 0x33.
  ctx.packedColor = &packed;
  Draw(1010, &line.shape, values);
  EXPECT_EQ(dev->vds->color.c.byte[0], 0x11);
  EXPECT_EQ(dev->vds->color.c.byte[2], 0x33);
  // The override wins over both other sources: the packed colour is still set and the part asks
  // for red, yet the device ends up with green 200.
  ctx.overrideColor = &green;
  PartValues red;
  red.Color(255, 0, 0);
  Draw(1010, &line.shape, red.Array());
  EXPECT_EQ(dev->vds->color.c.byte[0], 0);
  EXPECT_EQ(dev->vds->color.c.byte[1], 200);
}

TEST_F(ARTPrimTest, TextDirectionsAndLines) {
  TextLayer layer;
  PartValues size2;
  size2.Real(ART_PARAM_SIZE, 2);

  Shape one({{1, 2, 0}}, "Map");
  Draw(310, &one.shape, size2.Array(), &layer.layer);
  ASSERT_EQ(Only("DrawText").size(), 1u);
  EXPECT_EQ(dev->vds->angle, 0.0);
  EXPECT_EQ(dev->vds->fontSize, 2.0);

  Shape two({{0, 0, 0}, {0, 5, 0}}, "Map");
  Draw(310, &two.shape, size2.Array(), &layer.layer);
  // Two vertices give the text its direction: from (0, 0) to (0, 5) is straight up, a quarter
  // turn.
  EXPECT_NEAR(dev->vds->angle, M_PI / 2, 1e-12);

  Shape lines({{1, 2, 0}}, "first\nsecond");
  Draw(310, &lines.shape, size2.Array(), &layer.layer);
  std::vector<Call> texts = Only("DrawText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "second");
  ExpectNear(texts[0].vertices[0], 1, 2);
  // Each further line is placed one font size lower: 2 - 2 = 0.
  ExpectNear(texts[1].vertices[0], 1, 0);

  Shape blank({{1, 2, 0}}, "  \t ");
  // Text of nothing but blanks and tabs makes no device call at all, not even one to set the font.
  Draw(310, &blank.shape, size2.Array(), &layer.layer);
  EXPECT_TRUE(Calls().empty());

  // One character per pair of vertices, the rest at the last pair.
  Shape path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {4, 0, 0}, {5, 0, 0}}, "abcd");
  // Six vertices make three pairs for four characters. "a" and "b" take the first two pairs, and
  // the last pair, starting at (4, 0), takes the remaining "cd" in one call.
  Draw(310, &path.shape, size2.Array(), &layer.layer);
  texts = Only("DrawText");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "a");
  EXPECT_EQ(texts[1].text, "b");
  EXPECT_EQ(texts[2].text, "cd");
  ExpectNear(texts[2].vertices[0], 4, 0);

  // The rotation field turns one-vertex text.
  layer.layer.nAngleField = 1;
  Shape turned({{0, 0, 0}}, "x", 2 * M_PI + 0.5);
  Draw(310, &turned.shape, size2.Array(), &layer.layer);
  // Whole turns are taken off the field's angle: 2 pi + 0.5 becomes 0.5.
  EXPECT_NEAR(dev->vds->angle, 0.5, 1e-12);
}

TEST_F(ARTPrimTest, TextHeightOfDVDLayers) {
  TextLayer layer;
  // The format's short name selects this rule. The height comes from field 2 of the record, here
  // 10, so the font size is 1.4 * 10 * 0.254 = 3.556; the part gives no size of its own.
  std::strcpy(layer.info.ShortName, "DVD");
  layer.layer.psInfo = &layer.info;
  layer.layer.nHeightField = 2;
  Shape s({{0, 0, 0}}, "x", 0, 10);
  PartValues v;
  Draw(310, &s.shape, v.Array(), &layer.layer);
  EXPECT_NEAR(dev->vds->fontSize, 1.4 * 10 * 0.254, 1e-12);
}

TEST_F(ARTPrimTest, WithoutFontsTextDrawsAPointSymbol) {
  // Takes away the font that SetUp added. The text then becomes the two-stroke cross of a point
  // symbol, so its position still shows on the drawing.
  OMXReleaseFontList();
  TextLayer layer;
  Shape s({{3, 3, 0}}, "text");
  PartValues v;
  Draw(310, &s.shape, v.Array(), &layer.layer);
  EXPECT_TRUE(Only("DrawText").empty());
  EXPECT_EQ(Only("Line").size(), 2u);
}

TEST_F(ARTPrimTest, WrappedTextIsJustifiedAndBroken) {
  // Size 1: every byte is 0.6 wide; the box is 3.5 wide.
  TextLayer layer;
  PartValues v;
  v.Anchor(3, 3.5);
  // "aa bb" fits, but with " cc" it would be 4.8 wide, so it breaks there. "bb" then starts at 3 *
  // 0.6 + 0.5 = 2.3. The last line of a paragraph is not stretched and is drawn in one call, as
  // "cc dd" and the "aa" before a newline show. A word too long for the box is cut after 5 bytes,
  // 3.0 wide. Blanks at a break are dropped, so "bb" starts at 0.
  struct Case {
    const char* text;
    std::vector<std::string> drawn;
    std::vector<double> xs;
    std::vector<double> ys;
  } cases[] = {
      // "aa bb" is 3.0 wide; its one gap takes the leftover 0.5.
      {"aa bb cc dd", {"aa", "bb", "cc dd"}, {0, 2.3, 0}, {0, 0, -1}},
      {"abcdefgh", {"abcde", "fgh"}, {0, 0}, {0, -1}},
      {"aa\nbb cc", {"aa", "bb cc"}, {0, 0}, {0, -1}},
      {"aaaa    bb", {"aaaa", "bb"}, {0, 0}, {0, -1}},
  };
  for (const Case& c : cases) {
    Shape s({{0, 0, 0}}, c.text);
    Draw(310, &s.shape, v.Array(), &layer.layer);
    std::vector<std::string> drawn;
    std::vector<double> xs, ys;
    for (const Call& call : Only("DrawText")) {
      drawn.push_back(call.text);
      // Rounding to thousandths lets the positions be compared exactly with the literals in the
      // table.
      xs.push_back(std::round(call.vertices[0].x * 1000) / 1000);
      ys.push_back(std::round(call.vertices[0].y * 1000) / 1000);
    }
    EXPECT_EQ(drawn, c.drawn) << c.text;
    EXPECT_EQ(xs, c.xs) << c.text;
    EXPECT_EQ(ys, c.ys) << c.text;
    EXPECT_EQ(dev->vds->anchor->code, 3) << c.text;
  }
}

TEST_F(ARTPrimTest, WrappingNeverSplitsADoubleByteCharacter) {
  ScopedEnv codeset("LC_ALL", "ja_JP.Shift_JIS");
  // The codeset is taken from the environment when NLSInit runs, so the variable has to be set
  // first.
  NLSInit();
  TextLayer layer;
  PartValues v;
  // Three bytes (1.8) would fit in the box; a character and a half may
  // not be drawn.
  v.Anchor(3, 2.0);
  Shape s({{0, 0, 0}}, "\x82\xA0\x82\xA2");
  Draw(310, &s.shape, v.Array(), &layer.layer);
  std::vector<std::string> drawn;
  for (const Call& call : Only("DrawText")) drawn.push_back(call.text);
  // Both characters are two bytes long, 1.2 wide. The break has to go back from three bytes to
  // two, which leaves one whole character on each line.
  EXPECT_EQ(drawn, (std::vector<std::string>{"\x82\xA0", "\x82\xA2"}));
  ScopedEnv plain("LC_ALL", "C");
  // Initialises again while LC_ALL is "C", so that later tests do not go on treating text as
  // double-byte.
  NLSInit();
}

}  // namespace artprims_test
