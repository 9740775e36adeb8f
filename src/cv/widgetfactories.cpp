#include "cv/widgetfactories.h"

#include "cv/cvbase/panel.h"
#include "gearkit/wuutil.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

WUXElement* MakeLabel(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXLabel(parent, name, resources);
}

WUXElement* MakeTextField(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXTextField(parent, name, resources);
}

WUXElement* MakeList(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new WUXList(parent, name, resources);
}

// Only a list takes entries; the list copies them.
void SetListEntries(WUXElement* element, const StringList items) {
  if (!element || element->GetClassIndex() != 6) return;
  static_cast<WUXList*>(element)->SetList(0, wuxStringList, items, wuxEnd);
}

}  // namespace

void InstallWidgetFactories() {
  // The menu items, cascades, text blocks and file selector come with
  // their own widgets; until then the seams make none.
  static WUElementFactories elements = {};
  elements.label = MakeLabel;
  elements.textField = MakeTextField;
  WUSetElementFactories(&elements);
  static PANWidgetFactories panels = {};
  panels.list = MakeList;
  panels.setList = SetListEntries;
  PANSetWidgetFactories(&panels);
}
