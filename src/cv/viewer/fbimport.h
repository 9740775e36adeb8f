// The File Utility's import and link panels: the context's file copied
// whole into a new native file ("Import File"), or a native file made
// whose channels read the source's samples ("Create ZYQDSK Link"), each
// with overviews of a chosen resampling.
#pragma once

#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class FBSrcDst;
class WUXElement;
class WUXOptionMenu;
class WUXWindow;

// What the two panels share: the context, the window, the selector and
// the overview menu.
class ZYQ_API FBNativeOutPanel : public XOMEvObject {
 public:
  ~FBNativeOutPanel() override;
  WUXWindow* GetWindow() const { return window; }
  FBSrcDst* GetSrcDst() const { return srcdst; }
  Context_t* GetContext() const { return context; }
  WUXOptionMenu* GetOverviewMenu() const { return overviews; }
  // The destination completed to a native file name, or "" after the
  // warning that refused it.
  std::string CompletedName(const char* noSourceKey, const char* noNameKey, int refuseBlanks);
  void Close();

 protected:
  FBNativeOutPanel(Context_t* context, const char* windowName, const char* title, const char* actionName,
                   const char* actionText, const char* helpTopic, const char* contextName);
  virtual void Run() = 0;
  // The resampling keyword of the overview menu.
  const char* Resampling() const;
  static void ButtonCB(XOMEvent* event);
  static void ContextGoneCB(XOMEvent* event);
  virtual void StorePreferences();

  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  FBSrcDst* srcdst = nullptr;
  WUXOptionMenu* overviews = nullptr;
  WUXElement* lowest = nullptr;
  const char* contextName = "";
  const char* helpTopic = "";
};

class ZYQ_API FBImport : public FBNativeOutPanel {
 public:
  explicit FBImport(Context_t* context);
  ~FBImport() override;
  const char* GetClassName() const override { return "FBImport"; }
  WUXOptionMenu* GetFormatMenu() const { return formats; }
  // The import button: 1 when the file was made.
  int ImportFile();

 private:
  void Run() override { ImportFile(); }
  void StorePreferences() override;
  WUXOptionMenu* formats = nullptr;
};

class ZYQ_API FBLink : public FBNativeOutPanel {
 public:
  explicit FBLink(Context_t* context);
  ~FBLink() override;
  const char* GetClassName() const override { return "FBLink"; }
  // The link button: 1 when the link file was made.
  int LinkFile();

 private:
  void Run() override { LinkFile(); }
};

ZYQ_API FBImport* OpenImportPanel(Context_t* context);
ZYQ_API FBImport* GetImportPanel();
ZYQ_API FBLink* OpenLinkPanel(Context_t* context);
ZYQ_API FBLink* GetLinkPanel();
// "ZAdavuvContext" and "FLinkContext": bind the file and open the panel.
ZYQ_API void ImportFileUtility(FILE* file);
ZYQ_API void LinkFileUtility(FILE* file);
