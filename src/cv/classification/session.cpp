// The session's making and its current one, reading and writing its definition in the key channel's
// metadata, its fields and channels, its class list and signatures, and the hooks the class list uses.
#include "cv/classification/session.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/fptable.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/sigobject.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"

namespace {

// Keeps a classification session in memory and in the "MS_Session_*" metadata entries of an image
// channel. The constructors find the key layer and Load fills the fields from its channel. Events
// of the session and its class list set the modified flag, and Sync writes the definition and the
// classes back when that flag or force asks for it. One session at a time is current, and opening
// another destroys the former. Channel references use -1 for no entry and 0 for one that names no
// image channel, a difference that Sync relies on.
enum { kImageChannel = GDB_LAYERTYPE_IMAGE, kSessionModified = WSessionModifiedEvent::Code };

// Cleared by SetCurrent, by CurrentGoneCB and by the destructor, so it does not outlive the
// session it points to.
TYRNSession* gCurrent = nullptr;

TYRNSession* SessionOf(XOMEvent* event) { return static_cast<TYRNSession*>(event->GetUserData()); }

// The file layer a map layer shows through its "PCTImage" port.
TYRNLayer* PCTImageLayer(TYRNMapLayer* mapLayer) {
  TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort("PCTImage") : nullptr;
  return port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
}

// Slot 0 holds the plain monitor and slot 1 the quitable one; all sessions share them.
WUXMonitor* gMonitors[2] = {nullptr, nullptr};

// ---- the class list's view of a session ----

TYRNSession* AsSession(TYRNObject* object) { return dynamic_cast<TYRNSession*>(object); }

// A supervised session takes the table of its first map layer, an unsupervised one that of the
// result layer, falling back to the first while there is no result layer.
TYRNPCT* ClassPCT(TYRNObject* object) {
  TYRNSession* session = AsSession(object);
  if (!session) return nullptr;
  TYRNMapLayer* layer = session->IsSupervised() ? session->GetFirstMapLayer() : session->GetResultMapLayer();
  if (!layer) layer = session->GetFirstMapLayer();
  TYRNMapLayerPort* port = layer ? layer->FindPort("PCT") : nullptr;
  return port ? TYRNSession::AsPCTObject(port->GetObject()) : nullptr;
}

// Gives null at each missing step: no session, no map layer, or an image that is not a raster
// layer.
TYRNTileLayer* ROITileLayer(TYRNObject* object) {
  TYRNSession* session = AsSession(object);
  auto* raster = session ? dynamic_cast<TYRNRasterLayer*>(PCTImageLayer(session->GetFirstMapLayer())) : nullptr;
  return raster ? raster->GetTileLayerRef() : nullptr;
}

}  // namespace

// GetFile, GetKeyChannel, GetTrainingChannel, IsSupervised and IsROISession use the cast
// unchecked, so a caller has to ask IsSession first. The others accept an object that is no
// session.
void TYRNInstallSessionHooks() {
  TYRNClassSessionHooks& h = *TYRNGetClassSessionHooks();
  h.IsSession = [](TYRNObject* o) { return AsSession(o) ? 1 : 0; };
  h.GetFile = [](TYRNObject* o) { return AsSession(o)->GetFile(); };
  h.GetKeyChannel = [](TYRNObject* o) { return AsSession(o)->GetKeyChannel(); };
  h.GetTrainingChannel = [](TYRNObject* o) { return AsSession(o)->GetTrainingChannel(); };
  h.IsSupervised = [](TYRNObject* o) { return AsSession(o)->IsSupervised(); };
  h.IsROISession = [](TYRNObject* o) { return AsSession(o)->IsROISession(); };
  h.GetMonitor = [](TYRNObject*, int quitable) { return TYRNSession::GetMonitor(quitable); };
  h.GetClassPCT = ClassPCT;
  h.GetROITileLayer = ROITileLayer;
  h.OpenSigCalc = [](TYRNObject* o, TYRNClassInfo* c, int synchronous) {
    if (TYRNSession* s = AsSession(o)) TYRNSigCalc::Open(s, c, synchronous);
  };
}

// ---- construction ----

void TYRNSession::Init() {
  // Both constructors pass through here, so the hooks are set again with the same values for each
  // session.
  mcRegisterTYRNClass("TYRNSession", "TYRNObject", nullptr);
  TYRNInstallSessionHooks();
}

TYRNSession::TYRNSession(TYRNMapLayer* mapLayer) : TYRNObject(nullptr, "TYRNSession") {
  Init();
  firstMapLayer = mapLayer;
  keyLayer = PCTImageLayer(mapLayer);
  if (mapLayer && mapLayer->GetMetaLayerName()) metaLayerName = mapLayer->GetMetaLayerName();
  file = keyLayer ? keyLayer->GetFilePointer() : nullptr;
  // A layer of index 0 has no channel to read from, so the fields keep their defaults.
  if (keyLayer && keyLayer->GetIndex() != 0) Load(file, keyLayer->GetIndex());
  WatchSelf();
}

// This session has no first map layer, which makes Sync write through the file instead of a layer.
TYRNSession::TYRNSession(TYRNFile* fileObject, TYRNLayer* layer) : TYRNObject(nullptr, "TYRNSession") {
  Init();
  keyLayer = layer;
  file = fileObject ? fileObject->GetFilePointer() : nullptr;
  if (layer && layer->GetIndex() != 0) Load(file, layer->GetIndex());
  WatchSelf();
}

// The session is passed as user data, which SessionOf casts back without a check. The first two
// callbacks are taken off again in SelfDestroyCB.
void TYRNSession::WatchSelf() {
  AddCallback(kSessionModified, ModifiedCB, EvUrgent, this, this);
  AddCallback(WSessionSyncRequestEvent::Code, SyncRequestCB, EvLow, this, this);
  AddCallback(WObjectDestroyEvent::Code, SelfDestroyCB, EvImmediate, this, this);
}

TYRNSession::~TYRNSession() {
  if (gCurrent == this) gCurrent = nullptr;
}

void TYRNSession::ModifiedCB(XOMEvent* event) { SessionOf(event)->modified = 1; }

void TYRNSession::SyncRequestCB(XOMEvent* event) { SessionOf(event)->Sync(0); }

void TYRNSession::SelfDestroyCB(XOMEvent* event) {
  TYRNSession* session = SessionOf(event);
  // The file may have been closed before the session ends, hence the check of the pointer. This
  // flushes what was already written; changes still in memory need a Sync beforehand.
  if (session->file && fpValidate(session->file)) GDBSync(session->file);
  session->RemoveCallback(kSessionModified, ModifiedCB, EvAny, session, session);
  session->RemoveCallback(WSessionSyncRequestEvent::Code, SyncRequestCB, EvAny, session, session);
}

// ---- the current session ----

TYRNSession* TYRNSession::OpenForImage(TYRNMapLayer* mapLayer) {
  // The pointer is saved because SetCurrent clears it. The former session is detached and told to
  // go before the new one reads its metadata.
  TYRNSession* previous = gCurrent;
  SetCurrent(nullptr);
  if (previous) previous->Destroy();
  TYRNSession* session = new TYRNSession(mapLayer);
  SetCurrent(session);
  return session;
}

TYRNSession* TYRNSession::OpenForLayer(TYRNFile* fileObject, TYRNLayer* layer) {
  TYRNSession* previous = gCurrent;
  SetCurrent(nullptr);
  if (previous) previous->Destroy();
  TYRNSession* session = new TYRNSession(fileObject, layer);
  SetCurrent(session);
  return session;
}

void TYRNSession::CurrentGoneCB(XOMEvent* event) {
  // The comparison keeps a late event of a former session from clearing a newer one.
  if (gCurrent == event->GetUserData()) gCurrent = nullptr;
}

// The destroy callback moves along with the role. Setting the same session again removes its
// callback and adds it back, so it does not pile up.
void TYRNSession::SetCurrent(TYRNSession* session) {
  if (gCurrent) gCurrent->RemoveCallback(WObjectDestroyEvent::Code, CurrentGoneCB, EvAny, nullptr, gCurrent);
  gCurrent = session;
  if (session) session->AddCallback(WObjectDestroyEvent::Code, CurrentGoneCB, EvImmediate, nullptr, session);
}

TYRNSession* TYRNSession::GetCurrent() { return gCurrent; }

// ---- stored form ----

void TYRNSession::Load(FILE* fp, int channel) {
  HeapList metadata(GDBMetaDataIO(fp, 0, kImageChannel, channel, nullptr));
  StringList md = metadata.get();
  const char* text = FetchAuxEntry(md, "MS_Session_Name");
  name = text ? text : "";
  text = FetchAuxEntry(md, "MS_Session_Desc");
  description = text ? text : "";
  text = FetchAuxEntry(md, "MS_Session_Type");
  // Only "Unsupervised", in any letter case, makes the session unsupervised; a missing or unknown
  // type counts as supervised.
  supervised = text && strcasecmp(text, "Unsupervised") == 0 ? 0 : 1;
  resultChannel = ParseChannelREF(FetchAuxEntry(md, "MS_Session_Result_REF"));
  trainingChannel = ParseChannelREF(FetchAuxEntry(md, "MS_Session_Training_REF"));
  // A missing number does not end the loop, and gaps close up: entries 00 and 02 become positions
  // 0 and 1. A reference that cannot be resolved still takes its place, as channel 0.
  for (int i = 0; i < kMaxVisualChannels; ++i)
    if (const char* ref = FetchAuxEntry(md, MkName("MS_Session_Visual_%02d_REF", i)))
      AddVisualChannel(ParseChannelREF(ref));
  for (int i = 0; i < kMaxInputChannels; ++i)
    if (const char* ref = FetchAuxEntry(md, MkName("MS_Session_Input_%02d_REF", i))) {
      int channel = ParseChannelREF(ref);
      // Unlike the visual channels, inputs that resolve to no image channel are dropped.
      if (channel != 0) AddInputChannel(channel);
    }
}

// The result points into refText and holds only until the next call, so each reference must be
// used before another is built.
const char* TYRNSession::BuildChannelREF(int channel) {
  const char* path = file ? fp2filename(file) : "";
  char* text = GDBBuildREF(1, path, path, kImageChannel, channel);
  refText = text ? text : "";
  free(text);
  return refText.c_str();
}

// Gives -1 for a missing text, 0 for a reference that does not parse or is not an image channel,
// and otherwise the channel number.
int TYRNSession::ParseChannelREF(const char* text) const {
  if (!text) return -1;
  GDBLRef* ref = GDBParseREF(file, text);
  int channel = ref && ref->type == kImageChannel ? ref->number : 0;
  if (ref) GDBDestroyLRef(ref);
  return channel;
}

// The session's entries, after every former "MS_Session_*" entry went.
StringList TYRNSession::DefinitionEntries(StringList list, int withName, int channel) {
  // Without this, shorter lists would leave old entries behind: after 5 inputs shrink to 3,
  // entries 03 and 04 would be loaded again.
  list = DeleteAuxEntries(list, "MS_Session_*", nullptr, 0);
  // Without withName the name is gone from the written entries, since the deletion above took it
  // too.
  if (withName) list = SetAuxEntry(list, "MS_Session_Name", name.c_str());
  list = SetAuxEntry(list, "MS_Session_Desc", description.c_str());
  list = SetAuxEntry(list, "MS_Session_Type", supervised ? "Supervised" : "Unsupervised");
  list = SetAuxEntry(list, "MS_Session_Result_REF", BuildChannelREF(resultChannel));
  // An unsupervised definition has no training entry, so it loads with training channel -1 and
  // Sync skips the training write.
  if (supervised) list = SetAuxEntry(list, "MS_Session_Training_REF", BuildChannelREF(trainingChannel));
  for (int i = 0; i < visualCount; ++i)
    list = SetAuxEntry(list, MkName("MS_Session_Visual_%02d_REF", i), BuildChannelREF(visualChannels[i]));
  for (int i = 0; i < inputCount; ++i)
    list = SetAuxEntry(list, MkName("MS_Session_Input_%02d_REF", i), BuildChannelREF(inputChannels[i]));
  // The range entries go only onto the result channel, and not when WriteDefinition does the
  // writing.
  if (withName && channel == resultChannel) {
    list = SetAuxEntry(list, "SCALING_MIN", "0");
    list = SetAuxEntry(list, "SCALING_MAX", "255");
  }
  return list;
}

void TYRNSession::WriteToLayer(TYRNMapLayer* mapLayer, int force) {
  auto* layer = dynamic_cast<TYRNImageLayer*>(PCTImageLayer(mapLayer));
  if (!layer) return;
  const int held = layer->GetHoldTillCommit();
  // The hold is lifted just for this write and then put back to whatever it was.
  layer->SetHoldTillCommit(0);
  HeapList metadata(DuplicateStringList(layer->GetMetaDataRef()));
  // DefinitionEntries may return another list than it was given, so the holder gives up ownership
  // before the call and takes the result afterwards. The list is a duplicate, because the
  // reference belongs to the layer.
  StringList list = DefinitionEntries(metadata.release(), 1, layer->GetIndex());
  metadata.reset(list);
  layer->SetMetaData(list);
  layer->SetHoldTillCommit(held);
  if (classList) classList->Save(layer->GetFilePointer(), layer->GetIndex(), force);
}

// Writes the definition without name and classes, straight through the file.
void TYRNSession::WriteDefinition(int channel) {
  HeapList metadata(GDBMetaDataIO(file, 0, kImageChannel, channel, nullptr));
  StringList list = DefinitionEntries(metadata.release(), 0, channel);
  metadata.reset(list);
  GDBMetaDataIO(file, 1, kImageChannel, channel, list);
}

void TYRNSession::Sync(int force) {
  // Without a class list nothing is written, not even the definition.
  if (!classList) return;
  // Sent before the flags are tested, so that changes listeners hand in on this event can still
  // count.
  SendEvent(new WSessionSyncEvent(this));
  if (classList->IsModified()) modified = 1;
  if (!modified && !force) return;
  modified = 0;
  // -1 means no training channel. With a map layer a channel of 0 is still written to that layer;
  // without one the channel has to be positive.
  if (trainingChannel != -1) {
    if (firstMapLayer) {
      WriteToLayer(firstMapLayer, 0);
    } else if (file && trainingChannel > 0) {
      // Without a map layer the session writes through the file itself.
      HeapList metadata(GDBMetaDataIO(file, 0, kImageChannel, trainingChannel, nullptr));
      StringList list = DefinitionEntries(metadata.release(), 1, trainingChannel);
      metadata.reset(list);
      GDBMetaDataIO(file, 1, kImageChannel, trainingChannel, list);
      classList->Save(file, trainingChannel, 0);
    }
  }
  // The result layer is written only on a forced sync, so a sync request, which passes 0, does not
  // touch it.
  if (force && HasResultTarget()) WriteToLayer(resultMapLayer, 1);
}

// ---- fields ----

void TYRNSession::SetName(const char* text) { name = text ? text : ""; }

void TYRNSession::SetDescription(const char* text) { description = text ? text : ""; }

void TYRNSession::SetMetaLayerName(const char* text) {
  // Null leaves the former name, whereas SetName and SetDescription turn null into an empty text.
  if (text) metaLayerName = text;
}

void TYRNSession::SetTrainingLayer(TYRNMapLayer* mapLayer) {
  firstMapLayer = mapLayer;
  // When the map layer shows no file layer, the former training channel stays.
  if (TYRNLayer* layer = PCTImageLayer(mapLayer)) trainingChannel = layer->GetIndex();
}

// The channel that fits the session type wins if positive, otherwise the key layer's index counts.
// A supervised session with training channel 0 and a key layer of index 4 gives 4.
int TYRNSession::GetKeyChannel() const {
  if (supervised && trainingChannel > 0) return trainingChannel;
  if (!supervised && resultChannel > 0) return resultChannel;
  return keyLayer ? keyLayer->GetIndex() : -1;
}

int TYRNSession::HasResultTarget() const { return resultChannel > 0 && resultMapLayer ? 1 : 0; }

// The first map layer is asked before the result layer, and a meta layer counts only when its name
// matches, letter case aside.
TYRNObject* TYRNSession::GetClassMetaLayer() const {
  if (metaLayerName.empty()) return nullptr;
  if (firstMapLayer) {
    TYRNObject* meta = firstMapLayer->GetMetaLayer();
    if (meta && meta->GetNameRef() && strcasecmp(meta->GetNameRef(), metaLayerName.c_str()) == 0) return meta;
  }
  if (!resultMapLayer) return nullptr;
  TYRNObject* meta = resultMapLayer->GetMetaLayer();
  if (meta && (!meta->GetNameRef() || strcasecmp(meta->GetNameRef(), metaLayerName.c_str()) != 0)) return nullptr;
  return meta;
}

// Accepts either a table itself or a layer that holds one, as a port can carry both kinds of
// object.
TYRNPCT* TYRNSession::AsPCTObject(TYRNObject* object) {
  if (auto* pct = dynamic_cast<TYRNPCT*>(object)) return pct;
  if (auto* layer = dynamic_cast<TYRNPCTLayer*>(object)) return layer->GetPCTRef();
  return nullptr;
}

// ---- channels ----

void TYRNSession::AddInputChannel(int channel) {
  // The array is kept sorted, so a full one loses its lowest channel to make room.
  if (inputCount == kMaxInputChannels) {
    std::memmove(inputChannels, inputChannels + 1, sizeof(int) * (kMaxInputChannels - 1));
    --inputCount;
  }
  // Adding 4 to 2, 5, 7 stops at position 1 and gives 2, 4, 5, 7. An equal channel is passed over,
  // so a duplicate lands behind the one already there.
  int at = 0;
  while (at < inputCount && inputChannels[at] <= channel) ++at;
  std::memmove(inputChannels + at + 1, inputChannels + at, sizeof(int) * (inputCount - at));
  inputChannels[at] = channel;
  ++inputCount;
  // Custom signatures depend on the exact input channels, so each change of the list is followed
  // by this check.
  CheckSignatureChannels();
}

void TYRNSession::RemoveInputChannel(int channel) {
  // Closes the gaps in place, which removes all duplicates of the channel too.
  int kept = 0;
  for (int i = 0; i < inputCount; ++i)
    if (inputChannels[i] != channel) inputChannels[kept++] = inputChannels[i];
  inputCount = kept;
  CheckSignatureChannels();
}

int TYRNSession::HasInputChannel(int channel) const {
  return std::find(inputChannels, inputChannels + inputCount, channel) != inputChannels + inputCount ? 1 : 0;
}

// The caller frees the copy with delete[]; without inputs it gets null.
int* TYRNSession::GetInputChannels(int* count) const {
  if (count) *count = inputCount;
  if (inputCount == 0) return nullptr;
  int* copy = new int[inputCount];
  std::copy(inputChannels, inputChannels + inputCount, copy);
  return copy;
}

// Visual channels keep the order of adding. A full array drops its oldest entry, and duplicates
// stay.
void TYRNSession::AddVisualChannel(int channel) {
  if (visualCount == kMaxVisualChannels) {
    std::memmove(visualChannels, visualChannels + 1, sizeof(int) * (kMaxVisualChannels - 1));
    --visualCount;
  }
  visualChannels[visualCount++] = channel;
}

// Removes the first match and returns its position: from 3, 2, 1, removing 2 returns 1 and leaves
// 3, 1. Without a match the unchanged count is returned, so a caller has to compare with the count
// from before the call.
int TYRNSession::RemoveVisualChannel(int channel) {
  for (int i = 0; i < visualCount; ++i)
    if (visualChannels[i] == channel) {
      std::memmove(visualChannels + i, visualChannels + i + 1, sizeof(int) * (visualCount - i - 1));
      --visualCount;
      return i;
    }
  return visualCount;
}

int* TYRNSession::GetVisualChannels(int* count) const {
  if (count) *count = visualCount;
  // Always the full size with zeros behind the used entries, even when there are none, unlike
  // GetInputChannels. The caller frees it with delete[].
  int* copy = new int[kMaxVisualChannels]();
  std::copy(visualChannels, visualChannels + visualCount, copy);
  return copy;
}

int TYRNSession::GetVisualChannel(int index) const {
  return index >= 0 && index < visualCount ? visualChannels[index] : 0;
}

// ---- classes and signatures ----

void TYRNSession::CreateClassList(TYRNObject* source, const char* separator) {
  (void)separator;
  if (classList) {
    // The callbacks come off first, so that tearing down the old list does not mark the session
    // modified.
    classList->RemoveCallback(-1, nullptr, EvAny, this, this);
    classList->DestroyNow();
    classList = nullptr;
  }
  classList = new TYRNClassInfoList(this, nullptr);
  if (auto* other = dynamic_cast<TYRNClassInfoList*>(source)) {
    // Classes the new list starts out with would otherwise mix with the copied ones.
    classList->DestroyClasses();
    classList->CopyClassesFrom(other);
  }
  const int codes[] = {JClassDeletionEvent::Code, JClassMergeEvent::Code, JClassChangeEvent::Code,
                       JClassValueChangeEvent::Code};
  // Attached after the copying, so events sent while the list was filled do not reach the session.
  for (int code : codes) classList->AddCallback(code, ModifiedCB, EvUrgent, this, this);
}

// An existing list object is kept and only its classes are replaced. Without a file or a positive
// channel the list stays empty.
void TYRNSession::ReloadClasses() {
  if (!classList) CreateClassList(nullptr, "|");
  classList->DestroyClasses();
  int channel = supervised ? trainingChannel : resultChannel;
  if (file && channel > 0) classList->LoadFromMetadata(file, channel, 1);
}

// The signatures remain in place but are marked invalid; classes without a signature object are
// passed over.
void TYRNSession::InvalidateSignatures() {
  if (!classList) return;
  for (int i = 0; i < classList->GetClassCount(); ++i)
    if (TYRNSigObject* sig = classList->GetClass(i)->GetSigObject()) sig->SetValid(0);
}

void TYRNSession::CheckSignatureChannels() {
  if (!classList) return;
  for (int i = 0; i < classList->GetClassCount(); ++i) {
    TYRNSigObject* sig = classList->GetClass(i)->GetSigObject();
    SigRecord* record = sig ? sig->GetSignature() : nullptr;
    if (!sig || !sig->IsCustom() || !record) continue;
    // Number and order must both agree: a record for channels 1, 2, 3 loses its custom mark once
    // the inputs are 1, 2, 3, 4. Differing counts stop the loop before it reads the record's
    // channels. The mark does not come back when the old inputs do.
    int same = record->Channels == inputCount;
    for (int c = 0; same && c < inputCount; ++c) same = record->ChannelList[c] == inputChannels[c];
    if (!same) sig->SetCustom(0);
  }
}

SigRecord** TYRNSession::GetSignatures(int* count) {
  // Set first, so the early returns leave a valid count with the null result.
  if (count) *count = 0;
  if (!classList) return nullptr;
  classList->RequestSignatures();
  std::vector<SigRecord*> records = classList->GetSignatures();
  if (count) *count = static_cast<int>(records.size());
  if (records.empty()) return nullptr;
  // The array is the caller's to free with delete[], but the records in it are the class list's
  // pointers.
  SigRecord** out = new SigRecord*[records.size()];
  std::copy(records.begin(), records.end(), out);
  return out;
}

void TYRNSession::SetAlgorithm(int code) {
  algorithm = code;
  if (classList) {
    auto present = [this](int value, const XOMColor& color) {
      // Falls back to a class already holding the value, so an existing one is recoloured as well.
      TYRNClassInfo* c = classList->AddSpecialClass(value);
      if (!c) c = classList->FindClass(value);
      if (c) c->SetColor(color, 0);
    };
    auto remove = [this](int value) {
      TYRNClassInfo* c = classList->FindClass(value);
      // Only reserved classes are removed; a user's own class of value 255 or 0 survives the
      // change.
      if (c && c->IsReserved()) classList->DeleteClass(value);
    };
    const XOMColor black(0, 0, 0), white(255, 255, 255);
    // Code 2 needs both special classes, codes 3 and 5 only class 0, and the other codes neither.
    if (code == 2) {
      present(255, white);
      present(0, black);
    } else if (code == 3 || code == 5) {
      remove(255);
      present(0, black);
    } else {
      remove(255);
      remove(0);
    }
  }
  // Sent after the special classes are settled, and also when there is no class list or the code
  // is unchanged.
  SendEvent(new WAlgChangeEvent(this));
}

WUXMonitor* TYRNSession::GetMonitor(int quitable) {
  // The slot's address is passed so that the opened monitor can be kept there for the next call.
  return OpenClassMonitor(&gMonitors[quitable ? 1 : 0], quitable ? "MS_QuitableMonitor" : "MS_Monitor", quitable);
}
