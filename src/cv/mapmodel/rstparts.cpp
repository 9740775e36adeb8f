// The part objects of the default style table.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/rstdefault.h"

namespace {

// How a value is kept, read from the ART part and written back.
enum FieldKind { kDouble, kInteger, kText, kSymbolId, kSymbolFile, kAnchor };

// Describes one value of a part: its key in the saved tree and in the getters, how it is stored,
// and which ART parameter it goes to. Construction, saving, reading and applying all walk these
// descriptions, so a new value usually needs only a new row.
struct Field {
  const char* key;
  FieldKind kind;
  int paramId;  // -1: kept in the object only
  // Matters only in ReadFromTree: a missing required key rejects the whole part, while a missing
  // optional key leaves the value as it was.
  int required;
};

}  // namespace

// Every kind of part is the same C++ class, RSTPart, told apart by one of these records. The super
// link gives inheritance: a part carries the fields of its own record and of all records above it.
struct RSTPartClass {
  const char* name;
  const RSTPartClass* super;
  int primitive;
  // Added to the part number when the ART part is built: part number 2 of a solid line, with
  // offset 25, is built with 27.
  int priorityOffset;
  const Field* fields;
  int fieldCount;
  // Make and CreateARTPart refuse such a class; it exists only to be inherited from.
  int abstract;
};

namespace {

const Field kSimplePoint[] = {{"Scale", kDouble, ART_PARAM_SCALE, 1}};
// Both rows name the same ART parameter, because ART keeps the symbol's id and file name in one
// structure. The work is done under SymbolId, and the SymbolFileName row is passed over when
// reading from or writing to the ART part.
const Field kPointSymbol[] = {{"SymbolId", kSymbolId, ART_PARAM_SYMBOLID, 1},
                              {"SymbolFileName", kSymbolFile, ART_PARAM_SYMBOLID, 1}};
const Field kSpaced[] = {{"Step", kDouble, ART_PARAM_STEP, 0},
                         {"Offset", kDouble, ART_PARAM_OFFSET, 0},
                         {"Angle", kDouble, ART_PARAM_ANGLE, 0},
                         {"Distance-From-Axis", kDouble, ART_PARAM_DISTANCE, 0},
                         {"Orientation", kInteger, ART_PARAM_ORIENTATION, 0}};
const Field kArrowhead[] = {{"Angle", kDouble, ART_PARAM_ANGLE, 0},
                            {"Distance-From-Axis", kDouble, ART_PARAM_DISTANCE, 0},
                            {"Orientation", kInteger, ART_PARAM_ORIENTATION, 0},
                            {"Node", kInteger, ART_PARAM_NODE, 0}};
const Field kPatterned[] = {{"XSpacing", kDouble, ART_PARAM_XSPACING, 0},
                            {"YSpacing", kDouble, ART_PARAM_YSPACING, 0},
                            {"XOffset", kDouble, ART_PARAM_XOFFSET, 0},
                            {"YOffset", kDouble, ART_PARAM_YOFFSET, 0}};
const Field kTransparent[] = {{"Opacity", kDouble, ART_PARAM_OPACITY, 1}};
const Field kSimpleLine[] = {{"Width", kDouble, ART_PARAM_WIDTH, 0},
                             {"Distance-From-Axis", kDouble, ART_PARAM_DISTANCE, 0}};
const Field kComplexLine[] = {{"JoinStyle", kInteger, ART_PARAM_JOINSTYLE, 0},
                              {"EndStyle", kInteger, ART_PARAM_ENDSTYLE, 0}};
const Field kDash[] = {{"Offset", kDouble, ART_PARAM_OFFSET, 0},
                       {"Dash-Length", kDouble, ART_PARAM_DASH, 0},
                       {"Space-Length", kDouble, ART_PARAM_SPACE, 0}};
const Field kDotted[] = {{"Step", kDouble, ART_PARAM_STEP, 0}, {"Offset", kDouble, ART_PARAM_OFFSET, 0}};
// JustifySize has no ART parameter. It is saved and read with the settings but never reaches the
// style.
const Field kVectorText[] = {{"Font", kText, ART_PARAM_FONT, 0},
                             {"Size", kDouble, ART_PARAM_SIZE, 0},
                             {"Alignment", kAnchor, ART_PARAM_ALIGNMENT, 0},
                             {"JustifySize", kDouble, -1, 0}};

// Expands to two initialisers, the array and its length, so that fields and fieldCount cannot
// drift apart.
#define FIELDS(a) a, static_cast<int>(sizeof a / sizeof a[0])
// The root of every chain. It is not in kClasses, which is why ClassNamed tests for it separately.
const RSTPartClass kPart = {"RSTPart", nullptr, 0, 0, nullptr, 0, 1};
const RSTPartClass kSimplePointPart = {"RSTSimplePointPart", &kPart, 1200, 25, FIELDS(kSimplePoint), 0};
const RSTPartClass kPointSymbolPart = {"RSTPointSymbolPart", &kSimplePointPart, 1200, 50, FIELDS(kPointSymbol), 0};
const RSTPartClass kSpacedSymbolPart = {"RSTSpacedSymbolPart", &kPointSymbolPart, 30, 50, FIELDS(kSpaced), 0};
const RSTPartClass kArrowheadPart = {"RSTArrowheadSymbolPart", &kPointSymbolPart, 50, 25, FIELDS(kArrowhead), 0};
const RSTPartClass kPatternedPart = {"RSTPatternedFillPart", &kPointSymbolPart, 110, 0, FIELDS(kPatterned), 0};
const RSTPartClass kSolidPolygonPart = {"RSTSolidPolygonPart", &kPart, 1100, 0, nullptr, 0, 0};
const RSTPartClass kTransparentPart = {"RSTTransparentPolygonPart", &kPart, 1100, 0, FIELDS(kTransparent), 0};
const RSTPartClass kSimpleLinePart = {"RSTSimpleLinePart", &kPart, 1010, 25, FIELDS(kSimpleLine), 0};
const RSTPartClass kComplexLinePart = {"RSTComplexLinePart", &kSimpleLinePart, 1010, 25, FIELDS(kComplexLine), 0};
const RSTPartClass kDashPart = {"RSTDashLinePart", &kSimpleLinePart, 25, 25, FIELDS(kDash), 0};
const RSTPartClass kDottedPart = {"RSTDottedLinePart", &kSimpleLinePart, 40, 25, FIELDS(kDotted), 0};
const RSTPartClass kTextPart = {"RSTVectorTextPart", &kPart, 310, 25, FIELDS(kVectorText), 0};
#undef FIELDS

// In registration order; the arrowhead part comes last.
const RSTPartClass* const kClasses[] = {&kSimplePointPart,  &kPointSymbolPart, &kSpacedSymbolPart, &kPatternedPart,
                                        &kSolidPolygonPart, &kTransparentPart, &kSimpleLinePart,   &kComplexLinePart,
                                        &kDashPart,         &kDottedPart,      &kTextPart,         &kArrowheadPart};

struct PrimitiveClass {
  int primitive;
  const RSTPartClass* kind;
  const char* objectName;
};
// Three primitives are shared by two classes: 1010, 1100 and 1200. Each is mapped to the class
// with more values, so that nothing read from the ART part is lost: 1100 becomes the transparent
// polygon, which has an opacity, not the solid one.
const PrimitiveClass kByPrimitive[] = {{25, &kDashPart, "Line - Dash"},
                                       {30, &kSpacedSymbolPart, "Line - Spaced Symbols"},
                                       {40, &kDottedPart, "Line - Dotted"},
                                       {50, &kArrowheadPart, "Line - Arrowhead"},
                                       {110, &kPatternedPart, "Polygon - Patterned Fill"},
                                       {310, &kTextPart, "Vector - Text"},
                                       {1010, &kComplexLinePart, "Line - Solid"},
                                       {1100, &kTransparentPart, "Polygon - Fill"},
                                       {1200, &kPointSymbolPart, "Point - Symbol"}};

// Case does not matter in class names. The abstract root can be returned too, so a caller that
// wants to create an object must check for that.
const RSTPartClass* ClassNamed(const char* name) {
  if (!name) return nullptr;
  if (strcasecmp(name, kPart.name) == 0) return &kPart;
  for (const RSTPartClass* c : kClasses)
    if (strcasecmp(name, c->name) == 0) return c;
  return nullptr;
}

// A class counts as being among itself, so the point symbol class passes the test in Make as well
// as those derived from it.
int IsAmongClass(const RSTPartClass* kind, const RSTPartClass* base) {
  for (; kind; kind = kind->super)
    if (kind == base) return 1;
  return 0;
}

void PostSymbolFileProblem(const char* fileName) {
  PostMessageF("@InitialDisplay-ProblemLoadingSymbolFile:\n*** Initial Display ***\n\tUnable to load the file: %s",
               fileName ? fileName : "");
}

}  // namespace

// One slot type serves all kinds: d holds doubles, i holds integers, alignments and symbol ids,
// and text holds texts and file names. The text is a heap copy owned by the part.
struct RSTPart::Value {
  const Field* field;
  double d;
  int i;
  char* text;
};

// ---- construction ----

RSTPart::RSTPart(const RSTPartClass* kind_, TYRNObject* owner, const char* name, int number)
    : TYRNObject(owner, name), kind(kind_), partNumber(number) {
  for (const RSTPartClass* c = kind; c; c = c->super) valueCount += c->fieldCount;
  // The empty brackets zero the array, so unset texts are null and may be freed. A class without
  // fields still gets one element.
  values = new Value[valueCount > 0 ? valueCount : 1]();
  // Super classes' values first, as they are written.
  int at = valueCount;
  // The walk goes from the class up to the root, so the array is filled from its end. An arrowhead
  // has 4 + 2 + 1 = 7 values: its own take places 3 to 6, the symbol's 1 and 2, and Scale place 0.
  for (const RSTPartClass* c = kind; c; c = c->super) {
    at -= c->fieldCount;
    for (int f = 0; f < c->fieldCount; ++f) values[at + f].field = &c->fields[f];
  }
  // A scale of zero would be the result of the zeroed array, so classes that have one start from 1
  // instead.
  if (Value* scale = FindValue("Scale")) scale->d = 1.0;
}

RSTPart::RSTPart(const RSTPartClass* kind_, TYRNObject* owner, const char* name, ARTStyle_t* style_, ARTPart_t* part_)
    : RSTPart(kind_, owner, name, -1) {
  style = style_;
  part = part_;
  // The delegated constructor was given -1; the real number is the place the part already has in
  // its style.
  partNumber = ARTGetPartIndex(style, part);
  for (int v = 0; v < valueCount; ++v) {
    Value& value = values[v];
    const Field* f = value.field;
    // The file name is filled in together with the symbol id below, and values without an ART
    // parameter keep their defaults.
    if (f->paramId < 0 || f->kind == kSymbolFile) continue;
    switch (f->kind) {
      case kDouble:
        ARTGetPartParam(part, f->paramId, &value.d);
        break;
      case kInteger: {
        int32_t n = 0;
        // Goes through a local so that a parameter the part does not have leaves the value
        // untouched.
        if (ARTGetPartParam(part, f->paramId, &n) == 0) value.i = n;
        break;
      }
      case kText: {
        const char* text = nullptr;
        if (ARTGetPartParam(part, f->paramId, &text) == 0 && text) value.text = _HString(text);
        break;
      }
      case kAnchor: {
        const ARTAnchor_t* anchor = nullptr;
        if (ARTGetPartParam(part, f->paramId, &anchor) == 0 && anchor) value.i = anchor->alignment;
        break;
      }
      case kSymbolId: {
        const ARTSymbolStruct_t* symbol = nullptr;
        if (ARTGetPartParam(part, f->paramId, &symbol) != 0 || !symbol) break;
        // One structure delivers both values, so the file name is set here as well. Linking needs
        // the owner chain up to the table, which the base constructor has already set.
        value.i = symbol->id;
        if (Value* file = FindValue("SymbolFileName")) {
          std::free(file->text);
          file->text = symbol->fileName ? _HString(symbol->fileName) : nullptr;
          // A symbol file that cannot be opened leaves the object standing.
          if (file->text && *file->text && !LinkSymbolFile(file->text)) PostSymbolFileProblem(file->text);
        }
        break;
      }
      default:
        break;
    }
  }
}

RSTPart::~RSTPart() {
  // Values of other kinds have a null text, which free accepts.
  for (int v = 0; v < valueCount; ++v) std::free(values[v].text);
  delete[] values;
}

const char* RSTPart::GetClassName() const { return kind->name; }

RSTPart* RSTPart::ForARTPart(TYRNObject* owner, ARTStyle_t* style, ARTPart_t* part) {
  // Null comes back for a missing part and also for a primitive that the table above does not
  // list.
  if (!part) return nullptr;
  for (const PrimitiveClass& p : kByPrimitive)
    if (p.primitive == part->primitive) return new RSTPart(p.kind, owner, p.objectName, style, part);
  return nullptr;
}

RSTPart* RSTPart::Make(const char* className, TYRNObject* owner, const char* name, int number) {
  const RSTPartClass* kind = ClassNamed(className);
  if (!kind || kind->abstract) return nullptr;
  auto* object = new RSTPart(kind, owner, name, number);
  // Can only run once the object has its owner, since the default symbol is looked up through the
  // parents.
  if (IsAmongClass(kind, &kPointSymbolPart)) object->TakeSymbolDefaults();
  return object;
}

TYRNObject* RSTPart::CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree, const char* className) {
  if (!tree) return nullptr;
  RSTPart* object = Make(className, owner, name, -1);
  if (!object) return nullptr;
  // A tree without a part number or a required value gives no part. The half-filled object is
  // destroyed so that it does not remain with its owner.
  if (!object->ReadFromTree(tree)) {
    object->DestroyNow();
    return nullptr;
  }
  return object;
}

// ---- values ----

RSTPart::Value* RSTPart::FindValue(const char* key) const {
  // Keys must match exactly, unlike class names. No key occurs twice along a chain of classes, so
  // the first match is the only one.
  for (int v = 0; v < valueCount; ++v)
    if (std::strcmp(values[v].field->key, key) == 0) return &values[v];
  return nullptr;
}

// An unknown key gives 0, and so does the key of an integer or text value, because only the double
// slot is read.
double RSTPart::GetDouble(const char* key) const {
  const Value* v = FindValue(key);
  return v ? v->d : 0.0;
}

int RSTPart::GetInteger(const char* key) const {
  const Value* v = FindValue(key);
  return v ? v->i : 0;
}

// The text stays the part's own: the pointer is good only until the value is replaced or the part
// is destroyed.
const char* RSTPart::GetText(const char* key) const {
  const Value* v = FindValue(key);
  return v ? v->text : nullptr;
}

RSTDefault* RSTPart::Table() const {
  // The table is expected two levels up, as the parent of the part's rep code. A part placed
  // anywhere else has no table, and nothing can then be linked for it.
  const TYRNObject* repCode = GetParent();
  TYRNObject* table = repCode ? repCode->GetParent() : nullptr;
  return table && table->IsA("RSTDefault") ? static_cast<RSTDefault*>(table) : nullptr;
}

int RSTPart::LinkSymbolFile(const char* fileName) {
  RSTDefault* table = Table();
  // Without a table the answer is 0, the same as a failed link, so ReadFromTree rejects a symbol
  // part that stands outside a table.
  return table ? table->LinkSymbolDataSet(fileName) : 0;
}

void RSTPart::TakeSymbolDefaults() {
  RSTDefault* table = Table();
  if (!table) return;
  Value* id = FindValue("SymbolId");
  Value* file = FindValue("SymbolFileName");
  // Symbol 50005 is preferred when the table has it; otherwise the first symbol found from index 0
  // of its style list is taken.
  if (id) id->i = table->SymbolExists(50005) ? 50005 : ARTGetFirstSymbolUsingIndex(table->GetREPStyleList(), 0);
  // A table without symbol files leaves the file name as it was, while the id has been set all the
  // same.
  const char* first = table->GetSymbolFileName(0);
  if (file && first) {
    std::free(file->text);
    file->text = _HString(first);
  }
}

// ---- tree ----

int RSTPart::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // ReadFromTree takes the presence of this key as the sign of a valid part, so it has to be
  // written whatever the class.
  tree->AddChild(new PTNInteger("PartNumber", partNumber));
  for (int v = 0; v < valueCount; ++v) {
    const Value& value = values[v];
    const char* key = value.field->key;
    switch (value.field->kind) {
      case kDouble:
        tree->AddChild(new PTNDouble(key, value.d));
        break;
      case kInteger:
      case kAnchor:
      case kSymbolId:
        tree->AddChild(new PTNInteger(key, value.i));
        break;
      case kText:
        // A null text writes no key, and since text fields are optional, reading it back gives
        // null again.
        if (value.text) tree->AddChild(new PTNString(key, value.text));
        break;
      case kSymbolFile: {
        // A file of the installation is written by its bare name, so that
        // the settings move with the installation.
        const char* stored = value.text ? value.text : "";
        // If the stored path is "/app/etc/map.sym" and the search for "map.sym" finds that same
        // path, only "map.sym" is written. If it finds another file or none, the full path stays.
        // An empty name is still written, because the key is required.
        const char* slash = std::strrchr(stored, '/');
        const char* base = slash ? slash + 1 : stored;
        HeapText found(*base ? IMPFindFile("etc", base) : nullptr);
        tree->AddChild(new PTNString(key, found && strcasecmp(found.get(), stored) == 0 ? base : stored));
        break;
      }
    }
  }
  return 1;
}

int RSTPart::ReadFromTree(const PTNSubTree* tree) {
  // Nothing is changed before this test, but a failure further down leaves the values read so far
  // in place. CreateFromTree therefore throws the object away.
  if (!tree || !tree->GetChild("PartNumber")) return 0;
  partNumber = tree->GetChildAsInteger("PartNumber");
  for (int v = 0; v < valueCount; ++v) {
    Value& value = values[v];
    const char* key = value.field->key;
    if (!tree->GetChild(key)) {
      if (value.field->required) return 0;
      continue;
    }
    switch (value.field->kind) {
      case kDouble:
        value.d = tree->GetChildAsDouble(key);
        break;
      case kInteger:
      case kAnchor:
      case kSymbolId:
        value.i = tree->GetChildAsInteger(key);
        break;
      case kText:
      case kSymbolFile: {
        const char* text = tree->GetChildAsString(key);
        // The old text is released first, so reading into a part that already has values does not
        // leak.
        std::free(value.text);
        value.text = text ? _HString(text) : nullptr;
        break;
      }
    }
  }
  // The steps depend on their order: first a name is made sure of, then it is turned into a path
  // that exists, and only then is the file linked to the table.
  if (Value* file = FindValue("SymbolFileName")) {
    // Settings written where the installation had no symbol file name
    // none: the part takes the table's default symbol, as a new one does,
    // rather than leave its points undrawn.
    if (!file->text || !*file->text) TakeSymbolDefaults();
    // This undoes the shortening done in Serialize: a bare name that does not exist as it stands
    // is searched for in "etc". If the search fails the name is kept, and the message below can
    // show it.
    if (file->text && access(file->text, F_OK) != 0) {
      if (char* found = IMPFindFile("etc", file->text)) {
        std::free(file->text);
        // The part takes over the found path and frees it later like any other text.
        file->text = found;
      }
    }
    if (!file->text || !LinkSymbolFile(file->text)) {
      // Without a name there is no file the user could mend; the message
      // would only open the message centre at every start.
      if (file->text && *file->text) PostSymbolFileProblem(file->text);
      return 0;
    }
  }
  return 1;
}

// ---- the ART part ----

void RSTPart::CreateARTPart() {
  // Needs a style and does nothing when the part is already bound, so a repeated call adds no
  // second ART part.
  if (part || kind->abstract || !style) return;
  ARTPart_t* made = ARTBuildPart(partNumber + kind->priorityOffset, kind->primitive, 0, nullptr);
  if (!made) return;
  // A text part is built again with a font and a size of 1. ApplyToARTPart later overwrites the
  // size, and the font too when the part has one.
  if (kind == &kTextPart) {
    ARTParamArg_t args[] = {{ARTGetParamNameByIndex(ART_PARAM_FONT), ART_TYPE_FONT, ARTValue_t::Ptr("ZYQ Roman")},
                            {ARTGetParamNameByIndex(ART_PARAM_SIZE), ART_TYPE_DOUBLE, ARTValue_t::Double(1.0)},
                            {nullptr, 0, ARTValue_t{}}};
    ARTDestroyPart(made);
    made = ARTBuildPart(partNumber + kind->priorityOffset, kind->primitive, 2, args);
    if (!made) return;
  }
  // The style owns the part once it has been added; a part it refuses must be destroyed here.
  if (!ARTAddPart(style, made)) ARTDestroyPart(made);
}

void RSTPart::ApplyToARTPart() {
  if (!style) return;
  int index = partNumber;
  // The ART part must already stand at this index, so CreateARTPart has to come first for a new
  // part.
  if (!ARTGetPart(style, index)) return;
  auto set = [&](int paramId, int type, const ARTValue_t& value) {
    // Setting a parameter hands back the part to be used from then on, so the stored pointer has
    // to follow it. A null answer leaves the pointer alone.
    if (ARTPart_t* changed = ARTSetStyleParam(style, index, paramId, type, value)) part = changed;
  };
  if (TYRNColor* colour = GetColourChild()) {
    OMXColor2_t value;
    colour->ConvertToOMXColor2(&value);
    set(ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&value));
  }
  for (int v = 0; v < valueCount; ++v) {
    const Value& value = values[v];
    const Field* f = value.field;
    // Skips values such as JustifySize that have no place in the ART part.
    if (f->paramId < 0) continue;
    switch (f->kind) {
      case kDouble:
        set(f->paramId, ARTGetParamType(f->paramId), ARTValue_t::Double(value.d));
        break;
      case kInteger:
        set(f->paramId, ARTGetParamType(f->paramId), ARTValue_t::Int(value.i));
        break;
      case kText:
        // With no font of its own, the part keeps the one given by CreateARTPart.
        if (value.text) set(f->paramId, ARTGetParamType(f->paramId), ARTValue_t::Ptr(value.text));
        break;
      case kAnchor: {
        ARTAnchor_t anchor{value.i, 0.0};
        set(f->paramId, ART_TYPE_ANCHOR, ARTValue_t::Ptr(&anchor));
        break;
      }
      case kSymbolId: {
        const Value* file = FindValue("SymbolFileName");
        // Joins the two values again into the single structure that ART expects, which is why the
        // case for the file name below does nothing.
        ARTSymbolStruct_t symbol{value.i, file ? file->text : nullptr};
        set(f->paramId, ART_TYPE_SYMBOL, ARTValue_t::Ptr(&symbol));
        break;
      }
      case kSymbolFile:
        break;
    }
  }
  // If no parameter was set, the pointer still has to be fetched from the style.
  if (!part) part = ARTGetPart(style, index);
}

ARTPart_t* RSTPart::GetARTPart() {
  if (style) return nullptr;
  TYRNObject* owner = GetParent();
  if (!owner || !owner->IsA("RSTRepCode")) return nullptr;
  auto* repCode = static_cast<RSTRepCode*>(owner);
  style = repCode->GetStyle();
  if (!style) return nullptr;
  // A number out of range means append: in a style with two parts, 0 and 1, both -1 and 7 become
  // 2.
  if (partNumber < 0 || partNumber > style->partCount) partNumber = style->partCount;
  // The order matters: creation uses the style and the corrected number, and applying the values
  // needs the part to be in the style.
  CreateARTPart();
  ApplyToARTPart();
  part = ARTGetPart(style, partNumber);
  RSTDefault* table = repCode->GetTable();
  // Only the first part names the style, so further parts do not repeat it. Codes 0, 1 and 2 index
  // the names of point, line and polygon; other codes get no name here.
  if (partNumber == 0 && table && repCode->GetRepCode() >= 0 && repCode->GetRepCode() < 3) {
    static const char* const names[3] = {"Default-Point", "Default-Line", "Default-Polygon"};
    ARTSetStyleName(table->GetREPStyleList(), style, names[repCode->GetRepCode()]);
  }
  return part;
}

TYRNColor* RSTPart::GetColourChild() const {
  char name[256];
  // The name is derived from the part's own, such as "Line - Dash-Color". SetColour must build it
  // in exactly the same way, or it would add a second colour child instead of changing the first.
  std::snprintf(name, sizeof name, "%s-Color", GetNameRef() ? GetNameRef() : "");
  TYRNObject* child = GetNamedChild(name);
  return child && child->IsA("TYRNColor") ? static_cast<TYRNColor*>(child) : nullptr;
}

void RSTPart::SetColour(const TYRNColor* colour) {
  if (!colour) return;
  TYRNColor* child = GetColourChild();
  // The child is created once with the part as its parent; later calls only overwrite its value.
  if (!child) {
    char name[256];
    std::snprintf(name, sizeof name, "%s-Color", GetNameRef() ? GetNameRef() : "");
    child = new TYRNColor(this, name);
  }
  *child = *colour;
  // Before the part is bound there is no ART part to change. The colour then waits in the child
  // until ApplyToARTPart passes it on.
  if (style && part) {
    OMXColor2_t value;
    child->ConvertToOMXColor2(&value);
    if (ARTPart_t* changed = ARTSetStyleParam(style, ARTGetPartIndex(style, part), ART_PARAM_COLOR, ART_TYPE_COLOR,
                                              ARTValue_t::Ptr(&value)))
      part = changed;
  }
}

// ---- registration ----

namespace {

// The registry's create function is not told which class is wanted, so each class needs a function
// of its own. The number N fixes the entry of kClasses.
template <int N>
TYRNObject* CreatePartFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree) {
  return RSTPart::CreateFromTree(owner, name, tree, kClasses[N]->name);
}

// Expands into a table in which entry i creates kClasses[i]. A class added there needs one more
// number in the list below, or the registration loop would read past the end of this table.
template <int... N>
struct PartCreators {
  static constexpr TYRNCreateFunc table[] = {&CreatePartFromTree<N>...};
};

using AllPartCreators = PartCreators<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11>;

TYRNObject* CreateInitialDisplayStandIn(TYRNObject*, const char*, PTNSubTree*);

}  // namespace

// The initial display lives beside its own class; the registration wants
// its create function among the first.
TYRNObject* TYRNInitialDisplayCreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

namespace {
TYRNObject* CreateInitialDisplayStandIn(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNInitialDisplayCreateFromTree(parent, name, tree);
}
}  // namespace

// Classes registered with a null create function can serve as super classes but cannot be built
// from a tree.
void RegisterDefaultTableClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNInitialDisplay", "TYRNObject", CreateInitialDisplayStandIn);
  registry->RegisterClass(nullptr, "RSTAbstract", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "RST", "RSTAbstract", nullptr);
  registry->RegisterClass(nullptr, "RSTDefault", "RST", RSTDefault::CreateFromTree);
  registry->RegisterClass(nullptr, "RSTRepCode", "TYRNObject", RSTRepCode::CreateFromTree);
  registry->RegisterClass(nullptr, "RSTPart", "TYRNObject", nullptr);
  // In kClasses each class stands after its super class, so a super class is registered first. The
  // super link is never null here, because the root is not in the array.
  for (int i = 0; i < static_cast<int>(sizeof kClasses / sizeof kClasses[0]); ++i)
    registry->RegisterClass(nullptr, kClasses[i]->name, kClasses[i]->super->name, AllPartCreators::table[i]);
  // The part objects' colours come back through the colour's own create
  // function.
  registry->RegisterClass(nullptr, "TYRNColor", "TYRNObject", TYRNColor::CreateTYRNColor);
}
