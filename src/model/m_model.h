// One dataflow model: its modules and pipes with their drawing order and
// selection, the rules for connecting ports, and the relay of its parts'
// change events to the editor as region events.
#pragma once

#include "base/xom/events.h"

#include <string>

#include "base/low/progress.h"
#include "model/m_bbox.h"

class MModule;
class MPipe;
class MPort;

class MModel : public XOMEvObject {
 public:
  MModel(void* editorArgument, const char* fileName);
  ~MModel() override;

  const char* GetClassName() const override { return "MModel"; }
  int Validate() const override;
  void Cleanup();

  const char* GetFileName() const { return fileName_.c_str(); }
  int IsUntitled() const { return untitled_; }
  int IsModified() const { return modified_; }
  void SetModified(int flag);
  int GetPermissions() const { return permissions_; }
  void SetPermissions(int value);
  int IsCompactLook() const { return compact_; }
  void SetCompactLook(int flag);
  void SetDescription(const char* text);
  const char* GetDescription() const { return description_.c_str(); }
  const MBBox& GetBBox() const { return bbox_; }
  void SetProgressFunction(IMPProgressFunc function, void* client);

  // Modules.
  int GetNewModuleId() const;
  void AddModule(MModule* module);
  void DeleteModule(MModule* module);
  void MoveModule(MModule* module, const MPoint& topLeft);
  void PromoteDrawOrdering(MModule* module);
  MModule* GetModuleViaName(const char* name) const;
  MModule* GetModuleViaId(int id) const;
  MModule* GetModuleAt(int index, int drawingOrder) const;
  MModule* GetModule(const MPoint& point) const;
  int GetModuleCount() const { return modules_.GetCount(); }

  // Selection.
  void AddSelectedModule(MModule* module);
  void RemoveSelectedModule(MModule* module);
  void DeselectModules();
  MModule* GetSelectedModuleAt(int index) const;
  int GetSelectedModuleCount() const { return selected_.GetCount(); }
  void SelectModulesInBBox(const MBBox& box, int touching);
  void SetSelectedPort(MPort* port);
  void DeselectPort();
  MPort* GetSelectedPort() const { return selectedPort_; }
  // A port that goes is forgotten without touching it.
  void ForgetSelectedPort() { selectedPort_ = nullptr; }
  void DeselectAll();
  int IsPortCovered(MPort* port) const;

  // Pipes.
  int GetNewPipeId() const;
  void AddPipe(MPipe* pipe);
  void DeletePipe(MPipe* pipe);
  MPipe* GetPipe(const MPoint& point) const;
  MPipe* GetPipeAt(int index, int drawingOrder) const;
  int GetPipeCount() const { return pipes_.GetCount(); }

  // Connections.
  int ArePortsConnectable(MPort* a, MPort* b);
  int ConnectPorts(MPort* a, MPort* b);
  int AreModulesForwardConnected(MModule* a, MModule* b) const;
  void SetSensitivities(MPort* port);
  void SetAllSensitive();

  void UpdateBBox();

  // The region events the model sends to the editor.
  void SendPreChange(XOMObject* object);
  void SendChanged(XOMObject* object);
  void SendChanged(const MBBox& rect);

 private:
  static void ModulePreChangeCB(XOMEvent* event);
  static void ModuleChangedCB(XOMEvent* event);
  static void ExecutionChangedCB(XOMEvent* event);
  static void PipePreChangeCB(XOMEvent* event);
  static void PipeChangedCB(XOMEvent* event);
  void Watch(XOMEvObject* object, bool module);
  void Unwatch(XOMEvObject* object, bool module);

  std::string fileName_;
  std::string description_;
  void* editorArgument_;
  int untitled_ = 0;
  int modified_ = 0;
  int compact_ = 0;
  int permissions_ = 1;
  MBBox bbox_;
  MBBox defaultArea_{0, 0, 600, 400};
  MPort* selectedPort_ = nullptr;
  XOMPackedArray pipes_, pipeOrder_;
  MPipe* selectedPipe_ = nullptr;
  MPipe* highlightedPipe_ = nullptr;
  XOMPackedArray modules_, selected_, moduleOrder_;
  IMPProgressFunc progress_ = IMPDummyProgress;
  void* progressClient_ = nullptr;
};
