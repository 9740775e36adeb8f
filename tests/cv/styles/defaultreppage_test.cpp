// The options window's default representation page: what Apply saves, the
// one chooser per style, and the colour cycling preview.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../viewer/optionsdialog.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/styles/chooserpanels.h"
#include "cv/styles/defaultreppage.h"
#include "defaultsettings.h"
#include "testsupport.h"
#include "wux/button.h"

namespace defaultreppage_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

// The text alone can't show a rewrite with the same contents, so the modification time is kept
// beside it. A stamp of -1 means that no file could be examined.
struct SavedFile {
  std::string text;
  long long stamp = -1;
};

// The path belongs to the caller and is released with free. Without a path the result stays at
// empty text and stamp -1.
SavedFile ReadSaved() {
  SavedFile saved;
  char* path = TYRNInitialDisplay::FindSettingsFile("initialdisplay", 1);
  if (!path) return saved;
  struct stat st {};
  // Whole nanoseconds, so that two saves within one second still differ: 2 s and 5 ns become
  // 2000000005.
  if (stat(path, &st) == 0) saved.stamp = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  saved.text = all.str();
  std::free(path);
  return saved;
}

// Null for a missing style as well as for a failed read. The result is a pointer, so a caller that
// needs the value later has to copy it.
const OMXColor2_t* ColourOf(const ARTStyle_t* style) {
  const OMXColor2_t* colour = nullptr;
  return style && ARTGetStyleParam(style, 0, 1, &colour) == 0 ? colour : nullptr;
}

// A button that isn't found is passed over silently; the checks after the call have to notice it.
void PressOn(AppOptionPage* page, const char* name) {
  if (WUXElement* button = FindBelow(page, name)) button->SendEvent(new WUXSelectEvent(nullptr));
  programstart::Settle();
}

// Sets the caller's panel even when the page turns out to be missing. The page has to be selected
// before it is looked up, and null means no panel or a page of another type.
DefaultRepPreviewArea* OpenPage(AppOptionsPanel** panel) {
  *panel = optionsdialog::Open();
  if (!*panel) return nullptr;
  (*panel)->SelectPage("@DefaultRepresentation:Default representation");
  return dynamic_cast<DefaultRepPreviewArea*>(Page(*panel, "AppInitialDisplayA"));
}

TEST(DefaultRepPreviewArea, ApplySavesTheDefaultsOnlyAfterAStyleChanged) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // Set before the program starts, so that its settings live in the test's own directory.
    defaultsettings::KeepIn(dir.file("initialdisplay"));
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = nullptr;
    DefaultRepPreviewArea* page = OpenPage(&panel);
    ASSERT_NE(page, nullptr);
    // The file as a first start writes it.
    ASSERT_TRUE(TYRNInitialDisplay::GetInitialDisplay()->Save("initialdisplay"));
    const SavedFile before = ReadSaved();
    ASSERT_FALSE(before.text.empty());
    // Both ways of applying are tried with nothing changed: the direct call has to return 0, and
    // the button must leave time and text alone.
    EXPECT_EQ(page->ApplyDefaults(), 0);
    Press(panel, "ApplyB");
    const SavedFile untouched = ReadSaved();
    EXPECT_EQ(untouched.stamp, before.stamp);
    EXPECT_EQ(untouched.text, before.text);

    // The user picks lines, opens the chooser and widens the line.
    On<WUXRadioManager>(page, "PrimitiveRM")->SetSelection(1, 1, 0);
    EXPECT_FALSE(On<WUXButton>(page, "PointChangeB")->IsSensitive());
    EXPECT_TRUE(On<WUXButton>(page, "LineChangeB")->IsSensitive());
    PressOn(page, "LineChangeB");
    UniquePanel* open = GetTKVApp()->GetUniquePanel();
    auto* chooser =
        dynamic_cast<CREChooserPanel*>(open->Find("CREStyleChooserPanel", page->GetTable(), "Default-Line"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->GetTable(), page->GetTable());
    RSTAbstract* table = page->GetTable();
    // Stands in for the user's work in the chooser: a copy of style 1 gets the new width and is
    // written back under the same id. The page hears of it through the apply event sent from the
    // chooser.
    ARTStyle_t* changed = table->CreateStyleCopy(table->GetStyleById(1));
    ARTSetStyleParam(changed, 0, ART_PARAM_WIDTH, 2, ARTValue_t::Double(0.75));
    ASSERT_EQ(table->ModifyStyle(changed, 1), 0);
    chooser->SendEvent(new PANApplyEvent(chooser));
    programstart::Settle();
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(page->ApplyDefaults(), 1);
    // A successful apply clears the modified flag, so a further one would have nothing to save.
    EXPECT_FALSE(page->IsModified());
    EXPECT_NE(ReadSaved().text, before.text);
    Press(panel, "CancelB");

    // Read back from the file, the stored line has the new width.
    TYRNInitialDisplay* display = TYRNInitialDisplay::GetInitialDisplay();
    ASSERT_EQ(display->Load("initialdisplay"), display);
    // Starts at a value no line has, so a width that was never filled in can't pass for 0.75.
    double width = -1.0;
    ASSERT_EQ(ARTGetStyleParam(display->GetDefaultRST()->GetStyleById(1), 0, ART_PARAM_WIDTH, &width), 0);
    EXPECT_DOUBLE_EQ(width, 0.75);
  });
}

TEST(DefaultRepPreviewArea, OneChooserPerStyleAndCyclingLeavesTheStoredStyle) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    defaultsettings::KeepIn(dir.file("initialdisplay"));
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = nullptr;
    DefaultRepPreviewArea* page = OpenPage(&panel);
    ASSERT_NE(page, nullptr);
    UniquePanel* open = GetTKVApp()->GetUniquePanel();
    // Other panels may be open already, so the test compares with this count: two presses may add
    // only one.
    const int before = open->GetLiveCount();
    PressOn(page, "PointChangeB");
    XOMEvObject* first = open->Find("CREStyleChooserPanel", page->GetTable(), "Default-Point");
    PressOn(page, "PointChangeB");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(open->Find("CREStyleChooserPanel", page->GetTable(), "Default-Point"), first);
    EXPECT_EQ(open->GetLiveCount(), before + 1);

    // Cycling shows the next colour of the cycle on the point preview; the
    // style itself keeps its colour and nothing counts as changed.
    ARTStyle_t* point = page->GetStyle("Default-Point");
    ASSERT_NE(ColourOf(point), nullptr);
    // Copied by value, because a pointer into the style would follow the very change the test
    // looks for.
    const OMXColor2_t own = *ColourOf(point);
    OMXColor2_t next{};
    ASSERT_TRUE(TYRNInitialDisplay::GetInitialDisplay()->GetNextCycleColour(&next));
    auto* cycle = On<WUXCheckBox>(page, "PointCK");
    // Toggles first, so the box changes at least once, then makes sure it ends pressed. If it
    // starts pressed it goes off and on again; if not, the first step is enough.
    cycle->SetPressed(!cycle->GetPressed(), 1);
    if (!cycle->GetPressed()) cycle->SetPressed(1, 1);
    programstart::Settle();
    OMXColor2_t drawn{};
    ASSERT_TRUE(page->GetDrawnColour(&drawn));
    EXPECT_TRUE(OMXAreColorsEqual(&drawn, &next));
    EXPECT_TRUE(OMXAreColorsEqual(ColourOf(page->GetStyle("Default-Point")), &own));
    EXPECT_FALSE(page->IsModified());
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace defaultreppage_test
