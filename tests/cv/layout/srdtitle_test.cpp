/*
 * Checks how a title element turns its two texts into generated shapes, and how its setters treat
 * their input. The generating tests add a title to the fixture's surround, call Generate, and then
 * read the shapes, their style keys and their positions back from the generation layer. The last
 * test needs no generation: it follows the change flags, the limits and the replacement texts, and
 * then what is serialized.
 */
#include "cv/layout/srdtitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/tkvlut.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdtitle_test {
namespace {

using layouttest::LayoutApp;

SRDTitle* AddTitle(LayoutApp& app, const char* title, const char* subtitle, int alignment) {
  auto* element =
      new SRDTitle(app.surround, "Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, title, subtitle, 2.64, alignment);
  app.surround->AddSurroundElement(element);
  return element;
}

// A negative id ends the walk. The tests count on the title's shape coming before the subtitle's.
std::vector<int> Shapes(SRDObject* element) {
  std::vector<int> ids;
  GDBLayer_t* gdb = element->GetGenerationLayer()->GetGDBLayer();
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) ids.push_back(id);
  return ids;
}

// The string stays empty when the element has no such key, so "" means a missing style.
std::string KeyOf(SRDObject* element, const char* virtualKey) {
  std::string key;
  element->GetREPStyleKey(virtualKey, &key);
  return key;
}

std::string ShapeKey(SRDObject* element, int id) {
  const char* key = LUTGetRepCode2(element->GetGenerationLayer()->GetGDBLayer(), id);
  return key ? key : "";
}

TEST(SRDTitle, TheAlignmentChoosesTheKeysOfBothTexts) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Alignment 7 is none of the values 0 to 3 used elsewhere here, and it falls back to the
    // left-aligned keys.
    SRDTitle* odd = AddTitle(app, "Town map", "1:1000", 7);
    EXPECT_STREQ(odd->GetTitleKey(), "LftTtl");
    ASSERT_EQ(odd->Generate(1), 1);
    std::vector<int> ids = Shapes(odd);
    ASSERT_EQ(ids.size(), 2u);
    GDBLayer_t* gdb = odd->GetGenerationLayer()->GetGDBLayer();
    EXPECT_EQ(ShapeKey(odd, ids[0]), KeyOf(odd, "LftTtl"));
    EXPECT_EQ(ShapeKey(odd, ids[1]), KeyOf(odd, "LftSub"));
    EXPECT_FALSE(KeyOf(odd, "LftSub").empty());
    EXPECT_STREQ(GDBGetText(gdb, ids[0]), "Town map");
    EXPECT_STREQ(GDBGetText(gdb, ids[1]), "1:1000");
    EXPECT_STREQ(app.surround->GetRST()->GetGroupNameById(odd->GetRSTGroup()), "@@Title");
    EXPECT_EQ(odd->GetKeyTable().GetCount(), 6) << "no justified styles";

    // Justified has no styles of the maker's: the texts go without.
    SRDTitle* justified = AddTitle(app, "Town map", "1:1000", 3);
    // A missing style is no failure: Generate still returns 1 and the shapes merely carry no key.
    ASSERT_EQ(justified->Generate(1), 1);
    EXPECT_EQ(KeyOf(justified, "JstTtl"), "");
    for (int id : Shapes(justified)) EXPECT_EQ(ShapeKey(justified, id), "") << id;
  });
}

TEST(SRDTitle, ASubtitleAloneHangsBelowTheReferenceBySpacingAndItsHeight) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // An empty title makes no shape, so the subtitle is the only one.
    SRDTitle* title = AddTitle(app, "", "Survey sheet", 0);
    ASSERT_EQ(title->Generate(1), 1);
    std::vector<int> ids = Shapes(title);
    ASSERT_EQ(ids.size(), 1u);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(title->GetGenerationLayer());
    // Its style's 3.06 mm are 3.06 m at 1:1000.
    const double height = 3.06;
    int count = 0;
    const GDBVertex* at = GDBGetVerticesRef(layer->GetGDBLayer(), ids[0], &count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(at->x, 1000, 1e-6);
    // The spacing of 2.64 mm scales to 2.64 m in the same way, so y is 5000 - 5.70 = 4994.30,
    // while x stays at the reference's 1000.
    EXPECT_NEAR(at->y, 5000 - (2.64 + height), 1e-6);
  });
}

TEST(SRDTitle, SettersClampAndMarkAndMissingTextsComeFromTheDescriptions) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDTitle* title = AddTitle(app, "A", "B", 1);
    title->ClearAllFlags();
    // Spacing is held between 0 and 100000: -1 becomes 0 and 200000 becomes 100000.
    title->SetSpacing(-1);
    EXPECT_EQ(title->GetSpacing(), 0);
    EXPECT_TRUE(title->NeedsRegeneration());
    title->SetSpacing(200000);
    EXPECT_EQ(title->GetSpacing(), 100000);
    title->ClearAllFlags();
    // Setting the values already held must raise no flag, or each Apply without a change would
    // mark the title as changed.
    title->SetTitle("A");
    title->SetAlignment(1);
    EXPECT_EQ(title->GetFlags(), 0u);
    title->SetSubtitle("C");
    EXPECT_TRUE(title->IsChanged());

    title->SetTitleValues(nullptr, nullptr, 3, 2);
    EXPECT_EQ(title->GetTitle(), "Sheet") << "the map's description";
    EXPECT_EQ(title->GetSubtitle(), "Town") << "the apply area's";
    EXPECT_EQ(title->GetAlignment(), 2);
    // Without a surround there are no descriptions to take, so fixed texts fill in for the null
    // ones.
    auto* loose = new SRDTitle(nullptr, "Loose");
    EXPECT_EQ(loose->GetTitle(), "Title");
    loose->SetTitleValues(nullptr, nullptr, 2.64, 1);
    EXPECT_EQ(loose->GetTitle(), "Title");
    EXPECT_EQ(loose->GetSubtitle(), "Subtitle");
    loose->DestroyNow();

    // The texts are kept with the surround, the look with any tree.
    PTNSubTree common("InstanceInfo");
    title->CommonSerialize(&common);
    EXPECT_EQ(common.GetChild("Title"), nullptr);
    // The 3 and the 2 come from the SetTitleValues call above.
    EXPECT_EQ(common.GetChildAsDouble("Spacing"), 3);
    EXPECT_EQ(common.GetChildAsInteger("Alignment"), 2);
  });
}

}  // namespace
}  // namespace srdtitle_test
