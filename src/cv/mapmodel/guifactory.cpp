// The interface factory's empty answers, the two file-entry factories that have no interface of their own, and
// their registration.
#include "cv/mapmodel/guifactory.h"

#include "base/render/objects/tyrnregistry.h"

namespace {

// Registry create functions: the entry binds the factory to itself after
// making it, so the factory starts without a builder.
TYRNObject* CreateFMGDBFileUI(TYRNObject*, const char*, PTNSubTree*) { return new FCTRY_FMGDBFileUI(nullptr); }
TYRNObject* CreateFMFileInfoUI(TYRNObject*, const char*, PTNSubTree*) { return new FCTRY_FMFileInfoUI(nullptr); }

}  // namespace

GUIFactory::GUIFactory(TYRNFactoryBuilder* builder, const char* name) : TYRNFactory(builder, name) {
  mcRegisterTYRNClass("GUIFactory", "TYRNFactory", nullptr);
}

WUXElement* GUIFactory::CreateGUI(WUXParent*) { return nullptr; }
WUXElement* GUIFactory::CreateGUIElement(WUXParent*, const char*) { return nullptr; }
WUXElement* GUIFactory::CreateToolbars(WUXParent*) { return nullptr; }
WUXElement* GUIFactory::CreatePopup(WUXParent*, TYRNObject*) { return nullptr; }
TYRNObject* GUIFactory::CreateTreeItem(TYRNObject*, void*, int) { return nullptr; }

FCTRY_FMGDBFileUI::FCTRY_FMGDBFileUI(TYRNFactoryBuilder* builder) : GUIFactory(builder, "FCTRY_FMGDBFileUI") {
  mcRegisterTYRNClass("FCTRY_FMGDBFileUI", "GUIFactory", CreateFMGDBFileUI);
}

WUXElement* FCTRY_FMGDBFileUI::CreateGUIElement(WUXParent*, const char*) { return nullptr; }

FCTRY_FMFileInfoUI::FCTRY_FMFileInfoUI(TYRNFactoryBuilder* builder) : GUIFactory(builder, "FCTRY_FMFileInfoUI") {
  mcRegisterTYRNClass("FCTRY_FMFileInfoUI", "GUIFactory", CreateFMFileInfoUI);
}

WUXElement* FCTRY_FMFileInfoUI::CreateGUIElement(WUXParent*, const char*) { return nullptr; }

void RegisterFileEntryFactories() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "GUIFactory", "TYRNFactory", nullptr);
  registry->RegisterClass(nullptr, "FCTRY_FMGDBFileUI", "GUIFactory", CreateFMGDBFileUI);
  registry->RegisterClass(nullptr, "FCTRY_FMFileInfoUI", "GUIFactory", CreateFMFileInfoUI);
}
