// The SpotSAR driver: the magic number, the header's named fields as metadata, the image described to the raw
// engine, and the registration.
#include "base/gdbfrmts/spotsar/spotsar.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"

namespace {

// Opens a radar image by reading its fixed-size header once and leaving pixel access to the raw
// engine. Probe and open both compare the first four bytes with the same magic number. Opening
// then turns the header's fields into a list of named text entries, stores it in a record per open
// handle, and describes the pixel layout to the raw engine. Metadata requests are answered from
// that stored list without reading the file again. Errors raised inside are caught at the entry
// point for opening, which then returns null.
constexpr int kHeader = 4096;
// Compared as bytes, so the test does not depend on the byte order of the machine.
constexpr uint8_t kMagic[4] = {0xAF, 0xBE, 0xCD, 0x09};

// One record per open handle, linked through next. The record owns the metadata list, so callers
// are handed duplicates.
struct SPSFileInfo {
  SPSFileInfo* next = nullptr;
  FILE* handle = nullptr;
  HeapList metadata;
};

// Head of the list of open files. After a successful Promote the record asked for is this head.
SPSFileInfo* gFiles = nullptr;

enum Kind { kInt, kFloat, kText };
// Where a header value lies, counted in bytes from the start of the file, and how to turn it into
// text. The length is used for kText alone.
struct Field {
  int offset;
  Kind kind;
  int length;  // of a text
  const char* name;
};

// Each entry must end within the 4096 header bytes; the last one ends at 2100 + 4 = 2104. A text
// must stay below the 64 characters of the buffer in Metadata, and the longest here has 44.
const Field kFields[] = {{16, kFloat, 0, "SpotSAR_PixelRangeSpacing"},
                         {20, kFloat, 0, "SpotSAR_PixelAzimuthSpacing"},
                         {24, kFloat, 0, "SpotSAR_PixelRangeResolution"},
                         {28, kFloat, 0, "SpotSAR_PixelAzimuthResolution"},
                         {32, kInt, 0, "SpotSAR_SARMode"},
                         {36, kInt, 0, "SpotSAR_SARTapeVolume"},
                         {40, kText, 8, "SpotSAR_MissionID"},
                         {48, kInt, 0, "SpotSAR_FirstSceneNo"},
                         {52, kInt, 0, "SpotSAR_TargetSelectMethod"},
                         {56, kInt, 0, "SpotSAR_ReceiverGain"},
                         {60, kFloat, 0, "SpotSAR_ACHeading"},
                         {64, kInt, 0, "SpotSAR_ACAltitude"},
                         {68, kInt, 0, "SpotSAR_InverseFilter"},
                         {72, kFloat, 0, "SpotSAR_LFMRate"},
                         {76, kFloat, 0, "SpotSAR_SquintAngle"},
                         {80, kFloat, 0, "SpotSAR_AircraftVelocity"},
                         {84, kFloat, 0, "SpotSAR_PRF"},
                         {88, kFloat, 0, "SpotSAR_SamplingRateInHz"},
                         {92, kInt, 0, "SpotSAR_AdaptionFlag"},
                         {96, kInt, 0, "SpotSAR_Lfft"},
                         {100, kFloat, 0, "SpotSAR_ApertureTime"},
                         {104, kFloat, 0, "SpotSAR_Overlap"},
                         {108, kInt, 0, "SpotSAR_Nramp"},
                         {112, kInt, 0, "SpotSAR_AutofocusFlag"},
                         {116, kText, 44, "SpotSAR_SecondaryParamFile"},
                         {160, kInt, 0, "SpotSAR_SpotlightPulses"},
                         {164, kInt, 0, "SpotSAR_RCMCFlag"},
                         {168, kInt, 0, "SpotSAR_RangeCurvatureCorrectionFlag"},
                         {172, kFloat, 0, "SpotSAR_TrackAngleStart"},
                         {176, kFloat, 0, "SpotSAR_XYAltitude"},
                         {2052, kFloat, 0, "SpotSAR_MaxPixelValue"},
                         {2056, kInt, 0, "SpotSAR_MaxPixelRange"},
                         {2060, kInt, 0, "SpotSAR_MaxPixelAzimuth"},
                         {2064, kInt, 0, "SpotSAR_Latitude"},
                         {2068, kInt, 0, "SpotSAR_Longitude"},
                         {2072, kInt, 0, "SpotSAR_Range"},
                         {2076, kInt, 0, "SpotSAR_Timestamp"},
                         {2096, kFloat, 0, "SpotSAR_ScaleFactor"},
                         {2100, kFloat, 0, "SpotSAR_RadialSpeed"}};

// Assembles a big-endian number on any host: 00 00 02 00 gives 512. The bytes are widened to
// unsigned before shifting, because a first byte of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t Word(const uint8_t* b) { return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]; }
int32_t Int(const uint8_t* b) { return static_cast<int32_t>(Word(b)); }
// Reinterprets the bits rather than converting the number: 3F 80 00 00 gives 1.0. The copy through
// memcpy avoids the undefined behaviour of reading an integer through a float pointer.
float Float(const uint8_t* b) {
  const uint32_t bits = Word(b);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Builds a new list that the caller must own. The buffer h has to hold the whole header, since
// offsets are not checked here.
StringList Metadata(const uint8_t* h) {
  StringList list = nullptr;
  char text[64];
  for (const Field& f : kFields) {
    const uint8_t* at = h + f.offset;
    // The float format pads to 24 characters, so 1.0 becomes "1.000000000000000E+00" after three
    // blanks. The text format stops at a zero byte or at the field's length, so a text that fills
    // its field needs no terminator.
    if (f.kind == kInt)
      std::snprintf(text, sizeof text, "%d", Int(at));
    else if (f.kind == kFloat)
      std::snprintf(text, sizeof text, "%24.15E", static_cast<double>(Float(at)));
    else
      std::snprintf(text, sizeof text, "%.*s", f.length, reinterpret_cast<const char*>(at));
    list = SetAuxEntry(list, f.name, text);
  }
  return list;
}

// Relies on raised errors leaving the function: nothing after a failed check tests the handle
// again. It must therefore run inside a trap, which SPSOpen provides.
FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, SPOTSAR_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<SPSFileInfo> unwind(&gFiles, fp);
  // Starts as zeros because just four bytes have to be read for the file to be accepted; fields
  // that the read does not reach then have the value zero.
  uint8_t h[kHeader] = {};
  if (DKRead(fp, h, 0, kHeader) < 4 || std::memcmp(h, kMagic, 4) != 0)
    IMPError(54, IMP_ERROR,
             NLSLookup("@_FLN_DoNotHaveSpotSATmagicNumberHeader:File %s does not have\nexpected SpotSAR magic number "
                       "in header.\n"),
             path);
  SPSFileInfo* r = unwind.NewRecord();
  r->metadata.reset(Metadata(h));
  // The image size is used for the layout alone and is not among the metadata entries.
  const int pixels = Int(h + 2088), lines = Int(h + 2092);
  if (RawDefine(fp, pixels, lines, 1, 2, RAW_INTERLEAVE_BAND, kHeader) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Pixels are 2 bytes apart and lines follow each other without padding. With 1000 pixels a line
  // takes 2000 bytes, so the second line starts at 4096 + 2000 = 6096. The product is formed in 64
  // bits so that a wide line cannot overflow an int.
  RawSetChanInfo(fp, 1, kHeader, 2, int64_t{pixels} * 2, 3, 0);
  return unwind.Keep();
}

}  // namespace

// Looks at the bytes already loaded by the caller, and checks their number before comparing.
int SPSProbe(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 4 &&
                 std::memcmp(probe->header, kMagic, 4) == 0
             ? 1
             : 0;
}

FILE* SPSOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // A null path returns null without raising an error; a missing mode means "r".
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int SPSClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

StringList SPSMetaDataIO(FILE* fp, int mode, int layerType, int, StringList) {
  // Promote must come before gFiles is used below, as it brings this handle's record to the head.
  // A bad handle is an error even for a mode or layer type that would get null.
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
  if (mode != 0 || layerType != GDB_LAYERTYPE_IMAGE) return nullptr;
  return DuplicateStringList(gFiles->metadata.get());
}

void SPSRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(SPOTSAR_FORMAT);
    if (!info) return;
    // The raw engine can serve these slots directly because OpenFile has described the image to
    // it.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Close = SPSClose;
    info->Open = SPSOpen;
    info->Test = SPSProbe;
    info->MetaDataIO = SPSMetaDataIO;
    std::strcpy(info->ShortName, "SPS");
    info->Description = "Canadian SpotSAR";
  });
}
