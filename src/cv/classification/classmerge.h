// The "Merge Classes" panel: the user picks source classes of a class list
// in an upper table and one destination class in a lower one; each source
// announces that it merges into the destination and goes. What becomes of
// the training pixels and signatures of a merged class is up to the
// listeners of the merge event; this panel drives the class records only.
// One panel exists at a time.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfoList;
class TYRNYXTClassListTable;
class WUXArea;
class WUXWindow;
class XOMArray;

// The training-site editor's Merge entry opens the panel on the classes
// selected in the editor's class table; called once at start-up.
ZYQ_API void TYRNInstallClassMergeOpener();

class ZYQ_API JMSClassMerge : public TYRNObject {
 public:
  // Shows the panel on the list, made when there is none; the classes of
  // the array (taken over; null keeps the former choice) are selected as
  // the panel shows.
  static void Open(TYRNClassInfoList* list, XOMArray* classes);
  // The panel open now, or null.
  static JMSClassMerge* GetOpenPanel();

  explicit JMSClassMerge(TYRNClassInfoList* list);
  ~JMSClassMerge() override;
  const char* GetClassName() const override { return "JMSClassMerge"; }

  // Both tables show the list; null closes the panel.
  void SetList(TYRNClassInfoList* list);
  TYRNClassInfoList* GetList() const { return classList; }
  WUXWindow* GetWindow() const { return window; }
  TYRNYXTClassListTable* GetSourceTable() const { return sourceTable; }
  TYRNYXTClassListTable* GetDestinationTable() const { return destinationTable; }
  void Preselect();
  // Merges the selected sources into the selected destination, then closes.
  void Merge();

  static void EventCB(XOMEvent* event);
  static void MergeCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void LayoutCB(XOMEvent* event);
  static void WindowDestroyCB(XOMEvent* event);

 private:
  void BuildWindow();
  void Watch(TYRNClassInfoList* list);
  void Close();

  TYRNClassInfoList* classList = nullptr;
  WUXWindow* window = nullptr;
  WUXArea* sourceArea = nullptr;
  WUXArea* destinationArea = nullptr;
  TYRNYXTClassListTable* sourceTable = nullptr;
  TYRNYXTClassListTable* destinationTable = nullptr;
  XOMArray* preselection = nullptr;
  int minimumWidth = 0;
  int minimumHeight = 0;
  int closing = 0;
};
