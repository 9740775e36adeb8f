// The tile view: a viewer window that shows every channel of a file as a
// thumbnail so that the user can compare them, pick one channel for a grey
// display or three for red, green and blue, and add that layer to the map
// of the main viewer window.
#pragma once

#include "cv/viewer/viewwindow.h"
#include "platform/export/zyqapi.h"

class TYRNEnhancement;
class TYRNMap;
class TYRNMapArea;
class TYRNTileToolViewer;
class WUXElement;
class WUXRadioManager;
class WUXTextField;
class WUXCheckBox;
class XOMEvent;

class ZYQ_API TYRNTileView : public TYRNViewWindow {
 public:
  // Slot numbers; the display mode is the slot the next tile goes into.
  enum { kGrey = 0, kRed = 1, kGreen = 2, kBlue = 3, kNoSlot = 4 };

  TYRNTileView(TYRNObject* project, const char* name);
  ~TYRNTileView() override;
  const char* GetClassName() const override { return "TYRNTileView"; }

  void DestroyRespond() override;
  // The window keeps the title it was built with, whatever map it shows.
  void UpdateTitle() override;
  int Activate() override;
  void InitButconBarState() override { LoadToolbars(); }
  // The tile view has no message bar.
  MessageBar* CreateMessageBar() override { return nullptr; }

  void SetObservedObject(TYRNObject* object);
  void MakeMainViewLink(TYRNViewWindow* window);
  // Builds the thumbnails, the controls and the view's strategy once.
  void Setup();
  void BuildControls();
  void LoadToolbars();

  // Grey (0) or RGB (1) display; RGB needs at least three thumbnails.
  void SetRGBMode(int rgb);
  int IsRGBMode() const { return rgbMode; }
  void SetDisplayMode(int slot);
  int GetDisplayMode() const { return displayMode; }
  void AssignTile(TYRNMapArea* tile);
  // Assigns the thumbnail and moves on to the next colour slot, as a click
  // on a thumbnail does.
  void PickTile(TYRNMapArea* tile);
  void NextSlot();
  // The shown thumbnail whose paper rectangle holds the point, or null.
  TYRNMapArea* TileAt(double x, double y) const;
  // The slot field's text typed; the field tells the slot.
  void EnterChannel(WUXTextField* field);
  void ApplySlots();
  void MarkSlotButtons();
  void ShowSelectedSlot();
  TYRNMapArea* GetSlotTile(int slot) const { return slot >= 0 && slot < 4 ? slots[slot] : nullptr; }
  int GetSlotChannel(int slot) const;
  // Adds the chosen layer to the main view's map; nothing when no slot
  // changed since the last time.
  void ViewInMainWindow();
  void SetEnhancement(int type, double tailTrim, int flag1, int flag2, int flag3);
  // The range mode: 0 channel numbers, 1 wavelengths.
  void SetRangeMode(int mode);
  // The tooltip's text for a thumbnail ("Channel = 3", with the
  // wavelength in wavelength mode).
  const char* TooltipText(TYRNMapArea* tile);
  void ShowTooltip(int idle);

  TYRNTileToolViewer* GetTiles() const { return tiles; }
  TYRNObject* GetObservedObject() const { return observed; }
  FILE* GetDataSet() const;
  WUXElement* GetControl(const char* name) const;

 private:
  static void ObservedGoneCB(XOMEvent* event);
  static void TargetMapGoneCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  void Close();
  void UnwatchObserved();
  void ApplyIntensity();

  TYRNObject* observed = nullptr;
  TYRNTileToolViewer* tiles = nullptr;
  TYRNObject* strategy = nullptr;
  TYRNViewWindow* mainView = nullptr;
  TYRNMap* targetMap = nullptr;
  int displayMode = kGrey;
  int rgbMode = 0;
  TYRNMapArea* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  int changed = 0;
  int rangeMode = 0;
  TYRNEnhancement* enhancement = nullptr;
  WUXElement* rangeArea = nullptr;
  WUXTextField* slotFields[4] = {nullptr, nullptr, nullptr, nullptr};
  WUXTextField* rangesField = nullptr;
  WUXRadioManager* rgbChoice = nullptr;
  WUXRadioManager* rangeChoice = nullptr;
  WUXCheckBox* intensity = nullptr;
  WUXElement* greyArea = nullptr;
  WUXElement* rgbArea = nullptr;
  char tooltip[128] = {};
  int closing = 0;
};

// Fills the tile view's opener and its enhancement entry of the viewer
// commands.
ZYQ_API void TYRNInstallTileView();
