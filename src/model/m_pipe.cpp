// A pipe's outgoing ports and their removal, its layer cache and when it
// goes stale, the cache made from the upstream port, its route and hit
// tests, and its model-file form.
#include "model/m_pipe.h"

#include <algorithm>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipenet.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

// Joins one incoming port to one or more outgoing ports and caches the layers that pass between
// them in parallel lists of file, number and type. Changes to the cache go through ClearLayers and
// SetLayer, which leave the pipe stale and the modules at its ends dirty. A dirty upstream module
// makes the pipe stale in turn through a callback. The drawn route and the hit tests are left to
// the network object, which is missing when a pipe could not be loaded completely. Once the last
// outgoing port or the incoming port is removed, the pipe gives up its remaining ports and asks to
// be deleted.
MPipe::MPipe(MModel* model, int pipeId, MPort* incoming, MPort* outgoing)
    : model_(model), pipeId_(pipeId), incoming_(incoming) {
  DebugOver(2, "<MPipe::MPipe(poModelIn, nId, poInPort, poOutPort)>");
  type_ = incoming->GetType() == kMPortAny ? outgoing->GetType() : incoming->GetType();
  fat_ = incoming->IsFat();
  outgoing_.push_back(outgoing);
  network_ = new MPipeNetwork(this);
  incoming->AttachPipe(this);
  outgoing->AttachPipe(this);
  incoming->GetModule()->SendEvent(new MPipeAttachedEvent(incoming->GetModule()));
  outgoing->GetModule()->SendEvent(new MPipeAttachedEvent(outgoing->GetModule()));
  Connect();
}

MPipe::MPipe(MModel* model, const PTNSubTree* tree) : model_(model) {
  DebugOver(2, "<MPipe::MPipe(poModelIn, poST)>");
  Initialize(tree);
  // With either end unresolved the pipe stays unconnected: it gets no network, registers no
  // callbacks and is not added to the model. The other methods therefore test network_ before
  // using it.
  if (!incoming_ || outgoing_.empty()) return;
  network_ = new MPipeNetwork(this);
  Connect();
}

// Shared last step of both constructors. It needs incoming_ and network_ in place, since it reads
// the upstream module and then computes the route.
void MPipe::Connect() {
  AddCallback(MValueChangedEvent::Code, CachedChangedCB, EvNormal, nullptr, nullptr);
  // The module is remembered apart from incoming_, because RemovePort clears incoming_ before the
  // callback is taken off again.
  watched_ = incoming_->GetModule();
  watched_->AddCallback(MValueChangedEvent::Code, UpstreamChangedCB, EvNormal, this, nullptr);
  if (model_) model_->AddPipe(this);
  labelBox_ = MBBox(0, 0, 1, 1);
  UpdateRoute();
}

MPipe::~MPipe() {
  DebugOver(2, "<MPipe::~MPipe>");
  // Keeps RemovePort from asking for a second deletion when the loop below takes out the last
  // port.
  destroying_ = 1;
  while (!outgoing_.empty()) RemovePort(outgoing_.back());
  // RemovePort already let go of the incoming port if there was an outgoing one to remove, so this
  // serves a pipe that had none.
  if (incoming_ && incoming_->GetPipe()) {
    DebugOver(2, "<MPipe::~MPipe - Needed to detach incoming port>");
    incoming_->DetachPipe(0);
  }
  StopWatchingUpstream();
  delete network_;
  // Cleared before ClearLayers, whose change event can lead to UpdateRoute; that returns at once
  // when there is no network.
  network_ = nullptr;
  ClearLayers();
}

// The pipe is passed as target so that only its own registration goes, not those of other pipes on
// the same module. A second call does nothing, as watched_ is null by then.
void MPipe::StopWatchingUpstream() {
  if (watched_) watched_->RemoveCallback(MValueChangedEvent::Code, UpstreamChangedCB, EvAny, this, nullptr);
  watched_ = nullptr;
}

int MPipe::Validate() const {
  DebugOver(3, "<MPipe::Validate>");
  return 1;
}

MPort* MPipe::GetOutgoingPort(int index) const {
  return index >= 0 && index < GetOutgoingPortCount() ? outgoing_[index] : nullptr;
}

void MPipe::CollectOutgoingPorts(XOMArray& into) const {
  for (MPort* port : outgoing_) into.Add(port);
}

// During loading network_ is still null, so no path is added here and the network is built
// afterwards from the finished pipe. A zero send keeps the port's module from being told.
void MPipe::AddOutgoingPort(MPort* port, int send) {
  outgoing_.push_back(port);
  if (network_) network_->AddPath(port);
  port->AttachPipe(this);
  if (send) port->GetModule()->SendEvent(new MPipeAttachedEvent(port->GetModule()));
}

// Expects the port to be out of outgoing_ already; it only undoes the path and the port's own
// link.
void MPipe::DropOutgoing(MPort* port) {
  if (network_) network_->RemoveOutgoingPort(port);
  port->DetachPipe(0);
}

// Removing the incoming port drops the outgoing ones too. Removing an outgoing port keeps the pipe
// alive as long as another is left: with two, the first removal only reroutes, the second ends the
// pipe. A port that is not on the pipe changes no list.
void MPipe::RemovePort(MPort* port) {
  SendEvent(new MPrePipeChangeEvent(this));
  if (port && port == incoming_) {
    DebugOver(3, "poPort==poIncomingPort\n");
    DebugOver(3, "oPorts.GetCount()=%d\n", GetOutgoingPortCount());
    std::vector<MPort*> ports;
    // The list is emptied first, so code reached from a detach finds no outgoing ports and the
    // test further down sees the pipe as finished.
    std::swap(ports, outgoing_);
    for (MPort* out : ports) DropOutgoing(out);
    if (model_) model_->SetModified(1);
  } else {
    auto found = std::find(outgoing_.begin(), outgoing_.end(), port);
    if (found != outgoing_.end()) {
      outgoing_.erase(found);
      DropOutgoing(port);
      if (model_) model_->SetModified(1);
    }
  }
  if (!outgoing_.empty()) {
    UpdateRoute();
    return;
  }
  if (incoming_) {
    MPort* in = incoming_;
    // Cleared before the detach, so code reached from there no longer finds this port on the pipe.
    incoming_ = nullptr;
    in->DetachPipe(0);
    if (model_) model_->SetModified(1);
  }
  // A pipe without ports waits for its deletion, which may come after its
  // upstream module is gone.
  StopWatchingUpstream();
  // The destructor is already running in this case and finishes the cleanup itself.
  if (destroying_) return;
  if (model_)
    model_->DeletePipe(this);
  else
    RequestDeferredDelete();
}

void MPipe::RemoveSelectedPorts() {
  // Ports are gathered before the first removal, because RemovePort takes paths out of the network
  // that this loop walks by index.
  std::vector<MPort*> selected;
  for (int i = 0; network_ && i < network_->GetPathCount(); ++i)
    if (network_->GetPath(i, 0)->IsSelected()) selected.push_back(network_->GetPath(i, 0)->GetToPort());
  for (MPort* port : selected) RemovePort(port);
}

// The new type is stored before the events go out. The upstream module is told only if its port's
// type differs from the new one, the downstream modules in either case.
void MPipe::SetPortDataType(int type) {
  if (type == type_) return;
  type_ = type;
  SendEvent(new MPipeChangedEvent(this));
  if (incoming_ && incoming_->GetType() != type)
    incoming_->GetModule()->SendEvent(new MPipeChangedEvent(incoming_->GetModule()));
  for (MPort* port : outgoing_) port->GetModule()->SendEvent(new MPipeChangedEvent(port->GetModule()));
}

void MPipe::SetInvalid(int flag) {
  if (flag == invalid_) return;
  invalid_ = flag;
  SendEvent(new MPipeChangedEvent(this));
}

// The lists are emptied before the files are released, so no slot refers to a released file. The
// change event is sent only if there were slots, but the pipe turns stale even when the cache was
// empty.
void MPipe::ClearLayers() {
  DebugOver(3, "<MPipe::ClearLayers>");
  std::vector<FILE*> files;
  std::swap(files, files_);
  numbers_.clear();
  types_.clear();
  for (FILE* fp : files)
    if (fp) MReleaseLayerFile(fp);
  if (!files.empty()) SendEvent(new MValueChangedEvent(this));
  SetStale(1);
}

// Puts one layer into a slot and answers 1, also when the slot already held it, or 0 when the
// index is negative or the type does not suit the pipe. The pipe is stale afterwards in either
// case.
int MPipe::SetLayer(FILE* fp, int number, int type, int index) {
  DebugOver(3, "<MPipe::SetLayer>");
  SetStale(1);
  // The pipe takes over the layer's type before the checks below, so a layer from such a pair
  // passes the test for equal types.
  if (MIsBreakpointPair(type_, type)) SetPortDataType(type);
  if (index < 0) return 0;
  if (type_ == kMPortRaster && type != type_) return 0;
  // A vector pipe takes a layer of another vector type, unlike the types in the switch, which need
  // an exact match.
  if (MIsVectorType(type_) && !MIsVectorType(type)) return 0;
  switch (type_) {
    case kMPortLUTBreak:
    case kMPortLUT:
    case kMPortBIN:
    case kMPortPCT:
    case kMPortPCTBreak:
    case kMPortGEO:
      if (type != type_) return 0;
      break;
    default:
      break;
  }
  // The three lists grow together. Storing at index 2 in an empty cache makes three slots, with 0
  // and 1 holding null, 0 and -1.
  if (index >= GetLayerCount()) {
    files_.resize(index + 1, nullptr);
    numbers_.resize(index + 1, 0);
    types_.resize(index + 1, -1);
  }
  // Only the low 16 bits of the types are compared, so 0x10005 and 0x5 count as the same layer and
  // the stored type stays as it was.
  if (files_[index] == fp && numbers_[index] == number && (types_[index] & 0xffff) == (type & 0xffff)) return 1;
  SendEvent(new MValueChangedEvent(this));
  FILE* previous = files_[index];
  files_[index] = fp;
  numbers_[index] = number;
  types_[index] = type;
  // The new file is referenced before the old one is released, since both may be the same file
  // with another layer number; the other order could close it in between.
  if (fp) fpReference(fp);
  if (previous) MReleaseLayerFile(previous);
  return 1;
}

// An index outside the cache reads like an unfilled slot: null here, 0 and -1 from the two methods
// below.
FILE* MPipe::GetLayerFile(int i) const { return i >= 0 && i < GetLayerCount() ? files_[i] : nullptr; }
int MPipe::GetLayerNumber(int i) const { return i >= 0 && i < GetLayerCount() ? numbers_[i] : 0; }
int MPipe::GetLayerType(int i) const { return i >= 0 && i < GetLayerCount() ? types_[i] : -1; }

// The events go out only when the flag changes, but a nonzero flag marks the modules at both ends
// dirty on repeated calls too. Clearing the flag leaves the modules alone.
void MPipe::SetStale(int flag) {
  if (flag != stale_) {
    SendEvent(new MPrePipeChangeEvent(this));
    SendEvent(new MValueChangedEvent(this));
  }
  stale_ = flag;
  if (!flag) return;
  for (MPort* port : outgoing_)
    if (port->GetModule()) port->GetModule()->SetModuleDirty(1);
  if (incoming_ && incoming_->GetModule()) incoming_->GetModule()->SetModuleDirty(1);
}

// The layers keep their index. One that SetLayer refuses leaves an unfilled slot if a later one is
// accepted. The pipe is stale at the end, as SetLayer sets the flag.
void MPipe::CopyFromPort() {
  ClearLayers();
  if (!incoming_) return;
  for (int i = 0; i < incoming_->GetLayerCount(kMDefaultLayers); ++i)
    SetLayer(incoming_->GetLayerFile(i, kMDefaultLayers), incoming_->GetLayerNumber(i, kMDefaultLayers),
             incoming_->GetLayerType(i, kMDefaultLayers), i);
}

namespace {

// Compares the form, not the pixels: channel type, size, projection, upper-left corner and pixel
// size. Corner and pixel size must be exactly equal, and a failed georeference read counts as
// different.
bool SameRaster(FILE* a, int channelA, FILE* b, int channelB) {
  if (!a || !b) return false;
  if (GDBChanType(a, channelA) != GDBChanType(b, channelB)) return false;
  if (GDBChanXSize(a) != GDBChanXSize(b) || GDBChanYSize(a) != GDBChanYSize(b)) return false;
  ProjInfo_t ga, gb;
  if (GDBProjectionIO(a, 0, &ga) < 0 || GDBProjectionIO(b, 0, &gb) < 0) return false;
  return ProjCompatible(&ga, &gb) && ga.ul_x == gb.ul_x && ga.ul_y == gb.ul_y && ga.pixel_x == gb.pixel_x &&
         ga.pixel_y == gb.pixel_y;
}

}  // namespace

// Prepares layers for the incoming port to write into, modelled on its master port, another port
// of the same module. A cache that already fits is kept; otherwise a temporary file is made. It
// answers 0 if there is no master with a filled pipe or the file cannot be created.
int MPipe::SetupCacheFromPort() {
  DebugOver(2, "<MPipe::SetupCacheFromPort>");
  if (!incoming_) return 0;
  MModule* module = incoming_->GetModule();
  DebugOver(2, "<MPipe::SetupCacheFromPort(%s on %s)>", incoming_->GetName(), module->GetShortName());
  MStaticPort* definition = incoming_->GetStaticPort();
  MStaticPort* masterStatic = definition ? definition->GetMasterPort() : nullptr;
  // A missing definition also ends here, so the code below can use definition without a test.
  if (!masterStatic) return 0;
  MPort* master = module->GetNamedPort(masterStatic->GetName());
  MPipe* masterPipe = master ? master->GetPipe() : nullptr;
  if (!masterPipe) {
    DebugOver(1, "<MasterPort(%s) for this port(%s) has no pipe in SetupCacheFromPort()>", masterStatic->GetName(),
              incoming_->GetName());
    return 0;
  }
  int masterType = master->GetType();
  if ((masterType == kMPortLUTBreak && type_ == kMPortLUT) || (masterType == kMPortPCTBreak && type_ == kMPortPCT) ||
      (masterType == kMPortLUT && type_ == kMPortLUTBreak) || (masterType == kMPortPCT && type_ == kMPortPCTBreak))
    SetPortDataType(masterType);
  int m = masterPipe->GetLayerCount();
  if (m == 0) {
    DebugOver(1, "<poMasterPipe->GetNumLayers() == 0 - kind of odd!>");
    return 0;
  }
  // Keeping the cache needs the same layer count and types as the master pipe. Rasters are also
  // compared with the master's first layer, which stands for the rest; other kinds are matched by
  // type alone.
  bool keep = GetLayerCount() == m;
  for (int i = 0; keep && i < m; ++i) {
    keep = types_[i] == masterPipe->GetLayerType(i);
    if (keep && types_[i] == kMPortRaster)
      keep = SameRaster(files_[i], numbers_[i], masterPipe->GetLayerFile(0), masterPipe->GetLayerNumber(0));
  }
  bool zero = false;
  if (definition && *definition->GetZeroLayerPortName()) {
    MPort* dependent = module->GetNamedPort(definition->GetZeroLayerPortName());
    // Existing or new raster channels are filled with zero only while the port named by the
    // definition is connected.
    zero = dependent && dependent->IsConnected();
  }
  if (keep) {
    for (int i = 0; zero && i < GetLayerCount(); ++i) {
      if (types_[i] == kMPortRaster)
        ZeroFillChannel(files_[i], numbers_[i], GDBChanType(files_[i], numbers_[i]));
      else
        DebugOver(1,
                  "<MPipe::SetupCacheFromPort(%s on %s) ... ZeroDependent clause applied to non-raster port ... "
                  "ignore>",
                  incoming_->GetName(), module->GetShortName());
    }
    return 1;
  }
  ClearLayers();
  int t0 = masterPipe->GetLayerType(0);
  // The master port's own layer count goes first; if it is still 0, its pipe's count m is used.
  // MClampLayerCount then fits the number to the definition, so n can differ from m.
  int n =
      MClampLayerCount(definition, master->GetLayerCount(kMDefaultLayers) ? master->GetLayerCount(kMDefaultLayers) : m);
  FILE* masterFile = masterPipe->GetLayerFile(0);
  FILE* fp = nullptr;
  if (t0 == kMPortRaster && type_ == kMPortRaster) {
    int channelType = GDBChanType(masterFile, masterPipe->GetLayerNumber(0));
    // A subtype from 1 to 4 replaces the master's channel type: with subtype 2 the channels get
    // type 2 whatever the master has. Other values keep the master's.
    if (definition->GetSubType() >= 1 && definition->GetSubType() <= 4) channelType = definition->GetSubType();
    fp =
        MCreateLayerFile(3, nullptr, GDBChanXSize(masterFile), GDBChanYSize(masterFile), n, channelType, "BAND NOZERO");
    if (!fp) return 0;
    DebugOver(2, "<RawCreate(%s,%d,%d,%d,...) for layer cache>", fp2name(fp), GDBChanXSize(fp), GDBChanYSize(fp), n);
    // Channels count from 1 and slots from 0, so channel 1 goes into slot 0.
    for (int j = 1; j <= n; ++j) {
      SetLayer(fp, j, kMPortRaster, j - 1);
      if (zero) ZeroFillChannel(fp, j, channelType);
    }
    MCopyGeoref(masterFile, fp);
  } else if (MIsVectorType(t0) && MIsVectorType(type_)) {
    // The master port holds the same layer as its pipe once it fetched
    // it; before that the pipe's own serves.
    FILE* layerFile = master->GetLayerCount(kMDefaultLayers) ? master->GetLayerFile(0, kMDefaultLayers) : masterFile;
    int layerNumber = master->GetLayerCount(kMDefaultLayers) ? master->GetLayerNumber(0, kMDefaultLayers)
                                                             : masterPipe->GetLayerNumber(0);
    ProjInfo_t georef;
    MLayerGeoref(layerFile, layerNumber, t0, &georef);
    int pixels = GDBChanXSize(layerFile), lines = GDBChanYSize(layerFile);
    // A vector file may report no raster size; 512 by 512 then stands in.
    fp = MCreateLayerFile(3, nullptr, pixels > 0 ? pixels : 512, lines > 0 ? lines : 512, 0, 1, "BAND");
    if (!fp) return 0;
    // The new layers take the pipe's own vector type, which may differ from the master's, and are
    // named by their index: "0", "1" and so on.
    for (int i = 0; i < n; ++i)
      SetLayer(fp, MAddVectorLayer(fp, std::to_string(i).c_str(), "", type_, &georef), type_, i);
    MCopyGeoref(layerFile, fp);
  } else if (t0 == type_ && (t0 == 121 || t0 == 171 || t0 == 173 || t0 == 180 || t0 == 170 || t0 == 172 || t0 == 150 ||
                             t0 == 181 || t0 == 160 || t0 == 214)) {
    // No raster size or georeference is taken from the master for these types.
    fp = MCreateLayerFile(3, nullptr, 512, 512, 0, 1, "BAND");
    if (!fp) return 0;
    for (int i = 0; i < n; ++i)
      SetLayer(fp, GDBSegCreate(fp, t0 == 214 ? "GCP" : MPortDataTypeName(t0), "", t0), t0, i);
  } else if (type_ == kMPortBitmap && (t0 == kMPortBitmap || t0 == kMPortRaster)) {
    // A bitmap pipe can follow a raster master as well, so size and georeference come from the
    // master's file in both cases.
    fp = MCreateLayerFile(3, nullptr, GDBChanXSize(masterFile), GDBChanYSize(masterFile), 0, 1, "BAND");
    if (!fp) return 0;
    DebugOver(2, "<IDBCreate(%s,%d,%d,%d,...) for layer cache>", fp2name(fp), GDBChanXSize(fp), GDBChanYSize(fp), n);
    MCopyGeoref(masterFile, fp);
    for (int i = 0; i < n; ++i) SetLayer(fp, GDBSegCreate(fp, "Bitmap", "", kMPortBitmap), kMPortBitmap, i);
  } else {
    // No file is made for such a pair, so the cache stays empty although the answer is 1.
    DebugOver(1, "<Attempt to setup unknown layer type (%d) in SetupCacheFromPort() on a pipe of type %d>", t0, type_);
    return 1;
  }
  MMarkTemporaryFile(fp);
  GDBSync(fp);
  // The slots hold their own references from SetLayer, so this gives up only the one from creating
  // the file. It has to come after the last use of fp here.
  MReleaseLayerFile(fp);
  return 1;
}

// The model's area is recomputed only if the pipe's upper-left or lower-right corner lies outside
// it. The -1 gives the last position covered: x 10 with width 5 reaches 14, not 15.
void MPipe::UpdateRoute() {
  if (!network_) return;
  network_->Update();
  box_ = network_->GetBBox();
  if (!model_) return;
  const MBBox& area = model_->GetBBox();
  if (!area.Contains(box_.x, box_.y) || !area.Contains(box_.x + box_.width - 1, box_.y + box_.height - 1))
    model_->UpdateBBox();
}

// Selection and hit tests are passed on to the network. Without one the setters do nothing and the
// queries answer 0.
void MPipe::SelectAll(int flag) {
  if (network_) network_->SelectAll(flag);
}
int MPipe::SelectAt(const MPoint& point, int activeOnly) {
  return network_ ? network_->SelectAt(point, activeOnly) : 0;
}
void MPipe::SetHighlighted(int flag) {
  if (network_) network_->SetHighlighted(flag);
}
int MPipe::HitTest(const MPoint& point) const { return network_ && network_->HitTest(point); }
int MPipe::HitTestBox(const MBBox& box) const { return network_ && network_->HitTestBox(box); }
int MPipe::ArrowHitTest(const MPoint& point) const { return network_ && network_->ArrowHitTest(point); }
int MPipe::AreAllPathsSelected() const { return network_ && network_->AreAllPathsSelected(); }
int MPipe::IsAnyPathActive() const { return network_ && network_->IsAnyPathActive(); }

MPoint MPipe::GetArrowCenter() const {
  MPipePath* first = network_ ? network_->GetPath(0, 0) : nullptr;
  return first ? first->GetArrowBox().GetCenter() : MPoint();
}

int MPipe::GetEndPoint(int fromModule, const char* fromPort, int toModule, const char* toPort, MPoint* point) const {
  return network_ ? network_->FindEndPoint(fromModule, fromPort, toModule, toPort, point) : 0;
}

void MPipe::SetLabelOrigin(const MPoint& point) {
  labelBox_.x = point.x;
  labelBox_.y = point.y;
}

int MPipe::ConvertStringToPortDataType(const char* name) {
  DebugOver(3, "<MPipe::ConvertStringToPortDataType>");
  return MPortDataTypeFromName(name);
}

// Registered without a target, so the pipe is read as the event's source. It sends no
// MValueChangedEvent itself, which would call it again.
void MPipe::CachedChangedCB(XOMEvent* event) {
  DebugOver(3, "CachedChangedCB\n");
  auto* pipe = static_cast<MPipe*>(event->GetSource());
  pipe->SendEvent(new MPrePipeChangeEvent(pipe));
  pipe->UpdateRoute();
}

void MPipe::UpstreamChangedCB(XOMEvent* event) {
  // The source here is the upstream module, so the pipe comes from the target given at
  // registration.
  auto* pipe = static_cast<MPipe*>(event->GetTarget());
  // A pipe already stale has marked its modules dirty. Marking them again
  // would make a dirty module that can run send one more change, which
  // comes back here: the events of a run would never end.
  if (pipe->incoming_ && pipe->incoming_->GetModule()->IsDirty() && !pipe->stale_) pipe->SetStale(1);
}

namespace {

// Climbs to the outermost module, so a port on module 7 inside module 3 is written with id 3.
int ModelModuleId(const MPort* port) {
  MModule* module = port->GetModule();
  while (module && module->GetParentModule()) module = module->GetParentModule();
  return module ? module->GetModuleId() : -1;
}

}  // namespace

// The order of the entries matters to Initialize: a port's name must precede its module id, and
// the incoming port must precede the outgoing ones. The cached layers are not written.
PTNSubTree* MPipe::Serialize() const {
  DebugOver(3, "<MPipe::Serialize>");
  auto* tree = new PTNSubTree("MPipe");
  tree->AddChild(new PTNInteger("PipeId", pipeId_));
  tree->AddChild(new PTNBool("IsFatPipe", fat_));
  tree->AddChild(new PTNString("PortDataType", MPortDataTypeName(type_)));
  if (incoming_) {
    tree->AddChild(new PTNString("IncomingPortName", incoming_->GetName()));
    tree->AddChild(new PTNInteger("IncomingModuleId", ModelModuleId(incoming_)));
  }
  for (MPort* port : outgoing_) {
    tree->AddChild(new PTNString("OutgoingPortName", port->GetName()));
    tree->AddChild(new PTNInteger("OutgoingModuleId", ModelModuleId(port)));
  }
  return tree;
}

// Resolves a port when its module id is read, using the name read just before it. An entry with a
// known key but the wrong kind of value is treated as unknown and skipped.
void MPipe::Initialize(const PTNSubTree* tree) {
  DebugOver(3, "<MPipe::Initialize>");
  std::string incomingName, outgoingName;
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    DebugOver(3, "<MPipe::Initialize:GetName %s>", key);
    bool isText = MIsLeaf(node, "PTNString");
    bool isInt = MIsLeaf(node, "PTNInteger");
    const char* text = isText ? static_cast<const PTNString*>(node)->GetValue() : "";
    int number = isInt ? static_cast<const PTNInteger*>(node)->GetValue() : 0;
    if (MIsLeaf(node, "PTNBool") && IMPSameName(key, "IsFatPipe")) {
      fat_ = static_cast<const PTNBool*>(node)->GetValue();
    } else if (isInt && IMPSameName(key, "PipeId")) {
      pipeId_ = number;
    } else if (isText && IMPSameName(key, "PortDataType")) {
      type_ = MPortDataTypeFromName(text);
    } else if (isText && IMPSameName(key, "IncomingPortName")) {
      incomingName = text;
    } else if (isInt && IMPSameName(key, "IncomingModuleId")) {
      MModule* module = model_ ? model_->GetModuleViaId(number) : nullptr;
      if (!module) DebugOver(1, "<IncomingModuleId %d not found>", number);
      incoming_ = module ? module->GetNamedPort(incomingName.c_str()) : nullptr;
    } else if (isText && IMPSameName(key, "OutgoingPortName")) {
      outgoingName = text;
    } else if (isInt && IMPSameName(key, "OutgoingModuleId")) {
      MModule* module = model_ ? model_->GetModuleViaId(number) : nullptr;
      if (!module) DebugOver(1, "<OutgoingModuleId %d not found>", number);
      MPort* port = module ? module->GetNamedPort(outgoingName.c_str()) : nullptr;
      // An outgoing port that cannot be found is left out and the rest are still read; without an
      // incoming port none is added.
      if (!port || !incoming_) continue;
      // The incoming port is attached once, with the first outgoing port that resolves, so a pipe
      // that finds none never attaches to it.
      if (outgoing_.empty()) incoming_->AttachPipe(this);
      AddOutgoingPort(port, 0);
    } else {
      DebugOver(0, "<MPipe::Initialize - Unknown token in model>");
    }
  }
}
