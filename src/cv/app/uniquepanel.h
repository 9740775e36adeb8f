// The registry of panels that exist once per object: a command that would
// open a second panel of one kind for the same object brings up the first
// one instead. The application owns the one registry for its whole life.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

// One registered panel: the panel, the object it shows, and a qualifier
// that tells apart several panels of one kind for one object.
class ZYQ_API UniqueLayerList : public TYRNObject {
 public:
  UniqueLayerList(XOMEvObject* panel, TYRNObject* object, const char* qualifier);
  ~UniqueLayerList() override;
  const char* GetClassName() const override { return "UniqueLayerList"; }

  XOMEvObject* pPanel;
  TYRNObject* pObject;
  char* pszQualifier;
};

class ZYQ_API UniquePanel : public TYRNObject {
 public:
  // A root object: the application destroys it itself, after the
  // application's own children are gone.
  UniquePanel();
  ~UniquePanel() override;
  const char* GetClassName() const override { return "UniquePanel"; }

  // 1 when the entry was added; 0 for a null panel or object, or when the
  // same panel is already registered for the object under an equal
  // qualifier (in any case, or both null).
  int Add(XOMEvObject* panel, TYRNObject* object, const char* qualifier);
  // The first registered panel of the class (any case) for the object and
  // qualifier (null matches only null), or null.
  XOMEvObject* Find(const char* panelClass, TYRNObject* object, const char* qualifier) const;
  // Drops the first entry holding the panel; null when there is none.
  UniqueLayerList* Remove(XOMEvObject* panel);
  int GetLiveCount() const { return nLive; }

 private:
  // Clears the slot and stops listening for its entry, which is returned.
  UniqueLayerList* Drop(int slot);
  // Destroys the entries of the panel (for the object, when one is given).
  void DropMatching(XOMEvObject* panel, const TYRNObject* object);
  static void ObjectGoneCB(XOMEvent* event);
  static void PanelGoneCB(XOMEvent* event);

  UniqueLayerList** ppEntries = nullptr;
  int nSlots = 0;
  int nLive = 0;
};
