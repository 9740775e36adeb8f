/*
 * Checks how ports and categories are read from definition text, looked up by name and written
 * back, together with the tables that translate type codes to names. The port test builds one
 * definition, fetches its two ports and serializes them, so defaults, lookup and output are seen
 * on the same objects. The category test works on a list shared by the whole process: it fills the
 * list through MReadTopCategory, files a definition into it, and empties it with DestroyCategories
 * at the end.
 */
#include "model/m_staticport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xom/parsetree.h"
#include "model/m_staticmodule.h"
#include "modeltest.h"

namespace m_staticport_test {

namespace {

using modeltest::MakeDefinition;
using modeltest::ParseText;

// Gives null both for a missing key and for one that is not a string. The text belongs to the
// tree, so the tree has to outlive its use.
const char* LeafOf(const PTNSubTree* tree, const char* key) {
  auto* node = static_cast<const PTNString*>(tree->GetChild(key, "PTNString"));
  return node ? node->GetValue() : nullptr;
}

}  // namespace

TEST(StaticPort, KeysDefaultAndRoundTripTheWayTheLibraryWritesThem) {
  std::unique_ptr<modeltest::StandInKind> definition(MakeDefinition(
      "(Name String \"Ports\")\n"
      "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"In\")\n(Type String \"raster\")\n"
      "(SubType String \"Raster32\")\n)\n)\n"
      "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out\")\n(PortType String \"InputPortType\")\n"
      "(LayerMax Integer 4)\n(IsMandatory Bool FALSE)\n(MasterPort String \"In\")\n(Bogus Integer 3)\n)\n)\n"));
  ASSERT_EQ(definition->GetInputPorts().GetCount(), 1);
  ASSERT_EQ(definition->GetOutputPorts().GetCount(), 1);
  // Names are matched without regard to case: "in" finds "In" and "OUT" finds "Out".
  auto* in = static_cast<MStaticPort*>(definition->GetNamedPort("in"));
  auto* out = static_cast<MStaticPort*>(definition->GetNamedPort("OUT"));
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // Without LayerMax a port takes exactly one layer; without IsMandatory
  // it must be connected.
  EXPECT_EQ(in->GetLayerMin(), 0);
  EXPECT_EQ(in->GetLayerMax(), 1);
  EXPECT_EQ(in->IsMandatory(), 1);
  EXPECT_EQ(in->GetType(), kMPortRaster);
  // "Raster32" is read as code 4, and code 4 is written back below as "Raster32r", so the text may
  // change on a round trip while the code does not.
  EXPECT_EQ(in->GetSubType(), 4);
  // A port listed among the outputs keeps the input type it was given.
  EXPECT_EQ(out->GetPortType(), kMInputPortType);
  EXPECT_EQ(out->GetLayerMax(), 4);
  EXPECT_EQ(out->IsMandatory(), 0);
  // The text holds just the name "In"; the port turns it into a pointer to the port of that name
  // in the same definition.
  EXPECT_EQ(out->GetMasterPort(), in);
  EXPECT_EQ(in->GetMasterPort(), nullptr);
  EXPECT_TRUE(in->Validate());
  EXPECT_TRUE(out->Validate());

  std::unique_ptr<PTNSubTree> tree(in->Serialize());
  EXPECT_STREQ(LeafOf(tree.get(), "SubType"), "Raster32r");
  EXPECT_STREQ(LeafOf(tree.get(), "Type"), "Raster");
  EXPECT_STREQ(LeafOf(tree.get(), "PortType"), "InputPortType");
  // A port without a master leaves the key out instead of writing an empty one.
  EXPECT_EQ(tree->GetChild("MasterPort", "PTNString"), nullptr);
  std::unique_ptr<PTNSubTree> outTree(out->Serialize());
  EXPECT_STREQ(LeafOf(outTree.get(), "MasterPort"), "In");
  // A port whose master is not among its module's ports does not validate.
  MStaticPort orphan(definition.get(), outTree.get(), 0);
  std::unique_ptr<PTNSubTree> lost(
      ParseText("(MStaticPort SubTree\n(Name String \"In\")\n(MasterPort String \"None\")\n)\n"));
  MStaticPort stray(definition.get(), lost.get(), 0);
  // "None" is treated as an ordinary port name, and the definition has no such port.
  EXPECT_FALSE(stray.Validate());
  EXPECT_FALSE(orphan.Validate());
}

TEST(StaticPort, DataTypeAndSubTypeNames) {
  struct Case {
    int code;
    const char* written;
    const char* read;
    int readAs;
  } cases[] = {{kMPortLUTBreak, "LUT", "lut", kMPortLUT},
               {kMPortPCTBreak, "PCT", "PCT", kMPortPCT},
               {kMPortArea, "Area", "area", kMPortArea},
               {9999, "Unknown", "Nonsense", -1}};
  // The two directions are not inverses: kMPortLUTBreak is written as "LUT", but "lut" is read as
  // kMPortLUT. An unknown code gives "Unknown", an unknown name gives -1.
  for (const Case& c : cases) {
    EXPECT_STREQ(MPortDataTypeName(c.code), c.written) << c.code;
    EXPECT_EQ(MPortDataTypeFromName(c.read), c.readAs) << c.read;
  }
  EXPECT_EQ(MStaticPort::ConvertStringToSubType("vectorline"), 6);
  // An unknown subtype name falls back to 0, unlike an unknown data type name, which gives -1.
  EXPECT_EQ(MStaticPort::ConvertStringToSubType("Raster64"), 0);
  EXPECT_STREQ(MStaticPort::ConvertSubTypeToString(42), "Any");
  EXPECT_STREQ(MPortLayerTypeKeyword(kMPortLine), "ARCS");
  // A vector type as such has no layer keyword, while the line type has one.
  EXPECT_STREQ(MPortLayerTypeKeyword(kMPortVector), "UNKNOWN");
}

TEST(ModuleCategory, PathsSearchTheFirstMatchingTopCategoryOnly) {
  std::unique_ptr<PTNSubTree> first(
      ParseText("(MCategory SubTree\n(Name String \"Imagery\")\n(Children SubTree\n"
                "(MCategory SubTree\n(Name String \"Filters\")\n(ChildrenType String \"Categories\")\n)\n)\n)\n"));
  std::unique_ptr<PTNSubTree> second(
      ParseText("(MCategory SubTree\n(Name String \"IMAGERY\")\n(Children SubTree\n"
                "(MCategory SubTree\n(Name String \"Arithmetic\")\n)\n)\n)\n"));
  // Reading a category answers null; the category is reached through the category list instead.
  // The count of 2 below shows that names differing just in case are not merged.
  EXPECT_EQ(MReadTopCategory(first.get()), nullptr);
  MReadTopCategory(second.get());
  ASSERT_EQ(MCategory::GetCategoryList()->GetCount(), 2);
  MCategory* filters = MCategory::FindCategory("imagery|filters");
  ASSERT_NE(filters, nullptr);
  // The type given in the text wins over the default "Modules", which the top category shows
  // further down.
  EXPECT_STREQ(filters->GetChildrenType(), "Categories");
  EXPECT_STREQ(filters->GetParent()->GetName(), "Imagery");
  // "Arithmetic" sits under the second "Imagery", which is never searched.
  EXPECT_EQ(MCategory::FindCategory("Imagery|Arithmetic"), nullptr);
  MCategory* top = MCategory::FindCategory("Imagery");
  EXPECT_STREQ(top->GetChildrenType(), "Modules");

  // A definition filed under a category outlives it.
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(CategoryList String \"Imagery|Filters\")\n(Name String \"Median\")\n"));
  ASSERT_EQ(filters->GetChildren().GetCount(), 1);
  // The category holds the definition itself and not a copy, while the unique_ptr here remains its
  // owner.
  EXPECT_EQ(filters->GetChildren()[0], definition.get());
  // Ends the life of the category tree, so `filters` and `top` must not be used from here on.
  MCategory::DestroyCategories();
  EXPECT_EQ(MCategory::GetCategoryList(), nullptr);
  EXPECT_STREQ(definition->GetShortName(), "Median");
}

}  // namespace m_staticport_test
