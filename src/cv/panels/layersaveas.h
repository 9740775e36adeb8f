// The layer save-as window: one item at a time for each map layer to save,
// naming the layer and asking for the output file and its format. An item
// writes its layer through the layer's save criteria, which re-point the
// maps at the written data. The single window fills the map model's
// save-as panel hooks.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class SVLLayerSaveCriteria;
class SVLLayerSaveCriteriaList;
class TYRNMapLayer;
class TYRNObject;
class TYRNProject;
struct TYRNProjectSaveHooks;
class WUXElement;
class XOMArray;
class XOMEvent;
class YXTFileComboSelector;
class YXTFormatComboSelector;

class ZYQ_API LYRSaveAsEntry : public WUXArea {
 public:
  // With a criteria the item only records the destination in it, for the
  // project's save to write afterwards.
  LYRSaveAsEntry(WUXParent* parent, const char* name, TYRNMapLayer* layer, SVLLayerSaveCriteria* criteria = nullptr);
  ~LYRSaveAsEntry() override;
  const char* GetClassName() const override { return "LYRSaveAsEntry"; }

  // Writes the layer to the file named (or records it): 1 when done.
  // Every refusal and failure answers 0 after its message.
  virtual int Save();
  virtual void Help();
  TYRNMapLayer* GetLayer() const { return layer; }
  YXTFileComboSelector* GetFileSelector() const { return fileSelector; }
  YXTFormatComboSelector* GetFormatSelector() const { return formatSelector; }

 private:
  void ForgetLayer();
  // 0 new file, 1 into the open file, -1 the user refused or was told why not.
  int DestinationKind(const char* name, TYRNProject* project);
  static void LayerGoneCB(XOMEvent* event);
  static void CriteriaGoneCB(XOMEvent* event);
  static void FormatPickedCB(XOMEvent* event);

  TYRNMapLayer* layer = nullptr;
  SVLLayerSaveCriteria* criteria = nullptr;
  int vector = 0;
  const char* helpTopic = nullptr;
  YXTFileComboSelector* fileSelector = nullptr;
  YXTFormatComboSelector* formatSelector = nullptr;
};

class ZYQ_API LYRSaveAsPanel : public WUXWindow {
 public:
  // The window that is up, else a new one for the object (a map layer),
  // not yet shown; null without a display or for another kind of object.
  static LYRSaveAsPanel* Instance(TYRNObject* object, int newItems, int option);
  // The same over every map layer of the array, one item each.
  static LYRSaveAsPanel* InstanceFor(const XOMArray* objects, int newItems);
  // The new-items window of a project's save over the criteria the save
  // collected (their surround, clip-bitmap and label layers left out);
  // null when none is left to ask about.
  static LYRSaveAsPanel* InstanceForCriteria(SVLLayerSaveCriteriaList* list);
  static LYRSaveAsPanel* Current();
  ~LYRSaveAsPanel() override;
  const char* GetClassName() const override { return "LYRSaveAsPanel"; }

  // 1 until every item was saved.
  int IsCancelled() const { return cancelled; }
  int GetItemCount() const { return itemCount; }
  LYRSaveAsEntry* GetItem(int index) const;
  int GetCurrentItem() const { return currentItem; }
  void ShowItem(int index);
  WUXElement* GetSaveButton() const { return saveButton; }
  WUXElement* GetCancelButton() const { return cancelButton; }
  WUXElement* GetNextButton() const { return nextButton; }
  WUXElement* GetBackButton() const { return backButton; }

 private:
  LYRSaveAsPanel(WUXParent* parent, int newItems);
  static LYRSaveAsPanel* Make(int count, int newItems);
  void AddItem(TYRNMapLayer* layer, SVLLayerSaveCriteria* criteria);
  void AddButtons();
  void SaveItems();
  // Pops the window down, or ends it when it never showed.
  void Close();
  // Forgets the window's listeners and destroys it; its destroy event
  // tells whoever waits.
  void End();
  void FileNameChanged(LYRSaveAsEntry* item);
  void Watch(TYRNProject* project);
  static void ButtonCB(XOMEvent* event);
  static void FileNameCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);

  WUXElement* backButton = nullptr;
  WUXElement* nextButton = nullptr;
  WUXElement* saveButton = nullptr;
  WUXElement* cancelButton = nullptr;
  LYRSaveAsEntry** items = nullptr;
  int itemCount = 0;
  int currentItem = -1;
  int cancelled = 1;
  int newItems = 0;
  int saving = 0;
  TYRNProject* watched = nullptr;
};

// Fills the map model's save-as panel hooks with this window.
ZYQ_API void LYRInstallSaveAsPanel();
// Fills the project save's step that shows the save-as window over what
// was collected, when it is still empty.
ZYQ_API void LYRFillProjectSaveHooks(TYRNProjectSaveHooks* hooks);
