// The page of a layer's properties panel that limits the layer's drawing to
// a range of zoom scales: the two scale denominators, the switch, and the
// scale the active view shows now.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PropertiesPanel;
class TYRNMapLayer;
class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXTextField;
class XOMEvent;

class ZYQ_API TYRNDisinzsTab : public TYRNObject {
 public:
  // A child of the panel named by the element name, its page an area of
  // the panel's tab control with that name and title; the last argument
  // is not used.
  TYRNDisinzsTab(PropertiesPanel* panel, TYRNMapLayer* layer, const char* elementName, const char* title,
                 const char* name);
  ~TYRNDisinzsTab() override;
  const char* GetClassName() const override { return "TYRNDisinzsTab"; }
  void DestroyRespond() override;

  // 1 when the typed range was accepted and stored; 0 when it was refused
  // (the user was told why) and the layer's range switch is off.
  int Apply();
  // Shows the layer's range and the active view's scale.
  void Update();
  void WatchActiveView();
  void UnwatchView();

  WUXArea* GetPage() const { return page; }
  WUXCheckBox* GetCheckBox() const { return checkBox; }
  WUXTextField* GetMinField() const { return minField; }
  WUXTextField* GetMaxField() const { return maxField; }
  WUXLabel* GetCurrentValueLabel() const { return currentValueLabel; }

 private:
  void BuildPage();
  void OnCheckBox();
  void StopListening();
  // The warning box on the panel's display; answers the button pressed.
  int Warn(int type, const char* message, const char* buttons, int defaultButton) const;
  static void CheckBoxCB(XOMEvent* event);
  static void CurrentViewChangedCB(XOMEvent* event);
  static void ViewGoneCB(XOMEvent* event);
  static void ViewResizedCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);

  WUXArea* page = nullptr;
  WUXLabel* minLabel = nullptr;
  WUXLabel* maxLabel = nullptr;
  WUXLabel* currentLabel = nullptr;
  WUXLabel* currentValueLabel = nullptr;
  PropertiesPanel* panel;
  TYRNMapLayer* layer;
  WUXElement* dialogParent = nullptr;
  TYRNObject* watchedView = nullptr;
  TYRNObject* project = nullptr;
  const char* elementName;
  const char* title;
  WUXCheckBox* checkBox = nullptr;
  WUXTextField* minField = nullptr;
  WUXTextField* maxField = nullptr;
};
