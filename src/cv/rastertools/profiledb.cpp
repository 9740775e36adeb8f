// The profile database of a raster map layer: the traced samples of the
// profile line, the channel values along it, and the following of the
// user's selection and of the image's tiles.
#include "cv/rastertools/profiledb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/proj/conunits.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/editing/selectioniterator.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/wuevents.h"

namespace {

// Rebuild gives these to channels 0, 1 and 2 when no earlier colour was kept for them; a higher
// index would get black.
const XOMColor kDefaultColours[] = {XOMColor(255, 0, 0), XOMColor(0, 255, 0), XOMColor(0, 0, 255)};

// Null when the layer is null, has no such port, or the port holds something other than a raster
// layer, so callers need one test for all three.
TYRNRasterLayer* PortLayer(TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* found = layer ? layer->FindPort(port) : nullptr;
  return found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
}

TYRNGeoref* ChannelGeoref(TYRNRasterLayer* channel) { return channel ? channel->GetFileGeorefRef() : nullptr; }

// Gives 0 without a georeference or projection. A result of 3 therefore implies a projection,
// which lets ComputeSamples dereference it unchecked.
int GeorefKind(TYRNGeoref* georef) {
  if (!georef) return 0;
  const ProjInfo_t* projection = georef->GetProjectionRef();
  return projection ? DecodeGeosys(projection->geosys, nullptr) : 0;
}

// Bresenham for all directions in one loop: dy is held negative and one error term serves both
// axes. Both end cells are included, so max(|dx|, |dy|) + 1 cells come out, at least one. From
// (0,0) to (3,1) the error starts at 2 and the cells are (0,0), (1,0), (2,1), (3,1).
void Walk(int x0, int y0, int x1, int y1, std::vector<std::pair<int, int>>* cells) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    cells->emplace_back(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    // Taken once before both tests, so that a diagonal step judges x and y by the same error; the
    // first branch already changes error.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace

// Spreads each segment's length evenly over its cells, so the pieces add up to the length of the
// line. From (0.5,0.5) to (3.5,0.5) the length is 3 over 4 cells, 0.75 each. A single vertex gives
// one pixel of length 0, and no vertices give an empty result.
std::vector<ProfileTracedPixel> TracePolylinePixels(const double* xs, const double* ys, int count) {
  std::vector<ProfileTracedPixel> traced;
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i + 1 < count || (i == 0 && count == 1); ++i) {
    const int j = count == 1 ? 0 : i + 1;
    cells.clear();
    // floor and not a plain cast: -0.5 must fall in cell -1, where a cast would pull it into cell
    // 0 and make a point off the image look like one on it.
    Walk(static_cast<int>(std::floor(xs[i])), static_cast<int>(std::floor(ys[i])), static_cast<int>(std::floor(xs[j])),
         static_cast<int>(std::floor(ys[j])), &cells);
    const double length = std::hypot(xs[j] - xs[i], ys[j] - ys[i]);
    const double piece = length / static_cast<double>(cells.size());
    // Where two segments meet their shared pixel is sampled once.
    size_t first = 0;
    // The traced entries hold cell centres, so floor brings back the cell number for the
    // comparison.
    if (!traced.empty() && static_cast<int>(std::floor(traced.back().pixel)) == cells[0].first &&
        static_cast<int>(std::floor(traced.back().line)) == cells[0].second) {
      // The shared pixel takes the new segment's piece as well, or the total would come out short.
      // If a segment of length 2 over 3 cells follows the example of four 0.75 pieces, the shared
      // pixel gets 0.75 + 0.667 and the sum is 5.
      traced.back().pieceLength += piece;
      first = 1;
    }
    for (size_t k = first; k < cells.size(); ++k)
      traced.push_back({cells[k].first + 0.5, cells[k].second + 0.5, piece});
  }
  return traced;
}

// ------------------------------------------------------------ construction

TYRNProfileDB::TYRNProfileDB(TYRNMapLayer* profiled) : TYRNObject(profiled, "TYRNProfileDB") {
  // A function-local static is initialised once, so the class is registered when the first
  // database is constructed and not again for later ones.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNProfileDB", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  // The profile is worked out again from the image; a saved project never
  // carries it.
  SetSerializable(0);
  // The order matters from here on: CollectChannels reads layer, Reset draws the starting line in
  // area, and Rebuild samples the channels along that line.
  layer = profiled;
  area = profiled ? profiled->GetArea() : nullptr;
  CollectChannels();
  Reset();
  Rebuild();
}

// DestroyRespond sets destroying and unhooks itself, so the callbacks are taken off here only when
// that flag is still clear.
TYRNProfileDB::~TYRNProfileDB() {
  if (!destroying) {
    destroying = 1;
    Unhook(1);
  }
}

// Channels are packed: a port without a raster layer is skipped, so a channel's index need not be
// its port's place in the list. Other layer kinds leave the list empty, and with no first channel
// there is no georeference and hence no samples.
void TYRNProfileDB::CollectChannels() {
  channels.clear();
  if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    const char* const ports[] = {"RedImage", "GreenImage", "BlueImage"};
    for (int i = 0; i < (rgb->IsGreyLayer() ? 1 : 3); ++i)
      if (TYRNRasterLayer* channel = PortLayer(layer, ports[i])) channels.push_back(channel);
  } else if (dynamic_cast<TYRNMapPCTLayer*>(layer) || dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    if (TYRNRasterLayer* channel = PortLayer(layer, "PCTImage")) channels.push_back(channel);
  }
}

TYRNRasterLayer* TYRNProfileDB::GetChannel(int index) const {
  return index >= 0 && index < static_cast<int>(channels.size()) ? channels[static_cast<size_t>(index)] : nullptr;
}

// Leaves userCount alone; a view that wants to keep the database alive counts itself with Acquire
// and gives that up with Release. A new database is found again by its child name.
TYRNProfileDB* TYRNProfileDB::GetOrCreate(TYRNMapLayer* layer) {
  if (!layer) return nullptr;
  if (auto* found = dynamic_cast<TYRNProfileDB*>(layer->GetNamedChild("TYRNProfileDB"))) return found;
  return new TYRNProfileDB(layer);
}

// Does not create: null when the layer has no database, and then nothing was counted.
TYRNProfileDB* TYRNProfileDB::Acquire(TYRNObject* layer) {
  auto* found = layer ? dynamic_cast<TYRNProfileDB*>(layer->GetNamedChild("TYRNProfileDB")) : nullptr;
  if (found) ++found->userCount;
  return found;
}

void TYRNProfileDB::Release(TYRNObject* layer) {
  auto* found = layer ? dynamic_cast<TYRNProfileDB*>(layer->GetNamedChild("TYRNProfileDB")) : nullptr;
  if (!found) return;
  // A view letting go while the database announces its own end must not
  // end it a second time from inside that announcement.
  if (--found->userCount <= 0 && !found->destroying) found->DestroyNow();
}

// On success both ids are the same. Later profileLayerId may move to a layer the user selected,
// while ownedLayerId stays with the one made here.
void TYRNProfileDB::CreateProfileLayer() {
  TYRNMap* map = area ? area->GetMap() : nullptr;
  if (!map) return;
  profileLayerId = map->NewVectorLayer(area, nullptr, "Profile");
  profileLayer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(profileLayerId));
  if (profileLayer) {
    ownsProfileLayer = 1;
    ownedLayerId = profileLayerId;
  } else {
    profileLayerId = -1;
  }
}

// Returns to the defaults and draws a new starting line. When the area, the layer or the shape
// can't be had, it stops with shapeId at -1, which ComputeSamples takes as no line.
void TYRNProfileDB::Reset() {
  shapeId = -1;
  ownsProfileLayer = 0;
  profileLayer = nullptr;
  profileLayerId = -1;
  ownedLayerId = -1;
  distanceAxis = 1;
  currentChannel = 0;
  channelCount = sampleCount = 0;
  userCount = 0;
  records.clear();
  samples.clear();
  order.clear();
  savedColours.clear();
  savedShown.clear();
  savedCount = savedCurrentChannel = 0;
  if (!area) return;
  CreateProfileLayer();
  if (!profileLayer) return;
  shapeId = profileLayer->CreateShape(-1, nullptr);
  if (shapeId < 0) return;
  // With x0 = 0 and x1 = 400 the ends below come to x = 100 and x = 300, both at the mean of y0
  // and y1.
  const ANCRect r = area->GetGroundRect();
  // A horizontal line across the middle half of the area.
  const GDBVertex line[2] = {{(3 * r.x0 + r.x1) / 4, (r.y0 + r.y1) / 2, 0},
                             {(3 * r.x1 + r.x0) / 4, (r.y0 + r.y1) / 2, 0}};
  profileLayer->SetShapeVertices(shapeId, 2, line);
}

// ------------------------------------------------------------ recomputing

void TYRNProfileDB::FreeProfile() {
  // The 0 keeps area, layer and profileLayer, which the rest of Rebuild needs to sample the line
  // and hook up again.
  Unhook(0);
  samples.clear();
  records.clear();
  order.clear();
  channelCount = sampleCount = 0;
}

// Carries the display settings over by channel index, drops the old profile, samples the line,
// reads the channel values and then tells the views. Everything handed out by GetChannelRecord or
// GetSample before this call is stale afterwards.
void TYRNProfileDB::Rebuild() {
  // With no records, as in the constructor's call, the saved lists stay as they are; Reset emptied
  // them, so the default colours apply.
  if (!records.empty()) {
    savedColours.clear();
    savedShown.clear();
    for (const ProfileChannelRecord& record : records) {
      savedColours.push_back(record.colour);
      savedShown.push_back(record.shown);
    }
  }
  savedCurrentChannel = currentChannel;
  // Must be read before FreeProfile, which sets channelCount to 0.
  savedCount = channelCount;
  FreeProfile();
  ComputeSamples();
  channelCount = static_cast<int>(channels.size());
  records.resize(static_cast<size_t>(channelCount));
  const char* word = NLSLookup("@@Channel");
  for (int i = 0; i < channelCount; ++i) {
    ProfileChannelRecord& record = records[static_cast<size_t>(i)];
    TYRNRasterLayer* channel = channels[static_cast<size_t>(i)];
    record.shown = 1;
    record.dataType = channel->GetDataType();
    // Fits the 16 bytes: up to 11 of the word, the line break, three digits and the closing zero.
    std::snprintf(record.label, sizeof record.label, "%.11s\n%d", word ? word : "Channel", i + 1);
    // One value per sample, 0 to begin with, so that index k means the same place in values and
    // samples even where nothing is read.
    record.values.assign(static_cast<size_t>(sampleCount), 0.0);
    TYRNTileLayer* tiles = channel->GetFullResTileLayerRef();
    if (!tiles) tiles = channel->GetTileLayerRef();
    const double width = tiles ? tiles->GetXSize() : 0, height = tiles ? tiles->GetYSize() : 0;
    for (int k = 0; tiles && k < sampleCount; ++k) {
      const ProfileSample& sample = samples[static_cast<size_t>(k)];
      // A line may run beyond the image. Those samples keep the value 0 and take part in the
      // minimum, maximum, mean and integral. Without tiles the loop does not run and all values
      // stay 0.
      if (sample.pixel < 0 || sample.line < 0 || sample.pixel >= width || sample.line >= height) continue;
      int valid = 0;
      // The sample lies at a pixel centre, so the cast drops the half: 12.5 reads pixel 12.
      // Negative positions were skipped above.
      const double value = tiles->GetValue(static_cast<int>(sample.pixel), static_cast<int>(sample.line), &valid);
      record.values[static_cast<size_t>(k)] = value;
    }
    // savedCount guards against reading past the saved lists when there are more channels now than
    // before.
    const bool saved = !savedColours.empty() && i < savedCount;
    record.SetColour(saved ? savedColours[static_cast<size_t>(i)] : i < 3 ? kDefaultColours[i] : XOMColor(0, 0, 0));
    // The record was just set to shown, so this sends a change event of its own only for a channel
    // whose saved flag differs from 1.
    if (!savedShown.empty() && i < savedCount) SetChannelShown(i, savedShown[static_cast<size_t>(i)]);
  }
  if (savedCurrentChannel < channelCount) SetCurrentChannel(savedCurrentChannel);
  // The drawing order is simply 0, 1, 2 and so on, and stays empty when there is nothing to draw.
  if (channelCount && sampleCount)
    for (int i = 0; i < channelCount; ++i) order.push_back(i);
  // FreeProfile took the old callbacks off, so hooking up here leaves one set of them however
  // often the profile is rebuilt.
  Hook();
  SendEvent(new WDBChangeEvent(this));
}

// A line from (5,0) to (2,3) is reversed since 5 > 2; with equal x the smaller y goes first. Fewer
// than two vertices are left alone.
void TYRNProfileDB::OrderVertices(GDBVertex* vertices, int count) {
  if (count < 2) return;
  const GDBVertex& first = vertices[0];
  const GDBVertex* other = &vertices[count - 1];
  // The ends of a closed line are equal and would decide nothing. For (4,4), (1,1), (6,2), (4,4)
  // the second vertex is compared instead, and 4 > 1 reverses it.
  if (first.x == other->x && first.y == other->y) other = &vertices[1];
  if (first.x > other->x || (first.x == other->x && first.y > other->y)) {
    std::reverse(vertices, vertices + count);
    ::DebugOver(1, "OrderVertices() - reversing vertices...\n");
  }
}

// Turns the line's vertices into samples with pixel, map position and running distance. Without a
// data layer, shape, vertices or georeference it leaves no samples, which the rest of the class
// treats as an empty profile.
void TYRNProfileDB::ComputeSamples() {
  samples.clear();
  sampleCount = 0;
  GDBLayer_t* gdb = GetProfileLayerHandle();
  TYRNRasterLayer* first = GetChannel(0);
  TYRNGeoref* georef = ChannelGeoref(first);
  GDBShape* shape = gdb && shapeId >= 0 ? GDBGetShape(gdb, shapeId) : nullptr;
  if (!shape) return;
  std::vector<GDBVertex> vertices;
  if (shape->nVertices > 0 && shape->pasVertices)
    vertices.assign(shape->pasVertices, shape->pasVertices + shape->nVertices);
  // The vertices were copied out above, so the shape can go before the next early return and is
  // released on that path too.
  GDBShapeFree(gdb, shape);
  if (vertices.empty() || !georef) return;
  // Works on the copy; the drawn shape keeps its direction. Done before tracing so that distance 0
  // lies at the same end whichever way the user drew the line.
  OrderVertices(vertices.data(), static_cast<int>(vertices.size()));
  std::vector<double> xs, ys;
  for (const GDBVertex& v : vertices) {
    double px = 0, py = 0;
    georef->GeorefToRaster(v.x, v.y, &px, &py);
    xs.push_back(px);
    ys.push_back(py);
  }
  const std::vector<ProfileTracedPixel> traced = TracePolylinePixels(xs.data(), ys.data(), static_cast<int>(xs.size()));
  // For kind 3 the distances become metres; for other kinds they stay in the units of the map
  // coordinates.
  double factor = 1;
  if (GeorefKind(georef) == 3) factor = CONGetLinearConversionFactor(georef->GetProjectionRef()->geosys, "Meters");
  samples.resize(traced.size());
  for (size_t k = 0; k < traced.size(); ++k) {
    ProfileSample& sample = samples[k];
    // Labels count from 1, the index from 0.
    std::snprintf(sample.label, sizeof sample.label, "%d", static_cast<int>(k + 1));
    sample.pixel = traced[k].pixel;
    sample.line = traced[k].line;
    sample.pieceLength = traced[k].pieceLength;
    // The position is that of the pixel's centre, so the profile's ends can lie up to half a pixel
    // off the drawn vertices in x and y.
    georef->RasterToGeoref(sample.pixel, sample.line, &sample.mapX, &sample.mapY);
    // Adds up the steps between neighbouring centres. With mapX at 100, 130 and 160, equal mapY
    // and factor 1, the distances are 0, 30 and 60. This is separate from pieceLength, which is
    // measured in pixels.
    sample.distance = k == 0 ? 0
                             : samples[k - 1].distance + factor * std::hypot(sample.mapX - samples[k - 1].mapX,
                                                                             sample.mapY - samples[k - 1].mapY);
  }
  sampleCount = static_cast<int>(samples.size());
}

// ------------------------------------------------------------ settings

void TYRNProfileDB::SetDistanceAxis(int flag) {
  // No event for an unchanged value, which spares the views a needless redraw; the two setters
  // below do the same.
  if (flag == distanceAxis) return;
  distanceAxis = flag;
  SendEvent(new WDBChangeEvent(this));
}

void TYRNProfileDB::SetCurrentChannel(int index) {
  // The index is stored without a range check; GetChannelRecord answers null for one that does not
  // exist.
  if (index == currentChannel) return;
  currentChannel = index;
  SendEvent(new WDBChangeEvent(this));
}

void TYRNProfileDB::SetChannelShown(int index, int flag) {
  if (index < 0 || index >= static_cast<int>(records.size())) return;
  if (records[static_cast<size_t>(index)].shown == flag) return;
  records[static_cast<size_t>(index)].shown = flag;
  SendEvent(new WDBChangeEvent(this));
}

int TYRNProfileDB::IsChannelShown(int index) const {
  return index >= 0 && index < static_cast<int>(records.size()) ? records[static_cast<size_t>(index)].shown : 0;
}

// The pointer leads into records and lasts until the next Rebuild, so a view should fetch it again
// after a change event.
ProfileChannelRecord* TYRNProfileDB::GetChannelRecord(int index) {
  return index >= 0 && index < static_cast<int>(records.size()) ? &records[static_cast<size_t>(index)] : nullptr;
}

const ProfileSample* TYRNProfileDB::GetSample(int index) const {
  return index >= 0 && index < sampleCount ? &samples[static_cast<size_t>(index)] : nullptr;
}

// Without samples the statistics are 0.
double TYRNProfileDB::GetChannelMinimum(int index) const {
  // The test for empty values is needed because min_element then returns the end, which must not
  // be dereferenced.
  if (index < 0 || index >= channelCount || records[static_cast<size_t>(index)].values.empty()) return 0;
  const std::vector<double>& v = records[static_cast<size_t>(index)].values;
  return *std::min_element(v.begin(), v.end());
}

double TYRNProfileDB::GetChannelMaximum(int index) const {
  if (index < 0 || index >= channelCount || records[static_cast<size_t>(index)].values.empty()) return 0;
  const std::vector<double>& v = records[static_cast<size_t>(index)].values;
  return *std::max_element(v.begin(), v.end());
}

// Each sample weighs the same, whatever its piece length; values 10, 20 and 0 give 10, even if the
// 0 comes from beyond the image.
double TYRNProfileDB::GetChannelMean(int index) const {
  if (index < 0 || index >= channelCount || sampleCount == 0) return 0;
  double sum = 0;
  for (double value : records[static_cast<size_t>(index)].values) sum += value;
  return sum / sampleCount;
}

// Weighs each value by the line's length in its pixel, in pixel units and not in metres: four
// pieces of 0.75 with the value 8 give 24.
double TYRNProfileDB::GetChannelLineIntegral(int index) const {
  if (index < 0 || index >= channelCount) return 0;
  double sum = 0;
  const std::vector<double>& v = records[static_cast<size_t>(index)].values;
  for (size_t k = 0; k < v.size() && k < samples.size(); ++k) sum += samples[k].pieceLength * v[k];
  return sum;
}

// The first channel's georeference stands for the whole profile, as it does in ComputeSamples; 0
// without channels.
int TYRNProfileDB::GetGeosysKind() const { return GeorefKind(ChannelGeoref(GetChannel(0))); }

FILE* TYRNProfileDB::GetFileHandle() const {
  TYRNRasterLayer* first = GetChannel(0);
  return first ? first->GetFilePointer() : nullptr;
}

GDBLayer_t* TYRNProfileDB::GetProfileLayerHandle() const {
  TYRNVectorLayer* data = profileLayer ? profileLayer->GetDataLayer() : nullptr;
  return data ? data->GetGDBLayer() : nullptr;
}

// ------------------------------------------------------------ following

void TYRNProfileDB::Hook() {
  for (size_t i = 0; i < channels.size(); ++i) {
    TYRNTileLayer* tiles = channels[i]->GetFullResTileLayerRef();
    if (!tiles) continue;
    tiles->AddCallback(JTileModifiedEvent::Code, TileChangedCB, EvNormal, this,
                       reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    // Remembered because Unhook must reach these very objects, not whatever the channel would
    // return later.
    hookedTiles.push_back(tiles);
  }
  if (TYRNVectorLayer* data = profileLayer ? profileLayer->GetDataLayer() : nullptr) {
    data->AddCallback(JVectorChangeEvent::Code, LineChangedCB, EvUrgent, this,
                      reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    hookedVector = data;
  }
  // Immediate, so that the pointer is cleared while the layer is still going down and not after it
  // is gone.
  if (profileLayer)
    profileLayer->AddCallback(WObjectDestroyEvent::Code, ProfileLayerDestroyedCB, EvImmediate, this, nullptr);
  if (area) {
    area->AddCallback(WObjectDestroyEvent::Code, AreaDestroyedCB, EvImmediate, this, nullptr);
    area->AddCallback(ARELayerRemovedEvent::Code, AreaLayerRemovedCB, EvImmediate, this, nullptr);
    TYRNMap* map = area->GetMap();
    if (XOMEvObject* selection = map ? static_cast<XOMEvObject*>(map->GetSelectionNode()) : nullptr) {
      selection->AddCallback(JSelectionChangeEvent::Code, SelectionChangedCB, EvNormal, this, nullptr);
      hookedSelection = selection;
    }
  }
}

// With forget 0 the pointers to area, layer and line layer stay for the next Hook; with 1 they are
// dropped too, for when the area or the database itself is ending.
void TYRNProfileDB::Unhook(int forget) {
  // Only what Hook registered with is reached: the objects may be on
  // their way out, and each told us before it went.
  for (XOMEvObject* tiles : hookedTiles)
    tiles->RemoveCallback(JTileModifiedEvent::Code, TileChangedCB, EvAny, this, nullptr);
  hookedTiles.clear();
  if (hookedVector) hookedVector->RemoveCallback(JVectorChangeEvent::Code, LineChangedCB, EvAny, this, nullptr);
  hookedVector = nullptr;
  if (profileLayer)
    profileLayer->RemoveCallback(WObjectDestroyEvent::Code, ProfileLayerDestroyedCB, EvAny, this, nullptr);
  if (area) area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (hookedSelection)
    hookedSelection->RemoveCallback(JSelectionChangeEvent::Code, SelectionChangedCB, EvAny, this, nullptr);
  hookedSelection = nullptr;
  if (forget) {
    area = nullptr;
    profileLayer = nullptr;
    layer = nullptr;
  }
}

// Clears the waiting tile events first, so that a burst of them leads to one rebuild. This has to
// come before FollowSelection, whose Rebuild empties and refills hookedTiles.
void TYRNProfileDB::TileChangedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileDB*>(event->GetTarget());
  for (size_t i = 0; i < self->hookedTiles.size(); ++i)
    DestroyMatchingEvents(EvNormal, JTileModifiedEvent::Code, self->hookedTiles[i], self, TileChangedCB,
                          reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  self->FollowSelection();
}

void TYRNProfileDB::LineChangedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileDB*>(event->GetTarget());
  // Must precede FollowSelection for the same reason: hookedVector may be another layer's data
  // afterwards.
  DestroyMatchingEvents(EvUrgent, JVectorChangeEvent::Code, self->hookedVector, self, LineChangedCB,
                        reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
  self->FollowSelection();
}

void TYRNProfileDB::SelectionChangedCB(XOMEvent* event) {
  static_cast<TYRNProfileDB*>(event->GetTarget())->FollowSelection();
}

void TYRNProfileDB::ProfileLayerDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileDB*>(event->GetTarget());
  // Unhook still needs profileLayer, so the pointer is cleared after it.
  self->Unhook(0);
  // If the layer going away is the one the database made, there is nothing left for DestroyRespond
  // to remove.
  if (self->profileLayerId == self->ownedLayerId) self->ownsProfileLayer = 0;
  self->profileLayer = nullptr;
  self->profileLayerId = -1;
}

// Forgetting the area also keeps DestroyRespond from removing the line layer through it.
void TYRNProfileDB::AreaDestroyedCB(XOMEvent* event) { static_cast<TYRNProfileDB*>(event->GetTarget())->Unhook(1); }

void TYRNProfileDB::AreaLayerRemovedCB(XOMEvent* event) {
  static_cast<TYRNProfileDB*>(event->GetTarget())->LayerRemoved(static_cast<ARELayerRemovedEvent*>(event)->LayerId);
}

// Ends the database when either the profiled layer or the layer of the current line leaves the
// area; other layers are ignored.
void TYRNProfileDB::LayerRemoved(int layerId) {
  const bool profiled = layer && layer->GetLayerId() == layerId;
  if (!profiled && layerId != profileLayerId) return;
  // The views drop their hold on this event; nothing reaches the database
  // after it, whatever they still count.
  destroying = 1;
  SendEvent(new ARELayerRemovedEvent(this));
  userCount = 1;
  // Has to stay the last statement, since no member may be used once the object is destroyed.
  DestroyNow();
}

// Takes over the selected shape as the profile line when it belongs to a vector layer of the same
// area, then rebuilds. Anything but exactly one selected shape returns early and leaves the
// profile as it is.
void TYRNProfileDB::FollowSelection() {
  TYRNMap* map = area ? area->GetMap() : nullptr;
  if (!map) return;
  SelectionIterator selected(map);
  if (selected.Count() != 1) return;
  int layerId = -1;
  const int shape = selected.First(&layerId);
  if (layerId != -1 && shape >= 0) {
    auto* chosen = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId));
    if (chosen && chosen->GetParent() == area) {
      // Before profileLayer changes: Unhook goes through that pointer, and after the switch the
      // old layer would keep its callback.
      Unhook(0);
      profileLayer = chosen;
      profileLayerId = layerId;
      shapeId = shape;
    }
  }
  // Also reached when the selected shape is no line of this area; the current line is then sampled
  // again.
  Rebuild();
}

// ------------------------------------------------------------ destruction

void TYRNProfileDB::DestroyRespond() {
  destroying = 1;
  // Keeps area, which the removal of the line layer below depends on. With the callbacks off, that
  // removal does not come back here as an event.
  Unhook(0);
  samples.clear();
  records.clear();
  order.clear();
  savedColours.clear();
  savedShown.clear();
  // area is null when it was destroyed first, and the line layer is then left alone.
  if (ownsProfileLayer && area) {
    ownsProfileLayer = 0;
    TYRNMap* map = area->GetMap();
    // The layer it made, not the user's layer whose line it follows now.
    TYRNMapLayer* own = map ? map->FindLayerById(ownedLayerId) : nullptr;
    // Straight out of the map: the line is the database's scratch work,
    // and asking the user whether to save it would stop the closing.
    if (own) {
      map->RemoveLayersOfSource(ownedLayerId);
      own->Destroy();
    }
  }
  area = nullptr;
  layer = nullptr;
  profileLayer = nullptr;
  // The base class comes last, after the database has let go of its own layer and pointers.
  TYRNObject::DestroyRespond();
}
