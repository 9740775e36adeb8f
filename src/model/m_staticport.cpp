// Port definitions read from and written to the library, the names of the
// data and sub types, and the category tree that module definitions are
// filed into by path.
#include "model/m_staticport.h"

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_staticmodule.h"

namespace {

struct PortNamedCode {
  int code;
  const char* name;
};

// The breakpoint forms of the tables write under their plain names and the
// plain names read as the plain forms, which come first.
const PortNamedCode kDataTypes[] = {{1, "Any"},       {2, "Raster"},     {101, "Bitmap"},  {116, "Vector"},
                                    {65652, "Table"}, {131188, "Point"}, {262260, "Line"}, {524404, "Area"},
                                    {121, "SIG"},     {140, "Text"},     {150, "GEO"},     {160, "ORB"},
                                    {170, "LUT"},     {172, "LUT"},      {171, "PCT"},     {173, "PCT"},
                                    {180, "BIN"},     {181, "Array"},    {214, "GCP"}};
// A name's position is its sub type code, so "Raster16u" is 3 and "VectorTable" is 8; inserting or
// reordering names would change what stored codes mean.
const char* const kSubTypes[] = {"Any",         "Raster8u",   "Raster16s",     "Raster16u",  "Raster32r",
                                 "VectorPoint", "VectorLine", "VectorPolygon", "VectorTable"};

const char* PortLeafText(const XOMParseTreeNode* node) { return static_cast<const PTNString*>(node)->GetValue(); }

}  // namespace

// Works in both directions but not for equal types: 170 with 172 matches, 170 with 170 or 173 does
// not.
bool MIsBreakpointPair(int type, int given) {
  return (type == kMPortLUT && given == kMPortLUTBreak) || (type == kMPortPCT && given == kMPortPCTBreak) ||
         (type == kMPortLUTBreak && given == kMPortLUT) || (type == kMPortPCTBreak && given == kMPortPCT);
}

const char* MPortDataTypeName(int type) {
  for (const PortNamedCode& entry : kDataTypes)
    if (entry.code == type) return entry.name;
  return "Unknown";
}

// A null name fails the test on each entry and so ends at -1, like an unknown one.
int MPortDataTypeFromName(const char* name) {
  for (const PortNamedCode& entry : kDataTypes)
    if (name && IMPSameName(entry.name, name)) return entry.code;
  return -1;
}

// These keywords are not the library's type names: 262260 is "Line" to MPortDataTypeName but
// "ARCS" here. The plain vector type, 116, has no keyword and gives "UNKNOWN".
const char* MPortLayerTypeKeyword(int type) {
  switch (type) {
    case kMPortRaster:
      return "Raster";
    case kMPortTable:
      return "TABLE";
    case kMPortPoint:
      return "POINTS";
    case kMPortLine:
      return "ARCS";
    case kMPortArea:
      return "WHOLE_POLYGONS";
    default:
      return "UNKNOWN";
  }
}

MStaticPort::MStaticPort(MStaticModule* module, const PTNSubTree* tree, int expectedType)
    : module_(module), portType_(expectedType), expectedType_(expectedType) {
  DebugOver(3, "<MStaticPort::MStaticPort>");
  // A port without "PortType" is of the kind of the list it stands in, so
  // that an output list does not make inputs.
  if (tree) Initialize(tree);
}

MStaticPort::~MStaticPort() { DebugOver(3, "<MStaticPort::~MStaticPort>"); }

const char* MStaticPort::GetClassName() const {
  DebugOver(3, "<MStaticPort::GetClassName>");
  return "MStaticPort";
}

// The module's lookup of this port's name must lead back to this very object, so of two ports
// sharing a name at most one passes, and a port without a module fails.
int MStaticPort::Validate() const {
  DebugOver(3, "<MStaticPort::Validate>");
  if (!master_.empty() && !GetMasterPort()) return 0;
  return module_ && module_->GetNamedPort(name_.c_str()) == this;
}

// The master is looked up by name on each call and no pointer is kept, so a port may name a master
// that is read after it.
MStaticPort* MStaticPort::GetMasterPort() const {
  DebugOver(3, "<MStaticPort::GetMasterPort>");
  if (master_.empty()) return nullptr;
  auto* port = module_ ? static_cast<MStaticPort*>(module_->GetNamedPort(master_.c_str())) : nullptr;
  if (!port)
    DebugOver(1, "<Failed to find MasterPort %s for Module %s>", master_.c_str(),
              module_ ? module_->GetShortName() : "");
  return port;
}

// Any code but 1 is written as input. The text is a copy that the caller must release with free,
// as Serialize does.
char* MStaticPort::ConvertPortTypeToString(int type) {
  DebugOver(3, "<MStaticPort::ConvertPortTypeToString>");
  return IMPCopyText(type == kMOutputPortType ? "OutputPortType" : "InputPortType");
}

// Anything but "InputPortType", a null text included, reads as output.
int MStaticPort::ConvertStringToPortType(const char* text) {
  DebugOver(3, "<MStaticPort::ConvertStringToPortType>");
  return text && IMPSameName(text, "InputPortType") ? kMInputPortType : kMOutputPortType;
}

const char* MStaticPort::ConvertSubTypeToString(int subType) {
  return subType >= 0 && subType < static_cast<int>(sizeof kSubTypes / sizeof kSubTypes[0]) ? kSubTypes[subType]
                                                                                            : "Any";
}

int MStaticPort::ConvertStringToSubType(const char* text) {
  if (!text) return 0;
  // "Raster32" is a second spelling of "Raster32r". The 4 is that name's position in kSubTypes and
  // must follow it if the table changes.
  if (IMPSameName(text, "Raster32")) return 4;
  for (int i = 0; i < static_cast<int>(sizeof kSubTypes / sizeof kSubTypes[0]); ++i)
    if (IMPSameName(text, kSubTypes[i])) return i;
  return 0;
}

// A child is matched on its key and its leaf class together. Absent keys leave the member defaults
// in place, and a repeated key overwrites the earlier value.
void MStaticPort::Initialize(const PTNSubTree* tree) {
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    bool isInt = MIsLeaf(node, "PTNInteger");
    bool isBool = MIsLeaf(node, "PTNBool");
    // Testing the leaf class before the key is what makes the casts in the branches below valid: a
    // "LayerMin" stored as text never reaches the integer cast.
    auto text = [&](const char* k) { return isText && IMPSameName(key, k); };
    auto number = [&](const char* k) { return isInt && IMPSameName(key, k); };
    auto flag = [&](const char* k) { return isBool && IMPSameName(key, k); };
    int boolValue = isBool ? static_cast<const PTNBool*>(node)->GetValue() : 0;
    if (text("Type")) {
      // An unknown type name stores -1, which Serialize would write as "Unknown".
      type_ = MPortDataTypeFromName(PortLeafText(node));
    } else if (text("SubType")) {
      subType_ = ConvertStringToSubType(PortLeafText(node));
    } else if (text("Name")) {
      name_ = PortLeafText(node);
    } else if (text("HintText")) {
      hint_ = PortLeafText(node);
    } else if (text("Label")) {
      label_ = PortLeafText(node);
    } else if (text("PortType")) {
      portType_ = ConvertStringToPortType(PortLeafText(node));
      // The mismatch is only reported: the port keeps the kind named in its definition, not the
      // kind of its list.
      if (portType_ != expectedType_)
        DebugOver(0, "<MStaticPort::Initialize - A port in %s was given the wrong PortType>",
                  module_ ? module_->GetShortName() : "");
    } else if (text("MasterPort")) {
      master_ = PortLeafText(node);
    } else if (text("ZeroLayerWhenPortConnected")) {
      zeroLayerPort_ = PortLeafText(node);
    } else if (number("LayerMin")) {
      layerMin_ = static_cast<const PTNInteger*>(node)->GetValue();
    } else if (number("LayerMax")) {
      layerMax_ = static_cast<const PTNInteger*>(node)->GetValue();
    } else if (flag("IsFatPort")) {
      fat_ = boolValue;
    } else if (flag("OverRideMasterMinMax")) {
      overrideMaster_ = boolValue;
    } else if (flag("IsTemplate")) {
      template_ = boolValue;
    } else if (flag("IsMandatory")) {
      mandatory_ = boolValue;
    } else if (flag("IsCacheable")) {
      cacheable_ = boolValue;
    } else if (flag("IsSecondary")) {
      secondary_ = boolValue;
    } else {
      // A known key with the wrong leaf class ends here too; reading goes on with the next child.
      DebugOver(0, "<MStaticPort::Initialize() - Unknown token (%s,%s) in modules.dat>", key, node->GetClassName());
    }
  }
}

PTNSubTree* MStaticPort::Serialize() const {
  DebugOver(3, "<MStaticPort::Serialize>");
  auto* tree = new PTNSubTree("MStaticPort");
  auto add = [&](const char* key, const char* value) { tree->AddChild(new PTNString(key, value)); };
  auto addInt = [&](const char* key, int value) { tree->AddChild(new PTNInteger(key, value)); };
  auto addBool = [&](const char* key, int value) { tree->AddChild(new PTNBool(key, value)); };
  add("Name", name_.c_str());
  add("HintText", hint_.c_str());
  add("Label", label_.c_str());
  addInt("LayerMax", layerMax_);
  addInt("LayerMin", layerMin_);
  addBool("IsFatPort", fat_);
  addBool("IsMandatory", mandatory_);
  addBool("IsTemplate", template_);
  addBool("OverRideMasterMinMax", overrideMaster_);
  addBool("IsCacheable", cacheable_);
  addBool("IsSecondary", secondary_);
  // This text is a heap copy to be freed here, unlike the type and sub type names below, which are
  // constants.
  char* portType = ConvertPortTypeToString(portType_);
  add("PortType", portType);
  std::free(portType);
  add("Type", MPortDataTypeName(type_));
  add("SubType", ConvertSubTypeToString(subType_));
  if (!master_.empty()) add("MasterPort", master_.c_str());
  if (!zeroLayerPort_.empty()) add("ZeroLayerWhenPortConnected", zeroLayerPort_.c_str());
  return tree;
}

namespace {

// Null until the first top-level category is made and again after DestroyCategories, so code that
// reads it directly must test it.
XOMArray* gTopCategories = nullptr;

XOMArray& TopCategories() {
  if (!gTopCategories) {
    gTopCategories = new XOMArray;
    IMPAtExit(MCategory::DestroyCategories);
  }
  return *gTopCategories;
}

MCategory* FindIn(const XOMArray& list, const std::string& name) {
  for (int i = 0; i < list.GetCount(); ++i) {
    XOMObject* child = list[i];
    // A category's list can hold module definitions beside sub-categories, so the class is tested
    // before the cast.
    if (std::strcmp(child->GetClassName(), "MCategory") != 0) continue;
    auto* category = static_cast<MCategory*>(child);
    if (category->GetName() && IMPSameName(category->GetName(), name.c_str())) return category;
  }
  return nullptr;
}

}  // namespace

MCategory::MCategory(MCategory* parent, const PTNSubTree* tree) : parent_(parent) {
  // The list a category files itself in also owns it, which is why callers can drop the result of
  // new.
  if (parent)
    parent->AddChild(this);
  else
    TopCategories().Add(this);
  if (!tree) return;
  const XOMArray& nodes = tree->GetChildren();
  for (int i = 0; i < nodes.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(nodes[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    if (isText && IMPSameName(key, "Name")) {
      name_ = PortLeafText(node);
      DebugOver(3, "<MCategory[%s] constructor>", name_.c_str());
    } else if (isText && IMPSameName(key, "LongName")) {
      longName_ = PortLeafText(node);
    } else if (isText && IMPSameName(key, "ChildrenType")) {
      childrenType_ = PortLeafText(node);
    } else if (MIsLeaf(node, "PTNSubTree") && IMPSameName(key, "Children")) {
      const XOMArray& list = static_cast<const PTNSubTree*>(node)->GetChildren();
      for (int j = 0; j < list.GetCount(); ++j) {
        auto* child = static_cast<const XOMParseTreeNode*>(list[j]);
        // Sub-categories go through this same constructor, so the whole subtree is read
        // recursively, in the order in which it is stored.
        if (MIsLeaf(child, "PTNSubTree") && IMPSameName(child->GetName(), "MCategory"))
          new MCategory(this, static_cast<const PTNSubTree*>(child));
      }
    }
  }
}

MCategory::~MCategory() {
  // A category must not stay listed where it was filed once it is gone.
  if (!detached_) {
    if (parent_)
      parent_->children_.Remove(this);
    else if (gTopCategories)
      gTopCategories->Remove(this);
  }
  // Only sub-categories are deleted; filed modules are not owned. The class test below still calls
  // each child, so those modules must exist when their category is destroyed.
  XOMArray children(children_);
  children_.Empty();
  for (int i = 0; i < children.GetCount(); ++i)
    if (std::strcmp(children[i]->GetClassName(), "MCategory") == 0) {
      auto* category = static_cast<MCategory*>(children[i]);
      // Tells the child's destructor not to look for itself in this category's list.
      category->detached_ = true;
      delete category;
    }
}

// Walks down one level for each part: "A|B" finds "A" among the top categories, then "B" among the
// children of "A". One missing part makes the whole result null; there is no partial match.
MCategory* MCategory::FindCategory(const char* path) {
  if (!path || !gTopCategories) return nullptr;
  const XOMArray* list = gTopCategories;
  MCategory* found = nullptr;
  for (const std::string& part : MSplitFields(path, '|')) {
    found = FindIn(*list, part);
    if (!found) return nullptr;
    list = &found->children_;
  }
  return found;
}

XOMArray* MCategory::GetCategoryList() { return gTopCategories; }

void MCategory::DestroyCategories() {
  XOMArray* list = gTopCategories;
  // Cleared before anything is deleted, so a lookup during the teardown finds no categories and a
  // second call returns at once.
  gTopCategories = nullptr;
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* category = static_cast<MCategory*>((*list)[i]);
    // Without this mark the destructor could try to take the category out of a list that is being
    // torn down.
    category->detached_ = true;
    delete category;
  }
  list->Empty();
  delete list;
}

XOMObject* MReadStaticPort(MStaticModule* module, const PTNSubTree* tree, int expectedType) {
  return new MStaticPort(module, tree, expectedType);
}

MStaticModule* MReadTopCategory(const PTNSubTree* tree) {
  // The new category is kept by the top list it files itself in. No module definition comes of it,
  // hence the null result.
  new MCategory(nullptr, tree);
  return nullptr;
}

// Categories are not created on demand: the whole path must have been read before a module is
// filed into it, otherwise the result is 0 and the module stays unfiled.
int MFileIntoCategory(const char* path, MStaticModule* module) {
  MCategory* category = MCategory::FindCategory(path);
  if (!category) return 0;
  category->AddChild(module);
  return 1;
}
