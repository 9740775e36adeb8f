// A port's layer lists, its temporary native files and their release, the
// fitting of inputs to the master's region by resampling, the fetch from
// its pipe, and its placement and drawing state.
#include "model/m_port.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/geomodel/reproject.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/parsetree.h"
#include "cv/viewer/multilevelwin.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_marshall.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "model/m_streaming.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"
#include "platform/registry/registry.h"

namespace {

// The names of the temporary files this process made: only these may be
// deleted when their last holder lets go, whatever a file's metadata says,
// so that a user's file that inherited the temporary mark survives.
std::set<std::string>& OwnTemporaryFiles() {
  // Local to the function, so the set is built at the first call and shared by all later ones.
  static std::set<std::string> names;
  return names;
}

// The segment kinds that live in a small file of their own, one segment
// per layer, with nothing tied to the master's size.
bool IsTableSegmentType(int type) {
  switch (type) {
    case 121:
    case 160:
    case 170:
    case 171:
    case 172:
    case 173:
    case 180:
    case 181:
    case 214:
      return true;
    default:
      return false;
  }
}

// Types for which SetLayer takes only a layer of exactly the port's own type. The whole value is
// compared there, not just its low 16 bits.
bool IsStrictType(int type) {
  switch (type) {
    case kMPortLUT:
    case kMPortPCT:
    case kMPortLUTBreak:
    case kMPortPCTBreak:
    case kMPortGCP:
    case kMPortORB:
    case kMPortGEO:
    case kMPortBIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

void MMarkTemporaryFile(FILE* fp) { GDBSetMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE", "TRUE"); }

// Reserves a file name and records it as made here, which is what later allows MReleaseLayerFile
// to delete the file. The set keeps its own copy of the text; the caller frees the returned
// string, as CreateLayerFile does. Null means that no name could be had.
char* MNewTemporaryLayerName() {
  // Without a user tree of its own the user's configuration folder is the
  // home of the temporary files; on a first run it may not exist yet.
  if (!IMPIsDirectory(IMPGetUserHome())) PLTUserConfigDir(1);
  char* name = GetModelTempFileName();
  if (!name) return nullptr;
  OwnTemporaryFiles().insert(name);
  // A window still showing the file when its last user lets it go may
  // delete it, being told that it is one of these.
  MLWSetTemporaryFileTest(MIsOwnTemporaryFile);
  return name;
}

// Answers 0 for a null name. It is also handed to the viewer windows as their test for files they
// may delete.
int MIsOwnTemporaryFile(const char* name) { return name && OwnTemporaryFiles().count(name) ? 1 : 0; }

// Gives up one reference to a file. Only the last holder gets past the first line; it closes the
// file, and then deletes it when the file is both marked temporary and listed in
// OwnTemporaryFiles. Either condition alone keeps the file on disk.
void MReleaseLayerFile(FILE* fp) {
  if (!fp || fpDereference(fp) > 0) return;
  const char* recorded = fp2filename(fp);
  // Name and mark are read before GDBClose, because the handle cannot be asked for them
  // afterwards. The name is copied for the same reason.
  std::string name = recorded ? recorded : "";
  const char* mark = GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE");
  bool temporary = mark && IMPSameName(mark, "TRUE");
  DebugOver(2, "<MReleaseLayerFile(%s) - closing file>", name.c_str());
  GDBClose(fp);
  if (!temporary) return;
  if (!MIsOwnTemporaryFile(name.c_str())) {
    DebugOver(1, "<MReleaseLayerFile(%s) - marked temporary but not made here: kept>", name.c_str());
    return;
  }
  DebugOver(2, "<MReleaseLayerFile(%s) - deleting file>", name.c_str());
  // The name leaves the set before the file is deleted, so a file that later appears under the
  // same name is not taken for one of ours.
  OwnTemporaryFiles().erase(name);
  // If the file cannot be removed now, its name is handed to RegisterFileToDelete instead. The
  // same is done for the side file below.
  if (unlink(name.c_str()) != 0) RegisterFileToDelete(name.c_str());
  if (name.size() >= 3) {
    // The side file has the same name with its last three characters replaced: "abc.pix" leads to
    // "abc.aux". Shorter names have no such form, hence the size check.
    std::string aux = name.substr(0, name.size() - 3) + "aux";
    struct stat info;
    if (stat(aux.c_str(), &info) == 0 && unlink(aux.c_str()) != 0) RegisterFileToDelete(aux.c_str());
  }
}

void ZeroFillChannel(FILE* fp, int channel, int channelType) {
  // Channel types outside 1 to 4 are left untouched, without a message.
  if (channelType < 1 || channelType > 4) return;
  int pixels = GDBChanXSize(fp);
  int lines = GDBChanYSize(fp);
  // One line of the widest type serves every type.
  std::vector<float> line(static_cast<size_t>(pixels > 0 ? pixels : 1), 0.0f);
  for (int y = 0; y < lines; ++y) {
    // Type 4 goes through the real-valued call and the others through the integer one. Both can
    // read the same buffer, since zero has all bits clear as a float and as a 32-bit integer.
    if (channelType == 4)
      GDBRealChanIO(fp, 1, 0, y, pixels, 1, line.data(), pixels, 1, 1, &channel);
    else
      GDBIntChanIO(fp, 1, 0, y, pixels, 1, reinterpret_cast<int32_t*>(line.data()), pixels, 1, 1, &channel);
  }
  GDBSync(fp);
}

// Takes its traits from the static port when there is one and enters itself in the module's
// matching area. Without a module or a static port GetArea returns null, so the port joins no area
// and is given no new id.
MPort::MPort(MModule* module, MStaticPort* staticPort)
    : module_(module), staticPort_(staticPort), type_(staticPort ? staticPort->GetType() : kMPortAny) {
  if (staticPort) {
    name_ = staticPort->GetName();
    mandatory_ = staticPort->IsMandatory();
    fat_ = staticPort->IsFatPort();
  }
  if (MPortArea* area = GetArea()) {
    portId_ = area->NextPortId();
    area->AddPort(this);
  }
  // The port listens to its own change event, so that ChangedCB can pass each change on to the
  // module.
  AddCallback(MPortChangedEvent::Code, ChangedCB, EvImmediate, nullptr, nullptr);
}

MPort::~MPort() {
  delete chunk_;
  // Sent while layers, module and pipe are still in place, so that a listener can still ask the
  // port about them.
  SendEvent(new MPortDestroyEvent(this));
  ClearLayers(kMExternalLayers);
  ClearLayers(kMInternalLayers);
  RemoveCallback(MPortChangedEvent::Code, ChangedCB, EvAny, nullptr, nullptr);
  if (module_) {
    // The model must not go on pointing at a port that is being destroyed.
    if (MModel* model = module_->GetModel())
      if (model->GetSelectedPort() == this) model->ForgetSelectedPort();
    // The port is taken out of each of the four areas, so it does not matter here which one holds
    // it.
    for (int i = 0; i < 4; ++i)
      if (MPortArea* area = module_->GetOwnPortArea(i)) area->RemovePort(this);
  }
  // Comes before module_ is cleared, since DetachPipe marks the module dirty and sends an event
  // through it.
  DetachPipe(1);
  module_ = nullptr;
}

int MPort::Validate() const {
  DebugOver(3, "<MPort::Validate>");
  return 1;
}

void MPort::ChangedCB(XOMEvent* event) {
  auto* port = static_cast<MPort*>(event->GetSource());
  if (port->module_) port->module_->PortChanged(port);
}

MStaticPort* MPort::FindStaticPort(const char* name) const {
  MStaticModule* definition = module_ ? module_->GetDefinition() : nullptr;
  return definition ? static_cast<MStaticPort*>(definition->GetNamedPort(name)) : nullptr;
}

// The static port's kind and its secondary flag together choose the area. Null if either the
// module or the static port is absent.
MPortArea* MPort::GetArea() const {
  if (!module_ || !staticPort_) return nullptr;
  return module_->GetPortArea(staticPort_->GetPortType(), staticPort_->IsSecondary());
}

int MPort::IsOutput() const { return staticPort_ && staticPort_->GetPortType() == kMOutputPortType; }

PTNSubTree* MPort::Serialize() const {
  auto* tree = new PTNSubTree("MPort");
  // A template port carries a generated name that the definition does not know, so the name of its
  // static port is written as well. Initialize uses it to find the definition again.
  if (staticPort_ && staticPort_->IsTemplate()) tree->AddChild(new PTNString("StaticName", staticPort_->GetName()));
  tree->AddChild(new PTNString("Name", name_.c_str()));
  tree->AddChild(new PTNBool("IsFatPort", fat_));
  tree->AddChild(new PTNString("Type", MPortDataTypeName(type_)));
  tree->AddChild(new PTNBool("IsRequired", required_));
  tree->AddChild(new PTNInteger("PortId", portId_));
  // A pipe is stored by its id alone, not by its contents.
  tree->AddChild(new PTNInteger("AttachedPipeId", pipeId_));
  return tree;
}

// Reads back what Serialize wrote, one child at a time. A node counts only if both its key and its
// leaf type fit; anything else is logged and skipped, so an unfamiliar entry does not stop the
// load.
void MPort::Initialize(const PTNSubTree* tree) {
  name_.clear();
  staticPort_ = nullptr;
  DebugOver(3, "<MPort::Initialize>");
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    bool isInt = MIsLeaf(node, "PTNInteger");
    bool isBool = MIsLeaf(node, "PTNBool");
    const char* text = isText ? static_cast<const PTNString*>(node)->GetValue() : nullptr;
    // One variable serves integer and boolean nodes; it stays 0 for text, where the branches below
    // do not use it.
    int number = isInt    ? static_cast<const PTNInteger*>(node)->GetValue()
                 : isBool ? static_cast<const PTNBool*>(node)->GetValue()
                          : 0;
    if (isText && IMPSameName(key, "StaticName")) {
      staticPort_ = FindStaticPort(text);
    } else if (isText && IMPSameName(key, "Name")) {
      name_ = text;
      // The port's own name is tried only while no static port has been found. StaticName is
      // written first, so for a template port it has already been looked up by then.
      if (!staticPort_) staticPort_ = FindStaticPort(text);
    } else if (isBool && IMPSameName(key, "IsMandatory")) {
      mandatory_ = number;
    } else if (isBool && IMPSameName(key, "IsFatPort")) {
      fat_ = number;
    } else if (isText && IMPSameName(key, "Type")) {
      type_ = MPortDataTypeFromName(text);
    } else if (isInt && IMPSameName(key, "PortId")) {
      portId_ = number;
    } else if (isInt && IMPSameName(key, "AttachedPipeId")) {
      // Only the id is restored here; pipe_ and connected_ stay as they are until AttachPipe sets
      // them.
      pipeId_ = number;
    } else if (isBool && IMPSameName(key, "IsRequired")) {
      required_ = number;
    } else {
      DebugOver(0, "<MPort::Initialize - Unknown token in model>");
    }
  }
}

MPort::LayerList& MPort::List(int selector) {
  // The default selector stands for whichever list SetPLDefault or ResampleInto last made current.
  // After this step, anything but the external selector means the internal list.
  if (selector == kMDefaultLayers) selector = defaultList_;
  return selector == kMExternalLayers ? external_ : internal_;
}

const MPort::LayerList& MPort::List(int selector) const { return const_cast<MPort*>(this)->List(selector); }

int MPort::GetLayerCount(int selector) const { return List(selector).Count(); }

// An index outside the list is no error: this getter answers null, GetLayerNumber 0 and
// GetLayerType -1. The same values mark an empty slot in the middle of a list.
FILE* MPort::GetLayerFile(int index, int selector) const {
  const LayerList& list = List(selector);
  return index >= 0 && index < list.Count() ? list.files[index] : nullptr;
}

int MPort::GetLayerNumber(int index, int selector) const {
  const LayerList& list = List(selector);
  return index >= 0 && index < list.Count() ? list.numbers[index] : 0;
}

int MPort::GetLayerType(int index, int selector) const {
  const LayerList& list = List(selector);
  return index >= 0 && index < list.Count() ? list.types[index] : -1;
}

// The pointer leads into the list itself, so it holds only until that list next changes. An empty
// list gives null.
const int* MPort::GetLayerNumbers(int selector) const {
  const LayerList& list = List(selector);
  return list.numbers.empty() ? nullptr : list.numbers.data();
}

// Puts one layer into a slot and takes a reference on its file. Returns 0, with the lists
// unchanged, if the index, the channel or the type does not suit the port; returns 1 if the layer
// is stored or was already there.
int MPort::SetLayer(FILE* fp, int number, int type, int index, int selector) {
  DebugOver(3, "<MPort[%s]::SetLayer(%s,%d,%d,%d,%d)>", name_.c_str(), fp2name(fp), number, type, index, selector);
  // Done ahead of the type checks: the port takes on the type of the incoming layer, so that the
  // strict comparison further down lets it through.
  if (MIsBreakpointPair(type_, type)) SetType(type, 1);
  int layerMax = staticPort_ ? staticPort_->GetLayerMax() : 1;
  // Without a static port only slot 0 exists.
  if (index < 0 || index >= layerMax) return 0;
  if (type_ == kMPortRaster && fp) {
    int channels = GDBChanNum(fp);
    // A channel number beyond the file's last is refused. A file that reports no channels is not
    // checked.
    if (channels >= 1 && number > channels) return 0;
  }
  if ((type_ == kMPortRaster || type_ == kMPortBitmap) && type != type_) return 0;
  if (MIsVectorType(type_) && !MIsVectorType(type)) return 0;
  if (IsStrictType(type_) && type != type_) return 0;
  LayerList& list = List(selector);
  // Slots may be filled out of order. Setting index 2 in an empty list makes three entries, the
  // first two with null, 0 and -1.
  if (index >= list.Count()) {
    list.files.resize(index + 1, nullptr);
    list.numbers.resize(index + 1, 0);
    list.types.resize(index + 1, -1);
  }
  // The same file, number and low 16 bits of type count as no change: no event is sent and no
  // further reference is taken, which keeps the count at one per filled slot.
  if (list.files[index] == fp && list.numbers[index] == number && (list.types[index] & 0xffff) == (type & 0xffff))
    return 1;
  SendEvent(new MValueChangedEvent(this));
  FILE* previous = list.files[index];
  list.files[index] = fp;
  list.numbers[index] = number;
  list.types[index] = type;
  if (fp) {
    // The new reference comes before the old one is released. When a slot moves to another channel
    // of the same file, releasing first could drop the count to zero and close, or even delete,
    // the file just stored.
    fpReference(fp);
    // A file closed elsewhere (the file manager's close) must not leave
    // the port holding a handle that is gone.
    if (TYRNFile* object = TYRNFileOfHandle(fp)) {
      watchedFiles_.emplace_back(object, fp);
      object->AddCallback(WObjectDestroyEvent::Code, FileGoneCB, EvImmediate, this, nullptr);
    }
  }
  if (previous) MReleaseLayerFile(previous);
  // In a direct run no pipe delivers the layers, so this flag is what tells IsSatisfied that a
  // mandatory port was supplied.
  if (module_ && module_->IsDirectRun()) layersGiven_ = 1;
  return 1;
}

// Runs when a watched file object is destroyed. The same file may be entered several times, once
// per stored layer, so the whole list is searched; the index moves on only when nothing was
// erased, as the next entry has then slid into its place.
void MPort::FileGoneCB(XOMEvent* event) {
  auto* port = static_cast<MPort*>(event->GetTarget());
  auto& watched = port->watchedFiles_;
  for (size_t i = 0; i < watched.size();) {
    if (watched[i].first == event->GetSource()) {
      port->ForgetFile(watched[i].second);
      watched.erase(watched.begin() + i);
    } else {
      ++i;
    }
  }
}

// Empties every slot that holds this file, in both lists. It does not release the handle, which is
// already gone, and it keeps the slots so that the other layers retain their indices.
void MPort::ForgetFile(FILE* fp) {
  for (LayerList* list : {&external_, &internal_})
    for (int i = 0; i < list->Count(); ++i)
      if (list->files[i] == fp) {
        list->files[i] = nullptr;
        list->numbers[i] = 0;
        list->types[i] = -1;
      }
}

void MPort::ClearLayers(int selector) {
  DebugOver(3, "<MPort::ClearLayers[%s]>", name_.c_str());
  LayerList& list = List(selector);
  LayerList gone;
  // The list is emptied before any file is released, so whatever runs during a close already finds
  // the port without these handles.
  std::swap(gone, list);
  for (FILE* fp : gone.files)
    if (fp) MReleaseLayerFile(fp);
}

void MPort::CopyLayers(int from, int to) {
  // Two selectors can mean the same list, for instance the default one and the one it stands for.
  // Clearing the target would then throw away the source.
  if (List(from).files.data() == List(to).files.data()) return;
  ClearLayers(to);
  const LayerList& source = List(from);
  // Going through SetLayer gives the copy references of its own, so either list can be cleared
  // later without closing files under the other.
  for (int i = 0; i < source.Count(); ++i) SetLayer(source.files[i], source.numbers[i], source.types[i], i, to);
}

// Changes only which list the default selector stands for; no layer is moved or released.
void MPort::SetPLDefault(int selector) {
  if (selector == defaultList_) return;
  DebugOver(3, "<MPort[%s]:SetPLDefault(%d)>", name_.c_str(), selector);
  defaultList_ = selector;
}

// The type itself if it is a vector kind or one that is stored as a segment, otherwise -1.
int MPort::GetSegmentType() const {
  bool vector = type_ == kMPortVector || type_ == kMPortTable || type_ == kMPortPoint || type_ == kMPortLine ||
                type_ == kMPortArea;
  bool segment = type_ == kMPortBitmap || type_ == 140 || type_ == kMPortGEO || IsTableSegmentType(type_);
  return vector || segment ? type_ : -1;
}

int MPort::SupportsMasterResampling() const {
  return type_ == kMPortRaster || type_ == kMPortBitmap || type_ == kMPortGCP || MIsVectorType(type_);
}

// True if the static port names another port for this purpose and that port is connected. An empty
// name means there is none. The setup methods then fill their new channels with zeros.
int MPort::ZeroDependentConnected() const {
  if (!staticPort_ || !module_ || !*staticPort_->GetZeroLayerPortName()) return 0;
  MPort* other = module_->GetNamedPort(staticPort_->GetZeroLayerPortName());
  return other && other->IsConnected();
}

void MPort::SetChunk(MSRChunk* chunk) {
  // The port owns its chunk. Setting the one it already has must do nothing, or it would be
  // deleted and then kept.
  if (chunk == chunk_) return;
  delete chunk_;
  chunk_ = chunk;
}

// Passes ownership to the caller: the port forgets the chunk, so neither SetChunk nor the
// destructor will delete it.
MSRChunk* MPort::TakeChunk() {
  MSRChunk* chunk = chunk_;
  chunk_ = nullptr;
  return chunk;
}

// Creates one temporary file with `count` channels and stores channel j in slot j - 1 of the
// default list. Returns 0 only if the file could not be created.
int MPort::SetupRasterLayers(int count, int pixels, int lines, int channelType, const ProjInfo_t* georef) {
  FILE* fp = MCreateLayerFile(3, nullptr, pixels, lines, count, channelType, "BAND NOZERO");
  DebugOver(2, "<MPort::SetupRasterLayers(%s,%d,%d,%d,...)>", fp2name(fp), pixels, lines, count);
  if (!fp) return 0;
  bool zero = ZeroDependentConnected();
  for (int j = 1; j <= count; ++j) {
    if (zero) ZeroFillChannel(fp, j, channelType);
    SetLayer(fp, j, kMPortRaster, j - 1, kMDefaultLayers);
  }
  // The mark has to be in the file before the last release, because MReleaseLayerFile reads it
  // there to decide on deletion.
  MMarkTemporaryFile(fp);
  if (georef) GDBProjectionIO(fp, 1, const_cast<ProjInfo_t*>(georef));
  GDBSync(fp);
  // The creation's own reference goes last, so that the layers above hold
  // the file open on their own.
  MReleaseLayerFile(fp);
  return 1;
}

namespace {

// A new native file for a port's or a pipe's layers; null after the
// "not created" warning.
FILE* CreateLayerFile(int format, const char* given, int pixels, int lines, int channels, int channelType,
                      const char* options, std::string* nameOut) {
  // A name is made up only when the caller gives none; `given` also decides below whether the file
  // is handled as the engine's own.
  char* fresh = given ? nullptr : MNewTemporaryLayerName();
  std::string name = given ? given : fresh ? fresh : "";
  std::free(fresh);
  // The native driver makes only new files: the empty file that reserved
  // the name gives way just before it.
  if (!given && !name.empty()) unlink(name.c_str());
  FILE* fp = name.empty() ? nullptr
                          : GDBCreate(format ? format : 3, name.c_str(), pixels, lines, channels, channelType, options);
  // Nobody else may read what the engine keeps in its own files.
  if (fp && !given) chmod(name.c_str(), 0600);
  if (!fp) {
    // What a failed creation may have left behind is removed only if the name was made here. A
    // file under a name supplied from outside stays.
    if (!name.empty() && (!given || MIsOwnTemporaryFile(name.c_str()))) unlink(name.c_str());
    MWarnFileNotCreated(name.c_str());
    return nullptr;
  }
  *nameOut = name;
  return fp;
}

}  // namespace

void MWarnFileNotCreated(const char* name) {
  IMPError(-1, IMP_WARNING,
           "The file `%s' could not be created.\nThere is not enough disk space or there was a write failure",
           name ? name : "");
}

FILE* MCreateLayerFile(int format, const char* name, int pixels, int lines, int channels, int channelType,
                       const char* options) {
  std::string made;
  return CreateLayerFile(format, name, pixels, lines, channels, channelType, options, &made);
}

// Brings a count into the range the static port allows: with limits 1 and 3, 5 becomes 3 and 0
// becomes 1. Without a port the count passes unchanged.
int MClampLayerCount(const MStaticPort* port, int count) {
  if (!port) return count;
  if (count > port->GetLayerMax()) return port->GetLayerMax();
  if (count < port->GetLayerMin()) return port->GetLayerMin();
  return count;
}

int MLayerGeoref(FILE* fp, int number, int type, ProjInfo_t* georef) {
  // Cleared before anything is read, so that an empty geosys at the end reliably means that
  // nothing was found.
  InitProjInfo(georef, 0);
  if (!fp) return 0;
  // Pixel units read as projection code 0 as well as a failed read: what
  // was read is what says it.
  if (MIsVectorType(type)) {
    GDBLayer_t* layer = GDBGetLayer(fp, number);
    if (layer) GDBGetProjectionInfo(layer, georef);
  } else {
    GDBProjectionIO(fp, 0, georef);
  }
  return georef->geosys[0] != '\0';
}

// Returns the segment number of the new layer, or -1 if it could not be created. Its kind is
// recorded as metadata on the segment.
int MAddVectorLayer(FILE* fp, const char* name, const char* description, int type, const ProjInfo_t* georef) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, description, "");
  if (!layer) return -1;
  int segment = layer->nSegment;
  GDBSetMetaDataEntry(fp, kMPortVector, segment, "LAYER_TYPE", MPortLayerTypeKeyword(type));
  ProjInfo_t projection;
  // Projection information is written in either case; without a georeference the layer gets a
  // cleared one.
  if (georef)
    projection = *georef;
  else
    InitProjInfo(&projection, 0);
  GDBSetProjectionInfo(layer, &projection);
  return segment;
}

namespace {

// A file made for vector or bitmap layers still needs a raster size; a
// master without one (a vector file of another format) gets the size the
// segment files get.
int SizeOr512(int size) { return size > 0 ? size : 512; }

}  // namespace

// Creates a temporary file with one segment per layer and stores them in the default list. Returns
// 1 only if every one of the `count` layers was created and accepted by SetLayer.
int MPort::SetupSegmentLayers(int count, int type, int pixels, int lines, const char* name, const char* description,
                              const ProjInfo_t* georef, const ProjInfo_t* vectorGeoref) {
  // The low 16 bits give the kind, which decides how the file and segments are made. For vectors
  // the full value is still needed: it goes to MAddVectorLayer and SetLayer.
  const int kind = type & 0xffff;
  // Null is replaced here because both texts are used as C strings further down.
  name = name ? name : "";
  description = description ? description : "";
  bool vector = kind == kMPortVector;
  if (kind != kMPortBitmap && !vector && kind != 140 && kind != kMPortGEO && !IsTableSegmentType(kind)) {
    DebugOver(1, "<MPort[%s]::SetupSegmentLayers - no layers of type %d>", name_.c_str(), type);
    return 0;
  }
  // Bitmaps cover the raster; the other kinds only need a file to live in.
  FILE* fp = kind == kMPortBitmap ? MCreateLayerFile(3, nullptr, pixels, lines, 0, 1, "BAND")
                                  : MCreateLayerFile(3, nullptr, SizeOr512(pixels), SizeOr512(lines), 0, 1, "BAND");
  if (!fp) return 0;
  MMarkTemporaryFile(fp);
  if (georef && (kind == kMPortBitmap || vector)) GDBProjectionIO(fp, 1, const_cast<ProjInfo_t*>(georef));
  std::string segmentName = name;
  if (vector) {
    char layerName[16];
    // At most eight characters of the name are used, which fits the buffer with its closing zero.
    std::snprintf(layerName, sizeof layerName, "%.8s", name);
    segmentName = layerName;
    if (std::strcmp(description, "Output Layer") == 0) description = "Output Vector Layer";
  } else if (kind == kMPortGEO) {
    char decoded[32] = "";
    if (DecodeGeosys("PIXEL", decoded) == 0) {
      MReleaseLayerFile(fp);
      IMPErrChar(32, IMP_ERROR, "PROJECT", "PIXEL");
    }
    // Only the part before the first blank becomes the segment name.
    segmentName = std::string(decoded).substr(0, std::strcspn(decoded, " "));
    description = "";
  }
  // A georeference meant for the vectors takes precedence over the one for the file.
  const ProjInfo_t* layerGeoref = vectorGeoref ? vectorGeoref : georef;
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    int number = vector ? MAddVectorLayer(fp, segmentName.c_str(), description, type, layerGeoref)
                        : GDBSegCreate(fp, segmentName.c_str(), description, kind);
    if (number > 0 && SetLayer(fp, number, vector ? type : kind, i, kMDefaultLayers)) ++stored;
  }
  DebugOver(2, "<MPort::SetupSegmentLayers(%s,%d,%d,%d,%d,...)>", fp2name(fp), type, pixels, lines, count);
  GDBSync(fp);
  MReleaseLayerFile(fp);
  return stored == count;
}

// Gives the port empty layers shaped after the first layer of its master port. The master must
// already have layers in its default list; each branch below covers one pairing of master type and
// port type, and an unlisted pairing returns 0.
int MPort::SetupLayersBasedOnMaster(int temporary, int format, const char* fileName, int count) {
  DebugOver(2, "<MPipe[%s on %s]::SetupLayersBasedOnMaster()>", name_.c_str(), module_ ? module_->GetShortName() : "");
  MStaticPort* masterStatic = staticPort_ ? staticPort_->GetMasterPort() : nullptr;
  if (!masterStatic) {
    DebugOver(1, "<MPort::SetupLayersBasedOnMaster: No master port ... can't proceed>");
    return 0;
  }
  MPort* master = module_->GetNamedPort(masterStatic->GetName());
  if (!master || master->GetLayerCount(kMDefaultLayers) == 0) {
    DebugOver(1, "<MasterPort[%s] has zero layers in cache ... failed>", masterStatic->GetName());
    return 0;
  }
  // From here on the former layers are gone, even if a later step fails.
  ClearLayers(kMDefaultLayers);
  // A count of 0 means one layer for each of the master's, held within this port's limits.
  int n = count ? count : MClampLayerCount(staticPort_, master->GetLayerCount(kMDefaultLayers));
  int masterType = master->GetLayerType(0, kMDefaultLayers);
  FILE* masterFile = master->GetLayerFile(0, kMDefaultLayers);
  int masterNumber = master->GetLayerNumber(0, kMDefaultLayers);
  int masterPixels = GDBChanXSize(masterFile);
  int masterLines = GDBChanYSize(masterFile);
  FILE* fp = nullptr;
  if (masterType == kMPortRaster && type_ == kMPortRaster) {
    int channelType = GDBChanType(masterFile, masterNumber);
    // A subtype from 1 to 4 fixes the channel type of the output; with any other value it follows
    // the master's channel.
    if (staticPort_->GetSubType() >= 1 && staticPort_->GetSubType() <= 4) channelType = staticPort_->GetSubType();
    fp = MCreateLayerFile(format, fileName, masterPixels, masterLines, n, channelType, "BAND NOZERO");
    if (!fp) return 0;
    DebugOver(2, "<GDBCreate(%s,%d,%d,%d,...) for port layer cache>", fp2name(fp), GDBChanXSize(fp), GDBChanYSize(fp),
              n);
    bool zero = ZeroDependentConnected();
    for (int j = 1; j <= n; ++j) {
      SetLayer(fp, j, kMPortRaster, j - 1, kMDefaultLayers);
      if (zero) ZeroFillChannel(fp, j, channelType);
    }
    MCopyGeoref(masterFile, fp);
  } else if ((MIsVectorType(masterType) && type_ == kMPortVector) || (MIsVectorType(type_) && masterType == type_)) {
    // A plain vector output takes after a master of any vector kind; a
    // kind of its own only after a master of the same kind.
    ProjInfo_t georef;
    MLayerGeoref(masterFile, masterNumber, masterType, &georef);
    fp = MCreateLayerFile(format, fileName, SizeOr512(masterPixels), SizeOr512(masterLines), 0, 1, "BAND");
    if (!fp) return 0;
    for (int i = 0; i < n; ++i)
      SetLayer(fp, MAddVectorLayer(fp, std::to_string(i).c_str(), "", type_, &georef), type_, i, kMDefaultLayers);
    MCopyGeoref(masterFile, fp);
  } else if (IsTableSegmentType(type_) &&
             (masterType == type_ || (masterType == kMPortPCTBreak && type_ == kMPortPCT))) {
    fp = MCreateLayerFile(format, fileName, 512, 512, 0, 1, "BAND");
    if (!fp) return 0;
    for (int i = 0; i < n; ++i)
      SetLayer(fp, GDBSegCreate(fp, MPortDataTypeName(type_), "", type_), type_, i, kMDefaultLayers);
  } else if (type_ == kMPortBitmap && (masterType == kMPortBitmap || masterType == kMPortRaster)) {
    fp = MCreateLayerFile(format, fileName, masterPixels, masterLines, 0, 1, "BAND");
    if (!fp) return 0;
    DebugOver(2, "<IDBCreate(%s,%d,%d,%d,...) for port layer cache>", fp2name(fp), masterPixels, masterLines, n);
    MCopyGeoref(masterFile, fp);
    for (int i = 0; i < n; ++i)
      SetLayer(fp, GDBSegCreate(fp, "Bitmap", "", kMPortBitmap), kMPortBitmap, i, kMDefaultLayers);
  } else {
    DebugOver(1, "<Attempt to setup unknown layer type (%d) in SetupLayersBasedOnMaster()>", masterType);
    return 0;
  }
  // Without the mark MReleaseLayerFile will never delete the file, so output that is meant to stay
  // must be created with `temporary` at 0.
  if (temporary) MMarkTemporaryFile(fp);
  GDBSync(fp);
  // Drops the reference held since creation; from now on the stored layers alone keep the file
  // open.
  MReleaseLayerFile(fp);
  return 1;
}

namespace {

// Tells whether a layer can be used as it is. The projection has to be compatible in every case;
// with `raster` set, the corner, the pixel size and the dimensions must also be exactly equal,
// with no tolerance. A layer without georeferencing never matches.
bool SameRegion(FILE* fp, int number, int type, const ProjInfo_t& required, int pixels, int lines, bool raster) {
  ProjInfo_t georef;
  if (!MLayerGeoref(fp, number, type, &georef)) return false;
  if (!ProjCompatible(&georef, &required)) return false;
  if (!raster) return true;
  return georef.ul_x == required.ul_x && georef.ul_y == required.ul_y && georef.pixel_x == required.pixel_x &&
         georef.pixel_y == required.pixel_y && GDBChanXSize(fp) == pixels && GDBChanYSize(fp) == lines;
}

}  // namespace

// Fills the internal list from the external one. The layers are shared as they are if there is no
// required region or they all match it; otherwise images are resampled onto the master's grid, and
// anything else fails the module. Returns 0 only on failure or when the user interface stops the
// work.
int MPort::SetInternalLayers() {
  DebugOver(2, "<MPort[%s]::SetInternalLayers() ...", name_.c_str());
  if (external_.Count() == 0) {
    DebugOver(2, " no external layers - no action>");
    return 1;
  }
  // The required region is the master port's first layer: a raster's or
  // bitmap's file with its size, a vector layer's own georeferencing.
  MStaticPort* masterStatic = staticPort_ ? staticPort_->GetMasterPort() : nullptr;
  MPort* master = masterStatic && module_ ? module_->GetNamedPort(masterStatic->GetName()) : nullptr;
  FILE* masterFile = master ? master->GetLayerFile(0, kMDefaultLayers) : nullptr;
  int masterType = master ? master->GetLayerType(0, kMDefaultLayers) : -1;
  ProjInfo_t required;
  if (!masterFile || !MLayerGeoref(masterFile, master->GetLayerNumber(0, kMDefaultLayers), masterType, &required)) {
    DebugOver(2, " no region, using external layers.>");
    // With nothing to compare against, the external layers count as fitting.
    CopyLayers(kMExternalLayers, kMInternalLayers);
    return 1;
  }
  // A vector master gives a coordinate system but no grid: an image is
  // not squeezed onto one pixel for it, only its system has to agree.
  bool masterVector = MIsVectorType(masterType);
  int pixels = GDBChanXSize(masterFile);
  int lines = GDBChanYSize(masterFile);
  bool raster = type_ == kMPortRaster || type_ == kMPortBitmap;
  bool onGrid = raster && !masterVector;
  bool match = true;
  // One layer that does not fit is enough to end the search, and then all of them are resampled,
  // not just that one.
  for (int i = 0; i < external_.Count() && match; ++i)
    match = external_.files[i] &&
            SameRegion(external_.files[i], external_.numbers[i], external_.types[i], required, pixels, lines, onGrid);
  if (match) {
    DebugOver(2, " region matches, using external layers.>");
    CopyLayers(kMExternalLayers, kMInternalLayers);
    return 1;
  }
  DebugOver(2, "<MPort[%s]: Internal representation will require a transformation from the external form ... >",
            name_.c_str());
  if (!onGrid) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Projection and/or resolution of input port\n%s on module %s does not match the\nrequired "
                  "region, and the system cannot yet compensate.\n",
                  name_.c_str(), module_->GetShortName());
    // Vectors, tables and images under a vector master end here, as there is no grid to resample
    // them onto.
    module_->ReportIMPError(-1, text, nullptr);
    module_->SetFailed(1);
    return 0;
  }
  return ResampleInto(required, pixels, lines, type_ == kMPortBitmap);
}

namespace {

// What the progress callback needs to turn the fraction of one layer into that of the whole port.
// `base` is the part already done, `share` the weight of one layer.
struct ResampleProgress {
  MModule* module;
  std::string label;
  const char* port;
  double base;
  double share;
  bool stopped;
};
// The callback receives only a fraction, so its context is passed through this pointer. It is set
// only while ResampleInto is running its loop.
ResampleProgress* gResampleProgress = nullptr;

void ForwardResampleProgress(double fraction) {
  ResampleProgress* p = gResampleProgress;
  if (!p || p->stopped) return;
  char text[256];
  std::snprintf(text, sizeof text, "%s for port %s of %s module", p->label.c_str(), p->port, p->module->GetShortName());
  // For the third of four layers base is 0.5 and share 0.25, so halfway through it reports 0.625.
  // A zero answer from the module means stop; later calls then return at once and the loop in
  // ResampleInto ends.
  if (!p->module->SetProgress(p->base + p->share * fraction, text)) p->stopped = true;
}

}  // namespace

namespace {

// Zeros in every line of a bitmap segment.
void ZeroFillBitmap(FILE* fp, int segment) {
  int pixels = GDBChanXSize(fp);
  // One bit per pixel, rounded up to whole bytes, plus one spare: 10 pixels give 3 bytes. The
  // spare byte also keeps the buffer from being empty at width 0.
  std::vector<uint8_t> line(static_cast<size_t>(pixels + 7) / 8 + 1, 0);
  for (int y = 0; y < GDBChanYSize(fp); ++y) GDBBitmapIO(fp, 1, segment, 0, y, pixels, 1, line.data(), pixels, 1);
}

}  // namespace

// Creates internal layers on the required grid and warps each external layer into its counterpart.
// The external list must not be empty, since the first layer is read and the progress share is 1 /
// n.
int MPort::ResampleInto(const ProjInfo_t& required, int pixels, int lines, bool bitmaps) {
  int n = external_.Count();
  int former = defaultList_;
  // The setup methods store into the default list, so it is pointed at the internal one for that
  // call and put back before any return.
  defaultList_ = kMInternalLayers;
  FILE* first = external_.files[0];
  int made = bitmaps ? SetupSegmentLayers(n, kMPortBitmap, pixels, lines, "", "", &required, nullptr)
                     : SetupRasterLayers(n, pixels, lines, GDBChanType(first, external_.numbers[0]), &required);
  defaultList_ = former;
  if (!made) return 0;
  ResampleProgress progress{module_, "", name_.c_str(), 0, 1.0 / n, false};
  gResampleProgress = &progress;
  int ok = 1;
  for (int i = 0; i < n && ok && !progress.stopped; ++i) {
    FILE* out = internal_.files[i];
    int32_t inChannel = external_.numbers[i];
    int32_t outChannel = internal_.numbers[i];
    if (bitmaps)
      ZeroFillBitmap(out, outChannel);
    else
      ZeroFillChannel(out, outChannel, GDBChanType(out, outChannel));
    WarpOptions options;
    // Builds the options from scratch. It is called before each attempt, so the second one does
    // not depend on what the first left in them.
    auto prepare = [&] {
      InitWarpOptions(&options);
      options.inputFile = external_.files[i];
      options.outputFile = out;
      options.channelCount = 1;
      // The options point at these local variables, which live until the end of this pass of the
      // loop.
      options.inputChannels = &inChannel;
      options.outputChannels = &outChannel;
      options.bitChannelInput = bitmaps;
      options.bitmapOutput = bitmaps;
      options.resampling = module_->GetResampleMode();
      options.stripProgress = ForwardResampleProgress;
    };
    progress.base = static_cast<double>(i) / n;
    progress.label = "Sub/Supersetting";
    prepare();
    // The mosaic function gets the first try; if it returns 0, the general reprojection takes over
    // with the same input and output.
    bool done = MMosaicImage(&options);
    if (!done) {
      progress.label = "Reprojecting";
      prepare();
      done = ReprojectImage(&options);
    }
    if (done) {
      // A resampled channel tells where it came from: the source's
      // history, or what it is when the source has none.
      if (!bitmaps && CopyLayerHistory(kMPortRaster, external_.files[i], inChannel, out, outChannel) == 0)
        GDBWriteHistory(out, kMPortRaster, outChannel, "Raster Layer");
      continue;
    }
    ProjInfo_t external;
    // Read only to name the source's projection in the message.
    MLayerGeoref(external_.files[i], inChannel, external_.types[i], &external);
    char text[512];
    std::snprintf(text, sizeof text,
                  "Unable to establish a meaningful transformation between\nexternal(%s), and internal (%s) "
                  "projections\non port %s of module %s.",
                  external.geosys, required.geosys, name_.c_str(), module_->GetShortName());
    module_->ReportIMPError(-1, text, nullptr);
    module_->SetFailed(1);
    ok = 0;
  }
  // The pointer refers to a local variable and must be cleared before this method returns.
  gResampleProgress = nullptr;
  // Being stopped is reported as 0 too, but without an error message or a failed mark on the
  // module.
  if (ok && progress.stopped) return 0;
  return ok;
}

namespace {

// Stands in while no mosaic function is set. Its 0 makes ResampleInto go on to ReprojectImage, and
// as a null argument to MSetMosaicImage restores it, gMosaic can be called without a check.
int NoMosaic(WarpOptions*) { return 0; }
MMosaicFunc gMosaic = NoMosaic;

}  // namespace

void MSetMosaicImage(MMosaicFunc function) { gMosaic = function ? function : NoMosaic; }
int MMosaicImage(WarpOptions* options) { return gMosaic(options); }

// A port holds one pipe at a time, so a second attachment is refused until DetachPipe has run.
int MPort::AttachPipe(MPipe* pipe) {
  if (connected_) {
    DebugOver(1, "<MPort::AttachPipe> Port is already attached to a pipe!");
    return 0;
  }
  connected_ = 1;
  pipe_ = pipe;
  pipeId_ = pipe ? pipe->GetPipeId() : -1;
  SendEvent(new MPortConnectedEvent(this));
  if (module_) module_->SetModuleDirty(1);
  return 1;
}

void MPort::DetachPipe(int tellPipe) {
  DebugOver(3, "<MPort::DetachPipe>");
  if (!pipe_) return;
  MPipe* pipe = pipe_;
  // The port's own state is cleared before anybody is told, so a nested DetachPipe returns at the
  // check above and listeners already see the port as free.
  pipe_ = nullptr;
  pipeId_ = -1;
  connected_ = 0;
  SendEvent(new MPortDisconnectedEvent(this));
  // A caller that is itself taking the port off the pipe can pass 0, so that the pipe is not
  // called back.
  if (tellPipe) pipe->RemovePort(this);
  if (module_) {
    module_->SetModuleDirty(1);
    module_->SendEvent(new MPipeDetachedEvent(module_));
  }
}

// Copies the pipe's layers into the default list, provided their number lies within the static
// port's limits. Otherwise the module is marked failed and the reason goes to its log.
int MPort::FetchLayersFromPipe() {
  if (!pipe_) return 0;
  int n = pipe_->GetLayerCount();
  int layerMin = staticPort_ ? staticPort_->GetLayerMin() : 0;
  int layerMax = staticPort_ ? staticPort_->GetLayerMax() : 1;
  if (n < layerMin || n > layerMax) {
    module_->SetFailed(1);
    // The old log is emptied first, so that it holds only this run's time and the message below.
    module_->ClearLog();
    module_->LogExecutionTime();
    MPort* upstream = pipe_->GetIncomingPort();
    MModule* upModule = upstream ? upstream->GetModule() : nullptr;
    std::string prefix;
    char part[256];
    // The message names the source in the form that suits it: the Merge module, else the label of
    // the upstream port, else its plain name.
    if (upModule && IMPSameName(upModule->GetShortName(), "Merge")) {
      prefix = "The output pipe of Merge has\n";
    } else if (upstream && upstream->GetStaticPort() && *upstream->GetStaticPort()->GetLabel()) {
      std::snprintf(part, sizeof part, "The port `%s' has\n", upstream->GetStaticPort()->GetLabel());
      prefix = part;
    } else {
      std::snprintf(part, sizeof part, "The `%s' port has\n", upstream ? upstream->GetName() : "");
      prefix = part;
    }
    const char* label = staticPort_ ? staticPort_->GetLabel() : "";
    char text[1024];
    if (n < layerMin)
      std::snprintf(text, sizeof text,
                    "\nNot Enough Incoming Data Layers!!!\n\n%s%d data layers, but the\ninput port `%s' requires "
                    "at\nleast %d layers.\n",
                    prefix.c_str(), n, label, layerMin);
    else
      std::snprintf(text, sizeof text,
                    "\nToo Many Incoming Data Layers!!!\n\n%s%d data layers, but the\ninput port `%s' "
                    "requires\nat most %d layers.\n",
                    prefix.c_str(), n, label, layerMax);
    module_->WriteToLog(text, 0);
    return 0;
  }
  for (int i = 0; i < n; ++i)
    if (!SetLayer(pipe_->GetLayerFile(i), pipe_->GetLayerNumber(i), pipe_->GetLayerType(i), i, kMDefaultLayers))
      return 0;
  return 1;
}

// Tells whether the port is ready. A connected port needs a pipe and must not be invalid, and mode
// 1 also asks that the pipe has valid data. In a direct run the pipe is ignored, and a mandatory
// port depends on layers having been given.
int MPort::IsSatisfied(int mode) const {
  bool direct = module_ && module_->IsDirectRun();
  if (connected_ && !direct) {
    if (!pipe_ || invalid_) return 0;
    if (mode == 1 && !pipe_->HasValidData()) return 0;
  }
  if (staticPort_ && staticPort_->IsMandatory()) return direct ? layersGiven_ : connected_;
  return 1;
}

void MPort::SetType(int type, int renumber) {
  if (type != type_) {
    type_ = type;
    SendEvent(new MPortChangedEvent(this));
  }
  // Renumbering happens even if the type was unchanged, and it needs a module.
  if (!renumber || !module_) return;
  MPortArea* area = module_->GetPortArea(IsOutput() ? kMOutputPortType : kMInputPortType, 0);
  int count = 0;
  for (int i = 0; area && i < area->GetPortCount(); ++i) {
    MPort* port = area->GetPort(i);
    if (port->type_ != type_) continue;
    ++count;
    // Every port of this type adds to the count, but only template ports are renamed. If a fixed
    // port comes first, the template port after it gets number 2.
    if (port->staticPort_ && port->staticPort_->IsTemplate()) port->MakeTemplateName(count);
  }
}

// Builds a name from direction, type name and number. With n below 1 the number is found by
// counting: it starts at 1 for this port and grows by one for each other port of the same
// direction and type, so two others give 3.
void MPort::MakeTemplateName(int n) {
  if (n < 1) {
    n = 1;
    for (int a = 0; module_ && a < 4; ++a) {
      MPortArea* area = module_->GetPortAreaAt(a);
      for (int i = 0; area && i < area->GetPortCount(); ++i) {
        MPort* port = area->GetPort(i);
        if (port != this && port->IsOutput() == IsOutput() && port->type_ == type_) ++n;
      }
    }
  }
  name_ = std::string(IsOutput() ? "Output" : "Input") + MPortDataTypeName(type_) + std::to_string(n);
}

void MPort::SetFat(int flag) {
  if (flag == fat_) return;
  fat_ = flag;
  SendEvent(new MPortChangedEvent(this));
}

void MPort::SetHighlighted(int flag) {
  if (flag == highlighted_) return;
  highlighted_ = flag;
  SendEvent(new MPortChangedEvent(this));
}

void MPort::SetInvalid(int flag) {
  if (flag == invalid_) return;
  // The flag is set before the pipe is told, so that a call coming back from the pipe with the
  // same value ends at the check above.
  invalid_ = flag;
  if (pipe_) pipe_->SetInvalid(flag);
  // Layers held so far are dropped on either change of the flag, so they have to be supplied
  // again.
  ClearLayers(kMDefaultLayers);
  SendEvent(new MPortChangedEvent(this));
}

// Sets only the position in the box; like Resize, it sends no event.
void MPort::Move(const MPoint& point) {
  DebugOver(3, "<MPort::Move>");
  box_.x = point.x;
  box_.y = point.y;
}

void MPort::Resize(int width, int height) {
  DebugOver(3, "<MPort::Resize>");
  box_.width = width;
  box_.height = height;
}

int MPort::ContainsPoint(const MPoint& point) const {
  // The right and bottom edges lie outside: x 10 with width 5 covers 10 to 14. A box of zero width
  // or height contains no point.
  return point.x >= box_.x && point.x < box_.x + box_.width && point.y >= box_.y && point.y < box_.y + box_.height;
}
