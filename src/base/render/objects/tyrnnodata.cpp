// No-data values per data type, sets of transparent values (flags for the integer types, a list for reals), their
// factories from a value or a text of ranges, and the object that keeps the no-data value among the transparent ones.

#include "base/render/objects/tyrnnodata.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// Absolute, not relative: it absorbs rounding only near small numbers. Beside a value like 1e20,
// neighbouring doubles lie much farther apart than this, so there the comparisons demand equality.
const double kTolerance = 1e-9;
// Used one-sidedly by IsWhole, which measures the distance up from the floor: 5.0000005 counts as
// whole, 4.9999995 does not. Whatever passes therefore has the intended number as its floor, which
// is what Add and Remove index by.
const double kWholeTolerance = 1e-6;
// Slightly above FLT_MAX (about 3.4028e38), so both ends of the float range count as valid. A
// double between FLT_MAX and this limit is also accepted and becomes an infinity in ToFloat.
const double kRealLimit = 3.41e38;

// Truncation toward zero; false for values no int can hold (those are no
// pixel value of any integer type).
bool TruncToInt(double x, int* out) {
  // The bounds are open and one beyond the int range because truncation pulls fractions back in:
  // INT_MAX + 0.5 still gives INT_MAX. The condition is written as a negated "inside" test so that
  // NaN, which fails every comparison, is refused too.
  if (!(x > static_cast<double>(INT_MIN) - 1.0 && x < static_cast<double>(INT_MAX) + 1.0)) return false;
  *out = static_cast<int>(x);
  return true;
}

// The float nearest the value; beyond the float range the infinity of its
// sign.
float ToFloat(double x) {
  // The range is tested before the cast because converting a double outside the float range is
  // undefined in C++.
  if (x > FLT_MAX) return HUGE_VALF;
  if (x < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(x);
}

bool IsWhole(double v) { return std::fabs(v - std::floor(v)) <= kWholeTolerance; }

}  // namespace

// ---- holders ----

int IntegerNoDataValue::IsNoDataValue(double x) const {
  // A pixel of 7.9 matches a stored 7, and -0.5 matches a stored 0, since truncation goes toward
  // zero. Values beyond int match nothing.
  int truncated = 0;
  return TruncToInt(x, &truncated) && std::fabs(static_cast<double>(truncated) - value) < kTolerance ? 1 : 0;
}

// The stored float is widened to double before the comparison. A holder of 0.1f therefore stands
// for about 0.10000000149, and a double 0.1, being 1.49e-9 away, does not match; pixels that were
// floats themselves match exactly.
int FloatNoDataValue::IsNoDataValue(double x) const { return std::fabs(x - value) < kTolerance ? 1 : 0; }

// Range checks and the transparent set work with this floored number, while pixel tests use the
// stored one. A holder of 2.5 puts 2 into the set but recognises only 2.5 as no-data.
double DoubleNoDataValue::GetNoDataValue() const { return std::floor(value); }

int DoubleNoDataValue::IsNoDataValue(double x) const { return std::fabs(x - value) < kTolerance ? 1 : 0; }

// The static type of the argument selects the holder, and with it the matching rule. The typed
// subclasses all pass a double, so they start with a DoubleNoDataValue.
ImageNoDataValue::ImageNoDataValue(double value, int visibility)
    : holder(new DoubleNoDataValue(value)), visibility(visibility) {}
ImageNoDataValue::ImageNoDataValue(int value, int visibility)
    : holder(new IntegerNoDataValue(value)), visibility(visibility) {}
ImageNoDataValue::ImageNoDataValue(float value, int visibility)
    : holder(new FloatNoDataValue(value)), visibility(visibility) {}

// The holder belongs to this object alone; copying is deleted in the class so that it cannot be
// freed twice.
ImageNoDataValue::~ImageNoDataValue() { delete holder; }

double ImageNoDataValue::GetNoDataValue() const { return holder ? holder->GetNoDataValue() : 0.0; }

int ImageNoDataValue::IsNoDataValue(double x) const { return holder ? holder->IsNoDataValue(x) : 0; }

// The overload chosen also changes how pixels match afterwards: SetNoDataValue(5) makes 5.9 a
// no-data pixel, SetNoDataValue(5.0) does not. Visibility is left as it was.
void ImageNoDataValue::SetNoDataValue(double value) {
  delete holder;
  holder = new DoubleNoDataValue(value);
}

void ImageNoDataValue::SetNoDataValue(int value) {
  delete holder;
  holder = new IntegerNoDataValue(value);
}

void ImageNoDataValue::SetNoDataValue(float value) {
  delete holder;
  holder = new FloatNoDataValue(value);
}

// The answer tells TYRNTransparencyNoDataValue whether its set has to be brought in line, so an
// unchanged flag must give 0.
int ImageNoDataValue::SetVisibilityOnNoDataValue(int visible) {
  if (visibility == visible) return 0;
  visibility = visible;
  return 1;
}

// There is no whole-number test as in the 16-bit types. A double or integer holder reports a whole
// number anyway; a float holder of 12.5 would count as valid here, yet the 8-bit set's Add would
// refuse it.
int Image8BitNoDataValue::IsValidNoDataValue() const {
  const double v = GetNoDataValue();
  return v >= 0 && v <= 255 && GetVisibilityOnNoDataValue() == 0;
}

int Image16UNoDataValue::IsValidNoDataValue() const {
  const double v = GetNoDataValue();
  return v >= 0 && v <= 65535 && IsWhole(v) && GetVisibilityOnNoDataValue() == 0;
}

int Image16SNoDataValue::IsValidNoDataValue() const {
  const double v = GetNoDataValue();
  return v >= -32768 && v <= 32767 && IsWhole(v) && GetVisibilityOnNoDataValue() == 0;
}

int Image32BitNoDataValue::IsValidNoDataValue() const {
  const double v = GetNoDataValue();
  return v >= -kRealLimit && v <= kRealLimit && GetVisibilityOnNoDataValue() == 0;
}

// ---- sets ----

void ImageRangeTransparency::Fill(const NoDataValueIF* noData, const ImageRangeTransparency* from) {
  // Relies on the virtual Add, so it may run only from the body of a constructor whose class
  // already implements Add. Values outside the new type's range are dropped by Add: copying 16-bit
  // values 7 and 300 into an 8-bit set keeps only 7.
  if (from) {
    std::vector<double>* values = from->GetTransparentVector();
    // A one-bit source answers null instead of an empty vector.
    if (values)
      for (double v : *values) Add(v);
    delete values;
  }
  // Neither validity nor visibility of the no-data value is asked here; only Add's own range test
  // decides.
  if (noData) Add(noData->GetNoDataValue());
}

Image1BitRangeTransparency::Image1BitRangeTransparency(const NoDataValueIF*, const ImageRangeTransparency*) {}

// The mask works because each type's range spans a power of two: 255 - 0 gives 0xFF, and 32767 -
// (-32768) gives 0xFFFF. A range of another size would make different values share a flag.
ImageFlagRangeTransparency::ImageFlagRangeTransparency(int dataType, int minimum, int maximum)
    : dataType(dataType), minimum(minimum), maximum(maximum), mask(static_cast<unsigned>(maximum - minimum)) {}

ImageFlagRangeTransparency::~ImageFlagRangeTransparency() { std::free(flags); }

int ImageFlagRangeTransparency::IsValidTransparent(double x) const {
  return x >= minimum && x <= maximum && IsWhole(x) ? 1 : 0;
}

// Range is not checked, only the low bits count: on an 8-bit set 300 answers for 300 & 255 = 44,
// and -1 for 255. Ask IsValidTransparent(x) first where that matters.
int ImageFlagRangeTransparency::IsTransparent(double x) const {
  int truncated = 0;
  if (!TruncToInt(x, &truncated)) return 0;
  return Flag(static_cast<unsigned>(truncated));
}

int ImageFlagRangeTransparency::Add(double x) {
  // Refusing values already flagged keeps setCount equal to the number of flags set, on which
  // IsValidTransparent() depends.
  if (!IsValidTransparent(x) || IsTransparent(x)) return 0;
  // A set that never receives a value costs no table. The zeroed memory means "not transparent"
  // for every pattern, and Flag answers 0 while the pointer is null.
  if (!flags) flags = static_cast<int*>(std::calloc(static_cast<size_t>(mask) + 1, sizeof(int)));
  // Negative values of the signed type land on their two's-complement
  // pattern.
  flags[static_cast<unsigned>(static_cast<int>(std::floor(x))) & mask] = 1;
  ++setCount;
  return 1;
}

// Answers 1 whenever the pixel test would, even if nothing is cleared: with 5 flagged, Remove(5.5)
// returns 1 and leaves 5 in place, because 5.5 is no valid member.
int ImageFlagRangeTransparency::Remove(double x) {
  if (!IsTransparent(x)) return 0;
  if (IsValidTransparent(x)) {
    unsigned pattern = static_cast<unsigned>(static_cast<int>(std::floor(x))) & mask;
    // The flag is looked at again because the pixel test truncates while the index is floored. For
    // -4.9999995 the test reads the flag of -4 but this pattern is that of -5, and setCount may
    // drop only for a flag really cleared.
    if (flags[pattern]) {
      flags[pattern] = 0;
      --setCount;
    }
  }
  return 1;
}

// Walks by value and not by table index, so the signed type comes out ascending: -1 sits at index
// 65535 but is listed before 0. With no table the vector is empty, never null.
std::vector<double>* ImageFlagRangeTransparency::GetTransparentVector() const {
  std::vector<double>* values = new std::vector<double>;
  if (flags)
    for (int v = minimum; v <= maximum; ++v)
      if (Flag(static_cast<unsigned>(v))) values->push_back(v);
  return values;
}

Image8BitRangeTransparency::Image8BitRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from)
    : ImageFlagRangeTransparency(TYRN_DATA_8U, 0, 255) {
  // By now the flag base class is complete, so the Add reached through Fill is its own.
  Fill(noData, from);
}

Image16_URangeTransparency::Image16_URangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from)
    : ImageFlagRangeTransparency(TYRN_DATA_16U, 0, 65535) {
  Fill(noData, from);
}

Image16_SRangeTransparency::Image16_SRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from)
    : ImageFlagRangeTransparency(TYRN_DATA_16S, -32768, 32767) {
  Fill(noData, from);
}

Image32bitRangeTransparency::Image32bitRangeTransparency(const NoDataValueIF* noData,
                                                         const ImageRangeTransparency* from) {
  Fill(noData, from);
}

int Image32bitRangeTransparency::IsValidTransparent(double x) const {
  return x >= -kRealLimit && x <= kRealLimit ? 1 : 0;
}

// The argument's float type selects the float overload, so this does not call itself. Rounding as
// Add does lets a double 0.1 find the entry that Add(0.1) stored.
int Image32bitRangeTransparency::IsTransparent(double x) const { return IsTransparent(ToFloat(x)); }

double Image32bitRangeTransparency::GetMin() const { return -kRealLimit; }

double Image32bitRangeTransparency::GetMax() const { return kRealLimit; }

std::vector<double>* Image32bitRangeTransparency::GetTransparentVector() const {
  return new std::vector<double>(values.begin(), values.end());
}

int Image32bitRangeTransparency::Add(double x) {
  if (!IsValidTransparent(x)) return 0;
  // Doubles that round to one float are one entry: after 16777216, adding 16777217 returns 0.
  return values.insert(ToFloat(x)).second ? 1 : 0;
}

int Image32bitRangeTransparency::Remove(double x) {
  if (!IsValidTransparent(x)) return 0;
  return values.erase(ToFloat(x)) ? 1 : 0;
}

// ---- factories ----

ImageNoDataValue* FactoryGetNoDataValue(int dataType, double value, int visibility) {
  // Passing a double in each case fixes the holder type; whether the value fits the data type is
  // left to IsValidNoDataValue.
  switch (dataType) {
    case TYRN_DATA_8U:
      return new Image8BitNoDataValue(value, visibility);
    case TYRN_DATA_16S:
      return new Image16SNoDataValue(value, visibility);
    case TYRN_DATA_16U:
      return new Image16UNoDataValue(value, visibility);
    case TYRN_DATA_32R:
      return new Image32BitNoDataValue(value, visibility);
    case TYRN_DATA_1BIT:
      return new Image1BitNoDataValue(value, visibility);
    default:
      return nullptr;
  }
}

namespace {

// Adds the values of a text "v", "v:last" (v, v + 1, ... last) or
// "v:x:y" (v alone), items separated by commas.
void AddTextValues(ImageRangeTransparency* set, const char* text) {
  StringList items = TokenizeDelim(text, ",");
  for (int i = 0; items && items[i]; ++i) {
    StringList parts = TokenizeDelim(items[i], ":");
    const int n = CountStringList(parts);
    if (n >= 1) {
      const double v = std::atof(parts[0]);
      if (n == 2) {
        // For "250:255" this is 255 - 250 + 1 = 6, giving 250 to 255. A fractional start keeps its
        // fraction: "2.5:5" counts 5 - 2 + 1 = 4 and yields 2.5, 3.5, 4.5 and 5.5, which the
        // integer types refuse. An end below the start gives no values.
        const double count = static_cast<double>(std::atoi(parts[1])) - std::trunc(v) + 1;
        // Past the type's largest value nothing more can be added, so a
        // huge range on an integer type ends there.
        for (double k = 0; k < count && v + k <= set->GetMax(); ++k) set->Add(v + k);
      } else {
        set->Add(v);
      }
    }
    DestroyStringList(parts);
  }
  DestroyStringList(items);
}

}  // namespace

ImageRangeTransparency* FactoryGetRangeTransparency(int dataType, const NoDataValueIF* noData, const char* text,
                                                    const ImageRangeTransparency* from) {
  ImageRangeTransparency* set = nullptr;
  switch (dataType) {
    case TYRN_DATA_8U:
      set = new Image8BitRangeTransparency(noData, from);
      break;
    case TYRN_DATA_16S:
      set = new Image16_SRangeTransparency(noData, from);
      break;
    case TYRN_DATA_16U:
      set = new Image16_URangeTransparency(noData, from);
      break;
    case TYRN_DATA_32R:
      set = new Image32bitRangeTransparency(noData, from);
      break;
    case TYRN_DATA_1BIT:
      set = new Image1BitRangeTransparency(noData, from);
      break;
    default:
      return nullptr;
  }
  // Text comes last, on top of what the constructor copied; values already present are simply
  // refused by Add.
  if (!LSCIsEmptyString(text)) AddTextValues(set, text);
  return set;
}

// ---- the object of the tree ----

TYRNTransparencyNoDataValue::TYRNTransparencyNoDataValue(TYRNObject* parent, const char* name, ImageNoDataValue* noData,
                                                         ImageRangeTransparency* set)
    : TYRNObject(parent, name), noData(noData), set(set) {
  // The set is stored as given, without Update. To have the no-data value transparent from the
  // start, the caller passes a set built with it, as FactoryGetRangeTransparency does when given
  // noData.
  mcRegisterTYRNClass("TYRNTransparencyNoDataValue", "TYRNObject", nullptr);
}

TYRNTransparencyNoDataValue::TYRNTransparencyNoDataValue(TYRNObject* parent, const char* name, double value)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNTransparencyNoDataValue", "TYRNObject", nullptr);
  ResetNoDataValue(value);
}

TYRNTransparencyNoDataValue::~TYRNTransparencyNoDataValue() {
  delete noData;
  delete set;
  DebugOver(1, "~TYRNTransparencyNoDataValue()  %p\n", static_cast<void*>(this));
}

// The base answers 0, on which CreateRootSerializationNode gives up, so this object and its
// children stay out of a serialized tree.
int TYRNTransparencyNoDataValue::Serialize(PTNSubTree* info) const { return TYRNObject::Serialize(info); }

int TYRNTransparencyNoDataValue::Deserialize(const PTNSubTree* node) { return TYRNObject::Deserialize(node); }

int TYRNTransparencyNoDataValue::IsValidNoDataValue() const { return noData ? noData->IsValidNoDataValue() : 0; }

// 1e300 lies outside the valid range of every set, so it cannot be mistaken for a pixel value.
double TYRNTransparencyNoDataValue::GetNoDataValue() const { return noData ? noData->GetNoDataValue() : 1e300; }

int TYRNTransparencyNoDataValue::IsNoDataValue(double x) const { return noData ? noData->IsNoDataValue(x) : 0; }

int TYRNTransparencyNoDataValue::IsValidTransparent() const { return set ? set->IsValidTransparent() : 0; }

int TYRNTransparencyNoDataValue::IsValidTransparent(double x) const { return set ? set->IsValidTransparent(x) : 0; }

int TYRNTransparencyNoDataValue::IsTransparent(double x) const { return set ? set->IsTransparent(x) : 0; }

int TYRNTransparencyNoDataValue::IsTransparent(float x) const { return set ? set->IsTransparent(x) : 0; }

// The pixel type has to fit the set: the typed overloads answer 0 unless the set's class overrides
// that one. An unsigned char 7 asked of a 16-bit set gives 0 even when 7 is flagged; the double
// overload would find it.
int TYRNTransparencyNoDataValue::IsTransparent(short x) const { return set ? set->IsTransparent(x) : 0; }

int TYRNTransparencyNoDataValue::IsTransparent(unsigned short x) const { return set ? set->IsTransparent(x) : 0; }

int TYRNTransparencyNoDataValue::IsTransparent(unsigned char x) const { return set ? set->IsTransparent(x) : 0; }

// 0 is none of the TYRN_DATA values, and both factories answer null for it.
int TYRNTransparencyNoDataValue::GetDataType() const { return set ? set->GetDataType() : 0; }

double TYRNTransparencyNoDataValue::GetMin() const { return set ? set->GetMin() : -kRealLimit; }

double TYRNTransparencyNoDataValue::GetMax() const { return set ? set->GetMax() : kRealLimit; }

std::vector<double>* TYRNTransparencyNoDataValue::GetTransparentVector() const {
  return set ? set->GetTransparentVector() : nullptr;
}

void TYRNTransparencyNoDataValue::Update() {
  if (!noData || !noData->IsValidNoDataValue()) return;
  if (!set) set = FactoryGetRangeTransparency(GetDataType(), nullptr, nullptr, nullptr);
  // Adding a value that is already there changes nothing, so Update may be called repeatedly.
  if (set) set->Add(noData->GetNoDataValue());
}

// The set does not record why a value is in it. If the text of ranges had also named the no-data
// value, it stops being transparent as well.
void TYRNTransparencyNoDataValue::RemoveNoDataFromSet() {
  if (noData && set) set->Remove(noData->GetNoDataValue());
}

void TYRNTransparencyNoDataValue::ResetNoDataValue(double value) {
  if (!noData) {
    noData = FactoryGetNoDataValue(GetDataType(), value, 0);
    if (noData) Update();
    return;
  }
  if (std::fabs(noData->GetNoDataValue() - value) < kTolerance) return;
  // The old value must leave the set before the holder is replaced, because RemoveNoDataFromSet
  // reads it from there. Going from 0 to 255 in the other order would leave 0 transparent for
  // good.
  RemoveNoDataFromSet();
  noData->SetNoDataValue(value);
  Update();
}

void TYRNTransparencyNoDataValue::ResetNoDataValue(ImageNoDataValue* newNoData) {
  // Without this test, handing back the current object would delete it and then keep using it. A
  // null argument is allowed and just drops the no-data value.
  if (newNoData == noData) return;
  RemoveNoDataFromSet();
  delete noData;
  noData = newNoData;
  Update();
}

void TYRNTransparencyNoDataValue::ResetTransparency(ImageRangeTransparency* newSet) {
  if (newSet == set) return;
  delete set;
  set = newSet;
  // The fresh set knows nothing of the no-data value, so a valid one is added again.
  Update();
}

int TYRNTransparencyNoDataValue::SetVisibilityOnNoDataValue(int visible) {
  // The flag changes before the set does: Update accepts only a value whose visibility is already
  // 0. RemoveNoDataFromSet asks for no validity, since a value just made visible no longer counts
  // as valid.
  if (!noData || !noData->SetVisibilityOnNoDataValue(visible)) return 0;
  if (visible)
    RemoveNoDataFromSet();
  else
    Update();
  return 1;
}
