/*
 * Checks a registry that ties a panel to an object and an optional qualifier, so that a panel
 * already made for that object can be found again. Lookup goes by the panel's class name, the
 * object and the qualifier, with letter case ignored in both texts. Entries do not keep their
 * panel or object alive; destroying either one removes them.
 */
#include "cv/app/uniquepanel.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnregistry.h"

namespace uniquepanel_test {

namespace {

class LayerPanel : public TYRNObject {
 public:
  LayerPanel() : TYRNObject(nullptr, "Layer panel") {}
  // Find matches this text and not the object name "Layer panel" given to the constructor.
  const char* GetClassName() const override { return "LayerPropertiesPanel"; }
};

TEST(UniquePanelTest, OneEntryPerPanelObjectAndQualifierInAnyCase) {
  TYRNOwned<UniquePanel> registry(new UniquePanel);
  TYRNOwned<TYRNObject> layer(new TYRNObject(nullptr, "Layer"));
  TYRNOwned<LayerPanel> panel(new LayerPanel);

  EXPECT_EQ(registry->Add(nullptr, layer.get(), nullptr), 0);
  EXPECT_EQ(registry->Add(panel.get(), nullptr, nullptr), 0);
  EXPECT_EQ(registry->Add(panel.get(), layer.get(), "Colours"), 1);
  EXPECT_EQ(registry->Add(panel.get(), layer.get(), "COLOURS"), 0);
  // A null qualifier is a key of its own beside "Colours", so the same panel and object get a
  // second entry.
  EXPECT_EQ(registry->Add(panel.get(), layer.get(), nullptr), 1);
  EXPECT_EQ(registry->Add(panel.get(), layer.get(), nullptr), 0);
  EXPECT_EQ(registry->GetLiveCount(), 2);

  EXPECT_EQ(registry->Find("layerpropertiespanel", layer.get(), "colours"), panel.get());
  EXPECT_EQ(registry->Find("LayerPropertiesPanel", layer.get(), nullptr), panel.get());
  EXPECT_EQ(registry->Find("LayerPropertiesPanel", layer.get(), "Other"), nullptr);
  EXPECT_EQ(registry->Find("MapPanel", layer.get(), nullptr), nullptr);
}

TEST(UniquePanelTest, DestroyingTheObjectOrThePanelRemovesItsEntries) {
  TYRNOwned<UniquePanel> registry(new UniquePanel);
  TYRNObject* first = new TYRNObject(nullptr, "First");
  TYRNOwned<TYRNObject> second(new TYRNObject(nullptr, "Second"));
  TYRNOwned<LayerPanel> shared(new LayerPanel);
  LayerPanel* own = new LayerPanel;
  // One panel for two objects, one of them under two qualifiers.
  ASSERT_EQ(registry->Add(shared.get(), second.get(), nullptr), 1);
  ASSERT_EQ(registry->Add(shared.get(), first, "a"), 1);
  ASSERT_EQ(registry->Add(shared.get(), first, "b"), 1);
  ASSERT_EQ(registry->Add(own, second.get(), "own"), 1);

  // Both entries of this object, "a" and "b", must go at once, taking the count from four to two.
  // The shared panel lives on and keeps its entry for the second object.
  first->DestroyNow();
  EXPECT_EQ(registry->GetLiveCount(), 2);
  EXPECT_EQ(registry->Find("LayerPropertiesPanel", second.get(), nullptr), shared.get());

  own->DestroyNow();
  EXPECT_EQ(registry->Find("LayerPropertiesPanel", second.get(), "own"), nullptr);
  EXPECT_EQ(registry->GetLiveCount(), 1);

  // The remaining entry still follows its object.
  second.reset();
  EXPECT_EQ(registry->GetLiveCount(), 0);
}

}  // namespace

}  // namespace uniquepanel_test
