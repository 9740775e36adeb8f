// The Ilwis definition-file readers: lines and sections, companion files found in any letter case, and the
// coordinate-system file with its projections.
#include "base/gdbfrmts/ilwis/ilwisobject.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Success of stat is the whole test, so a folder of that name counts as existing too.
bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// The length is tested first, so a line shorter than the prefix is turned down before any
// comparison. Letter case is ignored over the prefix only; what follows it plays no part.
bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.size() >= prefix.size() && strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The value of the first line anywhere in the file that begins with the
// key and its equals sign.
bool AnyValue(const std::vector<std::string>& lines, const char* key, std::string* value) {
  // With the equals sign in the prefix, "Zone" cannot match a line such as "Zones=4". The value is
  // everything after the sign, blanks included. Section lines are not looked at, unlike in
  // IlwisSectionValue.
  const std::string prefix = std::string(key) + "=";
  for (const std::string& line : lines)
    if (StartsWith(line, prefix)) {
      *value = line.substr(prefix.size());
      return true;
    }
  return false;
}

}  // namespace

std::vector<std::string> IlwisReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // Binary mode leaves carriage returns in the lines, and the loop below strips them, so files
  // with either kind of line end read alike. A file that cannot be opened fails the first getline
  // and gives an empty list.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One pass with a flag that says whether the current line lies in the wanted section. On false the
// value is not touched; the readers below count on that to leave the places of missing keys as
// they were.
bool IlwisSectionValue(const std::vector<std::string>& lines, const char* section, const char* key,
                       std::string* value) {
  const std::string prefix = std::string(key) + "=";
  bool inside = false;
  for (const std::string& line : lines) {
    // Any line that opens with a bracket ends the section before it. The whole line must equal the
    // section name, and a section that occurs twice is searched both times.
    if (!line.empty() && line[0] == '[') {
      inside = strcasecmp(line.c_str(), section) == 0;
      continue;
    }
    if (inside && StartsWith(line, prefix)) {
      *value = line.substr(prefix.size());
      return true;
    }
  }
  return false;
}

bool IlwisSectionHasLine(const std::vector<std::string>& lines, const char* section, const char* wanted) {
  bool inside = false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      inside = strcasecmp(line.c_str(), section) == 0;
      continue;
    }
    // The whole line is compared here, not just its beginning, so a trailing blank or a longer
    // value is no match.
    if (inside && strcasecmp(line.c_str(), wanted) == 0) return true;
  }
  return false;
}

std::string IlwisDataFile(const std::string& base, const std::string& name) {
  if (name.empty()) return "";
  // Either kind of slash ends the folder, and the separator stays with it: "maps/a.mpa" gives
  // "maps/". A base without a folder gives an empty one, so the name is then looked up from the
  // current directory.
  const size_t slash = base.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  // A name that is a path of its own stands as it is.
  const bool absolute = name[0] == '/' || name[0] == '\\';
  std::string written = absolute ? name : folder + name;
  if (Exists(written)) return written;
  // Only the name changes case; the folder of the base stays as given. For a name that is a path
  // of its own, its folders change case with it.
  std::string changed = name;
  for (char& c : changed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string tried = absolute ? changed : folder + changed;
  if (Exists(tried)) return tried;
  for (char& c : changed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  tried = absolute ? changed : folder + changed;
  if (Exists(tried)) return tried;
  // A failed search still returns a path, the one in small letters. Callers notice the missing
  // file when they read it: IlwisReadLines then gives no lines.
  IMPError(-1, IMP_WARNING,
           NLSLookup("@UnableFindDataFileForBase_FLN_Expected_FLN_:Unable to find the data file corresponding "
                     "to\nrequested base file (%s).\nExpected data filename is `%s'."),
           base.c_str(), tried.c_str());
  return tried;
}

void ReadIlwisCoordSystem(const std::string& base, const std::string& name, ProjInfo_t* p) {
  if (name.empty()) return;
  const std::vector<std::string> lines = IlwisReadLines(IlwisDataFile(base, name));
  // A missing or empty file leaves the projection exactly as the caller set it up.
  if (lines.empty()) return;
  std::string projection;
  AnyValue(lines, "Projection", &projection);
  // A key that is absent keeps the parameter already in its slot, while a value that is not a
  // number becomes 0.
  const auto parameter = [&](const char* key, int index) {
    std::string v;
    if (AnyValue(lines, key, &v)) p->parms[index] = std::atof(v.c_str());
  };
  // Each letter is a slot in both kKeys and the projection's parameters: 'g' is 6, "False
  // Easting", and 'o' is 14, "Azimuth". The letters must stay within 'a' to 'o', as kKeys has 15
  // entries.
  struct Known {
    const char* name;
    const char* geosys;
    const char* parameters;  // indexes, as letters from 'a' = 0
  } known[] = {{"Albers EqualArea Conic", "ACEA D000", "ghcdef"},
               {"Azimuthal Equidistant", "AE D000", "ghcd"},
               {"Equidistant Conic", "EC D000", "ghcdef"},
               {"Lambert Azimuthal EqualArea", "LAEA D000", "ghcd"},
               {"Lambert Conformal Conic", "LCC D000", "ghcdef"},
               {"Miller Cylindrical", "MC D000", "ghcd"},
               {"Mercator", "MER D000", "ghcd"},
               {"Oblique Mercator", "OM D000", "ghcdoi"},
               {"PolyConic", nullptr, "ghc"},
               {"Robinson", "ROB D000", "ghcd"},
               {"Stereographic", "SG D000", "ghcdi"},
               {"Sinusoidal", "SIN D000", "ghcd"},
               {"Transverse Mercator", "TM D000", "ghcdi"}};
  static const char* const kKeys[15] = {nullptr,
                                        nullptr,
                                        "Central Meridian",
                                        "Central Parallel",
                                        "Standard Parallel 1",
                                        "Standard Parallel 2",
                                        "False Easting",
                                        "False Northing",
                                        "Scale Factor",
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "Azimuth"};
  // An empty string means that no system was found; the last step then skips decoding and leaves
  // the projection's system as it was.
  char geosys[20] = {};
  // UTM is built from its zone instead of the table, with a negative number for the south:
  // "Zone=33" with "Northern Hemisphere=no" becomes "UTM -33 D000". No parameters are read in this
  // branch.
  if (strcasecmp(projection.c_str(), "utm") == 0) {
    std::string zone;
    int number = AnyValue(lines, "Zone", &zone) ? std::atoi(zone.c_str()) : 0;
    for (const std::string& line : lines)
      if (strcasecmp(line.c_str(), "Northern Hemisphere=no") == 0) number = -number;
    // Zone 0 stands for a missing or unreadable zone, and no system is set for it.
    if (number != 0) std::snprintf(geosys, sizeof geosys, "UTM %d D000", number);
  } else {
    for (const Known& k : known) {
      if (strcasecmp(projection.c_str(), k.name) != 0) continue;
      // PolyConic has no system string: its parameters are still read below, but the system itself
      // is not changed. A projection that is not in the table changes nothing at all.
      if (k.geosys) std::snprintf(geosys, sizeof geosys, "%s", k.geosys);
      for (const char* q = k.parameters; *q; ++q) {
        const int index = *q - 'a';
        if (kKeys[index]) parameter(kKeys[index], index);
      }
    }
  }
  if (geosys[0]) DecodeGeosys(geosys, p->geosys);
}

void ReadIlwisHeader(const std::vector<std::string>& lines, std::string* description, std::string* type,
                     double* version) {
  std::string v;
  // Each output may be null when the caller has no use for it, as in ReadIlwisDomain, which asks
  // for the type alone.
  if (description && IlwisSectionValue(lines, "[Ilwis]", "Description", &v)) *description = v;
  if (type && IlwisSectionValue(lines, "[Ilwis]", "Type", &v)) *type = v;
  if (version && IlwisSectionValue(lines, "[Ilwis]", "Version", &v)) *version = std::atof(v.c_str());
}

void ReadIlwisBaseMap(const std::vector<std::string>& lines, const char* section, std::string* coordSystem,
                      GDBVertex* minimum, GDBVertex* maximum, std::string* domain, std::string* type,
                      std::string* attributeTable) {
  std::string v;
  if (coordSystem && IlwisSectionValue(lines, section, "CoordSystem", &v)) *coordSystem = v;
  // Both corners must be asked for, or neither is read. Without the key they keep their values;
  // only a value that does not parse clears them.
  if (minimum && maximum && IlwisSectionValue(lines, section, "CoordBounds", &v)) {
    double c[4];
    // The order is the two coordinates of the minimum, then the two of the maximum: "0 10 200 50"
    // gives (0, 10) and (200, 50).
    if (std::sscanf(v.c_str(), "%lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3]) == 4) {
      *minimum = GDBVertex{c[0], c[1], 0};
      *maximum = GDBVertex{c[2], c[3], 0};
    } else {
      *minimum = *maximum = GDBVertex{0, 0, 0};
    }
  }
  if (domain && IlwisSectionValue(lines, section, "Domain", &v)) *domain = v;
  if (type && IlwisSectionValue(lines, section, "Type", &v)) *type = v;
  if (attributeTable && IlwisSectionValue(lines, section, "AttributeTable", &v)) *attributeTable = v;
}

void ReadIlwisSegmentMap(const std::vector<std::string>& lines, double* alfa, double* beta1, double* beta2,
                         std::string* storeType) {
  std::string v;
  // Callers must set their defaults beforehand, since a missing key writes nothing. A value that
  // is not a number reads as 0.
  if (alfa && IlwisSectionValue(lines, "[SegmentMap]", "alfa", &v)) *alfa = std::atof(v.c_str());
  if (beta1 && IlwisSectionValue(lines, "[SegmentMap]", "Beta1", &v)) *beta1 = std::atof(v.c_str());
  if (beta2 && IlwisSectionValue(lines, "[SegmentMap]", "Beta2", &v)) *beta2 = std::atof(v.c_str());
  if (storeType && IlwisSectionValue(lines, "[SegmentMap]", "Type", &v)) *storeType = v;
}

// The store must come in empty: columns and their types are appended, so a second fill would put
// the lists out of step. The data file is only named here, not opened.
bool ReadIlwisTableStore(const std::string& path, bool topology, IlwisTableStore_t* store) {
  const std::vector<std::string> lines = IlwisReadLines(path);
  const char* table = topology ? "[top:Table]" : "[Table]";
  const char* storeSection = topology ? "[top:TableStore]" : "[TableStore]";
  std::string v;
  if (IlwisSectionValue(lines, table, "Columns", &v)) store->columnCount = std::atoi(v.c_str());
  // A negative count becomes 0, so later loops over the records simply do not run.
  if (IlwisSectionValue(lines, table, "Records", &v)) store->recordCount = std::max(0, std::atoi(v.c_str()));
  bool inside = false, found = false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      inside = strcasecmp(line.c_str(), storeSection) == 0;
      // Once seen, the section counts as found even if it holds no "Data=" line, so callers must
      // still check the path for being empty.
      found = found || inside;
      continue;
    }
    if (!inside) continue;
    const size_t equals = line.find('=');
    // "Col0=Name" adds the column "Name", whose own section is then "[Col:Name]", or
    // "[top:Col:Name]" for the topology. Columns keep the order of their lines; the digits after
    // "Col" are not read.
    if (StartsWith(line, "Data="))
      store->dataPath = IlwisDataFile(path, line.substr(5));
    else if (StartsWith(line, "Col") && equals != std::string::npos)
      store->columns.push_back(line.substr(equals + 1));
  }
  for (const std::string& column : store->columns) {
    const std::string section = std::string("[") + (topology ? "top:Col" : "Col") + ":" + column + "]";
    // Fresh strings for each column keep a missing key from taking over the value of the column
    // before.
    std::string type, description, domain;
    IlwisSectionValue(lines, section.c_str(), "StoreType", &type);
    IlwisSectionValue(lines, section.c_str(), "Description", &description);
    IlwisSectionValue(lines, section.c_str(), "Domain", &domain);
    store->storeTypes.push_back(type);
    store->descriptions.push_back(description);
    store->domains.push_back(domain);
  }
  return found;
}

// The reset also clears the file pointer, so freeing the same store twice closes the file once.
void FreeIlwisTableStore(IlwisTableStore_t* store) {
  if (store->data) DKClose(store->data);
  *store = IlwisTableStore_t{};
}

// The text is gathered in chunks until a zero turns up: one of 300 bytes takes two reads, the
// second finding the zero at 44. If the file ends first, what was gathered so far is returned. The
// file must be open, as null is not tested here.
std::string IlwisReadText(FILE* data, int64_t at) {
  std::string text;
  char chunk[256];
  for (;;) {
    const int64_t got = DKRead(data, chunk, at, sizeof chunk);
    if (got <= 0) return text;
    const void* zero = std::memchr(chunk, 0, static_cast<size_t>(got));
    if (zero) return text + std::string(chunk, static_cast<const char*>(zero) - chunk);
    text.append(chunk, static_cast<size_t>(got));
    at += got;
  }
}

int64_t IlwisColumnBytes(FILE* data, const std::string& type, int64_t at) {
  const char* t = type.c_str();
  // A "Byte" column takes four bytes in the store like the other whole numbers, not one.
  if (!strcasecmp(t, "Int") || !strcasecmp(t, "Long") || !strcasecmp(t, "Byte")) return 4;
  if (!strcasecmp(t, "Real")) return 8;
  if (!strcasecmp(t, "Coord")) return 16;
  if (!strcasecmp(t, "String")) {
    // The text and its terminating zero; a text the file cuts off ends it.
    char chunk[256];
    for (int64_t n = 0;;) {
      const int64_t got = DKRead(data, chunk, at + n, sizeof chunk);
      if (got <= 0) return -1;
      // The terminating zero is counted, so "abc" takes 4 bytes and the next column begins right
      // after it.
      if (const void* zero = std::memchr(chunk, 0, static_cast<size_t>(got)))
        return n + (static_cast<const char*>(zero) - chunk) + 1;
      n += got;
    }
  }
  if (!strcasecmp(t, "CoordBuf")) {
    uint8_t b[4];
    if (DKRead(data, b, at, 4) != 4) return -1;
    // The length counts bytes, not points, and does not include its own four: a length of 32 makes
    // the column 36 bytes. Unsigned arithmetic keeps a set top bit from turning it negative.
    const uint32_t n = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return 4 + static_cast<int64_t>(n);
  }
  // A type not known here, including the empty one of a column without a section, moves the
  // position by nothing.
  return 0;
}

std::vector<int64_t> IlwisRecordOffsets(FILE* data, int records, const std::vector<std::string>& storeTypes) {
  std::vector<int64_t> offsets;
  if (!data) return offsets;
  const int64_t size = DKSize(DKName(data));
  int64_t at = 128;
  // Records vary in length, so each start depends on all the columns before it. With an "Int" and
  // a "String" holding "ab", the first record is at 128 and the second at 128 + 4 + 3 = 135.
  for (int r = 0; r < records && at < size; ++r) {
    offsets.push_back(at);
    for (const std::string& type : storeTypes) {
      const int64_t n = IlwisColumnBytes(data, type, at);
      // The start of this record is already in the list, so a record cut off inside a text or
      // buffer is still counted as the last one.
      if (n < 0) return offsets;
      at += n;
    }
  }
  return offsets;
}

void ReadIlwisDomain(const std::string& base, const std::string& name, IlwisDomain_t* domain) {
  if (name.empty()) return;
  const std::string path = IlwisDataFile(base, name);
  const std::vector<std::string> lines = IlwisReadLines(path);
  std::string type, v;
  ReadIlwisHeader(lines, nullptr, &type, nullptr);
  // The type names the section that holds the width: a type "X" leads to "[X]".
  if (!type.empty() && IlwisSectionValue(lines, ("[" + type + "]").c_str(), "Width", &v))
    domain->width = std::atoi(v.c_str());
  if (!ReadIlwisTableStore(path, false, &domain->classes) || domain->classes.dataPath.empty()) return;
  // The file stays open after this call because class names are read from it on demand;
  // FreeIlwisDomain closes it.
  domain->classes.data = DKOpen(domain->classes.dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!domain->classes.data) return;
  domain->classes.offsets =
      IlwisRecordOffsets(domain->classes.data, domain->classes.recordCount, domain->classes.storeTypes);
  // The class count is the number of records found in the data file, not the number stated, so
  // every number that passes the range check has an offset.
  domain->classCount = static_cast<int>(domain->classes.offsets.size());
  domain->columnCount = domain->classes.columnCount;
}

void FreeIlwisDomain(IlwisDomain_t* domain) {
  FreeIlwisTableStore(&domain->classes);
  *domain = IlwisDomain_t{};
}

bool IlwisDomainClassName(const IlwisDomain_t& domain, int number, std::string* name, std::string* code) {
  if (name) name->clear();
  if (code) code->clear();
  const IlwisTableStore_t& t = domain.classes;
  // Classes count from 1 and offsets from 0, so class 1 is offsets[0]. Domains without an open
  // class table end here as well.
  if (number < 1 || number > domain.classCount || !t.data) return false;
  int64_t at = t.offsets[static_cast<size_t>(number - 1)];
  // Counts the "String" columns met so far: the first is the name and the second the code. Columns
  // of other types are stepped over without being counted.
  int texts = 0;
  for (const std::string& type : t.storeTypes) {
    if (strcasecmp(type.c_str(), "String") == 0) {
      const std::string text = IlwisReadText(t.data, at);
      if (texts == 0 && name) *name = text;
      if (texts == 1 && code && domain.columnCount == 4) *code = text;
      ++texts;
    }
    const int64_t n = IlwisColumnBytes(t.data, type, at);
    // A column the file cuts off ends the walk, yet the result is still true, with whatever was
    // read up to there.
    if (n < 0) break;
    at += n;
  }
  return true;
}

int16_t IlwisReadInt16(FILE* data, int64_t at) {
  uint8_t b[2] = {};
  // A short read and a null file both give 0, which the caller cannot tell from a stored 0.
  if (!data || DKRead(data, b, at, 2) != 2) return 0;
  // The bytes are joined as an unsigned number and only then given a sign: FE FF becomes 65534 and
  // so -2.
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

int32_t IlwisReadInt32(FILE* data, int64_t at) {
  uint8_t b[4] = {};
  if (!data || DKRead(data, b, at, 4) != 4) return 0;
  // Each byte is widened to unsigned before the shift, since a high byte of 128 or more shifted by
  // 24 would overflow a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

double IlwisReadReal(FILE* data, int64_t at) {
  uint8_t b[8] = {};
  if (!data || DKRead(data, b, at, 8) != 8) return 0;
  uint64_t bits = 0;
  // Going from the last byte down to the first leaves b[7] at the top, whatever the byte order of
  // the machine. The bits are then copied unchanged into the double.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void IlwisReadOnlyCaps(GDBInfo_s* info) {
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  // The capabilities are addressed as a row of 32-bit words starting at HasGeometry, so the order
  // of those fields must not change without changing the lists below.
  int32_t* words = &info->Caps.HasGeometry;
  // The numbers count from 1, so word 1 is HasGeometry itself and word 3 is words[2]. Words in
  // neither list keep the value they came with.
  for (int w : {3, 5, 7, 8, 9, 10, 12, 15, 16, 17, 18, 19, 23}) words[w - 1] = 1;
  for (int w : {1, 6, 14, 20, 22, 27, 28}) words[w - 1] = 0;
}

StringList IlwisLayerTypeEntries(FILE* fp, int mode, int type, int number, StringList list, const char* kind) {
  if (mode != 0 || type != GDB_SEG_VECTOR) return nullptr;
  // The raw entries are fetched first but merged after "LAYER_TYPE", which therefore leads the
  // list. The raw list is destroyed once merged, and the result is left to the caller.
  StringList raw = RawMetaDataIO(fp, 0, type, number, list);
  StringList entries = AddAuxEntry(nullptr, "LAYER_TYPE", kind);
  entries = AddStringList(entries, raw);
  DestroyStringList(raw);
  return entries;
}
