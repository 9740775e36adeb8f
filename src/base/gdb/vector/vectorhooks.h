// Services that shape edits call in layers built later: the rendering
// library's vector layer object (its batch mode, change events and undo
// journal) and the joined tables of a layer. Those install their
// functions here; until they do, a missing hook does nothing (a missing
// batch-mode question answers "not in batch mode").
#pragma once

struct GDBLayer_t;
struct GDBShape;
struct ProjInfo_t;

// The vector layer object behind GDBLayer_t::poOwner. The shape events
// borrow the shapes they are given. Called only for layers that have an
// owner object; a layer in batch mode sends no change events.
struct GDBVectorLayerHooks {
  int (*GetBatchMode)(GDBLayer_t* layer);
  void (*SetBatchMode)(GDBLayer_t* layer, int on);
  void (*ShapeCreated)(GDBLayer_t* layer, int id, GDBShape* shape);
  void (*ShapeModified)(GDBLayer_t* layer, int id, GDBShape* oldShape, GDBShape* newShape);
  void (*ShapeDeleted)(GDBLayer_t* layer, int id, GDBShape* oldShape);
  // With id -1: the field list changed.
  void (*FieldModified)(GDBLayer_t* layer, int id, int field);
  void (*RepCodeModified)(GDBLayer_t* layer, int id, const char* oldCode, const char* newCode);
  void (*TextModified)(GDBLayer_t* layer, int id, const char* oldText, const char* newText);
  // Angles in radians.
  void (*AngleModified)(GDBLayer_t* layer, int id, double oldAngle, double newAngle);
  void (*ExtentsChanged)(GDBLayer_t* layer);
  // The selection changed: value is the one id added, or -1.
  void (*SelectionChanged)(GDBLayer_t* layer, int value);
  // The selection's lock counter changed.
  void (*SelectableChanged)(GDBLayer_t* layer);
  // The layer's projection as its owner object keeps it (a change held
  // till commit included); answers the projection code.
  int (*GetProjectionInfo)(GDBLayer_t* layer, ProjInfo_t* projection);
  // Gives the layer a new projection through its owner object; answers 0
  // or the error number.
  int (*SetProjectionInfo)(GDBLayer_t* layer, ProjInfo_t* projection);
};

enum { GDB_UNDO_CREATED = 0, GDB_UNDO_DELETED = 1, GDB_UNDO_MODIFIED = 2 };

struct GDBVectorEditHooks {
  // A record of the layer's undo journal (GDBLayer_t::psUndoJournal):
  // kind 0 a deleted shape (with the shape as it was, which the hook
  // copies), 1 a created shape (no shape), 2 a modified shape.
  void (*JournalAdd)(GDBLayer_t* layer, int kind, int id, const GDBShape* shape);
  // Frees what those services attached to a layer that is being freed
  // (group index) and detaches its owner object.
  void (*ReleaseLayer)(GDBLayer_t* layer);
};

// Install (a copy of) the hooks; null removes them all.
void GDBSetVectorLayerHooks(const GDBVectorLayerHooks* hooks);
const GDBVectorLayerHooks& GDBGetVectorLayerHooks();
void GDBSetVectorEditHooks(const GDBVectorEditHooks* hooks);
const GDBVectorEditHooks& GDBGetVectorEditHooks();
