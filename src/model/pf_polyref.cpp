// Reference polygons on overlay polygons: the query that selects the
// reference polygons, the overlay raster brought onto the reference grid,
// the pixel pass counting shared pixels, the sums and counts stored on a
// copy of the overlay polygons, the report, and the field choices offered
// while the module is connected.
#include "model/pf_polyref.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/shapes.h"
#include "base/geomodel/reproject.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/raster/warpoptions.h"
#include "gearkit/compat.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/pf_frame.h"

namespace {

// Sums attributes of reference polygons over the overlay polygons they share pixels with.
// PolyRefPF builds the query, has OntoGrid bring the overlay raster onto the reference grid,
// counts shared pixels line by line, and stores sums and counts on copies of the overlay shapes
// before it writes the report. Pixel values are tied to the attribute layers through the id
// fields, using maps from an id to a position in a vector. Failures shown to the user go through
// Refuse, whose 0 is handed back to the caller. PolyRefConfigPF works apart from the run and fills
// in field choices.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->HasValue() ? p->GetValue() : "";
}

// A failure the user is shown and finds again in the module's log.
int Refuse(MModule* module, const std::string& text) {
  PopupWarning(text.c_str(), nullptr);
  module->WriteToLog((text + "\n").c_str(), 0);
  // The 0 serves as the process function's failure result and as false where OntoGrid returns it.
  return 0;
}

// The format may hold one %s at most. The buffer has room for both texts in full, so nothing is
// cut, and a format without %s ignores the value.
std::string Formatted(const char* format, const std::string& value) {
  std::vector<char> text(std::strlen(format) + value.size() + 16);
  std::snprintf(text.data(), text.size(), format, value.c_str());
  return text.data();
}

}  // namespace

// QUERYEXPR must be exactly "YES" for QUERY to be used as it stands; otherwise QUERYRANGE is
// turned into a condition. "CLASS,3" becomes "(CLASS = 3)" and "SIZE,10,50" becomes "(SIZE >= 10)
// and (SIZE <= 50)". Any other number of items is logged and gives 0.
int PolyRefQueryText(MModule* module, std::string* query) {
  query->clear();
  if (Text(module, "QUERYEXPR") == "YES") {
    *query = Text(module, "QUERY");
    return 1;
  }
  const std::string range = Text(module, "QUERYRANGE");
  // No range is not an error: the query stays empty, and PolyRefPF then passes null to GDBQuery.
  if (range.empty()) return 1;
  std::vector<std::string> items;
  for (size_t start = 0;;) {
    const size_t comma = range.find(',', start);
    // The piece is stored before the test for the end, because the last one has no comma after it.
    items.push_back(range.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (items.size() == 2) {
    *query = "(" + items[0] + " = " + items[1] + ")";
  } else if (items.size() == 3) {
    *query = "(" + items[0] + " >= " + items[1] + ") and (" + items[0] + " <= " + items[2] + ")";
  } else {
    module->WriteToLog(
        ("QUERYRANGE \"" + range + "\" must be a field and a value, or a field and two bounds, separated by commas.\n")
            .c_str(),
        0);
    return 0;
  }
  // The limit applies to text built from a range; QUERY was returned above at its full length.
  if (query->size() > 255) query->resize(255);
  return 1;
}

namespace {

// Without an entry 0 is the no-data value, so pixels of 0 are then left out of the count.
double NoDataOf(FILE* fp, int channel) {
  const char* entry = fp ? GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE") : nullptr;
  return entry ? std::atof(entry) : 0.0;
}

// A raster's size, georeferencing and two opposite corners, read once from its file.
struct Grid {
  ProjInfo_t georef;
  int pixels = 0;
  int lines = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  explicit Grid(FILE* fp) {
    InitProjInfo(&georef, 0);
    // The 0 reads the projection; OntoGrid passes 1 to write it.
    GDBProjectionIO(fp, 0, &georef);
    pixels = GDBChanXSize(fp);
    lines = GDBChanYSize(fp);
    x0 = georef.ul_x;
    y0 = georef.ul_y;
    x1 = x0 + pixels * georef.pixel_x;
    // The line height is signed, so y1 may be below y0: 100 lines of -2 from 500 end at 300.
    y1 = y0 + lines * georef.pixel_y;
  }
};

// Accepts the bounds in either order, as y can run downwards, and counts both ends as inside.
bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

}  // namespace

// True when a corner of the first box lies in the second, edges included. The order of the boxes
// matters: 2 to 8 on both axes against 0 to 10 gives true, the reverse gives false. OntoGrid
// passes the polygon raster first.
bool ExtentsOverlap(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1) {
  for (double x : {ax0, ax1})
    for (double y : {ay0, ay1})
      if (Between(x, bx0, bx1) && Between(y, by0, by1)) return true;
  return false;
}

namespace {

struct Reference {
  // The POLYID field's value, compared with the pixels of the reference raster; it stays 0 when
  // the field is not numeric.
  double id = 0;
  // Whether the query matched this polygon; pixels of the others are not counted.
  bool selected = false;
  // One value for each requested attribute, in their order, with 0 where none could be read.
  std::vector<double> values;
};

struct Overlay {
  double id = 0;
  // Runs parallel to the requested attributes.
  std::vector<double> sums;
  // Number of different reference polygons met, not of pixels.
  int references = 0;
  // All pixels counted for this polygon, the base of the report's percentages.
  int counted = 0;
  // Pixels shared with each reference id; the map's order puts the report's rows in rising id.
  std::map<double, int> shared;
};

// A numeric field's value; other kinds are not read.
bool NumericValue(GDBLayer_t* layer, int id, int field, double* value) {
  const int type = GDBGetFieldType(layer, field);
  // The value is left untouched on failure, so callers set a default of 0 beforehand.
  if (type != 1 && type != 2 && type != 4) return false;
  *value = GDBGetValue(layer, id, field);
  return true;
}

// The second raster on the polygon raster's grid: itself when the grids
// agree, else a nearest-neighbour copy in a temporary file released when
// the run ends.
struct SecondRaster {
  // Either the caller's input or the copy below; this pointer alone does not own the file.
  FILE* fp = nullptr;
  int channel = 1;
  // Set only when a copy was created, which is what the destructor releases. Copying this struct
  // would release the file twice, so it is passed by pointer.
  FILE* made = nullptr;
  ~SecondRaster() {
    if (made) MReleaseLayerFile(made);
  }
};

// Gives false after a refusal, or when the temporary file cannot be created.
bool OntoGrid(MModule* module, FILE* polygons, FILE* second, int channel, SecondRaster* out) {
  const Grid p(polygons), s(second);
  // The positions and pixel sizes are compared exactly, without a tolerance, so the slightest
  // difference leads to a resampled copy.
  const bool same = ProjCompatible(&s.georef, &p.georef) && s.georef.ul_x == p.georef.ul_x &&
                    s.georef.ul_y == p.georef.ul_y && s.georef.pixel_x == p.georef.pixel_x &&
                    s.georef.pixel_y == p.georef.pixel_y && s.pixels == p.pixels && s.lines == p.lines;
  if (!ExtentsOverlap(p.x0, p.y0, p.x1, p.y1, s.x0, s.y0, s.x1, s.y1)) {
    // Two rasters in pixel coordinates go on with a warning even when their extents miss each
    // other; in other systems that is refused.
    if (strcasecmp(p.georef.geosys, "PIXEL") == 0 && strcasecmp(s.georef.geosys, "PIXEL") == 0) {
      PopupWarning(NLSLookup("@OverlayRasterResample:Polygon Image and Overlay Image are in pixel coordinates ,Overlay "
                             "Raster Image will be resample!!"),
                   nullptr);
    } else {
      return Refuse(module, NLSLookup("@noPolyId:Area of Polygon Raster Image Must be inside area of Overlay Raster "
                                      "Image !!"));
    }
  }
  // The input itself is the default result, so rasters on the same grid need no further work.
  out->fp = second;
  out->channel = channel;
  if (same) return true;
  // The copy has the polygon raster's size but keeps the overlay channel's type.
  out->made = MCreateLayerFile(0, nullptr, p.pixels, p.lines, 1, GDBChanType(second, channel), "BAND");
  if (!out->made) return false;
  MMarkTemporaryFile(out->made);
  // The target's georeferencing has to be in the file before the warp, whose options name just
  // files and channels. The call takes a pointer it could write through, hence the local copy of
  // the constant grid's data.
  ProjInfo_t georef = p.georef;
  GDBProjectionIO(out->made, 1, &georef);
  WarpOptions options;
  InitWarpOptions(&options);
  int32_t from = channel, to = 1;
  options.inputFile = second;
  options.outputFile = out->made;
  options.channelCount = 1;
  options.inputChannels = &from;
  options.outputChannels = &to;
  // Nearest neighbour keeps the ids whole: averaging ids 3 and 9 would give 6, which may be
  // another polygon.
  options.resampling = 1;
  // Reprojection is tried only when the mosaic fails, and the run is refused when both do. The
  // copy is already stored in out->made, so it is released then too.
  if (!MMosaicImage(&options) && !ReprojectImage(&options)) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Unable to establish a meaningful transformation between\nexternal(%s), and internal (%s) "
                  "projections\nof surface data of module POLYOVER.",
                  s.georef.geosys, p.georef.geosys);
    return Refuse(module, text);
  }
  out->fp = out->made;
  out->channel = 1;
  return true;
}

// The value fills the text's %s, if there is one.
int Warn(MModule* module, const char* key, const std::string& value = "") {
  return Refuse(module, Formatted(NLSLookup(key), value));
}

}  // namespace

// InputA and InputB are the raster and attributes of the reference polygons, InputC and InputD
// those of the overlay polygons. Returns 1 only after the output and report are done. A refusal
// part of the way through can leave OutputA set up with fields and shapes but no results.
int PolyRefPF(MModule* module, void* context) {
  (void)context;
  MPort* inA = MRequirePort(module, "InputA");
  MPort* inB = MRequirePort(module, "InputB");
  MPort* inC = MRequirePort(module, "InputC");
  MPort* inD = MRequirePort(module, "InputD");
  MPort* outA = MRequirePort(module, "OutputA");
  const std::string polyId = Text(module, "POLYID");
  const std::string overPolyId = Text(module, "OVERPOLYID");
  const std::string countName = Text(module, "COUNT");
  const std::string reportFile = Text(module, "Report");
  std::vector<std::string> attributes;
  // Empty names are passed over and the rest close up: with ATTRIBUTE1 and ATTRIBUTE3 set, their
  // positions are 0 and 1 in every vector that follows this one.
  for (const char* name : {"ATTRIBUTE1", "ATTRIBUTE2", "ATTRIBUTE3", "ATTRIBUTE4"})
    if (!Text(module, name).empty()) attributes.push_back(Text(module, name));
  std::string query;
  // A malformed range stops the run before the previous output is cleared.
  if (!PolyRefQueryText(module, &query)) return 0;
  for (MPort* port : {inA, inB, inC, inD})
    if (port->GetLayerCount(kMDefaultLayers) < 1 || !port->GetLayerFile(0, kMDefaultLayers))
      IMPError(-1, IMP_ERROR, "Port %s holds no layer.\n", port->GetName());
  FILE* refRaster = inA->GetLayerFile(0, kMDefaultLayers);
  const int refChannel = inA->GetLayerNumber(0, kMDefaultLayers);
  const double refNoData = NoDataOf(refRaster, refChannel);
  // Read from the input and not from OntoGrid's copy, to which no NO_DATA_VALUE entry is written
  // here.
  const double overNoData = NoDataOf(inC->GetLayerFile(0, kMDefaultLayers), inC->GetLayerNumber(0, kMDefaultLayers));
  if (outA->GetLayerCount(kMDefaultLayers) > 0) outA->ClearLayers(kMDefaultLayers);
  GDBLayer_t* refs = GDBGetLayer(inB->GetLayerFile(0, kMDefaultLayers), inB->GetLayerNumber(0, kMDefaultLayers));
  GDBLayer_t* overs = GDBGetLayer(inD->GetLayerFile(0, kMDefaultLayers), inD->GetLayerNumber(0, kMDefaultLayers));
  if (!refs || !overs) IMPError(-1, IMP_ERROR, "The polygon attribute layers cannot be read.\n");
  // A local, so that any return from here on releases the temporary copy.
  SecondRaster over;
  if (!OntoGrid(module, refRaster, inC->GetLayerFile(0, kMDefaultLayers), inC->GetLayerNumber(0, kMDefaultLayers),
                &over))
    return 0;
  const Grid grid(refRaster);
  module->SetProgress(0, nullptr);
  if (!outA->SetupSegmentLayers(1, 116, grid.pixels, grid.lines, "ATTRIBUTES", "Attributes", &grid.georef, nullptr))
    return 0;
  GDBLayer_t* out = GDBGetLayer(outA->GetLayerFile(0, kMDefaultLayers), outA->GetLayerNumber(0, kMDefaultLayers));
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress) progress(-1.0, nullptr, module);

  int matches = 0;
  // The matched ids are released with free, also on the early returns. An empty query is passed as
  // null, not as empty text.
  std::unique_ptr<int, decltype(&std::free)> matched(
      GDBQuery(refs, &matches, nullptr, 0, query.empty() ? nullptr : query.c_str()), &std::free);
  if (!matched || matches == 0) return Warn(module, "@PolyReference-noPoly:No Polygons match query string %s", query);
  // The pointer range covers exactly the matched ids; the set gives a quick test for each polygon
  // below.
  const std::set<int> selected(matched.get(), matched.get() + matches);
  const int refField = GDBGetFieldIndex(refs, polyId.c_str());
  if (polyId.empty() || refField < 0) return Warn(module, "@InvalidPolyId:Polygon Attribute Id Name is Invalid !!");
  std::vector<int> attributeFields;
  // A name that is not found keeps its negative index for now, so positions still match the
  // attributes; it is refused when the sum fields are added.
  for (const std::string& name : attributes) attributeFields.push_back(GDBGetFieldIndex(refs, name.c_str()));
  std::vector<Reference> references;
  // Holds positions and not pointers, because the vector may move its elements as it grows.
  std::map<double, size_t> referenceAt;
  for (int id = GDBGetFirst(refs); id != -1; id = GDBGetNext(refs, id)) {
    Reference r;
    NumericValue(refs, id, refField, &r.id);
    r.selected = selected.count(id) > 0;
    for (int field : attributeFields) {
      double v = 0;
      if (field >= 0) NumericValue(refs, id, field, &v);
      r.values.push_back(v);
    }
    // emplace keeps the first entry: of two polygons with id 7, the first supplies the values and
    // the selected flag.
    referenceAt.emplace(r.id, references.size());
    references.push_back(r);
  }
  const int overField = GDBGetFieldIndex(overs, overPolyId.c_str());
  if (overPolyId.empty() || overField < 0)
    return Warn(module, "@PolyReference-noPolyId:Overlay Polygon Attribute Id Name is Invalid !!");
  // The fields go on before the copies, so that the copies keep their
  // values.
  for (int f = 0; f < GDBGetNumFields(overs); ++f)
    GDBAddField(out, GDBGetFieldName(overs, f), GDBGetFieldType(overs, f), nullptr);
  std::vector<Overlay> overlays;
  std::map<double, size_t> overlayAt;
  // Entry i is the output shape that belongs to overlays[i]; the loop adds to both on each pass.
  std::vector<int> copies;
  for (int id = GDBGetFirst(overs); id != -1; id = GDBGetNext(overs, id)) {
    Overlay o;
    NumericValue(overs, id, overField, &o.id);
    o.sums.assign(attributes.size(), 0.0);
    // The first of equal ids takes the pixels here too; the copy of a later one is written with
    // sums of 0.
    overlayAt.emplace(o.id, overlays.size());
    overlays.push_back(o);
    GDBShape* shape = GDBGetShape(overs, id);
    // The id returned is kept, since it need not equal the source shape's. A shape that cannot be
    // read still gets a copy, which keeps the two vectors in step.
    const int copy = GDBCreateShape(out, -1);
    if (shape) GDBSetShape(out, copy, shape);
    GDBShapeFree(overs, shape);
    copies.push_back(copy);
  }
  std::vector<int> sumFields;
  for (size_t k = 0; k < attributes.size(); ++k) {
    // From here on the index is known to be valid for the type lookup below.
    if (attributeFields[k] < 0)
      return Warn(module, "@PolyReference-StatRefAttr:Statistic Reference Attribute Name is Invalid %s!!",
                  attributes[k]);
    // The sum takes the attribute's own field type, which later decides how it is rounded.
    sumFields.push_back(
        GDBAddField(out, (attributes[k] + "_SUM").c_str(), GDBGetFieldType(refs, attributeFields[k]), nullptr));
  }

  std::vector<float> refLine(static_cast<size_t>(grid.pixels)), overLine(static_cast<size_t>(grid.pixels));
  for (int line = 0; line < grid.lines; ++line) {
    if (progress) progress(static_cast<double>(line) / grid.lines, "Overlay Statistic", module);
    // The channel list is passed by address, so each number gets a local of its own.
    int a = refChannel, c = over.channel;
    GDBRealChanIO(refRaster, 0, 0, line, grid.pixels, 1, refLine.data(), grid.pixels, 1, 1, &a);
    GDBRealChanIO(over.fp, 0, 0, line, grid.pixels, 1, overLine.data(), grid.pixels, 1, 1, &c);
    for (int x = 0; x < grid.pixels; ++x) {
      // Ids pass through 32-bit floats and are then looked up exactly; whole numbers up to
      // 16777216 come through unchanged.
      const double r = refLine[x], o = overLine[x];
      if (r == refNoData || o == overNoData) continue;
      auto ref = referenceAt.find(r);
      // Pixels of unknown or unselected reference polygons drop out before anything is counted, so
      // they do not enter the percentages either.
      if (ref == referenceAt.end() || !references[ref->second].selected) continue;
      auto ov = overlayAt.find(o);
      if (ov == overlayAt.end()) continue;
      Overlay& target = overlays[ov->second];
      // Both counts rise together, so counted always equals the sum of the shared counts.
      ++target.counted;
      ++target.shared[r];
    }
  }
  if (progress) progress(1.0, nullptr, module);
  // A reference polygon adds its values once, however many pixels it shares: values 100 and 50
  // with 30 and 10 shared pixels give 150, not a weighted sum.
  for (Overlay& o : overlays) {
    for (const auto& [id, pixels] : o.shared) {
      // The id is sure to be in the map, as only ids found there were counted, so the lookup adds
      // no entry.
      const Reference& r = references[referenceAt[id]];
      for (size_t k = 0; k < o.sums.size(); ++k) o.sums[k] += r.values[k];
    }
    o.references = static_cast<int>(o.shared.size());
  }
  const int countField = GDBAddField(out, countName.c_str(), 4, nullptr);
  for (size_t i = 0; i < overlays.size(); ++i) {
    for (size_t k = 0; k < sumFields.size(); ++k) {
      double v = overlays[i].sums[k];
      // Type 4 drops the fraction towards zero, so 12.7 is stored as 12 and -12.7 as -12; type 1
      // is narrowed to single precision.
      if (GDBGetFieldType(out, sumFields[k]) == 4) v = std::trunc(v);
      if (GDBGetFieldType(out, sumFields[k]) == 1) v = static_cast<float>(v);
      GDBSetValue(out, copies[i], sumFields[k], v);
    }
    GDBSetValue(out, copies[i], countField, overlays[i].references);
  }

  // The report.
  std::string report = "\n            Intersect Reference Polygon(s) on Overlay Polygon Report\n\n";
  char piece[256];
  report += " PolyId   | Intersect Polygon (Ref.) | Count         | Area         | % Overlay Poly";
  for (const std::string& name : attributes) {
    std::snprintf(piece, sizeof piece, "| %10s   ", (name + "_SUM").c_str());
    report += piece;
  }
  std::string rule = "+---------+--------------------------+---------------+--------------+---------------+";
  for (size_t k = 0; k < attributes.size(); ++k) rule += "-----------------+";
  report += "\n" + rule + "\n";
  // The line height can be negative, so the absolute value is taken: 30 by -30 gives 900 per
  // pixel.
  const double area = std::fabs(grid.georef.pixel_x * grid.georef.pixel_y);
  // An overlay polygon without shared pixels gets no row, though its copy in the output has a
  // count of 0.
  for (const Overlay& o : overlays) {
    // The overlay id and the sums appear in the polygon's first row only; later rows hold blanks
    // of the same width.
    bool first = true;
    for (const auto& [id, pixels] : o.shared) {
      if (first)
        std::snprintf(piece, sizeof piece, " %-7.2f  |", o.id);
      else
        std::snprintf(piece, sizeof piece, "          |");
      report += piece;
      std::snprintf(piece, sizeof piece, " %-7.2f                  |", id);
      report += piece;
      std::snprintf(piece, sizeof piece, " %-9d     |", pixels);
      report += piece;
      std::snprintf(piece, sizeof piece, " %-12.2f |", pixels * area);
      report += piece;
      // With 30 and 10 shared pixels counted is 40, and the rows show 75.00 and 25.00.
      std::snprintf(piece, sizeof piece, " %-8.2f      |", o.counted ? 100.0 * pixels / o.counted : 0.0);
      report += piece;
      // These sums have not been cut to the field's type, so the report can show 12.70 where 12 is
      // stored.
      for (double sum : o.sums) {
        if (first)
          std::snprintf(piece, sizeof piece, "%10.2f       |", sum);
        else
          std::snprintf(piece, sizeof piece, "                 |");
        report += piece;
      }
      report += "\n" + rule + "\n";
      first = false;
    }
  }
  // The log gets the report first, so it is kept even if the file cannot be opened; that case does
  // not fail the run.
  module->WriteToLog(report.c_str(), 0);
  if (!reportFile.empty()) {
    // An earlier report of the same name is deleted, so the file holds the latest run only.
    if (DKCheck(reportFile.c_str())) DKDelete(reportFile.c_str());
    if (FILE* fp = DKOpen(reportFile.c_str(), 4, "w")) {
      std::fputs((report + "\n").c_str(), fp);
      DKClose(fp);
    }
  }
  module->SetProgress(1.01, nullptr);
  return 1;
}

// Works from a table of ports and the parameters that depend on them, using the first layer of
// each port's pipe. A further field parameter needs only an entry in that table.
int PolyRefConfigPF(MModule* module, void* context) {
  (void)context;
  struct Choice {
    const char* port;
    std::vector<const char*> parameters;
  };
  for (const Choice& c : {Choice{"InputB", {"POLYID", "ATTRIBUTE1", "ATTRIBUTE2", "ATTRIBUTE3", "ATTRIBUTE4"}},
                          Choice{"InputD", {"OVERPOLYID"}}}) {
    MPort* port = module->GetNamedPort(c.port);
    MPipe* pipe = port ? port->GetPipe() : nullptr;
    for (const char* name : c.parameters) {
      MParameter* parameter = module->GetNamedParameter(name);
      if (!parameter) continue;
      // An unconnected port brings back the defined choices, whereas a connected one whose layer
      // offers no fields leaves the list as it is.
      if (!port || !port->IsConnected() || !pipe) {
        parameter->ResetValueList();
      } else if (GDBLayer_t* layer = MPipeLayerWithFields(pipe, 0)) {
        parameter->SetValueList(MFieldNameList(layer).c_str());
      }
    }
  }
  return 1;
}
