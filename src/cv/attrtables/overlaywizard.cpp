// The overlay wizard: its introduction page, the page sequence of each
// overlay kind, the input list it collects and the three overlay runs.
#include "cv/attrtables/overlaywizard.h"

#include <memory>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/raster/suitability.h"
#include "base/raster/uniqcondition.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/vector/analysis/spatialoverlay.h"
#include "base/vector/analysis/statoverlay.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/overlaytree.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/compatselector.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Leads the user through one of three overlay branches and runs the matching engine at the end.
// Page 0 picks the branch: spatial has pages 1 to 3, statistical 4 and 5, suitability 6 to 8, and
// Next, Back and Arrive move between them by these fixed indices. CollectInputs turns the chosen
// layers into the shared inputs list. CanFinish starts the run of the chosen branch, which
// collects the inputs afresh, sets up its engine and drives it through Run. gCurrent keeps the
// wizard to a single instance when it is opened by command.
const int kVector = 116;
// The order matches the radio buttons of the introduction, as GetChoice indexes this array
// directly.
const char* const kPictures[3] = {"spatial.bmp", "statistical.bmp", "suitability.bmp"};
const char kNoOutput[] = "@Olay_StatNooutput:Please specify a proper layer for output.";

// Indexed by page number, so the order must match the pages array filled in the OverlayWizard
// constructor.
const char* const kTitles[9] = {
    "@OverlayWizardIntroduction:Overlay Wizard - Introduction",
    "@OverlayWizardSpatialStep1:Overlay Wizard - Spatial - Step 1 of 3 - Input Layers",
    "@OverlayWizardSpatialStep2:Overlay Wizard - Spatial - Step 2 of 3 - Attribute Specification",
    "@OverlayWizardSpatialStep3:Overlay Wizard - Spatial - Step 3 of 3 - Output",
    "@OverlayWizardStatistStep1:Overlay Wizard - Statistical - Step 1 of 2 - Input Layers",
    "@OverlayWizardStatistStep2:Overlay Wizard - Statistical - Step 2 of 2 - Statistics",
    "@OverlayWizardSuitabStep1:Overlay Wizard - Suitability - Step 1 of 3 - Input Layers",
    "@OverlayWizardSuitabStep2:Overlay Wizard - Suitability - Step 2 of 3 - Suitability Weights",
    "@OverlayWizardSuitabStep3:Overlay Wizard - Suitability - Step 3 of 3 - Output"};

// Set by the constructor and cleared by the destructor; null means that no wizard is open.
OverlayWizard* gCurrent = nullptr;

// Falls back to the default display when the wizard is null or its window has no display yet.
WUXDisplay* DisplayOf(Wizard* wizard) {
  WUXWindow* window = wizard ? wizard->GetWindow() : nullptr;
  return window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

void Warn(Wizard* wizard, const char* text) {
  if (WUXDisplay* display = DisplayOf(wizard)) display->PopupDialog(YXTDialogWarning, "@@Warning", text, "@@OK", 0);
}

// Tolerates a missing button and returns the state it was asked to set, not the one the button
// had.
int Sensitive(WUXElement* button, int on) {
  if (button) button->SetSensitive(on);
  return on;
}

}  // namespace

// ---------------------------------------------------------------- introduction

OverlayWizardIntroduction::OverlayWizardIntroduction(OverlayWizard* wizard)
    : WizardPanel(wizard, "Introduction"), overlay(wizard) {
  mcRegisterTYRNClass("OverlayWizardIntroduction", "WizardPanel", nullptr);
  WUXArea* page = GetArea();
  // Without an area the page stays without controls; GetChoice then falls back to 0 and DrawSample
  // draws nothing.
  if (!page) return;
  auto* area = new WUXArea(page, "OverlayTypeA", wuxTitle, "@OverlayIntroduction:Select type of overlay", wuxEnd);
  types = new WUXRadioManager(area, "OverlayTypeRM", wuxTokenString,
                              "@OverlayISpat:Spatial - Output based on two or more vector and/or thematic raster "
                              "inputs|@OverlayIStat:Statistical - Computes statistics by virtually overlaying two "
                              "layers|@OverlayISuit:Suitability - Determines best site using multi-criteria raster "
                              "inputs",
                              wuxEnd);
  // The spatial overlay is preselected before the callback is attached.
  types->SetSelection(0, 0, 0);
  types->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  // The pictures' cyan stands for the page's own background.
  const XOMColor cyan(0, 255, 255);
  WUXDisplay* display = page->GetDisplay();
  const XOMColor background = display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor(192, 192, 192);
  for (int i = 0; i < 3; ++i) pictures[i] = PrepareIconRecolored(kPictures[i], &cyan, &background);
  sample = new WUXPixmap(page, "SampleImageP", wuxXSize, 354, wuxYSize, 210, wuxLeftAttach, area, wuxEnd);
  // Expose events share the callback of the radio buttons, so the picture is redrawn when it is
  // uncovered as well as when the choice changes.
  sample->AddCallback(WUXExposeEvent::Code, ChangedCB, EvImmediate, this, nullptr);
}

// The page owns its three recoloured pictures.
OverlayWizardIntroduction::~OverlayWizardIntroduction() {
  for (WUXImage*& picture : pictures) {
    delete picture;
    picture = nullptr;
  }
}

// Values outside 0 to 2, such as a result for "nothing selected", become 0. Callers can therefore
// use the choice as an array index without a test.
int OverlayWizardIntroduction::GetChoice() const {
  const int choice = types ? types->GetSelection(nullptr) : 0;
  return choice >= 0 && choice <= 2 ? choice : 0;
}

void OverlayWizardIntroduction::SetChoice(int choice) {
  if (types) types->SetSelection(choice, 1, 0);
  DrawSample();
}

const char* OverlayWizardIntroduction::GetPictureName() const { return kPictures[GetChoice()]; }

void OverlayWizardIntroduction::Activate(int) {
  if (overlay && overlay->GetWindow()) overlay->GetWindow()->SetText(NLSLookup(OverlayWizard::TitleOf(0)), 0);
  DrawSample();
}

// Draws straight into the window, so it returns until the pixmap is realized; the first expose
// event then brings the picture up.
void OverlayWizardIntroduction::DrawSample() {
  WUXImage* picture = pictures[GetChoice()];
  if (!sample || !picture || !sample->IsRealized()) return;
  WUXDrawContext context(sample, wuxEnd);
  context.DrawImage(picture, 0, 0, 0, 0, picture->GetXSize(), picture->GetYSize());
}

void OverlayWizardIntroduction::ChangedCB(XOMEvent* event) {
  static_cast<OverlayWizardIntroduction*>(event->GetTarget())->DrawSample();
}

// ---------------------------------------------------------------- the wizard

OverlayWizard::OverlayWizard(WUXParent* parent, const char* title)
    : OverlayWizardBase(parent, title ? title : OverlayWizard::TitleOf(0), nullptr, nullptr) {
  mcRegisterTYRNClass("OverlayWizard", "Wizard", nullptr);
  auto* intro = new OverlayWizardIntroduction(this);
  AddHelpTopic(intro, "Vezide_Rozezi|Tools|OverlayWizard_Introduction");
  // The position in this array is the page number used throughout: by the titles, by Next and
  // Back, and by the runs, which fetch their pages as pages[2], pages[5] and so on. Inserting a
  // page means changing all of these together. The last constructor argument repeats the number,
  // and FileLayerT reads it back as PageIndex to decide which layers it offers.
  pages[0] = intro;
  pages[1] = new OverlayWizardInputLayer(this, "Input Layers", 1);
  pages[2] = new OverlayWizardSpatAttSpec(this, "Attribute Specification", 2);
  pages[3] = new OverlayWizardOutput(this, "Output", 3);
  pages[4] = new OverlayWizardStatistInput(this, "Input Layers", 4);
  pages[5] = new OverlayWizardStatistStatist(this, "Statistics", 5);
  pages[6] = new OverlayWizardInputLayer(this, "Input Layers", 6);
  pages[7] = new OverlayWizardSuitabWeight(this, "Suitability Weights", 7);
  pages[8] = new OverlayWizardOutput(this, "Output", 8);
  gCurrent = this;
}

OverlayWizard::~OverlayWizard() {
  // The test keeps a wizard that is no longer the current one from clearing the pointer to a newer
  // one.
  if (gCurrent == this) gCurrent = nullptr;
}

OverlayWizard* OverlayWizard::Current() { return gCurrent; }

WizardPanel* OverlayWizard::GetPage(int index) const { return index >= 0 && index < 9 ? pages[index] : nullptr; }

// Indices from 0 to 7 give their own title; 8 and anything out of range give the last one.
const char* OverlayWizard::TitleOf(int index) { return kTitles[index >= 0 && index < 8 ? index : 8]; }

int OverlayWizard::GetOverlayType() const {
  auto* intro = dynamic_cast<OverlayWizardIntroduction*>(pages[0]);
  return intro ? intro->GetChoice() : 0;
}

int OverlayWizard::IsStatisticalChoice() const { return GetOverlayType() == 1; }

// Page 4 has no check tree, so null is passed to make CollectInputs read the statistical page.
void OverlayWizard::RebuildInputs(int inputPage) {
  CollectInputs(inputPage == 4 ? nullptr : dynamic_cast<OverlayWizardInputLayer*>(GetPage(inputPage)));
}

// A null page means the statistical branch. The list is emptied first, so calling this again does
// not add layers twice, and entries left over from a run that was broken off do no harm.
void OverlayWizard::CollectInputs(OverlayWizardInputLayer* page) {
  inputs.clear();
  if (!page) {
    auto* statistical = dynamic_cast<OverlayWizardStatistInput*>(pages[4]);
    if (!statistical) return;
    // Both entries are added even if a layer was not chosen, so position 0 is the primary and 1
    // the secondary layer. RunStatistical relies on these positions.
    for (int secondary = 0; secondary < 2; ++secondary) {
      const LayerDef def = statistical->GetLayerDef(secondary);
      inputs.emplace_back(def.GetFILEPtr(), def.GetType(), def.GetIndex(), statistical->UseSelected(secondary));
    }
    return;
  }
  YXTCompatibleFileSelector* selector = page->GetSelector();
  auto* tree = selector ? dynamic_cast<FileLayerT*>(selector->GetTree()) : nullptr;
  YXTTreeItem* root = tree ? tree->GetRoot() : nullptr;
  // One check box serves the whole page, so its state is passed on with each input, whether or not
  // that layer has a selection.
  const int selected = page->GetSelectedShapesBox() && page->GetSelectedShapesBox()->GetPressed();
  for (int f = 0; root && f < root->GetCount(); ++f)
    for (int l = 0; l < root->GetItem(f)->GetCount(); ++l) {
      auto* item = dynamic_cast<LayerTI*>(root->GetItem(f)->GetItem(l));
      if (!item || !item->IsChecked()) continue;
      const LayerDef def = item->GetLayerDef();
      // A checked item whose layer has gone gives type -1 and is left out, so the list can be
      // shorter than the number of ticks.
      if (def.GetType() != -1) inputs.emplace_back(def.GetFILEPtr(), def.GetType(), def.GetIndex(), selected);
    }
}

// A type stated by the layer wins; otherwise the shapes are counted and must be of one kind. Five
// points with no lines or areas give GDB_LTYPE_POINTS; five points and two lines give 0, and so
// does an empty or null layer. Callers take 0 as "unusable for an overlay".
int OverlayWizard::LayerKindOf(GDBLayer_t* layer) {
  if (!layer) return 0;
  const unsigned type = GDBGetLayerType(layer, 0);
  if (type != GDB_LTYPE_UNKNOWN) return static_cast<int>(type);
  int points = 0, lines = 0, areas = 0;
  GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
  if (points && !lines && !areas) return GDB_LTYPE_POINTS;
  if (lines && !points && !areas) return GDB_LTYPE_ARCS;
  if (areas && !points && !lines) return GDB_LTYPE_WHOLE_POLYGONS;
  return 0;
}

// The current page can veto the step through CanLeave, and in the statistical branch the inputs
// are tested as well. Both happen before the page is hidden, so a refused step leaves the wizard
// as it was.
void OverlayWizard::Next() {
  WizardPanel* current = GetCurrentPanel();
  if (!current || !current->CanLeave()) return;
  const int type = GetOverlayType();
  int index = GetIndex();
  if (type == 1 && index == 4) {
    CollectInputs(nullptr);
    for (const LayerDef& input : inputs)
      if (LayerKindOf(input.GetType() == kVector ? input.GetGDBLayer() : nullptr) == 0 && input.GetType() == kVector) {
        Warn(this,
             "@Olay_StatNoTypeWarn:Unable to use current data because a layer contains more than one shape "
             "type.\nPlease select a different input.");
        return;
      }
  }
  // The last page of a branch has no page after it that belongs to it.
  if (index == 3 || index == 5 || index >= 8) return;
  current->Hide();
  // The index is set to the page before the branch's first one, as 1 is added below: the
  // statistical choice gives 3 + 1 = 4 and suitability 5 + 1 = 6. The spatial choice stays at 0
  // and goes to page 1.
  if (index == 0 && type == 1) index = 3;
  if (index == 0 && type == 2) index = 5;
  SetIndex(index + 1);
  ShowCurrentPanel();
  Arrive();
}

void OverlayWizard::Back() {
  WizardPanel* current = GetCurrentPanel();
  const int index = GetIndex();
  // The introduction has no page before it, and the page may refuse to be left just as in Next.
  if (!current || index <= 0 || !current->CanLeave()) return;
  current->Hide();
  const int type = GetOverlayType();
  // The first page of the statistical and suitability branches goes back
  // to the introduction.
  SetIndex((type == 1 && index == 4) || (type == 2 && index == 6) ? 0 : index - 1);
  ShowCurrentPanel();
  Arrive();
}

// Called by Next and Back after the new page is shown. The page's Activate runs before the buttons
// are set, so the settings made here are the ones that last.
void OverlayWizard::Arrive() {
  const int index = GetIndex();
  if (GetWindow()) GetWindow()->SetText(NLSLookup(TitleOf(index)), 0);
  if (WizardPanel* page = GetCurrentPanel()) page->Activate(0);
  // Pages 3, 5 and 8 end their branches: Finish opens there and Next closes.
  const int last = index == 3 || index == 5 || index == 8;
  Sensitive(GetFinishButton(), last);
  if (last || index == 4) Sensitive(GetNextButton(), 0);
  if (index == 0) Sensitive(GetNextButton(), 1);
  if (index == 1 || index == 6) {
    auto* page = dynamic_cast<OverlayWizardInputLayer*>(GetCurrentPanel());
    auto* tree = page && page->GetSelector() ? dynamic_cast<FileLayerT*>(page->GetSelector()->GetTree()) : nullptr;
    // The same threshold of two layers as in the layer items' handlers, applied again because the
    // tree keeps its ticks while the user is on other pages.
    Sensitive(GetNextButton(), tree && tree->CheckedLayerCount() >= 2);
  }
  if (index == 4) {
    // Both inputs chosen earlier let the user on at once.
    auto* page = dynamic_cast<OverlayWizardStatistInput*>(pages[4]);
    if (page && page->GetLayerDef(0).GetType() != -1 && page->GetLayerDef(1).GetType() != -1)
      Sensitive(GetNextButton(), 1);
  }
}

// ---------------------------------------------------------------- the runs

int OverlayWizard::CanFinish() {
  switch (GetOverlayType()) {
    case 1:
      return RunStatistical();
    case 2:
      return RunSuitability();
    default:
      return RunSpatial();
  }
}

// Returns 1 with *output filled, or 0 after a missing output or a refused overwrite. The caller
// must not start the engine on 0.
int OverlayWizard::TakeOutput(OverlayWizardOutput* page, LayerDef* output) {
  LayerChooser* chooser = page->GetChooser();
  // A layer the chooser names already exists: the user is asked before it
  // is overwritten.
  const bool existing = chooser && chooser->GetOutputType() == 1 && chooser->GetLayer() != nullptr;
  *output = page->GetOutputDef({});
  if (output->GetFILEPtr() == nullptr || output->GetIndex() < 0) {
    Warn(this, kNoOutput);
    return 0;
  }
  if (existing) {
    WUXDisplay* display = DisplayOf(this);
    // Just the answer 1 lets the run go on. Without a display the question cannot be asked, and
    // that counts as a no.
    if (!display || display->PopupDialog(YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
                                         "@OverwriteQuestionSeg:Are you sure you want to overwrite existing segment?",
                                         "@@Yes|@@No", 1) != 1)
      return 0;
  }
  return 1;
}

// Brackets the engine's work with the progress monitor. The quit flag is cleared first, so a
// cancel left from an earlier process does not stop this one. The engine's own result is returned,
// 0 for failure, and the process is ended in either case.
int OverlayWizard::Run(LayerOverlay* overlay, const char* monitorText) {
  PMInitialize(1);
  PMStartProcess();
  GetTYRNProgressMonitor()->SetQuitFlag(0);
  TYRNMonitorProgress(0, NLSLookup(monitorText), nullptr);
  overlay->SetProgress(TYRNMonitorProgress, nullptr);
  const int done = overlay->Run();
  PMEndProcess();
  // The message line does not keep the last step once the work is done.
  TYRNMonitorProgress(1.0, "", nullptr);
  return done;
}

// Adds the output to the map if the user asked for it in the chooser and a project is open;
// otherwise nothing happens and the run still counts as done.
void OverlayWizard::ShowResult(OverlayWizardOutput* page, const LayerDef& output) {
  LayerChooser* chooser = page->GetChooser();
  if (chooser && chooser->GetDisplayResults())
    if (TYRNProject* project = TYRNGetCurrentProject())
      project->AddFileToMap(output.GetFILEPtr(), output.GetType(), output.GetIndex(), chooser->GetOutputType() == 0,
                            nullptr, nullptr);
}

// The order matters: the inputs are collected, the attribute definitions set and then the inputs
// handed to the engine. The output is settled before the mask is fetched, so a user who declines
// to overwrite ends the run before a mask has to be released.
int OverlayWizard::RunSpatial() {
  auto* attributes = dynamic_cast<OverlayWizardSpatAttSpec*>(pages[2]);
  auto* outputPage = dynamic_cast<OverlayWizardOutput*>(pages[3]);
  if (!attributes || !outputPage) return 0;
  CollectInputs(dynamic_cast<OverlayWizardInputLayer*>(pages[1]));
  const int shapeType = outputPage->GetOutputShapeType();
  std::unique_ptr<LayerOverlay> overlay;
  // Shape type 0 asks for a thematic raster and takes the raster engine; any other value is a
  // vector type for OverlaySpatial.
  if (shapeType == 0) {
    auto* raster = new UniqConditionRaster();
    raster->SetParameters(1, 0, 0);
    raster->SetGeography(1);
    overlay.reset(raster);
  } else {
    overlay.reset(new OverlaySpatial());
  }
  attributes->SetAttDefs();
  overlay->SetLayers(inputs);
  overlay->SetOutputLayerType(static_cast<GDBLayerType_e>(shapeType));
  LayerDef output;
  if (!TakeOutput(outputPage, &output)) return 0;
  // GetMaskDef hands over an object that is deleted here; null means that no mask is set.
  if (LayerDef* mask = outputPage->GetMaskDef()) {
    overlay->SetMask(*mask);
    delete mask;
  }
  if (shapeType == 0) {
    // A thematic raster keeps its classes' attributes in a vector layer of
    // its file joined to the channel.
    LayerChooser* chooser = outputPage->GetChooser();
    std::string name = chooser && chooser->GetLayerName() ? chooser->GetLayerName() : "";
    // An empty name is replaced by a new one that the chooser derives for its file.
    if (name.empty() && chooser) name = chooser->NewLayerName(chooser->GetFileName());
    // If the layer cannot be created the join is left out and the overlay still runs.
    if (GDBLayer_t* table = GDBCreateLayer(output.GetFILEPtr(), name.c_str(), "Vector", nullptr))
      GDBRasterAddJoin(output.GetFILEPtr(), output.GetIndex(), table, -1);
  }
  overlay->SetOutput(output.GetFILEPtr(), output.GetType(), output.GetIndex());
  // The engine reads its own constants: the page's Union choice is its
  // union, anything else its intersection.
  overlay->SetOverlayMethod(outputPage->IsUnion() ? OVERLAY_UNION : OVERLAY_INTERSECTION);
  if (!Run(overlay.get(), "@Olay_Monitor1:Overlay-Spatial layers...")) return 0;
  // The engine is destroyed before the list it was given, and both go before the result is shown.
  overlay.reset();
  inputs.clear();
  ShowResult(outputPage, output);
  return 1;
}

// There is no output page in this branch: the statistics end up as attributes of the primary
// layer. That is why TakeOutput and ShowResult are not used.
int OverlayWizard::RunStatistical() {
  auto* statistics = dynamic_cast<OverlayWizardStatistStatist*>(pages[5]);
  if (!statistics) return 0;
  CollectInputs(nullptr);
  if (inputs.size() < 2) return 0;
  // File, type and index together identify a layer. Two layers of one file differ in the index and
  // pass; the same layer chosen twice matches in all three and is refused.
  if (inputs[0].GetFILEPtr() == inputs[1].GetFILEPtr() && inputs[0].GetType() == inputs[1].GetType() &&
      inputs[0].GetIndex() == inputs[1].GetIndex()) {
    Warn(this, "@Olay_StatSamelayer:Please specify two different layer for statistic.");
    return 0;
  }
  // The definitions go to the secondary layer, and this must happen before SetLayers passes the
  // inputs to the engine.
  statistics->SetAttDefs(&inputs[1]);
  auto overlay = std::make_unique<OverlayStatistical>();
  OverlayStatOptions options;
  statistics->FillOptions(&options);
  // Options not ticked are not mentioned to the engine. The three pixel options carry a pixel
  // value with them.
  if (options.count) overlay->SetAttCount();
  if (options.distance) overlay->SetAttDistance();
  if (options.surfaceArea) overlay->SetAttSurfaceArea();
  if (options.surfaceLength) overlay->SetAttSurfaceLength();
  if (options.countOfPixel) overlay->SetAttCountPixel(static_cast<int>(options.countPixelValue));
  if (options.areaOfPixel) overlay->SetAttAreaPixel(static_cast<int>(options.areaPixelValue));
  if (options.lengthOfPixel) overlay->SetAttLengthPixel(static_cast<int>(options.lengthPixelValue));
  if (options.partiallyWithin) overlay->SetPartialWithin();
  overlay->SetLayers(inputs);
  if (!Run(overlay.get(), "@Olay_Monitor2:Overlay-Statistics layers...")) return 0;
  overlay.reset();
  // The new attributes show in the primary layer's spreadsheet.
  const LayerDef primary = inputs[0];
  inputs.clear();
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNMapLayerFactory* factory = project ? TYRNMapLayerFactory::Instance(project) : nullptr;
  auto* layer =
      factory && primary.GetType() == kVector
          ? dynamic_cast<TYRNMapVectorLayer*>(factory->CreateVectorLayer(primary.GetFILEPtr(), primary.GetIndex()))
          : nullptr;
  if (layer) {
    // A spreadsheet already open for the layer is brought to the front; a second one is not
    // opened.
    if (WUXWindow* open = YXTSSWindow::FindForMapLayer(layer)) {
      open->Popup(0, static_cast<const WUXArray*>(nullptr));
    } else {
      TKVApp* app = GetTKVApp();
      WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
      if (parent) OpenSSWindow(parent, layer, layer->IsWritable(), -1, nullptr);
    }
  }
  return 1;
}

// Follows the spatial run, but the output is a raster from a single engine, weighted per input
// layer.
int OverlayWizard::RunSuitability() {
  auto* weights = dynamic_cast<OverlayWizardSuitabWeight*>(pages[7]);
  auto* outputPage = dynamic_cast<OverlayWizardOutput*>(pages[8]);
  if (!weights || !outputPage) return 0;
  CollectInputs(dynamic_cast<OverlayWizardInputLayer*>(pages[6]));
  std::vector<double> layerWeights, noDataWeights;
  // The engine gets bare pointers without a length, so the vectors need an entry for each input,
  // in the order of the inputs list. They are declared before the engine and so outlive it.
  weights->CollectWeights(&layerWeights, &noDataWeights);
  auto overlay = std::make_unique<SuitabilityRasters>();
  overlay->SetLayers(inputs);
  overlay->SetParameters(layerWeights.data(), noDataWeights.data());
  if (LayerDef* mask = outputPage->GetMaskDef()) {
    overlay->SetMask(*mask);
    delete mask;
  }
  LayerDef output;
  // A refusal here drops the engine with its mask, and the next attempt starts afresh.
  if (!TakeOutput(outputPage, &output)) return 0;
  overlay->SetOutput(output.GetFILEPtr(), output.GetType(), output.GetIndex());
  overlay->SetOverlayMethod(outputPage->IsUnion() ? OVERLAY_UNION : OVERLAY_INTERSECTION);
  if (!Run(overlay.get(), "@Olay_Monitor3:Overlay-Suitability layers...")) return 0;
  overlay.reset();
  inputs.clear();
  ShowResult(outputPage, output);
  return 1;
}

// ---------------------------------------------------------------- opening

namespace {

// Returns 1 when a wizard is open afterwards, new or raised, and 0 if there is nothing to serve as
// its parent.
int OpenOverlayWizard(TYRNPanelRequest* request) {
  if (gCurrent) {
    if (gCurrent->GetWindow()) gCurrent->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    return 1;
  }
  TKVApp* app = GetTKVApp();
  // The element that sent the request comes first, then the application's display, then the
  // default display.
  WUXParent* parent = request && request->element ? request->element
                      : app && app->GetDisplay()  ? static_cast<WUXParent*>(app->GetDisplay())
                                                  : WUXDisplay::GetDefaultDisplay();
  if (!parent) return 0;
  auto* wizard = new OverlayWizard(parent, nullptr);
  // Finishing and cancelling both destroy the wizard. Its destructor clears gCurrent, so the next
  // command builds a new one. No target is registered, hence the wizard is taken from the event's
  // source.
  for (int code : {static_cast<int>(WIZTerminateEvent::Code), static_cast<int>(WIZCancelEvent::Code)})
    wizard->AddCallback(
        code, [](XOMEvent* event) { static_cast<OverlayWizard*>(event->GetSource())->Destroy(); }, EvLow, nullptr,
        nullptr);
  wizard->ShowCurrentPanel();
  // The first page is not reached through Next or Back, so Arrive does not run for it and it has
  // to be activated here to get its title and picture.
  if (WizardPanel* intro = wizard->GetPage(0)) intro->Activate(0);
  return 1;
}

}  // namespace

// The tree hooks are installed first, so they are in place before the command can create a wizard
// with its input pages. A command panel already registered under this name is kept.
void InstallOverlayWizard() {
  InstallOverlayTree();
  if (!TYRNGetCommandPanel("LayerOverlayWizard")) TYRNSetCommandPanel("LayerOverlayWizard", OpenOverlayWizard);
}
