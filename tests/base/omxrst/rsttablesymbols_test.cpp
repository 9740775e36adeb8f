// Sizes of a table's parts, its symbol files, and copies of symbols and
// styles between tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rsttable.h"
#include "rsttablefixture.h"

namespace rsttablesymbols_test {

namespace {

using rsttest::Events;
using rsttest::Owned;
using rsttest::Red;
using rsttest::Table;

// Gives the table a new symbol data set in memory, as its first or next
// symbol file.
void NewSymbolFile(Table* t, const char* label) {
  // Creating a data set in the memory format needs that format registered, so this comes before
  // the call below.
  MRYRegister();
  // An ASSERT in a helper returns only from the helper. After a failure here the calling test
  // still goes on, with no symbol file at the index it expects.
  ASSERT_EQ(ARTCreateSymbolDataSet(t->GetREPStyleList(), label, GDB_FORMAT_MEMORY), 1);
}

// Records a symbol of one shape per vertex list in the table's symbol file.
void AddSymbol(Table* t, int index, int id, const std::vector<std::vector<GDBVertex>>& shapes) {
  // The index picks one of the table's symbol files, and the id is the symbol's number inside that
  // file. The shapes go straight into the file's layer before any symbol refers to them.
  ARTStyleList_t* list = t->GetREPStyleList();
  GDBLayer_t* layer = list->symbols[index].layer;
  std::vector<int32_t> ids;
  for (const auto& vertices : shapes) {
    // The id to use is the one the call returns, so it is collected here. The symbol is later
    // recorded from this list of ids and not from the vertices.
    ids.push_back(GDBCreateShape(layer, -1));
    GDBSetVertices(layer, ids.back(), static_cast<int>(vertices.size()), vertices.data());
  }
  ASSERT_NE(ARTSetSymbolUsingIndex(list, id, "sym", ids.data(), static_cast<int>(ids.size()), index), 0);
}

// Builds a part that has a scale but no symbol, the counterpart of the point symbol part in the
// box test. The caller owns the part and must destroy it.
ARTPart_t* SimplePoint(double scale) {
  ARTInitSystem();
  // The entry with a null name ends the argument list, as no count is passed to the builder.
  const ARTParamArg_t args[] = {{"Scale", ART_TYPE_DOUBLE, ARTValue_t::Double(scale)}, {nullptr, 0, ARTValue_t{}}};
  return ARTBuildPart(1, 2000, 1, args);
}

TEST(RSTTableSizes, SymbolBoxes) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Points", 0));
  ARTPart_t* plain = SimplePoint(4);
  // Both corners start at 9, a value that none of the boxes below has, so a corner that was not
  // written shows up.
  GDBVertex low{9, 9, 0}, high{9, 9, 0};
  t->GetSymbolPartBBox(plain, low, high);
  EXPECT_EQ(low.x, 9) << "without symbol files the box is left as it was";

  EXPECT_EQ(t->LinkSymbolDataSet("/nonexistent/symbols.pix"), 0) << "a missing file only answers 0";
  NewSymbolFile(t.get(), "symbox");
  // The symbol's box runs from (-1, -1) to (1, 2). It is taller above the origin than below, so
  // that the scaled box further down cannot be mistaken for a plain square.
  AddSymbol(t.get(), 0, 1, {{{-1, -1, 0}, {1, 2, 0}}});
  EXPECT_EQ(t->IsNewSymbols(0), 1);
  // The table has only the file at index 0, so an index past the end answers 0.
  EXPECT_EQ(t->IsNewSymbols(1), 0);
  t->GetSymbolPartBBox(plain, low, high);
  // The part names no symbol, so its box is a square around the origin with the scale 4 as its
  // side: 4 / 2 = 2 each way. The symbol now in the file plays no role.
  EXPECT_EQ(low.x, -2);
  EXPECT_EQ(low.y, -2);
  EXPECT_EQ(high.x, 2);
  EXPECT_EQ(high.y, 2);

  // Symbol 1 at scale 2 multiplies the symbol's own box: x from -1 * 2 to 1 * 2, and y from -1 * 2
  // to 2 * 2, which gives the high y of 4.
  ARTSymbolStruct_t symbol{1, nullptr};
  ARTPart_t* point = REPCreatePointSymbolPart(1, Red(), 2, &symbol, 0);
  t->GetSymbolPartBBox(point, low, high);
  EXPECT_EQ(low.x, -2);
  EXPECT_EQ(low.y, -2);
  EXPECT_EQ(high.x, 2);
  EXPECT_EQ(high.y, 4);
  ARTDestroyPart(point);
  ARTDestroyPart(plain);
}

TEST(RSTTableSizes, LineExtentsAndWidths) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Lines", 0));
  t->CreateGroup("g", 0, 0);
  // The part is not added to a style, so it stays the test's own and is destroyed below. The
  // extent expected is half the width and the offset together: 3 / 2 + 0.5 = 2.
  ARTPart_t* dotted = REPCreateDottedLinePart(1, Red(), 3, 5, 0, 0.5);
  double x = 0, y = 0;
  t->GetLinePartBBox(dotted, &x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  ARTDestroyPart(dotted);

  ARTStyle_t* solid = ARTBuildStyle("s", 1, 0, 0, nullptr);
  // A width of 2 moved by an offset of 3 covers 2 to 4 on the left of the centre. The left width
  // is 3 + 1 = 4, while the right one would be 1 - 3 = -2 and is answered as 0.
  ARTAddPart(solid, REPCreateLineSolidPart(1, Red(), 2, 0, 0, 3));
  t->AddStyle(solid, "solid", 0);
  // Starting from -1 tells an answer of 0 for the right side from a value that was not written.
  double left = -1, right = -1;
  EXPECT_EQ(t->GetLeftRightLineWidth("solid", &left, &right), 1);
  EXPECT_EQ(left, 4);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(t->GetLeftRightLineWidth("", &left, &right), 0);

  ARTStyle_t* two = ARTBuildStyle("t", 2, 0, 0, nullptr);
  ARTAddPart(two, REPCreateLineSolidPart(1, Red(), 4, 0, 0, 0));
  ARTAddPart(two, REPCreateLineSolidPart(2, Red(), 1, 0, 0, -3));
  t->AddStyle(two, "two", 0);
  // No part reaches 5 by itself: the first ends at 4 / 2 = 2 and the second at 3 + 1 / 2 = 3.5.
  // The 5 equals the largest half width, 2, plus the largest offset, 3, though they come from
  // different parts.
  EXPECT_EQ(t->GetStylesMaxDistanceFromCentre("two"), 5);
  // This looks at the styles of the whole table, whose parts have the widths 2, 4 and 1.
  EXPECT_EQ(t->GetStylesMaxSize(), 4);
}

TEST(RSTTableCopies, SymbolCopyTakesAFreeId) {
  ARTInitSystem();
  Owned<Table> from(new Table(1, "From", 0));
  Owned<Table> to(new Table(1, "To", 0));
  NewSymbolFile(from.get(), "symsource");
  // Symbol 1 has two shapes here and one in the target table. The shape count read back later
  // therefore tells which of the two was copied.
  AddSymbol(from.get(), 0, 1, {{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 0}}});
  AddSymbol(from.get(), 0, 2, {{{3, 3, 0}}});
  NewSymbolFile(to.get(), "symtarget");
  AddSymbol(to.get(), 0, 1, {{{0, 0, 0}}});
  AddSymbol(to.get(), 0, 5, {{{1, 1, 0}}});
  const std::string source = from->GetSymbolFileName(0), target = to->GetSymbolFileName(0);
  // The new id is one more than the largest in the file, 5 + 1 = 6. The gap from 2 to 4 is not
  // filled.
  EXPECT_EQ(to->GetNewSymbolId(target.c_str()), 6);
  // Id 1 is taken in the target, so the copy gets the new id 6 and the target's own symbol 1 is
  // not replaced. The caller has to use the returned id from then on.
  EXPECT_EQ(to->CopySymbol(1, source.c_str(), target.c_str(), from.get()), 6);
  int count = 0;
  ARTGetSymbolUsingIndex(to->GetREPStyleList(), 6, &count, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(to->CopySymbol(2, source.c_str(), target.c_str(), from.get()), 2) << "a free id is kept";
  // The source file has no symbol 9, and the failure is told by -1, not by 0.
  EXPECT_EQ(to->CopySymbol(9, source.c_str(), target.c_str(), from.get()), -1);
}

TEST(RSTTableCopies, RasterFillsBecomeVectorFills) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Vector", 0));
  // The numbers 4 and 2 are the style's id and group. Both must come over to the vector copy, as
  // must the order and the priorities of the parts.
  ARTStyle_t* raster = ARTBuildStyle("r", 4, 2, 0, nullptr);
  ARTSymbolStruct_t symbol{3, nullptr};
  ARTAddPart(raster, REPCreateRasterPatternPart(7, Red(), &symbol, 3, 2, 2, 0, 0));
  ARTAddPart(raster, REPCreateRasterFillPart(8, Red(), 40));
  // The answer is an array of styles ended by a null pointer. The array is released with free and
  // the style in it with ARTDestroyStyle, and the raster style stays the caller's to destroy.
  ARTStyle_t** made = t->CreateVectorStyleCopyFromRaster(raster);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made[0], nullptr);
  EXPECT_EQ(made[1], nullptr);
  ARTStyle_t* vector = made[0];
  EXPECT_EQ(vector->id, 4);
  EXPECT_EQ(vector->group, 2);
  ASSERT_EQ(vector->partCount, 2);
  EXPECT_EQ(vector->parts[0]->primitive, 110);
  EXPECT_EQ(vector->parts[0]->priority, 7);
  double scale = 0;
  ARTGetPartParam(vector->parts[0], ART_PARAM_SCALE, &scale);
  // The raster pattern was built with 3 after its symbol, yet the vector part has scale 1, so that
  // value does not come over unchanged.
  EXPECT_EQ(scale, 1);
  const ARTSymbolStruct_t* copied = nullptr;
  ARTGetPartParam(vector->parts[0], ART_PARAM_SYMBOLID, &copied);
  EXPECT_EQ(copied->id, 3);
  EXPECT_EQ(vector->parts[1]->primitive, 1100);
  double opacity = 0;
  ARTGetPartParam(vector->parts[1], ART_PARAM_OPACITY, &opacity);
  EXPECT_EQ(opacity, 40);
  ARTDestroyStyle(vector);
  std::free(made);
  ARTDestroyStyle(raster);
}

TEST(RSTTableCopies, DuplicateAndClone) {
  ARTInitSystem();
  // The first constructor argument sets the two tables apart: 1 for the vector table and 0 for the
  // raster one. The refused copy below depends on this difference.
  Owned<Table> vector(new Table(1, "Vector", 0));
  Owned<Table> raster(new Table(0, "Raster", 0));
  for (Table* t : {vector.get(), raster.get()}) t->CreateGroup("g", 0, 0);
  vector->AddStyle(rsttest::Line(1, 3, 1), "src", 0);
  vector->ChangeREPCodeDesc(1, "Source");
  ARTStyle_t* fill = ARTBuildStyle("f", 1, 0, 0, nullptr);
  // Two parts in the target, against one in the source, show whether the refused copy removed or
  // replaced anything.
  ARTAddPart(fill, REPCreateRasterFillPart(1, Red(), 50));
  ARTAddPart(fill, REPCreateRasterFillPart(2, Red(), 60));
  raster->AddStyle(fill, "dst", 0);

  EXPECT_EQ(raster->DuplicateStyle(vector.get(), "src", "dst", nullptr, 1), 0);
  EXPECT_EQ(raster->GetNumOfParts(raster->GetStyleByKey("dst")), 2) << "a refused copy leaves the target whole";

  vector->AddStyle(rsttest::Line(2, 1, 2), "dst", 0);
  // With no source table given, the style is looked up in the table itself. The copy replaces the
  // two parts of "dst" with the single part of "src" and takes its description, but "dst" keeps
  // its own id 2.
  EXPECT_EQ(vector->DuplicateStyle(nullptr, "src", "dst", nullptr, 0), 1);
  ARTStyle_t* copied = vector->GetStyleByKey("dst");
  ASSERT_EQ(copied->partCount, 1);
  EXPECT_EQ(copied->id, 2);
  EXPECT_STREQ(vector->GetDescriptionByKey("dst"), "Source");

  // The log starts only now, so it holds the events of the clone alone. Being declared after the
  // tables, it is destroyed before them and can still remove its callback.
  Events events(vector.get());
  EXPECT_STREQ(vector->CloneStyleOrCopyOverExisting(nullptr, "src", 0, "new", nullptr, -1, 0), "new");
  const std::vector<int> codes = events.Codes();
  // The size is checked first because the lines below index from the end, and size() - 2 would
  // wrap around on a shorter log.
  ASSERT_GE(codes.size(), 3u);
  // The clone's events are framed: 3025 comes first and 3026 last, with 3024 just before the end.
  // What lies between is left open.
  EXPECT_EQ(codes.front(), 3025);
  EXPECT_EQ(codes[codes.size() - 2], 3024);
  EXPECT_EQ(codes.back(), 3026);
  EXPECT_EQ(vector->GetNumOfParts(vector->GetStyleByKey("new")), 1);
}

// ---- builders ----

TEST(REPBuilders, OffsetsOfPatternsAreNotRead) {
  ARTInitSystem();
  ARTSymbolStruct_t symbol{2, nullptr};
  // The two parts differ only in the last two arguments, 2 and 3 against 0 and 0. Equal values in
  // all parameters show that these arguments leave no trace in the part.
  ARTPart_t* a = REPCreatePatternedFillPart(1, Red(), &symbol, 2, 3, 3, 2, 3);
  ARTPart_t* b = REPCreatePatternedFillPart(1, Red(), &symbol, 2, 3, 3, 0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->primitive, b->primitive);
  for (int i = 0; i < ARTGetPrimParamCount(a->primitive); ++i) EXPECT_EQ(a->values[i], b->values[i]) << i;
  ARTDestroyPart(a);
  ARTDestroyPart(b);
}

// The builders take the id 11, the priority 5 and the group 3 at the same places of their argument
// lists. Three different numbers are used so that a swap of two arguments fails the test.
TEST(REPBuilders, EachStyleHasOnePartWithThePriorityCodeAndGroup) {
  ARTInitSystem();
  ARTSymbolStruct_t symbol{2, nullptr};
  const OMXColor2_t* c = Red();
  struct Case {
    const char* name;
    ARTStyle_t* style;
    int primitive;
  } cases[] = {
      {"solid", REPCreateLineSolid("s", 11, 0, 5, 3, nullptr, c, 1, 0, 0, 0), 1010},
      {"dash", REPCreateDashedLine("s", 11, 0, 5, 3, nullptr, c, 1, 2, 2, 0, 0), 25},
      {"spaced", REPCreateLineSpacedSymbols("s", 11, 0, 5, 3, nullptr, c, &symbol, 1, 4, ARTOrientation{}, 0, 0, 0),
       30},
      {"dotted", REPCreateDottedLine("s", 11, 0, 5, 3, nullptr, c, 1, 2, 0, 0), 40},
      {"fill", REPCreatePolygonFill("s", 11, 0, 5, 3, nullptr, c, 100), 1100},
      {"point", REPCreatePointSymbol("s", 11, 0, 5, 3, nullptr, c, 2, &symbol, 0), 1200},
      {"text", REPCreateVectorText("s", 11, 0, 5, 3, nullptr, c, "Arial", 3, nullptr), 310},
      {"pattern", REPCreatePatternedFill("s", 11, 0, 5, 3, nullptr, c, &symbol, 1, 2, 2, 0, 0), 110},
      {"arrow",
       REPCreateLineArrowhead("s", 11, 0, 5, 3, nullptr, c, &symbol, 1, ARTOrientation{}, ARTArrowEndStyle{}, 0, 0),
       50},
      {"raster fill", REPCreateRasterFill("s", 11, 0, 5, 3, nullptr, c, 100), 1600},
      {"raster pattern", REPCreateRasterPattern("s", 11, 0, 5, 3, nullptr, c, &symbol, 1, 2, 2, 0, 0), 1630},
  };
  // The styles were all built when the array was initialised, and each is destroyed at the end of
  // its own turn. They are not added to a table, so nothing else would release them.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(k.style, nullptr);
    EXPECT_EQ(k.style->id, 11);
    EXPECT_EQ(k.style->group, 3);
    ASSERT_EQ(k.style->partCount, 1);
    EXPECT_EQ(k.style->parts[0]->priority, 5);
    EXPECT_EQ(k.style->parts[0]->primitive, k.primitive);
    ARTDestroyStyle(k.style);
  }
  ARTPart_t* point = REPCreatePointSymbolPart(1, c, 6, &symbol, 0);
  double scale = 0;
  ARTGetPartParam(point, ART_PARAM_SCALE, &scale);
  EXPECT_EQ(scale, 6) << "the scale comes before the symbol, and is stored as the scale";
  ARTDestroyPart(point);
}

}  // namespace

}  // namespace rsttablesymbols_test
