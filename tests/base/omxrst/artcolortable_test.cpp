// Style colour tables and the pseudo-colour table conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace artcolortable_test {

namespace {

OMXColor2_t Rgb(int r, int g, int b) { return ARTRgbColor(r, g, b); }

// Turns a colour into text so that one comparison covers three components, and a missing colour
// reads "none" instead of being dereferenced.
std::string RgbOf(const OMXColor2_t* c) {
  return c ? std::to_string(c->c.byte[0]) + "," + std::to_string(c->c.byte[1]) + "," + std::to_string(c->c.byte[2])
           : "none";
}

struct ListOwner {
  ARTStyleList_t* list;
  // The comma expression makes ARTInitSystem run before the list is allocated, inside the
  // initializer itself.
  ListOwner() : list((ARTInitSystem(), ARTAllocStyleList())) {}
  ~ListOwner() { ARTDestroyStyleList(list); }
};

TEST(ArtColorTable, DefaultTableOnce) {
  ListOwner o;
  EXPECT_EQ(ARTCountColor(o.list), 0);
  EXPECT_EQ(ARTUseDefaultColorTable(o.list), 1);
  ASSERT_EQ(ARTCountColor(o.list), 601);
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 0)), "0,0,0");
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 17)), "255,255,255");
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 600)), "0,0,255");
  EXPECT_EQ(ARTGetColor(o.list, 601), nullptr);
  // A second request on a filled list succeeds without appending anything; otherwise the count
  // would become 1202.
  EXPECT_EQ(ARTUseDefaultColorTable(o.list), 1);
  EXPECT_EQ(ARTCountColor(o.list), 601);
  // The array stays closed by an empty entry.
  EXPECT_EQ((*ARTGetColorTable(o.list))[601], nullptr);
}

TEST(ArtColorTable, GrowsBeforeTheLastFreePlaceIsTaken) {
  ListOwner o;
  const OMXColor2_t c = Rgb(1, 2, 3);
  // 63 colours and the closing empty entry fill the 64 places exactly. The next colour gets index
  // 63, which was the closing entry's place, so the array has to double to 128 first to keep room
  // for a new one.
  for (int i = 0; i < 63; ++i) ARTAddColor(o.list, &c);
  EXPECT_EQ(o.list->colorCapacity, 64);
  EXPECT_EQ(ARTAddColor(o.list, &c), 63);
  EXPECT_EQ(o.list->colorCapacity, 128);
}

TEST(ArtColorTable, RemoveModifyAndPut) {
  ListOwner o;
  for (int i = 0; i < 3; ++i) {
    const OMXColor2_t c = Rgb(i, 0, 0);
    ARTAddColor(o.list, &c);
  }
  EXPECT_EQ(ARTRemoveColor(o.list, 3), 0);
  EXPECT_EQ(ARTRemoveColor(o.list, -1), 0);
  // Removal closes the gap: the colours with red 1 and 2 move down to indices 0 and 1, and index 2
  // becomes empty. Any index kept from before a removal may then name another colour.
  EXPECT_EQ(ARTRemoveColor(o.list, 0), 1);
  EXPECT_EQ(ARTCountColor(o.list), 2);
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 0)), "1,0,0");
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 1)), "2,0,0");
  EXPECT_EQ(ARTGetColor(o.list, 2), nullptr);

  const OMXColor2_t blue = Rgb(0, 0, 255);
  EXPECT_EQ(ARTModifyColor(o.list, 1, &blue), 1);
  EXPECT_EQ(RgbOf(ARTGetColor(o.list, 1)), "0,0,255");
  EXPECT_EQ(ARTModifyColor(o.list, 2, &blue), 0);

  ListOwner other;
  // The table is copied colour by colour, so the two lists hold equal values at different
  // addresses and can be destroyed independently.
  EXPECT_EQ(ARTPutColorTable(other.list, ARTGetColorTable(o.list)), 1);
  EXPECT_EQ(ARTCountColor(other.list), 2);
  EXPECT_NE(ARTGetColor(other.list, 1), ARTGetColor(o.list, 1));
  EXPECT_EQ(RgbOf(ARTGetColor(other.list, 1)), "0,0,255");
  EXPECT_EQ(ARTStyleListGetModifiedFlag(other.list), 1);
  // A null table does not empty the list; it installs the 601 default colours.
  EXPECT_EQ(ARTPutColorTable(other.list, nullptr), 1);
  EXPECT_EQ(ARTCountColor(other.list), 601);
}

// Builds a one-part style whose colour is packed as 0xRRGGBB. The address of the local parameter
// may be passed on because the colour is taken over while the part is built; the tests read it
// after this function has returned.
ARTStyle_t* FillStyle(int id, int32_t color) {
  ARTInitSystem();
  const ARTParamArg_t args[] = {{"RGBColor", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&color)}};
  ARTPart_t* part = ARTBuildPart(1, 1100, 1, args);
  return ARTBuildStyle("fill", id, 0, 1, &part);
}

TEST(ArtColorTable, PseudoColourFromAList) {
  ListOwner o;
  ARTAddStyle(o.list, FillStyle(7, 0xFF0000));
  ARTAddStyle(o.list, FillStyle(9, 0x102030));
  // The table is three planes of 256 bytes, red, green and blue, indexed by style id. Style 7
  // therefore lands at 7, 256 + 7 = 263 and 512 + 7 = 519. An id with no style, such as 8, stays
  // 0. The caller frees the table with free.
  uint8_t* pct = ARTBuildPCTFromART(o.list);
  EXPECT_EQ(pct[7], 255);
  EXPECT_EQ(pct[263], 0);
  EXPECT_EQ(pct[519], 0);
  EXPECT_EQ(pct[9], 0x10);
  EXPECT_EQ(pct[265], 0x20);
  EXPECT_EQ(pct[521], 0x30);
  EXPECT_EQ(pct[8], 0);
  std::free(pct);
}

TEST(ArtColorTable, ListFromAPseudoColourTable) {
  ARTInitSystem();
  uint8_t pct[768] = {};
  pct[5] = 200;
  pct[256 + 5] = 100;
  pct[512 + 5] = 50;
  // Primitive 1100 is refused for a raster table, as is a null table. A null primitive is accepted
  // below and selects "Raster - Fill".
  EXPECT_EQ(ARTBuildARTFromPCT(pct, ARTGetPrimitiveById(1100)), nullptr);
  EXPECT_EQ(ARTBuildARTFromPCT(nullptr, nullptr), nullptr);
  ARTStyleList_t* list = ARTBuildARTFromPCT(pct, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ARTIsRasterART(list), 1);
  // Black entries get a style too, so a list built from a table has 256 styles whatever its
  // contents.
  EXPECT_EQ(list->styleCount, 256);
  const ARTStyle_t* s = ARTGetStyleById(list, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "PCT 5");
  EXPECT_STREQ(ARTGetPrimNameById(s->parts[0]->primitive), "Raster - Fill");
  const OMXColor2_t* color = nullptr;
  ARTGetStyleParam(s, 0, ART_PARAM_COLOR, &color);
  EXPECT_EQ(RgbOf(color), "200,100,50");
  // And back again.
  uint8_t* back = ARTBuildPCTFromART(list);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 768), std::string(reinterpret_cast<char*>(pct), 768));
  std::free(back);
  ARTDestroyStyleList(list);
}

TEST(ArtColorTable, TiesColoursToTheTableWithoutTouchingSharedValues) {
  ListOwner a, b;
  ARTAddStyle(a.list, FillStyle(1, 0x00FF00));
  ARTAddStyle(b.list, FillStyle(1, 0x00FF00));
  ARTStyle_t* sa = ARTGetStyleById(a.list, 1);
  ARTStyle_t* sb = ARTGetStyleById(b.list, 1);
  // The test depends on this: both lists start with the same pooled part, so writing the palette
  // into the existing colour would also change list b.
  ASSERT_EQ(sa->parts[0], sb->parts[0]);
  ARTSetColorTable(a.list, sa);
  const OMXColor2_t *ca = nullptr, *cb = nullptr;
  ARTGetStyleParam(sa, 0, ART_PARAM_COLOR, &ca);
  ARTGetStyleParam(sb, 0, ART_PARAM_COLOR, &cb);
  // The palette member holds the address of the list's table pointer, not the table.
  // ARTColorTableFromOMXColor2 follows it once, which is why the comparison below dereferences
  // ARTGetColorTable.
  EXPECT_EQ(ca->palette, ARTGetColorTable(a.list));
  EXPECT_EQ(cb->palette, nullptr);
  EXPECT_EQ(RgbOf(ca), "0,255,0");
  EXPECT_EQ(ARTColorTableFromOMXColor2(ca), *ARTGetColorTable(a.list));
  EXPECT_EQ(ARTColorTableFromOMXColor2(cb), nullptr);

  int count = -1;
  // The array is closed by a null entry and is the caller's to free, but its entries point at the
  // styles' own colours and must not be freed. A colour space with no match still gives an array,
  // with count 0.
  OMXColor2_t** rgb = GetListOfColorbyRST(a.list, OMX_RGB, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rgb[0], ca);
  EXPECT_EQ(rgb[1], nullptr);
  std::free(rgb);
  OMXColor2_t** grey = GetListOfColorbyRST(a.list, OMX_GREY, &count);
  EXPECT_EQ(count, 0);
  std::free(grey);
}

}  // namespace

}  // namespace artcolortable_test
