// The layer save-as window: one item at a time for each map layer to save,
// naming the layer and asking for the output file and its format. An item
// writes its layer through the layer's save criteria, which re-point the
// maps at the written data. The single window fills the map model's
// save-as panel hooks.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/window.h"

#include <string>

class SVLLayerSaveCriteria;
class SVLLayerSaveCriteriaList;
class TYRNBitmapLayer;
class TYRNFile;
class TYRNImageLayer;
class TYRNLayer;
class TYRNMapLayer;
class TYRNObject;
class TYRNProject;
class TYRNRasterLayer;
class TYRNVectorLayer;
struct GDBLayer_t;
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
  // An item for a style table or a symbol set, which go to a file of
  // their own kind: a file name alone, no format to pick.
  LYRSaveAsEntry(WUXParent* parent, const char* name, TYRNObject* table);
  ~LYRSaveAsEntry() override;
  const char* GetClassName() const override { return "LYRSaveAsEntry"; }

  // Writes the layer to the file named (or records it): 1 when done.
  // Every refusal and failure answers 0 after its message.
  virtual int Save();
  virtual void Help();
  TYRNMapLayer* GetLayer() const { return layer; }
  // What the item saves: its map layer, or its style table or symbol set.
  TYRNObject* GetObject() const;
  YXTFileComboSelector* GetFileSelector() const { return fileSelector; }
  YXTFormatComboSelector* GetFormatSelector() const { return formatSelector; }

  // ---- what the kinds' saves call ----
  // A new file named in the selector (or at the path given, where a file
  // replacing it waits until complete), of the source's size, in the
  // chosen format with its options, carrying the source's projection and
  // metadata; null (after its message) when it cannot be made, and when
  // the file exists already.
  TYRNFile* CreateOutputFile(TYRNFile* source, int channels, int channelType, const char* path = nullptr);
  // The existing file named in the selector when it is open for writing
  // and is not the input; else null, after the same-file message or,
  // when the user agreed to replace the file (*replace then 1), with the
  // file left in place for the new one to take over once it is complete.
  TYRNFile* CheckExistingOutputFile(TYRNFile* input, int* replace = nullptr);
  // The output file's full name as the selector gives it, once the
  // selector's own checks passed; empty after their message.
  std::string OutputFileName();
  // 1 when the user agrees to overwrite the named layer.
  int ConfirmOverwriteLayer(const char* name);
  // A new channel, after the user agreed to save the file's edits.
  TYRNImageLayer* AddChannel(TYRNFile* file, int channelType);
  void ReportTooManyLayers();
  void ReportCannotOverwriteLayer();
  void ReportMustOverwriteLayer();
  void ReportSameLayer();
  static TYRNLayer* ReopenLayer(TYRNLayer* layer);
  static TYRNVectorLayer* CreateVectorLayer(TYRNFile* file, const char* name, const char* description);
  static TYRNBitmapLayer* CreateBitmapSegment(TYRNFile* file, const char* description);
  static TYRNVectorLayer* GetVectorLayer(TYRNFile* file, int number);
  static TYRNImageLayer* GetImageLayer(TYRNFile* file, int number);
  static TYRNBitmapLayer* GetBitmapLayer(TYRNFile* file, int number);
  // Copies the source layer's fields into the destination: with a flag
  // array (one per source field) the unmarked fields stay behind unless
  // they are system fields of a layer with geometry. A same-name field of
  // another type arrives as "name-1" (or the next free number).
  static void CopyFieldDefinitions(GDBLayer_t* source, GDBLayer_t* destination, const unsigned char* marked);
  // Copies the vector layer into the destination file; only its selected
  // shapes, and only the fields highlighted in its attribute table, when
  // asked. 1 when done.
  // With an output layer number the shapes go into that layer of the
  // file; an export writes the attributes as a table.
  static int TransferVectorLayer(TYRNVectorLayer* source, TYRNFile* destination, int selectedOnly, int chosenFieldsOnly,
                                 int outputLayer = 0, int exporting = 0);
  // Pixels of shapes not selected become the layer's no-data value.
  static void MaskUnselectedPixels(int width, int height, int elementType, void* pixels, TYRNRasterLayer* layer);

 protected:
  // Progress of a save made of several parts, for the transfers' report.
  static void SetProgress(WUXElement* monitor, int parts, double done);
  static int TransferProgress(double fraction, const char* text, void* data);
  // The same for the channel and bitmap copies, which tell the fraction
  // alone.
  static void CopyProgress(double fraction);

 private:
  void ForgetLayer();
  // 0 new file, 1 into the open file, -1 the user refused or was told why not.
  int DestinationKind(const char* name, TYRNProject* project);
  static void LayerGoneCB(XOMEvent* event);
  static void CriteriaGoneCB(XOMEvent* event);
  static void FormatPickedCB(XOMEvent* event);

  TYRNMapLayer* layer = nullptr;
  TYRNObject* table = nullptr;
  SVLLayerSaveCriteria* criteria = nullptr;
  int vector = 0;
  const char* helpTopic = nullptr;
  YXTFileComboSelector* fileSelector = nullptr;
  YXTFormatComboSelector* formatSelector = nullptr;
};

// The item kinds by element name: the window makes each item through the
// kind registered for its name, else the plain item. The object is a map
// layer, a style table ("RSTSaveAsA") or a symbol set ("SYMSaveAsA").
typedef LYRSaveAsEntry* (*LYRSaveAsEntryMaker)(WUXParent* parent, const char* element, TYRNObject* object,
                                               SVLLayerSaveCriteria* criteria);
ZYQ_API void LYRRegisterSaveAsEntryKind(const char* element, LYRSaveAsEntryMaker maker);
// The attribute table's highlighted columns of a layer (column 0 the
// shape id, k the field k - 1); 0 when no table shows the layer.
typedef int (*LYRHighlightedColumnsFunc)(GDBLayer_t* layer, int** columns, int* count);
ZYQ_API void LYRSetHighlightedColumnsFunc(LYRHighlightedColumnsFunc func);
ZYQ_API LYRHighlightedColumnsFunc LYRGetHighlightedColumnsFunc();

class ZYQ_API LYRSaveAsPanel : public WUXWindow {
 public:
  // The window that is up, else a new one for the object (a map layer, a
  // style table or a symbol set), not yet shown; null without a display
  // or for another kind of object.
  static LYRSaveAsPanel* Instance(TYRNObject* object, int newItems, int option);
  // The same over every map layer, style table and symbol set of the
  // array, one item each.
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
  void AddItem(TYRNObject* object, SVLLayerSaveCriteria* criteria);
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

// One channel of the type with progress: its number, 0 when not exactly
// one came.
ZYQ_API int AddChannelWithProgress(TYRNFile* file, int channelType, int (*progress)(double, const char*, void*));
ZYQ_API int HasEmptyBaseName(const char* path);
ZYQ_API int HasExtension(const char* path);
ZYQ_API int IsNativeFile(const char* path);
ZYQ_API int IsNativeFileFor(TYRNObject* object, const char* path);
ZYQ_API TYRNLayer* GetMapLayerSourceLayer(TYRNMapLayer* layer);

// Fills the map model's save-as panel hooks with this window.
ZYQ_API void LYRInstallSaveAsPanel();
// Fills the project save's step that shows the save-as window over what
// was collected, when it is still empty.
ZYQ_API void LYRFillProjectSaveHooks(TYRNProjectSaveHooks* hooks);
