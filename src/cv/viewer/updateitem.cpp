// The update item's workings: the rule language compiled and evaluated over the named terms, the records of the
// elements it keeps, what each term follows, and the re-evaluation once per burst of changes.
#include "cv/viewer/updateitem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/layoutgrid.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerpanels.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

// The vocabulary of the rules, in the order of their numbers.
// clang-format off
#define UPDATE_ITEM_TERMS(X)                                                                                 \
  X(ActiveMap) X(ActiveArea) X(AreaExist) X(AreaMode) X(MapMode) X(AreaWithUnpixelGeoref) X(ShowLayoutGrid)  \
  X(SnapToGrid) X(ProjectTileCachingOn) X(VectorLayerExist) X(DefaultLayerExist) X(DefaultRGBLayerExist)     \
  X(DefaultImageLayerExist) X(DefaultVectorLayerExist) X(ClassificationTrainingChannel)                      \
  X(ClassificationTrainingChannelReadyForInput) X(HasClassification) X(HasNoClassification)                  \
  X(MapHasNoClassification) X(TreeAreaSelectedAndTwoOrMoreLayers) X(TreeAreaSelectedAndHasRGBLayer)          \
  X(AsClonedWindows) X(OpenGLSupported) X(MapTreeListActive) X(FileTreeListActive) X(CursorIsOverImage)      \
  X(CursorIsOverImageAndRGBImage) X(UndoAvailable) X(RedoAvailable) X(ProjectModified) X(FMFileOpened)       \
  X(TabletDigitizerIsDigitizing) X(TabletDigitizerIsRegistered) X(RegisterTabletPanelIsOpened)               \
  X(ActiveObject) X(ActiveLayer) X(ActiveLayerDisplayable) X(ActiveLayerSelectable) X(ActiveLayerHasExtents) \
  X(ActiveLayerValidProjection) X(ActiveVectorLayer) X(ActiveVectorLayerEditable)                            \
  X(ActiveVectorLayerDisplayable) X(ActiveVectorLayerAsRST) X(ActiveVectorLayerTypeIsPoint)                  \
  X(ActiveVectorLayerTypeIsLine) X(ActiveVectorLayerTypeIsArea) X(ActiveVectorLayerTypeIsTopo)               \
  X(ActiveVectorLayerHasShapes) X(TextStringAttributeIsSet) X(ActiveVectorLayerAsTxtFldEditable)             \
  X(RepCodeAttributeIsSet) X(VectorLayerValidForDirectRST) X(ImageLayerValidForDirectRST)                    \
  X(OpenableVectorLayer) X(ImageWithAttributes) X(ActiveImageLayer) X(ActiveImageLayerEditable)              \
  X(ActiveImageLayerDisplayable) X(ActivePCTLayer) X(ActivePCTLayerEditable) X(HasValidPCT)                  \
  X(ActiveBitmapLayer) X(ActiveBitmapLayerEditable) X(ActiveRGBLayer) X(ActiveRGBLayerEditable)              \
  X(ActiveGreyLayer) X(SingleSourceActiveRGBLayer) X(ActiveThematicLayer) X(ActiveNoBitmapThematicLayer)     \
  X(ActiveClassLayer) X(ActiveNoClassLayer) X(ActiveClassMetaLayer) X(ActiveROIMetaLayer)                    \
  X(ActiveAtcorMetaLayer) X(ActiveRST) X(ActiveRSTEditable) X(SelectionAllow)                                \
  X(TreeAreaSelectedAnd2MoreLayer) X(ActiveSurroundItem) X(ActiveBorderItem) X(ActiveGridItem)               \
  X(ActiveTitleItem) X(ActiveScalebarItem) X(ActiveLegendItem) X(ActiveNorthArrowItem) X(ActiveNeatlineItem) \
  X(ActiveLogoItem) X(ActiveIndexationItem) X(SomeSurroundVisible) X(SomeSurroundNotVisible)                 \
  X(FMFileIsActive) X(FMImageLayerIsActive) X(FMVectorLayerIsActive) X(FMFileAsLayerImage)                   \
  X(FMFileAsOver3ImageChannel) X(FMFileIsWritable) X(FMFileCanCreateOverviews) X(FMFileHasOverView)          \
  X(FMFileIsZYQDSK) X(FMFileIsVEMBLQuad) X(SymbolEditorOpen) X(SymbolFileCanBeModified)                      \
  X(SymbolRSTCanBeModified) X(SymbolRSTHasSymbol) X(SymbolHasCurrentSymbol) X(SymbolAreGuidesShowing)        \
  X(SymbolLayerModified) X(VectorMapSelection) X(VectorMapSelectionEditable) X(SelectionOnActiveLayer)       \
  X(MultiSelectionOnActiveLayer) X(VectorLayerSelection) X(AllSelectionInSameLayer) X(UniqueSelectionInMap)                          \
  X(UniqueSelectionAsLayerRST) X(UniqueSelectionIsEditableTxtFld) X(VectorLayerSelectionGrouping)            \
  X(VectorLayerSelectionUngrouping) X(VectorLayerSelectionAttaching) X(VectorLayerSelectionDetaching)        \
  X(SelNodeSelection) X(SelNodeSelectionEditable) X(SelNodeSelectionIsPoint) X(SelNodeSelectionIsLine)       \
  X(SelNodeSelectionIsArea) X(SelNodeSelectionIsTopo) X(SelNodeSelectionHasRings) X(TreeSingleSelection)     \
  X(TreeMultiSelection) X(TreeSelection) X(TreeLayerVectorSelected) X(TreeLayerImageSelected)                \
  X(TreeLayerSelected) X(TreeAreaSelected) X(ActiveUnknownItem) X(TreeSelectionCutAvailable)                 \
  X(TreeSelectionCopyAvailable) X(TreeSelectionPasteAvailable) X(ShapeCutAvailable) X(ShapeCopyAvailable)    \
  X(ShapePasteAvailable) X(GeneralCutAvailable) X(GeneralCopyAvailable) X(GeneralPasteAvailable)
// clang-format on

namespace {

// The numbers index State::terms, and their order carries meaning: StatusChangeActiveObject clears
// the whole run from kActiveObject to kFMFileIsVEMBLQuad in one loop. A term put inside that run
// is reset at each change of the active object, so a term that some other method keeps belongs
// outside it.
enum Term : int {
#define UPDATE_ITEM_ENUM(name) k##name,
  UPDATE_ITEM_TERMS(UPDATE_ITEM_ENUM)
#undef UPDATE_ITEM_ENUM
      kTermCount
};

// Built from the same list as the enum, so kTermNames[t] is the spelling of term t. The spellings
// serve only to pair terms with condition numbers in TermOfCondition.
const char* const kTermNames[] = {
#define UPDATE_ITEM_NAME(name) #name,
    UPDATE_ITEM_TERMS(UPDATE_ITEM_NAME)
#undef UPDATE_ITEM_NAME
};

// ---- the rule language ----

enum { kOperand = 0, kOperator = 1 };
// No operator ranks above another in the rule language: ParseRule groups from the right, and only
// brackets change that. EvaluateStack refuses a number outside these three.
enum { kNot = 0, kAnd = 1, kOr = 2 };
// Operands and operators both count. A chain of n plain names takes n operands and n - 1
// operators, so 128 names fit with 255 entries and 129 would need 257.
constexpr size_t kMaxEntries = 256;
// The longest run of letters and digits taken as a name: 99 characters pass, 100 refuse the whole
// rule.
constexpr int kMaxOperand = 99;

using Rule = std::vector<TYRNUpdateItem::RuleEntry>;

// The conditions by their numbers in the rules' own numbering, which the
// terms above keep in an order of their own.
// clang-format off
const char* const kConditionNames[] = {
    "ActiveMap", "ActiveArea", "AreaExist", "AreaMode", "MapMode", "ShowLayoutGrid", "SnapToGrid",
    "TabletDigitizerIsDigitizing", "TabletDigitizerIsRegistered", "RegisterTabletPanelIsOpened",
    "ProjectTileCachingOn", "VectorLayerExist", "ActiveObject", "ActiveLayer", "ActiveLayerHasExtents",
    "ActiveLayerDisplayable", "ActiveLayerSelectable", "ActiveRST", "ActiveRSTEditable", "ActiveVectorLayer",
    "ActiveVectorLayerEditable", "ActiveVectorLayerDisplayable", "ActiveVectorLayerAsRST",
    "ActiveVectorLayerTypeIsPoint", "ActiveVectorLayerTypeIsLine", "ActiveVectorLayerTypeIsArea",
    "ActiveVectorLayerTypeIsTopo", "ActiveVectorLayerHasShapes", "OpenableVectorLayer", "TextStringAttributeIsSet",
    "ImageWithAttributes", "VectorLayerValidForDirectRST", "ImageLayerValidForDirectRST", "ActiveBitmapLayer",
    "ActiveBitmapLayerEditable", "ActivePCTLayer", "ActivePCTLayerEditable", "ActiveImageLayer",
    "ActiveImageLayerEditable", "ActiveImageLayerDisplayable", "ActiveRGBLayer", "ActiveRGBLayerEditable",
    "ActiveGreyLayer", "SingleSourceActiveRGBLayer", "ActiveClassMetaLayer", "ActiveThematicLayer",
    "ActiveNoBitmapThematicLayer", "ActiveClassLayer", "ActiveLayerValidProjection", "ActiveNoClassLayer",
    "ClassificationTrainingChannel", "ClassificationTrainingChannelReadyForInput", "HasValidPCT",
    "MapHasNoClassification", "HasNoClassification", "HasClassification", "ActiveAtcorMetaLayer",
    "ActiveROIMetaLayer", "SelectionAllow", "SelectionOnActiveLayer", "MultiSelectionOnActiveLayer",
    "VectorLayerSelection", "VectorMapSelection", "VectorMapSelectionEditable", "AllSelectionInSameLayer",
    "VectorLayerSelectionGrouping", "VectorLayerSelectionUngrouping", "VectorLayerSelectionAttaching",
    "VectorLayerSelectionDetaching", "UniqueSelectionInMap", "UniqueSelectionAsLayerRST", "SelNodeSelection",
    "SelNodeSelectionEditable", "SelNodeSelectionIsPoint", "SelNodeSelectionIsLine", "SelNodeSelectionIsArea",
    "SelNodeSelectionIsTopo", "SelNodeSelectionHasRings", "TreeMultiSelection", "TreeSingleSelection",
    "TreeSelection", "TreeLayerSelected", "TreeLayerImageSelected", "TreeLayerVectorSelected", "TreeAreaSelected",
    "TreeAreaSelectedAnd2MoreLayer", "TreeAreaSelectedAndHasRGBLayer", "TreeAreaSelectedAndTwoOrMoreLayers",
    "MapTreeListActive", "FileTreeListActive", "TreeSelectionCutAvailable", "TreeSelectionCopyAvailable",
    "TreeSelectionPasteAvailable", "UndoAvailable", "RedoAvailable", "ProjectModified", "FMFileOpened",
    "FMFileAsLayerImage", "FMFileIsActive", "FMFileAsOver3ImageChannel", "FMFileIsWritable",
    "FMFileCanCreateOverviews", "FMFileHasOverView", "FMFileIsZYQDSK", "DefaultLayerExist", "DefaultRGBLayerExist",
    "DefaultImageLayerExist", "DefaultVectorLayerExist", "CursorIsOverImage", "CursorIsOverImageAndRGBImage",
    "AsClonedWindows", "ActiveSurroundItem", "ActiveBorderItem", "ActiveIndexationItem", "ActiveNeatlineItem",
    "ActiveLogoItem", "ActiveGridItem", "ActiveTitleItem", "ActiveScalebarItem", "ActiveNorthArrowItem",
    "ActiveLegendItem", "SomeSurroundVisible", "SomeSurroundNotVisible", "OpenGLSupported", "SymbolEditorOpen",
    "SymbolFileCanBeModified", "SymbolRSTCanBeModified", "SymbolRSTHasSymbol", "ShapeCutAvailable",
    "ShapeCopyAvailable", "ShapePasteAvailable", "SymbolHasCurrentSymbol", "SymbolAreGuidesShowing",
    "AreaWithUnpixelGeoref", "GeneralCutAvailable", "GeneralCopyAvailable", "GeneralPasteAvailable",
    "RepCodeAttributeIsSet", "ActiveUnknownItem", "ActiveVectorLayerAsTxtFldEditable",
    "UniqueSelectionIsEditableTxtFld", "FMImageLayerIsActive", "FMVectorLayerIsActive", "SymbolLayerModified",
    "FMFileIsVEMBLQuad"};
// clang-format on
constexpr int kConditionCount = static_cast<int>(sizeof kConditionNames / sizeof kConditionNames[0]);
// Facility terms are numbered from kConditionCount upwards and compiled rules store these numbers,
// so the length of the table is part of the numbering. The check covers the length alone; a name
// that matches no term is left at -1 by TermOfCondition and reads as false.
static_assert(kConditionCount == 145, "one name per condition number");

// The term behind each condition number.
const int* TermOfCondition() {
  // The table is filled once, by the initialiser of the second static at the first call; later
  // calls only return it.
  static int terms[kConditionCount];
  static const bool filled = [] {
    for (int c = 0; c < kConditionCount; ++c) {
      // The comparison is by exact spelling, case included. A condition without a term keeps -1,
      // which GetConditionState answers with 0 unless a registered facility test takes over the
      // name.
      terms[c] = -1;
      for (int t = 0; t < kTermCount; ++t)
        if (std::strcmp(kConditionNames[c], kTermNames[t]) == 0) terms[c] = t;
    }
    return true;
  }();
  (void)filled;
  return terms;
}

// Letters and digits only, so an underscore ends a name. "Active_Map" reads as the name "Active"
// followed by "_", which ParseRule then refuses as an unrecognised character.
bool IsOperandChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The one list a compilation gathers its entries in; a rule whose list
// would outgrow it is refused.
Rule& SharedRuleList() {
  // One list serves each compilation, and the recursive calls of ParseRule append to it in turn,
  // which is what gives the postfix order. CompileRule must copy it out before another rule is
  // compiled, since the next compilation clears it.
  static Rule list;
  return list;
}

}  // namespace

// Reads text from start up to, not including, end and appends its entries in postfix order: one
// operand, then optionally an operator with the entire rest as its right side. "A&B|C" becomes A B
// C | & and so means A&(B|C); with A=0, B=0, C=1 it gives 0. Write "(A&B)|C" for the other
// grouping, which gives 1. It returns 0 on a refusal and may leave entries in the list, which the
// next CompileRule clears.
int TYRNUpdateItem::ParseRule(const char* text, int start, int end) const {
  Rule& list = SharedRuleList();
  auto fail = [this](const char* message) {
    Debug("%s", message);
    return 0;
  };
  // The third field, the operand's value, starts at 0 and is filled in by EvaluateCompiledRule
  // just before each evaluation.
  auto append = [&](int kind, int number) {
    // Tested before the entry is added, so the list never grows past 256.
    if (list.size() >= kMaxEntries) return fail(" Expression has more than 256 entries\n");
    list.push_back({kind, number, 0});
    return 1;
  };
  int at = start;
  while (at < end && IsBlank(text[at])) ++at;
  // An empty text, empty brackets "()" and a missing right side as in "A&" all end here, because
  // each of them hands an empty range to this method.
  if (at >= end) return fail(" Blank expression\n");
  const bool negated = text[at] == '!';
  if (negated) {
    // "!" takes the name right after it, so "!(" and "! a" are blanks.
    const int from = ++at;
    while (at < end && IsOperandChar(text[at])) ++at;
    if (at - from > kMaxOperand) return fail(" Operand is too long\n");
    // The recursive call sees only the name, so "!" binds to that name and nothing after it:
    // "!A&B" becomes A ! B &. A negated group has to be written out, "!A|!B" in place of a negated
    // "(A&B)".
    if (!ParseRule(text, from, at) || !append(kOperator, kNot)) return 0;
  } else if (text[at] == '(') {
    // The depth counter finds the bracket that closes this one and skips inner pairs: in
    // "(A&(B|C))" it runs 1, 2, 1, 0 and stops at the last character. The text between is then
    // parsed as a rule of its own, so it is complete before an operator after the bracket is
    // appended.
    int depth = 0, close = at;
    for (; close < end; ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    // Only an opening bracket without its partner is caught here. A surplus ")" after an operand
    // fails further down as an unrecognised character.
    if (close >= end) return fail(" Mismatched brackets\n");
    if (!ParseRule(text, at + 1, close)) return 0;
    at = close + 1;
  } else if (IsOperandChar(text[at])) {
    const int from = at;
    while (at < end && IsOperandChar(text[at])) ++at;
    if (at - from > kMaxOperand) return fail(" Operand is too long\n");
    const std::string name(text + from, static_cast<size_t>(at - from));
    // An unknown name does not refuse the rule. It is stored as -1, which evaluates to false, so
    // its negation is true. The number is fixed here: a facility term with a name of its own has
    // to be registered before the rules that use it are compiled.
    if (!append(kOperand, GetConditionId(name.c_str()))) return 0;
  } else {
    Debug(" Unexpected character at position %d\n", at);
    return 0;
  }
  while (at < end && IsBlank(text[at])) ++at;
  if (at >= end) return 1;
  const char c = text[at];
  if (c != '!' && c != '&' && c != '|') {
    Debug(" Unrecognised character %c\n", c);
    return 0;
  }
  // A "!" after a negated name too (!a!b) would leave the first value
  // unused below the result, so the rule would quietly mean its last name:
  // refused like any other "!" in an operator's place.
  if (c == '!') {
    Debug(" Operator %c is a unary operator\n", c);
    return 0;
  }
  // The right side is appended first and the operator after it, as EvaluateStack needs both values
  // on its stack when it meets the operator. For "A|B" the list grows to A, B, then the or.
  if (!ParseRule(text, at + 1, end)) return 0;
  return append(kOperator, c == '&' ? kAnd : kOr);
}

// Returns an array made with new[] that the caller releases with delete[], or null when the text
// is null or refused. The count is zeroed before parsing, so it is 0 whenever null is returned.
TYRNUpdateItem::RuleEntry* TYRNUpdateItem::CompileRule(const char* text, int* count) const {
  Rule& list = SharedRuleList();
  list.clear();
  if (count) *count = 0;
  if (!text || !ParseRule(text, 0, static_cast<int>(std::strlen(text)))) return nullptr;
  auto* rule = new RuleEntry[list.size() ? list.size() : 1];
  std::copy(list.begin(), list.end(), rule);
  if (count) *count = static_cast<int>(list.size());
  return rule;
}

// Runs the postfix entries over a stack of values. A B C | & with A=1, B=0, C=1 puts 1 0 1 on the
// stack, the or leaves 1 1 and the and leaves 1. The return value tells only whether the rule
// could be evaluated; the answer itself goes to result, which may be null.
int TYRNUpdateItem::EvaluateStack(const RuleEntry* rule, int count, int* result) const {
  if (!rule || count <= 0) {
    Debug("Stack is corrupt!\n");
    return 0;
  }
  std::vector<int> stack;
  stack.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RuleEntry& entry = rule[i];
    if (entry.kind == kOperand) {
      stack.push_back(entry.value);
      continue;
    }
    // The arity is worked out before the operator number is checked, but it is used only after an
    // unknown number has been turned away.
    const size_t arity = entry.number == kNot ? 1 : 2;
    if (entry.number != kNot && entry.number != kAnd && entry.number != kOr) {
      Debug(" Invalid operator in stack: %d\n", entry.number);
      return 0;
    }
    // Without this test an operator with too few values before it would read from an empty stack.
    if (stack.size() < arity) {
      Debug(" Stack is not well formed!\n");
      return 0;
    }
    if (entry.number == kNot) {
      stack.back() = stack.back() == 0 ? 1 : 0;
      continue;
    }
    // The left value stays on the stack and is overwritten by the outcome, so a two-sided operator
    // shortens the stack by one and "!" leaves its length alone.
    const int right = stack.back();
    stack.pop_back();
    stack.back() = entry.number == kAnd ? (stack.back() && right) : (stack.back() || right);
  }
  if (stack.empty()) {
    Debug("Stack is corrupt!\n");
    return 0;
  }
  if (result) *result = stack.back();
  return 1;
}

// Writes the present state of each condition into the rule's own entries, which is why the rule is
// not const. The condition numbers stay, so the same compiled rule serves again at the next
// update. Each operand is looked up before any operator runs, so the test of a facility term is
// called even when the other side already settles the answer.
int TYRNUpdateItem::EvaluateCompiledRule(RuleEntry* rule, int count, int* result) const {
  for (int i = 0; rule && i < count; ++i)
    if (rule[i].kind == kOperand) rule[i].value = GetConditionState(rule[i].number) ? 1 : 0;
  return EvaluateStack(rule, count, result);
}

namespace {

// Copies the compiled array into the caller's vector and frees the array on return. The vector is
// emptied first, so on failure, including a null text, the caller holds an empty rule and not the
// former one.
bool CompileInto(const TYRNUpdateItem* owner, const char* text, Rule* rule) {
  rule->clear();
  int count = 0;
  std::unique_ptr<TYRNUpdateItem::RuleEntry[]> compiled(owner->CompileRule(text, &count));
  if (!compiled) return false;
  rule->assign(compiled.get(), compiled.get() + count);
  return true;
}

// A rule that does not evaluate counts as false.
bool EvaluateRule(const TYRNUpdateItem* owner, Rule& rule) {
  int result = 0;
  if (owner->EvaluateCompiledRule(rule.data(), static_cast<int>(rule.size()), &result)) return result != 0;
  owner->Debug("Error while evaluating boolean Stack\n");
  return false;
}

// Which shapes a vector layer's type takes: a layer of no type takes all.
void LayerTypeTerms(TYRNMapVectorLayer* layer, bool* point, bool* line, bool* area, bool* topo) {
  // A null layer or one without its database layer counts as type 0, which takes points, lines and
  // areas but is not topological. Types 1 to 3 are the topological ones: 3 sets point and topo,
  // while 5 sets point alone.
  const unsigned type = layer && layer->GetGDBLayer() ? GDBGetLayerType(layer->GetGDBLayer(), 0) : 0;
  *point = type == 0 || type == 3 || type == 5;
  *line = type == 0 || type == 1 || type == 6;
  *area = type == 0 || type == 2 || type == 4;
  *topo = type >= 1 && type <= 3;
}

// True for the named class and for what the object's IsA accepts as that class; a null object is
// of no class, so callers pass lookups straight in without a test.
bool OfClass(const TYRNObject* object, const char* className) {
  return object && (IMPSameName(object->GetClassName(), className) || object->IsA(className));
}

// The window's own parent comes first, so the terms follow the project the window lies in even
// while another is current. The current project is only the fallback and may be null, which the
// callers check.
TYRNProject* ProjectOfWindow(const TYRNViewWindow* window) {
  if (auto* project = dynamic_cast<TYRNProject*>(window->GetParent())) return project;
  return TYRNGetCurrentProject();
}

}  // namespace

// ---- records and state ----

struct TYRNUpdateItem::State {
  // One slot for each use of an element. A null element marks a free slot; slots are emptied in
  // place and reused, never erased, so the indexes of the other records stay valid.
  struct Record {
    XOMEvObject* element = nullptr;
    Rule rule;
    // False both for no rule text and for a text that does not compile. In the latter case
    // testOnly is false as well, so UpdateItem leaves the element's sensitivity as it is.
    bool hasRule = false;
    // Given without a rule text: the extra test alone decides.
    bool testOnly = false;
    // Called with the record's action and userData. These pointers are borrowed, and
    // UserDataGoneCB clears all three together when the user data is destroyed.
    TYRNActionSensitivity extraTest = nullptr;
    TYRNAction* action = nullptr;
    TYRNObject* userData = nullptr;
  };
  std::vector<Record> records;
  // The last known answers, indexed by Term. Rules read these and do not ask the map or project
  // again, so a change shows only after the matching method has rewritten its terms.
  bool terms[kTermCount] = {};
  // Set while ConditionChangedCB updates the elements. RequestUpdate does nothing meanwhile, so
  // changes caused by the update do not ask for another.
  int busy = 0;
  // The project's modified state as last seen; OnWatched compares against it to ignore project
  // events that leave it unchanged.
  int modified = 0;
  bool openGL = false;
  // This and the slots below hold the sources followed at present, each null or an object carrying
  // callbacks aimed at this item. Unwatch has to run before a slot takes another object, otherwise
  // the former source keeps calling. They are held as the event base class, so OnWatched can
  // compare them with an event's source and cast back once a slot matches.
  XOMEvObject* app = nullptr;
  XOMEvObject* undo = nullptr;
  XOMEvObject* project = nullptr;
  XOMEvObject* files = nullptr;
  XOMEvObject* map = nullptr;
  XOMEvObject* selection = nullptr;
  XOMEvObject* selector = nullptr;
  XOMEvObject* view = nullptr;
  // The view's drawing surface, whose keyboard input is the map view's.
  XOMEvObject* viewElement = nullptr;
  XOMEvObject* tree = nullptr;
  // Which of the two last got the keyboard input.
  bool viewHasInput = false, treeHasInput = false;
  // The single selected tree item may be cut, copied, pasted into.
  bool treeCut = false, treeCopy = false, treePaste = false;
  // The active vector layer's editable-bit.
  bool activeVectorEditable = false;
};

namespace {

// Registers one callback for each code with the update item as target. That target is what Unwatch
// later removes them by, so codes need not be remembered.
void Watch(XOMEvObject* source, std::initializer_list<int> codes, EvPriority priority, TYRNUpdateItem* self,
           XOMEventCallback callback) {
  for (int code : codes) source->AddCallback(code, callback, priority, self, nullptr);
}

}  // namespace

// Fills the terms before asking for the first update. No elements are recorded yet at this point;
// AddItem brings each one up to date by itself as it arrives.
TYRNUpdateItem::TYRNUpdateItem(TYRNViewWindow* window)
    : TYRNObject(window, "UpdateItem"), window(window), state(new State) {
  SetSerializable(0);
  state->openGL = IsOpenGLAvailable() != 0;
  // The item is both source and target of its own update event. Changes in the sources only send
  // this event, and ConditionChangedCB folds the waiting ones into a single pass.
  AddCallback(UIConditionChangedEvent::Code, ConditionChangedCB, EvLow, this, nullptr);
  if (TKVApp* app = GetTKVApp()) {
    state->app = app;
    Watch(app, {JCurrentProjectChangedEvent::Code}, EvNormal, this, WatchedCB);
    Watch(app, {JCursorPositionChangedEvent::Code}, EvLow, this, WatchedCB);
    // Destruction is watched at the immediate priority, here and for the other sources, so that
    // OnWatched can empty the slot before the pointer goes stale.
    Watch(app, {WObjectDestroyEvent::Code}, EvImmediate, this, WatchedCB);
  }
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) {
    state->undo = undo;
    Watch(undo, {JUndoChangedEvent::Code}, EvUrgent, this, WatchedCB);
    Watch(undo, {WObjectDestroyEvent::Code}, EvImmediate, this, WatchedCB);
    state->terms[kUndoAvailable] = undo->CanUndo() != 0;
    state->terms[kRedoAvailable] = undo->CanRedo() != 0;
  }
  // The window has no slot in the state; OnWatched compares the source with the window member, and
  // DestroyRespond removes this callback separately.
  window->AddCallback(JActiveObjectChangedEvent::Code, WatchedCB, EvUrgent, this, nullptr);
  RefreshAll();
  SendEvent(new UIConditionChangedEvent(this));
}

TYRNUpdateItem::~TYRNUpdateItem() { delete state; }

// Removes every callback aimed at this item from the object in the slot, whatever its code, and
// empties the slot. An empty slot is accepted, so callers need no test.
void TYRNUpdateItem::Unwatch(XOMEvObject** slot) {
  if (*slot) (*slot)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  *slot = nullptr;
}

// Moves a slot to another source. The early return for an unchanged source matters: RefreshAll
// comes through here at each update, and without it the callbacks would pile up on the same
// object. A null source just ends the following.
void TYRNUpdateItem::Follow(XOMEvObject** slot, XOMEvObject* source, std::initializer_list<int> codes) {
  if (*slot == source) return;
  Unwatch(slot);
  *slot = source;
  if (!source) return;
  Watch(source, codes, EvUrgent, this, WatchedCB);
  Watch(source, {WObjectDestroyEvent::Code}, EvImmediate, this, WatchedCB);
}

// Detaches the item from everything that could still call it while its state exists: the records
// first, then its own event and the queued ones, the followed sources and the window. The base
// class comes last, and the destructor afterwards only frees the state.
void TYRNUpdateItem::DestroyRespond() {
  // RemoveItem empties a slot but does not shorten the list, so going up by index visits each
  // record once.
  for (int i = 0; i < static_cast<int>(state->records.size()); ++i)
    if (state->records[i].element) RemoveItem(i);
  RemoveCallback(UIConditionChangedEvent::Code, ConditionChangedCB, EvAny, this, nullptr);
  // Update events already queued from the item to itself are dropped, so none is delivered to it
  // afterwards.
  DestroyMatchingEvents(EvAny, -1, this, this, nullptr, nullptr);
  for (XOMEvObject** slot : {&state->app, &state->undo, &state->project, &state->files, &state->map, &state->selection,
                             &state->selector, &state->view, &state->viewElement, &state->tree})
    Unwatch(slot);
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  TYRNObject::DestroyRespond();
}

// ---- terms ----

namespace {

struct FacilityTerm {
  std::string name;
  TYRNFacilityTest test;
};

// Numbered after the update item's own terms, in the order registered.
std::vector<FacilityTerm>& FacilityTerms() {
  // A static inside the function is built at its first use, so a term can be registered at any
  // point of the start-up without regard to the order in which source files are initialised.
  static std::vector<FacilityTerm> terms;
  return terms;
}

}  // namespace

// Registering a known name again replaces its test and keeps its number, so rules already compiled
// go on to the new test. Entries are never removed, because a removal would shift the numbers of
// those behind it. A null or empty name is ignored; a null test is kept, and a term with a name of
// its own then reads as false.
void TYRNRegisterFacilityTerm(const char* name, TYRNFacilityTest test) {
  if (!name || !*name) return;
  for (FacilityTerm& term : FacilityTerms())
    if (IMPSameName(term.name.c_str(), name)) {
      term.test = test;
      return;
    }
  FacilityTerms().push_back({name, test});
}

// Numbers 0 to 144 are the built-in conditions and the facility terms follow, the first registered
// being 145. The built-in names are searched first, so a facility registered under one of them
// keeps the built-in number, and GetConditionState finds its test by name. Null and unknown names
// give -1.
int TYRNUpdateItem::GetConditionId(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < kConditionCount; ++i)
    if (IMPSameName(kConditionNames[i], name)) return i;
  const std::vector<FacilityTerm>& facilities = FacilityTerms();
  for (size_t i = 0; i < facilities.size(); ++i)
    if (IMPSameName(facilities[i].name.c_str(), name)) return kConditionCount + static_cast<int>(i);
  return -1;
}

int TYRNUpdateItem::GetConditionState(int number) const {
  const std::vector<FacilityTerm>& facilities = FacilityTerms();
  // Asked at each evaluation: a panel may come after the rules compiled.
  if (number >= kConditionCount && number - kConditionCount < static_cast<int>(facilities.size())) {
    // The number less kConditionCount is the position in the registration list: 146 is the second
    // facility term registered.
    const FacilityTerm& term = facilities[static_cast<size_t>(number - kConditionCount)];
    return term.test && term.test() ? 1 : 0;
  }
  if (number < 0 || number >= kConditionCount) return 0;
  // A condition the program's upper parts know (the tablet's) answers
  // through the test they registered under its name.
  for (const FacilityTerm& facility : facilities)
    if (facility.test && IMPSameName(facility.name.c_str(), kConditionNames[number])) return facility.test() ? 1 : 0;
  // Condition numbers and term numbers differ in order, so the state must be fetched through the
  // table and never with the condition number as the index.
  const int term = TermOfCondition()[number];
  return term >= 0 && state->terms[term] ? 1 : 0;
}

// Folds the many item kinds of the tree into single bits. TreeTerms reads 1 as a vector layer, 2
// as an image layer and 4 as an area: kinds 0, 11 and 47 all give 1, kind 8 gives 2 and kind 2
// gives 4. An unlisted kind gives 0, which TreeTerms reports as an unknown item.
int TYRNUpdateItem::TreeKindBit(int kind) const {
  if (kind == 0 || kind == 11 || (kind >= 44 && kind <= 51)) return 1;
  if (kind == 1 || (kind >= 7 && kind <= 10)) return 2;
  static const struct { int kind, bit; } kOthers[] = {{2, 4}, {3, 8}, {5, 16}, {6, 32}, {19, 64}, {17, 128}, {14, 256}};
  for (const auto& other : kOthers)
    if (other.kind == kind) return other.bit;
  Debug("Unrecognized tree type\n");
  return 0;
}

// ---- records ----

int TYRNUpdateItem::GetItemCount() const { return static_cast<int>(state->records.size()); }

// Records one use of an element and applies its state at once, without waiting for the next
// update. The same element may be added more than once and then has a record for each. Element and
// user data stay the caller's; their destruction is watched so that the record does not outlive
// them.
void TYRNUpdateItem::AddItem(XOMEvObject* element, const char* rule, TYRNActionSensitivity extraTest,
                             TYRNAction* action, TYRNObject* userData) {
  if (!element) return;
  element->AddCallback(WObjectDestroyEvent::Code, ElementGoneCB, EvImmediate, this, element);
  if (userData) userData->AddCallback(WObjectDestroyEvent::Code, UserDataGoneCB, EvImmediate, this, userData);
  // Takes the first free slot before growing the list, so windows that keep adding and removing
  // elements do not lengthen it.
  size_t index = 0;
  while (index < state->records.size() && state->records[index].element) ++index;
  if (index == state->records.size()) state->records.emplace_back();
  State::Record& record = state->records[index];
  // The whole slot is reset first, so no field of a former element can carry over into the new
  // record.
  record = State::Record{};
  record.element = element;
  record.hasRule = CompileInto(this, rule, &record.rule);
  // Depends on the absence of a rule text, not on a failed compilation: a text that does not
  // compile never falls back to the extra test alone.
  record.testOnly = !rule && extraTest;
  record.extraTest = extraTest;
  record.action = action;
  record.userData = userData;
  UpdateItem(static_cast<int>(index));
}

// The result tells only whether the element was handed to the viewer's update item. A rule text
// that does not compile still gives 1, as AddItem records the element regardless.
int TYRNTieDownLinker::Link(XOMEvObject* element, const char* rule, TYRNViewWindow* viewer) {
  TYRNUpdateItem* rules = viewer ? viewer->GetUpdateItem() : nullptr;
  if (!rules || !element || !rule || !*rule) return 0;
  rules->AddItem(element, rule, nullptr, nullptr, nullptr);
  return 1;
}

// Empties one slot and drops the destroy callbacks only when no other record needs them. With two
// records for one button, the first removal keeps the callback and the second takes it off. The
// index must be valid, as it is not checked here.
void TYRNUpdateItem::RemoveItem(int index) {
  State::Record& record = state->records[index];
  XOMEvObject* element = record.element;
  TYRNObject* userData = record.userData;
  // Cleared before the search below, so this record does not count itself as a remaining user; the
  // two pointers had to be copied out first.
  record = State::Record{};
  bool elementStillUsed = false, userDataStillUsed = false;
  for (const State::Record& other : state->records) {
    elementStillUsed = elementStillUsed || other.element == element;
    userDataStillUsed = userDataStillUsed || (userData && other.userData == userData);
  }
  if (element && !elementStillUsed)
    element->RemoveCallback(WObjectDestroyEvent::Code, ElementGoneCB, EvAny, this, element);
  if (userData && !userDataStillUsed)
    userData->RemoveCallback(WObjectDestroyEvent::Code, UserDataGoneCB, EvAny, this, userData);
}

void TYRNUpdateItem::RemoveItemsOf(XOMEvObject* element) {
  // A free slot also has a null element, so a null argument would otherwise match the free slots.
  if (!element) return;
  for (int i = 0; i < static_cast<int>(state->records.size()); ++i)
    if (state->records[i].element == element) RemoveItem(i);
}

// The element comes back as the callback's user data, set in AddItem, and all of its records go at
// once.
void TYRNUpdateItem::ElementGoneCB(XOMEvent* event) {
  static_cast<TYRNUpdateItem*>(event->GetTarget())->RemoveItemsOf(static_cast<XOMEvObject*>(event->GetUserData()));
}

// The record stays, since the element is still there, but its action and test go with the object
// they were called with. A rule continues to steer the sensitivity; a record that had only the
// test is left as it stands, and a pressed state is no longer updated.
void TYRNUpdateItem::UserDataGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNUpdateItem*>(event->GetTarget());
  const void* gone = event->GetUserData();
  for (State::Record& record : self->state->records)
    if (record.userData == gone) {
      record.userData = nullptr;
      record.action = nullptr;
      record.extraTest = nullptr;
    }
}

// Applies two separate results to one element: whether it may be used, from the extra test and the
// rule, and whether it shows as pressed, from the action's state condition. An index out of range
// is ignored silently and a free slot gives only a debug line.
void TYRNUpdateItem::UpdateItem(int index) {
  if (index < 0 || index >= static_cast<int>(state->records.size())) return;
  State::Record& record = state->records[index];
  if (!record.element) {
    Debug("UpdateItem(%d) - Warning element does not exists!\n", index);
    return;
  }
  auto* element = dynamic_cast<WUXElement*>(record.element);
  if (record.hasRule || (record.testOnly && record.extraTest)) {
    // The extra test runs first, and when it says no the rule is not evaluated. A missing test or
    // a missing rule counts as agreement, so each can stand alone.
    const bool allowed = !(record.extraTest && !record.extraTest(record.action, record.userData)) &&
                         (!record.hasRule || EvaluateRule(this, record.rule));
    if (element) {
      element->SetSensitive(allowed ? 1 : 0);
      Debug(allowed ? "Setting sensitivity TRUE on element: %s.\n" : "Setting sensitivity FALSE on element: %s.\n",
            element->GetName() ? element->GetName() : "");
    }
  }
  // The pressed state has a rule of its own, kept by the action. Without an action or such a rule
  // the work ends here and the element's pressed look is left untouched.
  const char* pressedRule = record.action ? record.action->GetStateConditionRef() : nullptr;
  if (!pressedRule) return;
  // The terms of the active object are read anew so that the pressed rule sees the present one,
  // even when UpdateItem is called for a single element outside UpdateAll.
  StatusChangeActiveObject(ProjectOfWindow(window));
  Rule rule;
  // Compiled at each call, unlike the sensitivity rule held in the record. A state rule that
  // cannot be compiled or evaluated shows the control as not pressed.
  const bool pressed = CompileInto(this, pressedRule, &rule) && EvaluateRule(this, rule);
  if (auto* definition = dynamic_cast<YXTButconDefn*>(record.element))
    definition->SetPressed(pressed ? 1 : 0, nullptr);
  else if (auto* check = dynamic_cast<WUXCheckBox*>(record.element))
    check->SetPressed(pressed ? 1 : 0, 0);
  else if (auto* button = dynamic_cast<WUXButton*>(record.element))
    button->SetPressed(pressed ? 1 : 0);
  else
    Debug("Not a supported type %s\n", record.element->GetClassName());
}

// The terms are refreshed once before the first element, so the rules are evaluated over freshly
// read sources. Free slots are skipped here, which avoids UpdateItem's warning.
void TYRNUpdateItem::UpdateAll() {
  RefreshAll();
  for (int i = 0; i < static_cast<int>(state->records.size()); ++i)
    if (state->records[i].element) UpdateItem(i);
}

// Compiles and evaluates a rule for one answer without keeping it. It reads the terms as last
// stored and refreshes nothing; a null or refused text gives 0.
int TYRNUpdateItem::EvaluateCondition(const char* ruleText) {
  Rule rule;
  return CompileInto(this, ruleText, &rule) && EvaluateRule(this, rule) ? 1 : 0;
}

// ---- re-evaluation ----

void TYRNUpdateItem::RequestUpdate() {
  if (!state->busy) SendEvent(new UIConditionChangedEvent(this));
}

// Serves a burst of requests with one pass: the first event to arrive removes the others still
// queued and then updates. Ten changes in a row thus cost one evaluation of the records.
void TYRNUpdateItem::ConditionChangedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNUpdateItem*>(event->GetTarget());
  DestroyMatchingEvents(EvAny, UIConditionChangedEvent::Code, self, self, ConditionChangedCB, nullptr);
  TYRNProject* project = ProjectOfWindow(self->window);
  // Only the window that its project names as its view window is updated. For another window the
  // request is dropped, not kept for later.
  if (!self->state->busy && project && project->GetViewWindow() == self->window) {
    self->state->busy = 1;
    self->UpdateAll();
    self->state->busy = 0;
  }
  // Removes requests that came in during the update itself; left in the queue, they could make
  // each update start the next.
  DestroyMatchingEvents(EvAny, UIConditionChangedEvent::Code, self, self, ConditionChangedCB, nullptr);
}

void TYRNUpdateItem::WatchedCB(XOMEvent* event) { static_cast<TYRNUpdateItem*>(event->GetTarget())->OnWatched(event); }

// Sorts an event by its source, rewrites only the terms that source governs and then asks for an
// update. Branches that return early ask for none, or decide that themselves. The order of the
// tests matters where one source has several kinds of event, as the tree, the application and the
// view do.
void TYRNUpdateItem::OnWatched(XOMEvent* event) {
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    // Noted before the loop below, which empties the tree's slot and would make the comparison
    // fail afterwards.
    const bool treeGone = source == state->tree;
    // The map's selector goes with the map, without a word of its own.
    if (source == state->map) Unwatch(&state->selector);
    // The loop goes through all the slots and does not stop at the first match, since one object
    // could stand in more than one.
    for (XOMEvObject** slot : {&state->app, &state->undo, &state->project, &state->files, &state->map,
                               &state->selection, &state->selector, &state->view, &state->viewElement, &state->tree})
      if (*slot == source) Unwatch(slot);
    if (source == state->map || !state->map) MapTerms();
    if (treeGone) TreeTerms();
    RequestUpdate();
    return;
  }
  // Tested ahead of the tree's general branch, because a focus event from the tree must also move
  // the input flags. InputMovedTo recomputes the tree's terms itself, so nothing is lost by not
  // reaching that branch.
  if (code == WUXGainFocusEvent::Code && (source == state->viewElement || source == state->tree)) {
    InputMovedTo(source == state->viewElement);
  } else if (source == state->tree) {
    TreeTerms();
  } else if (source == state->undo && code == JUndoChangedEvent::Code) {
    auto* undo = static_cast<TYRNUndoManager*>(source);
    state->terms[kUndoAvailable] = undo->CanUndo() != 0;
    state->terms[kRedoAvailable] = undo->CanRedo() != 0;
  } else if (source == state->app && code == JCursorPositionChangedEvent::Code) {
    // Only the cursor's last place counts, and it asks for an update only
    // when it comes onto an image or leaves it: the entries that need an
    // image under the cursor follow it, a move within asks nothing.
    DestroyMatchingEvents(EvAny, JCursorPositionChangedEvent::Code, source, this, WatchedCB, nullptr);
    // The former answer is kept before CursorTerms overwrites it. Moving from one image onto
    // another leaves it true on both sides and asks for no update.
    const bool overImage = state->terms[kCursorIsOverImage];
    CursorTerms();
    if (overImage != state->terms[kCursorIsOverImage]) RequestUpdate();
    return;
  } else if (source == state->app) {
    // What remains from the application is a change of current project, which can replace the map,
    // the files and the tree together, so everything is read again.
    RefreshAll();
  } else if (source == state->project) {
    auto* project = static_cast<TYRNProject*>(source);
    const int modified = project->IsModified() ? 1 : 0;
    // The project's event is followed for more than its modified flag, so most of the work is
    // avoided by returning unless the flag really turned.
    if (modified == state->modified) return;
    state->modified = modified;
    state->terms[kProjectModified] = modified != 0;
  } else if (source == window) {
    DestroyMatchingEvents(EvAny, JActiveObjectChangedEvent::Code, window, this, WatchedCB, nullptr);
    StatusChangeActiveObject(ProjectOfWindow(window));
  } else if (source == state->view) {
    StatusChangeActiveObject(ProjectOfWindow(window));
  } else if (source == state->files) {
    FileTerms();
  } else if (source == state->map) {
    // The map is followed for all its event codes, so the queued events of each kind are cleared
    // together and the map is read once for them.
    DestroyMatchingEvents(EvAny, -1, state->map, this, WatchedCB, nullptr);
    MapTerms();
  } else if (source == state->selection || source == state->selector) {
    // A burst of changes, such as a delete of many shapes, is read once.
    DestroyMatchingEvents(EvAny, JSelectionChangeEvent::Code, source, this, WatchedCB, nullptr);
    SelectionTerms();
  }
  RequestUpdate();
}

// ---- what the terms follow ----

void TYRNUpdateItem::RefreshAll() {
  // Reads the sources afresh and re-aims the slots at the present ones. The map comes before the
  // active object because the selection terms, computed with the latter, read the map slot; the
  // file slot is likewise set before FileTerms reads it. Without a project the terms keep their
  // last values.
  TYRNProject* project = ProjectOfWindow(window);
  if (!project) return;
  state->modified = project->IsModified() ? 1 : 0;
  state->terms[kProjectModified] = state->modified != 0;
  SetMap();
  StatusChangeActiveObject(project);
  Follow(&state->project, project, {JMiscEvent::Code});
  FMFileManager* files = project->GetFileManager();
  Follow(&state->files, files, {FMFileAddedEvent::Code, FMFileRemovedEvent::Code});
  FileTerms();
  WatchWindowsAndPanes();
}

void TYRNUpdateItem::FileTerms() {
  // The slot is filled only from the project's file manager, which makes the cast valid. A first
  // entry is enough to show that a file is open.
  auto* files = static_cast<FMFileManager*>(state->files);
  state->terms[kFMFileOpened] = files && files->GetEntryAt(0) != nullptr;
}

// Re-aims the slots that hang on the window's map: the map itself, its node selection, its
// selector, the view and the view's drawing surface.
void TYRNUpdateItem::SetMap() {
  TYRNMap* map = window->GetMap();
  if (map != state->map) {
    // The selection and the selector belong to the former map, so they are released together with
    // it before the new map's own are followed below.
    Unwatch(&state->map);
    Unwatch(&state->selection);
    Unwatch(&state->selector);
    state->map = map;
    if (map) {
      // Listens to every event of the map, and MapTerms works out what changed. The separate
      // immediate registration for its destruction lets the slots be emptied in time.
      map->AddCallback(-1, WatchedCB, EvUrgent, this, nullptr);
      map->AddCallback(WObjectDestroyEvent::Code, WatchedCB, EvImmediate, this, nullptr);
    }
  }
  Follow(&state->selection, map ? map->GetSelectionNode() : nullptr, {JSelectionChangeEvent::Code});
  // The selector tells of every change of the shapes selected in the map's
  // layers, the node selection only of its own.
  Follow(&state->selector, TYRNGetMapSelector(map), {JSelectionChangeEvent::Code});
  TYRNWUXView* view = window->GetView();
  Follow(&state->view, view, {JRasterSizeChangedEvent::Code});
  XOMEvObject* surface = view ? view->GetPixmap() : nullptr;
  if (surface != state->viewElement) {
    Unwatch(&state->viewElement);
    state->viewElement = surface;
    if (surface) Watch(surface, {WUXGainFocusEvent::Code, WObjectDestroyEvent::Code}, EvImmediate, this, WatchedCB);
  }
  // Runs even when the map is the same, as its areas and layers may have changed in between.
  MapTerms();
}

void TYRNUpdateItem::WatchWindowsAndPanes() {
  TYRNProject* project = ProjectOfWindow(window);
  // The bag of windows is made for the caller, so it is deleted as soon as its count is known; the
  // windows in it are not touched.
  XOMBag* windows = project ? project->GetViewWindows() : nullptr;
  const int count = windows ? windows->GetCount() : 0;
  delete windows;
  state->terms[kAsClonedWindows] = count > 1;
  // A lone window is chained to nothing.
  if (count == 1) ViewerSetCommandButtonPressed(window, FindAction("ChainedWindow"), 0);
  // A window without a project view has no tree, and the null handed on makes SetTree release the
  // former one.
  TYRNProjectView* view = TYRNGetProjectView(window);
  SetTree(view ? view->GetCurrentTree() : nullptr);
}

// Follows the tree now shown. The terms are recomputed even for the same tree, because its
// selection or the presence of a map may have changed.
void TYRNUpdateItem::SetTree(TYRNCVTree* tree) {
  if (tree != state->tree) {
    Unwatch(&state->tree);
    state->tree = tree;
    if (tree)
      Watch(tree, {WObjectDestroyEvent::Code, WUXGainFocusEvent::Code, YXTSelectEvent::Code}, EvImmediate, this,
            WatchedCB);
  }
  TreeTerms();
}

// After the first call exactly one of the two flags is true, so cut, copy and paste refer either
// to the map view or to the tree. Until then both are false and the clipboard terms are all off.
void TYRNUpdateItem::InputMovedTo(bool mapView) {
  state->viewHasInput = mapView;
  state->treeHasInput = !mapView;
  if (TYRNProjectView* view = TYRNGetProjectView(window)) view->SetViewHasInput(mapView ? 1 : 0);
  TreeTerms();
}

void TYRNUpdateItem::TreeTerms() {
  bool* t = state->terms;
  auto* tree = static_cast<TYRNCVTree*>(state->tree);
  const bool mapTree = tree && IMPSameName(tree->GetName(), "MapTree");
  // The map tree counts as active only while a map is followed, and the file tree term is its
  // plain opposite. With no tree at all the file tree therefore reads as active.
  t[kMapTreeListActive] = mapTree && state->map;
  t[kFileTreeListActive] = !t[kMapTreeListActive];
  const int count = tree ? tree->GetSelectionCount() : 0;
  YXTTreeItem** selected = count ? tree->GetSelection() : nullptr;
  // Kind, cut, copy and paste are asked of an item only when it is the sole selection. With two
  // layers selected the bit is 0, so TreeMultiSelection is true while TreeLayerSelected is false.
  auto* single = count == 1 && selected ? dynamic_cast<GenericItem*>(selected[0]) : nullptr;
  const int bit = single ? TreeKindBit(single->GetKind()) : 0;
  t[kTreeSingleSelection] = count == 1;
  t[kTreeMultiSelection] = count > 1;
  t[kTreeSelection] = count > 0;
  t[kTreeLayerVectorSelected] = bit == 1;
  t[kTreeLayerImageSelected] = bit == 2;
  t[kTreeLayerSelected] = bit == 1 || bit == 2;
  t[kTreeAreaSelected] = bit == 4;
  // The bit is also 0 when nothing or several items are selected, so this term does not by itself
  // mean that an item of an odd kind is selected.
  t[kActiveUnknownItem] = bit == 0;
  state->treeCut = mapTree && single && single->IsCutable();
  state->treeCopy = mapTree && single && single->IsCopyable();
  state->treePaste = mapTree && single && single->IsPastable();
  // Comes last because it combines the selection term and the three item flags set above.
  ClipboardTerms();
}

// Combines the clipboard's contents with the place that has the keyboard input and what is
// selected there. It reads terms left by TreeTerms and SelectionTerms and flags from
// StatusChangeActiveObject, so each of those paths must end by calling it.
void TYRNUpdateItem::ClipboardTerms() {
  bool* t = state->terms;
  CLPBDClipboard* clipboard = CLPBDClipboard::IsInstanceAvailable() ? CLPBDClipboard::Instance() : nullptr;
  const CLPBDFiller* held = clipboard ? clipboard->GetContentsRef() : nullptr;
  // A clipboard holding an empty filler counts as holding nothing, so the project is not asked
  // about it.
  if (held && held->IsEmpty()) held = nullptr;
  TYRNProject* project = ProjectOfWindow(window);
  const bool pastable = held && project && project->IsPastable(held);
  const bool tree = state->treeHasInput, view = state->viewHasInput;
  const bool nothingSelected = !t[kTreeSelection];
  t[kTreeSelectionCutAvailable] = tree && state->treeCut;
  t[kTreeSelectionCopyAvailable] = tree && state->treeCopy;
  // With an item selected, that item decides whether it can be pasted into. With nothing selected
  // the project decides for the clipboard's contents.
  t[kTreeSelectionPasteAvailable] = tree && (state->treePaste || (nothingSelected && pastable));
  t[kShapeCutAvailable] = view && t[kVectorMapSelection] && t[kVectorMapSelectionEditable];
  t[kShapeCopyAvailable] = view && t[kVectorMapSelection];
  t[kShapePasteAvailable] = view && pastable && state->activeVectorEditable;
  t[kGeneralCutAvailable] = t[kTreeSelectionCutAvailable] || t[kShapeCutAvailable];
  t[kGeneralCopyAvailable] = t[kTreeSelectionCopyAvailable] || t[kShapeCopyAvailable];
  t[kGeneralPasteAvailable] = (tree && pastable) || view;
}

// Looks up the image layer under the cursor with a finder made for this one call. No map, no
// application or no cursor position leaves the layer null, which turns both terms off; a
// pseudo-colour layer sets only the first.
void TYRNUpdateItem::CursorTerms() {
  auto* map = static_cast<TYRNMap*>(state->map);
  TKVApp* app = GetTKVApp();
  double x = 0.0, y = 0.0;
  TYRNMapLayer* layer = nullptr;
  if (map && app && app->GetCursorPosition(&x, &y)) layer = TYRNFinder(map).FindLayerAt(x, y, nullptr);
  state->terms[kCursorIsOverImage] = layer != nullptr;
  state->terms[kCursorIsOverImageAndRGBImage] = dynamic_cast<TYRNMapRGBLayer*>(layer) != nullptr;
}

void TYRNUpdateItem::MapTerms() {
  bool* t = state->terms;
  auto* map = static_cast<TYRNMap*>(state->map);
  TYRNMapArea* area = map ? window->GetArea() : nullptr;
  TYRNProject* project = ProjectOfWindow(window);
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  t[kActiveMap] = map != nullptr;
  t[kActiveArea] = manager && manager->GetActiveArea();
  t[kAreaExist] = map && map->GetAreaCount() > 0;
  // A window without a map counts as in area mode, so exactly one of AreaMode and MapMode is true
  // at a time.
  t[kAreaMode] = area || !map;
  t[kMapMode] = !t[kAreaMode];
  // No area counts as true here, and so does an area whose projection string decodes to anything
  // other than 5.
  t[kAreaWithUnpixelGeoref] = !area || DecodeGeosys(area->GetProjectionString(), nullptr) != 5;
  t[kProjectTileCachingOn] = !project || project->AllMapsTileCaching();
  // Asked without making a grid the map does not have.
  t[kShowLayoutGrid] = map && HasLayoutGrid(map) && IsLayoutGridVisible(map);
  t[kSnapToGrid] = map && HasLayoutGrid(map) && IsSnapToLayoutGrid(map);
  t[kVectorLayerExist] = map && map->GetVectorLayerCount() > 0;
  TYRNObject* any = map ? map->GetCurrentLayer("TYRNMapLayer") : nullptr;
  TYRNObject* image = map ? map->GetCurrentLayer("TYRNMapRGBLayer|TYRNMapPCTLayer") : nullptr;
  t[kDefaultLayerExist] = any != nullptr;
  t[kDefaultRGBLayerExist] = map && map->GetCurrentLayer("TYRNMapRGBLayer");
  t[kDefaultImageLayerExist] = image != nullptr;
  // The vector default counts only when the map offers no image default: a map with both has
  // DefaultImageLayerExist true and this one false.
  t[kDefaultVectorLayerExist] = !image && map && map->GetCurrentLayer("TYRNMapVectorLayer");
  auto* activeArea = manager ? dynamic_cast<TYRNMapArea*>(manager->GetActiveArea()) : nullptr;
  // This needs the active object's area to be a map area with at least two visible layers; a
  // single visible layer or no active area gives false.
  t[kTreeAreaSelectedAndTwoOrMoreLayers] = activeArea && activeArea->CountVisibleLayers() > 1;
  t[kTreeAreaSelectedAnd2MoreLayer] = t[kTreeAreaSelectedAndTwoOrMoreLayers];
  bool rgb = false;
  if (activeArea) {
    const XOMArray& children = activeArea->GetChildren();
    for (int i = 0; i < children.GetCount() && !rgb; ++i)
      rgb = OfClass(dynamic_cast<TYRNObject*>(children[i]), "TYRNMapRGBLayer");
  }
  t[kTreeAreaSelectedAndHasRGBLayer] = rgb;
  t[kOpenGLSupported] = state->openGL;
  // A change of the map can alter what lies under a cursor that has not moved.
  CursorTerms();
}

// Describes the file behind the active object, reached in one of three ways: the object is the
// file entry, or a layer known by its file handle, or a map layer known by its file id. The caller
// must have cleared the terms and set the editable and RST ones first, since these are read here
// and an early return leaves the rest false.
void TYRNUpdateItem::ActiveFileTerms(TYRNObject* object, TYRNMapLayer* mapLayer) {
  bool* t = state->terms;
  TYRNProject* project = ProjectOfWindow(window);
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return;
  FMGDBFile* entry = dynamic_cast<FMGDBFile*>(object);
  if (auto* layer = dynamic_cast<TYRNLayer*>(object); layer && !entry && layer->GetFilePointer())
    entry = files->FindByHandle(layer->GetFilePointer());
  if (auto* shown = dynamic_cast<TYRNMapLayer*>(object); shown && !entry) entry = files->FindById(shown->GetFileId());
  // A style table written straight into the active layer's own file needs
  // a native file open for update.
  FMGDBFile* own = mapLayer ? files->FindById(mapLayer->GetFileId()) : nullptr;
  const bool direct = own && own->GetFileType() == 3 && own->GetAccessMode() == 2;
  t[kVectorLayerValidForDirectRST] = direct && t[kActiveVectorLayerEditable];
  t[kImageLayerValidForDirectRST] = direct && t[kActiveImageLayerEditable];
  if (!entry) return;
  FILE* fp = entry->GetGDBFile();
  const int channels = fp ? GDBChanNum(fp) : 0;
  int overviews = 0;
  // The call hands back an allocated list of which only the count is wanted, so it is freed at
  // once. Freeing null is harmless, which covers a file without channels or without an open
  // handle.
  free(fp && channels > 0 ? GDBGetOverviews(fp, &overviews) : nullptr);
  const bool native = entry->GetFileType() == 3;
  const bool writable = entry->GetAccessMode() == 2;
  // A file of one or two channels sets only this term; three or more set the next one too.
  t[kFMFileAsLayerImage] = channels >= 1;
  t[kFMFileAsOver3ImageChannel] = channels >= 3;
  t[kFMFileIsWritable] = writable;
  t[kFMFileHasOverView] = overviews > 0;
  t[kFMFileIsZYQDSK] = native;
  t[kFMFileIsVEMBLQuad] = entry->GetFileType() == 81;
  // Style tables live in files of their own, known by their extension.
  const char* path = entry->GetPath();
  // The last dot decides: "a.b.rst" has the extension "rst". A path without a dot has none and is
  // no style table.
  const char* dot = path ? strrchr(path, '.') : nullptr;
  const bool styles = dot && (IMPSameName(dot + 1, "rst") || IMPSameName(dot + 1, "gtd"));
  // Joined with the former value, because the active object may already count as a style table by
  // its class, whatever its file is called.
  t[kActiveRST] = t[kActiveRST] || styles;
  t[kActiveRSTEditable] = t[kActiveRSTEditable] || styles;
}

// Sums up the shapes selected over the map's layers, then the node selection, and ends with the
// clipboard terms that depend on them. With three shapes on the active layer and one on another,
// shapes is 4 and onActive 3: MultiSelectionOnActiveLayer is true, AllSelectionInSameLayer and
// UniqueSelectionInMap are false.
void TYRNUpdateItem::SelectionTerms() {
  bool* t = state->terms;
  auto* map = static_cast<TYRNMap*>(state->map);
  // Asked twice: first without a buffer for the number of layers, then with one of exactly that
  // size. Nothing may change the selection between the two calls.
  const int count = ViewerSelectedLayers(map, nullptr, 0);
  std::vector<TYRNMapVectorLayer*> layers(count);
  if (count) ViewerSelectedLayers(map, layers.data(), count);
  TYRNProject* project = ProjectOfWindow(window);
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  TYRNObject* active = manager ? manager->Find("MapActiveLayer") : nullptr;
  int shapes = 0, onActive = 0;
  // Starts true only if some layer has a selection, and one layer that cannot be edited then turns
  // it off for the whole selection.
  bool editable = count > 0;
  for (TYRNMapVectorLayer* layer : layers) {
    const int selected = layer->GetSelection()->GetCount();
    shapes += selected;
    if (layer == active) onActive = selected;
    // Topological nodes and arcs are edited through their topology, never
    // as plain shapes.
    const unsigned type = layer->GetGDBLayer() ? GDBGetLayerType(layer->GetGDBLayer(), 0) : 0;
    editable = editable && layer->IsWritable() && type != GDB_LTYPE_TOPO_NODES && type != GDB_LTYPE_TOPO_ARCS;
  }
  t[kVectorMapSelection] = shapes > 0;
  t[kVectorMapSelectionEditable] = shapes > 0 && editable;
  // Exactly one shape sets this term and more than one sets the next, so the two exclude each
  // other and VectorLayerSelection is true for either.
  t[kSelectionOnActiveLayer] = onActive == 1;
  t[kMultiSelectionOnActiveLayer] = onActive > 1;
  t[kVectorLayerSelection] = t[kSelectionOnActiveLayer] || t[kMultiSelectionOnActiveLayer];
  t[kAllSelectionInSameLayer] = count == 1;
  t[kUniqueSelectionInMap] = shapes == 1;
  t[kUniqueSelectionAsLayerRST] = count == 1 && layers[0]->IsExplicitRST();
  // Grouping and ring tests make sense for one layer only. With a selection over two layers gdb is
  // null, so all of the terms derived from it come out false.
  GDBLayer_t* gdb = count == 1 ? layers[0]->GetGDBLayer() : nullptr;
  const unsigned type = gdb ? GDBGetLayerType(gdb, 0) : 0;
  const bool topological = type >= GDB_LTYPE_TOPO_ARCS && type <= GDB_LTYPE_TOPO_NODES;
  // The field lookup gives a negative number when the layer has no such field, so 0 is a valid
  // position and must count as present.
  const bool grouped = gdb && GDBGetSystemField(gdb, "GroupId") >= 0;
  const bool rings = gdb && GDBGetSystemField(gdb, "RingStart") >= 0;
  const int several = count == 1 && shapes > 1;
  t[kVectorLayerSelectionGrouping] = several && grouped;
  t[kVectorLayerSelectionUngrouping] = several && grouped;
  t[kVectorLayerSelectionAttaching] = several && !topological && rings;
  // Unlike attaching, which needs several shapes to join, detaching is offered for a single
  // selected shape too.
  t[kVectorLayerSelectionDetaching] = count == 1 && !topological && rings;
  // The nodes chosen on one shape by the node editing tools.
  SelectionNode* node = map ? map->GetSelectionNode() : nullptr;
  TYRNMapVectorLayer* nodeLayer = node && !node->IsNodeSelectionEmpty() ? node->GetLayer() : nullptr;
  t[kSelNodeSelection] = nodeLayer != nullptr;
  t[kSelNodeSelectionEditable] = nodeLayer && nodeLayer->IsWritable();
  if (nodeLayer)
    LayerTypeTerms(nodeLayer, &t[kSelNodeSelectionIsPoint], &t[kSelNodeSelectionIsLine], &t[kSelNodeSelectionIsArea],
                   &t[kSelNodeSelectionIsTopo]);
  else
    t[kSelNodeSelectionIsPoint] = t[kSelNodeSelectionIsLine] = t[kSelNodeSelectionIsArea] = t[kSelNodeSelectionIsTopo] =
        false;
  // Cutting and copying shapes depend on the selection terms just written, so this call has to
  // follow them.
  ClipboardTerms();
}

// With the preference that ties selection to a layer, only the active layer is asked; it must be a
// vector layer that is displayable and selectable. Otherwise one such layer anywhere in the map is
// enough.
int TYRNUpdateItem::SelectionAllowed(TYRNObject* layer) const {
  auto selectable = [](TYRNObject* object) {
    auto* vector = dynamic_cast<TYRNMapVectorLayer*>(object);
    return vector && vector->IsDisplayable() && vector->IsSelectable();
  };
  if (TKVAppPreferences::GetSelectionConstraintToLayer()) return selectable(layer) ? 1 : 0;
  auto* map = static_cast<TYRNMap*>(state->map);
  XOMArray* layers = map ? map->GetVectorLayers() : nullptr;
  int any = 0;
  for (int i = 0; layers && i < layers->GetCount() && !any; ++i)
    any = selectable(dynamic_cast<TYRNObject*>((*layers)[i])) ? 1 : 0;
  // The array of layers is released here on each path that obtained it; the layers themselves
  // remain the map's.
  delete layers;
  return any;
}

// Rebuilds the terms that depend on the active object, starting from all false. The active object
// and the active map layer are looked up separately, since a file or a decoration can be the
// active object while a map layer stays active. The steps below lean on each other, so their order
// should be kept.
void TYRNUpdateItem::StatusChangeActiveObject(TYRNProject* project) {
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  TYRNObject* object = manager ? manager->Find(nullptr) : nullptr;
  if (object)
    Debug("<TYRNUpdateItem::StatusChangeActiveObject(%s/%s)>\n", object->GetClassName(),
          object->GetNameRef() ? object->GetNameRef() : "");
  else
    Debug("<TYRNUpdateItem::StatusChangeActiveObject(NULL)>\n");
  bool* t = state->terms;
  // Clears by enum range, so a branch below need only set what holds. What an earlier object left
  // behind cannot survive here.
  for (int i = kActiveObject; i <= kFMFileIsVEMBLQuad; ++i) t[i] = false;
  state->activeVectorEditable = false;
  // With no active object the cleared terms stand, ActiveNoClassLayer among them. The selection is
  // still read, as shapes can be selected without one.
  if (!object) {
    SelectionTerms();
    return;
  }
  t[kActiveObject] = true;
  TYRNObject* layer = manager->Find("MapActiveLayer");
  auto* mapLayer = dynamic_cast<TYRNMapLayer*>(layer);
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    const bool displayed = vector->IsDisplayable() != 0;
    t[kActiveVectorLayer] = true;
    t[kActiveVectorLayerDisplayable] = displayed;
    // Editable means writable and displayable together; a writable layer that is hidden does not
    // count.
    t[kActiveVectorLayerEditable] = vector->IsWritable() && displayed;
    t[kActiveLayerDisplayable] = displayed;
    t[kActiveLayerSelectable] = vector->IsSelectable() != 0;
    t[kActiveVectorLayerAsRST] = vector->IsExplicitRST() != 0;
    LayerTypeTerms(vector, &t[kActiveVectorLayerTypeIsPoint], &t[kActiveVectorLayerTypeIsLine],
                   &t[kActiveVectorLayerTypeIsArea], &t[kActiveVectorLayerTypeIsTopo]);
    GDBLayer_t* gdb = vector->GetGDBLayer();
    t[kTextStringAttributeIsSet] = gdb && GDBGetSystemField(gdb, "Text") >= 0;
    t[kRepCodeAttributeIsSet] = gdb && GDBGetSystemField(gdb, "REPCode") >= 0;
  } else if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer)) {
    const bool displayed = raster->IsDisplayable() != 0;
    const bool editable = raster->IsWritable() && displayed;
    t[kActiveImageLayer] = true;
    t[kActiveImageLayerDisplayable] = displayed;
    t[kActiveImageLayerEditable] = editable;
    t[kActiveLayerDisplayable] = displayed;
    t[kActiveLayerSelectable] = raster->IsSelectable() != 0;
    const bool thematic = dynamic_cast<TYRNMapThematicLayer*>(raster) != nullptr;
    t[kActiveThematicLayer] = thematic;
    if (auto* theme = dynamic_cast<TYRNMapThematicLayer*>(raster))
      t[kActiveNoBitmapThematicLayer] = !OfClass(theme->GetSourceLayer(), "TYRNMapBitmapLayer");
    auto* pct = dynamic_cast<TYRNMapPCTLayer*>(raster);
    // A thematic layer counts as a pseudo-colour layer for the rules, but HasValidPCT needs a real
    // pseudo-colour layer that has its table.
    if (pct || thematic) {
      t[kActivePCTLayer] = true;
      t[kActivePCTLayerEditable] = editable;
      t[kHasValidPCT] = pct && pct->GetPCT();
    }
    t[kActiveBitmapLayer] = GetActiveBitmapLayer() != nullptr;
    t[kActiveBitmapLayerEditable] = t[kActiveBitmapLayer] && editable;
    t[kActiveRGBLayer] = GetActiveRGBLayer() != nullptr;
    t[kActiveRGBLayerEditable] = t[kActiveRGBLayer] && editable;
    t[kActiveGreyLayer] = IsGreyScale() != 0;
  }
  t[kActiveLayer] = t[kActiveVectorLayer] || t[kActiveImageLayer];
  TYRNObject* meta = mapLayer ? mapLayer->GetMetaLayer() : nullptr;
  // A meta layer attached to the active layer counts as a class layer, except an Atcor one on an
  // image. Failing that, the layer or the active object may itself be a class meta layer.
  t[kActiveClassLayer] = (meta && !(t[kActiveImageLayer] && OfClass(meta, "TYRNAtcorMetaLayer"))) ||
                         OfClass(layer, "TYRNClassMetaLayer") || OfClass(object, "TYRNClassMetaLayer");
  t[kActiveNoClassLayer] = !t[kActiveClassLayer];
  t[kActiveClassMetaLayer] = OfClass(layer, "TYRNClassMetaLayer") || OfClass(object, "TYRNClassMetaLayer");
  t[kActiveAtcorMetaLayer] = OfClass(object, "TYRNAtcorMetaLayer") || OfClass(layer, "TYRNAtcorMetaLayer");
  // Set before ActiveFileTerms, which may turn both on by the file's extension but never off.
  t[kActiveRST] = t[kActiveRSTEditable] = OfClass(object, "RST");
  static const struct {
    int term;
    const char* className;
  } kSurrounds[] = {{kActiveBorderItem, "SRDBorder"},     {kActiveGridItem, "SRDGrid"},
                    {kActiveTitleItem, "SRDTitle"},       {kActiveScalebarItem, "SRDScalebar"},
                    {kActiveLegendItem, "SRDLegend"},     {kActiveNorthArrowItem, "SRDNorthArrow"},
                    {kActiveNeatlineItem, "SRDNeatline"}, {kActiveLogoItem, "SRDLogo"}};
  // Each decoration sets its own term and the common ActiveSurroundItem with it, so a new kind
  // needs only a row in the table above.
  for (const auto& surround : kSurrounds) {
    t[surround.term] = OfClass(object, surround.className);
    t[kActiveSurroundItem] = t[kActiveSurroundItem] || t[surround.term];
  }
  // Placed after the editable and RST terms because it reads both.
  ActiveFileTerms(object, mapLayer);
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer))
    t[kActiveVectorLayerHasShapes] = vector->GetGDBLayer() && GDBGetNext(vector->GetGDBLayer(), -1) != -1;
  if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    // A gun without a port stays at -1. File ids 7, 7, 7 make a single source, 7, 7, 9 do not, and
    // -1 three times is ruled out by the first test.
    int files[3] = {-1, -1, -1}, n = 0;
    for (const char* gun : {"RedImage", "GreenImage", "BlueImage"}) {
      TYRNMapLayerPort* port = rgb->FindPort(gun);
      files[n++] = port ? port->GetFileId() : -1;
    }
    t[kSingleSourceActiveRGBLayer] = files[0] != -1 && files[0] == files[1] && files[1] == files[2];
  }
  t[kFMFileIsActive] = OfClass(object, "FMGDBFile");
  t[kOpenableVectorLayer] = t[kFMVectorLayerIsActive] = OfClass(object, "TYRNVectorLayer");
  t[kFMImageLayerIsActive] = OfClass(object, "TYRNImageLayer");
  t[kSelectionAllow] = SelectionAllowed(layer);
  // Has to be set before SelectionTerms runs below, whose clipboard step uses it to allow pasting
  // shapes.
  state->activeVectorEditable = t[kActiveVectorLayerEditable];
  // Building shapes needs a layer that takes them.
  const bool readOnly = (t[kActiveVectorLayer] && !t[kActiveVectorLayerEditable]) ||
                        (t[kActiveImageLayer] && !t[kActiveImageLayerEditable]);
  // The machine is fetched only when the active layer cannot be edited. If it is then in the
  // building mode it is sent back to its default mode, so this method can change the editing state
  // and not only the terms.
  FSMPED* machine = readOnly ? window->GetEditMachine() : nullptr;
  PEDMode* mode = machine ? machine->GetCurrentMode() : nullptr;
  if (mode && IMPSameName(mode->GetNameRef(), "PEDBuild")) machine->InstallDefault(1, 1);
  SelectionTerms();
}

// ---- the active layer's tests ----

namespace {

// Accepts a null window and a window without a project, giving null, so the typed getters below
// can cast the result directly.
TYRNObject* ActiveMapLayer(const TYRNViewWindow* window) {
  TYRNProject* project = window ? ProjectOfWindow(window) : nullptr;
  return project ? project->GetActiveObject("MapActiveLayer") : nullptr;
}

}  // namespace

TYRNMapBitmapLayer* TYRNUpdateItem::GetActiveBitmapLayer() const {
  return dynamic_cast<TYRNMapBitmapLayer*>(ActiveMapLayer(window));
}

TYRNMapRGBLayer* TYRNUpdateItem::GetActiveRGBLayer() const {
  return dynamic_cast<TYRNMapRGBLayer*>(ActiveMapLayer(window));
}

TYRNMapRGBLayer* TYRNUpdateItem::GetActiveGreyRGBLayer() const {
  TYRNMapRGBLayer* rgb = GetActiveRGBLayer();
  return rgb && rgb->IsGreyLayer() ? rgb : nullptr;
}

// Counts the different files behind the three bands: red and green from one file and blue from
// another give 2. A band without a raster makes the result 0, while a band whose file the manager
// does not know is just left out of the count.
int TYRNUpdateItem::CountBandFiles(const TYRNMapRGBLayer* layer) {
  FMFileManager* files = layer ? GetProjectFileManager() : nullptr;
  if (!files) return 0;
  std::vector<const FMGDBFile*> seen;
  for (const char* band : {"RedImage", "GreenImage", "BlueImage"}) {
    TYRNMapLayerPort* port = layer->FindPort(band);
    auto* raster = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
    if (!raster) return 0;
    const FMGDBFile* file = files->FindByHandle(raster->GetFilePointer());
    if (file && std::find(seen.begin(), seen.end(), file) == seen.end()) seen.push_back(file);
  }
  return static_cast<int>(seen.size());
}

// The answer comes from a hook that the panels may supply. Without the hook it is 0. The
// constructor asks once and keeps the answer for the life of the item.
int TYRNUpdateItem::IsOpenGLAvailable() {
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  return panels.openGLAvailable && panels.openGLAvailable() ? 1 : 0;
}

// ---- the viewer's seams and the actions' tracker ----

namespace {

// Null at any missing step, whether project, window or item. The tracker's other two functions
// cast what they are given without a test, so they must only be called with a non-null result of
// this one.
TYRNUpdateItem* CurrentUpdateItem() {
  TYRNProject* project = TYRNGetCurrentProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  return window ? window->GetUpdateItem() : nullptr;
}

// The item travels as an untyped pointer, and each function casts it back to the class the first
// one returned. The entries are filled by position, so their order must match the members of the
// struct.
const TYRNActionTracker kTracker{
    []() -> void* { return CurrentUpdateItem(); },
    [](void* tracker, const char* rule) { return static_cast<TYRNUpdateItem*>(tracker)->EvaluateCondition(rule); },
    [](void* tracker, XOMEvObject* element, const char* rule, TYRNActionSensitivity sensitivity, TYRNAction* action,
       TYRNObject* target) {
      static_cast<TYRNUpdateItem*>(tracker)->AddItem(element, rule, sensitivity, action, target);
    }};

}  // namespace

// Adds the update item to the window hooks without displacing others: the installed set is taken
// out, copied, completed where an entry is empty and put back.
void TYRNInstallUpdateItems() {
  // Static because its address is handed to TYRNSetViewWindowHooks and must stay valid after this
  // function returns.
  static TYRNViewWindowHooks seams;
  const TYRNViewWindowHooks* former = TYRNSetViewWindowHooks(nullptr);
  seams = former ? *former : TYRNViewWindowHooks{};
  if (!seams.createUpdateItem)
    seams.createUpdateItem = [](TYRNViewWindow* window) { return new TYRNUpdateItem(window); };
  if (!seams.updateSensitivity)
    seams.updateSensitivity = [](TYRNUpdateItem* item, TYRNObject*, TYRNObject*) {
      // The active object's terms are renewed at once, so a condition asked right away sees them;
      // the elements follow with the requested update.
      item->StatusChangeActiveObject(ProjectOfWindow(item->GetWindow()));
      item->RequestUpdate();
    };
  TYRNSetViewWindowHooks(&seams);
  TYRNSetActionTracker(&kTracker);
}
