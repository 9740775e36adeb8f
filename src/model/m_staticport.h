// Port definitions of the module library and the data type codes that
// ports, port definitions and pipes share.
#pragma once

#include "base/xom/events.h"

#include <string>

class MStaticModule;
class PTNSubTree;

// Port data types; the vector kinds keep 116 in their low 16 bits.
enum MPortDataType {
  kMPortAny = 1,
  kMPortRaster = 2,
  kMPortBitmap = 101,
  kMPortVector = 116,
  kMPortTable = 65652,
  kMPortPoint = 131188,
  kMPortLine = 262260,
  kMPortArea = 524404,
  kMPortSIG = 121,
  kMPortText = 140,
  kMPortGEO = 150,
  kMPortORB = 160,
  kMPortLUT = 170,
  kMPortPCT = 171,
  kMPortLUTBreak = 172,
  kMPortPCTBreak = 173,
  kMPortBIN = 180,
  kMPortArray = 181,
  kMPortGCP = 214
};

enum { kMInputPortType = 0, kMOutputPortType = 1 };

// The name of a data type ("Unknown" for a code without one) and back (-1
// for an unknown name).
const char* MPortDataTypeName(int type);
int MPortDataTypeFromName(const char* name);
// Whether the type is one of the vector family (low 16 bits 116).
inline bool MIsVectorType(int type) { return (type & 0xffff) == kMPortVector; }
// Whether a layer of the given type turns a port or pipe of the other
// type into its own: a table and its breakpoint form.
bool MIsBreakpointPair(int type, int given);
// The "LAYER_TYPE" keyword a vector layer of that port type carries.
const char* MPortLayerTypeKeyword(int type);

class MStaticPort : public XOMEvObject {
 public:
  // Reads the definition from its subtree; `expectedType` is the kind of
  // port list (0 input, 1 output) it stands in.
  MStaticPort(MStaticModule* module, const PTNSubTree* tree, int expectedType);
  ~MStaticPort() override;

  const char* GetClassName() const override;
  int Validate() const override;
  XOMKey Key() const override { return XOMKey(name_.c_str()); }

  void Initialize(const PTNSubTree* tree);
  PTNSubTree* Serialize() const;
  MStaticPort* GetMasterPort() const;

  static char* ConvertPortTypeToString(int type);
  static int ConvertStringToPortType(const char* text);
  static const char* ConvertSubTypeToString(int subType);
  static int ConvertStringToSubType(const char* text);

  MStaticModule* GetModule() const { return module_; }
  int GetType() const { return type_; }
  int GetSubType() const { return subType_; }
  int GetPortType() const { return portType_; }
  int IsFatPort() const { return fat_; }
  int IsMandatory() const { return mandatory_; }
  int IsCacheable() const { return cacheable_; }
  int IsSecondary() const { return secondary_; }
  int IsTemplate() const { return template_; }
  const char* GetName() const { return name_.c_str(); }
  const char* GetHintText() const { return hint_.c_str(); }
  const char* GetLabel() const { return label_.c_str(); }
  int GetLayerMin() const { return layerMin_; }
  int GetLayerMax() const { return layerMax_; }
  const char* GetMasterPortName() const { return master_.c_str(); }
  const char* GetZeroLayerPortName() const { return zeroLayerPort_.c_str(); }
  int IsOverRideMasterMinMax() const { return overrideMaster_; }

 private:
  MStaticModule* module_;
  int type_ = kMPortAny;
  int subType_ = 0;
  int portType_ = kMInputPortType;
  int fat_ = 0;
  int mandatory_ = 1;
  int cacheable_ = 1;
  int secondary_ = 0;
  int template_ = 0;
  std::string name_;
  std::string hint_;
  std::string label_;
  int layerMin_ = 0;
  int layerMax_ = 1;
  std::string master_;
  std::string zeroLayerPort_;
  int overrideMaster_ = 0;
  int expectedType_;
};

// A node of the tree in which the library shows its modules: sub-categories
// (owned) and the definitions filed under it (not owned).
class MCategory : public XOMEvObject {
 public:
  MCategory(MCategory* parent, const PTNSubTree* tree);
  ~MCategory() override;

  const char* GetClassName() const override { return "MCategory"; }
  const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
  const char* GetLongName() const { return longName_.empty() ? nullptr : longName_.c_str(); }
  const char* GetChildrenType() const { return childrenType_.empty() ? "Modules" : childrenType_.c_str(); }
  MCategory* GetParent() const { return parent_; }
  XOMArray& GetChildren() { return children_; }
  void AddChild(XOMObject* child) { children_.Add(child); }

  static MCategory* FindCategory(const char* path);
  static XOMArray* GetCategoryList();
  static void DestroyCategories();

 private:
  std::string name_;
  std::string longName_;
  std::string childrenType_;
  XOMArray children_;
  MCategory* parent_;
  bool detached_ = false;
};

// The library's readers of port definitions, top-level categories and
// category filings, which the module library uses unless a test puts its
// own in their place.
XOMObject* MReadStaticPort(MStaticModule* module, const PTNSubTree* tree, int expectedType);
MStaticModule* MReadTopCategory(const PTNSubTree* tree);
int MFileIntoCategory(const char* path, MStaticModule* module);
