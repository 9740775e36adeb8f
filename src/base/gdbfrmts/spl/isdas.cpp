// The ISDAS spectra driver: the layout description of a spectra file written once beside it (a layer per spectrum
// block, the column kinds from the first ten rows), the blocks read as layers of the generic ASCII vector driver,
// and the whole file shown as one table with a field per wavelength and per header key.
#include "base/gdbfrmts/spl/isdas.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/spl/spectratable.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Opens each block and, in Probe, identifies the file. It is 25 characters long, and
// WriteDescription reads the line count from that position on.
const char kBlockKey[] = "Number_of_header_lines ==";

// Ignores case and compares as many characters as the key has; a shorter line fails at its end.
bool StartsWith(const std::string& line, const char* key) {
  return strncasecmp(line.c_str(), key, std::strlen(key)) == 0;
}
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
// The text of a header line after its "==", or from the given character when it has none.
std::string ValueOf(const std::string& line, size_t from) {
  // The position passed as from matters just for lines without "==".
  const size_t at = line.find("==");
  return Trim(at != std::string::npos ? line.substr(at + 2) : line.size() > from ? line.substr(from) : "");
}
// Splits at blanks, tabs and carriage returns; runs of them count as one, so no word is empty.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
    const size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}
// A data row: a digit first, or blanks and then a digit.
bool IsRow(const std::string& line) {
  const size_t at = line.find_first_not_of(' ');
  return at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at]));
}

// A row of a negative first value: read, but no wavelength of the spectrum.
bool IsNegativeRow(const std::string& line) {
  return line.size() > 1 && line[0] == '-' && (std::isdigit(static_cast<unsigned char>(line[1])) || line[1] == '.');
}

// The field name of a wavelength: "m%.3f" without trailing zeros, its "." dropped at the end or made "_".
std::string WavelengthName(double wavelength) {
  // 400.25 gives "m400.250", then "m400.25", then "m400_25". For 400 the point stops the stripping
  // of zeros, so "m400.000" ends as "m400" and not "m4". Wavelengths equal to three decimals share
  // one name, and so one field.
  std::string name = MkName("m%.3f", wavelength);
  while (!name.empty() && name.back() == '0') name.pop_back();
  if (!name.empty() && name.back() == '.') name.pop_back();
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// ---- the layout description ----

enum Kind { kDouble, kInteger, kString };
// A column starts as a double and can leave that kind once; the precision only grows from 2.
struct Column {
  std::string name;
  Kind kind = kDouble;
  int precision = 2;
};

// Walks the data once with two flags: nothing counts until a block key, then header lines are read
// until "Values", then rows are counted and examined until the next key. The text is gathered in
// memory and written at the end.
void WriteDescription(const std::string& data, const std::string& description) {
  std::ifstream in(data, std::ios::binary);
  if (!in) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  std::string out = "GAV\n", line, name;
  std::vector<Column> columns;
  int start = 0, headerLines = 0, rows = 0, examined = 0;
  bool values = false, block = false;
  // The row count and column kinds are known only when a block is over, so these lines are added
  // then: at the next block key, or after the loop for the last block.
  auto finish = [&] {
    if (!block || !values || rows == 0) return;
    out += MkName("ROWS: %d\n", rows);
    for (size_t c = 0; c < columns.size(); ++c) {
      const Column& k = columns[c];
      // Positions count from 1, following the order of names on the "Columns" line.
      const int position = static_cast<int>(c) + 1;
      if (k.kind == kInteger)
        out += MkName("DATA: TYPE(INTEGER) ATTRIBUTE(%s) POSITION(%d)\n", k.name.c_str(), position);
      else if (k.kind == kString)
        out += MkName("DATA: TYPE(STRING) ATTRIBUTE(%s) POSITION(%d)\n", k.name.c_str(), position);
      else
        out += MkName("DATA: TYPE(DOUBLE) ATTRIBUTE(%s) POSITION(%d) PRECISION(%d)\n", k.name.c_str(), position,
                      k.precision);
    }
    out += "\n";
  };
  // The number counts from 0, so the line of a block key is also the count of lines before it; a
  // key on the first line gives OFFSET(ROWS) 0.
  for (int number = 0; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, kBlockKey)) {
      // Must come before the resets below, since it still needs the state of the block just ended.
      finish();
      block = true, values = false, rows = examined = 0;
      start = number;
      // For "Number_of_header_lines == 12" the text from character 25 is " 12", giving 12, and 11
      // is written as METADATA(ROWS).
      headerLines = std::atoi(line.size() > 25 ? line.c_str() + 25 : "");
      name.clear();
      columns.clear();
    } else if (!block) {
      continue;
    } else if (!values) {
      if (StartsWith(line, "SpectraName")) name = ValueOf(line, 15);
      if (StartsWith(line, "Columns"))
        for (const std::string& w : Words(ValueOf(line, 11))) columns.push_back(Column{w});
      // Ends the header part. The name and columns must have been met by now, as from here on
      // lines are looked at as rows only.
      if (StartsWith(line, "Values")) {
        values = true;
        out += MkName("NAME: %s\n", name.c_str());
        out += "CATEGORY: VARIABLE\n";
        out += MkName("OFFSET(ROWS): %d\n", start);
        out += MkName("METADATA(ROWS): %d\n", headerLines - 1);
        out += "METADATA_SEPARATOR: \"==\"\nLAYER_END: \"Number_of_header_lines\"\nLAYER_END_REUSE: TRUE\n";
        out += "SEPARATOR_CHARS: \" \"\n";
      }
    } else if (IsNegativeRow(line)) {
      // The reader takes every line of the block: a row left out of the count would push the last row out.
      ++rows;
    } else if (IsRow(line)) {
      ++rows;
      // Rows past the tenth are still counted, because the count goes up before this test; they
      // just no longer influence kinds and precision.
      if (examined++ >= 10) continue;
      const std::vector<std::string> words = Words(line);
      // Words beyond the named columns are ignored.
      for (size_t c = 0; c < words.size() && c < columns.size(); ++c) {
        Column& k = columns[c];
        const std::string& w = words[c];
        const size_t dot = w.find('.');
        if (dot == std::string::npos) {
          // The first word without a point settles the kind: "12" makes the column an integer,
          // "Plot" a string. Later rows do not change it back.
          if (k.kind == kDouble) k.kind = std::isdigit(static_cast<unsigned char>(w[0])) ? kInteger : kString;
        } else if (k.kind == kDouble) {
          // Zeros at the end do not count: "0.12340" asks for 4 decimals, while "0.5" asks for 1
          // and leaves the minimum of 2.
          std::string decimals = w.substr(dot + 1);
          while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
          k.precision = std::max(k.precision, static_cast<int>(decimals.size()));
        }
      }
    }
  }
  finish();
  std::ofstream file(description, std::ios::binary);
  if (!file || !(file << out)) IMPErrChar(3, IMP_ERROR, "filename", description.c_str());
}

// ---- the open file ----

struct Spectrum {
  // Borrowed from the reader, so it is valid only while the reader is open.
  GDBLayer_t* layer = nullptr;  // the reader's layer of the block
  // Field indexes in that layer; -1 stands for a column the block does not have.
  int wavelength = -1, mean = -1, quality = -1;
  std::vector<std::string> rowNames;  // per row, its wavelength name
  // Holds the reader's shape id, not an index into rowNames: rows of negative wavelength are
  // missing there but still use up an id.
  std::map<std::string, int> rows;    // wavelength name to row
  StringList metadata = nullptr;
};

// Pairs two data sets: handle is the one callers hold, reader is the inner one that the values
// come from. Spectrum n of the vector is shape n + 1 of the single table layer.
struct SPCFile {
  SPCFile* next = nullptr;
  FILE* handle = nullptr;
  FILE* reader = nullptr;  // the generic reader's data set
  std::vector<Spectrum> spectra;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // In order of first appearance; these are the last fields of the table, and ReadShape counts
  // back from the end to find them.
  std::vector<std::string> keys;  // header-key fields
  // Entries set through MetaDataIO, kept in memory until the file is released.
  StringList stored = nullptr;
  GDBLayer_t* Layer() const { return layerCount ? layers[0] : nullptr; }
};

SPCFile* gFiles = nullptr;

// The handle is validated before Promote searches the list; after a hit the record is at the head.
SPCFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }
SPCFile* OwnerOf(const GDBLayer_t* layer) { return layer ? DriverLayerOwner(&gFiles, layer, layer->fp) : nullptr; }

// Also runs on a record that an error left half built, hence the null checks. The engine state and
// the layers go while the handle still exists, and the handle goes last. It does not unlink or
// delete the record itself.
void Release(SPCFile* f) {
  EndEngineState(f->handle);
  for (Spectrum& s : f->spectra) DestroyStringList(s.metadata);
  f->spectra.clear();
  FreeLayerArray(f->layers, f->layerCount);
  DestroyStringList(f->stored);
  f->stored = nullptr;
  if (f->reader) GDBClose(f->reader);
  f->reader = nullptr;
  if (f->handle) fpDealloc(f->handle);
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<SPCFile, &gFiles, Release>;

// The description may have made a column integer, double or string from its first rows, so values
// are fetched as text whatever their type. A missing field, index -1, gives "".
std::string TextOf(const GDBLayer_t* layer, const GDBShape* shape, int field) {
  if (field < 0 || !shape || !shape->pasRecord) return "";
  const GDBField& v = shape->pasRecord[field];
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_STRING:
      return v.s ? v.s : "";
    case GDB_FIELD_INTEGER:
      return MkName("%d", v.i);
    case GDB_FIELD_DOUBLE:
      return MkName("%.15g", v.d);
    case GDB_FIELD_FLOAT:
      return MkName("%.7g", static_cast<double>(v.f));
  }
  return "";
}
// Goes through the text, so a wavelength column typed as integer works as well as a double one. A
// missing field gives 0.
double NumberOf(const GDBLayer_t* layer, const GDBShape* shape, int field) {
  return std::atof(TextOf(layer, shape, field).c_str());
}

// Runs in three stages: the description and the reader, a scan of all blocks for their wavelengths
// and keys, and the definition of the table's fields from what the scan found. Shape values are
// not built here but in ReadShape.
FILE* OpenSpectra(const char* path) {
  std::string description = path;
  const size_t dot = description.find_last_of('.');
  const size_t slash = description.find_last_of("/\\");
  // Strips the extension only when the dot is in the file name: "leaf.spc" becomes "leaf.gav",
  // while the dot in "data.v2/leaf" is left alone.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) description.erase(dot);
  description += ".gav";
  // A description already there is used as it stands, even when the data file has changed since.
  if (!DKCheck(description.c_str())) {
    const double begun = GetMicroSeconds() / 1e6;
    WriteDescription(path, description);
    Debug("SPC schema created in %.2f seconds.\n", GetMicroSeconds() / 1e6 - begun);
  }
  const double opening = GetMicroSeconds() / 1e6;
  // The prefix picks the ASCII vector driver, which needs the description to be in place by now.
  FILE* reader = GDBOpen(MkName("GAV:%s", path), "r");
  if (!reader) IMPError(IMPErrno() ? IMPErrno() : 177, IMP_ERROR, "%s", IMPErrString());
  Debug("SPC - GAV opened in %.2f seconds.\n", GetMicroSeconds() / 1e6 - opening);
  // From here on an error releases the record; the reader is handed to it at once so that it is
  // closed too.
  FileUnwind unwind{new SPCFile};
  SPCFile* f = unwind.f;
  f->reader = reader;
  f->handle = static_cast<FILE*>(fpAlloc(path, ISDAS_FORMAT, nullptr));
  f->next = gFiles;
  gFiles = f;
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  GDBLayer_t* layer = DriverAddNamedLayer(f->handle, &f->layers, &f->layerCount, DriverBaseName(path));
  const double scanning = GetMicroSeconds() / 1e6;
  std::vector<std::pair<double, std::string>> wavelengths;
  std::map<std::string, size_t> qualityWidth;  // wavelength name to the longest quality text
  std::string meanFormat;
  // Each segment of the reader is one spectrum. Segments without a layer are skipped and not
  // stored, so the shape ids of the table stay without gaps.
  for (int seg = GDBSegNext(reader, GDB_SEG_VECTOR, 0); seg > 0; seg = GDBSegNext(reader, GDB_SEG_VECTOR, seg)) {
    Spectrum s;
    s.layer = GDBGetLayer(reader, seg);
    if (!s.layer) continue;
    s.wavelength = GDBGetFieldIndex(s.layer, "Wavelength");
    s.mean = GDBGetFieldIndex(s.layer, "Mean");
    s.quality = GDBGetFieldIndex(s.layer, "BandQuality");
    // The first format found for a mean column serves all the wavelength fields.
    if (meanFormat.empty() && s.mean >= 0 && s.layer->pasFieldDefn[s.mean].pszFormat)
      meanFormat = s.layer->pasFieldDefn[s.mean].pszFormat;
    for (int id = GDBGetNext(s.layer, -1); id != -1; id = GDBGetNext(s.layer, id)) {
      const GDBShape* shape = GDBGetShapeRef(s.layer, id);
      const double w = NumberOf(s.layer, shape, s.wavelength);
      if (w < 0) continue;
      const std::string name = WavelengthName(w);
      s.rowNames.push_back(name);
      // A name met twice in one block keeps its first row.
      s.rows.emplace(name, id);
      // Gathers the union over all spectra, so a wavelength that a single spectrum has still
      // becomes a field of the table.
      if (std::none_of(wavelengths.begin(), wavelengths.end(), [&](const auto& p) { return p.second == name; }))
        wavelengths.emplace_back(std::atof(name.substr(1).c_str() + 0), name);
      const std::string quality = TextOf(s.layer, shape, s.quality);
      // Notes only texts other than "Plot". A wavelength with nothing but "Plot" gets no entry
      // here and therefore no quality field.
      if (s.quality >= 0 && quality != "Plot") qualityWidth[name] = std::max(qualityWidth[name], quality.size());
    }
    s.metadata = GDBMetaDataIO(reader, 0, GDB_SEG_VECTOR, seg, nullptr);
    for (char** e = s.metadata; e && *e; ++e) {
      // Entries split at their first colon, so a value may contain others.
      const char* colon = std::strchr(*e, ':');
      if (!colon) continue;
      const std::string key = Trim(std::string(*e, static_cast<size_t>(colon - *e)));
      // Keys without a value are passed over. SpectraName already fills the "Target" field, and
      // MetaDataIO supplies LAYER_TYPE itself.
      if (Trim(colon + 1).empty() || !strcasecmp(key.c_str(), "LAYER_TYPE") || !strcasecmp(key.c_str(), "SpectraName"))
        continue;
      if (std::find(f->keys.begin(), f->keys.end(), key) == f->keys.end()) f->keys.push_back(key);
    }
    f->spectra.push_back(std::move(s));
  }
  // "m400_25" holds 400.25: the numeric order comes from the name with its "_" read as ".".
  for (auto& w : wavelengths) {
    // The number stored during the scan stopped at the "_", making "m400_25" and "m400_75" both
    // 400; it has to be replaced before the sort.
    std::string n = w.second.substr(1);
    std::replace(n.begin(), n.end(), '_', '.');
    w.first = std::atof(n.c_str());
  }
  std::sort(wavelengths.begin(), wavelengths.end());
  // Fixes the order ReadShape depends on: "Target" first, then the wavelengths ascending, each
  // followed directly by its quality field if it has one, then the header keys.
  GDBDefineNewField(layer, "Target", nullptr, GDB_FIELD_STRING, nullptr, nullptr);
  size_t longest = 0;
  for (const auto& q : qualityWidth) longest = std::max(longest, q.second);
  // Stands for a wavelength the spectrum does not have; the same -2.0 is set as the field's
  // no-data value.
  GDBField missing{};
  missing.d = -2.0;
  for (const auto& w : wavelengths) {
    GDBDefineNewField(layer, w.second.c_str(), nullptr, GDB_FIELD_DOUBLE, &missing,
                      meanFormat.empty() ? nullptr : meanFormat.c_str());
    GDBSetFieldNoDataValue(layer, layer->nFields - 1, "-2.0");
    // "m400_25" is followed by "q400_25", with "Plot" as its default. The width is that of the
    // longest text at any wavelength: 6 characters give the format "%6s".
    if (qualityWidth.count(w.second)) {
      GDBField plot{};
      plot.s = const_cast<char*>("Plot");
      GDBDefineNewField(layer, ("q" + w.second.substr(1)).c_str(), nullptr, GDB_FIELD_STRING, &plot,
                        MkName("%%%ds", static_cast<int>(longest)));
    }
  }
  GDBField empty{};
  empty.s = const_cast<char*>("");
  for (const std::string& key : f->keys)
    GDBDefineNewField(layer, key.c_str(), nullptr, GDB_FIELD_STRING, &empty, nullptr);
  _GDBSetNumShapes(layer, static_cast<int>(f->spectra.size()));
  Debug("SPC wavelengths scanned in %.2f seconds.\n", GetMicroSeconds() / 1e6 - scanning);
  FILE* handle = f->handle;
  // Takes the record away from the guard, which would otherwise release the file just opened.
  unwind.f = nullptr;
  return handle;
}

// Compares trimmed keys with case. The result points into the spectrum's own list and is not
// trimmed; null means the spectrum lacks the key.
const char* Entry(const Spectrum& s, const std::string& key) {
  for (char** e = s.metadata; e && *e; ++e) {
    const char* colon = std::strchr(*e, ':');
    if (colon && Trim(std::string(*e, static_cast<size_t>(colon - *e))) == key) return colon + 1;
  }
  return nullptr;
}

// Builds a new shape on each call by turning the rows of one block into the fields of one record.
GDBShape* ReadShape(SPCFile* f, GDBLayer_t* layer, int id) {
  const Spectrum& s = f->spectra[static_cast<size_t>(id - 1)];
  GDBShape* shape = GDBShapeAlloc(layer);
  // Frees the string the record holds, such as a default, before putting in a heap copy.
  auto setText = [&](int k, const std::string& text) {
    std::free(shape->pasRecord[k].s);
    shape->pasRecord[k].s = _HString(text.c_str());
  };
  const char* target = Entry(s, "SpectraName");
  setText(0, Trim(target ? target : ""));
  // The next row expected to match. With fields m400, m410, m420 and rows m400, m420, the lookup
  // for m410 fails and the cursor waits, so m420 matches directly again.
  size_t next = 0;
  for (int k = 1; k < layer->nFields; ++k) {
    const GDBDefn& d = layer->pasFieldDefn[k];
    // The type test keeps out header keys that begin with "m", since those fields are strings.
    if (d.nType != GDB_FIELD_DOUBLE || !d.pszName || d.pszName[0] != 'm') continue;
    const std::string name = d.pszName;
    int row = -1;
    // Rows mostly follow the field order; the lookup catches the others.
    if (next < s.rowNames.size() && s.rowNames[next] == name) {
      row = s.rows.at(name);
      ++next;
    } else if (auto found = s.rows.find(name); found != s.rows.end()) {
      row = found->second;
    }
    // Skipping leaves the field at its default, -2.0.
    if (row < 0) continue;
    const GDBShape* source = GDBGetShapeRef(s.layer, row);
    shape->pasRecord[k].d = NumberOf(s.layer, source, s.mean);
    const std::string quality = TextOf(s.layer, source, s.quality);
    // The quality field, if there is one, comes right after its wavelength. A text other than
    // "Plot" is written here; otherwise the default stays.
    if (k + 1 < layer->nFields && layer->pasFieldDefn[k + 1].pszName && layer->pasFieldDefn[k + 1].pszName[0] == 'q' &&
        s.quality >= 0 && quality != "Plot")
      setText(k + 1, quality);
  }
  // The keys fill the end of the record: with 12 fields and 3 keys they start at index 9. A key
  // this spectrum lacks becomes an empty string.
  const int firstKey = layer->nFields - static_cast<int>(f->keys.size());
  for (size_t k = 0; k < f->keys.size(); ++k) {
    const char* value = Entry(s, f->keys[k]);
    setText(firstKey + static_cast<int>(k), Trim(value ? value : ""));
  }
  return shape;
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  struct stat st {};
  if (stat(probe->path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const size_t n = std::strlen(kBlockKey);
  return probe->headerLength >= static_cast<int>(n) && strncasecmp(probe->header, kBlockKey, n) == 0 ? 1 : 0;
}

// Any access but "r" raises an error inside the trap, so the caller gets null, as with any other
// failed open.
FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] {
    if (!access || strcasecmp(access, "r") != 0) IMPErrChar(11, IMP_ERROR, "pszAccess", access ? access : "");
    fp = OpenSpectra(path);
  });
  return fp;
}

// Hands the record to a FileUnwind, whose destructor does the release when the function returns:
// the same path as for a failed open.
int Close(FILE* fp) {
  SPCFile* f = Find(fp);
  if (!f) return -1;
  FileUnwind release{f};
  return 0;
}

// There is one segment, so any previous value above 0 ends the walk.
int SegNext(FILE* fp, int layerType, int previous) {
  SPCFile* f = Find(fp);
  return f && layerType == GDB_SEG_VECTOR && previous <= 0 && f->Layer() ? 1 : -1;
}

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  return Find(fp) ? SpectraSegDesc(mode, layerType, segment, text, "An ISDAS spectral library") : 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  SPCFile* f = Find(fp);
  return f && segment == 1 ? f->Layer() : nullptr;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  SPCFile* f = OwnerOf(layer);
  return f ? SpectraNextShapeId(previous, static_cast<int>(f->spectra.size())) : -1;
}

// The range check must precede ReadShape, which indexes the spectra without checking. An error
// while reading gives null.
GDBShape* GetShape(GDBLayer_t* layer, int id) {
  SPCFile* f = OwnerOf(layer);
  if (!f || id < 1 || id > static_cast<int>(f->spectra.size())) return nullptr;
  GDBShape* shape = nullptr;
  IMPTrapHere([&] { shape = ReadShape(f, layer, id); });
  return shape;
}

// Mode 1 replaces the stored entries as a whole with a copy and hands the caller's list back.
// Other modes build a new list from the caller's entries, then the stored ones, then LAYER_TYPE.
StringList MetaDataIO(FILE* fp, int mode, int layerType, int, StringList entries) {
  SPCFile* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR) return nullptr;
  if (mode == 1) {
    DestroyStringList(f->stored);
    f->stored = DuplicateStringList(entries);
    return entries;
  }
  StringList list = DuplicateStringList(entries);
  for (char** e = f->stored; e && *e; ++e) list = AddStringToList(list, *e);
  return SetAuxEntry(list, "LAYER_TYPE", "TABLE");
}

}  // namespace

// The image slots come from the raw engine that OpenSpectra defines for each handle; the vector
// slots are the functions above. If no slot is granted for the format, nothing is registered.
void SPCRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ISDAS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->MetaDataIO = MetaDataIO;
    info->GetLayer = GetLayer;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    std::strcpy(info->ShortName, "SPC");
    info->Description = "ISDAS Spectra";
    // As the spectral library's words, and the last one (metadata of read-only files) set.
    SpectraCaps(info->Caps);
    info->Caps.MetadataWhenReadOnly = 1;
  });
}
