// The named-colour table, built on first use from the catalogue's colour keys and freed at exit, with "(RGB:r g b)"
// for colours without a name; and XOMColorEx, whose setters convert into its space and whose getters out of it.
#include "base/xom/color.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Translates between colour names and RGB components through one process-wide table, and keeps
// single colours in a choice of colour spaces, converting when another space is asked for. The
// name functions reach the table through Table(), which builds it when it is absent, so no set-up
// call is needed. An XOMColorEx owns one heap record: the component setters write it through
// Store, the component getters read it through Converted, and Take fills it from any other colour
// by way of the ColorIF getters.
struct NamedColor {
  char* name;
  unsigned char red, green, blue;
};

struct BuiltIn {
  const char* key;
  const char* english;
  unsigned char red, green, blue;
};

// The catalogue keys of the named colours and, beside them, the plain
// English names that answer when a translation hides the catalogue's.
const BuiltIn kBuiltIn[] = {
    {"@@White", "White", 255, 255, 255},    {"@@Red", "Red", 255, 0, 0},
    {"@@Green", "Green", 0, 255, 0},        {"@@Blue", "Blue", 0, 0, 255},
    {"@@Yellow", "Yellow", 255, 255, 0},    {"@@Black", "Black", 0, 0, 0},
    {"@@Orange", "Orange", 255, 128, 0},    {"@@Magenta", "Magenta", 255, 0, 255},
    {"@@Cyan", "Cyan", 0, 255, 255},        {"@@Gray", "Grey", 128, 128, 128},
    {"@@DarkGray", "DarkGrey", 64, 64, 64}, {"@@LightGray", "LightGrey", 196, 196, 196},
    {"@@Pink", "Pink", 255, 0, 255},
};

std::vector<NamedColor>* gTable = nullptr;

// The names are translated once, when the table is built, so a later change of language shows only
// after XOMFreeNamedColors and a rebuild. The returned reference and pointers to entries must not
// be kept across a free, and entries may also move when one is added.
std::vector<NamedColor>& Table() {
  if (!gTable) {
    gTable = new std::vector<NamedColor>;
    for (const BuiltIn& b : kBuiltIn) gTable->push_back({_HString(NLSLookup(b.key)), b.red, b.green, b.blue});
    // The table can be freed and built again, so the exit function is registered only if it is not
    // registered yet.
    if (!IMPRegisteredForExit(XOMFreeNamedColors)) IMPAtExit(XOMFreeNamedColors);
  }
  return *gTable;
}

// Expects a name already passed through NLSLookup, since the table holds translated names. If two
// entries share a name, the earlier one answers.
NamedColor* Find(const char* name) {
  for (NamedColor& e : Table())
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

XOMString RGBName(int r, int g, int b) { return XOMFormat("(RGB:%d %d %d)", r, g, b); }

}  // namespace

// Colours added by AddNamedColor are lost here too. Resetting the pointer is what lets Table()
// build afresh and makes a second call harmless.
void XOMFreeNamedColors() {
  if (!gTable) return;
  for (NamedColor& e : *gTable) std::free(e.name);
  delete gTable;
  gTable = nullptr;
}

void XOMColor::Dump(FILE* file) const { std::fprintf(file, "<XOMColor:%d,%d,%d>\n", red, green, blue); }

int XOMColor::SetByName(const char* name) {
  if (!name) return 0;
  // The lookup lets a catalogue key such as "@@Red" find its entry, because the entry's name came
  // from the same lookup.
  if (NamedColor* e = Find(NLSLookup(name))) {
    SetRGB(e->red, e->green, e->blue);
    return 1;
  }
  // The marker keeps its case: "rgb:" is no colour.
  if (const char* marker = std::strstr(name, "RGB:")) {
    // This reads back what GetRGBName writes: for "(RGB:10 20 30)" the text after the marker is
    // "10 20 30)", and atoi stops at the parenthesis, giving 30. The numbers are stored without a
    // range check. With fewer than three tokens the English names are still tried.
    HeapList tokens(Tokenize(marker + 4));
    if (CountStringList(tokens.get()) >= 3) {
      char** t = tokens.get();
      SetRGB(std::atoi(t[0]), std::atoi(t[1]), std::atoi(t[2]));
      return 1;
    }
  }
  for (const BuiltIn& b : kBuiltIn)
    if (strcasecmp(b.english, name) == 0) {
      SetRGB(b.red, b.green, b.blue);
      return 1;
    }
  return 0;
}

// Table order decides between equal colours: 255,0,255 gives the name of "@@Magenta", which stands
// before "@@Pink". Only the low byte of each component is compared, so 256 matches 0, while the
// "(RGB:...)" text shows the full number.
XOMString XOMColor::GetName() const {
  for (const NamedColor& e : Table())
    if (e.red == static_cast<unsigned char>(red) && e.green == static_cast<unsigned char>(green) &&
        e.blue == static_cast<unsigned char>(blue))
      return XOMString(e.name);
  return RGBName(red, green, blue);
}

XOMString XOMColor::GetRGBName() const { return RGBName(red, green, blue); }

// Compares the full integers, so 256 and 0 differ here although GetName treats them alike.
int operator==(const XOMColor& a, const XOMColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void AddNamedColor(const char* name, const XOMColor& color) {
  if (!name) return;
  const char* looked = NLSLookup(name);
  NamedColor* e = Find(looked);
  if (!e) {
    // Find's null result is replaced by the address of the new entry, taken after push_back
    // because adding may move the whole table.
    Table().push_back({_HString(looked), 0, 0, 0});
    e = &Table().back();
  }
  // An entry holds bytes, so a component of 300 is kept as 44.
  e->red = static_cast<unsigned char>(color.red);
  e->green = static_cast<unsigned char>(color.green);
  e->blue = static_cast<unsigned char>(color.blue);
}

char** GetNamedColors() {
  std::vector<NamedColor>& table = Table();
  // The extra zeroed slot ends the list. The strings are borrowed: they survive later additions,
  // which move only the entries, but not XOMFreeNamedColors.
  char** names = static_cast<char**>(std::calloc(table.size() + 1, sizeof(char*)));
  if (!names) return nullptr;
  for (size_t i = 0; i < table.size(); ++i) names[i] = table[i].name;
  return names;
}

// --- XOMColorEx ----------------------------------------------------------

namespace {

void Trace(const char* operation) { DebugOver(2, "<XOMColorEx::%s> called\n>", operation); }

// Clears the whole record, because the builders below fill only the components of their own space;
// Rgb, for one, leaves byte[3] and the extra word at 0.
OMXColor2_t Blank(OMXColorSpace space) {
  OMXColor2_t r;
  std::memset(&r, 0, sizeof r);
  r.space = space;
  return r;
}

OMXColor2_t Rgb(unsigned char red, unsigned char green, unsigned char blue) {
  OMXColor2_t r = Blank(OMX_RGB);
  r.c.byte[0] = red;
  r.c.byte[1] = green;
  r.c.byte[2] = blue;
  return r;
}

OMXColor2_t Cmyk(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black) {
  OMXColor2_t r = Blank(OMX_CMYK);
  r.c.byte[0] = cyan;
  r.c.byte[1] = magenta;
  r.c.byte[2] = yellow;
  r.c.byte[3] = black;
  return r;
}

OMXColor2_t Grey(unsigned char grey) {
  OMXColor2_t r = Blank(OMX_GREY);
  r.c.byte[0] = grey;
  return r;
}

// Stored directly, a component outside its range becomes 0.
OMXColor2_t Hls(float hue, float lightness, float saturation, bool limit) {
  OMXColor2_t r = Blank(OMX_HLS);
  // With limit set, a hue of 360 is kept and 361 becomes 0; a NaN fails both comparisons and
  // becomes 0 as well. Without it the values pass unchanged.
  auto in = [&](float v, float top) { return !limit || (v >= 0 && v <= top) ? v : 0.0f; };
  r.c.real[0] = in(hue, 360);
  r.c.real[1] = in(lightness, 100);
  r.c.real[2] = in(saturation, 100);
  return r;
}

// Uses malloc because the records handed out by GetOMXColor are released with free(). It returns
// null when memory runs out, which is why many methods test record_ first.
OMXColor2_t* NewRecord(const OMXColor2_t& value) {
  OMXColor2_t* r = static_cast<OMXColor2_t*>(std::malloc(sizeof(OMXColor2_t)));
  if (r) *r = value;
  return r;
}

}  // namespace

XOMColorEx::XOMColorEx() : record_(NewRecord(Rgb(0, 0, 0))) {}
XOMColorEx::XOMColorEx(unsigned char grey) : record_(NewRecord(Grey(grey))) {}
XOMColorEx::XOMColorEx(unsigned char red, unsigned char green, unsigned char blue)
    : record_(NewRecord(Rgb(red, green, blue))) {}
// Plain integer literals choose this overload; each is cut to its low byte, so 256 becomes 0.
XOMColorEx::XOMColorEx(int red, int green, int blue)
    : record_(NewRecord(
          Rgb(static_cast<unsigned char>(red), static_cast<unsigned char>(green), static_cast<unsigned char>(blue)))) {}
XOMColorEx::XOMColorEx(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black)
    : record_(NewRecord(Cmyk(cyan, magenta, yellow, black))) {}
XOMColorEx::XOMColorEx(float hue, float lightness, float saturation)
    : record_(NewRecord(Hls(hue, lightness, saturation, true))) {}
XOMColorEx::XOMColorEx(const XOMColor* color)
    : record_(NewRecord(color ? Rgb(static_cast<unsigned char>(color->red), static_cast<unsigned char>(color->green),
                                    static_cast<unsigned char>(color->blue))
                              : Rgb(0, 0, 0))) {}
XOMColorEx::XOMColorEx(const OMXColor2_t* record) : record_(NewRecord(record ? *record : Blank(OMX_GREY))) {}
// The grey record is allocated first because Take only overwrites an existing record; it also
// remains as the result for a null colour.
XOMColorEx::XOMColorEx(const ColorIF* other) : record_(NewRecord(Grey(0))) {
  if (other) Take(other, other->GetColorSpace());
}
XOMColorEx::XOMColorEx(const XOMColorEx& other)
    : XOMObject(other), ColorIF(other), record_(NewRecord(other.record_ ? *other.record_ : Blank(OMX_GREY))) {}

// Copies the contents, space included, into the record already owned. Copying the pointer instead
// would make both destructors free the same record.
XOMColorEx& XOMColorEx::operator=(const XOMColorEx& other) {
  if (this != &other && record_ && other.record_) *record_ = *other.record_;
  return *this;
}

XOMColorEx::~XOMColorEx() { std::free(record_); }

// Components of one space: stored as they are when the colour is in that
// space, else converted into the colour's space. Either way the extra word
// is cleared.
void XOMColorEx::Store(const OMXColor2_t& components) {
  if (!record_) return;
  // The components are const, so the extra word is cleared in a copy.
  OMXColor2_t value = components;
  value.word = 0;
  if (value.space == record_->space)
    *record_ = value;
  else
    OMXConvertColor(&value, record_, record_->space);
}

void XOMColorEx::SetGreyColor(unsigned char grey) {
  Trace("SetGreyColor");
  Store(Grey(grey));
}

void XOMColorEx::SetRGBColor(unsigned char red, unsigned char green, unsigned char blue) {
  Trace("SetRGBColor");
  Store(Rgb(red, green, blue));
}

void XOMColorEx::SetCMYKColor(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black) {
  Trace("SetCMYKColor");
  Store(Cmyk(cyan, magenta, yellow, black));
}

void XOMColorEx::SetHLSColor(float hue, float lightness, float saturation) {
  Trace("SetHLSColor");
  // The range check applies only when this colour is itself in HLS and Store copies the values
  // directly. For any other space the raw values go to the conversion.
  Store(Hls(hue, lightness, saturation, GetColorSpace() == OMX_HLS));
}

void XOMColorEx::SetColorSpace(OMXColorSpace space) {
  Trace("SetColorSpace");
  // Source and target are the same record here, unlike in Converted, which must leave record_
  // untouched.
  if (record_ && record_->space != space) OMXConvertColor(record_, record_, space);
}

// Reads the other colour through the interface in the given space (one of
// the four the interface knows; RGB for any other) and takes it.
void XOMColorEx::Take(const ColorIF* other, OMXColorSpace space) {
  if (!record_) return;
  // The colour is gathered in a local record and then replaces the old one whole, space included.
  // A space outside the four cases therefore leaves this colour in RGB.
  OMXColor2_t value;
  switch (space) {
    case OMX_GREY:
      value = Blank(OMX_GREY);
      other->GetGreyColor(&value.c.byte[0]);
      break;
    case OMX_CMYK:
      value = Blank(OMX_CMYK);
      other->GetCMYKColor(&value.c.byte[0], &value.c.byte[1], &value.c.byte[2], &value.c.byte[3]);
      break;
    case OMX_HLS:
      value = Blank(OMX_HLS);
      other->GetHLSColor(&value.c.real[0], &value.c.real[1], &value.c.real[2]);
      break;
    default:
      value = Blank(OMX_RGB);
      other->GetRGBColor(&value.c.byte[0], &value.c.byte[1], &value.c.byte[2]);
      break;
  }
  *record_ = value;
}

void XOMColorEx::SetColor(const ColorIF* other) {
  Trace("SetColor");
  // Keeps this colour's space and has the other convert into it, whereas SetColorAndSpace takes
  // over the other's space.
  if (other && other != this) Take(other, GetColorSpace());
}

void XOMColorEx::SetColorAndSpace(const ColorIF* other) {
  Trace("SetColorAndSpace");
  if (other && other != this) Take(other, other->GetColorSpace());
}

// Without a record the colour counts as grey 0, in line with GetColorSpace.
OMXColor2_t XOMColorEx::Converted(OMXColorSpace space) const {
  OMXColor2_t value = record_ ? *record_ : Blank(OMX_GREY);
  if (value.space != space) {
    OMXColor2_t converted = Blank(space);
    OMXConvertColor(&value, &converted, space);
    return converted;
  }
  return value;
}

void XOMColorEx::GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const {
  Trace("GetRGBColor");
  if (!red || !green || !blue) return;
  OMXColor2_t v = Converted(OMX_RGB);
  *red = v.c.byte[0];
  *green = v.c.byte[1];
  *blue = v.c.byte[2];
}

void XOMColorEx::GetCMYKColor(unsigned char* cyan, unsigned char* magenta, unsigned char* yellow,
                              unsigned char* black) const {
  Trace("GetCMYKColor");
  if (!cyan || !magenta || !yellow || !black) return;
  OMXColor2_t v = Converted(OMX_CMYK);
  *cyan = v.c.byte[0];
  *magenta = v.c.byte[1];
  *yellow = v.c.byte[2];
  *black = v.c.byte[3];
}

void XOMColorEx::GetHLSColor(float* hue, float* lightness, float* saturation) const {
  Trace("GetHLSColor");
  if (!hue || !lightness || !saturation) return;
  OMXColor2_t v = Converted(OMX_HLS);
  *hue = v.c.real[0];
  *lightness = v.c.real[1];
  *saturation = v.c.real[2];
}

void XOMColorEx::GetGreyColor(unsigned char* grey) const {
  Trace("GetGreyColor");
  if (grey) *grey = Converted(OMX_GREY).c.byte[0];
}

OMXColorSpace XOMColorEx::GetColorSpace() const {
  Trace("GetColorSpace");
  return record_ ? record_->space : OMX_GREY;
}

int XOMColorEx::IsEqual(const ColorIF* other) const {
  Trace("IsEqual");
  if (!other || !record_) return 0;
  OMXColorSpace space = record_->space;
  // Take would read any further space as RGB, and the two records would then be in different
  // spaces, so such colours go to operator== instead.
  if (space != OMX_GREY && space != OMX_RGB && space != OMX_CMYK && space != OMX_HLS) return *this == *other;
  // The copy only provides a record to fill: for an RGB colour compared with a CMYK one, Take asks
  // the other for its RGB components and two RGB records are compared.
  XOMColorEx theirs(*this);
  theirs.Take(other, space);
  return OMXAreColorsEqual(record_, theirs.record_);
}

int XOMColorEx::operator==(const ColorIF& other) const {
  Trace("operator==");
  // The copy is made in the other's own space, with no conversion into this colour's space.
  XOMColorEx theirs(&other);
  return OMXAreColorsEqual(record_, theirs.record_);
}

XOMColor XOMColorEx::GetXOMColor() const {
  Trace("GetXOMColor");
  unsigned char r = 0, g = 0, b = 0;
  GetRGBColor(&r, &g, &b);
  return XOMColor(r, g, b);
}

OMXColor2_t* XOMColorEx::GetOMXColor() const {
  Trace("GetOMXColor");
  // Being a copy, the record is not affected by later setters; it is null if the allocation fails.
  return NewRecord(record_ ? *record_ : Blank(OMX_GREY));
}

OMXColor2_t* XOMColorEx::GetOMXColor(OMXColorSpace space) const {
  Trace("GetOMXColor");
  return NewRecord(Converted(space));
}
