// The floating "Vector Editing Tools" window of a viewer: two bars of tool
// buttons bound to the viewer's actions, the tools' manager behind them,
// and the buttons' sensitivity and pressed state kept in step with the
// tool in use. The viewer makes it once and shows it with the find tool.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "cv/editing/pedvectortools.h"
#include "platform/export/zyqapi.h"

class FSMPED;
class WUXParent;
class WUXWindow;
class XOMEvent;
class YXTButconBar;
class YXTButconDefn;

enum PEDVertexButton {
  kVBStart = 0,
  kVBPrevious = 1,
  kVBMid = 2,
  kVBNext = 3,
  kVBEnd = 4,
  kVBShowVertices = 5,
  kVBVertexPanel = 6,
  kVBCount = 7
};

class ZYQ_API PEDVectorToolsGUI : public TYRNObject {
 public:
  // The window is made under the parent and named after the viewer; it
  // goes when the project does.
  PEDVectorToolsGUI(FSMPED* machine, WUXParent* parent, const char* viewerName, TYRNObject* project);
  ~PEDVectorToolsGUI() override;
  const char* GetClassName() const override { return "PEDVectorToolsGUI"; }

  void ActivateFind();
  void InstallDefaultMode();
  void SetToolPressed(int index, int pressed);
  int SetToolSensitive(int index, int sensitive);
  void SetVertexButtons(int start, int previous, int mid, int next, int end);
  void DisableVertexButtons();
  void SetShowVerticesPressed(int pressed);
  void SetShowVerticesSensitive(int sensitive);

  WUXWindow* GetWindow() const { return window; }
  PEDVectorToolsMgr* GetManager() const { return manager; }
  YXTButconDefn* GetToolButton(int index) const;
  YXTButconDefn* GetVertexButton(int index) const;
  YXTButconBar* GetToolBar() const { return toolBar; }
  YXTButconBar* GetVertexBar() const { return vertexBar; }

 private:
  void BuildWindow(WUXParent* parent, const char* viewerName);
  void PlaceBesideViewer();
  static void ManagerEnteringCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void KeyPressCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void GroupSelectCB(XOMEvent* event);
  // The rotation group stays pressed while the rotation mode it started
  // runs.
  void WatchRotation(TYRNObject* mode);
  static void RotationEndedCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  YXTButconDefn* toolButtons[kVTButtonCount] = {};
  YXTButconDefn* vertexButtons[kVBCount] = {};
  YXTButconBar* toolBar = nullptr;
  YXTButconBar* vertexBar = nullptr;
  PEDVectorToolsMgr* manager = nullptr;
  FSMPED* machine = nullptr;
  TYRNObject* project = nullptr;
  TYRNObject* rotation = nullptr;
  int placed = 0;
};
