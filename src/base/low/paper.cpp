// The paper table (catalogue key, name, width and height in millimetres), chosen by mask bits or by translated name,
// and the small and large categories with the rank of a paper by its sides, else by its area.
#include "base/low/paper.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <string>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"

namespace {

// Selects rows of a fixed table either by a bit mask, where bit n stands for row n, or by
// comparing translated names, and hands out pointers into that table which callers must not free.
// Separately, a pair of width and height ranges sorts a paper into small or large, first by its
// sides and then by its area. The row order is part of the interface: moving or inserting a row
// changes the meaning of the masks that callers hold.
const PaperSize_t kPapers[] = {
    {"@Form-MapExtents:Map Extents", nullptr, -1.0, -1.0},
    {"@Form-USLetter:US Letter", "LETTER", 215.9, 279.4},
    {"@Form-USLegal:US Legal", "LEGAL", 215.9, 355.6},
    {"@Form-A0:A0", "A0", 841.0, 1189.0},
    {"@Form-A1:A1", "A1", 594.0, 841.0},
    {"@Form-A2:A2", "A2", 420.0, 594.0},
    {"@Form-A3Tabloid:A3 Tabloid", "A3", 297.0, 420.0},
    {"@Form-A4Letter:A4 Letter", "A4", 210.0, 297.0},
    {"@Form-A5Letter:A5 Letter", nullptr, 148.0, 210.0},
    {"@Form-B1(ISO):B1 (ISO)", nullptr, 707.0, 1000.0},
    {"@Form-B4(ISO):B4 (ISO)", nullptr, 250.0, 353.0},
    {"@Form-B5letter:B5 Letter", nullptr, 176.0, 250.0},
    {"@Form-B11x17:B 11\" x 17\"", "B", 279.4, 431.8},
    {"@Form-C17x22:C 17\" x 22\"", "C", 431.8, 558.8},
    {"@Form-D22x34:D 22\" x 34\"", "D", 558.8, 863.6},
    {"@Form-E34x44:E 34\" x 44\"", "E", 863.6, 1117.6},
    {"@@Custom", nullptr, -1.0, -1.0},
    {"@Form-24Inches:24 Inches", "24 Inches", 609.6, -1.0},
    {"@Form-36Inches:36 Inches", "36 Inches", 914.4, -1.0},
    {"@Form-44Inches:44 Inches", "44 Inches", 1117.6, -1.0},
    {"@Form-Width:Paper Width", "PAPER WIDTH", 215.9, -1.0},
    {"EOL", nullptr, -1.0, -1.0},
};
// The closing "EOL" row is left out of the count, so the loops below stop before it and a mask bit
// beyond row 20 selects nothing.
constexpr int kRows = sizeof kPapers / sizeof kPapers[0] - 1;

// The unsigned cast makes a negative mask plain bits, so -1 selects each row. As an example, 128
// is 1 << 7 and selects row 7, A4 Letter.
bool Selected(int mask, int row) { return (static_cast<unsigned>(mask) >> row) & 1u; }

}  // namespace

const PaperSize_t* GetPaperListRef() { return kPapers; }

StringList GetPaperList(int mask) {
  // The list stays null when the mask selects no row.
  StringList list = nullptr;
  for (int row = 0; row < kRows; ++row)
    if (Selected(mask, row)) list = AddStringToList(list, NLSLookup(kPapers[row].name));
  return list;
}

const PaperSize_t* GetPaperSize(int mask) {
  for (int row = 0; row < kRows; ++row)
    if (Selected(mask, row)) return &kPapers[row];
  return nullptr;
}

const PaperSize_t* FORMGetPaperSize(int mask) { return GetPaperSize(mask); }

const PaperSize_t* GetPaperSize(const char* name) {
  const char* validated = ValidateUnit(name);
  // A name that ValidateUnit turns down ends the search here, before the string is built from a
  // null pointer.
  if (!validated) return nullptr;
  std::string wanted = validated;  // the catalogue may reuse its slot
  for (int row = 0; row < kRows; ++row)
    if (strcasecmp(NLSLookup(kPapers[row].name), wanted.c_str()) == 0) return &kPapers[row];
  return nullptr;
}

const PaperSize_t* FORMGetPaperSize(const char* name) { return GetPaperSize(name); }

// Each pair is sorted by itself, width against width and height against height, so the two corners
// may come in either order.
PaperCategory::PaperCategory(const char* name, double widthA, double heightA, double widthB, double heightB)
    : name_(name ? _HString(name) : nullptr),
      minWidth_(std::min(widthA, widthB)),
      minHeight_(std::min(heightA, heightB)),
      maxWidth_(std::max(widthA, widthB)),
      maxHeight_(std::max(heightA, heightB)) {}

// The name is duplicated because each category frees its own; this is what lets PaperCategories
// default its copy operations.
PaperCategory::PaperCategory(const PaperCategory& other)
    : name_(other.name_ ? _HString(other.name_) : nullptr),
      minWidth_(other.minWidth_),
      minHeight_(other.minHeight_),
      maxWidth_(other.maxWidth_),
      maxHeight_(other.maxHeight_) {}

PaperCategory& PaperCategory::operator=(const PaperCategory& other) {
  if (this == &other) return *this;
  SetCategoryName(other.name_);
  minWidth_ = other.minWidth_;
  minHeight_ = other.minHeight_;
  maxWidth_ = other.maxWidth_;
  maxHeight_ = other.maxHeight_;
  return *this;
}

PaperCategory::~PaperCategory() { std::free(name_); }

void PaperCategory::SetCategoryName(const char* name) {
  char* copy = name ? _HString(name) : nullptr;  // the name may be our own
  std::free(name_);
  name_ = copy;
}

// The lower bound is excluded and the upper included, so a value on the border of small and large
// counts as small only.
bool PaperCategory::FitsInCategory(double area) const {
  return minWidth_ * minHeight_ < area && area <= maxWidth_ * maxHeight_;
}

bool PaperCategory::FitsInCategory(double width, double height) const {
  return minWidth_ < width && width <= maxWidth_ && minHeight_ < height && height <= maxHeight_;
}

PaperCategories::PaperCategories()
    : small_("Small", 0.0, 0.0, 279.4, 431.8), large_("Large", 279.4, 431.8, DBL_MAX, DBL_MAX) {}

const PaperCategory* PaperCategories::GetPaperCategory(int rank) const {
  return rank == PAPER_RANK_SMALL ? &small_ : rank == PAPER_RANK_LARGE ? &large_ : nullptr;
}

// Casting const away is sound here because this overload runs on a non-const object, whose members
// are therefore writable.
PaperCategory* PaperCategories::GetPaperCategory(int rank) {
  return const_cast<PaperCategory*>(static_cast<const PaperCategories*>(this)->GetPaperCategory(rank));
}

const char* PaperCategories::GetCategoryName(int rank) const {
  const PaperCategory* c = GetPaperCategory(rank);
  return c ? c->GetCategoryName() : nullptr;
}

double PaperCategories::GetMinWidth(int rank) const {
  const PaperCategory* c = GetPaperCategory(rank);
  return c ? c->GetMinWidth() : 0.0;
}

double PaperCategories::GetMaxWidth(int rank) const {
  const PaperCategory* c = GetPaperCategory(rank);
  return c ? c->GetMaxWidth() : 0.0;
}

double PaperCategories::GetMinHeight(int rank) const {
  const PaperCategory* c = GetPaperCategory(rank);
  return c ? c->GetMinHeight() : 0.0;
}

double PaperCategories::GetMaxHeight(int rank) const {
  const PaperCategory* c = GetPaperCategory(rank);
  return c ? c->GetMaxHeight() : 0.0;
}

void PaperCategories::SetCategoryName(const char* name, int rank) {
  if (PaperCategory* c = GetPaperCategory(rank)) c->SetCategoryName(name);
}

// The limits are stored as given, without the sorting the constructor does, and the other category
// is not adjusted. A minimum at or above its maximum leaves a range that no width can meet.
void PaperCategories::SetMinWidth(double v, int rank) {
  if (PaperCategory* c = GetPaperCategory(rank)) c->SetMinWidth(v);
}

void PaperCategories::SetMaxWidth(double v, int rank) {
  if (PaperCategory* c = GetPaperCategory(rank)) c->SetMaxWidth(v);
}

void PaperCategories::SetMinHeight(double v, int rank) {
  if (PaperCategory* c = GetPaperCategory(rank)) c->SetMinHeight(v);
}

void PaperCategories::SetMaxHeight(double v, int rank) {
  if (PaperCategory* c = GetPaperCategory(rank)) c->SetMaxHeight(v);
}

PaperRank PaperCategories::DetermineRank(double width, double height) const {
  for (PaperRank rank : {PAPER_RANK_SMALL, PAPER_RANK_LARGE})
    if (GetPaperCategory(rank)->FitsInCategory(width, height)) return rank;
  for (PaperRank rank : {PAPER_RANK_SMALL, PAPER_RANK_LARGE})
    if (GetPaperCategory(rank)->FitsInCategory(width * height)) return rank;
  return PAPER_RANK_NONE;
}

PaperRank PaperCategories::DetermineRank(const PaperSize_t* paper) const {
  return paper ? DetermineRank(paper->width, paper->height) : PAPER_RANK_NONE;
}
