// The window that replaces the signature of one class of a classification
// session by a signature stored in a signature segment of the session's
// file. It lists only the segments whose channels are the session's input
// channels, in the same order. One panel per class, a child of the class.
#pragma once

#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNSession;
class WUXList;
class WUXWindow;
struct SigRecord;

class ZYQ_API JMSImportSigPanel : public TYRNObject {
 public:
  // Without a class nothing is built.
  JMSImportSigPanel(TYRNClassInfo* classInfo, TYRNSession* session);
  ~JMSImportSigPanel() override;
  const char* GetClassName() const override { return "JMSImportSigPanel"; }

  // The class's panel, raised again, or a new one.
  static JMSImportSigPanel* Open(TYRNClassInfo* classInfo, TYRNSession* session);

  void Popup();
  void FillList();
  // Imports the selected candidate; nothing without a selection.
  void Import();

  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return list; }
  int GetCandidateCount() const { return static_cast<int>(segments.size()); }
  int GetCandidateSegment(int index) const;

 private:
  void Close();
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void ClassGoneCB(XOMEvent* event);

  TYRNClassInfo* classInfo = nullptr;
  TYRNSession* session = nullptr;
  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
  std::vector<int> segments;
  std::vector<SigRecord*> records;
  int closing = 0;
};

// The opener the training-site editor calls for the current class.
ZYQ_API JMSImportSigPanel* TYRNOpenImportSigPanel(TYRNClassInfo* classInfo, TYRNSession* session);
