// The map index model: the entries of a street index (named items, user
// items and one-letter thumb tabs), their list with its sort and headings,
// the word lists (exclusions and prefixes), the prefix split and the
// lettered and numbered grid laid over the indexed area.
//
// Texts are single-byte (Latin-1) like every text of the system; names that
// come from a UTF-8 source are decoded with IDXTextFromUtf8 before they
// become entries, so that they sort as their characters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/xom/object.h"

// A representation style: a style table of the map (-1 for the index's own
// table) and a code in it.
struct IDXStyleRef {
  int32_t table = -1;
  int32_t code = -1;
};

class ZYQ_API IDXIndexable : public XOMObject {
 public:
  IDXIndexable() = default;
  IDXIndexable(const char* name, double textWidth);
  const char* GetClassName() const override { return "IDXIndexable"; }

  virtual void Clear();
  virtual void CopyFrom(const IDXIndexable& other);
  virtual const char* GetName() const { return name_.c_str(); }
  virtual void SetName(const char* name);
  virtual void SetLabel(const char* label);
  virtual const char* GetLabel() const { return label_.c_str(); }
  virtual const char* BuildLabel();
  virtual void SetTextWidth(double width) { textWidth_ = width; }
  virtual double GetTextWidth() const { return textWidth_; }
  virtual void SetPosition(double, double, double) {}
  virtual void GetPosition(double* x, double* y, double* z) const;
  virtual const char* GetRawText() const { return ""; }
  virtual void SetRawText(const char*) {}
  virtual const char* GetCellRef() const { return ""; }
  virtual void SetCellRef(const char*) {}
  virtual const char* GetAttribute() const { return ""; }
  virtual void SetAttribute(const char*) {}
  virtual IDXStyleRef GetStyleRef() const = 0;
  virtual double GetLineHeight() const = 0;
  // The lines the label takes in a column of that width, 0 for none.
  virtual int CountLines(double width) const;
  virtual double GetHeight(double width, double spacing) const;
  virtual void Write(FILE* file) const = 0;

  bool IsThumbTab() const;

 protected:
  std::string name_;
  std::string label_;
  double textWidth_ = 0;
};

class ZYQ_API IDXIndexItem : public IDXIndexable {
 public:
  IDXIndexItem() = default;
  IDXIndexItem(const char* name, const char* attribute, const char* cellRef, const char* rawText, const double* xyz);
  IDXIndexItem(const IDXIndexItem& other);
  const char* GetClassName() const override { return "IDXIndexItem"; }

  void Clear() override;
  const char* BuildLabel() override;
  void SetPosition(double x, double y, double z) override;
  void GetPosition(double* x, double* y, double* z) const override;
  const char* GetRawText() const override { return rawText_.c_str(); }
  void SetRawText(const char* text) override;
  const char* GetCellRef() const override { return cellRef_.c_str(); }
  void SetCellRef(const char* text) override;
  const char* GetAttribute() const override { return attribute_.c_str(); }
  void SetAttribute(const char* text) override;
  IDXStyleRef GetStyleRef() const override { return eStyle; }
  double GetLineHeight() const override { return eLineHeight; }
  void Write(FILE* file) const override;
  // Parses the value of an entry line: name, attribute, cell reference, raw
  // text, x, y, z separated by vertical tabs.
  virtual void Read(const char* value);
  virtual void CopyFromItem(const IDXIndexItem& other);

  static IDXStyleRef eStyle;
  static double eLineHeight;

 protected:
  void WriteFields(FILE* file, const char* letter, int withPosition) const;

  double xyz_[3] = {0, 0, 0};
  std::string rawText_;
  std::string cellRef_;
  std::string attribute_;
};

class ZYQ_API IDXUserIndexItem : public IDXIndexItem {
 public:
  IDXUserIndexItem() = default;
  IDXUserIndexItem(const char* name, const char* attribute, const char* cellRef);
  const char* GetClassName() const override { return "IDXUserIndexItem"; }
  void Write(FILE* file) const override;
  void CopyFromUserItem(const IDXUserIndexItem& other);
};

class ZYQ_API IDXThumbTab : public IDXIndexable {
 public:
  IDXThumbTab() = default;
  explicit IDXThumbTab(const char* letter) : IDXIndexable(letter, 0) {}
  const char* GetClassName() const override { return "IDXThumbTab"; }
  const char* BuildLabel() override { return GetName(); }
  IDXStyleRef GetStyleRef() const override { return eStyle; }
  double GetLineHeight() const override { return eLineHeight; }
  void Write(FILE* file) const override;
  virtual void Read(const char* value);
  virtual void CopyFromItem(const IDXThumbTab& other) { SetName(other.GetName()); }

  static IDXStyleRef eStyle;
  static double eLineHeight;
};

// An ordered list of texts under a comparison chosen by its two flags.
class ZYQ_API SortedStringList {
 public:
  SortedStringList();
  virtual void Grow(int n);
  virtual ~SortedStringList() = default;
  virtual void SetAllowDuplicates(int allow) { allowDuplicates_ = allow; }
  virtual void Sort();
  // Non-zero without adding when duplicates are refused and the text is in.
  virtual int Add(const char* text);
  virtual void RemoveAt(int index);
  virtual void Remove(const char* text);
  virtual void ReplaceAt(int index, const char* text);
  virtual void Replace(const char* oldText, const char* newText);
  virtual const char* GetAt(int index) const;
  virtual void SetComparison(int caseSensitive, int spaceSensitive);
  virtual int Find(const char* text, int* index) const;
  virtual int Contains(const char* text) const;
  // The texts, null-terminated; valid until the next change.
  virtual const char* const* GetList();
  virtual int GetCount() const { return static_cast<int>(items_.size()); }

  int IsCaseSensitive() const { return caseSensitive_; }
  int IsSpaceSensitive() const { return spaceSensitive_; }
  void SetKeepSorted(int keep);
  void ClearAll() { items_.clear(); }

 private:
  int CompareTexts(const char* a, const char* b) const;

  std::vector<std::string> items_;
  std::vector<const char*> pointers_;
  int allowDuplicates_ = 0;
  int keepSorted_ = 1;
  int caseSensitive_ = 0;
  int spaceSensitive_ = 0;
};

class ZYQ_API DualString : public XOMObject {
 public:
  DualString() = default;
  DualString(const char* one, const char* two) { Set(one, two); }
  const char* GetClassName() const override { return "DualString"; }
  virtual void CopyFrom(const DualString& other) { Set(other.GetString1(), other.GetString2()); }
  virtual void Print(FILE* file) const;
  // Null for none.
  const char* GetString1() const { return has1_ ? one_.c_str() : nullptr; }
  const char* GetString2() const { return has2_ ? two_.c_str() : nullptr; }
  void SetString1(const char* text);
  void SetString2(const char* text);
  void Set(const char* one, const char* two) {
    SetString1(one);
    SetString2(two);
  }

 protected:
  std::string one_, two_;
  bool has1_ = false, has2_ = false;
};

class ZYQ_API IDXPrefixSuffix : public DualString {
 public:
  const char* GetClassName() const override { return "IDXPrefixSuffix"; }
  void Print(FILE* file) const override;
  void CopyFromPair(const IDXPrefixSuffix& other) { Set(other.GetPrefix(), other.GetSuffix()); }
  const char* GetPrefix() const { return GetString1(); }
  const char* GetSuffix() const { return GetString2(); }
};

// 1 and the pair filled when a prefix of the list begins the name, else 0
// with both strings none.
ZYQ_API int SplitPrefix(SortedStringList* list, const char* name, int caseSensitive, int spaceSensitive,
                        const char* delimiters, IDXPrefixSuffix* out);

class ZYQ_API IDXGridCell : public DualString {
 public:
  const char* GetClassName() const override { return "IDXGridCell"; }
  void CopyFromPair(const IDXGridCell& other) { Set(other.GetString1(), other.GetString2()); }
};

class ZYQ_API IDXHeader : public XOMObject {
 public:
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual const char* GetText() = 0;
  virtual void Write(FILE* file) = 0;
  virtual IDXHeader* Clone() const = 0;
};

class ZYQ_API IDXNumHeader : public IDXHeader {
 public:
  explicit IDXNumHeader(int32_t value = 1) : value_(value) {}
  const char* GetClassName() const override { return "IDXNumHeader"; }
  void Next() override { ++value_; }
  void Previous() override { --value_; }
  const char* GetText() override;
  void Write(FILE* file) override;
  IDXHeader* Clone() const override { return new IDXNumHeader(value_); }
  void SetValue(int32_t value) { value_ = value; }
  int32_t GetValue() const { return value_; }
  void CopyFrom(const IDXNumHeader& other) { value_ = other.value_; }

 private:
  int32_t value_;
  char text_[64] = "";
};

class ZYQ_API IDXLetterHeader : public IDXHeader {
 public:
  // Trimmed and upper-cased; a longer text keeps its first seven letters.
  explicit IDXLetterHeader(const char* text = "A");
  const char* GetClassName() const override { return "IDXLetterHeader"; }
  void Next() override;
  void Previous() override;
  const char* GetText() override { return letters_; }
  void Write(FILE* file) override;
  IDXHeader* Clone() const override { return new IDXLetterHeader(letters_); }
  void CopyFrom(const IDXLetterHeader& other);

 private:
  char letters_[8];
};

class ZYQ_API IDXGridThing : public XOMObject {
 public:
  IDXGridThing() = default;
  IDXGridThing(const IDXGridThing& other);
  IDXGridThing& operator=(const IDXGridThing&) = delete;
  ~IDXGridThing() override { delete header_; }
  const char* GetClassName() const override { return "IDXGridThing"; }
  virtual double GetSize() const { return end_ - start_; }
  virtual void SetSize(double size);
  virtual double GetStart() const { return start_; }
  virtual void SetStart(double a);
  virtual double GetEnd() const { return end_; }
  virtual void SetEnd(double b);
  virtual void SetRange(double a, double b);
  virtual int Contains(double v) const { return start_ <= v && v <= end_; }
  virtual IDXHeader* GetHeader() const { return header_; }
  virtual void SetLetterHeader(const IDXLetterHeader& header);
  virtual void SetNumberHeader(const IDXNumHeader& header);
  // The empty text without a header.
  virtual const char* GetHeaderText() const;
  virtual void Write(FILE* file) const;
  // Reads the lines after "GRID_THING_BEGIN" up to "GRID_THING_END".
  virtual int Read(FILE* file, int* line);
  // Sets the ends as given, without ordering them (the file reader).
  void SetRaw(double a, double b) {
    start_ = a;
    end_ = b;
  }

 private:
  double start_ = 0, end_ = 0;
  IDXHeader* header_ = nullptr;
};

class ZYQ_API IDXCellGrid {
 public:
  IDXCellGrid() = default;
  IDXCellGrid(const double extents[4], double columnSpacing, double rowSpacing);
  virtual ~IDXCellGrid();
  IDXCellGrid(const IDXCellGrid&) = delete;
  IDXCellGrid& operator=(const IDXCellGrid&) = delete;

  void NameColumns(const IDXLetterHeader& first, int reverse);
  void NameColumns(const IDXNumHeader& first, int reverse);
  void NameRows(const IDXLetterHeader& first, int reverse);
  void NameRows(const IDXNumHeader& first, int reverse);
  void SetColumnHeaderStyle(IDXStyleRef ref) { columnStyle_ = ref; }
  IDXStyleRef GetColumnHeaderStyle() const { return columnStyle_; }
  void SetRowHeaderStyle(IDXStyleRef ref) { rowStyle_ = ref; }
  IDXStyleRef GetRowHeaderStyle() const { return rowStyle_; }
  IDXHeader* GetColumnHeader(int i) const;
  IDXHeader* GetRowHeader(int i) const;
  double GetColumnSize(int i) const;
  double GetRowSize(int i) const;
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  IDXGridThing* GetColumn(int i) const;
  IDXGridThing* GetRow(int i) const;
  int Contains(const double point[2]) const;
  int CellOf(const double point[2], IDXGridCell* cell) const;
  void GetExtents(double extents[4]) const;
  void Write(FILE* file) const;
  // Reads the lines after "GRID_BEGIN" up to "GRID_END".
  int Read(FILE* file, int* line);

 private:
  template <class Header>
  static void Name(std::vector<IDXGridThing*>& things, const Header& first, int fromLast);
  static void Resize(std::vector<IDXGridThing*>& things, int n);

  std::vector<IDXGridThing*> columns_;
  std::vector<IDXGridThing*> rows_;
  IDXStyleRef columnStyle_, rowStyle_;
  double extents_[4] = {0, 0, 0, 0};
  double columnSpacing_ = 0, rowSpacing_ = 0;
};

typedef char** StringList;

class ZYQ_API IDXItemList {
 public:
  IDXItemList() : IDXItemList(1024) {}
  explicit IDXItemList(int capacity);
  virtual ~IDXItemList();
  IDXItemList(const IDXItemList&) = delete;
  IDXItemList& operator=(const IDXItemList&) = delete;

  void Append(IDXIndexable* entry);
  void AddItem(const char* name, const char* attribute, const char* cellRef, const char* rawText, const double* xyz);
  void AddCopy(const IDXIndexItem& item);
  void AddUserItem(const IDXUserIndexItem& item);
  void AddThumbTab(const IDXIndexable& letterEntry);
  void RemoveAt(int i);
  void RemoveSet(const int* indexes, int n);
  void Compact(int from);
  int Select(int i);
  int GetCurrent() const { return current_; }
  int GetCount() const { return static_cast<int>(entries_.size()); }
  // Null for an empty slot or outside the list.
  IDXIndexable* GetAt(int i) const;
  void SetCurrentName(const char* name);
  void SetCurrentCellRef(const char* cellRef);
  void SetCurrentAttribute(const char* attribute);
  void SetCurrentTextWidth(double width);
  static void SetItemStyle(IDXStyleRef ref) { IDXIndexItem::eStyle = ref; }
  static void SetThumbStyle(IDXStyleRef ref) { IDXThumbTab::eStyle = ref; }
  static void SetItemLineHeight(double h) { IDXIndexItem::eLineHeight = h; }
  static void SetThumbLineHeight(double h) { IDXThumbTab::eLineHeight = h; }
  void SetDelimiterStyle(IDXStyleRef ref) { delimiter_ = ref; }
  IDXStyleRef GetDelimiterStyle() const { return delimiter_; }
  double TotalHeight(double width, double spacing) const;
  void Sort();
  void InsertThumbTabs();
  void RemoveThumbTabs();
  int HasThumbTabs() const { return thumbTabs_ > 0; }
  void Clear();
  char* GetCountText() { return countText_; }
  // Every entry's text in list order; null for an empty list. The list
  // keeps them until the matching free or the next rebuild.
  StringList NameList();
  StringList AttributeList();
  StringList CellRefList();
  void FreeNameList();
  void FreeAttributeList();
  void FreeCellRefList();
  void Write(FILE* file) const;
  // Reads the lines after "INDEX_LIST_BEGIN" up to "INDEX_LIST_END".
  int Read(FILE* file, int keep, int* line);

 private:
  StringList BuildList(StringList& slot, const char* (IDXIndexable::*getter)() const);

  std::vector<IDXIndexable*> entries_;
  int current_ = -1;
  int thumbTabs_ = 0;
  char countText_[32] = "";
  StringList names_ = nullptr;
  StringList attributes_ = nullptr;
  StringList cellRefs_ = nullptr;
  IDXStyleRef delimiter_;
};

// Compares two texts under sorting map 1 without case (-1, 0 or 1).
ZYQ_API int IDXCompareMap1(const char* a, const char* b);
// Decodes UTF-8 into the system's Latin-1 texts; a character outside
// Latin-1 becomes '?', and bytes that are no valid UTF-8 are kept as they
// are (they were Latin-1 already).
ZYQ_API std::string IDXTextFromUtf8(const char* text);
