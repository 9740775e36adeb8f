// The options object's creation as a child of the application object, its
// texts, and its look-up under the application.
#include "gearkit/modeleroptions.h"

#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

TYRNObject* CreateModelerOptions(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new MRModelerOptions(parent, name);
}

}  // namespace

MRModelerOptions::MRModelerOptions(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("MRModelerOptions", "TYRNObject", CreateModelerOptions);
}

MRModelerOptions::~MRModelerOptions() {
  for (char** text : {&projectName, &fileName, &algorithmName, &modelName, &libraryName, &helpReference})
    SetText(text, nullptr);
  DestroyStringList(categories);
  categories = nullptr;
  // The array only refers to the objects; their owners free them.
  objects.Empty();
}

void MRModelerOptions::SetText(char** slot, const char* text) {
  std::free(*slot);
  *slot = text ? _HString(text) : nullptr;
}

MRModelerOptions* MRGetModelerOptions(TYRNObject* application) {
  if (!application) return nullptr;
  if (auto* found = dynamic_cast<MRModelerOptions*>(application->GetNamedChild("MROptions"))) return found;
  DebugOver(1, "Creating new MRModelerOptions instance\n");
  return new MRModelerOptions(application, "MROptions");
}
