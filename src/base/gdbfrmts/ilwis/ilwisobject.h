// Ilwis object definition files: text files of "[Section]" lines and "Key=value" lines that describe every Ilwis
// object and name its companion files. The readers here are shared by the Ilwis drivers.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GDBInfo_s;
struct ProjInfo_t;
typedef char** StringList;
struct GDBVertex;

// The lines of a text file without their line ends; none when it cannot
// be read.
ZYQ_API std::vector<std::string> IlwisReadLines(const std::string& path);
// The value of `key` ("Data", without the equals sign) in `section`
// ("[MapStore]"), both compared without regard to letter case; false when
// the section has no such key.
ZYQ_API bool IlwisSectionValue(const std::vector<std::string>& lines, const char* section, const char* key,
                               std::string* value);
// True when `section` holds the whole line `line` (any letter case).
ZYQ_API bool IlwisSectionHasLine(const std::vector<std::string>& lines, const char* section, const char* line);
// The full path of a companion file named in the definition file `base`:
// the name relative to the base's folder, tried as written, in capitals
// and in small letters; when none exists, a warning and the last path
// tried. Empty for an empty name.
ZYQ_API std::string IlwisDataFile(const std::string& base, const std::string& name);
// Reads the coordinate-system file named `name` beside `base` into the
// projection's system string and parameters; an empty name changes
// nothing.
ZYQ_API void ReadIlwisCoordSystem(const std::string& base, const std::string& name, ProjInfo_t* projection);

// The "[Ilwis]" keys: description, type (the next section) and version;
// a key that is missing leaves its place as it was.
ZYQ_API void ReadIlwisHeader(const std::vector<std::string>& lines, std::string* description, std::string* type,
                             double* version);
// The keys of a base-map section ("[BaseMap]"): coordinate system, the
// "CoordBounds=" corners (cleared to zero with fewer than four numbers),
// domain, the map's own section type and attribute table.
ZYQ_API void ReadIlwisBaseMap(const std::vector<std::string>& lines, const char* section, std::string* coordSystem,
                              GDBVertex* minimum, GDBVertex* maximum, std::string* domain, std::string* type,
                              std::string* attributeTable);
// The "[SegmentMap]" keys: the coordinate scale and offsets of 2.x maps
// and the store section.
ZYQ_API void ReadIlwisSegmentMap(const std::vector<std::string>& lines, double* alfa, double* beta1, double* beta2,
                                 std::string* storeType);

// The binary table store of an Ilwis 3 object: its columns, their store
// types ("Int", "Long", "Byte", "Real", "String", "Coord", "CoordBuf"),
// the record count and where each record begins in the data file.
struct ZYQ_API IlwisTableStore_t {
  FILE* data = nullptr;  // opened by the caller
  std::string dataPath;
  std::vector<std::string> columns;
  // One entry per column, in column order ("" for a column without its
  // section), so that a type always belongs to its column.
  std::vector<std::string> storeTypes, descriptions, domains;
  int columnCount = 0;
  int recordCount = 0;
  std::vector<int64_t> offsets;
};
// Fills the store from the definition file: the main table ("[Table]",
// "[TableStore]", "[Col:...]"), or with topology the "top:" sections.
// False when the file has no store section.
ZYQ_API bool ReadIlwisTableStore(const std::string& path, bool topology, IlwisTableStore_t* store);
// Closes the store's data file and empties it.
ZYQ_API void FreeIlwisTableStore(IlwisTableStore_t* store);
// Where each of `records` records begins: at byte 128 and then each
// record after the columns of the one before, stepped over by store type.
// Records past the end of the file are not listed.
ZYQ_API std::vector<int64_t> IlwisRecordOffsets(FILE* data, int records, const std::vector<std::string>& storeTypes);
// The bytes a column of the store type takes at `at`: fixed for numbers
// and coordinates, read from the file for texts and coordinate buffers;
// -1 past the end of the file.
ZYQ_API int64_t IlwisColumnBytes(FILE* data, const std::string& storeType, int64_t at);

// An Ilwis domain: its name width and, for a class domain, the class
// table read whole (class k is record k - 1).
struct ZYQ_API IlwisDomain_t {
  int width = 0;
  int classCount = 0;
  int columnCount = 0;
  IlwisTableStore_t classes;
};
// Reads the domain file `name` beside `base`; a domain without a class
// table keeps a class count of 0.
ZYQ_API void ReadIlwisDomain(const std::string& base, const std::string& name, IlwisDomain_t* domain);
ZYQ_API void FreeIlwisDomain(IlwisDomain_t* domain);
// The name (and, for a class table of four columns, the code) of class
// `number`, from 1 to the class count; false, with both emptied, for any
// other number.
ZYQ_API bool IlwisDomainClassName(const IlwisDomain_t& domain, int number, std::string* name, std::string* code);
// The text stored at a column's place: up to its terminating zero.
ZYQ_API std::string IlwisReadText(FILE* data, int64_t at);

// Little-endian numbers of a data file at a byte offset; 0 where the file
// ends before them.
int16_t IlwisReadInt16(FILE* data, int64_t at);
int32_t IlwisReadInt32(FILE* data, int64_t at);
double IlwisReadReal(FILE* data, int64_t at);

// What the read-only Ilwis vector drivers share: their capability words,
// and the metadata of their vector segment, "LAYER_TYPE" of the kind
// followed by the raw engine's entries (null for anything but a read of
// a vector segment).
void IlwisReadOnlyCaps(GDBInfo_s* info);
StringList IlwisLayerTypeEntries(FILE* fp, int mode, int type, int number, StringList list, const char* kind);
