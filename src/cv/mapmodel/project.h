// The open project: the document of the viewer application. It owns the
// file manager (through TYRNFMOwner), the maps its viewer windows show,
// the viewer windows themselves, the two drawing colours and the manager of
// the active objects, and it is saved to and loaded from a parse-tree text
// file (extension "gpr").
//
// The map model, the layer viewer and the viewer windows are later pieces
// of the program: the project reaches them through TYRNProjectHooks, and
// without a table (or with a null entry) the project answers null or 0 and
// goes on.
#pragma once

#include <cstdio>

#include "base/xom/containers.h"
#include "cv/mapmodel/fmowner.h"
#include "platform/export/zyqapi.h"

class CLPBDFiller;
class FMFileManager;
class TKVApp;
class TYRNColor;
class TYRNProject;
class TYRNWysiwyg;
class XOMEvent;

class ZYQ_API TYRNProject : public TYRNFMOwner {
 public:
  // When the parent is the application object, the project becomes the
  // application's project.
  TYRNProject(TYRNObject* parent, const char* name);
  ~TYRNProject() override;
  // The create function of project files.
  static TYRNObject* CreateTYRNProject(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  const char* GetClassName() const override { return "TYRNProject"; }
  // The file-name part of the project's path.
  const char* GetSerializationNameRef() const override;
  int SetName(const char* name, TYRNObject* parent = nullptr) override;
  int Serialize(PTNSubTree* instanceInfo) const override;
  void PostDeserializeChildren(const PTNSubTree* node) override;
  void AddChild(TYRNObject* child) override;
  void RemoveChild(TYRNObject* child) override;
  void DestroyRespond() override;
  int IsCutable() const override { return 0; }
  int IsCopyable() const override { return 0; }
  const char* const* GetPastableClassList() const override;
  int IsModified() const override;
  virtual int CanPaste(const CLPBDFiller* filler) const;

  // ---- viewer windows ----
  // The number of the project's viewer windows; 0 at once when the window
  // is already the current one.
  int SetViewWindow(TYRNObject* window);
  TYRNObject* GetViewWindow() const { return viewWindow; }
  TYRNObject* FindMainView() const;
  int HasViewWindows() const;
  // New bags the caller frees (the objects are not the caller's).
  XOMBag* GetViewWindows() const;
  XOMBag* GetWUXViews() const;
  TYRNObject* GetActiveView() const;
  TYRNObject* GetActiveWUXView() const;
  // Children of the class; viewer windows for a null class.
  int CountChildrenOfClass(const char* className) const;

  // ---- active objects ----
  TYRNObject* FindActiveObject(const char* className) const;
  TYRNObject* GetActiveObject(const char* linkName) const;
  void SetActiveObject(TYRNObject* object);
  TYRNObject* GetActiveObjectManager() const { return activeManager; }
  TYRNObject* GetCurrentMap() const;
  void UpdateAreaExtents();

  // ---- maps ----
  void AddMap(TYRNObject* map);
  void RemoveMap(TYRNObject* map);
  // The maps in the order they were added (not owned).
  const XOMArray& GetMaps() const;
  TYRNObject* FindMapBySerial(int serial) const;
  int AllMapsTileCaching() const;
  TYRNObject* GetLayoutView();
  int CloseMap(int serial);
  int MoveChild(TYRNObject* child, TYRNObject* before);
  void ReorderMapsFirst();
  TYRNObject* GetCursorMap() const { return cursorMap; }

  // ---- files ----
  // Path null saves under the project's name. 1 when the file was written;
  // on failure the old file is left as it was and the project stays
  // modified.
  int SaveProject(const char* path);
  TYRNObject* LoadMapFile(const char* path);
  // Always 0; the sixth argument is not read.
  int AddFileToMap(FILE* handle, int kind, int number, int selectable, const char* description, void* extra);
  StringList GetLayerDescriptions(FILE* file, int kind) const;

  // ---- colours ----
  void SetCurrentColor(const TYRNColor* color);
  void SetTempColor(const TYRNColor* color);
  // Created when missing.
  TYRNColor* GetCurrentColor();
  TYRNColor* GetTempColor();
  TYRNColor* GetDrawingColor();

  // ---- drawing settings ----
  // The settings object, made on first use and kept.
  TYRNWysiwyg* GetWysiwyg();
  void SetWysiwyg(TYRNWysiwyg* settings) { wysiwyg = settings; }

 private:
  static void CurrentViewChangedCB(XOMEvent* event);
  static void ValueChangedCB(XOMEvent* event);
  static void SelectionPreferenceCB(XOMEvent* event);
  static void WysiwygModifiedCB(XOMEvent* event);
  TYRNColor* EnsureColor(TYRNColor** slot, const char* childName);
  // Takes in maps that joined while they were being constructed, when
  // their class could not yet be told.
  void SyncMaps() const;

  mutable XOMArray maps;
  TYRNObject* viewWindow = nullptr;
  TYRNColor* currentColor = nullptr;
  TYRNColor* tempColor = nullptr;
  TYRNObject* cursorMap = nullptr;
  TYRNObject* activeManager = nullptr;
  TYRNObject* layoutView = nullptr;
  TYRNWysiwyg* wysiwyg = nullptr;
  int setting1 = 1;
  int setting2 = 0;
  int firstViewChange = 1;
};

// Loads a project file under the application object and makes it the
// application's project; null (after a warning) when it cannot be read. A
// failed load leaves the current project as it was, its name included.
ZYQ_API TYRNProject* LoadProject(const char* path);
// A new text (the caller frees it): the path with the extension "gpr".
ZYQ_API char* SetProjectExtension(const char* path);
// 1 when the file can be read and is a project file by its first
// subtree, whatever its name; 0 otherwise.
ZYQ_API int IsProjectFile(const char* path);
// 0 when the name is the looked-up name of an unnamed project.
ZYQ_API int IsNamedProject(const char* name);
ZYQ_API FMFileManager* GetProjectFileManager();
// The application's current project, or none.
ZYQ_API TYRNProject* TYRNGetCurrentProject();

// Where the project meets the map model, the layer viewer and the viewer
// windows. A null entry, or no table, means the piece is not there.
struct TYRNProjectHooks {
  // ---- the map model ----
  int (*mapSerial)(TYRNObject* map);
  int (*getTileCaching)(TYRNObject* map);
  void (*setTileCaching)(TYRNObject* map, int on);
  TYRNObject* (*currentArea)(TYRNObject* map);
  // The map's entry for a viewer window, linked as its active object.
  void (*linkActiveEntry)(TYRNObject* map, TYRNObject* window);
  // Georeferenced corners of the raster points (0, 0) and (1, 1) of the
  // area, as longitude and latitude; 0 when they cannot be had.
  int (*areaCornersLatLong)(TYRNObject* area, double corners[4]);
  // Map files: the maps made for "[MAP" and "PARAMS" files, then read and
  // finished (1 on success), with undo switched off around the load.
  TYRNObject* (*createMahMap)(TYRNProject* project);
  TYRNObject* (*createCmdMap)(TYRNProject* project, const char* name);
  int (*readMap)(TYRNObject* map, const char* path, const char* mode);
  void (*finishLoading)(TYRNObject* map);
  void (*setUndo)(TYRNObject* map, int on);
  void (*setMapDescription)(TYRNObject* map, const char* description);
  // The chosen colour panel is in its temporary state.
  int (*colorPanelTemporary)(TYRNObject* panel);
  // The active layer's own colour, or null.
  TYRNColor* (*layerColor)(TYRNObject* layer);
  // Unsaved changes of the maps' layers and style tables.
  int (*mapsModified)(const TYRNProject* project);
  // The project's layer viewer makes and shows a layer of an open file;
  // null when none was made.
  TYRNObject* (*addFileLayer)(TYRNProject* project, FILE* handle, int kind, int number);
  TYRNObject* (*layerMap)(TYRNObject* layer);
  void (*setSelectable)(TYRNObject* layer, int selectable);
  void (*registerLabels)(TYRNObject* layer);
  // ---- the viewer windows ----
  TYRNObject* (*windowMap)(TYRNObject* window);
  TYRNObject* (*windowArea)(TYRNObject* window);
  // Shows the area of the map (both null: nothing).
  void (*showArea)(TYRNObject* window, TYRNObject* map, TYRNObject* area);
  TYRNObject* (*windowView)(TYRNObject* window);
  void (*bindWindow)(TYRNObject* window, TYRNProject* project);
  // Adds (1) or removes (0) the window's cursor-position callback on the
  // application.
  void (*cursorPositionCallback)(TYRNObject* window, int add);
  TYRNObject* (*createCursorMap)(int size, int kind);
  // Tells the main window factory which window the project made current.
  void (*windowMadeCurrent)(TYRNObject* window);
  TYRNObject* (*createLayoutView)(TYRNProject* project);
};
// Answers the table installed before.
ZYQ_API const TYRNProjectHooks* TYRNSetProjectHooks(const TYRNProjectHooks* links);
// The table in use; never null (without one every entry is null).
const TYRNProjectHooks* TYRNGetProjectHooks();

// Where the project meets the application's own project operations: the
// application fills this table once; without it a project under the
// application is not made current and a load has nowhere to go.
struct TYRNProjectAppHooks {
  TYRNProject* (*getProject)(TKVApp* app);
  // Makes the project current (null: none), destroying the previous one.
  void (*setProject)(TKVApp* app, TYRNProject* project);
  // The application's callback for JCurrentViewChangedEvent, which the
  // project registers on itself at priority 2 with the application as
  // receiver.
  void (*currentViewChangedCB)(XOMEvent* event);
};
// Answers the table installed before.
ZYQ_API const TYRNProjectAppHooks* TYRNSetProjectAppHooks(const TYRNProjectAppHooks* links);
