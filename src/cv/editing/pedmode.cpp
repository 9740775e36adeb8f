#include "cv/editing/pedmode.h"

#include "base/render/objects/tyrnregistry.h"
#include "cv/editing/fsmped.h"

PEDMode::PEDMode(TYRNObject* machine, const char* name) : TYRNObject(machine, name) {
  mcRegisterTYRNClass("PEDMode", "TYRNObject", nullptr);
}

FSMPED* PEDMode::GetMachine() const { return dynamic_cast<FSMPED*>(GetParent()); }

// A mode that goes leaves the machine's installed list first.
void PEDMode::DestroyRespond() {
  if (FSMPED* machine = GetMachine()) machine->RemoveMode(this, 0);
  TYRNObject::DestroyRespond();
}

void PEDMode::DefaultEscape() {
  if (FSMPED* machine = GetMachine()) machine->InstallDefault(1, 1);
}
