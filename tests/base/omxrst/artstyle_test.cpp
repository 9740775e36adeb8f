// Style lists, styles, groups and the style walks.
#include <gtest/gtest.h>

#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace artstyle_test {

namespace {

// Exercises style lists with their styles, parts, groups and colour tables. Solid builds a line
// part, Style wraps one such part into a style, and ListOwner holds the list that the tests add
// those styles to. A style the list has accepted is left to the list, while one that stays outside
// is destroyed by the test. The walks over styles keep their position outside the caller's hands,
// so the order of first and next calls matters, also between different lists.
ARTPart_t* Solid(double width, int32_t color = 0, int priority = 1) {
  ARTInitSystem();
  // The colour entry points at the by-value parameter, which ends when this function returns, so a
  // part must not keep that address.
  const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(width)},
                                {"RGBColor", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&color)}};
  return ARTBuildPart(priority, 1010, 2, args);
}

// Width and colour go into the single part; id, group and name belong to the style. Two calls with
// the same arguments therefore give styles that compare as equal.
ARTStyle_t* Style(int id, double width = 1, int group = 0, const char* name = "s", int32_t color = 0) {
  ARTPart_t* part = Solid(width, color);
  return ARTBuildStyle(name, id, group, 1, &part);
}

struct ListOwner {
  ARTStyleList_t* list;
  // The comma expression makes sure the primitives are registered before the list is allocated,
  // since the member is set before any constructor body could run.
  ListOwner() : list((ARTInitSystem(), ARTAllocStyleList())) {}
  ~ListOwner() { ARTDestroyStyleList(list); }
};

// ARTGetNextStyle takes only the list, not the style last returned, so no other style walk may
// start while this one runs.
std::vector<int> Ids(const ARTStyleList_t* list) {
  std::vector<int> ids;
  for (ARTStyle_t* s = ARTGetFirstStyle(list); s; s = ARTGetNextStyle(list)) ids.push_back(s->id);
  return ids;
}

TEST(ArtStyle, NewListState) {
  ListOwner o;
  ARTStyleList_t* list = o.list;
  // Compared with the looked-up text rather than a literal, so the test holds whatever language
  // the lookup answers in.
  EXPECT_STREQ(ARTGetStyleListName(list), NLSLookup("@DftlARTName:Default Name"));
  EXPECT_EQ(ARTIsVectorART(list), 1);
  EXPECT_EQ(ARTIsRasterART(list), 0);
  EXPECT_EQ(ARTIsCLSART(list), 0);
  EXPECT_EQ(list->units.type, 1);
  EXPECT_EQ(list->units.value, 1);
  EXPECT_EQ(ARTStyleListGetModifiedFlag(list), 0);
  // With -1 as the highest id of an empty list, the first style inserted without an id of its own
  // gets 0.
  EXPECT_EQ(list->highestId, -1);
  EXPECT_EQ(ARTGetStyleById(list, 0), nullptr);
  EXPECT_EQ(ARTGetFirstStyle(list), nullptr);
  EXPECT_EQ(list->colorCapacity, 64);
  // The modified flag answers whether it changed.
  EXPECT_EQ(ARTStyleListSetModifiedFlag(list, 0), 0);
  // Any non-zero value is stored as 1, so 5 changes the flag from 0 and reads back as 1.
  EXPECT_EQ(ARTStyleListSetModifiedFlag(list, 5), 1);
  EXPECT_EQ(ARTStyleListGetModifiedFlag(list), 1);
  EXPECT_EQ(ARTStyleListSetModifiedFlag(nullptr, 1), 0);
}

TEST(ArtStyle, FindOrInsertInsertsOnceThenFinds) {
  ListOwner o;
  const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(0.25)}};
  ARTStyle_t* first = ARTFindOrInsertStyle(o.list, "Line - Solid", 1, args);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 0);
  EXPECT_STREQ(first->name, "ARTFind-Style");
  EXPECT_EQ(first->group, 0);
  // The same pointer and an unchanged count show that the second call found the style by primitive
  // and parameter values instead of inserting another.
  EXPECT_EQ(ARTFindOrInsertStyle(o.list, "Line - Solid", 1, args), first);
  EXPECT_EQ(o.list->styleCount, 1);
  EXPECT_EQ(ARTFind(o.list, "Line - Solid", 1, args), first);
  const ARTParamArg_t other[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(0.5)}};
  EXPECT_EQ(ARTFind(o.list, "Line - Solid", 1, other), nullptr);
  EXPECT_EQ(ARTFindOrInsertStyle(o.list, "No Such Primitive", 1, args), nullptr);
  // Width 0.5 was not there, so it is inserted under the next id. That this is 1 also shows that
  // the failed call above used up no id.
  EXPECT_EQ(ARTFindOrInsertStyle(o.list, "Line - Solid", 1, other)->id, 1);
}

TEST(ArtStyle, WalkGoesBucketByBucket) {
  ListOwner o;
  for (int id : {5, 3, 1014}) ASSERT_EQ(ARTAddStyle(o.list, Style(id)), 0);
  // 1014 falls in the bucket of 5 (1009 buckets) and, added last, comes
  // first there.
  EXPECT_EQ(Ids(o.list), (std::vector<int>{3, 1014, 5}));
  EXPECT_EQ(o.list->highestId, 1014);
  EXPECT_EQ(o.list->styleCount, 3);
  EXPECT_EQ(ARTGetStyleById(o.list, 1014)->id, 1014);
}

TEST(ArtStyle, InterleavedWalksContinueInTheLastList) {
  ListOwner a, b;
  for (int id : {1, 2}) ARTAddStyle(a.list, Style(id));
  for (int id : {7, 8}) ARTAddStyle(b.list, Style(id));
  // One walk position serves both lists. The last first-call was for b and returned 7, so the next
  // call continues there and gives 8, although it names a, whose next style would be 2.
  EXPECT_EQ(ARTGetFirstStyle(a.list)->id, 1);
  EXPECT_EQ(ARTGetFirstStyle(b.list)->id, 7);
  EXPECT_EQ(ARTGetNextStyle(a.list)->id, 8);
}

TEST(ArtStyle, WalksSurviveDeletionAndEndWithTheirList) {
  ListOwner o;
  for (int id : {1, 2, 3}) ARTAddStyle(o.list, Style(id));
  // Deleting the style just returned, or the one the walk waits at.
  std::vector<int> seen;
  // After 1 is returned the walk already waits at 2. Deleting 2 has to move it on to 3, and
  // deleting 1 must not disturb it, so the loop sees 1 and 3 and leaves the list empty.
  for (ARTStyle_t* s = ARTGetFirstStyle(o.list); s; s = ARTGetNextStyle(o.list)) {
    seen.push_back(s->id);
    if (s->id == 1) ARTDeleteStyleById(o.list, 2);
    ARTDeleteStyle(o.list, s);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(o.list->styleCount, 0);

  // With two styles in group 4, both the plain walk and the group walk still wait at a style when
  // the list goes. Destroying the list has to end both, and the next calls must answer null
  // without reading through the stale list pointer.
  ARTStyleList_t* doomed = ARTAllocStyleList();
  for (int id : {1, 2}) ARTAddStyle(doomed, Style(id, 1, 4));
  ASSERT_NE(ARTGetFirstStyle(doomed), nullptr);
  ASSERT_NE(ARTGetFirstStyleByGroup(doomed, 4), nullptr);
  ARTDestroyStyleList(doomed);
  EXPECT_EQ(ARTGetNextStyle(doomed), nullptr);
  EXPECT_EQ(ARTGetNextStyleByGroup(doomed, 4), nullptr);
}

TEST(ArtStyle, GroupWalkKeepsToItsGroup) {
  ListOwner o;
  ARTAddStyle(o.list, Style(1, 1, 2));
  ARTAddStyle(o.list, Style(2, 1, 3));
  ARTAddStyle(o.list, Style(3, 1, 2));
  std::vector<int> ids;
  // The group is passed to the next call as well, and style 2 of group 3 is passed over.
  for (ARTStyle_t* s = ARTGetFirstStyleByGroup(o.list, 2); s; s = ARTGetNextStyleByGroup(o.list, 2))
    ids.push_back(s->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  // Naming another group restarts the walk at the first bucket.
  ARTGetFirstStyleByGroup(o.list, 2);
  EXPECT_EQ(ARTGetNextStyleByGroup(o.list, 3)->id, 2);
}

TEST(ArtStyle, GroupsStayInIdOrder) {
  ListOwner o;
  // Insertion finds the place by id: 7, 2, 5 are added and the walk gives 2, 5, 7. Unlike the
  // style walk, this one takes the current group as its argument.
  for (int id : {7, 2, 5}) ASSERT_NE(ARTAddNewGroup(o.list, id, "g"), nullptr);
  std::vector<int> ids;
  for (ARTGroupStyle_t* g = ARTGetFirstGroup(o.list); g; g = ARTGetNextGroup(g)) ids.push_back(g->id);
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 7}));
  // A negative id and an id already in use are both refused with null.
  EXPECT_EQ(ARTAddNewGroup(o.list, -1, "neg"), nullptr);
  EXPECT_EQ(ARTAddNewGroup(o.list, 5, "again"), nullptr);
  EXPECT_EQ(ARTStyleListGetModifiedFlag(o.list), 1);
  ARTAddNewGroup(o.list, 9, "Roads");
  EXPECT_EQ(ARTGetGroupByName(o.list, "Roads")->id, 9);
  // Group names are matched with case, whereas ARTGetStyleByName ignores it.
  EXPECT_EQ(ARTGetGroupByName(o.list, "roads"), nullptr);

  ARTAddStyle(o.list, Style(1, 1, 5));
  // A group that still has a style cannot be deleted and stays in the list. Group 2 has none and
  // goes; asking again gives -1 because it is no longer there.
  EXPECT_EQ(ARTDeleteGroup(o.list, 5), -1);
  EXPECT_NE(ARTGetGroupById(o.list, 5), nullptr);
  EXPECT_EQ(ARTDeleteGroup(o.list, 2), 0);
  EXPECT_EQ(ARTGetGroupById(o.list, 2), nullptr);
  EXPECT_EQ(ARTDeleteGroup(o.list, 2), -1);
}

TEST(ArtStyle, CompareTellsColourWidthAndGroup) {
  // The result combines two bits: 1 for a different colour and 2 for a difference elsewhere, such
  // as width, id or name. The last pair differs in both ways, so 1 + 2 = 3. Names that differ only
  // in case count as equal.
  struct Case {
    ARTStyle_t *a, *b;
    int expected;
  } cases[] = {
      {Style(1, 1, 0, "x", 0xFF0000), Style(1, 1, 0, "x", 0x00FF00), 1},
      {Style(1, 1, 0, "x"), Style(1, 2, 0, "x"), 2},
      {Style(1, 1, 0, "x"), Style(2, 1, 0, "x"), 2},
      {Style(1, 1, 0, "x"), Style(1, 1, 0, "y"), 2},
      {Style(1, 1, 0, "x"), Style(1, 1, 0, "X"), 0},
      {Style(1, 1, 3, "x", 5), Style(9, 7, 4, "y"), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ARTCompare2Style(c.a, c.b), c.expected);
    // These styles never enter a list, so nobody else would free them.
    ARTDestroyStyle(c.a);
    ARTDestroyStyle(c.b);
  }
  EXPECT_EQ(ARTCompare2Style(nullptr, nullptr), 0);
}

TEST(ArtStyle, SharedStyleKeepsItsNameAndDeletingOneReferenceKeepsItsParts) {
  ListOwner o;
  ARTAddStyle(o.list, Style(4, 1, 0, "Road"));
  // Names do not count when a style is added: "Other" joins the record named "Road", whose name
  // stays. styleCount counts references, hence 2.
  ARTAddStyle(o.list, Style(4, 1, 0, "Other"));  // equal: one record, two references
  ARTStyle_t* held = ARTGetStyleById(o.list, 4);
  EXPECT_EQ(o.list->styleCount, 2);
  // While two references exist the rename has no effect. Once one is deleted, the same call below
  // succeeds.
  ARTSetStyleName(o.list, held, "Renamed");
  EXPECT_STREQ(held->name, "Road");
  // Drops one reference only, so held stays valid and keeps its part.
  EXPECT_EQ(ARTDeleteStyle(o.list, held), 0);
  EXPECT_EQ(o.list->styleCount, 1);
  ASSERT_EQ(ARTGetStyleById(o.list, 4), held);
  EXPECT_EQ(held->partCount, 1);
  ARTSetStyleName(o.list, held, "Renamed");
  EXPECT_STREQ(held->name, "Renamed");
  EXPECT_EQ(ARTDeleteStyleById(o.list, 4), 0);
  EXPECT_EQ(ARTGetStyleById(o.list, 4), nullptr);
  EXPECT_EQ(ARTDeleteStyleById(o.list, 4), -1);
  EXPECT_EQ(o.list->styleCount, 0);
}

TEST(ArtStyle, ModifyReplacesTheStyleOfTheId) {
  ListOwner o;
  ARTAddStyle(o.list, Style(3, 1));
  ARTStyle_t* replacement = Style(3, 2);
  EXPECT_EQ(ARTModifyStyle(o.list, replacement), 0);
  // The list holds the passed style itself, not a copy, so a pointer to the former style 3 must
  // not be used after the call.
  EXPECT_EQ(ARTGetStyleById(o.list, 3), replacement);
  ARTStyle_t* stray = Style(8);
  // No style 8 exists to be replaced, so the call fails and the style remains the test's to
  // destroy.
  EXPECT_EQ(ARTModifyStyle(o.list, stray), -1);
  ARTDestroyStyle(stray);
  // Replacing a style by itself must not free it; the lookup by name below still reads it.
  EXPECT_EQ(ARTModifyStyle(o.list, ARTGetStyleById(o.list, 3)), 0);
  EXPECT_EQ(ARTGetStyleByName(o.list, "S")->id, 3);
}

TEST(ArtStyle, CopyIsDeepAndTurnsPaletteColoursIntoRgb) {
  ListOwner o;
  ARTAddNewGroup(o.list, 1, "Roads");
  OMXColor2_t red{};
  red.space = OMX_RGB;
  red.c.byte[0] = 255;
  ARTAddColor(o.list, &red);
  ARTStyle_t* s = Style(1);
  OMXColor2_t palette{};
  palette.space = OMX_PALETTE;
  // Index 0 refers to the red just added as the first colour of this list's table.
  palette.c.index[0] = 0;
  palette.c.byte[4] = 100;
  palette.palette = ARTGetColorTable(o.list);
  ARTSetStyleParam(s, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&palette));
  ARTAddStyle(o.list, s);
  ARTSetListType(o.list, 3);

  ARTStyleList_t* copy = ARTCopyStyleList(o.list);
  EXPECT_EQ(ARTGetListType(copy), 3);
  // A copy starts out as modified, unlike a newly allocated list.
  EXPECT_EQ(ARTStyleListGetModifiedFlag(copy), 1);
  EXPECT_STREQ(ARTGetGroupById(copy, 1)->name, "Roads");
  EXPECT_EQ(ARTCountColor(copy), 1);
  ARTStyle_t* c = ARTGetStyleById(copy, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, s);
  const OMXColor2_t* color = nullptr;
  ARTGetStyleParam(c, 0, ART_PARAM_COLOR, &color);
  // The palette pointer led to the source list's table. The copy holds the resolved RGB value and
  // no palette, so it does not depend on the source staying alive.
  EXPECT_EQ(color->space, OMX_RGB);
  EXPECT_EQ(color->palette, nullptr);
  EXPECT_EQ(color->c.byte[0], 255);
  ARTDestroyStyleList(copy);
  // The source is untouched by the copy's end.
  ARTGetStyleParam(s, 0, ART_PARAM_COLOR, &color);
  EXPECT_EQ(color->space, OMX_PALETTE);
}

TEST(ArtStyle, MergeAddsOnlyMissingIds) {
  ListOwner dst, src;
  ARTAddStyle(dst.list, Style(1, 1));
  ARTAddStyle(src.list, Style(1, 5));
  ARTAddStyle(src.list, Style(2, 5));
  // Id 1 exists in both lists and keeps the target's width 1, not 5; id 2 is taken over. Both
  // lists are destroyed separately afterwards, so neither may free what the other still holds.
  ARTMergeStyleLists(dst.list, src.list);
  EXPECT_EQ(Ids(dst.list), (std::vector<int>{1, 2}));
  double w = 0;
  ARTGetStyleParam(ARTGetStyleById(dst.list, 1), 0, ART_PARAM_WIDTH, &w);
  EXPECT_EQ(w, 1.0);
}

TEST(ArtStyle, ListTypeTwoEmptiesTheColourTable) {
  ListOwner o;
  ARTUseDefaultColorTable(o.list);
  // Without colours to begin with, the zero count below would prove nothing. The capacity then
  // returns to the 64 of a new list.
  ASSERT_GT(ARTCountColor(o.list), 0);
  ARTSetListType(o.list, 2);
  EXPECT_EQ(ARTCountColor(o.list), 0);
  EXPECT_EQ(o.list->colorCapacity, 64);
}

TEST(ArtStyle, StyleFamilies) {
  ARTInitSystem();
  ARTPart_t* parts[] = {ARTBuildPart(1, 310, 0, nullptr), Solid(1), ARTBuildPart(1, 1100, 0, nullptr)};
  // Only the first two parts go in here; the polygon is added further down to show that the type
  // follows the parts.
  ARTStyle_t* s = ARTBuildStyle("mixed", 1, 0, 2, parts);
  // With 1 as second argument the text part does not decide: the answer is line, then polygon once
  // that part joins. With 0 the same style answers text.
  EXPECT_EQ(ARTGetStyleType(s, 1), ART_PRIM_LINE);  // text then line
  EXPECT_EQ(ARTGetStyleType(s, 0), ART_PRIM_TEXT);
  ARTAddPart(s, parts[2]);
  EXPECT_EQ(ARTGetStyleType(s, 1), ART_PRIM_POLYGON);
  EXPECT_EQ(ARTGetPartType(nullptr), 0);
  ARTDestroyStyle(s);
}

}  // namespace

}  // namespace artstyle_test
