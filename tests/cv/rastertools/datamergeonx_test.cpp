// The Data Merge Wizard as a person runs it from the files tree's
// "DataMerge" entry over an 8-bit UTM image and a 16-bit geographic DEM:
// two channels and the DEM checked, a new native output with the union
// of the inputs at 30 m, the DEM dragged above the channels, Finish; the
// merged file is then read back from disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/datamergewiz.h"
#include "cv/viewer/viewercommands.h"
#include "mergeinputs.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace datamergeonx_test {

namespace {

using namespace mergeinputs;
using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

// Drives the wizard with pointer and key events and checks each step by polling the program's own
// widgets. The helpers look the wizard up again on each call, so no pointer to it is kept from one
// step to the next. While the person acts, input goes through Person and widget reads go through
// OnProgramOr with a fallback value, mostly inside a timed wait. Order matters: the inputs are
// written and closed before the program starts, and the output is opened only once the wizard has
// gone.
TYRNDataMergeWiz* Wizard();

// Searches the setup page only, and gives null when no wizard is open, so a polling caller sees a
// missing field instead of a crash.
WUXElement* Field(const char* name) {
  TYRNDataMergeWiz* wizard = Wizard();
  return wizard ? wizard->GetSetupPanel()->GetField(name) : nullptr;
}

// The lookup by child name gives null once the wizard has closed, and the wait after Finish relies
// on that.
TYRNDataMergeWiz* Wizard() {
  auto* project = dynamic_cast<TYRNProject*>(ViewerProject());
  return project ? dynamic_cast<TYRNDataMergeWiz*>(project->GetNamedChild("TYRNDataMergeWiz")) : nullptr;
}

// The screen point of the middle of an item's check box or of its text.
bool ItemPoint(YXTTreeItem* item, bool checkBox, NWPoint* at) {
  // A null item ends here as well, so callers may pass on a failed lookup unchecked.
  YXTTree* tree = item ? item->GetTree() : nullptr;
  if (!tree) return false;
  for (YXTTreeItem* up = item->GetParent(); up; up = up->GetParent())
    if (up->GetState() != YXTExpanded) up->SetState(YXTExpanded, 1);
  // The remake and the draw come after the parents are opened and before IsDrawn and the
  // rectangles are read, which would otherwise describe the old layout.
  tree->RemakeTree();
  tree->Draw();
  if (!item->IsDrawn()) return false;
  const XOMRect& box = checkBox ? item->GetCheckRect() : item->GetTextRect();
  // A negative x counts as no rectangle. As on the other failure paths, the caller's point stays
  // untouched.
  if (box.x < 0) return false;
  NWPoint p{box.x + box.width / 2, box.y + box.height / 2};
  // For text, the point is 8 pixels in from the left edge and halfway down the whole row: text at
  // x 40 in a row at y 60, 20 high, gives (48, 70).
  if (!checkBox) p = NWPoint{box.x + 8, item->GetYPos() + item->GetYSize() / 2};
  if (!NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &p)) return false;
  *at = p;
  return true;
}

// The finder runs in the same call that measures the element, so the pointer it returns is used at
// once. A failed assertion returns from this helper only, so callers follow the click with a check
// of its effect.
void ClickElement(const Person& p, const std::function<WUXElement*()>& find) {
  NWPoint at{};
  ASSERT_TRUE(OnProgramOr([&] { return onscreen::Middle(find(), &at); }, false));
  p.Click(at.x, at.y);
}

// Clicks into a text field, clears it and types the text (again while
// the field does not hold it: the first click may only bring the window
// forward), then Tab, which hands the text to the program.
void TypeInto(const Person& p, const char* field, const std::string& text) {
  auto typed = [&] {
    return OnProgramOr(
        [&] {
          auto* f = dynamic_cast<WUXTextField*>(Field(field));
          char* native = f ? f->GetNTVText() : nullptr;
          const bool same = native && text == native;
          // The text is a copy that the caller frees; free also accepts the null left when the
          // field is missing.
          std::free(native);
          return same;
        },
        false);
  };
  for (int attempt = 0; attempt < 3 && !typed(); ++attempt) {
    ClickElement(p, [&] { return Field(field); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.Key(XK_End);
    // Clears up to 60 characters: a field holding 70 would keep 10, and typed would then reject
    // the mixed text.
    for (int i = 0; i < 60; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    Person::WaitUntil(typed, std::chrono::seconds(2));
  }
  // Checked before Tab, because the program may rewrite a number once it takes the text over.
  EXPECT_TRUE(typed()) << field;
  p.Key(XK_Tab);
}

std::string Title() {
  return OnProgramOr(
      [] { return std::string(Wizard() && Wizard()->GetWindow()->GetText() ? Wizard()->GetWindow()->GetText() : ""); },
      std::string());
}

// The match is exact, so the uneven spacing around the dashes in the expected titles counts.
bool TitleBecomes(const char* text) {
  return Person::WaitUntil([&] { return Title() == text; }, std::chrono::seconds(15));
}

TEST(DataMergeOnX, TwoFilesMergedAsAPersonRunsTheWizard) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    double demX = 0, demY = 0;
    ASSERT_TRUE(DemCorner(&demX, &demY));
    {
      // 40 pixels of 30 m make 1200 m a side, so the image spans x 400000 to 401200 and y 5000000
      // down to 4998800.
      FILE* image = MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      Write(image, 1, 40, 40, Red);
      Write(image, 2, 40, 40, Green);
      GDBClose(image);
      // 20 pixels of 0.0002 degrees make 0.004 degrees a side.
      FILE* dem = MakeNative(dir->file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
      Write(dem, 1, 20, 20, Height);
      GDBClose(dem);
    }
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "", {dir->file("image.zyq"), dir->file("dem.zyq")}));
    ASSERT_TRUE(programstart::PumpUntil([] {
      TYRNProject* project = dynamic_cast<TYRNProject*>(ViewerProject());
      FMFileManager* files = project ? project->GetFileManager() : nullptr;
      return files && files->GetEntryAt(0) && files->GetEntryAt(1);
    }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    // What the files tree's pop-up entry "DataMerge" runs.
    TYRNAction* action = FindAction("DataMerge");
    ASSERT_NE(action, nullptr);
    action->Invoke(ViewerProject(), 0, nullptr);
    ASSERT_NE(Wizard(), nullptr);
    // Answers the question about a non-integral size in advance; the page tests use 0 for "Change
    // Resolution".
    TYRNMergeSetupPanel::SetSizeAnswer(1);
    const std::string output = dir->file("merged.zyq");

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Data Merge Wizard-Step 1 of 3 - Choose Input Layer").xid, 0u);
      // Channels 1 and 2 of the image and the DEM.
      auto layer = [](const char* file, int index) -> YXTTreeItem* {
        if (!Wizard()) return nullptr;
        YXTTreeItem* root = Wizard()->GetInputPanel()->GetRoot();  // checked above
        for (int i = 0; i < root->GetCount(); ++i) {
          YXTTreeItem* item = root->GetItem(i);
          const std::string text = item->GetText() ? item->GetText() : "";
          // Items show a full path, so only its tail is compared. The length test comes first
          // because the unsigned subtraction would wrap on a shorter text.
          if (text.size() >= std::strlen(file) &&
              text.compare(text.size() - std::strlen(file), std::string::npos, file) == 0)
            return index < item->GetCount() ? item->GetItem(index) : nullptr;
        }
        return nullptr;
      };
      struct Pick {
        const char* file;
        // Indexes count from 0, so 0 and 1 are channels 1 and 2 of the image.
        int index;
      } const picks[] = {{"image.zyq", 0}, {"image.zyq", 1}, {"dem.zyq", 0}};
      for (const Pick& pick : picks) {
        NWPoint at{};
        ASSERT_TRUE(Person::WaitUntil(
            [&] { return OnProgramOr([&] { return ItemPoint(layer(pick.file, pick.index), true, &at); }, false); },
            std::chrono::seconds(10)))
            << pick.file << " " << pick.index;
        p.Click(at.x, at.y);
        // Only the state is polled, not the click repeated, since a second click would clear the
        // box again.
        EXPECT_TRUE(Person::WaitUntil(
            [&] {
              return OnProgramOr(
                         [&] {
                           YXTTreeItem* item = layer(pick.file, pick.index);
                           return item ? item->IsChecked() : 0;
                         },
                         0) == 1;
            },
            std::chrono::seconds(10)))
            << pick.file << " " << pick.index;
      }
      // Two of the image's three layers: its mark is grey.
      EXPECT_EQ(OnProgramOr(
                    [&] {
                      // -1 means the item has no colour of its own and -2 is the fallback, so a
                      // failure shows which case it was.
                      const XOMColor* c = layer("image.zyq", 0)->GetParent()->GetOwnColor(YXTResCheckMarkColor);
                      return c ? static_cast<int>(c->GetRed()) : -1;
                    },
                    -2),
                127);
      ClickElement(p, [] { return Wizard()->GetNextButton(); });
      ASSERT_TRUE(TitleBecomes("Data Merge Wizard-Step 2 of 3-Setup Output")) << Title();

      TypeInto(p, "OutFileCB", output);
      ASSERT_TRUE(Person::WaitUntil(
          [] {
            return OnProgramOr([] { return Wizard() ? Wizard()->GetSetupPanel()->GetGeorefArea()->IsSensitive() : -1; },
                               0) == 1;
          },
          std::chrono::seconds(10)))
          << "a new output opens the georeferencing";
      // Button 1 is the union of the inputs. The wait below confirms the choice before the pixel
      // sizes are typed.
      ClickElement(p, [] {
        return static_cast<WUXElement*>(Wizard()->GetSetupPanel()->GetExtentsMode()->GetRadioButtons()[1]);
      });
      ASSERT_TRUE(Person::WaitUntil(
          [] {
            return OnProgramOr([] { return Wizard()->GetSetupPanel()->GetExtentsMode()->GetSelection(); }, -1) == 1;
          },
          std::chrono::seconds(10)));
      TypeInto(p, "XPxSizeTF", "30");
      TypeInto(p, "YPxSizeTF", "30");
      ClickElement(p, [] { return Wizard()->GetNextButton(); });
      ASSERT_TRUE(TitleBecomes("Data Merge Wizard-Step 3 of 3-Setup Output Layers")) << Title();

      // Raster layers in input order; the DEM is dragged above the others.
      auto items = [] {
        // The empty fallback makes the size check below fail before any item is indexed.
        return OnProgramOr([] { return Wizard()->GetOutputPanel()->Items(); }, std::vector<YXTTreeItem*>());
      };
      ASSERT_EQ(items().size(), 3u);
      NWPoint from{}, to{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            // Both points are taken in one call, so they belong to the same layout.
            const std::vector<YXTTreeItem*> shown = Wizard()->GetOutputPanel()->Items();
            return ItemPoint(shown[2], false, &from) && ItemPoint(shown[0], false, &to);
          },
          false));
      // Dropping 4 pixels above the middle of the first row aims at its upper half, to land before
      // that item and not after it.
      p.Drag(from.x, from.y, to.x, to.y - 4);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr(
                [] {
                  std::vector<MergeLayerEntry> e = Wizard()->GetOutputPanel()->Entries();
                  return e.size() == 3 && e[0].layerType == 2 && e[0].dataType == 2;
                },
                false);
          },
          std::chrono::seconds(10)))
          << "the DEM first";
      ClickElement(p, [] { return Wizard()->GetFinishButton(); });
      // The wizard's disappearance marks the end of the run; the file is not read before that.
      EXPECT_TRUE(Person::WaitUntil([] { return OnProgramOr([] { return Wizard() == nullptr; }, false); },
                                    std::chrono::seconds(30)));
    });

    // The file on disk, read back.
    ASSERT_TRUE(DKCheck(output.c_str()));
    FILE* out = GDBOpen(output.c_str(), "r");
    ASSERT_NE(out, nullptr);
    int w = 0, h = 0, n = 0;
    GDBSizeInfo(out, &w, &h, &n);
    ASSERT_EQ(n, 3);
    // Channel types follow the dragged order: the 16-bit DEM first, then the two 8-bit channels.
    EXPECT_EQ(GDBChanType(out, 1), 2);
    EXPECT_EQ(GDBChanType(out, 2), 1);
    EXPECT_EQ(GDBChanType(out, 3), 1);
    ProjInfo_t proj{};
    ASSERT_TRUE(GDBProjectionIO(out, 0, &proj));
    EXPECT_EQ(std::string(proj.geosys).substr(0, 3), "UTM");
    EXPECT_NEAR(proj.pixel_x, 30, 1e-6);
    EXPECT_NEAR(proj.ul_x, 400000, 1e-3);
    EXPECT_NEAR(proj.ul_y, 5000000, 1e-3);
    // The union of the inputs is the image's own grid: the channels are
    // the image's, and the DEM lies where it belongs.
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    // The reads below assume 40 by 40; another size has already been reported above.
    if (w == 40 && h == 40) {
      FILE* image = GDBOpen(dir->file("image.zyq").c_str(), "r");
      ASSERT_NE(image, nullptr);
      // Output channel 2 is the image's channel 1, moved down one place by the DEM.
      EXPECT_EQ(Read(out, 2, 40, 40), Read(image, 1, 40, 40));
      GDBClose(image);
      int inside = 0;
      const int equal = DemPixelsMatching(Read(out, 1, 40, 40), demX, demY, &inside);
      EXPECT_GT(inside, 20);
      // Nine tenths in whole numbers: 55 pixels inside need 49 equal. The check above keeps this
      // from passing with almost no DEM pixels inside.
      EXPECT_GE(equal, inside * 9 / 10) << equal << " of " << inside;
    }
    GDBClose(out);
  });
}

}  // namespace

}  // namespace datamergeonx_test
