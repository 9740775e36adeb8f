// The viewer's editing, drawing and display-style commands: the modes of
// the vector editing tools, closing shapes, the symbol data sets of style
// tables and the current drawing colour. The vector tool and the symbol
// data-set functions come with later pieces behind TYRNEditToolHooks; a
// missing entry leaves its command bound and without effect.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNObject;
class TYRNViewWindow;
class WUXParent;
class XOMEvObject;

struct TYRNEditToolHooks {
  // The window's current vector tool, or null.
  void* (*currentTool)(TYRNViewWindow* window);
  // The data-access layer type of the shape the tool edits (-1: none) and
  // whether that shape is closed.
  int (*editedLayerType)(TYRNViewWindow* window);
  int (*editedShapeClosed)(TYRNViewWindow* window);
  // Installs the mode of that name in the window's edit-mode machine.
  void (*installMode)(TYRNViewWindow* window, const char* name);
  // The tool's own operations, named by their command ("VETReverse",
  // "MirrorX", "StartVertex", "ShowVertices", "NewLine", ...).
  void (*toolCommand)(TYRNViewWindow* window, const char* command);
  // The symbol data sets of a style table.
  void (*newSymbol)(TYRNObject* table);
  void (*linkSymbolSet)(TYRNObject* table);
  void (*unlinkSymbolSet)(TYRNObject* table, int index);
  void (*editSymbolSet)(TYRNObject* table, int index);
  // The index of the data set of that file name, or -1.
  int (*symbolFileIndex)(TYRNObject* table, const char* name);
  // Starts text editing through the project's text-editing manager and
  // answers the manager, which reports its mode's start and end.
  XOMEvObject* (*startTextEditing)();
  // The style chooser of a part kind (1 point symbol, 2 line, 3 area, 4
  // text) for the active layer.
  void (*openStyleChooser)(int kind, WUXParent* parent, TYRNMap* map);
  // The list window of the generalization modules.
  void (*generalizationModules)(WUXParent* parent);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNEditToolHooks* TYRNSetEditToolHooks(const TYRNEditToolHooks* hooks);
// The module manager's opener, used where the table has none; the model
// editor installs it when it is part of the program, before any table
// may be read.
ZYQ_API void TYRNSetGeneralizationModulesOpener(void (*open)(WUXParent* parent));

// The join or split mode for the edited shape: "PEDJoin" or
// "PEDJoinPolygon" (split: "PEDSplit", "PEDSplitPolygon"), null for a
// layer type that has neither.
ZYQ_API const char* JoinSplitMode(int split, int layerType, int closed);

// Binds the commands; part of RegisterToolCommands.
ZYQ_API void RegisterEditCommands();
