/*
 * Checks three things: how a text file becomes a pool of colours, how indices step through the
 * shared pool, and how a default colour holds either a colour of its own or a pool index. The pool
 * cases turn each pool into plain Rgb values, so that gtest can compare and print them, and then
 * destroy it. Cases that replace the file search run in a fresh process, because the override and
 * the pool found through it would carry over into later cases. The last two cases work on default
 * colour objects directly, first through their setters and then through a tree and back.
 */
#include "cv/mapmodel/defaultcolour.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace defaultcolour_test {

namespace {

using Byte = unsigned char;

struct Rgb {
  std::string name;
  int red, green, blue;
  bool operator==(const Rgb& o) const { return name == o.name && red == o.red && green == o.green && blue == o.blue; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << c.name << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// A colour without a name is given an empty string, since a std::string cannot be built from a
// null pointer.
Rgb ValueOf(const TYRNColor* colour) {
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  return {colour->GetNameRef() ? colour->GetNameRef() : "", r, g, b};
}

std::vector<Rgb> Colours(XOMArray* pool) {
  std::vector<Rgb> seen;
  for (int i = 0; i < pool->GetCount(); ++i) seen.push_back(ValueOf(static_cast<TYRNColor*>((*pool)[i])));
  return seen;
}

// The colours are reached through the array, so they are destroyed first and the array last.
void DestroyPool(XOMArray* pool) {
  for (int i = 0; i < pool->GetCount(); ++i) static_cast<TYRNColor*>((*pool)[i])->DestroyNow();
  delete pool;
}

// Each row fixes one rule of the parser. 300 keeps only its low byte, 300 - 256 = 44, while the
// twenty-digit number ends as 255. A missing third number counts as 0, spaces inside a name
// survive, and a line without a name gets one built from the stored values, so 300 yields
// Colour_44_0_0.
TEST(ColourPool, FileLinesBecomeNamedColours) {
  struct Case {
    const char* text;
    std::vector<Rgb> colours;
  } cases[] = {
      {"# my colours\n\n255 0 0 Red\n0,0,255\n", {{"Red", 255, 0, 0}, {"Colour_0_0_255", 0, 0, 255}}},
      {"300 0 0\n", {{"Colour_44_0_0", 44, 0, 0}}},
      {"  12 34 56   Deep sea blue\n", {{"Deep sea blue", 12, 34, 56}}},
      {"7 8\n", {{"Colour_7_8_0", 7, 8, 0}}},
      {"99999999999999999999 1 2\n", {{"Colour_255_1_2", 255, 1, 2}}},
      {"   # only comments\n\t\n", {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("colours.cfg");
    WriteFile(path, c.text);
    XOMArray* pool = CreateColourPool(path.c_str());
    EXPECT_EQ(Colours(pool), c.colours) << c.text;
    DestroyPool(pool);
  }
}

TEST(ColourPool, UnreadableFileGivesTheBuiltInColours) {
  TempDir dir;
  // The cast gives both elements the type const char*; with a bare nullptr the list would have no
  // common type and the loop would not compile.
  for (const char* path : {static_cast<const char*>(nullptr), "/nonexistent/colours.cfg"}) {
    XOMArray* pool = CreateColourPool(path);
    const std::vector<Rgb> colours = Colours(pool);
    // This stops the case on a wrong size, because the lines below read elements 0 and 26
    // directly.
    ASSERT_EQ(colours.size(), 27u);
    EXPECT_EQ(std::vector<int>({colours[0].red, colours[0].green, colours[0].blue}), std::vector<int>({255, 0, 0}));
    EXPECT_EQ(std::vector<int>({colours[26].red, colours[26].green, colours[26].blue}), std::vector<int>({191, 63, 0}));
    DestroyPool(pool);
  }
}

TEST(ColourPool, WithoutAFileThereIsNoPoolAndIndicesStayZero) {
  IN_FRESH_PROCESS([] {
    IMPOverrideFindFileFunc([](const char*, const char*) -> char* { return nullptr; });
    EXPECT_EQ(GetColourPool(), nullptr);
    EXPECT_EQ(GetPoolSize(), 0);
    EXPECT_EQ(GetPoolColour(0), nullptr);
    TYRNIndex index;
    // With no pool to step through, the index stays at 0 instead of advancing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(index.NextPoolIndex(), 0);
    TYRNDefaultColour colour(2);
    EXPECT_EQ(colour.GetColour(), nullptr);
  });
}

TEST(ColourPool, IndicesCycleThroughTheFoundPool) {
  IN_FRESH_PROCESS([] {
    // The search finds a name whose file has gone: the built-in colours.
    IMPOverrideFindFileFunc([](const char* sub, const char* name) -> char* {
      return std::string(sub) == "etc" && std::string(name) == "colours.cfg" ? _HString("/nonexistent/colours.cfg")
                                                                             : nullptr;
    });
    ASSERT_NE(GetColourPool(), nullptr);
    EXPECT_EQ(GetColourPool(), GetColourPool());
    ASSERT_EQ(GetPoolSize(), 27);
    EXPECT_EQ(GetPoolColour(-1), nullptr);
    EXPECT_EQ(GetPoolColour(27), nullptr);
    TYRNIndex index;
    // The 27 colours give 0 to 26 and then 0 again. Reset does not bring back the state of a new
    // index: the next call answers -1, and only the one after it 0.
    for (int i = 0; i < 27; ++i) EXPECT_EQ(index.NextPoolIndex(), i);
    EXPECT_EQ(index.NextPoolIndex(), 0);
    index.Reset();
    EXPECT_EQ(index.NextPoolIndex(), -1);
    EXPECT_EQ(index.NextPoolIndex(), 0);

    TYRNDefaultColour byIndex(2);
    EXPECT_EQ(byIndex.GetColour(), GetPoolColour(2));
  });
}

TEST(DefaultColour, ColourAndIndexForms) {
  TYRNColor green(nullptr, "Leaf", Byte(0), Byte(200), Byte(0));
  TYRNDefaultColour both(-1);
  // When both are given the colour wins: the index 3 is ignored and stays at -1. The object keeps
  // a copy, so its pointer differs from that of green.
  both.SetColourOrIndex(&green, 3);
  ASSERT_NE(both.GetCustomColour(), nullptr);
  EXPECT_NE(both.GetCustomColour(), &green);
  EXPECT_EQ(ValueOf(both.GetColour()), (Rgb{"Leaf", 0, 200, 0}));
  EXPECT_EQ(both.GetPoolIndex(), -1);

  // Without a colour the index is taken and the custom colour dropped; a
  // negative index leaves the index alone.
  both.SetColourOrIndex(nullptr, 4);
  EXPECT_EQ(both.GetCustomColour(), nullptr);
  EXPECT_EQ(both.GetPoolIndex(), 4);
  // Setting and clearing a custom colour leaves the pool index untouched, so 4 is still there
  // afterwards.
  both.SetCustomColour(&green);
  both.ClearCustomColour();
  EXPECT_EQ(both.GetCustomColour(), nullptr);
  EXPECT_EQ(both.GetPoolIndex(), 4);
  both.SetCustomColour(nullptr);
  EXPECT_EQ(both.GetCustomColour(), nullptr);

  // The copy destroyed behind the owner's back is forgotten, not freed twice.
  both.SetCustomColour(&green);
  both.GetCustomColour()->DestroyNow();
  EXPECT_EQ(both.GetCustomColour(), nullptr);
}

TEST(DefaultColour, BothFormsRoundTripThroughATree) {
  TYRNColor blue(nullptr, "Sea", Byte(10), Byte(20), Byte(230));
  TYRNDefaultColour custom(&blue);
  TYRNDefaultColour pooled(5);
  PTNSubTree customTree("InstanceInfo");
  PTNSubTree pooledTree("InstanceInfo");
  ASSERT_EQ(custom.Serialize(&customTree), 1);
  ASSERT_EQ(pooled.Serialize(&pooledTree), 1);
  EXPECT_EQ(custom.Serialize(nullptr), 0);
  // Only one form is written: a custom colour leaves no index in the tree, which is why the object
  // read back from it has index -1.
  EXPECT_EQ(customTree.GetChild("ColorPoolIndex"), nullptr);
  EXPECT_EQ(pooledTree.GetChildAsInteger("ColorPoolIndex"), 5);

  TYRNDefaultColour customBack(&customTree);
  ASSERT_NE(customBack.GetCustomColour(), nullptr);
  const Rgb back = ValueOf(customBack.GetCustomColour());
  EXPECT_EQ(std::vector<int>({back.red, back.green, back.blue}), std::vector<int>({10, 20, 230}));
  EXPECT_EQ(customBack.GetPoolIndex(), -1);

  TYRNDefaultColour pooledBack(&pooledTree);
  EXPECT_EQ(pooledBack.GetCustomColour(), nullptr);
  EXPECT_EQ(pooledBack.GetPoolIndex(), 5);

  // Reading a pool index over a custom colour drops the colour.
  customBack.Deserialize(&pooledTree);
  EXPECT_EQ(customBack.GetCustomColour(), nullptr);
  EXPECT_EQ(customBack.GetPoolIndex(), 5);
}

}  // namespace

}  // namespace defaultcolour_test
