// A window's tool-bar configuration: its docking stations, their tool bars
// and buttons, read from and written to the tool-bar file, or built from
// the default sets; and the "Toolbars" menu whose check boxes show and
// hide the bars.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "cv/shellbase/guiconfig.h"
#include "platform/export/zyqapi.h"

class TBDSManager;
class TBToolbar;
class TYRNViewWindow;
class WUXParent;
class XOMArray;
class XOMEvent;

class ZYQ_API TBToolbarConfig : public TYRNObject {
 public:
  // Becomes the window's attached panel, which ends the one before.
  TBToolbarConfig(TYRNViewWindow* window, const char* name);
  ~TBToolbarConfig() override;
  const char* GetClassName() const override { return "TBToolbarConfig"; }
  int Serialize(PTNSubTree*) const override { return 1; }
  int Deserialize(const PTNSubTree*) override { return 1; }
  // Only under a viewer window.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  TYRNViewWindow* GetWindow() const { return window; }
  // Every tool bar of every station, in child order; the caller destroys
  // the array, not the bars.
  XOMArray* GetToolbars() const;
  // "ToolbarsMI" under the parent, filled with the check boxes; a null
  // parent answers the menu built before.
  WUXElement* BuildToolbarsMenu(WUXParent* parent);
  // A check box per tool bar ("%sCB" in a menu, "%sPI" in a popup), then
  // the customisation command's item when there is one.
  void AddToolbarItems(WUXParent* parent, int menu);
  void UpdateToolbarItems();
  // Flips the bar; with save, lays the window out again and writes the
  // user's tool-bar file.
  void ToggleToolbarVisibility(TBToolbar* toolbar, int save);
  void ApplyLayout();

  // The configuration of the current project's viewer window, or null.
  static TBToolbarConfig* OfCurrentWindow();

 private:
  static void WindowGoneCB(XOMEvent* event);
  static void CheckBoxCB(XOMEvent* event);
  TYRNViewWindow* window = nullptr;
  GUIElementRef menu{this};
  GUIElementRef popup{this};
};

// The configuration the file holds, made for the parent; null for a
// missing path or file, or one whose top-level subtree is not
// "TBToolbarConfig".
ZYQ_API TBToolbarConfig* ReadObjectsFromFile(const char* path, TYRNObject* parent);
// Writes the object's tree beside the path and puts it in its place, so
// that a failed write leaves the old file whole. 1 done, 0 not.
ZYQ_API int WriteObjectToFile(const TYRNObject* object, const char* path);
// The default sets of the main viewer window and the symbol editor.
ZYQ_API void BuildDefaultToolbars(TBToolbarConfig* config);
ZYQ_API void BuildSymbolEditorToolbars(TBToolbarConfig* config);

// What a window does to show its tool bars: reads the configuration from
// the application's tool-bar file (posting "@NoToolbarFileUseDefaultInstead"
// and building the default set when it cannot), builds each station into
// the manager and lays them out. Answers the configuration.
ZYQ_API TBToolbarConfig* TBBuildWindowToolbars(TYRNViewWindow* window, TBDSManager* manager);
// The same from the configuration file at the path; without one, or when
// it cannot be read, the warning is shown and, unless withDefault, nothing
// is built (null).
ZYQ_API TBToolbarConfig* TBBuildToolbarsFrom(TYRNViewWindow* window, TBDSManager* manager, const char* path,
                                             int withDefault);

// The symbol editor's: from the file at the path, or, when it cannot be
// read, the symbol editor's set "TBSymbolToolbarConfig" (warning first
// when asked to), which then replaces the unreadable file at the path.
ZYQ_API TBToolbarConfig* TBBuildSymbolToolbars(TYRNViewWindow* window, TBDSManager* manager, const char* path,
                                               int warn);

// Registers "TBToolbarConfig" and fills the menus' "TOGGLE_TOOLBARS" seam.
ZYQ_API void TBInstallToolbarConfig();
