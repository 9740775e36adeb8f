// Export formats: the kinds of file that "Print map to file" writes, each
// with an options area of its own in the export panel, an extension, a
// description for the "Export as type" menu and an export operation. The
// vector format writes an Adobe Illustrator 88 file through the output
// device of that name, fed by an export print view.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/events.h"

class TYRNExportPrintView;
class TYRNViewWindow;
class WUXArea;
class WUXParent;

class ZYQ_API TKVExportFormat : public XOMEvObject {
 public:
  // The options area is a child of the manager's area, named as the format.
  TKVExportFormat(WUXParent* manager, const char* name);
  ~TKVExportFormat() override;

  // Shows or hides the options area: shown only while the format is chosen.
  virtual void Show(int visible);
  // Tells again the space the output needs.
  virtual void UpdateEstimate() {}
  virtual int Export(const char* fileName) = 0;
  // Without the dot.
  virtual const char* GetExtension() = 0;
  // The message key of the "Export as type" menu.
  virtual const char* GetDescription() = 0;

  WUXArea* GetOptionsArea() const { return area; }

 private:
  WUXArea* area = nullptr;
};

// A format that exports the map of a viewer window.
class ZYQ_API TKVExportMapFormat : public TKVExportFormat {
 public:
  TKVExportMapFormat(WUXParent* manager, const char* name, TYRNViewWindow* window);
  // Stops a running export.
  virtual void Cancel() = 0;
  TYRNViewWindow* GetViewWindow() const { return window; }

 private:
  TYRNViewWindow* window;
};

// A map format drawn through an output device, with its latest export
// print view, which goes with the format.
class ZYQ_API TKVExportOMXDevice : public TKVExportMapFormat {
 public:
  TKVExportOMXDevice(WUXParent* manager, const char* name, TYRNViewWindow* window);
  ~TKVExportOMXDevice() override;
  const char* GetClassName() const override { return "TKVExportOMXDevice"; }
  const char* GetExtension() override { return nullptr; }
  void Cancel() override;
  TYRNExportPrintView* GetPrintView() const { return printView; }

 protected:
  // A new export print view of the window's map, a child of the window,
  // kept in place of the one before (which stays the window's child).
  TYRNExportPrintView* NewPrintView();

 private:
  TYRNExportPrintView* printView = nullptr;
};

class ZYQ_API TKVExportEPS : public TKVExportOMXDevice {
 public:
  TKVExportEPS(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportEPS"; }
  // The file name carries its extension "ai" already.
  int Export(const char* fileName) override;
  const char* GetExtension() override { return "ai"; }
  const char* GetDescription() override { return "@TKVExport-AI88:Adobe Illustrator (AI,EPS)"; }
};
