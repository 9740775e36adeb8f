// The spectra extraction configuration window's file and channel choices, and its acceptance: the
// colour composite, the region layer, the "ROISession" session and the "Hyperspectral MetaLayer".
#include "cv/classification/roieditconfig.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinitpanel.h"
#include "cv/classification/classlist.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/roieditpanel.h"
#include "cv/classification/session.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/layersaveas.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Runs the window that prepares a file for drawing regions of interest. FileSelectedCB opens the
// chosen file for update and lists its image channels, preceded by a "New Layer" line when the
// selector offers one; lineChannels ties each line to a channel number. AcceptCB adds a channel if
// asked, puts a colour composite and a region layer on the map, opens a session on the region
// layer, groups all under a meta layer and opens ROIEditPanel. The panel holds the file entry
// until the new layers take over or ReleaseFile returns it, and it destroys itself through Close.
const char kRoiCfgNewLayer[] = "@NewLayer:New Layer";
// Both map layers and the meta layer carry this same text, which is how the layers refer to their
// group.
const char kRoiCfgMetaName[] = "Hyperspectral MetaLayer";
// Has to match a token of the type box built below. AcceptCB compares with the 16 bit token, and
// any other text leads to an 8 bit channel.
const char kRoiCfgEightBit[] = "8 bit unsigned";

// The data file a map layer shows, or null.
TYRNFile* RoiCfgLayerFile(TYRNMapLayer* layer) {
  // The array from GetSourceLayers belongs to the caller and is freed on return by the unique_ptr.
  // Its first element alone decides the file.
  std::unique_ptr<XOMArray> sources(layer ? layer->GetSourceLayers() : nullptr);
  auto* first = sources && sources->GetCount() > 0 ? dynamic_cast<TYRNLayer*>((*sources)[0]) : nullptr;
  return first ? first->GetTYRNFile() : nullptr;
}

// A file the spectral tools can read band information from.
int RoiCfgIsHyperspectral(TYRNFile* file) {
  if (!file) return 0;
  auto* data = new TYRNHYDataSet(file);
  const int bands = data->HasBandResponses();
  // The data set is a temporary made for this one question, so the answer is read before it is
  // destroyed.
  data->DestroyNow();
  return bands;
}

}  // namespace

// The caller need not delete the returned panel: it removes itself when it is accepted, cancelled
// or closed, so the pointer must not be kept beyond that.
ROIEditConfigPanel* ROIEditConfigPanel::Open(TYRNMapLayer* layer) {
  auto* panel = new ROIEditConfigPanel(layer);
  panel->SendEvent(new WPopupEvent(panel));
  return panel;
}

ROIEditConfigPanel::ROIEditConfigPanel(TYRNMapLayer* layer) : TYRNObject(nullptr, "ROIEditConfigPanel") {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "ROIEditConfigPanel", "TYRNObject", nullptr);
    registered = true;
  }
  TKVApp* app = GetTKVApp();
  project = app ? app->GetProject(0) : nullptr;
  // The project's destruction must be noticed, because the panel keeps a pointer to it and an
  // entry from the project's file manager.
  if (project) project->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  // The controls must exist before a file is preset, as FileSelectedCB returns early without a
  // layer list.
  Build();
  TYRNFile* shown = RoiCfgLayerFile(layer);
  const char* name = shown ? shown->GetFilename() : nullptr;
  // The layer's file is preset when its name contains neither spelling of the extension and it has
  // band responses. A layer from "scene.zyq" leaves the selector empty.
  if (name && !std::strstr(name, ".ZYQ") && !std::strstr(name, ".zyq") && RoiCfgIsHyperspectral(shown)) {
    if (fileSelector) fileSelector->SetFileName(name);
    FileSelectedCB(name);
  }
}

ROIEditConfigPanel::~ROIEditConfigPanel() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ReleaseFile();
  if (window) {
    // Callbacks go before the popdown, because the window's popdown event is tied to ControlCB and
    // would call Close on a panel already being destroyed.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

WUXElement* ROIEditConfigPanel::GetControl(const char* name) const {
  return PostClassFindControl(window, name, {"ROIEditCfgFileA|", "ROIEditCfgChanA|"});
}

void ROIEditConfigPanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  // Without a display the window and all its controls stay null, which is why the other methods
  // test these pointers.
  if (!display) return;
  window = new WUXWindow(display, "ROIEditConfigPanelW", wuxTitle,
                         "@ROIEditConfigPanel:Spectra Extraction Configuration", wuxEnd);
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, ControlCB, EvImmediate, this, nullptr); };
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")})
    window->AddActionButton(b.first, wuxText, b.second, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ControlCB, wuxCallbackTarget, this, wuxEnd);
  auto* fileArea = new WUXArea(window, "ROIEditCfgFileA", wuxText, "@@Input", wuxEnd);
  fileSelector = new YXTFileComboSelector(fileArea, "FileSel", nullptr, wuxFileMask, "*.zyq", wuxXSize, 300, wuxEnd);
  fileSelector->SetHelpTopic("COMMONUTILS_FILESELECTION");
  listen(fileSelector, WUXValueChangedEvent::Code);
  auto* chanArea = new WUXArea(window, "ROIEditCfgChanA", wuxText, "@ROIEditCfgChanA-Chan:Region of Interest Channel",
                               wuxTopAttach, fileArea, wuxEnd);
  auto* layerLabel = new WUXLabel(chanArea, "ROIEditCfg-LayerL", wuxText, "@ROIEditCfg-LayerL: Layer:", wuxEnd);
  const int imageKind = GDB_LAYERTYPE_IMAGE;
  layerList = new YXTLayerComboSelector(chanArea, "ROIEditCfg-ChanLST", &imageKind, 1, wuxXSize, 300, wuxEnd);
  listen(layerList, WUXValueChangedEvent::Code);
  typeLabel = new WUXLabel(chanArea, "ROIEditCfg-ChanTypeL", wuxText, "@ROIEditCfg-ChanTypeL: Type:", wuxEnd);
  typeBox = new YXTComboBox(chanArea, "ROIEditCfg-ChanTypeOM", wuxTokenString, "8 bit unsigned|16 bit unsigned",
                            wuxXSize, 160, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, layerLabel, wuxElement, layerList, wuxElement, typeLabel,
                 wuxElement, typeBox, wuxEnd);
  // The layer and type controls stay disabled until a file with at least one image channel has
  // been accepted.
  layerList->SetSensitive(0);
  typeLabel->SetSensitive(0);
  typeBox->SetSensitive(0);
  // Both a close request and a popdown of the window arrive in ControlCB with the window as source
  // and end the panel.
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code)})
    listen(window, code);
}

void ROIEditConfigPanel::ReleaseFile() {
  FMFileManager* files = GetProjectFileManager();
  // The entry is handed back if the manager still finds this very entry under its id. Calling this
  // without an entry just resets the state.
  if (entry && files && files->FindById(entry->GetFileId()) == entry) files->ReleaseEntry(entry, 0);
  entry = nullptr;
  file = nullptr;
  hyperspectral = 0;
  lineChannels.clear();
}

void ROIEditConfigPanel::FileSelectedCB(const char* name) {
  // The earlier file is given up before the new one is tried, so a refused choice leaves no file
  // and AcceptCB then returns 0.
  ReleaseFile();
  if (!layerList) return;
  layerList->SetSensitive(0);
  auto clearList = [this] {
    layerList->SetList(0, wuxStringList, static_cast<StringList>(nullptr), wuxEnd);
    layerList->SetText("", 0);
  };
  if (!name || !*name) {
    layerList->SetText("", 0);
    return;
  }
  FMFileManager* files = GetProjectFileManager();
  // An id of -1 stands for a missing file manager and takes the same path as a failed open.
  const int id = files ? IMPWithoutFatal([&] { return files->OpenFileRelative(name, "r+"); }) : -1;
  FMGDBFile* opened = id >= 0 ? files->FindById(id) : nullptr;
  if (!opened || !opened->GetTYRNFile()) {
    if (opened) files->ReleaseEntry(opened, 0);
    if (fileSelector) fileSelector->SetText("", 0);
    clearList();
    return;
  }
  // The regions are written into the file, so an entry with any access mode other than 2 is
  // refused and released.
  if (opened->GetAccessMode() != 2) {
    PopupWarning(NLSLookup("@ROIEditCfg-NotWritable:Unable to write to file "), nullptr);
    clearList();
    files->ReleaseEntry(opened, 0);
    return;
  }
  GDBInfo_s* format = GDBGetFormatInfo(fp2type(opened->GetGDBFile()));
  // A format without a channel-adding function could not serve the "New Layer" line, so the file
  // is turned down even if an existing channel was wanted.
  if (!format || !format->ChanAdd) {
    files->ReleaseEntry(opened, 0);
    return;
  }
  // From here the members own the opened entry and ReleaseFile returns it; each refusal above had
  // to release it itself.
  entry = opened;
  file = opened->GetTYRNFile();
  hyperspectral = RoiCfgIsHyperspectral(file);
  layerList->SetFileName(opened->GetPath());
  FillLayerList();
  if (!lineChannels.empty() && file->GetChanNum() > 0) {
    layerList->SetSensitive(1);
    return;
  }
  PopupWarning(NLSLookup("@FLNMustHave1ImageLayer:File must have at least 1 image layer."), nullptr);
  clearList();
  ReleaseFile();
}

void ROIEditConfigPanel::FillLayerList() {
  lineChannels.clear();
  if (!layerList || !file) return;
  FILE* fp = file->GetFilePointer();
  StringList lines = nullptr;
  std::vector<int> channels;
  for (int c = 1; c <= file->GetChanNum(); ++c) {
    if (!dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, c))) continue;
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBChanDescIO(fp, 0, c, description);
    lines = AddStringToList(lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(fp, c), ""), description).c_str());
    channels.push_back(c);
  }
  layerList->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
  if (channels.empty()) return;
  const std::vector<std::string>& names = layerList->GetNames();
  // The extra line comes from the selector and not from the list passed in, so its presence is
  // checked; a wrong guess would shift every line to a neighbouring channel.
  if (!names.empty() && names[0] == NLSLookup(kRoiCfgNewLayer)) lineChannels.push_back(-1);
  lineChannels.insert(lineChannels.end(), channels.begin(), channels.end());
  layerList->SetSelection(0, 1, 0);
  typeLabel->SetSensitive(1);
  typeBox->SetSensitive(1);
  typeBox->SetText(kRoiCfgEightBit, 0);
}

// A data type can be chosen just for a channel still to be made. Picking an existing channel
// disables the box and blanks its text.
void ROIEditConfigPanel::LayerListCB() {
  if (!layerList || !typeBox) return;
  const int fresh = !lineChannels.empty() && layerList->GetText() == std::string(NLSLookup(kRoiCfgNewLayer));
  typeLabel->SetSensitive(fresh);
  typeBox->SetSensitive(fresh);
  typeBox->SetText(fresh ? kRoiCfgEightBit : "", 0);
}

// Leaves all three at 1 for a file with one or two channels, and gives 1, 2, 3 from three channels
// up. A file with band responses asks the layer factory, and falls back to the same rule when
// there is no factory.
void ROIEditConfigPanel::ChooseDisplayBands(int* red, int* green, int* blue) const {
  *red = *green = *blue = 1;
  FILE* fp = file ? file->GetFilePointer() : nullptr;
  if (!fp) return;
  if (hyperspectral) {
    if (TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(nullptr)) {
      factory->ChooseRGBChannels(fp, red, green, blue);
      return;
    }
  }
  if (file->GetChanNum() > 2) {
    *green = 2;
    *blue = 3;
  }
}

int ROIEditConfigPanel::AcceptCB() {
  const int line = layerList ? layerList->GetSelection() : -1;
  // Refuses without a message when no file is held or the selection has no channel behind it.
  if (!file || line < 0 || line >= static_cast<int>(lineChannels.size())) return 0;
  // Buttons and selector are switched off while the work runs, so that it cannot be started again
  // or cancelled halfway.
  for (const char* name : {"AcceptB", "CancelB"})
    if (WUXElement* button = GetControl(name)) button->SetSensitive(0);
  if (fileSelector) fileSelector->SetSensitive(0);
  int done = 0;
  TYRNMapArea* area = PostClassMapAndArea(project);
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  FILE* fp = file->GetFilePointer();
  // The bands are chosen among the channels the file had: a channel added
  // for the regions is no image band.
  int red = 1, green = 1, blue = 1;
  // With a two-channel file the result is 1, 1, 1; asked after a third channel was added, it would
  // be 1, 2, 3 and show the empty region channel as blue.
  ChooseDisplayBands(&red, &green, &blue);
  int channel = lineChannels[static_cast<size_t>(line)];
  if (channel < 0) {
    const bool sixteen = typeBox && std::string(typeBox->GetText()) == "16 bit unsigned";
    // A result of 0 or less makes image null below, so a failed addition ends in the not-done
    // branch without layers being made.
    channel = AddChannelWithProgress(file, sixteen ? GDB_CHAN_16U : GDB_CHAN_8U, nullptr);
  }
  auto* image = channel > 0 ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel)) : nullptr;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(nullptr);
  TYRNMapLayer* rgb = factory && image ? factory->CreateRGBLayer(fp, red, green, blue) : nullptr;
  if (map && image && rgb) {
    roiLayer = new TYRNMapPCTLayer(image);
    // The composite is added before the region layer, which has to lie over it for the transparent
    // pixels to reveal the image.
    map->AddLayerToArea(rgb, area, 0);
    map->AddLayerToArea(roiLayer, area, 0);
    session = TYRNSession::OpenForImage(roiLayer);
    if (session) {
      session->SetName("ROISession");
      session->SetROISession(1);
      session->SetTrainingChannel(channel);
      session->AddInputChannel(red);
      // Equal red and green mean a single-band display, so 1, 1, 1 gives the session one input
      // channel and 1, 2, 3 gives it three.
      if (red != green) {
        session->AddInputChannel(green);
        session->AddInputChannel(blue);
      }
      session->CreateClassList(nullptr, "|");
      session->ReloadClasses();
      metaLayer = CreateMetaLayer(area, rgb, roiLayer, session);
      ROIEditPanel::Open(metaLayer, roiLayer, session);
      done = 1;
    }
  }
  // After a failure the controls come back and the file is still held, so another choice can be
  // made in the same window.
  if (!done) {
    for (const char* name : {"AcceptB", "CancelB"})
      if (WUXElement* button = GetControl(name)) button->SetSensitive(1);
    if (fileSelector) fileSelector->SetSensitive(1);
    return 0;
  }
  // The new layers keep the file open from here on.
  entry = nullptr;
  // With entry and file cleared, the ReleaseFile in the destructor has nothing to return, and the
  // file stays open for the layers.
  file = nullptr;
  Close();
  return 1;
}

TYRNObject* ROIEditConfigPanel::CreateMetaLayer(TYRNMapArea* area, TYRNMapLayer* rgb, TYRNMapLayer* roi,
                                                TYRNSession* watched) {
  // The slot names set on the two layers must be the same strings as in the channel name list
  // given to the meta layer further down.
  rgb->SetName("RGB Slot");
  rgb->SetMetaLayerName(kRoiCfgMetaName, "RGB Slot");
  roi->SetName("Training Channel");
  roi->SetDescription("Regions of Interest");
  roi->SetMetaLayerName(kRoiCfgMetaName, "Training Channel");
  auto* meta = new TYRNClassMetaLayer(area, kRoiCfgMetaName, 6, 1);
  meta->SetSession(watched);
  // The session is linked in both directions: the meta layer watches it, and it receives the meta
  // layer's name.
  meta->SetWatchedObject(watched);
  if (watched) watched->SetMetaLayerName(meta->GetNameRef());
  const char* names[] = {"Training Channel", "RGB Slot", nullptr};
  meta->SetChannelNames(const_cast<char**>(names));
  // Pixels outside every region show the image below.
  const char* zero[] = {"0", nullptr};
  roi->SetTransparencyRanges(const_cast<char**>(zero), 1, 1);
  return meta;
}

void ROIEditConfigPanel::Close() {
  // Close can be reached again from a window event or the panel's own popdown event, and the flag
  // makes the second call do nothing.
  if (closing) return;
  closing = 1;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    // Cleared so that the destructor does not ask for the window's deletion a second time.
    window = nullptr;
  }
  fileSelector = nullptr;
  layerList = nullptr;
  typeLabel = nullptr;
  typeBox = nullptr;
  Destroy();
}

void ROIEditConfigPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<ROIEditConfigPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  if (event->GetCode() == WObjectDestroyEvent::Code && event->GetSource() == self->project) {
    self->project->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->project = nullptr;
    // When the project goes, the entry is dropped without being released, so the later ReleaseFile
    // does not touch it.
    self->entry = nullptr;
    self->file = nullptr;
  }
  self->Close();
}

void ROIEditConfigPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<ROIEditConfigPanel*>(event->GetTarget());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  // Controls that the panel keeps pointers to are told apart by address, the action buttons after
  // them by name.
  if (element == self->window) {
    self->Close();
    return;
  }
  if (element == self->fileSelector) {
    self->FileSelectedCB(self->fileSelector->GetText());
    return;
  }
  if (element == self->layerList) {
    self->LayerListCB();
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "AcceptB")) {
    self->AcceptCB();
  } else if (!std::strcmp(name, "CancelB")) {
    self->Close();
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|SpectraExtractionConfiguration");
  }
}
