// The raw file panel: the dialog that defines a file no driver recognises
// as raw imagery (dimensions, data type, interleaving, byte order and
// header size), opens it with the raw image engine and writes its side
// file, so that it opens directly the next time.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNRawFilePanel : public TYRNObject {
 public:
  // The panel for the file, named "RawFilePanel", under the parent (the
  // application object); its window is made at once.
  TYRNRawFilePanel(TYRNObject* parent, const char* path);
  ~TYRNRawFilePanel() override;
  TYRNRawFilePanel(const TYRNRawFilePanel&) = delete;
  TYRNRawFilePanel& operator=(const TYRNRawFilePanel&) = delete;
  const char* GetClassName() const override { return "TYRNRawFilePanel"; }
  void DestroyRespond() override;

  void Popup();
  // Accept: the definition checked, the file opened and its side file
  // written. Answers 0 while the dialog stays open for a correction.
  int Accept();
  // Cancel or the window's close box: no file.
  void Cancel();

  WUXWindow* GetWindow() const { return window; }
  // The window's element of that name, wherever it stands in the window.
  WUXElement* GetControl(const char* name) const;
  const std::string& GetPath() const { return path; }

 private:
  void Build();
  void Finish(FILE* opened);
  static void ButtonCB(XOMEvent* event);
  static void ClosedCB(XOMEvent* event);

  std::string path;
  WUXWindow* window = nullptr;
  WUXTextField* header = nullptr;
  WUXTextField* pixels = nullptr;
  WUXTextField* lines = nullptr;
  WUXTextField* channels = nullptr;
  WUXRadioManager* interleave = nullptr;
  WUXRadioManager* dataType = nullptr;
  WUXRadioManager* byteOrder = nullptr;
};

// Runs the panel for the file modally (the application's child
// "RawFilePanel", made when missing) until it is accepted or cancelled:
// the open handle of the raw file, or null when cancelled or the open
// failed.
ZYQ_API FILE* RunRawFilePanel(const char* path);
// Whether the last run of the panel has ended, and the handle it gave.
ZYQ_API int TYRNRawFilePanelDone();
ZYQ_API FILE* TYRNRawFilePanelResult();
