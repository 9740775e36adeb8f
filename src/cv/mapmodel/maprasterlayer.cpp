// What raster layers share, implemented: life and saving, sizes and bounds, ports, the pixel-operator chain,
// transparency set-ups, histograms, following the selection, and burning into a clipping bitmap.
#include "cv/mapmodel/maprasterlayer.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/selectionhighlight.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Shared by all raster layers of the process. The entries start out null, so each use must test
// its entry first.
TYRNMapRasterLayerHooks gRasterSeams{};

// The position is the source's index. A layer with one channel uses the first name, whatever its
// port is called.
const char* const kSetupNames[] = {"LAYER_TRANSPARENCY_SETUP_RedImage", "LAYER_TRANSPARENCY_SETUP_GreenImage",
                                   "LAYER_TRANSPARENCY_SETUP_BlueImage"};
// The presence of a child with one of these names is the state itself: HasOpacity and
// HasNoDataColor just look for it.
const char kBlendName[] = "BLEND_PIXEL";
const char kNoDataName[] = "VIEW_NO_DATA_PIXEL";
const char kOperatorPort[] = "PixelOperator";
const char kHighlightName[] = "SelectionHighlightRaster";

// The class name is checked before the static cast; null and objects of another class both come
// back as null.
TYRNRasterLayer* AsRaster(TYRNObject* object) {
  return object && object->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(object) : nullptr;
}

TYRNMapRasterLayer* AsMapRaster(XOMEvObject* object) {
  auto* layer = dynamic_cast<TYRNMapRasterLayer*>(object);
  return layer && layer->IsA("TYRNMapRasterLayer") ? layer : nullptr;
}

// The source layers in GetSourceLayers order; the i-th goes with the i-th
// transparency set-up.
std::vector<TYRNObject*> SourceLayers(const TYRNMapLayer* layer) {
  std::vector<TYRNObject*> out;
  // The caller owns the array that comes back, but not the layers in it, so only the array is
  // deleted.
  XOMArray* array = layer->GetSourceLayers();
  for (int i = 0; i < array->GetCount(); ++i) out.push_back(static_cast<TYRNObject*>((*array)[i]));
  delete array;
  return out;
}

TYRNMapRasterLayerTransparency* AsSetup(TYRNObject* object) {
  return dynamic_cast<TYRNMapRasterLayerTransparency*>(object);
}

// The live vector layer object that announces a GDB layer's selection.
TYRNVectorLayer* EventObjectOf(GDBLayer_t* layer) {
  if (!layer || !layer->poOwner) return nullptr;
  TYRNRegistry* registry = GetTYRNRegistry();
  // The owner pointer is used only when the registry still knows it as a vector layer; otherwise
  // the GDB layer counts as having no event object.
  return registry->Verify(layer->poOwner, "TYRNVectorLayer") ? layer->poOwner : nullptr;
}

int RGBKindOf(TYRNMapLayer* layer) {
  const TYRNPortOwnerHooks& hooks = TYRNGetPortOwnerHooks();
  // Without the hook the answer is 0, which SetNoDataColor treats as no special kind.
  return hooks.RGBKind ? hooks.RGBKind(layer) : 0;
}

void ShowNoDataPixelsSeam(TYRNMapLayer* layer) {
  if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer)) raster->ShowNoDataPixels();
}

void ChainPixelOperatorSeam(TYRNObject* noData, TYRNObject* blend) {
  if (auto* decorator = dynamic_cast<TYRNPixelDecorator*>(noData))
    decorator->SetPixelOperator(dynamic_cast<TYRNPixelOperator*>(blend));
}

// Fills the map layer's raster entries, keeping whatever is installed.
void InstallMapLayerHooks() {
  const TYRNMapLayerHooks& current = TYRNGetMapLayerHooks();
  // Each constructor comes through here, and once both entries are filled this returns at once.
  if (current.showNoDataPixels && current.chainPixelOperator) return;
  // The change is made in a copy, so entries other than these two are handed back as they were.
  TYRNMapLayerHooks seams = current;
  if (!seams.showNoDataPixels) seams.showNoDataPixels = ShowNoDataPixelsSeam;
  if (!seams.chainPixelOperator) seams.chainPixelOperator = ChainPixelOperatorSeam;
  TYRNSetMapLayerHooks(&seams);
}

// The box of the raster's corners in the area's georeferencing (the
// layer's own when both agree); false when a conversion failed.
bool CornersInto(TYRNGeoref* layerGeoref, TYRNGeoref* areaGeoref, const double* rasterX, const double* rasterY,
                 int count, double* xs, double* ys) {
  // On failure the output arrays may be partly filled, and callers must discard them.
  for (int i = 0; i < count; ++i)
    if (!layerGeoref->RasterToGeoref(rasterX[i], rasterY[i], &xs[i], &ys[i])) return false;
  if (ProjCompatible(layerGeoref->GetProjectionRef(), areaGeoref->GetProjectionRef())) return true;
  // Converting in place works because the coordinates are passed by value and written back through
  // the pointers.
  for (int i = 0; i < count; ++i)
    if (!layerGeoref->GeorefToGeoref(xs[i], ys[i], areaGeoref, &xs[i], &ys[i])) return false;
  return true;
}

}  // namespace

void TYRNSetMapRasterLayerHooks(const TYRNMapRasterLayerHooks* seams) {
  // The struct is copied, so the caller's may go away afterwards. Null clears every hook.
  gRasterSeams = seams ? *seams : TYRNMapRasterLayerHooks{};
}

const TYRNMapRasterLayerHooks& TYRNGetMapRasterLayerHooks() { return gRasterSeams; }

// ================================================================ life

TYRNMapRasterLayer::TYRNMapRasterLayer(TYRNObject* parent) : TYRNMapLayer(parent) {
  mcRegisterTYRNClass("TYRNMapRasterLayer", "TYRNMapLayer", nullptr);
  // A project names the layer before its pixel operators: their create
  // functions must be known by the time the layer's children are read.
  static int operatorsRegistered = 0;
  // One registration serves the whole process, though each layer's constructor passes here.
  if (!operatorsRegistered) {
    operatorsRegistered = 1;
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(this, "TYRNPixelBlend", "TYRNPixelOperator", TYRNPixelBlend::CreateTYRNPixelBlend);
    registry->RegisterClass(this, "TYRNPixelNoDataValueColor", "TYRNPixelDecorator",
                            TYRNPixelNoDataValueColor::CreateTYRNPixelNoDataValueColor);
  }
  InstallMapLayerHooks();
  // Only the first set-up is made here. Code that walks all three therefore has to accept null for
  // the other two.
  new TYRNMapRasterLayerTransparency(this, kSetupNames[0]);
  // Not kept in a field; UpdateSelectionHighlight finds it by name.
  new TYRNSelectionHighlightRaster(this, kHighlightName);
  overviewResampling = TKVAppPreferences::GetOverviewGeneration();
}

TYRNMapRasterLayer::~TYRNMapRasterLayer() = default;

int TYRNMapRasterLayer::Serialize(PTNSubTree* tree) const { return TYRNMapLayer::Serialize(tree); }

int TYRNMapRasterLayer::Deserialize(const PTNSubTree* tree) { return TYRNMapLayer::Deserialize(tree); }

void TYRNMapRasterLayer::DestroyRespond() { TYRNMapLayer::DestroyRespond(); }

// Valid for 0 to 2; any other index gives null, which GetTransparencySetup passes on.
const char* TYRNMapRasterLayer::TransparencySetupName(int index) {
  return index >= 0 && index < 3 ? kSetupNames[index] : nullptr;
}

TYRNObject* TYRNMapRasterLayer::GetTransparencySetup(int index) const {
  const char* name = TransparencySetupName(index);
  return name ? GetNamedChild(name) : nullptr;
}

// Null covers a missing port, an empty port and a port that holds something other than a raster
// layer.
TYRNRasterLayer* TYRNMapRasterLayer::BoundRaster(const char* portName) const {
  TYRNMapLayerPort* port = portName ? FindPort(portName) : nullptr;
  return port ? AsRaster(port->GetObject()) : nullptr;
}

// ================================================================ sizes

GDBLayer_t* TYRNMapRasterLayer::GetGDBLayer() {
  std::vector<TYRNObject*> sources = SourceLayers(this);
  // There must be exactly one source: a layer built from three channels has no single GDB layer,
  // and so SetSelectable keeps it unselectable.
  if (sources.size() != 1) return nullptr;
  TYRNRasterLayer* raster = AsRaster(sources[0]);
  return raster ? raster->GetGDBLayer() : nullptr;
}

// The first source stands for the whole layer. Both sizes are 0 when it is missing or not a
// raster.
int TYRNMapRasterLayer::GetRasterSize(int* xSize, int* ySize) {
  std::vector<TYRNObject*> sources = SourceLayers(this);
  TYRNRasterLayer* raster = sources.empty() ? nullptr : AsRaster(sources[0]);
  *xSize = raster ? raster->GetXSize() : 0;
  *ySize = raster ? raster->GetYSize() : 0;
  return raster ? 1 : 0;
}

// Fills left, lower, right and upper from the projection of the first source's file. On failure it
// warns and leaves the array as it was, so callers should preset it.
void TYRNMapRasterLayer::GetBounds(double* bounds) {
  std::vector<TYRNObject*> sources = SourceLayers(this);
  TYRNRasterLayer* raster = sources.empty() ? nullptr : AsRaster(sources[0]);
  FILE* fp = raster ? raster->GetFilePointer() : nullptr;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  if (!fp || GDBProjectionIO(fp, 0, &projection) == 0) {
    IMPError(32, IMP_WARNING, "Invalid projection information in image.\n");
    return;
  }
  // The size is that of the file, which the projection describes, not that of the single channel.
  const int xSize = GDBChanXSize(fp);
  const int ySize = GDBChanYSize(fp);
  bounds[0] = projection.ul_x;
  bounds[1] = projection.ul_y;
  // With a corner at 500000 and 1000 pixels of 30 units, the right edge is 530000.
  bounds[2] = projection.ul_x + xSize * projection.pixel_x;
  bounds[3] = projection.ul_y + ySize * projection.pixel_y;
  // Pixel heights are usually negative, as rows run southwards: from 4000, 100 rows of -10 end at
  // 3000, and the swap makes 3000 the lower bound.
  if (bounds[3] < bounds[1]) std::swap(bounds[1], bounds[3]);
}

void TYRNMapRasterLayer::GetExtents(GDBVertex* lower, GDBVertex* upper) {
  // GetBounds leaves these zeros in place when the projection can't be read, so the extents are
  // then a box of no size at the origin.
  double bounds[4] = {0, 0, 0, 0};
  GetBounds(bounds);
  *lower = GDBVertex{bounds[0], bounds[1], 0};
  *upper = GDBVertex{bounds[2], bounds[3], 0};
}

int TYRNMapRasterLayer::GetPixelSizeInArea(double* width, double* height) {
  *width = *height = 0;
  TYRNMapArea* area = GetArea();
  TYRNGeoref* georef = area ? GetGeorefRef() : nullptr;
  if (!georef || !area->GetGeorefRef()) return 0;
  // The origin, one pixel to the right and one pixel down: the distances between them are the
  // pixel's width and height.
  const double rx[] = {0, 1, 0};
  const double ry[] = {0, 0, 1};
  // The lengths come from hypot rather than a plain difference, so a rotated pixel measures right
  // too: a step of 3 across and 4 along is 5 wide.
  double xs[3], ys[3];
  if (!CornersInto(georef, area->GetGeorefRef(), rx, ry, 3, xs, ys)) return 0;
  *width = std::hypot(xs[1] - xs[0], ys[1] - ys[0]);
  *height = std::hypot(xs[2] - xs[0], ys[2] - ys[0]);
  return 1;
}

int TYRNMapRasterLayer::GetPaperResolution(double* perInchX, double* perInchY) {
  *perInchX = *perInchY = 0;
  TYRNMapArea* area = GetArea();
  TYRNGeoref* georef = area ? GetGeorefRef() : nullptr;
  if (!georef || !area->GetGeorefRef()) return 0;
  const double nx = georef->GetXSize();
  const double ny = georef->GetYSize();
  // All four corners are needed, because after rotation or reprojection two opposite ones no
  // longer span the image's box.
  const double rx[] = {0, nx, 0, nx};
  const double ry[] = {0, 0, ny, ny};
  double xs[4], ys[4];
  if (!CornersInto(georef, area->GetGeorefRef(), rx, ry, 4, xs, ys)) return 0;
  const double width = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
  const double height = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
  const double scale = area->GetScale();
  // The factor takes ground units to millimetres, and 25.4 of those make an inch. An image 3000
  // pixels and 90000 m wide at scale 100000 covers 0.9 m, or 900 mm with a factor of 1000, which
  // is 35.43 inches and about 84.7 pixels per inch.
  const double units = area->GetUnitsFactor();
  // A degenerate placement has no paper size to spread the pixels over.
  if (width <= 0 || height <= 0 || scale <= 0) return 0;
  *perInchX = nx / (width / scale * units / 25.4);
  *perInchY = ny / (height / scale * units / 25.4);
  return 1;
}

// ================================================================ ports

void TYRNMapRasterLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  TYRNMapLayer::PortChanged(port, previous);
  const char* name = port ? port->GetNameRef() : nullptr;
  if (TYRNRasterLayer* now = AsRaster(port ? port->GetObject() : nullptr)) {
    // The port's name travels as user data and tells NoDataChangedCB which channel changed. The
    // pointer is borrowed from the port, not copied here.
    now->AddCallback(JNoDataValueChangedEvent::Code, NoDataChangedCB, EvImmediate, this, const_cast<char*>(name));
    // WatchSelection gives 0 when no live vector layer announces the selection yet. The file is
    // then watched, so that DataLayerCB can try again when that layer is added.
    if (!WatchSelection(1))
      if (TYRNFile* file = now->GetTYRNFile())
        file->AddCallback(JDataLayerAddedEvent::Code, DataLayerCB, EvLow, this, nullptr);
  }
  // Nothing records whether the old raster was being followed through its file or its vector
  // layer, so both callbacks are removed.
  if (TYRNRasterLayer* old = AsRaster(previous)) {
    old->RemoveCallback(JNoDataValueChangedEvent::Code, NoDataChangedCB, EvAny, this, const_cast<char*>(name));
    if (TYRNFile* file = old->GetTYRNFile())
      file->RemoveCallback(JDataLayerAddedEvent::Code, DataLayerCB, EvAny, this, nullptr);
    if (TYRNVectorLayer* events = EventObjectOf(old->GetGDBLayer()))
      events->RemoveCallback(JSelectionChangeEvent::Code, DataLayerCB, EvUrgent, this, nullptr);
  }
}

void TYRNMapRasterLayer::NoDataChangedCB(XOMEvent* event) {
  TYRNMapRasterLayer* layer = AsMapRaster(event->GetTarget());
  if (!layer) return;
  // The user data is the port name given when the callback was added, so only that channel's
  // set-up is brought up to date.
  layer->ResyncNoData(static_cast<const char*>(event->GetUserData()));
  // The map is told even when there was nothing to resync, since the channel's own value has
  // changed.
  if (TYRNMap* map = layer->GetMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, nullptr, layer));
}

// Copies the channel's no-data value into the matching transparency set-up. Answers 0 and changes
// nothing when the raster, its no-data object or the set-up is missing.
int TYRNMapRasterLayer::ResyncNoData(const char* portName) {
  TYRNRasterLayer* raster = BoundRaster(portName);
  TYRNTransparencyNoDataValue* own = raster ? raster->GetTransparencyRef() : nullptr;
  if (!own) return 0;
  // Names other than the green and blue ports, "PCTImage" among them, keep index 0, the set-up the
  // constructor makes.
  int index = 0;
  if (portName && strcasecmp(portName, "GreenImage") == 0) index = 1;
  if (portName && strcasecmp(portName, "BlueImage") == 0) index = 2;
  TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(index));
  // The set-up's no-data object is made on first use, and following the
  // channel's value is such a use.
  TYRNTransparencyNoDataValue* valueTrans = setup ? setup->GetNoDataTransparency() : nullptr;
  if (!valueTrans) return 0;
  const int type = raster->GetDataType();
  // Ranges depend on the data type, so they are reset for the new channel's type along with its
  // no-data value.
  setup->ResetRanges(type);
  valueTrans->ResetNoDataValue(FactoryGetNoDataValue(type, own->GetNoDataValue(), 0));
  // A no-data painter is built with the old value and would go on painting those pixels, so it is
  // dropped here and has to be set again.
  SetNoDataColor(nullptr, 0);
  return 1;
}

// ================================================================ pixel operators

int TYRNMapRasterLayer::HasOpacity() { return GetNamedChild(kBlendName) ? 1 : 0; }

int TYRNMapRasterLayer::HasNoDataColor() { return GetNamedChild(kNoDataName) ? 1 : 0; }

// A missing blend means fully opaque. SetOpacity never creates one for 100, so the two ways of
// saying opaque can't disagree.
double TYRNMapRasterLayer::GetOpacity() {
  auto* blend = dynamic_cast<TYRNPixelOperator*>(GetNamedChild(kBlendName));
  return blend ? blend->GetValue() : 100.0;
}

// Rebuilds the chain that drawing follows: port to no-data painter to blend. With one of the two
// missing the port gets the other directly, and with neither it is emptied.
void TYRNMapRasterLayer::RebindPixelOperator() {
  TYRNMapLayerPort* port = FindPort(kOperatorPort);
  auto* blend = dynamic_cast<TYRNPixelOperator*>(GetNamedChild(kBlendName));
  auto* noData = dynamic_cast<TYRNPixelDecorator*>(GetNamedChild(kNoDataName));
  if (noData) noData->SetPixelOperator(blend);
  TYRNObject* head = noData ? static_cast<TYRNObject*>(noData) : blend;
  // Setting the same object again would be a needless port change.
  if (port && port->GetObject() != head) port->SetObject(head);
}

// Answers 1 only when the opacity changed; a layer without the operator port can't have one and
// answers 0.
int TYRNMapRasterLayer::SetOpacity(double percent) {
  if (!FindPort(kOperatorPort)) return 0;
  if (percent == GetOpacity()) return 0;
  if (TYRNObject* old = GetNamedChild(kBlendName)) {
    // Nothing may keep drawing through the operator being destroyed.
    if (auto* noData = dynamic_cast<TYRNPixelDecorator*>(GetNamedChild(kNoDataName))) noData->SetPixelOperator(nullptr);
    TYRNMapLayerPort* port = FindPort(kOperatorPort);
    if (port->GetObject() == old) port->SetObject(nullptr);
    // The old blend must be gone before the new one is made, since both carry the same child name
    // and lookups go by that name.
    old->DestroyNow();
  }
  // The fraction is cut off, so 62.7 is stored as 62.
  if (percent != 100.0) new TYRNPixelBlend(this, kBlendName, static_cast<int>(percent));
  // Links the new blend, or none, back under the no-data painter and into the port.
  RebindPixelOperator();
  SendEvent(new LYROpacityChangedEvent(this));
  return 1;
}

void TYRNMapRasterLayer::ShowNoDataPixels() {
  // Set-ups a layer lacks are skipped, so a layer with one channel passes through here unharmed.
  for (int i = 0; i < 3; ++i)
    if (TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(i)))
      setup->GetNoDataTransparency()->SetVisibilityOnNoDataValue(1);
}

void TYRNMapRasterLayer::SetNoDataTransparent(int on) {
  const size_t sources = SourceLayers(this).size();
  // Only as many set-ups as there are sources are touched, and three at most.
  for (size_t i = 0; i < sources && i < 3; ++i)
    if (TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(static_cast<int>(i))))
      setup->SetNoDataTransparent(on);
}

// The caller owns both the array and the colour in it. There is one colour for the whole layer,
// not one per channel, and null with a count of 0 when no painter is set.
TYRNColor** TYRNMapRasterLayer::GetNoDataColors(int* count) {
  auto* noData = dynamic_cast<TYRNPixelNoDataValueColor*>(GetNamedChild(kNoDataName));
  if (!FindPort(kOperatorPort) || !noData) {
    if (count) *count = 0;
    return nullptr;
  }
  // A painter without a colour is reported as black.
  unsigned char r = 0, g = 0, b = 0;
  if (noData->GetColorEx()) noData->GetColorEx()->GetRGBColor(&r, &g, &b);
  auto** colours = static_cast<TYRNColor**>(calloc(1, sizeof(TYRNColor*)));
  colours[0] = new TYRNColor(nullptr, nullptr, r, g, b);
  if (count) *count = 1;
  return colours;
}

// Null or empty colours remove the painter, while a colour installs one between the port and the
// blend. Channels whose no-data is valid as transparent get 255 in place of their part of the
// colour. Answers whether anything changed, and sends one event if so.
int TYRNMapRasterLayer::SetNoDataColor(TYRNColor** colours, int) {
  const std::vector<TYRNObject*> sources = SourceLayers(this);
  const int sourceCount = static_cast<int>(std::min<size_t>(sources.size(), 3));
  TYRNTransparencyNoDataValue* valueTrans[3] = {nullptr, nullptr, nullptr};
  // Asking for the object creates it on first use, so after this loop each set-up that exists has
  // one.
  for (int i = 0; i < 3; ++i)
    if (TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(i)))
      valueTrans[i] = setup->GetNoDataTransparency();

  int changed = 0;
  // Passing colours makes the no-data pixels visible so that they can be painted; passing null
  // turns that off.
  for (int i = 0; i < sourceCount; ++i)
    if (valueTrans[i] && valueTrans[i]->SetVisibilityOnNoDataValue(colours ? 1 : 0)) changed = 1;

  TYRNMapLayerPort* port = FindPort(kOperatorPort);
  auto* blend = dynamic_cast<TYRNPixelOperator*>(GetNamedChild(kBlendName));
  auto validAt = [&](int i) { return valueTrans[i] && valueTrans[i]->IsValidNoDataValue(); };
  // The painter is taken out of the port, with the blend in its place, before it is destroyed, so
  // the port never holds a dead object.
  auto dropDecorator = [&] {
    TYRNObject* noData = GetNamedChild(kNoDataName);
    if (!noData) return false;
    if (port && port->GetObject() == noData) port->SetObject(blend);
    noData->DestroyNow();
    return true;
  };

  if (!colours || !colours[0]) {
    // Even without a painter the port is put right here, so that the blend is what it holds.
    if (port && port->GetObject() != blend) port->SetObject(blend);
    if (dropDecorator()) changed = 1;
  } else if (port) {
    // Green and blue fall back to red's value when they have no set-up of their own, which is the
    // case for a layer with one channel.
    const double nd0 = valueTrans[0] ? valueTrans[0]->GetNoDataValue() : 0.0;
    double nd1 = nd0, nd2 = nd0;
    unsigned char r = 0, g = 0, b = 0;
    colours[0]->GetRGBColor(&r, &g, &b);
    // Asking for (10, 20, 30) with only the first of three channels valid gives (255, 20, 30).
    if (validAt(0)) r = 255;
    const int rgbKind = RGBKindOf(this);
    bool allValid = validAt(0);
    if (sourceCount == 3) {
      if (validAt(1)) g = 255;
      if (validAt(2)) b = 255;
      if (valueTrans[1]) nd1 = valueTrans[1]->GetNoDataValue();
      if (valueTrans[2]) nd2 = valueTrans[2]->GetNoDataValue();
      allValid = allValid && validAt(1) && validAt(2);
    } else if (rgbKind == 1) {
      // Here one channel stands for all three, so the colour becomes the grey made from its red
      // part.
      g = b = r;
    }
    // Assumed until the last but one case below finds the same colour already installed.
    changed = 1;
    auto* current = dynamic_cast<TYRNPixelNoDataValueColor*>(GetNamedChild(kNoDataName));
    unsigned char cr = 0, cg = 0, cb = 0;
    if (current && current->GetColorEx()) current->GetColorEx()->GetRGBColor(&cr, &cg, &cb);
    if (allValid) {
      // Every channel hides its no-data pixels: nothing is left to paint.
      if (port->GetObject() != blend) port->SetObject(blend);
      // The port was given the blend first, so here the painter is merely destroyed.
      dropDecorator();
    } else if (current && current->GetColorEx() && cr == r && cg == g && cb == b) {
      // The colour is the same but the blend may be another one by now, so the link is renewed.
      current->SetPixelOperator(blend);
      if (port->GetObject() != current) port->SetObject(current);
      changed = 0;
    } else {
      // The old painter goes first because the new one takes the same child name.
      dropDecorator();
      XOMColorEx copy(r, g, b);
      auto* made = new TYRNPixelNoDataValueColor(this, kNoDataName, blend, &copy, nd0, nd1, nd2);
      port->SetObject(made);
    }
  }
  // A single event at the end covers all channels together.
  if (changed) SendEvent(new LYRNoDataValueChangedEvent(this));
  return changed;
}

// ================================================================ transparency

StringList TYRNMapRasterLayer::GetTransparencyRanges(int* count) {
  const std::vector<TYRNObject*> sources = SourceLayers(this);
  StringList list = nullptr;
  for (size_t i = 0; i < sources.size() && i < 3; ++i) {
    TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(static_cast<int>(i)));
    // A source without a set-up adds no string, while one without ranges adds an empty string.
    if (!setup) continue;
    HeapText text(setup->GetRangeText());
    list = AddStringToList(list, text ? text.get() : "");
  }
  // This counts the layer's sources, not the strings in the list.
  if (count) *count = static_cast<int>(sources.size());
  return list;
}

// One value per source, in source order and without the limit of three. The array comes from
// malloc and the caller frees it; no sources give null.
double* TYRNMapRasterLayer::GetNoDataValues(int* count) {
  const std::vector<TYRNObject*> sources = SourceLayers(this);
  if (count) *count = static_cast<int>(sources.size());
  if (sources.empty()) return nullptr;
  auto* values = static_cast<double*>(malloc(sources.size() * sizeof(double)));
  for (size_t i = 0; i < sources.size(); ++i) {
    TYRNRasterLayer* raster = AsRaster(sources[i]);
    TYRNTileLayer* tiles = raster ? raster->GetFullResTileLayerRef() : nullptr;
    // A full-resolution layer mirrors no other: its own tiles are the ones.
    if (!tiles && raster && raster->HasTileLayer()) tiles = raster->GetTileLayerRef();
    // The undefined marker holds the place of a source without tiles, so positions still match the
    // sources.
    values[i] = tiles ? tiles->GetNoDataValue() : TYRNTileLayer::GetBGValueUndefined();
  }
  return values;
}

// Null ranges switch transparency off everywhere, a list sets the ranges source by source, and a
// list with no positive count does nothing. Answers 1 and sends one event if something changed.
int TYRNMapRasterLayer::SetTransparencyRanges(StringList ranges, int count, int enable) {
  int changed = 0;
  if (ranges && count > 0) {
    const std::vector<TYRNObject*> sources = SourceLayers(this);
    // Stops at the shortest of the sources, three set-ups, the count and the list's null end.
    for (size_t i = 0; i < sources.size() && i < 3 && static_cast<int>(i) < count && ranges[i]; ++i) {
      TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(static_cast<int>(i)));
      TYRNRasterLayer* raster = AsRaster(sources[i]);
      if (!setup || !raster) continue;
      const char* text = ranges[i];
      const int differed = setup->SetRanges(raster->GetDataType(), text);
      // Empty text is never shown as transparent, whatever enable says.
      const int flagChanged = setup->SetVisible(enable && *text ? 1 : 0);
      // Hiding a channel whose new text is empty doesn't count by itself; the change is then
      // reported only if the ranges differed.
      if (differed || (flagChanged && *text)) changed = 1;
    }
  } else if (!ranges) {
    // All three set-ups are visited rather than just those with a source, so none is left switched
    // on.
    for (int i = 0; i < 3; ++i)
      if (TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(i)))
        if (setup->SetVisible(0)) changed = 1;
  }
  if (changed) SendEvent(new LYRTransparencyChangedEvent(this));
  return changed;
}

// ================================================================ histograms

char* TYRNMapRasterLayer::NormalizeChannelName(const char* name) {
  static const char* const kImages[] = {"RedImage", "GreenImage", "BlueImage", "PCTImage"};
  // Runs parallel to the first three image names: the table at position 1 belongs to the image at
  // position 1, so "greenlut" gives "GreenImage".
  static const char* const kLUTs[] = {"RedLUT", "GreenLUT", "BlueLUT"};
  if (!name) return nullptr;
  // The result is a heap string in the listed spelling, which the caller frees. A name on neither
  // list, "BitmapImage" for one, gives null.
  for (const char* image : kImages)
    if (strcasecmp(name, image) == 0) return _HString(image);
  for (int i = 0; i < 3; ++i)
    if (strcasecmp(name, kLUTs[i]) == 0) return _HString(kImages[i]);
  return nullptr;
}

// The raster keeps one actual and one approximate histogram. This returns the kept one unless
// recompute is set, else makes one and leaves it with the raster, so the caller must not destroy
// it.
TYRNHistogram* TYRNMapRasterLayer::GetHistogram(const char* name, int recompute, int actual, TYRNObject* view) {
  HeapText port(NormalizeChannelName(name));
  TYRNRasterLayer* raster = port ? BoundRaster(port.get()) : nullptr;
  if (!raster) return nullptr;
  TYRNHistogram* histogram = actual ? raster->GetActualHistogram() : raster->GetApproxHistogram();
  if (histogram && recompute) {
    // Detached first, so that the raster no longer counts it among its children when it is
    // destroyed.
    histogram->ChangeParent(nullptr);
    histogram->DestroyNow();
    histogram = nullptr;
  }
  if (!histogram) {
    // This setting outranks the actual argument: while it is on, a new histogram is approximate
    // even if the actual one was asked for.
    if (approximateHistogram) {
      // The library may not offer the approximate count; that is no
      // histogram, not a failure of the caller.
      IMPTrapCallBody([&] { histogram = raster->ComputeApproximateHistogram(nullptr, nullptr); });
    } else if (actual) {
      histogram = BuildActualHistogram(port.get());
    } else {
      histogram = ComputeHistogramFromVisibleRegion(port.get(), 0, view);
    }
  }
  // As a child of the raster it lives as long as the channel does, not just as long as this layer.
  if (histogram && histogram->GetParent() != raster) histogram->ChangeParent(raster);
  return histogram;
}

// Like GetHistogram, but a new count can leave out transparent values.
TYRNHistogram* TYRNMapRasterLayer::GetHistogramWithTransparency(const char* name, int recompute) {
  HeapText port(NormalizeChannelName(name));
  TYRNRasterLayer* raster = port ? BoundRaster(port.get()) : nullptr;
  if (!raster) return nullptr;
  // This is the same slot GetHistogram uses for approximate counts, so without recompute the
  // result may be one made without regard to transparency.
  TYRNHistogram* histogram = raster->GetApproxHistogram();
  if (histogram && recompute) {
    histogram->ChangeParent(nullptr);
    histogram->DestroyNow();
    histogram = nullptr;
  }
  if (!histogram) {
    Debug("[[ HISTOGRAM ]] Use transparent value in computation\n");
    int index = 0;
    // An exact comparison will do, because NormalizeChannelName has already given the name its
    // listed spelling.
    if (strcmp(port.get(), "GreenImage") == 0) index = 1;
    if (strcmp(port.get(), "BlueImage") == 0) index = 2;
    TYRNMapRasterLayerTransparency* setup = AsSetup(GetTransparencySetup(index));
    auto* valueTrans =
        setup ? dynamic_cast<TYRNTransparencyNoDataValue*>(setup->GetNamedChild("VALUE_TRANS")) : nullptr;
    // Transparency is left out of the count when the set-up has no no-data object yet; the lookup
    // by name avoids creating one.
    const int useTransparency = valueTrans ? valueTrans->IsValidTransparent() : 0;
    Debug("[[ HISTOGRAM ]] Is Transparency available  [[ %d  ]]\n", useTransparency);
    histogram = ComputeHistogramFromVisibleRegion(port.get(), useTransparency, nullptr);
  }
  if (histogram && histogram->GetParent() != raster) histogram->ChangeParent(raster);
  return histogram;
}

TYRNHistogram* TYRNMapRasterLayer::ComputeHistogramFromVisibleRegion(const char* name, int useTransparency,
                                                                     TYRNObject* view) {
  Debug("TYRNMapRGBLayer::ComputeHistogramFromVisibleRegion().\n");
  if (!view)
    if (TKVApp* app = GetTKVApp()) view = app->GetActiveView();
  // With neither a view nor the hook there is no visible region to count, and callers get null.
  if (!view || !gRasterSeams.visibleTileLayer) return nullptr;
  XOMRect rect;
  // The hook hands back the tiles on view and fills the rectangle that limits the count.
  TYRNTileLayer* tiles = gRasterSeams.visibleTileLayer(view, this, name, &rect);
  if (!tiles) return nullptr;
  return TYRNHistogram::TileHistogram(tiles, &rect, 0, nullptr, nullptr, useTransparency);
}

TYRNHistogram* TYRNMapRasterLayer::BuildActualHistogram(const char* name) {
  // A name already normalised maps to itself, so GetHistogram can pass its own here and other
  // callers may use a LUT port's name.
  HeapText port(NormalizeChannelName(name));
  TYRNRasterLayer* raster = port ? BoundRaster(port.get()) : nullptr;
  return raster ? raster->BuildActualHistogram() : nullptr;
}

// ================================================================ selection

void TYRNMapRasterLayer::SetSelectable(int on) {
  if (on == IsSelectable()) return;
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) {
    // Without a GDB layer the flag is forced off whatever was asked, and no event is sent.
    StoreSelectable(0);
    return;
  }
  StoreSelectable(on);
  // The GDB layer keeps the opposite sense: selectable means its selection is not locked.
  GDBSetLockLayerSelectionStatus(gdb, on ? 0 : 1);
  SendEvent(new VLYRSelectableChangedEvent(this));
  // Others that follow the same vector data hear of the change through its own object, not through
  // this map layer.
  if (TYRNVectorLayer* events = EventObjectOf(gdb)) events->SendEvent(new VLYRSelectableChangedEvent(events));
}

// Starts following the channel's selection and answers 1 if it could. Zero for on does nothing
// here; the callback is removed in PortChanged when the raster is replaced.
int TYRNMapRasterLayer::WatchSelection(int on) {
  if (!on) return 0;
  GDBLayer_t* gdb = GetGDBLayer();
  StoreSelectable(gdb ? 1 : 0);
  TYRNVectorLayer* events = EventObjectOf(gdb);
  // With no live object to follow, the 0 tells PortChanged to wait for the file to add one.
  if (!events) return 0;
  events->AddCallback(JSelectionChangeEvent::Code, DataLayerCB, EvUrgent, this, nullptr);
  SetSelectable(1);
  return 1;
}

// Serves two events: a change of selection goes straight to the highlight, and a layer added to
// the file first has to prove to be this channel's own.
void TYRNMapRasterLayer::DataLayerCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapRasterLayer*>(event->GetTarget());
  if (!layer) return;
  if (auto* added = dynamic_cast<JDataLayerAddedEvent*>(event)) {
    if (!layer->IsA("TYRNMapRasterLayer")) return;
    TYRNLayer* addedLayer = added->GetLayer();
    if (!addedLayer || !addedLayer->IsA("TYRNVectorLayer")) return;
    GDBLayer_t* gdb = static_cast<TYRNVectorLayer*>(addedLayer)->GetGDBLayer();
    // Other vector layers added to the same file are ignored; only the one sharing this layer's
    // GDB layer is followed.
    if (!EventObjectOf(gdb) || gdb != layer->GetGDBLayer()) return;
    layer->WatchSelection(1);
  }
  // Reached after a late start of watching too, so a selection made before that shows at once.
  layer->UpdateSelectionHighlight();
}

// Rebuilds the highlight from the GDB layer's present selection. It does nothing for a layer
// without a highlight, a GDB layer or a raster source.
void TYRNMapRasterLayer::UpdateSelectionHighlight() {
  auto* highlight = dynamic_cast<TYRNSelectionHighlightRaster*>(GetNamedChild(kHighlightName));
  GDBLayer_t* gdb = GetGDBLayer();
  if (!highlight || !gdb) return;
  std::vector<TYRNObject*> sources = SourceLayers(this);
  TYRNRasterLayer* raster = sources.empty() ? nullptr : AsRaster(sources[0]);
  if (!raster) return;
  // Stays -1 when the channel has no join, which BuildSelection then receives in place of a field.
  int joinField = -1;
  if (GDBJoinInfo_t* joins = GDBRasterReadJoins(raster->GetFilePointer(), raster->GetIndex())) {
    // Only the first join is looked at, and its field number is copied out before the joins are
    // freed.
    if (joins[0].nJoin != -1) joinField = joins[0].nForeignKey;
    GDBDestroyJoinInfo(joins);
  }
  highlight->BuildSelection(raster->GetDataType(), gdb, joinField);
}

// ================================================================ burning

void TYRNMapRasterLayer::RasterizeInto(TYRNMapLayer* clip, int selectedOnly) {
  const bool bitmap = IsA("TYRNMapBitmapLayer");
  // An RGB layer is burnt from its red channel alone, and a layer that is neither RGB nor bitmap
  // from "PCTImage".
  const char* sourcePort = IsA("TYRNMapRGBLayer") ? "RedImage" : bitmap ? "BitmapImage" : "PCTImage";
  TYRNRasterLayer* source = BoundRaster(sourcePort);
  TYRNMapLayerPort* clipPort = clip ? clip->FindPort("BitmapImage") : nullptr;
  auto* target = clipPort ? dynamic_cast<TYRNLayer*>(clipPort->GetObject()) : nullptr;
  FMFileManager* manager = GetProjectFileManager();
  if (!source || !target || !manager) return;
  // The handles come from the project's file manager by file id, one for the source and one for
  // the clip, as the two may be different files.
  FILE* sourceFile = manager->GetFileHandle(GetFileId());
  FILE* clipFile = manager->GetFileHandle(clip->GetFileId());
  if (!sourceFile || !clipFile) return;
  if (bitmap) {
    // A bitmap is copied bit for bit, so selectedOnly has no effect on it.
    GDBBitmapCopy(sourceFile, nullptr, source->GetIndex(), clipFile, nullptr, target->GetIndex(), nullptr, nullptr,
                  nullptr);
  } else if (gRasterSeams.convertRasterToBitmap) {
    gRasterSeams.convertRasterToBitmap(sourceFile, source->GetIndex(), selectedOnly, clipFile, target->GetIndex());
  }
}

// Burns only the given shapes by selecting them for the length of the call. Without ids or a GDB
// layer there is nothing to select by, so the whole raster is burnt.
void TYRNMapRasterLayer::RasterizeShapesInto(TYRNMapLayer* clip, const int* ids, int count) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!ids || !gdb) {
    RasterizeInto(clip, 0);
    return;
  }
  // Must come before the burn, which is told to take selected values only and reads them from this
  // selection.
  GDBSetLayerSelection(gdb, ids, count);
  RasterizeInto(clip, 1);
  // The clip layer reads the selection to remember which shapes it holds.
  if (auto* clipLayer = dynamic_cast<TYRNMapClipBitmapLayer*>(clip)) clipLayer->SetSource(this, 1);
  // Comes last because both the burn and SetSource depend on the selection.
  GDBRemoveLayerSelection(gdb, ids, count);
}
