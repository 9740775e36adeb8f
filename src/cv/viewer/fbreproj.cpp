// The reproject panel: the output's projection, bounds and size edited in
// the size manager, the layers copied through a transfer and the images
// resampled into the new file; a cancelled or failed reprojection leaves
// no file behind and no history claiming it was done.
#include "cv/viewer/fbreproj.h"

#include <algorithm>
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
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/reproject.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/warpoptions.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/dbsizeman.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Reprojects chosen layers into a new file. The size editor and the Maximum Bounds button both
// work on one output georeference; Reproject reads it, plans the layers in a transfer request,
// creates the file, and runs the transfer before warping the images and bitmaps into it. Vectors
// are reprojected during the transfer by a shape callback, images afterwards. Both callbacks take
// their state from globals in this namespace, so one reprojection can run at a time. This pointer
// is the open panel, or null.
FBReproj* gPanel = nullptr;

enum { kClose = 1, kReproject = 2, kHelp = 3, kBounds = 4 };

// The transform order of each menu position, as the reprojection takes it.
const int kOrderCodes[] = {0, -1, 1, 2, 3, 4, 5};

// The native format asks for its channel counts by type.
constexpr int kNativeFormat = 3;

// The reprojection of vector vertices in progress: the output system and
// the system of the layer being copied.
struct VertexReprojection {
  // Set once before the transfer and used for the vertices of each layer.
  ProjInfo_t output{};
  ProjInfo_t source{};
  // The layer that source was read from; null at the start so that the first shape loads it.
  GDBLayer_t* layer = nullptr;
} gVertices;

// Called by the transfer with a shape of a vector layer, whose vertices it changes in place. It
// returns 1 even when a vertex could not be transformed; such a vertex keeps its old coordinates.
int VertexReprojectCB(GDBLayer_t* layer, int, GDBShape*, GDBLayer_t* destination, GDBShape* shape, int, void**, int) {
  // The projection is read when the layer changes, not for each shape. The destination layer gets
  // the output system at the same moment, so its label agrees with the vertices written to it.
  if (layer != gVertices.layer) {
    gVertices.layer = layer;
    InitProjInfo(&gVertices.source, 0);
    IMPTrapCallHere([&] { GDBGetProjectionInfo(layer, &gVertices.source); });
    if (destination) IMPTrapCallHere([&] { GDBSetProjectionInfo(destination, &gVertices.output); });
  }
  for (int i = 0; shape && i < shape->nVertices; ++i) {
    GDBVertex& v = shape->pasVertices[i];
    // The transform writes to copies, so a failure cannot leave a vertex with one new and one old
    // coordinate.
    double x = v.x, y = v.y;
    if (GCTPTransform(&gVertices.source, v.x, v.y, &gVertices.output, &x, &y)) {
      v.x = x;
      v.y = y;
    }
  }
  return 1;
}

// The warp reports to the progress window; a Quit there unwinds it.
WUXMonitor* gMonitor = nullptr;
// Tells a Quit from a failed warp afterwards, since both unwind through the same trap.
bool gQuit = false;

// Has no return value to stop the warp with, so a zero from the progress window is turned into a
// raised error. Once gQuit is set it does nothing more, and so does not raise twice.
void WarpProgress(double fraction) {
  if (!gMonitor || gQuit) return;
  if (!WUXMonitorProgress(fraction, nullptr, gMonitor)) {
    gQuit = true;
    IMPError(1, IMP_ERROR, "%s", "Reprojection cancelled");
  }
}

// A system's name as a user reads it, without the blanks that pad it.
std::string SystemName(const char* geosys) {
  std::string name = geosys ? geosys : "";
  // Cuts after the last character that is not a blank: "UTM 17  " has it at index 5 and is erased
  // from 6. A name of blanks alone gives npos, which plus 1 is 0, so the whole name goes.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// The order the native format keeps channels in: by type code (a channel
// that cannot be read fails the transfer later).
int TypeRank(FILE* fp, int channel) {
  if (channel < 1 || channel > GDBChanNum(fp)) return 1;
  const int type = IMPTrapCallValue(0, [&] { return GDBChanType(fp, channel); });
  IMPSetErrno(0);
  // The result lies between 1 and 4 whatever the file says, so callers can use it as an index into
  // counts[5].
  return type >= 1 && type <= 4 ? type : 1;
}

}  // namespace

// Carries a grid of up to 21 by 21 source points into the output's projection and fits the bounds
// round them. Output changes just at the end, so a return of 0 leaves it untouched. Edges of a
// warped image curve, which is why the four corners would not be enough.
int ComputeMaximumBounds(Georef_t* output, const Georef_t* source, int width, int height) {
  if (!output || !source || width <= 0 || height <= 0) return 0;
  ProjInfo_t a, b;
  source->GetProjInfo(&a);
  output->GetProjInfo(&b);
  if (!IsProjectable(source->units, &a) || !IsProjectable(output->units, &b)) return 0;
  // Rounds up so that 20 steps reach the far edge: 1000 pixels give steps of 50, and 1010 give 51,
  // where the last step lands on 1020 and is cut back to 1010 below.
  const int stepX = (width + 19) / 20, stepY = (height + 19) / 20;
  const double* t = source->transform;
  bool any = false;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double nearX = 0, nearY = 0, farX = 0, farY = 0, nearest = 0, farthest = 0;
  for (int row = 0; row <= 20; ++row) {
    const int r = std::min(row * stepY, height);
    for (int column = 0; column <= 20; ++column) {
      const int c = std::min(column * stepX, width);
      // c and r count pixel edges, not centres, so c equal to width is the right-hand edge of the
      // image.
      const double sx = t[Georef_t::X0] + c * t[Georef_t::A], sy = t[Georef_t::Y0] + r * t[Georef_t::E];
      double x, y;
      // Points the projection cannot take are left out, and the bounds come from those that
      // remain.
      if (!GeorefToGeoref(source, sx, sy, output, &x, &y)) continue;
      // The points nearest to and farthest from the upper left pixel are kept to show which way
      // the output axes run.
      const double distance = std::hypot(double(c), double(r));
      if (!any || x < minX) minX = x;
      if (!any || x > maxX) maxX = x;
      if (!any || y < minY) minY = y;
      if (!any || y > maxY) maxY = y;
      if (!any || distance < nearest) nearest = distance, nearX = x, nearY = y;
      if (!any || distance > farthest) farthest = distance, farX = x, farY = y;
      any = true;
    }
  }
  // Written as a negated comparison so that a NaN is refused along with an empty extent, which
  // would give a pixel size of zero.
  if (!any || !(maxX > minX) || !(maxY > minY)) return 0;
  // If X falls from the near point to the far one, the limits are swapped and the pixel width
  // comes out negative, which keeps the image's direction. Y is treated the same way the other way
  // round, as it normally falls down the rows. With X from 0 to 1000 and Y from 2000 down to 1000
  // on 500 by 500 pixels, the pixel size is 2 by -2.
  if (nearX > farX) std::swap(minX, maxX);
  if (nearY < farY) std::swap(minY, maxY);
  GeorefSetIfChanged(output, minX, (maxX - minX) / width, maxY, (minY - maxY) / height, 1);
  return 1;
}

FBReproj::FBReproj(Context_t* owner) : FBUtilityPanel(owner, "FBReprojW", "@@Reproject") {
  // Made before the size control, which edits this record; Close destroys them in the opposite
  // order.
  georef = CreateGeoref();
  auto* actions = new WUXArea(window, "ActionA", wuxEnd);
  WUXElement* close = AddButton(actions, "CloseB", "@@Close", kClose, nullptr);
  reprojectButton = AddButton(actions, "ReprojectB", "@@Reproject", kReproject, close);
  AddButton(actions, "HelpB", "@@Help", kHelp, reprojectButton);
  WUXArea* upper = AddSelector(window, kNativeFormat, "*.zyq");

  auto* boundsBar = new WUXArea(window, "ProjectionTB", wuxTitle, "@FBR-ProjectionTB:Reprojection Bounds", wuxTopAttach,
                                upper, wuxEnd);
  boundsButton = AddButton(boundsBar, "ProjBoundsB", "@FBR-ProjBoundsB:Maximum Bounds", kBounds, nullptr);
  auto* geoArea = new WUXArea(window, "GeoEditA", wuxTopAttach, boundsBar, wuxResizable, 1, wuxEnd);
  FILE* file = context ? context->file : nullptr;
  // The file's size comes first, then the context's own, and 0 when there is neither.
  const int width = file ? GDBChanXSize(file) : context ? context->width : 0;
  const int height = file ? GDBChanYSize(file) : context ? context->height : 0;
  sizeControl = CreateSizeControl(geoArea, georef, 0, width, height, nullptr);
  // Belongs to the size control and goes with it, so it is not destroyed on its own.
  editor = GetSizeControlEditor(sizeControl);

  auto* grid = new WUXArea(window, "ResamplingA", wuxTopAttach, geoArea, wuxEnd);
  auto* resamplingLabel = new WUXLabel(grid, "ResamplingL", wuxText, "@ResamplingL:Resampling:", wuxEnd);
  resampling = new WUXOptionMenu(grid, "SamplingOM", wuxTokenString, "@@Nearest|@BiLinearRB:Bi-Linear|@@Cubic",
                                 wuxLeftAttach, resamplingLabel, wuxEnd);
  resampling->SetSelection(0, 0, 0);
  auto* orderLabel =
      new WUXLabel(grid, "OrderL", wuxText, "@TransformOrderL:Transform Order:", wuxLeftAttach, resampling, wuxEnd);
  // The seven entries must stay in the order of kOrderCodes, which turns the position into the
  // transform order: "Thin Plate Spline" at position 1 gives -1.
  order = new WUXOptionMenu(grid, "OrderOM", wuxTokenString,
                            "@OExact:Exact|@OTPS:Thin Plate Spline|@O1st:1st Order|@O2nd:2nd Order|@O3rd:3rd "
                            "Order|@O4th:4th Order|@O5th:5th Order",
                            wuxLeftAttach, orderLabel, wuxEnd);
  order->SetSelection(0, 0, 0);
  auto* samplingLabel =
      new WUXLabel(grid, "SamplingL", wuxText, "@SamplingIntervalL:Sampling Interval:", wuxLeftAttach, order, wuxEnd);
  sampling =
      new WUXTextField(grid, "SamplingTF", wuxText, "1", wuxWidthInChars, 2, wuxLeftAttach, samplingLabel, wuxEnd);
  sampling->AddCallback(WUXValueChangedEvent::Code, SamplingCB, EvNormal, this, nullptr);

  auto* layersBar =
      new WUXArea(window, "TitleBar", wuxTitle, "@SelectableLayers:Selectable Layers", wuxTopAttach, grid, wuxEnd);
  auto* dualArea = new WUXArea(window, "DualListA", wuxTopAttach, layersBar, wuxResizable, 3, wuxEnd);
  AddLayerList(dualArea, reprojectButton, nullptr);
  // The buttons are made first because the layer list needs the reproject button, and placed under
  // the list now that it exists.
  actions->Place(wuxTopAttach, dualArea, wuxEnd);
  WatchContext();
  gPanel = this;
}

FBReproj::~FBReproj() {
  if (gPanel == this) gPanel = nullptr;
}

// Brings the panel in line with the context's file. Without one the layer list is emptied and
// switched off; with one, the list is refilled and earlier choices are cleared, since they named
// layers of another state of the file.
void FBReproj::Refresh() {
  FILE* file = context ? context->file : nullptr;
  if (!file) {
    if (editor && context) SetGeoEditImageSize(editor, context->width, context->height);
    layers->ClearAvailable();
    layers->Enable(0);
    resampling->SetSensitive(0);
    return;
  }
  if (editor) SetGeoEditImageSize(editor, GDBChanXSize(file), GDBChanYSize(file));
  // The output starts in the source's own projection and bounds.
  CreateGeorefFromFile(file, 0, georef);
  layers->Enable(1);
  layers->EnableLeftArea();
  layers->ClearChosen();
  layers->SetSourceFile(file);
  layers->FollowFormat(formatControl->GetFormat());
  // Images and bitmaps are resampled; a file with vectors alone has no use for the menu.
  resampling->SetSensitive(GDBChanNum(file) > 0 || GDBSegCount(file, GDB_SEG_BITMAP) > 0);
}

// Fits the output bounds to the whole source in the projection now chosen. The work is done on a
// copy, so when no bounds can be found the edited values stay.
void FBReproj::MaximumBounds() {
  FILE* file = context ? context->file : nullptr;
  if (!file) return;
  Georef_t source;
  CreateGeorefFromFile(file, 0, &source);
  Georef_t fitted(*georef);
  const int width = GDBChanXSize(file), height = GDBChanYSize(file);
  if (!ComputeMaximumBounds(&fitted, &source, width, height)) return;
  // The fitted pixel sizes were divided by the source's width and height, so the editor must show
  // that same size.
  if (editor) SetGeoEditImageSize(editor, width, height);
  GeorefSetIfChanged(georef, fitted.transform[Georef_t::X0], fitted.transform[Georef_t::A],
                     fitted.transform[Georef_t::Y0], fitted.transform[Georef_t::E], 1);
}

// Holds the field between 1 and 4 while the user types: "0", "abc" or an empty field becomes "1",
// and "7" becomes "4". Both replacements are in range, so a further change event from SetText
// would alter nothing.
void FBReproj::SamplingCB(XOMEvent* event) {
  auto* self = static_cast<FBReproj*>(event->GetTarget());
  if (!self || !self->sampling) return;
  const char* text = self->sampling->GetText();
  const int value = text ? std::atoi(text) : 0;
  if (value <= 0 && !(text && std::strcmp(text, "1") == 0))
    self->sampling->SetText("1", 0);
  else if (value >= 5)
    self->sampling->SetText("4", 0);
}

void FBReproj::Action(int which) {
  switch (which) {
    case kClose:
      Close();
      break;
    case kReproject:
      ReprojectFile();
      break;
    case kBounds:
      MaximumBounds();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Reproject_Panel");
      break;
  }
}

int FBReproj::ReprojectFile() {
  // Insensitive on every path until the handler ends.
  reprojectButton->SetSensitive(0);
  const int done = Reproject();
  // The panel may have been closed while events ran during the work; the button and list are
  // touched just while it is still the registered one.
  if (gPanel == this) reprojectButton->SetSensitive(!layers->IsChosenEmpty());
  return done;
}

// Works in stages: check names and projections, plan the layers, create the file, transfer, warp.
// A return before the file is created has nothing to clean up in it; after that, failures go to
// the common end, which closes and deletes the file.
int FBReproj::Reproject() {
  FILE* source = SourceOrWarn("@FBR-SrcWarning:Please select a source file to reproject.");
  if (!source) return 0;
  const std::string name =
      DestinationOrWarn("@FBR-DstWarning2:Please specify a destination file to reproject to.", source);
  const int format = formatControl->GetFormat();
  if (name.empty() || !ReplaceExisting(name, format)) return 0;
  const Georef_t* outGeoref = editor && editor->georef ? editor->georef : georef;
  ProjInfo_t outProj;
  outGeoref->GetPlacedProjInfo(&outProj);
  // Tested before the new file is created, so a bad choice of projection leaves no half-made
  // output.
  if (!IsProjectable(outProj.geosys, &outProj)) {
    PopupWarning(GKFormat(NLSLookup("@FBR-DstWarning4:`%s' is not reprojectable.\nPlease choose a valid world "
                                    "projection."),
                          SystemName(outProj.geosys).c_str())
                     .c_str(),
                 nullptr);
    return 0;
  }
  ProjInfo_t srcProj;
  InitProjInfo(&srcProj, 0);
  IMPTrapCallHere([&] { GDBProjectionIO(source, 0, &srcProj); });
  IMPSetErrno(0);

  GDBTransferInfo* request = GDBCreateTransfer();
  // Frees the request on each way out, including the early returns in the loops below.
  struct RequestOwner {
    GDBTransferInfo* request;
    ~RequestOwner() { GDBDestroyTransfer(request); }
  } ownRequest{request};
  request->pszWorkingText = "Reprojecting";
  request->pszDoneText = "Reprojected";
  // The source's georeferencing is left out of the transfer, because the new file gets the output
  // projection written to it further down.
  request->nFlags =
      (request->nFlags & ~GDB_TRANSFER_GEOREF) | GDB_TRANSFER_HISTORY | GDB_TRANSFER_TRANSFER_HISTORY | 64;
  request->nDstFormat = format;
  const std::string options = formatControl->GetOptions() ? formatControl->GetOptions() : "";
  request->pszOptions = options.c_str();
  // The request is given plain pointers into these strings, so both must stay unchanged until the
  // transfer is over.
  request->pszDstName = name.c_str();
  GDBAddTransferLayer(request, source, 1, 0, nullptr, 0);
  StringList chosen = layers->GetChosenEntries();
  std::vector<std::string> sorted;
  for (int i = 0; chosen && chosen[i]; ++i) sorted.emplace_back(chosen[i]);
  DestroyStringList(chosen);
  // Sorted as text, so the order in which the user picked the layers does not affect the order of
  // transfer.
  std::sort(sorted.begin(), sorted.end());
  StringList entries = nullptr;
  for (const std::string& e : sorted) entries = AddStringToList(entries, e.c_str());
  AddLayerEntriesToTransfer(request, source, nullptr, entries);
  DestroyStringList(entries);

  // The channels: their types decide the new file's, each source channel
  // going to the place of its type so no samples are cut to a narrower one.
  std::vector<GDBTransferLayerInfo*> channels, bitmaps;
  // Indexed by type code 1 to 4; slot 0 is not used.
  int counts[5] = {};
  int largest = 0;
  for (int i = 0; i < request->nLayerCount; ++i) {
    GDBTransferLayerInfo* e = request->papsLayers[i];
    if (e->nLayerType == GDB_LAYERTYPE_IMAGE) {
      // Asked just when an image was chosen. Vector layers carry a projection of their own and are
      // checked one by one later.
      if (!IsProjectable(srcProj.geosys, &srcProj)) {
        PopupWarning(GKFormat(NLSLookup("@FBR-SrcWarning4:`%s' is not reprojectable.\nThis source file cannot be "
                                        "reprojected unless it is\nassigned a valid world projection."),
                              SystemName(srcProj.geosys).c_str())
                         .c_str(),
                     nullptr);
        return 0;
      }
      double x, y;
      // A trial on the source's upper left corner, made on copies, finds a hopeless pair of
      // systems before anything is created.
      ProjInfo_t from = srcProj, to = outProj;
      if (!IMPTrapCallValue(0, [&] { return GCTPTransform(&from, srcProj.ul_x, srcProj.ul_y, &to, &x, &y); })) {
        PopupWarning(GKFormat(NLSLookup("@FBR-DstWarning5:Unable to reproject from `%s' to `%s'.\nMost likely the "
                                        "ellipsoids are incompatible, or the\ntransformation is ill-defined at the "
                                        "origin.\n"),
                              SystemName(srcProj.geosys).c_str(), SystemName(outProj.geosys).c_str())
                         .c_str(),
                     nullptr);
        IMPSetErrno(0);
        return 0;
      }
      const int type = TypeRank(source, e->nSrcLayer);
      ++counts[type];
      largest = std::max(largest, type);
      channels.push_back(e);
    } else if (e->nLayerType == GDB_SEG_BITMAP) {
      bitmaps.push_back(e);
    }
  }
  const bool native = format == kNativeFormat;
  for (size_t i = 0; i < channels.size(); ++i) {
    GDBTransferLayerInfo* e = channels[i];
    int number = static_cast<int>(i) + 1;
    if (native) {
      // The native file holds its channels grouped by type.
      const int type = TypeRank(source, e->nSrcLayer);
      // Starts after the channels of lower types, then counts earlier ones of the same type.
      // Chosen types 2, 1, 1 give counts of two and one, so the first goes to channel 3 and the
      // others to 1 and 2. Other formats take the channels in the order of the request.
      number = 1;
      for (int t = 1; t < type; ++t) number += counts[t];
      for (size_t k = 0; k < i; ++k)
        if (TypeRank(source, channels[k]->nSrcLayer) == type) ++number;
    }
    e->nDstLayer = number;
  }
  for (GDBTransferLayerInfo* e : channels) e->nFlags = request->nFlags & ~0x1A;
  for (GDBTransferLayerInfo* e : bitmaps) e->nFlags = request->nFlags & ~0x1A;

  // Forgets the layer of an earlier run; a new layer at the same address would otherwise be taken
  // for it and keep its projection.
  gVertices = VertexReprojection{};
  gVertices.output = outProj;
  for (int i = 0; i < request->nLayerCount; ++i) {
    GDBTransferLayerInfo* e = request->papsLayers[i];
    if (e->nLayerType != GDB_SEG_VECTOR) continue;
    GDBLayer_t* layer = IMPTrapCallValue<GDBLayer_t*>(nullptr, [&] { return GDBGetLayer(source, e->nSrcLayer); });
    ProjInfo_t layerProj;
    InitProjInfo(&layerProj, 0);
    if (layer) IMPTrapCallHere([&] { GDBGetProjectionInfo(layer, &layerProj); });
    IMPSetErrno(0);
    // Such a layer stays in the request without the shape callback, so it is copied with its
    // coordinates as they are.
    if (!layer || !IsProjectable(layerProj.geosys, &layerProj)) {
      PopupWarning(GKFormat("Vector layer %d copied but not reprojected, (%s is not reprojectable)", e->nSrcLayer,
                            SystemName(layerProj.geosys).c_str())
                       .c_str(),
                   nullptr);
      continue;
    }
    // The first vertex serves as the trial point, or 0, 0 when the layer has no shape or its first
    // shape no vertices.
    double tx = 0, ty = 0;
    IMPTrapCallHere([&] {
      const int first = GDBGetFirst(layer);
      const GDBShape* shape = first >= 0 ? GDBGetShapeRef(layer, first) : nullptr;
      if (shape && shape->nVertices > 0) tx = shape->pasVertices[0].x, ty = shape->pasVertices[0].y;
    });
    IMPSetErrno(0);
    double x, y;
    ProjInfo_t from = layerProj, to = outProj;
    if (IMPTrapCallValue(0, [&] { return GCTPTransform(&from, tx, ty, &to, &x, &y); })) {
      // Set just after a successful trial; this is what makes the transfer reproject the layer's
      // vertices.
      e->pfnShape = VertexReprojectCB;
    } else {
      PopupWarning(GKFormat("Skipping vector layer %d, (%s is not reprojectable)", e->nSrcLayer,
                            SystemName(layerProj.geosys).c_str())
                       .c_str(),
                   nullptr);
    }
    IMPSetErrno(0);
  }

  // The size typed in the editor decides the output, and the source's is the fallback without an
  // editor.
  const int width = editor ? editor->width : GDBChanXSize(source);
  const int height = editor ? editor->height : GDBChanYSize(source);
  FILE* made = nullptr;
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    const std::string nozero = options + " NOZERO";
    // The native format takes a count for each type, which must agree with the numbers given
    // above. Other formats take one type for the whole file, the largest chosen: types 1 and 3
    // make a file of type 3, and with no images type 1 is used.
    if (native)
      made = IDBCreate(name.c_str(), width, height, counts[1], counts[2], counts[3], counts[4], nozero.c_str());
    else
      made = GDBCreate(format, name.c_str(), width, height, static_cast<int>(channels.size()), largest ? largest : 1,
                       options.c_str());
  }
  if (!made) {
    PopupWarning(
        GKFormat("Unable to create output file, operation aborted.\n%s", IMPErrString() ? IMPErrString() : "").c_str(),
        nullptr);
    IMPSetErrno(0);
    return 0;
  }
  // Written before the layers move, so the warp finds the new file already carrying its
  // projection.
  IMPTrapCallHere([&] { GDBProjectionIO(made, 1, &outProj); });
  IMPSetErrno(0);
  request->fpDst = made;
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "ReprojectM", wuxText, "@@Reprojecting...",
                                 WUXMonitor::OptionsKey, 1, wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  request->pfnProgress = WUXMonitorProgress;
  request->pProgressData = monitor;

  bool ok = false, cancelled = false;
  std::string problem;
  int transferred = 0;
  // ran is 0 when an error unwound the call, while transferred is the transfer's own answer.
  const int ran = IMPTrapCallHere([&] { transferred = GDBTransferLayers(request); });
  if (!ran || !transferred) {
    // A transfer that returns 0 with no error set was stopped by the user. One that returns
    // success but leaves an error set counts as failed in the next branch.
    cancelled = ran && IMPErrno() == 0;
    problem = IMPErrString() ? IMPErrString() : "";
  } else if (IMPErrno()) {
    problem = IMPErrString() ? IMPErrString() : "";
  } else {
    ok = true;
    const std::string history = GKFormat("Reproject to `%s'", SystemName(outProj.geosys).c_str());
    // Set just for the warps, because WarpProgress has no other way to reach the window; cleared
    // again before the window is closed.
    gMonitor = monitor;
    gQuit = false;
    // Warps one set of channels and tells whether it fully succeeded. The vectors are passed by
    // value, so the pointers put into the options stay good until the warp returns.
    auto warp = [&](std::vector<int32_t> in, std::vector<int32_t> out, int method, bool bitmap) {
      WarpOptions w;
      InitWarpOptions(&w);
      w.inputFile = source;
      w.outputFile = made;
      w.channelCount = static_cast<int32_t>(in.size());
      w.inputChannels = in.data();
      w.outputChannels = out.data();
      w.resampling = method;
      // Limited to 1 to 4 again here, since the text is read straight from the field; text without
      // a number gives 0 and becomes 1.
      w.sampleStep = std::clamp(std::atoi(sampling->GetText() ? sampling->GetText() : "1"), 1, 4);
      w.stripProgress = WarpProgress;
      if (bitmap) {
        w.bitChannelInput = 1;
        w.bitmapOutput = 1;
      }
      // Bitmaps use code 0, the "Exact" entry, whatever order is chosen. A menu with no selection
      // is also brought to position 0.
      const int orderCode = bitmap ? 0 : kOrderCodes[std::clamp(order->GetSelection(), 0, 6)];
      monitor->SetValue(0);
      int warped = 0;
      IMPSetErrno(0);
      const int through = IMPTrapCallHere([&] { warped = GCPReprojectImage(&w, orderCode); });
      return through && warped && !gQuit;
    };
    if (!channels.empty()) {
      std::vector<int32_t> in, out;
      for (GDBTransferLayerInfo* e : channels) in.push_back(e->nSrcLayer), out.push_back(e->nDstLayer);
      // The warp counts its methods from 1, so the menu's Nearest, Bi-Linear and Cubic at 0, 1 and
      // 2 become 1, 2 and 3.
      ok = warp(in, out, std::clamp(resampling->GetSelection(), 0, 2) + 1, false);
      // History is written after the warp has succeeded, so it does not claim work that was
      // cancelled.
      if (ok)
        for (int32_t c : out) IMPTrapCallHere([&] { GDBWriteHistory(made, GDB_LAYERTYPE_IMAGE, c, history.c_str()); });
    }
    // Bitmaps are masks: never blended, whatever the menu says.
    for (GDBTransferLayerInfo* e : bitmaps) {
      if (!ok) break;
      // Bitmaps go one at a time, and the first failure stops the rest; method 1 is Nearest.
      ok = warp({e->nSrcLayer}, {e->nDstLayer}, 1, true);
      if (ok) IMPTrapCallHere([&] { GDBWriteHistory(made, GDB_SEG_BITMAP, e->nDstLayer, history.c_str()); });
    }
    cancelled = gQuit;
    // The error text is taken now, because the cleanup below resets the error state before the
    // warning is shown.
    if (!ok && !cancelled) problem = IMPErrString() ? IMPErrString() : "";
    gMonitor = nullptr;
  }
  // Closed on success and failure alike, and before the delete below, which works by name.
  IMPTrapCallHere([&] { GDBClose(made); });
  request->fpDst = nullptr;
  IMPSetErrno(0);
  monitor->Popdown();
  monitor->RequestDeferredDelete();
  if (ok) return 1;
  // Whatever the new file holds now is not the reprojection asked for.
  IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
  IMPSetErrno(0);
  if (cancelled)
    PopupWarning(
        GKFormat(NLSLookup("@FB-CancelWarning:File `%s' deleted\nin response to user cancel."), name.c_str()).c_str(),
        nullptr);
  else
    PopupWarning(GKFormat(NLSLookup("@DMG-FileTransferWarning:Problem occurred during transfer operation!\n%s\n"),
                          problem.c_str())
                     .c_str(),
                 nullptr);
  return 0;
}

// Pointers are set to null as their objects go, so a second call does not destroy them twice. The
// base closes the window last, after the controls that sit in it.
void FBReproj::Close() {
  if (gPanel == this) gPanel = nullptr;
  // The size manager takes its editor along; the record goes after it.
  if (sizeControl) SendDestroy(sizeControl);
  sizeControl = nullptr;
  editor = nullptr;
  if (georef) SendDestroy(georef);
  georef = nullptr;
  FBUtilityPanel::Close();
}

FBReproj* OpenReprojectPanel(Context_t* context) { return OpenUtilityPanel(gPanel, context); }

FBReproj* GetReprojectPanel() { return gPanel; }

void CloseReprojectPanel() {
  if (gPanel) gPanel->Close();
}

void ReprojectFileUtility(FILE* file) {
  // Opens nothing when no context could be bound to the file.
  if (Context_t* context = BindUtilityContext("FReprojectContext", file)) OpenReprojectPanel(context);
}
