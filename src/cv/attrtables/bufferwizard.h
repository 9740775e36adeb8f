// The buffer wizard: its first page chooses the input and output layers
// and the buffer distances (one set for all shapes, one per representation
// style or one per attribute value, one distance per level), its second
// how vertices, line ends and sides and polygons are buffered, which
// attributes the zones get and whether overlapping zones combine. Finish
// builds the zones and shows them in the map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/vector/analysis/shapebuffer.h"
#include "cv/mapmodel/panel.h"
#include "cv/panels/wizard.h"
#include "platform/export/zyqapi.h"

class LayerChooser;
class WUXCheckBox;
class WUXImage;
class WUXOptionMenu;
class WUXPixmap;
class WUXRadioManager;
class WUXTextField;
class YXTTable;
class BufferWizard;

class ZYQ_API BufferWizardDataAndSize : public WizardPanel {
 public:
  enum Mode { kSimple = 0, kRepresentation = 1, kAttribute = 2 };
  explicit BufferWizardDataAndSize(BufferWizard* wizard);
  ~BufferWizardDataAndSize() override;
  const char* GetClassName() const override { return "BufferWizardDataAndSize"; }
  void Show() override;
  int CanLeave() override;

  // The input's layer changed: counts, attributes and models again.
  void Refresh();
  void RecountInput();
  void BuildModel(int mode);
  void SetLevels();
  void SelectMode(int mode);
  void UpdateNext();
  // The warning Next would give (1 to 4), or 0 when the distances pass.
  int CheckDistances() const;
  // From the checks before the run on, the input's changes rebuild
  // nothing: the run takes the distances as the user left them.
  void Freeze() { frozen = 1; }

  LayerChooser* GetInput() const { return input; }
  LayerChooser* GetOutput() const { return output; }
  WUXCheckBox* GetSelectedOnly() const { return selectedOnly; }
  WUXOptionMenu* GetAttributeMenu() const { return attributeMenu; }
  WUXOptionMenu* GetUnitsMenu() const { return unitsMenu; }
  WUXTextField* GetLevelsField() const { return levelsField; }
  WUXRadioManager* GetModes() const { return modes; }
  YXTTable* GetTable(int mode) const { return tables[mode]; }
  TableData* GetModel(int mode) const { return models[mode].get(); }
  int GetMode() const { return mode; }
  int GetLevels() const { return levels; }
  int IsPointsOnly() const { return pointsOnly; }
  int GetShapeCount(int kind) const { return kindCounts[kind]; }
  // The field behind the attribute menu's entry, and its type; -1 and 0
  // without one.
  int GetAttributeField() const;
  int GetAttributeType() const;

 private:
  void FillAttributeMenu();
  void FillTable(int mode);
  void ChooseUnits();
  void EditCell(int column, int row);
  GDBLayer_t* InputLayer() const;
  static void InputCB(XOMEvent* event);
  static void SelectedCB(XOMEvent* event);
  static void ModeCB(XOMEvent* event);
  static void AttributeCB(XOMEvent* event);
  static void LevelsCB(XOMEvent* event);
  static void CellCB(XOMEvent* event);

  BufferWizard* owner;
  LayerChooser* input = nullptr;
  LayerChooser* output = nullptr;
  WUXCheckBox* selectedOnly = nullptr;
  WUXRadioManager* modes = nullptr;
  WUXOptionMenu* attributeMenu = nullptr;
  YXTTable* tables[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<TableData> models[3];
  int nonZero[3] = {0, 0, 0};
  WUXTextField* levelsField = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  std::vector<int> attributeFields;
  std::string lastInput;
  int shapes = 0, selected = 0;
  int kindCounts[3] = {0, 0, 0};  // points, lines, polygons
  int pointsOnly = 0;
  int mode = kSimple;
  int levels = 1;
  int frozen = 0;
};

class ZYQ_API BufferWizardOutputOptions : public WizardPanel {
 public:
  explicit BufferWizardOutputOptions(BufferWizard* wizard);
  ~BufferWizardOutputOptions() override;
  const char* GetClassName() const override { return "BufferWizardOutputOptions"; }
  void Show() override;
  void Refresh();

  WUXRadioManager* GetVertexOptions() const { return vertex; }
  WUXRadioManager* GetLineSides() const { return sides; }
  WUXRadioManager* GetLineEnds() const { return ends; }
  WUXRadioManager* GetPolygonOptions() const { return polygons; }
  WUXRadioManager* GetOutputAreas() const { return outputAreas; }
  WUXCheckBox* GetBox(int i) const { return boxes[i]; }
  WUXElement* FindArea(const char* name) const;
  // The image each picture shows now.
  std::string GetPictureImage(const char* pixmapName) const;
  // What the run is given: 1 only for a box both sensitive and checked.
  int Chosen(int box) const;

 private:
  struct Picture;
  Picture* AddPicture(WUXParent* parent, const char* name, std::vector<std::string> images, WUXRadioManager* manager,
                      int choice);
  void ShowPicture(Picture* picture, int image);
  static void PictureCB(XOMEvent* event);
  static void SideCB(XOMEvent* event);
  static void OutputCB(XOMEvent* event);

  BufferWizard* owner;
  WUXRadioManager* vertex = nullptr;
  WUXRadioManager* sides = nullptr;
  WUXRadioManager* ends = nullptr;
  WUXRadioManager* polygons = nullptr;
  WUXRadioManager* outputAreas = nullptr;
  WUXCheckBox* boxes[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<std::unique_ptr<Picture>> pictures;
  int pointsOnly = 0;
};

class ZYQ_API BufferWizard : public Wizard {
 public:
  BufferWizard(WUXParent* parent, const char* title);
  ~BufferWizard() override;
  const char* GetClassName() const override { return "BufferWizard"; }
  // Checks the settings before the run; 0 keeps the wizard open.
  int CanFinish() override;
  // Builds the zones into the output layer and shows them.
  void Run();

  BufferWizardDataAndSize* GetDataPage() const { return dataPage; }
  BufferWizardOutputOptions* GetOutputPage() const { return outputPage; }
  // The wizard open now, or null.
  static BufferWizard* Current();

 private:
  static void HelpCB(XOMEvent* event);
  HelpTopicTable helpTopics;
  GDBLayer_t* runSource = nullptr;
  GDBLayer_t* runTarget = nullptr;
  LayerDef runTargetDef;
  int runDisplay = 0;
  int runTemporary = 0;
  BufferWizardDataAndSize* dataPage = nullptr;
  BufferWizardOutputOptions* outputPage = nullptr;
};

// The viewer's "Buffer" command opens the wizard through its panel slot.
ZYQ_API void InstallBufferWizard();
