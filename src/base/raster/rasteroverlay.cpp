// The raster overlay framework: the common grid and its inputs, masks and
// window, the pixel-by-pixel and run-by-run walks, and the conversion of
// a raster's selected classes into a bitmap.
#include "base/raster/rasteroverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/raster/chanrange.h"
#include "base/raster/grdpol.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// What a layer without a no-data entry counts as: no class takes it.
constexpr float kNoNoData = 2147483648.0f;

// The entry is text parsed by atof, so text that is no number counts as 0. A channel without an
// entry gets kNoNoData, which later tests can compare against like any other value.
float NoDataOf(FILE* fp, int channel) {
  const char* text = GDBFetchMetaDataEntry(fp, LAYERDEF_IMAGE, channel, "NO_DATA_VALUE");
  return text ? static_cast<float>(std::atof(text)) : kNoNoData;
}

// Pixels run from the high bit of each byte, the order Walk also writes: pixel 10 is in byte 1
// under mask 0x20.
bool Bit(const std::vector<uint8_t>& bits, int pixel) {
  return (bits[static_cast<size_t>(pixel >> 3)] & (0x80 >> (pixel & 7))) != 0;
}

}  // namespace

RasterOverlay::RasterOverlay() = default;

// Each temporary raster is closed before its file is deleted. Definitions rewritten to point at
// these rasters hold the same file pointers and must not be used after this.
RasterOverlay::~RasterOverlay() {
  Perimeter.reset();
  ReleaseRasterGroup();
  for (TempRaster& t : Temporaries) {
    if (t.fp) GDBClose(t.fp);
    GDBDelete(GDB_FORMAT_NATIVE, t.name.c_str());
  }
}

// A later raster replaces the choice only when it is strictly smaller both ways: after one of 100
// x 100, one of 50 x 100 is passed over and one of 50 x 80 is taken.
LayerDef RasterOverlay::GetMinSizeLayer(std::vector<LayerDef> layers) {
  const LayerDef* choice = nullptr;
  int width = 0, height = 0;
  for (const LayerDef& def : layers) {
    if (def.GetType() != LAYERDEF_IMAGE) continue;
    const int w = GDBChanXSize(def.GetFILEPtr()), h = GDBChanYSize(def.GetFILEPtr());
    if (!choice || (h < height && w < width)) {
      choice = &def;
      width = w;
      height = h;
    }
  }
  return choice ? *choice : LayerDef();
}

float RasterOverlay::Evaluate(int, float*) { return 0.0f; }

int RasterOverlay::GetOutLayerNoData(float& value) {
  value = 0.0f;
  return 0;
}

// An error raised in the body unwinds to this trap and comes back as 0, the same answer as an
// ordinary failure there.
int RasterOverlay::InitializeLayers() {
  int ok = 0;
  if (!IMPTrapHere([&] { ok = InitializeLayersBody(); })) return 0;
  return ok;
}

int RasterOverlay::InitializeLayersBody() {
  FILE* reference = nullptr;
  if (Layers.empty()) {
    if (OutputDef.GetIndex() < 0)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@MustSpecAtLeast1rasterInputLayers:Must specifiy at least 1 raster input layers"));
    reference = OutputDef.GetFILEPtr();
  } else {
    // The reference is a copy, so rewriting entries of Layers below does not disturb it. Size and
    // georeference must be stored before the loop, because vector inputs are burnt onto exactly
    // this grid.
    const LayerDef ref = GetMinSizeLayer(Layers);
    // Without a raster input there is no grid to burn the others onto.
    if (!ref.GetFILEPtr()) return 0;
    Width = GDBChanXSize(ref.GetFILEPtr());
    Height = GDBChanYSize(ref.GetFILEPtr());
    GDBProjectionIO(ref.GetFILEPtr(), 0, &Georef);
    for (LayerDef& def : Layers) {
      if (def.GetType() == LAYERDEF_IMAGE) {
        if (!IsCompataible(def, ref)) return 0;
      } else if (!ConvertVecLayerToRasterLayer(def)) {
        return 0;
      }
    }
  }
  // Both still -1 means that nothing has set the grid yet, so the output supplies it. A size set
  // earlier is kept, and Georef is then left as it stands too.
  if (Width == -1 && Height == -1) {
    if (!reference) return 0;
    Width = GDBChanXSize(reference);
    Height = GDBChanYSize(reference);
    GDBProjectionIO(reference, 0, &Georef);
  }
  PixelWidth = std::fabs(Georef.pixel_x);
  PixelHeight = std::fabs(Georef.pixel_y);
  // Read after the conversions, so that a former vector input is asked for the entry of its new
  // channel. The vector stays parallel to Layers, one value per input.
  LayerNoData = GetNoDataFromLayers();
  if (OutputDef.GetIndex() >= 0) {
    FILE* out = OutputDef.GetFILEPtr();
    GDBProjectionIO(out, 1, &Georef);
    // The value is checked against the range of the output's channel type before it is stored, and
    // one outside raises an error. It is kept as text, in the form NoDataOf parses back; fifteen
    // decimals are enough to restore a float exactly.
    if (GetOutLayerNoData(OutNoData)) {
      double lo = 0, hi = 0;
      const bool ranged = ChanTypeValueRange(
          OutputDef.GetType() == LAYERDEF_IMAGE ? GDBChanType(out, OutputDef.GetIndex()) : 0, &lo, &hi);
      if (ranged && (OutNoData < lo || OutNoData > hi))
        IMPError(-1, IMP_ERROR, "%s", NLSLookup("@NoDataValueNotInRange:No data value not in range."));
      GDBSetMetaDataEntry(out, OutputDef.GetType(), OutputDef.GetIndex(), "NO_DATA_VALUE",
                          MkName("%24.15lE", static_cast<double>(OutNoData)));
    }
  }
  // The mask is burnt only now that the grid is known. The conversion turns MaskDef into a bitmap,
  // so the no-data lookup that follows then yields kNoNoData.
  if (MaskDef.GetType() == LAYERDEF_VECTOR && MaskDef.GetIndex() >= 0 && !BuildMaskLayerFromVecLayer()) return 0;
  MaskNoData = GetNoDataFromMaskLayer();
  Perimeter.reset();
  return 1;
}

std::vector<float> RasterOverlay::GetNoDataFromLayers() const {
  std::vector<float> values;
  for (const LayerDef& def : Layers)
    values.push_back(def.GetType() == LAYERDEF_IMAGE ? NoDataOf(def.GetFILEPtr(), def.GetIndex()) : kNoNoData);
  return values;
}

float RasterOverlay::GetNoDataFromMaskLayer() const {
  if (MaskDef.GetIndex() < 0 || MaskDef.GetType() != LAYERDEF_IMAGE) return kNoNoData;
  return NoDataOf(MaskDef.GetFILEPtr(), MaskDef.GetIndex());
}

// Tables have no geometry to burn and are refused. On success the caller's definition names the
// temporary channel, so the walk reads it like any raster input; on failure it is left unchanged.
int RasterOverlay::ConvertVecLayerToRasterLayer(LayerDef& def) {
  GDBLayer_t* layer = GDBGetLayer(def.GetFILEPtr(), def.GetIndex());
  if (!layer) return 0;
  const unsigned type = GDBGetLayerType(layer, 1);
  if (type == GDB_LTYPE_TABLE) return 0;
  LayerDef result;
  if (!ConvertVecToRaster(def, type, false, result)) return 0;
  CopyAttributes(def, result);
  // The attribute definitions are taken out before Set and put back afterwards, so they survive
  // the change of source. The selection flag becomes 0, since the burning has already applied it.
  std::vector<AttAggrDef> definitions = def.GetAttDefs();
  def.Set(result.GetFILEPtr(), LAYERDEF_IMAGE, result.GetIndex(), 0);
  def.GetAttDefs() = std::move(definitions);
  return 1;
}

// Makes a temporary raster of the grid's size and burns the layer into it, as a bitmap segment or
// as a channel. The file is recorded in Temporaries straight after its creation, so the destructor
// removes it even when a later step fails.
int RasterOverlay::ConvertVecToRaster(const LayerDef& source, unsigned layerType, bool bitmap, LayerDef& result) {
  GDBLayer_t* layer = GDBGetLayer(source.GetFILEPtr(), source.GetIndex());
  if (!layer) return 0;
  const char* dir = IMPGetTempDir();
  const std::string name = IMPRelTempNameExt(dir ? dir : "", "zyq");
  // The name was reserved as an empty file; the create refuses a file that
  // exists, so nothing planted under the name in between is written.
  DKDelete(name.c_str());
  int target = 1;
  FILE* fp = nullptr;
  if (bitmap) {
    fp = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), Width, Height, 0, 1, "BAND");
    if (!fp) return 0;
    Temporaries.push_back({fp, name});
    target = GDBSegCreate(fp, "Bitmap", "", LAYERDEF_BITMAP);
  } else {
    // The channel holds shape ids, so their range is needed to choose its type. The ids are walked
    // one by one because they need not be consecutive.
    int lowest = 0, highest = 0;
    bool any = false;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      if (!any || id < lowest) lowest = id;
      if (!any || id > highest) highest = id;
      any = true;
    }
    int type;
    // The smallest type that holds the ids is chosen: ids 1 to 200 give type 1, 1 to 300 give type
    // 3, and 1 to 70000 give type 4. With a lowest id of 0, ids up to 300 give type 2 instead.
    if (lowest == 0)
      type = highest < 32767 ? 2 : 4;
    else
      type = highest <= 255 ? 1 : highest < 65536 ? 3 : 4;
    fp = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), Width, Height, 1, type, "BAND");
    if (!fp) return 0;
    Temporaries.push_back({fp, name});
  }
  // The new raster takes over the grid's georeference before the burning, so that shapes and
  // pixels share one coordinate system.
  GDBProjectionIO(fp, 1, &Georef);
  GrdpolParams params;
  GrdpolParamInit(&params);
  // The parameters hold the addresses of these two locals and of target, so all three must live
  // until the grid call returns.
  int32_t segment = source.GetIndex(), valueSource = -2;
  params.input = source.GetFILEPtr();
  params.output = fp;
  params.layerCount = 1;
  params.segments = &segment;
  params.valueSources = &valueSource;
  params.channel = &target;
  params.lineWidth = 0;
  params.bitmap = bitmap ? 1 : 0;
  params.keep = 0;
  // Only here does the selection of a vector input take effect; the resulting definition carries
  // no selection.
  params.selectedOnly = source.GetSelection();
  params.attributeTable = 0;
  // Without a callback the defaults set by GrdpolParamInit stay in place.
  if (Progress) {
    params.progress = Progress;
    params.progressData = ProgressData;
  }
  // Area layers are filled; every other type that gets here goes through the arc routine.
  if (layerType == GDB_LTYPE_TOPO_AREAS || layerType == GDB_LTYPE_WHOLE_POLYGONS)
    GridPolygons(&params);
  else
    GridArcs(&params);
  result.Set(fp, bitmap ? LAYERDEF_BITMAP : LAYERDEF_IMAGE, target, 0);
  return 1;
}

// Gives the burnt raster an attribute table, so a vector input can be queried like a classified
// raster. If either layer cannot be had, the raster simply stays without a table and the
// conversion still succeeds.
void RasterOverlay::CopyAttributes(const LayerDef& source, const LayerDef& result) {
  GDBLayer_t* from = GDBGetLayer(source.GetFILEPtr(), source.GetIndex());
  if (!from) return;
  GDBLayer_t* to = GDBCreateLayer(result.GetFILEPtr(), "Temp", "Temp", "");
  if (!to) return;
  GDBCopyLayerStructure(from, to);
  for (int id = GDBGetFirst(from); id != -1; id = GDBGetNext(from, id)) {
    GDBShape* shape = GDBGetShapeRef(from, id);
    if (!shape || !shape->pasRecord) continue;
    // The raster's values are the shape ids: the records keep them.
    GDBSetShape(to, GDBCreateShape(to, id), shape);
  }
  GDBSetProjectionInfo(to, &Georef);
  // Key -1 joins by shape id rather than by a field, which fits because each record was created
  // under its old id. AddLayerSelection reads -1 the same way.
  GDBRasterAddJoin(result.GetFILEPtr(), result.GetIndex(), to, -1);
}

// Afterwards MaskDef names the temporary bitmap and no longer the vector layer, so the walk tests
// bits. TempMask notes that the mask was made here.
int RasterOverlay::BuildMaskLayerFromVecLayer() {
  GDBLayer_t* layer = GDBGetLayer(MaskDef.GetFILEPtr(), MaskDef.GetIndex());
  if (!layer) return 0;
  LayerDef result;
  if (!ConvertVecToRaster(MaskDef, GDBGetLayerType(layer, 1), true, result)) return 0;
  MaskDef.Set(result.GetFILEPtr(), LAYERDEF_BITMAP, result.GetIndex(), 0);
  TempMask = 1;
  return 1;
}

// Turns the map region into half-open line and pixel ranges. The walk still writes the lines
// outside them, but with nothing evaluated.
void RasterOverlay::SetRasterWindow() {
  WindowFirstLine = 0, WindowEndLine = Height, WindowFirstPixel = 0, WindowEndPixel = Width;
  // Only when all four limits lie at their extremes does the region count as unset, which leaves
  // the whole grid as the window.
  const bool unset = RegionMin.x <= -1e35 && RegionMin.y <= -1e35 && RegionMax.x >= 1e35 && RegionMax.y >= 1e35;
  if (unset) return;
  ProjInfo_t georef = Georef;
  if (!Layers.empty()) GDBProjectionIO(Layers.front().GetFILEPtr(), 0, &georef);
  const double pw = PixelWidth > 0 ? PixelWidth : 1, ph = PixelHeight > 0 ? PixelHeight : 1;
  auto toward = [](double v) { return static_cast<int64_t>(v); };
  // With a left edge at 1000 and pixels 10 wide, a region from 1025 to 1055 gives first pixel 2
  // and end 3 + 2 + 1 = 6, so pixels 2 to 5. Lines count downwards, hence the distance from the
  // upper edge to RegionMax.y.
  const int64_t firstPixel = toward((RegionMin.x - georef.ul_x) / pw);
  const int64_t endPixel = toward((RegionMax.x - RegionMin.x) / pw) + firstPixel + 1;
  const int64_t firstLine = toward((georef.ul_y - RegionMax.y) / ph);
  const int64_t endLine = toward((RegionMax.y - RegionMin.y) / ph) + firstLine + 1;
  // Clamping happens in 64 bits, before the narrowing. A region wholly beside the raster ends with
  // first equal to end, an empty window.
  WindowFirstPixel = static_cast<int32_t>(std::clamp<int64_t>(firstPixel, 0, Width));
  WindowEndPixel = static_cast<int32_t>(std::clamp<int64_t>(endPixel, 0, Width));
  WindowFirstLine = static_cast<int32_t>(std::clamp<int64_t>(firstLine, 0, Height));
  WindowEndLine = static_cast<int32_t>(std::clamp<int64_t>(endLine, 0, Height));
}

// Collects the pixel values that stand for the selected records of the joined table: the ids
// themselves for key -1, otherwise the key field's values.
void RasterOverlay::AddLayerSelection(const LayerDef& def, std::set<float>& set) {
  int key = -1;
  GDBLayer_t* table = GDBRasterGetJoinLayer(def.GetFILEPtr(), def.GetIndex(), &key);
  if (!table) return;
  // With every record selected the set stays empty, and the readers of these sets take empty as no
  // restriction.
  if (GDBGetLayerSelectionCount(table) == GDBGetNumShapes(table)) return;
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
    if (!GDBIsShapeSelected(table, id)) continue;
    set.insert(key == -1 ? static_cast<float>(id) : static_cast<float>(GDBGetValue(table, id, key)));
  }
}

// Leaves marks empty when no input has a usable selection, which lets GetPixelValues skip the
// lookup. Otherwise there is one set per input, empty for those without a restriction.
int RasterOverlay::AddSelectionMarks(std::vector<std::set<float>>& marks) {
  marks.clear();
  bool active = false;
  for (LayerDef& def : Layers) {
    if (def.GetType() != LAYERDEF_IMAGE || def.GetSelection() != 1) continue;
    GDBLayer_t* table = def.GetGDBLayer();
    // A selection flag without any selected record is switched off, so the input counts in full
    // instead of dropping out entirely.
    if (!table || GDBGetLayerSelectionCount(table) <= 0)
      def.Set(def.GetFILEPtr(), def.GetType(), def.GetIndex(), 0);
    else
      active = true;
  }
  if (!active) return 0;
  marks.resize(Layers.size());
  for (size_t k = 0; k < Layers.size(); ++k)
    if (Layers[k].GetSelection()) AddLayerSelection(Layers[k], marks[k]);
  return 1;
}

// Unselected classes are replaced by the input's no-data value, so Skipped needs no knowledge of
// selections. This also works for an input without an entry: it gets kNoNoData, the very value
// Skipped compares with.
void RasterOverlay::GetPixelValues(int pixel, const std::vector<std::vector<float>>& lines, std::vector<float>& values,
                                   const std::vector<std::set<float>>& marks) const {
  for (size_t k = 0; k < lines.size(); ++k) {
    float v = lines[k][static_cast<size_t>(pixel)];
    if (!marks.empty() && !marks[k].empty() && !marks[k].count(v)) v = LayerNoData[k];
    values[k] = v;
  }
}

// Without a mask every pixel passes. A raster mask passes what is not no-data and, if MaskValueSet
// has members, only the values in it. MaskBits or MaskValues must already hold the current line.
bool RasterOverlay::IsUnderMask(int pixel) const {
  if (MaskDef.GetIndex() < 0) return true;
  if (MaskDef.GetType() == LAYERDEF_BITMAP) return Bit(MaskBits, pixel);
  const float v = MaskValues[static_cast<size_t>(pixel)];
  if (v == MaskNoData) return false;
  return MaskValueSet.empty() || MaskValueSet.count(v) > 0;
}

// Trims masked pixels from both ends of the range. For a mask of 0 0 1 1 0 1 0 and the range 0 to
// 7 it gives first 2 and end 6. The hole at 4 stays inside, which is why the walks test the mask
// again. Returns 0, leaving the range alone, if nothing passes.
int RasterOverlay::FindMaskPositions(int& first, int& end) const {
  int p = first;
  while (p < end && !IsUnderMask(p)) ++p;
  if (p >= end) return 0;
  first = p;
  int q = end - 1;
  while (q > first && !IsUnderMask(q)) --q;
  end = q + 1;
  return 1;
}

// Whole lines are read even for a narrow window, so buffers are indexed by the absolute pixel
// number.
void RasterOverlay::ExtractLineWithMaskPositions(int line, std::vector<std::vector<float>>& lines, int& skip,
                                                 int& first, int& end) {
  skip = 0;
  if (MaskDef.GetIndex() >= 0) {
    if (MaskDef.GetType() == LAYERDEF_BITMAP) {
      GDBBitmapIOLow(MaskDef.GetFILEPtr(), 0, MaskDef.GetIndex(), 0, line, Width, 1, MaskBits.data(), Width, 1);
    } else {
      const int channel = MaskDef.GetIndex();
      GDBRealChanIO(MaskDef.GetFILEPtr(), 0, 0, line, Width, 1, MaskValues.data(), Width, 1, 1, &channel);
    }
    // The mask is read first, so a line it hides completely costs no reading of the inputs.
    if (!FindMaskPositions(first, end)) {
      skip = 1;
      return;
    }
  }
  for (size_t k = 0; k < Layers.size(); ++k) {
    const int channel = Layers[k].GetIndex();
    GDBRealChanIO(Layers[k].GetFILEPtr(), 0, 0, line, Width, 1, lines[k].data(), Width, 1, 1, &channel);
  }
}

// A run is a stretch under the mask over which all inputs keep their raw values. The first pixel
// fills values and the others are compared with it. A start that is masked out returns start
// itself, an empty run.
int RasterOverlay::FindRunEnd(int start, const std::vector<std::vector<float>>& lines,
                              std::vector<float>& values) const {
  if (start >= Width) return Width;
  int p = start;
  for (; p < Width && IsUnderMask(p); ++p) {
    if (p == start) {
      for (size_t k = 0; k < lines.size(); ++k) values[k] = lines[k][static_cast<size_t>(p)];
      continue;
    }
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k][static_cast<size_t>(p)] != values[k]) return p;
  }
  return p;
}

// An intersection drops a place if any input is missing there; the other methods drop it only if
// all are. With inputs of 5 and no-data, an intersection skips the place and a union evaluates it.
// Without inputs nothing is skipped.
bool RasterOverlay::Skipped(const std::vector<float>& values) const {
  if (values.empty()) return false;
  size_t missing = 0;
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k] == LayerNoData[k]) ++missing;
  return Method == OVERLAY_INTERSECTION ? missing > 0 : missing == values.size();
}

// The callback runs only when the whole percentage changes: with 1000 lines, about every tenth
// one. A 0 from it means cancel and is passed on.
int RasterOverlay::UpdateProgressBar(int line, const char* text, int& last) const {
  if (!Progress) return 1;
  const int percent = static_cast<int>(static_cast<double>(line) / Height * 100);
  if (percent == last) return 1;
  if (!Progress(percent * 0.01, text, ProgressData)) return 0;
  last = percent;
  return 1;
}

// Method_ chooses how the grid is walked. It is not Method, which Skipped reads to decide how
// inputs combine.
int RasterOverlay::Execute() {
  if (Method_ == EXECUTE_RLE) return Walk(true);
  if (Method_ == EXECUTE_PIXEL_BY_PIXEL) return Walk(false);
  return 0;
}

// Both walks. The buffers are locals: a cancel or an error unwinding
// through frees them.
int RasterOverlay::Walk(bool runs) {
  const int outType = OutputDef.GetType();
  const bool rasterOut = outType == LAYERDEF_IMAGE, bitmapOut = outType == LAYERDEF_BITMAP;
  std::vector<float> outLine(rasterOut ? static_cast<size_t>(Width) : 0);
  std::vector<uint8_t> outBits(bitmapOut ? static_cast<size_t>((Width + 7) / 8) : 0);
  std::vector<float> previous;
  // The line above the first one is taken as all no-data, so the raster's upper edge counts as a
  // boundary.
  if (GeneratePerimeter == 1) previous.assign(static_cast<size_t>(Width), OutNoData);
  std::vector<std::vector<float>> lines(Layers.size(), std::vector<float>(static_cast<size_t>(Width)));
  std::vector<float> values(Layers.size());
  if (MaskDef.GetIndex() >= 0) {
    if (MaskDef.GetType() == LAYERDEF_BITMAP)
      MaskBits.assign(static_cast<size_t>((Width + 7) / 8), 0);
    else
      MaskValues.assign(static_cast<size_t>(Width), 0.0f);
  }
  // The mask buffers are members because IsUnderMask reads them, so unlike the locals they need
  // this guard to be emptied on every way out.
  struct Release {
    RasterOverlay* self;
    ~Release() {
      self->MaskBits = {};
      self->MaskValues = {};
    }
  } release{this};
  const char* text =
      runs ? NLSLookup("@RasterOverlay:Processing Data") : NLSLookup("@RasterOverlaySpace: Processing data");
  if (Progress && !Progress(0.0, text, ProgressData)) return 0;
  // Set up before the first line and kept as a member, so the totals can be asked for after the
  // walk, until the next initialization drops them.
  if (GeneratePerimeter == 1) {
    Perimeter = std::make_unique<ComputeRasterPerimeter>();
    if (!Layers.empty())
      Perimeter->SetParameters(Layers.front().GetFILEPtr(), OutNoData);
    else
      Perimeter->SetParameters(Width, Height, PixelWidth, PixelHeight, OutNoData);
    Perimeter->SetCreateOption(PERI_TOTALS_ONLY);
  }
  SetRasterWindow();
  std::vector<std::set<float>> marks;
  AddSelectionMarks(marks);
  MaskValueSet.clear();
  if (MaskDef.GetType() == LAYERDEF_IMAGE && MaskDef.GetSelection() == 1) AddLayerSelection(MaskDef, MaskValueSet);
  int last = 0;
  for (int line = 0; line < Height; ++line) {
    CurrentLine = line;
    // Both output lines start out blank, so places that are masked, skipped or outside the window
    // come out as no-data or a clear bit.
    std::fill(outLine.begin(), outLine.end(), OutNoData);
    std::fill(outBits.begin(), outBits.end(), 0);
    if (line >= WindowFirstLine && line < WindowEndLine) {
      int first = WindowFirstPixel, end = WindowEndPixel, skip = 0;
      ExtractLineWithMaskPositions(line, lines, skip, first, end);
      if (!skip && !runs) {
        for (int pixel = first; pixel < end; ++pixel) {
          if (!IsUnderMask(pixel)) continue;
          GetPixelValues(pixel, lines, values, marks);
          if (Skipped(values)) continue;
          CurrentPixel = pixel;
          const float result = Evaluate(1, values.data());
          if (rasterOut)
            outLine[static_cast<size_t>(pixel)] = result;
          else if (bitmapOut)
            outBits[static_cast<size_t>(pixel >> 3)] |= static_cast<uint8_t>(0x80 >> (pixel & 7));
        }
      } else if (!skip) {
        int start = first;
        while (start < end) {
          // FindRunEnd searches up to the raster's width and knows nothing of the window, so its
          // answer is cut off at end.
          const int runEnd = std::min(FindRunEnd(start, lines, values), end);
          // An empty run means that start is masked out; the walk moves on by one pixel, since
          // otherwise it would never advance.
          if (runEnd <= start) {
            ++start;
            if (start >= Width) break;
            continue;
          }
          // FindRunEnd left raw values behind, so they are fetched again with the selection
          // applied. One fetch does for the run, as equal raw values are treated alike. Values 5 5
          // 5 7 lead to Evaluate with counts 3 and 1.
          GetPixelValues(start, lines, values, marks);
          if (!Skipped(values)) {
            CurrentPixel = start;
            const float result = Evaluate(runEnd - start, values.data());
            for (int p = start; p < runEnd; ++p) {
              if (rasterOut)
                outLine[static_cast<size_t>(p)] = result;
              else if (bitmapOut)
                outBits[static_cast<size_t>(p >> 3)] |= static_cast<uint8_t>(0x80 >> (p & 7));
            }
          }
          start = runEnd;
        }
      }
    }
    if (rasterOut) {
      const int channel = OutputDef.GetIndex();
      GDBRealChanIOLow(OutputDef.GetFILEPtr(), 1, 0, line, Width, 1, outLine.data(), Width, 1, 1, &channel);
    } else if (bitmapOut) {
      GDBBitmapIOLow(OutputDef.GetFILEPtr(), 1, OutputDef.GetIndex(), 0, line, Width, 1, outBits.data(), Width, 1);
    }
    if (!UpdateProgressBar(line, text, last)) return 0;
    if (GeneratePerimeter == 1) {
      // Perimeters are measured on the output raster or, for a vector output, on the first input's
      // line. Other cases pass nothing on.
      const std::vector<float>* source = nullptr;
      if (rasterOut)
        source = &outLine;
      else if (outType == LAYERDEF_VECTOR && !lines.empty())
        source = &lines.front();
      if (source) {
        Perimeter->Process(line, previous.data(), source->data());
        // Copied only after Process has used the old line, as each call needs two consecutive
        // lines.
        previous = *source;
      }
    }
  }
  if (Progress && !Progress(1.0, text, ProgressData)) return 0;
  return 1;
}

// Takes exactly one input. For a selection it builds Selected, a table of flags indexed by class
// value, which Evaluate then reads at each place.
int ConvertRastertoBitmap::InitializeOperations() {
  if (Layers.size() != 1) return 0;
  UseSelection = Layers.front().GetSelection();
  if (!UseSelection) return 1;
  int key = -1;
  GDBLayer_t* table = GDBRasterGetJoinLayer(Layers.front().GetFILEPtr(), Layers.front().GetIndex(), &key);
  // Nothing selected means the same as no selection asked for: the whole raster is converted.
  if (!table || GDBGetLayerSelectionCount(table) <= 0) {
    UseSelection = 0;
    return 1;
  }
  // One slot per record plus one suits ids that start at 1: four records with 2 and 4 selected
  // give 0 0 1 0 1. Larger key values make the table grow below.
  Selected.assign(static_cast<size_t>(std::max(GDBGetNumShapes(table), 0)) + 1, 0);
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
    if (!GDBIsShapeSelected(table, id)) continue;
    const double v = key == -1 ? id : GDBGetValue(table, id, key);
    if (v < 0) continue;
    const size_t k = static_cast<size_t>(v);
    if (k >= Selected.size()) Selected.resize(k + 1, 0);
    Selected[k] = 1;
  }
  return 1;
}

// The value is cut to a whole number for the lookup, so 2.7 reads slot 2. Values below 0 or past
// the table give 0, and the test must precede the cast to an index.
float ConvertRastertoBitmap::Evaluate(int, float* values) {
  if (!UseSelection) return 1.0f;
  const double v = values[0];
  if (v < 0 || v >= static_cast<double>(Selected.size())) return 0.0f;
  return static_cast<float>(Selected[static_cast<size_t>(v)]);
}

// The groups of an earlier call are freed first, as RasterGroups owns them. Grouping by attribute
// has to come before the raster grouping that builds on it, and it is done only for a real field,
// not for -1 or -2.
int RasterOverlay::FindRasterGroups(const LayerDef& def, int option) {
  ReleaseRasterGroup();
  Grouping = std::make_unique<ShapeGroup>();
  if (GDBLayer_t* table = def.GetGDBLayer()) Grouping->SetShapeIds(table, 0);
  Grouping->SetLayer(def.GetFILEPtr(), def.GetType(), def.GetIndex(), option);
  const int key = GetLinkedKeyField(def);
  if (key >= 0) Grouping->AttrGrouping(&key, 1, nullptr, nullptr);
  return Grouping->RasterGrouping(RasterGroups, Progress, ProgressData, nullptr) ? 1 : 0;
}

// Here -1 is a valid answer, a join by id, and differs from -2, no join at all; callers looking
// for a field should test for 0 or more.
int RasterOverlay::GetLinkedKeyField(const LayerDef& def) {
  int key = -2;
  if (!GDBRasterGetJoinLayer(def.GetFILEPtr(), def.GetIndex(), &key)) return -2;
  return key;
}

// Size is counted in runs, not pixels: a group of three one-pixel runs beats one with a single run
// of a hundred. The pointer returned still belongs to whoever owns the groups.
GroupPixels* RasterOverlay::GetMaxGroup(const std::multimap<float, GroupPixels*>& groups, float value) {
  GroupPixels* best = nullptr;
  size_t most = 0;
  auto [from, to] = groups.equal_range(value);
  for (auto it = from; it != to; ++it) {
    size_t runs = 0;
    for (const auto& line : it->second->lines) runs += line.size();
    if (!best || runs > most) {
      best = it->second;
      most = runs;
    }
  }
  return best;
}

// Pointers taken from RasterGroups are dead after this. Clearing the map keeps a second call, such
// as the destructor's, from deleting them again.
void RasterOverlay::ReleaseRasterGroup() {
  for (auto& entry : RasterGroups) delete entry.second;
  RasterGroups.clear();
}

// A group without lines, or with an empty middle row, yields the point 0, 0, 0 rather than an
// error.
GDBVertex RasterOverlay::GetGroupPoint(const GroupPixels& group) const {
  GDBVertex point{0, 0, 0};
  if (group.lines.empty()) return point;
  const size_t row = group.lines.size() / 2;
  const std::vector<PixelRun>& runs = group.lines[row];
  if (runs.empty()) return point;
  const PixelRun* widest = &runs.front();
  for (const PixelRun& run : runs)
    if (run.last - run.first >= widest->last - widest->first) widest = &run;
  const double pixel = widest->first + (widest->last - widest->first) / 2 + 0.5;
  const double line = group.firstLine + static_cast<double>(row) + 0.5;
  // The rotation terms: map x per line step, map y per pixel step.
  point.x = Georef.ul_x + pixel * Georef.pixel_x + line * Georef.rot_y;
  point.y = Georef.ul_y + pixel * Georef.rot_x + line * Georef.pixel_y;
  return point;
}
