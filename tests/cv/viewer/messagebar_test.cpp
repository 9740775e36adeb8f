#include "cv/viewer/messagebar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wux/parent.h"

namespace messagebar_test {

namespace {

// The viewer's bar, unrealised, in an area of its own.
struct BarFixture {
  WUXArea holder{nullptr, "Holder", wuxEnd};
  MessageBar* bar = CreateViewerMessageBar(nullptr, &holder);

  explicit BarFixture(int width) { bar->Resize(width, 40); }
  MessageBarPane* Pane(const char* name) { return bar->FindPane(name); }
  int ButtonWidth() { return bar->GetButtonPixmap()->GetXSize(); }
  // The names of the visible panes of a row, left to right.
  std::vector<std::string> RowOrder(int row) {
    std::vector<std::pair<int, std::string>> placed;
    for (const auto& entry : bar->GetPanes())
      if (entry.first == row && entry.second->IsVisible())
        placed.emplace_back(entry.second->GetXOff(), entry.second->GetName());
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    for (const auto& p : placed) names.push_back(p.second);
    return names;
  }
};

TEST(MessageBarTest, TheViewerBarHasItsSixPanesInRowsAndFindsThemWithoutCase) {
  BarFixture f(900);
  ASSERT_TRUE(f.bar->HasButton());
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& entry : f.bar->GetPanes()) rows.emplace_back(entry.first, entry.second->GetName());
  const std::vector<std::pair<int, std::string>> expected = {{0, "Messages"},        {0, "Progress"},
                                                             {1, "Zoom Scale"},      {1, "Zoom Image Pixel"},
                                                             {1, "Cursor Position"}, {1, "Selection Value"}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(f.bar->FindPane("zoom SCALE"), f.Pane("Zoom Scale"));
  EXPECT_EQ(f.bar->FindPane("No Such Pane"), nullptr);
  EXPECT_EQ(f.bar->IsPaneVisible("No Such Pane"), 0);
  f.bar->SetPaneVisible("No Such Pane", 0);  // ignored
  // The sample text sets the width: the long message sample is wider
  // than the short pixel sample.
  EXPECT_GT(f.Pane("Messages")->GetXSize(), f.Pane("Zoom Image Pixel")->GetXSize());
  EXPECT_TRUE(f.Pane("Progress")->IsFixed());
  EXPECT_FALSE(f.Pane("Selection Value")->IsFixed());
}

TEST(MessageBarTest, TheLastVisiblePaneOfARowTakesTheRowLessTheButton) {
  BarFixture f(900);
  for (const char* name : {"Zoom Scale", "Zoom Image Pixel", "Cursor Position"}) f.bar->SetPaneVisible(name, 0);
  f.bar->LayoutRows();
  f.bar->PlacePanes();
  MessageBarPane* selection = f.Pane("Selection Value");
  EXPECT_EQ(selection->GetXSize(), f.bar->GetClientXSize() - f.ButtonWidth());
  EXPECT_EQ(selection->GetXOff(), f.ButtonWidth());
  // Row 0 shares the same width between its stretching and fixed pane.
  EXPECT_EQ(f.Pane("Messages")->GetXSize() + f.Pane("Progress")->GetXSize(), f.bar->GetClientXSize() - f.ButtonWidth());
}

TEST(MessageBarTest, FixedPanesWiderThanTheBarLeaveStretchingPanesOnePixel) {
  BarFixture f(30);
  f.bar->LayoutRows();
  EXPECT_EQ(f.Pane("Messages")->GetXSize(), 1);
  EXPECT_EQ(f.Pane("Selection Value")->GetXSize(), 1);
  // Fixed panes keep their width.
  BarFixture wide(900);
  EXPECT_EQ(f.Pane("Progress")->GetXSize(), wide.Pane("Progress")->GetXSize());
}

TEST(MessageBarTest, PanesOfOneRowKeepTheirOrderThroughHidingAndShowing) {
  BarFixture f(900);
  f.bar->LayoutRows();
  f.bar->PlacePanes();
  const std::vector<std::string> order = {"Zoom Scale", "Zoom Image Pixel", "Cursor Position", "Selection Value"};
  EXPECT_EQ(f.RowOrder(1), order);
  f.bar->SetPaneVisible("Zoom Image Pixel", 0);
  EXPECT_EQ(f.bar->IsPaneVisible("Zoom Image Pixel"), 0);
  EXPECT_EQ(f.RowOrder(1), (std::vector<std::string>{"Zoom Scale", "Cursor Position", "Selection Value"}));
  f.bar->SetPaneVisible("Zoom Image Pixel", 1);
  EXPECT_EQ(f.RowOrder(1), order);
  // Row 1 lies below row 0; panes of a row share its top.
  EXPECT_EQ(f.Pane("Zoom Scale")->GetYOff(), f.Pane("Messages")->GetYOff() + f.Pane("Messages")->GetYSize());
  EXPECT_EQ(f.Pane("Selection Value")->GetYOff(), f.Pane("Zoom Scale")->GetYOff());

  // A pane added later to a row goes after the panes already there.
  auto* extra = new MessageBarPane(f.bar, "Extra", "X", 1, 1);
  f.bar->AddPane(extra);
  f.bar->PlacePanes();
  EXPECT_EQ(f.RowOrder(1).back(), "Extra");
}

TEST(MessageBarTest, HintsAndMessagesShowInThePane) {
  BarFixture f(900);
  f.Pane("Messages")->SetText("Opening image", 0);
  EXPECT_STREQ(f.Pane("Messages")->GetShownText(), "Opening image");
  f.Pane("Messages")->ShowText(nullptr);
  EXPECT_STREQ(f.Pane("Messages")->GetShownText(), "");
  // The application's progress reaches the pane as a percentage.
  TKVMessagePane* progress = f.Pane("Progress");
  progress->SetFraction(0.42);
  EXPECT_STREQ(f.Pane("Progress")->GetShownText(), "42%");
  progress->SetFraction(7.0);
  EXPECT_STREQ(f.Pane("Progress")->GetShownText(), "100%");
  progress->SetFraction(0.0);
  EXPECT_STREQ(f.Pane("Progress")->GetShownText(), "");
}

}  // namespace

}  // namespace messagebar_test
