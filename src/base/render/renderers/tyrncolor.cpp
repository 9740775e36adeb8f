// The colour object's members: constructors for every colour space, the colour interface forwarded to the value,
// conversion into a device colour, serialization into parse trees, and conversions between spaces.

#include "base/render/renderers/tyrncolor.h"

#include <cstring>
#include <new>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// Wraps one heap-allocated XOMColorEx in a tree object. The constructors allocate it without
// throwing and pass it to Adopt, so the pointer may be null, and members that use the value test
// it first. Writing goes from the value through ConvertToOMXColor2 into named leaves; reading
// finds the same names and goes back through the setters, which switch the space before storing
// components. The static conversions at the end need no tree object and work on a temporary value.
const char* Named(const char* name, const char* fallback) { return name ? name : fallback; }

// The overload picked decides the space: one byte makes grey, three bytes RGB, four bytes CMYK and
// three reals HLS. The result is null when the allocation fails, which Adopt accepts.
XOMColorEx* FromRecord(const OMXColor2_t& r) {
  switch (r.space) {
    case OMX_GREY:
      return new (std::nothrow) XOMColorEx(r.c.byte[0]);
    case OMX_RGB:
      return new (std::nothrow) XOMColorEx(r.c.byte[0], r.c.byte[1], r.c.byte[2]);
    case OMX_CMYK:
      return new (std::nothrow) XOMColorEx(r.c.byte[0], r.c.byte[1], r.c.byte[2], r.c.byte[3]);
    case OMX_HLS:
      return new (std::nothrow) XOMColorEx(r.c.real[0], r.c.real[1], r.c.real[2]);
    default:
      return new (std::nothrow) XOMColorEx();
  }
}

// The leaves of each space, in the order they are written.
struct SpaceLeaves {
  // Names past count are null, so loops over a row must stop at count.
  const char* names[4];
  int count;
};
// Indexed directly by the number of the colour space, so the rows must stay in the order of the
// OMX space values.
const SpaceLeaves kLeaves[] = {
    {{"Grey"}, 1},
    {{"Red", "Green", "Blue"}, 3},
    {{"Cyan", "Magenta", "Yellow", "Black"}, 4},
    {{"Hue", "Lum", "Sat"}, 3},
};

// The range test guards the table index and doubles as the test for a space that has components to
// write; any other number gives null.
const SpaceLeaves* LeavesOf(int space) { return space >= 0 && space <= 3 ? &kLeaves[space] : nullptr; }

}  // namespace

// Does not free an earlier value, so it is for constructors only, where color is still null.
void TYRNColor::Adopt(XOMColorEx* made) {
  color = made;
  mcRegisterTYRNClass("TYRNColor", "TYRNObject", nullptr);
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name) : TYRNObject(parent, Named(name, "TYRNColor - Black")) {
  Adopt(new (std::nothrow) XOMColorEx());
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, unsigned char grey)
    : TYRNObject(parent, Named(name, "TYRNColor - Gray")) {
  Adopt(new (std::nothrow) XOMColorEx(grey));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, unsigned char red, unsigned char green, unsigned char blue)
    : TYRNObject(parent, Named(name, "TYRNColor - RGB")) {
  Adopt(new (std::nothrow) XOMColorEx(red, green, blue));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, unsigned char cyan, unsigned char magenta,
                     unsigned char yellow, unsigned char black)
    : TYRNObject(parent, Named(name, "TYRNColor - CMYK")) {
  Adopt(new (std::nothrow) XOMColorEx(cyan, magenta, yellow, black));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, float hue, float lightness, float saturation)
    : TYRNObject(parent, Named(name, "TYRNColor - HLS")) {
  Adopt(new (std::nothrow) XOMColorEx(hue, lightness, saturation));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, const XOMColor* xomColor)
    : TYRNObject(parent, Named(name, "TYRNColor - XOMColor")) {
  Adopt(new (std::nothrow) XOMColorEx(xomColor));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, const TYRNColor* other)
    : TYRNObject(parent, Named(name, "TYRNColor - TYRNColor")) {
  // The cast selects the constructor that takes a ColorIF; a null other stays null through it.
  Adopt(new (std::nothrow) XOMColorEx(static_cast<const ColorIF*>(other)));
}

TYRNColor::TYRNColor(TYRNObject* parent, const char* name, OMXColor2_t record)
    : TYRNObject(parent, Named(name, "TYRNColor - OMXColor")) {
  Adopt(FromRecord(record));
}

TYRNColor::TYRNColor(const TYRNColor& other) : TYRNObject(nullptr, other.GetNameRef()), ColorIF(other) {
  // Copies the value, not the pointer, since each object deletes its own. A copy of an empty
  // colour is empty too.
  Adopt(other.color ? new (std::nothrow) XOMColorEx(*other.color) : nullptr);
}

TYRNColor& TYRNColor::operator=(const TYRNColor& other) {
  // Assigns into the value already owned, so no allocation can fail here. If either side is empty
  // the target keeps what it had.
  if (this != &other && color && other.color) *color = *other.color;
  return *this;
}

TYRNColor::~TYRNColor() { delete color; }

// ---- colour interface ----

void TYRNColor::SetGreyColor(unsigned char grey) {
  if (!color) return;
  // The switch has to be made here, as the value's setter leaves the space alone: a CMYK colour
  // given a grey must report grey afterwards. The three setters below follow the same order.
  color->SetColorSpace(OMX_GREY);
  color->SetGreyColor(grey);
}

void TYRNColor::SetRGBColor(unsigned char red, unsigned char green, unsigned char blue) {
  if (!color) return;
  color->SetColorSpace(OMX_RGB);
  color->SetRGBColor(red, green, blue);
}

void TYRNColor::SetCMYKColor(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black) {
  if (!color) return;
  color->SetColorSpace(OMX_CMYK);
  color->SetCMYKColor(cyan, magenta, yellow, black);
}

void TYRNColor::SetHLSColor(float hue, float lightness, float saturation) {
  if (!color) return;
  color->SetColorSpace(OMX_HLS);
  color->SetHLSColor(hue, lightness, saturation);
}

void TYRNColor::SetColorSpace(OMXColorSpace space) {
  if (color) color->SetColorSpace(space);
}

void TYRNColor::SetColor(const ColorIF* other) {
  // No switch of space is made here, unlike in the component setters; SetColorAndSpace is the call
  // that carries the space over.
  if (color && other) color->SetColor(other);
}

void TYRNColor::SetColorAndSpace(const ColorIF* other) {
  if (color && other) color->SetColorAndSpace(other);
}

void TYRNColor::GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const {
  // An empty colour writes nothing, so callers that may hold one must preset their variables. The
  // other component getters behave the same way.
  if (color) color->GetRGBColor(red, green, blue);
}

void TYRNColor::GetCMYKColor(unsigned char* cyan, unsigned char* magenta, unsigned char* yellow,
                             unsigned char* black) const {
  if (color) color->GetCMYKColor(cyan, magenta, yellow, black);
}

void TYRNColor::GetHLSColor(float* hue, float* lightness, float* saturation) const {
  if (color) color->GetHLSColor(hue, lightness, saturation);
}

void TYRNColor::GetGreyColor(unsigned char* grey) const {
  if (color) color->GetGreyColor(grey);
}

// An empty colour reports grey, so this answer alone does not show that a value exists.
OMXColorSpace TYRNColor::GetColorSpace() const { return color ? color->GetColorSpace() : OMX_GREY; }

int TYRNColor::IsEqual(const ColorIF* other) const {
  // The spaces are compared before the components, so a grey and an RGB black are unequal here. An
  // empty colour equals nothing, not even itself.
  if (!color || !other || other->GetColorSpace() != GetColorSpace()) return 0;
  return color->IsEqual(other);
}

// Unlike IsEqual, makes no test of the spaces itself and leaves the whole comparison to the value.
int TYRNColor::operator==(const ColorIF& other) const { return color ? (*color == other) : 0; }

XOMColor TYRNColor::GetXOMColor() const { return color ? color->GetXOMColor() : XOMColor(0, 0, 0); }

void TYRNColor::ConvertToOMXColor2(OMXColor2_t* out) const {
  if (!out) return;
  out->word = 0;
  const OMXColorSpace space = GetColorSpace();
  // The pointer needs its own test because an empty colour reports grey, which does have leaves.
  // On this return the record's space, palette and components are as the caller left them.
  if (!color || !LeavesOf(space)) return;
  switch (space) {
    case OMX_GREY:
      GetGreyColor(&out->c.byte[0]);
      break;
    case OMX_RGB:
      // The fourth byte is not written for RGB, nor the last three for grey; a caller who needs
      // them defined clears the record first, as Serialize does.
      GetRGBColor(&out->c.byte[0], &out->c.byte[1], &out->c.byte[2]);
      break;
    case OMX_CMYK:
      GetCMYKColor(&out->c.byte[0], &out->c.byte[1], &out->c.byte[2], &out->c.byte[3]);
      break;
    default:
      GetHLSColor(&out->c.real[0], &out->c.real[1], &out->c.real[2]);
      break;
  }
  out->space = space;
  out->palette = nullptr;
}

// ---- parse trees ----

int TYRNColor::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  const OMXColorSpace space = GetColorSpace();
  tree->AddChild(new PTNInteger("ColorSpace", space));
  // An empty colour still writes its ColorSpace, but no leaves, and the answer is 1. Deserialize
  // accepts such a node and takes only the space from it.
  const SpaceLeaves* leaves = color ? LeavesOf(space) : nullptr;
  if (!leaves) return 1;
  OMXColor2_t record;
  std::memset(&record, 0, sizeof record);
  ConvertToOMXColor2(&record);
  // Leaf i carries component i of the record, so the names must follow the component order: RGB
  // 255, 128, 0 becomes Red 255, Green 128, Blue 0. Only HLS uses the reals.
  for (int i = 0; i < leaves->count; ++i) {
    if (space == OMX_HLS)
      tree->AddChild(new PTNDouble(leaves->names[i], record.c.real[i]));
    else
      tree->AddChild(new PTNInteger(leaves->names[i], record.c.byte[i]));
  }
  return 1;
}

int TYRNColor::Deserialize(const PTNSubTree* node) {
  if (!node) return 0;
  // Read back through the registry, the colour comes with its object's
  // node, which keeps the leaves in its InstanceInfo.
  const PTNSubTree* tree = node;
  if (!tree->GetChild("ColorSpace"))
    tree = static_cast<const PTNSubTree*>(node->GetChild("InstanceInfo", "PTNSubTree"));
  if (!tree || !tree->GetChild("ColorSpace")) return 0;
  const int space = tree->GetChildAsInteger("ColorSpace");
  // Done before the leaves are looked for, so a node with nothing but ColorSpace still changes the
  // space and counts as read.
  SetColorSpace(static_cast<OMXColorSpace>(space));
  const SpaceLeaves* leaves = LeavesOf(space);
  if (!leaves || !color) return 1;
  // All leaves must be present before one is used: an RGB node without Blue sets no component at
  // all, instead of mixing read and unset values.
  for (int i = 0; i < leaves->count; ++i)
    if (!tree->GetChild(leaves->names[i])) return 1;
  unsigned char b[4];
  float f[3];
  for (int i = 0; i < leaves->count; ++i) {
    // Integer leaves keep their low eight bits only: 300 is read as 44 and -1 as 255.
    if (space == OMX_HLS)
      f[i] = static_cast<float>(tree->GetChildAsDouble(leaves->names[i]));
    else
      b[i] = static_cast<unsigned char>(tree->GetChildAsInteger(leaves->names[i]) & 0xFF);
  }
  // Only spaces that have leaves get this far, so default can only be HLS.
  switch (space) {
    case OMX_GREY:
      SetGreyColor(b[0]);
      break;
    case OMX_RGB:
      SetRGBColor(b[0], b[1], b[2]);
      break;
    case OMX_CMYK:
      SetCMYKColor(b[0], b[1], b[2], b[3]);
      break;
    default:
      SetHLSColor(f[0], f[1], f[2]);
      break;
  }
  return 1;
}

TYRNObject* TYRNColor::CreateTYRNColor(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo) {
  TYRNColor* made = new (std::nothrow) TYRNColor(parent, name);
  if (!made) return nullptr;
  // The object already has its parent at this point, so a failed read must destroy it again. A
  // null instanceInfo ends here too. An object whose value could not be allocated passes, as
  // Deserialize needs only the ColorSpace leaf to answer 1.
  if (!made->Deserialize(instanceInfo)) {
    made->DestroyNow();
    return nullptr;
  }
  return made;
}

// ---- conversions through a temporary colour value ----

void TYRNColor::Rgb2Gray(unsigned char r, unsigned char g, unsigned char b, unsigned char* grey) {
  // The temporary is built in the source space and read in the target space, so the value class
  // does the arithmetic. The conversions below work the same way.
  XOMColorEx(r, g, b).GetGreyColor(grey);
}
void TYRNColor::Gray2Rgb(unsigned char grey, unsigned char* r, unsigned char* g, unsigned char* b) {
  XOMColorEx(grey).GetRGBColor(r, g, b);
}
void TYRNColor::Gray2Cmyk(unsigned char grey, unsigned char* c, unsigned char* m, unsigned char* y, unsigned char* k) {
  XOMColorEx(grey).GetCMYKColor(c, m, y, k);
}
void TYRNColor::Cmyk2Gray(unsigned char c, unsigned char m, unsigned char y, unsigned char k, unsigned char* grey) {
  XOMColorEx(c, m, y, k).GetGreyColor(grey);
}
void TYRNColor::Cmyk2Rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k, unsigned char* r,
                         unsigned char* g, unsigned char* b) {
  XOMColorEx(c, m, y, k).GetRGBColor(r, g, b);
}
void TYRNColor::Rgb2Cmyk(unsigned char r, unsigned char g, unsigned char b, unsigned char* c, unsigned char* m,
                         unsigned char* y, unsigned char* k) {
  XOMColorEx(r, g, b).GetCMYKColor(c, m, y, k);
}
void TYRNColor::Rgb2Hls(unsigned char r, unsigned char g, unsigned char b, float* h, float* l, float* s) {
  XOMColorEx(r, g, b).GetHLSColor(h, l, s);
}
void TYRNColor::Hls2Rgb(float h, float l, float s, unsigned char* r, unsigned char* g, unsigned char* b) {
  // Float arguments select the HLS constructor, the same one behind the class's own HLS
  // constructor, so the component ranges given there hold here as well.
  XOMColorEx(h, l, s).GetRGBColor(r, g, b);
}
void TYRNColor::Cmyk2Hls(unsigned char c, unsigned char m, unsigned char y, unsigned char k, float* h, float* l,
                         float* s) {
  XOMColorEx(c, m, y, k).GetHLSColor(h, l, s);
}
void TYRNColor::Hls2Cmyk(float h, float l, float s, unsigned char* c, unsigned char* m, unsigned char* y,
                         unsigned char* k) {
  XOMColorEx(h, l, s).GetCMYKColor(c, m, y, k);
}
void TYRNColor::Hls2Gray(float h, float l, float s, unsigned char* grey) { XOMColorEx(h, l, s).GetGreyColor(grey); }
void TYRNColor::Gray2Hls(unsigned char grey, float* h, float* l, float* s) { XOMColorEx(grey).GetHLSColor(h, l, s); }
