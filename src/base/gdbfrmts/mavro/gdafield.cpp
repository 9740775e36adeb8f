// Schemas and their fields, label definitions, the schema segment, and the
// conversions between a record's field bytes and texts and numbers.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdanumtext.h"
#include "base/gdbfrmts/mavro/gdarecord.h"
#include "base/gdbfrmts/mavro/gdaseg.h"
#include "base/gdbfrmts/mavro/gdatable.h"

namespace {

// One default field; `slot` is the index in Schema::systemFields that receives the field's number
// once it has been added.
struct SystemField {
  const char* name;
  int type, width, decimals, role, slot;
};

// Rows stand in record order, which is not slot order: CARTOINDCT comes first but fills slot 1.
// The widths are all even, so the layout adds no padding and the record comes to 58 bytes. No row
// fills slot 10, the TAGID role that gdaSchemaUsable asks for.
const SystemField kSystemFields[] = {
    {"CARTOINDCT", 3, 2, 0, 0, 1},  {"ANAINDCTOR", 3, 2, 0, 0, 0},  {"ANACOORD", 3, 8, 0, 1, 2},
    {"ANATEXTIDX", 3, 2, 1, 2, 3},  {"ANAROTN", 3, 4, 0, 1, 4},     {"CARTCOORD", 3, 8, 0, 1, 5},
    {"XRANGERECT", 3, 8, 0, 0, 7},  {"YRANGERECT", 3, 8, 0, 0, 8},  {"GRA_GROUP", 3, 2, 0, 1, 6},
    {"NODENMBR", 3, 4, 0, 0, 13},   {"OCCURNMBR", 3, 4, 0, 1, 14},  {"NMBRSUBSTR", 3, 2, 0, 0, 15},
    {"NMBRTXTCHR", 3, 2, 0, 0, 16}, {"ERRORTHEME", 2, 2, 0, 2, 19},
};

// The names of the fields that play each system role.
const char* const kSystemSlotNames[GDA_SYSTEM_SLOTS][3] = {
    {"ANAINDCTOR"}, {"CARTOINDCT"}, {"ANACOORD"},  {"ANATEXTIDX"},
    {"ANAROTN"},    {"CARTCOORD"},  {"GRA_GROUP"}, {"XRANGERECT"},
    {"YRANGERECT"}, {nullptr},      {"TAGID"},     {"POLY_AREA", "CHAIN_LGTH", "POINT_AREA"},
    {"PERIMETER"},  {"NODENMBR"},   {"OCCURNMBR"}, {"NMBRSUBSTR"},
    {"NMBRTXTCHR"}, {"LABELDEFNS"}, {"LABELTEXT"}, {"ERRORTHEME"},
};

// Rounds up to whole 16-bit words: 5 becomes 6, 4 stays 4.
int32_t GdaEven(int32_t bytes) { return (bytes + 1) / 2 * 2; }

// Recomputes every offset from the widths, so it must run after any change to the fields. Each
// field starts on an even byte: widths 3 and 4 give offsets 0 and 4 and a record size of 8.
void GdaSchemaLayout(Schema* s) {
  int32_t at = 0;
  for (int i = 0; i < s->fieldCount; ++i) {
    s->fields[i].offset = at;
    at += GdaEven(s->fields[i].width);
  }
  s->recordSize = at;
}

// The allowed decimals depend on the type: a numeric text needs at least one and must be wider
// than its decimals, while character and integer texts may have none. Binary fields are checked
// for width alone, so their decimals pass unseen; the conversions further narrow which binary
// widths they accept.
bool GdaFieldValid(const char* name, int type, int width, int decimals, int role) {
  if (!name || !*name || role < 0 || role > 4) return false;
  switch (type) {
    case gdaFieldNumeric:
      return decimals > 0 && decimals < width;
    case gdaFieldChar:
      return decimals == 0 && width >= 1 && width <= 100;
    case gdaFieldInteger:
      return decimals == 0 && width >= 1 && width <= 99;
    case gdaFieldBinary:
      return width >= 1;
    default:
      return false;
  }
}

// ---- field access ----

// The field's descriptor and bytes, or a status for a number out of range.
int GdaFieldAt(TableAccessor* a, int field, const FieldDesc** d, uint8_t** bytes) {
  const Schema* s = a && a->table ? a->table->schema : nullptr;
  // Field numbers start at 1, which leaves 0 free to mean "no field" in the lookups and system
  // slots.
  if (!s || !a->record || field < 1 || field > s->fieldCount) return gdaRaiseLong(gdaParamErr, field);
  *d = &s->fields[field - 1];
  // The schema may describe more bytes than this accessor's record holds, so the field's end is
  // tested against the record itself.
  if ((*d)->offset + (*d)->width > a->recordBytes) return gdaRaiseLong(gdaParamErr, field);
  *bytes = a->record + (*d)->offset;
  return gdaNoErr;
}

// Turns a conversion's result into its status.
int GdaFieldOutcome(int code, int* result) {
  *result = code;
  // Only an unsupported conversion becomes an error status. Too big, not a number, buffer too
  // small and bad type all return gdaNoErr, so callers must look at `result` as well as the
  // status.
  return code == gdaFieldUnsupported ? gdaRaise(gdaFieldConversionErr) : gdaNoErr;
}

// The field's text without leading and trailing blanks.
void GdaFieldTrimmed(const FieldDesc* d, const uint8_t* bytes, char* text) {
  // Zero bytes are dropped at the end but not at the front. The caller's `text` needs room for the
  // width plus the ending zero; an all-blank field gives an empty text.
  int begin = 0, end = d->width;
  while (begin < end && bytes[begin] == ' ') ++begin;
  while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  std::memcpy(text, bytes + begin, static_cast<size_t>(end - begin));
  text[end - begin] = '\0';
}

// Accepts a text only when strtod uses all of it apart from trailing blanks: "12.5 " passes, "12x"
// and an empty text fail. `*value` is overwritten even on failure, with 12 in the "12x" case.
bool GdaTextReal(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  while (end && *end == ' ') ++end;
  return end != text && end && *end == '\0';
}

// Unlike GdaTextReal, this leaves `*value` untouched when the text is refused.
bool GdaTextLong(const char* text, int32_t* value) {
  GdaParsedInt p;
  gdaParseInt(text, 0, &p);
  if (!p.valid || !p.fits32) return false;
  *value = p.value;
  return true;
}

// Binary numbers stand in the file's byte order both ways, so that a map
// of the other order reads the numbers it holds.
int32_t GdaBinaryGet(const TableAccessor* a, const uint8_t* bytes, int width) {
  // The cast only satisfies gdaCursor, which takes writable bytes; nothing is written here.
  GdaCursor c = gdaCursor(const_cast<uint8_t*>(bytes), a->swap);
  // Any width other than 2 is read as four bytes, so callers settle the width first. An 8-byte
  // pair is read as two calls of width 4.
  return width == 2 ? gdaGetShort(&c) : gdaGetLong(&c);
}

// A binary field of width 2 or 4 as a number.
int GdaBinaryScalar(const TableAccessor* a, const FieldDesc* d, const uint8_t* bytes, int32_t* value) {
  // Eight-byte fields hold a pair, not one number, and are turned away here along with odd widths.
  if (d->width != 2 && d->width != 4) return gdaFieldUnsupported;
  *value = GdaBinaryGet(a, bytes, d->width);
  return gdaFieldDone;
}

// The narrowing to 16 bits is unchecked, so a caller passing width 2 must have tested the range,
// as GdaSetBinaryInt does.
void GdaBinaryPut(const TableAccessor* a, uint8_t* bytes, int width, int32_t value) {
  GdaCursor c = gdaCursor(bytes, a->swap);
  if (width == 2)
    gdaPutShort(&c, static_cast<int16_t>(value));
  else
    gdaPutLong(&c, value);
}

// Writes a number text into a numeric-text or integer-text field.
int GdaPutRight(const char* text, int length, const FieldDesc* d, uint8_t* bytes) {
  // Tested before anything is written: a number that is too long leaves the old field bytes in
  // place and loses no digits.
  if (length > d->width) return gdaFieldTooBig;
  gdaPadLeft(text, length, reinterpret_cast<char*>(bytes), d->width);
  return gdaFieldDone;
}

// Checks in the order number, range, width, and writes only after all have passed, so a refused
// value leaves the field as it was. The range flag must match the width because GdaBinaryPut would
// cut the value silently.
int GdaSetBinaryInt(TableAccessor* a, const FieldDesc* d, uint8_t* bytes, const GdaParsedInt& p) {
  if (!p.valid) return gdaFieldNotNumber;
  if (d->width == 2) {
    if (!p.fits16) return gdaFieldTooBig;
  } else if (d->width == 4) {
    if (!p.fits32) return gdaFieldTooBig;
  } else {
    return gdaFieldUnsupported;
  }
  GdaBinaryPut(a, bytes, d->width, p.value);
  return gdaFieldDone;
}

// Stores one integer in whatever form the field's type asks for. Number texts are padded on the
// left, character fields on the right.
int GdaSetLong(TableAccessor* a, const FieldDesc* d, uint8_t* bytes, int32_t value) {
  GdaNumText t;
  switch (d->type) {
    case gdaFieldNumeric:
      gdaIntTextDecimals(value, d->decimals, &t);
      return GdaPutRight(t.text, t.length, d, bytes);
    case gdaFieldChar:
      gdaIntText(value, &t);
      if (t.length > d->width) return gdaFieldTooBig;
      gdaPadRight(t.text, t.length, reinterpret_cast<char*>(bytes), d->width);
      return gdaFieldDone;
    case gdaFieldInteger:
      gdaIntText(value, &t);
      return GdaPutRight(t.text, t.length, d, bytes);
    case gdaFieldBinary: {
      // Builds the parse result by hand to share the range checks of the text path. The text
      // members stay empty because GdaSetBinaryInt reads only the flags and the value.
      GdaParsedInt p{};
      p.valid = 1;
      p.fits32 = 1;
      p.fits16 = gdaFitsShort(value);
      p.value = value;
      return GdaSetBinaryInt(a, d, bytes, p);
    }
    default:
      return gdaFieldBadType;
  }
}

}  // namespace

// ---- schemas ----

int gdaNewSchema(Schema** schema) {
  void* p = nullptr;
  *schema = nullptr;
  if (int status = gdaAlloc(&p, sizeof(Schema))) return status;
  Schema* s = static_cast<Schema*>(p);
  s->editable = 1;
  // A label list is never without its end mark: an empty one has count 1 and holds just -1.
  s->labels.count = 1;
  s->labels.values[0] = -1;
  *schema = s;
  return gdaNoErr;
}

// If a field cannot be added, the partly filled schema stays in `*schema`, and the caller still
// has to release it with gdaFreeSchema.
int gdaNewDefaultSchema(Schema** schema) {
  if (int status = gdaNewSchema(schema)) return status;
  for (const SystemField& f : kSystemFields) {
    if (int status = gdaSchemaAddField(*schema, f.name, f.type, f.width, f.decimals, f.role)) return status;
    // A field is appended at the end, so the new count is also the number of the field just added.
    gdaSchemaSetSystemField(*schema, f.slot, (*schema)->fieldCount);
  }
  return gdaNoErr;
}

// Also frees the copy kept by gdaSchemaBeginEdit, through recursion that stops at a null pointer.
// The caller's pointer is cleared, so a second call does nothing.
void gdaFreeSchema(Schema** schema) {
  if (!*schema) return;
  gdaFreeSchema(&(*schema)->kept);
  void* p = *schema;
  gdaFree(&p);
  *schema = nullptr;
}

// Appends a field and lays the record out again. All checks come before the first change, so a
// refused field leaves the schema as it was.
int gdaSchemaAddField(Schema* s, const char* name, int type, int width, int decimals, int role) {
  if (!s || !s->editable) return gdaRaise(gdaParamErr);
  if (!GdaFieldValid(name, type, width, decimals, role)) return gdaRaiseText(gdaBadFieldDefErr, name ? name : "");
  // Names are upper-cased and cut to GDA_FIELD_NAME characters before the duplicate check, so two
  // long names that differ only past that length count as the same. The zero fill ends the name
  // and clears its tail.
  char upper[GDA_FIELD_NAME + 1] = {};
  for (int i = 0; i < GDA_FIELD_NAME && name[i]; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  if (gdaSchemaFindField(s, upper)) return gdaRaiseText(gdaDuplicateNameErr, upper);
  if (s->fieldCount >= GDA_MAX_FIELDS || s->recordSize + width > GDA_MAX_RECORD)
    return gdaRaiseLong2(gdaSchemaLimitErr, s->fieldCount, s->recordSize + width);
  FieldDesc& f = s->fields[s->fieldCount++];
  std::memset(&f, 0, sizeof f);
  std::memcpy(f.name, upper, sizeof f.name);
  f.type = static_cast<int16_t>(type);
  f.width = width;
  f.decimals = static_cast<int16_t>(decimals);
  f.role = static_cast<int16_t>(role);
  GdaSchemaLayout(s);
  return gdaNoErr;
}

// Matters for schemas read from a segment: gdaSchemaDecode accepts unknown types, zero widths and
// numeric fields without decimals, all of which are refused here.
int gdaSchemaValidate(const Schema* s) {
  if (!s) return gdaRaise(gdaBadFieldDefErr);
  for (int i = 0; i < s->fieldCount; ++i) {
    const FieldDesc& f = s->fields[i];
    if (!GdaFieldValid(f.name, f.type, f.width, f.decimals, f.role)) return gdaRaiseText(gdaBadFieldDefErr, f.name);
  }
  return gdaNoErr;
}

// Copies the fields, the record size and the system roles only. The target keeps its own labels,
// `values`, edit flag and kept copy.
int gdaSchemaCopy(const Schema* source, Schema* target) {
  if (!source || !target) return gdaRaise(gdaParamErr);
  target->fieldCount = source->fieldCount;
  target->recordSize = source->recordSize;
  std::memcpy(target->systemFields, source->systemFields, sizeof target->systemFields);
  std::memcpy(target->fields, source->fields, sizeof target->fields);
  return gdaNoErr;
}

int gdaSchemaBeginEdit(Schema* s) {
  if (!s) return gdaRaise(gdaParamErr);
  // A repeated call keeps the first copy, so `kept` holds the fields as they stood before the
  // first edit, not before the latest one.
  if (!s->kept) {
    Schema* copy = nullptr;
    if (int status = gdaNewSchema(&copy)) return status;
    gdaSchemaCopy(s, copy);
    s->kept = copy;
  }
  s->editable = 1;
  return gdaNoErr;
}

int gdaSchemaEndEdit() { return gdaNotImplementedErr; }
int gdaSchemaCancelEdit() { return gdaNotImplementedErr; }
int gdaSchemaCommitEdit() { return gdaNotImplementedErr; }

int gdaSchemaFieldCount(const Schema* s) { return s ? s->fieldCount : 0; }

int32_t gdaSchemaRecordSize(const Schema* s) { return s ? s->recordSize : 0; }

// A number out of range gives an all-zero descriptor rather than an error.
FieldDesc gdaSchemaField(const Schema* s, int n) {
  if (!s || n < 1 || n > s->fieldCount) return FieldDesc{};
  return s->fields[n - 1];
}

// Returns the field's number counted from 1, or 0 when there is none, so the result can be used
// directly as a condition. Letter case is ignored.
int gdaSchemaFindField(const Schema* s, const char* name) {
  if (!s || !name) return 0;
  for (int i = 0; i < s->fieldCount; ++i)
    if (str_EqualNoCase(s->fields[i].name, name)) return i + 1;
  return 0;
}

// Answers 0 both for a slot out of range and for a role that no field plays.
int gdaSchemaSystemField(const Schema* s, int slot) {
  return s && slot >= 0 && slot < GDA_SYSTEM_SLOTS ? s->systemFields[slot] : 0;
}

int gdaSchemaSetSystemField(Schema* s, int slot, int n) {
  // A slot or field number out of range is ignored with a success status, so gdaNoErr alone does
  // not mean that the role was set.
  if (!s || slot < 0 || slot >= GDA_SYSTEM_SLOTS || n < 1 || n > s->fieldCount) return gdaNoErr;
  const FieldDesc& f = s->fields[n - 1];
  // Slot 14, the OCCURNMBR role, is the only one tied to a form: a four-byte binary field.
  if (slot == 14 && (f.type != gdaFieldBinary || f.width != 4)) return gdaRaiseLong2(gdaParamErr, slot, n);
  s->systemFields[slot] = n;
  return gdaNoErr;
}

int gdaSchemaUsable(const Schema* s) {
  // The limit is one field below what gdaSchemaAddField allows, so a schema filled to
  // GDA_MAX_FIELDS can be built but is refused here.
  if (!s || s->fieldCount < 1 || s->fieldCount > GDA_MAX_FIELDS - 1 || s->recordSize > GDA_MAX_RECORD)
    return gdaRaiseLong(gdaSchemaLimitErr, s ? s->fieldCount : 0);
  // Slot 10 is the TAGID role. A schema from gdaNewDefaultSchema leaves it at 0 and fails here
  // until such a field is added and set.
  const int tag = s->systemFields[10];
  if (tag < 1 || tag > s->fieldCount) return gdaRaiseText(gdaSchemaLimitErr, "TAGID");
  return gdaNoErr;
}

// ---- label definitions ----

int gdaLabelBuild(const int16_t numbers[GDA_LABEL_NUMBERS], const int16_t ends[GDA_LABEL_ENDS], int16_t* list,
                  int maximum) {
  // Turns stored numbers and line ends into one list with 0 after each line and -1 at the end.
  // Numbers 3, 7, 5 with ends 2, 3, -1 give 3, 7, 0, 5, 0, -1 and the result 6. Each end is the
  // count of numbers up to and including its line.
  int n = 0;
  int from = 0;
  if (maximum > GDA_LABEL_MAX) maximum = GDA_LABEL_MAX;
  for (int k = 0; k < GDA_LABEL_ENDS; ++k) {
    const int end = ends[k];
    // A line end of -1 ends the list; one that runs backwards or past the
    // stored numbers cannot come from a sound definition and ends it too.
    if (end < 0 || end <= from || end > GDA_LABEL_NUMBERS) break;
    // The 2 covers this line's closing 0 and the final -1. A line that does not fit is left out
    // whole, and the place for the end mark stays free.
    if (n + (end - from) + 2 > maximum) break;
    for (int i = from; i < end; ++i) list[n++] = numbers[i];
    list[n++] = 0;
    from = end;
  }
  // With a maximum of 0 nothing is written and the count is 0.
  if (maximum > 0) list[n++] = -1;
  return n;
}

// The reverse of gdaLabelBuild: 3, 7, 0, 5, 0, -1 gives numbers 3, 7, 5 and ends 2, 3, -1. Numbers
// and lines beyond the fixed arrays are dropped. Every line needs its closing 0, since numbers
// after the last 0 get no end and are not rebuilt; an empty line repeats the previous end, which
// stops the rebuilding there.
void gdaLabelSplit(const int16_t* list, int16_t numbers[GDA_LABEL_NUMBERS], int16_t ends[GDA_LABEL_ENDS]) {
  std::memset(numbers, 0, sizeof(int16_t) * GDA_LABEL_NUMBERS);
  std::memset(ends, 0, sizeof(int16_t) * GDA_LABEL_ENDS);
  int held = 0, lines = 0;
  for (int i = 0; i < GDA_LABEL_MAX && list[i] != -1; ++i) {
    if (list[i] == 0) {
      if (lines < GDA_LABEL_ENDS) ends[lines++] = static_cast<int16_t>(held);
    } else if (held < GDA_LABEL_NUMBERS) {
      numbers[held++] = list[i];
    }
  }
  // With every end in use there is no room for the mark and no need of one, as gdaLabelBuild stops
  // after GDA_LABEL_ENDS lines.
  if (lines < GDA_LABEL_ENDS) ends[lines] = -1;
}

// The values are taken as they come, so the caller supplies the closing 0s and the final -1 and
// includes them in `count`. The flag records that the table's schema differs from before.
int gdaLabelSet(TableRec* t, const int16_t* values, int count) {
  if (!t || !t->schema || count < 0 || count > GDA_LABEL_MAX) return gdaRaiseLong(gdaParamErr, count);
  std::memcpy(t->schema->labels.values, values, sizeof(int16_t) * static_cast<size_t>(count));
  t->schema->labels.count = count;
  t->schemaChanged = 1;
  return gdaNoErr;
}

// No buffer size is passed: the caller must provide room for GDA_LABEL_MAX values, the most a list
// can hold.
int gdaLabelGet(const TableRec* t, int16_t* buffer, int* count) {
  if (!t || !t->schema) return gdaRaise(gdaParamErr);
  *count = t->schema->labels.count;
  std::memcpy(buffer, t->schema->labels.values, sizeof(int16_t) * static_cast<size_t>(*count));
  return gdaNoErr;
}

// ---- the schema segment ----

void gdaSchemaEncode(const Schema* s, GdaCursor* c) {
  // The columns further down are addressed from the segment's first word, so the start is kept
  // while `c` moves on.
  uint8_t* start = c->at;
  // Clears the full segment, so the caller's buffer must hold GDA_SCHEMA_WORDS words and any gaps
  // between the parts read as zero.
  std::memset(start, 0, 2 * GDA_SCHEMA_WORDS);
  // The record's size in words plus 7: a 58-byte record gives 29 + 7 = 36.
  gdaPutShort(c, static_cast<int16_t>((s->recordSize + 1) / 2 + 7));
  gdaPutShort(c, static_cast<int16_t>(s->fieldCount));
  gdaPutShort(c, static_cast<int16_t>(s->recordSize));
  for (int i = 0; i < 19; ++i) gdaPutShort(c, s->values[i]);
  int16_t numbers[GDA_LABEL_NUMBERS] = {}, ends[GDA_LABEL_ENDS] = {};
  // A count of 1 is the bare end mark. The ends then stay 0, which gdaLabelBuild reads back as an
  // empty list.
  if (s->labels.count > 1) gdaLabelSplit(s->labels.values, numbers, ends);
  for (int16_t e : ends) gdaPutShort(c, e);
  gdaPutZeros(c, 10);
  gdaPutShort(c, s->values[19]);
  for (int16_t n : numbers) gdaPutShort(c, n);
  GdaCursor col = *c;
  for (int i = 0; i < GDA_MAX_FIELDS; ++i) {
    const FieldDesc& f = s->fields[i];
    const bool used = i < s->fieldCount;
    // Types, positions, widths and roles stand in separate columns 100 words apart, followed by
    // names of five words each. The third field (i = 2) has its entries at words 60, 160, 260 and
    // 360 and its name at word 468.
    col = gdaCursor(start + 2 * (58 + i), c->swap);
    // Type and decimals share one word: a numeric field with two decimals is stored as -2, any
    // other type as its own number.
    gdaPutShort(&col, !used ? 0 : f.type == gdaFieldNumeric ? static_cast<int16_t>(-f.decimals) : f.type);
    col = gdaCursor(start + 2 * (158 + i), c->swap);
    // Positions are stored counting from 1, so 0 marks an unused entry.
    gdaPutShort(&col, used ? static_cast<int16_t>(f.offset + 1) : 0);
    col = gdaCursor(start + 2 * (258 + i), c->swap);
    gdaPutShort(&col, used ? static_cast<int16_t>(f.width) : 0);
    col = gdaCursor(start + 2 * (358 + i), c->swap);
    gdaPutShort(&col, used ? f.role : 0);
    if (used) {
      col = gdaCursor(start + 2 * (458 + 5 * i), c->swap);
      gdaPutText(&col, f.name, GDA_FIELD_NAME);
    }
  }
  // Leaves the cursor behind the whole segment, however far the sequential part had moved it.
  c->at = start + 2 * GDA_SCHEMA_WORDS;
}

// Reads what gdaSchemaEncode writes. The first word and the stored record size are passed over,
// because the size is worked out again from the widths.
void gdaSchemaDecode(Schema* s, GdaCursor* c) {
  uint8_t* start = c->at;
  gdaSkipWords(c, 1);
  int count = gdaGetShort(c);
  // The count comes from the file and drives the loop over the fixed `fields` array, so it is
  // forced into the range 0 to GDA_MAX_FIELDS.
  if (count < 0) count = 0;
  if (count > GDA_MAX_FIELDS) count = GDA_MAX_FIELDS;
  s->fieldCount = count;
  gdaGetShort(c);
  for (int i = 0; i < 19; ++i) s->values[i] = gdaGetShort(c);
  int16_t ends[GDA_LABEL_ENDS], numbers[GDA_LABEL_NUMBERS];
  for (int16_t& e : ends) e = gdaGetShort(c);
  gdaSkipWords(c, 10);
  s->values[19] = gdaGetShort(c);
  for (int16_t& n : numbers) n = gdaGetShort(c);
  s->labels.count = gdaLabelBuild(numbers, ends, s->labels.values, GDA_LABEL_MAX);
  for (int i = 0; i < count; ++i) {
    FieldDesc& f = s->fields[i];
    GdaCursor col = gdaCursor(start + 2 * (58 + i), c->swap);
    const int16_t type = gdaGetShort(&col);
    // Undoes the shared word: -2 becomes a numeric field with two decimals, 0 a numeric field with
    // none, and a positive number is the type itself.
    f.type = type <= 0 ? static_cast<int16_t>(gdaFieldNumeric) : type;
    f.decimals = type < 0 ? static_cast<int16_t>(-type) : 0;
    col = gdaCursor(start + 2 * (258 + i), c->swap);
    f.width = gdaGetShort(&col);
    // A negative width would move the offsets of the following fields backwards.
    if (f.width < 0) f.width = 0;
    col = gdaCursor(start + 2 * (358 + i), c->swap);
    f.role = gdaGetShort(&col);
    col = gdaCursor(start + 2 * (458 + 5 * i), c->swap);
    gdaGetText(&col, GDA_FIELD_NAME, f.name);
  }
  // Offsets follow from the widths, so a damaged position column cannot
  // point a field outside the record image.
  GdaSchemaLayout(s);
  // The system roles are known by the fields' names.
  for (int slot = 0; slot < GDA_SYSTEM_SLOTS; ++slot) {
    for (const char* name : kSystemSlotNames[slot]) {
      const int n = name ? gdaSchemaFindField(s, name) : 0;
      // The first name found wins, so in slot 11 POLY_AREA goes before CHAIN_LGTH and POINT_AREA.
      // Roles already set are kept, so decoding expects a schema whose slots are still 0.
      if (n && !s->systemFields[slot]) s->systemFields[slot] = n;
    }
  }
  c->at = start + 2 * GDA_SCHEMA_WORDS;
}

// Writes the schema as a new segment of type 3301, 3302 or 3303, by kind. `*address` is set only
// when the write succeeds; the segment handle is released either way.
int gdaSchemaCreate(MavroFile* file, int kind, int number, const Schema* s, int32_t* address) {
  if (kind < 1 || kind > 3 || !s) return gdaRaiseLong(gdaParamErr, kind);
  SegHandle seg;
  if (int status = gdaSegCreate(file, 3300 + kind, GDA_SCHEMA_WORDS, &seg)) return status;
  seg.level = static_cast<int16_t>(number);
  GdaCursor c = gdaSegCursor(&seg);
  gdaSchemaEncode(s, &c);
  const int status = gdaSegWrite(&seg);
  if (!status) *address = seg.address;
  gdaSegRelease(&seg);
  return status;
}

// ---- field values ----

int gdaFieldGetText(TableAccessor* a, int field, char* buffer, int size, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (d->type == gdaFieldBinary) {
    // Room for the longest number and the ending zero: "-32768" takes 7, "-2147483648" takes 12,
    // and two of the latter with a comma take 24.
    const int need = d->width == 2 ? 7 : d->width == 4 ? 12 : d->width == 8 ? 24 : 0;
    if (!need) return GdaFieldOutcome(gdaFieldUnsupported, result);
    if (size < need) return GdaFieldOutcome(gdaFieldBufferSmall, result);
    if (d->width == 8)
      std::snprintf(buffer, static_cast<size_t>(size), "%ld,%ld", static_cast<long>(GdaBinaryGet(a, b, 4)),
                    static_cast<long>(GdaBinaryGet(a, b + 4, 4)));
    else
      std::snprintf(buffer, static_cast<size_t>(size), "%ld", static_cast<long>(GdaBinaryGet(a, b, d->width)));
    return GdaFieldOutcome(gdaFieldDone, result);
  }
  if (d->type < 0 || d->type > 3) return GdaFieldOutcome(gdaFieldBadType, result);
  if (size < d->width + 1) return GdaFieldOutcome(gdaFieldBufferSmall, result);
  // Character fields come back at full width with their blanks, number texts without them.
  if (d->type == gdaFieldChar) {
    std::memcpy(buffer, b, static_cast<size_t>(d->width));
    buffer[d->width] = '\0';
  } else {
    GdaFieldTrimmed(d, b, buffer);
  }
  return GdaFieldOutcome(gdaFieldDone, result);
}

int gdaFieldGetReal(TableAccessor* a, int field, double* value, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (d->type == gdaFieldBinary) {
    int32_t number = 0;
    const int code = GdaBinaryScalar(a, d, b, &number);
    // An unsupported width leaves `*value` as it was, whereas a text that fails to parse further
    // down may still change it.
    if (code == gdaFieldDone) *value = number;
    return GdaFieldOutcome(code, result);
  }
  if (d->type < 0 || d->type > 3) return GdaFieldOutcome(gdaFieldBadType, result);
  // Text wider than this is not tried as a number: 48 characters for numeric texts, 20 for
  // character and integer texts.
  if (d->width > (d->type == gdaFieldNumeric ? 48 : 20)) return GdaFieldOutcome(gdaFieldUnsupported, result);
  char text[GDA_MAX_RECORD + 1];
  GdaFieldTrimmed(d, b, text);
  return GdaFieldOutcome(GdaTextReal(text, value) ? gdaFieldDone : gdaFieldNotNumber, result);
}

int gdaFieldGetLong(TableAccessor* a, int field, int32_t* value, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (d->type == gdaFieldBinary) return GdaFieldOutcome(GdaBinaryScalar(a, d, b, value), result);
  if (d->type < 0 || d->type > 3) return GdaFieldOutcome(gdaFieldBadType, result);
  // This limit is also what keeps the trimmed text, at most 20 characters and the ending zero,
  // within the 32-byte buffer.
  if (d->width > 20) return GdaFieldOutcome(gdaFieldUnsupported, result);
  char text[32];
  GdaFieldTrimmed(d, b, text);
  // A numeric text keeps its whole part.
  if (d->type == gdaFieldNumeric) {
    double real = 0;
    // The text is read as a real and then cut towards zero: "12.75" gives 12 and "-3.9" gives -3.
    // Magnitudes of 2^31 and more are answered as not a number.
    if (!GdaTextReal(text, &real) || std::fabs(real) >= 2147483648.0) return GdaFieldOutcome(gdaFieldNotNumber, result);
    *value = static_cast<int32_t>(real);
    return GdaFieldOutcome(gdaFieldDone, result);
  }
  return GdaFieldOutcome(GdaTextLong(text, value) ? gdaFieldDone : gdaFieldNotNumber, result);
}

int gdaFieldGetPair(TableAccessor* a, int field, int32_t* x, int32_t* y, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (d->type == gdaFieldBinary && d->width == 8) {
    *x = GdaBinaryGet(a, b, 4);
    *y = GdaBinaryGet(a, b + 4, 4);
    return GdaFieldOutcome(gdaFieldDone, result);
  }
  // A character field may hold the pair as "x,y", the form in which gdaFieldGetText shows a binary
  // pair.
  if (d->type != gdaFieldChar) return GdaFieldOutcome(gdaFieldUnsupported, result);
  char text[GDA_MAX_RECORD + 1];
  GdaFieldTrimmed(d, b, text);
  char* comma = std::strchr(text, ',');
  if (!comma || comma[1] == '\0') return GdaFieldOutcome(gdaFieldNotNumber, result);
  *comma = '\0';
  // `*x` may already be set when the second number is refused, so both are meaningful only with
  // gdaFieldDone.
  if (!GdaTextLong(text, x) || !GdaTextLong(comma + 1, y)) return GdaFieldOutcome(gdaFieldNotNumber, result);
  return GdaFieldOutcome(gdaFieldDone, result);
}

int gdaFieldGetRaw(TableAccessor* a, int field, void* buffer, int size, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (size < d->width) return GdaFieldOutcome(gdaFieldBufferSmall, result);
  // Bytes of the buffer beyond the field's width are returned as zeros. The field's bytes are
  // copied in the file's byte order, without swapping.
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, b, static_cast<size_t>(d->width));
  return GdaFieldOutcome(gdaFieldDone, result);
}

int gdaFieldSetText(TableAccessor* a, int field, const char* text, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  // A null text is handled as an empty one, which blanks a character field and is refused as a
  // number by a numeric one.
  if (!text) text = "";
  switch (d->type) {
    case gdaFieldNumeric: {
      double value = 0;
      if (!GdaTextReal(text, &value)) return GdaFieldOutcome(gdaFieldNotNumber, result);
      GdaNumText t;
      gdaRealText(value, d->decimals, &t);
      return GdaFieldOutcome(GdaPutRight(t.text, t.length, d, b), result);
    }
    case gdaFieldChar: {
      const int length = gdaTrimmedLength(text, static_cast<int>(std::strlen(text)));
      // Only the trimmed length has to fit, so a longer text with blanks at its end is still
      // accepted.
      if (length > d->width) return GdaFieldOutcome(gdaFieldTooBig, result);
      gdaPadRight(text, length, reinterpret_cast<char*>(b), d->width);
      return GdaFieldOutcome(gdaFieldDone, result);
    }
    case gdaFieldInteger: {
      GdaParsedInt p;
      gdaParseInt(text, 0, &p);
      if (!p.valid) return GdaFieldOutcome(gdaFieldNotNumber, result);
      // The digits are stored as text, so only the field's width limits them; a number beyond 32
      // bits is kept if it fits, though gdaFieldGetLong will refuse it.
      return GdaFieldOutcome(GdaPutRight(p.text, p.length, d, b), result);
    }
    case gdaFieldBinary: {
      GdaParsedInt p;
      gdaParseInt(text, 0, &p);
      // Whether the text was a number at all is tested inside GdaSetBinaryInt, together with the
      // range.
      return GdaFieldOutcome(GdaSetBinaryInt(a, d, b, p), result);
    }
    default:
      return GdaFieldOutcome(gdaFieldBadType, result);
  }
}

int gdaFieldSetLong(TableAccessor* a, int field, int32_t value, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  return GdaFieldOutcome(GdaSetLong(a, d, b, value), result);
}

int gdaFieldSetReal(TableAccessor* a, int field, double value, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  switch (d->type) {
    case gdaFieldNumeric: {
      GdaNumText t;
      gdaRealText(value, d->decimals, &t);
      return GdaFieldOutcome(GdaPutRight(t.text, t.length, d, b), result);
    }
    case gdaFieldChar:
      // Character fields take integers through gdaFieldSetLong but no reals.
      return GdaFieldOutcome(gdaFieldUnsupported, result);
    case gdaFieldInteger:
    case gdaFieldBinary:
      // The test comes before the cast, which is undefined for infinities, NaN and values beyond
      // 32 bits. The fraction is then dropped: 9.9 is stored as 9.
      if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return GdaFieldOutcome(gdaFieldTooBig, result);
      return GdaFieldOutcome(GdaSetLong(a, d, b, static_cast<int32_t>(value)), result);
    default:
      return GdaFieldOutcome(gdaFieldBadType, result);
  }
}

int gdaFieldSetPair(TableAccessor* a, int field, int32_t x, int32_t y, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  // Stricter than gdaFieldGetPair, which also reads pairs from character fields; here only the
  // 8-byte binary form is written, x first.
  if (d->type != gdaFieldBinary || d->width != 8) return GdaFieldOutcome(gdaFieldUnsupported, result);
  GdaBinaryPut(a, b, 4, x);
  GdaBinaryPut(a, b + 4, 4, y);
  return GdaFieldOutcome(gdaFieldDone, result);
}

int gdaFieldSetRaw(TableAccessor* a, int field, const void* bytes, int length, int* result) {
  const FieldDesc* d;
  uint8_t* b;
  if (int status = GdaFieldAt(a, field, &d, &b)) return status;
  if (d->type != gdaFieldBinary) return GdaFieldOutcome(gdaFieldUnsupported, result);
  if (length > d->width || length < 0) return GdaFieldOutcome(gdaFieldTooBig, result);
  // Shorter input is filled up with zeros at the end. The field is cleared before the copy, so
  // `bytes` must not point into the field itself. The caller provides the file's byte order, as
  // nothing is swapped.
  std::memset(b, 0, static_cast<size_t>(d->width));
  if (length) std::memcpy(b, bytes, static_cast<size_t>(length));
  return GdaFieldOutcome(gdaFieldDone, result);
}
