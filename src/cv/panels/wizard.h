// Multi-page wizard frames: the general frame with an optional picture
// column and page checks, and the lighter merge frame; their page bases.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class WUXArea;
class WUXElement;
class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXWindow;
class XOMEvent;
class WizardPanel;
class MergewizPanel;

// The pages of a wizard in their order of creation (not owned: pages are
// the wizard's children), shared by both frames.
class ZYQ_API WizardPageList {
 public:
  void Add(XOMObject* page);
  void Remove(XOMObject* page);
  XOMObject* At(int index) const;
  // The page after the given one; null for the last or a stranger.
  XOMObject* After(XOMObject* page) const;
  int Count() const;
  // Calls forget on every page, then lets them all go.
  void Release(void (*forget)(XOMObject* page));

 private:
  XOMArray pages;
};

// The wizard sends itself WIZTerminateEvent (1401) on Finish and
// WIZCancelEvent (1402) on Cancel or the close box; the owner does the work
// and destroys the wizard, often from inside those events.
class ZYQ_API Wizard : public TYRNObject {
 public:
  // A null picture name leaves out the picture; a null colour gives the
  // default background of the picture column.
  Wizard(WUXParent* parent, const char* title, const char* pictureName, const XOMColor* background);
  ~Wizard() override;
  const char* GetClassName() const override { return "Wizard"; }

  virtual void Next();
  virtual void Back();
  virtual void ShowCurrentPanel();
  virtual void End(int cancelled);
  virtual int CanFinish() { return 1; }

  void AddPanel(WizardPanel* page);
  void RemovePanel(WizardPanel* page);
  WizardPanel* GetFirstPanel() const;
  WizardPanel* GetNextPanel(WizardPanel* page) const;
  WizardPanel* GetPanel(int index) const;
  int GetPanelCount() const;
  // Takes the picture over, releasing the former one.
  void SetImage(WUXImage* image);
  void SetImageByName(const char* name);

  WUXWindow* GetWindow() const { return window; }
  WUXArea* GetRootArea() const { return rootArea; }
  WUXArea* GetImageArea() const { return imageArea; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXImage* GetImage() const { return image; }
  int GetIndex() const { return index; }
  void SetIndex(int value) { index = value; }
  WizardPanel* GetCurrentPanel() const { return current; }
  WUXElement* GetNextButton() const { return nextButton; }
  WUXElement* GetBackButton() const { return backButton; }
  WUXElement* GetCancelButton() const { return cancelButton; }
  WUXElement* GetFinishButton() const { return finishButton; }
  WUXElement* GetHelpButton() const { return helpButton; }

 private:
  static void NextCB(XOMEvent* event);
  static void BackCB(XOMEvent* event);
  static void FinishCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXArea* rootArea = nullptr;
  WUXArea* imageArea = nullptr;
  WUXPixmap* pixmap = nullptr;
  XOMColor pictureBackground;
  WUXImage* image = nullptr;
  WizardPageList pages;
  int index = -1;
  WizardPanel* current = nullptr;
  WUXElement* nextButton = nullptr;
  WUXElement* backButton = nullptr;
  WUXElement* cancelButton = nullptr;
  WUXElement* finishButton = nullptr;
  WUXElement* helpButton = nullptr;
};

// A page: a hidden area right of the picture column, in the wizard's
// window, into which the derived page puts its controls.
class ZYQ_API WizardPanel : public TYRNObject {
 public:
  WizardPanel(Wizard* wizard, const char* pageName);
  ~WizardPanel() override;
  const char* GetClassName() const override { return "WizardPanel"; }
  void DestroyRespond() override;

  virtual void Show();
  virtual void Hide();
  // 0 keeps the wizard on this page; the page tells the user why.
  virtual int CanLeave() { return 1; }
  // Called by derived wizards on the page that has just become current.
  virtual void Activate(int) {}
  virtual WUXWindow* GetWindow() const;

  Wizard* GetWizard() const { return wizard; }
  WUXArea* GetArea() const { return area; }
  const char* GetPageName() const { return pageName; }

 private:
  friend class Wizard;
  Wizard* wizard;
  WUXArea* area = nullptr;
  char* pageName = nullptr;
};

// The merge frame: no picture column, no page or finish checks; Help shows
// the merge wizard's topic.
class ZYQ_API Mergewiz : public TYRNObject {
 public:
  Mergewiz(WUXParent* parent, const char* title);
  ~Mergewiz() override;
  const char* GetClassName() const override { return "Mergewiz"; }

  virtual void Next();
  virtual void Back();
  virtual void ShowCurrentPanel();
  virtual void End(int cancelled);

  void AddPanel(MergewizPanel* page);
  void RemovePanel(MergewizPanel* page);
  MergewizPanel* GetFirstPanel() const;
  MergewizPanel* GetNextPanel(MergewizPanel* page) const;
  MergewizPanel* GetPanel(int index) const;

  WUXWindow* GetWindow() const { return window; }
  int GetIndex() const { return index; }
  void SetIndex(int value) { index = value; }
  MergewizPanel* GetCurrentPanel() const { return current; }
  WUXElement* GetNextButton() const { return nextButton; }
  WUXElement* GetBackButton() const { return backButton; }
  WUXElement* GetCancelButton() const { return cancelButton; }
  WUXElement* GetFinishButton() const { return finishButton; }
  WUXElement* GetHelpButton() const { return helpButton; }

 private:
  static void NextCB(XOMEvent* event);
  static void BackCB(XOMEvent* event);
  static void FinishCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WizardPageList pages;
  int index = -1;
  MergewizPanel* current = nullptr;
  WUXElement* nextButton = nullptr;
  WUXElement* backButton = nullptr;
  WUXElement* cancelButton = nullptr;
  WUXElement* finishButton = nullptr;
  WUXElement* helpButton = nullptr;
};

class ZYQ_API MergewizPanel : public TYRNObject {
 public:
  MergewizPanel(Mergewiz* wizard, const char* pageName);
  ~MergewizPanel() override;
  const char* GetClassName() const override { return "MergewizPanel"; }
  void DestroyRespond() override;

  virtual void Show();
  virtual void Hide();

  Mergewiz* GetWizard() const { return wizard; }
  WUXArea* GetArea() const { return area; }
  const char* GetPageName() const { return pageName; }

 private:
  friend class Mergewiz;
  Mergewiz* wizard;
  WUXArea* area = nullptr;
  char* pageName = nullptr;
};

// The help topic of the merge wizard's Help button.
ZYQ_API extern const char* const kMergeWizardHelpTopic;
