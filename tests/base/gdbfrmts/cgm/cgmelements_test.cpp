// The CGM reader's element list and descriptor checks: attribute records copied element by element, outlines
// only where the edge differs from the fill, counted strings, the begin-metafile, delimiter and font-list rules.
#include "base/gdbfrmts/cgm/cgmelements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cgmelements_test {

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// One count byte, then the characters. This short form carries at most 254 characters, since a
// count byte of 255 announces the long form that the begin-metafile test builds by hand.
std::string Counted(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// A solid area with a visible edge of width 1 in `edge`, filled with 5.
int AddArea(CGMReaderState* st, int edge) {
  // The last record belongs to the next element, so the attributes go in before CGMAddElement,
  // which appends a copy for the element after. Set later, they would describe the following
  // element instead.
  CGMAttributes& a = st->attributes.back();
  a.interior = 1;
  a.fillColour = 5;
  a.edgeVisible = 1;
  a.edgeWidth = 1;
  a.edgeColour = edge;
  const int k = CGMAddElement(st, 7);
  // Element numbers start at 1 and the lists at 0, hence k - 1. The six values are x and y in
  // turn: (0,0), (10,0), (10,10).
  st->points[static_cast<size_t>(k) - 1] = {0, 0, 10, 0, 10, 10};
  st->pointCounts[static_cast<size_t>(k) - 1] = 3;
  return k;
}

}  // namespace

TEST(CGMElements, RecordsStartAtTheDefaultsAndFollowTheElementBefore) {
  CGMReaderState st;
  EXPECT_EQ(CGMAddElement(&st, 1), 1);
  // One record more than there are elements: attributes[k - 1] belongs to element k, and the last
  // one collects settings for the element still to come.
  ASSERT_EQ(st.attributes.size(), 2u);
  EXPECT_EQ(st.attributes[0].lineColour, -1);
  EXPECT_EQ(st.attributes[0].real, -1.0);
  EXPECT_EQ(st.attributes[0].edgeVisible, -1);
  st.attributes[1].lineColour = 3;
  EXPECT_EQ(CGMAddElement(&st, 4), 2);
  EXPECT_EQ(st.attributes[2].lineColour, 3);
  EXPECT_EQ(st.codes, (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(st.texts[1].empty());
}

TEST(CGMElements, AnOutlineOnlyWhereTheEdgeColourDiffersFromTheFill) {
  CGMReaderState same;
  const int k = AddArea(&same, 5);
  EXPECT_EQ(CGMAddEdgeOutline(&same, 7, k, 6), 0);
  EXPECT_EQ(same.elementCount, 1);

  CGMReaderState other;
  const int j = AddArea(&other, 6);
  EXPECT_EQ(CGMAddEdgeOutline(&other, 7, j, 6), 1);
  ASSERT_EQ(other.elementCount, 2);
  EXPECT_EQ(other.codes[1], CGM_OUTLINE_ELEMENT);
  EXPECT_EQ(other.pointCounts[1], 3);
  EXPECT_EQ(other.points[1], other.points[0]);
  EXPECT_EQ(other.attributes[2].edgeColour, 6);

  // A hollow interior, an invisible edge or a width of 0 give none.
  for (int field = 0; field < 3; ++field) {
    CGMReaderState st;
    const int a = AddArea(&st, 6);
    // Changed after the element was added, this touches its own record alone. The last record
    // still describes a visible edge, so the outline decision has to come from record a - 1.
    CGMAttributes& r = st.attributes[static_cast<size_t>(a) - 1];
    (field == 0 ? r.interior : field == 1 ? r.edgeVisible : r.edgeWidth) = field == 0 ? 2 : 0;
    EXPECT_EQ(CGMAddEdgeOutline(&st, 7, a, 6), 0) << field;
  }
}

TEST(CGMElements, ACountedStringIsEndedInPlace) {
  // The bytes are 5, Arial, X, Y. The terminator lands on the X at index 6, so the buffer needs a
  // writable byte after the string and the caller must be done with its old value.
  std::vector<unsigned char> p = Bytes(Counted("Arial") + "XY");
  EXPECT_STREQ(CGMCountedString(p.data()), "Arial");
  EXPECT_EQ(p[6], 0);
  EXPECT_EQ(p[7], 'Y');
}

TEST(CGMElements, TheFirstElementMustBeginTheMetafile) {
  const std::vector<unsigned char> name = Bytes(Counted("MAP"));
  struct Case {
    int cls, id;
    int unexpected, format, state;
  } cases[] = {{1, 1, 1, 0, 1}, {0, 2, 0, 1, 1}, {0, 1, 0, 0, 2}};
  for (const Case& c : cases) {
    CGMReaderState st;
    CGMBeginMetafile(&st, c.cls, c.id, name.data(), name.size());
    EXPECT_EQ(st.unexpectedElement, c.unexpected) << c.cls << "/" << c.id;
    EXPECT_EQ(st.formatError, c.format) << c.cls << "/" << c.id;
    EXPECT_EQ(st.parserState, c.state) << c.cls << "/" << c.id;
    EXPECT_EQ(st.beginMetafileSeen, c.state == 2 ? 1 : 0);
  }
  CGMReaderState st;
  CGMBeginMetafile(&st, 0, 1, name.data(), name.size());
  EXPECT_EQ(st.metafileName, "MAP");

  // A name of 255 characters (the long form) is a format error.
  std::string longName = std::string("\xFF\x00\xFF", 3) + std::string(255, 'n');
  // The bytes FF 00 FF mean the long form, then 255 in two bytes, high byte first. The name is
  // still stored and the state still moves to 2 despite the error.
  const std::vector<unsigned char> l = Bytes(longName);
  CGMReaderState lst;
  CGMBeginMetafile(&lst, 0, 1, l.data(), l.size());
  EXPECT_EQ(lst.metafileName.size(), 255u);
  EXPECT_EQ(lst.formatError, 1);
  EXPECT_EQ(lst.parserState, 2);
}

TEST(CGMElements, DelimitersOfTheDescriptor) {
  const std::vector<unsigned char> name = Bytes(Counted("Pic"));
  CGMReaderState st;
  st.parserState = 2;
  st.elementListSeen = 1;
  CGMDelimiter(&st, 3, name.data(), name.size());
  EXPECT_EQ(st.pictureName, "Pic");
  EXPECT_EQ(st.parserState, 3);
  EXPECT_EQ(st.beginPictureSeen, 1);
  EXPECT_EQ(st.formatError, 0);

  CGMReaderState noList;
  noList.parserState = 2;
  // The same element as above, but with elementListSeen unset: a picture may begin only after the
  // element list.
  CGMDelimiter(&noList, 3, name.data(), name.size());
  EXPECT_EQ(noList.formatError, 1);

  CGMReaderState end;
  CGMDelimiter(&end, 2, nullptr, 0);
  EXPECT_EQ(end.endMetafileSeen, 1);
  CGMDelimiter(&end, 4, nullptr, 0);
  EXPECT_EQ(end.unexpectedElement, 1);
}

TEST(CGMElements, AFontListHoldsAtMost32Names) {
  std::string two = Counted("Helvetica") + Counted("Times");
  CGMReaderState st;
  std::vector<unsigned char> b = Bytes(two);
  EXPECT_EQ(CGMFontList(&st, b.data(), static_cast<int>(b.size())), 2);
  EXPECT_EQ(st.fonts, (std::vector<std::string>{"Helvetica", "Times"}));
  EXPECT_EQ(st.formatError, 0);

  std::string many;
  for (int i = 0; i < 33; ++i) many += Counted("F" + std::to_string(i));
  b = Bytes(many);
  CGMReaderState full;
  // The result is the number of names for the lists of two and of one, but on overflow it is the
  // length passed in, so it cannot be taken as a count without looking at formatError.
  EXPECT_EQ(CGMFontList(&full, b.data(), static_cast<int>(b.size())), static_cast<int>(b.size()));
  EXPECT_EQ(full.fonts.size(), 32u);
  EXPECT_EQ(full.fonts.back(), "F31");
  EXPECT_EQ(full.formatError, 1);

  // Too short, and a name that claims more bytes than the element holds.
  CGMReaderState shortList;
  const unsigned char one[] = {0};
  CGMFontList(&shortList, one, 1);
  EXPECT_EQ(shortList.formatError, 1);
  CGMReaderState cut;
  // The count says 9 but two bytes follow, so the name is cut to what is there.
  const unsigned char claim[] = {9, 'A', 'B'};
  EXPECT_EQ(CGMFontList(&cut, claim, 3), 1);
  EXPECT_EQ(cut.fonts[0], "AB");
}

}  // namespace cgmelements_test
