// Style schemas: fields and entries, the matching of attribute values to a code (new codes made with a default
// style), and the reading and writing of the schema's text form with its quoted texts.

#include "base/omxrst/rstschema.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace {

// Gives each distinct combination of attribute values a numeric code and keeps a default style for
// codes whose type name is a known primitive. The fields come first, from RSTAddSchemaFields or a
// file's header, and each entry then holds one value slot per field. RSTGetSchemaREPCode looks for
// an entry matching the wanted values and otherwise files a new one under the next code.
// RSTReadSchema and RSTWriteSchema carry fields and entries from and to a text file, so the
// quoting rules of both sides have to agree. The schema owns its entries, fields and style list
// until RSTFreeSchema.
const char kDefaultName[] = "default.sma";

// Only String slots own a text, and the schema tells which those are; its fields must therefore be
// freed after its entries.
void FreeEntry(RSTSchemaEntry_t* e, const RSTSchema_t* schema) {
  for (int i = 0; i < e->valueCount; ++i)
    if (i < schema->fieldCount && schema->fields[i].type == RST_SCHEMA_STRING) std::free(e->values[i].text);
  std::free(e->values);
  std::free(e->typeName);
  std::free(e->description);
  std::free(e);
}

// calloc leaves all values absent. valueCount is fixed here: fields added to the schema later have
// no slot in this entry. The extra slot keeps the allocation non-empty for a schema without
// fields.
RSTSchemaEntry_t* NewEntry(const RSTSchema_t* schema, int group, const char* typeName, const char* description) {
  RSTSchemaEntry_t* e = static_cast<RSTSchemaEntry_t*>(std::calloc(1, sizeof(RSTSchemaEntry_t)));
  e->group = group;
  e->typeName = _HString(typeName);
  e->description = _HString(description);
  e->valueCount = schema->fieldCount;
  e->values = static_cast<RSTSchemaValue_t*>(
      std::calloc(static_cast<size_t>(schema->fieldCount) + 1, sizeof(RSTSchemaValue_t)));
  return e;
}

// Null both for a value that was not given and for a field younger than the entry: an entry made
// with two fields answers null for field 2.
const RSTSchemaValue_t* ValueOf(const RSTSchemaEntry_t* e, int field) {
  return field < e->valueCount && e->values[field].present ? &e->values[field] : nullptr;
}

// Names compare without case. Where two fields share a name but differ in type, the earlier one is
// found.
int FieldIndex(const RSTSchema_t* schema, const char* name) {
  for (int i = 0; name && i < schema->fieldCount; ++i)
    if (strcasecmp(schema->fields[i].name, name) == 0) return i;
  return -1;
}

void AddField(RSTSchema_t* schema, int type, const char* name) {
  schema->fields = static_cast<RSTSchemaField_t*>(
      std::realloc(schema->fields, static_cast<size_t>(schema->fieldCount + 1) * sizeof(RSTSchemaField_t)));
  schema->fields[schema->fieldCount++] = RSTSchemaField_t{type, _HString(name)};
}

// A style of one default part of the primitive, filed under the code.
void AddDefaultStyle(RSTSchema_t* schema, const RSTSchemaEntry_t* e, const ARTPrimitiveDeclr_t* prim) {
  if (!schema->styleList || !prim) return;
  const ARTParamArg_t none[] = {{nullptr, 0, ARTValue_t{}}};
  ARTPart_t* part = ARTBuildPart(100, prim->id, 0, none);
  if (!part) return;
  ARTAddStyle(schema->styleList, ARTBuildStyle(e->description, e->code, e->group, 1, &part));
}

// ---- text form ----

// Texts that the plain form cannot carry (blanks, quotes, nothing at all,
// or the absent marker) are written between quotes with inner quotes
// doubled; every other text is written as it stands.
bool NeedsQuotes(const char* text) {
  if (!*text || std::strcmp(text, "*") == 0) return true;
  for (const char* c = text; *c; ++c)
    if (std::isspace(static_cast<unsigned char>(*c)) || *c == '"') return true;
  return false;
}

// For example a"b is written as "a""b", which ReadQuoted turns back into a"b.
void WriteQuoted(FILE* fp, const char* text) {
  std::fputc('"', fp);
  for (const char* c = text; *c; ++c) {
    if (*c == '"') std::fputc('"', fp);
    std::fputc(*c, fp);
  }
  std::fputc('"', fp);
}

// Reads a quoted text starting at the opening quote; a doubled quote is a
// quote of the text. Answers the position after the closing quote.
const char* ReadQuoted(const char* p, std::string& out) {
  out.clear();
  ++p;
  while (*p) {
    if (*p == '"') {
      // A quote followed by anything but a second quote closes the text; without a closing quote
      // the text runs to the end of the line.
      if (p[1] != '"') return p + 1;
      ++p;
    }
    out.push_back(*p++);
  }
  return p;
}

const char* SkipBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The next blank-separated token, or a quoted one; false at the end.
bool NextToken(const char*& p, std::string& token) {
  p = SkipBlanks(p);
  if (!*p) return false;
  if (*p == '"') {
    p = ReadQuoted(p, token);
    return true;
  }
  const char* start = p;
  while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
  token.assign(start, p);
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

bool StartsNoCase(const std::string& line, const char* prefix) {
  return strncasecmp(line.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Reads the field line after its "-": false for a type word other than
// the three.
bool ReadFieldLine(const std::string& line, std::vector<RSTSchemaField_t>& fields) {
  // The fixed words "RepCode Group Type Description" take 30 characters, so the search starts
  // right behind them. Without a dash the schema simply has no fields.
  const size_t dash = line.find('-', 30);
  if (dash == std::string::npos) return true;
  bool good = true;
  size_t at = dash + 1;
  while (at < line.size()) {
    const size_t open = line.find('(', at);
    if (open == std::string::npos) break;
    // The word keeps its leading blank, which is why the type names below start with one: "
    // String(Name) Integer(Level)" gives the words " String" and " Integer" and the names Name and
    // Level.
    const std::string word = line.substr(at, open - at);
    size_t end = open + 1;
    while (end < line.size() && line[end] != ')' && line[end] != ' ') ++end;
    const std::string name = line.substr(open + 1, end - open - 1);
    at = end < line.size() ? end + 1 : end;
    int type;
    if (strcasecmp(word.c_str(), " String") == 0)
      type = RST_SCHEMA_STRING;
    else if (strcasecmp(word.c_str(), " Double") == 0)
      type = RST_SCHEMA_DOUBLE;
    else if (strcasecmp(word.c_str(), " Integer") == 0)
      type = RST_SCHEMA_INTEGER;
    else {
      // The loop goes on, but the false answer makes RSTReadSchema take over neither fields nor
      // entries.
      good = false;
      continue;
    }
    if (name.empty()) {
      Debug("Schema Name is NULL\n");
      continue;
    }
    fields.push_back(RSTSchemaField_t{type, _HString(name.c_str())});
  }
  return good;
}

// A line holds code, group, type name, quoted description and one token per field, for example 10
// 1 Line "Main road" 5 *. The type name runs up to the first quote and may contain blanks. Values
// missing at the end stay absent.
RSTSchemaEntry_t* ReadEntry(const RSTSchema_t* schema, const std::string& line) {
  RSTSchemaEntry_t* e = NewEntry(schema, 0, "", "");
  const char* p = line.c_str();
  std::string token;
  if (NextToken(p, token)) e->code = std::atoi(token.c_str());
  if (NextToken(p, token)) e->group = std::atoi(token.c_str());
  const char* quote = std::strchr(p, '"');
  const std::string typeName = Trimmed(quote ? std::string(p, quote) : std::string(p));
  std::free(e->typeName);
  e->typeName = _HString(typeName.c_str());
  if (!quote) return e;
  std::string description;
  p = ReadQuoted(quote, description);
  std::free(e->description);
  e->description = _HString(description.c_str());
  for (int i = 0; i < schema->fieldCount && NextToken(p, token); ++i) {
    // After a quoted token p stands behind its closing quote. This tells the text "*" from the
    // bare * that marks an absent value.
    const bool quoted = p[-1] == '"';
    if (token == "*" && !quoted) continue;
    RSTSchemaValue_t& v = e->values[i];
    v.present = 1;
    switch (schema->fields[i].type) {
      case RST_SCHEMA_STRING:
        v.text = _HString(token.c_str());
        break;
      case RST_SCHEMA_INTEGER:
        v.integer = std::atoi(token.c_str());
        break;
      default:
        v.real = std::atof(token.c_str());
        break;
    }
  }
  return e;
}

void ClearFieldsAndEntries(RSTSchema_t* schema) {
  while (RSTSchemaEntry_t* e = schema->entries) {
    schema->entries = e->next;
    FreeEntry(e, schema);
  }
  for (int i = 0; i < schema->fieldCount; ++i) std::free(schema->fields[i].name);
  std::free(schema->fields);
  schema->fields = nullptr;
  schema->fieldCount = 0;
}

// An earlier field outweighs all later ones together. With three fields, a value in the first
// alone weighs 8, while the second and third together weigh 4 + 2 = 6.
double Weight(const RSTSchema_t* schema, const RSTSchemaEntry_t* e) {
  double weight = 0;
  const int n = schema->fieldCount;
  for (int i = 0; i < n; ++i)
    if (ValueOf(e, i)) weight += std::ldexp(1.0, n - i);
  return weight;
}

// Only the values count, not group or type name. A value that is not wanted must be absent in the
// held entry too. A held entry without a text accepts whatever text is wanted, whereas numbers
// must be present on both sides.
bool Matches(const RSTSchema_t* schema, const RSTSchemaEntry_t* wanted, const RSTSchemaEntry_t* held) {
  for (int i = 0; i < schema->fieldCount; ++i) {
    const RSTSchemaValue_t* w = ValueOf(wanted, i);
    const RSTSchemaValue_t* h = ValueOf(held, i);
    if (!w) {
      if (h) return false;
      continue;
    }
    switch (schema->fields[i].type) {
      case RST_SCHEMA_STRING:
        if (h && h->text && w->text && strcasecmp(h->text, w->text) != 0) return false;
        break;
      case RST_SCHEMA_INTEGER:
        if (!h || h->integer != w->integer) return false;
        break;
      default:
        // Reals match within 0.001: a wanted 2.0005 finds a held 2.0, while 2.002 does not.
        if (!h || std::fabs(h->real - w->real) > 0.001) return false;
    }
  }
  return true;
}

const RSTSchemaEntry_t* EntryOfCode(const RSTSchema_t* schema, int code) {
  for (const RSTSchemaEntry_t* e = schema ? schema->entries : nullptr; e; e = e->next)
    if (e->code == code) return e;
  return nullptr;
}

}  // namespace

RSTSchema_t* RSTNewSchema(int firstCode, int step) {
  RSTSchema_t* schema = static_cast<RSTSchema_t*>(std::calloc(1, sizeof(RSTSchema_t)));
  schema->nextCode = firstCode;
  schema->step = step;
  schema->styleList = ARTAllocStyleList();
  return schema;
}

void RSTFreeSchema(RSTSchema_t* schema) {
  if (!schema) return;
  ARTDestroyStyleList(schema->styleList);
  ClearFieldsAndEntries(schema);
  std::free(schema);
}

ARTStyleList_t* RSTGetSchemaStyleList(const RSTSchema_t* schema) { return schema ? schema->styleList : nullptr; }

RSTSchema_t* RSTReadSchema(const char* fileName) {
  RSTSchema_t* schema = RSTNewSchema(10, 10);
  const std::string name(fileName ? fileName : kDefaultName);
  Debug("Schemafile = %s\n", name.c_str());
  FILE* fp = nullptr;
  {
    IMPFatalScope quiet(0);
    fp = std::fopen(name.c_str(), "r");
  }
  // A file that cannot be opened gives an empty but usable schema, not null.
  if (!fp) {
    Debug("Unable to read the Schema file\n");
    return schema;
  }
  IMPTrap([&] {
    char* buffer = nullptr;
    size_t capacity = 0;
    // getline grows and reuses one buffer, which is freed after the reading. Line feeds and
    // carriage returns are both cut off, so files with either line ending read alike.
    auto nextLine = [&](std::string& line) {
      const ssize_t n = getline(&buffer, &capacity, fp);
      if (n < 0) return false;
      line.assign(buffer, static_cast<size_t>(n));
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      return true;
    };
    std::string line;
    std::vector<RSTSchemaField_t> fields;
    bool good = true, header = true;
    int step = schema->step;
    // Header lines are told apart by prefix, so the longer words RepCodeIncrement and RepCodeStart
    // must be tested before RepCode. RepCodeStart is accepted without using its value. The RepCode
    // line ends the header.
    while (header && good && nextLine(line)) {
      if (!line.empty() && line[0] == '#') continue;
      if (StartsNoCase(line, "Schema")) {
        good = strcasecmp(Trimmed(line).c_str(), "Schema 3.0") == 0;
      } else if (StartsNoCase(line, "RepCodeIncrement")) {
        const size_t blank = line.find(' ');
        step = blank == std::string::npos ? 10 : std::atoi(line.c_str() + blank + 1);
        if (blank == std::string::npos || Trimmed(line.substr(blank)).empty()) step = 10;
      } else if (StartsNoCase(line, "RepCodeStart")) {
      } else if (StartsNoCase(line, "RepCode")) {
        good = StartsNoCase(line, "RepCode Group Type Description") && ReadFieldLine(line, fields);
        header = false;
      }
    }
    if (good && !header) {
      // A step of 0 would hand out the same code again and again, so anything below 1 becomes 10.
      schema->step = step < 1 ? 10 : step;
      // The fields must be in the schema before the first entry is read, as NewEntry takes its
      // slot count from them.
      for (const RSTSchemaField_t& f : fields) AddField(schema, f.type, f.name);
      // Appending through tail keeps the order of the file, which is also the order in which
      // matches are tried.
      RSTSchemaEntry_t** tail = &schema->entries;
      while (nextLine(line)) {
        // Comments are skipped, and so are empty lines: they hold no entry.
        if ((!line.empty() && line[0] == '#') || Trimmed(line).empty()) continue;
        RSTSchemaEntry_t* e = ReadEntry(schema, line);
        // Keeps new codes above those read: with step 10 and next code 10, reading 35 moves the
        // next code to 45, while reading 5 leaves it.
        if (e->code >= schema->nextCode) schema->nextCode = e->code + schema->step;
        *tail = e;
        tail = &e->next;
        AddDefaultStyle(schema, e, ARTGetPrimitiveByName(ARTLookupNewPrimName(e->typeName)));
      }
    }
    for (RSTSchemaField_t& f : fields) std::free(f.name);
    std::free(buffer);
  });
  Debug("closing schema\n");
  std::fclose(fp);
  Debug("Returning schema\n");
  return schema;
}

int RSTWriteSchema(const RSTSchema_t* schema, const char* fileName) {
  if (!schema) return 0;
  FILE* fp = std::fopen(fileName ? fileName : kDefaultName, "w");
  if (!fp) {
    Debug("Unable to write the Schema file\n");
    return 0;
  }
  std::fprintf(fp, "Schema 3.0\n");
  std::fprintf(fp, "RepCodeIncrement %d\n", schema->step);
  std::fprintf(fp, "RepCode Group Type Description -");
  // Indexed by the type number, so the order has to follow RST_SCHEMA_STRING, RST_SCHEMA_INTEGER,
  // RST_SCHEMA_DOUBLE. The leading blanks are what ReadFieldLine expects.
  static const char* const kTypeWords[] = {" String(%s)", " Integer(%s)", " Double(%s)"};
  for (int i = 0; i < schema->fieldCount; ++i) {
    const int type = schema->fields[i].type;
    if (type >= RST_SCHEMA_STRING && type <= RST_SCHEMA_DOUBLE)
      std::fprintf(fp, kTypeWords[type], schema->fields[i].name);
  }
  for (const RSTSchemaEntry_t* e = schema->entries; e; e = e->next) {
    std::fprintf(fp, "\n%d %d %s ", e->code, e->group, e->typeName ? e->typeName : "");
    const char* description = e->description && *e->description ? e->description : " ";
    if (std::strchr(description, '"'))
      WriteQuoted(fp, description);
    else
      std::fprintf(fp, "\"%s\"", description);
    for (int i = 0; i < schema->fieldCount; ++i) {
      const RSTSchemaValue_t* v = ValueOf(e, i);
      const int type = schema->fields[i].type;
      if (type < RST_SCHEMA_STRING || type > RST_SCHEMA_DOUBLE) continue;
      if (!v) {
        std::fprintf(fp, " *");
      } else if (type == RST_SCHEMA_STRING) {
        const char* text = v->text ? v->text : "";
        std::fputc(' ', fp);
        if (NeedsQuotes(text))
          WriteQuoted(fp, text);
        else
          std::fputs(text, fp);
      } else if (type == RST_SCHEMA_INTEGER) {
        std::fprintf(fp, " %d", v->integer);
      } else {
        std::fprintf(fp, " %f", v->real);
      }
    }
  }
  std::fprintf(fp, "\n");
  // A write error may show only when the buffer is flushed at closing, so the result of fclose
  // decides.
  return std::fclose(fp) == 0 ? 1 : 0;
}

int RSTAddSchemaFields(RSTSchema_t* schema, int count, ...) {
  if (!schema) return 0;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    const int type = va_arg(args, int);
    const char* name = va_arg(args, const char*);
    // Type and name are both taken from the arguments before this check, so a skipped pair does
    // not shift the next one.
    if (!name) continue;
    bool known = false;
    for (int f = 0; f < schema->fieldCount && !known; ++f)
      known = schema->fields[f].type == type && strcasecmp(schema->fields[f].name, name) == 0;
    if (!known) AddField(schema, type, name);
  }
  va_end(args);
  return 0;
}

// The unnamed second parameter is not used: the code comes from a matching entry or from nextCode.
// Answers -1 for a missing schema or an unknown field name.
int RSTGetSchemaREPCode(RSTSchema_t* schema, int, int group, const char* typeName, const char* description, int count,
                        ...) {
  if (!schema) return -1;
  RSTSchemaEntry_t* e = NewEntry(schema, group, typeName, description ? description : typeName);
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    const char* name = va_arg(args, const char*);
    const int field = FieldIndex(schema, name);
    if (field < 0) {
      // The width of the value that follows is unknown: nothing more can
      // be read.
      Debug("%s Not found in Schema\n", name ? name : "");
      va_end(args);
      FreeEntry(e, schema);
      return -1;
    }
    RSTSchemaValue_t& v = e->values[field];
    switch (schema->fields[field].type) {
      case RST_SCHEMA_STRING: {
        const char* text = va_arg(args, const char*);
        std::free(v.text);
        v.text = text ? _HString(text) : nullptr;
        break;
      }
      case RST_SCHEMA_INTEGER:
        v.integer = va_arg(args, int);
        break;
      default:
        v.real = va_arg(args, double);
        break;
    }
    v.present = 1;
  }
  va_end(args);
  for (const RSTSchemaEntry_t* held = schema->entries; held; held = held->next)
    if (Matches(schema, e, held)) {
      const int code = held->code;
      FreeEntry(e, schema);
      return code;
    }
  const double weight = Weight(schema, e);
  // Heavier entries stand first, so that an entry with more leading values is tried before a more
  // general one. The new entry goes ahead of those of equal weight.
  RSTSchemaEntry_t** link = &schema->entries;
  while (*link && Weight(schema, *link) > weight) link = &(*link)->next;
  e->next = *link;
  *link = e;
  e->code = schema->nextCode;
  schema->nextCode += schema->step;
  AddDefaultStyle(schema, e, ARTGetPrimitiveByName(typeName));
  return e->code;
}

const char* RSTGetSchemaEntryType(const RSTSchema_t* schema, int code) {
  const RSTSchemaEntry_t* e = EntryOfCode(schema, code);
  return e ? e->typeName : nullptr;
}

// The text belongs to the schema. Null covers an unknown code, an unknown field, a field that is
// not a String and an absent value alike.
const char* RSTGetSchemaEntryValue(const RSTSchema_t* schema, const char* fieldName, int code) {
  const RSTSchemaEntry_t* e = EntryOfCode(schema, code);
  const int field = e ? FieldIndex(schema, fieldName) : -1;
  if (field < 0 || schema->fields[field].type != RST_SCHEMA_STRING) return nullptr;
  const RSTSchemaValue_t* v = ValueOf(e, field);
  return v ? v->text : nullptr;
}

int RSTGetSchemaFieldType(const RSTSchema_t* schema, const char* fieldName) {
  const int field = schema ? FieldIndex(schema, fieldName) : -1;
  return field < 0 ? 0 : schema->fields[field].type;
}
