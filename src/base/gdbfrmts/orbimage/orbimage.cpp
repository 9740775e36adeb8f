// The ORBIMAGE SeaWiFS driver: the header's magic bytes and record length choosing the product, the records
// described to the raw engine band by band, the band descriptions, the "LEADER" metadata read once, the
// "ANNOTATION" tie points spread over the scene, and the registration.
#include "base/gdbfrmts/orbimage/orbimage.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"

namespace {

// The two record lengths agree with these sizes: 932 + 1285 * 8 bands * 2 bytes is 21492 and 932 +
// 1285 * 9 * 2 is 24062, each 16 short of its record (21508 and 24078), so 16 bytes follow the
// samples of a line.
constexpr int kPixels = 1285;
constexpr int kLineHeader = 932;
// The annotation file has its own fixed record: record 0 is its header and record e + 1 belongs to
// scene line e.
constexpr int kAnnotationRecord = 2662;
constexpr int kGcpSegment = 214;
constexpr uint8_t kMagic[8] = {0x00, 0x00, 0x00, 0x01, 0x3F, 0xC0, 0x12, 0x12};

struct ORBFileInfo {
  ORBFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int lines = 0, bands = 0;
  int recordLength = 0;
  std::string product;
  HeapList metadata;
  // Cleared once "LEADER" is found missing, so that later metadata requests do not warn again.
  bool sideFileToRead = true;
  std::string path;
};

ORBFileInfo* gFiles = nullptr;

// Raises instead of answering null, so it has to run inside IMPTrapHere. Promote leaves the record
// of fp at the head of the list, which is why gFiles is the answer.
ORBFileInfo* Known(FILE* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
  return gFiles;
}

// 59 is the end of the last field compared, 52 + 7, so a shorter read is refused before the bytes
// are looked at.
bool HeaderIsScene(const char* h, int64_t length) {
  return length >= 59 && std::memcmp(h, kMagic, 8) == 0 && strncasecmp(h + 52, "SEAWIFS", 7) == 0;
}

// The path's directory (with its separator) followed by the name.
std::string Beside(const std::string& path, const char* name) {
  // Either kind of separator counts: "/data/scene1" with "LEADER" gives "/data/LEADER". A path
  // without one gives the bare name.
  const size_t at = path.find_last_of("/\\");
  return (at == std::string::npos ? std::string() : path.substr(0, at + 1)) + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The decimal number of the digits standing at the text's start.
int TextNumber(const char* text, int width) {
  // Leading spaces count against the width and the first character that is no digit ends the
  // number, so "  1285" in width 6 gives 1285 and a blank field gives 0.
  int value = 0;
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The bytes are joined as unsigned numbers so that a high first byte can be shifted, and the cast
// brings the sign back: FF FF FC 18 gives -1000.
int32_t BigEndian32(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
}

FILE* OpenScene(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, ORBIMAGE_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  // From here an error leaves through unwind; only Keep at the end hands the open file to the
  // caller.
  OpenUnwind<ORBFileInfo> unwind(&gFiles, fp);
  char h[116] = {};
  if (!HeaderIsScene(h, DKRead(fp, h, 0, sizeof h))) IMPErrChar(177, IMP_ERROR, "filename", path);
  // The casts keep a byte above 127 from turning negative before it is joined. Bytes 0x54 and 0x04
  // give 84 * 256 + 4 = 21508.
  const int length = static_cast<uint8_t>(h[10]) << 8 | static_cast<uint8_t>(h[11]);
  ORBFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->recordLength = length;
  if (length == 21508) {
    r->bands = 8;
    r->product = "L1b";
  } else if (length == 24078) {
    r->bands = 9;
    r->product = "L2a";
  } else {
    // Any other length raises here, so the division below never meets a length of 0.
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableEstablishOrgOfSeeSharkDatasetUnexpectedHeaderL1BorL2A:Unable to establish "
                       "organization of this SeaShark_3.0\ndataset.  Unexpected header values encountered in\n%s.\nIt "
                       "appears not to be an L1B, or L2A product.\n"),
             path);
  }
  // Record 0 is the header, hence the 1 taken off: 215080 bytes of 21508 are 10 records and 9
  // lines. A partial last record is dropped, and max keeps a file shorter than one record from
  // having -1 lines.
  r->lines = static_cast<int>(std::max<int64_t>(DKSize(path) / length - 1, 0));
  if (RawDefine(fp, kPixels, r->lines, r->bands, 3, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (int i = 1; i <= r->bands; ++i)
    RawSetChanInfo(fp, i, int64_t{length} + kLineHeader + 2 * (i - 1), 2 * r->bands, length, 3, 0);
  return unwind.Keep();
}

// The answer is a new list that the caller must own; ORBMetaDataIO puts it in the record's
// metadata. Null means that nothing could be read.
StringList ReadLeader(ORBFileInfo& r) {
  const std::string side = Beside(r.path, "LEADER");
  if (!Exists(side)) {
    IMPError(159, IMP_WARNING, "%s %s ", side.c_str(),
             NLSLookup("@FileNotFoundNoMetaDAataCreated:File not found no Metadata will be created"));
    r.sideFileToRead = false;
    return nullptr;
  }
  FILE* f = std::fopen(side.c_str(), "rb");
  if (!f) return nullptr;
  // The file is read from byte 512 to the same place in the buffer, so the offsets below are plain
  // file offsets. The buffer starts as zeros, so a file that ends early gives empty values, not
  // stray bytes.
  char text[1536] = {};
  std::fseek(f, 512, SEEK_SET);
  const size_t got = std::fread(text + 512, 1, 1024, f);
  std::fclose(f);
  (void)got;
  const struct {
    const char* key;
    int offset, length;
  } fields[] = {{"Seawifs_OrbitNumber", 1168, 8},
                {"Seawifs_StartTime", 608, 32},
                {"Seawifs_EndTime", 640, 32},
                {"Seawifs_SceneCenterTime", 576, 32},
                {"Seawifs_SceneCenterLatitude", 512, 16},
                {"Seawifs_SceneCenterLongitude", 528, 16},
                {"Seawifs_UpperLeftLatitude", 672, 16},
                {"Seawifs_UpperLeftLongitude", 688, 16},
                {"Seawifs_UpperRightLatitude", 704, 16},
                {"Seawifs_UpperRightLongitude", 720, 16},
                {"Seawifs_LowerLeftLatitude", 736, 16},
                {"Seawifs_LowerLeftLongitude", 752, 16},
                {"Seawifs_LowerRightLatitude", 768, 16},
                {"Seawifs_LowerRightLongitude", 784, 16}};
  StringList list = nullptr;
  for (const auto& f : fields) {
    // The fields have a fixed width and need no terminator: the text ends at its first zero byte
    // or at the full length. Trailing spaces stay.
    const std::string value(text + f.offset, strnlen(text + f.offset, static_cast<size_t>(f.length)));
    list = SetAuxEntry(list, f.key, value.c_str());
  }
  const auto part = [&](int at, int n) { return std::string(text + at, static_cast<size_t>(n)); };
  // Byte 1144, between date and time, is skipped: "20010315 142530" becomes "2001/03/15 14:25:30".
  const std::string date = part(1136, 4) + "/" + part(1140, 2) + "/" + part(1142, 2) + " " + part(1145, 2) + ":" +
                           part(1147, 2) + ":" + part(1149, 2);
  return SetAuxEntry(list, "ACQUISITION_DATE", date.c_str());
}

int ReadTiePoints(ORBFileInfo& r, int* ids, double* pixel, double* line, double* rasterZ, double* x, double* y,
                  double* groundZ) {
  const std::string side = Beside(r.path, "ANNOTATION");
  if (!Exists(side)) {
    IMPError(159, IMP_WARNING, "%s %s ", side.c_str(),
             NLSLookup("@FileNotFoundGCPsegEmpty::File not found GCP segment will be empty"));
    return 0;
  }
  FILE* f = DKOpen(side.c_str(), ORBIMAGE_FORMAT, "r");
  if (!f) return 0;
  // Closes the side file on every way out, a raised error in DKRead included.
  struct Closer {
    FILE* f;
    ~Closer() { DKClose(f); }
  } closer{f};
  std::vector<char> header(kAnnotationRecord, '\0');
  DKRead(f, header.data(), 0, kAnnotationRecord);
  // The header holds the first line's number at 180, the tie points of a line at 188 and then,
  // from 192, one pixel position of six characters for each tie point.
  const int firstLine = TextNumber(header.data() + 180, 8);
  const int perLine = TextNumber(header.data() + 188, 4);
  // Fewer than 23 lines would give a step of 0: every line is a step.
  const int lineStep = std::max(r.lines / 23, 1), tieStep = perLine / 11;
  std::vector<uint8_t> record(2664);
  int n = 0;
  for (int e = 0; e < r.lines && n + 11 < 255; e += lineStep) {
    // Zeroed for each line, so that a short read cannot repeat coordinates of the line before.
    std::fill(record.begin(), record.end(), 0);
    DKRead(f, record.data(), int64_t{e + 1} * kAnnotationRecord, static_cast<int64_t>(record.size()));
    for (int i = 0; i <= 10; ++i, ++n) {
      const int t = i * tieStep;
      const size_t at = 56 + 24 * static_cast<size_t>(t);
      // Tie point 108 is the last that fits: 56 + 24 * 108 + 8 = 2656. The break leaves n at the
      // number of points really filled.
      if (at + 8 > record.size()) break;
      ids[n] = n + 1;
      // Pixel positions are the same for all lines, so they come from the header and not from the
      // line's record.
      pixel[n] = 192 + 6 * t + 6 <= kAnnotationRecord ? TextNumber(header.data() + 192 + 6 * t, 6) : 0;
      line[n] = firstLine + e;
      rasterZ[n] = groundZ[n] = 0;
      // Each tie point stores y first and then x, in thousandths of a degree: 45123 is 45.123.
      y[n] = BigEndian32(record.data() + at) * 0.001;
      x[n] = BigEndian32(record.data() + at + 4) * 0.001;
    }
  }
  return n;
}

int ChanNum(FILE* fp) {
  int n = 0;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer ");
    n = gFiles->bands;
  });
  return n;
}

// The same type 3 that OpenScene gives to RawDefine, for whatever channel is asked; 0 after an
// error.
int ChanType(FILE* fp, int) {
  int type = 0;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer ");
    type = 3;
  });
  return type;
}

// Mode 0 fills text, which needs 81 bytes. Other modes change nothing and still answer 1.
int ChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    ORBFileInfo* r = Known(fp);
    if (channel < 1 || channel > r->bands) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    if (mode == 0) {
      // The path is shortened to 22 so that the band text and the file name fit in 80 characters
      // together. Without a shortened form the full path is used and snprintf cuts it.
      GlobPtr glob(IMPFile2Glob(r->path.c_str(), IMP_PATH_HOST));
      char* shortened = glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 22) : nullptr;
      std::snprintf(text, 81, "%s SeaWifs Band %d  File:%s", r->product.c_str(), channel,
                    shortened ? shortened : r->path.c_str());
      std::free(shortened);
    }
    result = 1;
  });
  return result;
}

// Segment 1 is the single one, so the walk is 0 to 1 and then -1. Other layer types and trapped
// errors answer -1 too.
int SegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    Known(fp);
    if (layerType == kGcpSegment && previous == 0) next = 1;
  });
  return next;
}

// The text needs 30 bytes: 29 characters and the terminator.
int SegDescIO(FILE* fp, int, int layerType, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    Known(fp);
    if (layerType != kGcpSegment)
      IMPError(20, IMP_ERROR, NLSLookup("@Invalid_SEG_Type:Invalid segment type %d."), layerType);
    if (segment != 1) IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
    std::strcpy(text, "SEAWIFS Ground Control Points");
    result = 1;
  });
  return result;
}

}  // namespace

// The record length is not tested here, so a file may pass the probe and still be refused by
// OpenScene for a length of neither product.
int ORBTestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && HeaderIsScene(probe->header, probe->headerLength)
             ? 1
             : 0;
}

// A missing mode means reading; a missing path answers null without raising an error.
FILE* ORBOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenScene(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int ORBClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

StringList ORBMetaDataIO(FILE* fp, int mode, int layerType, int, StringList) {
  StringList result = nullptr;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
    ORBFileInfo* r = gFiles;
    if (mode != 0 || layerType != GDB_LAYERTYPE_IMAGE) return;
    // The side file is read at the first request and the list kept. The caller gets a copy, so
    // freeing it leaves the record's list intact.
    if (!r->metadata && r->sideFileToRead) r->metadata.reset(ReadLeader(*r));
    if (r->metadata) result = DuplicateStringList(r->metadata.get());
  });
  return result;
}

// The four text buffers may be null and are then skipped; count and the arrays are written without
// such a test.
int ORBGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  int result = 0;
  IMPTrapHere([&] {
    ORBFileInfo* r = Known(fp);
    // Checked before any output is touched, so a refused write leaves the caller's buffers as they
    // were.
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    if (groundGeosys) std::strcpy(groundGeosys, "LAT/LONG D000");
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METRE");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METRE");
    *count = ReadTiePoints(*r, ids, pixel, line, rasterElevation, groundX, groundY, groundElevation);
    result = 1;
  });
  return result;
}

// Pixels go through the raw engine's own functions, which work from the layout OpenScene
// described; the driver adds only what the engine cannot know.
void ORBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ORBIMAGE_FORMAT);
    if (!info) return;
    info->Open = ORBOpen;
    info->Test = ORBTestOpen;
    info->Close = ORBClose;
    info->ChanDescIO = ChanDescIO;
    info->ChanNum = ChanNum;
    info->ChanType = ChanType;
    info->MetaDataIO = ORBMetaDataIO;
    info->GcpIO = ORBGcpIO;
    info->SegDescIO = SegDescIO;
    info->SegNext = SegNext;
    info->SizeInfo = RawSizeInfo;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "ORB");
    info->Description = "ORBIMAGE SeaWiFS Data Format";
  });
}
