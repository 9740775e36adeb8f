/*
 * Connects code that needs widgets to the concrete WUX and YXT classes that provide them. Small
 * creator functions each build one object and return it through a base-class pointer, so the
 * receiving modules need not know the derived classes. InstallWidgetFactories gathers the
 * functions into static tables and hands these to the setters of the modules concerned. It has to
 * run before those modules ask for a widget through their tables. Helpers that take an existing
 * element check its class index before they cast it.
 */
#include "cv/widgetfactories.h"

#include "cv/cvbase/messagecentre.h"
#include "cv/cvbase/panel.h"
#include "cv/cvbase/tyrnaction.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace {

WUXElement* MakeLabel(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXLabel(parent, name, resources);
}

WUXElement* MakeTextField(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXTextField(parent, name, resources);
}

WUXElement* MakeTextBlock(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXTextBlock(parent, name, resources);
}

WUXElement* MakeList(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXList(parent, name, resources);
}

// A window's action row and the program's buttons.
WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  return new WUXButton(window, name, resources);
}

WUXElement* MakeCheckBox(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXCheckBox(parent, name, resources);
}

WUXElement* MakeMenuItem(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXMenuItem(parent, name, resources);
}

// Builds the same class as MakeMenuItem but returns it as a WUXParent, so the caller can create
// further items inside it.
WUXParent* MakeCascade(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXMenuItem(parent, name, resources);
}

WUXElement* MakePopupItem(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXPopupItem(parent, name, resources);
}

WUXElement* MakeFileSelector(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXFileSelector(parent, name, resources);
}

// Class index 4 stands for the file selector here; null or another element answers 0. UsedOther is
// static, so the element serves only for this check.
int SelectorUsedOther(WUXElement* selector) {
  return selector && selector->GetClassIndex() == 4 ? WUXFileSelector::UsedOther() : 0;
}

// The cast holds only behind the index check, so null and other elements are ignored. The typed
// null passes no array.
void PopupSelector(WUXElement* selector, int modal) {
  if (selector && selector->GetClassIndex() == 4)
    static_cast<WUXFileSelector*>(selector)->Popup(modal, static_cast<const WUXArray*>(nullptr));
}

// An action's tool-button definition, named "<bar>-<action>" by the
// action; it lives until the program ends, whatever the bar does.
XOMEvObject* MakeButtonDefinition(YXTButconBar*, const char* name, const WUXResList& resources) {
  return new YXTButconDefn(nullptr, name, resources);
}

XOMEvObject* FindButtonDefinition(YXTButconBar*, const char* name) { return YXTButconDefn::FindDefnByName(name); }

const char* BarName(YXTButconBar* bar) { return bar ? bar->GetName() : nullptr; }

// Only a list takes entries; the list copies them.
void SetListEntries(WUXElement* element, const StringList items) {
  // Index 6 must stay the list's class index, because the cast below relies on it.
  if (!element || element->GetClassIndex() != 6) return;
  // The arguments are a variable list, which wuxEnd has to close.
  static_cast<WUXList*>(element)->SetList(0, wuxStringList, items, wuxEnd);
}

}  // namespace

void InstallWidgetFactories() {
  // The tables are static because their addresses are handed out and must stay valid after this
  // function returns.
  static WUElementFactories elements = {};
  elements.menuItem = MakeMenuItem;
  elements.cascade = MakeCascade;
  elements.label = MakeLabel;
  elements.textField = MakeTextField;
  elements.textBlock = MakeTextBlock;
  WUSetElementFactories(&elements);
  TYRNSetTextBlockFactory(MakeTextBlock);
  static PANWidgetFactories panels = {};
  panels.fileSelector = MakeFileSelector;
  panels.usedOther = SelectorUsedOther;
  panels.popupSelector = PopupSelector;
  panels.list = MakeList;
  panels.setList = SetListEntries;
  PANSetWidgetFactories(&panels);
  WUXSetActionButtonFactory(MakeButton);
  static TYRNActionItemFactory items = {};
  items.menuItem = MakeMenuItem;
  items.checkBox = MakeCheckBox;
  items.popupItem = MakePopupItem;
  items.buttonDefinition = MakeButtonDefinition;
  items.findButtonDefinition = FindButtonDefinition;
  items.barName = BarName;
  TYRNSetActionItemFactory(&items);
  static const WPrefButconConfig bars = {YXTButconBar::SetAllBCBConfig, YXTButconBar::GetAllBCBConfig};
  WPrefSetButconConfig(&bars);
}
