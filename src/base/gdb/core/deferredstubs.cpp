// The stubs' probes (path prefixes, extensions and header texts), placeholders, loaders, forwarding creates,
// creation options and records, one registration per format.
#include "base/gdb/core/deferredstubs.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"

namespace {

// ---- the plug-ins ---------------------------------------------------------------------

// A plug-in entry and the one record it fills.
struct PlugIn {
  int format;
  const char* display;
  const char* base;
  const char* entry;
};

constexpr PlugIn kOGDI = {118, "OGDI", "ogdilink", "OGDIFullRegister"};
constexpr PlugIn kORA = {70, "Oracle", "oralink", "ORAFULLRegister"};
constexpr PlugIn kRPF = {181, "RPF", "rpflink", "RPFFullRegister"};
constexpr PlugIn kSDE = {154, "ArcSDE", "sdelink", "SDEFULLRegister"};
constexpr PlugIn kSDS = {174, "SDS", "sdslink", "SDSFULLRegister"};
constexpr PlugIn kSDTS = {133, "SDTS", "sdtslink", "SDTSFullRegister"};
constexpr PlugIn kSID = {125, "Mr SId", "mrsidlink", "SIDFullRegister"};
constexpr PlugIn kTDB = {7, "TIFF", "tifflink", "TDBFULLRegister"};
// The Titan plug-in has one entry for each of its two formats.
constexpr PlugIn kTMG = {178, "Titan", "titanlink", "TitanImgFullRegister"};
constexpr PlugIn kRLY = {177, "Titan", "titanlink", "TitanFullRegister"};
constexpr PlugIn kVTX = {63, "VEMBL top/vtx", "toplink", "TopVtxFullRegister"};
constexpr PlugIn kURL = {166, "URL", "urllink", "URLFULLRegister"};
constexpr PlugIn kWCS = {167, "WCS", "urllink", "WCSFULLRegister"};
constexpr PlugIn kWMS = {164, "WMS", "urllink", "WMSFULLRegister"};

// Set once the RPF plug-in has been loaded: its record has no placeholder
// Open to tell by.
bool gRPFLoaded = false;

// The plug-in's entry of that name, or null. The data-set name only goes
// into the warning about a missing plug-in: connection texts show no
// password there.
GDBPlugInEntry EntryOf(const PlugIn& plugIn, const char* entryName, const char* path) {
  std::string shown = GDBMaskPassword(path ? path : "");
  return LoadGDBDynFormat(plugIn.display, plugIn.base, entryName, GDB_PLUGIN_RELEASE, shown.c_str());
}

// Loads the plug-in and lets its entry fill the record: 1, or 0 when the
// plug-in or its entry is missing (warned about once per file).
int Fill(const PlugIn& plugIn, const char* path) {
  GDBPlugInEntry entry = EntryOf(plugIn, plugIn.entry, path);
  if (!entry) return 0;
  if (GDBInfo_s* record = GDBGetFormatInfo(plugIn.format)) entry(record);
  return 1;
}

// ---- placeholders -----------------------------------------------------------------------

// Each stub has Open placeholders of its own (the format is part of their
// bodies), so that its loader can tell them from the plug-in's Open.
template <const PlugIn& P>
FILE* NoOpen(const char* path, const char*) {
  DebugOver(3, "<stub %d: Open(%s) before its plug-in is loaded>\n", P.format, path ? path : "");
  return nullptr;
}

// The Open of formats whose data sets nothing else opens: reached only
// when the record was tried without its probe loading the plug-in.
template <const PlugIn& P>
FILE* RefusedOpen(const char* path, const char* mode) {
  DebugOver(3, "<stub %d: Open(%s) refused>\n", P.format, path ? path : "");
  return GDBOpenNotRegistered(path, mode);
}

GDBLayer_t* NoLayer(FILE*, int) { return nullptr; }
int NoByteChanIO(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 0; }
int NoPctIO(FILE*, int, int, uint8_t*) { return 0; }
int NoBitmapIO(FILE*, int, int, int, int, int, int, uint8_t*, int, int) { return 0; }
int NoGcpIO(FILE*, int, int, int*, char*, char*, char*, char*, int*, double*, double*, double*, double*, double*,
            double*) {
  return 0;
}

// The loader of a stub: nothing to load once the record's Open is no
// longer one of the stub's placeholders.
template <const PlugIn& P>
int Load(const char* path) {
  const GDBInfo_s* record = GDBGetFormatInfo(P.format);
  if (record && record->Open && record->Open != NoOpen<P> && record->Open != RefusedOpen<P>) return 1;
  return Fill(P, path);
}

// Creating a data set of the format loads the plug-in and hands the call
// to the Create it installed.
template <const PlugIn& P>
FILE* DeferredCreate(const char* name, int pixels, int lines, int channels, int dataType, const char* options) {
  if (!Load<P>(name)) return nullptr;
  GDBInfo_s* record = GDBGetFormatInfo(P.format);
  // A plug-in that left this forwarder in place cannot create: calling it
  // again would never end.
  if (!record || !record->Create || record->Create == DeferredCreate<P>) return nullptr;
  return record->Create(name, pixels, lines, channels, dataType, options);
}

// ---- probe helpers ----------------------------------------------------------------------

bool StartsWith(const char* path, const char* prefix) {
  return path && strncasecmp(path, prefix, std::strlen(prefix)) == 0;
}

bool IsFile(const GDBTestInfo* p) { return p->kind == GDB_PROBE_FILE && p->path && p->header; }

std::string ExtensionOf(const char* path) {
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_PARSE));
  return glob && glob->extension ? glob->extension : "";
}

bool Exists(const std::string& path) {
  struct stat status;
  return DKStat(path.c_str(), &status) == 1;
}

// The header bytes read hold the text (they may hold zero bytes).
bool HeaderHas(const GDBTestInfo* p, const char* text) {
  const char* begin = p->header;
  const char* end = begin + p->headerLength;
  return std::search(begin, end, text, text + std::strlen(text)) != end;
}

// What GDBTestOpen makes of the same name with another extension.
int TestOpenAs(const char* path, const char* extension) {
  HeapText other(IMPSetExtension(path, extension));
  return other ? GDBTestOpen(other.get()) : 0;
}

// ---- probes -----------------------------------------------------------------------------

}  // namespace

std::string OGDIAddress(const char* path) {
  std::string copy = path, suffix;
  size_t cut = copy.find("::Matrix:");
  if (cut == std::string::npos) cut = copy.find("::Image:");
  if (cut != std::string::npos) {
    suffix = copy.substr(cut);
    copy.erase(cut);
  }
  GlobPtr glob(IMPFile2Glob(copy.c_str(), IMP_PATH_PARSE));
  struct stat status;
  if (!glob || DKStat(copy.c_str(), &status) != 1) return "";
  std::string kind, dataSet, tail;
  if (S_ISDIR(status.st_mode)) {
    if (Exists(copy + "/cat"))
      kind = "VRF";
    else if (Exists(copy + "/../DMED"))
      kind = "DTED";
    else
      return "";
    dataSet = copy;
  } else {
    if (strcasecmp(glob->name, "cat") == 0) {
      kind = "VRF";
    } else if (strcasecmp(glob->name, "DMED") == 0) {
      kind = "DTED";
      tail = "/DTED";
    } else {
      return "";
    }
    HeapText directory(IMPGetPath(glob.get(), IMP_PATH_HOST));
    dataSet = directory ? directory.get() : "";
    if (!dataSet.empty() && (dataSet.back() == '/' || dataSet.back() == '\\')) dataSet.pop_back();
  }
  return "gltp:/" + kind + "/" + dataSet + tail + suffix;
}

namespace {

int OGDITest(const GDBTestInfo* p) {
  if (!p->path) return 0;
  bool address = !OGDIAddress(p->path).empty();
  if (p->kind == GDB_PROBE_MISSING && StartsWith(p->path, "gltp:")) address = true;
  return address ? Load<kOGDI>(p->path) : 0;
}

// "ORA:" alone, blanks and tabs around it ignored: the database itself.
bool IsWholeOracleDatabase(const char* path) {
  std::string text = path;
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  return strcasecmp(text.substr(first, last - first + 1).c_str(), "ORA:") == 0;
}

int ORATest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !StartsWith(p->path, "ORA:")) return 0;
  if (!IsWholeOracleDatabase(p->path)) {
    // A table is only claimed when the database has it. The loader answers
    // any entry as a registration entry; this one has a type of its own.
    GDBPlugInEntry entry = EntryOf(kORA, "ORATableExists", p->path);
    auto tableExists = reinterpret_cast<int (*)(const char*)>(reinterpret_cast<void (*)()>(entry));
    if (!tableExists || !tableExists(p->path)) return 0;
  }
  return Load<kORA>(p->path);
}

int RPFTest(const GDBTestInfo* p) {
  if (!p->path || !IMPRegex("*a.toc*", p->path, 0)) return 0;
  if (gRPFLoaded) return 1;
  gRPFLoaded = Fill(kRPF, p->path) == 1;
  return gRPFLoaded ? 1 : 0;
}

int SDETest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !StartsWith(p->path, "SDE:")) return 0;
  return Load<kSDE>(p->path);
}

int SDSTest(const GDBTestInfo* p) {
  if (!IsFile(p) || p->headerLength < 32 || strcasecmp(ExtensionOf(p->path).c_str(), "sds") != 0) return 0;
  return Load<kSDS>(p->path);
}

int SDTSTest(const GDBTestInfo* p) {
  if (!IsFile(p)) return 0;
  std::string path = p->path;
  bool catalogue = path.find("CATD.DDF") != std::string::npos || path.find("catd.ddf") != std::string::npos;
  if (!catalogue) {
    // Another module of a transfer: its name ends in the four-letter
    // module code and ".DDF", in place of which the catalogue has "CATD".
    if (strcasecmp(ExtensionOf(p->path).c_str(), "ddf") != 0 || path.size() < 8) return 0;
    if (!Exists(path.substr(0, path.size() - 8) + "CATD.DDF")) return 0;
  }
  return Load<kSDTS>(p->path);
}

int SIDTest(const GDBTestInfo* p) {
  if (!IsFile(p)) return 0;
  std::string extension = ExtensionOf(p->path);
  // A world file goes with the raster of the same name.
  if (extension == "sdw") return TestOpenAs(p->path, "sid") == kSID.format ? 1 : 0;
  if (extension != "sid" || p->headerLength < 4 || strncasecmp(p->header, "msid", 4) != 0) return 0;
  return Load<kSID>(p->path);
}

int TDBTest(const GDBTestInfo* p) {
  if (p->kind == GDB_PROBE_MISSING) {
    if (!p->path || (!StartsWith(p->path, "TIFF:") && !std::strstr(p->path, "(Page:"))) return 0;
    return Load<kTDB>(p->path);
  }
  if (!IsFile(p)) return 0;
  bool mapInfoRaster = strcasecmp(ExtensionOf(p->path).c_str(), "TAB") == 0 && HeaderHas(p, "Type \"RASTER\"") &&
                       (HeaderHas(p, ".tif") || HeaderHas(p, ",TIF"));
  bool tiff = p->headerLength >= 2 && (std::memcmp(p->header, "MM", 2) == 0 || std::memcmp(p->header, "II", 2) == 0);
  if (!mapInfoRaster && !tiff) return 0;
  return Load<kTDB>(p->path);
}

int TMGTest(const GDBTestInfo* p) {
  if (!IsFile(p) || ExtensionOf(p->path) != "tmg") return 0;
  return Load<kTMG>(p->path);
}

int RLYTest(const GDBTestInfo* p) {
  if (!IsFile(p) || ExtensionOf(p->path) != "tms" || p->headerLength < 4) return 0;
  if (p->header[0] != 0 || p->header[1] != 0 || p->header[2] != 'T' || p->header[3] != 'T') return 0;
  // The layer's rasters are kept in a folder beside it.
  GlobPtr glob(IMPFile2Glob(p->path, IMP_PATH_PARSE));
  if (!glob) return 0;
  HeapText directory(IMPGetPath(glob.get(), IMP_PATH_HOST));
  std::string rasters = std::string(directory ? directory.get() : "") + glob->name + ".RAS";
  if (!IMPIsDirectory(rasters.c_str())) return 0;
  return Load<kRLY>(p->path);
}

int VTXTest(const GDBTestInfo* p) {
  if (!IsFile(p)) return 0;
  std::string extension = ExtensionOf(p->path);
  // Vectors go with the topology file of the same name, whose extension is
  // in upper case beside an upper-case one.
  if (strcasecmp(extension.c_str(), "vtx") == 0)
    return TestOpenAs(p->path, extension == "VTX" ? "TOP" : "top") == kVTX.format ? 1 : 0;
  if (strcasecmp(extension.c_str(), "top") != 0 || p->headerLength < 7) return 0;
  if (strncasecmp(p->header, " v5.000", 7) != 0 && strncasecmp(p->header, "v5.000", 6) != 0) return 0;
  return Load<kVTX>(p->path);
}

int URLTest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !StartsWith(p->path, "URL")) return 0;
  return Load<kURL>(p->path);
}

// The server plug-ins are filled again for every server they accept.
int WCSTest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !StartsWith(p->path, "WCS")) return 0;
  return Fill(kWCS, p->path);
}

int WMSTest(const GDBTestInfo* p) {
  if (p->kind != GDB_PROBE_MISSING || !StartsWith(p->path, "WMS:")) return 0;
  return Fill(kWMS, p->path);
}

// ---- creation options -------------------------------------------------------------------

StringList ListOf(std::initializer_list<const char*> texts) {
  StringList list = nullptr;
  for (const char* text : texts) list = AddStringToList(list, text);
  return list;
}

bool Is(const char* keyword, const char* name) { return keyword && strcasecmp(keyword, name) == 0; }

StringList ORAOptionKeywords() { return ListOf({"TABLE"}); }
StringList ORAOptionValues(const char* keyword) { return Is(keyword, "TABLE") ? ListOf({"Y", "N"}) : nullptr; }
const char* ORAOptionDefault(const char* keyword) { return Is(keyword, "TABLE") ? "N" : nullptr; }

StringList TDBOptionKeywords() { return ListOf({"Interleaving", "Compression", "WORLD", "NOGEOTIFF", "MAPINFO"}); }
StringList TDBOptionValues(const char* keyword) {
  if (Is(keyword, "Interleaving")) return ListOf({"BAND", "PIXEL", "TILED#"});
  if (Is(keyword, "Compression")) return ListOf({"NONE", "JPEG#", "PACKBITS", "FAX3", "FAX4"});
  if (Is(keyword, "WORLD") || Is(keyword, "NOGEOTIFF") || Is(keyword, "MAPINFO")) return ListOf({"Y", "N"});
  return nullptr;
}
const char* TDBOptionDefault(const char* keyword) {
  if (Is(keyword, "Interleaving")) return "PIXEL";
  if (Is(keyword, "TILED#")) return "112";
  if (Is(keyword, "Compression")) return "NONE";
  if (Is(keyword, "JPEG#")) return "75";
  if (Is(keyword, "WORLD") || Is(keyword, "NOGEOTIFF") || Is(keyword, "MAPINFO")) return "N";
  return nullptr;
}

// ---- records ----------------------------------------------------------------------------

// Reserves the record and gives it its probe and names; null when taken.
GDBInfo_s* Reserve(int format, int (*test)(const GDBTestInfo*), const char* shortName, const char* description) {
  GDBInfo_s* record = GDBRegister(format);
  if (!record) return nullptr;
  record->Test = test;
  std::snprintf(record->ShortName, sizeof record->ShortName, "%s", shortName);
  record->Description = description;
  return record;
}

// A database of attribute tables, updated in place, queried by the server.
void DatabaseCaps(GDBCaps_t& c) {
  c.HasGeometry = 0;
  c.HasAttributes = 1;
  c.CapWord4 = 1;
  c.CapWord5 = 0;
  c.CapWord6 = 1;
  c.CanModifyShapes = 1;
  c.UpdateModeDefault = 1;
  c.CanModifyAttributes = 0;
  c.MaxLayers = 1;
  c.CanModifyOverlayOutput = 0;
  c.CapWord14 = 0;
  c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = 1;
  c.CapWord19 = 0;
  c.CapWord21 = 0;
  c.ShapesHandedOver = 0;
  c.CapWord26 = c.CapWord27 = 0;
  c.TypedQueryPushDown = 1;
  c.QueryPushDown = 1;
  c.NameIsNotPath = 1;
  c.NoCreateList = 0;
  c.NoFileMask = 0;
}

// A remote server: nothing to create, no files to pick.
void ServerCaps(GDBCaps_t& c) {
  c.NoCreateList = 1;
  c.NoFileMask = 1;
  c.HasGeometry = c.HasAttributes = 0;
  c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
  c.MaxLayers = 0;
  c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 0;
  c.CapWord21 = c.ShapesHandedOver = c.CapWord26 = c.CapWord27 = 0;
  c.NameIsNotPath = 0;
}

template <const PlugIn& P>
GDBInfo_s* ServerRegister(int (*test)(const GDBTestInfo*), const char* shortName, const char* description) {
  GDBInfo_s* r = Reserve(P.format, test, shortName, description);
  if (!r) return nullptr;
  r->Open = NoOpen<P>;
  r->ByteChanIO = NoByteChanIO;
  ServerCaps(r->Caps);
  return r;
}

}  // namespace

GDBInfo_s* OGDIRegister() {
  GDBInfo_s* r = Reserve(kOGDI.format, OGDITest, "OGD", "OGDI Data Server");
  if (!r) return nullptr;
  r->Open = RefusedOpen<kOGDI>;
  r->Caps.NoCreateList = 1;
  r->Caps.NoFileMask = 1;
  return r;
}

GDBInfo_s* ORARegister() {
  GDBInfo_s* r = Reserve(kORA.format, ORATest, "ORA", "Oracle");
  if (!r) return nullptr;
  r->Open = NoOpen<kORA>;
  r->GetLayer = NoLayer;
  r->ByteChanIO = NoByteChanIO;
  r->Create = DeferredCreate<kORA>;
  r->GetOptionKeywords = ORAOptionKeywords;
  r->GetOptionKeywordValues = ORAOptionValues;
  r->GetOptionKeywordDefault = ORAOptionDefault;
  DatabaseCaps(r->Caps);
  return r;
}

GDBInfo_s* RPFRegister() {
  GDBInfo_s* r = Reserve(kRPF.format, RPFTest, "RPF", "RPF File");
  if (!r) return nullptr;
  std::snprintf(r->Extension, sizeof r->Extension, "%s", "toc");
  return r;
}

GDBInfo_s* SDERegister() {
  GDBInfo_s* r = Reserve(kSDE.format, SDETest, "SDE", "ESRI SDE");
  if (!r) return nullptr;
  r->Open = NoOpen<kSDE>;
  r->GetLayer = NoLayer;
  r->Create = DeferredCreate<kSDE>;
  DatabaseCaps(r->Caps);
  r->Caps.NoFileMask = 1;
  r->Caps.NameIsNotPath = 0;
  return r;
}

GDBInfo_s* SDSRegister() {
  GDBInfo_s* r = Reserve(kSDS.format, SDSTest, "SDS", "Helcial SDS");
  if (!r) return nullptr;
  r->Open = NoOpen<kSDS>;
  r->Create = DeferredCreate<kSDS>;
  return r;
}

GDBInfo_s* SDTSRegister() {
  GDBInfo_s* r = Reserve(kSDTS.format, SDTSTest, "DDF", "SDTS Catalog Directory Files");
  if (!r) return nullptr;
  r->Open = NoOpen<kSDTS>;
  return r;
}

GDBInfo_s* SIDRegister() {
  GDBInfo_s* r = Reserve(kSID.format, SIDTest, "SID", "MrSID Raster");
  if (!r) return nullptr;
  r->Open = NoOpen<kSID>;
  r->ByteChanIO = NoByteChanIO;
  return r;
}

GDBInfo_s* TDBRegister() {
  GDBInfo_s* r = Reserve(kTDB.format, TDBTest, "TIF", "TIFF 6.0");
  if (!r) return nullptr;
  r->Open = NoOpen<kTDB>;
  r->ByteChanIO = NoByteChanIO;
  r->PctIO = NoPctIO;
  r->BitmapIO = NoBitmapIO;
  r->GcpIO = NoGcpIO;
  r->Create = DeferredCreate<kTDB>;
  r->GetOptionKeywords = TDBOptionKeywords;
  r->GetOptionKeywordValues = TDBOptionValues;
  r->GetOptionKeywordDefault = TDBOptionDefault;
  r->Caps.CapWord23 = 0;
  r->Caps.MaxChannels = 0;
  return r;
}

GDBInfo_s* TitanRegister() {
  GDBInfo_s* last = nullptr;
  if (GDBInfo_s* r = Reserve(kTMG.format, TMGTest, "TMG", "Titan Raster")) {
    r->Open = NoOpen<kTMG>;
    r->ByteChanIO = NoByteChanIO;
    last = r;
  }
  if (GDBInfo_s* r = Reserve(kRLY.format, RLYTest, "RLY", "Titan Raster")) {
    r->Open = NoOpen<kRLY>;
    r->ByteChanIO = NoByteChanIO;
    last = r;
  }
  return last;
}

GDBInfo_s* VTXRegister() {
  GDBInfo_s* r = Reserve(kVTX.format, VTXTest, "vtx", "VEMBL Internal Vectors");
  if (!r) return nullptr;
  r->Open = RefusedOpen<kVTX>;
  return r;
}

GDBInfo_s* URLRegister() {
  GDBInfo_s* r = ServerRegister<kURL>(URLTest, "URL", "OGC URL");
  if (r) r->GetLayer = NoLayer;
  return r;
}

GDBInfo_s* WCSRegister() { return ServerRegister<kWCS>(WCSTest, "WCS", "OGC Web Coverage Server"); }

GDBInfo_s* WMSRegister() { return ServerRegister<kWMS>(WMSTest, "WMS", "OGC Web Map Server"); }
