// The index entries and thumb tabs, the sorted text lists of the word lists, the lettered and numbered
// headings, the cell grid over the indexed area, and the entry list with its sort and thumb tabs.
#include "cv/layout/idxmodel.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "cv/layout/idxfile.h"

// Holds the data behind a street index: named entries and letter tabs, the word lists, and a grid
// of columns and rows that turns a point into a cell reference. The entry list owns its entries; a
// removal first leaves a null hole, so indexes stay valid until the list is compacted. The grid
// owns its columns and rows, kept in ascending order, and each of them owns its header. Word
// lists, sorting and tabs compare texts under sorting map 1, which is set for the comparison and
// then put back. Entries and grid write themselves as keyword lines and read the same lines back,
// with fields split at vertical tabs.
IDXStyleRef IDXIndexItem::eStyle;
// Static, so a single value serves all entries of the class; the tabs below have a pair of their
// own.
double IDXIndexItem::eLineHeight = 0;
IDXStyleRef IDXThumbTab::eStyle;
double IDXThumbTab::eLineHeight = 0;

namespace {

// Separates the fields of one line when writing. SplitVT cuts at the same character, so the two
// have to change together.
const char kVT[] = "\v";

// Null becomes an empty text here, because building a std::string from a null pointer is
// undefined.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Every run of white space made one blank.
std::string OneBlank(const char* text) {
  // A run at the start or end also shrinks to one blank rather than vanishing, so "  Rue   A "
  // gives " Rue A ". Callers that want no outer blanks use Trimmed.
  std::string out;
  bool blank = false;
  for (const char* p = text; *p; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      if (!blank) out += ' ';
      blank = true;
    } else {
      out += *p;
      blank = false;
    }
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

// Answers at least one field, even for null or an empty value, so callers may use element 0
// unchecked. Empty fields are kept: "a\v\vb" gives "a", "" and "b", which keeps later fields at
// their positions.
std::vector<std::string> SplitVT(const char* value) {
  std::vector<std::string> fields;
  const char* p = value ? value : "";
  for (;;) {
    const char* q = std::strchr(p, '\v');
    if (!q) {
      fields.emplace_back(p);
      return fields;
    }
    fields.emplace_back(p, q);
    p = q + 1;
  }
}

}  // namespace

namespace {

// Sets sorting map 1 for its lifetime and puts the former map back.
class Map1Scope {
 public:
  // The former map is remembered rather than assumed, so scopes may nest: an inner one puts back
  // map 1, the outer one the caller's map. Copying is deleted because each copy would restore the
  // map once more.
  Map1Scope() : former_(SMGetSortingMap()) { SMSetSortingMap(1); }
  ~Map1Scope() { SMSetSortingMap(former_); }
  Map1Scope(const Map1Scope&) = delete;
  Map1Scope& operator=(const Map1Scope&) = delete;

 private:
  int former_;
};

}  // namespace

// Null compares as an empty text. The scope ends after the result is computed, so the caller's
// sorting map is in force again on return.
int IDXCompareMap1(const char* a, const char* b) {
  Map1Scope map1;
  return SMStringCaseCompare(a ? a : "", b ? b : "");
}

// Turns UTF-8 into single Latin-1 bytes and lets text that is Latin-1 already pass through. A
// character above 0xFF becomes one '?'.
std::string IDXTextFromUtf8(const char* text) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    const unsigned c = *p;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c < 0x80 || extra == 0 || (c >= 0xE0 && c < 0xF0 && extra != 2)) {
      out += static_cast<char>(c);
      ++p;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, and each following byte adds six more. For
    // the bytes C3 89: 0xC3 & 0x1F is 3, shifted by six is 0xC0, and with 9 from the second byte
    // gives 0xC9.
    unsigned code = c & (0x3F >> extra);
    int i = 1;
    // The loop stops at the first byte that is no continuation byte. The closing NUL is none, so a
    // sequence cut off at the end of the text is not read past its end.
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) code = (code << 6) | (p[i] & 0x3F);
    if (i <= extra) {  // not UTF-8: the byte was Latin-1 already
      out += static_cast<char>(c);
      ++p;
      continue;
    }
    out += code < 0x100 ? static_cast<char>(code) : '?';
    p += extra + 1;
  }
  return out;
}

// --- entries ---------------------------------------------------------------

IDXIndexable::IDXIndexable(const char* name, double textWidth) : name_(Text(name)), textWidth_(textWidth) {}

void IDXIndexable::Clear() {
  name_.clear();
  label_.clear();
}

// Takes name and text width only. The label is cleared and has to be set or built again.
void IDXIndexable::CopyFrom(const IDXIndexable& other) {
  Clear();
  name_ = other.GetName();
  textWidth_ = other.GetTextWidth();
}

void IDXIndexable::SetName(const char* name) { name_ = Text(name); }
void IDXIndexable::SetLabel(const char* label) { label_ = Text(label); }
// A plain entry has nothing to compose and answers the label it was given; IDXIndexItem overrides
// this to build one from its fields.
const char* IDXIndexable::BuildLabel() { return GetLabel(); }

void IDXIndexable::GetPosition(double* x, double* y, double* z) const {
  if (x) *x = 0;
  if (y) *y = 0;
  if (z) *z = 0;
}

// Estimates the lines from the measured width alone: a text 25 wide in a column of 10 needs
// ceil(2.5) = 3. It takes no account of where words break. A width of zero or less gives 0 lines,
// and an entry whose text width is still 0 also counts none.
int IDXIndexable::CountLines(double width) const {
  return width > 0 ? static_cast<int>(std::ceil(textWidth_ / width)) : 0;
}

double IDXIndexable::GetHeight(double width, double spacing) const {
  return CountLines(width) * (GetLineHeight() + spacing);
}

// Decided by the class name, without case. The tab count of the list rests on this answer, so
// renaming the tab class without changing this text would break the count and the removal of tabs.
bool IDXIndexable::IsThumbTab() const { return strcasecmp(GetClassName(), "IDXThumbTab") == 0; }

IDXIndexItem::IDXIndexItem(const char* name, const char* attribute, const char* cellRef, const char* rawText,
                           const double* xyz)
    : IDXIndexable(name, 0), rawText_(Text(rawText)), cellRef_(Text(cellRef)), attribute_(Text(attribute)) {
  if (xyz) std::copy(xyz, xyz + 3, xyz_);
}

// Copies through CopyFromItem, which carries over neither the label nor the text width; a copy has
// to be measured and labelled anew.
IDXIndexItem::IDXIndexItem(const IDXIndexItem& other) : IDXIndexable() { CopyFromItem(other); }

void IDXIndexItem::Clear() {
  IDXIndexable::Clear();
  rawText_.clear();
  cellRef_.clear();
  attribute_.clear();
}

// Composes name, attribute in parentheses and cell reference after two underscores, leaving out
// empty parts: "Main St", "North" and "B3" give "Main St (North)__B3". Each call replaces the
// label, including one set by SetLabel.
const char* IDXIndexItem::BuildLabel() {
  std::string label = name_;
  if (!attribute_.empty()) label += " (" + attribute_ + ")";
  if (!cellRef_.empty()) label += "__" + cellRef_;
  label_ = label;
  return GetLabel();
}

void IDXIndexItem::SetPosition(double x, double y, double z) {
  xyz_[0] = x;
  xyz_[1] = y;
  xyz_[2] = z;
}

void IDXIndexItem::GetPosition(double* x, double* y, double* z) const {
  if (x) *x = xyz_[0];
  if (y) *y = xyz_[1];
  if (z) *z = xyz_[2];
}

void IDXIndexItem::SetRawText(const char* text) { rawText_ = Text(text); }
void IDXIndexItem::SetCellRef(const char* text) { cellRef_ = Text(text); }
void IDXIndexItem::SetAttribute(const char* text) { attribute_ = Text(text); }

// The field order name, attribute, cell, raw text, then x, y, z is the order Read expects. The
// letter before "=" tells the kind of entry, "I" or "U" here and "T" for a tab.
void IDXIndexItem::WriteFields(FILE* file, const char* letter, int withPosition) const {
  const std::string name = IDXFieldText(GetName()), attribute = IDXFieldText(GetAttribute()),
                    cell = IDXFieldText(GetCellRef()), raw = IDXFieldText(GetRawText());
  // User entries are written without a position, so their line ends after the fourth field.
  if (withPosition)
    std::fprintf(file, "\t%s%s%s%s%s%s%s%s%s%s%.6f%s%.6f%s%.6f\n", letter, "=", name.c_str(), kVT, attribute.c_str(),
                 kVT, cell.c_str(), kVT, raw.c_str(), kVT, xyz_[0], kVT, xyz_[1], kVT, xyz_[2]);
  else
    std::fprintf(file, "\t%s%s%s%s%s%s%s%s%s\n", letter, "=", name.c_str(), kVT, attribute.c_str(), kVT, cell.c_str(),
                 kVT, raw.c_str());
}

void IDXIndexItem::Write(FILE* file) const { WriteFields(file, "I", 1); }

// Fields absent from the line become empty texts, and absent coordinates 0. That lets the same
// method read the four fields of a user entry and the seven of an ordinary one.
void IDXIndexItem::Read(const char* value) {
  const std::vector<std::string> f = SplitVT(value);
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  name_ = field(0);
  attribute_ = field(1);
  cellRef_ = field(2);
  rawText_ = field(3);
  for (int i = 0; i < 3; ++i) xyz_[i] = 4 + i < static_cast<int>(f.size()) ? std::atof(f[4 + i].c_str()) : 0;
}

void IDXIndexItem::CopyFromItem(const IDXIndexItem& other) {
  name_ = other.name_;
  rawText_ = other.rawText_;
  cellRef_ = other.cellRef_;
  attribute_ = other.attribute_;
  std::copy(other.xyz_, other.xyz_ + 3, xyz_);
}

IDXUserIndexItem::IDXUserIndexItem(const char* name, const char* attribute, const char* cellRef)
    : IDXIndexItem(name, attribute, cellRef, nullptr, nullptr) {}

void IDXUserIndexItem::Write(FILE* file) const { WriteFields(file, "U", 0); }

// Leaves out raw text and position, the parts a user entry does not get from the map.
void IDXUserIndexItem::CopyFromUserItem(const IDXUserIndexItem& other) {
  name_ = other.name_;
  cellRef_ = other.cellRef_;
  attribute_ = other.attribute_;
}

void IDXThumbTab::Write(FILE* file) const {
  std::fprintf(file, "\t%s%s%s\n", "T", "=", IDXFieldText(GetName()).c_str());
}

// Only the first field counts; whatever follows a vertical tab is dropped.
void IDXThumbTab::Read(const char* value) { SetName(SplitVT(value)[0].c_str()); }

// --- word lists ------------------------------------------------------------

SortedStringList::SortedStringList() { items_.reserve(32); }

void SortedStringList::Grow(int n) {
  if (n > 0) items_.reserve(items_.size() + static_cast<size_t>(n));
}

// Orders null before any text and takes two nulls as equal. Unless the list is sensitive to
// spaces, runs of white space count as one blank, so "Rue  de" equals "Rue de".
int SortedStringList::CompareTexts(const char* a, const char* b) const {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  // Declared outside the block because a and b point into them until the comparison below is done.
  std::string x, y;
  if (!spaceSensitive_) {
    x = OneBlank(a);
    y = OneBlank(b);
    a = x.c_str();
    b = y.c_str();
  }
  Map1Scope map1;
  return caseSensitive_ ? SMSpecialStringCompare(a, b) : SMSpecialStringCaseCompare(a, b);
}

void SortedStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const std::string& a, const std::string& b) {
    return CompareTexts(a.c_str(), b.c_str()) < 0;
  });
}

// Switching it on sorts at once, since Contains searches by halves as soon as the flag is set.
void SortedStringList::SetKeepSorted(int keep) {
  keepSorted_ = keep;
  if (keep) Sort();
}

// Answers 0 when the text was added and 1 when it was not, being null or already present in a list
// without duplicates. "Present" follows the list's own comparison, so a difference in case alone
// may count as a duplicate.
int SortedStringList::Add(const char* text) {
  if (!text) return 1;
  if (!allowDuplicates_) {
    int at = 0;
    if (Find(text, &at)) return 1;
  }
  // In a kept-sorted list the new text goes to the end first and is then sorted into place, so its
  // index is not known to the caller.
  items_.emplace_back(text);
  if (keepSorted_) Sort();
  return 0;
}

void SortedStringList::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return;
  items_.erase(items_.begin() + index);
}

// Removes the first match only; a list that allows duplicates may still hold an equal text
// afterwards.
void SortedStringList::Remove(const char* text) {
  int at = 0;
  if (Find(text, &at)) RemoveAt(at);
}

// Does nothing for an index out of range, a null text or, without duplicates allowed, a text the
// list already holds. In a kept-sorted list the new text may end up at another index.
void SortedStringList::ReplaceAt(int index, const char* text) {
  if (index < 0 || index >= GetCount() || !text) return;
  int at = 0;
  if (!allowDuplicates_ && Find(text, &at)) return;
  items_[static_cast<size_t>(index)] = text;
  if (keepSorted_) Sort();
}

void SortedStringList::Replace(const char* oldText, const char* newText) {
  int at = 0;
  if (Find(oldText, &at)) ReplaceAt(at, newText);
}

const char* SortedStringList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].c_str() : nullptr;
}

// Sorts even a list that is not kept sorted. For a sorted one this is needed: an order made under
// the old rules would mislead the binary search in Contains.
void SortedStringList::SetComparison(int caseSensitive, int spaceSensitive) {
  caseSensitive_ = caseSensitive ? 1 : 0;
  spaceSensitive_ = spaceSensitive ? 1 : 0;
  Sort();
}

// Goes through the items one by one, so it works in any order and finds the first match. The index
// is also set to 0 when nothing is found; only the return value tells the two cases apart.
int SortedStringList::Find(const char* text, int* index) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareTexts(items_[static_cast<size_t>(i)].c_str(), text) == 0) {
      if (index) *index = i;
      return 1;
    }
  if (index) *index = 0;
  return 0;
}

// Searches by halves when the list is kept sorted, and otherwise falls back to Find. The halving
// needs the items in the order of CompareTexts, which is why each change that could disturb it
// sorts again.
int SortedStringList::Contains(const char* text) const {
  if (!text) return 0;
  if (!keepSorted_) return Find(text, nullptr);
  int low = 0, high = GetCount() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareTexts(items_[static_cast<size_t>(middle)].c_str(), text);
    if (c == 0) return 1;
    if (c < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return 0;
}

// The pointers lead into the list's own texts and end with a null. They hold only until the list
// changes or this is called again, so a caller must not keep or free them.
const char* const* SortedStringList::GetList() {
  pointers_.clear();
  for (const std::string& item : items_) pointers_.push_back(item.c_str());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

// --- pairs -----------------------------------------------------------------

void DualString::SetString1(const char* text) {
  // The flag tells a null text from an empty one, since both are stored as an empty string.
  has1_ = text != nullptr;
  one_ = Text(text);
}

void DualString::SetString2(const char* text) {
  has2_ = text != nullptr;
  two_ = Text(text);
}

void DualString::Print(FILE* file) const {
  if (has1_)
    std::fprintf(file, "DualString: String 1 = %s\n", one_.c_str());
  else
    std::fprintf(file, "DualString: String 1 = Not initialized");
  if (has2_)
    std::fprintf(file, "DualString: String 2 = %s\n", two_.c_str());
  else
    std::fprintf(file, "DualString: String 2 = Not initialized");
}

void IDXPrefixSuffix::Print(FILE* file) const {
  if (has1_)
    std::fprintf(file, "IDXPrefixSuffix: Prefix = %s\n", one_.c_str());
  else
    std::fprintf(file, "IDXPrefixSuffix: Prefix = Not initialized");
  if (has2_)
    std::fprintf(file, "IDXPrefixSuffix: Suffix = %s\n", two_.c_str());
  else
    std::fprintf(file, "IDXPrefixSuffix: Suffix = Not initialized");
}

// Splits a name into a listed prefix and the rest, both trimmed: "Rue de la Paix" with "Rue" gives
// "Rue" and "de la Paix". Answers 1 on a match; otherwise 0, with both parts of the result unset.
int SplitPrefix(SortedStringList* list, const char* name, int caseSensitive, int spaceSensitive, const char* delimiters,
                IDXPrefixSuffix* out) {
  if (out) out->Set(nullptr, nullptr);
  if (!list || !name || !out) return 0;
  const std::string text = spaceSensitive ? std::string(name) : OneBlank(name);
  // Goes from the last item to the first. Where a longer prefix is sorted behind its own
  // beginning, as "Rue de" behind "Rue", the longer one is tried first and wins.
  for (int i = list->GetCount() - 1; i >= 0; --i) {
    std::string prefix = list->GetAt(i);
    if (prefix.empty()) continue;
    // A prefix has to end at a word boundary, so a blank is added and "Rue" does not match
    // "Ruelle". One that ends in a delimiter needs no blank: with "'" among the delimiters, "L'"
    // matches "L'Estrade".
    if (!delimiters || !std::strchr(delimiters, prefix.back())) prefix += ' ';
    if (!spaceSensitive) prefix = OneBlank(prefix.c_str());
    // Also guards the loop below, which reads as many characters of the name as the prefix has. A
    // name that is just "Rue" is shorter than "Rue " and stays whole.
    if (prefix.size() > text.size()) continue;
    bool match = true;
    for (size_t k = 0; k < prefix.size() && match; ++k) {
      const unsigned char a = prefix[k], b = text[k];
      match = caseSensitive ? a == b : std::toupper(a) == std::toupper(b);
    }
    if (!match) continue;
    out->Set(Trimmed(prefix).c_str(), Trimmed(text.substr(prefix.size())).c_str());
    return 1;
  }
  return 0;
}

// --- headers ---------------------------------------------------------------

const char* IDXNumHeader::GetText() {
  std::snprintf(text_, sizeof text_, "%d", value_);
  return text_;
}

void IDXNumHeader::Write(FILE* file) { std::fprintf(file, "\t\t\t%s %s %d\n", "HEADER_NUMBER", "=", value_); }

// Trims, raises to capitals and cuts to what the buffer holds, so " ab " becomes "AB". Next and
// Previous count between 'A' and 'Z' and rely on the capitals.
IDXLetterHeader::IDXLetterHeader(const char* text) {
  const std::string trimmed = Trimmed(Text(text));
  const size_t n = std::min<size_t>(trimmed.size(), sizeof letters_ - 1);
  for (size_t i = 0; i < n; ++i) letters_[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[i])));
  letters_[n] = '\0';
}

void IDXLetterHeader::CopyFrom(const IDXLetterHeader& other) { std::memcpy(letters_, other.letters_, sizeof letters_); }

// Counts like an odometer from the last letter: a 'Z' turns to 'A' and carries to the left. "AZ"
// becomes "BA", and "ZZ" becomes "AAA" through the added letter below.
void IDXLetterHeader::Next() {
  int n = static_cast<int>(std::strlen(letters_));
  for (int i = n - 1; i >= 0; --i) {
    if (letters_[i] != 'Z') {
      ++letters_[i];
      return;
    }
    letters_[i] = 'A';
  }
  // A carry out of the first letter: one letter more, or back to A when
  // the buffer is full.
  if (n >= 7) {
    std::strcpy(letters_, "A");
    return;
  }
  // Moves n + 1 bytes so that the closing NUL goes along with the letters.
  std::memmove(letters_ + 1, letters_, static_cast<size_t>(n) + 1);
  letters_[0] = 'A';
}

// The reverse of Next, with borrowing in place of carrying: "BA" gives "AZ" and "AA" gives "Z".
// Before "A" comes the last seven-letter value, matching the wrap in Next.
void IDXLetterHeader::Previous() {
  int n = static_cast<int>(std::strlen(letters_));
  if (n == 1 && letters_[0] == 'A') {
    std::strcpy(letters_, "ZZZZZZZ");
    return;
  }
  for (int i = n - 1; i >= 0; --i) {
    if (letters_[i] != 'A') {
      --letters_[i];
      return;
    }
    letters_[i] = 'Z';
  }
  // A borrow out of the first letter drops it.
  std::memmove(letters_, letters_ + 1, static_cast<size_t>(n));
}

void IDXLetterHeader::Write(FILE* file) { std::fprintf(file, "\t\t\t%s %s %s\n", "HEADER_LETTER", "=", letters_); }

// --- grid --------------------------------------------------------------------

IDXGridThing::IDXGridThing(const IDXGridThing& other)
    : XOMObject(), start_(other.start_), end_(other.end_), header_(other.header_ ? other.header_->Clone() : nullptr) {}

// Moves the end and leaves the start; a negative size is ignored.
void IDXGridThing::SetSize(double size) {
  if (size >= 0) end_ = start_ + size;
}

// Shifts the whole range and keeps its size, as SetEnd does from the other side. The size has to
// be taken before either end changes.
void IDXGridThing::SetStart(double a) {
  const double size = GetSize();
  start_ = a;
  end_ = a + size;
}

void IDXGridThing::SetEnd(double b) {
  const double size = GetSize();
  end_ = b;
  start_ = b - size;
}

// Accepts the ends in either order and stores the smaller one as the start.
void IDXGridThing::SetRange(double a, double b) {
  start_ = std::min(a, b);
  end_ = std::max(a, b);
}

void IDXGridThing::SetLetterHeader(const IDXLetterHeader& header) {
  delete header_;
  header_ = header.Clone();
}

void IDXGridThing::SetNumberHeader(const IDXNumHeader& header) {
  delete header_;
  header_ = header.Clone();
}

const char* IDXGridThing::GetHeaderText() const { return header_ ? header_->GetText() : ""; }

void IDXGridThing::Write(FILE* file) const {
  std::fprintf(file, "\t\t%s\n", "GRID_THING_BEGIN");
  // Despite the keyword, the line holds start and end rather than a size; Read takes them back as
  // such.
  std::fprintf(file, "\t\t\t%s %s %.6f%s%.6f\n", "GRID_THING_SIZE", "=", start_, kVT, end_);
  if (header_) header_->Write(file);
  std::fprintf(file, "\t\t%s\n", "GRID_THING_END");
}

// Expects the begin line to have been read by the caller and goes on to the end line. A bad line
// is reported and makes the answer 0, but reading continues so that the file stays in step. A file
// that ends before the end line also gives 0.
int IDXGridThing::Read(FILE* file, int* line) {
  int result = 1, code = 0;
  std::string value;
  while (ReadKeywordLine(file, &code, line, &value)) {
    switch (code) {
      case IDX_KW_GRID_THING_SIZE: {
        const std::vector<std::string> f = SplitVT(value.c_str());
        SetRaw(std::atof(f[0].c_str()), f.size() > 1 ? std::atof(f[1].c_str()) : 0);
        break;
      }
      case IDX_KW_HEADER_NUMBER:
        SetNumberHeader(IDXNumHeader(std::atoi(value.c_str())));
        break;
      case IDX_KW_HEADER_LETTER:
        SetLetterHeader(IDXLetterHeader(value.c_str()));
        break;
      case IDX_KW_GRID_THING_END:
        return result;
      default:
        IDXReportBadLine(*line);
        result = 0;
    }
  }
  return 0;
}

// Cuts the rectangle x0, y0, x1, y1 into cells of the given spacings. Columns are laid from x0 and
// rows from y1 downwards, so a remainder falls to the last column and the lowest row.
IDXCellGrid::IDXCellGrid(const double extents[4], double columnSpacing, double rowSpacing)
    : columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
  std::copy(extents, extents + 4, extents_);
  const double x0 = extents[0], y0 = extents[1], x1 = extents[2], y1 = extents[3];
  auto count = [](double length, double spacing) {
    // Written as a negation so that a NaN spacing is caught along with zero and negative ones; the
    // whole length is then one cell.
    if (!(spacing > 0)) return 1;
    const double ratio = std::fabs(length) / spacing;
    int n = static_cast<int>(ratio);
    // A remainder makes one more, smaller cell: length 25 with spacing 10 gives 2 and 5 left over,
    // so 3. The tolerance keeps a rounding remainder from adding a sliver of a cell.
    if (std::fabs(length) - n * spacing > 1e-10) ++n;
    return std::max(n, 1);
  };
  const int nc = count(x1 - x0, columnSpacing), nr = count(y1 - y0, rowSpacing);
  for (int i = 0; i < nc; ++i) {
    auto* column = new IDXGridThing();
    // The last column ends at x1 itself, not at a multiple of the spacing: 0 to 25 by 10 gives
    // 0-10, 10-20 and 20-25.
    column->SetRaw(x0 + i * columnSpacing, i == nc - 1 ? x1 : x0 + (i + 1) * columnSpacing);
    columns_.push_back(column);
  }
  rows_.resize(static_cast<size_t>(nr));
  for (int k = 0; k < nr; ++k) {
    // Filled from the last element back, so the rows lie in ascending order though they are
    // measured from the top. For y from 0 to 25 by 10, element 2 is 15-25, element 1 is 5-15 and
    // element 0 the remainder 0-5.
    const int i = nr - 1 - k;  // from the top down
    auto* row = new IDXGridThing();
    row->SetRaw(i == 0 ? y0 : y1 - (k + 1) * rowSpacing, y1 - k * rowSpacing);
    rows_[static_cast<size_t>(i)] = row;
  }
  // By default letters run from the first column and numbers from the top row down.
  NameColumns(IDXLetterHeader("A"), 0);
  NameRows(IDXNumHeader(1), 0);
}

IDXCellGrid::~IDXCellGrid() {
  Resize(columns_, 0);
  Resize(rows_, 0);
}

// Deletes all present things and makes n new empty ones; nothing is carried over. With 0 it just
// empties the list, as the destructor and Read use it.
void IDXCellGrid::Resize(std::vector<IDXGridThing*>& things, int n) {
  for (IDXGridThing* thing : things) delete thing;
  things.clear();
  for (int i = 0; i < n; ++i) things.push_back(new IDXGridThing());
}

template <class Header>
void IDXCellGrid::Name(std::vector<IDXGridThing*>& things, const Header& first, int fromLast) {
  // Works on a copy that steps on after each thing. The setters clone it, so the things do not
  // share the running header.
  Header running(first);
  const int n = static_cast<int>(things.size());
  for (int k = 0; k < n; ++k) {
    IDXGridThing* thing = things[static_cast<size_t>(fromLast ? n - 1 - k : k)];
    if constexpr (std::is_same<Header, IDXLetterHeader>::value)
      thing->SetLetterHeader(running);
    else
      thing->SetNumberHeader(running);
    running.Next();
  }
}

void IDXCellGrid::NameColumns(const IDXLetterHeader& first, int reverse) { Name(columns_, first, reverse); }
void IDXCellGrid::NameColumns(const IDXNumHeader& first, int reverse) { Name(columns_, first, reverse); }
// The flag is inverted for rows: they are stored from the bottom up, so the usual naming from the
// top starts at the last element.
void IDXCellGrid::NameRows(const IDXLetterHeader& first, int reverse) { Name(rows_, first, !reverse); }
void IDXCellGrid::NameRows(const IDXNumHeader& first, int reverse) { Name(rows_, first, !reverse); }

IDXGridThing* IDXCellGrid::GetColumn(int i) const {
  return i >= 0 && i < GetColumnCount() ? columns_[static_cast<size_t>(i)] : nullptr;
}

IDXGridThing* IDXCellGrid::GetRow(int i) const {
  return i >= 0 && i < GetRowCount() ? rows_[static_cast<size_t>(i)] : nullptr;
}

IDXHeader* IDXCellGrid::GetColumnHeader(int i) const { return GetColumn(i) ? GetColumn(i)->GetHeader() : nullptr; }
IDXHeader* IDXCellGrid::GetRowHeader(int i) const { return GetRow(i) ? GetRow(i)->GetHeader() : nullptr; }
double IDXCellGrid::GetColumnSize(int i) const { return GetColumn(i) ? GetColumn(i)->GetSize() : -1; }
double IDXCellGrid::GetRowSize(int i) const { return GetRow(i) ? GetRow(i)->GetSize() : -1; }

// Tests the outer rectangle, edges included, from the first start to the last end. This needs the
// columns and rows in ascending order.
int IDXCellGrid::Contains(const double point[2]) const {
  if (columns_.empty() || rows_.empty()) return 0;
  return columns_.front()->GetStart() <= point[0] && point[0] <= columns_.back()->GetEnd() &&
         rows_.front()->GetStart() <= point[1] && point[1] <= rows_.back()->GetEnd();
}

// Sets the headers of the column and row that hold the point. The cell is emptied first, so a 0
// comes with empty texts. Where more than one column or row contains the coordinate, the first in
// ascending order is taken.
int IDXCellGrid::CellOf(const double point[2], IDXGridCell* cell) const {
  cell->Set("", "");
  if (!Contains(point)) return 0;
  const IDXGridThing* column = nullptr;
  const IDXGridThing* row = nullptr;
  for (const IDXGridThing* c : columns_)
    if (c->Contains(point[0])) {
      column = c;
      break;
    }
  for (const IDXGridThing* r : rows_)
    if (r->Contains(point[1])) {
      row = r;
      break;
    }
  // Columns or rows read from a file may leave gaps, so a point within the outer rectangle can
  // still lie in none of them.
  if (!column || !row) return 0;
  cell->Set(column->GetHeaderText(), row->GetHeaderText());
  return 1;
}

void IDXCellGrid::GetExtents(double extents[4]) const { std::copy(extents_, extents_ + 4, extents); }

void IDXCellGrid::Write(FILE* file) const {
  std::fprintf(file, "%s\n", "GRID_BEGIN");
  IDXWriteStyleRef(file, "GRID_COLUMN_HEADER_REPCODE", columnStyle_);
  IDXWriteStyleRef(file, "GRID_ROW_HEADER_REPCODE", rowStyle_);
  std::fprintf(file, "\t%s %s %d\n", "GRID_COLUMN_COUNT", "=", GetColumnCount());
  for (const IDXGridThing* column : columns_) column->Write(file);
  std::fprintf(file, "\t%s %s %d\n", "GRID_ROW_COUNT", "=", GetRowCount());
  for (const IDXGridThing* row : rows_) row->Write(file);
  std::fprintf(file, "%s\n", "GRID_END");
}

// Reads up to the grid's end line, with the begin line already consumed. The count lines choose
// whether the things that follow are columns or rows, so a count must precede its things. A bad
// line gives 0 in the end but does not stop the reading.
int IDXCellGrid::Read(FILE* file, int* line) {
  int result = 1, code = 0;
  std::string value;
  std::vector<IDXGridThing*>* target = nullptr;
  int announced[2] = {0, 0};
  while (ReadKeywordLine(file, &code, line, &value)) {
    switch (code) {
      case IDX_KW_GRID_COLUMN_COUNT:
      case IDX_KW_GRID_ROW_COUNT: {
        const int which = code == IDX_KW_GRID_COLUMN_COUNT ? 0 : 1;
        target = which == 0 ? &columns_ : &rows_;
        // Things are made as they are read, never as announced, so the
        // count ends as the number the file holds.
        Resize(*target, 0);
        // A negative or unreadable count becomes 0, and the things after it are then skipped.
        announced[which] = std::max(0, std::atoi(value.c_str()));
        break;
      }
      case IDX_KW_GRID_THING_BEGIN: {
        const int limit = target == &columns_ ? announced[0] : announced[1];
        if (target && static_cast<int>(target->size()) < limit) {
          auto* thing = new IDXGridThing();
          // Added before it is read, so the grid owns it and frees it even when reading fails.
          target->push_back(thing);
          if (!thing->Read(file, line)) result = 0;
        } else {
          // A thing beyond the announced count, or before any count line, is still read into a
          // temporary; otherwise its inner lines would be taken for lines of the grid.
          IDXGridThing skipped;
          if (!skipped.Read(file, line)) result = 0;
        }
        break;
      }
      case IDX_KW_GRID_COLUMN_HEADER_REPCODE:
        columnStyle_ = IDXParseStyleRef(value);
        break;
      case IDX_KW_GRID_ROW_HEADER_REPCODE:
        rowStyle_ = IDXParseStyleRef(value);
        break;
      case IDX_KW_GRID_END:
        // The extents follow from the outermost columns and rows read. With either list empty the
        // former extents stay.
        if (!columns_.empty() && !rows_.empty()) {
          extents_[0] = columns_.front()->GetStart();
          extents_[1] = rows_.front()->GetStart();
          extents_[2] = columns_.back()->GetEnd();
          extents_[3] = rows_.back()->GetEnd();
        }
        return result;
      default:
        IDXReportBadLine(*line);
        result = 0;
    }
  }
  return 0;
}

// --- the entry list ------------------------------------------------------------

IDXItemList::IDXItemList(int capacity) { entries_.reserve(static_cast<size_t>(std::max(capacity, 0))); }

IDXItemList::~IDXItemList() { Clear(); }

// Takes ownership of the entry, makes it current and counts it if it is a tab. A null entry is
// ignored.
void IDXItemList::Append(IDXIndexable* entry) {
  if (!entry) return;
  if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + 512);
  entries_.push_back(entry);
  current_ = GetCount() - 1;
  if (entry->IsThumbTab()) ++thumbTabs_;
}

void IDXItemList::AddItem(const char* name, const char* attribute, const char* cellRef, const char* rawText,
                          const double* xyz) {
  Append(new IDXIndexItem(name, attribute, cellRef, rawText, xyz));
}

void IDXItemList::AddCopy(const IDXIndexItem& item) { Append(new IDXIndexItem(item)); }

void IDXItemList::AddUserItem(const IDXUserIndexItem& item) {
  auto* copy = new IDXUserIndexItem();
  copy->CopyFromUserItem(item);
  Append(copy);
}

// Copies the name only; the entry passed in stays with the caller.
void IDXItemList::AddThumbTab(const IDXIndexable& letterEntry) { Append(new IDXThumbTab(letterEntry.GetName())); }

IDXIndexable* IDXItemList::GetAt(int i) const {
  return i >= 0 && i < GetCount() ? entries_[static_cast<size_t>(i)] : nullptr;
}

// Deletes the entry but leaves a null in its place, so the other indexes do not shift. Callers
// close the holes with Compact when done.
void IDXItemList::RemoveAt(int i) {
  IDXIndexable* entry = GetAt(i);
  if (!entry) return;
  if (entry->IsThumbTab()) --thumbTabs_;
  delete entry;
  entries_[static_cast<size_t>(i)] = nullptr;
}

// With a negative n the indexes end at the first negative one; otherwise n of them are used. All
// refer to the list as it was before the call: 2, 5, -1 removes the original entries 2 and 5. An
// index given twice or out of range does no harm, as GetAt answers null for it.
void IDXItemList::RemoveSet(const int* indexes, int n) {
  if (!indexes) return;
  for (int k = 0; n < 0 ? indexes[k] >= 0 : k < n; ++k) RemoveAt(indexes[k]);
  Compact(0);
}

// Closes the holes from the given index on and keeps the order of the rest. The current index is
// only pulled back into range, becoming -1 for an empty list, so it may stand for another entry
// afterwards.
void IDXItemList::Compact(int from) {
  from = std::clamp(from, 0, GetCount());
  auto end = std::remove(entries_.begin() + from, entries_.end(), nullptr);
  entries_.erase(end, entries_.end());
  if (current_ >= GetCount()) current_ = GetCount() - 1;
}

// Answers 1 only when the index was in range. Otherwise it answers 0 but still moves to the
// nearest end: with 5 entries, 9 selects entry 4 and -3 selects entry 0. An empty list gets -1.
int IDXItemList::Select(int i) {
  if (i < 0) {
    current_ = GetCount() > 0 ? 0 : -1;
    return 0;
  }
  if (i >= GetCount()) {
    current_ = GetCount() - 1;
    return 0;
  }
  current_ = i;
  return 1;
}

// Like the other setters of the current entry, does nothing when there is none. The list is not
// sorted again after the change.
void IDXItemList::SetCurrentName(const char* name) {
  if (IDXIndexable* e = GetAt(current_)) e->SetName(name);
}
void IDXItemList::SetCurrentCellRef(const char* cellRef) {
  if (IDXIndexable* e = GetAt(current_)) e->SetCellRef(cellRef);
}
void IDXItemList::SetCurrentAttribute(const char* attribute) {
  if (IDXIndexable* e = GetAt(current_)) e->SetAttribute(attribute);
}
void IDXItemList::SetCurrentTextWidth(double width) {
  if (IDXIndexable* e = GetAt(current_)) e->SetTextWidth(width);
}

double IDXItemList::TotalHeight(double width, double spacing) const {
  double total = 0;
  // Skips holes, so it may be called before the list is compacted.
  for (const IDXIndexable* e : entries_)
    if (e) total += e->GetHeight(width, spacing);
  return total;
}

// Orders by name, then attribute, then cell reference. The current index stays a number and does
// not follow its entry to the new place.
void IDXItemList::Sort() {
  // The comparison below reads both entries unchecked, so holes have to be gone first.
  Compact(0);
  if (entries_.empty()) return;
  // Map 1 is set once for the whole sort rather than per comparison.
  Map1Scope map1;
  auto compare = [](const char* a, const char* b) { return SMStringCaseCompare(a, b); };
  std::sort(entries_.begin(), entries_.end(), [&](const IDXIndexable* a, const IDXIndexable* b) {
    int c = compare(a->GetName(), b->GetName());
    if (c == 0) c = compare(a->GetAttribute(), b->GetAttribute());
    if (c == 0) c = compare(a->GetCellRef(), b->GetCellRef());
    return c < 0;
  });
}

// RemoveAt leaves holes, so the loop can go on counting upwards without missing an entry; they are
// closed once at the end.
void IDXItemList::RemoveThumbTabs() {
  for (int i = 0; i < GetCount(); ++i)
    if (entries_[static_cast<size_t>(i)] && entries_[static_cast<size_t>(i)]->IsThumbTab()) RemoveAt(i);
  Compact(0);
}

// Adds one tab for each letter that some entry begins with: "Elm", "east" and "Oak" give E and O.
// The tabs are appended at the end, so a Sort has to follow to bring them among the entries.
void IDXItemList::InsertThumbTabs() {
  // Without this, old tabs would be doubled and would count as entries, keeping a letter whose
  // last street is gone. It also closes the holes, so the loop over the entries needs no null
  // check.
  RemoveThumbTabs();
  // The heading of each first character: an accented letter stands under
  // the letter it sorts with ("\xC9lan St" under E).
  int heading[256];
  // Worked out once for all 256 byte values, so each entry then costs a single lookup. -1 stands
  // for a character that equals no letter, and also for the NUL of an empty name; neither leads to
  // a tab.
  for (int c = 0; c < 256; ++c) {
    heading[c] = -1;
    const char one[2] = {static_cast<char>(c), '\0'};
    for (int l = 0; l < 26 && heading[c] < 0 && c != 0; ++l) {
      const char letter[2] = {static_cast<char>('A' + l), '\0'};
      if (IDXCompareMap1(one, letter) == 0) heading[c] = l;
    }
  }
  // Letters are gathered first and tabs appended afterwards, because appending during the loop
  // over the entries would invalidate its iterators.
  bool present[26] = {};
  for (const IDXIndexable* e : entries_) {
    const char* p = e->GetName();
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const int l = heading[static_cast<unsigned char>(*p)];
    if (l >= 0) present[l] = true;
  }
  for (int i = 0; i < 26; ++i)
    if (present[i]) {
      const char letter[2] = {static_cast<char>('A' + i), '\0'};
      Append(new IDXThumbTab(letter));
    }
  Compact(0);
}

// Deletes the entries and also frees the text lists handed out earlier, so pointers from NameList
// and its siblings end here too.
void IDXItemList::Clear() {
  for (IDXIndexable* e : entries_) delete e;
  entries_.clear();
  current_ = -1;
  thumbTabs_ = 0;
  FreeNameList();
  FreeAttributeList();
  FreeCellRefList();
}

// Makes a null-terminated array of copied texts and keeps it in the slot. The list handed out
// before from the same slot is freed first. An empty entry list or failed allocation gives null.
StringList IDXItemList::BuildList(StringList& slot, const char* (IDXIndexable::*getter)() const) {
  DestroyStringList(slot);
  slot = nullptr;
  if (entries_.empty()) return nullptr;
  // Freed as any string list: the array and each text with free().
  slot = static_cast<StringList>(std::calloc(entries_.size() + 1, sizeof(char*)));
  if (!slot) return nullptr;
  size_t n = 0;
  for (const IDXIndexable* e : entries_)
    if (e) slot[n++] = strdup((e->*getter)());
  return slot;
}

StringList IDXItemList::NameList() { return BuildList(names_, &IDXIndexable::GetName); }
StringList IDXItemList::AttributeList() { return BuildList(attributes_, &IDXIndexable::GetAttribute); }
StringList IDXItemList::CellRefList() { return BuildList(cellRefs_, &IDXIndexable::GetCellRef); }

// The slot is set to null after freeing, so a later build or Clear does not free the same list
// again.
void IDXItemList::FreeNameList() {
  DestroyStringList(names_);
  names_ = nullptr;
}
void IDXItemList::FreeAttributeList() {
  DestroyStringList(attributes_);
  attributes_ = nullptr;
}
void IDXItemList::FreeCellRefList() {
  DestroyStringList(cellRefs_);
  cellRefs_ = nullptr;
}
