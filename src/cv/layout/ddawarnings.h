// Warnings a user may switch off: the named definitions, the modal window
// that asks one question with its "Don't display this message again." box,
// and the entry operations call before they go on.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXCheckBox;
class WUXElement;
class WUXParent;
class WUXPixmap;
class WUXWindow;

// One warning: seven heap texts, each may be null (OK label: "@@OK", Cancel
// label: "@@Cancel", check box label: the default one). The name is the
// preference key its choice is stored under.
class ZYQ_API DDAWarningDefinition {
 public:
  DDAWarningDefinition(const char* name, const char* description, const char* message, const char* question,
                       const char* okLabel, const char* cancelLabel, const char* checkLabel);
  ~DDAWarningDefinition();
  DDAWarningDefinition(const DDAWarningDefinition&) = delete;
  DDAWarningDefinition& operator=(const DDAWarningDefinition&) = delete;

  const char* GetName() const { return name; }
  const char* GetDescription() const { return description; }
  const char* GetMessage() const { return message; }
  const char* GetQuestion() const { return question; }
  // Asks the question over the active window: 1 to go on (OK, or switched
  // off before), 0 for Cancel.
  int Ask() const;

 private:
  char* name;
  char* description;
  char* message;
  char* question;
  char* okLabel;
  char* cancelLabel;
  char* checkLabel;
};

// The process-wide list of definitions, made on first use.
class ZYQ_API DDAWarnings {
 public:
  static DDAWarnings* Instance();
  int GetCount() const;
  DDAWarningDefinition* GetDefinition(int index) const;
  // The first definition of that name, compared without case; null.
  DDAWarningDefinition* Find(const char* name) const;
  // 1 when the operation may go on: the named warning was answered with OK
  // or is switched off; 0 after Cancel and for a name no definition has
  // (then nothing is shown).
  static int IsEnabled(const char* name);

 private:
  DDAWarnings();
  ~DDAWarnings();
  static void Destroy();

  DDAWarningDefinition** definitions = nullptr;
  int count = 0;
  int capacity = 0;
};

// The window of one question. With a name whose preference reads "FALSE"
// and a question, nothing is built and Run answers 1 at once.
class ZYQ_API WarningDefinitionWindow : public XOMEvObject {
 public:
  WarningDefinitionWindow(WUXParent* parent, const char* message, const char* name, const char* question,
                          const char* checkLabel, const char* okLabel, const char* cancelLabel);
  ~WarningDefinitionWindow() override;
  WarningDefinitionWindow(const WarningDefinitionWindow&) = delete;
  WarningDefinitionWindow& operator=(const WarningDefinitionWindow&) = delete;
  const char* GetClassName() const override { return "WarningDefinitionWindow"; }

  // Shows the window and waits until it is down: the result (1 after OK).
  // The check box's state goes to *checked when asked (1 without a box).
  int Run(int* checked = nullptr);
  WUXWindow* GetWindow() const { return window; }
  int GetResult() const { return result; }

 private:
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXElement* okButton = nullptr;
  WUXElement* cancelButton = nullptr;
  WUXCheckBox* checkBox = nullptr;
  WUXPixmap* pixmap = nullptr;
  void* icon = nullptr;
  int result = 0;
  char* name = nullptr;
};
