// The loader of plug-in files, and the stubs of the table-database, BIG, ECW, EII, fake-file, JPEG 2000, GML and
// MapInfo table formats: their probes, placeholder slots, creation options and records, including the copies of a
// record under other numbers.
#include "base/gdb/core/pluginstubs.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/ersheader.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/symbols.h"

namespace {

// ---- loading ----------------------------------------------------------------------

// File names whose entry could not be resolved: each is reported once.
StringList gFailed = nullptr;

// Runs at exit, as arranged by LoadGDBDynFormat. Resetting the pointer to null leaves an empty
// list that can be filled again.
void ForgetFailures() {
  DestroyStringList(gFailed);
  gFailed = nullptr;
}

// Set once the fake-file plug-in has been loaded by its probe.
bool gFakeLoaded = false;

// A plug-in: the record the loaded test looks at, the file, the entry and
// the records its entry fills, in order.
struct PlugIn {
  int primary;
  // base is the stem of the shared library's file name, display the name put into the warning, and
  // entry the symbol looked up in the library.
  const char* base;
  const char* display;
  const char* entry;
  std::initializer_list<int> served;
};

const PlugIn kADO = {160, "adolink", "ADO", "ADOFULLRegister", {160, 153, 152, 163}};
const PlugIn kDAO = {107, "daolink", "DAO", "DAOFULLRegister", {107, 153, 152}};
const PlugIn kBIG = {158, "bigidealink", "BigIdea", "BIGFULLRegister", {158}};
const PlugIn kECW = {134, "ecwlink", "ER Mapper Compressed Raster", "ECWFullRegister", {134}};
const PlugIn kEII = {58, "eiilink", "IMG", "EIIFULLRegister", {58}};
const PlugIn kFAK = {180, "faklink", "FAK", "FAKFULLRegister", {180}};
const PlugIn kJP2 = {172, "jp2link", "JPEG2000", "JP2FULLRegister", {172}};
const PlugIn kGML = {173, "gmllink", "GML", "GMLFullRegister", {173}};
const PlugIn kMITAB = {137, "mitablink", "MITAB", "MITABFullRegister", {137}};

// Loads the plug-in and lets its entry fill every record it serves that is
// registered.
int Load(const PlugIn& plugIn, const char* path) {
  // A failed load returns before any record is touched, which leaves the placeholders in use and
  // lets a later call try again.
  GDBPlugInEntry entry = LoadGDBDynFormat(plugIn.display, plugIn.base, plugIn.entry, GDB_PLUGIN_RELEASE, path);
  if (!entry) return 0;
  // Numbers without a registered record are passed over, so a plug-in can be loaded when just some
  // of its formats exist.
  for (int format : plugIn.served)
    if (GDBInfo_s* record = GDBGetFormatInfo(format)) entry(record);
  return 1;
}

// ---- placeholders -------------------------------------------------------------------

// Each stub has placeholders of its own (the format number is part of
// their bodies), so that its loaded test can tell its own Open from the
// plug-in's.
template <int F>
FILE* OpenPlaceholder(const char* path, const char*) {
  DebugOver(3, "<stub %d: Open(%s) before its plug-in is loaded>\n", F, path ? path : "");
  return nullptr;
}

template <int F>
GDBLayer_t* GetLayerPlaceholder(FILE*, int segment) {
  DebugOver(3, "<stub %d: GetLayer(%d) before its plug-in is loaded>\n", F, segment);
  return nullptr;
}

template <int F>
int SetShapePlaceholder(GDBLayer_t*, int id, const GDBShape*) {
  DebugOver(3, "<stub %d: SetShape(%d) before its plug-in is loaded>\n", F, id);
  return 0;
}

template <int F>
int ByteChanIOPlaceholder(FILE*, int mode, int, int, int, int, uint8_t*, int, int, int, const int*) {
  DebugOver(3, "<stub %d: ByteChanIO(%d) before its plug-in is loaded>\n", F, mode);
  return 0;
}

template <int F>
int PctIOPlaceholder(FILE*, int mode, int, uint8_t*) {
  DebugOver(3, "<stub %d: PctIO(%d) before its plug-in is loaded>\n", F, mode);
  return 0;
}

template <int F>
int GcpIOPlaceholder(FILE*, int mode, int, int*, char*, char*, char*, char*, int*, double*, double*, double*, double*,
                     double*, double*) {
  DebugOver(3, "<stub %d: GcpIO(%d) before its plug-in is loaded>\n", F, mode);
  return 0;
}

// The loader of a stub: nothing to do once the primary record's Open is no
// longer the stub's own.
template <int F>
int LoadStub(const PlugIn& plugIn, const char* path, FILE* (*stubOpen)(const char*, const char*) = OpenPlaceholder<F>) {
  // Comparing Open is how a loaded plug-in is told from a stub: its entry has replaced the
  // placeholder. A record with a null Open, or no record at all, still goes on to Load.
  GDBInfo_s* primary = GDBGetFormatInfo(F);
  if (primary && primary->Open && primary->Open != stubOpen) return 1;
  return Load(plugIn, path);
}

// Loads the fake-file plug-in the first time only.
int LoadFakeOnce(const char* path) {
  // The flag takes the place of the Open comparison in LoadStub. It is set on success alone, so a
  // missing plug-in is looked for again next time.
  if (gFakeLoaded) return 1;
  int loaded = Load(kFAK, path);
  if (loaded == 1) gFakeLoaded = true;
  return loaded;
}

// Creating a data set of a stub's format loads the plug-in and hands the
// call to the Create it installed.
template <int F, int (*LoadPlugIn)(const char*)>
FILE* CreateForwarder(const char* name, int pixels, int lines, int channels, int dataType, const char* options) {
  // Loading comes first because the plug-in's entry is what puts its own Create into the record;
  // the record is therefore read afterwards.
  if (!LoadPlugIn(name)) return nullptr;
  GDBInfo_s* primary = GDBGetFormatInfo(F);
  // A plug-in that left the forwarder in place cannot create: calling it
  // again would never end.
  if (!primary || !primary->Create || primary->Create == CreateForwarder<F, LoadPlugIn>) return nullptr;
  return primary->Create(name, pixels, lines, channels, dataType, options);
}

// ---- probes -------------------------------------------------------------------------

bool PathHas(const GDBTestInfo* p, const char* lower, const char* upper) {
  // The texts may stand anywhere in the path, and mixed case such as ".Xls" is not matched. Being
  // a plain substring, ".xls" also accepts ".xlsx".
  return p->path && (std::strstr(p->path, lower) || std::strstr(p->path, upper));
}

// Also assures a header, so tests that pass it may read p->header.
bool IsFile(const GDBTestInfo* p) { return p->kind == GDB_PROBE_FILE && p->header; }

// The cast makes a byte such as 0xFF count as 255; as a negative char it would slip under the
// upper limits that the Paradox checks set.
uint8_t HeaderByte(const GDBTestInfo* p, int index) { return static_cast<uint8_t>(p->header[index]); }

int ADOTest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !p->path || !std::strstr(p->path, "ODBC")) return 0;
  // The answer is the result of the load: a name that fits is still declined when the plug-in
  // cannot be loaded, since the placeholders could not open it. The other tests here end the same
  // way.
  return ADOLoadPlugIn(p->path);
}

// A Paradox table header: table kind, version and flags in their ranges.
bool ParadoxHeader(const GDBTestInfo* p) {
  return HeaderByte(p, 4) <= 10 && HeaderByte(p, 5) <= 5 && HeaderByte(p, 15) <= 1;
}

int DBADOTest(const GDBTestInfo* p) {
  // The minimum of 87 bytes covers the header bytes read below, the last of which is byte 57.
  if (!IsFile(p) || !PathHas(p, ".db", ".DB") || p->headerLength < 87) return 0;
  if (!ParadoxHeader(p) || HeaderByte(p, 56) > 1 || HeaderByte(p, 57) > 32) return 0;
  return ADOLoadPlugIn(p->path);
}

int XLSADOTest(const GDBTestInfo* p) {
  if (!IsFile(p) || !PathHas(p, ".xls", ".XLS")) return 0;
  return ADOLoadPlugIn(p->path);
}

int DAOTest(const GDBTestInfo* p) {
  // The ADO plug-in serves ODBC sources and Paradox tables when present.
  if (GDBGetFormatInfo(160)) return 0;
  bool odbc = p->kind == GDB_PROBE_MISSING && p->path && std::strstr(p->path, "ODBC");
  bool paradox = IsFile(p) && PathHas(p, ".db", ".DB") && ParadoxHeader(p);
  if (!odbc && !paradox) return 0;
  return DAOLoadPlugIn(p->path);
}

int MDBDAOTest(const GDBTestInfo* p) {
  static const char kJet[16] = "Standard Jet DB";  // with its terminating zero
  if (!IsFile(p) || !PathHas(p, ".mdb", ".MDB")) return 0;
  // The text fills bytes 4 to 18, which puts its terminating zero at byte 19.
  if (strncasecmp(p->header + 4, kJet, 15) != 0 || p->header[19] != '\0') return 0;
  return DAOLoadPlugIn(p->path);
}

int XLSDAOTest(const GDBTestInfo* p) {
  if (!IsFile(p) || !PathHas(p, ".xls", ".XLS")) return 0;
  return DAOLoadPlugIn(p->path);
}

int BIGTest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !p->path || strncasecmp(p->path, "BigIdea:", 8) != 0) return 0;
  return BIGLoadPlugIn(p->path) ? 1 : 0;
}

// The ECW data file that an ER Mapper raster header names, beside the
// header, when it exists; else "".
std::string ErsDataFile(const GDBTestInfo* p, IMPGlob* glob) {
  std::string name;
  bool named = false;
  if (!ERSHeaderIsRaster(p->header, &name, &named) || name.empty()) return "";
  if (name.find(".ecw") == std::string::npos && name.find(".ECW") == std::string::npos) return "";
  // The glob is the caller's and is changed here: its folder stays while the name is replaced. The
  // extension is emptied because the name from the header brings its own, so /d/a.ers naming a.ecw
  // leads to /d/a.ecw.
  std::free(glob->name);
  glob->name = _HString(name.c_str());
  std::free(glob->extension);
  glob->extension = _HString("");
  HeapText joined(IMPGlob2File(glob, IMP_PATH_HOST));
  struct stat st;
  if (!joined || !DKStat(joined.get(), &st)) return "";
  return joined.get();
}

int ECWTest(const GDBTestInfo* p) {
  if (!IsFile(p) || !p->path) return 0;
  GlobPtr glob(IMPFile2Glob(p->path, IMP_PATH_PARSE));
  if (!glob) return 0;
  // The extension is enough for an "ecw" file, while an "ers" header must also name an existing
  // data file.
  if (strcasecmp(glob->extension, "ecw") == 0) return ECWLoadPlugIn(p->path);
  if (strcasecmp(glob->extension, "ers") != 0) return 0;
  std::string data = ErsDataFile(p, glob.get());
  // The path handed on is used for the warning of a failed load, which so names the data file and
  // not the header.
  return data.empty() ? 0 : ECWLoadPlugIn(data.c_str());
}

int EIITest(const GDBTestInfo* p) {
  if (!IsFile(p) || strncasecmp(p->header, "EHFA_HEADER_TAG", 15) != 0) return 0;
  return EIILoadPlugIn(p->path);
}

int FAKTest(const GDBTestInfo* p) {
  if (!IsFile(p) || !p->path || !IMPRegex("*.fak", p->path, 0)) return 0;
  // LoadFakeOnce shares its flag with the Create forwarder, so a probe followed by a creation
  // loads the plug-in once. FAKLoadPlugIn would run the entry again.
  return LoadFakeOnce(p->path);
}

int JP2Test(const GDBTestInfo* p) {
  if (!p->path) return 0;
  if (p->kind == GDB_PROBE_MISSING) {
    // A code stream inside another file, named by its extension and "#"
    // with one more character.
    for (const char* pattern : {"*.jp2#?", "*.jpc#?", "*.j2k#?", "*.jpx#?"})
      if (IMPRegex(pattern, p->path, 0)) return JP2LoadPlugin(p->path);
    return 0;
  }
  if (!IsFile(p) || p->headerLength < 32) return 0;
  GlobPtr glob(IMPFile2Glob(p->path, IMP_PATH_PARSE));
  if (!glob) return 0;
  const char* extension = glob->extension;
  static const unsigned char kBox[4] = {0x6A, 0x50, 0x20, 0x20};
  static const unsigned char kStream[4] = {0xFF, 0x4F, 0xFF, 0x51};
  // Extension and signature must agree. A box file carries its mark at byte 4 and a code stream at
  // byte 0, so a ".jp2" file without the mark at byte 4 is declined.
  bool box = (strcasecmp(extension, "jp2") == 0 || strcasecmp(extension, "jpx") == 0) &&
             std::memcmp(p->header + 4, kBox, 4) == 0;
  bool stream = (strcasecmp(extension, "jpc") == 0 || strcasecmp(extension, "j2k") == 0) &&
                std::memcmp(p->header, kStream, 4) == 0;
  return box || stream ? JP2LoadPlugin(p->path) : 0;
}

bool HeaderContains(const GDBTestInfo* p, const char* text) {
  // The search is bounded by the header's length and does not stop at zero bytes, as strstr would.
  return memmem(p->header, static_cast<size_t>(p->headerLength), text, std::strlen(text)) != nullptr;
}

int GMLTest(const GDBTestInfo* p) {
  if (!IsFile(p) || p->headerLength < 700 || !HeaderContains(p, "http://www.opengis.net/gml")) return 0;
  return GMLLoadPlugin(p->path);
}

int MITABTest(const GDBTestInfo* p) {
  if (!IsFile(p) || !PathHas(p, ".tab", ".TAB")) return 0;
  // Raster tables belong to the raster table driver.
  if (HeaderContains(p, "RASTER")) return 0;
  const char* first = p->header;
  if (strncasecmp(first, "!table", 6) != 0) return 0;
  // The first line must end within the header, or there is no second line to check. A carriage
  // return before the newline does no harm, since the second line is taken from behind the newline
  // itself.
  const char* end = static_cast<const char*>(std::memchr(first, '\n', static_cast<size_t>(p->headerLength)));
  if (!end) return 0;
  const char* second = end + 1;
  if (strncasecmp(second, "!version", 8) != 0 && strncasecmp(second, "!charset", 8) != 0) return 0;
  return MITABLoadPlugin(p->path);
}

// ---- creation options -----------------------------------------------------------------

StringList ECWOptionKeywords() { return AddStringToList(nullptr, "Compression"); }
// Compression has no list of choices, so it gets null like an unknown keyword; ECWOptionDefault
// still offers "0.0" for it.
StringList ECWOptionValues(const char*) { return nullptr; }
const char* ECWOptionDefault(const char* keyword) {
  return keyword && strcasecmp(keyword, "Compression") == 0 ? "0.0" : nullptr;
}

StringList EIIGetOptionKeywords() { return AddStringToList(nullptr, "DataType"); }
StringList EIIOptionValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "DataType") != 0) return nullptr;
  StringList values = nullptr;
  for (const char* v : {"DEFAULT", "1bit", "2bit", "4bit"}) values = AddStringToList(values, v);
  return values;
}
const char* EIIOptionDefault(const char* keyword) {
  return keyword && strcasecmp(keyword, "DataType") == 0 ? "DEFAULT" : nullptr;
}

StringList JP2OptionKeywords() {
  StringList keywords = nullptr;
  for (const char* k : {"Lossless", "QualityPercent", "Rweight", "ROI"}) keywords = AddStringToList(keywords, k);
  return keywords;
}
StringList JP2OptionValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "Lossless") != 0) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "Y"), "N");
}
const char* JP2OptionDefault(const char* keyword) {
  if (!keyword) return nullptr;
  if (strcasecmp(keyword, "Lossless") == 0) return "N";
  if (strcasecmp(keyword, "QualityPercent") == 0) return "20";
  if (strcasecmp(keyword, "Rweight") == 0) return "7";
  // ROI ends here: it is listed as a keyword but has no default.
  return nullptr;
}

// ---- records --------------------------------------------------------------------------

// Capability words by number, as the stubs list the ones that differ from
// the defaults.
void SetCapWords(GDBInfo_s* record, std::initializer_list<std::pair<int, int32_t>> words) {
  // Caps is treated as a row of 32-bit words: the pair {12, 3} writes 3 at byte 48. The numbers
  // therefore depend on the order of its members, and a number past its end would overwrite other
  // memory.
  auto* base = reinterpret_cast<unsigned char*>(&record->Caps);
  for (const auto& w : words) std::memcpy(base + w.first * sizeof(int32_t), &w.second, sizeof(int32_t));
}

void Name(GDBInfo_s* record, const char* shortName, const char* description) {
  // The short name is copied and cut to the field's size, while the description is kept as a
  // pointer. It must outlive the record, as the literals passed here do.
  std::snprintf(record->ShortName, sizeof record->ShortName, "%s", shortName);
  record->Description = description;
}

// A copy of a primary record under another number, offered in the lists
// of new and output formats.
void CopyAs(GDBInfo_s* record, const GDBInfo_s* primary, int (*test)(const GDBTestInfo*), const char* shortName,
            const char* description) {
  *record = *primary;
  // These come after the copy of the whole record, which would otherwise overwrite them. The copy
  // takes whatever functions the primary holds at this moment, including a plug-in's if it was
  // loaded.
  record->Test = test;
  Name(record, shortName, description);
  SetCapWords(record, {{29, 0}, {30, 0}});
}

GDBInfo_s* ADOCopy(int format, int (*test)(const GDBTestInfo*), const char* shortName, const char* description) {
  GDBInfo_s* record = GDBRegister(format);
  if (!record) return nullptr;
  GDBInfo_s* primary = GDBGetFormatInfo(160);
  if (!primary) primary = GDBRegister(160);
  CopyAs(record, primary, test, shortName, description);
  return record;
}

GDBInfo_s* DAOCopy(int format, int (*test)(const GDBTestInfo*), const char* shortName, const char* description) {
  // The result is ignored because null may just mean that 107 is registered already; the lookup
  // below decides.
  DAOBaseRegister();
  GDBInfo_s* primary = GDBGetFormatInfo(107);
  GDBInfo_s* record = GDBRegister(format);
  // A number that is already taken, as 153 may be after XLSADORegister, has its record overwritten
  // here, whereas ADOCopy gives up with null.
  if (!record) record = GDBGetFormatInfo(format);
  if (!primary || !record) return nullptr;
  CopyAs(record, primary, test, shortName, description);
  return record;
}

}  // namespace

// Returns the entry without calling it; Load runs it on the records. With the base name "ecwlink"
// and a release of 7 the file sought would be "ecwlink_7.so".
GDBPlugInEntry LoadGDBDynFormat(const char* displayName, const char* baseName, const char* entryName, int release,
                                const char* path) {
  // Plug-ins written "<base>_<release>.DLL" elsewhere are shared objects
  // here.
  std::string file = std::string(baseName ? baseName : "") + "_" + std::to_string(release) + ".so";
  // The symbol is asked for before the list of failures is consulted, so that list silences the
  // warning but does not block loading. The cast checks nothing: the entry must have the signature
  // of GDBPlugInEntry.
  if (void* address = IMPGetSymbol(file.c_str(), entryName)) return reinterpret_cast<GDBPlugInEntry>(address);
  // Failures are kept by file name, so one missing library warns once however many paths or
  // formats ask for it.
  if (FindEntryInStringList(gFailed, file.c_str()) >= 0) return nullptr;
  if (!IMPRegisteredForExit(ForgetFailures)) IMPAtExit(ForgetFailures);
  // Noted before the warning is raised, so the file counts as reported even if IMPError does not
  // return.
  gFailed = AddStringToList(gFailed, file.c_str());
  // A data-source name may carry a password (p=): the warning is seen and
  // logged, so it names the data set with the password masked.
  IMPError(-1, IMP_WARNING,
           NLSLookup("@UnableToFind_EXP_Shared_LIB_Open_FLN_Failed:Unable to find %s support shared libraries "
                     "(%s).\n  Open of %s failed.\n"),
           displayName ? displayName : "", file.c_str(), GDBMaskPassword(path).c_str());
  return nullptr;
}

// The template number must be that of the record whose Open the stub sets and that the plug-in
// fills. Another number would make LoadStub test the wrong record.
int ADOLoadPlugIn(const char* path) { return LoadStub<160>(kADO, path); }
int DAOLoadPlugIn(const char* path) { return LoadStub<107>(kDAO, path); }
int BIGLoadPlugIn(const char* path) { return LoadStub<158>(kBIG, path); }
int ECWLoadPlugIn(const char* path) { return LoadStub<134>(kECW, path); }
int EIILoadPlugIn(const char* path) { return LoadStub<58>(kEII, path); }
// Has no loaded test, so a further call runs the entry again; the probe and the Create forwarder
// go through LoadFakeOnce instead.
int FAKLoadPlugIn(const char* path) { return Load(kFAK, path); }
int JP2LoadPlugin(const char* path) { return LoadStub<172>(kJP2, path); }
// GMLRegister installs this function as the stub's Open. If it were not named here, LoadStub would
// take it for the plug-in's and report success without loading.
int GMLLoadPlugin(const char* path) { return LoadStub<173>(kGML, path, GDBOpenNotRegistered); }
int MITABLoadPlugin(const char* path) { return LoadStub<137>(kMITAB, path); }

FILE* GDBOpenNotRegistered(const char* path, const char*) {
  IMPError(-1, IMP_ERROR,
           NLSLookup("@CannotOpen_EXP_FormatNotRegistered:Cannot open %s. This format has not been correctly "
                     "registered.\n"),
           GDBMaskPassword(path ? path : "").c_str());
  return nullptr;
}

GDBInfo_s* ADORegister() {
  GDBInfo_s* r = GDBRegister(160);
  // When GDBRegister gives no record nothing is set, so functions already installed in an existing
  // one are kept.
  if (!r) return nullptr;
  Name(r, "ODBC", "ODBC");
  r->Test = ADOTest;
  r->Open = OpenPlaceholder<160>;
  r->GetLayer = GetLayerPlaceholder<160>;
  r->SetShape = SetShapePlaceholder<160>;
  SetCapWords(r, {{0, 0},
                  {6, 0},
                  {8, 1},
                  {9, 1},
                  {11, 1},
                  {14, 1},
                  {15, 1},
                  {17, 1},
                  {18, 1},
                  {22, 1},
                  {29, 1},
                  {30, 1},
                  {33, 1}});
  return r;
}

// Shares everything but the test, the names and words 29 and 30 with record 160. ADOLoadPlugIn
// judges by that record's Open, not by this one's.
GDBInfo_s* DBADORegister() { return ADOCopy(163, DBADOTest, "DB", "Corel Paradox"); }

GDBInfo_s* XLSADORegister() { return ADOCopy(153, XLSADOTest, "XLS", "Microsoft Excel"); }

GDBInfo_s* DAOBaseRegister() {
  GDBInfo_s* r = GDBRegister(107);
  if (!r) return nullptr;
  Name(r, "DAO", "Data Access Objects");
  r->Test = DAOTest;
  // The forwarder loads the plug-in when a creation is asked for, so a data set can be made before
  // any probe has matched.
  r->Create = CreateForwarder<107, DAOLoadPlugIn>;
  r->Open = OpenPlaceholder<107>;
  r->GetLayer = GetLayerPlaceholder<107>;
  r->SetShape = SetShapePlaceholder<107>;
  SetCapWords(r,
              {{0, 0}, {4, 1}, {7, 1}, {8, 1}, {9, 1}, {14, 1}, {15, 1}, {17, 1}, {18, 1}, {22, 1}, {29, 1}, {30, 1}});
  return r;
}

GDBInfo_s* MDBDAORegister() { return DAOCopy(152, MDBDAOTest, "MDB", "Microsoft Access"); }

GDBInfo_s* XLSDAORegister() { return DAOCopy(153, XLSDAOTest, "XLS", "Microsoft Excel"); }

GDBInfo_s* BIGIDEARegister() {
  GDBInfo_s* r = GDBRegister(158);
  if (!r) return nullptr;
  Name(r, "BIG", "BigIdea");
  r->Test = BIGTest;
  r->Create = CreateForwarder<158, BIGLoadPlugIn>;
  r->Open = OpenPlaceholder<158>;
  r->GetLayer = GetLayerPlaceholder<158>;
  SetCapWords(r, {{0, 0}, {4, 1}, {7, 1}, {8, 1}, {11, 1}, {15, 1}, {17, 1}, {18, 1}, {30, 1}, {31, 1}, {32, 1}});
  return r;
}

GDBInfo_s* ECWRegister() {
  GDBInfo_s* r = GDBRegister(134);
  if (!r) return nullptr;
  Name(r, "ECW", "ER Mapper Compressed Raster");
  r->Test = ECWTest;
  r->Create = CreateForwarder<134, ECWLoadPlugIn>;
  r->Open = OpenPlaceholder<134>;
  r->ByteChanIO = ByteChanIOPlaceholder<134>;
  // Set in the stub itself, so the creation options can be listed before the plug-in is loaded.
  r->GetOptionKeywords = ECWOptionKeywords;
  r->GetOptionKeywordValues = ECWOptionValues;
  r->GetOptionKeywordDefault = ECWOptionDefault;
  SetCapWords(r, {{12, 3}});
  return r;
}

GDBInfo_s* EIIRegister() {
  GDBInfo_s* r = GDBRegister(58);
  if (!r) return nullptr;
  Name(r, "IMG", "Erdas Imagine Image");
  r->Test = EIITest;
  r->Create = CreateForwarder<58, EIILoadPlugIn>;
  r->Open = OpenPlaceholder<58>;
  r->ByteChanIO = ByteChanIOPlaceholder<58>;
  r->PctIO = PctIOPlaceholder<58>;
  r->GetOptionKeywords = EIIGetOptionKeywords;
  r->GetOptionKeywordValues = EIIOptionValues;
  r->GetOptionKeywordDefault = EIIOptionDefault;
  return r;
}

GDBInfo_s* FAKRegister() {
  GDBInfo_s* r = GDBRegister(180);
  if (!r) return nullptr;
  Name(r, "FAK", "Fake File");
  r->Test = FAKTest;
  r->Create = CreateForwarder<180, LoadFakeOnce>;
  r->Open = OpenPlaceholder<180>;
  r->ByteChanIO = ByteChanIOPlaceholder<180>;
  r->GcpIO = GcpIOPlaceholder<180>;
  r->PctIO = PctIOPlaceholder<180>;
  return r;
}

GDBInfo_s* JP2Register() {
  GDBInfo_s* r = GDBRegister(172);
  if (!r) return nullptr;
  Name(r, "JP2", "JPEG 2000");
  r->Test = JP2Test;
  r->Create = CreateForwarder<172, JP2LoadPlugin>;
  r->Open = OpenPlaceholder<172>;
  r->ByteChanIO = ByteChanIOPlaceholder<172>;
  r->PctIO = PctIOPlaceholder<172>;
  r->GcpIO = GcpIOPlaceholder<172>;
  r->GetOptionKeywords = JP2OptionKeywords;
  r->GetOptionKeywordValues = JP2OptionValues;
  r->GetOptionKeywordDefault = JP2OptionDefault;
  SetCapWords(r, {{13, 0}, {24, 0}});
  return r;
}

GDBInfo_s* GMLRegister() {
  GDBInfo_s* r = GDBRegister(173);
  if (!r) return nullptr;
  Name(r, "GML", "OGC GML");
  r->Test = GMLTest;
  r->Create = CreateForwarder<173, GMLLoadPlugin>;
  // Must stay in step with the third argument in GMLLoadPlugin, which is how the stub is
  // recognised.
  r->Open = GDBOpenNotRegistered;
  r->GetLayer = GetLayerPlaceholder<173>;
  r->SetShape = SetShapePlaceholder<173>;
  return r;
}

GDBInfo_s* MITABRegister() {
  GDBInfo_s* r = GDBRegister(137);
  if (!r) return nullptr;
  Name(r, "TAB", "MapInfo Table's");
  r->Test = MITABTest;
  r->Create = CreateForwarder<137, MITABLoadPlugin>;
  r->Open = OpenPlaceholder<137>;
  r->GetLayer = GetLayerPlaceholder<137>;
  // Word 12 is 1 here and 3 in the ECW record, so the words hold values and are not plain
  // switches.
  SetCapWords(r, {{8, 1}, {10, 1}, {12, 1}, {16, 1}, {18, 1}, {19, 1}, {20, 1}, {23, 1}});
  return r;
}
