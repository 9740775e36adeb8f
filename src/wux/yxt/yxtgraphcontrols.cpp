// The controls window's building and layout, range fields checked before
// they reach the graph, export under the chosen format, and the legend,
// aspect-ratio and background callbacks.
#include "wux/yxt/yxtgraphcontrols.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxtgraphiclist.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Each registration in this code that ends in one of these callbacks passes the controls object
// itself as user data. Registering one with any other pointer would make this unchecked cast
// wrong.
YXTGraphControls* Self(XOMEvent* event) { return static_cast<YXTGraphControls*>(event->GetUserData()); }

int Exists(const std::string& name) {
  struct stat st;
  return DKStat(name.c_str(), &st);
}

// The entries of the format menu: extension and mask.
struct ExportFormat {
  // Written without a dot, because FileFormatCB hands it to IMPSetExtension; the mask beside it
  // goes to the file selector as it stands.
  const char* extension;
  const char* mask;
};
// The numbers are positions in the token string that Build gives the format menu, and Export
// switches on the same positions. A new format has to be added in all three places. Entry 3 and
// anything unexpected fall to PostScript here, just as they do in Export.
ExportFormat FormatOf(int entry) {
  switch (entry) {
    case 0:
      return {"zyq", "*.zyq"};
    case 1:
      return {"tif", "*.tif"};
    case 2:
      return {"bmp", "*.bmp"};
    default:
      return {"ps", "*.ps"};
  }
}

}  // namespace

YXTGraphControls::YXTGraphControls(YXTGraph* owner) : graph(owner) {}

YXTGraphControls::~YXTGraphControls() {
  // The window lies under the graph, which is being taken down: its
  // callbacks must not reach us any more.
  if (window) window->DestroyNow();
}

int YXTGraphControls::EnsureRange(double* value, double min, double max) {
  if (*value < min) {
    *value = min;
    return 0;
  }
  if (*value > max) {
    *value = max;
    return 0;
  }
  return 1;
}

// Has to be called before the first Open: Build adds the Print button only when it finds both the
// callback and its target, and it runs once.
void YXTGraphControls::InstallPrintCB(XOMEventCallback callback, XOMEvObject* target) {
  printCallback = callback;
  printTarget = target;
}

int YXTGraphControls::DrawLegend() const { return showLegend ? showLegend->GetPressed() : 1; }

// May be called before the window exists. The flag is kept, Refresh returns at once, and the
// Refresh inside the first Open applies it.
void YXTGraphControls::DisableLegendToggle(int disabled) {
  legendToggleDisabled = disabled;
  Refresh();
}

// first is 0 for the x pair and 2 for the y pair, with the maximum in the slot after the minimum.
// Before Build the fields are null and the call does nothing. The text is rounded to two decimals,
// so 12.3456 shows as 12.35, and that rounded text is what ViewRangeCB later reads back.
void YXTGraphControls::SetFields(int first, double min, double max) {
  if (!fields[first] || !fields[first + 1]) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", min);
  fields[first]->SetText(text, 0);
  std::snprintf(text, sizeof text, "%.2f", max);
  fields[first + 1]->SetText(text, 0);
}

// In view mode the fields hold the part of the graph in view, not its full range, so a new range
// reported here must not overwrite them. Refresh still fills them in either mode.
void YXTGraphControls::SetXRange(double min, double max) {
  if (!viewMode) SetFields(0, min, max);
}

void YXTGraphControls::SetYRange(double min, double max) {
  DebugOver(2, "YXTGraphControls::SetYRange() %lf, %lf\n", min, max);
  if (!viewMode) SetFields(2, min, max);
}

// --- the window ---------------------------------------------------------------------------

WUXArea* YXTGraphControls::RangeArea(const char* name, const char* title, const char* prefix, WUXTextField** min,
                                     WUXTextField** max) {
  auto* area = new WUXArea(window, name, wuxTitle, title, wuxFrameStyle, 4, wuxResizable, 3, wuxEnd);
  // The prefix keeps the element names of the two areas apart: "XRange" gives XRangeMinL and
  // XRangeMinTF, "YRange" gives YRangeMinL and YRangeMinTF.
  const std::string p = prefix;
  auto field = [&](const std::string& fieldName) {
    // All four range fields share one callback. ViewRangeCB doesn't look at which field changed
    // but reads the four of them together.
    return new WUXTextField(area, fieldName.c_str(), wuxRightStretch, 1, wuxMaxChars, 15, wuxFieldType, 1, wuxClickInc,
                            5.0, wuxCallbackCode, WUXValueChangedEvent::Code, wuxCallbackFunction, ViewRangeCB,
                            wuxCallbackData, this, wuxEnd);
  };
  auto* minLabel = new WUXLabel(area, (p + "MinL").c_str(), wuxText, "@MinL:Min:", wuxEnd);
  *min = field(p + "MinTF");
  auto* maxLabel = new WUXLabel(area, (p + "MaxL").c_str(), wuxText, "@MaxL:Max:", wuxEnd);
  *max = field(p + "MaxTF");
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, minLabel, wuxElement, *min, wuxElement, maxLabel, wuxElement,
                 *max, wuxEnd);
  return area;
}

void YXTGraphControls::Build() {
  window = new WUXWindow(graph, "GraphControlsW", wuxTitle, "@GraphControls:Graph Controls", wuxResizable, 3, wuxEnd);
  // The last argument is the user data that Self casts back. CloseCB is registered for the close
  // request and the popdown here and for the Close button below, so it has to tell the events
  // apart.
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvImmediate, nullptr, this);
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxHintText, "@ClosePanel:Close Panel", wuxCallbackCode,
                          WUXSelectEvent::Code, wuxCallbackFunction, CloseCB, wuxCallbackData, this, wuxEnd);
  // Unlike the other buttons this one passes a target object in place of the controls as data,
  // since the handler belongs to whoever installed it.
  if (printCallback && printTarget)
    window->AddActionButton("PrintB", wuxText, "@@Print...", wuxHintText, "@YXTGraphControls-PrintHint:Print Graph",
                            wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, printCallback,
                            wuxCallbackTarget, printTarget, wuxEnd);
  window->AddActionButton("ExportB", wuxText, "@@Export", wuxHintText,
                          "@YXTGraphControls-ExportHint:Export Graph to File", wuxCallbackCode, WUXSelectEvent::Code,
                          wuxCallbackFunction, ExportCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxHintText, "@YXTGraphControls-HelpHint:Help For Graph Controls",
                          wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, HelpCB, wuxCallbackData, this,
                          wuxEnd);

  WUXArea* xArea = RangeArea("XRangeA", "@YXTGraphControls-XViewRange:X View Range", "XRange", &fields[0], &fields[1]);
  WUXArea* yArea = RangeArea("YRangeA", "@YXTGraphControls-YViewRange:Y View Range", "YRange", &fields[2], &fields[3]);

  exportArea = new WUXArea(window, "ExportA", wuxTitle, "@@Export", wuxFrameStyle, 4, wuxResizable, 3, wuxEnd);
  fileSel = new YXTFileSel(exportArea, "FileSel", wuxMargin, 0, wuxResizable, 3, wuxFileSelectorType, 1, YXTResFileName,
                           "graph.zyq", wuxFileMask, "*.zyq", wuxEnd);
  auto* formatArea = new WUXArea(exportArea, "ExportA", wuxMargin, 0, wuxFrameStyle, 0, wuxResizable, 3, wuxEnd);
  auto* formatLabel = new WUXLabel(formatArea, "FileFormatL", wuxText, "@FileFormatL:File Format:", wuxEnd);
  // The order of these tokens is what GetSelection returns by number, so it must stay in step with
  // FormatOf and with the switch in Export. The first one also matches the "graph.zyq" name and
  // "*.zyq" mask the file selector starts with.
  formatMenu = new WUXOptionMenu(formatArea, "FileFormatOM", wuxTokenString, "@@ZYQDSK|@@TIFF|@@BMP|@@PostScript",
                                 wuxCallbackCode, WUXValueChangedEvent::Code, wuxCallbackFunction, FileFormatCB,
                                 wuxCallbackData, this, wuxEnd);
  formatMenu->Place(wuxLeftAttach, formatLabel, wuxVerCenter, formatLabel, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, fileSel, wuxElement, formatArea, wuxEnd);

  optionsArea = new WUXArea(window, "GraphControlsA", wuxTitle, "@@Options", wuxFrameStyle, 4, wuxResizable, 3, wuxEnd);
  showLegend = new WUXCheckBox(optionsArea, "ShowLegendCB", wuxText, "@YXTGraphControls-ShowLegendCB:Show Legend",
                               wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ShowLegendCB,
                               wuxCallbackData, this, wuxEnd);
  aspect = new WUXCheckBox(optionsArea, "AspectRatioCB", wuxText, "@SHis-aspect:Fix Aspect Ratio", wuxCallbackCode,
                           WUXSelectEvent::Code, wuxCallbackFunction, AspectRatioCB, wuxCallbackData, this, wuxEnd);
  auto* backgroundLabel = new WUXLabel(optionsArea, "BackgroundL", wuxText, "@BackgroundL:Background:", wuxEnd);
  int bytes = 0;
  // The samples come as three planes, all reds, then all greens, then all blues, so a third of the
  // byte count is the number of colours. The grid is as near square as whole numbers allow: 192
  // bytes are 64 colours, shown 8 by 8.
  const unsigned char* samples = WUXGetStandardRGBSamples(&bytes);
  const int n = bytes / 3;
  const int side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  backgroundList = new YXTGraphicList(optionsArea, "BackgroundYXTGL", YXTResColumns, side, YXTResRows, side,
                                      wuxRightStretch, 1, wuxEnd);
  // Adds the "More" entry, which BackgroundCB sees as selection -1 and answers with the colour
  // panel.
  backgroundList->SetStyle(YXTGLMoreButton);
  // Added before the callback below is registered and with notify 0. The list keeps the samples in
  // their order, so a selection index is also an index into each plane.
  backgroundList->Add(samples, bytes, 0);
  backgroundList->AddCallback(WUXSelectEvent::Code, BackgroundCB, EvImmediate, nullptr, this);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, showLegend, wuxElement, aspect, wuxElement, backgroundLabel,
                 wuxElement, backgroundList, wuxEnd);

  // Two columns, filled row by row: x range and export on top, y range and options below. Geometry
  // relies on this, as it widens only the elements of the right column.
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, xArea, wuxElement, exportArea, wuxElement, yArea, wuxElement,
                 optionsArea, wuxEnd);
}

void YXTGraphControls::Open(int mode) {
  if (window) {
    Refresh();
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  // Set before Build and Refresh because the range callbacks and SetXRange and SetYRange all
  // branch on it.
  viewMode = mode;
  Build();
  // The legend as it is now is what "Show Legend" brings back.
  graph->GetLegendSize(&savedLegendWidth, &savedLegendHeight);
  Refresh();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The sizes are read only once the window has been popped up. Geometry takes them as the
  // smallest width and the fixed height, and the last sizes as the base for the next change.
  initialWidth = lastWidth = window->GetXSize();
  initialHeight = lastHeight = window->GetYSize();
}

// Takes everything from the graph and nothing from the window, which is why ViewRangeCB can call
// it to throw away bad input and put the real values back.
void YXTGraphControls::Refresh() {
  if (!window) return;
  double lo = 0, hi = 0;
  graph->GetCurXRange(&lo, &hi);
  SetFields(0, lo, hi);
  graph->GetCurYRange(&lo, &hi);
  SetFields(2, lo, hi);
  aspect->SetPressed(graph->GetAspectRatio() ? 1 : 0, 0);
  int w = 0, h = 0;
  graph->GetLegendSize(&w, &h);
  // The legend counts as shown only when both sides are at least 1, which fits ShowLegendCB hiding
  // it by setting the size to 0 by 0.
  showLegend->SetPressed(w >= 1 && h >= 1, 0);
  int bytes = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&bytes);
  const int n = bytes / 3;
  const XOMColor& back = graph->GetGraphBackground();
  // -3 is the list's value for no choice, and it stays when the background matches none of the
  // standard colours, for instance one picked in the colour panel. The first exact match ends the
  // loop.
  int found = -3;
  for (int i = 0; i < n && found < 0; ++i)
    if (samples[i] == back.GetRed() && samples[n + i] == back.GetGreen() && samples[2 * n + i] == back.GetBlue())
      found = i;
  backgroundList->SetSelection(found, 1);
  // Comes after the legend size has been shown, so that a disabled toggle ends up unpressed
  // whatever that size is.
  if (legendToggleDisabled) {
    showLegend->SetPressed(0, 0);
    showLegend->SetSensitive(0);
  }
}

void YXTGraphControls::Geometry() {
  if (!window) return;
  const int w = window->GetXSize(), h = window->GetYSize();
  // The height is fixed and the width may only grow. Going from 400 to 460 wide adds 60 to each of
  // the three elements, and the new size becomes the base, so that the next event adds only its
  // own difference.
  if (h == initialHeight && w >= initialWidth) {
    const int dw = w - lastWidth, dh = h - lastHeight;
    for (WUXElement* e : {static_cast<WUXElement*>(exportArea), static_cast<WUXElement*>(fileSel),
                          static_cast<WUXElement*>(optionsArea)})
      if (e && (dw || dh)) e->Resize(e->GetXSize() + dw, e->GetYSize() + dh);
    lastWidth = w;
    lastHeight = h;
    return;
  }
  // Reached when the height changed or the window became narrower than it started. A width above
  // the minimum is kept while the height goes back.
  window->Resize(std::max(w, initialWidth), initialHeight);
}

void YXTGraphControls::Warn(const char* message) const {
  // Without a display the message is dropped, so callers must go by their own result and not by
  // the user having seen it.
  if (WUXDisplay* d = graph->GetDisplay()) d->PopupDialog(YXTDialogWarning, "@@Warning", message, "@@OK", 1);
}

int YXTGraphControls::Export() {
  if (!window) return 0;
  const std::string name = fileSel->GetFileName();
  const size_t slash = name.find_last_of('/');
  int refused = 0;
  // Only the directory part is looked up. A plain name such as "a.ps" has none, and for "/a.ps"
  // the slash is at 0, which would leave an empty string to look up.
  if (slash != std::string::npos && slash > 0 && !Exists(name.substr(0, slash))) {
    Warn("@InvalidPathName:Invalid Path Name");
    refused = 1;
  }
  // "out/" has its last slash at 3 and a size of 4, so it names a directory and no file. Like the
  // check above this one doesn't return, so one bad name can bring up both warnings.
  if (name.empty() || slash + 1 == name.size()) {
    Warn("@Export-NoFile:Please specify a filename to export to.");
    refused = 1;
  }
  {
    IMPFatalScope quiet(0);
    if (!name.empty() && DKCheck(name.c_str())) {
      WUXDisplay* d = graph->GetDisplay();
      // With no display there is nobody to ask, and that counts as No. The result 1 is the first
      // button, Yes.
      const int yes = d && d->PopupDialog(YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
                                          "@Export-FileExists:The specified file already exists.\nDo you wish to "
                                          "overwrite the file?.",
                                          "@@Yes|@@No", 2) == 1;
      if (yes) {
        DKDelete(name.c_str());
        // Whether the deletion worked is judged by looking for the file again, not by a result of
        // DKDelete.
        if (DKCheck(name.c_str())) {
          Warn("@Export-FileDoNotExist:Unable to delete file");
          refused = 1;
        }
      } else {
        refused = 1;
      }
    }
  }
  if (refused) return 0;
  const int entry = formatMenu->GetSelection();
  int written = 0;
  // The format is taken from the menu alone. The extension the user typed plays no part, so
  // "a.tif" with PostScript chosen is written as PostScript.
  switch (entry) {
    case 0:
      written = graph->CreateZyqFile(name.c_str(), 3);
      break;
    case 1:
      written = graph->CreateZyqFile(name.c_str(), 7);
      break;
    case 2:
      written = graph->CreateZyqFile(name.c_str(), 59);
      break;
    default:
      written = graph->CreatePSFile(name.c_str());
      break;
  }
  // A file that could not be made must not pass for an export.
  if (!written) {
    std::string text = NLSLookup("@Export-Failed:The graph could not be written to\n%s");
    // The name is put in by hand after the lookup, and a translated text that lacks the %s is
    // shown without it.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    Warn(text.c_str());
  }
  return written;
}

// --- callbacks ---------------------------------------------------------------------------

void YXTGraphControls::CloseCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  // A popdown event means the window is already going away, so only the close request and the
  // button pop it down.
  if (c->window && c->window->IsShowing() && event->GetCode() != WUXPopdownEvent::Code) c->window->Popdown();
}

void YXTGraphControls::ExportCB(XOMEvent* event) { Self(event)->Export(); }

void YXTGraphControls::GeometryCB(XOMEvent* event) { Self(event)->Geometry(); }

void YXTGraphControls::HelpCB(XOMEvent*) { YXTShowHelp("VODID|Graph Controls"); }

void YXTGraphControls::ViewRangeCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const char* text = c->fields[i] ? c->fields[i]->GetText() : nullptr;
    // One unreadable field rejects all four, and Refresh restores the graph's values. sscanf needs
    // only a leading number: "12abc" passes as 12, while an empty field doesn't.
    if (!text || std::sscanf(text, "%lf", &v[i]) != 1 || !std::isfinite(v[i])) {
      c->Refresh();
      return;
    }
  }
  // A view can't reach outside the graph's full range, so the values are clamped first: with a
  // range of 0 to 200, -20 to 500 becomes 0 to 200. Out of view mode the values set the range
  // itself and have no such limits.
  if (c->viewMode) {
    double lo, hi;
    c->graph->GetXRange(&lo, &hi);
    EnsureRange(&v[0], lo, hi);
    EnsureRange(&v[1], lo, hi);
    c->graph->GetYRange(&lo, &hi);
    EnsureRange(&v[2], lo, hi);
    EnsureRange(&v[3], lo, hi);
  }
  // Tested after the clamping, which can shrink a span. 10 to 13 is refused and 10 to 13.5 passes,
  // and both axes must pass before either is applied. The difference is taken without its sign.
  if (std::fabs(v[1] - v[0]) > 3.0 && std::fabs(v[3] - v[2]) > 3.0) {
    if (c->viewMode) {
      // The corners go in as x min, y min, x max, y max, so the field order 0, 1, 2, 3 becomes 0,
      // 2, 1, 3.
      c->graph->BoxDrag(v[0], v[2], v[1], v[3], 1);
    } else {
      c->graph->SetXRange(v[0], v[1]);
      c->graph->SetYRange(v[2], v[3]);
    }
    return;
  }
  c->Refresh();
}

void YXTGraphControls::FileFormatCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  const ExportFormat format = FormatOf(c->formatMenu->GetSelection());
  // The result may be null, and the name field is then emptied. Choosing TIFF passes "tif" here
  // and sets the mask to "*.tif".
  HeapText named(IMPSetExtension(c->fileSel->GetFileName(), format.extension));
  c->fileSel->SetFileName(named ? named.get() : "", 0);
  c->fileSel->SetFileMask(format.mask);
}

void YXTGraphControls::ShowLegendCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  if (c->showLegend->GetPressed())
    c->graph->SetLegendSize(c->savedLegendWidth, c->savedLegendHeight);
  else
    c->graph->SetLegendSize(0, 0);
}

void YXTGraphControls::AspectRatioCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  c->graph->SetAspectRatio(c->aspect->GetPressed());
  c->graph->Refresh(1);
}

void YXTGraphControls::BackgroundCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  const int p = c->backgroundList->GetSelection();
  int bytes = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&bytes);
  const int n = bytes / 3;
  if (p == -1) {
    const YXTColorPanelHooks* hooks = YXTGetColorPanelHooks();
    if (!hooks) {
      DebugOver(1, "<YXTGraphControls::BackgroundCB> no colour panel\n");
      return;
    }
    // The panel is made on the first use of "More" and kept for later ones, so its callback is
    // registered just once. If the hook returns null, the next "More" tries again.
    if (!c->colorPanel) {
      c->colorPanel = hooks->create(c->window, "ColorPanel", &c->graph->GetGraphBackground());
      if (!c->colorPanel) return;
      c->colorPanel->AddCallback(WUXValueChangedEvent::Code, MoreColorCB, EvImmediate, nullptr, c);
    }
    hooks->popup(c->colorPanel);
    return;
  }
  // The list also has negative selections, -2 for its "none" entry and -3 for no choice, and these
  // have no sample to read.
  if (p < 0 || p >= n) return;
  const XOMColor chosen(samples[p], samples[n + p], samples[2 * n + p]);
  c->graph->SetGraphBackground(&chosen);
  c->graph->Refresh(0);
}

void YXTGraphControls::MoreColorCB(XOMEvent* event) {
  YXTGraphControls* c = Self(event);
  const YXTColorPanelHooks* hooks = YXTGetColorPanelHooks();
  if (!hooks || !c->colorPanel) return;
  const XOMColor chosen = hooks->getColor(c->colorPanel);
  c->graph->SetGraphBackground(&chosen);
  c->graph->Refresh(0);
  // The chosen colour need not be among the list's entries, so it is only painted into the field;
  // the list's selection index stays as it was.
  c->backgroundList->DrawSelection(&chosen);
}
