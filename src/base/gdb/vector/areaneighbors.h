// The area neighbourhood analyses: for each area of a layer (a polygon, an
// area of a topology or a class of a thematic raster) its adjacent,
// contained or surrounding areas and the boundary they share. This base
// holds the options and the result table; the analyses themselves belong
// to the vector analysis library, which makes them through the maker it
// installs here from its start-up. Until then no analysis can be made.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/gdb/core/layerdef.h"
#include "base/low/progress.h"

// The relation: 0 adjacent, 1 contain (neighbours inside the input area),
// 2 inside (neighbours surrounding it).
enum NghbrOp { NGHBR_ADJACENT = 0, NGHBR_CONTAIN = 1, NGHBR_INSIDE = 2 };

class ZYQ_API AreaNeighbors {
 public:
  AreaNeighbors() = default;
  virtual ~AreaNeighbors();
  AreaNeighbors(const AreaNeighbors&) = delete;
  AreaNeighbors& operator=(const AreaNeighbors&) = delete;

  // Analyses one input area / every input area; the base does nothing.
  virtual void Run(int id);
  virtual void Run();

  void SetSelectedOnly() { SelectedOnly = 1; }
  void SetOutsideReport() { OutsideReport = 1; }
  void SetSeparateReport() { SeparateReport = 1; }
  void SetOperation(NghbrOp operation) { Operation = operation; }
  void SetFilterShapeId(int count, int* ids) {
    FilterCount = count;
    FilterIds = ids;
  }
  void SetProgress(IMPProgressFunc progress, void* data) {
    Progress = progress;
    ProgressData = data;
  }

  // The result table: parallel arrays of GetCount() rows (null when a run
  // does not fill one), owned by the object. A neighbour id of -1 is the
  // outside.
  int GetCount() const { return Count; }
  int* GetInputShapeId() const { return InputIds; }
  int* GetNeighborShapeId() const { return NeighborIds; }
  int* GetLevel() const { return Levels; }
  double* GetSharedPerimeter() const { return SharedPerimeters; }
  double* GetSharedPercentage() const { return SharedPercentages; }

 protected:
  int SelectedOnly = 0, OutsideReport = 0, SeparateReport = 0;
  NghbrOp Operation = NGHBR_ADJACENT;
  int FilterCount = 0;
  int* FilterIds = nullptr;  // the caller's
  IMPProgressFunc Progress = nullptr;
  void* ProgressData = nullptr;
  // malloc'ed, freed by the destructor.
  int Count = 0;
  int* InputIds = nullptr;
  int* NeighborIds = nullptr;
  int* Levels = nullptr;
  double* SharedPerimeters = nullptr;
  double* SharedPercentages = nullptr;
};

// The analysis classes a maker is asked for.
enum GDBAreaNeighborsKind {
  GDB_NEIGHBOR_ADJACENT_TOPO,  // NeighborAdjacentTopo
  GDB_NEIGHBOR_CONTAIN_TOPO,   // NeighborContainTopo
  GDB_NEIGHBOR_INSIDE_TOPO,    // NeighborInsideTopo
  GDB_NEIGHBOR_ADJACENT_PLG,   // NeighborAdjacentPlg
  GDB_NEIGHBOR_CONTAIN_PLG,    // NeighborContainPlg
  GDB_NEIGHBOR_INSIDE_PLG,     // NeighborInsidePlg
  GDB_NEIGHBOR_THM_RASTER      // NeighborTHMRaster
};

// Makes a new analysis of the kind on the input (deleted by the caller),
// or null.
typedef AreaNeighbors* (*GDBAreaNeighborsMaker)(GDBAreaNeighborsKind kind, const LayerDef& input);
// Installs the maker; null removes it.
ZYQ_API void GDBSetAreaNeighborsMaker(GDBAreaNeighborsMaker maker);
// A new analysis through the installed maker; null without one.
AreaNeighbors* GDBMakeAreaNeighbors(GDBAreaNeighborsKind kind, const LayerDef& input);
