// The parameter file's line and keyword reading, word lists, style references and area to apply, the writing
// and reading of the entry list, and the index columns that measure, place and distribute the entries.
#include "cv/layout/idxfile.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "cv/layout/idxmodel.h"
#include "cv/mapmodel/messagecentre.h"

namespace {

// The position of a word is its keyword code, so the table must keep the order of the IDX_KW_
// enumeration. A code added there without its word here shifts the later words or leaves a null at
// the end, which the strlen in ReadKeywordLine cannot take.
const char* const kKeywords[IDX_KW_COUNT] = {"#",
                                             "INDEX_LIST_BEGIN",
                                             "INDEX_LIST_END",
                                             "INDEX_FILE_VERSION",
                                             "INDEX_FILE_DESCRIPTION",
                                             "INDEX_BEGIN",
                                             "INDEX_END",
                                             "INDEX_TITLE_RST_REPCODE",
                                             "INDEX_TITLE_DISPLAY",
                                             "INDEX_TITLE",
                                             "NEATLINE_RST_REPCODE",
                                             "NEATLINE_RST_DISPLAY",
                                             "NEATLINE_DISTANCE",
                                             "BORDER_RST_REPCODE",
                                             "BORDER_RST_DISPLAY",
                                             "GRID_BEGIN",
                                             "GRID_END",
                                             "GRID_COLUMN_COUNT",
                                             "GRID_ROW_COUNT",
                                             "GRID_THING_BEGIN",
                                             "GRID_THING_END",
                                             "GRID_THING_SIZE",
                                             "GRID_LINE_RST_REPCODE",
                                             "GRID_LINE_DISPLAY",
                                             "GRID_LOCK",
                                             "GRID_COLUMN_HEADER_REPCODE",
                                             "GRID_ROW_HEADER_REPCODE",
                                             "WORD_LIST_SPACE_SENSITIVITY",
                                             "WORD_LIST_CASE_SENSITIVITY",
                                             "EXCLUSION_LIST_BEGIN",
                                             "EXCLUSION_LIST_END",
                                             "PREFIX_LIST_BEGIN",
                                             "PREFIX_LIST_END",
                                             "ATTRIBUTE_USED",
                                             "RST_REPCODE_LIST_BEGIN",
                                             "RST_REPCODE_LIST_END",
                                             "RST_REPCODE",
                                             "HEADER_NUMBER",
                                             "HEADER_LETTER",
                                             "AREA_TO_APPLY",
                                             "COLUMN_LIST_BEGIN",
                                             "COLUMN_LIST_END",
                                             "COLUMN_BEGIN",
                                             "COLUMN_END",
                                             "COLUMN_COUNT",
                                             "COLUMN_WIDTH",
                                             "COLUMN_HEIGHT",
                                             "COLUMN_SIDE_MARGIN",
                                             "COLUMN_TOPBOT_MARGIN",
                                             "COLUMN_INTERITEM_SPACING",
                                             "COLUMN_AUTOSIZABLE",
                                             "COLUMN_POSITION",
                                             "IDXRST_LIST_BEGIN",
                                             "IDXRST_LIST_END",
                                             "IDXRST_LIST_COUNT",
                                             "RCLI",
                                             "R",
                                             "E",
                                             "P",
                                             "I",
                                             "T",
                                             "U",
                                             "",
                                             "IDX_ADV_ATTRIBUT",
                                             "IDX_ADV_FORMAT_ATTRIBUT"};

// Returns a last line that has no line break; false comes when the file ends before a character is
// read. A carriage return at the end is dropped, so files with either kind of line end read alike.
bool ReadPhysicalLine(FILE* file, std::string* text) {
  text->clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') text->push_back(static_cast<char>(c));
  if (c == EOF && text->empty()) return false;
  if (!text->empty() && text->back() == '\r') text->pop_back();
  return true;
}

// Separates the fields of a value. IDXFieldText turns this character into a blank inside a text,
// so a text cannot add a field.
const char kVT[] = "\v";

// The two sensitivity lines, then the words up to the end keyword.
int ReadWordList(FILE* file, SortedStringList* list, int keep, int* line, int wordCode, int endCode, const char* kind) {
  // With keep set, the words read are added to those already in the list.
  if (!keep) list->ClearAll();
  int result = 1, code = 0, caseSensitive = 0, spaceSensitive = 0;
  std::string value;
  // The two flags may come in either order. A wrong line still uses up one of the two turns, and
  // the flag it displaced stays 0.
  for (int i = 0; i < 2; ++i) {
    if (!ReadKeywordLine(file, &code, line, &value)) return 0;
    if (code == IDX_KW_WORD_LIST_CASE_SENSITIVITY)
      caseSensitive = std::atoi(value.c_str());
    else if (code == IDX_KW_WORD_LIST_SPACE_SENSITIVITY)
      spaceSensitive = std::atoi(value.c_str());
    else {
      PostMessageF(
          "ERROR:   Line %d of the index parameter file.\n         This line will be ignored.\nInstead of\n\t%s\t "
          "<0|1>\n\tor\n\t%s\t <0|1>\na %s was found.  The first two lines of an\n%s list must be those above but "
          "in any order.\n",
          *line, "WORD_LIST_SPACE_SENSITIVITY", "WORD_LIST_CASE_SENSITIVITY", IDXKeyword(code), kind);
      result = 0;
    }
  }
  // Duplicates are judged under the flags the file gives: with the list's
  // former comparison a case-sensitive list would lose "The" beside "the".
  list->SetComparison(caseSensitive, spaceSensitive);
  // Words are added with sorting off. It is turned on again after the loop, whether that stopped
  // at the end keyword or at the end of the file.
  list->SetKeepSorted(0);
  bool ended = false;
  while (!ended && ReadKeywordLine(file, &code, line, &value)) {
    if (code == endCode)
      ended = true;
    else if (code == wordCode)
      list->Add(value.c_str());
    else {
      PostMessageF(
          "ERROR:   Line %d of the index parameter file.\n         This line will be ignored.\nInstead of\n\t%s\t "
          "<0|1>\n\tor\n\t%s\t <0|1>\na %s was found.\n",
          *line, IDXKeyword(wordCode), IDXKeyword(endCode), IDXKeyword(code));
      result = 0;
    }
  }
  list->SetKeepSorted(1);
  list->SetComparison(caseSensitive, spaceSensitive);
  // Without the end keyword the section counts as failed, but the words read so far stay in the
  // list.
  return ended ? result : 0;
}

// flagFormat must take two strings and an int, itemFormat three strings, in the order used below.
// With the formats of WriteExclusions a word comes out as "E=Lake", which ReadKeywordLine splits
// into the code IDX_KW_E and the value "Lake".
void WriteWordList(FILE* file, SortedStringList* list, const char* begin, const char* end, const char* flagFormat,
                   const char* itemFormat, const char* letter) {
  std::fprintf(file, "%s\n", begin);
  std::fprintf(file, flagFormat, "WORD_LIST_CASE_SENSITIVITY", "=", list->IsCaseSensitive());
  std::fprintf(file, flagFormat, "WORD_LIST_SPACE_SENSITIVITY", "=", list->IsSpaceSensitive());
  // IDXFieldText removes line breaks, so a word takes exactly one line, as ReadWordList expects.
  for (int i = 0; i < list->GetCount(); ++i)
    std::fprintf(file, itemFormat, letter, "=", IDXFieldText(list->GetAt(i)).c_str());
  std::fprintf(file, "%s\n", end);
}

}  // namespace

// A code outside the table, such as IDX_KW_NOTHING, gives a valid string, so the result can go
// straight into the %s of a message.
const char* IDXKeyword(int code) { return code >= 0 && code < IDX_KW_COUNT ? kKeywords[code] : ""; }

// Reads on until a line starts with a keyword, then hands out its code and the text behind it.
// Indentation and case do not matter. The caller sets *line beforehand and passes the same counter
// to the next reader, so that messages carry the right number.
bool ReadKeywordLine(FILE* file, int* code, int* line, std::string* value) {
  std::string text;
  for (;;) {
    // A null file is treated like the end of the file.
    if (!file || !ReadPhysicalLine(file, &text)) {
      *code = IDX_KW_NOTHING;
      value->clear();
      return false;
    }
    // Counted before the line is judged, so skipped lines are included in the number.
    ++*line;
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    const char* rest = text.c_str() + start;
    int found = IDX_KW_BLANK;
    size_t longest = 0;
    // The longest match wins, because some keywords begin with others: "INDEX_TITLE_DISPLAY" also
    // starts with "INDEX_TITLE" and with "I". Taking the first match would make the result depend
    // on the order of the table.
    for (int k = 0; k < IDX_KW_COUNT; ++k) {
      const size_t n = std::strlen(kKeywords[k]);
      if (n > longest && strncasecmp(rest, kKeywords[k], n) == 0) {
        found = k;
        longest = n;
      }
    }
    // A line that starts with no keyword still has the blank code here and is passed over without
    // a report, like a comment.
    if (found == IDX_KW_COMMENT || found == IDX_KW_BLANK) continue;
    // Blanks before the equals sign go, those behind it stay: "COLUMN_WIDTH = 25.0" gives " 25.0",
    // which atof reads as 25, while "E= Lake" gives " Lake" with its blank. A vertical tab right
    // after the sign is kept too, so an empty first field is not lost.
    const char* p = rest + longest;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    while (*p == '=') ++p;
    *code = found;
    value->assign(p);
    return true;
  }
}

FILE* OpenForReading(const char* path, int* line) {
  *line = 0;
  // Declared outside the trapped call, so that the file can still be closed if that call is cut
  // short.
  FILE* file = nullptr;
  // The version must be on the first line with a keyword; comments may precede it. On success the
  // caller owns the file, which stands just behind the version line, and *line holds that line's
  // number, ready for the next reader.
  const int ok = IMPTrapCallHere([&] {
    file = path ? std::fopen(path, "r") : nullptr;
    if (!file) return;
    int code = 0;
    std::string value;
    // The negated comparison also turns away a value that is not a number, for which <= is false.
    // Text without digits reads as 0 and passes.
    if (!ReadKeywordLine(file, &code, line, &value) || code != IDX_KW_INDEX_FILE_VERSION ||
        !(std::atof(value.c_str()) <= 1.0)) {
      std::fclose(file);
      // Set to null after closing, so that the check after the trapped call does not close the
      // file a second time.
      file = nullptr;
    }
  });
  if (!ok && file) {
    std::fclose(file);
    file = nullptr;
  }
  return file;
}

// The length does not change: a tab in "A<tab>B" becomes one blank. A null text gives an empty
// string.
std::string IDXFieldText(const char* text) {
  std::string out(text ? text : "");
  // The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from comparing as negative
  // and being blanked where char is signed.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

// "12", a vertical tab and "5" give table 12 and code 5; "12" alone sets just the table.
IDXStyleRef IDXParseStyleRef(const std::string& value) {
  IDXStyleRef ref;
  const size_t vt = value.find('\v');
  const std::string table = value.substr(0, vt);
  // atoi returns 0 for a blank field, which would pass for a real number, so a blank field is left
  // at its default.
  if (table.find_first_not_of(" \t") != std::string::npos) ref.table = std::atoi(table.c_str());
  if (vt != std::string::npos) {
    const std::string code = value.substr(vt + 1);
    if (code.find_first_not_of(" \t") != std::string::npos) ref.code = std::atoi(code.c_str());
  }
  return ref;
}

// The form IDXParseStyleRef reads back. A missing field is written as -1 and returns as -1.
void IDXWriteStyleRef(FILE* file, const char* keyword, IDXStyleRef ref) {
  std::fprintf(file, "%s %s %d%s%d\n", keyword, "=", ref.table, kVT, ref.code);
}

void IDXReportBadLine(int line) {
  IMPError(11, IMP_WARNING, "There is a problem with line %d of the index parameter file.\n", line);
}

// These lines are not indented while those of WritePrefixes are; ReadKeywordLine skips leading
// blanks, so both read the same.
void WriteExclusions(FILE* file, SortedStringList* list) {
  WriteWordList(file, list, "EXCLUSION_LIST_BEGIN", "EXCLUSION_LIST_END", "%s%s%d\n", "%s%s%s\n", "E");
}

void WritePrefixes(FILE* file, SortedStringList* list) {
  WriteWordList(file, list, "PREFIX_LIST_BEGIN", "PREFIX_LIST_END", "\t%s%s%d\n", "\t\t%s%s%s\n", "P");
}

int ReadExclusions(FILE* file, SortedStringList* list, int keep, int* line) {
  return ReadWordList(file, list, keep, line, IDX_KW_E, IDX_KW_EXCLUSION_LIST_END, "EXCLUSION");
}

int ReadPrefixes(FILE* file, SortedStringList* list, int keep, int* line) {
  return ReadWordList(file, list, keep, line, IDX_KW_P, IDX_KW_PREFIX_LIST_END, "Prefix");
}

void WriteAreaToApply(FILE* file, int index, const char* areaName) {
  std::fprintf(file, "%s %s %d%s%s\n", "AREA_TO_APPLY", "=", index, kVT, IDXFieldText(areaName).c_str());
}

// Splits the value in place: "3", a vertical tab and "North" return 3 and leave "North"; "3" alone
// leaves an empty name.
int ParseAreaToApply(std::string* value) {
  // A blank value is returned as it came, blanks included.
  if (value->find_first_not_of(" \t") == std::string::npos) return -1;
  const size_t vt = value->find('\v');
  // The number must be taken before the value is overwritten with the name.
  const int index = std::atoi(value->substr(0, vt).c_str());
  *value = vt == std::string::npos ? std::string() : value->substr(vt + 1);
  return index;
}

// --- the entry list section --------------------------------------------------

void IDXItemList::Write(FILE* file) const {
  std::fprintf(file, "%s\n", "INDEX_LIST_BEGIN");
  // Read tells the three styles apart by position, since their lines share one keyword. Their
  // order here must match the order there: item, thumb tab, delimiter.
  IDXWriteStyleRef(file, "RST_REPCODE", IDXIndexItem::eStyle);
  IDXWriteStyleRef(file, "RST_REPCODE", IDXThumbTab::eStyle);
  IDXWriteStyleRef(file, "RST_REPCODE", delimiter_);
  for (const IDXIndexable* e : entries_)
    if (e) e->Write(file);
  std::fprintf(file, "%s\n", "INDEX_LIST_END");
}

// Returns 1 if the section was read without a complaint up to its end keyword. A line it cannot
// use is reported and skipped, and the result becomes 0, but reading goes on.
int IDXItemList::Read(FILE* file, int keep, int* line) {
  if (!keep) Clear();
  int result = 1, code = 0;
  std::string value;
  auto report = [&] {
    PostMessageF("Line %d of the index parameter file.  This line will be ignored.", *line);
    result = 0;
  };
  // A wrong line uses up its turn: if the second is bad, the thumb style is left alone and the
  // third line still sets the delimiter.
  for (int i = 0; i < 3; ++i) {
    if (!ReadKeywordLine(file, &code, line, &value)) return 0;
    if (code != IDX_KW_RST_REPCODE) {
      report();
      continue;
    }
    const IDXStyleRef ref = IDXParseStyleRef(value);
    if (i == 0) SetItemStyle(ref);
    if (i == 1) SetThumbStyle(ref);
    if (i == 2) SetDelimiterStyle(ref);
  }
  while (ReadKeywordLine(file, &code, line, &value)) {
    if (code == IDX_KW_INDEX_LIST_END) return result;
    // Both letters make an index item; just the text behind the letter is passed to it.
    if (code == IDX_KW_I || code == IDX_KW_U) {
      auto* item = new IDXIndexItem();
      item->Read(value.c_str());
      Append(item);
    } else if (code == IDX_KW_T) {
      auto* tab = new IDXThumbTab();
      tab->Read(value.c_str());
      Append(tab);
    } else {
      report();
    }
  }
  // The file ended before the end keyword; entries read so far stay in the list.
  return 0;
}

// --- columns -----------------------------------------------------------------

IDXColumn::IDXColumn(int capacity) : slots_(static_cast<size_t>(std::max(capacity, 4)), nullptr) { Reset(); }

// The delegated constructor runs Reset before the place and size are set here, so StartWalk has to
// be called before the walk's point is used.
IDXColumn::IDXColumn(const double position[3], int autosizable, double spacing_, double width_, double height_,
                     double sideMargin_, double topBottomMargin_, int capacity)
    : IDXColumn(capacity) {
  x = position[0];
  y = position[1];
  z = position[2];
  autosizable_ = autosizable;
  spacing = spacing_;
  width = width_;
  height = height_;
  sideMargin = sideMargin_;
  topBottomMargin = topBottomMargin_;
}

// Copies the place, size and settings but not the entries: the new column is empty, with as many
// slots. Reset comes last because the walk's starting point is worked out from the copied fields.
IDXColumn::IDXColumn(const IDXColumn& other)
    : x(other.x),
      y(other.y),
      z(other.z),
      width(other.width),
      height(other.height),
      sideMargin(other.sideMargin),
      topBottomMargin(other.topBottomMargin),
      spacing(other.spacing),
      slots_(other.slots_.size(), nullptr),
      ignoreFit_(other.ignoreFit_),
      autosizable_(other.autosizable_) {
  Reset();
}

// The text has the width between the side margins: 25 - 2 * 2.5 = 20 by default. used_ is a sum of
// these heights, so width, side margin and spacing should not change while the column holds
// entries.
double IDXColumn::Measure(const IDXIndexable* entry) const {
  return entry ? entry->GetHeight(width - 2 * sideMargin, spacing) : 0;
}

// Stores the pointer and does not take ownership; the column deletes no entry. back_ moves on
// after a success, so a refused entry leaves the next slot free.
int IDXColumn::Append(IDXIndexable* entry) {
  if (back_ >= static_cast<int>(slots_.size())) slots_.resize(slots_.size() + 256, nullptr);
  if (!Place(entry, back_)) return 0;
  ++back_;
  return 1;
}

// Turns the fit test on, and it stays on for later calls.
int IDXColumn::AppendChecked(IDXIndexable* entry) {
  ignoreFit_ = 0;
  return Append(entry);
}

// Puts the entry in a slot if it fits, and returns 0 without storing it otherwise. With height 100
// and top and bottom margins of 5 the room is 90: with 84 used, an entry of 6 goes in and one of
// 6.5 does not.
int IDXColumn::Place(IDXIndexable* entry, int slot) {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return 0;
  const double h = Measure(entry);
  // Done before the fit test, which an autosizing column therefore passes. The height is set, not
  // just raised: the first entry, 5 high, shrinks a column of 100 without margins to 5.
  if (autosizable_) height = 2 * topBottomMargin + used_ + h;
  // A small tolerance: heights add up from decimal fractions.
  if (!ignoreFit_ && height - 2 * topBottomMargin < used_ + h - 1e-9) return 0;
  // An entry that is replaced gives its height back, so used_ remains the sum for the entries
  // held.
  if (slots_[static_cast<size_t>(slot)]) used_ -= Measure(slots_[static_cast<size_t>(slot)]);
  slots_[static_cast<size_t>(slot)] = entry;
  used_ += h;
  return 1;
}

// Null for an empty column, where back_ is front_ + 1.
IDXIndexable* IDXColumn::GetLast() const {
  return back_ - 1 > front_ ? slots_[static_cast<size_t>(back_ - 1)] : nullptr;
}

// Left, bottom, right, top. y is the top edge and the column hangs down from it: y 100 and height
// 100 put the bottom at 0.
void IDXColumn::GetRectangle(double rect[4]) const {
  rect[0] = x;
  rect[1] = y - height;
  rect[2] = x + width;
  rect[3] = y;
}

// Empties the column without deleting the entries. The entries in use lie strictly between front_
// and back_; with 1024 slots front_ is 256 and the first entry goes to slot 257. The constructor's
// minimum of 4 slots leaves room for that first one.
void IDXColumn::Reset() {
  std::fill(slots_.begin(), slots_.end(), nullptr);
  used_ = 0;
  front_ = static_cast<int>(slots_.size()) / 4;
  back_ = front_ + 1;
  StartWalk();
}

// Places the walk at the lower edge of the first entry, not its top. With y 100, no margin and
// heights 3 and 4, the points are 97 and then, after NextEntry, 93. Call it again after moving or
// resizing the column.
void IDXColumn::StartWalk() {
  walk_ = front_ + 1;
  walkX_ = x + sideMargin;
  walkY_ = y - topBottomMargin;
  walkZ_ = z;
  if (const IDXIndexable* e = CurrentEntry()) walkY_ -= Measure(e);
}

void IDXColumn::NextEntry() {
  ++walk_;
  if (const IDXIndexable* e = CurrentEntry()) walkY_ -= Measure(e);
}

// Null once the walk has passed the last entry, which is how a loop over the column knows to stop.
// The point then stays where it was.
IDXIndexable* IDXColumn::CurrentEntry() const {
  return walk_ > front_ && walk_ < back_ ? slots_[static_cast<size_t>(walk_)] : nullptr;
}

void IDXColumn::GetCurrentPoint(double xyz[3]) const {
  xyz[0] = walkX_;
  xyz[1] = walkY_;
  xyz[2] = walkZ_;
}

void IDXColumn::Write(FILE* file) const {
  std::fprintf(file, "\t\t%s\n", "COLUMN_BEGIN");
  std::fprintf(file, "\t\t\t%s %s %.6f\n", "COLUMN_WIDTH", "=", width);
  std::fprintf(file, "\t\t\t%s %s %.6f\n", "COLUMN_HEIGHT", "=", height);
  std::fprintf(file, "\t\t\t%s %s %.6f\n", "COLUMN_SIDE_MARGIN", "=", sideMargin);
  std::fprintf(file, "\t\t\t%s %s %.6f\n", "COLUMN_TOPBOT_MARGIN", "=", topBottomMargin);
  std::fprintf(file, "\t\t\t%s %s %.6f\n", "COLUMN_INTERITEM_SPACING", "=", spacing);
  std::fprintf(file, "\t\t\t%s %s %d\n", "COLUMN_AUTOSIZABLE", "=", autosizable_);
  std::fprintf(file, "\t\t\t%s %s %.6f%s%.6f%s%.6f\n", "COLUMN_POSITION", "=", x, kVT, y, kVT, z);
  std::fprintf(file, "\t\t%s\n", "COLUMN_END");
}

// Lines may come in any order, and a setting that is not in the file keeps the value the column
// had. An unexpected line is reported and makes the result 0, but the rest is still read. A file
// that ends before COLUMN_END also gives 0.
int IDXColumn::Read(FILE* file, int* line) {
  int result = 1, code = 0;
  std::string value;
  while (ReadKeywordLine(file, &code, line, &value)) {
    const double number = std::atof(value.c_str());
    switch (code) {
      case IDX_KW_COLUMN_WIDTH:
        width = number;
        break;
      case IDX_KW_COLUMN_HEIGHT:
        height = number;
        break;
      case IDX_KW_COLUMN_SIDE_MARGIN:
        sideMargin = number;
        break;
      case IDX_KW_COLUMN_TOPBOT_MARGIN:
        topBottomMargin = number;
        break;
      case IDX_KW_COLUMN_INTERITEM_SPACING:
        spacing = number;
        break;
      case IDX_KW_COLUMN_AUTOSIZABLE:
        autosizable_ = std::atoi(value.c_str());
        break;
      case IDX_KW_COLUMN_POSITION:  // set by the generator
        break;
      case IDX_KW_COLUMN_END:
        return result;
      default:
        IDXReportBadLine(*line);
        result = 0;
    }
  }
  return 0;
}

// Sets the columns side by side without a gap: from x 10 with width 25, three columns start at 10,
// 35 and 60. All are made autosizing, but AddColumn leaves that on for the last one alone.
IDXColumnList::IDXColumnList(int n, const double position[3], double spacing, double width, double height,
                             double sideMargin, double topBottomMargin) {
  double at[3] = {position[0], position[1], position[2]};
  for (int i = 0; i < n; ++i) {
    AddColumn(IDXColumn(at, 1, spacing, width, height, sideMargin, topBottomMargin, 1024));
    at[0] += width;
  }
}

IDXColumnList::~IDXColumnList() { Clear(); }

// The list owns its columns, so pointers from GetColumn are invalid after this.
void IDXColumnList::Clear() {
  for (IDXColumn* c : columns_) delete c;
  columns_.clear();
}

// Stores a copy, which starts empty even if the column passed in holds entries. The columns before
// it lose their autosizing; the new one keeps its own flag.
void IDXColumnList::AddColumn(const IDXColumn& column) {
  columns_.push_back(new IDXColumn(column));
  for (size_t i = 0; i + 1 < columns_.size(); ++i) columns_[i]->SetAutosizable(0);
}

IDXColumn* IDXColumnList::GetColumn(int i) const {
  return i >= 0 && i < GetCount() ? columns_[static_cast<size_t>(i)] : nullptr;
}

// The first column sets the starting values: a minimum taken against the initial zeros would give
// a left edge of 0 for columns that run from 10 to 60. An empty list gives zeros.
void IDXColumnList::GetExtents(double extents[4]) const {
  std::fill(extents, extents + 4, 0.0);
  for (size_t i = 0; i < columns_.size(); ++i) {
    double r[4];
    columns_[i]->GetRectangle(r);
    for (int k = 0; k < 2; ++k) extents[k] = i == 0 ? r[k] : std::min(extents[k], r[k]);
    for (int k = 2; k < 4; ++k) extents[k] = i == 0 ? r[k] : std::max(extents[k], r[k]);
  }
}

// Refills the columns from left to right in list order, dropping what they held before. An entry
// that does not fit moves the filling on to the next column, and earlier columns are not tried
// again: with room for 100, heights 40 and 40 stay and a following 30 opens the next column.
void IDXColumnList::Distribute(IDXItemList* list) {
  if (columns_.empty() || !list) return;
  for (IDXColumn* c : columns_) {
    c->Reset();
    c->SetAutosizable(0);
  }
  // The last column grows as needed, so it takes what is left of the list. This overrides the
  // flags the columns had.
  columns_.back()->SetAutosizable(1);
  size_t current = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    IDXIndexable* entry = list->GetAt(i);
    if (!entry) continue;
    IDXColumn* column = columns_[current];
    if (column->AppendChecked(entry)) continue;
    const IDXIndexable* last = column->GetLast();
    if (last && last->IsThumbTab()) {
      // A letter heading is never left alone at the foot of a column.
      const int autosizable = column->IsAutosizable();
      column->SetAutosizable(1);
      column->AppendChecked(entry);
      column->SetAutosizable(autosizable);
      if (current + 1 < columns_.size()) ++current;
      continue;
    }
    if (current + 1 < columns_.size()) columns_[++current]->AppendChecked(entry);
  }
}

void IDXColumnList::Write(FILE* file) const {
  std::fprintf(file, "\t%s\n", "COLUMN_LIST_BEGIN");
  for (const IDXColumn* c : columns_) c->Write(file);
  std::fprintf(file, "\t%s\n", "COLUMN_LIST_END");
}

int IDXColumnList::Read(FILE* file, int* line) {
  int result = 1, code = 0;
  std::string value;
  IDXColumn scratch(1024);
  while (ReadKeywordLine(file, &code, line, &value)) {
    switch (code) {
      case IDX_KW_COLUMN_BEGIN:
        // One scratch column serves for all. Reset clears its entries but not its measures, so a
        // setting missing from one column is taken from the column read before it.
        scratch.Reset();
        // A column with bad lines makes the result 0 but is still added, with the values that
        // could be read.
        if (!scratch.Read(file, line)) result = 0;
        AddColumn(scratch);
        break;
      case IDX_KW_COLUMN_COUNT:
        // The number itself is not used; the line empties the list. Without it, the columns read
        // are added to those already there.
        Clear();
        break;
      case IDX_KW_COLUMN_LIST_END:
        return result;
      default:
        IDXReportBadLine(*line);
        result = 0;
    }
  }
  return 0;
}
