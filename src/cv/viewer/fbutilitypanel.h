// What the File Utility's layer panels share: the window on a data context,
// its row of buttons, the source and destination selector over the output
// format control, the dual layer list, the context's three events and the
// closing that takes them all down.
#pragma once

#include <cstdio>
#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class FBDualListSel;
class FBOutFormatControl;
class FBSrcDst;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXParent;
class WUXWindow;

class ZYQ_API FBUtilityPanel : public XOMEvObject {
 public:
  ~FBUtilityPanel() override;

  WUXWindow* GetWindow() const { return window; }
  Context_t* GetContext() const { return context; }
  FBSrcDst* GetSrcDst() const { return srcdst; }
  FBOutFormatControl* GetFormatControl() const { return formatControl; }
  FBDualListSel* GetLayerList() const { return layers; }

  void Popup();
  // On the context's file and data-mapping events and after opening.
  virtual void Refresh() = 0;
  // Also when the context goes: nothing of the panel stays.
  virtual void Close();

 protected:
  FBUtilityPanel(Context_t* context, const char* windowName, const char* title);
  // A press runs Action with the number; the window's close request is 1.
  virtual void Action(int which) = 0;
  // A button of the row, right of `left` when given.
  WUXButton* AddButton(WUXParent* parent, const char* name, const char* text, int which, WUXElement* left);
  // The selector (option flags 6) in an area of parent over the format
  // control; answers the area that holds both.
  WUXArea* AddSelector(WUXParent* parent, int initialFormat, const char* mask);
  // The layer list in the area, enabling the actions while it holds entries.
  void AddLayerList(WUXParent* area, WUXElement* action, WUXElement* secondAction);
  // The context's file, or null after the warning of the key.
  FILE* SourceOrWarn(const char* noSourceKey) const;
  // The destination, or "" after the warning that refused it: no name,
  // or the source itself under any spelling.
  std::string DestinationOrWarn(const char* noNameKey, FILE* source) const;
  // Refuses the source's own file under the name (with the warning).
  static bool IsSourceFile(const std::string& name, FILE* source);
  // 1 when the name is free to write: no file there, or the user agreed
  // and the file was deleted.
  static int ReplaceExisting(const std::string& name, int format);
  // Registers for the context's events; done once the panel is built.
  void WatchContext();

  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  FBSrcDst* srcdst = nullptr;
  FBOutFormatControl* formatControl = nullptr;
  FBDualListSel* layers = nullptr;

 private:
  static void RefreshCB(XOMEvent* event);
  static void ContextGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  bool watching = false;
};

// The one panel of a kind: a panel of another context closes first, the
// panel is made when missing, popped up and refreshed.
template <class Panel>
Panel* OpenUtilityPanel(Panel* current, Context_t* context) {
  if (current && current->GetContext() != context) {
    current->Close();
    current = nullptr;
  }
  Panel* panel = current ? current : new Panel(context);
  panel->Popup();
  panel->Refresh();
  return panel;
}
