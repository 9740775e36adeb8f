// The aggregation functions (sum, mean, median, deviation, most frequent and the rest) over the shapes of a group,
// for a list of definitions or one field, over plain values, and the names of aggregated fields.
#include "base/gdb/vector/aggregate.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/low/heap.h"
#include "base/low/utilities.h"

namespace {

// The marker of a value not yet set; a text round-trip gives the same
// value as the stored files that carry it.
double Unset() {
  // The text is parsed once, on the first call, and rounds to -DBL_MAX, so the marker equals the
  // start value of AGGR_MAX.
  static const double unset = std::strtod("-1.7976931348623158e+308", nullptr);
  return unset;
}

// A range test: it holds only while AGGR_NONE and AGGR_BASED_ON are the lowest and highest kinds
// of the enumeration.
bool KindKnown(int kind) { return kind >= AGGR_NONE && kind <= AGGR_BASED_ON; }

bool TakesFirst(int kind) { return kind == AGGR_FIRST || kind == AGGR_NONE || kind == AGGR_BASED_ON; }

// Values of these types are handled through GDBFieldCopy and GDBFieldFree instead of being
// computed as doubles.
bool IsTextual(int type) { return type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT; }

// The median of values; they are sorted in place.
double Median(std::vector<double>& values) {
  // The list must not be empty, or the even branch would index before its start. An even count
  // averages the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The sample deviation around the mean, in two passes: sums of squares
// lose every digit when the values are large and close together.
double SampleDeviation(const std::vector<double>& values, double mean) {
  // A single value has no spread, and n - 1 would divide by zero. For 2, 4, 6 with mean 4 the
  // squares sum to 8, and the root of 8 / 2 is 2.
  if (values.size() < 2) return 0.0;
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// The most frequent key; the smallest among equal counts (the maps are
// ordered).
template <class K>
K MostFrequent(const std::map<K, int>& counts) {
  // The map must hold at least one key, since best is dereferenced at the end. The strict
  // comparison below keeps the earlier key on a tie: 3 twice, 5 twice and 7 once gives 3.
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second > best->second) best = it;
  return best->first;
}

// A value put into a numeric type: a float rounded to single precision, an
// integer truncated toward zero.
GDBField NumericValue(int type, double value) {
  GDBField out;
  // Set first so that no part of the field is left undefined when only f or i is written below.
  out.d = 0.0;
  if (type == GDB_FIELD_FLOAT)
    out.f = static_cast<float>(value);
  else if (type == GDB_FIELD_DOUBLE)
    out.d = value;
  else
    out.i = static_cast<int32_t>(std::trunc(value));
  return out;
}

// The running state of one definition while the group is read. The kind decides which members are
// used; the finishing step then reduces them to value or text.
struct Work {
  // The result type, which can differ from the field's own: the mean of an integer field is a
  // double.
  int type = 0;
  // A running sum, extreme, count or taken value, depending on the kind, until the finishing step
  // makes it the result.
  double value = 0.0;
  GDBField text{};  // text and counted-list results
  // True while text holds a result, which tells TakeText to free it before a replacement and the
  // final loop to hand it over.
  bool hasText = false;
  // Used twice: input equal to it is skipped, and a result that was never set is written as it.
  double noData = 0.0;
  std::string noDataText;
  bool hasNoDataText = false;
  double noDataWeight = 0.0;
  int count = 0;
  double weights = 0.0;
  std::vector<double> values;  // MEDIAN and STDDEV
  std::map<double, int> modeValues;
  std::map<std::string, int> modeTexts;
};

// Sums and counts start at 0, so with no usable value they stay 0. The extremes start where any
// ordinary value replaces them, and those starts are later recognised as "nothing found".
double StartValue(int kind) {
  switch (kind) {
    case AGGR_SUM:
    case AGGR_MEAN:
    case AGGR_STDDEV:
    case AGGR_VALID_COUNT:
    case AGGR_COUNT:
    case AGGR_WEIGHTED:
      return 0.0;
    case AGGR_MIN:
      return DBL_MAX;
    case AGGR_MAX:
      return -DBL_MAX;
    default:
      return Unset();
  }
}

double NoDataNumber(GDBLayer_t* layer, int field) {
  // A negative index means the shape id, which has no no-data text. A null text also gives 0, so 0
  // then acts as the field's no-data number.
  if (field < 0) return 0.0;
  const char* text = GDBGetFieldNoDataValue(layer, field);
  return text ? std::strtod(text, nullptr) : 0.0;
}

void TakeText(Work& w, int fieldType, const GDBField* value) {
  if (w.hasText) GDBFieldFree(w.type, &w.text);
  w.text = GDBFieldCopy(fieldType, value);
  w.hasText = true;
}

}  // namespace

// Returns null for a bad count or an unknown kind, which callers use as their validation. The
// array is the caller's to free; the extra element keeps the allocation non-empty for zero
// definitions.
int* GDBGetAggrFieldTypes(GDBLayer_t* layer, const AttAggrDef* defs, int defCount) {
  if (defCount < 0 || (defCount > 0 && !defs)) return nullptr;
  for (int i = 0; i < defCount; ++i)
    if (!KindKnown(defs[i].GetAggrFunc())) return nullptr;
  int* types = static_cast<int*>(std::calloc(static_cast<size_t>(defCount) + 1, sizeof(int)));
  for (int i = 0; i < defCount; ++i) {
    switch (defs[i].GetAggrFunc()) {
      case AGGR_MEAN:
      case AGGR_MEDIAN:
      case AGGR_STDDEV:
      case AGGR_WEIGHTED:
        types[i] = GDB_FIELD_DOUBLE;
        break;
      case AGGR_VALID_COUNT:
      case AGGR_COUNT:
        types[i] = GDB_FIELD_INTEGER;
        break;
      default:
        // The other kinds return a value of the field itself, so they keep its type; a negative
        // index yields shape ids, which are integers.
        types[i] = defs[i].GetFieldIndex() < 0 ? GDB_FIELD_INTEGER : GDBGetFieldType(layer, defs[i].GetFieldIndex());
    }
  }
  return types;
}

// One pass over the shapes feeds every definition's Work, then each is finished and written to the
// record. A null id list or negative count is treated as an empty group. The caller releases the
// texts with GDBFatRecordFree and then the array itself.
GDBFatField* GDBGetAggrField(GDBLayer_t* layer, const int* ids, int count, const AttAggrDef* defs, int defCount) {
  int* types = GDBGetAggrFieldTypes(layer, defs, defCount);
  if (!types) return nullptr;
  if (count < 0 || !ids) count = 0;
  std::vector<Work> work(static_cast<size_t>(defCount));
  for (int i = 0; i < defCount; ++i) {
    Work& w = work[i];
    const AttAggrDef& def = defs[i];
    w.type = types[i];
    w.value = StartValue(def.GetAggrFunc());
    // Tests the field's type, not the result's: counting a text field gives an integer, yet its
    // no-data text must not be parsed as a number.
    if (def.GetFieldIndex() >= 0 && IsTextual(GDBGetFieldType(layer, def.GetFieldIndex()))) {
      w.noData = Unset();
      if (const char* text = GDBGetFieldNoDataValue(layer, def.GetFieldIndex())) {
        w.noDataText = text;
        w.hasNoDataText = true;
      }
    } else {
      w.noData = NoDataNumber(layer, def.GetFieldIndex());
    }
    if (def.GetAggrFunc() == AGGR_WEIGHTED) w.noDataWeight = NoDataNumber(layer, def.GetWeightField());
  }
  std::free(types);

  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    for (int i = 0; i < defCount; ++i) {
      Work& w = work[i];
      const AttAggrDef& def = defs[i];
      const int kind = def.GetAggrFunc();
      // Tests the result type, so VALID_COUNT or COUNT over a text field takes the numeric path
      // below.
      if (IsTextual(w.type)) {
        const int fieldType = GDBGetFieldType(layer, def.GetFieldIndex());
        // An empty text is no text: records keep a missing one as "".
        const GDBField* value = GDBGetFieldValue(layer, id, def.GetFieldIndex());
        if (!value) continue;
        if (fieldType == GDB_FIELD_STRING &&
            (!value->s || !*value->s || (w.hasNoDataText && strcasecmp(value->s, w.noDataText.c_str()) == 0)))
          continue;
        // Position decides here, not validity: for ids 7 and 8 with an empty text in 7, FIRST ends
        // without a text. Numbers below take the first valid value instead.
        if (TakesFirst(kind) && k == 0)
          TakeText(w, fieldType, value);
        else if (kind == AGGR_LAST && k == count - 1)
          TakeText(w, fieldType, value);
        else if (kind == AGGR_MODE && fieldType == GDB_FIELD_STRING)
          ++w.modeTexts[value->s];
        continue;
      }
      double v;
      if (def.GetFieldIndex() < 0) {
        v = id;
      } else {
        v = GDBGetValue(layer, id, def.GetFieldIndex());
        if (v == w.noData) continue;
      }
      switch (kind) {
        case AGGR_FIRST:
        case AGGR_NONE:
        case AGGR_BASED_ON:
          // Unset marks that nothing has been taken yet, so later values leave the first valid one
          // in place.
          if (w.value == Unset()) w.value = v;
          break;
        case AGGR_LAST:
          w.value = v;
          break;
        case AGGR_SUM:
          w.value += v;
          break;
        case AGGR_MEAN:
          w.value += v;
          ++w.count;
          break;
        case AGGR_MIN:
          if (v < w.value) w.value = v;
          break;
        case AGGR_MAX:
          if (v > w.value) w.value = v;
          break;
        case AGGR_MODE:
          ++w.modeValues[v];
          break;
        case AGGR_MEDIAN:
        case AGGR_STDDEV:
          w.values.push_back(v);
          break;
        case AGGR_VALID_COUNT:
          w.value += 1.0;
          break;
        case AGGR_COUNT:
          // The whole group size, set once any value is valid: five shapes with two no-data values
          // give COUNT 5 and VALID_COUNT 3, but if all are no-data COUNT stays 0.
          w.value = count;
          break;
        case AGGR_WEIGHTED: {
          const double weight = GDBGetValue(layer, id, def.GetWeightField());
          // Leaves only the switch; the shape then adds to neither sum, so the quotient stays
          // consistent.
          if (weight == w.noDataWeight) break;
          w.value += weight * v;
          w.weights += weight;
          break;
        }
      }
    }
  }

  // An empty group skips the finishing: MEAN, STDDEV and WEIGHTED keep their start of 0, while
  // MEDIAN and MODE stay Unset and become the no-data number.
  if (count > 0) {
    for (int i = 0; i < defCount; ++i) {
      Work& w = work[i];
      switch (defs[i].GetAggrFunc()) {
        case AGGR_MEAN:
          w.value = w.count ? w.value / w.count : Unset();
          break;
        case AGGR_MODE:
          if (IsTextual(w.type)) {
            // Counted lists have no mode; their result stays empty.
            if (w.type != GDB_FIELD_STRING) break;
            GDBField text;
            if (!w.modeTexts.empty())
              text.s = _HString(MostFrequent(w.modeTexts).c_str());
            else if (w.hasNoDataText)
              text.s = _HString(w.noDataText.c_str());
            else
              break;
            w.text = text;
            w.hasText = true;
          } else {
            w.value = w.modeValues.empty() ? Unset() : MostFrequent(w.modeValues);
          }
          break;
        case AGGR_MEDIAN:
          w.value = w.values.empty() ? Unset() : Median(w.values);
          break;
        case AGGR_STDDEV:
          w.value = w.values.empty() ? Unset() : SampleDeviation(w.values, Mean(w.values));
          break;
        case AGGR_WEIGHTED:
          // Values 10 and 20 with weights 1 and 3 give 70 / 4 = 17.5; a zero total weight has no
          // mean.
          w.value = w.weights == 0.0 ? Unset() : w.value / w.weights;
          break;
      }
    }
  }

  GDBFatField* record = static_cast<GDBFatField*>(std::calloc(static_cast<size_t>(defCount) + 1, sizeof(GDBFatField)));
  for (int i = 0; i < defCount; ++i) {
    Work& w = work[i];
    record[i].nType = w.type;
    if (IsTextual(w.type)) {
      // The record takes over the text. Work has no destructor that would free it, so it is
      // released only through the record.
      if (w.hasText) record[i].uValue = w.text;
      continue;
    }
    double value = w.value;
    // Must come before the conversion, because a start value such as DBL_MAX does not fit an
    // int32_t. A MIN that met only no-data values of -9999 is written as -9999.
    if (value == DBL_MAX || value == -DBL_MAX || value == Unset()) value = w.noData;
    record[i].uValue = NumericValue(w.type, value);
  }
  return record;
}

// Frees what the fields hold but not the array, which stays the caller's. The count must be the
// number of definitions the record was built for.
void GDBFatRecordFree(int count, GDBFatField* record) {
  if (!record) return;
  for (int i = 0; i < count; ++i)
    if (IsTextual(record[i].nType)) GDBFieldFree(record[i].nType, &record[i].uValue);
}

// Text and counted-list fields have no number and give 0.
double GDBGetValue(GDBFatField field) {
  switch (field.nType) {
    case GDB_FIELD_FLOAT:
      return field.uValue.f;
    case GDB_FIELD_DOUBLE:
      return field.uValue.d;
    case GDB_FIELD_INTEGER:
      return field.uValue.i;
    default:
      return 0.0;
  }
}

// Unlike the list version, this applies no no-data test: each shape takes part. MEAN, MEDIAN,
// STDDEV and WEIGHTED put their result in d whatever the field's type; the others use the field's
// type. The caller frees the returned field; null means bad arguments or no result.
GDBField* GDBGetAggrField(GDBLayer_t* layer, const int* ids, int count, int field, AggrFuncType kind, int weightField) {
  if (!layer || !ids || count < 1 || field < 0 || field >= GDBGetNumFields(layer)) return nullptr;
  const int type = GDBGetFieldType(layer, field);
  auto numeric = [&](int id) {
    const GDBField* value = GDBGetFieldValue(layer, id, field);
    // A missing value counts as 0 instead of being dropped, which keeps values aligned with ids.
    if (!value) return 0.0;
    switch (type) {
      case GDB_FIELD_FLOAT:
        return static_cast<double>(value->f);
      case GDB_FIELD_DOUBLE:
        return value->d;
      case GDB_FIELD_INTEGER:
        return static_cast<double>(value->i);
      default:
        return 0.0;
    }
  };
  auto result = [](GDBField value) {
    GDBField* out = static_cast<GDBField*>(std::malloc(sizeof(GDBField)));
    *out = value;
    return out;
  };
  // A value in the field's type; lists have none.
  auto inType = [&](double value) -> GDBField* {
    // Reached for texts by SUM, MIN and MAX, which therefore return null; FIRST, LAST and MODE
    // handle strings before calling this.
    if (type == GDB_FIELD_COUNTED_INT || type == GDB_FIELD_STRING) return nullptr;
    return result(NumericValue(type, value));
  };
  std::vector<double> values;
  values.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) values.push_back(numeric(ids[k]));
  double sum = 0.0;
  for (double v : values) sum += v;

  switch (kind) {
    case AGGR_FIRST:
    case AGGR_LAST: {
      const int id = ids[kind == AGGR_FIRST ? 0 : count - 1];
      if (type == GDB_FIELD_STRING) {
        const GDBField* value = GDBGetFieldValue(layer, id, field);
        GDBField text;
        text.s = _HString(value ? value->s : nullptr);
        return result(text);
      }
      return inType(values[kind == AGGR_FIRST ? 0 : count - 1]);
    }
    case AGGR_SUM:
      return inType(sum);
    case AGGR_MEAN: {
      GDBField mean;
      mean.d = sum / count;
      return result(mean);
    }
    case AGGR_MIN:
      return inType(*std::min_element(values.begin(), values.end()));
    case AGGR_MAX:
      return inType(*std::max_element(values.begin(), values.end()));
    case AGGR_MODE: {
      if (type == GDB_FIELD_STRING) {
        std::map<std::string, int> texts;
        for (int k = 0; k < count; ++k) {
          const GDBField* value = GDBGetFieldValue(layer, ids[k], field);
          // Missing texts are counted under the empty string, so it can win as the most frequent.
          ++texts[value && value->s ? value->s : ""];
        }
        GDBField text;
        text.s = _HString(MostFrequent(texts).c_str());
        return result(text);
      }
      std::map<double, int> counts;
      for (double v : values) ++counts[v];
      return inType(MostFrequent(counts));
    }
    case AGGR_MEDIAN: {
      GDBField median;
      // Sorting breaks the pairing of values with ids, which is harmless here because nothing
      // reads them afterwards.
      median.d = Median(values);
      return result(median);
    }
    case AGGR_STDDEV: {
      GDBField deviation;
      deviation.d = SampleDeviation(values, sum / count);
      return result(deviation);
    }
    case AGGR_WEIGHTED: {
      double weighted = 0.0, weights = 0.0;
      for (int k = 0; k < count; ++k) {
        // Relies on values[k] belonging to ids[k].
        const double w = GDBGetValue(layer, ids[k], weightField);
        weighted += values[k] * w;
        weights += w;
      }
      // Weights that cancel out leave no mean.
      if (weights == 0.0) return nullptr;
      GDBField mean;
      mean.d = weighted / weights;
      return result(mean);
    }
    default:
      return nullptr;
  }
}

const char* GDBGetAggrOutputName(AggrFuncType kind, const char* field, const char* weightField) {
  // Null names become empty strings because they are passed to %s below. Kinds without a case
  // yield the bare field name.
  if (!field) field = "";
  if (!weightField) weightField = "";
  switch (kind) {
    case AGGR_FIRST:
      return MkName("FIRST(%s)", field);
    case AGGR_LAST:
      return MkName("LAST(%s)", field);
    case AGGR_SUM:
      return MkName("SUM(%s)", field);
    case AGGR_MEAN:
      return MkName("MEAN(%s)", field);
    case AGGR_MIN:
      return MkName("MIN(%s)", field);
    case AGGR_MAX:
      return MkName("MAX(%s)", field);
    case AGGR_MODE:
      return MkName("MODE(%s)", field);
    case AGGR_MEDIAN:
      return MkName("MEDIAN(%s)", field);
    case AGGR_STDDEV:
      return MkName("STDDEV(%s)", field);
    case AGGR_WEIGHTED:
      return MkName("WEIGHTED(%s/%s)", field, weightField);
    default:
      return MkName("%s", field);
  }
}

double GDBAggregateValues(const float* values, int count, AggrFuncType kind) {
  // Depends on the enumeration order: kinds outside AGGR_FIRST to AGGR_STDDEV give 0, which also
  // leaves the deviation as the only kind for the default branch.
  if (!values || count < 1 || kind < AGGR_FIRST || kind > AGGR_STDDEV) return 0.0;
  std::vector<double> v(values, values + count);
  double sum = 0.0;
  for (double x : v) sum += x;
  switch (kind) {
    case AGGR_FIRST:
      return v.front();
    case AGGR_LAST:
      return v.back();
    case AGGR_SUM:
      return sum;
    case AGGR_MEAN:
      return sum / count;
    case AGGR_MIN:
      return *std::min_element(v.begin(), v.end());
    case AGGR_MAX:
      return *std::max_element(v.begin(), v.end());
    case AGGR_MODE: {
      std::map<int64_t, int> counts;
      // Values are grouped by their whole part: 2.2, 2.9 and 3.1 count 2 twice and 3 once, so the
      // mode is 2.
      for (double x : v) ++counts[static_cast<int64_t>(std::trunc(x))];
      return static_cast<double>(MostFrequent(counts));
    }
    case AGGR_MEDIAN:
      return Median(v);
    default: {
      // The mean is rounded to single precision before the deviations are taken, so results can
      // differ slightly from the double-precision paths above.
      const float mean = static_cast<float>(sum / count);
      return SampleDeviation(v, mean);
    }
  }
}
