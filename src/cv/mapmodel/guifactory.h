// Factories that turn a builder's data into toolkit elements. A builder
// without any interface of its own still gets a registered factory, so
// that every builder is asked for its interface the same way; such a
// factory answers every request with nothing.
#pragma once

#include "cv/mapmodel/factorybuilder.h"
#include "platform/export/zyqapi.h"

class WUXParent;
class WUXElement;

class ZYQ_API GUIFactory : public TYRNFactory {
 public:
  GUIFactory(TYRNFactoryBuilder* builder, const char* name);
  const char* GetClassName() const override { return "GUIFactory"; }

  // The element-building operations; null when the factory builds nothing.
  virtual WUXElement* CreateGUI(WUXParent* parent);
  virtual WUXElement* CreateGUIElement(WUXParent* parent, const char* name);
  virtual WUXElement* CreateToolbars(WUXParent* parent);
  // The pop-up menu of the builder's object for a right click on parent
  // (target: the object clicked, null for the builder's own).
  virtual WUXElement* CreatePopup(WUXParent* parent, TYRNObject* target);
  // The project-tree item of the builder's object under parentItem; what
  // the item shows is told by data and flags.
  virtual TYRNObject* CreateTreeItem(TYRNObject* parentItem, void* data, int flags);
};

// The factory of an open data file's entry: it builds no elements.
class ZYQ_API FCTRY_FMGDBFileUI : public GUIFactory {
 public:
  explicit FCTRY_FMGDBFileUI(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "FCTRY_FMGDBFileUI"; }
  WUXElement* CreateGUIElement(WUXParent* parent, const char* name) override;
};

// The factory of a file-information entry: it builds no elements.
class ZYQ_API FCTRY_FMFileInfoUI : public GUIFactory {
 public:
  explicit FCTRY_FMFileInfoUI(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "FCTRY_FMFileInfoUI"; }
  WUXElement* CreateGUIElement(WUXParent* parent, const char* name) override;
};

// Registers both entry factories with their create functions, so that an
// entry's GetFactory finds them; safe to call more than once.
void RegisterFileEntryFactories();
