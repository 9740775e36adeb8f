// The File Utility's subset panel ("Subset File"): a window of the
// context's file, with chosen layers, written into a new file of any
// format, typed or drawn in the bounds selector or read line by line from
// a subset script.
#pragma once

#include <string>

#include "cv/viewer/fbutilitypanel.h"
#include "platform/export/zyqapi.h"

class Context_t;
class FBDataBaseBounds;
class WUXElement;

class ZYQ_API FBSubset : public FBUtilityPanel {
 public:
  explicit FBSubset(Context_t* context);
  ~FBSubset() override;
  const char* GetClassName() const override { return "FBSubset"; }

  FBDataBaseBounds* GetBounds() const { return bounds; }
  WUXElement* GetSubsetButton() const { return subsetButton; }
  WUXElement* GetScriptButton() const { return scriptButton; }
  WUXElement* GetClipButton() const { return clipButton; }
  int GetClip() const { return clip; }

  void Refresh() override;
  // The subset button: 1 when the file was written.
  int SubsetFile();
  // The script button: asks for the script and runs it.
  void ScriptSubset();
  // One subset per line of the script; the number written.
  int RunSubsetScript(const char* path);
  void Close() override;

 private:
  void Action(int which) override;
  static void ScriptChosenCB(const char* path, XOMEvObject* data);
  static int HasChosen(void* data);
  // One transfer of the chosen layers cut to the pixel window; clipOk
  // answers whether a vector layer may be clipped to the file's window.
  int WriteSubset(const std::string& name, int format, const int window[4], const char* monitorText,
                  bool (*clipOk)(FILE* source, int segment));
  void SetButtons(int on);

  FBDataBaseBounds* bounds = nullptr;
  WUXElement* subsetButton = nullptr;
  WUXElement* scriptButton = nullptr;
  WUXElement* closeButton = nullptr;
  WUXElement* clipButton = nullptr;
  int clip = 1;
};

// Makes the panel on the context when there is none, raises and refreshes it.
ZYQ_API FBSubset* OpenSubsetPanel(Context_t* context);
ZYQ_API FBSubset* GetSubsetPanel();
ZYQ_API void CloseSubsetPanel();
