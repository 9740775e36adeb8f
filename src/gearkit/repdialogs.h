// The small dialogs with which the style editors change one parameter of
// one part of a style: a number, a text, a choice among named values, a
// font, a justification width. REPParamEdit picks the dialog the
// parameter's declared type needs and writes the result back into the
// style. Each dialog is modal and runs its own loop while the program's
// other windows go on; SYMList is the non-blocking list of a symbol file.
#pragma once

#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXWindow;
struct ARTPart_t;
struct ARTStyle_t;
struct ARTStyleList_t;

// Does the whole edit in its constructor; changed tells whether the
// caller's display needs a refresh.
class ZYQ_API REPParamEdit {
 public:
  REPParamEdit(WUXElement* owner, ARTStyle_t* style, ARTPart_t* part, int parameterId);
  int changed = 0;
};

// The dialogs below share their modal run: OK "DoneB", an optional
// Default "DefaultB", Cancel "CancelB"; closing the window is Cancel.
class ZYQ_API REPDialog {
 public:
  REPDialog(const REPDialog&) = delete;
  REPDialog& operator=(const REPDialog&) = delete;
  virtual ~REPDialog();
  WUXWindow* GetWindow() const { return window; }

 protected:
  REPDialog(WUXElement* owner, const char* name, const char* title);
  void AddButtons(int withDefault);
  // Pops the window up and runs the program's events until a button
  // ended the question.
  void RunModal();
  virtual void Ok() = 0;
  virtual void Default() {}
  virtual void Cancel() {}

  WUXWindow* window = nullptr;
  WUXParent* area = nullptr;
  int done = 0;

 private:
  static void OkCB(XOMEvent* event);
  static void DefaultCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
};

class ZYQ_API REPValueDialog : public REPDialog {
 public:
  REPValueDialog(WUXElement* owner, const char* title, int columns, int withDefault, const char* label);
  // The text entered (the dialog's), or null after Cancel, a close or an
  // empty entry.
  const char* Run(const char* initialText, const char* defaultText);

 protected:
  void Ok() override;
  void Default() override;
  void Cancel() override;

  WUXElement* field = nullptr;
  std::string entered;
  bool hasEntry = false;
  std::string defaultText;
};

class ZYQ_API REPIntegerDialog : public REPValueDialog {
 public:
  REPIntegerDialog(WUXElement* owner, const char* title, int& value, int dflt, int minimum, int maximum);
  int confirmed = 0;
};

class ZYQ_API REPRealDialog : public REPValueDialog {
 public:
  REPRealDialog(WUXElement* owner, const char* title, double& value, double dflt, double minimum, double maximum);
  int confirmed = 0;
};

class ZYQ_API REPWidthDialog : public REPValueDialog {
 public:
  // A null title and label give the alignment dialog's own.
  REPWidthDialog(WUXElement* owner, const char* title, double& width, const char* label);
  int confirmed = 0;
};

class ZYQ_API REPTextDialog : public REPValueDialog {
 public:
  REPTextDialog(WUXElement* owner, const char* title, std::string& text, const char* dflt);
  int confirmed = 0;
};

// A radio group of named values; the index is the value.
class ZYQ_API REPChoiceDialog : public REPDialog {
 public:
  REPChoiceDialog(WUXElement* owner, const char* title, const char* const* labels, int count, int withDefault);
  // The index chosen, the current one after Cancel.
  int Run(int current, int dflt);
  WUXElement* GetRadioGroup() const { return group; }
  int changed = 0;

 protected:
  REPChoiceDialog(WUXElement* owner, const char* title, const char* windowName, const char* areaName,
                  const char* groupName, const std::string& tokens, int withDefault);
  void Ok() override;
  void Default() override;
  void Cancel() override;

  WUXElement* group = nullptr;
  int initial = 0;
  int defaultIndex = 0;
  int result = 0;
};

class ZYQ_API REPBoolDialog : public REPChoiceDialog {
 public:
  REPBoolDialog(WUXElement* owner, const char* title, int withDefault);
};

class ZYQ_API REPFontDialog : public REPDialog {
 public:
  // The fonts ("name\tscript", a name alone being "Western") stay the
  // caller's.
  REPFontDialog(WUXElement* owner, const char* title, const StringList fonts, int withDefault);
  ~REPFontDialog() override;
  // The index of the chosen entry in the fonts.
  int Run(const char* currentFont, const char* defaultFont);
  WUXList* GetList() const { return list; }
  WUXOptionMenu* GetScriptMenu() const { return scripts; }
  int changed = 0;

 private:
  void Ok() override;
  void Cancel() override;
  void ShowScript(const char* script);
  static void ScriptChangedCB(XOMEvent* event);
  static void DoubleClickCB(XOMEvent* event);

  WUXList* list = nullptr;
  WUXOptionMenu* scripts = nullptr;
  StringList fonts;
  StringList shown = nullptr;
  std::string shownScript;
  int initial = 0;
  int initialFound = 0;
  int result = 0;
};

// The symbols of one symbol file of a set, to pick one from; tells its
// listeners with event 1203 when it is closed.
class ZYQ_API SYMList : public XOMEvObject {
 public:
  explicit SYMList(WUXParent* parent);
  ~SYMList() override;
  const char* GetClassName() const override { return "SYMList"; }
  // Fills the list and pops it up without waiting; the symbol file's
  // index in the set, negative (nothing shown) when the set lacks it.
  int Show(const ARTStyleList_t* symbolSet, int currentId, const char* symbolFile);
  // -1 until shown.
  int GetSelectedId() const { return selectedId; }
  int changed = 0;
  WUXWindow* GetWindow() const { return window; }

 private:
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  void Close();

  int shownId = -1;
  int selectedId = -1;
  const ARTStyleList_t* symbolSet = nullptr;
  int fileIndex = 0;
  std::vector<int> ids;
  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
};
