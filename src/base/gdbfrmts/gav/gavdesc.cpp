// The ".gav" description grammar: descriptors, quoted texts, DATA items and
// the checks after parsing; where a data set's description lies; and the
// description of a new data set.
#include "base/gdbfrmts/gav/gavdesc.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// kNewLayer means the layer already holds what the line would set. The handler then returns before
// changing the layer, so GAVParseDescription can hand the same line to a fresh one.
enum Outcome { kDone, kFailed, kNewLayer };

// Ignores case. A text shorter than the prefix does not match, because its terminating 0 differs
// from the prefix's next character.
bool StartsWith(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

const char* SkipBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

std::string Trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

// A base-10 number with at least one digit, followed by white space or
// the end of the text.
bool ReadNumber(const char* text, int64_t* value) {
  const char* p = SkipBlanks(text);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  if (!std::isdigit(static_cast<unsigned char>(end[-1]))) return false;
  // "12 rows" reads as 12, while "12x" is refused. On failure *value stays as it was.
  if (*end && !std::isspace(static_cast<unsigned char>(*end))) return false;
  *value = v;
  return true;
}

// An int filling the whole (trimmed) text.
bool WholeInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // A long can be wider than an int, so the range is tested before the cast. Anything left behind
  // the digits, as in "7a", fails.
  if (*end || errno == ERANGE || v < INT_MIN || v > INT_MAX || end == text.c_str()) return false;
  *value = static_cast<int>(v);
  return true;
}

// Reads one descriptor line at a time into a layer the caller passes in. It keeps just what
// messages need, so the same parser serves one layer after another; `reason` must outlive it.
class Parser {
 public:
  explicit Parser(std::string* reason) : reason_(reason) {}

  // `line` must have its leading blanks skipped, since prefixes are compared from its first
  // character. The handler gets the text right behind the prefix.
  Outcome Line(GAVLayerDesc* d, const char* line, int number) {
    line_ = number;
    whole_ = line;
    struct Descriptor {
      const char* prefix;
      Outcome (Parser::*handler)(GAVLayerDesc*, const char*);
    };
    // The first matching prefix wins. Entries without a colon have several forms, which their
    // handlers tell apart: OFFSET goes on with "(ROWS):" or "(BYTES):". The colon in "LAYER_END:"
    // keeps that entry from catching LAYER_END_REUSE lines.
    static const Descriptor kDescriptors[] = {
        {"NAME:", &Parser::Name},
        {"CATEGORY:", &Parser::Category},
        {"OFFSET", &Parser::Offset},
        {"SEPARATOR_CHAR", &Parser::Separators},
        {"SEPARATORCHARS_ASONE:", &Parser::AsOne},
        {"HAS_COORDFIELD:", &Parser::CoordField},
        {"COMMENT_CHAR", &Parser::Comments},
        {"MAPUNIT", &Parser::MapUnit},
        {"DATA:", &Parser::Data},
        {"METADATA", &Parser::Metadata},
        {"ROWS:", &Parser::Rows},
        {"LAYER_END:", &Parser::LayerEnd},
        {"LAYER_END_REUSE:", &Parser::LayerEndReuse},
    };
    for (const Descriptor& descriptor : kDescriptors)
      if (StartsWith(line, descriptor.prefix))
        return (this->*descriptor.handler)(d, line + std::strlen(descriptor.prefix));
    return Fail(MkName("Undefined descriptor at line %d\n", line_));
  }

 private:
  Outcome Fail(const char* text) {
    *reason_ = text;
    return kFailed;
  }
  // Fails with an empty reason, so callers of GAVParseDescription can get false and no message.
  Outcome FailQuietly() {
    reason_->clear();
    return kFailed;
  }
  // Sets the failure reason itself, so handlers just return kFailed. It makes CATEGORY come before
  // the descriptors that call it.
  bool NeedsCategory(const GAVLayerDesc* d) {
    if (d->category != GAV_CATEGORY_NONE) return true;
    Fail(MkName("Line %d category have not been defined\n", line_));
    return false;
  }

  // A double-quoted text: escapes decoded and, with `dropRepeats`, a
  // character equal to the one before it left out unless it came from an
  // escape.
  bool Quoted(const char* rest, size_t limit, bool dropRepeats, std::string* out) {
    const char* p = SkipBlanks(rest);
    if (*p != '"') {
      Fail(MkName("Line %d: missing left quote before %s\n", line_, p));
      return false;
    }
    // The closing quote is the last character of the line that is not white space. Quotes further
    // in belong to the text, so "a"b" yields a"b, and any words after the closing quote make the
    // line fail.
    std::string body(p + 1);
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) body.pop_back();
    if (body.empty() || body.back() != '"') {
      Fail(MkName("Line %d: missing right quote after %s\n", line_, p));
      return false;
    }
    body.pop_back();
    // The limit counts the characters as written, before escapes are decoded, so \t counts as two.
    if (body.size() > limit) {
      Fail(MkName("Line %d: quote string is too long\n", line_));
      return false;
    }
    out->clear();
    for (size_t i = 0; i < body.size(); i++) {
      char c = body[i];
      bool escaped = false;
      if (c == '\\') {
        if (i + 1 >= body.size()) break;  // a backslash before the closing quote
        c = body[++i];
        escaped = true;
        switch (c) {
          case 'a':
            c = '\a';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          case 'v':
            c = '\v';
            break;
          default:
            break;
        }
      }
      // Only neighbours are compared, and against the decoded output: ";;" gives one semicolon,
      // ";\;" gives two, and ";,;" stays as it is.
      if (dropRepeats && !escaped && !out->empty() && out->back() == c) continue;
      out->push_back(c);
    }
    return true;
  }

  Outcome Name(GAVLayerDesc* d, const char* rest) {
    // A second NAME in the same layer opens the next one. The text is otherwise taken as it
    // stands, including blanks after the colon.
    if (d->name) return kNewLayer;
    d->name = rest;
    return kDone;
  }

  Outcome Category(GAVLayerDesc* d, const char* rest) {
    if (d->category != GAV_CATEGORY_NONE) return kNewLayer;
    const char* p = SkipBlanks(rest);
    // Only the start of the word is compared, so text after FIXED or VARIABLE is ignored.
    if (strncasecmp(p, "FIXED", 5) == 0)
      d->category = GAV_FIXED;
    else if (strncasecmp(p, "VARIABLE", 8) == 0)
      d->category = GAV_VARIABLE;
    else
      return Fail(MkName("Line %d unknown category type %s\n", line_, p));
    return kDone;
  }

  // "(ROWS):" or "(BYTES):" and the number after it.
  Outcome UnitAndNumber(const char* rest, int* unit, int64_t* value) {
    const char* number;
    if (StartsWith(rest, "(ROWS):")) {
      *unit = GAV_OFFSET_ROWS;
      number = rest + 7;
    } else if (StartsWith(rest, "(BYTES):")) {
      *unit = GAV_OFFSET_BYTES;
      number = rest + 8;
    } else {
      return Fail(MkName("Line %d unknown offset type %s\n", line_, rest));
    }
    if (!ReadNumber(number, value)) return Fail(MkName("Line %d: non numeric offset %s\n", line_, number));
    return kDone;
  }

  Outcome Offset(GAVLayerDesc* d, const char* rest) {
    // Zero doubles as "not given". After OFFSET(ROWS):0 a further OFFSET line therefore sets the
    // same layer's offset instead of opening a new layer.
    if (d->dataOffset != 0) return kNewLayer;
    if (!NeedsCategory(d)) return kFailed;
    // METADATA is counted in the unit OFFSET sets, so OFFSET has to come first; after a nonzero
    // metadata size it is refused without a message.
    if (d->metadataSize != 0) return FailQuietly();
    // Unit and number go to locals first, so a line with a bad number leaves the layer's offset
    // and unit alone.
    int unit;
    int64_t value;
    if (UnitAndNumber(rest, &unit, &value) != kDone) return kFailed;
    d->offsetUnit = unit;
    d->dataOffset = value;
    return kDone;
  }

  // SEPARATOR_CHAR(S): and COMMENT_CHAR(S): share their form.
  Outcome CharacterSet(GAVLayerDesc* d, const char* rest, std::optional<std::string>* target) {
    // Tests whether a set was given, not whether it has characters, so even an empty quoted set
    // counts, and the next such line opens a new layer.
    if (*target) return kNewLayer;
    if (!NeedsCategory(d)) return kFailed;
    const char* text;
    // The prefix table stops before the optional S, so both the singular and the plural spelling
    // arrive here, with "S:" or ":" still to be read.
    if (StartsWith(rest, "S:"))
      text = rest + 2;
    else if (*rest == ':')
      text = rest + 1;
    else
      return Fail(MkName("Line %d undefined descriptor: %s\n", line_, whole_));
    std::string value;
    if (!Quoted(text, GAV_QUOTE_LIMIT, true, &value)) return kFailed;
    *target = value;
    return kDone;
  }

  Outcome Separators(GAVLayerDesc* d, const char* rest) {
    const Outcome outcome = CharacterSet(d, rest, &d->separators);
    // Runs only after success, when the optional surely holds a value. One white space character
    // among the separators is enough to set the flag.
    if (outcome == kDone)
      for (char c : *d->separators)
        if (std::isspace(static_cast<unsigned char>(c))) d->blankSeparators = 1;
    return outcome;
  }
  Outcome Comments(GAVLayerDesc* d, const char* rest) { return CharacterSet(d, rest, &d->commentChars); }

  // Does not return kNewLayer: a repeated line overwrites the value in the current layer. atoi
  // turns text that is no number into 0.
  Outcome AsOne(GAVLayerDesc* d, const char* rest) {
    if (!NeedsCategory(d)) return kFailed;
    d->separatorsAsOne = std::atoi(rest);
    return kDone;
  }
  Outcome CoordField(GAVLayerDesc* d, const char* rest) {
    if (!NeedsCategory(d)) return kFailed;
    d->hasCoordField = std::atoi(rest);
    return kDone;
  }

  Outcome MapUnit(GAVLayerDesc* d, const char* rest) {
    // METRE stands for "not given", so a line that sets METRE can still be followed by another in
    // the same layer. No category is needed here, so the map unit may come before CATEGORY.
    if (strcasecmp(d->mapUnit.c_str(), "METRE") != 0) return kNewLayer;
    const char* text;
    if (StartsWith(rest, "S:"))
      text = rest + 2;
    else if (*rest == ':')
      text = rest + 1;
    else
      return Fail(MkName("Format error with descriptor. Got:\n %.9s\nExpecting:\n %s\n", whole_, "MAPUNITS:"));
    std::string value;
    if (!Quoted(text, GAV_MAPUNIT_LIMIT, false, &value)) return kFailed;
    char decoded[64] = {};
    const int code = DecodeGeosys(value.c_str(), decoded);
    // A system that needs projection parameters is refused, as this grammar has no descriptor to
    // state them.
    if (code != 0 && RequiresProjInfo(code))
      return Fail(
          MkName("Line %d mapunit %s is a  complex projection. Unsupported in GAV file.\n", line_, value.c_str()));
    if (code == 0) return Fail(MkName("Line %d mapunit %s is unknown.\n", line_, value.c_str()));
    // Keeps the spelling DecodeGeosys put into the buffer, trimmed and cut to the limit, rather
    // than the text from the file.
    d->mapUnit = Trim(decoded).substr(0, GAV_MAPUNIT_LIMIT);
    return kDone;
  }

  Outcome Metadata(GAVLayerDesc* d, const char* rest) {
    if (!NeedsCategory(d)) return kFailed;
    // The separator form is tested before the size, because the size branch knows just "(ROWS):"
    // and "(BYTES):" and would report "_SEPARATOR:" as an unknown offset type. The 11 below is the
    // length of "_SEPARATOR:".
    if (StartsWith(rest, "_SEPARATOR:")) {
      if (d->metadataSeparator) return kNewLayer;
      std::string value;
      if (!Quoted(rest + 11, GAV_QUOTE_LIMIT, false, &value)) return kFailed;
      d->metadataSeparator = value;
      return kDone;
    }
    if (d->metadataSize != 0) return kNewLayer;
    // With a nonzero offset the two units must agree, since one offsetUnit serves both numbers. A
    // mismatch fails without a message.
    if (StartsWith(rest, "(ROWS):") && d->dataOffset != 0 && d->offsetUnit == GAV_OFFSET_BYTES) return FailQuietly();
    if (StartsWith(rest, "(BYTES):") && d->dataOffset != 0 && d->offsetUnit == GAV_OFFSET_ROWS) return FailQuietly();
    int unit;
    int64_t value;
    if (UnitAndNumber(rest, &unit, &value) != kDone) return kFailed;
    d->metadataSize = value;  // in the unit of OFFSET
    return kDone;
  }

  Outcome Rows(GAVLayerDesc* d, const char* rest) {
    // -1 marks a layer without a row count.
    if (d->rows != -1) return kNewLayer;
    int64_t value;
    if (!ReadNumber(rest, &value) || value < INT_MIN || value > INT_MAX)
      return Fail(MkName("Line %d: non numeric rows %s\n", line_, whole_));
    d->rows = static_cast<int>(value);
    return kDone;
  }

  Outcome LayerEnd(GAVLayerDesc* d, const char* rest) {
    if (d->layerEnd) return kNewLayer;
    std::string value;
    // Repeats are kept here, unlike in the character sets: a marker such as "----" must stay
    // whole.
    if (!Quoted(rest, GAV_QUOTE_LIMIT, false, &value)) return kFailed;
    d->layerEnd = value;
    return kDone;
  }

  Outcome LayerEndReuse(GAVLayerDesc* d, const char* rest) {
    // Has to follow LAYER_END within the same layer, otherwise the description fails without a
    // message. A repeated line overwrites the value.
    if (!d->layerEnd) return FailQuietly();
    const std::string value = Trim(rest);
    if (strcasecmp(value.c_str(), "TRUE") == 0)
      d->layerEndReuse = 1;
    else if (strcasecmp(value.c_str(), "FALSE") == 0)
      d->layerEndReuse = 0;
    else
      return Fail(MkName("Line %d: invalid LAYER_END_REUSE value %s\n", line_, whole_));
    return kDone;
  }

  Outcome Data(GAVLayerDesc* d, const char* rest);

  std::string* reason_;
  int line_ = 0;
  const char* whole_ = "";
};

// Reads sub-descriptors of the form NAME(argument), in any order, parted by blanks or commas.
// "TYPE(DOUBLE) ATTRIBUTE(depth|Water depth) POSITION(3)" gives a double item named depth,
// described as "Water depth", from token 3. The item is built locally and appended last, so a
// faulty line adds nothing to the layer.
Outcome Parser::Data(GAVLayerDesc* d, const char* rest) {
  if (!NeedsCategory(d)) return kFailed;
  if (d->items.size() >= GAV_MAX_ITEMS) return Fail(MkName("Line %d: more than %d DATA items\n", line_, GAV_MAX_ITEMS));
  const bool fixed = d->category == GAV_FIXED;
  GAVDataItem item;
  item.type = GDB_FIELD_STRING;  // the type of an item without TYPE
  bool haveType = false, haveAttribute = false, haveCoordType = false;
  bool havePosition = false, haveColumn = false, havePrecision = false;
  const char* coordName = nullptr;
  const char* p = rest;
  for (;;) {
    while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    if (!*p) break;
    // The index into this table is the case number in the switch below, so both must keep the same
    // order.
    static const char* const kNames[] = {"TYPE", "ATTRIBUTE", "POSITION", "COLUMN", "PRECISION"};
    int which = -1;
    for (int k = 0; k < 5 && which < 0; k++)
      if (StartsWith(p, kNames[k])) which = k;
    if (which < 0) return Fail(MkName("Line %d: Undefined subdescriptor\n", line_));
    const char* name = kNames[which];
    p += std::strlen(name);
    // COLUMNS is accepted as well as COLUMN.
    if (which == 3 && (*p == 'S' || *p == 's')) ++p;
    p = SkipBlanks(p);
    if (*p != '(') return Fail(MkName("Line %d: Missing left parenthesis in %s\n", line_, name));
    const char* open = p;
    const char* close = std::strchr(open + 1, ')');
    if (!close) return Fail(MkName("Line %d: Missing right parenthesis in %s\n", line_, name));
    const char* bar = std::strchr(open + 1, '|');
    // A name before the bar may hold parentheses of its own. In ATTRIBUTE(depth(m)|Depth) the
    // first ")" is the one after m, so the search starts again at the bar and finds the one after
    // Depth. A description cannot hold a ")", because the first one after the bar ends the
    // argument.
    if (which == 1 && bar && close < bar) {
      close = std::strchr(bar, ')');
      if (!close) return Fail(MkName("Line %d: Missing right parenthesis in %s\n", line_, name));
    }
    // A "(" inside the argument means the ")" found belongs to a later sub-descriptor, as in
    // "TYPE(FLOAT ATTRIBUTE(a)". Only an ATTRIBUTE with a bar may contain one, so
    // ATTRIBUTE(depth(m)) without a description is refused.
    const char* inner = static_cast<const char*>(std::memchr(open + 1, '(', static_cast<size_t>(close - open - 1)));
    if (inner && !(bar && bar < close && which == 1))
      return Fail(MkName("Line %d: Missing right parenthesis in %s\n", line_, name));
    const std::string argument = Trim(std::string(open + 1, close));
    p = close + 1;
    switch (which) {
      case 0: {  // TYPE
        if (haveType) return Fail(MkName("Line %d: Extra sub-descriptor TYPE\n", line_));
        haveType = true;
        static const struct {
          const char* word;
          int type;
        } kTypes[] = {{"X", GDB_FIELD_DOUBLE},     {"Y", GDB_FIELD_DOUBLE},      {"Z", GDB_FIELD_DOUBLE},
                      {"FLOAT", GDB_FIELD_FLOAT},  {"DOUBLE", GDB_FIELD_DOUBLE}, {"INTEGER", GDB_FIELD_INTEGER},
                      {"STRING", GDB_FIELD_STRING}};
        int found = -1;
        for (int k = 0; k < 7 && found < 0; k++)
          if (strcasecmp(argument.c_str(), kTypes[k].word) == 0) found = k;
        if (found < 0) return Fail(MkName("Line %d undefined type argument\n", line_));
        item.type = kTypes[found].type;
        // The first three rows of kTypes are the axes, in the order of kCoordNames. Such a type
        // names the item itself, so it excludes ATTRIBUTE whichever of the two comes first.
        if (found < 3) {
          static const char* const kCoordNames[] = {"X", "Y", "Z"};
          coordName = kCoordNames[found];
          if (haveAttribute) return Fail(MkName("Line %d: Extra sub-descriptor TYPE(%s)\n", line_, coordName));
          haveCoordType = true;
          item.name = coordName;
        }
        break;
      }
      case 1: {  // ATTRIBUTE
        if (haveAttribute || haveCoordType) return Fail(MkName("Line %d: Extra sub-descriptor ATTRIBUTE\n", line_));
        haveAttribute = true;
        // Cut before it is split at the bar, so the limit covers name and description together. An
        // overlong text is shortened, not refused.
        const std::string kept = argument.substr(0, GAV_QUOTE_LIMIT);
        const size_t at = kept.find('|');
        item.name = kept.substr(0, at);
        item.description = at == std::string::npos ? std::string() : kept.substr(at + 1);
        break;
      }
      case 2: {  // POSITION
        if (fixed) return Fail(MkName("Line %d: Mismatched category\n", line_));
        if (havePosition) return Fail(MkName("Line %d: Extra sub-descriptor POSITION\n", line_));
        havePosition = true;
        // Zero is refused at once; a negative position passes here and is caught by CheckLayer.
        if (!WholeInt(argument, &item.position) || item.position == 0)
          return Fail(MkName("Line %d:Failure to convert POSITION parameter.\n", line_));
        break;
      }
      case 3: {  // COLUMN
        if (!fixed) return Fail(MkName("Line %d: Mismatched category\n", line_));
        if (haveColumn) return Fail(MkName("Line %d: Extra sub-descriptor COLUMN\n", line_));
        haveColumn = true;
        // Two forms: "5-9" names the first and last column and gives start 5, width 5, while "5,9"
        // names start and width and gives start 5, width 9.
        const char* text = argument.c_str();
        char* end = nullptr;
        const long a = std::strtol(text, &end, 10);
        if (end == text) return Fail(MkName("Line %d:Failure to convert COLUMN parameter.\n", line_));
        // Steps over the separator, but not past the end of the text when there is none. Blanks
        // may follow the separator but not precede it: "5- 9" is read, "5 -9" is refused.
        const std::string after = Trim(end + (*end ? 1 : 0));
        int second;
        if (*end == '-') {
          if (!WholeInt(after, &second)) return Fail(MkName("Line %d: Failure to convert COLUMN parameter.\n", line_));
          item.start = static_cast<int>(a);
          item.width = second - item.start + 1;
        } else if (*end == ',') {
          if (!WholeInt(after, &second)) return Fail(MkName("Line %d:Failure to convert COLUMN parameter.\n", line_));
          item.start = static_cast<int>(a);
          item.width = second;
        } else {
          return Fail(MkName("Line %d: Invalid COLUMN subdescriptor\n", line_));
        }
        break;
      }
      default: {  // PRECISION
        if (havePrecision) return Fail(MkName("Line %d: Extra sub-descriptor PRECISION\n", line_));
        havePrecision = true;
        if (!WholeInt(argument, &item.precision))
          return Fail(MkName("Line %d:Failure to convert PRECISION parameter.\n", line_));
        break;
      }
    }
  }
  // Items of a FIXED layer may go without a name, as their columns are enough to find them.
  if (!fixed && item.name.empty())
    return Fail(MkName("Line %d: ATTRIBUTE() needs to be specified after TYPE()\n", line_));
  GAVCoordinate* coordinate = nullptr;
  // The name decides, not the type, so ATTRIBUTE(x) sets the axis just like TYPE(X). A later item
  // of the same name replaces the axis, and each one is also kept as an ordinary item.
  if (strcasecmp(item.name.c_str(), "X") == 0) coordinate = &d->x;
  if (strcasecmp(item.name.c_str(), "Y") == 0) coordinate = &d->y;
  if (strcasecmp(item.name.c_str(), "Z") == 0) coordinate = &d->z;
  if (coordinate) *coordinate = {item.position, item.start, item.width};
  d->items.push_back(item);
  return kDone;
}

// Besides checking, this completes the layer: default separators for VARIABLE, the record length
// for FIXED. It must run after the last line is parsed, since items may come in any order.
bool CheckLayer(GAVLayerDesc* d, std::string* reason) {
  if (d->category == GAV_CATEGORY_NONE) {
    reason->clear();
    return false;
  }
  const char* const kAxes[] = {"X", "Y", "Z"};
  const GAVCoordinate* coords[] = {&d->x, &d->y, &d->z};
  if (d->category == GAV_VARIABLE) {
    if (!d->separators) {
      d->separators = std::string(" \t");
      // Set by hand, because the default set does not pass through Separators().
      d->blankSeparators = 1;
    }
    // Position 0 is let through, as it means the layer has no such axis.
    for (int k = 0; k < 3; k++)
      if (coords[k]->position < 0) {
        *reason = MkName("%s position is invalid\n", kAxes[k]);
        return false;
      }
    int largest = 0;
    for (const GAVDataItem& item : d->items) largest = std::max(largest, item.position);
    for (const GAVDataItem& item : d->items)
      if (item.position < 1 || item.position > largest) {
        *reason = MkName("Attribute %s position is invalid\n", item.name.c_str());
        return false;
      }
    return true;
  }
  // Start 0 means the axis is not given; an axis with a start needs a positive width.
  for (int k = 0; k < 3; k++)
    if (coords[k]->start < 0 || (coords[k]->start > 0 && coords[k]->width <= 0)) {
      *reason = MkName("Column parameters of %s is invalid\n", kAxes[k]);
      return false;
    }
  int length = 0;
  for (int k = 0; k < 3; k++) length = std::max(length, coords[k]->start + coords[k]->width);
  for (const GAVDataItem& item : d->items) {
    if (item.start <= 0 || item.width <= 0) {
      *reason = MkName("Column parameters of %s is invalid\n", item.name.c_str());
      return false;
    }
    // The furthest start plus width over axes and items, so start 5 with width 5 counts as 10.
    length = std::max(length, item.start + item.width);
  }
  d->recordLength = length;
  // Fields may share columns only when hasCoordField is set.
  if (!d->hasCoordField)
    for (size_t i = 0; i < d->items.size(); i++)
      for (size_t j = 0; j < i; j++) {
        const GAVDataItem& a = d->items[i];
        const GAVDataItem& b = d->items[j];
        // The ranges are half open. Start 1, width 5 and start 6, width 3 merely touch, since 6 <
        // 6 is false; with a start of 5 they would share column 5 and be refused.
        if (a.start < b.start + b.width && b.start < a.start + a.width) {
          *reason = MkName("Column parameters of field %s are invalid.\n", a.name.c_str());
          return false;
        }
      }
  return true;
}

bool HasExtension(const std::string& path) {
  // A dot in a directory name does not count: "/a.b/roads" has no extension. A name that starts
  // with its dot, such as ".gav", does have one.
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

std::string GAVDescriptionBeside(const std::string& dataFile) {
  // "roads.txt" becomes "roads.gav", and "/a.b/roads" becomes "/a.b/roads.gav".
  return (HasExtension(dataFile) ? dataFile.substr(0, dataFile.rfind('.')) : dataFile) + ".gav";
}

bool GAVLayerDesc::HasCoordinates() const {
  if (category == GAV_FIXED) return x.start || x.width || y.start || y.width || z.start || z.width;
  return x.position || y.position || z.position;
}

// The highest position among the items, so positions 2, 7 and 3 give 7. It is worked out on the
// first call and then kept; items added later are not counted.
int GAVLayerDesc::MinimumTokenCount() {
  if (minimumTokens < 0) {
    minimumTokens = 0;
    for (const GAVDataItem& item : items) minimumTokens = std::max(minimumTokens, item.position);
  }
  return minimumTokens;
}

// Fills *layers only when the whole description has passed, and leaves it empty on failure.
// *reason may be empty on failure too, so the return value is what tells.
bool GAVParseDescription(const char* path, bool firstLayerOnly, std::vector<GAVLayerDesc>* layers,
                         std::string* reason) {
  layers->clear();
  reason->clear();
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!path || !in) {
    *reason = MkName("Cannot open %s\n", path ? path : "");
    return false;
  }
  std::string line;
  auto next = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
  };
  // The first line must be the word GAV, in any case. Leading blanks are allowed, but not trailing
  // ones, nor a comment or blank line before it.
  if (!next() || strcasecmp(SkipBlanks(line.c_str()), "GAV") != 0) {
    *reason = MkName("@_FLN_NotGAVschemaFile:%s is not a GAV schema file", path);
    return false;
  }
  Parser parser(reason);
  std::vector<GAVLayerDesc> parsed(1);
  int number = 1;
  while (next()) {
    number++;
    const char* text = SkipBlanks(line.c_str());
    // A line starting with "!" is a comment.
    if (!*text || *text == '!') continue;
    GAVLayerDesc* current = &parsed.back();
    Outcome outcome = parser.Line(current, text, number);
    if (outcome == kNewLayer) {
      // The rest of the file is not read, so errors in later layers go unreported.
      if (firstLayerOnly) break;
      // A fresh layer inherits nothing, not even the category. It therefore has to open with a
      // line that needs none, such as NAME or CATEGORY; a second OFFSET without a new CATEGORY
      // fails when it is read again. Growing the vector may move the layers, so `current` must not
      // be used after this.
      parsed.emplace_back();
      parsed.back().lineNumber = number;
      outcome = parser.Line(&parsed.back(), text, number);
    }
    if (outcome != kDone) return false;
  }
  // One layer that fails its check rejects the whole description.
  for (GAVLayerDesc& d : parsed)
    if (!CheckLayer(&d, reason)) return false;
  *layers = std::move(parsed);
  return true;
}

// Splits "data,description", with or without "GAV:" in front, or looks for the description of a
// single data file. False comes only from a second comma, and the outputs are then left alone.
// True does not mean the description exists.
bool GAVFindDescription(const char* name, std::string* dataFile, std::string* description, int* parts) {
  std::string text = name ? name : "";
  if (StartsWith(text.c_str(), "GAV:")) text = text.substr(4);
  const size_t comma = text.find(',');
  if (comma != std::string::npos && text.find(',', comma + 1) != std::string::npos) return false;
  if (parts) *parts = comma == std::string::npos ? 1 : 2;
  if (comma != std::string::npos) {
    *dataFile = text.substr(0, comma);
    // "roads.txt,layout" gives the data file roads.txt and the description layout.gav; a name that
    // has an extension is kept as written.
    std::string second = text.substr(comma + 1);
    *description = second == ".gav" || HasExtension(second) ? second : second + ".gav";
    return true;
  }
  *dataFile = text;
  // Three places in turn: beside the data file, then the bare file name without its directory,
  // then plain ".gav", which is returned unchecked.
  const std::string beside = GAVDescriptionBeside(text);
  if (DKCheck(beside.c_str())) {
    *description = beside;
    return true;
  }
  const std::string bare = IMPExtractFilenameRef(beside.c_str(), IMP_PATH_HOST);
  *description = DKCheck(bare.c_str()) ? bare : std::string(".gav");
  return true;
}

// Replaces a file already at `path`. The text gives one VARIABLE layer with semicolons between
// values and no DATA items; CATEGORY stands first because the lines after it need one.
bool GAVWriteDefaultDescription(const char* path) {
  FILE* out = path ? std::fopen(path, "w") : nullptr;
  if (!out) return false;
  const int written = std::fputs(
      "GAV\nCATEGORY:VARIABLE\nOFFSET(ROWS):0\nSEPARATOR_CHAR:\";\"\nSEPARATORCHARS_ASONE:0\nCOMMENT_CHAR:\"#\"\n",
      out);
  // Output is buffered, so a write error may show only at fclose. The file is closed even when
  // fputs failed.
  return std::fclose(out) == 0 && written >= 0;
}
