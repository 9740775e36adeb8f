// The build overviews panel: its targets follow the browser's file and
// channel selection; each level of the typed list goes to the data access
// layer's overview builder in turn, a bad piece warned about and skipped.
#include "cv/viewer/fbpyramid.h"

#include <cstdlib>
#include <string>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/fbnodes.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Builds overviews for whatever the file browser shows and has selected. Browser events lead to
// UpdatePyramidTargets, which rewrites the captions and switches the build button; the button
// leads to BuildPyramidLevels, which reads file and selection afresh rather than from the labels.
// The panel holds a plain pointer to the browser, so Forget must unhook it before either side goes
// away. This pointer is the one open panel, set by the constructor and cleared on closing.
FBPyramid* gPanel = nullptr;

enum { kClose = 1, kBuild = 2, kHelp = 3 };

// The channel numbers of the selected channel nodes, in selection order.
std::vector<int> SelectedChannels(FBMainPanel* panel) {
  // An empty result means no selection or no browser; both callers take it as the whole file.
  std::vector<FBRasterLayerNode*> nodes;
  if (panel) panel->GetSelectedRasterLayerNodes(nodes);
  std::vector<int> channels;
  for (const FBRasterLayerNode* node : nodes) channels.push_back(node->channel);
  return channels;
}

// Null when there is no browser, when it has no context, or when the context has no file. Callers
// need test just the result.
FILE* CurrentFile(FBMainPanel* panel) {
  Context_t* context = panel ? panel->GetContext() : nullptr;
  return context ? context->file : nullptr;
}

}  // namespace

FBPyramid::FBPyramid(FBMainPanel* owner) : mainPanel(owner) {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "FBPyramidW", wuxTitle, "@FBP-Title:Build Image Overviews",
                         wuxResizable, 3, wuxEnd);
  targetFile = new WUXLabel(window, "TargetFileL", wuxText, "@FBP-TargetFile:Target File:", wuxRightStretch, 1, wuxEnd);
  targetChannels = new WUXLabel(window, "TargetChannelsL", wuxText, "@FBP-TargetChan:Target Channels:", wuxRightStretch,
                                1, wuxTopAttach, targetFile, wuxEnd);
  auto* grid = new WUXArea(window, "OptionsA", wuxTopAttach, targetChannels, wuxEnd);
  auto* resamplingLabel = new WUXLabel(grid, "POptionsL", wuxText, "@FBP-POptionsL:Resampling Type:", wuxEnd);
  resampling = new WUXOptionMenu(grid, "POptionsOM", wuxTokenString, FBOverviewResamplingLabels(false), wuxEnd);
  resampling->SetSelection(0, 0, 0);
  auto* levelLabel = new WUXLabel(grid, "LevelL", wuxText, "@OverviewLevelsL:Overview Levels:", wuxEnd);
  levels = new WUXTextField(grid, "LevelTF", wuxText, "3,9,27", wuxWidthInChars, 16, wuxEnd);
  auto* forceLabel = new WUXLabel(grid, "ForceL", wuxText, "@ForceRebuild:Force Rebuild:", wuxEnd);
  force = new WUXOptionMenu(grid, "ForceOM", wuxTokenString, "@@No|@@Yes", wuxEnd);
  force->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, resamplingLabel, wuxElement, resampling, wuxElement, levelLabel,
                 wuxElement, levels, wuxElement, forceLabel, wuxElement, force, wuxEnd);
  // The import and link panels keep the resampling choice; this panel
  // reads it and the default levels but writes neither.
  FBRestoreChoice(resampling, "POptionsOM");
  // A stored preference replaces the built-in "3,9,27"; without one the built-in text stays.
  if (const char* stored = WPrefFetch("DefaultOverviewLevels")) levels->SetText(stored, 0);
  auto* actions = new WUXArea(window, "ActionA", wuxTopAttach, grid, wuxEnd);
  WUXElement* previous = nullptr;
  const struct {
    const char* name;
    const char* text;
    int which;
  } buttons[] = {
      {"CloseB", "@@Close", kClose}, {"BuildB", "@BuildOverviews:Build Overviews", kBuild}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : buttons) {
    auto* made = previous ? new WUXButton(actions, b.name, wuxText, b.text, wuxLeftAttach, previous, wuxEnd)
                          : new WUXButton(actions, b.name, wuxText, b.text, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{b.which}));
    // Kept because UpdatePyramidTargets switches this button; it must be set before the call at
    // the end of the constructor.
    if (b.which == kBuild) build = made;
    previous = made;
  }
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{kClose}));
  if (mainPanel) {
    // File, channel data and mapping changes can alter the captions, so they share one handler.
    // Forget walks the same list, and an event added here must be added there.
    for (int code : {int(WDataChangeEvent::Code), int(WFileChangeEvent::Code), int(WDataMappingEvent::Code)})
      mainPanel->AddCallback(code, MainPanelCB, EvNormal, this, nullptr);
    mainPanel->AddCallback(WObjectDestroyEvent::Code, MainPanelGoneCB, EvImmediate, this, nullptr);
  }
  gPanel = this;
  // Needs the labels and the build button, so it runs after they are made and before the window is
  // shown.
  UpdatePyramidTargets();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

FBPyramid::~FBPyramid() {
  // Keeps the browser from calling a deleted panel. After ClosePyramidPanel it finds mainPanel
  // null and does nothing.
  Forget();
  if (gPanel == this) gPanel = nullptr;
}

// Removes the callbacks with the same arguments the constructor used, then drops the browser
// pointer. The null test makes repeated calls harmless, and they do happen: closing and
// destruction both come here.
void FBPyramid::Forget() {
  if (!mainPanel) return;
  for (int code : {int(WDataChangeEvent::Code), int(WFileChangeEvent::Code), int(WDataMappingEvent::Code)})
    mainPanel->RemoveCallback(code, MainPanelCB, EvNormal, this, nullptr);
  mainPanel->RemoveCallback(WObjectDestroyEvent::Code, MainPanelGoneCB, EvImmediate, this, nullptr);
  mainPanel = nullptr;
}

void FBPyramid::MainPanelCB(XOMEvent* event) {
  if (auto* self = static_cast<FBPyramid*>(event->GetTarget())) self->UpdatePyramidTargets();
}

// The panel works on the browser's file and selection: without the
// browser it has nothing to build for.
void FBPyramid::MainPanelGoneCB(XOMEvent* event) {
  auto* self = static_cast<FBPyramid*>(event->GetTarget());
  if (!self) return;
  // The browser is still there during this event, so the callbacks are removed now; the Forget
  // inside ClosePyramidPanel then has nothing left to do.
  self->Forget();
  self->ClosePyramidPanel();
}

void FBPyramid::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<FBPyramid*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kClose:
      self->ClosePyramidPanel();
      break;
    case kBuild:
      self->BuildPyramidLevels();
      break;
    case kHelp:
      YXTShowHelp(WUXIsHtmlHelpEnabled() ? "COMMONUTILS_FILEUTILITY_BUILD_PYRAMIDS"
                                         : "GEAR|File Browser|Menu Bar|Build Pyramids");
      break;
  }
}

// Without a file the captions stand alone and the build button is off. A closed panel has a null
// window and its labels must not be touched, hence the first test.
void FBPyramid::UpdatePyramidTargets() {
  if (!window) return;
  FILE* file = CurrentFile(mainPanel);
  const char* fileCaption = NLSLookup("@FBP-TargetFile:Target File:");
  std::string channels = NLSLookup("@FBP-TargetChan:Target Channels:");
  if (!file) {
    targetFile->SetText(fileCaption, 0);
    targetChannels->SetText(channels.c_str(), 0);
    build->SetSensitive(0);
    return;
  }
  targetFile->SetText(GKFormat("%s %s", fileCaption, fp2filename(file)).c_str(), 0);
  const std::vector<int> selected = SelectedChannels(mainPanel);
  if (selected.empty()) {
    channels += NLSLookup("@FBP-AllChannels:(all channels)");
  } else {
    // Each number is added with a comma after it and the last comma is dropped: channels 1 and 3
    // add " 1," and " 3,", which ends as " 1, 3".
    for (int channel : selected) channels += GKFormat(" %d,", channel);
    channels.pop_back();
  }
  targetChannels->SetText(channels.c_str(), 0);
  // A file may be open and hold no channels, as with vectors alone; then there is nothing to
  // build.
  build->SetSensitive(GDBChanNum(file) > 0);
}

// Takes the typed levels from left to right and makes one builder call for each valid one. File,
// channels and options are read once at the start, so they stay the same for the whole run.
// Without a file or window it returns an empty list.
std::vector<int> FBPyramid::BuildPyramidLevels() {
  std::vector<int> built;
  FILE* file = CurrentFile(mainPanel);
  if (!file || !window) return built;
  WUXElement* close = window->FindElement("ActionA|CloseB");
  // Off while the builder runs so that this button cannot close the panel under it; switched on
  // again at the end.
  if (close) close->SetSensitive(0);
  const char* keyword = FBOverviewResampling(resampling->GetSelection());
  const int rebuild = force->GetSelection() == 1 ? 1 : 0;
  std::vector<int> channels = SelectedChannels(mainPanel);
  // With no selection the builder gets -1 and a null list, matching the "(all channels)" caption.
  const int count = channels.empty() ? -1 : int(channels.size());
  auto* monitor =
      new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "PyramidM", wuxText, "@OverviewLevelsL:Overview Levels:", wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  const std::string text = levels->GetText() ? levels->GetText() : "";
  size_t start = 0;
  // The test is <= so that an empty last piece is still seen: "3,9," has size 4 and start reaches
  // 4, which gives "3", "9" and "". The empty piece is warned about, and so is an empty field.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    // atoi reads leading digits after blanks, so " 9" gives 9 and "3x" gives 3; text without a
    // number gives 0 and falls under the limit of 2.
    const int level = std::atoi(piece.c_str());
    if (level < 2) {
      PopupWarning(GKFormat(NLSLookup("@FBP-BadLevel:Level `%s' not recognised as a valid integer\nvalue of 2 or "
                                      "greater.  Skipping."),
                            piece.c_str())
                       .c_str(),
                   nullptr);
      continue;
    }
    // Stays 0 when an error cuts the builder short, so a trapped error and a refused build end the
    // same way.
    int done = 0;
    IMPTrapCallHere([&] {
      done = GDBBuildOverviews(file, count, count > 0 ? channels.data() : nullptr, level, rebuild, keyword,
                               WUXMonitorProgress, monitor);
    });
    IMPSetErrno(0);
    // A failed level ends the run, unlike a bad piece, which is skipped. With "3,9,27" and a
    // failure at 9, the result is 3 alone and 27 is not tried.
    if (!done) break;
    built.push_back(level);
  }
  monitor->Popdown();
  monitor->RequestDeferredDelete();
  // The browser is refreshed even after a failure, since earlier levels may have been built.
  if (mainPanel) mainPanel->UpdateHViewRasterInfo();
  UpdatePyramidTargets();
  if (close) close->SetSensitive(1);
  return built;
}

// Forget goes first so that no browser event reaches a panel whose window is gone. The object
// itself is deleted later, because this is called from the panel's own button and window
// callbacks.
void FBPyramid::ClosePyramidPanel() {
  Forget();
  if (gPanel == this) gPanel = nullptr;
  if (window) {
    window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  RequestDeferredDelete();
}

// A panel already open is raised and brought up to date, and keeps the browser it was made with;
// mainPanel is used just for a new one, whose constructor registers it and shows the window.
FBPyramid* OpenPyramidPanel(FBMainPanel* mainPanel) {
  if (gPanel) {
    gPanel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    gPanel->UpdatePyramidTargets();
    return gPanel;
  }
  return new FBPyramid(mainPanel);
}

FBPyramid* GetPyramidPanel() { return gPanel; }
