// A file-manager owner's life with its manager: making it, swapping or losing it, saving its tree with the owner,
// listing the paths of its open files, and setting the modified flag with a notice.
#include "cv/mapmodel/fmowner.h"

#include <cstdlib>

#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"

// A null name leaves path null. The new manager is not stored here: within this class only
// SetFileManager gives fileManager a non-null value.
TYRNFMOwner::TYRNFMOwner(TYRNObject* parent, const char* name) : CLPBDExternalizable(parent, name) {
  mcRegisterTYRNClass("TYRNFMOwner", "CLPBDExternalizable", nullptr);
  if (name) path = _HString(name);
  new FMFileManager(this, "FM");
}

// The callback comes off and fileManager is cleared before DestroyNow, so the manager's destroy
// event cannot reach an owner that is itself being destroyed.
TYRNFMOwner::~TYRNFMOwner() {
  free(path);
  if (fileManager) {
    FMFileManager* going = fileManager;
    going->RemoveCallback(WObjectDestroyEvent::Code, FileManagerGoneCB, EvAny, this, nullptr);
    fileManager = nullptr;
    going->ForgetOwner();
    going->DestroyNow();
  }
}

void TYRNFMOwner::SetFileManager(FMFileManager* manager) {
  // Without this test, setting the current manager again would destroy it and then store the dead
  // pointer.
  if (manager == fileManager) return;
  if (FMFileManager* old = fileManager) {
    old->RemoveCallback(WObjectDestroyEvent::Code, FileManagerGoneCB, EvAny, this, nullptr);
    // Cleared before the old manager is told anything, so code that runs during its destruction
    // finds no manager here instead of one half gone.
    fileManager = nullptr;
    old->ForgetOwner();
    old->DestroyNow();
  }
  fileManager = manager;
  if (fileManager) fileManager->AddCallback(WObjectDestroyEvent::Code, FileManagerGoneCB, EvImmediate, this, nullptr);
}

void TYRNFMOwner::FileManagerGoneCB(XOMEvent* event) {
  auto* owner = static_cast<TYRNFMOwner*>(event->GetTarget());
  // The source is compared so that a late event from a former manager cannot clear the pointer to
  // its successor.
  if (owner && event->GetSource() == owner->fileManager) owner->fileManager = nullptr;
}

void TYRNFMOwner::PreSerializeChildren(PTNSubTree* node) const {
  if (!node || !fileManager) return;
  if (PTNSubTree* tree = fileManager->SerializeTree()) node->AddChild(tree);
}

StringList TYRNFMOwner::GetFileNames() const {
  if (!fileManager) return nullptr;
  StringList names = nullptr;
  FMFileIterator walk;
  walk.Start(fileManager, 15);
  for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next())
    names = AddStringToList(names, entry->GetPath() ? entry->GetPath() : "");
  return names;
}

void SetModifiedAndNotify(TYRNFMOwner* owner, int flag) {
  // The values are compared exactly, so going from 1 to 2 counts as a change and sends the event.
  // The flag is stored first, so listeners already read the new value.
  if (!owner || owner->modified == flag) return;
  owner->modified = flag;
  owner->SendEvent(new JMiscEvent(owner));
}
