// The subset panel: the window from the bounds selector or from each line
// of a subset script, the chosen layers transferred cut to it, vectors
// clipped to it on request; a cancelled subset leaves no file behind.
#include "cv/viewer/fbsubset.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/angles.h"
#include "base/proj/projinfo.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/fbbounds.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/sfselector.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The panel now open, or null. The constructor sets it last, and Close and the destructor clear
// it. ScriptSubset and ScriptChosenCB compare against it to find out whether their panel is still
// there before touching it.
FBSubset* gPanel = nullptr;

// Each number is given to AddButton and handled under the same number in Action.
enum { kClose = 1, kSubset = 2, kScript = 3, kHelp = 4, kClip = 5 };

const char kNoSystem[] = "@FBS-SrcWarning0:Please select a valid coordinate system.";
const char kNoSource[] = "@FBS-SrcWarning:Please select a source file to subset.";

// The items of a script line: blanks, commas and tabs separate them.
std::vector<std::string> Items(const char* line) {
  // A run of separators yields no empty item, so "10, 20" and "10,,20" both give two items. There
  // is no quoting, so a blank always ends an item.
  std::vector<std::string> items;
  std::string item;
  for (const char* p = line; p && *p; ++p) {
    // The loop condition has already excluded the terminating zero, which strchr would otherwise
    // find in the separator string.
    if (std::strchr(" ,\t\r\n", *p)) {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += *p;
    }
  }
  // A line that does not end in a separator still holds its last item here.
  if (!item.empty()) items.push_back(item);
  return items;
}

// A coordinate of the script in the georeferencing's units.
bool ParseCoordinate(const std::string& text, bool degrees, double* value) {
  if (degrees) return DMSToDec(text.c_str(), value) != 0;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The whole item must be a number: "12.5" passes, while "12.5m" and "abc" fail.
  return end && end != text.c_str() && *end == '\0';
}

// Every vector layer clips when the subset is typed: it is in the file's
// own window.
bool AlwaysClip(FILE*, int) { return true; }

// The script's window is in the file's system: a vector layer of another
// projection keeps its shapes.
bool SameProjection(FILE* source, int segment) {
  // Both structures are initialised before the reads, so a layer that cannot be fetched is
  // compared with its initial values instead of with garbage.
  ProjInfo_t file, layer;
  InitProjInfo(&file, 0);
  InitProjInfo(&layer, 0);
  IMPTrapCallHere([&] {
    GDBProjectionIO(source, 0, &file);
    if (GDBLayer_t* l = GDBGetLayer(source, segment)) GDBGetProjectionInfo(l, &layer);
  });
  // Clears whatever error the reads left, so that the caller sees only the result of the
  // comparison.
  IMPSetErrno(0);
  return ProjCompatible(&file, &layer) != 0;
}

}  // namespace

// The action buttons are created first because the bounds selector and the layer list both take
// them as arguments. Their area belongs below the layer list, so it can only be placed at the end,
// once that list's area exists.
FBSubset::FBSubset(Context_t* owner) : FBUtilityPanel(owner, "FBSubsetW", "@FBS-Title:Subset File") {
  auto* actions = new WUXArea(window, "ActionA", wuxEnd);
  closeButton = AddButton(actions, "CloseB", "@@Close", kClose, nullptr);
  subsetButton = AddButton(actions, "SubsetB", "@FBS-SubsetB:Subset", kSubset, closeButton);
  scriptButton = AddButton(actions, "ScriptSubsetB", "@FBS-ScriptSubsetB:Script Subset", kScript, subsetButton);
  AddButton(actions, "HelpB", "@@Help", kHelp, scriptButton);
  WUXArea* upper = AddSelector(window, 3, "*.*");
  auto* boundsArea = new WUXArea(window, "BoundsA", wuxTopAttach, upper, wuxEnd);
  // The selector receives HasChosen before AddLayerList has run, which is why HasChosen accepts a
  // panel whose layer list is still null.
  bounds = new FBDataBaseBounds(boundsArea, nullptr, subsetButton, scriptButton, HasChosen, this);
  auto* layersBar = new WUXArea(window, "SelectLayersTB", wuxTitle, "@SelectableLayers:Selectable Layers", wuxTopAttach,
                                boundsArea, wuxEnd);
  clipButton = AddButton(layersBar, "ClipB", "@FBS-ClipB:Clip Vectors", kClip, nullptr);
  static_cast<WUXButton*>(clipButton)->SetPressed(1);
  auto* dualArea = new WUXArea(window, "DualListA", wuxTopAttach, layersBar, wuxResizable, 3, wuxEnd);
  AddLayerList(dualArea, subsetButton, scriptButton);
  actions->Place(wuxTopAttach, dualArea, wuxEnd);
  WatchContext();
  gPanel = this;
}

FBSubset::~FBSubset() {
  // Only a panel that is still the current one clears the pointer, so destroying an already closed
  // panel does not drop a newer one.
  if (gPanel == this) gPanel = nullptr;
}

int FBSubset::HasChosen(void* data) {
  auto* self = static_cast<FBSubset*>(data);
  return self && self->layers && !self->layers->IsChosenEmpty();
}

// Brings the panel in line with the context's file, which may be null. The chosen entries go
// first, since they number layers of the file shown before.
void FBSubset::Refresh() {
  FILE* file = context ? context->file : nullptr;
  layers->ClearChosen();
  // The window resets to the whole image of the file now shown.
  bounds->SetSourceFile(file);
  layers->SetSourceFile(file);
  if (!file) {
    layers->ClearAvailable();
    layers->Enable(0);
    clipButton->SetSensitive(0);
    return;
  }
  bounds->EnableForFile(file);
  layers->Enable(1);
  layers->EnableLeftArea();
  clipButton->SetSensitive(1);
  // The button is redrawn from the clip flag, so the user's choice outlives a change of file.
  static_cast<WUXButton*>(clipButton)->SetPressed(clip);
  // The layers the source's own format holds.
  layers->FollowFormat(fp2type(file));
}

void FBSubset::Action(int which) {
  switch (which) {
    case kClose:
      Close();
      break;
    case kSubset:
      SubsetFile();
      break;
    case kScript:
      ScriptSubset();
      break;
    case kClip:
      clip = !clip;
      static_cast<WUXButton*>(clipButton)->SetPressed(clip);
      break;
    case kHelp:
      YXTShowHelp("COMMONUTILS_FILEUTILITY_SUBSET");
      break;
  }
}

// Close is switched along with the two subset buttons, because WriteSubset goes on using the
// panel's members after the transfer returns.
void FBSubset::SetButtons(int on) {
  for (WUXElement* b : {subsetButton, scriptButton, closeButton})
    if (b) b->SetSensitive(on);
}

// Builds one transfer request from the chosen layers, runs it and tidies up the result. The window
// is x, y, width, height in pixels, and context->file must not be null. clipOk decides for each
// vector layer whether it may be cut. Returns 1 when the file is kept and 0 when it was removed.
int FBSubset::WriteSubset(const std::string& name, int format, const int pixelWindow[4], const char* monitorText,
                          bool (*clipOk)(FILE* source, int segment)) {
  FILE* source = context->file;
  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszWorkingText = "Subsetting";
  request->pszDoneText = "Subseted";
  request->nDstFormat = format;
  request->pszDstName = name.c_str();
  // The request is given bare pointers to this string and to the name, so both must stay alive and
  // unchanged until the transfer is done.
  const std::string options = formatControl->GetOptions() ? formatControl->GetOptions() : "";
  request->pszOptions = options.c_str();
  request->nFlags |= GDB_TRANSFER_HISTORY | 64;
  StringList chosen = layers->GetChosenEntries();
  // The destination is null because no file is open yet; the transfer leaves the one it makes in
  // fpDst.
  AddLayerEntriesToTransfer(request, source, nullptr, chosen);
  DestroyStringList(chosen);
  for (int i = 0; i < request->nLayerCount; ++i) {
    GDBTransferLayerInfo* e = request->papsLayers[i];
    // Only image channels and bitmaps are cut by pixel window. Vectors are handled by the clip
    // rectangle below, and other layer types get neither.
    if (e->nLayerType != GDB_LAYERTYPE_IMAGE && e->nLayerType != GDB_SEG_BITMAP) continue;
    for (int k = 0; k < 4; ++k) e->anWindow[k] = pixelWindow[k];
    // The pointer refers to the entry's own copy, so it does not depend on the caller's array.
    e->panWindow = e->anWindow;
  }
  std::vector<std::string> unclipped;
  bool vectors = false;
  if (clip) {
    Georef_t georef;
    CreateGeorefFromFile(source, 0, &georef);
    const double x0 = georef.transform[Georef_t::X0], pw = georef.transform[Georef_t::A];
    const double y0 = georef.transform[Georef_t::Y0], ph = georef.transform[Georef_t::E];
    for (int i = 0; i < request->nLayerCount; ++i) {
      GDBTransferLayerInfo* e = request->papsLayers[i];
      if (e->nLayerType != GDB_SEG_VECTOR) continue;
      // A refused layer is still transferred, but with all its shapes; its number is kept for the
      // warning.
      if (!clipOk(source, e->nSrcLayer)) {
        unclipped.push_back(std::to_string(e->nSrcLayer));
        continue;
      }
      e->bClipGeo = 1;
      // Turns the pixel window into georeferenced units. With x0 500000, pw 30, x 100 and width
      // 200, the rectangle starts at 503000 and is 6000 wide. The height keeps the sign of ph:
      // with ph -30, 100 lines give -3000, measured down from the top edge.
      e->dfClipX = pixelWindow[0] * pw + x0;
      e->dfClipY = pixelWindow[1] * ph + y0;
      e->dfClipWidth = pixelWindow[2] * pw;
      e->dfClipHeight = pixelWindow[3] * ph;
    }
  }
  for (int i = 0; i < request->nLayerCount; ++i)
    if (request->papsLayers[i]->nLayerType == GDB_SEG_VECTOR) vectors = true;
  if (!unclipped.empty()) {
    std::string numbers;
    // Joins the numbers with commas, so segments 3 and 7 read "3,7".
    for (const std::string& n : unclipped) numbers += (numbers.empty() ? "" : ",") + n;
    PopupWarning(GKFormat(NLSLookup("@FBS-VecClipWarning:The georeferencing for vector segment(s):%s\nis different "
                                    "from that of the source file. Clipping will not\nbe done for the vectors in "
                                    "these segments."),
                          numbers.c_str())
                     .c_str(),
                 nullptr);
  }
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "SubsetM", wuxText, monitorText,
                                 WUXMonitor::OptionsKey, 1, wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  request->pfnProgress = WUXMonitorProgress;
  request->pProgressData = monitor;
  SetButtons(0);
  // Starts from a clean error state, so the check after the call reports only errors of this
  // transfer.
  IMPSetErrno(0);
  int result = 0;
  // Two separate outcomes: ran is zero when the call was broken off by an error, while result is
  // the transfer's own answer, zero when it did not complete. Either zero leads to the removal
  // below.
  const int ran = IMPTrapCallHere([&] { result = GDBTransferLayers(request); });
  if (!ran || IMPErrno())
    PopupWarning(GKFormat(NLSLookup("@FBS-FileSubsetingWarning:Problem occurred during subset operation!\n%s\n"),
                          IMPErrString() ? IMPErrString() : "")
                     .c_str(),
                 nullptr);
  SetButtons(1);
  monitor->Popdown();
  monitor->RequestDeferredDelete();
  // Remembered before the handle is closed and cleared, since the removal below needs to know that
  // a file was made. Closing comes first so the file can then be deleted or reopened by name.
  const bool created = request->fpDst != nullptr;
  if (created) {
    IMPTrapCallHere([&] { GDBClose(request->fpDst); });
    request->fpDst = nullptr;
  }
  IMPSetErrno(0);
  if (!ran || result == 0) {
    // A partial file is not the subset asked for.
    if (created || GDBTestOpen(name.c_str())) IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
    IMPSetErrno(0);
    PopupWarning(
        GKFormat(NLSLookup("@FB-CancelWarning:File `%s' deleted\nin response to user cancel."), name.c_str()).c_str(),
        nullptr);
    GDBDestroyTransfer(request);
    return 0;
  }
  if (clip && vectors) {
    // Layers with nothing left inside the window go, where the format can.
    IMPTrapCallHere([&] {
      FILE* written = GDBOpen(name.c_str(), "r+");
      if (!written) return;
      const GDBInfo_s* info = GDBGetFormatInfo(fp2type(written));
      // A format without a DeleteLayer entry keeps its empty layers.
      if (info && info->DeleteLayer)
        for (int i = 0; i < request->nLayerCount; ++i) {
          GDBTransferLayerInfo* e = request->papsLayers[i];
          // Layers that were not clipped are passed over even if empty, as are entries that have
          // no layer number in the new file.
          if (e->nLayerType != GDB_SEG_VECTOR || !e->bClipGeo || e->nDstLayer <= 0) continue;
          GDBLayer_t* layer = GDBGetLayer(written, e->nDstLayer);
          if (layer && GDBGetNumShapes(layer) == 0) GDBDeleteLayer(written, e->nDstLayer);
        }
      GDBClose(written);
    });
    IMPSetErrno(0);
  }
  GDBDestroyTransfer(request);
  return 1;
}

// Checks the system, the source and the destination in turn, and gives up with 0 at the first that
// fails. The result is otherwise that of WriteSubset.
int FBSubset::SubsetFile() {
  if (!bounds->CheckSystem()) {
    PopupWarning(NLSLookup(kNoSystem), nullptr);
    return 0;
  }
  FILE* source = SourceOrWarn(kNoSource);
  if (!source) return 0;
  const std::string name =
      DestinationOrWarn("@FBS-DstWarning2:Please specify a destination file to subset to.", source);
  const int format = formatControl->GetFormat();
  // The order matters: an empty name never reaches ReplaceExisting.
  if (name.empty() || !ReplaceExisting(name, format)) return 0;
  const XOMRect w = bounds->GetWindow();
  const int pixelWindow[4] = {w.x, w.y, w.width, w.height};
  return WriteSubset(name, format, pixelWindow, NLSLookup("@FBE-SubsetM:Subsetting..."), AlwaysClip);
}

void FBSubset::ScriptSubset() {
  scriptButton->SetSensitive(0);
  SFSelector::Open(34, nullptr, ScriptChosenCB, this, nullptr, 0, 0, nullptr);
  // The panel may have been closed while the selector was open, so its button is touched only if
  // it is still the current panel.
  if (gPanel == this) scriptButton->SetSensitive(1);
}

void FBSubset::ScriptChosenCB(const char* path, XOMEvObject* data) {
  auto* self = dynamic_cast<FBSubset*>(data);
  // The cast gives null for a null or foreign object, and an empty path means there is no script
  // to run.
  if (self && self == gPanel && path && *path) self->RunSubsetScript(path);
}

// Each line holds the upper left x and y, the lower right x and y, and the destination name;
// further items are ignored. A bad window or a refused destination ends the run, but files already
// written stay. A subset that WriteSubset removes is not counted, and the next line follows.
// Returns the number of files written.
int FBSubset::RunSubsetScript(const char* path) {
  if (!bounds->CheckSystem()) {
    PopupWarning(NLSLookup(kNoSystem), nullptr);
    return 0;
  }
  FILE* source = SourceOrWarn(kNoSource);
  if (!source) return 0;
  StringList lines = path ? TextFileToStringList(path) : nullptr;
  if (!lines) {
    PopupWarning(NLSLookup("@FBS-DstWarning5:Failed to open the subset script file!"), nullptr);
    return 0;
  }
  Georef_t georef;
  CreateGeorefFromFile(source, 0, &georef);
  // The first letters of the units decide how coordinates are read: "LONG" means degrees, parsed
  // by DMSToDec, and everything else is read as plain numbers.
  const bool degrees = strncasecmp(georef.units, "LONG", 4) == 0;
  const bool pixels = strncasecmp(georef.units, "PIXEL", 5) == 0;
  const int width = GDBChanXSize(source), height = GDBChanYSize(source);
  const double x0 = georef.transform[Georef_t::X0], pw = georef.transform[Georef_t::A];
  const double y0 = georef.transform[Georef_t::Y0], ph = georef.transform[Georef_t::E];
  // The script's format is the one whose short code the control shows.
  int format = formatControl->GetFormat();
  // Takes the lowest format number whose short name shares its first three characters, ignoring
  // case. If the control's format has no description, its number is used unchanged.
  if (const GDBInfo_s* current = GDBGetFormatInfo(format))
    for (int f = 0; f < 200; ++f)
      if (const GDBInfo_s* info = GDBGetFormatInfo(f))
        if (strncasecmp(info->ShortName, current->ShortName, 3) == 0) {
          format = f;
          break;
        }
  int written = 0;
  for (int i = 0; lines[i]; ++i) {
    const std::vector<std::string> items = Items(lines[i]);
    // Blank and short lines are skipped without a warning and do not end the script.
    if (items.size() < 5) continue;
    double c[4];
    bool parsed = true;
    for (int k = 0; k < 4; ++k) parsed = parsed && ParseCoordinate(items[k], degrees, &c[k]);
    const double ulx = (c[0] - x0) / pw, uly = (c[1] - y0) / ph;
    const double lrx = (c[2] - x0) / pw, lry = (c[3] - y0) / ph;
    // The first corner must lie on a pixel, but the second is an outer edge and may equal the
    // size: in an image 1000 wide, 1000 is valid only for lrx. Writing the test as a negated range
    // also rejects NaN, for which every comparison is false.
    if (!parsed || !(ulx >= 0 && ulx < width && uly >= 0 && uly < height && lrx >= 0 && lrx <= width && lry >= 0 &&
                     lry <= height)) {
      PopupWarning(GKFormat(NLSLookup("@FBS-DstWarning1:Error! Invalid georeferencing bounds %f %f %f %f"), c[0], c[1],
                            c[2], c[3])
                       .c_str(),
                   nullptr);
      break;
    }
    const std::string& name = items[4];
    // Refuses to write over the file being read; this or a refused replacement ends the script.
    if (IsSourceFile(name, source) || !ReplaceExisting(name, format)) break;
    // The selector shows the line's window in the system it is written in.
    bounds->SetSystem(degrees ? 2 : pixels ? 0 : 1);
    // Taking the smaller value lets the corners come in either order. The 0.001 absorbs rounding
    // from the division: 99.9995 becomes 100, while 99.6 still becomes 99.
    const int x = static_cast<int>(std::floor(std::min(ulx, lrx) + 0.001));
    const int y = static_cast<int>(std::floor(std::min(uly, lry) + 0.001));
    // The size is rounded to the nearest pixel and held inside the image: corners at 99.6 and 300
    // give x 99 and width 200.
    const int w = std::min(width - x, static_cast<int>(std::floor(std::fabs(lrx - ulx) + 0.5)));
    const int h = std::min(height - y, static_cast<int>(std::floor(std::fabs(lry - uly) + 0.5)));
    bounds->SetWindow(x, y, w, h);
    const int pixelWindow[4] = {x, y, w, h};
    const std::string text = GKFormat(NLSLookup("@FBE-SubsetMonitorM:Subsetting %s"), name.c_str());
    // Unlike a typed subset, a script passes SameProjection, so vector layers in another
    // projection are left whole.
    if (WriteSubset(name, format, pixelWindow, text.c_str(), SameProjection)) ++written;
  }
  DestroyStringList(lines);
  return written;
}

// The pointer is cleared first, so GetSubsetPanel no longer returns a panel that is being taken
// down. The bounds selector is deleted before the base class closes, and nulling it makes a
// repeated delete do nothing.
void FBSubset::Close() {
  if (gPanel == this) gPanel = nullptr;
  delete bounds;
  bounds = nullptr;
  FBUtilityPanel::Close();
}

FBSubset* OpenSubsetPanel(Context_t* context) { return OpenUtilityPanel(gPanel, context); }

// Null when no subset panel is open.
FBSubset* GetSubsetPanel() { return gPanel; }

void CloseSubsetPanel() {
  // Close clears gPanel itself, so a second call does nothing.
  if (gPanel) gPanel->Close();
}
