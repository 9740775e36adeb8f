// The AVHRR driver: open and close with their checks, the channel and segment descriptions, the text segment,
// control points and metadata of a scene, and the registration.
#include "base/gdbfrmts/avhrr/avhrr.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/gdbfrmts/avhrr/avhscan.h"
#include "base/gdbfrmts/common/controlpoints.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"

namespace {

// Presents NOAA-AVHRR scenes as a read-only format: AVHRegister enters the functions in the driver
// table, and the library calls them from there. Opening checks the file and puts an AVHFileRecord
// on the gFiles list; later calls look that record up with Known. Control points, text and
// ephemeris are served after AVHScanPass has run, metadata after the lighter AVHQuickDatePass. The
// entry points do their work inside IMPTrapHere with the result preset to its failure value, so a
// raised error ends the work and reaches the caller as that value.
constexpr int kTextSegment = 140;

// Head of the list of records of open files. Its order changes with use, because a lookup moves
// the wanted record to the front.
AVHFileRecord* gFiles = nullptr;

// Promote brings the record of fp to the head of the list, which is why gFiles itself is the
// answer. An unknown pointer raises an error, so callers inside a trap can use the result without
// a null test.
AVHFileRecord* Known(FILE* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
  return gFiles;
}

// The warning handler lives from an open to its close (or its failure).
struct WarningHandler {
  bool installed = true;
  WarningHandler() { InstallIMPWarningHandler(AVHWarningHandler); }
  // Runs on each way out of OpenScene. A successful open has cleared the flag by then, leaving the
  // handler for AVHClose to pop.
  ~WarningHandler() {
    if (installed) PopIMPWarningHandler();
  }
};

// Raises an error after printing, so control does not come back to OpenScene; the code after its
// calls relies on that.
void NotAvhrr(const char* path) {
  std::fprintf(stderr, "Error: File, %s, is not a recognized AVHRR file.\n", path);
  IMPErrChar(177, IMP_ERROR, "filename", path);
}

FILE* OpenScene(const char* path, const char* mode) {
  WarningHandler handler;
  // The comparison ignores case, so "R" is accepted too. A null mode is refused like a wrong one
  // and reported as empty text.
  if (!mode || strcasecmp(mode, "r") != 0) {
    std::fprintf(stderr, "Error: Only read acesss permitted for %s.\n", path);
    IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  }
  FILE* fp = DKOpen(path, AVH_FORMAT, "r");
  if (!fp) return nullptr;
  OpenUnwind<AVHFileRecord> unwind(&gFiles, fp);
  GDBTestInfo* probe = GDBTestInfoMarshal(path, fp);
  const int accepted = AVHTestOpen(probe);
  // The probe is released before the verdict is looked at, because NotAvhrr leaves by an error and
  // would otherwise leak it.
  GDBTestInfoDestroy(probe);
  if (!accepted) {
    DebugOver(1, "AVHTestOpen returned invalid\n");
    NotAvhrr(path);
  }
  uint8_t first[200] = {};
  DKRead(fp, first, 0, 200);
  const int variant = GetAVHRRFormat(first, fp);
  if (variant == 0) {
    DebugOver(0, "GetAVHRRFormat returned invalid\n");
    NotAvhrr(path);
  }
  // These defaults stand for variants other than LAC and GAC, which skip the format check and
  // start with a record size of 0.
  int dataType = AVH_TYPE_16S, packed = 0, recordSize = 0;
  if (variant == AVH_LAC || variant == AVH_GAC) {
    const bool lac = variant == AVH_LAC;
    auto check = lac ? CheckLACFormat : CheckGACFormat;
    // The second check runs only if the first one fails, and the file is refused when both do. The
    // check that succeeds supplies the data type, packing and record size used below.
    if (!check(fp, &dataType, &packed, &recordSize, 3) && !check(fp, &dataType, &packed, &recordSize, 2)) {
      DebugOver(0, lac ? "CheckLACFormat returned invalid\n" : "CheckGACFormat returned invalid\n");
      std::fprintf(stderr, "Error: File, %s, seems to be AVHRR-%s but there is a problem with its format.\n", path,
                   lac ? "LAC" : "GAC");
      IMPErrChar(177, IMP_ERROR, "filename", path);
    }
  }
  DebugOver(0, "Initial DataRecordSize = %d\n", recordSize);
  // The record is created once the checks have passed, so a refused file adds nothing to the list.
  AVHFileRecord* r = unwind.NewRecord();
  r->path = path;
  r->variant = variant;
  r->dataType = dataType;
  r->packed = packed;
  r->recordSize = recordSize;
  AVHSetUpVariant(r, first);
  if (DebugMode > 2) {
    AVHPrintTBMHeader(&r->tbm);
    AVHPrintDataSetHeader(&r->dataSet);
  }
  // Must stay behind the last step that can raise an error: until here a failure pops the handler,
  // from here on AVHClose has that duty.
  handler.installed = false;
  return unwind.Keep();
}

FILE* AVHOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // A null path returns before the trap is set. On an error inside OpenScene, fp has not been
  // assigned and null is returned.
  if (!path || !IMPTrapHere([&] { fp = OpenScene(path, mode); })) return nullptr;
  return fp;
}

int AVHClose(FILE* fp) {
  return IMPTrapHere([&] {
    Known(fp);
    // Known has just moved this file's record to the head, so closing the head closes the right
    // file. With an invalid pointer Known raises first, and neither a record nor a warning handler
    // is taken away.
    CloseRecord(&gFiles, gFiles);
    PopIMPWarningHandler();
  })
             ? 0
             : -1;
}

AVHFileRecord* Channel(FILE* fp, int channel) {
  AVHFileRecord* r = Known(fp);
  // The range tests come before the lookup, since channels count from 1 and the map from 0. A map
  // entry below 1 means that the channel has no band and is refused as well.
  if (channel < 1 || channel > AVH_MAX_CHANNELS || channel > r->channelCount || r->channelMap[channel - 1] < 1) {
    std::fprintf(stderr, "Invalid AVHRR channel, %d.\n", channel);
    IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  }
  return r;
}

int AVHChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    AVHFileRecord* r = Channel(fp, channel);
    // Other modes change nothing and still return 1. The text buffer must hold 81 characters; the
    // band shown comes from the channel map and may differ from the channel number.
    if (mode == 0 && text) {
      GlobPtr glob(IMPFile2Glob(r->path.c_str(), IMP_PATH_HOST));
      char* shortened = glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 22) : nullptr;
      std::snprintf(text, 81, "%s AVHRR Band %d  File:%s", r->formatName, r->channelMap[channel - 1],
                    shortened ? shortened : r->path.c_str());
      std::free(shortened);
    }
    result = 1;
  });
  return result;
}

int AVHChanNum(FILE* fp) {
  int n = 0;
  IMPTrapHere([&] { n = Known(fp)->channelCount; });
  return n;
}

// The channel number is ignored because one data type holds for the whole file.
int AVHChanType(FILE* fp, int) {
  int type = 0;
  IMPTrapHere([&] { type = Known(fp)->dataType; });
  return type;
}

// The text segment is always offered, as its lines are built when first opened; the other two
// depend on flags in the file's record.
bool SegmentExists(const AVHFileRecord& r, int layerType) {
  return layerType == kTextSegment || (layerType == GDB_SEG_GCP && r.gcpSegment) ||
         (layerType == GDB_SEG_ORBIT && r.orbitSegment);
}

int AVHSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (layerType == kTextSegment || layerType == GDB_SEG_GCP || layerType == GDB_SEG_ORBIT) {
      // Asking for a control point or orbit segment that this file lacks is an error, checked
      // before the number. Each kind has a single segment, so a number other than 1 is an error
      // too.
      if (!SegmentExists(*r, layerType))
        IMPError(20, IMP_ERROR, NLSLookup("@InvalidSegType_SEG_:Invalid segType %d."), layerType);
      if (segment != 1) IMPError(23, IMP_ERROR, NLSLookup("@InvalidSegnum_SEG_:Invalid segnum %d."), segment);
      const char* description = layerType == kTextSegment  ? "AVHRR Calibration/Orbital Values"
                                : layerType == GDB_SEG_GCP ? "AVHRR Ground Control Points"
                                                           : "AVHRR Orbit Segment";
      // The text segment's description is fixed; the others read the same
      // whichever way they are asked.
      if (text && (mode == 0 || layerType != kTextSegment)) std::strcpy(text, description);
    } else if (layerType == GDB_LAYERTYPE_FILE && segment == 0 && mode == 0 && text) {
      std::strcpy(text, "AVHRR");
    }
    result = 1;
  });
  return result;
}

// With at most one segment of a kind, the walk is short: previous 0 gives 1 if the segment exists,
// and previous 1 gives -1, the end.
int AVHSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (previous == 0 && SegmentExists(*r, layerType)) next = 1;
  });
  return next;
}

int AVHTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  return IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (!mode || strcasecmp(mode, "r") != 0) {
      std::fprintf(stderr, "Error: Only read access to text segment is allowed.\n");
      IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
    }
    ReadHeaderTextHandle(fp, handle, mode, segment);
    AVHScanPass(r);
    // The text is built once per open file and kept for later readers. The flag is set after the
    // build, so a build that fails is tried again at the next access.
    if (!r->textBuilt) {
      AVHBuildText(r);
      r->textBuilt = 1;
    }
  })
             ? 0
             : -1;
}

int AVHTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    AVHFileRecord* r = handle ? Known(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    // Reads from the lines kept in the record, so AVHTextAccess must have built them first. A null
    // handle or an error yields 0.
    got = ReadKeptLine(r->text, handle, buffer, size);
  });
  return got;
}

int AVHGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  int result = 0;
  IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    // Missing control points are not an error here: the call returns 0 and leaves the outputs
    // alone.
    if (!r->gcpSegment) return;
    AVHScanPass(r);
    // Each output may be null, so a caller can ask for the count alone, allocate arrays of that
    // size and call again to fill them.
    if (count) *count = static_cast<int>(r->gcps.size());
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    if (groundGeosys) std::strcpy(groundGeosys, "LAT/LONG E005");
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METRE");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METRE");
    for (size_t i = 0; i < r->gcps.size(); ++i) {
      const AVHGcp& g = r->gcps[i];
      if (ids) ids[i] = g.id;
      if (pixel) pixel[i] = g.pixel;
      if (line) line[i] = g.line;
      if (rasterElevation) rasterElevation[i] = 0;
      // X is the longitude and Y the latitude, although the system's name puts latitude first. The
      // elevations are reported as 0.
      if (groundX) groundX[i] = g.longitude;
      if (groundY) groundY[i] = g.latitude;
      if (groundElevation) groundElevation[i] = 0;
    }
    result = 1;
  });
  return result;
}

StringList AVHMetaDataIO(FILE* fp, int mode, int layerType, int, StringList) {
  StringList copy = nullptr;
  IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (mode != 0)
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@WritingOfMetaDataNotSupp:Writing of metadata not supported.\n"));
    if (layerType != GDB_LAYERTYPE_FILE) return;
    AVHQuickDatePass(r);
    AVHSetMetadata(r);
    // The caller gets a copy, so changing or freeing it does not touch the record's own list. An
    // empty list and a layer other than the file both return null.
    if (r->metadata && r->metadata[0]) copy = DuplicateStringList(r->metadata);
  });
  return copy;
}

int AVHSatEphemerisIO(FILE* fp, int mode, int segment, GDBSatEphemeris* record) {
  return IMPTrapHere([&] {
    AVHFileRecord* r = Known(fp);
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToOrbit_SEG_:Cannot write to orbit segment %d\n"), segment);
    AVHScanPass(r);
    // Leaving here is not an error: the function still returns 0, with the caller's record
    // untouched.
    if (!record || AVHGetNumEphemerisSegLines(r->ephemeris) < 1) return;
    GDBSatEphemeris* copy = GDBSatEphemerisDuplicate(r->ephemeris);
    *record = *copy;
    // Frees just the outer block, because its contents were copied into the caller's record;
    // anything the duplicate points to now belongs there.
    std::free(copy);
  })
             ? 0
             : -1;
}

}  // namespace

// Counterpart of Known that returns null for an unknown pointer instead of raising an error, so it
// can be called outside a trap. It also moves the record to the head of the list.
AVHFileRecord* AVHKnownRecord(FILE* fp) { return IMPHandleValid(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

void AVHRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(AVH_FORMAT);
    if (!info) return;
    info->Open = AVHOpen;
    info->Test = AVHTestOpen;
    info->Close = AVHClose;
    info->ChanDescIO = AVHChanDescIO;
    info->ChanNum = AVHChanNum;
    info->ChanType = AVHChanType;
    info->SegDescIO = AVHSegDescIO;
    info->SegNext = AVHSegNext;
    info->TextAccess = AVHTextAccess;
    info->TextRead = AVHTextRead;
    info->GcpIO = AVHGcpIO;
    info->MetaDataIO = AVHMetaDataIO;
    info->SatEphemerisIO = AVHSatEphemerisIO;
    // Size queries and pixel access go to the shared raw functions; this driver adds no pixel
    // reader of its own.
    info->SizeInfo = RawSizeInfo;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "AVH");
    info->Description = "NOAA-AVHRR Data Format";
  });
}
