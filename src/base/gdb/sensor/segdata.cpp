// The binary and array segment calls: handle, mode and write access checked, then passed to the driver's slots.
// The airphoto model's conversions live beside the model record.
#include "base/gdb/sensor/segdata.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// The driver record of a handle that must name an open data set (error 46
// otherwise) and whose format must offer the slot (error 338 naming the
// operation otherwise).
template <class Slot>
GDBInfo_s* RecordWithSlot(FILE* fp, Slot GDBInfo_s::*slot, const char* operation) {
  GDBInfo_s* info = GDBHandleInfo(fp, 46);
  if (!info || !(info->*slot)) IMPErrChar(338, IMP_ERROR, operation, fp2name(fp));
  return info;
}

}  // namespace

int GDBBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer) {
  if (IMPTrap([&] {
        GDBHandleInfo(fp, 46);
        if (mode != 0 && mode != 1) IMPErrInt(11, IMP_FATAL, "func", mode, -1);
        if (mode == 1 && !fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
        GDBInfo_s* info = RecordWithSlot(fp, &GDBInfo_s::BinaryIO, "GDBBinaryIO");
        info->BinaryIO(fp, mode, segment, offset, length, buffer);
      }))
    return 0;
  return 1;
}

int64_t GDBGetBinaryLength(FILE* fp, int segment) {
  return IMPTrapValue<int64_t>(-1, [&] {
    GDBInfo_s* info = RecordWithSlot(fp, &GDBInfo_s::GetBinaryLength, "GDBGetBinaryLength");
    return info->GetBinaryLength(fp, segment);
  });
}

int GDBArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values) {
  GDBInfo_s* info = GDBHandleInfo(fp, 46);
  if (!GDBSegExist(fp, GDB_SEG_ARRAY, segment))
    IMPError(23, IMP_ERROR, NLSLookup("@Array_SEG_DoesntExistOn_FLN_:Array segment %d does not exist on\nfile `%s'\n"),
             segment, fp2name(fp));
  if (mode != 0 && mode != 1 && mode != -1) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
  if (!info || !info->ArrayIO) IMPErrChar(338, IMP_ERROR, "GDBArrayIO", fp2name(fp));
  return info->ArrayIO(fp, mode, segment, dimensionCount, dimensions, values);
}
