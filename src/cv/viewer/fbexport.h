// The File Utility's export panel ("Translate (Export) File"): chosen
// layers of the context's file copied into a new file of any format the
// data access layer can create; and the entry point that opens it on a
// file of the caller's.
#pragma once

#include <cstdio>

#include "cv/viewer/fbutilitypanel.h"
#include "platform/export/zyqapi.h"

class Context_t;
class WUXElement;
class XOMEvent;

class ZYQ_API FBExport : public FBUtilityPanel {
 public:
  explicit FBExport(Context_t* context);
  ~FBExport() override;
  const char* GetClassName() const override { return "FBExport"; }

  WUXElement* GetExportButton() const { return exportButton; }
  void Refresh() override;
  // The export button: 1 when a file was written.
  int ExportFile();
  void Close() override;

 private:
  void Action(int which) override;
  int Export();

  WUXElement* exportButton = nullptr;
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
