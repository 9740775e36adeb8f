// Parsing an attribute table from a stream row by row (ranges, quoted values, descriptions), and finding the row
// whose range holds a value.
#include "base/gdb/core/attrtable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/textread.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"

namespace {

// Turns text lines into an AttributeTable in two stages and answers lookups on it.
// IngestAttributes cleans each line and hands it to a Builder, whose vectors grow row by row; the
// first row fixes the field count and kinds that later rows are held to. Finish then copies the
// vectors into heap arrays whose value entries point into two shared pools, so DestroyAttributes
// frees the pools and not single values.
const int kLineSize = 512;
const size_t kMaxText = 255;
const double kOpen = 1e20;
// An excluded bound is stored as an included one moved inward by this much, which lets the lookup
// use <= on both sides.
const double kExclusive = 1e-7;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

const char* SkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// One row split into its parts.
struct Row {
  std::string range;
  std::vector<std::string> values;
  // Points into the caller's line buffer, so it is good only while that line is; null when the row
  // has no semicolon.
  const char* rest = nullptr;  // where the values stopped
};

// Reads values up to the next ";" or the end; at most `limit` of them
// when limit >= 0.
void SplitValues(const char* p, int limit, Row* row) {
  for (;;) {
    p = SkipBlanks(p);
    if (!*p || *p == ';') break;
    // Stopping here leaves rest on the surplus value, which is how Add notices a row with too
    // many.
    if (limit >= 0 && static_cast<int>(row->values.size()) == limit) break;
    std::string value;
    if (*p == '\'' || *p == '"' || *p == '`') {
      // Blanks and semicolons inside quotes belong to the value; without a closing quote it runs
      // to the end of the line.
      const char* start = ++p;
      while (*p && *p != '\'' && *p != '"') ++p;
      value.assign(start, p);
      if (*p) ++p;
    } else {
      const char* start = p;
      while (*p && *p != ' ' && *p != ';') ++p;
      value.assign(start, p);
    }
    if (value.size() > kMaxText) value.resize(kMaxText);
    row->values.push_back(std::move(value));
  }
  row->rest = p;
}

// "12" gives 12 to 12, "3<:7" gives 3.0000001 to 7, "3:<7" gives 3 to 6.9999999 and ":7" gives
// -1e20 to 7.
void ParseRange(const std::string& range, double* lower, double* upper) {
  const char* p = SkipBlanks(range.c_str());
  *lower = IsDigit(*p) ? std::strtod(p, nullptr) : -kOpen;
  size_t colon = range.find(':');
  if (colon == std::string::npos) {
    *upper = *lower;
    return;
  }
  // Without a "<" find returns npos, the largest size, and the test fails; a "<" behind the colon
  // belongs to the upper bound.
  if (range.find('<') < colon) *lower += kExclusive;
  const char* q = SkipBlanks(range.c_str() + colon + 1);
  if (*q == '<')
    *upper = std::strtod(q + 1, nullptr) - kExclusive;
  else if (IsDigit(*q))
    *upper = std::strtod(q, nullptr);
  else
    *upper = kOpen;
}

// A sign or an exponent makes a value text: "-5" in the first row fixes a text field.
bool IsNumericText(const std::string& value) {
  for (char c : value)
    if (!IsDigit(c) && c != '.') return false;
  return true;
}

template <class T>
T* CopyOut(const std::vector<T>& v) {
  // An empty vector still gets one byte, so the result does not hang on what malloc(0) returns.
  T* out = static_cast<T*>(std::malloc(v.empty() ? 1 : v.size() * sizeof(T)));
  if (!v.empty()) std::memcpy(out, v.data(), v.size() * sizeof(T));
  return out;
}

struct Builder {
  // Stays -1 until the first row is in, which SplitValues also takes as "no limit".
  int fieldCount = -1;
  std::vector<int32_t> kinds;
  std::vector<double> lower, upper;
  std::vector<std::string> descriptions;
  std::vector<bool> hasDescription;
  // Positions are kept instead of pointers because the pools move while they grow; Finish turns
  // them into pointers.
  std::vector<size_t> slots;  // pool index (numeric) or offset (text)
  std::vector<double> numbers;
  std::string texts;

  void Add(const char* text, int lineNumber) {
    Row row;
    const char* semi = std::strchr(text, ';');
    row.range.assign(text, semi ? semi : text + std::strlen(text));
    if (semi) SplitValues(semi + 1, fieldCount, &row);
    if (fieldCount < 0) {
      fieldCount = static_cast<int>(row.values.size());
      for (const std::string& v : row.values) kinds.push_back(IsNumericText(v) ? ATTR_FIELD_NUMERIC : ATTR_FIELD_TEXT);
    } else if (static_cast<int>(row.values.size()) < fieldCount || (row.rest && *row.rest && *row.rest != ';')) {
      // Nothing has been pushed yet, so leaving here keeps the parallel vectors equally long. With
      // two fields fixed, "1;5" is too short and "1;5 6 7" stops with rest on the 7.
      IMPErrInt(107, IMP_WARNING, "line", lineNumber, -1);
      return;
    }

    double lo, hi;
    ParseRange(row.range, &lo, &hi);
    lower.push_back(lo);
    upper.push_back(hi);
    for (int f = 0; f < fieldCount; ++f) {
      const std::string& v = row.values[f];
      if (kinds[f] == ATTR_FIELD_NUMERIC) {
        slots.push_back(numbers.size());
        numbers.push_back(std::strtod(v.c_str(), nullptr));
      } else {
        slots.push_back(texts.size());
        texts.append(v);
        texts.push_back('\0');
      }
    }
    std::string description;
    bool has = false;
    if (row.rest && *row.rest == ';') {
      // The description runs to the end of the line, further semicolons included.
      description = SkipBlanks(row.rest + 1);
      if (description.size() > kMaxText) description.resize(kMaxText);
      has = !description.empty();
    }
    descriptions.push_back(std::move(description));
    hasDescription.push_back(has);
  }

  // Nothing below can fail, so the table is never left half made.
  AttributeTable* Finish() const {
    AttributeTable* t = static_cast<AttributeTable*>(std::calloc(1, sizeof(AttributeTable)));
    size_t records = lower.size();
    size_t fields = fieldCount < 0 ? 0 : static_cast<size_t>(fieldCount);
    t->recordCount = static_cast<int32_t>(records);
    t->fieldCount = static_cast<int32_t>(fields);
    t->lowerBounds = CopyOut(lower);
    t->upperBounds = CopyOut(upper);
    t->fieldKinds = CopyOut(kinds);
    t->numericPool = CopyOut(numbers);
    t->textPool = static_cast<char*>(std::malloc(texts.size() + 1));
    std::memcpy(t->textPool, texts.data(), texts.size());
    t->textPool[texts.size()] = '\0';
    t->descriptions = static_cast<char**>(std::calloc(records ? records : 1, sizeof(char*)));
    for (size_t r = 0; r < records; ++r)
      if (hasDescription[r]) t->descriptions[r] = _HString(descriptions[r].c_str());
    t->values = static_cast<void**>(std::calloc(records * fields > 0 ? records * fields : 1, sizeof(void*)));
    // The slots were filled record by record, so the remainder is the field: with 3 fields, entry
    // 7 is field 1 of record 2, both counted from 0. Without fields the loop does not run and
    // nothing is divided by zero.
    for (size_t i = 0; i < records * fields; ++i) {
      if (kinds[i % fields] == ATTR_FIELD_NUMERIC)
        t->values[i] = t->numericPool + slots[i];
      else
        t->values[i] = t->textPool + slots[i];
    }
    return t;
  }
};

}  // namespace

AttributeTable* IngestAttributes(FILE* stream) {
  if (!stream) return nullptr;
  AttributeTable* table = nullptr;
  bool ok = IMPTrap([&] {
    Builder b;
    char line[kLineSize];
    int lineNumber = 0;
    while (GDBTextRead(stream, line, kLineSize)) {
      // Blank and comment lines count too, so a warning gives the line's place in the stream.
      ++lineNumber;
      if (char* bang = std::strchr(line, '!')) *bang = '\0';
      // The parsing helpers know the space as their one blank, so tabs have to go first.
      for (char* p = line; *p; ++p)
        if (*p == '\t') *p = ' ';
      if (!*SkipBlanks(line)) continue;
      b.Add(line, lineNumber);
    }
    table = b.Finish();
  });
  return ok ? table : nullptr;
}

// Rows are tried in order and both bounds are included, so the earlier row wins where ranges
// overlap or touch.
int FindAttributeEntry(const AttributeTable* table, double value) {
  if (!table) return -1;
  for (int i = 0; i < table->recordCount; ++i)
    if (table->lowerBounds[i] <= value && value <= table->upperBounds[i]) return i;
  return -1;
}

void DestroyAttributes(AttributeTable* table) {
  if (!table) return;
  for (int i = 0; i < table->recordCount; ++i) std::free(table->descriptions[i]);
  std::free(table->descriptions);
  std::free(table->lowerBounds);
  std::free(table->upperBounds);
  std::free(table->values);
  std::free(table->fieldKinds);
  std::free(table->numericPool);
  std::free(table->textPool);
  std::free(table);
}
