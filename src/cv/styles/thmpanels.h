// The panels of the thematic generator in a layer's representation panel:
// the classification method panels under "Range Definition", the ranged
// style builder, the generator modes and the generating area with its
// "Update Styles" button.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class RSTAbstract;
class THMGenerator;
class TYRNMapLayer;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
struct GDBLayer_t;

// One classification method: its parameter control and how it starts the
// ranged run. The seven kinds come in the order of the method menu.
class ZYQ_API CREMethodPanel : public WUXArea {
 public:
  enum Kind { EqualInterval, DefinedInterval, StandardDeviation, EqualCount, EqualArea, EqualPerimeter, EqualLength };
  static constexpr int kCount = 7;

  CREMethodPanel(WUXParent* parent, Kind kind);
  const char* GetClassName() const override { return "CREMethodPanel"; }
  Kind GetKind() const { return kind; }
  // The looked-up name the method menu shows.
  const char* GetDisplayName() const;
  // Writes the parameters into the generator and runs it; 0 without one.
  virtual int Apply(THMGenerator* generator, double minimum, double maximum);
  // The looked-up description of a group ("Equal Intervals on %s").
  virtual std::string DescriptionFormat() const;
  virtual int IsApplicable(int geometryKind) const;

 private:
  void BuildControls();

  Kind kind;
  WUXTextField* field = nullptr;
  WUXList* list = nullptr;
};

// "Range Definition": the method menu, the value range of the field and
// the current method panel.
class ZYQ_API CRERangeDefinition : public WUXArea {
 public:
  CRERangeDefinition(WUXParent* parent, const char* name);
  ~CRERangeDefinition() override;
  const char* GetClassName() const override { return "CRERangeDefinition"; }

  void SetSource(TYRNMapLayer* layer, GDBLayer_t* vectorLayer, const char* fieldName);
  int ApplyCurrent(THMGenerator* generator);
  std::string CurrentDescription() const;
  std::string CurrentDisplayName() const;
  void SetSensitive(int flag) override;
  CREMethodPanel* GetCurrent() const { return current; }
  WUXOptionMenu* GetMenu() const { return menu; }

 private:
  void Choose(int index);
  void Layout();
  void Fill();
  void Unwatch();
  void ApplyMethodSensitivity();
  static void MethodCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);
  static void ShapesCB(XOMEvent* event);

  WUXLabel* typeLabel = nullptr;
  WUXOptionMenu* menu = nullptr;
  WUXLabel* minLabel = nullptr;
  WUXTextField* minField = nullptr;
  WUXLabel* maxLabel = nullptr;
  WUXTextField* maxField = nullptr;
  std::vector<CREMethodPanel*> panels;
  CREMethodPanel* current = nullptr;
  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* vectorLayer = nullptr;
  std::string fieldName;
  int geometryKind = 0;
};

// What the generated classes look like: copied from another table with
// the same keys, or new styles from a base style with a colour ramp and a
// growing size.
class ZYQ_API CRERangedStyleBuilder : public WUXArea {
 public:
  CRERangedStyleBuilder(WUXParent* parent, const char* name, TYRNMapLayer* layer, RSTAbstract* target,
                        RSTAbstract* layerTable);
  ~CRERangedStyleBuilder() override;
  const char* GetClassName() const override { return "CRERangedStyleBuilder"; }

  void PrepareGenerator(THMGenerator* generator);
  int ApplyCopy();
  void SetSensitive(int flag) override;
  void SetTargetTable(RSTAbstract* table) { target = table; }
  // The texts of the tables listed for copying.
  const std::vector<std::string>& GetSourceNames() const { return sourceNames; }
  RSTAbstract* GetBaseTable() const { return baseTable; }

 private:
  void BuildBaseStyles();
  void ListSources();
  void SelectInitialBaseStyle();
  void ApplySensitivity();
  int Generating() const;
  static void ChangedCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);

  TYRNMapLayer* layer = nullptr;
  int raster = 0;
  int sizeApplicable = 0;
  int geometryKind = 0;
  RSTAbstract* layerTable = nullptr;
  RSTAbstract* target = nullptr;
  RSTAbstract* baseTable = nullptr;
  std::vector<int> baseCodes;
  std::vector<RSTAbstract*> sources;
  std::vector<std::string> sourceNames;
  WUXRadioManager* radios = nullptr;
  WUXLabel* fileLabel = nullptr;
  WUXOptionMenu* sourceMenu = nullptr;
  WUXButton* browse = nullptr;
  WUXLabel* basedOn = nullptr;
  WUXList* baseList = nullptr;
  WUXCheckBox* varyColour = nullptr;
  WUXList* ramps = nullptr;
  WUXCheckBox* varySize = nullptr;
  WUXLabel* fromLabel = nullptr;
  WUXTextField* fromField = nullptr;
  WUXLabel* byLabel = nullptr;
  WUXTextField* byField = nullptr;
};

// What a generation method accepts and how it starts.
class ZYQ_API CREGeneratorModeDefinition : public XOMEvObject {
 public:
  CREGeneratorModeDefinition(TYRNMapLayer* layer, int ranged, const char* name);
  ~CREGeneratorModeDefinition() override = default;
  const char* GetClassName() const override { return "CREGeneratorModeDefinition"; }
  virtual int IsRanged() const { return 0; }
  virtual int AcceptsStringFields() const { return 1; }
  virtual int AcceptsShapeId() const { return 0; }
  virtual int AcceptsPixelValue() const { return 0; }
  virtual int Generate(THMGenerator* generator, GDBLayer_t* vectorLayer, const char* fieldName) = 0;
  virtual std::string DescriptionFormat() const = 0;
  // The looked-up name.
  const char* GetName() const;

 protected:
  TYRNMapLayer* layer;
  int ranged;
  std::string name;
};

class ZYQ_API CREUniqueValuesModeDefinition : public CREGeneratorModeDefinition {
 public:
  explicit CREUniqueValuesModeDefinition(TYRNMapLayer* layer);
  const char* GetClassName() const override { return "CREUniqueValuesModeDefinition"; }
  int AcceptsShapeId() const override { return 1; }
  int AcceptsPixelValue() const override { return 1; }
  int Generate(THMGenerator* generator, GDBLayer_t* vectorLayer, const char* fieldName) override;
  std::string DescriptionFormat() const override;
};

class ZYQ_API CRERangedValuesModeDefinition : public CREGeneratorModeDefinition {
 public:
  explicit CRERangedValuesModeDefinition(TYRNMapLayer* layer);
  const char* GetClassName() const override { return "CRERangedValuesModeDefinition"; }
  int IsRanged() const override { return 1; }
  int AcceptsStringFields() const override { return 0; }
  int AcceptsShapeId() const override { return 1; }
  int AcceptsPixelValue() const override { return 1; }
  int Generate(THMGenerator* generator, GDBLayer_t* vectorLayer, const char* fieldName) override;
  std::string DescriptionFormat() const override { return ""; }
};

// The generating area: the method menu, the range definition, the style
// builder and "Update Styles", over one generator for the layer.
class ZYQ_API CREGeneratingArea : public WUXArea {
 public:
  CREGeneratingArea(WUXParent* parent, const char* name, TYRNMapLayer* layer, GDBLayer_t* vectorLayer,
                    RSTAbstract* target);
  ~CREGeneratingArea() override;
  const char* GetClassName() const override { return "CREGeneratingArea"; }

  void SetField(const char* name);
  void SetTargetTable(RSTAbstract* table);
  void InvalidateStatistics();
  // What "Update Styles" does; 1 when the table was regenerated.
  int UpdateStyles();

  THMGenerator* GetGenerator() const { return generator; }
  CREGeneratorModeDefinition* GetCurrentMode() const { return current; }
  CRERangeDefinition* GetRangeDefinition() const { return range; }
  CRERangedStyleBuilder* GetBuilder() const { return builder; }
  WUXOptionMenu* GetMethodMenu() const { return methodMenu; }

 private:
  void FillModeMenu();
  void ApplySensitivity();
  static void ModeCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);
  static void UpdateCB(XOMEvent* event);

  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* vectorLayer = nullptr;
  RSTAbstract* target = nullptr;
  int geometryKind = 0;
  THMGenerator* generator = nullptr;
  CREGeneratorModeDefinition* modes[2] = {nullptr, nullptr};
  CREGeneratorModeDefinition* current = nullptr;
  int fieldIndex = -1;
  std::string fieldName;
  int hasField = 0;
  WUXArea* methodArea = nullptr;
  WUXLabel* methodLabel = nullptr;
  WUXOptionMenu* methodMenu = nullptr;
  CRERangeDefinition* range = nullptr;
  WUXArea* builderArea = nullptr;
  CRERangedStyleBuilder* builder = nullptr;
  WUXButton* update = nullptr;
};
