// The thematic generator: value statistics of a field, the shape ids or a raster's histogram, class texts,
// ranged, standard-deviation and unique-value runs, and the class styles with their ramp colours and sizes.
#include "cv/styles/thmgenerator.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/omxcolor.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/rst.h"
#include "gearkit/compat.h"
#include "wux/display.h"
#include "wux/monitor.h"

namespace {

// Turns the values of a layer's field, its shape ids or a raster's histogram into the classes of a
// style table. A numeric run first makes sure the shared statistics are valid: a map from value to
// record, with totals, mean and deviation. It then finds or makes a group, makes a style for each
// class that is still lacking and hands it to the table. Ranged runs fall back to unique values
// when there are too few values to divide. A run answers 1 when it finishes and 0 when it cannot
// start or the user stops it, and stopping deletes the table's groups.
constexpr const char* kShapeId = "<Shape Id>";
// Stands in for a field name where the values come from a raster; like the shape id name it is
// compared without regard to case.
constexpr const char* kPixelValue = "<Pixel Value>";

// The ramp whose tables were built last, shared by every generator.
int gLastRampBuilt = -1;

// A null on either side is no match, even when both are null.
int SameNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Null and text of nothing but white space both give an empty string, which also keeps substr from
// starting at npos.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The monitor of a long unique run, destroyed on every way out.
class RunMonitor {
 public:
  RunMonitor(const char* name, const std::string& text) : text(text) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Without a display the monitor stays null and Progress answers 1, so the run goes on without
    // showing anything.
    if (!display) return;
    monitor = new WUXMonitor(display, name, wuxText, this->text.c_str(), WUXMonitor::OptionsKey, 1, wuxEnd);
    monitor->Popup(0, static_cast<WUXWindow*>(nullptr));
    monitor->SetValue(0.0);
  }
  ~RunMonitor() {
    if (!monitor) return;
    monitor->SetValue(1.0);
    monitor->DestroyNow();
  }
  // Not copyable, because a copy would destroy the same monitor a second time.
  RunMonitor(const RunMonitor&) = delete;
  RunMonitor& operator=(const RunMonitor&) = delete;
  // 0 when the user asked to stop.
  int Progress(double fraction) { return monitor ? WUXMonitorProgress(fraction, text.c_str(), monitor) : 1; }
  WUXMonitor* Get() const { return monitor; }

 private:
  std::string text;
  WUXMonitor* monitor = nullptr;
};

// 1 to go on with a run of that many values.
int AskManyValues() {
  // Only the first button counts as consent; any other answer stops the run.
  return PopupQuestion(
             NLSLookup("@FloatingValues:There are many unique values present. This could take awhile. Continue?"),
             "@@Yes", "@@No", nullptr) == 1;
}

// Does not answer null, since the result goes into "%s" texts.
const char* LayerName(TYRNMapLayer* layer) {
  const char* name = layer ? layer->GetNameRef() : nullptr;
  return name ? name : "";
}

void WriteColour(ARTStyle_t* style, int image, unsigned char red, unsigned char green, unsigned char blue) {
  if (image) {
    // Image styles take the colour as one number with red highest: 255, 128, 0 becomes 16711680 +
    // 32768 + 0 = 16744448. Other styles take a colour structure through a different parameter.
    const int32_t packed = red * 65536 + green * 256 + blue;
    ARTSetStyleParam(style, 0, 1, 5, ARTValue_t::Ptr(&packed));
    return;
  }
  const OMXColor2_t colour = OMXMakeRGB(red, green, blue);
  ARTSetStyleParam(style, 0, 1, 14, ARTValue_t::Ptr(&colour));
}

// A style not yet in a list takes its name directly.
void NameStyle(ARTStyle_t* style, const char* name) {
  // The copy is made before the old name is freed, so a name that points into the style's own text
  // still works.
  char* copy = _HString(name);
  std::free(style->name);
  style->name = copy;
}

// Adds the style under the key; the style is the caller's again when the
// table refuses it.
int AddClass(RSTAbstract* table, ARTStyle_t* style, const char* key, int send) {
  // On success the style belongs to the table. On failure it is destroyed here, so a caller sets
  // id and name beforehand and does not touch the style after a negative answer.
  const int code = table->AddStyle(style, key, send);
  if (code < 0) ARTDestroyStyle(style);
  return code;
}

}  // namespace

int THMGeometryKind(TYRNMapLayer* layer, GDBLayer_t* vectorLayer) {
  if (vectorLayer) {
    // Held as unsigned, so a negative type would turn into a large number and fall to 0 like the
    // types above 7.
    const unsigned type = GDBGetLayerType(vectorLayer, 1);
    return type <= 7 ? static_cast<int>(type) : 0;
  }
  // The class name is compared exactly. Kind 4 is handled as an area by MakeClassStyle.
  if (layer && std::strcmp(layer->GetClassName(), "TYRNMapThematicLayer") == 0) return 4;
  return 0;
}

// Table, layer and vector layer are borrowed and must outlive the generator; the destructor
// releases just the base style.
THMGenerator::THMGenerator(TYRNMapLayer* layer, GDBLayer_t* vectorLayer, RSTAbstract* target, int geometryKind)
    : TYRNObject(nullptr, "THMGenerator"),
      target(target),
      layer(layer),
      vectorLayer(vectorLayer),
      geometryKind(geometryKind) {
  mcRegisterTYRNClass("THMGenerator", "TYRNObject", nullptr);
}

THMGenerator::~THMGenerator() {
  if (baseStyle) ARTDestroyStyle(baseStyle);
}

void THMGenerator::SetFieldIndex(int index) {
  // Choosing the same field again keeps the statistics already computed; a real change marks them
  // stale, and the next run computes them anew.
  if (index == fieldIndex) return;
  fieldIndex = index;
  statisticsValid = 0;
  hasFieldName = index >= 0 && vectorLayer;
  fieldName = hasFieldName ? GDBGetFieldName(vectorLayer, index) : "";
}

void THMGenerator::SetFieldName(const char* name) {
  // The two special names are tested before the layer's fields, because a raster has no vector
  // layer to look a name up in.
  if (SameNoCase(name, kShapeId) || SameNoCase(name, kPixelValue)) {
    if (!hasFieldName || fieldName != name) statisticsValid = 0;
    fieldName = name;
    hasFieldName = 1;
    return;
  }
  if (!name || !vectorLayer) {
    SetFieldIndex(-1);
    return;
  }
  SetFieldIndex(GDBGetFieldIndex(vectorLayer, name));
}

void THMGenerator::SetBaseStyle(const ARTStyle_t* style) {
  if (baseStyle) ARTDestroyStyle(baseStyle);
  // A copy is kept, so the caller's style stays the caller's. Null goes back to the default styles
  // that MakeClassStyle builds.
  baseStyle = style ? ARTCreateStyleCopy(style) : nullptr;
}

int THMGenerator::IsImage() const { return TYRNMapLayer::IsImageLayer(layer); }

// ---- statistics ----

void THMGenerator::ReadMeasures(int id, double* area, double* length) {
  const int areaField = GDBGetAreaFieldIndex(vectorLayer);
  int lengthField = GDBGetLengthFieldIndex(vectorLayer);
  // Layers without a length field use the perimeter instead. A measure whose field is missing
  // counts as 0.
  if (lengthField < 0) lengthField = GDBGetPerimeterFieldIndex(vectorLayer);
  *area = areaField >= 0 ? GDBGetValue(vectorLayer, id, areaField) : 0.0;
  *length = lengthField >= 0 ? GDBGetValue(vectorLayer, id, lengthField) : 0.0;
}

int THMGenerator::ComputeStatistics() {
  if (!layer) return 0;
  // Old results are cleared before the work starts, so a computation that fails does not leave
  // values of the former field behind.
  values.clear();
  valueCount = 0;
  minimum = maximum = mean = standardDeviation = 0.0;
  const int done = vectorLayer ? ComputeVectorStatistics() : ComputeRasterStatistics();
  statisticsValid = done;
  return done;
}

int THMGenerator::ComputeRasterStatistics() {
  auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer);
  // The histogram is fetched once and kept for later runs, among them GenerateUniquePixels.
  if (!histogram && raster) histogram = raster->GetHistogram("PCTImage", 0, 1, nullptr);
  if (!histogram || !histogram->GetDataRef()) return 0;
  const int64_t* bins = histogram->GetDataRef();
  int low = -1, high = -1;
  for (int b = 0; b < histogram->GetBinCount(); ++b) {
    // Empty bins are passed over, so the range runs from the first to the last bin in use: counts
    // 0, 4, 0, 7, 0 give low 1 and high 3. If no bin is used, minimum and maximum stay 0.
    if (bins[b] <= 0) continue;
    if (low < 0) low = b;
    high = b;
    values[histogram->BinToValue(b)] = ValueRecord{static_cast<int>(bins[b]), 0.0, 0.0};
  }
  if (low >= 0) {
    minimum = histogram->BinToValue(low);
    maximum = histogram->BinToValue(high);
  }
  // Total, mean and deviation are taken from the histogram itself and not worked out from the map
  // filled above.
  valueCount = static_cast<int>(histogram->GetTotalPixelCount());
  mean = histogram->GetMean();
  standardDeviation = histogram->GetStandardDeviation();
  return 1;
}

int THMGenerator::ComputeVectorStatistics() {
  double sum = 0.0;
  if (fieldIndex >= 0) {
    // The index may come from SetFieldIndex unchecked, so it is tested against the layer here.
    if (fieldIndex >= GDBGetNumFields(vectorLayer)) return 0;
    const int type = GDBGetFieldType(vectorLayer, fieldIndex);
    if (type != GDB_FIELD_FLOAT && type != GDB_FIELD_DOUBLE && type != GDB_FIELD_INTEGER) return 0;
    const char* noDataText = GDBGetFieldNoDataValue(vectorLayer, fieldIndex);
    const std::string noData = noDataText ? noDataText : "";
    double low = DBL_MAX, high = -DBL_MAX;
    for (int id = GDBGetFirst(vectorLayer); id != -1; id = GDBGetNext(vectorLayer, id)) {
      const GDBField* field = GDBGetFieldValue(vectorLayer, id, fieldIndex);
      if (!field) continue;
      double value = 0.0;
      if (type == GDB_FIELD_INTEGER) {
        // No-data records are left out before anything is counted. The no-data text is read with
        // the field's own kind of number, and the comparison is exact.
        if (!noData.empty() && field->i == std::atoi(noData.c_str())) continue;
        value = field->i;
      } else {
        value = type == GDB_FIELD_FLOAT ? static_cast<double>(field->f) : field->d;
        if (!noData.empty() && value == std::atof(noData.c_str())) continue;
      }
      low = value < low ? value : low;
      high = value > high ? value : high;
      double area = 0.0, length = 0.0;
      ReadMeasures(id, &area, &length);
      // Records of equal value share one entry. Values 5, 5 and 7 give two entries with counts 2
      // and 1, while valueCount becomes 3 and the mean 17 / 3.
      ValueRecord& record = values[value];
      ++record.count;
      record.area += area;
      record.length += length;
      sum += value;
      ++valueCount;
    }
    minimum = low;
    maximum = high;
    mean = valueCount ? sum / valueCount : 0.0;
  } else if (SameNoCase(fieldName.c_str(), kShapeId)) {
    double low = DBL_MAX, high = -DBL_MAX;
    for (int id = GDBGetFirst(vectorLayer); id != -1; id = GDBGetNext(vectorLayer, id)) {
      double area = 0.0, length = 0.0;
      ReadMeasures(id, &area, &length);
      values[id] = ValueRecord{1, area, length};
      low = id < low ? id : low;
      high = id > high ? id : high;
      ++valueCount;
    }
    // Without shapes the starting limits would be left over, so minimum and maximum keep their 0.
    if (valueCount) {
      minimum = low;
      maximum = high;
    }
    // A mean of ids has no use, and leaving it 0 also skips the deviation below.
    mean = 0.0;
  }
  if (values.size() >= 2 && mean > 0.0 && valueCount > 1) {
    double squares = 0.0;
    // Each squared distance is weighted by its count, and the sum is divided by one less than the
    // number of records. Values 2, 2 and 5 have mean 3, squares 2 * 1 + 1 * 4 = 6, and a deviation
    // of sqrt(6 / 2), about 1.73.
    for (const auto& [value, record] : values) squares += record.count * (value - mean) * (value - mean);
    standardDeviation = std::sqrt(squares / (valueCount - 1));
  }
  return 1;
}

// ---- class texts and groups ----

std::string THMGenerator::FormatClassValue(int fieldType, const char* format, double value) {
  const char* text = nullptr;
  if (fieldType == GDB_FIELD_FLOAT || fieldType == GDB_FIELD_DOUBLE) {
    text = MkName(format && *format ? format : "%g", value);
  } else {
    // The argument passed to a printf-style format has to match its last letter. An integer field
    // with a format such as "%.1f" gets a double and shows 12 as "12.0"; "%5d" gets an int, and
    // the padding is trimmed to "12".
    const size_t length = format ? std::strlen(format) : 0;
    // The cast to unsigned char matters because tolower is undefined for negative characters.
    const char last = length ? static_cast<char>(std::tolower(static_cast<unsigned char>(format[length - 1]))) : 0;
    if (last == 'g' || last == 'e' || last == 'f')
      text = MkName(format, value);
    else
      text = MkName(length ? format : "%d", static_cast<int>(value));
  }
  // The text becomes a class key that is compared as text, so padding from the format must not
  // stay in it.
  return Trimmed(text);
}

void THMGenerator::ValueFormat(int* type, std::string* format) {
  if (vectorLayer && fieldIndex >= 0) {
    *type = GDBGetFieldType(vectorLayer, fieldIndex);
    // A field without a format gives an empty one here; FormatClassValue then chooses "%g" or "%d"
    // by type. A vector layer without a field index is treated as having whole-number shape ids.
    const char* own = GDBGetFieldFormat(vectorLayer, fieldIndex);
    *format = own ? own : "";
  } else if (vectorLayer) {
    *type = GDB_FIELD_INTEGER;
    *format = "%d";
  } else {
    *type = GDB_FIELD_DOUBLE;
    *format = "%g";
  }
}

std::string THMGenerator::FormatValue(double value) {
  int type = 0;
  std::string format;
  ValueFormat(&type, &format);
  return FormatClassValue(type, format.c_str(), value);
}

double THMGenerator::RoundStep(double step) {
  int type = 0;
  std::string format;
  ValueFormat(&type, &format);
  if (type == GDB_FIELD_INTEGER) return static_cast<double>(static_cast<int64_t>(step + 0.5));
  return std::atof(MkName(format.empty() ? "%g" : format.c_str(), step));
}

// Tries the requested group, then the table's first group, then makes a new one named after the
// classification source. The group found may differ from groupId, so runs go on with the id of the
// group returned.
TKVLutGroup_t* THMGenerator::GetThematicGroup(RSTAbstract* table, int groupId) {
  if (!table) return nullptr;
  if (TKVLutGroup_t* group = table->GetGroupById(groupId)) return group;
  if (TKVLutGroup_t* first = table->GetFirstGroup()) return first;
  auto* rst = dynamic_cast<RST*>(table);
  const char* source = rst ? rst->GetClassificationSource() : nullptr;
  const int id = table->CreateGroup(source && *source ? source : "Thematic Styles", -1, 0);
  return id < 0 ? nullptr : table->GetGroupById(id);
}

int THMGenerator::ClearThematicGroups(RSTAbstract* table, int groupId) {
  if (!table) return 0;
  if (groupId == -1) {
    // The first group is asked for afresh in each round because deleting changes the list. The
    // break on a refused deletion keeps the loop from running forever on the same group.
    while (TKVLutGroup_t* group = table->GetFirstGroup())
      if (!table->DeleteGroup(group->id, 1)) break;
    return 1;
  }
  if (!table->GetGroupById(groupId)) return 0;
  table->DeleteGroup(groupId, 1);
  return 1;
}

// Called at the end of a completed run, not after a stopped one. A table that is not an RST gets
// the classification mark but no value, source or method.
void THMGenerator::FinishRun(const char* source) {
  if (baseStyle) target->LinkStyleSymbolDataSet(baseStyle);
  target->SetClassificationRST();
  if (auto* rst = dynamic_cast<RST*>(target)) {
    rst->SetClassificationValue(mode);
    rst->SetClassificationSource(source);
    rst->SetClassificationMethod(method);
  }
}

// ---- class styles ----

void THMGenerator::StartClasses(int total) {
  // Size and colour start over for the run. The total is what NextRampColour spreads the ramp
  // across, so it should be the number of classes expected.
  currentSize = sizeStart;
  colourCounter = 0;
  classTotal = total;
}

void THMGenerator::NextRampColour(unsigned char* red, unsigned char* green, unsigned char* blue) {
  // Tables are rebuilt for the first colour of a run, or when another ramp was built in the
  // meantime.
  if (colourCounter == 0 || rampNumber != gLastRampBuilt) {
    TYRNPCT* pct = new TYRNPCT(nullptr, "THMGeneratorColor");
    pct->SetKnownPCT(static_cast<TYRNKnownPCT>(rampNumber), 0.0, 255.0);
    unsigned char table[768];
    pct->GetClassicPCT(table);
    pct->DestroyNow();
    // The 768 bytes are three runs of 256, one each for red, green and blue.
    for (int c = 0; c < 3; ++c) std::memcpy(ramp[c], table + 256 * c, 256);
    gLastRampBuilt = rampNumber;
  }
  const int n = colourCounter++;
  int index = 0;
  // Ramps numbered below 3 are cycled through entries 1 to 255, so the 256th class starts again at
  // entry 1. Others are spread over the classes: with five of them the step is 63.75 and the
  // entries are 1, 64, 128, 192 and 255, the last one capped. A single class takes entry 0.
  if (rampNumber < 3)
    index = n % 255 + 1;
  else if (classTotal > 1)
    index = std::min(255, static_cast<int>(255.0 / (classTotal - 1) * n) + 1);
  *red = ramp[0][index];
  *green = ramp[1][index];
  *blue = ramp[2][index];
}

ARTStyle_t* THMGenerator::MakeClassStyle(int kind, RSTAbstract* table, int groupId, int transparent) {
  if (!table) return nullptr;
  ARTStyle_t* style = nullptr;
  int sizePart = 0;
  if (baseStyle) {
    // The copy lets colour and size change from class to class without touching the base style.
    style = ARTCreateStyleCopy(baseStyle);
    style->group = groupId;
  } else {
    // A group the table does not hold is replaced by group 1.
    const int group = table->GetGroupById(groupId) ? groupId : 1;
    ARTPart_t* parts[2] = {nullptr, nullptr};
    int count = 1;
    const char* name = nullptr;
    // The kinds fall into lines (1 and 6), areas (2 and 4) and points (3 and 5). Any other kind
    // gives no style, and the runs then pass over the class.
    if (kind == 1 || kind == 6) {
      name = "THMEdior-Default Line";
      parts[0] = REPCreateLineSolidPart(11, nullptr, 0.0, 0, 0, 0.0);
    } else if ((kind == 2 || kind == 4) && IsImage()) {
      name = "THMEdior-Default Area";
      // A raster class has no outline, just a fill at 0 for a transparent value and 100 otherwise.
      parts[0] = REPCreateRasterFillPart(10, nullptr, transparent ? 0.0 : 100.0);
    } else if (kind == 2 || kind == 4) {
      name = "THMEdior-Default Area";
      parts[0] = REPCreatePolygonFillPart(10, nullptr, 100.0);
      parts[1] = REPCreateLineSolidPart(11, nullptr, 0.0, 0, 0, 0.0);
      count = 2;
      // In the default area style part 0 is the fill and part 1 the outline, so a varying size is
      // applied to the outline.
      sizePart = 1;
    } else if (kind == 3 || kind == 5) {
      name = "THMEdior-Default Point";
      ARTSymbolStruct_t symbol{-1, nullptr};
      // A symbol is named only when the table has a symbol file to take it from; otherwise the id
      // stays -1.
      if (table->GetNumberOfSymbolFiles() > 0)
        symbol = ARTSymbolStruct_t{53020, const_cast<char*>(table->GetSymbolFileName(0))};
      parts[0] = REPCreatePointSymbolPart(12, nullptr, 0.0, &symbol, 0.0);
    } else {
      return nullptr;
    }
    style = ARTBuildStyle(name, 1, group, count, parts);
  }
  if (!style) return nullptr;
  // The ramp moves on once per style made. A class whose key already exists does not reach this
  // point and uses up neither a colour nor a size.
  if (varyColour) {
    unsigned char red = 0, green = 0, blue = 0;
    NextRampColour(&red, &green, &blue);
    WriteColour(style, IsImage(), red, green, blue);
  }
  if (varySize) {
    const int parameter = kind == 3 || kind == 5 ? 10 : 0;
    ARTSetStyleParam(style, sizePart, parameter, 2, ARTValue_t::Double(currentSize));
    // The step is added after use, so the first style has the start size: start 1.0 and step 0.5
    // give 1.0, 1.5, 2.0.
    currentSize += sizeStep;
  }
  return style;
}

// ---- ranged runs ----

int THMGenerator::GenerateRangedClasses(int groupId, int type) {
  if (!statisticsValid && !ComputeStatistics()) return 0;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  if (!group) return 0;
  const int groupOfClasses = group->id;
  // A class count below 1 would break the divisions below, so it becomes 5, and the member keeps
  // that value.
  if (classCount < 1) classCount = 5;
  double lo = minimum, hi = maximum, step = 0.0, goal = 0.0;
  // Two ways to divide: intervals cut the range of values into steps, the other types cut the
  // running count, area or length into shares.
  const int interval = type == EqualInterval || type == DefinedInterval;
  if (interval) {
    if (!useDataRange) {
      lo = userMinimum;
      hi = userMaximum;
    }
    // A range of 0 to 100 in five equal intervals gives a step of 20. A defined interval takes its
    // step as it was set, and its last class still ends at the top of the range.
    step = type == EqualInterval ? (hi - lo) / classCount : definedStep;
    if (step <= 0.0 || values.size() <= static_cast<size_t>(classCount))
      return IsImage() && geometryKind == 0 ? GenerateUniquePixels(groupId) : GenerateUniqueNumeric(groupId);
    step = RoundStep(step);
  } else {
    // With as many classes as records there is nothing to group, so the values get classes of
    // their own.
    if (classCount >= valueCount) return GenerateUniqueNumeric(groupId);
    if (type == EqualCount) {
      // Rounded up so that the classes together cover all records: ten records in three classes
      // give a goal of 4.
      goal = std::ceil(static_cast<double>(valueCount) / classCount);
    } else {
      double sum = 0.0;
      for (const auto& entry : values) sum += type == EqualArea ? entry.second.area : entry.second.length;
      goal = std::ceil(sum / classCount);
    }
  }
  auto measure = [type](const ValueRecord& r) {
    return type == EqualArea ? r.area : type == EqualLength ? r.length : static_cast<double>(r.count);
  };
  StartClasses(classCount);
  double cur = lo, total = 0.0;
  // Kept outside the loop because the next class goes on where the former one stopped.
  auto it = values.begin();
  for (int i = 0; i < classCount; ++i) {
    const int last = i == classCount - 1;
    // A class starts at the upper bound of the one before, so neighbours share a bound in their
    // texts.
    double low = cur;
    if (interval) {
      cur += step;
      // The last class ends exactly at the top, which takes up what rounding the step has added or
      // lost.
      if (last) cur = hi;
      // A class without width gets one more step. For integers 0 to 8 in five classes, 1.6 rounds
      // to 2; four classes reach 8, and the fifth would be "8 - 8" but becomes "8 - 10".
      if (std::fabs(low - cur) < 1e-9) cur += step;
    } else {
      // Each class ends at the record where the running measure of all
      // records so far reaches its share, (i + 1) times the goal; the
      // next class goes on after that record, so no record is counted
      // twice and the classes hold equal shares.
      if (it == values.end()) continue;
      // Values 1 to 10, one record each, in three classes have a goal of 4. The running total
      // reaches 4 at value 4 and 8 at value 8, and the last class takes the rest: "1 - 4", "4 -
      // 8", "8 - 10".
      total += measure(it->second);
      ++it;
      auto stop = values.end();
      while (it != values.end()) {
        total += measure(it->second);
        if (total >= (i + 1) * goal) {
          stop = it;
          ++it;
          break;
        }
        ++it;
      }
      cur = last ? hi : stop != values.end() ? stop->first : std::prev(values.end())->first;
    }
    const std::string key = FormatValue(low) + " - " + FormatValue(cur);
    // A range the table already holds is left as it is.
    if (target->EntryExists(key.c_str())) continue;
    ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, 0);
    if (!style) continue;
    style->id = i + 1;
    const int code = AddClass(target, style, key.c_str(), 1);
    // The description is set once the table has accepted the style, using the code it was given.
    if (code >= 0) target->ChangeREPCodeDesc(code, key.c_str());
  }
  FinishRun(GetFieldName());
  return 1;
}

int THMGenerator::GenerateStdDevClasses(int groupId, int blend) {
  if (!statisticsValid && !ComputeStatistics()) return 0;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  // When all values are equal the deviation is 0 and there are no steps to build classes from.
  if (standardDeviation <= 0.0 || !group) return 0;
  const int groupOfClasses = group->id;
  // How many classes make up one deviation: a fraction setting of 0 gives whole deviations, 1
  // gives halves, 3 gives quarters.
  const int f = deviationFraction + 1;
  int type = 0;
  std::string format;
  ValueFormat(&type, &format);
  double step = RoundStep(standardDeviation / f);
  // For integers a small deviation can round to 0, and 1 is then the smallest useful step. For
  // other types a step of 0 ends the run, since the bounds would not advance.
  if (step <= 0.0) {
    if (type != GDB_FIELD_INTEGER) return 0;
    step = 1.0;
  }
  const double lowLimit = mean - 3.0 * standardDeviation;
  const double highLimit = mean + 3.0 * standardDeviation;
  // Bounds are whole steps from the low limit; comparing them with the
  // high limit allows for the rounding of adding them up.
  const double slack = 1e-9 * std::max(1.0, std::fabs(highLimit));

  unsigned char red = 0, green = 0, blue = 0;
  if (TYRNColor* colour = layer ? layer->GetColor() : nullptr) colour->GetRGBColor(&red, &green, &blue);
  // The blend runs from half the layer's colour to that half plus 127. A red of 200 goes from 100
  // to 227, and no channel can exceed 254.
  const int dark[3] = {red >> 1, green >> 1, blue >> 1};
  const int light[3] = {dark[0] + 127, dark[1] + 127, dark[2] + 127};
  const int w =
      std::max(static_cast<int>((maximum - minimum) / step + 1), static_cast<int>((highLimit - minimum) / step + 1)) -
      1;

  auto position = [f](int j) {
    // Turns a bound's number into deviations from the mean: with halves, bound 3 is -3 + 1.5 =
    // -1.5. Results near 0 are set to exactly 0 so that no "-0.0" is printed.
    const double p = -3.0 + static_cast<double>(j) / f;
    return p > -0.1 && p < 0.1 ? 0.0 : p;
  };
  auto positionText = [f](double p) -> std::string {
    // Quarters need two decimals and halves need one.
    if (f == 4) return MkName("%.2f", p);
    if (f == 2) return MkName("%.1f", p);
    return MkName("%d", static_cast<int>(p));
  };

  // Just the size starts over here, because the colour set by MakeClassStyle is replaced further
  // down.
  currentSize = sizeStart;
  int k = 0, j = 0;
  double cur = minimum;
  // Tells whether data lie below three deviations under the mean; the first class is then open
  // downwards and ends at that limit.
  const int open = lowLimit > minimum;
  while (cur < maximum && cur < highLimit - slack) {
    double low = 0.0;
    int lowPosition = 0;
    if (k == 0 && open) {
      low = -DBL_MAX;
      cur = lowLimit;
      lowPosition = 0;
    } else if (k == 0) {
      while (lowLimit + (j + 1) * step <= minimum) ++j;
      // Starts at the last bound not above the minimum. With mean 50, deviation 10, whole steps
      // and minimum 35, the bounds run from 20; j stops at 1, and the first class is "30 - 40",
      // described as "-2 - -1 Std. Dev.".
      low = lowLimit + j * step;
      cur = lowLimit + (j + 1) * step;
      lowPosition = j;
      ++j;
    } else {
      low = cur;
      cur = lowLimit + (j + 1) * step;
      lowPosition = open ? j + 1 : j;
      ++j;
      // The top class is cut off at the largest value, which also ends the loop.
      if (cur > maximum || std::fabs(cur - maximum) < 1e-9) cur = maximum;
    }
    const std::string key = FormatValue(low) + " - " + FormatValue(cur);
    const std::string description =
        positionText(position(lowPosition)) + " - " + positionText(position(lowPosition + 1)) + " Std. Dev.";
    // The key itself, not a range that holds its first number: the class
    // below shares this class's low bound.
    if (!target->EntryExists(key.c_str())) {
      if (ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, 0)) {
        // Without blending all classes carry the layer's own colour, or black if the layer has
        // none.
        int c[3] = {red, green, blue};
        if (blend) {
          const double t = w > 0 ? static_cast<double>(k) / w : 0.0;
          for (int n = 0; n < 3; ++n) c[n] = static_cast<int>((1.0 - t) * dark[n] + t * light[n]);
        }
        WriteColour(style, IsImage(), static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                    static_cast<unsigned char>(c[2]));
        style->id = k;
        const int code = AddClass(target, style, key.c_str(), 1);
        if (code >= 0) target->ChangeREPCodeDesc(code, description.c_str());
      }
    }
    // Advances even when the key existed already, so id and blend follow the class's place and not
    // the number of styles added.
    ++k;
  }
  FinishRun(GetFieldName());
  return 1;
}

// ---- unique runs ----

int THMGenerator::GenerateUniqueNumeric(int groupId) {
  const int computed = statisticsValid || ComputeStatistics();
  const int records = static_cast<int>(values.size());
  if (records > kManyValues && !AskManyValues()) return 0;
  if (!computed) return 0;
  TKVBusyCursor busy;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  if (!group) return 0;
  const int groupOfClasses = group->id;
  StartClasses(records);
  std::unique_ptr<RunMonitor> monitor;
  showedMonitor = 0;
  if (records > kManyValues)
    monitor = std::make_unique<RunMonitor>(
        "UniqueValuesMonitorM",
        MkName(NLSLookup("@UniqueValuesOnFieldMonitorM:Generating Unique Values for field <%s> \n  on Layer '%s'"),
               fieldName.c_str(), LayerName(layer)));
  showedMonitor = monitor && monitor->Get();
  int k = 0;
  for (const auto& entry : values) {
    const std::string key = FormatValue(entry.first);
    // Values that differ can print alike: 1.231 and 1.234 both read "1.23" under "%.2f". The first
    // makes the style and the second finds it there.
    if (!target->StyleExists(key.c_str())) {
      if (ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, 0)) {
        NameStyle(style, key.c_str());
        style->id = k;
        AddClass(target, style, key.c_str(), 0);
      }
    }
    ++k;
    if (monitor && !monitor->Progress(static_cast<double>(k) / records)) {
      // Stopping removes all groups of the table, including those that were there before this run.
      ClearThematicGroups(target, -1);
      return 0;
    }
  }
  monitor.reset();
  FinishRun(GetFieldName());
  return 1;
}

int THMGenerator::GenerateUniqueShapeIds(int groupId) {
  if (!vectorLayer) return 0;
  // The count sizes the ramp and the progress; the loop itself goes by the layer's own order until
  // -1.
  const int n = GDBGetNumShapes(vectorLayer);
  if (n > kManyValues && !AskManyValues()) return 0;
  TKVBusyCursor busy;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  if (!group) return 0;
  const int groupOfClasses = group->id;
  StartClasses(n);
  std::unique_ptr<RunMonitor> monitor;
  showedMonitor = 0;
  if (n > kManyValues)
    monitor = std::make_unique<RunMonitor>(
        "UniqueValuesShapeIdMonitorM",
        MkName(NLSLookup("@UniqueValuesOnShapeIdMonitorM:Generating Unique Values on <Shape Id> \n for Layer '%s'"),
               LayerName(layer)));
  showedMonitor = monitor && monitor->Get();
  int done = 0;
  for (int id = GDBGetFirst(vectorLayer); id != -1; id = GDBGetNext(vectorLayer, id)) {
    const std::string key = MkName("%d", id);
    if (ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, 0)) {
      NameStyle(style, key.c_str());
      // The shape's id serves both as key and as style id, unlike the other unique runs, which
      // number their styles from 0.
      style->id = id;
      AddClass(target, style, key.c_str(), 1);
    }
    ++done;
    if (monitor && !monitor->Progress(static_cast<double>(done) / (n > 0 ? n : 1))) {
      ClearThematicGroups(target, -1);
      return 0;
    }
  }
  monitor.reset();
  FinishRun(kShapeId);
  return 1;
}

int THMGenerator::GenerateUniquePixels(int groupId) {
  // The histogram may be there from an earlier run; if not, computing the statistics fetches it.
  if (!histogram && !ComputeStatistics()) return 0;
  if (!histogram || !histogram->GetDataRef()) return 0;
  const int64_t* bins = histogram->GetDataRef();
  const int binCount = histogram->GetBinCount();
  int m = 0;
  // Counts the bins in use, since these alone become classes; the ramp and the question about many
  // values both depend on that number.
  for (int b = 0; b < binCount; ++b) m += bins[b] > 0;
  TYRNTransparencyNoDataValue* transparency = nullptr;
  if (auto* setup =
          dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetNamedChild("LAYER_TRANSPARENCY_SETUP_RedImage")))
    transparency = setup->GetNoDataTransparency();
  if (m > kManyValues && !AskManyValues()) return 0;
  TKVBusyCursor busy;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  if (!group) return 0;
  const int groupOfClasses = group->id;
  StartClasses(m);
  std::unique_ptr<RunMonitor> monitor;
  showedMonitor = 0;
  if (m > kManyValues)
    monitor = std::make_unique<RunMonitor>(
        "UniqueValuesPixelMonitorM",
        MkName(NLSLookup("@UniqueValuesOnPixelMonitorM:Generating Unique Values for <Pixel Value>\n  on Layer '%s'"),
               LayerName(layer)));
  showedMonitor = monitor && monitor->Get();
  int created = 0;
  for (int j = 0; j < binCount; ++j) {
    if (bins[j] <= 0) continue;
    const int transparent = transparency && transparency->IsTransparent(static_cast<double>(j));
    const std::string key = Trimmed(MkName("%g", histogram->BinToValue(j)));
    if (!target->StyleExists(key.c_str())) {
      if (ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, transparent)) {
        NameStyle(style, key.c_str());
        // Counts up only for styles made here, so the ids have no gaps for empty bins or values
        // already in the table.
        style->id = created++;
        // Follows the rule of AddClass: a refused style still belongs to this code and is
        // destroyed.
        if (target->AddStyleQuickly(style, key.c_str()) < 0) ARTDestroyStyle(style);
      }
    }
    if (monitor && !monitor->Progress(static_cast<double>(j) / binCount)) {
      ClearThematicGroups(target, -1);
      return 0;
    }
  }
  monitor.reset();
  FinishRun(kPixelValue);
  return 1;
}

int THMGenerator::CollectStrings() {
  // Cleared before the checks, so a field that is not text leaves both lists empty.
  strings.clear();
  stringCounts.clear();
  if (!layer || !vectorLayer || fieldIndex < 0 || fieldIndex >= GDBGetNumFields(vectorLayer) ||
      GDBGetFieldType(vectorLayer, fieldIndex) != GDB_FIELD_STRING)
    return 0;
  // Maps a text to its place in the lists, which keeps them in order of first appearance. Records
  // "b", "a", "b" give the strings b, a with the counts 2, 1.
  std::map<std::string, int> index;
  for (int id = GDBGetFirst(vectorLayer); id != -1; id = GDBGetNext(vectorLayer, id)) {
    const GDBField* field = GDBGetFieldValue(vectorLayer, id, fieldIndex);
    if (!field || !field->s) continue;
    auto found = index.find(field->s);
    if (found == index.end()) {
      found = index.emplace(field->s, static_cast<int>(strings.size())).first;
      strings.emplace_back(field->s);
      stringCounts.push_back(0);
    }
    ++stringCounts[static_cast<size_t>(found->second)];
  }
  return 1;
}

int THMGenerator::GenerateUniqueStrings(int groupId) {
  if (!vectorLayer || fieldIndex < 0 || fieldIndex >= GDBGetNumFields(vectorLayer)) return 0;
  if (strings.empty() && !CollectStrings()) return 0;
  const int n = static_cast<int>(strings.size());
  // The question has a limit of its own for strings, while the monitor below goes by the general
  // one.
  if (n > kManyStrings && !AskManyValues()) return 0;
  TKVBusyCursor busy;
  TKVLutGroup_t* group = GetThematicGroup(target, groupId);
  if (!group) return 0;
  const int groupOfClasses = group->id;
  std::unique_ptr<RunMonitor> monitor;
  showedMonitor = 0;
  if (n > kManyValues)
    monitor = std::make_unique<RunMonitor>(
        "UniqueValuesStringMonitorM",
        MkName(NLSLookup("@UniqueValuesOnFieldMonitorM:Generating Unique Values for field <%s> \n  on Layer '%s'"),
               fieldName.c_str(), LayerName(layer)));
  showedMonitor = monitor && monitor->Get();
  StartClasses(n);
  for (int i = 0; i < n; ++i) {
    const char* text = strings[static_cast<size_t>(i)].c_str();
    if (ARTStyle_t* style = MakeClassStyle(geometryKind, target, groupOfClasses, 0)) {
      style->id = i;
      // The text is key and description at once. The description is written only after the table
      // took the style, because the style is looked up there by its key.
      if (AddClass(target, style, text, 1) >= 0) target->ChangeREPCodeDesc(text, target->GetStyleByKey(text), text);
    }
    if (monitor && !monitor->Progress(static_cast<double>(i + 1) / n)) {
      ClearThematicGroups(target, -1);
      return 0;
    }
  }
  monitor.reset();
  FinishRun(GetFieldName());
  return 1;
}
