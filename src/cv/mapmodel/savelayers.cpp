// The layer walks that count and ask about unsaved layers, the destination files, port pairs and save criteria
// that transfer a layer's data and re-point the ports, and the save-as panel, list and saver around them.
#include "cv/mapmodel/savelayers.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/ggj/ggj.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace {

int PopupAndWait(YXTCustomDialog* dialog) { return dialog->PopupDialog(); }

// Not null at any time, because SVLSetQuestionAsker puts PopupAndWait back when it is given null;
// Ask and SVLAskQuestion therefore call it without a test.
SVLQuestionAsker gAsker = PopupAndWait;

const SVLSurroundHooks kNoSurroundHooks{};
// Points to the empty table rather than to null while nothing is installed, so callers test only
// the single hook they want to use.
const SVLSurroundHooks* gSurroundHooks = &kNoSurroundHooks;

const int kJoinedFormat = 146;
// The format a destination gets when none is chosen, the one SVLTestCreateFile tries, and the one
// SVLStagedOutput handles as a single file.
const int kNativeFormat = 3;

// Compares the first 11 characters without regard to case, so "label_layer_2" matches as well as
// "Label_Layer"; a null name does not.
int IsLabelLayerName(const char* name) { return name && strncasecmp(name, "Label_Layer", 11) == 0; }

int IsClipBitmap(const TYRNObject* layer) { return layer && layer->IsA("TYRNMapClipBitmapLayer"); }

TYRNMapLayer* AsMapLayer(TYRNObject* object) {
  return object && object->IsA("TYRNMapLayer") ? static_cast<TYRNMapLayer*>(object) : nullptr;
}

TYRNLayer* AsLayer(TYRNObject* object) {
  return object && object->IsA("TYRNLayer") ? static_cast<TYRNLayer*>(object) : nullptr;
}

// The three answers of a question, whichever set of buttons it had.
enum Answer { kYes, kNo, kCancel };

// The element names the dialog. The single title goes with the three-button form and the other
// title with the five-button form; the message takes the layer's description in its one %s.
struct QuestionTexts {
  const char* element;
  const char* singleTitle;
  const char* title;
  const char* message;
};

const QuestionTexts kNewQuestion{"NewLayersDetectedD", "@NewLayerDetected:New Layer Detected",
                                 "@NewLayersDetected:New Layers Detected",
                                 "@SaveNewLayer:Do you want to save the new layer\n\"%s\"?"};
const QuestionTexts kModifiedQuestion{"ModifiedLayersDetectedD", "@ModifiedLayerDetected:Modified Layer Detected",
                                      "@ModifiedLayersDetected:Modified Layers Detected",
                                      "@SaveModifiedLayer:Do you want to save changes to\n\"%s\"?"};

// Asks once unless an earlier "to all" answered for this kind already.
Answer Ask(const QuestionTexts& texts, TYRNMapLayer* layer, int single, int* yesToAll, int* noToAll) {
  // Earlier "to all" answers are looked at before the display, so they hold without a dialog. The
  // caller passes separate flags for new and for modified layers, and an answer for one kind
  // leaves the other open.
  if (*yesToAll) return kYes;
  if (*noToAll) return kNo;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Nobody to ask: nothing is dropped and nothing is written.
  if (!display) return kCancel;
  const char* message = MkName(NLSLookup(texts.message), layer->GetDescription() ? layer->GetDescription() : "");
  const char* buttons = single ? "@@Yes|@@No|@@Cancel" : "@@Yes|@YesToAll:Yes To All|@@No|@NoToAll:No To All|@@Cancel";
  auto* dialog = new YXTCustomDialog(display, texts.element, single ? texts.singleTitle : texts.title, 1, 2, message,
                                     buttons, 0, nullptr);
  const int pressed = gAsker(dialog);
  // With three buttons 2 is No, while with five buttons 2 is Yes To All and No moves to 3.
  // Changing the order of the labels above means changing this decoding too.
  if (single) return pressed == 1 ? kYes : pressed == 2 ? kNo : kCancel;
  switch (pressed) {
    case 1:
      return kYes;
    case 2:
      *yesToAll = 1;
      return kYes;
    case 3:
      return kNo;
    case 4:
      *noToAll = 1;
      return kNo;
    // A dialog closed without a button counts as a cancel, so neither a save nor a discard follows
    // from it.
    default:
      return kCancel;
  }
}

// Re-binds every port of every map of the project that shows the old layer.
class PortRepointer : public TYRNLayerCallback {
 public:
  PortRepointer(TYRNObject* from, TYRNObject* to) : from(from), to(to) {}
  int Visit(TYRNObject* layer) override {
    for (int i = 0; i < layer->GetChildCount(); ++i) {
      TYRNObject* child = layer->GetChild(i);
      if (!child->IsA("TYRNMapLayerPort")) continue;
      auto* port = static_cast<TYRNMapLayerPort*>(child);
      // The second condition keeps ports without an object alone: should from be null, they would
      // compare equal to it.
      if (port->GetObject() == from && AsLayer(from)) port->SetObject(to);
    }
    return 1;
  }

 private:
  TYRNObject* from;
  TYRNObject* to;
};

// Feeds the criteria list with the layers that cannot be saved in place: those only in memory, and
// modified ones whose source is locked. It does not ask SVLIsSaveable, so generated and label
// layers get in too; AddLayer and the skip option of SVLCriteriaIterator sort them out.
class CriteriaCollector : public TYRNLayerCallback {
 public:
  explicit CriteriaCollector(SVLLayerSaveCriteriaList* list) : list(list) {}
  int Test(TYRNObject* object) override {
    TYRNMapLayer* layer = AsMapLayer(object);
    return layer && (layer->IsInMemory() || (layer->IsModified() && layer->HasLockedSource()));
  }
  int Visit(TYRNObject* layer) override {
    list->AddLayer(layer);
    return 1;
  }

 private:
  SVLLayerSaveCriteriaList* list;
};

// A new text of the name, given "zyq" when it has no extension.
char* DestinationName(const char* name) {
  // "roads" becomes "roads.zyq" while "roads.tif" is kept as it is. A name that cannot be parsed
  // is treated like one without extension. The result is heap text that the caller frees.
  GlobPtr glob(IMPFile2Glob(name, IMP_PATH_PARSE));
  const char* extension = glob ? glob->extension : nullptr;
  return extension && *extension ? _HString(name) : IMPSetExtension(name, "zyq");
}

}  // namespace

int SVLAskQuestion(YXTCustomDialog* dialog) { return dialog ? gAsker(dialog) : 0; }

// The former asker is never null, so a caller can install its own for a while and then pass the
// returned one back.
SVLQuestionAsker SVLSetQuestionAsker(SVLQuestionAsker asker) {
  const SVLQuestionAsker former = gAsker;
  gAsker = asker ? asker : PopupAndWait;
  return former;
}

// Answers null when only the built-in empty table was in place; passing that null back later
// restores the same state.
const SVLSurroundHooks* SVLSetSurroundHooks(const SVLSurroundHooks* hooks) {
  const SVLSurroundHooks* former = gSurroundHooks == &kNoSurroundHooks ? nullptr : gSurroundHooks;
  gSurroundHooks = hooks ? hooks : &kNoSurroundHooks;
  return former;
}

// Layers made by a generating element, clip bitmaps and label layers are kept out of the count and
// the questions. SVLLayerCounter and SVLLayerSaveQuery both rely on this test, so the number
// counted and the layers asked about follow one rule.
int SVLIsSaveable(TYRNObject* object) {
  TYRNMapLayer* layer = AsMapLayer(object);
  return layer && !layer->GetGeneratingElement() && !IsClipBitmap(layer) && !IsLabelLayerName(layer->GetNameRef());
}

// ------------------------------------------------------------ the walks

int SVLLayerCounter::Test(TYRNObject* layer) { return SVLIsSaveable(layer); }

// The cast relies on Test having accepted the object. A layer that is in memory and also modified
// counts once, as new, which matches the question it will get from SVLLayerSaveQuery.
int SVLLayerCounter::Visit(TYRNObject* object) {
  auto* layer = static_cast<TYRNMapLayer*>(object);
  ++total;
  if (layer->IsInMemory())
    ++newCount;
  else if (layer->IsModified())
    ++modifiedCount;
  return 1;
}

SVLLayerSaveQuery::SVLLayerSaveQuery() : layersToSave(new XOMArray) {}

SVLLayerSaveQuery::~SVLLayerSaveQuery() { delete layersToSave; }

int SVLLayerSaveQuery::Test(TYRNObject* object) {
  if (!SVLIsSaveable(object)) return 0;
  auto* layer = static_cast<TYRNMapLayer*>(object);
  return layer->IsInMemory() || layer->IsModified();
}

// Carries out each answer at once: No discards the changes, Yes commits in place or puts the layer
// into layersToSave for the save-as panel. The return value only steers the walk, 0 stopping it.
int SVLLayerSaveQuery::Visit(TYRNObject* object) {
  auto* layer = static_cast<TYRNMapLayer*>(object);
  const int isNew = layer->IsInMemory();
  const Answer answer = isNew ? Ask(kNewQuestion, layer, singleNew, &yesToAllNew, &noToAllNew)
                              : Ask(kModifiedQuestion, layer, singleModified, &yesToAllModified, &noToAllModified);
  // Answers given for earlier layers have already taken effect by now; a cancel stops the walk but
  // does not take them back.
  if (answer == kCancel) {
    cancelled = 1;
    return 0;
  }
  if (answer == kNo) {
    layer->DiscardChanges();
    return 1;
  }
  // A new layer has no file to commit to and a locked source cannot be written, so both wait for a
  // destination of their own.
  if (isNew || layer->HasLockedSource())
    layersToSave->Add(layer);
  else
    layer->Commit();
  return 1;
}

// ------------------------------------------------------------ destination

SVLDestinationFile::SVLDestinationFile(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SVLDestinationFile", "TYRNObject", nullptr);
}

// The old text is freed before the new one is built, so name must not point at the text returned
// by GetFileName; pass a copy instead. Null clears the name, and the stored name may be longer
// than the one given because of the added extension.
const char* SVLDestinationFile::SetFileName(const char* name) {
  std::free(fileName);
  fileName = nullptr;
  fileName = name ? DestinationName(name) : nullptr;
  return fileName;
}

void SVLDestinationFile::DestroyRespond() {
  std::free(fileName);
  fileName = nullptr;
  // A save type of -1 is one that SVLNewLayersSaver::SaveCriteria refuses, so nothing is written
  // to a destination in this state.
  saveType = -1;
  TYRNObject::DestroyRespond();
}

// ------------------------------------------------------------ port pairs

SVLLayerPortPair::SVLLayerPortPair(TYRNObject* criteria, TYRNMapLayerPort* port)
    : TYRNObject(criteria, port ? port->GetNameRef() : nullptr), port(port) {
  mcRegisterTYRNClass("SVLLayerPortPair", "TYRNObject", nullptr);
  // A port that shows no layer leaves the source null; such a pair adds nothing to a transfer and
  // names no source file.
  sourceLayer = port ? AsLayer(port->GetObject()) : nullptr;
  // The pair does not own the layer. The immediate callback lets it drop its pointer while the
  // layer is being destroyed, before anything could use it again.
  if (sourceLayer) sourceLayer->AddCallback(WObjectDestroyEvent::Code, OnLayerDestroyed, EvImmediate, this, nullptr);
}

// Reached both when the layer goes first and when the pair goes first; once the source is null a
// further call does nothing.
void SVLLayerPortPair::ForgetSource() {
  if (sourceLayer) sourceLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  sourceLayer = nullptr;
}

void SVLLayerPortPair::OnLayerDestroyed(XOMEvent* event) {
  auto* self = static_cast<SVLLayerPortPair*>(event->GetTarget());
  // The source is forgotten before the pair is destroyed, so that DestroyRespond finds it null and
  // does not turn to the dying layer again.
  self->ForgetSource();
  self->DestroyNow();
}

void SVLLayerPortPair::DestroyRespond() {
  port = nullptr;
  transferItem = nullptr;
  ForgetSource();
  TYRNObject::DestroyRespond();
}

// The destination is not needed here, but the image pair overrides this method and adds a channel
// to it. When no primary file is found for a joined view, the view's own handle is used.
GDBTransferLayerInfo* SVLLayerPortPair::AddTransferLayer(GDBTransferInfo* transfer, TYRNLayer* layer, TYRNFile*) {
  if (!transfer || !layer) return nullptr;
  FILE* handle = layer->GetFilePointer();
  // A joined view is saved from the file it joins onto.
  if (handle && fp2type(handle) == kJoinedFormat)
    if (FILE* primary = GGJGetPrimaryFile(handle))
      return GDBAddTransferLayer(transfer, primary, layer->GetType(), layer->GetIndex(), nullptr, 0);
  return GDBAddTransferLayer(transfer, handle, layer->GetType(), layer->GetIndex(), nullptr, 0);
}

// The item belongs to the transfer request and is read again in CompleteTransfer, so the request
// must not be destroyed before that. It is null when the layer could not be added.
GDBTransferLayerInfo* SVLLayerPortPair::PrepareTransfer(GDBTransferInfo* transfer, TYRNFile* destination) {
  transferItem = AddTransferLayer(transfer, sourceLayer, destination);
  return transferItem;
}

// Moves the map from the old source to the copy in the destination: first the pair's own port,
// then the ports that depend on it, then those of the whole project. If any needed piece is
// missing it leaves every port as it was.
void SVLLayerPortPair::CompleteTransfer(TYRNFile* destination, TYRNMapArea* area) {
  if (!destination || !port || !transferItem || !area || !sourceLayer) return;
  TYRNLayer* old = sourceLayer;
  // The transfer's item tells under which number the copy was stored in the destination; it need
  // not be the source layer's own index.
  TYRNLayer* newLayer = destination->GetLayerRef(old->GetType(), transferItem->nDstLayer);
  if (!newLayer) return;
  TYRNObject* owner = port->GetParent();
  TYRNMapLayer* mapLayer = AsMapLayer(owner);
  if (mapLayer && (owner->IsA("TYRNMapVectorLayer") || owner->IsA("TYRNMapBitmapLayer")))
    newLayer->SetDescription(mapLayer->GetDescription());
  else
    newLayer->SetDescription(old->GetDescriptionRef(nullptr));
  TYRNMapLayerPort* bound = port;
  bound->SetObject(newLayer);
  // A grey layer shows one source in all three guns, and BuildPortPairs makes a single pair for
  // it. The green and blue ports therefore have no pair of their own and are set here by name.
  if (mapLayer && owner->IsA("TYRNMapRGBLayer") && static_cast<TYRNMapRGBLayer*>(mapLayer)->IsGreyLayer())
    for (const char* name : {"GreenImage", "BlueImage"})
      if (TYRNMapLayerPort* other = mapLayer->FindPort(name)) other->SetObject(newLayer);
  // Area-of-interest ports of the area's layers.
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (TYRNMapLayer* layer = AsMapLayer(area->GetChild(i)))
      if (TYRNMapLayerPort* aoi = layer->FindPort("AOI"))
        if (aoi->GetObject() == old) aoi->SetObject(newLayer);
  // Other layers and maps may show the same source, so the whole project is walked. An area
  // without a map, or a map without a parent, skips this step.
  TYRNObject* map = area->GetParent();
  if (TYRNObject* project = map ? map->GetParent() : nullptr) {
    PortRepointer repointer(old, newLayer);
    TYRNLayerVisitor walker;
    walker.VisitMaps(&repointer, project);
  }
}

// Null when the source layer is gone or its parent is not a file; GetSourceFiles leaves such pairs
// out.
TYRNFile* SVLLayerPortPair::GetSourceFile() const {
  TYRNObject* parent = sourceLayer ? sourceLayer->GetParent() : nullptr;
  return parent && parent->IsA("TYRNFile") ? static_cast<TYRNFile*>(parent) : nullptr;
}

SVLImageLayerPortPair::SVLImageLayerPortPair(TYRNObject* criteria, TYRNMapLayerPort* port)
    : SVLLayerPortPair(criteria, port) {
  mcRegisterTYRNClass("SVLImageLayerPortPair", "SVLLayerPortPair", nullptr);
}

// The room for the image is made before the transfer runs: a channel of the source's data type is
// added to the destination, and the transfer is then aimed at it. If the channel cannot be added
// the pair stays out of the transfer.
GDBTransferLayerInfo* SVLImageLayerPortPair::AddTransferLayer(GDBTransferInfo* transfer, TYRNLayer* layer,
                                                              TYRNFile* destination) {
  if (!transfer || !destination || !layer || !layer->Verify("TYRNImageLayer")) return nullptr;
  FILE* target = destination->GetFilePointer();
  auto* image = dynamic_cast<TYRNImageLayer*>(layer);
  if (!target || !image || !GDBChanAdd(target, image->GetDataType(), 1, nullptr)) return nullptr;
  // The channel just added is the last one, so the channel count is also its number: a destination
  // with 3 channels has 4 after the addition, and the image goes to channel 4.
  const int channel = GDBChanNum(target);
  return GDBAddTransferLayer(transfer, layer->GetFilePointer(), 2, layer->GetIndex(), nullptr, channel);
}

// ------------------------------------------------------------ criteria

SVLLayerSaveCriteria::SVLLayerSaveCriteria(TYRNObject* list, TYRNMapLayer* mapLayer)
    : TYRNObject(list, mapLayer ? mapLayer->GetNameRef() : nullptr), mapLayer(mapLayer) {
  mcRegisterTYRNClass("SVLLayerSaveCriteria", "TYRNObject", nullptr);
  // The destination is made without a parent, so it does not show up among the criteria's children
  // and is not destroyed with them; DestroyRespond has to do that itself.
  destination = new SVLDestinationFile(nullptr, mapLayer ? mapLayer->GetNameRef() : nullptr);
  BuildPortPairs();
}

void SVLLayerSaveCriteria::BuildPortPairs() {
  if (!mapLayer) return;
  // A source that several ports show (the three guns of a grey layer) is
  // written once; re-pointing the ports that showed it follows the first.
  std::vector<TYRNLayer*> sources;
  for (int i = 0; i < mapLayer->GetChildCount(); ++i) {
    TYRNObject* child = mapLayer->GetChild(i);
    if (!child->IsA("TYRNMapLayerPort")) continue;
    auto* port = static_cast<TYRNMapLayerPort*>(child);
    TYRNLayer* bound = AsLayer(port->GetObject());
    // Ports without a layer and sources met before get no pair. With red, green and blue all
    // showing channel 1, only the first of the three ports is paired.
    if (!bound || std::find(sources.begin(), sources.end(), bound) != sources.end()) continue;
    sources.push_back(bound);
    // Type 2 layers need a channel added to the destination first, which only the image pair does.
    if (bound->GetType() == 2)
      new SVLImageLayerPortPair(this, port);
    else
      new SVLLayerPortPair(this, port);
  }
}

// Answers 1 and stores type, label and name together, or answers 0 and leaves the former
// destination untouched. Type 0 writes into an existing file and type 1 makes a new one. Given
// "roads" with type 1 and check set, it tries to create "roads.zyq", removes the trial and stores
// that name.
int SVLLayerSaveCriteria::SetDestination(const char* text, const char* path, int type, int check) {
  // A name of blanks alone is no name a user meant.
  if (!path || LSCIsEmptyString(path) || !path[std::strspn(path, " \t")]) return 0;
  // A path whose name part is empty after parsing is refused, since there would be no file to
  // write.
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_PARSE));
  if (!glob || !glob->name || !*glob->name) return 0;
  // The file checked is the one that would be written: a name without
  // extension is stored with "zyq".
  const HeapText stored(DestinationName(path));
  const char* target = stored.get();
  int accepted = 1;
  // Without check the path is taken on trust, as AddLayer does for a file another layer is going
  // to create and which may not exist yet.
  if (check) {
    if (type == 0)
      accepted = mapLayer && GDBTestOpen(target) == kNativeFormat;
    else if (type == 1)
      accepted = SVLTestCreateFile(nullptr, target);
    else
      accepted = 0;
  }
  if (accepted) {
    SetSaveType(type);
    SetLabel(text);
    SetDestinationFileName(path);
  }
  return accepted;
}

void SVLLayerSaveCriteria::SetSaveType(int type) {
  if (destination) destination->saveType = type;
}

// The old label is freed before the copy is made, so text must not be the criteria's own label.
void SVLLayerSaveCriteria::SetLabel(const char* text) {
  std::free(label);
  label = text ? _HString(text) : nullptr;
}

void SVLLayerSaveCriteria::SetDestinationFileName(const char* name) {
  if (destination) destination->SetFileName(name);
}

// Zero or a negative format selects the native one, so the stored format is positive whatever the
// caller passes.
void SVLLayerSaveCriteria::SetDestinationFormat(int format) {
  if (destination) destination->format = format > 0 ? format : kNativeFormat;
}

int SVLLayerSaveCriteria::GetDestinationFormat() const { return destination ? destination->format : kNativeFormat; }

void SVLLayerSaveCriteria::SetDestinationOptions(const char* options) {
  // Null is stored as an empty text, which lets GetDestinationOptions answer a usable string in
  // every case.
  if (destination) destination->options = options ? options : "";
}

const char* SVLLayerSaveCriteria::GetDestinationOptions() const {
  return destination ? destination->options.c_str() : "";
}

int SVLLayerSaveCriteria::GetSaveType() const { return destination ? destination->saveType : -1; }

const char* SVLLayerSaveCriteria::GetDestinationFileName() const {
  return destination ? destination->GetFileName() : nullptr;
}

SRDObject* SVLLayerSaveCriteria::GetSurround() const { return mapLayer ? mapLayer->GetGeneratingElement() : nullptr; }

int SVLLayerSaveCriteria::IsClipBitmapLayer() const { return IsClipBitmap(mapLayer); }

int SVLLayerSaveCriteria::IsLabelLayer() const { return mapLayer && IsLabelLayerName(mapLayer->GetNameRef()); }

// The caller deletes the bag. Several pairs often share one source file, and the membership test
// keeps that file from being closed more than once in ReleaseSourceFiles.
XOMBag* SVLLayerSaveCriteria::GetSourceFiles() const {
  auto* files = new XOMBag;
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->Verify("SVLLayerPortPair"))
      if (TYRNFile* file = static_cast<SVLLayerPortPair*>(GetChild(i))->GetSourceFile())
        if (!files->IsMember(file)) files->Add(file);
  return files;
}

// Call this only once the layer draws from its new file, because it closes the handles of the old
// sources. Without a manager nothing is closed.
void SVLLayerSaveCriteria::ReleaseSourceFiles(FMFileManager* manager) {
  XOMBag* files = GetSourceFiles();
  if (manager) {
    XOMIter iter(files);
    for (XOMObject* file = iter.Current(); file; file = iter.Next())
      manager->CloseHandle(static_cast<TYRNFile*>(file)->GetFilePointer(), 0);
  }
  delete files;
}

void SVLLayerSaveCriteria::DestroyRespond() {
  if (destination) destination->DestroyNow();
  destination = nullptr;
  std::free(label);
  label = nullptr;
  mapLayer = nullptr;
  TYRNObject::DestroyRespond();
}

// Finds out whether a file can be made at the path by making one and removing it. A path that
// already exists is refused first; this order matters, since the unlink at the end would otherwise
// delete the user's file. The size comes from the given file, or is 512 by 512 without a valid
// one.
int SVLTestCreateFile(FILE* file, const char* path) {
  if (!path || DKCheck(path)) return 0;
  int width = 512, height = 512;
  if (file && IMPHandleValid(file)) {
    width = GDBChanXSize(file);
    height = GDBChanYSize(file);
  }
  IMPFatalScope trappable;
  // The data access layer traps its own errors; with them made non-fatal a
  // failed creation answers null.
  FILE* created = GDBCreate(kNativeFormat, path, width, height, 0, 1, "");
  if (!created) return 0;
  GDBClose(created);
  // The trial must not look like a file the user made: the real one is
  // written only once the user's layers are transferred.
  unlink(path);
  return 1;
}

// ------------------------------------------------------------ the list

SVLLayerSaveCriteriaList::SVLLayerSaveCriteriaList(TYRNProject* project, const char* projectFileName)
    : TYRNObject(nullptr, "SVLLayerSaveCriteriaList"), owner(project), projectFileName(projectFileName) {
  mcRegisterTYRNClass("SVLLayerSaveCriteriaList", "TYRNObject", nullptr);
  CollectLayers();
}

SVLLayerSaveCriteriaList::SVLLayerSaveCriteriaList(TYRNProject* project, const char* projectFileName,
                                                   TYRNMapLayer* layer)
    : TYRNObject(nullptr, "SVLLayerSaveCriteriaList"), owner(project), projectFileName(projectFileName) {
  mcRegisterTYRNClass("SVLLayerSaveCriteriaList", "TYRNObject", nullptr);
  // The given layer is added without asking whether it is new or locked, unlike the layers that
  // CollectLayers gathers.
  AddLayer(layer);
}

void SVLLayerSaveCriteriaList::CollectLayers() {
  if (!owner) return;
  CriteriaCollector collector(this);
  TYRNLayerVisitor walker;
  walker.VisitMaps(&collector, owner);
  walker.ResetStopping();
}

void SVLLayerSaveCriteriaList::AddLayer(TYRNObject* object) {
  TYRNMapLayer* layer = AsMapLayer(object);
  if (!layer) return;
  // The list is the parent and so holds the criteria from here on, even if no destination is found
  // for it below.
  auto* criteria = new SVLLayerSaveCriteria(this, layer);
  // Layers of one surround end up in one file. The first gets a proposed name with type 1, which
  // creates the file; the second finds that name through FindDestinationFileName and gets type 0,
  // which writes into it. The saver must therefore work through the list in order.
  if (SRDObject* surround = criteria->GetSurround()) {
    if (const char* known = FindDestinationFileName(surround)) {
      const HeapText name(_HString(known));
      criteria->SetDestination(layer->GetDescription(), name.get(), 0, 0);
    } else if (gSurroundHooks->proposeFileName) {
      const HeapText proposal(gSurroundHooks->proposeFileName(surround, projectFileName));
      criteria->SetDestination(layer->GetDescription(), proposal.get(), 1, 1);
    }
    return;
  }
  // Only clip bitmaps without a surround are dropped here, as those with one have already returned
  // above.
  if (criteria->IsClipBitmapLayer()) criteria->DestroyNow();
}

// A surround that already has a file id is answered by the file manager alone. Otherwise the first
// criteria in the list with the same surround decides, even if its name is still null. The
// criteria just added is last, so an earlier one is found before it.
const char* SVLLayerSaveCriteriaList::FindDestinationFileName(SRDObject* surround) const {
  const int id = gSurroundHooks->getFileId ? gSurroundHooks->getFileId(surround) : -1;
  if (id != -1) {
    FMFileManager* manager = owner ? owner->GetFileManager() : nullptr;
    return manager ? manager->GetFileName(id) : nullptr;
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (child->IsA("SVLLayerSaveCriteria") && static_cast<SVLLayerSaveCriteria*>(child)->GetSurround() == surround)
      return static_cast<SVLLayerSaveCriteria*>(child)->GetDestinationFileName();
  }
  return nullptr;
}

void SVLLayerSaveCriteriaList::DestroyRespond() {
  owner = nullptr;
  projectFileName = nullptr;
  TYRNObject::DestroyRespond();
}

// ------------------------------------------------------------ iterator

SVLCriteriaIterator::SVLCriteriaIterator(SVLLayerSaveCriteriaList* list, int skip) : list(list), skip(skip) {}

SVLCriteriaIterator::~SVLCriteriaIterator() { End(); }

// The index moves on before the child is tested, so the next call continues behind the criteria
// returned. Destroying children during a walk would shift the positions and make it miss some.
SVLLayerSaveCriteria* SVLCriteriaIterator::Pass() {
  while (list && index < list->GetChildCount()) {
    TYRNObject* child = list->GetChild(index++);
    if (!child->IsA("SVLLayerSaveCriteria")) continue;
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(child);
    // With skip set, a caller sees only layers whose destination is the user's choice, not
    // generated layers, clip bitmaps or labels. SVLNewLayersSaver::Run passes 0 and gets them all.
    if (skip && (criteria->GetSurround() || criteria->IsClipBitmapLayer() || criteria->IsLabelLayer())) continue;
    return criteria;
  }
  return nullptr;
}

SVLLayerSaveCriteria* SVLCriteriaIterator::First() {
  index = 0;
  return Pass();
}

SVLLayerSaveCriteria* SVLCriteriaIterator::Next() { return Pass(); }

// After this both First and Next answer null, because Pass stops at a null list.
void SVLCriteriaIterator::End() { list = nullptr; }

// ------------------------------------------------------------ save-as panel

namespace {
const LYRSaveAsPanelHooks kNoSaveAsPanel{};
const LYRSaveAsPanelHooks* gSaveAsPanel = &kNoSaveAsPanel;
}  // namespace

const LYRSaveAsPanelHooks* LYRSetSaveAsPanelHooks(const LYRSaveAsPanelHooks* hooks) {
  const LYRSaveAsPanelHooks* former = gSaveAsPanel == &kNoSaveAsPanel ? nullptr : gSaveAsPanel;
  gSaveAsPanel = hooks ? hooks : &kNoSaveAsPanel;
  return former;
}

WUXWindow* LYRSaveAsPanelInstance(TYRNObject* object, int asNewFile, int attributeLayer) {
  return gSaveAsPanel->instance ? gSaveAsPanel->instance(object, asNewFile, attributeLayer) : nullptr;
}

WUXWindow* LYRSaveAsPanelInstanceFor(const XOMArray* objects, int newItems) {
  // An empty array gives no panel, so the hook can count on at least one object.
  return gSaveAsPanel->instanceFor && objects && objects->GetCount() > 0 ? gSaveAsPanel->instanceFor(objects, newItems)
                                                                         : nullptr;
}

// A missing panel or a missing hook counts as failed, so a save is reported only when the panel
// itself says so.
int LYRSaveAsPanelFailed(WUXWindow* panel) { return !panel || !gSaveAsPanel->failed || gSaveAsPanel->failed(panel); }

namespace {
// Lives on the stack of LYRSaveAsPanelWait, so the callback that points to it must be gone before
// that function returns.
struct PanelWait {
  int closed = 0;
  int saved = 0;
};

void PanelClosedCB(XOMEvent* event) {
  auto* wait = static_cast<PanelWait*>(event->GetUserData());
  // The panel may announce its end more than once: the first answers.
  if (event->GetSource()) event->GetSource()->RemoveCallback(-1, PanelClosedCB, EvAny, nullptr, wait);
  if (wait->closed) return;
  wait->closed = 1;
  // The outcome has to be asked for during the destroy event, while the panel can still answer.
  wait->saved = !LYRSaveAsPanelFailed(dynamic_cast<WUXWindow*>(event->GetSource()));
}
}  // namespace

int LYRSaveAsPanelWait(WUXWindow* panel) {
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  if (!panel || !dispatcher) return 0;
  PanelWait wait;
  // The callback is in place before the panel appears; a panel that closed during Popup would
  // otherwise go unnoticed and the loop below would not end.
  panel->AddCallback(WObjectDestroyEvent::Code, PanelClosedCB, EvImmediate, nullptr, &wait);
  panel->Popup(1, static_cast<const WUXArray*>(nullptr));
  while (!wait.closed) dispatcher->Dispatch(EvAllButLowest);
  return wait.saved;
}

// ------------------------------------------------------------ the saver

// A native file is one file and waits beside the target. A data set of
// another format may bring side files (an index, a table, a projection)
// named after its own name: it is written whole into a private folder
// beside the target, and its files take their places together once it is
// complete.
SVLStagedOutput::SVLStagedOutput(const char* target, int format, int newFile)
    : target(target), format(format), replacing(newFile && DKCheck(target)), done(!newFile) {
  // Covers both an existing file that is updated and a new file with nothing in its way: the
  // output goes straight to the target.
  if (!replacing) {
    written = target;
  } else if (format == kNativeFormat) {
    // For "/data/a.zyq" this is "/data/a.zyq.saving.zyq". Being in the same folder, it can later
    // be renamed over the target in one step. A leftover of that name is removed first, because
    // CreateDestination refuses a path that exists.
    written = this->target + ".saving.zyq";
    unlink(written.c_str());
  } else {
    const size_t slash = this->target.find_last_of('/');
    // For "/data/x.shp" the directory is "/data" and the output "/data/.saving-XXXXXX/x.shp", with
    // the X's replaced by mkdtemp. A bare "x.shp" uses ".", and "/x.shp" gives an empty directory,
    // which still works because a slash is put in front of what follows.
    directory = slash == std::string::npos ? "." : this->target.substr(0, slash);
    std::string pattern = directory + "/.saving-XXXXXX";
    // If the folder cannot be made, folder and written stay empty and the target is not touched.
    if (mkdtemp(&pattern[0])) {
      folder = pattern;
      written = folder + "/" + this->target.substr(slash == std::string::npos ? 0 : slash + 1);
    }
  }
}

SVLStagedOutput::~SVLStagedOutput() {
  // This cleans up when Write returns early. An update of an existing file starts out as done, so
  // a failure there does not delete the user's file.
  if (!done) Discard();
}

int SVLStagedOutput::Commit() {
  // Set before the move, so that a failed move does not make the destructor delete the finished
  // data, which may then be the only good copy.
  done = 1;
  if (!replacing) return 1;
  if (format == kNativeFormat) return rename(written.c_str(), target.c_str()) == 0;
  // The old data set is removed first, together with its side files, so that none of them stays
  // behind next to the new ones.
  IMPWithoutFatal([&] {
    GDBDelete(format, target.c_str());
    return 0;
  });
  int moved = 1;
  HeapList names(IMPDirectory(folder.c_str()));
  // One failed move does not stop the others but makes the result 0. The rmdir afterwards succeeds
  // only on an empty folder, so files that could not be moved stay in it.
  for (char** name = names.get(); name && *name; ++name)
    moved &= rename((folder + "/" + *name).c_str(), (directory + "/" + *name).c_str()) == 0;
  rmdir(folder.c_str());
  return moved;
}

// Translates a name under the private folder into its final one: with the folder
// "/data/.saving-ab12CD", "/data/.saving-ab12CD/x/part" becomes "/data/x/part". The slash is part
// of the comparison, so a folder whose name merely begins the same does not match. Other names
// come back unchanged.
std::string SVLStagedOutput::Placed(const std::string& name) const {
  if (name == written) return target;
  if (!folder.empty() && name.compare(0, folder.size() + 1, folder + "/") == 0)
    return directory + name.substr(folder.size());
  return name;
}

void SVLStagedOutput::Discard() {
  done = 1;
  if (written.empty()) return;
  if (format == kNativeFormat) {
    unlink(written.c_str());
    return;
  }
  // The data set may be half written or not there at all, so errors of the deletion must not be
  // fatal.
  IMPWithoutFatal([&] {
    GDBDelete(format, written.c_str());
    return 0;
  });
  if (folder.empty()) return;
  HeapList names(IMPDirectory(folder.c_str()));
  // Clears whatever the format's own deletion did not know about, since rmdir needs an empty
  // folder.
  for (char** name = names.get(); name && *name; ++name) unlink((folder + "/" + *name).c_str());
  rmdir(folder.c_str());
}

namespace {

// One error box naming the file that could not be written.
void ReportUnwritten(const char* path, int newFile) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  const char* what = newFile ? "@ErrorCreatingFile:Error creating file." : "@ErrorWritingFile:Error writing file.";
  const HeapText text(HSPrintf("%s\n%s", NLSLookup(what), path ? path : ""));
  DebugOver(1, "SVLNewLayersSaver: %s\n", text.get());
  // Without a display the debug message above is the only report.
  if (display) display->PopupDialog(4, "@@Error", text.get(), "@@OK", 1);
}

}  // namespace

// The first of these ports that exists decides, even when it shows no layer; the answer is then
// null and the later names are not tried.
TYRNLayer* GetMainPortLayer(TYRNMapLayer* layer) {
  if (!layer) return nullptr;
  for (const char* name : {"Vector", "RedImage", "PCTImage", "BitmapImage"})
    if (TYRNMapLayerPort* port = layer->FindPort(name)) return AsLayer(port->GetObject());
  return nullptr;
}

FMFileManager* SVLNewLayersSaver::Files() const { return project ? project->GetFileManager() : nullptr; }

// Works in two passes, first saving every criteria in list order, then releasing and destroying
// them. Layers may share a source file, so no source is closed until all of them have had their
// turn. Answers how many were saved and leaves the list empty.
int SVLNewLayersSaver::Run() {
  if (!list) return 0;
  std::vector<SVLLayerSaveCriteria*> saved;
  {
    SVLCriteriaIterator criteria(list, 0);
    for (SVLLayerSaveCriteria* c = criteria.First(); c; c = criteria.Next())
      if (SaveCriteria(c)) saved.push_back(c);
  }
  while (list->GetChildCount() > 0) {
    TYRNObject* first = list->GetChild(0);
    // A layer that could not be saved still draws from its sources: their
    // files must stay open for it.
    auto* criteria = first->IsA("SVLLayerSaveCriteria") ? static_cast<SVLLayerSaveCriteria*>(first) : nullptr;
    if (criteria && std::find(saved.begin(), saved.end(), criteria) != saved.end())
      criteria->ReleaseSourceFiles(Files());
    // The loop ends only because destroying a child takes it out of the list.
    first->DestroyNow();
  }
  return static_cast<int>(saved.size());
}

// Only opens a file that exists already. For the second layer of a surround that is the file the
// first one has just created.
FMGDBFile* SVLNewLayersSaver::OpenDestination(SVLLayerSaveCriteria* criteria) {
  FMFileManager* files = Files();
  const char* name = criteria->GetDestinationFileName();
  if (!files || !name || !DKCheck(name)) return nullptr;
  const int id = criteria->GetSurround() ? files->OpenFile(name, "r+") : files->OpenFileRelative(name, "r+");
  return files->FindById(id);
}

// The new file takes its size from the file behind the layer's main port, so a layer without one
// cannot be saved this way. A path that exists is refused, which is why Write passes the staged
// path and not the target.
FMGDBFile* SVLNewLayersSaver::CreateDestination(SVLLayerSaveCriteria* criteria, const char* path) {
  FMFileManager* files = Files();
  TYRNLayer* main = GetMainPortLayer(criteria->GetMapLayer());
  TYRNFile* source = main ? main->GetTYRNFile() : nullptr;
  if (!files || !path || !source || DKCheck(path)) return nullptr;
  const int format = criteria->GetDestinationFormat();
  const std::string options = criteria->GetDestinationOptions();
  const int id = IMPWithoutFatal(
      [&] { return files->CreateFile(format, path, source->GetXSize(), source->GetYSize(), 0, 1, options.c_str()); });
  return files->FindById(id);
}

// On success the request is handed to the caller, who needs its items for CompleteTransfer and
// destroys it afterwards. On failure it is destroyed here and the answer is null.
GDBTransferInfo* SVLNewLayersSaver::Transfer(SVLLayerSaveCriteria* criteria, FMGDBFile* destination, int newFile) {
  TYRNFile* file = destination->GetTYRNFile();
  GDBTransferInfo* request = GDBCreateTransfer();
  request->nFlags = newFile ? 59 : 51;
  request->fpDst = destination->GetGDBFile();
  // Image pairs already add their channels to the destination in this loop. A pair that cannot be
  // prepared keeps a null item, and CompleteTransfer later passes over it.
  for (int i = 0; i < criteria->GetChildCount(); ++i)
    if (criteria->GetChild(i)->Verify("SVLLayerPortPair"))
      static_cast<SVLLayerPortPair*>(criteria->GetChild(i))->PrepareTransfer(request, file);
  const int done = IMPWithoutFatal([&] { return GDBTransferLayers(request); });
  if (!done) {
    GDBDestroyTransfer(request);
    return nullptr;
  }
  if (file) file->Commit();
  return request;
}

// Criteria without a layer, a destination or a valid save type answer 0 silently, as the user
// chose nothing for them. The error box appears only when a write was tried and failed.
int SVLNewLayersSaver::SaveCriteria(SVLLayerSaveCriteria* criteria) {
  TYRNMapLayer* layer = criteria ? criteria->GetMapLayer() : nullptr;
  if (!layer || !Files() || !criteria->GetDestinationFileName()) return 0;
  const int type = criteria->GetSaveType();
  if (type != 0 && type != 1) return 0;
  const HeapText target(_HString(criteria->GetDestinationFileName()));
  if (Write(criteria, target.get(), type)) return 1;
  ReportUnwritten(target.get(), type == 1);
  return 0;
}

// The order protects the layer: labels and pending edits, the transfer, the move into place, and
// only then the ports. Until the new file is open at its final place the layer still shows its old
// sources.
int SVLNewLayersSaver::Write(SVLLayerSaveCriteria* criteria, const char* target, int type) {
  TYRNMapLayer* layer = criteria->GetMapLayer();
  FMFileManager* files = Files();
  // A new file over an existing one is made apart and takes its place
  // once complete, so that a failed save loses nothing.
  SVLStagedOutput staging(target, criteria->GetDestinationFormat(), type == 1);
  if (type == 1 && !staging.Path()) return 0;
  FMGDBFile* destination = type == 0 ? OpenDestination(criteria) : CreateDestination(criteria, staging.Path());
  if (!destination) return 0;

  if (criteria->GetLabel()) layer->SetDescription(criteria->GetLabel());
  auto* vector = layer->IsA("TYRNMapVectorLayer") ? static_cast<TYRNMapVectorLayer*>(layer) : nullptr;
  // Copied now because the layer's source is exchanged further down, after which the name is set
  // again on the new one.
  const HeapText specialField(vector && vector->GetSpecialFieldName(1) ? _HString(vector->GetSpecialFieldName(1))
                                                                       : nullptr);
  if (criteria->GetLabel()) {
    // The array is made for the caller, who deletes it; the layers in it are not deleted here.
    XOMArray* sources = layer->GetSourceLayers();
    for (int i = 0; i < sources->GetCount(); ++i)
      if (TYRNLayer* source = AsLayer(static_cast<TYRNObject*>((*sources)[i])))
        source->SetDescription(criteria->GetLabel());
    delete sources;
  }
  // The transfer reads from the source files, so the layer's pending changes have to be committed
  // before it starts.
  layer->Commit();

  GDBTransferInfo* request = Transfer(criteria, destination, type == 1);
  if (!request) {
    // What a failed transfer left in a file of its own goes with it.
    if (type == 1) files->CloseFile(destination->GetFileId(), 1);
    return 0;
  }
  if (type == 1) {
    // The complete file is closed, put in place and opened there again.
    // A format may keep its data set under a name of its own (a folder of
    // section files named after the target) and may open it for reading
    // only: the set is opened again as it was made.
    const char* madeName = files->GetFileName(destination->GetFileId());
    // Copied before the file is closed, because the name belongs to the file manager's entry.
    const std::string made = madeName ? madeName : target;
    files->CloseFile(destination->GetFileId(), 1);
    destination = nullptr;
    if (staging.Commit()) {
      // Usually the data set now stands at the target. If a format chose a name of its own, the
      // target does not exist, and the name it was made under is translated to its final place.
      const std::string placed = DKCheck(target) ? std::string(target) : staging.Placed(made);
      const int id = IMPWithoutFatal([&] { return files->OpenFileRelative(placed.c_str(), "r+"); });
      destination = files->FindById(id >= 0 ? id : files->OpenFileRelative(placed.c_str(), "r"));
    }
    // No port has been moved yet, so the layer goes on showing its old sources.
    if (!destination) {
      GDBDestroyTransfer(request);
      return 0;
    }
  }
  TYRNMapArea* area = layer->GetArea();
  for (int i = 0; i < criteria->GetChildCount(); ++i)
    if (criteria->GetChild(i)->Verify("SVLLayerPortPair"))
      static_cast<SVLLayerPortPair*>(criteria->GetChild(i))->CompleteTransfer(destination->GetTYRNFile(), area);
  // Not earlier, since CompleteTransfer reads the request's items.
  GDBDestroyTransfer(request);
  if (vector && specialField) vector->SetSpecialField(1, specialField.get(), 1);
  // Cleared only after everything else succeeded; a layer whose save failed remains in memory and
  // is asked about or collected again.
  layer->SetInMemory(0);
  layer->Commit();
  // CompleteTransfer has set descriptions on the new layers, and this commit comes after it to
  // include them.
  if (TYRNFile* file = destination->GetTYRNFile()) file->Commit();
  return 1;
}
