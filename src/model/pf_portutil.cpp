// The output helpers: the raster twin copied line by line, as integers or
// reals, and the vector copy that rebuilds each layer with its projection,
// then its fields, shapes and records as the flags ask.
#include "model/pf_portutil.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// With number 0, addresses the metadata of the file itself in MCopyMetadata calls.
constexpr int kFileLevel = 1;

// The size comes from the source file, so the target must be at least as wide and high. The source
// channel's type alone picks the path: 32-bit reals travel as floats so that fractions survive,
// other types as 32-bit integers.
void CopyPixels(FILE* from, int fromChannel, FILE* to, int toChannel) {
  const int width = GDBChanXSize(from), height = GDBChanYSize(from);
  const bool real = GDBChanType(from, fromChannel) == GDB_CHAN_32R;
  std::vector<int32_t> row(static_cast<size_t>(width));
  auto* reals = reinterpret_cast<float*>(row.data());
  for (int y = 0; y < height; ++y) {
    if (real) {
      // The flag after the file is 0 to read and 1 to write. Window and buffer are both width by
      // 1, so pixels pass one to one.
      GDBRealChanIO(from, 0, 0, y, width, 1, reals, width, 1, 1, &fromChannel);
      GDBRealChanIO(to, 1, 0, y, width, 1, reals, width, 1, 1, &toChannel);
    } else {
      GDBIntChanIO(from, 0, 0, y, width, 1, row.data(), width, 1, 1, &fromChannel);
      GDBIntChanIO(to, 1, 0, y, width, 1, row.data(), width, 1, 1, &toChannel);
    }
  }
}

}  // namespace

int MakeTemporaryRasterTwin(MPort* input, MPort* output, int copyPixels, int copyLayerMetadata, int copyFileMetadata,
                            int forcedType) {
  const int n = input->GetLayerCount(kMDefaultLayers);
  FILE* first = input->GetLayerFile(0, kMDefaultLayers);
  if (n <= 0 || !first) return 0;
  // Starts without channels, because the loop below may add each with a different type.
  FILE* fp = MCreateLayerFile(0, nullptr, GDBChanXSize(first), GDBChanYSize(first), 0, GDB_CHAN_8U, "BAND");
  if (!fp) return 0;
  for (int k = 0; k < n; ++k) {
    int type = forcedType
                   ? forcedType
                   : GDBChanType(input->GetLayerFile(k, kMDefaultLayers), input->GetLayerNumber(k, kMDefaultLayers));
    GDBChanAdd(fp, type, 1, nullptr);
  }
  MMarkTemporaryFile(fp);
  MCopyGeoref(first, fp);
  int set = n;
  for (int k = 0; k < n; ++k) {
    // Port layers count from 0 but channels from 1, so layer 0 sits on channel 1.
    output->SetLayer(fp, k + 1, kMPortRaster, k, kMDefaultLayers);
    // The native file's answer when it could not take the channels.
    if (GDBChanNum(fp) == 999) {
      // Layers set so far stay on the output port. The zero skips both copying steps and becomes
      // the answer.
      set = 0;
      break;
    }
  }
  for (int k = 0; set && k < n; ++k) {
    // Looked up again for each layer, since the input's layers may sit in different files and on
    // channel numbers unlike k + 1.
    FILE* source = input->GetLayerFile(k, kMDefaultLayers);
    int channel = input->GetLayerNumber(k, kMDefaultLayers);
    if (copyPixels) CopyPixels(source, channel, fp, k + 1);
    if (copyLayerMetadata) MCopyMetadata(source, kMPortRaster, channel, fp, kMPortRaster, k + 1);
  }
  // Only the first layer's file gives file metadata; other files behind the port are not
  // consulted.
  if (set && copyFileMetadata) {
    MCopyMetadata(first, kFileLevel, 0, fp, kFileLevel, 0);
    // The file's own mark stays whatever the input's metadata says.
    MMarkTemporaryFile(fp);
  }
  GDBSync(fp);
  MReleaseLayerFile(fp);
  return set;
}

int CopyPortShapesEtc(MPort* input, MPort* output, int copyShapes, int copyFields, int copyRecords,
                      int copyLayerMetadata, int copyFileMetadata) {
  if (input->GetType() == kMPortBitmap)
    IMPError(-1, IMP_ERROR, "CopyPortShapesEtc was passed a Bitmap pipe.  These are currently not supported\n");
  // Both refusals come before the file is created, so nothing needs releasing when they raise.
  if (output->GetLayerCount(kMDefaultLayers) > 0)
    IMPError(-1, IMP_ERROR, "CopyPortShapesEtc was passed a non-empty pipe.\n");
  const int n = input->GetLayerCount(kMDefaultLayers);
  FILE* first = input->GetLayerFile(0, kMDefaultLayers);
  if (n <= 0 || !first) return 0;
  FILE* fp = MCreateLayerFile(0, nullptr, GDBChanXSize(first), GDBChanYSize(first), 0, GDB_CHAN_8U, "");
  if (!fp) return 0;
  MCopyGeoref(first, fp);
  int copied = 0;
  // Errors raised in the body are caught, so that the sync and release below still run after a
  // failure halfway.
  bool ok = IMPTrapCallBody([&] {
    for (int i = 0; i < n; ++i) {
      FILE* source = input->GetLayerFile(i, kMDefaultLayers);
      GDBLayer_t* from = GDBGetLayer(source, input->GetLayerNumber(i, kMDefaultLayers));
      if (!from) IMPError(-1, IMP_ERROR, "Cannot get layer %d of port %s.\n", i, input->GetName());
      GDBLayer_t* to = GDBCreateLayer(fp, from->pszName, from->pszDescription, "");
      // The current layer count is the next free index, so each layer is appended. The segment
      // number is the new file's and may differ from the source's.
      if (!to ||
          !output->SetLayer(fp, to->nSegment, kMPortVector, output->GetLayerCount(kMDefaultLayers), kMDefaultLayers))
        IMPError(-1, IMP_ERROR, "Could not add seg to output port.\n");
      ProjInfo_t projection;
      InitProjInfo(&projection, 0);
      if (GDBGetProjectionInfo(from, &projection)) GDBSetProjectionInfo(to, &projection);
      if (copyLayerMetadata) MCopyMetadata(source, kMPortVector, from->nSegment, fp, kMPortVector, to->nSegment);
      // Fields are added before any shape and in source order, because the whole records set below
      // match them by position.
      if (copyFields)
        for (int f = 0; f < GDBGetNumFields(from); ++f)
          GDBAddField(to, GDBGetFieldName(from, f), GDBGetFieldType(from, f), GDBGetFieldDefault(from, f));
      if (copyShapes)
        for (int id = GDBGetFirst(from); id != -1; id = GDBGetNext(from, id)) {
          // The copy keeps the source's shape id, gaps in the numbering included.
          GDBCreateShape(to, id);
          int count = 0;
          const GDBVertex* vertices = GDBGetVerticesRef(from, id, &count);
          GDBSetVertices(to, id, count, vertices);
          // Records need both flags: without the fields there is nothing for their values to fit.
          // Without copyShapes no record is copied either.
          if (copyRecords && copyFields)
            if (const GDBField* record = GDBGetRecordRef(from, id)) GDBSetRecord(to, id, record);
        }
      // Repeated for each layer, so when layers come from different files their lists are written
      // onto the new file in turn.
      if (copyFileMetadata) MCopyMetadata(source, kFileLevel, 0, fp, kFileLevel, 0);
      ++copied;
    }
  });
  GDBSync(fp);
  MReleaseLayerFile(fp);
  // Raised again only after the release, so a failed copy does not keep the file held.
  if (!ok) IMPError(-1, IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "CopyPortShapesEtc failed.\n");
  return copied;
}

void MCopyMetadata(FILE* from, int fromType, int fromNumber, FILE* to, int toType, int toNumber) {
  HeapList list(GDBMetaDataIO(from, 0, fromType, fromNumber, nullptr));
  // Writing answers the list it was given, which stays this guard's.
  if (list) GDBMetaDataIO(to, 1, toType, toNumber, list.get());
}

int CopyLayerHistory(int layerType, FILE* source, int sourceLayer, FILE* target, int targetLayer) {
  // Records count from 1, the newest first (0 reads record 1 again), and
  // an unused one reads as blanks.
  int copied = 0;
  // Going from the oldest slot to the newest keeps the order, as the last record written becomes
  // the newest. With slots 3, 2, 1 holding C, B, A, the writes are C, B, A and A ends up newest.
  for (int slot = 20; slot >= 1; --slot) {
    const char* record = GDBReadHistory(source, layerType, sourceLayer, slot);
    // The blank test also holds for an empty string, where both lengths are 0.
    if (!record || std::strspn(record, " ") == std::strlen(record)) continue;
    // The text is copied first, so the write does not depend on the storage the read call
    // answered.
    GDBWriteHistory(target, layerType, targetLayer, std::string(record).c_str());
    ++copied;
  }
  return copied;
}

FILE* MRequireFirstFile(MPort* port) {
  FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
  if (!fp) IMPError(-1, IMP_ERROR, "Port %s holds no layer.\n", port->GetName());
  return fp;
}

void LogFormatted(MModule* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up its argument list, so the writing pass needs a copy taken
  // beforehand.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A formatting error gives a negative length and so an empty text, which is still logged.
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size passed counts the terminator, which lands on the string's own closing zero: "%d" with
  // 42 gives length 2 and size 3.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  if (module) module->WriteToLog(text.c_str(), 0);
}
