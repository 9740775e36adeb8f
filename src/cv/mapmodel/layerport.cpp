// Binding, unbinding and watching a port's object, writing where it came from into the project tree, and finding
// the layer or channel again on reading, with a message when the channel had moved or gone; also the style-table
// port.
#include "cv/mapmodel/layerport.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanpid.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"

namespace {

// One table serves all ports of the program. It starts with every entry null, so each use tests
// the entry first.
TYRNPortOwnerHooks gOwnerHooks = {};

// Ports whose objects are not layers of files: restoring them never asks
// for an open file.
const char* const kFileFreePorts[] = {"PCT",     "RedProcess", "GreenProcess", "BlueProcess",
                                      "Process", "RSTDefault", "PixelOperator"};

bool IsFileFreePort(const char* name) {
  for (const char* port : kFileFreePorts)
    if (IMPSameName(port, name)) return true;
  return false;
}

bool IsLUTPort(const char* name) {
  return IMPSameName(name, "RedLUT") || IMPSameName(name, "GreenLUT") || IMPSameName(name, "BlueLUT");
}

// Hook and Unbind both take the code from here. The answer must be the same for an object at both
// times, or Unbind would not remove the callback that Hook added.
int ChangeEventCode(const TYRNObject* object) {
  return object->IsA("RST") ? int(JMiscEvent::Code) : int(JDataLayerRemappedEvent::Code);
}

void SendModified(TYRNObject* source) {
  if (!source) return;
  source->SendEvent(new LYRModifiedEvent(source));
}

// The text of the "LayerPID" node, read as hexadecimal; 0 when absent.
uint32_t SavedPID(const PTNSubTree* subtree) {
  const char* text = subtree->GetChildAsString("LayerPID");
  unsigned value = 0;
  // "%x" also accepts the "0x" that SerializeBinding writes, so "0x1a" reads as 26. Unreadable
  // text gives 0, which RestoreChannel takes as "no id saved".
  if (text && sscanf(text, "%x", &value) != 1) value = 0;
  return value;
}

void AddDifferentChannelLines(TYRNMessage* message, const char* file, int requested, int used) {
  if (!message) return;
  message->AppendF("@LoadDiffChannel:Loading different channel than one requested.\nFile : %s\n", file ? file : "");
  message->AppendF("Requested Channel: %d\n", requested);
  message->AppendF("Using Channel:     %d", used);
}

void AddChannelNotFoundLines(TYRNMessage* message, const char* file, int channel) {
  if (!message) return;
  message->AppendF("@ChannelNotFound:Channel not found.\nFile   : %s\n", file ? file : "");
  message->AppendF("@SegNum:Channel: %d:", channel);
}

// 0 for a project that was never given a name: its files are written with
// their names unchanged.
bool IsNamedProjectPath(const char* name) {
  if (!name) return false;
  const char* unnamed = NLSLookup("@unnamedproject:<unnamed project>");
  // Only the start is compared, ignoring case, so a name that goes on after the unnamed text still
  // counts as unnamed. If the lookup gives no text, any name counts as a real one.
  return !(unnamed && strncasecmp(name, unnamed, strlen(unnamed)) == 0);
}

// Formats whose channels can be deleted (and so renumbered) keep channel
// ids; so do those that serve ids of their own.
bool KeepsChannelIds(const TYRNLayer* layer) {
  // A layer without an open file has no format information to ask for, and so counts as keeping no
  // ids.
  GDBInfo_s* info = layer->GetFilePointer() ? layer->GetGDBInfo() : nullptr;
  return info && (info->ChanDelete || info->GetChanPID);
}

}  // namespace

void TYRNSetPortOwnerHooks(const TYRNPortOwnerHooks* hooks) { gOwnerHooks = hooks ? *hooks : TYRNPortOwnerHooks{}; }
const TYRNPortOwnerHooks& TYRNGetPortOwnerHooks() { return gOwnerHooks; }

TYRNMapLayerPort::TYRNMapLayerPort(TYRNObject* owner, const char* name, int required, const char* acceptedClasses,
                                   int* reference)
    : TYRNObject(owner, name), required(required) {
  mcRegisterTYRNClass("TYRNMapLayerPort", "TYRNObject", nullptr);
  // "A|B" becomes the list A, B, which the port owns until its destructor. A null text is treated
  // as an empty one.
  accepted = TokenizeDelim(acceptedClasses ? acceptedClasses : "", "|");
  if (owner && gOwnerHooks.AddPortWatch) gOwnerHooks.AddPortWatch(owner, this, reference);
}

// Frees only the port's own memory. The link and the callbacks on the bound object are undone in
// DestroyRespond.
TYRNMapLayerPort::~TYRNMapLayerPort() {
  DestroyStringList(accepted);
  free(fileName);
}

// The registry is asked whether the class is or derives from a listed one, so naming a base class
// lets in its subclasses. An empty list accepts nothing.
int TYRNMapLayerPort::AcceptsClass(const char* className) const {
  if (!className || !accepted) return 0;
  for (char** c = accepted; *c; ++c)
    if (GetTYRNRegistry()->IsA(className, *c)) return 1;
  return 0;
}

TYRNFile* TYRNMapLayerPort::GetFile() const {
  if (!object) return nullptr;
  if (object->IsA("TYRNLayer")) return static_cast<TYRNLayer*>(object)->GetTYRNFile();
  // A style table is traced to its file through the id that UpdateBindingInfo remembered, while a
  // layer is asked directly.
  if (object->IsA("RST")) {
    FMFileManager* manager = GetProjectFileManager();
    return manager ? manager->GetTYRNFile(fileId) : nullptr;
  }
  return nullptr;
}

int TYRNMapLayerPort::SetObject(TYRNObject* newObject) {
  // A failure in the owner's reaction ends only this change.
  return IMPTrapCallHere([&] {
    // Binding the same object again sends no events and does not call the owner.
    if (newObject == object) return;
    // A fresh binding is to be saved again, even if the port had been marked as not serializable;
    // SerializeBinding skips ports so marked.
    SetSerializable(1);
    TYRNObject* owner = Owner();
    if (owner && gOwnerHooks.PortChanged) {
      // The owner sees the port as it will be while it reacts.
      TYRNObject* previous = object;
      object = newObject;
      // Puts the previous object back when the block ends, also when an error unwinds out of the
      // hook. Unbind below needs it there to release the right object, and after an error the port
      // still matches the link and callbacks it really has.
      struct Restore {
        TYRNObject*& slot;
        TYRNObject* value;
        ~Restore() { slot = value; }
      } restore{object, previous};
      gOwnerHooks.PortChanged(owner, this, previous);
    }
    // The old object is released completely before the new one goes in. The new object must be in
    // place before UpdateBindingInfo, which reads the file, type and index from it, and before the
    // modified events, whose receivers may look at the port.
    Unbind();
    object = newObject;
    UpdateBindingInfo();
    if (object) Hook(object);
    SendModified(this);
    SendModified(owner);
  });
}

// Undoes exactly what Hook set up: one link and two callbacks. With destroyOwned set, an object
// that is a child of this port and has no users left is destroyed as well.
void TYRNMapLayerPort::Unbind(int destroyOwned) {
  TYRNObject* old = object;
  if (!old) return;
  // The port's own link goes first, so that it is gone when IsReferenced is asked below about
  // remaining users.
  BreakLink(old, "Uses");
  old->RemoveCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvAny, this, nullptr);
  old->RemoveCallback(ChangeEventCode(old), BindingChangedCB, EvAny, this, nullptr);
  // Cleared before a possible DestroyNow, so the port does not point at an object being destroyed,
  // and before UpdateBindingInfo, which then resets the remembered file, type and index.
  object = nullptr;
  // An object the port made for itself (a process, a pixel operator) goes
  // with its last user.
  if (destroyOwned && !old->IsReferenced() && old->GetParent() == this) old->DestroyNow();
  UpdateBindingInfo();
}

// Whatever is attached here must be detached in Unbind with the same event code and callback, or
// the object would go on calling a port that has let go of it.
void TYRNMapLayerPort::Hook(TYRNObject* target) {
  MakeLink(target, "Uses", 1);
  target->AddCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvImmediate, this, nullptr);
  // Topological vector layers link their partner layers when they are
  // opened; the remaining objects tell the port when they were remapped.
  target->AddCallback(ChangeEventCode(target), BindingChangedCB, EvImmediate, this, nullptr);
}

// The binding itself stays. Only the remembered file, type and index are refreshed, since a
// remapped object may now have others.
void TYRNMapLayerPort::BindingChangedCB(XOMEvent* event) {
  auto* port = dynamic_cast<TYRNMapLayerPort*>(event->GetTarget());
  if (port) port->UpdateBindingInfo();
}

// The owner is fetched before the port lets go and gets a modified event only when the lost object
// is a layer. RemoveLayer comes last because it may destroy the owner, and the port with it;
// nothing may touch the port after that call.
void TYRNMapLayerPort::ObjectDestroyedCB(XOMEvent* event) {
  auto* port = dynamic_cast<TYRNMapLayerPort*>(event->GetTarget());
  if (!port || !port->object) return;
  TYRNObject* owner = port->Owner();
  if (port->object->IsA("TYRNLayer") && owner) SendModified(owner);
  // The object is on its way out already: the port only lets go of it.
  port->Unbind(0);
  // A layer cannot be drawn without its required object: let the viewer
  // close it.
  if (port->required && owner && owner->GetParent() && gOwnerHooks.RemoveLayer) gOwnerHooks.RemoveLayer(owner);
}

void TYRNMapLayerPort::DestroyRespond() {
  TYRNObject* owner = Owner();
  // The owner is told while the port already looks empty, with the old object passed as the
  // previous one. The object is then put back, because Unbind does nothing on an empty port and
  // would leave the link and callbacks behind.
  if (owner && gOwnerHooks.PortChanged && object) {
    TYRNObject* bound = object;
    object = nullptr;
    gOwnerHooks.PortChanged(owner, this, bound);
    object = bound;
  }
  Unbind();
  TYRNObject::DestroyRespond();
}

// Everything is reset first, so whatever cannot be found out stays at -1 or null instead of
// keeping values from the last object. Callers must set the object before calling this.
void TYRNMapLayerPort::UpdateBindingInfo() {
  free(fileName);
  fileName = nullptr;
  fileId = layerType = layerIndex = -1;
  if (!object) return;
  if (object->IsA("TYRNLayer")) {
    auto* layer = static_cast<TYRNLayer*>(object);
    FMFileManager* manager = GetProjectFileManager();
    // Only a layer with an open file gets a file id; without one the id stays -1, and
    // SerializeBinding then refuses to write the layer.
    if (manager && layer->GetFilePointer()) fileId = manager->GetFileIdOfHandle(layer->GetFilePointer());
    if (const char* name = layer->GetFilename()) fileName = _HString(name);
    layerType = layer->GetType();
    layerIndex = layer->GetIndex();
  } else if (object->IsA("RST")) {
    auto* table = static_cast<RST*>(object);
    FMFileManager* manager = GetProjectFileManager();
    fileId = table->GetFileId();
    if (const char* name = manager ? manager->GetFileName(fileId) : nullptr) fileName = _HString(name);
    // A style table is recorded as a vector segment with its layer number, so it is saved with the
    // same file, type and index leaves as a layer.
    layerType = GDB_SEG_VECTOR;
    layerIndex = table->GetLayerNumber();
  }
}

int TYRNMapLayerPort::SerializeBinding(PTNSubTree* tree) {
  if (!tree) return 0;
  // Nothing to save counts as success and leaves no subtree. On reading, RestoreBinding takes the
  // missing subtree as an order to unbind.
  if (!object || !IsSerializable()) return 1;
  // A style table made in the program has no file to name yet: the link is
  // left out, so that the layer is kept and falls back to its map's table
  // when read, instead of dropping out of the project.
  if (!object->IsA("TYRNLayer") && object->IsA("RSTIndirect") && fileId == -1) return 1;
  // The subtree bears the port's name, by which RestoreBinding finds it again.
  auto* subtree = new PTNSubTree(GetNameRef());
  tree->AddChild(subtree);
  bool isLayer = object->IsA("TYRNLayer");
  if (!isLayer && !object->IsA("RSTIndirect")) {
    // An object the port made itself is written whole inside the subtree. One that belongs
    // elsewhere is not copied, and the subtree stays empty.
    if (object->GetParent() == this)
      if (PTNSubTree* own = object->SerializeTree()) subtree->AddChild(own);
    return 1;
  }
  // Only a layer can get here without a file id, as style tables without one have returned above.
  if (fileId == -1) return 0;
  FMFileManager* manager = GetProjectFileManager();
  const char* name = manager ? manager->GetFileName(fileId) : fileName;
  TYRNObject* owner = Owner();
  TYRNProject* project = nullptr;
  if (owner && gOwnerHooks.GetProject)
    project = gOwnerHooks.GetProject(owner);
  else if (owner)
    project = static_cast<TYRNProject*>(owner->FindAncestorMatchingClassName("TYRNProject"));
  HeapText relative;
  // The name is stored relative to the project and merged with the project's name again in
  // RestoreBinding. If the project is unnamed or no relative path results, the file's name is
  // written as it is.
  if (project && name && IsNamedProjectPath(project->GetNameRef()))
    relative.reset(IMPMakeRelativePath(project->GetNameRef(), name));
  subtree->AddChild(new PTNString("Filename", relative ? relative.get() : (name ? name : "")));
  const char* shortName = GDBLayerTypeToShortName(layerType);
  subtree->AddChild(new PTNString("LayerType", shortName ? shortName : "???"));
  subtree->AddChild(new PTNInteger("LayerIndex", layerIndex));
  if (!isLayer) {
    // Style tables say themselves whether they are system links; without
    // that query every saved link is a user one.
    subtree->AddChild(new PTNString("LinkType", "User"));
    return 1;
  }
  auto* layer = static_cast<TYRNLayer*>(object);
  int isReal = 0;
  const char* description = layer->GetDescriptionRef(&isReal);
  // RestoreChannel compares this text with channel names when ids cannot settle which channel was
  // meant.
  subtree->AddChild(new PTNString("LayerDesc", description ? description : ""));
  if (layerType == GDB_LAYERTYPE_IMAGE && layer->IsA("TYRNImageLayer") && KeepsChannelIds(layer)) {
    unsigned pid = 0;
    // The layer's own id is preferred. If it has none, or 0, the file is asked to set one; value
    // starts at 0, so an id that could not be had leads to no leaf.
    if (!static_cast<TYRNImageLayer*>(layer)->GetPID(&pid) || !pid) {
      // Only the channel's id is written: the user's unsaved raster edits
      // stay held until the user commits them.
      uint32_t value = 0;
      IMPWithoutFatal([&] { return GDBAutoSetChanPID(layer->GetFilePointer(), layerIndex, &value); });
      pid = value;
    }
    if (pid) {
      // The longest text, "0x" and eight hexadecimal digits, needs 11 bytes with its terminator.
      char text[16];
      snprintf(text, sizeof text, "0x%x", pid);
      subtree->AddChild(new PTNString("LayerPID", text));
    }
  }
  return 1;
}

int TYRNMapLayerPort::RestoreBinding(PTNSubTree* tree, TYRNMessage* message) {
  FMFileManager* manager = GetProjectFileManager();
  TYRNFMOwner* project = manager ? manager->GetOwner() : nullptr;
  // Without a file manager, its owner or a tree, the restore fails and the current binding is left
  // alone.
  if (!manager || !project || !tree) return 0;
  auto* subtree = dynamic_cast<PTNSubTree*>(tree->GetChild(GetNameRef(), "PTNSubTree"));
  if (!subtree) return SetObject(nullptr);
  int id = -1;
  const char* saved = subtree->GetChildAsString("Filename");
  if (saved && *saved) {
    // The id stays -1 when no file name was saved or the manager does not know the file; this does
    // not open a file.
    HeapText merged(IMPMergeRelativePath(project->GetNameRef(), saved));
    id = manager->FindFileIdByName(merged ? merged.get() : saved);
  }
  TYRNObject* owner = Owner();
  if (IsLUTPort(GetNameRef())) {
    // The red port's object is read at this moment, so the red port has to be restored before the
    // green and blue ones. For the red port itself this binds its own object again, which changes
    // nothing.
    if (!subtree->GetChild("TYRNLUT") && owner && gOwnerHooks.RGBKind && gOwnerHooks.RGBKind(owner) == 1) {
      // A grey layer shows one channel through one table: the three
      // tables are the red one.
      auto* red = dynamic_cast<TYRNMapLayerPort*>(owner->GetNamedChild("RedLUT"));
      return red ? SetObject(red->GetObject()) : 1;
    }
    if (id == -1) return 1;
  } else if (!IsFileFreePort(GetNameRef()) && id == -1) {
    // A file that is not open is a failure only for a port the layer cannot do without.
    return required ? 0 : 1;
  }
  if (subtree->GetChild("LayerType") && subtree->GetChild("LayerIndex")) {
    int type = -1, index = -1;
    // Type and index are filled in even when nothing is bound, since the choice below and the
    // message need them.
    int bound = RestoreLayer(subtree, id, &type, &index);
    // Channels are checked further even when bound: after a renumbering, the saved index may lead
    // to a different channel.
    if (type == GDB_LAYERTYPE_IMAGE) return RestoreChannel(subtree, id, index, bound, message);
    if (!bound && message) {
      const char* shortName = GDBLayerTypeToShortName(type);
      const char* file = subtree->GetChildAsString("Filename");
      message->AppendF("@SegmentNotFound:Segment not found.");
      message->AppendF("@SegNum:Segment: [%s] %d:", shortName ? shortName : "???", index);
      message->AppendF("@Filename_space:File   : %s", file ? file : "???");
    }
    return bound;
  }
  const XOMArray& nodes = subtree->GetChildren();
  if (nodes.GetCount() > 0) {
    auto* first = dynamic_cast<PTNSubTree*>(nodes[0]);
    // The port is passed as the parent, which marks the object as the port's own: SerializeBinding
    // writes it whole, and Unbind may destroy it.
    if (first) return SetObject(GetTYRNRegistry()->RecreateSerializedObjects(first, this));
  }
  return 1;
}

int TYRNMapLayerPort::RestoreLayer(const PTNSubTree* subtree, int id, int* type, int* index) {
  *type = GDBShortNameToLayerType(subtree->GetChildAsString("LayerType"));
  *index = subtree->GetChildAsInteger("LayerIndex");
  FMFileManager* manager = GetProjectFileManager();
  // An unknown type, a negative index or a missing file id skips the lookup, and the port keeps
  // what it had.
  TYRNFile* file = manager && id != -1 && *type >= 0 && *index >= 0 ? manager->GetTYRNFile(id) : nullptr;
  TYRNLayer* layer = file ? file->GetLayerRef(*type, *index) : nullptr;
  int bound = 0;
  if (layer && AcceptsClass(layer->GetClassName())) {
    // No error is not enough: the port must really hold this layer afterwards.
    bound = IMPWithoutFatal([&] { return SetObject(layer); }) && object == layer;
    TYRNObject* owner = Owner();
    if (bound && owner && gOwnerHooks.SetTransparencyRanges && layer->IsA("TYRNRasterLayer") &&
        subtree->GetChild("TileLayerBGValue") && subtree->GetChildAsInteger("TileLayerHonourBGValue")) {
      char text[40];
      snprintf(text, sizeof text, "%24.15e", subtree->GetChildAsDouble("TileLayerBGValue"));
      // A colour layer gets the same background value three times, any other layer once.
      int count = gOwnerHooks.RGBKind && gOwnerHooks.RGBKind(owner) == 2 ? 3 : 1;
      HeapList ranges;
      // The holder gives up the list before each call and takes back the one returned, so it does
      // not free a list that AddStringToList has already replaced.
      for (int i = 0; i < count; ++i) ranges.reset(AddStringToList(ranges.release(), text));
      gOwnerHooks.SetTransparencyRanges(owner, ranges.get(), count, 1);
    }
  } else {
    Debug("Port %s set to NULL\n", GetNameRef());
  }
  // Nested trees are recreated under the layer even when the port did not accept it, because they
  // belong to the layer and not to the binding.
  if (layer) {
    const XOMArray& nodes = subtree->GetChildren();
    for (int i = 0; i < nodes.GetCount(); ++i)
      if (auto* node = dynamic_cast<PTNSubTree*>(nodes[i])) GetTYRNRegistry()->RecreateSerializedObjects(node, layer);
  }
  return bound;
}

// A missing channel or a class the port does not accept gives 0 and leaves the present binding
// untouched.
int TYRNMapLayerPort::BindChannel(int id, int channel) {
  FMFileManager* manager = GetProjectFileManager();
  TYRNFile* file = manager ? manager->GetTYRNFile(id) : nullptr;
  TYRNLayer* layer = file ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel) : nullptr;
  if (!layer || !AcceptsClass(layer->GetClassName())) return 0;
  return IMPWithoutFatal([&] { return SetObject(layer); }) && object == layer;
}

// Decides whether the saved channel number still means the same channel. The saved id is the
// strongest evidence; the description is used only when ids do not help. bound tells whether
// RestoreLayer already bound the channel with the saved number.
int TYRNMapLayerPort::RestoreChannel(const PTNSubTree* subtree, int id, int channel, int bound, TYRNMessage* message) {
  FMFileManager* manager = GetProjectFileManager();
  FILE* fp = manager ? manager->GetFileHandle(id) : nullptr;
  // Without an open file nothing can be checked, so the result of RestoreLayer stands.
  if (!fp) return bound;
  const char* file = manager->GetFileName(id);
  uint32_t saved = SavedPID(subtree);
  // A key the tree lacks reads as an empty text.
  const char* description = subtree->GetChildAsString("LayerDesc");
  if (description && !*description) description = nullptr;
  // The file's channel ids are written only when the file may be written:
  // a read-only file is left as it is.
  bool writable = manager->GetOpenMode(id) == 2;
  if (bound) {
    uint32_t current = 0;
    if (IMPWithoutFatal([&] { return GDBGetChanPID(fp, channel, &current); }) && current) {
      if (current == saved) return 1;
      // The channel at the saved number has another id, so the saved one is searched for. With id
      // 0x1a saved for channel 3 and now found at channel 5, the port moves to 5 and the message
      // names both. With no saved id the search is skipped and counts as not found.
      int moved = saved ? IMPWithoutFatal([&] { return GDBFindChanFromPID(fp, saved); }) : -1;
      // The saved id is nowhere in the file: the port keeps the channel with the saved number, and
      // the user is told that it may have changed.
      if (moved < 0) {
        if (message) {
          message->AppendF("@ChannelNotSame:The requested channel has been changed in some way.");
          message->AppendF("@QuestionChannel:Was the channel modified using another application ?");
          message->AppendF("@ChannelFile:File : %s", file ? file : "");
          message->AppendF("@RequestChannel:Channel: %d", channel);
        }
        return 1;
      }
      if (BindChannel(id, moved)) AddDifferentChannelLines(message, file, channel, moved);
      return 1;
    }
    int result = 1;
    // The channel has no id, or it could not be read, so its name is compared with the saved
    // description, ignoring case. If they differ, the result is 0 although the port stays bound.
    // With either text missing, the channel is accepted.
    FMLayerInfo* entry = manager->FindLayer(id, GDB_LAYERTYPE_IMAGE, channel);
    const char* now = entry ? entry->GetLayerName() : nullptr;
    if (description && now && strcasecmp(now, description) != 0) {
      AddChannelNotFoundLines(message, file, channel);
      result = 0;
    }
    // Gives the channels ids now, so that a later save can record one and the next reading need
    // not rely on names.
    if (writable) IMPWithoutFatal([&] { return GDBAssignAllPIDs(fp); });
    return result;
  }
  // Nothing is bound at the saved number, so the saved id is tried first and the description only
  // after it.
  int moved = saved ? IMPWithoutFatal([&] { return GDBFindChanFromPID(fp, saved); }) : -1;
  if (moved >= 0) {
    if (BindChannel(id, moved)) AddDifferentChannelLines(message, file, channel, moved);
    return 1;
  }
  // With neither a usable id nor a description there is nothing left to search by.
  if (!description) {
    AddChannelNotFoundLines(message, file, channel);
    return 0;
  }
  int found = 0;
  XOMArray* entries = manager->GetLayers(id, GDB_LAYERTYPE_IMAGE);
  for (int i = 0; entries && i < entries->GetCount(); ++i) {
    auto* entry = dynamic_cast<FMLayerInfo*>((*entries)[i]);
    if (!entry || !IMPSameName(entry->GetLayerName(), description)) continue;
    if (!BindChannel(id, entry->GetLayerNumber())) continue;
    // Each match rebinds the port, so with several channels of the same name the last one bound
    // stays. The message then shows -1 instead of a single channel number.
    if (found) AddDifferentChannelLines(message, file, channel, -1);
    found = 1;
  }
  // The array from GetLayers is this method's to delete.
  delete entries;
  return found;
}

TYRNMapRSTLayerPort::TYRNMapRSTLayerPort(TYRNObject* owner, const char* name, int required, const char* acceptedClasses,
                                         int* reference)
    : TYRNMapLayerPort(owner, name, required, acceptedClasses, reference) {
  mcRegisterTYRNClass("TYRNMapRSTLayerPort", "TYRNMapLayerPort", nullptr);
}

int TYRNMapRSTLayerPort::SetObject(TYRNObject* newObject) {
  TYRNObject* owner = Owner();
  // The swap happens before the base method, so its comparison with the present object, the links
  // and the events all concern the style table. Without the hook the layer turns into null, which
  // unbinds the port. Other port names and other objects pass through unchanged.
  if (owner && newObject && newObject->IsA("TYRNVectorLayer") && IMPSameName(GetNameRef(), "RSTIndirect"))
    newObject = gOwnerHooks.MapRSTForVectorLayer ? gOwnerHooks.MapRSTForVectorLayer(owner, newObject) : nullptr;
  return TYRNMapLayerPort::SetObject(newObject);
}
