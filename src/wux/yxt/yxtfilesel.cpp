// The panel's button and field or label laid out side by side, the name
// shown with its folders shortened, the file selector it opens, and the
// name set from the selector or from the field.
#include "wux/yxt/yxtfilesel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Fallback values shared by the panels of the process. The first SetupResources builds the list
// with the indent of that panel's display as margin, and later panels reuse it until
// CleanupDefaults drops it.
WUXResList* gDefaults = nullptr;

char* CopyOrNull(const char* text) { return text ? _HString(text) : nullptr; }

// Copies before freeing, so the text may be the slot's own old value, as in
// SetFileName(GetFileName(), 0). A null text leaves the slot null.
void Store(char** slot, const char* text) {
  char* copy = CopyOrNull(text);
  std::free(*slot);
  *slot = copy;
}

const char* Text(const WUXResList& list, int key) { return static_cast<const char*>(list.GetPtr(key, nullptr)); }

// The gap between the elements and the margins; 3 stands in when the element has no display.
int Spacing(const WUXElement* element) { return element->GetDisplay() ? element->GetDisplay()->GetIndent() : 3; }

}  // namespace

// Handed to WUXMakeClassDefaults as the cleanup function. Resetting the pointer lets a later
// SetupResources build the list again instead of reading a deleted one.
void YXTFileSel::CleanupDefaults() {
  delete gDefaults;
  gDefaults = nullptr;
}

// With an empty resource list the button and the name element are not made here.
// RepositionElements and ChangeGeometry test for both pointers and do nothing until a
// SetupResources call creates them.
YXTFileSel::YXTFileSel(WUXParent* parent, const char* panelName, const WUXResList& resources)
    : WUXArea(parent, panelName, WUXResList()) {
  YXTRegisterResources();
  if (!resources.IsEmpty()) SetupResources(resources);
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, nullptr);
}

// The open selector goes first, since its callbacks have this panel as their target. The texts are
// heap copies made by Store and are freed here.
YXTFileSel::~YXTFileSel() {
  DebugOver(2, "<Destroy %s>\n", GetName());
  if (selector) selector->DestroyNow();
  std::free(title);
  std::free(fileMask);
  std::free(fileName);
  std::free(defaultFileName);
  std::free(helpTopic);
  std::free(buttonText);
}

void YXTFileSel::SetupResources(const WUXResList& resources) {
  if (!gDefaults) {
    const int s = display ? display->GetIndent() : 3;
    gDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxFileMask, "*", YXTResFileName, "", YXTResDefaultFileName, "",
                                     YXTResHelpTopic, "", YXTResButtonText, "@@File...", YXTResFileSelStyle, 0,
                                     wuxFileSelectorType, 0, wuxRightStretch, 1, wuxMargin, s, wuxShowDir, 1,
                                     wuxFileSelectorOption, 0);
  }
  // The caller's values come first and the shared defaults are attached behind them, so a key
  // missing from the resources is answered by gDefaults.
  WUXResList list(resources);
  list.AttachResList(gDefaults);
  WUXArea::SetResources(list);
  selectorType = list.GetInt(wuxFileSelectorType, 0);
  // The title is looked up in the caller's resources because the defaults hold none; without one
  // it depends on the selector type, 1 giving the save title and others the open title.
  if (const char* t = Text(resources, YXTResTitle))
    Store(&title, t);
  else
    Store(&title, selectorType == 1 ? "@YXT-FileSel-SaveFileTitle:Save File Selector"
                                    : "@YXT-FileSel-OpenFileTitle:Open File Selector");
  Store(&fileMask, Text(list, wuxFileMask));
  Store(&fileName, Text(list, YXTResFileName));
  Store(&defaultFileName, Text(list, YXTResDefaultFileName));
  Store(&helpTopic, NLSLookup(Text(list, YXTResHelpTopic)));
  Store(&buttonText, NLSLookup(Text(list, YXTResButtonText)));
  // Out-of-range styles are pulled to the nearest end: 7 becomes 3, -2 becomes 0.
  style = std::clamp(list.GetInt(YXTResFileSelStyle, 0), 0, 3);
  if (list.Exist(wuxMaxChars)) labelWidth = list.GetInt(wuxMaxChars, -1);
  showDirectories = list.GetInt(wuxShowDir, 1);
  selectorOption = list.GetInt(wuxFileSelectorOption, 0);
  // The children are made once. A second SetupResources call keeps the existing pair and goes on
  // to place it by the new style.
  if (!button) {
    button = new WUXButton(this, "SelectB", wuxText, buttonText, wuxCallbackCode, WUXSelectEvent::Code,
                           wuxCallbackFunction, SelectCB, wuxCallbackTarget, this, wuxEnd);
    WUXResList nested(wuxText, fileName ? fileName : "", wuxResizable, 1, wuxCallbackCode, WUXValueChangedEvent::Code,
                      wuxCallbackFunction, FileNameCB, wuxCallbackTarget, this, wuxEnd);
    if (style == YXTFSButtonField) nested.AddInt(wuxRightStretch, 1);
    if (labelWidth > 0) nested.AddInt(wuxMaxChars, labelWidth);
    if (IsLabelStyle())
      nameElement = new WUXLabel(this, "FileNameL", nested);
    else
      nameElement = new WUXTextField(this, "FileNameTF", nested);
  }
  RepositionElements();
}

// Lays out the pair by attachments, so the element that others attach to is placed first. Labels
// are centred on the button's height, while fields share its top edge.
void YXTFileSel::RepositionElements() {
  if (!button || !nameElement) return;
  const int s = Spacing(this);
  switch (style) {
    case YXTFSButtonField:
      button->Place(wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
      nameElement->Place(wuxLeftAttach, button, wuxXOff, s, wuxTopFlush, 1, wuxEnd);
      break;
    case YXTFSFieldButton:
      nameElement->Place(wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
      button->Place(wuxLeftAttach, nameElement, wuxXOff, s, wuxTopFlush, 1, wuxEnd);
      break;
    case YXTFSButtonLabel:
      button->Place(wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
      nameElement->Place(wuxLeftAttach, button, wuxXOff, s, wuxVerCenter, button, wuxEnd);
      break;
    default:
      button->Place(wuxRightFlush, 1, wuxTopFlush, 1, wuxEnd);
      nameElement->Place(wuxLeftFlush, 1, wuxVerCenter, button, wuxEnd);
      break;
  }
}

// Gives the name element the width that the button leaves over. With width 300, gap 3 and button
// 60 this is 300 - 6 - 60 = 234, or 231 with a frame; it never falls below 1.
void YXTFileSel::ChangeGeometry() {
  DebugOver(2, "YXT:ChangeGeometry() %d %d", width, height);
  WUXArea::ChangeGeometry();
  if (!button || !nameElement) return;
  const int s = Spacing(this);
  int available = width - 2 * s - button->GetXSize();
  if (frameWidth > 0) available -= s;
  available = std::max(available, 1);
  if (!IsLabelStyle()) {
    nameElement->Resize(available, nameElement->GetYSize());
    // The button sits to the right of the field, so it has to be attached again once the field has
    // its new width.
    if (style == YXTFSFieldButton) button->Place(wuxLeftAttach, nameElement, wuxXOff, s, wuxTopFlush, 1, wuxEnd);
    return;
  }
  int xw = 0, xh = 0;
  // The width of one "X" turns pixels into characters: 231 pixels at 7 each give 33 - 1 = 32. A
  // width of 0 gives -1, which makes SetLabelText show the whole name.
  WUXStringSize(nameElement, "X", &xw, &xh, -1);
  labelWidth = xw > 0 ? available / xw - 1 : -1;
  nameElement->Resize(available, nameElement->GetYSize());
  // The shortened name depends on labelWidth, so it is made anew from the full name after every
  // resize.
  SetLabelText(fileName);
  if (style == YXTFSLabelButton) button->Place(wuxRightFlush, 1, wuxTopFlush, 1, wuxEnd);
}

// The one place where the stored name changes after setup. Selector and field both end here with
// notify set, which is what sends ValueChanged to the panel's listeners.
void YXTFileSel::SetFileName(const char* name, int notify) {
  // Ends a message put up by SetMessage; with the flag still set, SetLabelText would return
  // without showing the new name.
  messageShown = 0;
  Store(&fileName, name);
  if (nameElement && IsLabelStyle())
    SetLabelText(fileName);
  else if (nameElement)
    nameElement->SetText(fileName ? fileName : "", 0);
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// Changes the shown text and leaves fileName alone. While a message is up it does nothing, so a
// resize cannot overwrite the message.
void YXTFileSel::SetLabelText(const char* text) {
  if (messageShown || !nameElement) return;
  if (!text || labelWidth < 1) {
    nameElement->SetText(text ? text : "", 0);
    return;
  }
  // The file name itself stays whole; only its folders are shortened.
  GlobPtr glob(IMPFile2Glob(text, IMP_PATH_HOST));
  // Both the conversion and the shortening can yield null; the text is then shown unshortened.
  HeapText shown(glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, labelWidth) : nullptr);
  nameElement->SetText(shown ? shown.get() : text, 0);
}

// The message replaces the shown text while GetFileName still returns the name. It stays until the
// next SetFileName.
void YXTFileSel::SetMessage(const char* message) {
  if (nameElement) nameElement->SetText(message ? message : "", 0);
  messageShown = 1;
}

// The title and the mask are read when SelectCB builds a selector, so a change made while one is
// open shows up in the next one.
void YXTFileSel::SetFSTitle(const char* t) { Store(&title, t); }
void YXTFileSel::SetFileMask(const char* mask) { Store(&fileMask, mask); }
void YXTFileSel::SetDefaultFileName(const char* name) { Store(&defaultFileName, name); }
void YXTFileSel::SetHelpTopic(const char* topic) { Store(&helpTopic, topic); }
void YXTFileSel::SetButtonText(const char* text) { Store(&buttonText, text); }

// Builds the selector on the first press and pops it up. FSPopdownCB clears the pointer when it
// closes, so the next press builds a new one from the panel's current title, mask and name.
void YXTFileSel::SelectCB(XOMEvent* event) {
  auto* panel = static_cast<YXTFileSel*>(event->GetTarget());
  if (!panel->selector) {
    WUXResList nested(wuxTitle, panel->title ? panel->title : "", wuxFileMask, panel->fileMask ? panel->fileMask : "*",
                      wuxFileSelectorType, panel->selectorType, wuxCallbackCode, WUXPopdownEvent::Code,
                      wuxCallbackFunction, FSPopdownCB, wuxCallbackTarget, panel, wuxCallbackCode,
                      WUXCloseRequestEvent::Code, wuxCallbackFunction, FSPopdownCB, wuxCallbackTarget, panel,
                      wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, FSSelectCB, wuxCallbackTarget, panel,
                      wuxShowDir, panel->showDirectories, wuxShowOth, panel->showDirectories, wuxFileSelectorOption,
                      panel->selectorOption, wuxEnd);
    // The help callback is added just for a non-empty topic. Code, function and target are
    // appended in the same order as the callbacks in the list above.
    if (panel->helpTopic && *panel->helpTopic) {
      nested.AddInt(wuxCallbackCode, WUXHelpEvent::Code);
      nested.AddPtr(wuxCallbackFunction, reinterpret_cast<void*>(HelpCB));
      nested.AddPtr(wuxCallbackTarget, panel);
    }
    WUXParent* root = panel->display ? static_cast<WUXParent*>(panel->display) : panel;
    panel->selector = new WUXFileSelector(root, "YXTFileSelectorFS", nested);
    panel->selector->SetText(panel->fileName ? panel->fileName : "", 0);
  }
  panel->selector->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// Takes the name while the selector still exists; after FSPopdownCB the pointer is null and
// nothing is taken.
void YXTFileSel::FSSelectCB(XOMEvent* event) {
  auto* panel = static_cast<YXTFileSel*>(event->GetTarget());
  if (panel->selector) panel->SetFileName(panel->selector->GetText(), 1);
}

// Serves both Popdown and CloseRequest. If both arrive for one closing, the second finds no
// selector and returns.
void YXTFileSel::FSPopdownCB(XOMEvent* event) {
  auto* panel = static_cast<YXTFileSel*>(event->GetTarget());
  if (!panel->selector) return;
  // The selector is still sending this event: it goes on the next round.
  panel->selector->RequestDeferredDelete();
  panel->selector = nullptr;
}

void YXTFileSel::FileNameCB(XOMEvent* event) {
  auto* panel = static_cast<YXTFileSel*>(event->GetTarget());
  const char* typed = panel->nameElement ? panel->nameElement->GetText() : nullptr;
  // An empty field falls back to the default name. The text is copied first because SetFileName
  // writes to the very field it was read from.
  const std::string name = typed && *typed ? typed : (panel->defaultFileName ? panel->defaultFileName : "");
  panel->SetFileName(name.c_str(), 1);
}

void YXTFileSel::GeometryCB(XOMEvent* event) { static_cast<YXTFileSel*>(event->GetTarget())->ChangeGeometry(); }

void YXTFileSel::HelpCB(XOMEvent* event) { YXTShowHelp(static_cast<YXTFileSel*>(event->GetTarget())->helpTopic); }
