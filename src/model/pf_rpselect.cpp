// Raster polygon selection and report: the ports of a polygon cover and
// its tag layers, the attribute query built from up to three conditions,
// the neighbours chosen by shared boundary or by query and copied to the
// output layer, and the fixed-column neighbour report.
#include "model/pf_rpselect.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/textutil.h"
#include "base/proj/projinfo.h"
#include "base/raster/polygoncover.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"

namespace {

// Polygons of a raster and shapes of a tag layer are tied together by a numeric key: the cover is
// keyed by polygon value, and an index leads from that value to a shape id. Both neighbour
// selections go through one shared run that reads the ports, prepares the output layer and builds
// the cover, then calls back for the choice of neighbours. The plain attribute selection needs no
// cover and copies the query's hits directly. The report walks the same structures but collects
// all rows of a polygon before writing, because its totals appear on each row.
struct Input {
  int connected = 0;
  FILE* fp = nullptr;
  int number = 0;
  // Stays null for raster ports and whenever the port or its file is missing; the code below takes
  // null to mean that there is no layer.
  GDBLayer_t* layer = nullptr;
};

// Looks at the first layer only. A missing, unconnected or empty port yields the default values
// instead of an error, so callers must test the members they use.
Input PortInput(MModule* module, const char* name, bool vector) {
  Input in;
  MPort* port = module->GetNamedPort(name);
  if (!port || !port->IsConnected() || port->GetLayerCount(kMDefaultLayers) < 1) return in;
  in.connected = 1;
  in.fp = port->GetLayerFile(0, kMDefaultLayers);
  in.number = port->GetLayerNumber(0, kMDefaultLayers);
  if (vector && in.fp) in.layer = GDBGetLayer(in.fp, in.number);
  return in;
}

// The parameter's text; "" for a missing parameter or one without value.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->GetValue() ? p->GetValue() : "";
}

// The number replaces the conversion in the pattern: "attrib%-u" with 2 gives "attrib2". Names are
// cut at 31 characters.
std::string Numbered(const char* pattern, int n) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, static_cast<unsigned>(n));
  return name;
}

void Progress(MModule* module, double fraction) { module->SetProgress(fraction, nullptr); }

// A polygon value to the tag shapes that carry it; the largest id stands
// for the value.
typedef std::map<double, std::set<int>> ValueShapeIndex;

ValueShapeIndex IndexShapes(GDBLayer_t* layer, int field) {
  ValueShapeIndex index;
  if (!layer) return index;
  // Starting from -1 asks for the first shape, and a negative id ends the walk.
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
    index[GDBGetValue(layer, id, field)].insert(id);
  return index;
}

// The set is ordered, so its last element is the largest id: if shapes 3 and 8 both carry 12, the
// answer is 8. The value must match exactly, and -1 means that no shape carries it.
int StandingShape(const ValueShapeIndex& index, double value) {
  auto found = index.find(value);
  return found == index.end() || found->second.empty() ? -1 : *found->second.rbegin();
}

// A missing layer gives an empty set, so an unconnected port matches no polygon.
std::set<double> LayerValues(GDBLayer_t* layer, int field) {
  std::set<double> values;
  if (!layer) return values;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
    values.insert(GDBGetValue(layer, id, field));
  return values;
}

// The cover of the raster, freed with its polygons when it goes.
struct Cover {
  // This object owns the cover. Copying is disabled because two owners would destroy the same
  // cover twice.
  PolygonCover* cover = RP_FormPolygon::AllocatePolygonCoverFormationObject();
  ~Cover() { RP_FormPolygon::DestroyPolygonCoverFormationObject(cover); }
  Cover() = default;
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  void Read(const Input& raster) {
    RP_FormPolygon former;
    // Without a raster file the cover stays as it was allocated.
    if (raster.fp) former.ReadPolygonCover(raster.fp, raster.number, 0, 2, cover);
  }
};

// The "ATTRIBUTES" layer made on the output port in the size and
// georeferencing of the sizing file, with the structure of the layer.
GDBLayer_t* SetupOutput(MPort* output, FILE* sizing, GDBLayer_t* structure) {
  if (!output || !output->IsConnected()) return nullptr;
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  // These sizes hold when there is no sizing file; a size that is not positive falls back to them
  // too.
  int width = 512, height = 512;
  if (sizing) {
    GDBProjectionIO(sizing, 0, &georef);
    width = GDBChanXSize(sizing);
    height = GDBChanYSize(sizing);
  }
  if (!output->SetupSegmentLayers(1, 116, width > 0 ? width : 512, height > 0 ? height : 512, "ATTRIBUTES",
                                  "Attributes", &georef, nullptr))
    return nullptr;
  GDBLayer_t* layer = GDBGetLayer(output->GetLayerFile(0, kMDefaultLayers), output->GetLayerNumber(0, kMDefaultLayers));
  // The fields must exist before any shape is copied in, so the structure is taken over here.
  if (layer && structure) GDBCopyLayerStructure(structure, layer);
  return layer;
}

// The copy gets whatever id GDBCreateShape returns, which need not be the id it had in the source.
// The fetched shape is released through the layer it came from.
void CopyShape(GDBLayer_t* from, int id, GDBLayer_t* to) {
  GDBShape* shape = GDBGetShape(from, id);
  if (!shape) return;
  const int copy = GDBCreateShape(to, -1);
  GDBSetShape(to, copy, shape);
  GDBShapeFree(from, shape);
}

// Conditions without an attribute are left out, so a position in the result need not match the
// parameter number. With attrib1 and attrib3 set there are two entries, and the flag read from
// andOr1 joins them.
std::vector<RPQueryCondition> ReadConditions(MModule* module) {
  std::vector<RPQueryCondition> conditions;
  for (int n = 1; n <= 3; ++n) {
    RPQueryCondition c;
    c.attribute = Text(module, Numbered("attrib%-u", n).c_str());
    if (c.attribute.empty()) continue;
    c.minimum = Text(module, Numbered("minVal%-u", n).c_str());
    c.maximum = Text(module, Numbered("maxVal%-u", n).c_str());
    // A lone minimum means a single value: a minimum of 5 without a maximum becomes the range 5 to
    // 5. A lone maximum is not completed, and the query builder skips that condition.
    if (c.maximum.empty()) c.maximum = c.minimum;
    // The comparison is exact; every text other than "Incl" makes the condition an exclusion.
    c.include = Text(module, Numbered("include%-u", n).c_str()) == "Incl";
    // The flag joins a condition to the one after it, so the third has none.
    if (n <= 2) c.andFlag = Text(module, Numbered("andOr%-u", n).c_str()) == "And";
    conditions.push_back(c);
  }
  return conditions;
}

// A String value as a quoted literal of the query language, so that a
// quote or a word in it stays part of the value.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // The backslash is escaped along with the quote, since it is the escape character itself:
    // O'Hara becomes 'O\'Hara'.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// The "polyId" field of the layer when it holds numbers a cover can be
// keyed by, else -1.
int KeyField(GDBLayer_t* layer, const std::string& name, bool countedToo) {
  // Types 1, 2 and 4 are accepted for every caller. Type 5 is accepted only on request: the
  // neighbour selections ask for it, the report does not.
  if (!layer || name.empty()) return -1;
  const int field = GDBGetFieldIndex(layer, name.c_str());
  if (field < 0) return -1;
  const int type = GDBGetFieldType(layer, field);
  return type == 1 || type == 2 || type == 4 || (countedToo && type == 5) ? field : -1;
}

// Both members hold shape ids of the tag layer, not polygon values.
struct Selection {
  std::set<int> interest;
  std::map<int, std::set<int>> neighbours;
};

// The shapes of interest and the neighbours the test accepts, walking the
// cover in ascending value order.
template <class Accept>
Selection SelectNeighbours(const Cover& cover, const std::set<double>& interest, const ValueShapeIndex& index,
                           Accept accept) {
  Selection result;
  for (const auto& [value, polygon] : *cover.cover) {
    if (!polygon || !interest.count(value)) continue;
    const int shape = StandingShape(index, value);
    // A polygon whose value no tag shape carries cannot be represented in the result and is passed
    // over, neighbours included.
    if (shape < 0) continue;
    result.interest.insert(shape);
    // The entry is made before any neighbour is tested, so a shape with no accepted neighbour
    // still has an empty set.
    std::set<int>& chosen = result.neighbours[shape];
    for (const auto& [neighbour, shared] : polygon->neighbourPerimeters) {
      if (!accept(*polygon, neighbour, shared)) continue;
      // The index is searched with the whole part of the neighbour's value, so 7.6 looks up 7.
      const int standing = StandingShape(index, std::trunc(neighbour));
      if (standing >= 0) chosen.insert(standing);
    }
  }
  return result;
}

void WriteSelectedNeighbours(const Selection& selection, GDBLayer_t* tags, GDBLayer_t* output) {
  if (!output || !tags) return;
  // A neighbour bordering several shapes of interest is copied once: if shapes 2 and 9 both touch
  // 5, only the first meeting writes it.
  std::set<int> written;
  for (int shape : selection.interest) {
    auto found = selection.neighbours.find(shape);
    if (found == selection.neighbours.end()) continue;
    for (int neighbour : found->second)
      if (written.insert(neighbour).second) CopyShape(tags, neighbour, output);
  }
}

// The ports and parameters both neighbour selections share, and their run.
template <class Choose>
int RunNeighbourSelection(MModule* module, Choose choose) {
  MPort* output = module->GetNamedPort("OutputA");
  // Layers left on the port by an earlier run go first, before the new layer is set up.
  if (output && output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  Progress(module, 0);
  const Input raster = PortInput(module, "InputA", false);
  const Input tags = PortInput(module, "InputB", true);
  const Input interest = PortInput(module, "InputC", true);
  // The output layer is made before the key field is checked, so a run without a usable key still
  // leaves an empty layer with the tag layer's structure and returns 1.
  GDBLayer_t* out = SetupOutput(output, raster.fp, tags.layer);
  const std::string polyId = Text(module, "polyId");
  const int field = KeyField(interest.layer, polyId, true);
  if (field >= 0 && tags.layer) {
    const std::set<double> values = LayerValues(interest.layer, field);
    const ValueShapeIndex index = IndexShapes(tags.layer, field);
    Cover cover;
    cover.Read(raster);
    // The tag layer and key field are passed on because the query-based choice must turn shape ids
    // back into polygon values.
    WriteSelectedNeighbours(choose(cover, values, index, tags.layer, field), tags.layer, out);
  }
  Progress(module, 1.01);
  return 1;
}

}  // namespace

// Pieces are built in order and joined as they come. An empty result means there is nothing to
// run, either because no condition is complete or because an attribute cannot be used.
std::string BuildAttributeQuery(const RPAttributeQuery& query) {
  std::string text;
  const std::vector<RPQueryCondition>& c = query.conditions;
  for (size_t i = 0; i < c.size(); ++i) {
    const int field = query.layer ? GDBGetFieldIndex(query.layer, c[i].attribute.c_str()) : -1;
    const int type = field >= 0 ? GDBGetFieldType(query.layer, field) : 0;
    // A field that is not found counts as type 0. One such attribute discards the whole query, so
    // the remaining conditions never run without it.
    if (type < 1 || type > 5) return "";
    const bool both = !c[i].minimum.empty() && !c[i].maximum.empty();
    if (both) {
      // Type 3 values are compared for equality with either bound, not as a range. Other types use
      // an inclusive range, and each exclusion is the exact negation: including 10 to 20 keeps
      // both ends, excluding it keeps values below 10 or above 20.
      const char* pattern = type == 3 ? (c[i].include ? "((%s = %s) or (%s = %s))" : "((%s <> %s) and (%s <> %s))")
                                      : (c[i].include ? "((%s >= %s) and (%s <= %s))" : "((%s < %s) or (%s > %s))");
      const std::string lo = type == 3 ? Quoted(c[i].minimum) : c[i].minimum;
      const std::string hi = type == 3 ? Quoted(c[i].maximum) : c[i].maximum;
      const std::string& name = c[i].attribute;
      // The pattern uses the name twice and each bound once; the extra 64 covers its fixed text
      // and the terminator.
      std::vector<char> piece(2 * name.size() + lo.size() + hi.size() + 64);
      std::snprintf(piece.data(), piece.size(), pattern, name.c_str(), lo.c_str(), name.c_str(), hi.c_str());
      text += piece.data();
    }
    // A connector is written only when something precedes it and the next condition is complete,
    // so none is left dangling. If the second of three conditions has no minimum, the first and
    // third are joined by the second one's flag.
    if (!text.empty() && i + 1 < c.size() && !c[i + 1].minimum.empty() && !c[i + 1].maximum.empty())
      text += c[i].andFlag ? " and " : " or ";
  }
  return text;
}

std::vector<int> RunAttributeQuery(const RPAttributeQuery& query) {
  const std::string text = BuildAttributeQuery(query);
  if (text.empty() || !query.layer) return {};
  int count = 0;
  int* ids = GDBQueryLayer(query.layer, &count, nullptr, 0, GDB_SEARCH_QUERY, text.c_str());
  // A null id array gives an empty range whatever the count says.
  std::vector<int> result(ids, ids + (ids ? count : 0));
  // The ids have been copied into the vector, and the array belongs to the caller, who releases it
  // here.
  std::free(ids);
  return result;
}

int RPSelectNPPF(MModule* module, void* context) {
  (void)context;
  // Empty or non-numeric text reads as 0, and fractions are cut off.
  const int minPerim = std::atoi(Text(module, "minPerim").c_str());
  const int maxPerim = std::atoi(Text(module, "maxPerim").c_str());
  // The option reads "Absolute" or "Percent"; a typed value in another
  // letter case still means what it says.
  const bool absolute = strcasecmp(Text(module, "isPercent").c_str(), "Absolute") == 0;
  return RunNeighbourSelection(module, [&](const Cover& cover, const std::set<double>& interest,
                                           const ValueShapeIndex& index, GDBLayer_t*, int) {
    return SelectNeighbours(cover, interest, index, [&](const RasterPolygon& polygon, double, double shared) {
      // Every option text other than "Absolute" means percent of the polygon's own perimeter. With
      // a perimeter of 200 and limits of 10 and 50, shared boundaries from 20 to 100 are accepted,
      // both ends included.
      const double scale = absolute ? 1.0 : 0.01 * polygon.perimeter;
      return minPerim * scale <= shared && shared <= maxPerim * scale;
    });
  });
}

int RPSelectNPF(MModule* module, void* context) {
  (void)context;
  RPAttributeQuery query;
  query.conditions = ReadConditions(module);
  return RunNeighbourSelection(module, [&](const Cover& cover, const std::set<double>& interest,
                                           const ValueShapeIndex& index, GDBLayer_t* tags, int field) {
    std::set<double> qualifying;
    // The layer is filled in only here, because the shared run opens the tag port.
    query.layer = tags;
    // With no conditions given, no value qualifies and no neighbour is selected. Otherwise the
    // query runs once, before the cover is walked, and its shape ids become the set of values the
    // test looks up.
    if (!query.conditions.empty())
      for (int id : RunAttributeQuery(query)) qualifying.insert(GDBGetValue(tags, id, field));
    return SelectNeighbours(cover, interest, index, [&](const RasterPolygon&, double neighbour, double) {
      return qualifying.count(std::trunc(neighbour)) > 0;
    });
  });
}

int RPSelectPF(MModule* module, void* context) {
  (void)context;
  MPort* output = module->GetNamedPort("OutputA");
  if (output && output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  Progress(module, 0);
  const Input input = PortInput(module, "InputA", true);
  GDBLayer_t* out = SetupOutput(output, input.fp, input.layer);
  RPAttributeQuery query;
  query.layer = input.layer;
  query.conditions = ReadConditions(module);
  // Without an input layer the query returns no ids, so the copy loop never sees a null source.
  const std::vector<int> ids = RunAttributeQuery(query);
  if (out)
    for (int id : ids) CopyShape(input.layer, id, out);
  Progress(module, 1.01);
  return 1;
}

namespace {

// Every piece of the report goes to the log and, when it is open, to the
// report file.
struct ReportSink {
  MModule* module;
  // The sink only borrows the file; RPReportPF opens and closes it. With null, the text goes to
  // the log alone.
  FILE* file = nullptr;
  void operator()(const std::string& text) const {
    module->WriteToLog(text.c_str(), 0);
    if (file) std::fputs(text.c_str(), file);
  }
};

FILE* OpenForWriting(const std::string& name) {
  if (name.empty()) return nullptr;
  FILE* fp = nullptr;
  // The open runs inside a trap, so a name that cannot be opened leaves the pointer null and the
  // report continues in the log.
  IMPTrapCallHere([&] { fp = DKOpen(name.c_str(), 4, "w"); });
  return fp;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // A formatted piece is cut at 511 characters.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Trimmed(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  // LSCEatWS works on a writable, terminated buffer; its result is copied into the returned string
  // before the buffer goes.
  copy.push_back('\0');
  return LSCEatWS(copy.data());
}

struct ReportAttribute {
  std::string name;
  // Index in the tag layer, -1 until RPReportPF looks the name up.
  int field = -1;
};

void WriteReportHeader(const ReportSink& out, const std::vector<ReportAttribute>& attributes) {
  std::string line = Format("%7s %10s %6s %10s %10s %9s %5s %10s", "Polygon", "Perim", "Neighb", "N-Perim", "Sh-Perim",
                            "%ofPOI-sh", "Count", "Ttl-Perim");
  for (const ReportAttribute& a : attributes) line += Format(" %10s", Trimmed(a.name).c_str());
  // A name padded to 10 plus "-SUM" is 14 wide, the width the body uses for sums. Longer names are
  // not cut and push the later headings to the right.
  for (const ReportAttribute& a : attributes) line += Format(" %10s-SUM", Trimmed(a.name).c_str());
  out(line + "\n");
}

// Works in two passes per polygon: the first gathers the rows and adds up the sums, the second
// prints them. The count, total perimeter and sums stand on every row, so they must be final
// before the first one is written.
void WriteReportBody(const ReportSink& out, const Cover& cover, const std::set<double>& interest,
                     const std::map<double, std::set<double>>& reported, const ValueShapeIndex& index, GDBLayer_t* tags,
                     const std::vector<ReportAttribute>& attributes) {
  struct Row {
    double value;
    double shared;
    double percent;
    double perimeter;
    std::vector<std::string> cells;
  };
  for (const auto& [value, polygon] : *cover.cover) {
    if (!polygon || !interest.count(value)) continue;
    auto listed = reported.find(value);
    if (listed == reported.end()) continue;
    std::vector<Row> rows;
    std::vector<double> sums(attributes.size(), 0.0);
    std::vector<int> numeric(attributes.size(), 0);
    double total = 0;
    for (const auto& [neighbour, shared] : polygon->neighbourPerimeters) {
      if (!listed->second.count(neighbour)) continue;
      // The percentage is the shared length over the polygon's own perimeter: 25 of 200 gives
      // 12.50. A perimeter of zero gives 0 instead of a division.
      Row row{neighbour, shared, polygon->perimeter > 0 ? shared / polygon->perimeter * 100 : 0, 0, {}};
      total += shared;
      auto other = cover.cover->find(static_cast<float>(neighbour));
      // A neighbour without a polygon in the cover keeps a perimeter of 0.
      if (other != cover.cover->end() && other->second) row.perimeter = other->second->perimeter;
      const int shape = StandingShape(index, neighbour);
      for (size_t k = 0; k < attributes.size(); ++k) {
        const int type = GDBGetFieldType(tags, attributes[k].field);
        if (type == 4 || type == 2 || type == 1) {
          // A neighbour that no tag shape carries shows 0.00 and adds nothing to the sum; in a
          // text column its cell is empty.
          const double v = shape >= 0 ? GDBGetValue(tags, shape, attributes[k].field) : 0;
          row.cells.push_back(Format("%8.2f", v));
          sums[k] += v;
          // Marks the column as summable; columns never marked print "N/A" in place of a sum.
          numeric[k] = 1;
        } else {
          const char* text = shape >= 0 ? GDBGetValueString(tags, shape, attributes[k].field) : nullptr;
          row.cells.push_back(text ? text : "");
        }
      }
      rows.push_back(row);
    }
    for (const Row& row : rows) {
      // The figure and its sign are joined first, so that together they fill the 9-wide percent
      // column.
      const std::string percent = Format("%8.2f%s", row.percent, "%");
      std::string line = Format("%7i %10.2f %6i %10.2f %10.2f %9s %5i %10.2f", static_cast<int>(value),
                                polygon->perimeter, static_cast<int>(row.value), row.perimeter, row.shared,
                                percent.c_str(), static_cast<int>(rows.size()), total);
      for (const std::string& cell : row.cells) line += Format(" %10s", Trimmed(cell).c_str());
      for (size_t k = 0; k < attributes.size(); ++k)
        line += numeric[k] ? Format(" %14.2f", sums[k]) : Format(" %14s", "N/A");
      out(line + "\n");
    }
  }
}

}  // namespace

int RPReportPF(MModule* module, void* context) {
  (void)context;
  Progress(module, 0);
  const Input raster = PortInput(module, "InputA", false);
  const Input tags = PortInput(module, "InputB", true);
  const Input interest = PortInput(module, "InputC", true);
  const Input candidates = PortInput(module, "InputD", true);
  const std::string polyId = Text(module, "polyId");
  std::vector<ReportAttribute> attributes;
  for (int n = 1; n <= 6; ++n) {
    const std::string name = Text(module, Numbered("attrib%-u", n).c_str());
    if (!name.empty()) attributes.push_back({name, -1});
  }
  const std::string fileName = Text(module, "fileName");
  // This open and close comes before the key check, so the named file is opened even in a run that
  // then writes no report.
  if (FILE* trial = OpenForWriting(fileName)) DKClose(trial);

  const int field = KeyField(interest.layer, polyId, false);
  if (field >= 0 && tags.layer) {
    const ValueShapeIndex index = IndexShapes(tags.layer, field);
    Cover cover;
    cover.Read(raster);
    const std::set<double> values = LayerValues(interest.layer, field);
    const std::set<double> candidateValues = LayerValues(candidates.layer, field);
    std::map<double, std::set<double>> reported;
    for (const auto& [value, polygon] : *cover.cover) {
      if (!polygon || !values.count(value)) continue;
      // Only polygons with at least one candidate neighbour get an entry, and WriteReportBody
      // skips the others. Without candidates the report is just its header.
      for (const auto& [neighbour, shared] : polygon->neighbourPerimeters)
        if (candidateValues.count(neighbour)) reported[value].insert(neighbour);
    }
    // Attributes the tag layer lacks get neither heading nor cells.
    std::vector<ReportAttribute> present;
    for (ReportAttribute& a : attributes) {
      a.field = GDBGetFieldIndex(tags.layer, a.name.c_str());
      // Only attributes that were found move on, so header and body work from the same list and
      // their columns line up.
      if (a.field >= 0) present.push_back(a);
    }
    ReportSink out{module, OpenForWriting(fileName)};
    WriteReportHeader(out, present);
    WriteReportBody(out, cover, values, reported, index, tags.layer, present);
    // The sink has no destructor to do this, so the file is closed here once the last row is out.
    if (out.file) DKClose(out.file);
  }
  Progress(module, 1.01);
  return 1;
}
