// The window in which a raster tool lets its user pick, from the files open
// in the project, the channels or segments to make new map layers from:
// a list of single layers, or one red, green and blue composite. The tool
// hears PANTerminateEvent and then asks CreateLayers for the layers.
#pragma once

#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapLayerFactory;
class WUXArea;
class WUXButton;
class WUXList;
class WUXTextField;
class XOMArray;
class XOMEvent;

class ZYQ_API LayerSelectionPanel : public Panel {
 public:
  // The kinds offered, as flags; with kRGBComposite set the others drop.
  enum {
    kVectorLayers = 1,
    kBitmapLayers = 2,
    kRGBComposite = 4,
    kPseudoColourLayers = 8,
    kGreyLayers = 16,
  };
  struct Item {
    int fileId;
    int layer;
    int kind;
  };
  struct Slot {
    int fileId = -1;
    int channel = -1;
    WUXTextField* field = nullptr;
  };

  LayerSelectionPanel(WUXParent* parent, TYRNMapArea* area, int kinds, int modal);
  ~LayerSelectionPanel() override;
  const char* GetClassName() const override { return "LayerSelectionPanel"; }
  void DestroyRespond() override;

  void Apply() override {}
  // New map layers of the current choice, owned by the caller with the
  // array; null when nothing can be made.
  XOMArray* CreateLayers();

  void FillFileList(FMGDBFile* select);
  void OnFileSelected();
  void SetActiveSlot(WUXElement* element);
  void AssignChannelToActiveSlot();
  // 1 when the layer may be added to the target area, after asking when
  // its projection differs from the area's.
  int CheckProjection(FILE* file);

  int GetKinds() const { return kinds; }
  int GetActiveSlot() const { return activeSlot; }
  const Slot& GetSlot(int colour) const { return slots[colour]; }
  int GetCurrentFileId() const { return currentFileId; }
  const std::vector<Item>& GetItems() const { return items; }
  WUXList* GetFileList() const { return filesList; }
  WUXList* GetChannelList() const { return channelList; }
  WUXList* GetSingleList() const { return singleList; }
  WUXList* GetMultipleList() const { return multipleList; }
  WUXArea* GetMappingArea() const { return mappingArea; }
  WUXButton* GetColourButton(int colour) const { return colourButtons[colour]; }

 private:
  bool RGBMode() const { return kinds == kRGBComposite; }
  void BuildWindow();
  TYRNMapLayer* LayerOfRow(TYRNMapLayerFactory* factory, const Item& item, FILE* file);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void PoppedDownCB(XOMEvent* event);
  static void FileSelectedCB(XOMEvent* event);
  static void ChannelCB(XOMEvent* event);
  static void SlotCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void BrowsedCB(TYRNObject* target, int id);

  WUXList* filesList = nullptr;
  WUXList* singleList = nullptr;
  WUXList* multipleList = nullptr;
  WUXList* channelList = nullptr;
  WUXArea* mappingArea = nullptr;
  WUXButton* colourButtons[3] = {nullptr, nullptr, nullptr};
  Slot slots[3];
  int activeSlot = 0;
  TYRNMapArea* area;
  int kinds;
  std::vector<Item> items;
  int currentFileId = -1;
  std::vector<int> browsedFiles;
  std::vector<FMGDBFile*> listedFiles;
  int filling = 0;
};
