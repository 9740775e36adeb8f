// The File Utility's export panel ("Translate (Export) File"): chosen
// layers of the context's file copied into a new file of any format the
// data access layer can create; and the entry point that opens it on a
// file of the caller's.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class FBDualListSel;
class FBOutFormatControl;
class FBSrcDst;
class WUXElement;
class WUXWindow;

class ZYQ_API FBExport : public XOMEvObject {
 public:
  explicit FBExport(Context_t* context);
  ~FBExport() override;
  const char* GetClassName() const override { return "FBExport"; }

  WUXWindow* GetWindow() const { return window; }
  FBSrcDst* GetSrcDst() const { return srcdst; }
  FBOutFormatControl* GetFormatControl() const { return formatControl; }
  FBDualListSel* GetLayerList() const { return layers; }
  WUXElement* GetExportButton() const { return exportButton; }
  Context_t* GetContext() const { return context; }
  void Refresh();
  // The export button: 1 when a file was written.
  int ExportFile();
  void Close();

 private:
  static void RefreshCB(XOMEvent* event);
  static void ContextGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  int Export();

  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  FBSrcDst* srcdst = nullptr;
  FBOutFormatControl* formatControl = nullptr;
  WUXElement* exportButton = nullptr;
  FBDualListSel* layers = nullptr;
};

// Makes the panel on the context when there is none, raises and refreshes it.
ZYQ_API FBExport* OpenExportPanel(Context_t* context);
// The panel while it exists, else null.
ZYQ_API FBExport* GetExportPanel();
// Closes the panel when there is one.
ZYQ_API void CloseExportPanel();

// The utilities' contexts: the named context (made when missing) bound to
// the file (null unbinds), released when the current project goes.
ZYQ_API Context_t* BindUtilityContext(const char* name, FILE* file);
ZYQ_API void ReleaseUtilityContext(XOMEvent* event);
// "FExportContext": binds the file and opens the export panel on it.
ZYQ_API void ExportFileUtility(FILE* file);
