// The pop-up of a classification meta layer's row in the maps tree: the
// tools of the session the meta layer stands for.
#include <cstring>

#include "cv/classification/classifypanel.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/session.h"
#include "cv/classification/trainp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/treepopups.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/menu.h"

namespace {

// Builds the pop-up of a classification meta layer's row and carries out the entry picked from it.
// BuildPopupMenu chooses the entries by the meta layer's mode and hands each command entry a code;
// RunCommand turns that code back into work done by a method of the row, a hook or a named action.
// Outside the training mode, opening the training sites or running a classification takes the meta
// layer down through RemoveMetaLayer, which first passes the session's source to the selectSession
// hook.
const TYRNMetaLayerMenuHooks kNoMenuHooks{};
// Never null: with no hooks set it points at the empty table, so callers test only the one hook
// they are about to call.
const TYRNMetaLayerMenuHooks* gMenuHooks = &kNoMenuHooks;

// The meta layer's modes: the training sites are edited (0) and a
// region-of-interest session (6); the others are steps after a run.
enum { kTrainingMode = 0, kRoiMode = 6 };

// Codes given to AddCommand and switched on in RunCommand. kPreview has to stay last: the values
// from it up to kPreview + 5 belong to the preview algorithms, and an enumerator placed after it
// would collide with one of them.
enum Command {
  kRename,
  kConfigure,
  kTraining,
  kClassify,
  kSeparability,
  kAccuracy,
  kAggregation,
  kClassEditing,
  kLabelling,
  kRoiConfig,
  kSpectra,
  kScatter,
  // kPreview + the algorithm's code.
  kPreview
};

// Null for a null layer as well as for a layer of another class, so callers use it as both tests
// in one.
TYRNMapPCTLayer* PCTOf(TYRNMapLayer* layer) { return dynamic_cast<TYRNMapPCTLayer*>(layer); }

// What a session is opened on: the file layer behind the layer's colours.
TYRNObject* SessionSourceOf(TYRNMapLayer* layer) {
  TYRNMapLayerPort* port = PCTOf(layer) ? layer->FindPort("PCTImage") : nullptr;
  return port ? port->GetObject() : nullptr;
}

}  // namespace

// Returns the table set before, or null if there was none, so a caller can restore it by passing
// the result back in. The table is kept by address and must outlive its use here.
const TYRNMetaLayerMenuHooks* TYRNSetMetaLayerMenuHooks(const TYRNMetaLayerMenuHooks* hooks) {
  const TYRNMetaLayerMenuHooks* former = gMenuHooks == &kNoMenuHooks ? nullptr : gMenuHooks;
  gMenuHooks = hooks ? hooks : &kNoMenuHooks;
  return former;
}

void TYRNClassMetaLayerTI::BuildPopupMenu() {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta || !meta->GetChannelNames() || !GetTree()) return;
  const int mode = meta->GetMetaLayerType();
  // The mode test comes first, so a region-of-interest session is never asked. On Yes, Configure
  // runs in place of the menu; on another answer the menu is built as usual.
  if (mode != kRoiMode && meta->IsDataMappingChanged() &&
      PopupQuestion("@JTClassMLTI-FileChange:File has changed. Reconfigure?", "@@Yes", "@@No", nullptr) == 1) {
    Configure();
    return;
  }
  if (!NewTreePopup(this, popupMenu, GetTree(), "MetalayerPopupMenu")) return;
  AddActionItem(popupMenu, "ClassDeletion", meta);
  AddCommand(popupMenu, "RenamePI", "@@Rename", kRename);
  AddSeparator(popupMenu);
  // This menu is complete at the return, so the code below can take the mode to be one of the
  // others.
  if (mode == kRoiMode) {
    AddActionItem(popupMenu, "ROIEdit", meta);
    AddCommand(popupMenu, "ROIEditCfgPI", "@@Configuration", kRoiConfig);
    AddCommand(popupMenu, "ROIEditPI", "@SpectraExtraction:Spectra Extraction", kSpectra);
    AddCommand(popupMenu, "ROIScPlot", "@g_metal-ScatPlot:Scatter Plot:", kScatter);
    AddActionItem(popupMenu, "Spectralplot", meta);
    AddActionItem(popupMenu, "ImageMapper", meta);
    return;
  }
  const int supervised = meta->IsSupervised();
  AddCommand(popupMenu, "ConfigPI", "@@Configuration", kConfigure);
  AddActionItem(popupMenu, "EditPCT", meta);
  // Greyed for an unsupervised session; OpenTrainingSites makes the same test again before it
  // acts.
  AddCommand(popupMenu, "TrainingPI", "@g_metal-training:Open training sites", kTraining)->SetSensitive(supervised);
  AddCommand(popupMenu, "ClassPI", "@g_metal-Class:Run Classification", kClassify);

  WUXPopupItem* utilities = AddPopupEntry(popupMenu, "UtilitiesPI", "@@Utilities");
  AddCommand(utilities, "SigSepPI", "@SignatureSeparability:Signature Separability", kSeparability);
  WUXPopupItem* preview = AddPopupEntry(utilities, "PreviewMI", "@Trainp-Preview:Classification Preview");
  struct Algorithm {
    const char* name;
    const char* text;
    int code;
  };
  // The code ends up in ClassChoice::SetPreviewAlgorithm: Maximum Likelihood is added as kPreview
  // + 4, and RunCommand subtracts kPreview to call Preview(4). The codes fill 0 to 5 without a
  // gap, as the range test in RunCommand expects; the order of the rows only sets the order in the
  // menu.
  const Algorithm algorithms[] = {
      {"MaxLikeMI", "@MaximumLikelihood:Maximum Likelihood", 4},
      {"MaxLikeNullMI", "@Alg-Maximum_LikelihoodNullClass:Maximum Likelihood with NULL class", 3},
      {"ParallelMI", "@@Parallelepiped", 2},
      {"ParallelMLCMI", "@Alg-ParallelepipedMLC:Parallelepiped with MLC Tiebreaker", 5},
      {"MinDistMI", "@MinimumDistance:Minimum Distance", 1},
      {"TraininSiteMI", "@Trainp-ShowTrain:Show Training Sites", 0}};
  ClassChoice* open = ClassChoice::GetInstance();
  for (const Algorithm& a : algorithms) {
    WUXElement* entry = AddCommand(preview, a.name, a.text, kPreview + a.code);
    // Back to the training sites only from a preview.
    if (a.code == 0) entry->SetSensitive(open && open->IsPreviewOn());
  }
  // The cascade carries its entries' sensitivity.
  if (mode != kTrainingMode || !supervised) {
    utilities->SetSensitive(0);
  } else {
    // A preview needs classes: without a class list, or with an empty one, Utilities stays open
    // but its preview entry is greyed.
    TYRNSession* session = meta->GetSession();
    TYRNClassInfoList* classes = session ? session->GetClassList() : nullptr;
    preview->SetSensitive(classes && classes->GetClassCount() > 0);
  }

  WUXPopupItem* post = AddPopupEntry(popupMenu, "PostClassPI", "@g_metal-postclass:Post-classification Analysis");
  AddCommand(post, "ClassAccuracyPI", "@aa_title:Accuracy Assessment", kAccuracy);
  AddCommand(post, "ClassAggregPI", "@@Aggregation", kAggregation);
  AddCommand(post, "ClassEditPI", "@ClassEditing:Class Editing", kClassEditing);
  AddCommand(post, "ClassLabellingPI", "@ClassLabelling:Class Labelling", kLabelling);
}

void TYRNClassMetaLayerTI::RunCommand(int command) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta) return;
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  // The four post-classification entries differ only in the panel name; without a classPanel hook
  // they do nothing.
  auto panel = [&](const char* name) {
    if (hooks->classPanel) hooks->classPanel(name, meta, nullptr);
  };
  TYRNMapLayer* training = meta->FindMapLayer("Training Channel");
  switch (command) {
    case kRename:
      EditText();
      break;
    case kConfigure:
      Configure();
      break;
    case kTraining:
      OpenTrainingSites();
      break;
    case kClassify:
      RunClassification();
      break;
    case kSeparability:
      // A null name is read as an empty one, since strstr cannot take null. Only a meta layer
      // whose name contains this text goes to the separability hook; another one is taken down.
      if (!strstr(meta->GetNameRef() ? meta->GetNameRef() : "", "Classification MetaLayer")) {
        RemoveMetaLayer(meta->FindMapLayer("Classified Image"));
      } else if (meta->GetSession() && gMenuHooks->signatureSeparability) {
        gMenuHooks->signatureSeparability(meta->GetSession());
      }
      break;
    case kAccuracy:
      panel("ClassAccuracy");
      break;
    case kAggregation:
      panel("ClassAggregation");
      break;
    case kClassEditing:
      panel("ClassEditing");
      break;
    case kLabelling:
      panel("ClassLabelling");
      break;
    case kRoiConfig:
      if (TYRNAction* action = FindAction("ROIEditConfig")) action->Invoke(meta, 0, nullptr);
      break;
    case kSpectra:
    case kScatter:
      // Both entries run the extraction hook first. Spectra Extraction then arranges the channels,
      // while Scatter Plot goes on to its own hook.
      if (!PCTOf(training)) break;
      if (gMenuHooks->spectraExtraction) gMenuHooks->spectraExtraction(meta, training, meta->GetSession());
      if (command == kSpectra) meta->ArrangeChannels();
      if (command == kScatter && gMenuHooks->roiScatterPlot)
        gMenuHooks->roiScatterPlot(meta, training, meta->GetSession());
      break;
    default:
      if (command >= kPreview && command <= kPreview + 5) Preview(command - kPreview);
      break;
  }
}

void TYRNClassMetaLayerTI::Configure() {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta) return;
  const int supervised = meta->IsSupervised();
  // After a run the configuration goes through the classified layer's source and the selectSession
  // hook; in the training mode the session edit panel opens directly.
  if (meta->GetMetaLayerType() != kTrainingMode) {
    TYRNMapLayer* classified = meta->GetClassifiedLayer();
    const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
    if (PCTOf(classified) && hooks->selectSession) hooks->selectSession(SessionSourceOf(classified), supervised);
    return;
  }
  TYRNMapLayer* slot = meta->FindMapLayer(supervised ? "Training Channel" : "Result Channel");
  if (PCTOf(slot) && meta->GetSession()) TYRNSessionEditPanel::Open(meta->GetSession(), supervised);
}

// The source is read from the layer before RemoveMapLayers takes the layers away, so this order
// must stay. A layer that is not a PCT layer skips the hook, but the meta layer is destroyed all
// the same.
void TYRNClassMetaLayerTI::RemoveMetaLayer(TYRNMapLayer* layer) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta) return;
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  if (PCTOf(layer) && hooks->selectSession) hooks->selectSession(SessionSourceOf(layer), meta->IsSupervised());
  // Deferred: the menu that asked is still on the stack, and this row
  // goes with the meta layer.
  meta->RemoveMapLayers();
  meta->Destroy();
}

void TYRNClassMetaLayerTI::OpenTrainingSites() {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta || !meta->IsSupervised()) return;
  if (meta->GetMetaLayerType() != kTrainingMode) {
    RemoveMetaLayer(meta->GetClassifiedLayer());
    return;
  }
  TYRNMapLayer* training = meta->FindMapLayer("Training Channel");
  if (PCTOf(training)) OpenTrainingPanel(meta, training, meta->GetSession());
  meta->ArrangeChannels();
}

void TYRNClassMetaLayerTI::RunClassification() {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!meta) return;
  if (meta->GetMetaLayerType() != kTrainingMode) {
    RemoveMetaLayer(meta->GetClassifiedLayer());
    return;
  }
  // The training-site panel steps aside: its preview goes back to the
  // sites and its window closes.
  if (auto* choice = dynamic_cast<ClassChoice*>(meta->GetNamedChild("ClassChoice"))) {
    if (choice->IsPreviewOn()) choice->SetPreviewAlgorithm(0);
    if (choice->IsWindowUp()) choice->Close();
  }
  TYRNSession* session = meta->GetSession();
  if (!session) return;
  // A classify panel already under the meta layer is sent a popup event, so that a second one is
  // not opened for the same session.
  if (TYRNObject* open = meta->GetNamedChild("ClassifyPanel"))
    open->SendEvent(new WPopupEvent(open));
  else
    TYRNOpenClassifyPanel(session, meta);
}

void TYRNClassMetaLayerTI::Preview(int algorithm) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  TYRNSession* session = meta ? meta->GetSession() : nullptr;
  if (!session) return;
  auto* choice = dynamic_cast<ClassChoice*>(meta->GetNamedChild("ClassChoice"));
  // A preview can be asked for before the training panel exists; the panel is then made here,
  // provided there is a training channel to make it on.
  if (!choice) {
    TYRNMapLayer* training = meta->FindMapLayer("Training Channel");
    if (!training) return;
    choice = new ClassChoice(meta, training, session);
  }
  choice->SetPreviewAlgorithm(algorithm);
}
