// The LAS 5.0 driver: the pair of names, the descriptor in either byte order, the band layout with and without the
// padded "IMAG" form, and the descriptor's projection turned into georeferencing.
#include "base/gdbfrmts/las/las.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// One record for each open image, linked through next from gFiles. Promote finds a record by its
// handle and leaves it at the head of the list.
struct LASFile {
  LASFile* next = nullptr;
  FILE* handle = nullptr;
  ProjInfo_t projection{};
  bool ieee = false;
};

LASFile* gFiles = nullptr;

// A successful Promote makes the wanted record the head, so gFiles is then the answer. Because a
// lookup can change the head, a caller keeps the returned pointer instead of reading gFiles again
// later.
LASFile* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// stat follows links, so a link to a regular file counts, while a directory or a failing stat
// gives false.
bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The path without its extension, and the extension, of the base name.
bool Split(const std::string& path, std::string* base, std::string* extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "/data.v1/scene" the dot is at 5 and
  // the slash at 8, so there is no extension. The outputs are left as they were when this returns
  // false.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  *base = path.substr(0, dot);
  *extension = path.substr(dot + 1);
  return true;
}

// Fields of the descriptor, turned around when it was written in the other
// byte order.
struct Descriptor {
  uint8_t bytes[LAS_DDR_SIZE] = {};
  bool swapped = false;
  // The fields sit at odd offsets such as 79 and 87, so the bytes are copied out instead of being
  // read through a cast pointer. The offset is not checked: at + 4 must stay within the 512 bytes.
  int32_t Int(int at) const {
    uint8_t b[4];
    std::memcpy(b, bytes + at, 4);
    if (swapped) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
  }
  double Real(int at) const {
    uint8_t b[8];
    std::memcpy(b, bytes + at, 8);
    if (swapped)
      for (int i = 0; i < 4; ++i) std::swap(b[i], b[7 - i]);
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
};

// Checks the names and the descriptor before the image is opened, so those errors have no record
// to undo. The code after a failed check relies on an IMP_ERROR report not returning; LASOpen
// traps it.
FILE* OpenFile(const char* path, const char* mode) {
  std::string base, extension;
  if (!Split(path, &base, &extension) ||
      (strcasecmp(extension.c_str(), "img") != 0 && strcasecmp(extension.c_str(), "ddr") != 0))
    IMPError(159, IMP_ERROR, "%s",
             NLSLookup("@LAD5filesMustExtentionIMGorDDR:LAS 5.0 files must have either an .img or .ddr extension.\n"));
  // Either name of the pair leads to the same two files, since both are rebuilt from the common
  // base.
  const std::string ddrPath = base + ".ddr", imgPath = base + ".img";
  if (!Exists(ddrPath) || !Exists(imgPath))
    IMPError(159, IMP_ERROR, "%s",
             NLSLookup("@LASimgANDddrMustBeAvailable:Both LAS .img and .ddr files must be available\n"));
  Descriptor d;
  {
    FILE* ddr = DKOpen(ddrPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    if (!ddr) IMPErrChar(3, IMP_ERROR, "filename", ddrPath.c_str());
    const int64_t got = DKRead(ddr, d.bytes, 0, LAS_DDR_SIZE);
    // Closed before the checks below, because their error report does not come back here.
    DKClose(ddr);
    if (got < LAS_DDR_SIZE || strncasecmp(reinterpret_cast<const char*>(d.bytes + 13), "I4 DDRINT", 9) != 0)
      IMPError(159, IMP_ERROR, NLSLookup("@DDr_FLN_InvalidHeader:The .ddr file `%s' has an invalid header."),
               ddrPath.c_str());
  }
  // Both reads happen while swapped is still false, so they use this machine's order. A count of 3
  // from the other order reads as 50331648 and a count of 200 as a negative number; either sets
  // the flag, and the reads below then give 3 or 200.
  d.swapped = d.Int(87) < 0 || d.Int(87) > 30000;
  const bool ieee = strncasecmp(reinterpret_cast<const char*>(d.bytes + 32), "ieee", 4) == 0;
  // Held in 64 bits so that the products of lines, samples, bands and sample size below are not
  // computed in int.
  const int64_t lines = d.Int(79), samples = d.Int(83), bands = d.Int(87);
  const int type = d.Int(91);
  if (type == 4 && !ieee)
    IMPError(22, IMP_ERROR,
             NLSLookup("@_FLN_ContainsFloatDataInNon-NativeUnsupported:File %s contains float data in a non-native "
                       "format\nThis is unsupported\n"),
             path);
  if (type == 3)
    IMPError(22, IMP_ERROR,
             NLSLookup("@_FLN_ContainsLongIntegerUnsupported:File %s contains `long integer' data which is "
                       "unsupported\n"),
             imgPath.c_str());
  if (type != 1 && type != 2 && type != 4) IMPErrInt(22, IMP_ERROR, "DataType", type, -1);
  // Besides refusing empty images, this protects the divisions by samples and lines when the pixel
  // size is worked out.
  if (lines < 1 || samples < 1 || bands < 1 || lines > INT32_MAX || samples > INT32_MAX)
    IMPError(19, IMP_ERROR,
             NLSLookup("@LASSizeOf_FLN_:The .ddr file `%s' gives %lld lines of %lld samples in %lld bands.\n"),
             ddrPath.c_str(), static_cast<long long>(lines), static_cast<long long>(samples),
             static_cast<long long>(bands));
  const int size = type == 1 ? 1 : type == 2 ? 2 : 4;

  FILE* fp = DKOpen(imgPath.c_str(), LAS_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", imgPath.c_str());
  // From here a trapped error has a handle and perhaps a record to undo; the unwinder does that
  // unless Keep is reached.
  OpenUnwind<LASFile> unwind(&gFiles, fp);
  LASFile* r = unwind.NewRecord();
  r->ieee = ieee;
  char magic[4] = {};
  const bool padded = DKRead(fp, magic, 0, 4) == 4 && strncasecmp(magic, "IMAG", 4) == 0;
  const int64_t header = padded ? 512 : 0;
  // Padded lines are rounded up to whole 512-byte blocks: 1000 samples of 2 bytes take (2000 +
  // 511) / 512 * 512 = 2048 bytes. Band 2 then starts at 512 + 2048 * lines.
  const int64_t lineLength = padded ? (samples * size + 511) / 512 * 512 : samples * size;
  // The whole layout is compared with the file size before the raw engine is given any of it.
  if (const char* why = ImagePastFile(header + lineLength * lines * bands, DKSize(imgPath.c_str())))
    IMPError(19, IMP_ERROR, NLSLookup("@LASFile_FLN_Damaged_TXT_:The LAS image %s is damaged:\n%s.\n"), imgPath.c_str(),
             why);
  // RawDefine returns its failure instead of trapping it, so the error is raised again here. It is
  // not told about padded lines, which is why the channels are placed one by one afterwards.
  if (RawDefine(fp, static_cast<int>(samples), static_cast<int>(lines), static_cast<int>(bands), type,
                RAW_INTERLEAVE_BAND, header) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The engine's flag says "least significant byte first": this machine's
  // order unless the descriptor came from the other one.
  for (int b = 1; b <= bands; ++b)
    RawSetChanInfo(fp, b, header + (b - 1) * lineLength * lines, size, lineLength, type, d.swapped ? 0 : 1);

  // The projection is used only when the reals are IEEE, as Real takes their bytes for doubles,
  // and when the four integers at 103, 107, 111 and 115 are all nonzero. Otherwise the image stays
  // in pixel units.
  bool valid = ieee;
  for (int i = 0; i < 4; ++i) valid = valid && d.Int(103 + 4 * i) != 0;
  if (valid) {
    ProjInfo_t& p = r->projection;
    InitProjInfo(&p, 0);
    p.gctp_sys = d.Int(135);
    p.gctp_zone = d.Int(139);
    p.gctp_datum = d.Int(143);
    // Fifteen doubles fill bytes 183 to 302, and the first corner follows directly at 303.
    for (int i = 0; i < 15; ++i) p.gctp_parms[i] = d.Real(183 + 8 * i);
    const char* units = reinterpret_cast<const char*>(d.bytes + 44);
    // Angular corners are brought to degrees: 7200 seconds become 7200 / 3600 = 2. Other units
    // keep factor 1. The factor applies to the corners only, not to the fifteen parameters.
    double factor = 1;
    p.gctp_units = 2;
    if (strncasecmp(units, "rad", 3) == 0)
      factor = 57.29577951308232, p.gctp_units = 4;
    else if (strncasecmp(units, "sec", 3) == 0)
      factor = 1.0 / 3600, p.gctp_units = 4;
    else if (strncasecmp(units, "deg", 3) == 0)
      p.gctp_units = 4;
    // The descriptor stores y before x in each corner.
    const double ulY = d.Real(303) * factor, ulX = d.Real(311) * factor;
    const double lrY = d.Real(351) * factor, lrX = d.Real(359) * factor;
    p.ul_x = ulX;
    p.ul_y = ulY;
    p.pixel_x = (lrX - ulX) / samples;
    // The corners are divided by the full counts, so they are taken as outer edges. With y from
    // 5000 down to 2000 over 100 lines the step is -30.
    p.pixel_y = (lrY - ulY) / lines;
    p.flags |= 2;
    // Comes last because it works from the gctp fields filled in above.
    GCTP2ZYQ(&p);
  } else {
    Geosys2ProjInfo(&r->projection, "PIXEL", 0, 0, 1, 1);
  }
  // A file opened directly, without earlier registration, still gets the driver's record.
  // LASRegister traps its own errors, so a failure there does not undo the open.
  LASRegister();
  return unwind.Keep();
}

}  // namespace

// Judges by the names and the presence of both files only; the descriptor's contents are first
// checked by the open.
int LASTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  std::string base, extension;
  if (!Split(probe->path, &base, &extension)) return 0;
  if (strcasecmp(extension.c_str(), "img") != 0 && strcasecmp(extension.c_str(), "ddr") != 0) return 0;
  return Exists(base + ".ddr") && Exists(base + ".img") ? 1 : 0;
}

FILE* LASOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int LASClose(FILE* fp) {
  return IMPTrapHere([&] {
    LASFile* r = Find(fp);
    if (!r) IMPErrMsg(177, IMP_ERROR);
    CloseRecord(&gFiles, r);
  })
             ? 0
             : -1;
}

// The kind is decoded from the caller's structure. With mode 0 that is the copy just made; with
// other modes it is what the caller passed, and the stored projection stays as it was.
int LASProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    LASFile* r = Find(fp);
    if (!r) IMPErrMsg(177, IMP_ERROR);
    if (mode == 0) *projection = r->projection;
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

// GDBRegister gives null when there is no record to fill, which makes repeated calls harmless. The
// pixel entries go straight to the raw engine, as the open has described the channels to it.
void LASRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(LAS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->GetChanInfo = RawGetChanInfo;
    info->Hint = RawHint;
    info->Test = LASTestOpen;
    info->Open = LASOpen;
    info->Close = LASClose;
    info->ProjectionIO = LASProjectionIO;
    std::strcpy(info->ShortName, "LAS");
    info->Description = "LAS 5.0";
  });
}
