// The memory, vector editing and layers pages of the options window: what
// Apply puts in force and stores, values it drops, and the menus' codes.
#include <gtest/gtest.h>

#include <string>

#include "base/gdb/vector/layercache.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnundo.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"

namespace layeroptionpages_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

// The marker keeps a key that was never stored apart from one stored with an empty value.
std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<absent>";
}

void Type(AppOptionPage* page, const char* field, const char* text) {
  On<WUXTextField>(page, field)->SetText(text, 1);
  programstart::Settle();
}

// The marker stands for a field that is missing as well as for one without text.
std::string Text(AppOptionPage* page, const char* field) {
  auto* f = On<WUXTextField>(page, field);
  return f && f->GetText() ? f->GetText() : "<no field>";
}

// Types three values and applies them together: the undo quota is taken, while the total limit and
// the small read cache are dropped without holding up the rest.
TEST(MemoryCacheOptionArea, ApplySetsTheUndoQuotaKeepsTheLimitInForceAndTakesOnlyALargeReadCache) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // Both values are read before the panel opens, so the later comparisons are with what was in
    // force before Apply.
    const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
    const int cache = GDBGetReadCacheSize();
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "MemoryCacheOptionA");
    ASSERT_NE(page, nullptr);
    Type(page, "UndoRedoTF", "2048");
    Type(page, "TotalLimitTF", "500");
    Type(page, "VectorReadCacheTF", "30000");
    Press(panel, "ApplyB");
    // The field counts in units of 1024 bytes: 2048 * 1024 = 2097152. The preference keeps the
    // number as typed.
    EXPECT_EQ(TYRNUndoManager::Get()->GetMemQuota(), 2097152);
    EXPECT_EQ(Stored("MemCacheUndoRedo"), "2048");
    EXPECT_EQ(TYRNMemoryManager::GetTotalMemLimit(), limit);
    // The typed 500 is not stored; the limit in force is written instead, divided by 1024 to match
    // the field's unit.
    EXPECT_EQ(Stored("MemTotalLimit"), std::to_string(limit / 1024));
    EXPECT_EQ(GDBGetReadCacheSize(), cache);
    EXPECT_NE(Stored("GDBReadCacheSize"), "30000");

    // The read cache's default goes into the field at once, and in force on
    // Apply.
    FindBelow(page, "VectorReadCacheB")->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    // Just the field has changed at this point. The next line types over the default, so that the
    // value applied is one the button could not have supplied.
    EXPECT_EQ(Text(page, "VectorReadCacheTF"), "40000");
    Type(page, "VectorReadCacheTF", "50000");
    Press(panel, "ApplyB");
    EXPECT_EQ(GDBGetReadCacheSize(), 50000);
    EXPECT_EQ(Stored("GDBReadCacheSize"), "50000");
    Press(panel, "CancelB");
    // A newly opened panel has to fill its field from the settings, so 2048 here shows that the
    // quota comes back in the field's unit and not in bytes.
    panel = optionsdialog::Open();
    EXPECT_EQ(Text(Page(panel, "MemoryCacheOptionA"), "UndoRedoTF"), "2048");
    Press(panel, "CancelB");
  });
}

// The floors are 0 for the snap and weed tolerances and 2 for the search tolerance.
TEST(VectorEditingOptionArea, TolerancesBelowTheirFloorAreRaisedAsTypedAndStoredInOrder) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "VectorEditingOptionA");
    ASSERT_NE(page, nullptr);
    // Untouched fields show two decimals, unlike the corrected values below, which show one.
    EXPECT_EQ(Text(page, "SnapTF"), "5.00");
    EXPECT_EQ(Text(page, "SearchTF"), "5.00");
    EXPECT_EQ(Text(page, "WeedVerticesTF"), "0.00");
    EXPECT_FALSE(On<WUXOptionMenu>(page, "SearchOM")->IsSensitive());
    struct Case {
      const char* field;
      const char* typed;
      const char* shown;
    } const cases[] = {{"SnapTF", "-3", "0.0"},  {"SearchTF", "1", "2.0"}, {"WeedVerticesTF", "-0.5", "0.0"},
                       {"SnapTF", "7.5", "7.5"}, {"SearchTF", "3", "3"},   {"WeedVerticesTF", "1.25", "1.25"}};
    // A value below its floor is replaced as soon as it is typed: 1 in SearchTF becomes "2.0". An
    // accepted value keeps its typed form, so 3 stays "3". The order of the cases matters, because
    // the last three leave 7.5, 3 and 1.25 in the fields for Apply to store.
    for (const Case& c : cases) {
      Type(page, c.field, c.typed);
      EXPECT_EQ(Text(page, c.field), c.shown) << c.field << " " << c.typed;
    }
    On<WUXOptionMenu>(page, "WeedVerticesOM")->SetSelection(2, 1, 0);
    Press(panel, "ApplyB");
    // Tolerances are stored with six decimals however they were typed, so "7.5" becomes
    // "7.500000"; the unit below is stored as the index of the menu item.
    EXPECT_EQ(Stored("SnapTolerance"), "7.500000");
    EXPECT_EQ(Stored("SearchTolerance"), "3.000000");
    EXPECT_EQ(Stored("WeedTolerance"), "1.250000");
    EXPECT_EQ(Stored("WeedToleranceUnit"), "2");
    // Unchanged settings are not written.
    EXPECT_EQ(Stored("SnapToleranceUnit"), "<absent>");
    EXPECT_EQ(Stored("SnapDefault"), "<absent>");
    Press(panel, "CancelB");
  });
}

TEST(ImageryOptionArea, ShowsStoredChoicesWhateverTheirCaseAndStoresTheEnhancementByItsCode) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // The preferences are set before the window opens, because the page picks its menu items from
    // them when it is made.
    WPrefSet("DefaultEnhancement", "4");
    WPrefSet("ZoomLoadingMethod", "zoomunchanged");
    WPrefSet("ResampleMethod", "Cubic");
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "ImageryOptionA");
    ASSERT_NE(page, nullptr);
    // Each menu maps its stored form to a label: code 4 shows "Root", the all-lowercase zoom
    // method still finds its item, and "Cubic" shows the longer "Cubic Convolution".
    EXPECT_STREQ(On<WUXOptionMenu>(page, "DefaultVisualEnhancementOM")->GetText(), "Root");
    EXPECT_STREQ(On<WUXOptionMenu>(page, "LoadingZoomOM")->GetText(), "Don't Change the Zoom");
    EXPECT_STREQ(On<WUXOptionMenu>(page, "DefaultResamplingMethodOM")->GetText(), "Cubic Convolution");
    // The box is pressed although this test stores nothing for it, so pressed is its default.
    EXPECT_TRUE(On<WUXCheckBox>(page, "LoadRasters1To1CB")->GetPressed());
    On<WUXOptionMenu>(page, "DefaultVisualEnhancementOM")->SetText("@@Adaptive", 1);
    On<WUXOptionMenu>(page, "OverviewMethodOM")->SetSelection(1, 1, 0);
    Press(panel, "ApplyB");
    // The enhancement is chosen by its text but stored as its code, 11.
    EXPECT_EQ(Stored("DefaultEnhancement"), "11");
    EXPECT_EQ(Stored("OverviewGeneration"), "1");
    // The stored word survives Apply; the menu's label "Cubic Convolution" does not replace it.
    EXPECT_EQ(Stored("ResampleMethod"), "Cubic");
    // The check box was left alone, so Apply does not write its default.
    EXPECT_EQ(Stored("ZoomOnetoOne"), "<absent>");
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace layeroptionpages_test
