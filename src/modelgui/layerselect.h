// The pop-up that lists the layers of one file, filtered by layer type,
// from which a person picks one by the list or by its number. There is one
// at a time: asking again re-targets the open one.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class FMLayerInfo;
class WUXArea;
class WUXLabel;
class WUXList;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API PLayerSelect : public XOMEvObject {
 public:
  PLayerSelect();
  ~PLayerSelect() override;
  const char* GetClassName() const override { return "PLayerSelect"; }

  // A copy replaces the name; null changes nothing.
  void SetFileName(const char* name);
  const std::string& GetFileName() const { return fileName; }
  // Type 1 accepts every layer but the file's own and georeferencing; a
  // count of 0 or less accepts nothing.
  void SetTypes(const int* types, int count);
  // Lists the accepted layers of the file, the one of that number chosen.
  void Fill(int currentLayer);
  // The chosen entry; null after Cancel or outside the list.
  FMLayerInfo* GetSelectedLayer() const;
  int GetListedCount() const { return static_cast<int>(entries.size()); }
  FMLayerInfo* GetListedLayer(int index) const;

  // What the list and the number field do when a person uses them.
  void ListSelected();
  void NumberEntered();
  // OK (or an activated entry) keeps the list's choice, Cancel none; both
  // hide the window and send the pop-down event.
  void Finish(int ok);

  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return list; }
  WUXTextField* GetNumberField() const { return number; }
  // The one open pop-up, or null.
  static PLayerSelect* Current();

 private:
  void Build();
  void Layout();
  int Accepts(int layerType) const;
  static void ControlCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
  WUXArea* numberArea = nullptr;
  WUXLabel* numberLabel = nullptr;
  WUXTextField* number = nullptr;
  int minimumWidth = 0, minimumHeight = 0;
  std::vector<FMLayerInfo*> entries;
  std::string fileName;
  std::vector<int> types;
  int selected = -1;
};

// With no file name, null. The open pop-up (its earlier requesters'
// pop-down handlers dropped) or a new one, filled for the layer number
// and shown.
ZYQ_API PLayerSelect* ShowLayerSelect(const char* fileName, const int* types, int typeCount, int currentLayer);
