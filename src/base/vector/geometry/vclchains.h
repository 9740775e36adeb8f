// Point chains of the vector cleaning library: a line cut into monotonic
// pieces or at given points, chains that meet end to end joined, and the
// double-ended chains that a tracing of raster cells builds joined into
// longer ones.
#pragma once

#include <deque>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/vector/geometry/vclpoints.h"
#include "platform/export/zyqapi.h"

using VCLChainList = std::vector<VCLPointList>;
using VCLDEChain = std::deque<CVCLPoint>;
using VCLDEChainList = std::vector<VCLDEChain>;

// The monotonic pieces of the points, consecutive pieces sharing their
// joining point. A horizontal run is also cut where its height has drifted
// from the run's start by more than the 13-digit tolerance.
ZYQ_API void VCLBreakMonotonic(VCLChainList& out, const VCLPointList& points);
ZYQ_API void VCLBreakMonotonic(VCLChainList& out, const GDBVertex* vertices, int count);
// A rising line cut at the break points; the pieces meet at the break
// points' own coordinates and a break at an end cuts nothing.
ZYQ_API void VCLBreakAtPoints(VCLChainList& out, const VCLPointList& points, VCLPointList breaks);
// The chains joined where exactly two chain ends meet; points where three
// or more meet are added to the junctions and never joined across. A chain
// met at its far end is turned round to follow on.
ZYQ_API VCLChainList VCLConcatChains(const VCLChainList& chains, VCLPointList& junctions);

ZYQ_API int InsertChainIntoChainList(const VCLDEChain& chain, VCLDEChainList::iterator first,
                                     VCLDEChainList::iterator last);
// Joins the chain onto a chain of the list (1) or appends it (0).
ZYQ_API int InsertChainIntoChainList(const VCLDEChain& chain, VCLDEChainList& list);
// One pass from the last chain down, joining each onto an earlier one.
ZYQ_API int CompactVectorChains(VCLDEChainList* list);
// The same joins for chains kept as point lists.
ZYQ_API int VCLInsertChainIntoChainList(const VCLPointList& chain, VCLChainList::iterator first,
                                        VCLChainList::iterator last);
ZYQ_API int VCLInsertChainIntoChainList(const VCLPointList& chain, VCLChainList& list);
ZYQ_API int VCLCompactChains(VCLChainList& list);
