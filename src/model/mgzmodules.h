// The vector clean-up modules: operation objects that generalise, smooth,
// simplify or clean one vector layer of a map, or match adjacent layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
class TYRNMapVectorLayer;

// Parameter types.
enum { MGZ_PARAM_INTEGER = 0, MGZ_PARAM_REAL = 1, MGZ_PARAM_FLAG = 2, MGZ_PARAM_CHOICE = 3, MGZ_PARAM_NONE = 4 };

// A module the user made: its kind and, by kind, its class
// ("MGZModFilterDouglas").
class ZYQ_API MGZModule : public TYRNObject {
 public:
  MGZModule(TYRNObject* parent, int kind);
  const char* GetClassName() const override { return "MGZModule"; }
  int GetKind() const { return kind; }
  // The class of the kind, or null for a kind without one.
  static const char* ClassNameOfKind(int kind);
  // A new module of the kind's class, or null for a kind without one.
  static MGZModule* Create(TYRNObject* parent, int kind);

  virtual int IsValid() { return 0; }
  virtual int Run() { return 0; }

 protected:
  int kind;
};

// One parameter: by type, the integer, real, flag or choice fields are
// used.
struct ZYQ_API MGZModParameter {
  std::string name;
  int type = MGZ_PARAM_NONE;
  int32_t intMin = 0, intMax = 0, intDefault = 0, intCurrent = 0;
  double realMin = 0, realMax = 0, realDefault = 0, realCurrent = 0;
  int flagDefault = 0, flagCurrent = 0;
  int choiceDefault = 0, choiceCurrent = 0;
  std::string choices;  // entries separated by "|"
};

// A module over one input layer, with a shape selection or representation
// codes narrowing what it touches and an optional output layer.
class ZYQ_API MGZModSimpleModule : public MGZModule {
 public:
  MGZModSimpleModule(TYRNObject* parent, int kind);
  ~MGZModSimpleModule() override;
  const char* GetClassName() const override { return "MGZModSimpleModule"; }

  int IsValid() override { return HasInput() && CheckParameters(); }
  int Run() override { return 0; }
  virtual int HasInput() { return inputLayer != nullptr; }
  virtual int CheckParameters() { return 1; }

  // Values after the type, integer: default, current, minimum, maximum
  // (int); real: the same (double); flag: default, current (int); choice:
  // default index, current index (int), the choice text. 1 when added.
  int AddParameter(const char* name, int type, ...);
  int GetParameterCount() const { return static_cast<int>(parameters.size()); }
  const char* GetParameterName(int i) const;
  int GetParameterType(int i) const;
  // Integer, flag or choice value: the current one, else the default;
  // -1 out of range.
  int GetIntParameter(int i, int current) const;
  double GetRealParameter(int i, int current) const;
  const char* GetParameterChoices(int i) const;
  // The current value when the record has the type: 1, else 0.
  int SetParameterValue(int i, int type, double value);

  void SetInput(TYRNMapVectorLayer* layer);
  TYRNMapVectorLayer* GetInput() const { return inputLayer; }
  GDBLayer_t* GetInputData() const { return inputData; }
  void SetOutput(GDBLayer_t* layer) { outputData = layer; }
  GDBLayer_t* GetOutput() const { return outputData; }

  int SupportsSelection() const { return supportsSelection; }
  int SupportsNewLayer() const { return supportsNewLayer; }
  int SupportsREPCode() const { return supportsREPCode; }
  void SetUseSelection(int on) { useSelection = on; }
  void SetOutputToNewLayer(int on) { outputToNewLayer = on; }
  void SetUseREPCode(int on) { useREPCode = on; }
  int GetUseSelection() const { return useSelection; }
  int GetOutputToNewLayer() const { return outputToNewLayer; }
  int GetUseREPCode() const { return useREPCode; }
  // A copy of the keys is kept.
  void SetREPCodeKeys(const StringList keys);
  StringList GetREPCodeKeys() const { return repCodeKeys.get(); }

 protected:
  // The ids the run is limited to; empty for all shapes.
  std::vector<int32_t> ShapeSelection() const;
  const MGZModParameter* Parameter(int i) const;
  // The run's start: parameters checked and an input given.
  int Ready() { return CheckParameters() && HasInput(); }

  int supportsSelection = 0;
  int supportsNewLayer = 0;
  int useSelection = 0;
  int outputToNewLayer = 0;
  int supportsREPCode = 0;
  int useREPCode = 0;
  HeapList repCodeKeys;
  TYRNMapVectorLayer* inputLayer = nullptr;
  GDBLayer_t* inputData = nullptr;
  GDBLayer_t* outputData = nullptr;
  std::vector<MGZModParameter> parameters;
};

#define MGZ_DECLARE_MODULE(Class, Base)                          \
  class ZYQ_API Class : public Base {                            \
   public:                                                       \
    explicit Class(TYRNObject* parent = nullptr);                \
    const char* GetClassName() const override { return #Class; } \
    int Run() override;                                          \
  }

MGZ_DECLARE_MODULE(MGZModCollapse, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModMinimalArea, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModSaalfeld, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModJoinning, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModAreaClosure, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModOverUnderShoot, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModSmoothMcMaster, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModSmoothBoyle, MGZModSimpleModule);
MGZ_DECLARE_MODULE(MGZModSmoothChaiken, MGZModSimpleModule);

// The line filters share one run, chosen by the class name.
class ZYQ_API MGZModFilter : public MGZModSimpleModule {
 public:
  MGZModFilter(TYRNObject* parent, int kind);
  const char* GetClassName() const override { return "MGZModFilter"; }
  int Run() override;
};

#define MGZ_DECLARE_FILTER(Class)                                \
  class ZYQ_API Class : public MGZModFilter {                    \
   public:                                                       \
    explicit Class(TYRNObject* parent = nullptr);                \
    const char* GetClassName() const override { return #Class; } \
  }

MGZ_DECLARE_FILTER(MGZModFilterDouglas);
MGZ_DECLARE_FILTER(MGZModFilterDistTolerance);
MGZ_DECLARE_FILTER(MGZModFilterAnglTolerance);
MGZ_DECLARE_FILTER(MGZModFilterSegmTolerance);
MGZ_DECLARE_FILTER(MGZModFilterButtenfield);

// Edge matching of fixed layers and variable layers along a seam.
class ZYQ_API MGZModEdgeMatch : public MGZModule {
 public:
  explicit MGZModEdgeMatch(TYRNObject* parent = nullptr);
  ~MGZModEdgeMatch() override;
  const char* GetClassName() const override { return "MGZModEdgeMatch"; }
  int IsValid() override;
  int Run() override;

  // The arrays are copied; none or a count below 1 empties the list.
  void SetFixedLayers(TYRNMapVectorLayer* const* layers, int count);
  void SetVariableLayers(TYRNMapVectorLayer* const* layers, int count);
  const std::vector<TYRNMapVectorLayer*>& GetFixedLayers() const { return fixedLayers; }
  const std::vector<TYRNMapVectorLayer*>& GetVariableLayers() const { return variableLayers; }
  // z becomes 0.
  void SetSeam(double x1, double y1, double x2, double y2);
  const GDBVertex& GetSeamStart() const { return seamStart; }
  const GDBVertex& GetSeamEnd() const { return seamEnd; }
  void SetEdgeTolerance(double value) { edgeTolerance = value; }
  void SetMatchTolerance(double value) { matchTolerance = value; }
  double GetEdgeTolerance() const { return edgeTolerance; }
  double GetMatchTolerance() const { return matchTolerance; }
  void SetUseREPCode(int on) { useREPCode = on; }
  int GetUseREPCode() const { return useREPCode; }
  // A copy of the names is kept.
  void SetAttributeNames(const StringList names);
  StringList GetAttributeNames() const { return attributeNames.get(); }
  // 0 "Direct Line", 1 "Move End".
  void SetEdgeType(int type) { edgeType = type; }
  int GetEdgeType() const { return edgeType; }

 private:
  std::vector<TYRNMapVectorLayer*> fixedLayers;
  std::vector<TYRNMapVectorLayer*> variableLayers;
  GDBVertex seamStart{-1.0, -1.0, 0.0};
  GDBVertex seamEnd{-1.0, -1.0, 0.0};
  double edgeTolerance = 0;
  double matchTolerance = 0;
  int zero = 0;
  int useREPCode = 0;
  HeapList attributeNames;
  int edgeType = 0;
};
