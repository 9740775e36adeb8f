// The save-filter panel: its window of file selectors and channel combos,
// the recorded destinations, and the opener that hands them to the filter
// job.
#include "cv/styles/savefilterpanel.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/classification/vornfilter.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/layerchooser.h"
#include "gearkit/compat.h"
#include "gearkit/questions.h"
#include "gearkit/textformat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/window.h"

namespace {

// The value travels as callback user data through Tag and is cast back in ButtonCB, so OK and
// Cancel can share one callback.
enum Button : intptr_t { kOK, kCancel };

void* Tag(intptr_t value) { return reinterpret_cast<void*>(value); }

// These name tables run in step with sources, fileSelectors, channelCombos and destinations: index
// 0 is the red row, 1 green, 2 blue. A layer with a single source uses row 0 and so gets the red
// names.
const char* const kAreaNames[3] = {"RedA", "GreenA", "BlueA"};
const char* const kFileLabels[3] = {"RedFileL", "GreenFileL", "BlueFileL"};
const char* const kChannelLabels[3] = {"RedChannelL", "GreenChannelL", "BlueChannelL"};
const char* const kComboNames[3] = {"RedDescCB", "GreenDescCB", "LayerDescL"};

// Null, empty and whitespace-only text all count as blank. The cast to unsigned char is needed
// because isspace is undefined for negative char values.
bool Blank(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// Compares whole strings without regard to case. The length test comes first so that b[i] stays in
// range: "Band 1" equals "band 1", but fails against "Band 10" on 6 against 7 characters. A null b
// matches nothing.
bool SameText(const std::string& a, const char* b) {
  if (!b || a.size() != std::char_traits<char>::length(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Gives null both for a missing port and for a port whose object is not a TYRNLayer, so callers
// test only the result.
TYRNLayer* SourceLayer(TYRNMapLayerPort* port) { return port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr; }

// The image channels of an open file's entry, in the file's order.
std::vector<FMLayerInfo*> ImageChannels(FMFileManager* files, const char* fileName) {
  std::vector<FMLayerInfo*> channels;
  FMGDBFile* entry = files && fileName ? files->FindByName(fileName) : nullptr;
  if (!entry) return channels;
  FMLayerIterator it;
  it.Start(entry, 2);
  for (FMLayerInfo* info = it.First(); info; info = it.Next()) channels.push_back(info);
  it.Destroy();
  return channels;
}

// The numbers follow the order of the button texts passed to PopupButtonQuestion in FileChosen, so
// both have to change together. Cancel needs no name, since an answer other than these two ends
// the loop there.
enum MissingFileAnswer { kCreate = 1, kRetry = 2 };

}  // namespace

TYRNSaveFilterPanel::TYRNSaveFilterPanel(WUXElement* parent, TYRNMapLayer* layer)
    : TYRNObject(layer, "TYRNSaveFilterPanel"), mapLayer(layer) {
  mcRegisterTYRNClass("TYRNSaveFilterPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  static const char* const kRGB[3] = {"RedImage", "GreenImage", "BlueImage"};
  if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    // A grey layer is filtered as one channel, read from the RedImage port alone; otherwise there
    // is one row per colour.
    sourceCount = rgb->IsGreyLayer() ? 1 : 3;
    for (int i = 0; i < sourceCount; ++i) sources[i] = rgb->FindPort(kRGB[i]);
  } else if (dynamic_cast<TYRNMapPCTLayer*>(layer) || dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    sourceCount = 1;
    sources[0] = layer->FindPort("PCTImage");
  } else {
    // Returning here leaves the panel without a window, which OpenForJob takes as the sign to
    // destroy it and cancel the job.
    PopupMessage("This is not a filterable Layer", nullptr);
    return;
  }
  // The panel keeps ports that it got from this layer, so it must hear of the layer's destruction
  // and go with it.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
  BuildWindow(parent);
  Fill();
}

// The window's callbacks are removed before Popdown, so that hiding the window cannot call
// PopdownCB on a panel already being destroyed. mapLayer is null here when LayerGoneCB started the
// destruction, and the layer is then left alone.
TYRNSaveFilterPanel::~TYRNSaveFilterPanel() {
  if (mapLayer) mapLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

// Null outside 0 to sourceCount - 1, so index 1 gives null on a grey layer.
TYRNMapLayerPort* TYRNSaveFilterPanel::GetSource(int index) const {
  return index >= 0 && index < sourceCount ? sources[index] : nullptr;
}

void TYRNSaveFilterPanel::BuildWindow(WUXElement* parent) {
  (void)parent;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "SaveFilterW", wuxTitle, "@SaveFilterW:Save New Filtered Image Layer", wuxEnd);
  auto* question = new WUXLabel(window, "FilterQuestionL", wuxText,
                                "@FilterQuestionL:Where do you want to save this new filtered image layer?", wuxEnd);
  // Each area hangs below the element held here, which starts as the question and moves down row
  // by row. After the loop it is the last area, and the check box is attached below that.
  WUXElement* above = question;
  for (int i = 0; i < sourceCount; ++i) {
    auto* area =
        new WUXArea(window, kAreaNames[i], wuxTitle, i == 0 ? "@ChannelSaveTo:Channel to be saved to" : "@@Channel",
                    wuxTopAttach, above, wuxEnd);
    auto* fileLabel = new WUXLabel(area, kFileLabels[i], wuxText, "@@File", wuxEnd);
    fileSelectors[i] = new YXTFMFileComboSelector(area, "FileSelectorTF", "", wuxWidthInChars, 40, wuxEnd);
    auto* channelLabel = new WUXLabel(area, kChannelLabels[i], wuxText, "@@Channel", wuxEnd);
    const int kinds[1] = {2};
    channelCombos[i] = new YXTComboBoxEx(area, kComboNames[i], kinds, 1, WUXResList(wuxWidthInChars, 40, wuxEnd));
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fileLabel, wuxElement, fileSelectors[i], wuxElement,
                   channelLabel, wuxElement, channelCombos[i], wuxEnd);
    // The row index goes along as user data, so that one static callback can serve every selector
    // and still tell FileChosen which row changed.
    fileSelectors[i]->AddCallback(WUXValueChangedEvent::Code, FileChosenCB, EvImmediate, this, Tag(i));
    above = area;
  }
  loadLayer = new WUXCheckBox(window, "ApplyTiViewCB", wuxText, "@ApplyToViewCB:Load Filtered Layer", wuxTopAttach,
                              above, wuxEnd);
  struct Action {
    const char* name;
    const char* text;
    XOMEventCallback callback;
    XOMEvObject* target;
    void* data;
  } const actions[] = {
      {"OKB", "@@OK", ButtonCB, this, Tag(kOK)},
      {"CancelB", "@@Cancel", ButtonCB, this, Tag(kCancel)},
      {"HelpB", "@@Help", WUXHtmlHelpCB, nullptr, const_cast<char*>("Vezide_Rozezi|Save_Filtered_Layer")}};
  for (const Action& a : actions)
    if (WUXElement* button = window->AddActionButton(a.name, wuxText, a.text, wuxEnd))
      button->AddCallback(WUXSelectEvent::Code, a.callback, EvImmediate, a.target, a.data);
  // A close request only starts Close, while the popdown of the window is what leads to the
  // panel's destruction in PopdownCB.
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
}

// Proposes each source's own file and channel as the destination. A source without a layer or file
// name keeps an empty selector and gets an empty channel list.
void TYRNSaveFilterPanel::Fill() {
  for (int i = 0; i < sourceCount; ++i) {
    TYRNLayer* layer = SourceLayer(sources[i]);
    const char* name = layer ? layer->GetFilename() : nullptr;
    if (fileSelectors[i] && name && *name) fileSelectors[i]->SetText(name, 0);
    ListChannels(i, i, name, 0);
  }
}

// Refills one combo with the channels of fileName and preselects the source's own channel if the
// file is the one it comes from, otherwise the first entry. The selection is a position, not a
// layer number: with channels numbered 1, 2, 3 and a source index of 2, chosen becomes 1. An
// unknown file gives an empty list and no selection.
void TYRNSaveFilterPanel::ListChannels(int source, int combo, const char* fileName, int notify) {
  YXTComboBoxEx* box = channelCombos[combo];
  if (!box) return;
  box->SetFileName(fileName);
  std::vector<std::string> entries;
  int chosen = 0;
  TYRNLayer* own = SourceLayer(sources[source]);
  const std::vector<FMLayerInfo*> channels = ImageChannels(GetProjectFileManager(), fileName);
  for (size_t k = 0; k < channels.size(); ++k) {
    const char* text = channels[k]->GetFullDescription();
    // A channel without a description still gets an entry, because chosen is a position in
    // channels and the two lists must stay aligned.
    entries.emplace_back(text ? text : "");
    if (own && channels[k]->GetLayerNumber() == own->GetIndex() && own->GetFilename() && fileName &&
        IMPFilenameCompare(own->GetFilename(), fileName))
      chosen = static_cast<int>(k);
  }
  box->SetEntries(entries, 0);
  if (!entries.empty()) box->SetSelection(chosen, notify, 0);
}

void TYRNSaveFilterPanel::FileChosen(int source) {
  YXTFMFileComboSelector* selector = fileSelectors[source];
  const char* text = selector ? selector->GetText() : nullptr;
  if (!text || !*text) return;
  // A copy of the text keeps the name steady through the dialogs and selector updates below.
  const std::string name = text;
  // A file that is not there yet may be made, empty, for the results.
  while (!DKCheck(name.c_str())) {
    const std::string question =
        GKFormat(NLSLookup("@NonExistentFileMSG:The file %s could not be found."), name.c_str());
    const int answer = PopupButtonQuestion(WUXDisplay::GetDefaultDisplay(), "@@WARNING", question.c_str(), 3,
                                           "@@Create", "@@Retry", "@@Cancel");
    // Retry goes back to the disk test, so a file that has appeared meanwhile is accepted without
    // another question.
    if (answer == kRetry) continue;
    if (answer != kCreate) break;
    if (CreateDestination(name)) {
      if (YXTComboBoxEx* box = channelCombos[source]) {
        // With this flag set, Save skips the search among existing channels and takes the combo's
        // text as the description of a new one.
        box->SetNewLayerFlag(1);
        box->SetEntries({}, 0);
        box->SetText("", 0);
      }
      break;
    }
    // A failed creation does not leave the loop. After the message the file is tested again and,
    // if still missing, the question returns until the user creates it, supplies it or cancels.
    const std::string failed =
        GKFormat(NLSLookup("@CreateFailedMSG:Could not create file %s. \nPlease check your privileges and try again."),
                 name.c_str());
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(4, "@CreateFailed:File Creation failed", failed.c_str(), "@@OK", 1);
  }
  // Reached with the file still missing when the user cancelled; the channel combos then keep what
  // they show.
  if (!DKCheck(name.c_str())) return;
  // Only empty selectors take over the new name. If green is empty and blue already names a file,
  // a choice for red fills green and leaves blue as it is.
  for (int i = 0; i < sourceCount; ++i) {
    if (i == source || !fileSelectors[i]) continue;
    const char* other = fileSelectors[i]->GetText();
    if (!other || !*other) fileSelectors[i]->SetText(name.c_str(), 0);
  }
  FMFileManager* files = GetProjectFileManager();
  // The file must be opened before its channels are listed, since ImageChannels finds them through
  // the file manager's entry for that name. The mode "r+" asks for writing as well as reading.
  const int id = files ? files->OpenFile(name.c_str(), "r+") : -1;
  for (int i = 0; i < sourceCount; ++i) {
    if (!channelCombos[i]) continue;
    if (id < 0) {
      channelCombos[i]->SetFileName(nullptr);
      channelCombos[i]->SetEntries({}, 0);
      channelCombos[i]->SetText("", 0);
    } else {
      ListChannels(i, i, name.c_str(), 1);
    }
  }
}

// The new file takes its width, height and layer type from the first source, whichever row asked
// for it. Returns 1 on success, and 0 without a file manager, without a raster as first source, or
// when CreateFile gives a negative result.
int TYRNSaveFilterPanel::CreateDestination(const std::string& name) {
  FMFileManager* files = GetProjectFileManager();
  TYRNLayer* first = SourceLayer(sources[0]);
  auto* raster = dynamic_cast<TYRNRasterLayer*>(first);
  if (!files || !raster) return 0;
  const int kind = sources[0]->GetLayerType();
  return files->CreateFile(GDB_FORMAT_NATIVE, name.c_str(), raster->GetXSize(), raster->GetYSize(), 0, kind, nullptr) >=
         0;
}

// Checks all rows, gathers their destinations and announces them. A return of 0, for a blank file
// name or a refused question, makes ButtonCB leave the panel open for another try.
int TYRNSaveFilterPanel::Save() {
  FMFileManager* files = GetProjectFileManager();
  int wantsNew = 0, modified = 0;
  // Rows are collected here first, so that a failure on a later row or a refusal leaves the
  // recorded destinations untouched.
  Destination chosen[3];
  for (int i = 0; i < sourceCount; ++i) {
    const char* name = fileSelectors[i] ? fileSelectors[i]->GetText() : nullptr;
    if (Blank(name)) return 0;
    const int id = files ? files->FindFileIdByName(name) : -1;
    TYRNFile* file = id >= 0 ? files->GetTYRNFile(id) : nullptr;
    if (file && file->GetModified()) modified = 1;
    Destination& d = chosen[i];
    d.fileName = name;
    const std::string text = channelCombos[i] ? channelCombos[i]->GetText() : "";
    if (channelCombos[i] && !channelCombos[i]->GetNewLayerFlag())
      for (FMLayerInfo* info : ImageChannels(files, name))
        if (SameText(text, info->GetFullDescription())) {
          // The first channel with a matching description wins when several share it.
          d.layerNumber = info->GetLayerNumber();
          break;
        }
    // A number that is still negative means a new channel. Text matching channel 2 gives
    // layerNumber 2 and no description; unmatched text such as "Smoothed" is stored as the
    // description and sets wantsNew.
    if (d.layerNumber < 0) {
      d.description = text;
      wantsNew = 1;
    }
  }
  if (wantsNew && modified &&
      PopupQuestion("@CreateNewChannelSyncFile:Create a new channel will cause the entire\nfile to be saved to disk, "
                    "including any edits\ndone in this Centrix session.\nDo you wish to continue?",
                    "@@Yes", "@@No", nullptr) != 1)
    return 0;
  for (int i = 0; i < sourceCount; ++i) destinations[i] = chosen[i];
  // The destinations must be stored before this event goes out, because AcceptedCB reads them from
  // the panel.
  SendEvent(new PANTerminateEvent(this));
  return 1;
}

int TYRNSaveFilterPanel::GetLoadFilteredLayer() const { return loadLayer && loadLayer->GetPressed() ? 1 : 0; }

void TYRNSaveFilterPanel::Show(int modal) {
  if (!window) return;
  window->Popup(modal, static_cast<const WUXArray*>(nullptr));
  SendEvent(new WUXPopupEvent(this));
}

// The flag is set before Popdown so that a nested or repeated call returns at once. The popdown
// event sent in the panel's own name tells a job that is still listening that it was cancelled;
// after an accepted Save the job has already unhooked itself.
void TYRNSaveFilterPanel::Close() {
  if (closing) return;
  closing = 1;
  if (window && window->IsShowing()) window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

void TYRNSaveFilterPanel::LayerGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSaveFilterPanel*>(event->GetTarget());
  // Unhooking and clearing the pointer here keep the destructor from calling into a layer that is
  // being destroyed. A waiting job then learns of the end through the panel's destroy event.
  panel->mapLayer->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->mapLayer = nullptr;
  panel->DestroyNow();
}

void TYRNSaveFilterPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSaveFilterPanel*>(event->GetTarget());
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kOK) {
    if (panel->Save() == 1) panel->Close();
  } else {
    panel->Close();
  }
}

void TYRNSaveFilterPanel::CloseRequestCB(XOMEvent* event) {
  static_cast<TYRNSaveFilterPanel*>(event->GetTarget())->Close();
}

void TYRNSaveFilterPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSaveFilterPanel*>(event->GetTarget());
  // Marks the panel as closing even when the window went down without Close, so a later Close
  // sends no second popdown event.
  panel->closing = 1;
  panel->Destroy();
}

void TYRNSaveFilterPanel::FileChosenCB(XOMEvent* event) {
  static_cast<TYRNSaveFilterPanel*>(event->GetTarget())
      ->FileChosen(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

namespace {

// The job hears the panel's answer once: accepted with the destinations,
// or gone (closed, or its layer removed) without them.
void AcceptedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSaveFilterPanel*>(event->GetSource());
  auto* job = static_cast<TYRNVornFilter*>(event->GetTarget());
  // Unhooks the job before anything else: ButtonCB closes the panel after a successful Save, and
  // the popdown and destroy events that follow would otherwise reach GoneCB and cancel a job that
  // has just begun.
  panel->RemoveCallback(-1, nullptr, EvAny, job, nullptr);
  std::vector<TYRNVornFilter::ChannelRecord> records;
  for (int i = 0; i < panel->GetSourceCount(); ++i) {
    TYRNLayer* input = SourceLayer(panel->GetSource(i));
    TYRNVornFilter::ChannelRecord record;
    record.inputFile = input && input->GetFilename() ? input->GetFilename() : "";
    record.inputChannel = input ? input->GetIndex() : 0;
    const TYRNSaveFilterPanel::Destination& d = panel->GetDestination(i);
    record.outputFile = d.fileName;
    record.description = d.description;
    // Negative for a new channel, in which case the description above says what to call it.
    record.outputChannel = d.layerNumber;
    records.push_back(record);
  }
  // The mask is read from its file: the job opens files by name.
  if (TYRNMapLayer* mask = job->GetMaskLayer())
    if (TYRNLayer* bitmap = SourceLayer(mask->FindPort("BitmapImage")))
      if (bitmap->GetFilename()) job->SetMaskFile(bitmap->GetFilename(), bitmap->GetIndex());
  // Begin comes last because the records and the mask file have to be in place when the job
  // starts.
  job->Begin(records, panel->GetLoadFilteredLayer());
}

// Hooked to both popdown and destruction, since a panel can end either way. Removing the callbacks
// at the first event means that an ordinary Cancel, which causes both, reports to the job once.
void GoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSaveFilterPanel*>(event->GetSource());
  auto* job = static_cast<TYRNVornFilter*>(event->GetTarget());
  panel->RemoveCallback(-1, nullptr, EvAny, job, nullptr);
  job->Cancelled();
}

void OpenForJob(TYRNVornFilter* job) {
  auto* panel = new TYRNSaveFilterPanel(job->GetParentElement(), job->GetMapLayer());
  // No window means an unsuitable layer or no display. The job is not hooked up yet at this point,
  // so it has to be told directly.
  if (!panel->GetWindow()) {
    panel->DestroyNow();
    job->Cancelled();
    return;
  }
  panel->AddCallback(PANTerminateEvent::Code, AcceptedCB, EvImmediate, job, nullptr);
  panel->AddCallback(WUXPopdownEvent::Code, GoneCB, EvImmediate, job, nullptr);
  panel->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, job, nullptr);
  panel->Show(0);
}

}  // namespace

// Hands the opener to the filter side, which can then bring up this panel through a function
// pointer. It has to run before a job asks for the panel.
void TYRNInstallSaveFilterPanel() { TYRNSetSaveFilterOpener(OpenForJob); }
