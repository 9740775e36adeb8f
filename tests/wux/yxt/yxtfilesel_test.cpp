// The file name panel: its titles and texts, the default name, the
// shortened label and the selector that answers through its replay.
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "panelfixture.h"
#include "wux/button.h"
#include "wux/fileselector.h"
#include "wux/yxt/yxtfilesel.h"

namespace yxtfilesel_test {

// Adds nothing to PanelTest; it gives the tests below a suite name of their own.
class FileSelTest : public PanelTest {};

TEST_F(FileSelTest, ASaveTypeGivesTheSaveTitleAndTheSelectorAnswerIsSetAndAnnounced) {
  auto* panel = new YXTFileSel(OpenWindow(), "FS", wuxFileSelectorType, 1, wuxEnd);
  Show();
  EXPECT_STREQ(NLSLookup(panel->GetFSTitle()), "Save File Selector");
  EXPECT_STREQ(panel->GetSelectButton()->GetText(), "File...");
  EXPECT_STREQ(panel->GetNameElement()->GetName(), "FileNameTF");

  // The log starts after the panel is up, so only changes from here on are counted.
  EventCopies changes(panel, WUXValueChangedEvent::Code);
  // The answer has to be queued before the press, because the selector replies while the press is
  // being handled.
  WUXFileSelector::PushResponse("/data/out/result.txt");
  panel->GetSelectButton()->SendEvent(new WUXSelectEvent);
  EXPECT_STREQ(panel->GetFileName(), "/data/out/result.txt");
  EXPECT_STREQ(panel->GetNameElement()->GetText(), "/data/out/result.txt");
  EXPECT_EQ(changes.events.size(), 1u);
  // The selector is forgotten on its popdown and goes on the next round.
  EXPECT_EQ(panel->GetFileSelector(), nullptr);
  Drain();
  // A second press makes a new one, of the save type.
  WUXFileSelector::PushResponse("<cancel>");
  panel->GetSelectButton()->SendEvent(new WUXSelectEvent);
  // A cancelled round leaves the old name alone, and the count of 1 still covers both presses.
  EXPECT_STREQ(panel->GetFileName(), "/data/out/result.txt");
  EXPECT_EQ(changes.events.size(), 1u);
  Drain();
}

TEST_F(FileSelTest, AnEmptiedFieldTakesTheDefaultName) {
  auto* panel = new YXTFileSel(OpenWindow(), "FS", YXTResDefaultFileName, "graph.zyq", YXTResFileName, "a.zyq", wuxEnd);
  Show();
  EXPECT_STREQ(panel->GetFileName(), "a.zyq");
  EventCopies changes(panel, WUXValueChangedEvent::Code);
  // The empty text is replaced within this call: name and field both read graph.zyq afterwards,
  // and the swap counts as one change, not two.
  panel->GetNameElement()->SetText("", 1);
  EXPECT_STREQ(panel->GetFileName(), "graph.zyq");
  EXPECT_STREQ(panel->GetNameElement()->GetText(), "graph.zyq");
  EXPECT_EQ(changes.events.size(), 1u);
}

TEST_F(FileSelTest, TheLabelStyleShortensLongPathsAndAMessageStaysUntilANewName) {
  auto* panel = new YXTFileSel(OpenWindow(300, 100), "FS", YXTResFileSelStyle, 2, wuxXSize, 300, wuxEnd);
  Show();
  panel->ChangeGeometry();
  // Shortening is measured against the label's width, so the layout must have given it one before
  // the long path is set.
  ASSERT_GT(panel->GetLabelWidth(), 3);
  const std::string path = "/very/long/folder/names/that/never/fit/beside/the/button/at/all/result.zyq";
  panel->SetFileName(path.c_str(), 0);
  EXPECT_EQ(panel->GetFileName(), path);
  const std::string shown = panel->GetNameElement()->GetText();
  EXPECT_LT(shown.size(), path.size());
  // The cut spares the end of the path: the last 10 characters shown must still be the file's own
  // name.
  EXPECT_EQ(shown.substr(shown.size() - std::strlen("result.zyq")), "result.zyq");

  panel->SetMessage("No file yet");
  panel->SetLabelText("/other.zyq");
  // While a message stands, a new label text does not replace it; the SetFileName below does.
  EXPECT_STREQ(panel->GetNameElement()->GetText(), "No file yet");
  panel->SetFileName("/b.zyq", 0);
  EXPECT_STREQ(panel->GetNameElement()->GetText(), "/b.zyq");
}

}  // namespace yxtfilesel_test
