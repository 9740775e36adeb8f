// The add-layer wizard: a first page choosing the kind of layer and a second choosing the open file and its
// channels or segments, from which Finish adds the layers to the map area.
#pragma once

#include <vector>

#include "cv/panels/wizard.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class WUXArea;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;

// One entry of the channel list: a channel or a segment of an open file; a
// bitmap segment's number is stored negated.
struct AddLayerItem {
  int fileId;
  int layer;
  int openedHere;
};

// The red, green and blue rows of the channel-to-colour mapping, shared by
// every window that lets a user fill a composite's colours from a list.
struct AddLayerColourRow {
  const char* button;
  const char* text;
  const char* field;
};
inline constexpr AddLayerColourRow kAddLayerColourRows[3] = {{"AddLyrRedB", "@RedL:Red:", "AddLyrRedTF"},
                                                             {"AddLyrGreenB", "@GreenL:Green:", "AddLyrGreenTF"},
                                                             {"AddLyrBlueB", "@Blue_Colon:Blue:", "AddLyrBlueTF"}};

class AddLayerSelectTypePanel;
class AddLayerSelectSourcePanel;

class ZYQ_API AddLayerWizard : public Wizard {
 public:
  enum Kind { kNone = 0, kVector = 1, kRGB = 2, kGrey = 3, kPseudo = 4, kBitmap = 5 };
  AddLayerWizard(WUXParent* parent, TYRNMapArea* area, const char* title, const char* image, const XOMColor* colour);
  ~AddLayerWizard() override;
  const char* GetClassName() const override { return "AddLayerWizard"; }
  // The viewer's add-layer command: a wizard on the area, shown; Finish
  // adds the layers and ends it, Cancel ends it.
  static void Open(TYRNMapArea* area, WUXParent* parent);

  void Next() override;
  int CanFinish() override;
  // The number of layers asked for; 0 when nothing was chosen.
  int AddLayers();

  TYRNMapArea* GetArea() const { return area; }
  TYRNMap* GetMap() const { return map; }
  int GetLayerKind() const { return kind; }
  AddLayerSelectTypePanel* GetTypePage() const { return typePage; }
  AddLayerSelectSourcePanel* GetSourcePage() const { return sourcePage; }

 private:
  static void HelpCB(XOMEvent* event);
  TYRNMapArea* area;
  TYRNMap* map;
  int kind = kNone;
  AddLayerSelectTypePanel* typePage = nullptr;
  AddLayerSelectSourcePanel* sourcePage = nullptr;
};

class ZYQ_API AddLayerSelectTypePanel : public WizardPanel {
 public:
  explicit AddLayerSelectTypePanel(AddLayerWizard* wizard);
  const char* GetClassName() const override { return "AddLayerSelectTypePanel"; }
  // The chosen item + 1 (AddLayerWizard::Kind); 0 when none is chosen.
  int GetLayerKind() const;
  WUXRadioManager* GetTypes() const { return types; }

 private:
  WUXRadioManager* types = nullptr;
};

class ZYQ_API AddLayerSelectSourcePanel : public WizardPanel {
 public:
  AddLayerSelectSourcePanel(AddLayerWizard* wizard, TYRNMap* map);
  ~AddLayerSelectSourcePanel() override;
  const char* GetClassName() const override { return "AddLayerSelectSourcePanel"; }
  void DestroyRespond() override;
  // The page whose browse button opened the file selector last; null when
  // it went.
  static AddLayerSelectSourcePanel* GetCurrent();

  void SetLayerKind(int kind);
  int GetLayerKind() const { return kind; }
  void FillFileList();
  void FillChannelList();
  void MarkFileItems(int fileId, int openedHere);
  // Gives the next colour the item (-1: the list's selection).
  void AssignChannel(int index);
  // Makes the colour (0 red, 1 green, 2 blue) the next one to assign.
  void SetNextColour(int colour) { nextColour = colour; }
  int GetNextColour() const { return nextColour; }
  // RGB: the three colours, answering 3; else the selected items in list
  // order, or -1 when none is selected.
  int GetSelection(std::vector<AddLayerItem>* out);
  // RGB: no colour field is empty; others: a line is selected.
  int IsComplete();
  // Finish follows whether the choice is complete.
  void UpdateFinish();
  // Offers the file selector; the opened file becomes the current one.
  void Browse();

  int GetCurrentFileId() const { return currentFile; }
  const std::vector<AddLayerItem>& GetItems() const { return items; }
  // The file ids of the file list's lines.
  const std::vector<int>& GetListedFiles() const { return listedFiles; }
  WUXList* GetFileList() const { return files; }
  WUXList* GetSingleList() const { return single; }
  WUXList* GetMultipleList() const { return multiple; }
  WUXLabel* GetSegmentLabel() const { return segmentLabel; }
  WUXArea* GetMappingArea() const { return mapping; }
  WUXTextField* GetColourField(int colour) const { return colour >= 0 && colour < 3 ? colourFields[colour] : nullptr; }
  const AddLayerItem& GetColour(int colour) const { return colours[colour]; }

 private:
  WUXList* ShownList() const;
  static void FileChosenCB(XOMEvent* event);
  static void ChannelCB(XOMEvent* event);
  static void SelectionCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void ColourButtonCB(XOMEvent* event);
  static void ColourTypedCB(XOMEvent* event);
  static void BrowsedCB(TYRNObject* target, int id);

  AddLayerWizard* owner;
  TYRNMap* map;
  int kind = AddLayerWizard::kNone;
  WUXList* files = nullptr;
  WUXButton* browse = nullptr;
  WUXLabel* segmentLabel = nullptr;
  WUXList* single = nullptr;
  WUXList* multiple = nullptr;
  WUXArea* mapping = nullptr;
  WUXTextField* colourFields[3] = {nullptr, nullptr, nullptr};
  AddLayerItem colours[3] = {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}};
  int nextColour = 0;
  std::vector<AddLayerItem> items;
  std::vector<int> listedFiles;
  int currentFile = -1;
  // Set while the page itself writes its lists and fields, whose events
  // must not be taken for the user's.
  int filling = 0;
};
