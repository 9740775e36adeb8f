// The shared modal run with OK, Default and Cancel, the value, choice and
// font dialogs, the parameter edit that chooses among them, and the symbol
// list.
#include "gearkit/repdialogs.h"

#include <strings.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repfonts.h"
#include "base/omxrst/sysfonts.h"
#include "base/xom/dispatcher.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/validate.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

const char kNewValue[] = "@REPEditor-REPNewValueL:Enter new value:";
// Used for entries without a script and also as the script listed when the current font is not
// among the known fonts.
const char kWestern[] = "Western";
// The event that tells the symbol list's listeners it was closed.
const int kSymbolListDown = 1203;

// An owner that is null or not inside a window falls back to the primary display, so a dialog can
// be opened without any owner.
WUXParent* DialogParent(WUXElement* owner) {
  if (owner && owner->GetWindow()) return owner->GetWindow();
  return WUGetPrimaryDisplay();
}

// Gives null when no label factory is registered. Callers therefore test the result before
// attaching anything to it. A non-null above puts the label underneath that element.
WUXElement* MakeLabel(WUXParent* parent, const char* name, const char* text, WUXElement* above) {
  const WUElementFactories* factories = WUGetElementFactories();
  if (!factories || !factories->label) return nullptr;
  WUXResList resources(wuxText, text, wuxEnd);
  if (above) resources.AddPtr(wuxTopAttach, above);
  return factories->label(parent, name, resources);
}

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A font entry's name and script; an entry without a script is Western.
void SplitFont(const char* entry, std::string* name, std::string* script) {
  // An entry is either a bare name or name, tab, script. "Courier\tGreek" splits into "Courier"
  // and "Greek"; "Courier" alone, or with nothing after the tab, gets Western. A null entry
  // becomes an empty name in Western.
  const char* tab = entry ? std::strchr(entry, '\t') : nullptr;
  *name = tab ? std::string(entry, tab) : std::string(entry ? entry : "");
  *script = tab && tab[1] ? std::string(tab + 1) : std::string(kWestern);
}

// Both parts must match, ignoring case, so the bare entry "Courier" equals the name "courier" with
// the script "western".
bool SameFont(const char* entry, const std::string& name, const std::string& script) {
  std::string n, s;
  SplitFont(entry, &n, &s);
  return strcasecmp(n.c_str(), name.c_str()) == 0 && strcasecmp(s.c_str(), script.c_str()) == 0;
}

}  // namespace

// --- the shared modal run -----------------------------------------------------

REPDialog::REPDialog(WUXElement* owner, const char* name, const char* title) {
  // Derived constructors add their content to this window and then call AddButtons. A run goes
  // through RunModal, whose loop ends once a button or the window frame has set done; the virtual
  // Ok, Default and Cancel decide what the answer is.
  window =
      new WUXWindow(DialogParent(owner), name, wuxTitle, title ? title : "", wuxMargin, 2 * WUGetSpacing(), wuxEnd);
  // Closing the frame takes the same path as the Cancel button. Without this the loop in RunModal
  // would get no end signal from the frame.
  window->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, nullptr, this);
}

REPDialog::~REPDialog() {
  if (!window) return;
  // The window is deleted later and may outlive this object, so the window callbacks that carry
  // this as user data are taken off first.
  window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  window->RequestDeferredDelete();
}

// The callbacks are static and find their dialog through the user data. Default is optional
// because some dialogs, such as the width dialog, have no default to offer.
void REPDialog::AddButtons(int withDefault) {
  window->AddActionButton("DoneB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                          wuxCallbackData, this, wuxEnd);
  if (withDefault)
    window->AddActionButton("DefaultB", wuxText, "@@Default", wuxCallbackCode, WUXSelectEvent::Code,
                            wuxCallbackFunction, DefaultCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          CancelCB, wuxCallbackData, this, wuxEnd);
}

// Blocks the caller but keeps dispatching, so other callbacks of the program run inside this loop.
// The answer has been stored by Ok or Cancel before done is seen here, and it is read by the
// caller after the window is down.
void REPDialog::RunModal() {
  // Reset on each run, otherwise a second run of the same dialog would end at once with the old
  // flag.
  done = 0;
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
  XOMDispatcher* dispatcher = WUEnsureDispatcher();
  while (!done) {
    // The short sleep keeps the waiting loop from taking a whole processor.
    USleep(1000);
    dispatcher->Dispatch(EvLow);
  }
  window->Popdown();
}

void REPDialog::OkCB(XOMEvent* event) {
  auto* dialog = static_cast<REPDialog*>(event->GetUserData());
  // Once one event has ended the dialog, a later one handled before the loop looks at done must
  // not replace the answer, for instance a Cancel right behind an OK.
  if (dialog->done) return;
  // The answer is taken before done is set, so a finished loop implies a stored result.
  dialog->Ok();
  dialog->done = 1;
}

void REPDialog::DefaultCB(XOMEvent* event) {
  auto* dialog = static_cast<REPDialog*>(event->GetUserData());
  // Default only changes what is shown and leaves done alone; the user still has to press OK or
  // Cancel.
  if (!dialog->done) dialog->Default();
}

void REPDialog::CancelCB(XOMEvent* event) {
  auto* dialog = static_cast<REPDialog*>(event->GetUserData());
  if (dialog->done) return;
  dialog->Cancel();
  dialog->done = 1;
}

// --- value dialogs ------------------------------------------------------------

REPValueDialog::REPValueDialog(WUXElement* owner, const char* title, int columns, int withDefault, const char* label)
    : REPDialog(owner, "REPDlgW", title) {
  area = new WUXArea(window, "REPDlgA", wuxEnd);
  // A null label selects the general "Enter new value" prompt.
  WUXElement* shown = MakeLabel(area, "REPNewValueL", label ? label : kNewValue, nullptr);
  if (const WUElementFactories* factories = WUGetElementFactories()) {
    // Without a text field factory the field stays null. The methods below check for that, and Run
    // then answers null.
    if (factories->textField) {
      WUXResList resources(wuxWidthInChars, columns, wuxEnd);
      if (shown) resources.AddPtr(wuxTopAttach, shown);
      field = factories->textField(area, "REPDlgTF", resources);
    }
  }
  AddButtons(withDefault);
}

// Answers null after Cancel and also after OK on an empty field. Otherwise the pointer refers to
// this dialog's own string, so it must be copied if it is needed after the next run or after the
// dialog is gone.
const char* REPValueDialog::Run(const char* initialText, const char* dflt) {
  // Kept as a member because the Default button needs it while the loop is running. A null default
  // makes that button clear the field.
  defaultText = dflt ? dflt : "";
  hasEntry = false;
  if (field) field->SetText(initialText ? initialText : "", 0);
  RunModal();
  return hasEntry ? entered.c_str() : nullptr;
}

void REPValueDialog::Ok() {
  entered = field && field->GetText() ? field->GetText() : "";
  // Empty input counts as no answer, which means these dialogs cannot be used to enter an empty
  // text.
  hasEntry = !entered.empty();
}

void REPValueDialog::Default() {
  if (field) field->SetText(defaultText.c_str(), 1);
}

void REPValueDialog::Cancel() { hasEntry = false; }

// The whole dialog runs inside the constructor. By then the REPValueDialog part is complete, so
// its Ok, Default and Cancel are the ones called. The caller's value is written only after a valid
// entry; on Cancel or a failed check it stays as passed and confirmed is not set.
REPIntegerDialog::REPIntegerDialog(WUXElement* owner, const char* title, int& value, int dflt, int minimum, int maximum)
    : REPValueDialog(owner, title, 5, 1, nullptr) {
  char shown[32], dfltText[32];
  std::snprintf(shown, sizeof shown, "%d", value);
  std::snprintf(dfltText, sizeof dfltText, "%d", dflt);
  const char* text = Run(shown, dfltText);
  if (!text) return;
  // The check takes a writable buffer, so it works on a copy and not on the dialog's own string.
  // The buffer has room for the typed text only.
  std::string checked = text;
  if (!ValidateIntText(field, &checked[0], minimum, maximum, 1)) return;
  // Brings the string's length back to its terminator in case the check shortened the text.
  // Characters left behind it would make the comparison with the default text fail.
  checked.resize(std::strlen(checked.c_str()));
  value = checked == dfltText ? dflt : static_cast<int>(std::strtol(checked.c_str(), nullptr, 10));
  confirmed = 1;
}

REPRealDialog::REPRealDialog(WUXElement* owner, const char* title, double& value, double dflt, double minimum,
                             double maximum)
    : REPValueDialog(owner, title, 10, 1, nullptr) {
  const std::string dfltText = Printed("%.6f", dflt);
  // The temporary from Printed lives until the end of this statement, which covers the entire
  // modal run.
  const char* text = Run(Printed("%.6f", value).c_str(), dfltText.c_str());
  if (!text) return;
  std::string checked = text;
  if (!ValidateRealText(field, &checked[0], minimum, maximum, 1)) return;
  // What the field shows is what the user gets: six decimals, except the
  // default, which is kept exactly.
  const std::string rounded = Printed("%.6f", std::strtod(checked.c_str(), nullptr));
  // With a default of 1/3 the field shows "0.333333". Accepting that gives back 1/3 itself, not
  // 0.333333. A typed 2.71828182 is rounded to "2.718282" and stored as 2.718282.
  value = rounded == dfltText ? dflt : std::strtod(rounded.c_str(), nullptr);
  confirmed = 1;
}

REPWidthDialog::REPWidthDialog(WUXElement* owner, const char* title, double& width, const char* label)
    : REPValueDialog(owner, title ? title : "@REPEditor-REPAlignment:Text Alignment", 10, 0,
                     label ? label : "@REPEditor-REPJustifyWidth:Justification Width:") {
  // One decimal is shown, and the result is read back from the text: a width of 12.34 appears as
  // "12.3", and OK without an edit returns 12.3.
  const char* text = Run(Printed("%.1f", width).c_str(), nullptr);
  if (!text) return;
  // Any width will do, but it must be a number.
  std::string checked = text;
  if (!ValidateRealText(field, &checked[0], -DBL_MAX, DBL_MAX, 1)) return;
  width = std::strtod(checked.c_str(), nullptr);
  confirmed = 1;
}

REPTextDialog::REPTextDialog(WUXElement* owner, const char* title, std::string& text, const char* dflt)
    : REPValueDialog(owner, title, 64, 1, nullptr) {
  const char* entry = Run(text.c_str(), dflt);
  // Here confirmed means a different text, not just OK. The comparison ignores case, so "abc" in
  // place of "ABC" leaves both the text and confirmed as they were.
  if (!entry || strcasecmp(entry, text.c_str()) == 0) return;
  text = entry;
  confirmed = 1;
}

// --- choices ------------------------------------------------------------------

REPChoiceDialog::REPChoiceDialog(WUXElement* owner, const char* title, const char* windowName, const char* areaName,
                                 const char* groupName, const std::string& tokens, int withDefault)
    : REPDialog(owner, windowName, title) {
  // The tokens are one "|"-separated string, and the position of a token in it is the index that
  // Run takes and answers.
  area = new WUXArea(window, areaName, wuxEnd);
  WUXElement* label = MakeLabel(area, "REPNewValueL", kNewValue, nullptr);
  WUXResList resources(wuxTokenString, tokens.c_str(), wuxEnd);
  if (label) resources.AddPtr(wuxTopAttach, label);
  group = new WUXRadioManager(area, groupName, resources);
  AddButtons(withDefault);
}

namespace {

std::string ChoiceTokens(const char* const* labels, int count) {
  std::string tokens;
  for (int i = 0; i < count; ++i) {
    char item[256];
    // Labels are indented by two blanks and padded to nine characters, so a label shown as "Round"
    // becomes two blanks, "Round" and four more blanks. The "|" goes between items only, since an
    // extra one would add a button.
    std::snprintf(item, sizeof item, "  %-9s", NLSLookup(labels[i] ? labels[i] : ""));
    tokens += (i ? "|" : "") + std::string(item);
  }
  return tokens;
}

std::string BoolTokens() {
  char tokens[256];
  // False comes first, so the selected index 0 or 1 is also the boolean value.
  std::snprintf(tokens, sizeof tokens, "  %-18s|  %-18s", NLSLookup("@False:False"), NLSLookup("@True:True"));
  return tokens;
}

}  // namespace

REPChoiceDialog::REPChoiceDialog(WUXElement* owner, const char* title, const char* const* labels, int count,
                                 int withDefault)
    : REPChoiceDialog(owner, title, "EnumREPW", "EnumREPA", "EnumREPRM", ChoiceTokens(labels, count), withDefault) {}

REPBoolDialog::REPBoolDialog(WUXElement* owner, const char* title, int withDefault)
    : REPChoiceDialog(owner, title, "BoolREPW", "BoolREPA", "BoolREPRM", BoolTokens(), withDefault) {}

int REPChoiceDialog::Run(int current, int dflt) {
  // Starting result at current means the caller gets its own index back unless OK picks something
  // else.
  initial = result = current;
  defaultIndex = dflt;
  changed = 0;
  group->SetSelection(current, 0, 0);
  RunModal();
  return result;
}

void REPChoiceDialog::Ok() {
  const int selected = group->GetSelection();
  // A negative selection means no button is set, and the starting index is kept. With current 1,
  // choosing 2 gives result 2 and changed 1; choosing 1 again gives changed 0.
  result = selected >= 0 ? selected : initial;
  changed = result != initial;
}

void REPChoiceDialog::Default() { group->SetSelection(defaultIndex, 0, 0); }

void REPChoiceDialog::Cancel() {
  result = initial;
  changed = 0;
}

// --- fonts --------------------------------------------------------------------

REPFontDialog::REPFontDialog(WUXElement* owner, const char* title, const StringList fonts, int withDefault)
    : REPDialog(owner, "ListREPW", title), fonts(fonts) {
  area = new WUXArea(window, "ListREPA", wuxEnd);
  WUXElement* label = MakeLabel(area, "REPNewValueL", "@REPEditor-REPSelValueL:Select new value:", nullptr);
  WUXResList resources(wuxWidthInChars, 40, wuxHeightInChars, 10, wuxEnd);
  if (label) resources.AddPtr(wuxTopAttach, label);
  // Created before the script label and menu, because both are attached below it.
  list = new WUXList(area, "ListREPLI", resources);
  list->AddCallback(WUXDoubleButtonPressEvent::Code, DoubleClickCB, EvImmediate, nullptr, this);
  WUXElement* scriptLabel = MakeLabel(area, "REPlaBELL", "@ScriptL:Script:", list);
  // Without a script list there is no menu and scripts stays null, which ShowScript and
  // ScriptChangedCB both allow for.
  if (char** known = REPGetListOfScript()) {
    WUXResList menu(wuxStringList, known, wuxEnd);
    menu.AddPtr(wuxTopAttach, list);
    if (scriptLabel) menu.AddPtr(wuxLeftAttach, scriptLabel);
    scripts = new WUXOptionMenu(area, "ScriptTypeOM", menu);
    scripts->AddCallback(WUXValueChangedEvent::Code, ScriptChangedCB, EvImmediate, nullptr, this);
  }
  AddButtons(withDefault);
}

// Only the filtered list belongs to the dialog. The full font list stays with the caller and must
// outlive the dialog.
REPFontDialog::~REPFontDialog() { DestroyStringList(shown); }

void REPFontDialog::ShowScript(const char* script) {
  // Copied first, since the argument can be the menu's own text, and SetText below changes that
  // menu.
  shownScript = script ? script : kWestern;
  StringList names = nullptr;
  for (char** f = fonts; f && *f; ++f) {
    std::string name, entryScript;
    SplitFont(*f, &name, &entryScript);
    // Rows hold bare names in the order of the full list. A row number is therefore a position in
    // shown, not in fonts, and Ok has to translate it back.
    if (strcasecmp(entryScript.c_str(), shownScript.c_str()) == 0) names = AddStringToList(names, name.c_str());
  }
  DestroyStringList(shown);
  shown = names;
  list->SetList(0, wuxStringList, shown, wuxEnd);
  // A script the menu does not know leaves the menu's text alone.
  if (scripts && scripts->GetOptionItemIndex(shownScript.c_str()) >= 0) scripts->SetText(shownScript.c_str(), 0);
}

int REPFontDialog::Run(const char* currentFont, const char* /*defaultFont*/) {
  std::string name, script;
  SplitFont(currentFont, &name, &script);
  initial = 0;
  // Separates a real match at index 0 from the fallback to 0 when the current font is unknown.
  initialFound = 0;
  for (int i = 0; fonts && fonts[i]; ++i) {
    if (SameFont(fonts[i], name, script)) {
      initial = i;
      initialFound = 1;
      break;
    }
  }
  result = initial;
  changed = 0;
  if (initialFound) {
    ShowScript(script.c_str());
    for (int row = 0; shown && shown[row]; ++row)
      if (strcasecmp(shown[row], name.c_str()) == 0) list->SetSelection(row, 0, 0);
  } else {
    // For an unknown font the Western names are offered with the first one selected, if there are
    // any.
    ShowScript(kWestern);
    if (shown && shown[0]) list->SetSelection(0, 0, 0);
  }
  RunModal();
  return result;
}

void REPFontDialog::Ok() {
  const int row = list->GetSelection();
  result = initial;
  if (row >= 0 && row < CountStringList(shown)) {
    for (int i = 0; fonts && fonts[i]; ++i) {
      // Name and script together identify the entry. With the fonts "Courier", "Symbol\tGreek" and
      // "Courier\tGreek" and Greek shown, row 1 is "Courier"; the first entry fails on its script,
      // so the result is 2.
      if (SameFont(fonts[i], shown[row], shownScript)) {
        result = i;
        break;
      }
    }
  }
  // When the current font was not in the list, OK counts as a change even if the result is 0,
  // because index 0 was only a fallback.
  changed = !(result == initial && initialFound);
}

void REPFontDialog::Cancel() {
  result = initial;
  changed = 0;
}

void REPFontDialog::ScriptChangedCB(XOMEvent* event) {
  auto* dialog = static_cast<REPFontDialog*>(event->GetUserData());
  const char* script = dialog->scripts ? dialog->scripts->GetText() : nullptr;
  // The list is rebuilt for the new script and no row is selected here.
  if (script && *script) dialog->ShowScript(script);
}

void REPFontDialog::DoubleClickCB(XOMEvent* event) {
  // A double click on a row acts as OK, with the same guard against a second answer.
  auto* dialog = static_cast<REPFontDialog*>(event->GetUserData());
  if (dialog->done) return;
  dialog->Ok();
  dialog->done = 1;
}

// --- the parameter edit -------------------------------------------------------

REPParamEdit::REPParamEdit(WUXElement* owner, ARTStyle_t* style, ARTPart_t* part, int parameterId) {
  const int index = ARTGetPartIndex(style, part);
  const ARTParamDeclr_t* declr = ARTGetParamDeclrByIndex(parameterId);
  // An unknown parameter, or a part that does not belong to the style, opens no dialog and leaves
  // changed untouched.
  if (!declr || index < 0) return;
  const char* title = GetNLSAttributeName(declr->name);
  if (!title) title = declr->name;
  const int type = declr->type;
  switch (type) {
    case ART_TYPE_INT: {
      // Preset to the default, so there is a defined value to show before the part is asked for
      // its own.
      int32_t value = declr->limits.i.dflt;
      ARTGetPartParam(part, parameterId, &value);
      int edited = value;
      // The dialog has already run when this declaration is done; edited and confirmed then hold
      // the outcome.
      REPIntegerDialog dialog(owner, title, edited, declr->limits.i.dflt, declr->limits.i.low, declr->limits.i.high);
      ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Int(edited));
      changed = dialog.confirmed;
      return;
    }
    case ART_TYPE_DOUBLE:
    case ART_TYPE_DOUBLE13: {
      double value = declr->limits.d.dflt;
      ARTGetPartParam(part, parameterId, &value);
      REPRealDialog dialog(owner, title, value, declr->limits.d.dflt, declr->limits.d.low, declr->limits.d.high);
      ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Double(value));
      changed = dialog.confirmed;
      return;
    }
    case ART_TYPE_ANCHOR: {
      const ARTAnchor_t* anchor = nullptr;
      ARTGetPartParam(part, parameterId, &anchor);
      double width = anchor ? anchor->value : 0.0;
      REPWidthDialog dialog(owner, nullptr, width, nullptr);
      if (dialog.confirmed) {
        // A width given means the text is justified to it.
        const ARTAnchor_t justified{3, width};
        ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Ptr(&justified));
      }
      changed = dialog.confirmed;
      return;
    }
    case ART_TYPE_TEXT:
    case ART_TYPE_FONT: {
      const char* current = nullptr;
      ARTGetPartParam(part, parameterId, &current);
      const char* dflt = static_cast<const char*>(declr->limits.dflt);
      // Only font parameters ask for the list. Without any known fonts the font is typed as plain
      // text further down.
      StringList fonts = type == ART_TYPE_FONT ? REPGetListOfFonts() : nullptr;
      if (fonts && fonts[0]) {
        REPFontDialog dialog(owner, title, fonts, 0);
        const int chosen = dialog.Run(current, dflt);
        // The index refers to the same array the dialog was given, so the full entry is stored,
        // including a script after its tab.
        if (dialog.changed) ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Ptr(fonts[chosen]));
        changed = dialog.changed;
        return;
      }
      std::string text = current ? current : "";
      REPTextDialog dialog(owner, title, text, dflt);
      ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Ptr(text.c_str()));
      changed = dialog.confirmed;
      return;
    }
    case ART_TYPE_BOOL: {
      // The default is reached through a pointer here; a null one counts as false, and other
      // nonzero values as 1.
      const int dflt = declr->limits.dflt ? *static_cast<const int32_t*>(declr->limits.dflt) != 0 : 0;
      int usesDefault = 1;
      for (int i = 0; part && part->values && part->values[i]; ++i)
        if (part->values[i]->id == parameterId) usesDefault = part->values[i]->isDefault;
      REPBoolDialog dialog(owner, title, 1);
      // The current value is derived from the isDefault flag: a boolean that is not at its default
      // must be the opposite. With default 1 and isDefault 0 the dialog starts at 0. A parameter
      // missing from the part's values counts as default.
      const int chosen = dialog.Run(usesDefault ? dflt : !dflt, dflt);
      ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Int(chosen));
      changed = dialog.changed;
      return;
    }
    case ART_TYPE_END_STYLE:
    case ART_TYPE_JOIN_STYLE:
    case ART_TYPE_ORIENTATION:
    case ART_TYPE_NODE: {
      // The position in each of these tables is the value written to the style, so their order
      // must not change.
      static const char* const kEnds[] = {"@@Button", "@@Round", "@@Projection"};
      static const char* const kJoins[] = {"@@Miter", "@@Bevel", "@@Round"};
      static const char* const kOrientations[] = {"@Repchg-OrientationFixed:Fixed",
                                                  "@Repchg-OrientationRelative:Relative"};
      static const char* const kNodes[] = {"@Repchg-ArrowheadBoth:Both", "@Repchg-ArrowheadStart:Start Only",
                                           "@Repchg-ArrowheadEnd:End Only"};
      const char* const* labels = type == ART_TYPE_END_STYLE    ? kEnds
                                  : type == ART_TYPE_JOIN_STYLE ? kJoins
                                  : type == ART_TYPE_NODE       ? kNodes
                                                                : kOrientations;
      // Must equal the length of the chosen table, since ChoiceTokens reads that many labels from
      // it.
      const int count = type == ART_TYPE_ORIENTATION ? 2 : 3;
      int32_t value = declr->limits.i.dflt;
      ARTGetPartParam(part, parameterId, &value);
      REPChoiceDialog dialog(owner, title, labels, count, 1);
      const int chosen = dialog.Run(value, declr->limits.i.dflt);
      ARTSetStyleParam(style, index, parameterId, type, ARTValue_t::Int(chosen));
      changed = dialog.changed;
      return;
    }
    default:
      // Other types have no editor here, and changed keeps its initial state.
      return;
  }
}

// --- the symbol list ----------------------------------------------------------

SYMList::SYMList(WUXParent* parent) {
  window = new WUXWindow(parent ? parent : WUGetPrimaryDisplay(), "SymbolW", wuxTitle, "@SelectSymbol:Select Symbol",
                         wuxEnd);
  list = new WUXList(window, "SymbolLST", wuxWidthInChars, 64, wuxHeightInChars, 12, wuxEnd);
  window->AddActionButton("SYMListDoneB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          OkCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("SYMListCancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code,
                          wuxCallbackFunction, CancelCB, wuxCallbackData, this, wuxEnd);
  // Closing the frame goes through CancelCB as well, so listeners are told in that case too.
  window->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, this, this);
}

SYMList::~SYMList() {
  if (window) window->RequestDeferredDelete();
}

// Does not wait for an answer: it fills the list, pops it up and returns the file's index. The
// outcome is read from the object once the closing event arrives. A symbol file that is not found
// gives a negative result and no window.
int SYMList::Show(const ARTStyleList_t* set, int currentId, const char* symbolFile) {
  shownId = selectedId = currentId;
  symbolSet = set;
  fileIndex = symbolFile ? ARTGetSymbolFileIndex(set, symbolFile) : 0;
  if (fileIndex < 0) return fileIndex;
  ids.clear();
  StringList rows = nullptr;
  int selected = 0;
  // A negative id ends the walk.
  for (int id = ARTGetFirstSymbolUsingIndex(set, fileIndex); id >= 0;
       id = ARTGetNextSymbolUsingIndex(set, id, fileIndex)) {
    const char* name = ARTGetSymbolNameUsingIndex(set, id, fileIndex);
    char row[80];
    // Five places for the id, two blanks and at most 57 characters of name make 64, the list's
    // width. Even an eleven-character id gives 70, which fits the buffer.
    std::snprintf(row, sizeof row, "%5d  %.57s", id, name ? name : "");
    // Taken before the id is added, so it is the row about to be filled. ids and rows grow
    // together, and ids[n] belongs to row n. If the current symbol is absent, row 0 is selected.
    if (id == currentId) selected = static_cast<int>(ids.size());
    ids.push_back(id);
    rows = AddStringToList(rows, row);
  }
  list->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  if (!ids.empty()) list->SetSelection(selected, 0, 0);
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
  return fileIndex;
}

void SYMList::OkCB(XOMEvent* event) {
  auto* symbols = static_cast<SYMList*>(event->GetUserData());
  const int row = symbols->list->GetSelection();
  // Without a valid row the first symbol is taken. For an empty list selectedId stays at the shown
  // one, so changed becomes 0.
  if (!symbols->ids.empty())
    symbols->selectedId = symbols->ids[row >= 0 && row < static_cast<int>(symbols->ids.size()) ? row : 0];
  symbols->changed = symbols->selectedId != symbols->shownId;
  // Comes last, because listeners of the closing event may read selectedId and changed.
  symbols->Close();
}

// Leaves selectedId as Show set it, the symbol that was current at that time.
void SYMList::CancelCB(XOMEvent* event) { static_cast<SYMList*>(event->GetUserData())->Close(); }

// Common end for OK, Cancel and the frame. The same event is sent in each case, after the window
// is down, so a listener has to look at the object to tell the outcomes apart.
void SYMList::Close() {
  window->Popdown();
  SendEvent(new GenericCompatEvent(kSymbolListDown, this));
}
