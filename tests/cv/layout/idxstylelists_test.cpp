/*
 * Checks the lists of style names and codes kept for one style table, and the area object that
 * creates them for a map. The first test works on records without a map and looks at how the
 * chosen codes are stored. The second builds a real table with two line styles and compares the
 * text, codes and positions filled from it. Code lists end with -1, and a null pointer means that
 * no list was set.
 */
#include "cv/layout/idxstylelists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/omxrst/rsttable.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace idxstylelists_test {
namespace {

using layouttest::LayoutApp;

// Copies the codes together with their closing -1, so an empty list gives {-1} and a null pointer
// gives an empty vector. The loop stops only at -1, so a list without it would be read past its
// end.
std::vector<int32_t> List(const int32_t* codes) {
  std::vector<int32_t> out;
  for (const int32_t* c = codes; c; ++c) {
    out.push_back(*c);
    if (*c == -1) break;
  }
  return out;
}

// The chosen codes are the record's own copy; a record never filled frees
// nothing (the sanitizer reads the heap).
TEST(IDXStyleLists, TheChosenListIsItsOwnCopy) {
  IDXStyleLists empty(7, nullptr);
  EXPECT_EQ(empty.tableId, 7);
  EXPECT_EQ(empty.textStyleText, nullptr);
  EXPECT_EQ(empty.chosenTextStyleCodes, nullptr);

  IDXStyleLists lists(3, nullptr);
  const int none[] = {-1};
  lists.SetChosenTextStyles(none);
  ASSERT_NE(lists.chosenTextStyleCodes, nullptr) << "an empty list, not none";
  EXPECT_EQ(List(lists.chosenTextStyleCodes), (std::vector<int32_t>{-1}));
  int codes[] = {5, 9, -1};
  lists.SetChosenTextStyles(codes);
  // Changing the caller's array after the call must not reach the stored list, which still starts
  // with 5.
  codes[0] = 77;
  EXPECT_EQ(List(lists.chosenTextStyleCodes), (std::vector<int32_t>{5, 9, -1}));
}

// A table of two line styles fills at once when added; a second fill
// frees the first lists.
TEST(IDXStyleLists, AddStyleTableFillsTheTextsAndCodes) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    RSTAbstract* table = app.map->FindRSTById(app.map->NewRST(1, 0, 1));
    const int group = table->CreateGroup("Roads", -1, 1);
    const char* made = nullptr;
    CreateSolidLineStyle(table, group, "", "Highway", 0, 0, 0, 0, 0.5, 0, "Highway", &made);
    // The next call overwrites made, so the code of Highway has to be read before Lane is created.
    const int highway = table->GetREPCodeByKey(made);
    CreateSolidLineStyle(table, group, "", "Lane", 0, 0, 0, 0, 0.1, 0, "Lane", &made);
    const int lane = table->GetREPCodeByKey(made);

    IDXAreaStyleTables area(app.map);
    IDXStyleLists* lists = area.AddStyleTable(table->GetUniqueId());
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->map, app.map);
    char expected[200];
    // Each entry takes 66 characters, a code five wide, two spaces and a name padded to 59, with
    // "|" between entries. Two entries need 133 characters, which fit the buffer.
    std::snprintf(expected, sizeof expected, "%5d  %-59s|%5d  %-59s", highway, "Highway", lane, "Lane");
    ASSERT_NE(lists->lineStyleText, nullptr);
    EXPECT_STREQ(lists->lineStyleText, expected);
    EXPECT_EQ(List(lists->lineStyleCodes), (std::vector<int32_t>{highway, lane, -1}));
    EXPECT_EQ(List(lists->lineStylePositions), (std::vector<int32_t>{0, 1, -1}));
    // The table has no text styles, which gives an empty string here, not the null of a record
    // that was never filled.
    EXPECT_STREQ(lists->textStyleText, "");
    EXPECT_EQ(List(lists->chosenTextStyleCodes), (std::vector<int32_t>{-1}));
    lists->Fill();
    EXPECT_STREQ(lists->lineStyleText, expected);
    const int chosen[] = {highway, -1};
    // The area passes the codes on to the table just added. The code belongs to a line style and
    // is stored as given.
    area.SetCurrentChosenTextStyles(chosen);
    EXPECT_EQ(List(lists->chosenTextStyleCodes), (std::vector<int32_t>{highway, -1}));
  });
}

}  // namespace
}  // namespace idxstylelists_test
