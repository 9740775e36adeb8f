// The pixel operators: the base, the decorator that passes pixels to a wrapped operator, the percentage blend, and
// the decorator that paints no-data pixels in a colour of their own.

#include "base/render/renderers/pixeloperators.h"

#include <cmath>
#include <new>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/parsetree.h"

// ---- operator ----

TYRNPixelOperator::TYRNPixelOperator(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNPixelOperator", "TYRNObject", nullptr);
}

TYRNPixelOperator::~TYRNPixelOperator() = default;

// The base has no settings to store, so it reports success and leaves the tree as it is. Operators
// with settings, such as the blend, override this.
int TYRNPixelOperator::Serialize(PTNSubTree*) const { return 1; }

int TYRNPixelOperator::Deserialize(PTNSubTree*) { return 1; }

int TYRNPixelOperator::Deserialize(const PTNSubTree*) { return 1; }

// ---- decorator ----

TYRNPixelDecorator::TYRNPixelDecorator(TYRNObject* parent, const char* name, TYRNPixelOperator* wrapped)
    : TYRNPixelOperator(parent, name), wrapped(wrapped) {
  mcRegisterTYRNClass("TYRNPixelDecorator", "TYRNPixelOperator", nullptr);
}

TYRNPixelDecorator::~TYRNPixelDecorator() = default;

void TYRNPixelDecorator::DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double raw,
                                   PIXELRawValue channel) {
  // Without a wrapped operator nothing is written, so a subclass that must show a pixel in that
  // case has to write it itself, as TYRNPixelNoDataValueColor does.
  if (wrapped) wrapped->DrawPixel(out, index, under, over, raw, channel);
}

void TYRNPixelDecorator::DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                                   unsigned char underRed, unsigned char underGreen, unsigned char underBlue,
                                   unsigned char overRed, unsigned char overGreen, unsigned char overBlue,
                                   double rawRed, double rawGreen, double rawBlue) {
  if (wrapped)
    wrapped->DrawPixel(outRed, outGreen, outBlue, index, underRed, underGreen, underBlue, overRed, overGreen, overBlue,
                       rawRed, rawGreen, rawBlue);
}

// -1 stands for no value. It cannot be mistaken for a blend's percentage, which is kept between 0
// and 100.
int TYRNPixelDecorator::GetValue() const { return wrapped ? wrapped->GetValue() : -1; }

// The former operator is not deleted here, so its owner remains responsible for it. Null is
// allowed and turns the forwarding off.
void TYRNPixelDecorator::SetPixelOperator(TYRNPixelOperator* operation) { wrapped = operation; }

// ---- blend ----

TYRNPixelBlend::TYRNPixelBlend(TYRNObject* parent, const char* name, int percentage) : TYRNPixelOperator(parent, name) {
  mcRegisterTYRNClass("TYRNPixelBlend", "TYRNPixelOperator", nullptr);
  // Out-of-range percentages are clamped, 130 to 100 and -5 to 0. Both weights thus stay between 0
  // and 1 and complement each other, which keeps a blended byte in range.
  percent = percentage < 0 ? 0 : percentage > 100 ? 100 : percentage;
  overWeight = percent * 0.01;
  underWeight = 1.0 - overWeight;
}

TYRNPixelBlend::~TYRNPixelBlend() = default;

int TYRNPixelBlend::Serialize(PTNSubTree* tree) const {
  // Stores the clamped percentage under the leaf name that CreateTYRNPixelBlend reads, so a saved
  // blend comes back with the same weights.
  if (tree) tree->AddChild(new PTNInteger("AlphaBlending", GetValue()));
  return 1;
}

void TYRNPixelBlend::DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double,
                               PIXELRawValue) {
  // The fraction is cut off, not rounded: at 50 percent, under 10 and over 21 give 5 + 10.5 =
  // 15.5, stored as 15. The raw value and the channel play no part.
  out[index] = static_cast<unsigned char>(under * underWeight + over * overWeight);
}

void TYRNPixelBlend::DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                               unsigned char underRed, unsigned char underGreen, unsigned char underBlue,
                               unsigned char overRed, unsigned char overGreen, unsigned char overBlue, double, double,
                               double) {
  outRed[index] = static_cast<unsigned char>(underRed * underWeight + overRed * overWeight);
  outGreen[index] = static_cast<unsigned char>(underGreen * underWeight + overGreen * overWeight);
  outBlue[index] = static_cast<unsigned char>(underBlue * underWeight + overBlue * overWeight);
}

int TYRNPixelBlend::GetValue() const { return percent; }

TYRNObject* TYRNPixelBlend::CreateTYRNPixelBlend(TYRNObject* parent, const char*, PTNSubTree* tree) {
  // The leaf decides whether the tree describes a blend at all; without it the result is null and
  // not a blend with a default percentage.
  if (!tree || !tree->GetChild("AlphaBlending")) return nullptr;
  TYRNPixelBlend* made =
      new (std::nothrow) TYRNPixelBlend(parent, "BLEND_PIXEL", tree->GetChildAsInteger("AlphaBlending"));
  if (made) made->Deserialize(tree);
  return made;
}

// ---- no-data colour ----

namespace {

// Both lists run red, green, blue, the order of replacement and noData, so one index serves all
// four arrays.
const char* const kColourLeaves[3] = {"REDNoDataValueColor", "GREENNoDataValueColor", "BLUENoDataValueColor"};
const char* const kValueLeaves[3] = {"REDNoDataValuePixel", "GREENNoDataValuePixel", "BLUENoDataValuePixel"};

// The tolerance absorbs small rounding differences: a raw value of 255.0000000001 matches 255,
// while 254.5 does not. For very large values neighbouring doubles lie further apart than 1e-9, so
// only an equal value matches. A NaN on either side fails both comparisons and never counts as
// no-data.
bool IsNoData(double raw, double noData) {
  const double d = raw - noData;
  return d > -1e-9 && d < 1e-9;
}

}  // namespace

TYRNPixelNoDataValueColor::TYRNPixelNoDataValueColor(TYRNObject* parent, const char* name, TYRNPixelOperator* wrapped,
                                                     XOMColorEx* given, double redValue, double greenValue,
                                                     double blueValue)
    : TYRNPixelDecorator(parent, name, wrapped), noData{redValue, greenValue, blueValue} {
  mcRegisterTYRNClass("TYRNPixelNoDataValueColor", "TYRNPixelDecorator", nullptr);
  if (given) {
    given->GetRGBColor(&replacement[0], &replacement[1], &replacement[2]);
    // The operator keeps a colour object of its own, which the destructor deletes. The given one
    // is needed only during construction, so the create function below can pass a local variable.
    colour = new (std::nothrow) XOMColorEx(static_cast<const ColorIF*>(given));
  }
}

TYRNPixelNoDataValueColor::~TYRNPixelNoDataValueColor() { delete colour; }

int TYRNPixelNoDataValueColor::Serialize(PTNSubTree* tree) const {
  if (!tree) return 1;
  // Writes the three colours and then the three values, all under the names that the create
  // function requires. The wrapped operator is not written.
  for (int c = 0; c < 3; ++c) tree->AddChild(new PTNInteger(kColourLeaves[c], replacement[c]));
  for (int c = 0; c < 3; ++c) tree->AddChild(new PTNDouble(kValueLeaves[c], noData[c]));
  return 1;
}

void TYRNPixelNoDataValueColor::DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over,
                                          double raw, PIXELRawValue channel) {
  // The channel doubles as the index into noData and replacement, so it is checked first. Any
  // other channel is compared with 0 and painted 255 on a match.
  const bool known = channel == PIXELRawRed || channel == PIXELRawGreen || channel == PIXELRawBlue;
  const double value = known ? noData[channel] : 0.0;
  if (IsNoData(raw, value)) over = known ? replacement[channel] : 255;
  // Written before forwarding, so that the pixel appears even without a wrapped operator. A
  // wrapped one receives the replaced byte as over and may then overwrite this result.
  out[index] = over;
  TYRNPixelDecorator::DrawPixel(out, index, under, over, raw, channel);
}

void TYRNPixelNoDataValueColor::DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue,
                                          int index, unsigned char underRed, unsigned char underGreen,
                                          unsigned char underBlue, unsigned char overRed, unsigned char overGreen,
                                          unsigned char overBlue, double rawRed, double rawGreen, double rawBlue) {
  // Each channel is tested on its own. With no-data values of 0, raw values 0, 12, 0 replace red
  // and blue but keep the green byte.
  if (IsNoData(rawRed, noData[0])) overRed = replacement[0];
  if (IsNoData(rawGreen, noData[1])) overGreen = replacement[1];
  if (IsNoData(rawBlue, noData[2])) overBlue = replacement[2];
  outRed[index] = overRed;
  outGreen[index] = overGreen;
  outBlue[index] = overBlue;
  // The under bytes were passed by value, so the writes above do not disturb a wrapped blend:
  // under 100 and a replacement of 200 at 50 percent still give 150.
  TYRNPixelDecorator::DrawPixel(outRed, outGreen, outBlue, index, underRed, underGreen, underBlue, overRed, overGreen,
                                overBlue, rawRed, rawGreen, rawBlue);
}

// Hides the decorator's version, so the percentage of a wrapped blend is not reported through this
// operator.
int TYRNPixelNoDataValueColor::GetValue() const { return -1; }

TYRNObject* TYRNPixelNoDataValueColor::CreateTYRNPixelNoDataValueColor(TYRNObject* parent, const char*,
                                                                       PTNSubTree* tree) {
  if (!tree) return nullptr;
  // All six leaves must be present. A single missing one gives null, so no channel is left with a
  // guessed colour or value.
  for (int c = 0; c < 3; ++c)
    if (!tree->GetChild(kColourLeaves[c]) || !tree->GetChild(kValueLeaves[c])) return nullptr;
  XOMColorEx colour(tree->GetChildAsInteger(kColourLeaves[0]), tree->GetChildAsInteger(kColourLeaves[1]),
                    tree->GetChildAsInteger(kColourLeaves[2]));
  // Made without a wrapped operator, so it paints on its own until SetPixelOperator supplies one.
  TYRNPixelNoDataValueColor* made = new (std::nothrow)
      TYRNPixelNoDataValueColor(parent, "VIEW_NO_DATA_PIXEL", nullptr, &colour, tree->GetChildAsDouble(kValueLeaves[0]),
                                tree->GetChildAsDouble(kValueLeaves[1]), tree->GetChildAsDouble(kValueLeaves[2]));
  if (made) made->Deserialize(tree);
  return made;
}
