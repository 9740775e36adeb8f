// The interface factories of the surround and of its elements: the
// project-tree rows they make, and the property tab an element opens.
// Each element kind's tab registers itself with SRDRegisterElementTab; a
// kind whose tab is not registered answers no tab.
#pragma once

#include "cv/mapmodel/guifactory.h"
#include "platform/export/zyqapi.h"

class GenericItem;
class SRDObject;
class SurroundElementTab;
class YXTTreeItem;

class ZYQ_API FCTRYSurroundUI : public GUIFactory {
 public:
  explicit FCTRYSurroundUI(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "FCTRYSurroundUI"; }
  // The surround's row under the area's row; null without a surround.
  GenericItem* CreateSurroundItem(YXTTreeItem* parent);
};

// What one element kind's factory makes.
struct SRDElementKindUI {
  const char* elementClass;
  const char* factoryClass;
  const char* defaultAction;
  const char* titleKey;
};

class ZYQ_API FCTRYSurroundElement : public GUIFactory {
 public:
  FCTRYSurroundElement(TYRNFactoryBuilder* builder, const SRDElementKindUI* kind);
  const char* GetClassName() const override { return kind ? kind->factoryClass : "FCTRYSurroundElement"; }
  // The element's tab, unshown: null without the application's quick
  // style manager, without element, when the element has no application
  // area, or when no tab is registered for its kind. The tab's Apply
  // regenerates the element.
  virtual SurroundElementTab* CreatePropertiesPanel(WUXParent* owner, int modal);
  // The element's row under the surround's row; null without element.
  GenericItem* CreateElementItem(YXTTreeItem* parent);

  SRDObject* GetElement() const;
  const SRDElementKindUI* GetKind() const { return kind; }

 private:
  const SRDElementKindUI* kind;
};

// The kinds in the surround's order: neatline, border, grid, legend, logo,
// north arrow, scale bar, title; null past the last.
ZYQ_API const SRDElementKindUI* SRDElementKindAt(int index);
// Registers the factory classes, so that each element finds its own, and
// the tabs built with them.
ZYQ_API void SRDRegisterSurroundFactories();
// Makes the surround commands open an element's tab through its factory
// and the index action the street index window (keeping the other window
// hooks installed before).
ZYQ_API void SRDInstallElementProperties();
// The opener: pops the tab up over the viewer; the tab goes when it pops
// down or ends, and reloads on PANUpdateEvent. The tab made, or null.
ZYQ_API SurroundElementTab* SRDOpenElementProperties(TYRNFactoryBuilder* element);
