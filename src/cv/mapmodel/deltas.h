// Undo delta records: what a setter of a map, an area or a layer saves of
// the value it is about to replace, and the undo steps that hold them.
//
// A step copies no object. Each setter records the old value as a small
// delta tagged with a kind code; undo and redo replay a step's deltas
// newest first through the same setters, which record again into a fresh
// step while they run. So one mechanism serves both directions.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnundo.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

struct GDBDefn;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
struct GDBUndoShapeSet;
struct GDBVertex;
class Mat3D;
class PTNSubTree;

// ---- the delta family ----

// The base of the family; also the bare marker delta with no payload.
// Sizes are what the owner adds to the undo memory account for it.
class ZYQ_API Delta {
 public:
  Delta() = default;
  virtual ~Delta() = default;
  Delta(const Delta&) = delete;
  Delta& operator=(const Delta&) = delete;

  virtual int64_t GetMemSize() const { return 20; }
  virtual const char* GetClassName() const { return "Delta"; }
};

// A text (owned copy, may be null).
class ZYQ_API DeltaString : public Delta {
 public:
  explicit DeltaString(const char* text);
  ~DeltaString() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaString"; }
  const char* GetString() const { return text; }

 private:
  char* text;
};

// A shape's text or representation code (owned copy).
class ZYQ_API DeltaGDBText : public Delta {
 public:
  DeltaGDBText(int shapeId, const char* text);
  ~DeltaGDBText() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaGDBText"; }
  int GetShapeId() const { return shapeId; }
  const char* GetText() const { return text; }

 private:
  int32_t shapeId;
  char* text;
};

// A shape's angle or height.
class ZYQ_API DeltaGDBAngle : public Delta {
 public:
  DeltaGDBAngle(int shapeId, double value) : shapeId(shapeId), value(value) {}
  int64_t GetMemSize() const override { return 13; }
  const char* GetClassName() const override { return "DeltaGDBAngle"; }
  int GetShapeId() const { return shapeId; }
  double GetValue() const { return value; }

 private:
  int32_t shapeId;
  double value;
};

class ZYQ_API DeltaInteger : public Delta {
 public:
  explicit DeltaInteger(int value) : value(value) {}
  int64_t GetMemSize() const override { return 4; }
  const char* GetClassName() const override { return "DeltaInteger"; }
  int GetValue() const { return value; }

 private:
  int32_t value;
};

// A flag; any non-zero value is kept as 1.
class ZYQ_API DeltaTBool : public Delta {
 public:
  explicit DeltaTBool(int value) : value(value ? 1 : 0) {}
  int64_t GetMemSize() const override { return 4; }
  const char* GetClassName() const override { return "DeltaTBool"; }
  int GetValue() const { return value; }

 private:
  int32_t value;
};

class ZYQ_API DeltaDouble : public Delta {
 public:
  explicit DeltaDouble(double value) : value(value) {}
  int64_t GetMemSize() const override { return 8; }
  const char* GetClassName() const override { return "DeltaDouble"; }
  double GetValue() const { return value; }

 private:
  double value;
};

class ZYQ_API DeltaXYPosition : public Delta {
 public:
  DeltaXYPosition(double x, double y) : x(x), y(y) {}
  int64_t GetMemSize() const override { return 16; }
  const char* GetClassName() const override { return "DeltaXYPosition"; }
  double GetX() const { return x; }
  double GetY() const { return y; }

 private:
  double x, y;
};

// The owner's rectangle in the order its extents query answers it.
class ZYQ_API DeltaXYRange : public Delta {
 public:
  DeltaXYRange(double x1, double y1, double x2, double y2) : values{x1, y1, x2, y2} {}
  int64_t GetMemSize() const override { return 32; }
  const char* GetClassName() const override { return "DeltaXYRange"; }
  void Get(double* x1, double* y1, double* x2, double* y2) const;
  double GetValue(int index) const { return values[index]; }

 private:
  double values[4];
};

// A symbol index and name (owned copy).
class ZYQ_API DeltaSymbol : public Delta {
 public:
  DeltaSymbol(int index, const char* name);
  ~DeltaSymbol() override;
  int64_t GetMemSize() const override { return 8; }
  const char* GetClassName() const override { return "DeltaSymbol"; }
  int GetIndex() const { return index; }
  const char* GetName() const { return name; }

 private:
  int32_t index;
  char* name;
};

// A whole shape with its field values, or a bare vertex list. The layer is
// borrowed; its field definitions are copied so that the values can be
// freed by their types even after the layer changed or closed.
class ZYQ_API DeltaGDBShape : public Delta {
 public:
  // Copies the shape (may be null) and, with a layer, its record and the
  // layer's field definitions.
  DeltaGDBShape(const GDBShape* shape, int shapeId, GDBLayer_t* layer);
  // A bare vertex list without field values.
  DeltaGDBShape(const GDBVertex* vertices, int count, int shapeId);
  ~DeltaGDBShape() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaGDBShape"; }
  const GDBShape* GetShape() const { return shape; }
  int GetShapeId() const { return shapeId; }
  GDBLayer_t* GetLayer() const { return layer; }
  int GetFieldCount() const { return fieldCount; }
  const GDBDefn* GetFieldDefns() const { return defns; }

 private:
  GDBShape* shape = nullptr;
  int32_t shapeId;
  GDBLayer_t* layer = nullptr;
  int32_t fieldCount = 0;
  GDBDefn* defns = nullptr;
};

// An undo shape set of a GDB layer (owned copy).
class ZYQ_API DeltaGDBUndoShapeSet : public Delta {
 public:
  explicit DeltaGDBUndoShapeSet(const GDBUndoShapeSet* set);
  ~DeltaGDBUndoShapeSet() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaGDBUndoShapeSet"; }
  const GDBUndoShapeSet* GetSet() const { return set; }

 protected:
  DeltaGDBUndoShapeSet() = default;
  GDBUndoShapeSet* set = nullptr;
};

// What a GDB layer recorded of its own edits: for a topological layer the
// sets of its topology layers, otherwise its own set.
class ZYQ_API DeltaLayerUndoInfo : public DeltaGDBUndoShapeSet {
 public:
  explicit DeltaLayerUndoInfo(GDBLayer_t* layer);
  const char* GetClassName() const override { return "DeltaLayerUndoInfo"; }
};

// An attribute value of a shape, typed by the layer's field definition at
// construction.
class ZYQ_API DeltaGDBField : public Delta {
 public:
  DeltaGDBField(int shapeId, int fieldIndex, const GDBField* value, GDBLayer_t* layer);
  ~DeltaGDBField() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaGDBField"; }
  int GetShapeId() const { return shapeId; }
  int GetFieldIndex() const { return fieldIndex; }
  int GetFieldType() const { return fieldType; }
  const GDBField* GetValue() const;

 private:
  int32_t shapeId;
  int32_t fieldIndex;
  uint64_t value;  // the GDBField's 8 bytes
  int32_t fieldType = 0;
};

// Pixels about to be overwritten: one buffer of width x height doubles per
// channel, row by row.
class ZYQ_API DeltaBurn : public Delta {
 public:
  // The most bytes of saved values a burn may hold.
  static constexpr int64_t kMaxBytes = 26214399;
  // 1 when channels x width x height doubles fit within kMaxBytes.
  static int IsRecordable(int channels, int width, int height);

  // Zero-filled buffers to be filled by the recorder.
  DeltaBurn(const XOMRect& rect, int channels);
  ~DeltaBurn() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "DeltaBurn"; }
  const XOMRect& GetRect() const { return rect; }
  int GetChannelCount() const { return channels; }
  double* GetBuffer(int channel) const { return buffers[channel]; }

 private:
  XOMRect rect;
  double** buffers = nullptr;
  int32_t channels;
};

// A transformation of selected shapes: the matrix, a mode word, the anchor
// point, a parameter, and the ids of the shapes it touched keyed by layer.
class ZYQ_API DeltaShapeLists : public Delta {
 public:
  // The matrix is copied when given.
  DeltaShapeLists(const Mat3D* matrix, int mode, const double anchor[3], double parameter);
  DeltaShapeLists() : DeltaShapeLists(nullptr, 0, nullptr, 0.0) {}
  ~DeltaShapeLists() override;
  int64_t GetMemSize() const override;
  const char* GetClassName() const override { return "Delta"; }

  // Appends a list holding a copy of the ids.
  void AddIdList(const int32_t* ids, int count, int key);
  // The first list with that key: its ids (null when none) and count (-1).
  const int32_t* FindIdList(int key) const;
  int FindIdCount(int key) const;

  const Mat3D* GetMatrix() const { return matrix; }
  int GetMode() const { return mode; }
  const double* GetAnchor() const { return anchor; }
  double GetParameter() const { return parameter; }
  int GetIdListCount() const { return listCount; }

 private:
  struct IdList {
    int32_t key;
    int32_t* ids;
    int32_t count;
  };
  Mat3D* matrix = nullptr;
  int32_t mode;
  double anchor[3] = {0, 0, 0};
  double parameter;
  IdList* lists = nullptr;
  int32_t listCount = 0;
};

class ZYQ_API DeltaGroupUngroup : public DeltaShapeLists {
 public:
  DeltaGroupUngroup(GDBLayer_t* layer, int shapeCount) : layer(layer), shapeCount(shapeCount) {}
  GDBLayer_t* GetLayer() const { return layer; }
  int GetShapeCount() const { return shapeCount; }

 private:
  GDBLayer_t* layer;
  int32_t shapeCount;
};

class ZYQ_API DeltaAttach : public DeltaShapeLists {
 public:
  DeltaAttach(int targetId, GDBLayer_t* layer) : targetId(targetId), layer(layer) {}
  int GetTargetId() const { return targetId; }
  GDBLayer_t* GetLayer() const { return layer; }

 private:
  int32_t targetId;
  GDBLayer_t* layer;
};

class ZYQ_API DeltaDetach : public DeltaShapeLists {
 public:
  DeltaDetach(int shapeCount, GDBLayer_t* layer, int splitId)
      : shapeCount(shapeCount), layer(layer), splitId(splitId) {}
  int GetShapeCount() const { return shapeCount; }
  GDBLayer_t* GetLayer() const { return layer; }
  int GetSplitId() const { return splitId; }

 private:
  int32_t shapeCount;
  GDBLayer_t* layer;
  int32_t splitId;
};

// ---- undo-step records ----

// A kind code and the delta it owns.
struct ZYQ_API DeltaEntry {
  DeltaEntry(int kind, Delta* delta) : kind(kind), delta(delta) {}
  ~DeltaEntry() { delete delta; }
  DeltaEntry(const DeltaEntry&) = delete;
  DeltaEntry& operator=(const DeltaEntry&) = delete;

  int32_t kind;
  Delta* delta;
};

// The entries of a map layer's step; grows geometrically.
struct ZYQ_API DeltaSequence {
  DeltaSequence() = default;
  ~DeltaSequence();
  DeltaSequence(const DeltaSequence&) = delete;
  DeltaSequence& operator=(const DeltaSequence&) = delete;

  // Takes the delta; the capacity grows to capacity x 1.4 + 10 when full.
  void Append(int kind, Delta* delta);
  // The sum of the deltas' sizes.
  int64_t DeltaMemSize() const;

  int32_t count = 0;
  int32_t capacity = 0;
  DeltaEntry** entries = nullptr;
};

// The step of every map layer: its entries and its serialized tree taken
// when the step was opened (owned; may be null).
struct ZYQ_API LayerUndoState {
  static constexpr int64_t kAccountedSize = 24;
  explicit LayerUndoState(PTNSubTree* tree) : tree(tree) {}
  ~LayerUndoState();
  // What the step and each of its deltas added to the undo account, so
  // that destroying it gives back exactly that.
  int64_t AccountedMemSize() const { return kAccountedSize + sequence.DeltaMemSize(); }
  LayerUndoState(const LayerUndoState&) = delete;
  LayerUndoState& operator=(const LayerUndoState&) = delete;

  DeltaSequence sequence;
  PTNSubTree* tree;
};

// The step of maps, areas, the selections' bounding box and the symbol
// editor; grows by one entry.
struct ZYQ_API DeltaStep {
  static constexpr int64_t kAccountedSize = 8;
  DeltaStep() = default;
  ~DeltaStep();
  DeltaStep(const DeltaStep&) = delete;
  DeltaStep& operator=(const DeltaStep&) = delete;

  // Takes the delta.
  void Append(int kind, Delta* delta);
  int64_t DeltaMemSize() const;

  int32_t count = 0;
  DeltaEntry** entries = nullptr;
};

// ---- kind codes of each owner ----

enum MapAreaDeltaKind {
  AREA_DELTA_PAPER_ORIGIN = 1,    // DeltaXYPosition
  AREA_DELTA_PAPER_EXTENTS = 2,   // DeltaXYRange
  AREA_DELTA_GROUND_EXTENTS = 3,  // DeltaXYRange
  AREA_DELTA_DESCRIPTION = 4,     // DeltaString
  AREA_DELTA_SCALE = 5,           // DeltaDouble
  AREA_DELTA_SCALE_FACTOR = 6,    // DeltaDouble
  AREA_DELTA_PRIORITY = 7,        // DeltaInteger
  AREA_DELTA_PAPER_CONSTANT = 8,  // DeltaTBool holding 1
  AREA_DELTA_SCALE_CONSTANT = 9,  // DeltaTBool holding 0
  AREA_DELTA_BORDER = 10          // DeltaTBool
};

enum MapDeltaKind {
  MAP_DELTA_DESCRIPTION = 1,    // DeltaString
  MAP_DELTA_DEFAULT_SCALE = 2,  // DeltaDouble
  MAP_DELTA_PAPER_SIZE = 3,     // DeltaXYRange
  MAP_DELTA_DEFAULT_RST = 16    // DeltaInteger
};

enum VectorLayerDeltaKind {
  VLYR_DELTA_REP_FROM_SHAPE = 0,    // DeltaString, not replayed
  VLYR_DELTA_RST = 1,               // DeltaString "%s\t%d"
  VLYR_DELTA_SHAPE_REP_CODE = 2,    // DeltaGDBText
  VLYR_DELTA_DRAWING_REP_CODE = 4,  // DeltaString
  VLYR_DELTA_DRAWING_VALUE = 5,     // DeltaDouble
  VLYR_DELTA_SHAPE_CREATED = 6,     // DeltaGDBShape
  VLYR_DELTA_SHAPE_DELETED = 7,     // DeltaGDBShape
  VLYR_DELTA_SHAPE_CHANGED = 8,     // DeltaGDBShape
  VLYR_DELTA_SHAPE_TEXT = 10,       // DeltaGDBText
  VLYR_DELTA_SHAPE_ANGLE = 11,      // DeltaGDBAngle
  VLYR_DELTA_SHAPE_HEIGHT = 12,     // DeltaGDBAngle
  VLYR_DELTA_SHAPE_FIELD = 13,      // DeltaGDBField
  VLYR_DELTA_SELECT_ADD = 14,       // DeltaInteger
  VLYR_DELTA_SELECT_REPLACE = 16,   // DeltaShapeLists
  VLYR_DELTA_SELECT_REMOVE = 17,    // DeltaInteger
  VLYR_DELTA_SELECT_CLEAR = 18,     // DeltaShapeLists
  VLYR_DELTA_GROUP = 27,            // DeltaGroupUngroup
  VLYR_DELTA_UNGROUP = 28,          // DeltaGroupUngroup
  VLYR_DELTA_ATTACH = 29,           // DeltaAttach
  VLYR_DELTA_DETACH = 30,           // DeltaDetach
  VLYR_DELTA_LAYER_UNDO_INFO = 32   // DeltaLayerUndoInfo
};

enum { RASTER_DELTA_BURN = 23 };          // DeltaBurn, raster-type layers
enum { SELBOX_DELTA_TRANSFORM = 2 };      // DeltaShapeLists, the selections' box
enum { SYMBOL_EDITOR_DELTA_SYMBOL = 4 };  // DeltaSymbol

// ---- owners whose steps are DeltaSteps ----

// Drives SaveState, RestoreState and DestroyState of an undoable class
// whose steps are DeltaSteps. The owner says how to replay one entry; the
// setters it calls record into the fresh step, since marking is a no-op
// while a restore runs. Only the step itself is accounted, unless the
// owner counts its deltas too (the selections' box does).
//
// The steps left at destruction are freed here, since the base class can
// no longer reach DestroyState; an owner that counts its deltas frees them
// in its own destructor (CleanupUndoStack), while its count still answers.
template <class Base>
class DeltaStepOwner : public Base {
 public:
  using Base::Base;
  ~DeltaStepOwner() override { this->CleanupUndoStack(); }

  void* SaveState() override {
    this->UndoMemUsed(DeltaStep::kAccountedSize);
    return new DeltaStep;
  }

  void* RestoreState(void* state, int /*isUndo*/, int keepCurrent) override {
    void* fresh = nullptr;
    if (keepCurrent) {
      fresh = SaveState();
      this->Set(fresh);
    }
    auto* old = static_cast<DeltaStep*>(state);
    if (old) {
      for (int i = old->count - 1; i >= 0; --i) {
        DeltaEntry* entry = old->entries[i];
        if (entry->delta)
          ReplayDelta(entry->kind, *entry->delta);
        else
          ReplayMissingDelta(entry->kind);
      }
      DestroyState(old, 1);
    }
    return fresh;
  }

  void DestroyState(void* state, int /*isRedo*/) override {
    auto* step = static_cast<DeltaStep*>(state);
    if (!step) return;
    this->UndoMemFreed(DeltaStep::kAccountedSize + (CountsDeltas() ? step->DeltaMemSize() : 0));
    delete step;
  }

 protected:
  // Appends to the current step, or destroys the delta when no step is
  // open (undo off, or the caller did not mark): the change then happens
  // without an undo record.
  void AppendDelta(int kind, Delta* delta) {
    auto* step = static_cast<DeltaStep*>(this->Peek());
    if (!step || !this->IsUndoEnabled()) {
      delete delta;
      return;
    }
    step->Append(kind, delta);
    if (CountsDeltas()) this->UndoMemUsed(delta ? delta->GetMemSize() : 0);
  }

  // Calls the setter that the kind names with the saved values.
  virtual void ReplayDelta(int kind, const Delta& delta) = 0;
  // An entry recorded without a delta; skipped unless the owner says so.
  virtual void ReplayMissingDelta(int /*kind*/) {}
  // 1 when the deltas' sizes count against the undo account.
  virtual int CountsDeltas() const { return 0; }
};
