// The segment calls over the driver and the layer objects: walking, counting and checking segments, descriptions,
// the layer type table and its names, and table reads and writes in both forms.
#include "base/gdb/core/segments.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

// Lookups scan from the top and stop at the type -1 row, whose names are null, so a new row must
// go above it. Order matters for a repeated short name: "GCP" stands in rows 214 and 213, and
// GDBShortNameToLayerType answers 214. Vector sub-types are written out as numbers, for example
// 262260 = 116 + 4 * 65536 for lines.
const GDBLayerTypeEntry gasTypeTable[] = {
    {1, "FIL", "@@File"},
    {2, "IMG", "@ImageChannel:Image Channel"},
    {150, "GEO", "@@Georeferencing"},
    {170, "LUT", "@LookUpTable:Look up Table"},
    {172, "BLUT", "@BPLookUpTable:BreakPoint Look up Table"},
    {101, "BIT", "@@Bitmap"},
    {116, "VEC", "@Vector:Vector"},
    {65652, "TBL", "@@Table"},
    {131188, "PNT", "@@Point"},
    {262260, "ARC", "@@Line"},
    {524404, "PLY", "@@Area"},
    {121, "SIG", "@@Signatures"},
    {140, "TEX", "@@Text"},
    {171, "PCT", "@PseudoColorTable:Pseudo-Color Table"},
    {173, "BPCT", "@BPPseudoColorTable:BreakPoint Pseudo-Color Table"},
    {160, "ORB", "@@Orbit"},
    {180, "BIN", "@@Binary"},
    {181, "ARR", "@ArrayOfNumber:Array of Numbers"},
    {214, "GCP", "@GrndCtrlPoints:Ground Control Points"},
    {213, "GCP", "@GrndCtrlPoints:Ground Control Points"},
    {182, "SYS", "@HiddenSysInfo:Hidden System Information"},
    {-1, nullptr, nullptr},
};

const GDBLayerTypeEntry* GDBGetTypeTable() { return gasTypeTable; }

namespace {

const GDBLayerTypeEntry* FindType(int layerType) {
  for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e)
    if (e->type == layerType) return e;
  return nullptr;
}

// The layer object of a table layer; parameter error 46 naming "fp" when
// the file has none.
const GDBFileObjectHooks& TableLayer(FILE* fp, int layerType, int segment) {
  // Callers use the hooks right after this returns, so they count on IMPErrChar leaving for the
  // enclosing IMPTrap when it raises an IMP_ERROR.
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  if (!hooks.HasLayer || !hooks.HasLayer(fp, layerType, segment))
    IMPErrChar(46, IMP_ERROR, "fp", GDBMaskPassword(fp2filename(fp)).c_str());
  return hooks;
}

void RequireHook(bool present) {
  // A file object that has the layer but not its table operations cannot
  // serve the call.
  if (!present) IMPErrChar(46, IMP_ERROR, "fp", "");
}

}  // namespace

int GDBSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  // A trapped error also answers -1, so the functions below that walk with GDBSegNext take it as
  // the end of the list.
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 11);
        if (!info) IMPErrChar(338, IMP_ERROR, "GDBSegNext", GDBMaskPassword(fp2filename(fp)).c_str());
        if (previous < 0) previous = 0;
        next = info->SegNext ? info->SegNext(fp, layerType, previous) : -1;
        // A driver may answer 0 or any negative number for no more segments; the walking loops
        // test for -1 alone.
        if (next < 1) next = -1;
        // Only the first step may supply segment 1. With a driver that lists no 150 segment,
        // previous 0 gives 1 and previous 1 gives -1, so a walk sees it once and ends.
        if (layerType == 150 && previous == 0 && next == -1) next = 1;
      }))
    return -1;
  return next;
}

int GDBSegExist(FILE* fp, int layerType, int segment) {
  int found = 0;
  if (!IMPTrap([&] {
        // The test of found ends the walk before a later segment can overwrite the hit with 0.
        for (int s = GDBSegNext(fp, layerType, 0); s != -1 && !found; s = GDBSegNext(fp, layerType, s))
          found = s == segment;
      }))
    return 0;
  return found;
}

int GDBSegCount(FILE* fp, int layerType) {
  int count = 0;
  if (!IMPTrap([&] {
        for (int s = GDBSegNext(fp, layerType, 0); s != -1; s = GDBSegNext(fp, layerType, s)) ++count;
      }))
    return 0;
  return count;
}

int GDBSegCheck(FILE* fp, const int* segments, int count, int layerType, const char* name) {
  return IMPTrap([&] {
    GDBHandleInfo(fp, 11);
    // A native file is checked by the installed function alone; when none is installed it takes
    // the general walk below.
    if (fp2type(fp) == GDB_FORMAT_NATIVE) {
      if (GDBSegCheckFunc native = GDBGetNativeSegCheck()) {
        native(fp, segments, count, layerType, name);
        return;
      }
    }
    // The list is collected once, so a long request does not walk the driver's segments again for
    // each number.
    std::vector<int> present;
    for (int s = GDBSegNext(fp, layerType, 0); s != -1; s = GDBSegNext(fp, layerType, s)) present.push_back(s);
    for (int i = 0; i < count; ++i) {
      bool found = false;
      for (int s : present) found = found || s == segments[i];
      // With segments 1, 2 and 3 present, a request for {1, 4} raises error 23 with number 4 and
      // position 2. Repeated numbers and an empty request pass.
      if (!found) IMPErrInt(23, IMP_ERROR, name, segments[i], i + 1);
    }
  });
}

int GDBSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  return IMPTrap([&] {
    GDBHandleInfo(fp, 11);
    const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
    // A missing layer is parameter error 11 here, while the table calls raise 46 through
    // TableLayer.
    if (!hooks.HasLayer || !hooks.HasLayer(fp, layerType, segment))
      IMPErrChar(11, IMP_ERROR, "fp", GDBMaskPassword(fp2filename(fp)).c_str());
    if (mode) {
      if (hooks.SetDescription) hooks.SetDescription(fp, layerType, segment, text);
      return;
    }
    const char* description = hooks.GetDescription ? hooks.GetDescription(fp, layerType, segment) : nullptr;
    // At most 63 characters and the closing null are written; a layer without a description, or
    // without the hook to read one, gives an empty text.
    std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", description ? description : "");
  });
}

const char* GDBLayerTypeToShortName(int layerType) {
  const GDBLayerTypeEntry* e = FindType(layerType);
  return e ? e->shortName : nullptr;
}

const char* GDBLayerTypeToLongName(int layerType) {
  const GDBLayerTypeEntry* e = FindType(layerType);
  return e ? NLSLookup(e->longName) : nullptr;
}

int GDBShortNameToLayerType(const char* shortName) {
  if (!shortName) return -1;
  for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e)
    if (strcasecmp(e->shortName, shortName) == 0) return e->type;
  return -1;
}

int GDBLutIO(FILE* fp, int mode, int segment, uint8_t* table256) {
  return IMPTrap([&] {
    const GDBFileObjectHooks& hooks = TableLayer(fp, 170, segment);
    RequireHook(hooks.ClassicLUT != nullptr);
    // The hook gets only 0 or 1, whatever non-zero mode the caller passed.
    hooks.ClassicLUT(fp, mode ? 1 : 0, segment, table256);
  });
}

int GDBPctIO(FILE* fp, int mode, int segment, uint8_t* table768) {
  return IMPTrap([&] {
    const GDBFileObjectHooks& hooks = TableLayer(fp, 171, segment);
    RequireHook(hooks.ClassicPCT != nullptr);
    hooks.ClassicPCT(fp, mode ? 1 : 0, segment, table768);
  });
}

int GDBBreakPointLutIO(FILE* fp, int mode, int segment, int* kind, int* count, GDBLutBreakPoint** points) {
  return IMPTrap([&] {
    const GDBFileObjectHooks& hooks = TableLayer(fp, 172, segment);
    if (mode) {
      RequireHook(hooks.SetLUTPoints != nullptr);
      hooks.SetLUTPoints(fp, segment, *count, *points);
      return;
    }
    RequireHook(hooks.GetLUTPoints != nullptr);
    // The hook fills a local pointer and the outputs are set after it returns, so an error inside
    // it leaves *kind, *count and *points as they were.
    GDBLutBreakPoint* read = nullptr;
    *count = hooks.GetLUTPoints(fp, segment, &read);
    *kind = 1;
    *points = read;
  });
}

int GDBBreakPointPctIO(FILE* fp, int mode, int segment, int* kind, int* count, GDBPctBreakPoint** points) {
  return IMPTrap([&] {
    const GDBFileObjectHooks& hooks = TableLayer(fp, 173, segment);
    if (mode) {
      RequireHook(hooks.SetPCTPoints != nullptr);
      hooks.SetPCTPoints(fp, segment, *count, *points);
      return;
    }
    RequireHook(hooks.GetPCTPoints != nullptr);
    GDBPctBreakPoint* read = nullptr;
    *count = hooks.GetPCTPoints(fp, segment, &read);
    *kind = 1;
    *points = read;
  });
}
