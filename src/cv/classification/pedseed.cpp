// The seed mode: its panel's attachment, showing and closing, the click
// that grows a region, and the end of the panel when its window goes down.
#include "cv/classification/pedseed.h"

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/classification/polygonseed.h"
#include "cv/editing/fsmped.h"
#include "wux/events.h"
#include "wux/window.h"

PEDSeed::PEDSeed(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDSeed", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
  seedPanel = nullptr;
  idle = 1;
}

PEDSeed::~PEDSeed() {
  if (PolygonSeedPanel* panel = seedPanel) {
    SetSeedPanel(nullptr);
    panel->Destroy();
  }
}

TYRNObject* PEDSeed::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDSeed(parent, name); }

void PEDSeed::SetSeedPanel(PolygonSeedPanel* panel) {
  if (panel == seedPanel) return;
  if (WUXWindow* window = seedPanel ? seedPanel->GetWindow() : nullptr)
    window->RemoveCallback(WUXPopdownEvent::Code, SeedPanelPopdownCB, EvUrgent, this, nullptr);
  seedPanel = panel;
  if (WUXWindow* window = seedPanel ? seedPanel->GetWindow() : nullptr)
    window->AddCallback(WUXPopdownEvent::Code, SeedPanelPopdownCB, EvUrgent, this, nullptr);
}

void PEDSeed::EnteringMode() {
  PEDMode::EnteringMode();
  if (WUXWindow* window = seedPanel ? seedPanel->GetWindow() : nullptr) {
    idle = 0;
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
}

void PEDSeed::LeavingMode() {
  if (!idle && seedPanel) {
    idle = 1;
    seedPanel->Close();
  }
  PEDMode::LeavingMode();
}

int PEDSeed::LeftButtonReleased(TKVMouseButtonEvent* event) {
  if (seedPanel && event) seedPanel->GrowSeedAt(event->RasterX, event->RasterY);
  return 1;
}

void PEDSeed::SeedPanelPopdownCB(XOMEvent* event) {
  auto* self = static_cast<PEDSeed*>(event->GetTarget());
  auto* machine = dynamic_cast<FSMPED*>(self->GetParent());
  if (!machine) return;
  // Still shown on the mode's behalf: the user closed the panel, and the
  // viewer goes back to its default mode.
  if (!self->idle) machine->InstallDefault(1, 1);
  if (PolygonSeedPanel* panel = self->seedPanel) {
    self->SetSeedPanel(nullptr);
    panel->Destroy();
  }
}

void RegisterSeedMode() { GetTYRNRegistry()->RegisterClass(nullptr, "PEDSeed", "PEDMode", PEDSeed::Create); }
