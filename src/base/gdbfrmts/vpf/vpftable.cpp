// The table layer of Vector Product Format databases: header parsing, row
// positions, row reading and writing with byte-order conversion, column
// values and the text definition reader.
#include "base/gdbfrmts/vpf/vpftable.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The byte order of the table being read: 1 when it differs from ours.
int gSwap = 0;

// The value 1 is stored in a uint16_t with its low byte first on a little-endian host, so a first
// byte of 0 means big-endian.
bool HostIsBigEndian() {
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

// Reverses size bytes in place. The pointer needs no alignment because the work is done byte by
// byte.
void SwapBytes(void* p, size_t size) {
  uint8_t* b = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < size / 2; ++i) {
    uint8_t t = b[i];
    b[i] = b[size - 1 - i];
    b[size - 1 - i] = t;
  }
}

// The copy comes from malloc, so its owner releases it with free, as FreeFields and
// vpf_release_table do, and not with delete.
char* Dup(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Writes up to limit characters plus a terminator, so out must have room for limit + 1 bytes.
// Longer text is cut without notice.
void CopyCut(char* out, const std::string& text, size_t limit) {
  size_t n = text.size() < limit ? text.size() : limit;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Asks the file system for the size instead of seeking to the end, so the stream position that row
// reading depends on stays put. Gives -1 for a null stream or a failed fstat.
int64_t FileSize(FILE* fp) {
  struct stat st;
  if (!fp || fstat(fileno(fp), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Bytes left between the stream's position and its end; a variable count
// read from a file is never allowed to ask for more than that.
int64_t Remaining(FILE* fp) {
  int64_t size = FileSize(fp);
  off_t at = ftello(fp);
  // Answering 0 on failure makes read_next_row refuse a non-zero count whose size it can check,
  // instead of allocating for it.
  if (size < 0 || at < 0) return 0;
  return size - static_cast<int64_t>(at);
}

// Size in the file of one element of a column type; keys vary (0 here).
int ElementSize(char type) {
  switch (type) {
    case 'T':
      return 1;
    case 'F':
      return 4;
    case 'R':
      return 8;
    case 'S':
      return 2;
    case 'I':
      return 4;
    case 'C':
      return 8;
    case 'B':
      return 16;
    case 'Z':
      return 12;
    case 'Y':
      return 24;
    case 'D':
      return 20;
    case 'K':
      // Zero is a valid answer here: a key's length depends on its own type byte, and an X column
      // stores no elements. Only -1 marks an unknown type, which is how parse_data_def rejects a
      // column.
      return 0;
    case 'X':
      return 0;
  }
  return -1;
}

// Size of one element as held in memory.
size_t HeldSize(char type) {
  switch (type) {
    case 'T':
      return 1;
    case 'D':
      // A date takes 20 characters in the file but 21 in memory, the extra one being its
      // terminator. Code that steps through held dates must therefore move by 21, and code that
      // steps through the file by 20.
      return 21;
    case 'K':
      return sizeof(VPFKey_t);
    case 'X':
      return 0;
  }
  int size = ElementSize(type);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

// K and X also end up as VPF_NULL, just like an unknown letter, so callers must deal with those
// two before they treat VPF_NULL as an error.
int TypeCode(char type) {
  switch (type) {
    case 'T':
      return VPF_CHAR;
    case 'S':
      return VPF_SHORT;
    case 'I':
      return VPF_INT;
    case 'F':
      return VPF_FLOAT;
    case 'R':
      return VPF_DOUBLE;
    case 'D':
      return VPF_DATE;
    case 'C':
      return VPF_COORD;
    case 'Z':
      return VPF_TRI_COORD;
    case 'B':
      return VPF_DOUBLE_COORD;
    case 'Y':
      return VPF_DOUBLE_TRI_COORD;
  }
  return VPF_NULL;
}

// Bytes of one element of a type code and of each part that the byte
// order swaps (0: never swapped); false for codes without a layout.
bool Layout(int type, size_t* element, size_t* part) {
  static const struct {
    int type;
    size_t element, part;
  } kLayouts[] = {{VPF_CHAR, 1, 0},          {VPF_DATE, 20, 0},
                  {VPF_SHORT, 2, 2},         {VPF_INT, 4, 4},
                  {VPF_FLOAT, 4, 4},         {VPF_DOUBLE, 8, 8},
                  {VPF_COORD, 8, 4},         {VPF_TRI_COORD, 12, 4},
                  {VPF_DOUBLE_COORD, 16, 8}, {VPF_DOUBLE_TRI_COORD, 24, 8}};
  // Element and part differ for the coordinate types: a VPF_COORD of 8 bytes is two 4-byte parts,
  // and each part has to be swapped by itself. Swapping the 8 bytes as one would also exchange the
  // two ordinates.
  for (const auto& l : kLayouts)
    if (l.type == type) {
      *element = l.element;
      *part = l.part;
      return true;
    }
  return false;
}

// Turns a two-bit length code from a key's type byte into a byte count: 0, 1, 2 and 3 give 0, 1, 2
// and 4. A code of 0 means that the id is absent from the file.
int KeyIdSize(int code) { return code == 1 ? 1 : code == 2 ? 2 : code == 3 ? 4 : 0; }

// The header tokenizer: tokens run to a delimiter, with comments, quoted
// text and escapes as the header syntax has them.
class HeaderText {
 public:
  explicit HeaderText(std::string text, size_t start) : s_(std::move(text)), at_(start) {}
  bool AtEnd() const { return at_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[at_]; }
  void Skip() {
    if (!AtEnd()) ++at_;
  }
  void SkipBlanks() {
    while (!AtEnd() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }
  // The next non-blank character, consumed.
  char NextChar() {
    SkipBlanks();
    char c = Peek();
    Skip();
    return c;
  }
  // Returns the text up to the delimiter and consumes the delimiter too, so successive calls walk
  // through a column definition. Leading blanks are dropped, but trailing ones stay, which is why
  // some callers add TrimRight. Running out of text is no error: the result is then whatever was
  // gathered, possibly nothing.
  std::string Token(char delimiter) {
    for (;;) {
      SkipBlanks();
      // A comment runs from '#' through the next ':'. The loop starts over after each one because
      // several comments, with blanks between them, may stand before a token.
      if (Peek() != '#') break;
      while (!AtEnd() && s_[at_] != ':') ++at_;
      Skip();
    }
    std::string out;
    // A ':' here means that the column definition ended early. It is left unconsumed, so further
    // calls for the same column also return empty text and the caller can still see the end of the
    // column.
    if (Peek() == ':' && delimiter != ':') return out;
    if (Peek() == '"') {
      ++at_;
      while (!AtEnd() && s_[at_] != '"') {
        // A tab or backslash inside quotes makes the next character literal, so a quote mark after
        // a backslash becomes part of the text instead of closing it.
        if ((s_[at_] == '\t' || s_[at_] == '\\') && at_ + 1 < s_.size()) ++at_;
        out += s_[at_++];
      }
      // Steps over the closing quote, then discards whatever stands between it and the delimiter.
      Skip();
      while (!AtEnd() && s_[at_] != delimiter) ++at_;
      Skip();
    } else {
      while (!AtEnd() && s_[at_] != delimiter) {
        // Outside quotes a tab is the escape: the character after it is taken as it is, even when
        // it is the delimiter.
        if (s_[at_] == '\t' && at_ + 1 < s_.size()) {
          ++at_;
          out += s_[at_++];
          continue;
        }
        // Only a backslash directly before a line break is special here, and the pair becomes one
        // newline in the token. Other backslashes are kept as ordinary text.
        if (s_[at_] == '\\' && at_ + 1 < s_.size() && s_[at_ + 1] == '\n') {
          at_ += 2;
          out += '\n';
          continue;
        }
        out += s_[at_++];
      }
      Skip();
    }
    // A lone dash is the header's way of writing "no value", so callers see it as empty text.
    return out == "-" ? std::string() : out;
  }
  size_t Position() const { return at_; }
  const std::string& Text() const { return s_; }

 private:
  std::string s_;
  size_t at_;
};

// Counts the ':' characters that end column definitions, starting after the table's description
// and narrative. The result sizes the field array before any column is parsed, so escapes and
// comments have to be left out of the count.
int CountColumns(const std::string& s, size_t from) {
  int count = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == '#') {
      while (i < s.size() && s[i] != ':' && s[i] != '\\') ++i;
      // Steps back so that the loop's own increment lands on the backslash again and the escape
      // branch handles it. When the comment ends at ':' instead, that same increment passes over
      // it, so it is not counted as a column.
      if (i < s.size() && s[i] == '\\') --i;
      continue;
    }
    if (s[i] == ':') ++count;
  }
  return count;
}

// Also runs on a half-parsed header, where fieldCount already covers columns that were not
// reached. Those entries must therefore start out with null pointers. Clearing fields and
// fieldCount makes a second call harmless.
void FreeFields(VPFTable_t* table) {
  if (!table->fields) return;
  for (int i = 0; i < table->fieldCount; ++i) {
    VPFFieldDef_t& f = table->fields[i];
    std::free(f.name);
    if (f.type == 'T') std::free(f.nullValue.text);
    std::free(f.tdxName);
    std::free(f.narrative);
  }
  delete[] table->fields;
  table->fields = nullptr;
  table->fieldCount = 0;
}

void FreeValues(VPFRowCell_t* cell) {
  std::free(cell->values);
  cell->values = nullptr;
}

}  // namespace

// The bit pattern has all exponent bits and a non-zero fraction, which makes it a NaN. It compares
// unequal to everything, itself included, so a test for this null must use isnan or the bits, not
// ==.
double vpf_null_double() {
  uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Reads count elements and swaps them in place when gSwap is set. gSwap is shared by all tables,
// so it must already match the one that fp belongs to; parse_data_def and read_next_row set it
// before they read. Returns the number of whole elements read, which is less than count at the end
// of the file. The count must not be negative, since it is cast to size_t.
int32_t VpfRead(void* buffer, int type, int32_t count, FILE* fp) {
  size_t element = 0, part = 0;
  if (type == VPF_NULL) return 0;
  if (!Layout(type, &element, &part)) {
    std::fprintf(stderr, "\nVpfRead: error on data type < %d >", type);
    return 0;
  }
  size_t got = std::fread(buffer, element, static_cast<size_t>(count), fp);
  if (gSwap && part > 0) {
    uint8_t* b = static_cast<uint8_t*>(buffer);
    // Only elements that really arrived are swapped. Three VPF_COORD values, for example, give 3 *
    // (8 / 4) = 6 swaps of 4 bytes each.
    for (size_t i = 0; i < got * (element / part); ++i) SwapBytes(b + i * part, part);
  }
  return static_cast<int32_t>(got);
}

int32_t VpfWrite(const void* buffer, int type, int32_t count, FILE* fp) {
  size_t element = 0, part = 0;
  if (type == VPF_NULL) return 0;
  if (!Layout(type, &element, &part)) {
    std::fprintf(stderr, "\nVpfWrite: error on data type < %d >", type);
    return 0;
  }
  // Without swapping, or for characters and dates, the buffer can go out in a single call.
  if (!gSwap || part == 0) return static_cast<int32_t>(std::fwrite(buffer, element, static_cast<size_t>(count), fp));
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  int32_t written = 0;
  // Swapping is done in a copy because the caller's buffer is const and stays in use in host
  // order. The 24 bytes match the largest element in Layout and must grow with it.
  uint8_t tmp[24];
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(tmp, b + static_cast<size_t>(i) * element, element);
    for (size_t k = 0; k < element / part; ++k) SwapBytes(tmp + k * part, part);
    written += static_cast<int32_t>(std::fwrite(tmp, element, 1, fp));
  }
  return written;
}

// A key in the file is one type byte followed by up to three ids. Returns the bytes that the type
// byte calls for, or 0 when not even that byte could be read. Ids that are absent keep the default
// from VPFKey_t().
int32_t vpf_read_key(VPFKey_t* key, FILE* fp) {
  *key = VPFKey_t();
  uint8_t type = 0;
  if (std::fread(&type, 1, 1, fp) != 1) return 0;
  key->type = type;
  int32_t* ids[3] = {&key->id, &key->tile, &key->exid};
  int32_t bytes = 1;
  for (int k = 0; k < 3; ++k) {
    // The length codes sit in the top six bits, two for each id, with id first. A type byte of
    // 0x6C is 01 10 11 00, so id takes 1 byte, tile 2 and exid 4, and the function returns 1 + 1 +
    // 2 + 4 = 8.
    int size = KeyIdSize((type >> (6 - 2 * k)) & 3);
    if (size == 1) {
      uint8_t v = 0;
      VpfRead(&v, VPF_CHAR, 1, fp);
      *ids[k] = v;
    } else if (size == 2) {
      uint16_t v = 0;
      VpfRead(&v, VPF_SHORT, 1, fp);
      *ids[k] = v;
    } else if (size == 4) {
      uint32_t v = 0;
      VpfRead(&v, VPF_INT, 1, fp);
      *ids[k] = static_cast<int32_t>(v);
    }
    bytes += size;
  }
  return bytes;
}

// Mirrors vpf_read_key. The type byte decides how wide each id is written, so the caller must
// choose codes that fit the values: 300 under a one-byte code would go out as 44.
int32_t vpf_write_key(const VPFKey_t* key, FILE* fp) {
  std::fwrite(&key->type, 1, 1, fp);
  const int32_t ids[3] = {key->id, key->tile, key->exid};
  int32_t bytes = 1;
  for (int k = 0; k < 3; ++k) {
    int size = KeyIdSize((key->type >> (6 - 2 * k)) & 3);
    if (size == 1) {
      uint8_t v = static_cast<uint8_t>(ids[k]);
      VpfWrite(&v, VPF_CHAR, 1, fp);
    } else if (size == 2) {
      uint16_t v = static_cast<uint16_t>(ids[k]);
      VpfWrite(&v, VPF_SHORT, 1, fp);
    } else if (size == 4) {
      uint32_t v = static_cast<uint32_t>(ids[k]);
      VpfWrite(&v, VPF_INT, 1, fp);
    }
    bytes += size;
  }
  return bytes;
}

// Fills in the header part of the table and its field array. Returns the record length in bytes
// when each row has the same size, -1 when rows vary, and 0 when the header is unusable. In mode 0
// the header comes from the file; otherwise it comes from table->definition. It also sets gSwap
// for the reads and writes that follow.
int32_t parse_data_def(VPFTable_t* table) {
  std::string header;
  if (table->mode == 0) {
    int32_t length = 0;
    char mark = 0;
    // The length comes before the mark that tells its byte order, so it is read raw here and
    // swapped only once the mark is known. VpfRead would swap by whatever gSwap was left from
    // earlier use.
    if (std::fread(&length, 4, 1, table->fp) != 1 || std::fread(&mark, 1, 1, table->fp) != 1) {
      std::fprintf(stderr, "\nparse_data_def: Bad VPF file.\n");
      return 0;
    }
    bool big = mark == 'M' || mark == 'm';
    if (big != HostIsBigEndian()) SwapBytes(&length, 4);
    // A header longer than the file is as bad as a negative one.
    if (length < 1 || length > FileSize(table->fp) - 4) {
      std::fprintf(stderr, "\nparse_data_def: Bad VPF file.\n");
      return 0;
    }
    // The stored length does not count its own four bytes, so 4 is added to get the offset at
    // which rows begin.
    table->headerLength = length + 4;
    // The mark was already consumed from the stream but belongs to the counted header, so it is
    // put back as the first character and only length - 1 more bytes are read.
    header.assign(1, mark);
    header.resize(static_cast<size_t>(length));
    if (length > 1 &&
        std::fread(&header[1], 1, static_cast<size_t>(length - 1), table->fp) != static_cast<size_t>(length - 1)) {
      std::fprintf(stderr, "\nparse_data_def: Bad VPF file.\n");
      return 0;
    }
  } else {
    header = table->definition ? table->definition : "";
    table->headerLength = static_cast<int32_t>(header.size());
  }
  // Drops the header's last character, normally the closing ';', so that it is not taken for part
  // of a column.
  if (!header.empty()) header.pop_back();
  // A header whose first character is not a byte order letter is treated as little-endian, and its
  // text is then parsed from position 0 instead of 1.
  char mark = header.empty() ? 'L' : header[0];
  bool isMark = mark == 'L' || mark == 'l' || mark == 'M' || mark == 'm';
  table->byteOrder = (mark == 'M' || mark == 'm') ? 1 : 0;
  gSwap = (table->byteOrder == 1) != HostIsBigEndian();
  HeaderText text(header, isMark ? 1 : 0);
  if (text.Peek() == ';') text.Skip();
  CopyCut(table->description, text.Token(';'), 80);
  CopyCut(table->narrative, text.Token(';'), 12);
  int columns = CountColumns(header, text.Position());
  table->fieldCount = columns;
  table->fields = new VPFFieldDef_t[columns > 0 ? columns : 1];
  int32_t recordLength = 0;
  bool variable = false;
  bool toldOld = false;
  for (int i = 0; i < columns; ++i) {
    VPFFieldDef_t& f = table->fields[i];
    std::string name = TrimRight(text.Token('='));
    // An escaped line break inside the name token arrives as a newline; the name ends there.
    size_t newline = name.find('\n');
    if (newline != std::string::npos) name.resize(newline);
    f.name = Dup(name.c_str());
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(text.NextChar())));
    // Skips the comma after the type letter.
    text.Skip();
    std::string count = text.Token(',');
    // A '*' marks a count that varies by row and is held as -1; read_next_row then takes the real
    // count from each row. So "T,*" gives -1 and "T,12" gives 12.
    f.count = count.find('*') != std::string::npos ? -1 : std::atoi(count.c_str());
    // The comparison is exact, case included.
    if (i == 0 && name != "ID") {
      std::fprintf(stderr, "\nparse_data_def: No 'ID' in header definition.");
      std::fprintf(stderr, "\n\t\tPlease fix input text header file.\n");
      FreeFields(table);
      return 0;
    }
    int size = ElementSize(f.type);
    if (size < 0) {
      std::fprintf(stderr, "\nparse_data_def: no such type < %c >", f.type);
      FreeFields(table);
      return 0;
    }
    switch (f.type) {
      case 'T':
      case 'D': {
        // The null value of a text column is a run of blanks as wide as the column, or 10 blanks
        // when the count is zero or varies.
        size_t n = f.type == 'D' ? 20 : f.count > 0 ? static_cast<size_t>(f.count) : 10;
        f.nullValue.text = static_cast<char*>(std::malloc(n + 1));
        std::memset(f.nullValue.text, ' ', n);
        f.nullValue.text[n] = '\0';
        if (f.type == 'D') {
          // Only text columns own a heap null value.
          std::free(f.nullValue.text);
          f.nullValue.text = nullptr;
        }
        break;
      }
      case 'F':
        f.nullValue.f = 1.0e38f;
        break;
      case 'R':
        f.nullValue.r = 1.0e38;
        break;
      case 'S':
        f.nullValue.s = -32767;
        break;
      case 'I':
        f.nullValue.i = -2147483647;
        break;
      default:
        break;
    }
    // A key makes rows vary even with a fixed count, because its length follows from its type
    // byte. Once one column varies the sum no longer matters and -1 is returned. Otherwise columns
    // "I,1", "T,12" and "F,1" add up to 4 + 12 + 4 = 20.
    if (f.count < 0 || f.type == 'K') variable = true;
    if (!variable) recordLength += f.count * size;
    f.keyType = text.NextChar();
    text.Skip();
    CopyCut(f.description, TrimRight(text.Token(',')), 80);
    CopyCut(f.vdt, text.Token(','), 12);
    // In the older layout a column ends right after its vdt entry. Its ':' is consumed here and
    // the two later entries are skipped, with the notice printed once per table.
    if (text.Peek() == ':') {
      if (!toldOld) std::fprintf(stderr, "\nparse_data_def: old table definition for < %s >\n", table->name);
      toldOld = true;
      text.Skip();
      continue;
    }
    text.SkipBlanks();
    bool emptyTdx = text.Peek() == ',' || text.Peek() == ':';
    std::string tdx = text.Token(',');
    if (!tdx.empty()) f.tdxName = Dup(tdx.c_str());
    if (!emptyTdx || tdx.empty()) {
      std::string narrative = text.Token(',');
      if (!narrative.empty()) f.narrative = Dup(narrative.c_str());
    }
    // Consumes the ':' that ends the column, so the next pass starts at the next name.
    text.Skip();
  }
  return variable ? -1 : recordLength;
}

// Forms the index file name by replacing the last letter of the table name with an x, in the case
// of the letter before it. Trailing '1', ';' and '.' characters are passed over but kept, so "edg"
// becomes "edx" and "EDG.;1" becomes "EDX.;1". The result is cut to fit size.
void vpf_index_name(const char* tablePath, char* out, size_t size) {
  std::string name = tablePath;
  size_t at = name.size();
  while (at > 0 && (name[at - 1] == '1' || name[at - 1] == ';' || name[at - 1] == '.')) --at;
  if (at > 0) {
    size_t k = at - 1;
    bool upper = k > 0 && std::isupper(static_cast<unsigned char>(name[k - 1]));
    name[k] = upper ? 'X' : 'x';
  }
  std::snprintf(out, size, "%s", name.c_str());
}

// Opens a table and returns it by value. status becomes 1 only on the last step, so callers must
// check it: vpf_fetch_row and vpf_release_table do nothing with a table whose status is not 1.
VPFTable_t vpf_open_table(const char* tablePath, int storage, const char* mode, char* definition) {
  VPFTable_t table;
  std::string path = tablePath ? tablePath : "";
  size_t newline = path.find('\n');
  if (newline != std::string::npos) path.resize(newline);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  size_t slash = path.find_last_of("\\/");
  std::string base = TrimRight(slash == std::string::npos ? path : path.substr(slash + 1));
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CopyCut(table.name, base, 12);
  table.path = Dup(dir.c_str());
  table.mode = (mode && mode[0] == 'r') ? 0 : 1;

  table.fp = std::fopen(path.c_str(), mode ? mode : "rb");
  if (!table.fp) {
    std::fprintf(stderr, "warning: please check disk %s", "VPF data disc");
    std::fprintf(stderr, "\nvpf_open_table: error opening <%s>\n", path.c_str());
    std::free(table.path);
    table.path = nullptr;
    return table;
  }
  // The definition buffer is only borrowed. It must stay valid during this call, and the pointer
  // is dropped without freeing once the text has been written.
  if (table.mode == 1) table.definition = definition;
  int64_t fileSize = FileSize(table.fp);
  if (fileSize < 0) {
    std::fprintf(stderr, "vpf_open_table: can't stat file\n");
    std::fclose(table.fp);
    table.fp = nullptr;
    return table;
  }
  table.recordLength = parse_data_def(&table);
  // A header that does not parse leaves nothing to read rows by: its
  // record length of 0 must not be taken for variable-length rows.
  if (table.recordLength == 0 && (table.fieldCount == 0 || !table.fields)) {
    FreeFields(&table);
    std::fclose(table.fp);
    table.fp = nullptr;
    std::free(table.path);
    table.path = nullptr;
    return table;
  }
  if (table.mode == 1) {
    std::rewind(table.fp);
    // The order matters: parse_data_def has already set gSwap from the definition's mark, so the
    // length goes out in the byte order that the header announces.
    VpfWrite(&table.headerLength, VPF_INT, 1, table.fp);
    std::fwrite(table.definition, 1, static_cast<size_t>(table.headerLength), table.fp);
    table.definition = nullptr;
    table.rowCount = 0;
  }
  // Rows without a fixed positive length can only be found through the index file, so reading
  // fails if that file cannot be opened.
  if (table.recordLength < 1) {
    char indexName[4096];
    vpf_index_name(path.c_str(), indexName, sizeof indexName);
    table.indexFile = std::fopen(indexName, mode ? mode : "rb");
    if (table.mode == 0) {
      if (!table.indexFile) {
        std::perror(indexName);
        FreeFields(&table);
        std::fclose(table.fp);
        table.fp = nullptr;
        return table;
      }
      int32_t header[2] = {0, 0};
      // The index starts with two integers, the first being the row count, followed by 8 bytes per
      // row. The count is believed only if the file is large enough: 100 rows need at least 8 +
      // 800 bytes. Otherwise the table opens with no rows.
      bool ok = VpfRead(header, VPF_INT, 2, table.indexFile) == 2 && header[0] >= 0 &&
                static_cast<int64_t>(header[0]) * 8 <= FileSize(table.indexFile) - 8;
      if (!ok) header[0] = 0;
      table.rowCount = header[0];
      table.index = new VPFIndexEntry_t[header[0] > 0 ? header[0] : 1];
      for (int32_t r = 0; r < header[0]; ++r) {
        uint32_t entry[2] = {0, 0};
        VpfRead(entry, VPF_INT, 2, table.indexFile);
        table.index[r].offset = entry[0];
        table.index[r].length = entry[1];
      }
      // The whole index is now in memory, so lookups use table.index and the file is no longer
      // needed.
      std::fclose(table.indexFile);
      table.indexFile = nullptr;
      table.indexStorage = 0;
    } else {
      // Holds the place of the 8-byte index header, so that the entries appended by write_next_row
      // begin at offset 8. vpf_release_table later overwrites it with the real row count.
      int32_t placeholder[2] = {table.headerLength, table.headerLength};
      if (table.indexFile) VpfWrite(placeholder, VPF_INT, 2, table.indexFile);
      table.indexStorage = 1;
    }
  } else {
    // Value 3 stands for no index at all: positions are computed from the record length.
    table.indexStorage = 3;
    // The division rounds down, so an incomplete record at the end is not counted. A file of 1214
    // bytes with a 204-byte header and 20-byte records has 1010 / 20 = 50 rows.
    if (table.mode == 0) table.rowCount = static_cast<int32_t>((fileSize - table.headerLength) / table.recordLength);
  }
  table.storage = 1;
  // Loading into memory is a request, not a guarantee. When writing, or when the estimated size
  // reaches 2147483647, the table stays on disk with storage 1.
  if (storage == 0 && table.mode == 0 && fileSize + 4LL * table.fieldCount * table.rowCount < 2147483647LL) {
    fseeko(table.fp, vpf_row_position(1, table), SEEK_SET);
    table.rows = new VPFRow_t[table.rowCount > 0 ? table.rowCount : 1];
    // The rows are read one after another from the position of row 1, with no seek between them. A
    // row that cannot be read leaves a null slot.
    for (int32_t r = 0; r < table.rowCount; ++r) table.rows[r] = read_next_row(table);
    std::fclose(table.fp);
    // From here on the rows in memory are the only source, and vpf_read_row_at returns null for
    // this table.
    table.fp = nullptr;
    table.storage = 0;
  }
  table.status = 1;
  return table;
}

namespace {

// Moves an out-of-range row to the nearest existing one: with 50 rows, 0 becomes 1 and 99 becomes
// 50. The upper bound is applied last, so an empty table gives 0, which callers indexing an array
// must check for.
int32_t ClampRow(int32_t row, const VPFTable_t& table) {
  if (row < 1) row = 1;
  if (row > table.rowCount) row = table.rowCount;
  return row;
}

// The index entry of a row, or false.
bool IndexEntry(int32_t row, const VPFTable_t& table, VPFIndexEntry_t* entry) {
  row = ClampRow(row, table);
  switch (table.indexStorage) {
    case 0:
      if (row < 1 || !table.index) return false;
      *entry = table.index[row - 1];
      return true;
    case 1: {
      // Entry r lies at 8 * r because rows count from 1 and the index header takes the same 8
      // bytes as one entry.
      if (!table.indexFile || fseeko(table.indexFile, 8LL * row, SEEK_SET) != 0) return false;
      uint32_t e[2] = {0, 0};
      if (VpfRead(e, VPF_INT, 2, table.indexFile) != 2) {
        std::fprintf(stderr, "\nindex_length: error reading index.");
        return false;
      }
      entry->offset = e[0];
      entry->length = e[1];
      return true;
    }
    case 3:
      // With a 204-byte headerLength and 20-byte records, row 3 gets 204 + 2 * 20 = 244.
      entry->offset = static_cast<uint32_t>(table.headerLength + (row - 1) * table.recordLength);
      entry->length = static_cast<uint32_t>(table.recordLength);
      return true;
  }
  if (table.mode == 1 && row != table.rowCount)
    std::fprintf(stderr, "\nindex_length: error trying to access row %d", row);
  return false;
}

}  // namespace

// Returns 0 when the position is unknown; a row cannot start there because the header does. Rows
// count from 1 and are clamped as in ClampRow.
int32_t vpf_row_position(int32_t row, VPFTable_t table) {
  VPFIndexEntry_t entry;
  return IndexEntry(row, table, &entry) ? static_cast<int32_t>(entry.offset) : 0;
}

int32_t index_length(int32_t row, VPFTable_t table) {
  VPFIndexEntry_t entry;
  return IndexEntry(row, table, &entry) ? static_cast<int32_t>(entry.length) : 0;
}

// Reads one row from the current stream position, so the caller must have placed the stream at the
// start of a row. Returns null at the end of the file or on damaged data. The result belongs to
// the caller and is released with vpf_free_row.
VPFRow_t read_next_row(VPFTable_t table) {
  if (!table.fp || !table.fields || std::feof(table.fp)) return nullptr;
  // Another table may have been used since, so the shared swap setting is worked out again for
  // this one.
  gSwap = (table.byteOrder == 1) != HostIsBigEndian();
  VPFRow_t row = new VPFRowCell_t[table.fieldCount > 0 ? table.fieldCount : 1];
  for (int i = 0; i < table.fieldCount; ++i) {
    const VPFFieldDef_t& f = table.fields[i];
    int32_t count = f.count;
    if (count < 0) {
      // A varying column stores its own element count in front of its values.
      if (VpfRead(&count, VPF_INT, 1, table.fp) != 1) count = 0;
    }
    // A count the rest of the file cannot hold is damage, not data.
    int per = f.type == 'K' ? 1 : ElementSize(f.type);
    // The check comes before any allocation. Keys count as at least one byte each, for their type
    // byte, since their real size is not known yet.
    if (count < 0 || (per > 0 && static_cast<int64_t>(count) * per > Remaining(table.fp))) {
      row[i].count = 0;
      // Cells not reached yet must hold null values from their construction, because vpf_free_row
      // goes over all columns.
      vpf_free_row(row, table);
      return nullptr;
    }
    row[i].count = count;
    switch (f.type) {
      case 'X':
        break;
      case 'T': {
        // The extra zeroed byte terminates the text, and also gives an empty text a valid empty
        // string.
        char* text = static_cast<char*>(std::calloc(static_cast<size_t>(count) + 1, 1));
        VpfRead(text, VPF_CHAR, count, table.fp);
        row[i].values = text;
        break;
      }
      case 'D': {
        char* dates = static_cast<char*>(std::calloc(static_cast<size_t>(count) * 21 + 1, 1));
        // Dates are read one at a time so that each 20-character value lands on its own 21-byte
        // slot and keeps the zero from calloc as terminator.
        for (int32_t k = 0; k < count; ++k) VpfRead(dates + k * 21, VPF_DATE, 1, table.fp);
        row[i].values = dates;
        break;
      }
      case 'K': {
        VPFKey_t* keys = static_cast<VPFKey_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(VPFKey_t)));
        for (int32_t k = 0; k < count; ++k) vpf_read_key(&keys[k], table.fp);
        row[i].values = keys;
        break;
      }
      default: {
        int code = TypeCode(f.type);
        if (code == VPF_NULL) {
          std::fprintf(stderr, "\n%s%s >>> read_next_row: no such type < %c >", table.path ? table.path : "",
                       table.name, f.type);
          row[i].count = 0;
          vpf_free_row(row, table);
          return nullptr;
        }
        // One element more than needed is allocated, so a count of zero still yields a real block.
        void* values = std::calloc(static_cast<size_t>(count) + 1, HeldSize(f.type));
        VpfRead(values, code, count, table.fp);
        row[i].values = values;
      }
    }
  }
  return row;
}

VPFRow_t vpf_read_row_at(int32_t row, VPFTable_t table) {
  if (!table.fp) return nullptr;
  if (fseeko(table.fp, vpf_row_position(row, table), SEEK_SET) != 0) return nullptr;
  return read_next_row(table);
}

// The caller owns the row and frees it with vpf_free_row, whatever the storage mode. That is why
// rows held in memory are handed out as copies.
VPFRow_t vpf_fetch_row(int32_t row, VPFTable_t table) {
  if (table.rowCount < 1 || table.status != 1) return nullptr;
  row = ClampRow(row, table);
  if (table.storage == 0) return table.rows ? row_cpy(table.rows[row - 1], table) : nullptr;
  return vpf_read_row_at(row, table);
}

VPFRow_t row_cpy(VPFRow_t row, VPFTable_t table) {
  if (!row) return nullptr;
  VPFRow_t copy = new VPFRowCell_t[table.fieldCount > 0 ? table.fieldCount : 1];
  for (int i = 0; i < table.fieldCount; ++i) {
    copy[i].count = row[i].count;
    char type = table.fields[i].type;
    // The size follows the in-memory layout, not the file's, with one byte more for a text's
    // terminator.
    size_t bytes = static_cast<size_t>(row[i].count) * HeldSize(type) + (type == 'T' ? 1 : 0);
    if (row[i].values && bytes > 0) {
      copy[i].values = std::calloc(bytes + 1, 1);
      std::memcpy(copy[i].values, row[i].values, bytes);
    }
  }
  return copy;
}

// Hands out a value in one of two ways, chosen by the declared count. A single element is copied
// into value and null is returned; otherwise the result is a malloc-family block that the caller
// frees. A null result is therefore no sign of failure by itself.
void* vpf_row_value(int32_t column, VPFRow_t row, VPFTable_t table, void* value, int32_t* count) {
  if (column < 0 || column >= table.fieldCount) {
    std::fprintf(stderr, "%s: Invalid field number %d\n", table.name, column);
    return nullptr;
  }
  if (!row) return nullptr;
  const VPFFieldDef_t& f = table.fields[column];
  int32_t n = row[column].count;
  if (count) *count = n;
  if (f.type == 'X') return nullptr;
  size_t held = HeldSize(f.type);
  // This tests the column's declared count, not the row's: a '*' column that happens to hold one
  // element still comes back as a block. For a single element, value needs room for the held size,
  // which is 21 bytes for a date, and a single text character gets no terminator.
  if (f.count == 1) {
    if (value && row[column].values) std::memcpy(value, row[column].values, held);
    return nullptr;
  }
  size_t bytes = static_cast<size_t>(n) * held;
  char* copy = static_cast<char*>(std::calloc(bytes + 1, 1));
  if (row[column].values) std::memcpy(copy, row[column].values, bytes);
  // A text value ends at its first NUL; calloc's extra byte terminates it.
  return copy;
}

int32_t vpf_column_index(const char* name, VPFTable_t table) {
  for (int i = 0; i < table.fieldCount; ++i)
    if (name && std::strcmp(table.fields[i].name, name) == 0) return i;
  return -1;
}

void* vpf_named_value(const char* name, int32_t row, VPFTable_t table, void* value, int32_t* count) {
  int32_t column = vpf_column_index(name, table);
  if (column < 0) {
    std::fprintf(stderr, "%s: Invalid field name <%s>\n", table.name, name ? name : "");
    return nullptr;
  }
  VPFRow_t r = vpf_fetch_row(row, table);
  void* result = vpf_row_value(column, r, table, value, count);
  // The row can be released now because the result never points into it.
  vpf_free_row(r, table);
  return result;
}

void* vpf_cell_value(int32_t column, int32_t row, VPFTable_t table, void* value, int32_t* count) {
  VPFRow_t r = vpf_fetch_row(row, table);
  void* result = vpf_row_value(column, r, table, value, count);
  vpf_free_row(r, table);
  return result;
}

// Byte offset of a column from the start of its row in the file, found by adding up the stored
// sizes of the columns before it. Returns -1 for a bad column or a null row.
int32_t vpf_column_offset(int32_t column, VPFRow_t row, VPFTable_t table) {
  if (column < 0 || column >= table.fieldCount || !row) return -1;
  int32_t offset = 0;
  for (int i = 0; i < column; ++i) {
    const VPFFieldDef_t& f = table.fields[i];
    // A varying column is preceded by its 4-byte count. After an "I,1" column and a "T,*" column
    // with 5 characters, the third column starts at 4 + 4 + 5 = 13.
    if (f.count < 0) offset += 4;
    if (f.type == 'K') {
      const VPFKey_t* keys = static_cast<const VPFKey_t*>(row[i].values);
      // Each key adds its type byte plus the id lengths coded in it, so the keys of this very row
      // have to be looked at.
      for (int32_t k = 0; keys && k < row[i].count; ++k)
        offset += 1 + KeyIdSize((keys[k].type >> 6) & 3) + KeyIdSize((keys[k].type >> 4) & 3) +
                  KeyIdSize((keys[k].type >> 2) & 3);
    } else {
      offset += row[i].count * ElementSize(f.type);
    }
  }
  return offset;
}

void vpf_free_row(VPFRow_t row, VPFTable_t table) {
  if (!row) return;
  for (int i = 0; i < table.fieldCount; ++i) FreeValues(&row[i]);
  delete[] row;
}

// Finishes a table being written and frees what it holds. Setting status to 0 at the end turns a
// second call on the same table into a no-op.
void vpf_release_table(VPFTable_t* table) {
  if (!table || table->status != 1) return;
  if (table->mode == 1 && table->indexFile) {
    // The row count is known only now, so it replaces the placeholder that vpf_open_table wrote.
    // This has to happen before the index file is closed below.
    std::rewind(table->indexFile);
    gSwap = (table->byteOrder == 1) != HostIsBigEndian();
    int32_t header[2] = {table->rowCount, table->headerLength};
    VpfWrite(header, VPF_INT, 2, table->indexFile);
  }
  if (table->storage == 0) {
    // Rows go before the fields: vpf_free_row needs fieldCount, which FreeFields resets to 0.
    for (int32_t r = 0; table->rows && r < table->rowCount; ++r) vpf_free_row(table->rows[r], *table);
    delete[] table->rows;
    table->rows = nullptr;
  } else if (table->storage == 1) {
    if (table->fp) std::fclose(table->fp);
    table->fp = nullptr;
  } else {
    std::fprintf(stderr, "%s%s: unknown storage flag: %d\n", table->path ? table->path : "", table->name,
                 table->storage);
  }
  FreeFields(table);
  if (table->indexStorage == 0) {
    delete[] table->index;
    table->index = nullptr;
  } else if (table->indexStorage == 1) {
    if (table->indexFile) std::fclose(table->indexFile);
    table->indexFile = nullptr;
  } else if (table->indexStorage != 3) {
    std::fprintf(stderr, "%s%s: unknown index storage flag: %d\n", table->path ? table->path : "", table->name,
                 table->indexStorage);
  }
  table->fieldCount = 0;
  std::free(table->path);
  table->path = nullptr;
  table->status = 0;
}

VPFRow_t vpf_new_row(VPFTable_t table) {
  VPFRow_t row = new VPFRowCell_t[table.fieldCount > 0 ? table.fieldCount : 1];
  // Varying columns start with a count of -1 until text2vpf stores the real one.
  for (int i = 0; i < table.fieldCount; ++i) row[i].count = table.fields[i].count;
  return row;
}

void vpf_clear_value(int32_t column, VPFRow_t row, VPFTable_t table) {
  if (column < 0 || column >= table.fieldCount || !row) return;
  FreeValues(&row[column]);
  row[column].count = table.fields[column].count;
}

// Replaces the contents of a cell with a copy of values, which the caller keeps. The source must
// use the in-memory layout, such as 21 bytes per date. Returns 0, or -1 for a bad column, null
// row, unknown type or a count that differs from a fixed column's.
int32_t text2vpf(int32_t column, VPFRow_t row, VPFTable_t table, const void* values, int32_t count) {
  if (column < 0 || column >= table.fieldCount || !row) return -1;
  const VPFFieldDef_t& f = table.fields[column];
  if (f.count > 0 && f.count != count) {
    std::printf("Invalid element count! (%d, %d)\n", count, f.count);
    return -1;
  }
  size_t held;
  switch (f.type) {
    case 'B':
      held = 16;
      break;
    case 'C':
      held = 8;
      break;
    case 'D':
      held = 21;
      break;
    case 'F':
    case 'I':
      held = 4;
      break;
    case 'K':
      held = sizeof(VPFKey_t);
      break;
    case 'R':
      held = 8;
      break;
    case 'S':
      held = 2;
      break;
    case 'Y':
      held = 24;
      break;
    case 'Z':
      held = 12;
      break;
    case 'T':
      held = 1;
      break;
    case 'X':
      held = 0;
      break;
    default:
      std::fprintf(stderr, "\ntext2vpf: No such data type < %c > in vpf\n", f.type);
      return -1;
  }
  // The old values are freed only after all checks have passed, so a rejected call leaves the cell
  // as it was.
  FreeValues(&row[column]);
  row[column].count = count;
  if (f.type == 'T') {
    int32_t width = count > f.count ? count : f.count;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(width) + 1));
    std::memset(text, ' ', static_cast<size_t>(width));
    // Without values the text remains blank, whereas the other types below are filled with zero
    // bytes.
    if (values) std::memcpy(text, values, static_cast<size_t>(count));
    text[width] = '\0';
    row[column].values = text;
  } else if (held > 0 && count > 0) {
    row[column].values = std::malloc(static_cast<size_t>(count) * held);
    if (values)
      std::memcpy(row[column].values, values, static_cast<size_t>(count) * held);
    else
      std::memset(row[column].values, 0, static_cast<size_t>(count) * held);
  }
  return 0;
}

// Appends a row at the end of the table and, when there is one, an entry to the index. The table
// is passed by pointer because its rowCount must grow in the caller's copy. The row still belongs
// to the caller.
int32_t write_next_row(VPFRow_t row, VPFTable_t* table) {
  if (!table || !table->fp || !row) return -1;
  gSwap = (table->byteOrder == 1) != HostIsBigEndian();
  table->rowCount += 1;
  fseeko(table->fp, 0, SEEK_END);
  off_t start = ftello(table->fp);
  for (int i = 0; i < table->fieldCount; ++i) {
    const VPFFieldDef_t& f = table->fields[i];
    // An empty cell is written as one element, so a varying text column without characters is
    // stored as a count of 1 and a blank.
    int32_t count = row[i].count == 0 ? 1 : row[i].count;
    if (f.count < 0) VpfWrite(&count, VPF_INT, 1, table->fp);
    const void* v = row[i].values;
    switch (f.type) {
      case 'X':
        break;
      case 'T': {
        const char* text = static_cast<const char*>(v);
        for (int32_t k = 0; k < count; ++k) {
          char c = text ? text[k] : ' ';
          // File text has no terminator, so a NUL inside the column's width goes out as a blank.
          std::fputc(c == '\0' ? ' ' : c, table->fp);
        }
        break;
      }
      case 'K': {
        const VPFKey_t* keys = static_cast<const VPFKey_t*>(v);
        VPFKey_t none;
        for (int32_t k = 0; k < count; ++k) vpf_write_key(keys ? &keys[k] : &none, table->fp);
        break;
      }
      case 'D': {
        const char* dates = static_cast<const char*>(v);
        char blank[21];
        std::memset(blank, ' ', 20);
        // Writes 20 of the 21 held bytes and leaves the terminator out. Dates are characters, so
        // no swapping is needed.
        for (int32_t k = 0; k < count; ++k) std::fwrite(dates ? dates + k * 21 : blank, 20, 1, table->fp);
        break;
      }
      default: {
        int code = TypeCode(f.type);
        if (code == VPF_NULL) {
          std::fprintf(stderr, "\nwrite_next_row: no such type < %c >", f.type);
          return -1;
        }
        if (v) {
          VpfWrite(v, code, count, table->fp);
        } else {
          // Zero bytes read the same in either byte order, so they bypass VpfWrite.
          std::string zeros(static_cast<size_t>(ElementSize(f.type)) * static_cast<size_t>(count), '\0');
          std::fwrite(zeros.data(), 1, zeros.size(), table->fp);
        }
      }
    }
  }
  if (table->indexFile) {
    off_t end = ftello(table->fp);
    // The entry holds the row's offset and its full length, including the counts in front of
    // varying columns. Entries are appended in row order, which is what lets IndexEntry find row r
    // at 8 * r.
    uint32_t entry[2] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
    fseeko(table->indexFile, 0, SEEK_END);
    VpfWrite(entry, VPF_INT, 2, table->indexFile);
  }
  return 0;
}

// Returns the next logical line without its newline, as a malloc block for the caller to free, or
// null if the file ends first. A blank line gives an empty string, not null.
char* get_line(FILE* fp) {
  int c = std::fgetc(fp);
  // Skips whole lines that start with '#'. Only leading ones are dropped; a '#' later in a line is
  // ordinary text.
  while (c == '#') {
    while (c != EOF && c != '\n') c = std::fgetc(fp);
    c = std::fgetc(fp);
  }
  if (c == EOF) return nullptr;
  std::string line;
  while (c != EOF && c != '\n') {
    if (c == '\\') {
      int next = std::fgetc(fp);
      // A backslash at the end of a line joins it to the next one, so "ab\" followed by "cd" is
      // returned as "abcd".
      if (next == '\n') {
        c = std::fgetc(fp);
        continue;
      }
      // A backslash followed by a blank drops everything up to and including the next blank.
      if (next == ' ') {
        int skip = std::fgetc(fp);
        while (skip != EOF && skip != ' ') skip = std::fgetc(fp);
        c = std::fgetc(fp);
        continue;
      }
      // Any other backslash is kept, and the character after it is added below without being
      // examined for an escape.
      line += '\\';
      if (next == EOF) break;
      c = next;
    }
    line += static_cast<char>(c);
    c = std::fgetc(fp);
  }
  return Dup(line.c_str());
}

// Takes the first line that is not a comment, starting from the beginning of the file whatever the
// stream's position was. It is accepted only if it ends in ';'. The caller frees the result.
char* read_text_defstr(FILE* fp, FILE* errors) {
  std::rewind(fp);
  char* line = get_line(fp);
  if (line && *line && line[std::strlen(line) - 1] == ';') return line;
  std::free(line);
  std::fprintf(errors ? errors : stderr, "\nread_text_defstr: No definition string in input file\n");
  return nullptr;
}

// Tests for the header's outline without parsing it or touching gSwap: the length in front must
// lead to a final ';'. Returns 1 or 0, and 0 as well when the file cannot be opened.
int vpf_is_table_file(const char* path) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return 0;
  int32_t length = 0;
  char mark = 0;
  int result = 0;
  if (std::fread(&length, 4, 1, fp) == 1 && std::fread(&mark, 1, 1, fp) == 1) {
    if ((mark == 'M' || mark == 'm') != HostIsBigEndian()) SwapBytes(&length, 4);
    char last = 0;
    // The length counts from the mark at offset 4, so a length of 200 puts the last header
    // character at offset 203.
    if (length > 0 && fseeko(fp, 4 + static_cast<off_t>(length) - 1, SEEK_SET) == 0 && std::fread(&last, 1, 1, fp) == 1)
      result = last == ';';
  }
  std::fclose(fp);
  return result;
}
