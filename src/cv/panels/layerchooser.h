// The layer chooser that processing panels and wizards place in their forms:
// a file box (typed, browsed or one of the project's files) and a layer box
// of that file's layers; in output mode also Display (a temporary layer) or
// Save (into a file), with the output layer created on request. Also its
// layer box, the combo box with a value array and a "New Layer" entry.
#pragma once

#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfilecombo.h"

class FMFileManager;
class FMGDBFile;
class FMLayerInfo;
class TYRNLayer;
class WUXCheckBox;
class WUXRadioManager;
class XOMEvent;
struct GDBLayer_t;
struct ProjInfo_t;

// The combo box of the layer choosers: a value array (the layer kinds it
// lists), and with its New Layer flag set a non-empty list starts with
// "@NewLayer:New Layer".
class ZYQ_API YXTComboBoxEx : public YXTComboBox {
 public:
  YXTComboBoxEx(WUXParent* parent, const char* name, const int* values, int count, const WUXResList& resources);
  ~YXTComboBoxEx() override;
  const char* GetClassName() const override { return "YXTComboBoxEx"; }

  using YXTComboBox::SetList;
  void SetList(int notify, const WUXResList& resources) override;
  // Replaces the entries (the box copies them).
  void SetEntries(const std::vector<std::string>& entries, int notify);
  void SetText(const char* text, int notify) override;
  void SetValues(const int* values, int count);
  const std::vector<int>& GetValues() const { return values; }
  void SetNewLayerFlag(int flag) { newLayer = flag; }
  int GetNewLayerFlag() const { return newLayer; }
  // The file whose layers the box lists.
  void SetFileName(const char* name) { fileName = name ? name : ""; }
  const std::string& GetFileName() const { return fileName; }

 private:
  std::vector<int> values;
  int newLayer = 0;
  std::string fileName;
};

// The file box: "(Active Layer)" passes as a name of its own.
class ZYQ_API LayerChooserFileBox : public YXTFileComboSelector {
 public:
  LayerChooserFileBox(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources)
      : YXTFileComboSelector(parent, name, extension, resources) {}
  const char* GetClassName() const override { return "LayerChooserFileBox"; }
  int Validate(WUXElement* display, const char* text) override;
};

class ZYQ_API LayerChooser : public WUXArea {
 public:
  LayerChooser(WUXParent* parent, const char* name, const int* kinds, int kindCount, int outputMode,
               const WUXResList& resources);
  LayerChooser(WUXParent* parent, const char* name, int kind, int outputMode, const WUXResList& resources);
  ~LayerChooser() override;
  const char* GetClassName() const override { return "LayerChooser"; }
  void ChangeGeometry() override;

  void SetExtension(const char* extension);
  void SetOutputMode(int mode) { outputMode = mode; }
  void SetLayerKinds(const int* kinds, int count);
  void SetLayerKinds(int kind) { SetLayerKinds(&kind, 1); }
  // Only files whose projection is compatible are listed; null lists all.
  void SetProjectionFilter(const ProjInfo_t* projection);
  // Whether the layer box offers its "New Layer" entry.
  void SetFlags(int flags);
  void SetLayerText(const char* text, int notify);
  // Puts the name in the file box and runs the file-changed step.
  void SetFileName(const char* name);
  // Builds the file box's list from the project's files again.
  void FillFileList();

  const char* GetFileName();
  const char* GetLayerName();
  GDBLayer_t* GetGDBLayer();
  TYRNLayer* GetLayer();
  int GetOutputType() const;
  int GetDisplayResults() const;
  int IsActiveLayer() const;
  // Creates the output (Display: the temporary layer; Save: the named
  // file and layer); 1 when there is an output layer.
  int CreateOutputLayer(int raster, int xSize, int ySize, int channelType, int force);
  LayerDef GetLayerDef(int raster);
  // The name a new layer of the file gets ("New Layer", "New Layer(2)" ...).
  std::string NewLayerName(const char* fileName) const;
  // The description of a Display output, after those of the project's
  // vector layers.
  std::string TemporaryLayerName(const char* base) const;
  // The file box's list of the moment.
  std::vector<std::string> GetFileList() const { return fileList; }

  LayerChooserFileBox* GetFileBox() const { return fileBox; }
  YXTComboBoxEx* GetLayerBox() const { return layerBox; }
  WUXRadioManager* GetOutputTypeMenu() const { return outputType; }
  WUXCheckBox* GetLoadResultBox() const { return loadResult; }
  int IsNewFile() const { return newFile; }

 private:
  void Build(const WUXResList& resources);
  // Both boxes as wide as the chooser.
  void FitBoxes();
  FMFileManager* Files() const;
  void FindActiveLayer();
  int Listable(FMGDBFile* entry) const;
  void FileChanged();
  void LayerChanged();
  void OutputTypeChanged();
  void ChooseLayer(FMLayerInfo* info);
  void Forget();
  static void FileChangedCB(XOMEvent* event);
  static void LayerChangedCB(XOMEvent* event);
  static void OutputTypeCB(XOMEvent* event);
  static void FileAddedCB(XOMEvent* event);
  static void ManagerGoneCB(XOMEvent* event);

  LayerChooserFileBox* fileBox = nullptr;
  YXTComboBoxEx* layerBox = nullptr;
  WUXArea* outputArea = nullptr;
  WUXRadioManager* outputType = nullptr;
  WUXCheckBox* loadResult = nullptr;
  FMFileManager* manager = nullptr;
  GDBLayer_t* activeGDBLayer = nullptr;
  TYRNLayer* activeImageLayer = nullptr;
  GDBLayer_t* chosenGDBLayer = nullptr;
  TYRNLayer* chosenLayer = nullptr;
  GDBLayer_t* tempVector = nullptr;
  TYRNLayer* tempRaster = nullptr;
  int newFile = 0;
  int outputMade = 0;
  std::string extension = "*.*";
  std::vector<int> kinds;
  int outputMode = 0;
  std::vector<std::string> fileList;
  ProjInfo_t* projectionFilter = nullptr;
  int fileBoxOption = 0;
  int flags = 0;
  std::string nameShown;
};
