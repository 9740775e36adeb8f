// The model's modules and pipes: adding, deleting and ordering them,
// look-up by name, id or point, selection, the connection checks with the
// loop walk, port sensitivities and the relay of change events.
#include "model/m_model.h"

#include <strings.h>

#include <array>
#include <set>
#include <vector>

#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"

// Holds a model as parallel lists of the same objects: modules_ and pipes_ say what belongs to it,
// moduleOrder_ and pipeOrder_ run from bottom to top for drawing and hit tests, and the selection,
// reader and writer lists pick from the modules. Adding an object lists it, watches it and gives
// it its model; deleting reverses this between a pre-change and a changed event. Events from
// watched parts come back through static callbacks and leave again as model events. Connecting
// ports passes first through the type, loop and layer checks, which the sensitivity display uses
// as well.
MModel::MModel(void* editorArgument, const char* fileName)
    : fileName_(fileName ? fileName : "Untitled.mod"), editorArgument_(editorArgument) {
  DebugOver(2, "<MModel::MModel>\n");
  // The comparison covers the first 8 characters without regard to case, so "untitled3.mod" counts
  // as untitled too, as does a null name.
  untitled_ = !fileName || IMPSameName(fileName, "__single.mod") || IMPSameName(fileName, "__clipbd.mod") ||
              strncasecmp(fileName, "Untitled", 8) == 0;
  // With no modules or pipes yet, this gives the box the default area of 600 by 400.
  UpdateBBox();
}

MModel::~MModel() {
  DebugOver(2, "<MModel::~MModel[%s]>\n", fileName_.c_str());
  Cleanup();
}

int MModel::Validate() const {
  DebugOver(0, "<MModel::Validate>\n");
  // A model with an empty file name passes without its arrays being looked at.
  return fileName_.empty() || (modules_.Validate() && pipes_.Validate() && moduleOrder_.Validate());
}

// Empties the model in an order that keeps half-deleted objects out of its lists: mark, copy the
// lists, empty them, then delete from the copies. The destructor calls it too; after an earlier
// call it finds the lists empty and has nothing left to delete.
void MModel::Cleanup() {
  DebugOver(2, "<MModel::Cleanup[%s]>\n", fileName_.c_str());
  for (int i = 0; i < pipes_.GetCount(); ++i) static_cast<MPipe*>(pipes_[i])->SetStale(1);
  for (int i = 0; i < modules_.GetCount(); ++i) static_cast<MModule*>(modules_[i])->HoldConfigChanges();
  // Deletion works from these copies, so code that calls back into the model while an object goes
  // finds lists without dangling pointers, and the loops don't depend on arrays that such a call
  // might change.
  XOMArray pipes(pipes_), modules(modules_);
  pipes_.Empty();
  pipeOrder_.Empty();
  selected_.Empty();
  moduleOrder_.Empty();
  modules_.Empty();
  readers_.Empty();
  writers_.Empty();
  selectedPipe_ = highlightedPipe_ = nullptr;
  selectedPort_ = nullptr;
  copied_.Empty();
  moduleList_.Empty();
  // Pipes go before modules because they refer to ports that belong to the modules. Each object is
  // unwatched and loses its model before the delete, so its last events are not relayed by a model
  // that is itself being taken down.
  for (int i = 0; i < pipes.GetCount(); ++i) {
    auto* pipe = static_cast<MPipe*>(pipes[i]);
    Unwatch(pipe, false);
    pipe->SetModel(nullptr);
    delete pipe;
  }
  // The same copy-then-empty step as for the pipes: an editor object that asks for the list while
  // it is being deleted sees none of its deleted neighbours.
  XOMArray extras(editorObjects_);
  editorObjects_.Empty();
  for (int i = 0; i < extras.GetCount(); ++i) delete extras[i];
  extras.Empty();
  for (int i = 0; i < modules.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules[i]);
    Unwatch(module, true);
    module->SetModel(nullptr);
    delete module;
  }
  pipes.Empty();
  modules.Empty();
  // The loop runs over a copy, and the model's callback comes off before DestroyNow. Otherwise the
  // destroy event would lead through WindowGoneCB to RemoveWindow and change windows_ in the
  // middle of the cleanup.
  XOMArray windows(windows_);
  for (int i = 0; i < windows.GetCount(); ++i) {
    auto* window = static_cast<XOMEvObject*>(windows[i]);
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
  windows_.Empty();
}

namespace {

// Runs as an immediate callback, since RemoveWindow still calls a method on the window and so
// needs the object to exist.
void WindowGoneCB(XOMEvent* event) {
  static_cast<MModel*>(event->GetTarget())->RemoveWindow(static_cast<XOMEvObject*>(event->GetSource()));
}

}  // namespace

void MModel::AddWindow(XOMEvObject* window) {
  if (!window || windows_.IsMember(window)) return;
  windows_.Add(window);
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
}

void MModel::RemoveWindow(XOMEvObject* window) {
  // Remove also serves as the membership test: a window that is not listed, or was already taken
  // out, is left alone with its callbacks.
  if (!window || !windows_.Remove(window)) return;
  windows_.Pack();
  window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void MModel::SetModified(int flag) {
  DebugOver(2, "<MModel::SetModified>\n");
  modified_ = flag;
}

void MModel::SetPermissions(int value) {
  DebugOver(2, "<MModel::SetPermissions>\n");
  permissions_ = value;
}

void MModel::SetCompactLook(int flag) {
  DebugOver(2, "<MModel::SetCompactLook>\n");
  compact_ = flag;
}

void MModel::SetDescription(const char* text) {
  description_ = text ? text : "";
  SendEvent(new MModelChangedEvent(this));
}

void MModel::SetProgressFunction(IMPProgressFunc function, void* client) {
  // A null function is replaced by the dummy one, so progress_ can be called without a test.
  progress_ = function ? function : IMPDummyProgress;
  progressClient_ = client;
}

// Pre-change events are taken immediately, because they must reach the editor while the object
// still has its old place and look; the changed events use normal delivery.
void MModel::Watch(XOMEvObject* object, bool module) {
  if (module) {
    object->AddCallback(MPreModuleChangeEvent::Code, ModulePreChangeCB, EvImmediate, this, nullptr);
    object->AddCallback(MModuleChangedEvent::Code, ModuleChangedCB, EvNormal, this, nullptr);
    object->AddCallback(MExecutionChangeEvent::Code, ExecutionChangedCB, EvNormal, this, nullptr);
  } else {
    object->AddCallback(MPrePipeChangeEvent::Code, PipePreChangeCB, EvImmediate, this, nullptr);
    object->AddCallback(MPipeChangedEvent::Code, PipeChangedCB, EvNormal, this, nullptr);
  }
}

// Takes off the five relay callbacks by function, whichever kind the object is, so the flag makes
// no difference to the result.
void MModel::Unwatch(XOMEvObject* object, bool module) {
  for (XOMEventCallback callback :
       {ModulePreChangeCB, ModuleChangedCB, ExecutionChangedCB, PipePreChangeCB, PipeChangedCB})
    object->RemoveCallback(-1, callback, EvAny, this, nullptr);
  (void)module;
}

// A null object is allowed and gives an event with an empty object list.
void MModel::SendPreChange(XOMObject* object) {
  auto* event = new MModelPreChangeEvent(this);
  if (object) event->objects.Add(object);
  SendEvent(event);
}

void MModel::SendChanged(XOMObject* object) {
  auto* event = new MModelChangedEvent(this);
  if (object) event->objects.Add(object);
  SendEvent(event);
}

void MModel::SendChanged(const MBBox& rect) {
  auto* event = new MModelChangedEvent(this);
  event->SetRect(rect);
  SendEvent(event);
}

void MModel::ModulePreChangeCB(XOMEvent* event) {
  static_cast<MModel*>(event->GetTarget())->SendPreChange(event->GetSource());
}

void MModel::ModuleChangedCB(XOMEvent* event) {
  static_cast<MModel*>(event->GetTarget())->SendChanged(event->GetSource());
}

// A change of execution state normally reports just a strip 58 wide and 5 high near the bottom of
// the module body, not the whole module. For a body at (100, 50) with height 40 the strip starts
// at (103, 82). In the compact look the whole module is reported instead.
void MModel::ExecutionChangedCB(XOMEvent* event) {
  auto* model = static_cast<MModel*>(event->GetTarget());
  auto* module = static_cast<MModule*>(event->GetSource());
  if (module->IsCompactLook()) {
    model->SendChanged(module);
    return;
  }
  const MBBox& body = module->GetBody();
  model->SendChanged(MBBox(body.x + 3, body.y + body.height - 8, 58, 5));
}

void MModel::PipePreChangeCB(XOMEvent* event) {
  static_cast<MModel*>(event->GetTarget())->SendPreChange(event->GetSource());
}

void MModel::PipeChangedCB(XOMEvent* event) {
  static_cast<MModel*>(event->GetTarget())->SendChanged(event->GetSource());
}

// One above the largest id in use, or 0 for a model without modules. Gaps are not filled: ids 0, 1
// and 5 give 6.
int MModel::GetNewModuleId() const {
  int next = 0;
  for (int i = 0; i < modules_.GetCount(); ++i) {
    int id = static_cast<MModule*>(modules_[i])->GetModuleId();
    if (id + 1 > next) next = id + 1;
  }
  return next;
}

void MModel::AddModule(MModule* module) {
  DebugOver(2, "<MModel::AddModule>\n");
  if (!module || modules_.IsMember(module)) return;
  modules_.Add(module);
  // The reader and writer scans go through modules_, so the module must already be listed there.
  UpdateReaderModules();
  UpdateWriterModules();
  moduleOrder_.Add(module);
  Watch(module, true);
  module->SetModel(this);
  SetModified(1);
  UpdateBBox();
}

// The order matters: the pre-change event goes out while the module is still listed, and the
// changed event comes after the box is recomputed. That second event carries no object, because
// the module no longer belongs to the model.
void MModel::DeleteModule(MModule* module) {
  DebugOver(2, "<MModel::DeleteModule>\n");
  if (!module || !modules_.IsMember(module)) return;
  SendPreChange(module);
  modules_.Remove(module);
  moduleOrder_.Remove(module);
  selected_.Remove(module);
  readers_.Remove(module);
  writers_.Remove(module);
  Unwatch(module, true);
  // The lists forget the module now, but the object goes later, so callers further up that still
  // hold the pointer can finish with it.
  module->RequestDeferredDelete();
  UpdateBBox();
  SendChanged(static_cast<XOMObject*>(nullptr));
  SetModified(1);
}

// A moved module also goes to the end of the drawing order, which puts it on top. A module that is
// not in that order, such as one inside a mega module, is moved without being added to it.
void MModel::MoveModule(MModule* module, const MPoint& topLeft) {
  module->MoveTopLeft(topLeft);
  if (moduleOrder_.IsMember(module)) {
    moduleOrder_.Remove(module);
    moduleOrder_.Add(module);
  }
  UpdateBBox();
  SetModified(1);
}

void MModel::PromoteDrawOrdering(MPipe* pipe) {
  int index = pipeOrder_.GetIndex(pipe);
  // A pipe that is unknown or already on top changes nothing, so no events go out and the model
  // does not become modified.
  if (index < 0 || index == pipeOrder_.GetCount() - 1) return;
  SendPreChange(pipe);
  pipeOrder_.Remove(pipe);
  pipeOrder_.Add(pipe);
  SetModified(1);
  SendChanged(pipe);
}

void MModel::UpdateMegaModule(MModule* module) {
  module->UpdateMega();
  if (moduleOrder_.IsMember(module)) {
    moduleOrder_.Remove(module);
    moduleOrder_.Add(module);
  }
  UpdateBBox();
  SetModified(1);
}

void MModel::UpdateExecutionStates() {
  for (int i = 0; i < modules_.GetCount(); ++i) static_cast<MModule*>(modules_[i])->UpdateExecutionState();
}

// Besides drawing, this order decides which module GetModule finds under a point and which ports
// IsPortCovered reports as hidden.
void MModel::PromoteDrawOrdering(MModule* module) {
  int index = moduleOrder_.GetIndex(module);
  if (index < 0 || index == moduleOrder_.GetCount() - 1) return;
  SendPreChange(module);
  moduleOrder_.Remove(module);
  moduleOrder_.Add(module);
  SetModified(1);
  SendChanged(module);
}

// Adds the readers that are not yet listed and drops none, so it can be called again after each
// addition without making duplicates.
void MModel::UpdateReaderModules() {
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules_[i]);
    if (readers_.IsMember(module)) continue;
    if (module->HasReadFileParameter() || IMPSameName(module->GetShortName(), "CDSAR") ||
        IMPSameName(module->GetShortName(), "CDSAT"))
      readers_.Add(module);
  }
}

void MModel::UpdateWriterModules() {
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules_[i]);
    if (!writers_.IsMember(module) && (module->HasWriteFileParameter() || module->HasAppendFileParameter()))
      writers_.Add(module);
  }
}

// Short and long names are tried together on each module, so the first module in modules_ order
// wins even if a later one matches by its short name. A null name finds nothing.
MModule* MModel::GetModuleViaName(const char* name) const {
  for (int i = 0; name && i < modules_.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules_[i]);
    if (IMPSameName(module->GetShortName(), name) || IMPSameName(module->GetLongName(), name)) return module;
  }
  return nullptr;
}

MModule* MModel::GetModuleViaId(int id) const {
  for (int i = 0; i < modules_.GetCount(); ++i)
    if (static_cast<MModule*>(modules_[i])->GetModuleId() == id) return static_cast<MModule*>(modules_[i]);
  return nullptr;
}

MModule* MModel::GetModuleAt(int index, int drawingOrder) const {
  const XOMArray& list = drawingOrder ? moduleOrder_ : modules_;
  return index >= 0 && index < list.GetCount() ? static_cast<MModule*>(list[index]) : nullptr;
}

// Walks the drawing order backwards, so where modules overlap the topmost one is found.
MModule* MModel::GetModule(const MPoint& point) const {
  for (int i = moduleOrder_.GetCount() - 1; i >= 0; --i) {
    auto* module = static_cast<MModule*>(moduleOrder_[i]);
    if (module->GetBBox().Contains(point.x, point.y)) return module;
  }
  return nullptr;
}

// Keeps just the list; the module's own selected flag is set by the caller, as SelectModulesInBBox
// does.
void MModel::AddSelectedModule(MModule* module) {
  if (module && !selected_.IsMember(module)) selected_.Add(module);
}

void MModel::RemoveSelectedModule(MModule* module) { selected_.Remove(module); }

void MModel::DeselectModules() {
  for (int i = 0; i < selected_.GetCount(); ++i) static_cast<MModule*>(selected_[i])->SetSelected(0);
  selected_.Empty();
}

MModule* MModel::GetSelectedModuleAt(int index) const {
  return index >= 0 && index < selected_.GetCount() ? static_cast<MModule*>(selected_[index]) : nullptr;
}

void MModel::SelectModulesInBBox(const MBBox& box, int touching) {
  DebugOver(0, "<MModel::SelectModulesInBBox>\n");
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules_[i]);
    if (module->IsSelected()) continue;
    const MBBox& b = module->GetBBox();
    // When touching is set an overlap is enough; otherwise the module must lie wholly inside,
    // shared edges included. With a box at (0, 0) of 100 by 100, a module at (60, 60) of 50 by 30
    // reaches x = 110, so it is taken only in the touching form.
    bool take = touching ? box.Overlaps(b.x, b.y, b.width, b.height) != 0
                         : b.x >= box.x && b.y >= box.y && b.x + b.width <= box.x + box.width &&
                               b.y + b.height <= box.y + box.height;
    if (!take) continue;
    module->SetSelected(1);
    AddSelectedModule(module);
  }
}

// The old port loses its highlight before the new one gains it, so choosing the same port again
// leaves it highlighted. Null just clears the selection.
void MModel::SetSelectedPort(MPort* port) {
  DeselectPort();
  selectedPort_ = port;
  if (port) port->SetHighlighted(1);
}

void MModel::DeselectPort() {
  if (selectedPort_) selectedPort_->SetHighlighted(0);
  selectedPort_ = nullptr;
}

void MModel::DeselectPipe() {
  if (selectedPipe_) selectedPipe_->SelectAll(0);
  selectedPipe_ = nullptr;
}

void MModel::DeselectHighlightedPipe() {
  if (highlightedPipe_) highlightedPipe_->SetHighlighted(0);
  highlightedPipe_ = nullptr;
}

void MModel::DeselectAll() {
  DeselectPipe();
  DeselectHighlightedPipe();
  DeselectModules();
  DeselectPort();
}

void MModel::CopyModule(MModule* module) { copied_.Add(module); }

void MModel::SetModuleList(const XOMArray& modules) {
  moduleList_.Empty();
  for (int i = 0; i < modules.GetCount(); ++i) moduleList_.Add(modules[i]);
}

int MModel::IsPortCovered(MPort* port) const {
  const MBBox& box = port->GetBBox();
  for (int i = moduleOrder_.GetCount() - 1; i >= 0; --i) {
    auto* module = static_cast<MModule*>(moduleOrder_[i]);
    // The walk runs from the top down and ends at the port's own module, so modules drawn beneath
    // it are not considered.
    if (module == port->GetModule()) return 0;
    if (module->GetBBox().Overlaps(box.x, box.y, box.width, box.height)) return 1;
  }
  return 0;
}

int MModel::GetNewPipeId() const {
  int next = 0;
  for (int i = 0; i < pipes_.GetCount(); ++i) {
    int id = static_cast<MPipe*>(pipes_[i])->GetPipeId();
    if (id + 1 > next) next = id + 1;
  }
  return next;
}

void MModel::AddPipe(MPipe* pipe) {
  DebugOver(1, "<MModel::AddPipe>\n");
  if (!pipe || pipes_.IsMember(pipe)) return;
  pipes_.Add(pipe);
  pipeOrder_.Add(pipe);
  Watch(pipe, false);
  pipe->SetModel(this);
  SetModified(1);
  UpdateBBox();
}

void MModel::DeletePipe(MPipe* pipe) {
  DebugOver(1, "<MModel::DeletePipe>\n");
  if (!pipe || !pipes_.IsMember(pipe)) return;
  SendPreChange(pipe);
  pipes_.Remove(pipe);
  pipeOrder_.Remove(pipe);
  // The pointers are dropped without calling the pipe's deselection methods, as the pipe is about
  // to go.
  if (selectedPipe_ == pipe) selectedPipe_ = nullptr;
  if (highlightedPipe_ == pipe) highlightedPipe_ = nullptr;
  Unwatch(pipe, false);
  pipe->RequestDeferredDelete();
  UpdateBBox();
  SendChanged(static_cast<XOMObject*>(nullptr));
  SetModified(1);
}

// Backwards through the pipe order, so that of two crossing pipes the upper one is hit.
MPipe* MModel::GetPipe(const MPoint& point) const {
  for (int i = pipeOrder_.GetCount() - 1; i >= 0; --i) {
    auto* pipe = static_cast<MPipe*>(pipeOrder_[i]);
    if (pipe->HitTest(point)) return pipe;
  }
  return nullptr;
}

MPipe* MModel::GetPipeAt(int index, int drawingOrder) const {
  const XOMArray& list = drawingOrder ? pipeOrder_ : pipes_;
  return index >= 0 && index < list.GetCount() ? static_cast<MPipe*>(list[index]) : nullptr;
}

namespace {

// A port without a static port counts as an input, and LayerMaxOf below gives it room for one
// layer.
int PortDirection(const MPort* port) {
  return port->GetStaticPort() ? port->GetStaticPort()->GetPortType() : kMInputPortType;
}

int LayerMaxOf(const MPort* port) { return port->GetStaticPort() ? port->GetStaticPort()->GetLayerMax() : 1; }

}  // namespace

// The ports may come in either order; two of the same direction are refused. The tests then run
// from type to free input, loop and layer count, and the first that fails answers 0.
int MModel::ArePortsConnectable(MPort* a, MPort* b) {
  if (!a || !b || PortDirection(a) == PortDirection(b)) return 0;
  MPort* input = PortDirection(a) == kMInputPortType ? a : b;
  MPort* output = input == a ? b : a;
  int in = input->GetType(), out = output->GetType();
  // Just the low 16 bits of the types have to agree, so 0x10003 matches 0x20003. The "any" type is
  // compared with the whole value and fits everything.
  if ((in & 0xffff) != (out & 0xffff) && in != kMPortAny && out != kMPortAny) {
    // A breakpoint LUT or PCT goes with its plain counterpart in either direction, and the input
    // then takes over the output's type.
    bool breakpoint = (out == kMPortLUTBreak && in == kMPortLUT) || (out == kMPortLUT && in == kMPortLUTBreak) ||
                      (out == kMPortPCTBreak && in == kMPortPCT) || (out == kMPortPCT && in == kMPortPCTBreak);
    if (!breakpoint) return 0;
    input->SetType(out, 0);
  }
  // An input takes a single pipe, while an output may feed several inputs through one.
  if (input->IsConnected()) return 0;
  // The new pipe would run from the output's module to the input's. If the input's module already
  // leads to the output's, the pipe would close a circle.
  if (AreModulesForwardConnected(input->GetModule(), output->GetModule())) {
    DebugOver(2, "<MModel::ArePortsConnectable>: INFINITE LOOP NOT ALLOWED!!!\n");
    return 0;
  }
  // A Merge output that has no layers yet is kept from inputs that hold at most one layer; the
  // count test below would let it through, since 0 is never above the maximum.
  if (IMPSameName(output->GetModule()->GetShortName(), "Merge") && output->GetLayerCount(kMDefaultLayers) == 0 &&
      LayerMaxOf(input) <= 1) {
    DebugOver(2, "<MModel::ArePortsConnectable>:Cannot connect to Merge Module!!!\n");
    return 0;
  }
  // Equal numbers are accepted: 3 layers fit an input with a maximum of 3 and are refused by one
  // with a maximum of 1.
  if (LayerMaxOf(input) < output->GetLayerCount(kMDefaultLayers)) {
    DebugOver(2, "<MModel::ArePortsConnectable>:Too many layers in pipe!!!\n");
    return 0;
  }
  return 1;
}

int MModel::ConnectPorts(MPort* a, MPort* b) {
  DebugOver(1, "<MModel::ConnectPorts>\n");
  if (!ArePortsConnectable(a, b)) return 0;
  MPort* input = PortDirection(a) == kMInputPortType ? a : b;
  MPort* output = input == a ? b : a;
  // An output has one pipe at most. If it exists, the input becomes another branch of it and the
  // route is laid again; otherwise a new pipe is made with the next free id.
  if (MPipe* pipe = output->GetPipe()) {
    pipe->AddOutgoingPort(input, 1);
    pipe->UpdateRoute();
  } else {
    new MPipe(this, GetNewPipeId(), output, input);
  }
  return 1;
}

// Answers whether data leaving a can reach b, by a depth-first walk with its own stack. From each
// module it follows the pipes of areas 1 and 3 to the modules at their far ends. A null module on
// either side gives 0.
int MModel::AreModulesForwardConnected(MModule* a, MModule* b) const {
  DebugOver(2, "<MModel::AreModulesForwardConnected>\n");
  if (!a || !b) return 0;
  // Pipes read from files are not checked for loops, so the walk keeps
  // track of where it has been.
  std::set<const MModule*> seen;
  std::vector<MModule*> pending{a};
  while (!pending.empty()) {
    MModule* module = pending.back();
    pending.pop_back();
    // A module met before is skipped, so the walk ends even on a model that contains a loop.
    if (!seen.insert(module).second) continue;
    for (int areaIndex : {1, 3}) {
      MPortArea* area = module->GetPortAreaAt(areaIndex);
      for (int i = 0; area && i < area->GetPortCount(); ++i) {
        MPipe* pipe = area->GetPort(i)->GetPipe();
        for (int k = 0; pipe && k < pipe->GetOutgoingPortCount(); ++k) {
          MModule* next = pipe->GetOutgoingPort(k)->GetModule();
          while (next && next->GetParentModule()) next = next->GetParentModule();
          // The target is compared after climbing to the outermost parent, so a pipe into a module
          // inside a mega module counts as reaching the mega module.
          if (next == b) return 1;
          if (next) pending.push_back(next);
        }
      }
    }
  }
  return 0;
}

// Shows which ports could take a pipe from the given one, by running the real connection check on
// the candidates of every other module.
void MModel::SetSensitivities(MPort* port) {
  DebugOver(2, "<MModel::SetSensitivities>\n");
  MModule* own = port->GetModule();
  own->SetPortsSensitive(0, port);
  bool output = PortDirection(port) == kMOutputPortType;
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* m = static_cast<MModule*>(modules_[i]);
    if (m == own) continue;
    // The direction of the walk follows the port. From an output, modules that already lead to its
    // own module are ruled out; from an input, those that its own module leads to. Either would
    // close a loop.
    bool blocked = output ? AreModulesForwardConnected(m, own) : AreModulesForwardConnected(own, m);
    if (blocked) {
      m->SetPortsSensitive(0, nullptr);
      if (!output) m->SetSensitive(0);
    } else {
      // Ports of the same direction as the given one cannot match it, so they are turned off as a
      // group and just the opposite side is tested port by port.
      if (output)
        m->SetOutputPortsSensitive(0);
      else
        m->SetInputPortsSensitive(0);
      // The areas on the side that can take this port: copied, so no
      // temporary list's storage is read after its expression ends.
      const std::array<int, 2> areas = output ? std::array<int, 2>{0, 2} : std::array<int, 2>{1, 3};
      for (int areaIndex : areas) {
        MPortArea* area = m->GetPortAreaAt(areaIndex);
        for (int k = 0; area && k < area->GetPortCount(); ++k) {
          MPort* other = area->GetPort(k);
          other->SetSensitive(output ? ArePortsConnectable(port, other) : ArePortsConnectable(other, port));
        }
      }
      m->UpdateSensitivity(0);
    }
    m->SendEvent(new MModuleChangedEvent(m));
  }
}

void MModel::SetAllSensitive() {
  DebugOver(2, "<MModel::SetAllSensitive>\n");
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* m = static_cast<MModule*>(modules_[i]);
    m->SetPortsSensitive(1, nullptr);
    // The event comes back through ModuleChangedCB and reaches the editor as a model change, so
    // the new port states are drawn.
    m->SendEvent(new MModuleChangedEvent(m));
  }
}

void MModel::UpdateBBox() {
  DebugOver(1, "<MModel::UpdateBBox>\n");
  MBBox box = defaultArea_;
  for (int i = 0; i < modules_.GetCount(); ++i) {
    const MBBox& b = static_cast<MModule*>(modules_[i])->GetBBox();
    // The first module replaces the default area instead of being united with it. A lone module at
    // (700, 500) of 80 by 40 thus gives exactly that box, not one stretched back to (0, 0).
    // Without modules, pipes are united with the default area.
    if (i == 0)
      box = b;
    else
      box.Unite(b);
  }
  for (int i = 0; i < pipes_.GetCount(); ++i) box.Unite(static_cast<MPipe*>(pipes_[i])->GetBBox());
  // The event is sent just for a real difference, and after bbox_ is stored, so a listener that
  // asks for the box gets the new one.
  bool changed = box.x != bbox_.x || box.y != bbox_.y || box.width != bbox_.width || box.height != bbox_.height;
  bbox_ = box;
  if (changed) SendEvent(new MModelBBoxChangedEvent(this));
}
