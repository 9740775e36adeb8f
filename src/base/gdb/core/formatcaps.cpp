// The capability answers of a format's driver record and the channel-type
// count of an open file.
#include "base/gdb/core/formatcaps.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"

namespace {

// Pairs a kind number with its message key; ListSupportedLayerKinds reports an entry's position in
// the table, so inserting or moving entries changes the indices its callers get.
struct KindLabel {
  int kind;
  const char* label;
};

// The kind list in the order the file browser shows it.
constexpr KindLabel kKinds[] = {
    {GDB_KIND_ALL, "@@All"},
    {GDB_KIND_IMAGERY, "@@Imagery"},
    {GDB_KIND_ALL_SEGMENTS, "@AllSegments:All Segments"},
    {GDB_SEG_BITMAP, "@BitSeg:BIT Segments"},
    {GDB_SEG_VECTOR, "@VecSeg:VEC Segments"},
    {GDB_SEG_SIGNATURE, "@SigSeg:SIG Segments"},
    {140, "@TexSeg:TEX Segments"},
    {GDB_SEG_GEOREF, "@GeoSeg:GEO Segment"},
    {GDB_SEG_LUT, "@LUTSeg:LUT Segments"},
    {GDB_SEG_PCT, "@PCTSeg:PCT Segments"},
    {GDB_SEG_BINARY, "@BinSeg:BIN Segments"},
    {GDB_SEG_GCP, "@GCPSeg:GCP Segments"},
    {GDB_SEG_ORBIT, "@ORBSeg:ORB Segments"},
};

bool HoldsChannels(const GDBInfo_s* info) {
  // A vector format may declare channel slots of its own use: its record
  // says it offers no image channels.
  return (info->ByteChanIO || info->IntChanIO || info->RealChanIO) && !info->Caps.NoImageChannels;
}

}  // namespace

// Most kinds are decided by which slots the driver record fills; the group around GDB_KIND_ALL is
// decided by the format number alone. A kind without a case answers 0.
int GDBFormatSupports(int format, int kind) {
  // The range check comes before the lookup, so GDBGetFormatInfo is only asked for numbers from 0
  // to GDB_MAX_FORMATS - 1.
  if (format < 0 || format >= GDB_MAX_FORMATS) return 0;
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  if (!info) return 0;
  switch (kind) {
    case GDB_KIND_ANY:
      return 1;
    case GDB_LAYERTYPE_IMAGE:
    case GDB_KIND_IMAGERY:
      return HoldsChannels(info);
    case GDB_KIND_ALL:
    case GDB_SEG_SIGNATURE:
    case GDB_SEG_ORBIT:
    case GDB_SEG_BINARY:
    case GDB_KIND_ALL_SEGMENTS:
      return format == GDB_FORMAT_NATIVE;
    case GDB_SEG_BITMAP:
      return info->BitmapIO != nullptr;
    // A driver may offer vectors as record windows or as layers, so one slot of the first
    // interface, or GetLayer paired with a creating slot, is enough.
    case GDB_SEG_VECTOR:
      return info->VectorIO || (info->CreateLayer && info->GetLayer) || info->VectorInfo ||
             (info->Create && info->GetLayer);
    case 140:
      return info->TextAccess || info->TextRead || info->TextWrite;
    case GDB_SEG_LUT:
      return info->LutIO != nullptr;
    case GDB_SEG_PCT:
      return info->PctIO != nullptr;
    case GDB_SEG_BREAKPOINT_LUT:
      return info->BreakPointLutIO != nullptr;
    case GDB_SEG_BREAKPOINT_PCT:
      return info->BreakPointPctIO != nullptr;
    case GDB_SEG_GCP:
      return info->GcpIO != nullptr;
    default:
      return 0;
  }
}

// Asks GDBFormatSupports about each table entry in turn. A format with only BitmapIO and GcpIO
// gets two labels, indices 3 and 11, and GDB_SEG_BITMAP as first kind.
StringList ListSupportedLayerKinds(int format, int* firstKind, int* indices) {
  StringList labels = nullptr;
  int found = 0;
  int first = GDB_KIND_NONE;
  for (int i = 0; i < static_cast<int>(sizeof kKinds / sizeof kKinds[0]); ++i) {
    if (!GDBFormatSupports(format, kKinds[i].kind)) continue;
    if (found == 0) first = kKinds[i].kind;
    labels = AddStringToList(labels, kKinds[i].label);
    // Stored at found, not at i, so the indices stay packed and indices[n] belongs to the n-th
    // label.
    if (indices) indices[found] = i;
    ++found;
  }
  if (firstKind) *firstKind = first;
  return labels;
}

void CountChannelTypes(FILE* fp, int counts[4]) {
  // Cleared before the null test, so the caller reads zeros even without a file.
  for (int i = 0; i < 4; ++i) counts[i] = 0;
  if (!fp) return;
  const int channels = GDBChanNum(fp);
  for (int channel = 1; channel <= channels; ++channel) {
    const int type = GDBChanType(fp, channel);
    // Types count from 1 and the array from 0: a channel of type 3 raises counts[2]. The test also
    // keeps other types from writing outside the array.
    if (type >= 1 && type <= 4) ++counts[type - 1];
  }
}
