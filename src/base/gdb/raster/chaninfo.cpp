// The information calls, each checking its handle and going to the driver's slot or to the channel's layer in the
// file object: georeferencing and GCPs, channel layout and tiles, the hint, histories, descriptions and flushes.
#include "base/gdb/raster/chaninfo.h"

#include <strings.h>

#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The handle is checked first so that the hook is only asked about a valid one.
bool HasFileObject(FILE* fp) {
  const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
  return IMPHandleValid(fp) && hooks.HasFileObject && hooks.HasFileObject(fp);
}

// Makes no check of the handle itself, so callers test HasFileObject first.
bool HasLayer(FILE* fp, int layerType, int number) {
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  return hooks.HasLayer && hooks.HasLayer(fp, layerType, number);
}

// The file object and the layer of a channel, for the operations that go
// through them.
void RequireChannelLayer(FILE* fp, int channel) {
  // The order matters: the layer question is put only once the file object is known to exist. Both
  // failures are error 11 and differ in the parameter named.
  if (!HasFileObject(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  if (!HasLayer(fp, GDB_LAYERTYPE_IMAGE, channel)) IMPErrInt(11, IMP_ERROR, "channel", channel, -1);
}

// Two failures are told apart: badHandleError is the number GDBHandleInfo is to use for an unknown
// handle, while a handle without a driver record is 11.
GDBInfo_s* RequireRecord(FILE* fp, int badHandleError) {
  GDBInfo_s* info = GDBHandleInfo(fp, badHandleError);
  if (!info) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  return info;
}

// Lets a writer pass null for a value it does not have, which is then stored as 0.0.
double ValueOr0(const double* value) { return value ? *value : 0.0; }

void CopyOut(double* to, double value) {
  if (to) *to = value;
}

}  // namespace

int GDBGeorefIO(FILE* fp, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  // The short form has no place for rotations: writing through it stores both as 0, and reading
  // drops whatever the file has.
  double rotation1 = 0.0, rotation2 = 0.0;
  return GDBGeorefIO2(fp, mode, geosys, upperLeftX, pixelWidth, upperLeftY, pixelHeight, &rotation1, &rotation2);
}

int GDBGeorefIO2(FILE* fp, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                 double* pixelHeight, double* rotation1, double* rotation2) {
  int code = 0;
  if (!IMPTrap([&] {
        // There is no way round through the driver's slot here as there is in GDBProjectionIO; a
        // handle without a file object is refused.
        if (!HasFileObject(fp)) IMPErrChar(12, IMP_ERROR, "fp", fp2name(fp));
        const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
        ProjInfo_t georef;
        // Filled with defaults first, so that a read without a GetGeoref hook still hands out
        // initialized values.
        InitProjInfo(&georef, 0);
        if (mode == 1) {
          // Geosys2ProjInfo2 takes both corner coordinates before both pixel sizes, whereas this
          // function's own parameters alternate them: X corner, width, Y corner, height. Keep the
          // two orders apart when editing.
          Geosys2ProjInfo2(&georef, geosys ? geosys : "", ValueOr0(upperLeftX), ValueOr0(upperLeftY),
                           ValueOr0(pixelWidth), ValueOr0(pixelHeight), ValueOr0(rotation1), ValueOr0(rotation2));
          if (hooks.SetGeoref) hooks.SetGeoref(fp, &georef);
        } else {
          if (hooks.GetGeoref) hooks.GetGeoref(fp, &georef);
          if (geosys) {
            // The length is bounded by the record's field, so an unterminated text is cut by one
            // character to make room for the terminator. The caller's buffer must hold as many
            // bytes as that field.
            size_t n = strnlen(georef.geosys, sizeof georef.geosys - 1);
            std::memcpy(geosys, georef.geosys, n);
            geosys[n] = '\0';
          }
          CopyOut(upperLeftX, georef.ul_x);
          CopyOut(pixelWidth, georef.pixel_x);
          CopyOut(upperLeftY, georef.ul_y);
          CopyOut(pixelHeight, georef.pixel_y);
          CopyOut(rotation1, georef.rot_x);
          CopyOut(rotation2, georef.rot_y);
        }
        // Comes from the local record in both directions, so a write answers the code of the text
        // as Geosys2ProjInfo2 left it.
        code = DecodeGeosys(georef.geosys, nullptr);
      }))
    return 0;
  return code;
}

void GDBGcpIO(FILE* fp, int mode, int selection, int segment, int* count, char* rasterGeosys, char* groundGeosys,
              char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
              double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  IMPTrap([&] {
    // One error covers both a missing file object and a segment without a GCP layer. HasLayer is
    // reached only for a handle with a file object.
    if (!HasFileObject(fp) || !HasLayer(fp, GDB_SEG_GCP, segment)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
    const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
    // The hook takes the segment before mode and selection, while this function takes it after
    // them. Without the hook the caller's arrays and count stay untouched.
    if (hooks.ClassicGCPs)
      hooks.ClassicGCPs(fp, segment, mode, selection, count, rasterGeosys, groundGeosys, rasterElevationUnit,
                        groundElevationUnit, ids, pixel, line, rasterElevation, groundX, groundY, groundElevation);
  });
}

int GDBGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  int answer = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 12);
        if (!info) {
          IMPErrChar(338, IMP_ERROR, "fp", fp2name(fp));
          return;
        }
        // Checked here, so the driver's slot sees only channels from 1 to the file's count.
        if (channel < 1 || channel > GDBChanNum(fp)) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
        if (info->GetChanInfo)
          answer = info->GetChanInfo(fp, channel, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
      }))
    return 0;
  return answer;
}

int GDBGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight) {
  int answer = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = RequireRecord(fp, 12);
        // The driver's slot is asked first; the raw tile hook serves only drivers without one, not
        // those whose slot answered 0.
        if (info->GetTileInfo) {
          answer = info->GetTileInfo(fp, channel, tileWidth, tileHeight);
        } else {
          const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
          if (hooks.RawTileInfo) answer = hooks.RawTileInfo(fp, channel, tileWidth, tileHeight);
        }
        // An untiled channel is described as one tile covering the raster, yet the answer stays 0:
        // a 1000 x 800 file gives 1000, 800 and 0. Callers can use the sizes either way and tell
        // real tiles by the answer. Both pointers must be valid.
        if (!answer) {
          *tileWidth = GDBChanXSize(fp);
          *tileHeight = GDBChanYSize(fp);
        }
      }))
    return 0;
  return answer;
}

int GDBHint(FILE* fp) {
  int hint = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = RequireRecord(fp, 11);
        // A missing slot and a trapped error both give 0, so callers cannot tell them from a
        // driver that answers 0.
        if (info->Hint) hint = info->Hint(fp);
      }))
    return 0;
  return hint;
}

const char* GDBReadHistory(FILE* fp, int layerType, int number, int record) {
  const char* text = nullptr;
  if (!IMPTrap([&] {
        if (!IMPHandleValid(fp)) IMPErrChar(12, IMP_ERROR, "fp", "");
        const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
        // The hook's pointer is passed on as it is, without a copy. Null stands for no hook as
        // well as for an error.
        if (hooks.GetHistory) text = hooks.GetHistory(fp, layerType, number, record);
      }))
    return nullptr;
  return text;
}

void GDBWriteHistory(FILE* fp, int layerType, int number, const char* text) {
  IMPTrap([&] {
    if (!IMPHandleValid(fp)) IMPErrChar(12, IMP_ERROR, "fp", "");
    const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
    // Without the hook the text is not recorded and no error is raised.
    if (hooks.AddHistory) hooks.AddHistory(fp, layerType, number, text);
  });
}

int GDBChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  if (!IMPTrap([&] {
        // Runs for every mode, so even a mode other than 0 or 1, which otherwise does nothing and
        // answers 0, needs the channel's layer.
        RequireChannelLayer(fp, channel);
        const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
        if (mode == 0) {
          int status = 0;
          const char* description = hooks.GetLayerDescription
                                        ? hooks.GetLayerDescription(fp, GDB_LAYERTYPE_IMAGE, channel, &status)
                                        : nullptr;
          // The caller's buffer has the size of a description; a longer
          // text is cut rather than written past it.
          size_t n = description ? strnlen(description, GDB_DESCRIPTION_SIZE - 1) : 0;
          // A missing description leaves n at 0; the empty string stands in so that memcpy never
          // gets a null pointer, and the caller receives an empty text.
          std::memcpy(text, description ? description : "", n);
          text[n] = '\0';
          // Reading answers the status set by the hook, not whether a text was found; writing
          // answers the hook's own result.
          result = status;
        } else if (mode == 1) {
          result = hooks.SetLayerDescription ? hooks.SetLayerDescription(fp, GDB_LAYERTYPE_IMAGE, channel, text) : 0;
        }
      }))
    return 0;
  return result;
}

int GDBChanFlush(FILE* fp, int channel) {
  // No trap is armed here, unlike in the other calls of this group, so a missing file object or
  // layer unwinds to the caller's trap.
  RequireChannelLayer(fp, channel);
  const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
  // The layer is committed before its read cache is flushed, and only the flush gives the answer.
  // A missing hook skips its step.
  if (hooks.CommitLayer) hooks.CommitLayer(fp, GDB_LAYERTYPE_IMAGE, channel);
  return hooks.FlushLayerReadCache ? hooks.FlushLayerReadCache(fp, GDB_LAYERTYPE_IMAGE, channel) : 0;
}

// The text comes from the message lookup and may differ between languages, so compare with this
// function's answer and not with the English wording.
const char* GDBContentsNotSpecified() { return NLSLookup("@ContentsNotSpecified:Contents Not Specified"); }

// Answers 1 for a description that says something and 0 for blank, placeholder or aborted ones.
int GDBTestDescription(const char* text) {
  if (!text || !*text) return 0;
  if (strcasecmp(text, GDBContentsNotSpecified()) == 0) return 0;
  // The marker is looked for after exactly seven leading characters, whatever they are, as in
  // "ABCDEFG:*** Operation Aborted". The length test comes first so that text + 7 stays within the
  // string. 22 is the marker's full length, so further text may follow it.
  if (std::strlen(text) >= 8 && strncasecmp(text + 7, ":*** Operation Aborted", 22) == 0) return 0;
  // Five leading spaces count as blank even when text follows them.
  if (std::strncmp(text, "     ", 5) == 0) return 0;
  // This and the next test match beginnings only, in any case, so "EMPTY channel" is refused as
  // well as "Empty".
  if (strncasecmp(text, "Empty", 5) == 0) return 0;
  if (strncasecmp(text, "Chn:", 4) == 0) return 0;
  return 1;
}
