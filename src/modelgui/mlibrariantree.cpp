// The librarian tree's items: each level fills its children when it is
// made, leaving out the "Common" category and the common modules, and
// turning a category's "All" child into the group entries.
#include "modelgui/mlibrariantree.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/low/vocabulary.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Builds the librarian tree from the top down, through constructors alone. Making the root item
// makes a category item for each accepted category, which makes its sub-category items, which make
// and sort the module leaves. Every item reads the layer type from its tree while it is being
// constructed, so that type has to be set on the tree before the root is made. A group entry's
// label also carries its filter: the text written for a layer type is parsed again when the entry
// collects its modules.
const char* const kFolderIcon = "m_treefolder.bmp";
const char* const kModuleIcon = "m_treemodule.bmp";

// Runs as an argument of the base constructor, so the resources are registered before the
// YXTTreeItem part of an item is built. The list itself adds no settings.
WUXResList ItemResources() {
  YXTRegisterResources();
  return WUXResList();
}

// Falls back from the long name to the plain name and then to "", so callers can compare and
// display the result without a null check.
const char* LongName(const MCategory* category) {
  if (category->GetLongName()) return category->GetLongName();
  return category->GetName() ? category->GetName() : "";
}

// Compares the exact class name, so an object reporting another name is passed over even if it
// derives from MCategory. The static casts to MCategory below rely on this test.
bool IsCategory(XOMObject* object) { return object && std::strcmp(object->GetClassName(), "MCategory") == 0; }

bool IsCommonModule(const char* name) {
  for (const char* common : {"MERGE", "SPLIT", "COMMENT", "EXPORT", "IMPORT", "VIEWBW", "VIEWRGB"})
    if (IMPSameName(name, common)) return true;
  return false;
}

// Outputs count here as well as inputs, primary and secondary alike. Array entries that are not
// MStaticPort objects are skipped.
bool HasPortOfType(MStaticModule* definition, int type) {
  for (XOMArray* ports : {&definition->GetInputPorts(), &definition->GetOutputPorts(), &definition->GetSecInputPorts(),
                          &definition->GetSecOutputPorts()})
    for (int i = 0; i < ports->GetCount(); ++i) {
      auto* port = dynamic_cast<MStaticPort*>((*ports)[i]);
      if (port && port->GetType() == type) return true;
    }
  return false;
}

// The layer type of a group text "All <type> Algorithms", else 0.
int GroupFilter(const char* text) {
  // A null text becomes an empty one, which has too few words and so gives no filter.
  std::istringstream words(text ? text : "");
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  // "All Algorithms" has only two words and returns 0, so that group takes every module that is
  // not a common one. "All Vector Algorithms" passes, and its middle word is looked up as a type.
  if (w.size() < 3 || !IMPSameName(w[0].c_str(), "All") || !IMPSameName(w[2].c_str(), "Algorithms")) return 0;
  // The label says "Image" where the type lookup is asked for "Raster", so this one word is
  // translated back first.
  return MPortDataTypeFromName(IMPSameName(w[1].c_str(), "Image") ? "Raster" : w[1].c_str());
}

}  // namespace

// Several types may share a name: 170 and 172 both give "LUT". The name therefore does not lead
// back to one particular number.
const char* MLibrarianLayerTypeName(int type) {
  switch (type) {
    case 2:
      return "Image";
    case 101:
      return "Bitmap";
    case 116:
      return "Vector";
    case 121:
      return "SIG";
    case 170:
    case 172:
      return "LUT";
    case 171:
    case 173:
      return "PCT";
    case 180:
      return "BIN";
    case 214:
      return "GCP";
    default:
      return "Applicable";
  }
}

MLibrarianTree::MLibrarianTree(WUXParent* parent, const char* name, int width, int height, int checkMarks)
    : YXTTree(parent, name, wuxXSize, width, wuxYSize, height, YXTResDragAndDropMode, -1, YXTResUseCheckMark,
              checkMarks ? 1 : 0, YXTResShowCheckBox, checkMarks ? 1 : 0) {}

MLibrarianTreeItem::MLibrarianTreeItem(YXTTree* tree, const char* text, const char* icon, int kind, void* object)
    : YXTTreeItem(tree, text, ItemResources(), 0), kind_(kind), object_(object) {
  SetEditable(0);
  if (icon && *icon) LinkToNewImage(icon);
}

MLibrarianTreeItem::MLibrarianTreeItem(YXTTreeItem* parent, const char* text, const char* icon, int kind, void* object)
    : YXTTreeItem(parent, text, ItemResources(), 0), kind_(kind), object_(object) {
  SetEditable(0);
  if (icon && *icon) LinkToNewImage(icon);
}

// The cast gives null for a missing tree or one of another class, and both then count as having no
// filter.
int MLibrarianTreeItem::LayerType() const {
  auto* tree = dynamic_cast<MLibrarianTree*>(GetTree());
  return tree ? tree->layerType : 0;
}

// Enter only opens an item and leaves an expanded one alone, while a double click toggles between
// the two states.
void MLibrarianTreeItem::ActionWhenEnterKey() {
  if (GetState() != YXTExpanded) SetState(YXTExpanded, 1);
}

void MLibrarianTreeItem::ActionWhenDoubleClicked() {
  SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1);
}

// Only the program sets check marks: a click on one leaves it as it was.
void MLibrarianTreeItem::ActionWhenChecked() { SetChecked(0, 0); }

void MLibrarianTreeItem::ActionWhenUnChecked() { SetChecked(1, 0); }

MLibrarianRootItem::MLibrarianRootItem(YXTTree* tree, XOMArray* categories, const char* const* longNames,
                                       const char* text, const char* icon)
    : MLibrarianTreeItem(tree, text, icon, 0, categories) {
  // Without a tree or a category array the root stays as an item with no children.
  if (!tree || !categories) return;
  for (int i = 0; i < categories->GetCount(); ++i) {
    XOMObject* object = (*categories)[i];
    if (!IsCategory(object)) continue;
    auto* category = static_cast<MCategory*>(object);
    if (IMPSameName(category->GetName(), "Common")) continue;
    if (longNames) {
      bool listed = false;
      // The list of names must end with a null pointer, which is what stops this loop.
      for (const char* const* name = longNames; *name && !listed; ++name)
        listed = IMPSameName(LongName(category), *name);
      if (!listed) continue;
    }
    auto* item = new MLibrarianCategoryItem(this, category, LongName(category), kFolderIcon);
    // With a layer type set, a category named "All" starts open; the others start closed.
    item->SetState(LayerType() && IMPSameName(LongName(category), "All") ? YXTExpanded : YXTCollapsed, 0);
  }
}

MLibrarianCategoryItem::MLibrarianCategoryItem(YXTTreeItem* parent, MCategory* category, const char* text,
                                               const char* icon)
    : MLibrarianTreeItem(parent, text, icon, 1, category) {
  XOMArray& children = category->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    if (!IsCategory(children[i])) continue;
    auto* child = static_cast<MCategory*>(children[i]);
    if (!IMPSameName(LongName(child), "All")) {
      new MLibrarianSubCategoryItem(this, child, LongName(child), kFolderIcon);
      continue;
    }
    // The "All" child stands beside this category as the group entries.
    YXTTreeItem* beside = GetParent() ? GetParent() : this;
    // Made before "All Algorithms", so the narrower group is added first. Type 116 gives the label
    // "All Vector Algorithms".
    if (const int type = LayerType()) {
      char group[64];
      std::snprintf(group, sizeof group, "All %s Algorithms", MLibrarianLayerTypeName(type));
      new MLibrarianSubCategoryItem(beside, child, group, kFolderIcon);
    }
    new MLibrarianSubCategoryItem(beside, child, "All Algorithms", kFolderIcon);
    SetDisplayable(0);
  }
}

MLibrarianSubCategoryItem::MLibrarianSubCategoryItem(YXTTreeItem* parent, MCategory* category, const char* text,
                                                     const char* icon)
    : MLibrarianTreeItem(parent, text, icon, 2, category) {
  SetState(YXTCollapsed, 0);
  // The label decides the filter. Names that do not fit the group pattern give 0, so ordinary
  // sub-categories are not filtered by port type.
  const int filter = GroupFilter(text);
  XOMArray& children = category->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* definition = dynamic_cast<MStaticModule*>(children[i]);
    if (!definition || IsCommonModule(definition->GetShortName())) continue;
    if (filter && !HasPortOfType(definition, filter)) continue;
    // Both strings must be non-null, as they are joined into a std::string. The short name comes
    // first, so it leads the sort order.
    const std::string label = std::string(definition->GetShortName()) + " : " + definition->GetComment();
    new MLibrarianStaticModuleItem(this, definition, label.c_str(), kModuleIcon);
  }
  SortChildren();
}

// The definition is held as a void pointer and cast straight back by GetDefinition, so it has to
// be passed in as exactly an MStaticModule pointer.
MLibrarianStaticModuleItem::MLibrarianStaticModuleItem(YXTTreeItem* parent, MStaticModule* definition, const char* text,
                                                       const char* icon)
    : MLibrarianTreeItem(parent, text, icon, 4, definition) {}

// Orders by byte value, so capitals come before small letters: "Zoom" sorts before "add". Items
// that are not module leaves, or that lack a text, compare as equal.
int MLibrarianStaticModuleItem::CompareItems(YXTTreeItem* other) {
  if (!other || !dynamic_cast<MLibrarianStaticModuleItem*>(other) || !GetText() || !other->GetText()) return 0;
  const int c = std::strcmp(GetText(), other->GetText());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
