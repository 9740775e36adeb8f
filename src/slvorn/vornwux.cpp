// The toolkit's elements and events as scripts use them: elements made by
// class name from a list of named resources, their geometry, texts and
// children, callbacks by reason name, the fields of delivered events, the
// event makers and senders, and the event loop.
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vorndialogs.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vornxom.h"
#include "wux/button.h"
#include "wux/diagnostics.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/titlebar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The name is entered before it is looked up, so a class name that no script has used yet still
// gets an id.
int WxId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}
// Null for a missing node and for the kinds that carry no address, so callers have one null to
// test instead of the node's kind.
void* WxAddress(VORNNode* v) {
  return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER) ? v->value.pointer.address : nullptr;
}
// The address is taken as that of the XOMEvObject part and converted to the element from there. No
// class is checked here; handlers that need a certain one ask WxClassIs before they cast further.
WUXElement* WxElement(VORNNode* v) { return static_cast<WUXElement*>(static_cast<XOMEvObject*>(WxAddress(v))); }
// Integer nodes hold their value in code and number nodes in value.number, so reading one field
// for both would be wrong. Other kinds and null count as 0.
double WxNumber(VORNNode* v) {
  if (!v) return 0;
  if (v->kind == VORN_INTEGER) return v->code;
  return v->kind == VORN_NUMBER ? v->value.number : 0;
}
// The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
int WxInt(VORNNode* v) { return static_cast<int>(WxNumber(v)); }
bool WxIsNumber(VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
const char* WxText(VORNNode* v) { return v && v->kind == VORN_STRING ? v->value.text : ""; }
// A null element becomes a pointer value with a null address, not a null node, so a script can
// store the result and test it.
VORNNode* WxTyped(WUXElement* element) { return NewPointerValue(WxId("WUXElement"), 1, element); }
// Compares the element's own class name without regard to case. A class derived from the named one
// does not match, and null matches nothing.
bool WxClassIs(const WUXElement* e, const char* name) { return e && strcasecmp(e->GetClassName(), name) == 0; }

// ---- resources ----

enum WxKind { kString, kInteger, kPointer, kDouble, kStringList, kNamed };

// One resource a script may set: kind decides which values BuildResourceList accepts and how they
// enter the list, and key is the number under which the toolkit finds them.
struct WxResource {
  const char* name;
  WxKind kind;
  int key;
};

// The names and keys are unique, so a script may give "wuxText" or 37 and reach the same row.
// RegisterWUXEventIntrinsics makes the names global variables holding the keys, which lets scripts
// write them without quotes.
const WxResource kResources[] = {
    {"wuxElement", kPointer, 12},       {"wuxText", kString, 37},          {"wuxTitle", kString, 39},
    {"wuxXOff", kInteger, 42},          {"wuxYOff", kInteger, 44},         {"wuxXSize", kInteger, 43},
    {"wuxYSize", kInteger, 45},         {"wuxFrame", kNamed, 15},          {"wuxHasScrollBar", kNamed, 16},
    {"wuxHeightInChars", kInteger, 17}, {"wuxWidthInChars", kInteger, 41}, {"wuxIsEditable", kNamed, 19},
    {"wuxSize", kInteger, 34},          {"wuxMin", kDouble, 25},           {"wuxMax", kDouble, 23},
    {"wuxMargin", kInteger, 22},        {"wuxMaxChars", kInteger, 24},     {"wuxPopdownWindow", kNamed, 30},
    {"wuxStringList", kStringList, 35}, {"wuxTokenString", kString, 40},   {"wuxVerCenter", kPointer, 59},
    {"wuxHorCenter", kPointer, 58},     {"wuxLeftAlign", kPointer, 46},    {"wuxRightAlign", kPointer, 49},
    {"wuxTopAlign", kPointer, 52},      {"wuxBottomAlign", kPointer, 55},  {"wuxLeftFlush", kInteger, 48},
    {"wuxRightFlush", kInteger, 51},    {"wuxTopFlush", kInteger, 54},     {"wuxBottomFlush", kInteger, 57},
    {"wuxLeftAttach", kPointer, 47},    {"wuxTopAttach", kPointer, 53},    {"wuxRightAttach", kPointer, 50},
    {"wuxBottomAttach", kPointer, 56},  {"wuxRightStretch", kNamed, 33},   {"wuxBottomStretch", kNamed, 3},
    {"wuxResizable", kNamed, 32},       {"wuxFont", kNamed, 13},           {"wuxOrientation", kNamed, 29},
    {"wuxHintText", kString, 69},       {"wuxFrameStyle", kNamed, 70},     {"wuxListStyle", kNamed, 21},
    {"wuxFileMask", kString, 65},       {"wuxShowDir", kNamed, 88},        {"wuxShowOth", kNamed, 89},
    {"wuxClickInc", kDouble, 8},        {"wuxBackingStore", kNamed, 2}};

// Words for the kNamed resources. The table is not split by resource, so "TRUE" and
// "WUXOHorizontal" both stand for 1 wherever a named value is taken. Values must not be negative,
// as BuildResourceList uses -1 for a word it did not find.
const struct {
  const char* name;
  int value;
} kValueNames[] = {{"WUXOHorizontal", 1},
                   {"WUXOVertical", 2},
                   {"WUXOBoth", 3},
                   {"WUXONone", 0},
                   {"TRUE", 1},
                   {"FALSE", 0},
                   {"WUXFNormal", 0},
                   {"WUXFVerbatim", 1},
                   {"WUXFrameNone", 0},
                   {"WUXFrameDefault", 1},
                   {"WUXFrameShadowIn", 2},
                   {"WUXFrameShadowOut", 3},
                   {"WUXFrameEtchedIn", 4},
                   {"WUXFrameEtchedOut", 5},
                   {"WUXLSNormal", 0},
                   {"WUXLSMulti", 1}};

// Texts and string lists the resource lists point at, kept for the rest
// of the run: an element may read its resources again after creation. A
// deque never moves what it holds.
std::deque<std::string>* gWxTexts = nullptr;
std::deque<std::vector<char*>>* gWxLists = nullptr;
// Adds a fresh copy at each call, even for a text that is already there, and returns a pointer
// that stays valid after the script's value is freed. Null is kept as an empty text.
const char* WxKeep(const char* text) {
  if (!gWxTexts) gWxTexts = new std::deque<std::string>;
  gWxTexts->emplace_back(text ? text : "");
  return gWxTexts->back().c_str();
}

// The evaluated value, a CHAR pointer turned into its string.
VORNNode* WxEvaluated(VORNNode* node) {
  // The result may be null when the evaluation fails, and it is the caller's to free.
  VORNNode* value = EvaluateExpression(node);
  if (value && value->kind != VORN_STRING) CoerceBufferToString(value);
  return value;
}

// Builds the resource list from the pairs argv[from] .. argv[argc - 1]
// (unevaluated); false when it is refused.
bool BuildResourceList(int argc, VORNNode** argv, int from, WUXResList* list) {
  // With from = 3 and argc = 7 there are four arguments left, which make two pairs; an odd rest
  // would leave a name without its value.
  if ((argc - from) % 2 != 0) {
    ScriptError(607, "Improperly constructed resource list - wrong count.");
    return false;
  }
  for (int i = from; i + 1 < argc; i += 2) {
    VORNNode* name = WxEvaluated(argv[i]);
    const WxResource* row = nullptr;
    // A name whose evaluation gave nothing ends here too, so that the lookup below can rely on a
    // string or a number.
    if (!name || (name->kind != VORN_STRING && !WxIsNumber(name))) {
      FreeValueNode(name);
      ScriptError(600, "Resource name must be a string, or integer.");
      return false;
    }
    for (const WxResource& r : kResources)
      if (name->kind == VORN_STRING ? strcasecmp(r.name, name->value.text) == 0 : r.key == WxInt(name)) row = &r;
    if (!row) {
      // The name is copied for the message, since its node is freed before the error is raised.
      const std::string shown = name->kind == VORN_STRING ? name->value.text : std::to_string(WxInt(name));
      FreeValueNode(name);
      ScriptError(600, "Resource `%s' not recognised.", shown.c_str());
      return false;
    }
    // The name can go now: row points into the constant table and not into the node.
    FreeValueNode(name);
    VORNNode* value = WxEvaluated(argv[i + 1]);
    bool ok = value != nullptr && !VORNGetErrorState();
    // A failed evaluation is sent to the kString case, whose first line leaves the switch. The
    // other cases read value without testing it for null, so they must not be entered with a
    // failed one.
    switch (ok ? row->kind : kString) {
      case kString:
        if (!ok) break;
        if (value->kind != VORN_STRING) {
          ScriptError(600, "Resource value for `%s' must be string.", row->name);
          ok = false;
        } else {
          // The list stores just the pointer and the value node is freed at the end of this round,
          // so the text has to be copied to outlive it.
          list->AddPtr(row->key, const_cast<char*>(WxKeep(value->value.text)));
        }
        break;
      case kInteger:
      case kDouble:
        if (!WxIsNumber(value)) {
          ScriptError(600, "Resource value for `%s' must be numeric.", row->name);
          ok = false;
        } else if (row->kind == kInteger) {
          // Whole-number resources lose the fraction: 12.7 for wuxXOff is entered as 12. The
          // kDouble ones keep it.
          list->AddInt(row->key, WxInt(value));
        } else {
          list->AddDouble(row->key, WxNumber(value));
        }
        break;
      case kPointer:
        if (value->kind != VORN_POINTER && value->kind != VORN_BUFFER) {
          ScriptError(600, "Resource value for `%s' must be data pointer.", row->name);
          ok = false;
        } else {
          // The address goes in as it is, with nothing copied, so the object must stay alive as
          // long as the resource is used. A null address is accepted.
          list->AddPtr(row->key, WxAddress(value));
        }
        break;
      case kStringList: {
        if (value->kind != VORN_STRINGLIST && value->kind != VORN_STRINGLIST_REF) {
          ScriptError(600, "Resource value for `%s' must be numeric.", row->name);
          ok = false;
          break;
        }
        // A null-terminated copy that lives as long as the run.
        const VORNStringList* strings = value->value.list;
        const int count = strings ? strings->count : 0;
        if (!gWxLists) gWxLists = new std::deque<std::vector<char*>>;
        // The reference stays good while later lists are added, because the deque does not move
        // its vectors.
        std::vector<char*>& copy = gWxLists->emplace_back();
        for (int k = 0; k < count; ++k) copy.push_back(const_cast<char*>(WxKeep(strings->texts[k])));
        copy.push_back(nullptr);
        // The array's address is taken after the last push_back, since growing the vector could
        // move it. Two strings give three entries, the last one null.
        list->AddPtr(row->key, copy.data());
        break;
      }
      case kNamed: {
        if (value->kind != VORN_STRING) {
          ScriptError(600, "Resource value for `%s' must be string.", row->name);
          ok = false;
          break;
        }
        // No value in the table is negative, so -1 can mean that the word is unknown.
        int found = -1;
        for (const auto& v : kValueNames)
          if (strcasecmp(v.name, value->value.text) == 0) found = v.value;
        if (found < 0) {
          ScriptError(600, "`%s' not a recognised value for `%s' resource.", value->value.text, row->name);
          ok = false;
        } else {
          list->AddInt(row->key, found);
        }
        break;
      }
    }
    // Freed for refused values too, before leaving. Pairs handled before the refusal remain in the
    // list, so a caller that gets false must not use it.
    FreeValueNode(value);
    if (!ok) return false;
  }
  return true;
}

// ---- creation ----

template <class T>
WUXElement* WxMake(WUXParent* parent, const char* name, const WUXResList& list) {
  // A constructor has no address to put into a table, so this template gives the classes of
  // kClasses a maker function of the same shape.
  return new T(parent, name, list);
}

// The classes WUXCreate makes with a plain constructor call, found by name without regard to case.
// WUXActionButton is absent because a window makes those itself. A new class needs a constructor
// taking parent, name and resource list.
const struct {
  const char* name;
  WUXElement* (*make)(WUXParent*, const char*, const WUXResList&);
} kClasses[] = {{"WUXWindow", WxMake<WUXWindow>},
                {"WUXLabel", WxMake<WUXLabel>},
                {"WUXButton", WxMake<WUXButton>},
                {"WUXCheckBox", WxMake<WUXCheckBox>},
                {"WUXTextField", WxMake<WUXTextField>},
                {"WUXTitleBar", WxMake<WUXTitleBar>},
                {"WUXArea", WxMake<WUXArea>},
                {"WUXFileSelector", WxMake<WUXFileSelector>},
                {"WUXList", WxMake<WUXList>},
                {"WUXMenuItem", WxMake<WUXMenuItem>},
                {"WUXMonitor", WxMake<WUXMonitor>},
                {"WUXPixmap", WxMake<WUXPixmap>},
                {"WUXRadioManager", WxMake<WUXRadioManager>},
                {"WUXRadioButton", WxMake<WUXRadioButton>},
                {"WUXSlider", WxMake<WUXSlider>},
                {"WUXTextBlock", WxMake<WUXTextBlock>},
                {"WUXOptionMenu", WxMake<WUXOptionMenu>}};

// The arguments are the class name, the parent, the element's name and then the resource pairs.
// Failures return the number 0 instead of a pointer value.
VORNNode* WUXCreate(int argc, VORNNode** argv) {
  WUXElement* given = WxElement(argv[1]);
  if (given && !given->IsParent()) {
    ScriptError(608, "Passed element not recognised as WUXShell.");
    return NewNumberValue(0);
  }
  // A null parent stands for the primary display, so a script can make a top window without having
  // any element yet.
  WUXParent* parent = given ? static_cast<WUXParent*>(given) : WUGetPrimaryDisplay();
  WUXResList resources;
  // The resources are read before the class name is looked at, so a bad pair is reported even when
  // the class is unknown. The error state is tested as well, since evaluating script expressions
  // can set it.
  if (!BuildResourceList(argc, argv, 3, &resources) || VORNGetErrorState()) return NewNumberValue(0);
  const char* className = WxText(argv[0]);
  const char* name = WxText(argv[2]);
  // Action buttons are added through their window, so the parent must be given and be exactly a
  // WUXWindow; the display does not stand in for it here.
  if (strcasecmp(className, "WUXActionButton") == 0) {
    if (!given || !WxClassIs(given, "WUXWindow")) {
      ScriptError(608, "Passed element not recognised as WUXShell.");
      return NewNumberValue(0);
    }
    return WxTyped(static_cast<WUXWindow*>(given)->AddActionButton(name, resources));
  }
  for (const auto& c : kClasses)
    if (strcasecmp(className, c.name) == 0) return WxTyped(c.make(parent, name, resources));
  ScriptError(608, "Unrecognised Element type:%s", className);
  return NewNumberValue(0);
}

// ---- element methods and their plain twins ----

VORNNode* WxGetXOff(int, VORNNode** argv) {
  // A null element answers 0 and raises no error, as in the other geometry queries below.
  return NewNumberValue(WxElement(argv[0]) ? WxElement(argv[0])->GetXOff() : 0);
}
VORNNode* WxGetYOff(int, VORNNode** argv) {
  return NewNumberValue(WxElement(argv[0]) ? WxElement(argv[0])->GetYOff() : 0);
}
VORNNode* WxGetXSize(int, VORNNode** argv) {
  return NewNumberValue(WxElement(argv[0]) ? WxElement(argv[0])->GetXSize() : 0);
}
VORNNode* WxGetYSize(int, VORNNode** argv) {
  return NewNumberValue(WxElement(argv[0]) ? WxElement(argv[0])->GetYSize() : 0);
}
// The toolkit delivers both offsets at once and wantX picks one. A failed lookup gives 0, which a
// script cannot tell from a real offset of 0.
VORNNode* WxDisplayOffset(VORNNode* v, bool wantX) {
  WUXElement* e = WxElement(v);
  int x = 0, y = 0;
  if (!e || !e->GetDisplayOffsets(&x, &y)) return NewNumberValue(0);
  return NewNumberValue(wantX ? x : y);
}
VORNNode* WxGetDisplayXOff(int, VORNNode** argv) { return WxDisplayOffset(argv[0], true); }
VORNNode* WxGetDisplayYOff(int, VORNNode** argv) { return WxDisplayOffset(argv[0], false); }
VORNNode* WxGetParent(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  return WxTyped(e ? e->GetParent() : nullptr);
}
VORNNode* WxGetName(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  return NewStringValue(e && e->GetName() ? e->GetName() : "");
}
// The container the element stands for: itself, the display for null,
// nothing for an element that holds no children.
WUXParent* WxContainer(VORNNode* v) {
  WUXElement* e = WxElement(v);
  if (!e) return WUGetPrimaryDisplay();
  return e->IsParent() ? static_cast<WUXParent*>(e) : nullptr;
}
VORNNode* WxChildrenTexts(VORNNode* v, bool names) {
  std::vector<std::string> texts;
  if (const WUXParent* p = WxContainer(v)) {
    const WUXArray& children = p->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
      const WUXElement* child = children[i];
      const char* text = child ? (names ? child->GetName() : child->GetText()) : nullptr;
      // A child without a name or text still gets an entry, an empty one, so that positions in the
      // two lists correspond to the same children.
      texts.emplace_back(text ? text : "");
    }
  }
  std::vector<char*> list;
  // The pointers are taken once texts is complete, because adding to it could move the strings
  // they point into.
  for (std::string& t : texts) list.push_back(&t[0]);
  list.push_back(nullptr);
  return NewStringListValue(list.data());
}
VORNNode* WxGetChildrenNames(int, VORNNode** argv) { return WxChildrenTexts(argv[0], true); }
VORNNode* WxGetChildrenTexts(int, VORNNode** argv) { return WxChildrenTexts(argv[0], false); }
VORNNode* WxGetNamedChild(int, VORNNode** argv) {
  const WUXParent* p = WxContainer(argv[0]);
  return WxTyped(p ? p->FindElement(WxText(argv[1])) : nullptr);
}
// Looks up a child of the element by the field's name. Unlike WxGetNamedChild it does not fall
// back on the display for null, and a missing child is error 601, not a null pointer value.
VORNNode* WxGetDynamicField(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  WUXElement* child = e && e->IsParent() ? static_cast<WUXParent*>(e)->FindElement(WxText(argv[1])) : nullptr;
  if (!child) {
    ScriptError(601,
                "Attempt to access field `%s', in object `%s' of type\nWUXElement failed.  No child object matches "
                "that name.\n",
                WxText(argv[1]), e && e->GetName() ? e->GetName() : "");
    return NewNumberValue(0);
  }
  return WxTyped(child);
}
VORNNode* WxSetText(int, VORNNode** argv) {
  // A null element is passed over in silence. The null result means that the call has no value, as
  // in the other setters.
  if (WUXElement* e = WxElement(argv[0])) e->SetText(WxText(argv[1]), 0);
  return nullptr;
}
VORNNode* WxGetText(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  const char* text = e ? e->GetText() : nullptr;
  return NewStringValue(text ? text : "");
}
VORNNode* WxIsVisible(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  return NewNumberValue(e && e->IsVisible() ? 1 : 0);
}
VORNNode* WxSetVisible(int, VORNNode** argv) {
  // Visible means greater than 0, so -1 hides the element just as 0 does.
  if (WUXElement* e = WxElement(argv[0])) e->SetVisible(WxNumber(argv[1]) > 0);
  return nullptr;
}
VORNNode* WxSetFocus(int, VORNNode** argv) {
  if (WUXElement* e = WxElement(argv[0])) e->SetFocus();
  return nullptr;
}
VORNNode* WxIsSensitive(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  return NewNumberValue(e && e->IsSensitive() ? 1 : 0);
}
VORNNode* WxResize(int, VORNNode** argv) {
  if (WUXElement* e = WxElement(argv[0])) {
    e->Resize(WxInt(argv[1]), WxInt(argv[2]));
    // Sent after the resize, so that callbacks waiting for the geometry event already read the new
    // size.
    e->SendEvent(new WUXGeometryEvent(e));
  }
  return nullptr;
}
// GetPressed belongs to several classes without a common cast, so the class name chooses which one
// is used. WUXPixmapButton is read through WUXButton. Other elements and null raise error 608 and
// answer 0.
VORNNode* WxGetPressed(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (WxClassIs(e, "WUXButton") || WxClassIs(e, "WUXPixmapButton") || WxClassIs(e, "WUXRadioButton") ||
      WxClassIs(e, "WUXCheckBox")) {
    if (WxClassIs(e, "WUXCheckBox")) return NewNumberValue(static_cast<WUXCheckBox*>(e)->GetPressed());
    if (WxClassIs(e, "WUXRadioButton")) return NewNumberValue(static_cast<WUXRadioButton*>(e)->GetPressed());
    return NewNumberValue(static_cast<WUXButton*>(e)->GetPressed());
  }
  ScriptError(608, "`%s' elements do not support the GetPressed() method.\n", e ? e->GetClassName() : "");
  return NewNumberValue(0);
}
VORNNode* WxSetPressed(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  // Any number but 0 presses the button, so -1 counts as pressed here although WxSetVisible takes
  // it as hidden.
  const int pressed = WxNumber(argv[1]) != 0;
  if (WxClassIs(e, "WUXButton"))
    static_cast<WUXButton*>(e)->SetPressed(pressed);
  else if (WxClassIs(e, "WUXCheckBox"))
    static_cast<WUXCheckBox*>(e)->SetPressed(pressed, 0);
  else
    ScriptError(608, "`%s' elements do not support the SetPressed() method.\n", e ? e->GetClassName() : "");
  return nullptr;
}
// Windows and monitors are known by their class name and file selectors by class index 4;
// WxPopdown makes the same choice and has to be kept in step. Anything else raises error 608.
VORNNode* WxPopup(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (WxClassIs(e, "WUXWindow") || WxClassIs(e, "WUXMonitor"))
    static_cast<WUXWindow*>(e)->Popup(0, static_cast<const WUXArray*>(nullptr));
  else if (e && e->GetClassIndex() == 4)
    static_cast<WUXFileSelector*>(e)->Popup(0, static_cast<const WUXArray*>(nullptr));
  else
    ScriptError(608, "Passed element not a recognised WUXShell.");
  return nullptr;
}
VORNNode* WxPopdown(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (WxClassIs(e, "WUXWindow") || WxClassIs(e, "WUXMonitor"))
    static_cast<WUXWindow*>(e)->Popdown();
  else if (e && e->GetClassIndex() == 4)
    static_cast<WUXFileSelector*>(e)->Popdown();
  else
    ScriptError(608, "Passed element not a recognised WUXShell.");
  return nullptr;
}
VORNNode* WxDestroy(int, VORNNode** argv) {
  // The deletion is requested and not done on the spot, so a callback may destroy the element it
  // was called for while that element is still in use.
  if (WUXElement* e = WxElement(argv[0])) e->RequestDeferredDelete();
  return nullptr;
}
VORNNode* WxGetActiveWindow(int, VORNNode**) { return WxTyped(WUXWindow::GetActiveWindow()); }
// Answers 1 when the button was handed to the manager and 0 after the error for a first argument
// of another class.
VORNNode* WxAddRadioButton(int, VORNNode** argv) {
  WUXElement* manager = WxElement(argv[0]);
  if (!WxClassIs(manager, "WUXRadioManager")) {
    ScriptError(600, "Argument to WUXAddRadioButton() must be a WUXRadioManager.");
    return NewNumberValue(0);
  }
  static_cast<WUXRadioManager*>(manager)->AddRadioButton(static_cast<WUXRadioButton*>(WxElement(argv[1])));
  return NewNumberValue(1);
}
VORNNode* WxGetSliderValue(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (!WxClassIs(e, "WUXSlider")) {
    ScriptError(600, "Argument to WUXGetSliderValue() must be a WUXSlider.");
    return NewNumberValue(0);
  }
  return NewNumberValue(static_cast<WUXSlider*>(e)->GetValue());
}
VORNNode* WxSetSliderValue(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (!WxClassIs(e, "WUXSlider"))
    ScriptError(600, "Argument to WUXSetSliderValue() must be a WUXSlider.");
  else
    static_cast<WUXSlider*>(e)->SetValue(WxNumber(argv[1]), 1);
  return nullptr;
}
VORNNode* WxSetValue(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  if (!WxClassIs(e, "WUXMonitor"))
    ScriptError(600, "Argument to WUXSetValue() must be a WUXMonitor.");
  else
    static_cast<WUXMonitor*>(e)->SetValue(WxNumber(argv[1]));
  return nullptr;
}

// Classes whose elements keep a selection.
bool WxHasSelection(const WUXElement* e) {
  for (const char* name :
       {"WUXOptionMenu", "WUXList", "WUXRadioManager", "YXTComboBox", "YXTFileComboSelector", "YXTGraphicList"})
    if (WxClassIs(e, name)) return true;
  return false;
}
VORNNode* WxSetSelection(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  // Elements without a selection, and null, are passed over with no error.
  if (WxHasSelection(e)) e->SetSelection(WxInt(argv[1]), 0, 0);
  return nullptr;
}
VORNNode* WxGetSelection(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  // A null element or a class without a selection answers -1.
  return NewNumberValue(WxHasSelection(e) ? e->GetSelection(nullptr) : -1);
}
VORNNode* WxStrings(const std::vector<std::string>& texts) {
  // The list needs writable character pointers and the argument is const, so the strings are
  // copied first.
  std::vector<std::string> copies = texts;
  std::vector<char*> list;
  for (std::string& t : copies) list.push_back(&t[0]);
  list.push_back(nullptr);
  return NewStringListValue(list.data());
}
VORNNode* WxSetMString(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  const VORNStringList* strings = argv[1]->value.list;
  std::vector<char*> list;
  for (int i = 0; strings && i < strings->count; ++i) list.push_back(strings->texts[i]);
  list.push_back(nullptr);
  WUXResList resources;
  // 35 is the key of wuxStringList in kResources. The texts travel as a null-terminated array, the
  // same form that BuildResourceList gives this resource.
  resources.AddPtr(35, list.data());
  if (WxClassIs(e, "WUXOptionMenu"))
    static_cast<WUXOptionMenu*>(e)->SetList(0, resources);
  else if (WxClassIs(e, "WUXList"))
    static_cast<WUXList*>(e)->SetList(0, resources);
  return nullptr;
}
VORNNode* WxGetMString(int, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  std::vector<std::string> texts;
  if (WxClassIs(e, "WUXOptionMenu")) {
    const auto* menu = static_cast<WUXOptionMenu*>(e);
    // The number of items is not asked for: the index counts up until no name comes back. The
    // names are allocated for the caller and must be freed here once copied.
    for (int i = 0;; ++i) {
      char* name = menu->GetOptionItemName(i);
      if (!name) break;
      texts.emplace_back(name);
      std::free(name);
    }
  } else if (WxClassIs(e, "WUXList")) {
    // The list hands out its null-terminated array, which is read and not freed. A null array
    // yields no entries.
    for (char** s = static_cast<WUXList*>(e)->GetList(); s && *s; ++s) texts.emplace_back(*s);
  }
  return WxStrings(texts);
}
VORNNode* WxArrangeGrid(int argc, VORNNode** argv) {
  WUXResList resources;
  // The pairs start after the four fixed arguments. A refused list ends the call before anything
  // is arranged.
  if (!BuildResourceList(argc, argv, 4, &resources)) return nullptr;
  const char* word = WxText(argv[0]);
  // The first letter decides: "vertical" and "V" give 2, and other words, an empty one included,
  // give 1. These are the values that WUXOVertical and WUXOHorizontal have in kValueNames.
  const int orientation = (word[0] == 'V' || word[0] == 'v') ? 2 : 1;
  const int count = WxInt(argv[1]);
  if (count < 1 || count > 1000) {
    ScriptError(608, "Illegal count value in WUXArrangeGrid():%d", count);
    return nullptr;
  }
  // The two numbers are used as flags: a size above 0.0001 in either direction is true, so -1
  // counts as true and 0 as false.
  WUXArrangeGrid(orientation, count, std::abs(WxNumber(argv[2])) > 0.0001, std::abs(WxNumber(argv[3])) > 0.0001,
                 resources);
  return nullptr;
}
VORNNode* WxPlace(int argc, VORNNode** argv) {
  WUXElement* e = WxElement(argv[0]);
  WUXResList resources;
  // For a null element the pairs are not even evaluated, so side effects in their expressions do
  // not happen.
  if (e && BuildResourceList(argc, argv, 1, &resources)) e->Place(resources);
  return nullptr;
}
// A colour in the named space from up to four components. Called as the
// foundation classes' maker (no argument, or a colour to copy), it answers
// as that one does, so that scripts written for either form work.
VORNNode* WxCreateColor(int argc, VORNNode** argv) {
  if (argc == 0 || argv[0]->kind != VORN_STRING) {
    // Without an argument, or with a null address, a default colour is made; otherwise the given
    // one is copied, and the script then holds two separate objects.
    const auto* from = argc >= 1 ? static_cast<XOMColorEx*>(static_cast<XOMObject*>(WxAddress(argv[0]))) : nullptr;
    XOMColorEx* copy = from ? new XOMColorEx(*from) : new XOMColorEx;
    XOMTrackScriptObject(copy);
    return NewPointerValue(WxId("XOMColorEx"), 1, static_cast<XOMObject*>(copy));
  }
  const char* space = WxText(argv[0]);
  // Components that were not given stay 0, so a space name followed by 255 alone gives (255, 0,
  // 0).
  float c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && 1 + i < argc; ++i) c[i] = static_cast<float>(WxNumber(argv[1 + i]));
  // Goes through int because converting a float beyond the range of unsigned char directly is
  // undefined. From int the value wraps: 300 becomes 44.
  auto b = [&](int i) { return static_cast<unsigned char>(static_cast<int>(c[i])); };
  // The argument types select the constructor: unsigned chars for CMYK and grey, floats for HLS,
  // ints for the remaining names. Dropping a cast could silently choose another colour space. A
  // space name that matches none of the tests is taken as the last form and raises no error.
  XOMColorEx* colour = nullptr;
  if (strcasecmp(space, "CMYK") == 0)
    colour = new XOMColorEx(b(0), b(1), b(2), b(3));
  else if (strcasecmp(space, "GREY") == 0 || strcasecmp(space, "GRAY") == 0)
    colour = new XOMColorEx(b(0));
  else if (strcasecmp(space, "HLS") == 0)
    colour = new XOMColorEx(c[0], c[1], c[2]);
  else
    colour = new XOMColorEx(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
  XOMTrackScriptObject(colour);
  return NewPointerValue(WxId("XOMColorEx"), 1, static_cast<XOMObject*>(colour));
}
VORNNode* WxSelectTab(int, VORNNode** argv) {
  auto* tabs = static_cast<YXTTabControl*>(WxElement(argv[0]));
  // A number selects the tab by index and a string by its text, through two forms of SelectTab. A
  // null control is passed over, but an argument of another kind is still an error.
  if (WxIsNumber(argv[1])) {
    if (tabs) tabs->SelectTab(WxInt(argv[1]));
  } else if (argv[1] && argv[1]->kind == VORN_STRING) {
    if (tabs) tabs->SelectTab(argv[1]->value.text);
  } else {
    ScriptError(600, "Argument must be a string, or integer for\n.SelectTab()");
  }
  return nullptr;
}

// ---- events ----

const struct {
  const char* name;
  int code;
} kReasons[] = {
    {"WUXRButtonMotion", 200}, {"WUXRButtonPress", 201}, {"WUXRButtonRelease", 202}, {"WUXRClickDown", 203},
    {"WUXRClickUp", 204},      {"WUXREnter", 205},       {"WUXRExpose", 206},        {"WUXRHelp", 207},
    {"WUXRKeyPress", 208},     {"WUXRLeave", 209},       {"WUXRPopdown", 210},       {"WUXRPopup", 211},
    {"WUXRGeometry", 212},     {"WUXRSelect", 213},      {"WUXRValueChanged", 214},  {"WUXRCloseRequest", 215}};

// Turns the reason into an event code and leaves the rest to XOMAddCallbackHandler, which then
// sees a number whether the script gave a name or a code. "WUXRSelect" and 213 have the same
// effect.
VORNNode* WUXAddCallback(int argc, VORNNode** argv) {
  int code = 0;
  VORNNode* reason = argv[1];
  if (WxIsNumber(reason)) {
    code = WxInt(reason);
  } else if (reason && reason->kind == VORN_STRING) {
    for (const auto& r : kReasons)
      if (strcasecmp(r.name, reason->value.text) == 0) code = r.code;
    if (!code) ScriptError(608, "Unrecognised reason code:%s\n", reason->value.text);
  } else {
    ScriptError(608, "Illegal reason code argument type.\n");
  }
  // Both kinds of refusal above only raise the error, so this one test stops the call before a
  // callback is added with code 0.
  if (VORNGetErrorState()) return NewNumberValue(0);
  VORNNode* number = NewNumberValue(code);
  // The number takes the place of the reason for the length of the call. The caller's node is put
  // back before the temporary one is freed, so that argv does not keep a pointer to freed memory.
  argv[1] = number;
  VORNNode* result = XOMAddCallbackHandler(argc, argv);
  argv[1] = reason;
  FreeValueNode(number);
  return result;
}

const char* WxModifierName(int code) {
  // The position is a sum of bits: 1 for Shift, 2 for Alt and 4 for Control. So 5 is ShiftControl
  // and 7 is All; codes outside 0 to 7 are shown as None.
  static const char* const kNames[] = {"None",    "Shift",        "Alt",        "ShiftAlt",
                                       "Control", "ShiftControl", "ControlAlt", "All"};
  return code >= 0 && code < 8 ? kNames[code] : "None";
}

// Reads one field of an event by name, without regard to case. Source and target can be had from
// any event; for the other fields the event's kind is checked before it is cast. A null event
// gives null without an error.
VORNNode* WUXEvData(int, VORNNode** argv) {
  // Events are handed to scripts as XOMObject addresses, as in WxMakeEvent, so the address must be
  // read back as one before the cast down to the event.
  auto* event = static_cast<XOMEvent*>(static_cast<XOMObject*>(WxAddress(argv[0])));
  const char* field = WxText(argv[1]);
  if (!event) return nullptr;
  const int code = event->GetCode();
  const char* className = event->GetClassName();
  // Raises the error for a field this kind of event does not carry and yields the null that the
  // handler returns; extra is a further line for the message.
  auto lacks = [&](const char* extra) {
    ScriptError(608, "`%s' event doesn't have a `%s' field.\n%s", className, field, extra);
    return nullptr;
  };
  if (strcasecmp(field, "Object") == 0) return NewPointerValue(WxId("XOMEvObject"), 1, event->GetSource());
  if (strcasecmp(field, "Requestor") == 0) return NewPointerValue(WxId("XOMEvObject"), 1, event->GetTarget());
  if (strcasecmp(field, "Key") == 0) {
    if (code != WUXKeyPressEvent::Code) return lacks("Only WUXKeyPressEvent's have that.\n");
    return NewNumberValue(static_cast<WUXKeyEvent*>(event)->GetKey());
  }
  if (strcasecmp(field, "Modifier") == 0) {
    if (code == WUXKeyPressEvent::Code)
      return NewStringValue(WxModifierName(static_cast<WUXKeyEvent*>(event)->GetModifier()));
    // Codes 200 to 202 are the button motion, press and release of kReasons. Key events were dealt
    // with above because their modifier is read through another class.
    if (code == 201 || code == 200 || code == 202 || code == 223)
      return NewStringValue(WxModifierName(static_cast<WUXButtonEvent*>(event)->GetModifier()));
    return lacks("");
  }
  const bool position = strcasecmp(field, "XPos") == 0 || strcasecmp(field, "YPos") == 0;
  if (position || strcasecmp(field, "Button") == 0) {
    // Compares the first nine characters, the length of "WUXButton", so that WUXButtonPressEvent
    // and WUXButtonMotionEvent pass with one test.
    if (strncasecmp(className, "WUXButton", 9) != 0) return lacks("");
    const auto* button = static_cast<WUXButtonEvent*>(event);
    if (!position) return NewNumberValue(button->GetButton());
    return NewNumberValue(strcasecmp(field, "XPos") == 0 ? button->GetXPos() : button->GetYPos());
  }
  static const char* const kRect[] = {"XOff", "YOff", "XSize", "YSize"};
  for (int i = 0; i < 4; ++i) {
    if (strcasecmp(field, kRect[i]) != 0) continue;
    // Only events that carry a rectangle have one to read.
    auto* rect = dynamic_cast<XOMRectEvent*>(event);
    if (!rect) return lacks("");
    // The order must match kRect, since the position of the name found there picks the value here.
    const int values[4] = {rect->rect.x, rect->rect.y, rect->rect.width, rect->rect.height};
    return NewNumberValue(values[i]);
  }
  ScriptError(608, "Illegal data field `%s', in WUXEvData().\n", field);
  return nullptr;
}

VORNNode* WUXMainLoop(int argc, VORNNode** argv) {
  // Without an argument the loop runs at the level of EPForever. A word given must be one of the
  // five names; an unknown one raises error 608 and no loop is run.
  const char* word = argc >= 1 ? WxText(argv[0]) : "EPForever";
  static const struct {
    const char* name;
    EvPriority limit;
  } kLevels[] = {{"EPForever", EvForever},
                 {"EPWait", EvAllButLowest},
                 {"EPLow", EvLow},
                 {"EPMedium", EvNormal},
                 {"EPHigh", EvUrgent}};
  for (const auto& l : kLevels) {
    if (strcasecmp(word, l.name) != 0) continue;
    // The call does not come back to the script until the dispatcher leaves its loop, while
    // callbacks run from inside it.
    WUEnsureDispatcher()->DispatchLoop(l.limit);
    return nullptr;
  }
  ScriptError(608, "Unrecognised priority code in WUXMainLoop:%s\n", word);
  return nullptr;
}
// There is no value to return: the function relies on WUXExit not coming back.
VORNNode* WUXExitIntrinsic(int, VORNNode**) { WUXExit(0); }
VORNNode* WUXSleepIntrinsic(int, VORNNode** argv) {
  WUXSleep(WxInt(argv[0]));
  return nullptr;
}
VORNNode* WUXBeginLog(int argc, VORNNode** argv) {
  WUXBeginEventLog(argc >= 1 ? WxText(argv[0]) : nullptr);
  return nullptr;
}
VORNNode* WUXEndLog(int, VORNNode**) {
  WUXEndEventLog();
  return nullptr;
}

template <class E>
XOMEvent* WxButtonEvent(int button, int x, int y) {
  // A new event carries no modifier, which WUXEvData shows as "None"; scripts cannot set one
  // through the makers.
  auto* event = new E();
  event->button = button;
  event->modifier = 0;
  event->x = x;
  event->y = y;
  return event;
}

VORNNode* WUXSendEventIntrinsic(int argc, VORNNode** argv) {
  Debug("<WUXSendEvent() - This intrinsic is deprecated>\n");
  WUXElement* element = WxElement(argv[0]);
  const char* word = WxText(argv[1]);
  XOMEvent* event = nullptr;
  // The words differ from each other, so at most one of these tests and those for the buttons
  // below makes an event, and none is overwritten.
  if (strcasecmp(word, "WUXRSelect") == 0) event = new WUXSelectEvent();
  if (strcasecmp(word, "WUXREnter") == 0) event = new WUXEnterEvent();
  if (strcasecmp(word, "WUXRLeave") == 0) event = new WUXLeaveEvent();
  if (strcasecmp(word, "WUXRValueChanged") == 0) event = new WUXValueChangedEvent();
  if (strcasecmp(word, "WUXRComboPress") == 0) event = new WUXComboPressEvent();
  const bool press = strcasecmp(word, "WUXRButtonPress") == 0, release = strcasecmp(word, "WUXRButtonRelease") == 0,
             motion = strcasecmp(word, "WUXRButtonMotion") == 0, twice = strcasecmp(word, "WUXRDoubleButtonPress") == 0;
  if (press || release || motion || twice) {
    // Button, x and y default to 1 one by one: a script that gives just button 3 sends (3, 1, 1).
    // The values arrive as unevaluated expressions, so they are evaluated and freed here.
    int values[3] = {1, 1, 1};
    for (int k = 0; k < 3 && 2 + k < argc; ++k) {
      VORNNode* v = EvaluateExpression(argv[2 + k]);
      if (WxIsNumber(v))
        values[k] = WxInt(v);
      else
        ScriptError(11, "Argument %d not numeric.", 3 + k);
      FreeValueNode(v);
    }
    // Tested before the event is made, so that a bad value leaves nothing to delete.
    if (VORNGetErrorState()) return nullptr;
    if (press) event = WxButtonEvent<WUXButtonPressEvent>(values[0], values[1], values[2]);
    if (release) event = WxButtonEvent<WUXButtonReleaseEvent>(values[0], values[1], values[2]);
    if (motion) event = WxButtonEvent<WUXButtonMotionEvent>(values[0], values[1], values[2]);
    if (twice) event = WxButtonEvent<WUXDoubleButtonPressEvent>(values[0], values[1], values[2]);
  }
  if (!event) {
    ScriptError(608, "Event reason `%s' not recognised by WUXSendEvent().\n", word);
    return nullptr;
  }
  // With no element to receive it, the event just made has to be deleted here.
  if (element)
    element->SendEvent(event);
  else
    delete event;
  return nullptr;
}

// Takes event class names where WUXSendEvent takes reason names: "WUXSelectEvent" here,
// "WUXRSelect" there. The receiver may be any event object, not just an element.
VORNNode* XOMSendEventIntrinsic(int argc, VORNNode** argv) {
  Debug("<XOMSendEvent() - This is a deprecated function.>\n");
  auto* object = static_cast<XOMEvObject*>(WxAddress(argv[0]));
  const char* name = WxText(argv[1]);
  XOMEvent* event = nullptr;
  if (strcasecmp(name, "WUXSelectEvent") == 0) event = new WUXSelectEvent();
  if (strcasecmp(name, "WUXEnterEvent") == 0) event = new WUXEnterEvent();
  if (strcasecmp(name, "WUXLeaveEvent") == 0) event = new WUXLeaveEvent();
  if (strcasecmp(name, "WUXValueChangedEvent") == 0) event = new WUXValueChangedEvent();
  if (strcasecmp(name, "WUXCloseRequestEvent") == 0) event = new WUXCloseRequestEvent();
  if (strcasecmp(name, "WObjectDestroyEvent") == 0) event = new WObjectDestroyEvent();
  if (!event) {
    ScriptError(608, "Event code `%s' not recognised by XOMSendEvent().\n", name);
    return nullptr;
  }
  if (!object)
    delete event;
  else if (argc >= 3)
    object->SendDelayedEvent(event, WxNumber(argv[2]));
  else
    object->SendEvent(event);
  return nullptr;
}

VORNNode* YXTSendEventIntrinsic(int, VORNNode** argv) {
  Debug("<YXTSendEvent() - This intrinsic is deprecated>\n");
  WUXElement* element = WxElement(argv[0]);
  // One code is known here. It is checked before the element, so a wrong code is reported even
  // when the element is null.
  if (strcasecmp(WxText(argv[1]), "YXTRButconSelect") != 0) {
    ScriptError(608, "Event code `%s' not recognised by YXTSendEvent().\n", WxText(argv[1]));
    return nullptr;
  }
  if (element) element->SendEvent(new YXTButconSelectEvent());
  return nullptr;
}

template <class E>
VORNNode* WxMakeButtonEvent(int argc, VORNNode** argv) {
  // Missing arguments count as 1, the same defaults that WUXSendEvent uses.
  const int button = argc >= 1 ? WxInt(argv[0]) : 1, x = argc >= 2 ? WxInt(argv[1]) : 1,
            y = argc >= 3 ? WxInt(argv[2]) : 1;
  XOMEvent* event = WxButtonEvent<E>(button, x, y);
  // The script's until it destroys it: a send delivers a copy.
  XOMTrackScriptObject(event);
  return NewPointerValue(WxId("XOMEvent"), 1, static_cast<XOMObject*>(event));
}
template <class E>
VORNNode* WxMakeEvent(int, VORNNode**) {
  XOMEvent* event = new E();
  // The makers for events without data register them in the same way as the button makers, so
  // scripts can treat both alike.
  XOMTrackScriptObject(event);
  return NewPointerValue(WxId("XOMEvent"), 1, static_cast<XOMObject*>(event));
}

// Serves the four button accessors: which is 0 for the button, 1 for the modifier, 2 for x and 3
// for y. The modifier comes back as a number here, while WUXEvData gives its name. A null event
// answers 0.
VORNNode* WxButtonGet(VORNNode* v, int which) {
  auto* e = static_cast<WUXButtonEvent*>(static_cast<XOMObject*>(WxAddress(v)));
  if (!e) return NewNumberValue(0);
  const int values[4] = {e->GetButton(), e->GetModifier(), e->GetXPos(), e->GetYPos()};
  return NewNumberValue(values[which]);
}
template <int Which>
VORNNode* WxButtonField(int, VORNNode** argv) {
  // An intrinsic handler has no parameter for the field wanted, so the template argument carries
  // it and yields a separate handler for each field.
  return WxButtonGet(argv[0], Which);
}
VORNNode* WxKeyGet(int, VORNNode** argv) {
  auto* e = static_cast<WUXKeyEvent*>(static_cast<XOMObject*>(WxAddress(argv[0])));
  return NewNumberValue(e ? e->GetKey() : 0);
}
// Gives the modifier's number, so 5 stands for what WUXEvData names ShiftControl; a null event
// gives 0.
VORNNode* WxKeyModifier(int, VORNNode** argv) {
  auto* e = static_cast<WUXKeyEvent*>(static_cast<XOMObject*>(WxAddress(argv[0])));
  return NewNumberValue(e ? e->GetModifier() : 0);
}

}  // namespace

// Sets up the element class with its methods and then the plain functions. Both reach the same
// handlers, because the element is argv[0] either way: a method's receiver or a function's first
// argument. A change to such a handler changes both forms.
void RegisterWUXElementIntrinsics() {
  const int element = WxId("WUXElement");
  // The class is defined before its methods are added, with XOMEvObject as its base.
  DefineScriptClass(element, WxId("XOMEvObject"), 16, 9);
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kMethods[] = {{"GetDynamicField", WxGetDynamicField, "RS"},
                  {"GetXOff", WxGetXOff, "R"},
                  {"GetYOff", WxGetYOff, "R"},
                  {"GetXSize", WxGetXSize, "R"},
                  {"GetYSize", WxGetYSize, "R"},
                  {"GetDisplayXOff", WxGetDisplayXOff, "R"},
                  {"GetDisplayYOff", WxGetDisplayYOff, "R"},
                  {"GetParent", WxGetParent, "R"},
                  {"GetName", WxGetName, "R"},
                  {"GetChildrenNames", WxGetChildrenNames, "R"},
                  {"GetChildrenTexts", WxGetChildrenTexts, "R"},
                  {"GetNamedChild", WxGetNamedChild, "RS"},
                  {"SetText", WxSetText, "RS"},
                  {"GetText", WxGetText, "R"},
                  {"IsVisible", WxIsVisible, "R"},
                  {"SetVisible", WxSetVisible, "RN"},
                  {"SetFocus", WxSetFocus, "R"},
                  {"GetPressed", WxGetPressed, "R"},
                  {"SetPressed", WxSetPressed, "RN"},
                  {"Resize", WxResize, "RNN"},
                  {"IsSensitive", WxIsSensitive, "R"}};
  for (const auto& m : kMethods) AddIntrinsicMethod(element, m.name, m.handler, m.signature);

  // The functions that take resource pairs or optional event values receive those unevaluated, and
  // their handlers evaluate them through BuildResourceList or EvaluateExpression. WUXEvCBData and
  // the work behind WUXAddCallback come from the foundation classes' handlers.
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kPlain[] = {{"WUXCreate", WUXCreate, "SRSV"},
                {"WUXMainLoop", WUXMainLoop, "!S"},
                {"WUXExit", WUXExitIntrinsic, ""},
                {"WUXAddCallback", WUXAddCallback, "R* *!N"},
                {"WUXSendEvent", WUXSendEventIntrinsic, "RSV"},
                {"XOMSendEvent", XOMSendEventIntrinsic, "RS!N"},
                {"WUXEvCBData", XOMEventCBDataHandler, "R"},
                {"WUXEvData", WUXEvData, "RS"},
                {"WUXGetParent", WxGetParent, "R"},
                {"WUXGetName", WxGetName, "R"},
                {"WUXGetChildrenNames", WxGetChildrenNames, "R"},
                {"WUXGetChildrenTexts", WxGetChildrenTexts, "R"},
                {"WUXGetNamedChild", WxGetNamedChild, "RS"},
                {"WUXGetActiveWindow", WxGetActiveWindow, ""},
                {"WUXGetXOff", WxGetXOff, "R"},
                {"WUXGetYOff", WxGetYOff, "R"},
                {"WUXGetXSize", WxGetXSize, "R"},
                {"WUXGetYSize", WxGetYSize, "R"},
                {"WUXGetDisplayXOff", WxGetDisplayXOff, "R"},
                {"WUXGetDisplayYOff", WxGetDisplayYOff, "R"},
                {"WUXAddRadioButton", WxAddRadioButton, "RR"},
                {"WUXGetSliderValue", WxGetSliderValue, "R"},
                {"WUXSetSliderValue", WxSetSliderValue, "RN"},
                {"WUXSetValue", WxSetValue, "RN"},
                {"WUXPopup", WxPopup, "R"},
                {"WUXPopdown", WxPopdown, "R"},
                {"WUXSetText", WxSetText, "RS"},
                {"WUXGetText", WxGetText, "R"},
                {"WUXIsVisible", WxIsVisible, "R"},
                {"WUXSetVisible", WxSetVisible, "RN"},
                {"WUXSetSelection", WxSetSelection, "RN"},
                {"WUXGetSelection", WxGetSelection, "R"},
                {"WUXDestroy", WxDestroy, "R"},
                {"WUXSetMString", WxSetMString, "RL"},
                {"WUXGetMString", WxGetMString, "R"},
                {"WUXArrangeGrid", WxArrangeGrid, "SNNNV"},
                {"WUXResize", WxResize, "RNN"},
                {"WUXPlace", WxPlace, "RV"}};
  for (const auto& p : kPlain) AddIntrinsic(p.name, p.handler, p.signature);
}

// Adds the event log, the event makers, the event classes with their accessors, and the reason and
// resource names as variables.
void RegisterWUXEventIntrinsics() {
  AddIntrinsic("WUXBeginEventLog", WUXBeginLog, "!S");
  AddIntrinsic("WUXEndEventLog", WUXEndLog, "");
  AddIntrinsic("WUXSleep", WUXSleepIntrinsic, "N");
  AddIntrinsic("WUXButtonPressEvent", WxMakeButtonEvent<WUXButtonPressEvent>, "!NNNS");
  AddIntrinsic("WUXButtonReleaseEvent", WxMakeButtonEvent<WUXButtonReleaseEvent>, "!NNNS");
  AddIntrinsic("WUXButtonMotionEvent", WxMakeButtonEvent<WUXButtonMotionEvent>, "!NNNS");
  AddIntrinsic("WUXDoubleButtonPressEvent", WxMakeButtonEvent<WUXDoubleButtonPressEvent>, "!NNNS");
  AddIntrinsic("WUXSelectEvent", WxMakeEvent<WUXSelectEvent>, "");
  AddIntrinsic("YXTButconSelectEvent", WxMakeEvent<YXTButconSelectEvent>, "");
  AddIntrinsic("WUXEnterEvent", WxMakeEvent<WUXEnterEvent>, "");
  AddIntrinsic("WUXLeaveEvent", WxMakeEvent<WUXLeaveEvent>, "");
  AddIntrinsic("WUXValueChangedEvent", WxMakeEvent<WUXValueChangedEvent>, "");
  AddIntrinsic("WUXCloseRequestEvent", WxMakeEvent<WUXCloseRequestEvent>, "");
  AddIntrinsic("WUXExposeEvent", WxMakeEvent<WUXExposeEvent>, "");

  const int xomEvent = WxId("XOMEvent");
  const int button = WxId("WUXButtonEvent");
  // Button and key events are separate script classes under XOMEvent, since GetModifier exists in
  // both but reads a different event class.
  DefineScriptClass(button, xomEvent, 16, 9);
  AddIntrinsicMethod(button, "GetButton", WxButtonField<0>, "R");
  AddIntrinsicMethod(button, "GetModifier", WxButtonField<1>, "R");
  AddIntrinsicMethod(button, "GetXPos", WxButtonField<2>, "R");
  AddIntrinsicMethod(button, "GetYPos", WxButtonField<3>, "R");
  const int key = WxId("WUXKeyEvent");
  DefineScriptClass(key, xomEvent, 16, 9);
  AddIntrinsicMethod(key, "GetKey", WxKeyGet, "R");
  AddIntrinsicMethod(key, "GetModifier", WxKeyModifier, "R");

  // The toolkit's colour maker is the one scripts reach: it comes after
  // the foundation classes' own of the same name.
  AddIntrinsic("CreateXOMColorEx", WxCreateColor, "!*NNNN");
  DefineScriptClass(WxId("WUXPopupItem"), WxId("WUXElement"), 16, 9);
  // A name that already has a symbol is left as it is, so a variable of that name keeps its value,
  // and a second registration does not add it twice.
  for (const auto& r : kReasons)
    if (!FindSymbolId(r.name)) AddGlobalVariable(r.name, NewNumberValue(r.code));
  const int tabs = WxId("YXTTabControl");
  DefineScriptClass(tabs, WxId("WUXElement"), 16, 9);
  AddIntrinsicMethod(tabs, "SelectTab", WxSelectTab, "R*");
  // With these variables a script may write wuxText without quotes: it evaluates to 37, and
  // BuildResourceList finds the row by its key. Names already known are again left alone.
  for (const WxResource& r : kResources)
    if (!FindSymbolId(r.name)) AddGlobalVariable(r.name, NewNumberValue(r.key));
  DefineScriptClass(WxId("YXTButconDefn"), WxId("WUXElement"), 16, 9);
  AddIntrinsic("YXTSendEvent", YXTSendEventIntrinsic, "RSV");
}
