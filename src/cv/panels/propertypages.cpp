// The column layout, the file time text and the file information area that the properties panels share.
#include "cv/panels/propertypages.h"

#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/panel.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"

// The order of the list matters: with two columns, a caller passes each title directly followed by
// its value.
void PANArrangeColumns(int columns, std::initializer_list<WUXElement*> elements) {
  WUXResList grid;
  for (WUXElement* element : elements) grid.AddPtr(wuxElement, element);
  WUXArrangeGrid(WUXOHorizontal, columns, 0, 0, grid);
}

namespace {

// A target that is not a TYRNObject makes the cast null, and nothing is destroyed.
void DestroyNowCB(XOMEvent* event) {
  if (auto* panel = dynamic_cast<TYRNObject*>(event->GetTarget())) panel->DestroyNow();
}

}  // namespace

// Popping the panel down or terminating it destroys it, so callers must not use the pointer after
// either event. If either pointer is null, nothing changes.
void PANKeepUnder(TYRNObject* panel, TYRNObject* owner, const char* name) {
  if (!panel || !owner) return;
  panel->SetSerializable(0);
  panel->ChangeParent(owner);
  panel->SetName(name);
  panel->AddCallback(WUXPopdownEvent::Code, DestroyNowCB, EvLow, panel, nullptr);
  panel->AddCallback(PANTerminateEvent::Code, DestroyNowCB, EvNormal, panel, nullptr);
}

std::string PANFileTimeText(time_t when) {
  char buffer[64] = "";
  // ctime_r gives local time in at most 26 bytes, or null when the time cannot be represented,
  // which becomes an empty text.
  if (!ctime_r(&when, buffer)) return "";
  std::string text(buffer);
  // ctime_r ends its text with a newline, which would show in a label: 25 characters become 24.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Both value labels are returned empty for the caller to fill.
PANFileInfoLabels PANBuildFileInfoArea(WUXParent* page, const char* areaName, WUXElement* below,
                                       const char* dateTitleName, const char* dateTitle) {
  auto* info = new WUXArea(page, areaName, wuxTitle, "@FileInfo:File Information", wuxFrame, 1, wuxEnd);
  if (below) info->Place(wuxTopAttach, below);
  PANFileInfoLabels labels;
  auto* fileTitle = new WUXLabel(info, "MAPPropGeneralFileL", wuxText, "@FileName:File Name", wuxEnd);
  labels.name = new WUXLabel(info, "MAPPropGeneralFileNameL", wuxText, "", wuxRightStretch, 1, wuxEnd);
  auto* dateLabel = new WUXLabel(info, dateTitleName, wuxText, dateTitle, wuxEnd);
  labels.date = new WUXLabel(info, "MAPPropGeneralCreateDateL", wuxText, "", wuxRightStretch, 1, wuxEnd);
  PANArrangeColumns(2, {fileTitle, labels.name, dateLabel, labels.date});
  return labels;
}
