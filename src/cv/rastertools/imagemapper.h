// The RGB mapping window of a project: the image layers of the files an
// RGB layer's area shows, one row each, and a column per gun; a click
// feeds that image to the gun at once. It follows the project's active
// layer, so selecting another RGB layer retargets it.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class TYRNMapRGBLayer;
class TYRNObjectMapper;
class TYRNProject;
class WUXArea;
class WUXLabel;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNImageMapperPanel : public TYRNObject {
 public:
  TYRNImageMapperPanel(TYRNProject* project, TYRNMapRGBLayer* target);
  ~TYRNImageMapperPanel() override;
  const char* GetClassName() const override { return "TYRNImageMapperPanel"; }

  // Pops the window up with its client region fitted to the whole table,
  // at most 600 x 400, below the target's label.
  void Popup();
  void Close();

  // Null: no target; the table ignores clicks and shows no marks.
  void SetTarget(TYRNMapRGBLayer* layer);
  TYRNMapRGBLayer* GetTarget() const { return target; }
  // Lists the candidates again, after the target's area changed.
  void Refresh();
  // The image layers offered, in row order.
  const XOMArray& GetCandidates() const { return candidates; }
  TYRNObjectMapper* GetMapper() const { return mapper; }
  WUXWindow* GetWindow() const { return window; }
  WUXLabel* GetTargetLabel() const { return targetLabel; }
  // Set when no file of the area gave a candidate: the panel is going.
  int IsEmpty() const { return empty; }

 private:
  void FindCandidates();
  void MarkTarget();
  void ApplyMapping();
  void Layout();
  void WatchFiles(int on);
  static void ControlCB(XOMEvent* event);
  static void EventCB(XOMEvent* event);

  TYRNProject* project = nullptr;
  TYRNMapRGBLayer* target = nullptr;
  TYRNObject* activeSource = nullptr;
  TYRNObject* files = nullptr;
  TYRNObject* dying = nullptr;
  XOMArray candidates;
  XOMArray watchedFiles;
  TYRNObjectMapper* mapper = nullptr;
  WUXWindow* window = nullptr;
  WUXArea* labelArea = nullptr;
  WUXLabel* targetLabel = nullptr;
  int marking = 0;
  int closing = 0;
  int empty = 0;
};

// The "ImageMapper" command's entry: the project's one panel, built for
// the RGB layer when missing and popped up; nothing when no image layer
// of the layer's area can be offered.
ZYQ_API void TYRNOpenImageMapper(TYRNObject* layer);
// Fills the raster tool hook of the command.
ZYQ_API void TYRNInstallImageMapper();
