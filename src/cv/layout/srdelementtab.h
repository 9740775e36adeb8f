// The property tab every surround element shares: the area and the element
// it edits, the quick style list of the element's kind, Apply with the
// optional regeneration, and a Cancel that reports the edits before the
// tab ends. Each element kind registers the maker of its own tab here, so
// that the element's factory finds it by the element's class name.
#pragma once

#include <string>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class SRDObject;
class SRDQuickStyleList;
class SRDQuickStyleManager;
class SRDRepCodeRSTItem;
class TYRNMapArea;
class WUXElement;
class WUXParent;
class XOMEvent;

class ZYQ_API SurroundElementTab : public PropertiesPanel {
 public:
  SurroundElementTab(TYRNMapArea* area, WUXParent* parent, const char* title, int modal, const char* helpTopic,
                     SRDObject* element, SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SurroundElementTab() override;
  const char* GetClassName() const override { return "SurroundElementTab"; }
  void DestroyRespond() override;

  // Leaving a tab in any way tells its listeners of the edits first:
  // PANApplyEvent, then PANTerminateEvent.
  void Cancel() override;
  // Writes the pages into the target element, regenerates it when the tab
  // was opened to do so, shows the target again and sends PANApplyEvent.
  // A tab without target writes nowhere and only sends the event.
  void Apply() override;
  void Update(XOMEvent*) override { LoadValues(); }
  void BuildPages() override { CreateContents(); }

  // The element's own pages; the base builds no page.
  virtual void CreateContents() { CreateElementPages(); }
  virtual void CreateElementPages() = 0;
  // Shows the shown element's values in the pages.
  virtual void LoadValues() = 0;
  // Writes the pages into the element (never null).
  virtual void ApplyToElement(SRDObject* element) = 0;
  // Forgets the pending values of the Advanced window.
  virtual void ResetPendingValues() {}
  virtual int CanAddQuickStyle() const { return 1; }
  virtual int CanRemoveQuickStyle() const { return 1; }
  // The area whose style tables the code browser lists: the target's
  // application area, or none.
  virtual TYRNMapArea* GetApplyArea() const;

  // A null list keeps the one stored before.
  void SetQuickStyleList(SRDQuickStyleList* list);
  SRDQuickStyleList* GetQuickStyleList() const { return quickStyles; }
  SRDQuickStyleManager* GetQuickStyleManager() const { return manager; }
  SRDObject* GetTargetElement() const { return target; }
  SRDObject* GetShownElement() const { return shown; }
  TYRNMapArea* GetArea() const { return area; }
  int GetRegenerateOnApply() const { return regenerateOnApply; }

  // 1 when the area's map holds a style table that the user sees.
  int HasUserStyleTables() const;
  // The description of the style the element draws under the virtual key
  // in its own table; empty when either is missing.
  static std::string GetRepCodeDescription(const SRDObject* element, const char* virtualKey);
  // Records the code and table of the style shown in a field: the first
  // call for the field makes its item, which then starts unchanged.
  SRDRepCodeRSTItem* SetStylePreview(WUXElement* field, const char* code, RSTAbstract* table);
  // The item of a field, or null before its first preview.
  SRDRepCodeRSTItem* GetRepCodeItem(const WUXElement* field) const;

 private:
  static void TargetGoneCB(XOMEvent* event);
  void Unfollow();

  TYRNMapArea* area;
  SRDQuickStyleManager* manager;
  SRDObject* target = nullptr;
  SRDObject* shown = nullptr;
  SRDQuickStyleList* quickStyles = nullptr;
  int regenerateOnApply;
  // One item per style field, in the order the fields were first shown.
  static constexpr int kMaxStyleFields = 8;
  struct StyleField {
    const WUXElement* field;
    SRDRepCodeRSTItem* item;
  } styleFields[kMaxStyleFields] = {};
};

// What the element's factory calls to make the tab of its kind.
using SRDElementTabMaker = SurroundElementTab* (*)(TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                                                   SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                                                   int regenerateOnApply);
// A tab for the elements of that class (its GetClassName); a second maker
// for the same class replaces the first, null removes it.
ZYQ_API void SRDRegisterElementTab(const char* elementClass, SRDElementTabMaker maker);
// The maker registered for the element's class, or null: no tab.
ZYQ_API SRDElementTabMaker SRDFindElementTab(const char* elementClass);
