// The small windows that tune one output layer of the merge wizard: its
// target layer in an existing output and how its data are translated.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "cv/rastertools/datamerge.h"

class WUXElement;
class WUXOptionMenu;
class WUXParent;
class WUXWindow;
class XOMEvent;

// The layers of the output file an entry of that layer type can go to,
// as (number, "%d:%s" text); empty when the file cannot be opened.
std::vector<std::pair<int, std::string>> MergeExistingOutputLayers(const std::string& output, int layerType);

// The element of that name anywhere below the parent.
WUXElement* MergeFindBelow(const WUXParent* parent, const char* name);

// The entry a panel edits and what its window shows of the layer.
struct MergeParameterTarget {
  MergeLayerEntry* entry = nullptr;
  std::string outputName;
  std::string inputFile;
  std::string inputLayer;
};

// Common to the four panels: the description, input and output-layer rows
// and the action buttons.
class MergeParameterPanel : public TYRNObject {
 public:
  ~MergeParameterPanel() override;
  WUXWindow* GetWindow() const { return window; }
  WUXElement* Find(const char* name) const;
  void Popup();
  void Ok();
  void Cancel();
  void Help();
  // The slot the owner keeps the panel in, cleared when the panel goes.
  void SetSlot(MergeParameterPanel** s) { slot = s; }
  // The panel for the entry's layer type.
  static MergeParameterPanel* Make(const MergeParameterTarget& target);

 protected:
  MergeParameterPanel(const MergeParameterTarget& target, const char* window, const char* title, const char* topic);
  void AddDescription(const char* first, const char* second, const char* secondText);
  void AddOutputMenu(const char* menu, const char* newItem);
  // A labelled row below the rows so far.
  void AddRow(WUXElement* label, WUXElement* control);
  virtual void Apply();
  WUXWindow* window = nullptr;
  MergeLayerEntry* entry;
  MergeParameterTarget target;

 private:
  static void ControlCB(XOMEvent* event);
  void Release();
  std::string topic;
  WUXOptionMenu* outputMenu = nullptr;
  std::vector<int> outputNumbers;
  WUXElement* lastRow = nullptr;
  MergeParameterPanel** slot = nullptr;
};

class MergeImageParameterPanel : public MergeParameterPanel {
 public:
  explicit MergeImageParameterPanel(const MergeParameterTarget& target);
  const char* GetClassName() const override { return "MergeImageParameterPanel"; }

 protected:
  void Apply() override;
};

class MergeBitmapParameterPanel : public MergeParameterPanel {
 public:
  explicit MergeBitmapParameterPanel(const MergeParameterTarget& target);
  const char* GetClassName() const override { return "MergeBitmapParameterPanel"; }

 protected:
  void Apply() override;
};

class MergeVectorParameterPanel : public MergeParameterPanel {
 public:
  explicit MergeVectorParameterPanel(const MergeParameterTarget& target);
  const char* GetClassName() const override { return "MergeVectorParameterPanel"; }

 protected:
  void Apply() override;
};

class MergeGenericParameterPanel : public MergeParameterPanel {
 public:
  explicit MergeGenericParameterPanel(const MergeParameterTarget& target);
  const char* GetClassName() const override { return "MergeGenericParameterPanel"; }
};
