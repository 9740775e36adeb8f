// The ASCII table driver's CreateLayer slot over its list of open files,
// and the token routines its Open slot splits header lines with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/tba/tba.h"
#include "base/low/fptable.h"
#include "testsupport.h"

namespace tba_test {

namespace {

class TBACreateLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fp = static_cast<FILE*>(fpAlloc("roads.tba", TBA_FORMAT, nullptr));
    file = TBAFileInfo{nullptr, fp, nullptr, nullptr, 0, 1};
    TBAOpenFiles() = &file;
  }
  void TearDown() override {
    for (int i = 0; i < file.layerCount; ++i) GDBLayerFree(file.layers[i]);
    std::free(file.layers);
    std::free(file.title);
    TBAOpenFiles() = nullptr;
    fpDealloc(fp);
  }
  FILE* fp = nullptr;
  TBAFileInfo file{};
};

TEST_F(TBACreateLayerTest, TheOneLayerTakesNameDescriptionAndTitle) {
  GDBLayer_t* layer = TBACreateLayer(fp, "Roads", "Main roads 2024", "ignored");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nSegment, 1);
  EXPECT_EQ(layer->fp, fp);
  EXPECT_EQ(layer->pDriverData, &file);
  EXPECT_STREQ(layer->pszName, "Roads");
  EXPECT_STREQ(layer->pszDescription, "Main roads 2024");
  EXPECT_STREQ(file.title, "Main roads 2024");
  EXPECT_NE(file.title, layer->pszDescription) << "the title is a copy of its own";
  ASSERT_EQ(file.layerCount, 1);
  EXPECT_EQ(file.layers[0], layer);
  EXPECT_EQ(file.headerWritten, 0) << "the header is written before the first record";

  // A second layer is refused, and the first keeps its name and title.
  file.headerWritten = 1;
  EXPECT_EQ(TBACreateLayer(fp, "Rivers", "Rivers", nullptr), nullptr);
  EXPECT_EQ(file.layerCount, 1);
  EXPECT_STREQ(layer->pszName, "Roads");
  EXPECT_STREQ(file.title, "Main roads 2024");
  EXPECT_EQ(file.headerWritten, 1);

  // A handle the driver does not hold gets none.
  FILE* other = static_cast<FILE*>(fpAlloc("other.tba", TBA_FORMAT, nullptr));
  EXPECT_EQ(TBACreateLayer(other, "X", "Y", nullptr), nullptr);
  fpDealloc(other);
}

TEST_F(TBACreateLayerTest, NoDescriptionGivesEmptyTexts) {
  GDBLayer_t* layer = TBACreateLayer(fp, "Table", nullptr, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->pszDescription, "");
  ASSERT_NE(file.title, nullptr);
  EXPECT_STREQ(file.title, "");
}

TEST(TBATokens, CursorsStopAtTokensAndTheEnd) {
  char line[] = "  TITLE  Roads";
  char* cursor = line;
  EXPECT_EQ(TBASkipWhiteSpace(&cursor), line + 2);
  EXPECT_EQ(cursor, line + 2);
  EXPECT_EQ(TBASkipToken(&cursor), line + 9);
  EXPECT_EQ(TBASkipToken(&cursor), line + 14);
  EXPECT_EQ(*cursor, '\0');

  char empty[] = "";
  cursor = empty;
  EXPECT_EQ(TBASkipWhiteSpace(&cursor), empty);
  EXPECT_EQ(TBASkipToken(&cursor), empty);

  // Every white-space kind of the default locale separates tokens.
  char mixed[] = "1\t\v\f\r\n2";
  cursor = mixed;
  EXPECT_EQ(TBASkipToken(&cursor), mixed + 6);

  struct Case {
    const char* text;
    const char* first;
  } cases[] = {{"", ""}, {" Roads", ""}, {"Roads Rivers", "Roads"}, {"Roads", "Roads"}};
  for (const Case& c : cases) EXPECT_EQ(TakeText(TBAFirstToken(c.text)), c.first) << c.text;
  // A token longer than any working buffer comes back whole.
  const std::string longName(300, 'n');
  EXPECT_EQ(TakeText(TBAFirstToken((longName + " rest").c_str())), longName);
}

}  // namespace

}  // namespace tba_test
