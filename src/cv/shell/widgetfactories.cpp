// The element factories for the toolkit's widgets, the selector pop-up and its own panel, the actions' tool-button
// definitions and list entries, and installing them all.
#include "cv/shell/widgetfactories.h"

#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/tyrnaction.h"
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
#include "wux/yxt/yxtfileselector.h"

namespace {

// One factory per class: the element made on the parent with its name and
// resources, answered as the table's entry wants it.
template <class T, class Answer = WUXElement, class Parent = WUXParent>
Answer* Make(Parent* parent, const char* name, const WUXResList& resources) {
  return new T(parent, name, resources);
}

int SelectorUsedOther(WUXElement* selector) {
  return selector && selector->GetClassIndex() == 4 ? WUXFileSelector::UsedOther() : 0;
}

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
  if (!element || element->GetClassIndex() != 6) return;
  static_cast<WUXList*>(element)->SetList(0, wuxStringList, items, wuxEnd);
}

}  // namespace

void InstallWidgetFactories() {
  static WUElementFactories elements = {};
  elements.menuItem = Make<WUXMenuItem>;
  elements.cascade = Make<WUXMenuItem, WUXParent>;
  elements.label = Make<WUXLabel>;
  elements.textField = Make<WUXTextField>;
  elements.textBlock = Make<WUXTextBlock>;
  WUSetElementFactories(&elements);
  TYRNSetTextBlockFactory(Make<WUXTextBlock>);
  static PANWidgetFactories panels = {};
  panels.fileSelector = Make<WUXFileSelector>;
  // nw's file dialog stays the default; WUX_USE_YXTFILESELECTOR chooses
  // the toolkit's own panel.
  YXTInstallFileSelectorPanel();
  panels.usedOther = SelectorUsedOther;
  panels.popupSelector = PopupSelector;
  panels.list = Make<WUXList>;
  panels.setList = SetListEntries;
  PANSetWidgetFactories(&panels);
  WUXSetActionButtonFactory(Make<WUXButton, WUXElement, WUXWindow>);
  static TYRNActionItemFactory items = {};
  items.menuItem = Make<WUXMenuItem>;
  items.checkBox = Make<WUXCheckBox>;
  items.popupItem = Make<WUXPopupItem>;
  items.buttonDefinition = MakeButtonDefinition;
  items.findButtonDefinition = FindButtonDefinition;
  items.barName = BarName;
  TYRNSetActionItemFactory(&items);
  static const WPrefButconConfig bars = {YXTButconBar::SetAllBCBConfig, YXTButconBar::GetAllBCBConfig};
  WPrefSetButconConfig(&bars);
}
