// The Envisat product file reader: a product begins with a 1247-byte main product header of "KEY=value" lines,
// then the specific product header, whose last NUM_DSD x DSD_SIZE bytes are the data set descriptors.
#include "base/gdbfrmts/envisat/envisatfile.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"

namespace {

// Opening a product reads both headers into memory as ordered key and value lists, turns the
// descriptor blocks at the end of the specific header into Dataset entries, and keeps the file
// handle for later. After that the lookups answer from memory, and only record reads go back to
// the disk. EnvisatFile owns the handle and the texts, so pointers handed out last until
// EnvisatFile_Close. Calls with a status give 0 for success and 1 for failure, while the search by
// name gives -1 for no match.
constexpr int64_t kMainHeaderSize = 1247;

// One descriptor. The opener sets records or recordSize to 0 when the file's number is out of
// range, and a record read refuses either; size stays as the file states it, -1 when missing.
struct Dataset {
  std::string name, type, filename;
  int64_t offset = 0, size = 0;
  int records = 0, recordSize = 0;
};

using Keys = std::vector<std::pair<std::string, std::string>>;

// "KEY=value" lines: a quoted value is the text between its quotes, any
// other loses a trailing "<unit>" and blanks.
Keys ParseKeys(const std::string& text) {
  Keys keys;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t equals = line.find('=');
    // A line without '=' or with nothing before it, such as blank padding, gives no entry.
    if (equals == std::string::npos || equals == 0) continue;
    std::string value = line.substr(equals + 1);
    if (!value.empty() && value[0] == '"') {
      // The search starts at 1 to pass the opening quote. For "MER" it finds the closing one at 4
      // and keeps 3 characters; with no closing quote the rest of the line is kept.
      const size_t close = value.find('"', 1);
      value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
      const size_t unit = value.find('<');
      if (unit != std::string::npos) value.erase(unit);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
    }
    keys.emplace_back(line.substr(0, equals), value);
  }
  return keys;
}

// The first of several equal keys wins. The pointer leads into `keys` and holds only while that
// list is unchanged.
const std::string* Find(const Keys& keys, const char* key) {
  for (const auto& k : keys)
    if (key && strcasecmp(k.first.c_str(), key) == 0) return &k.second;
  return nullptr;
}

// A missing key gives -1, so the opener's tests for negative numbers refuse it too. Base 10 is
// fixed because of leading zeros: "+0000000280" is 280.
int64_t Number(const Keys& keys, const char* key) {
  const std::string* v = Find(keys, key);
  return v ? std::strtoll(v->c_str(), nullptr, 10) : -1;
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

struct EnvisatFile {
  FILE* fp = nullptr;
  int64_t fileSize = 0;
  Keys main, specific;
  std::vector<Dataset> datasets;
  ~EnvisatFile() {
    if (fp) DKClose(fp);
  }
};

int EnvisatFile_Open(EnvisatFile** self, const char* filename, const char* mode) {
  if (!self) return 1;
  *self = nullptr;
  if (!filename || !mode || mode[0] != 'r' || std::strchr(mode, '+')) return 1;
  const int64_t fileSize = DKSize(filename);
  if (fileSize < kMainHeaderSize) return 1;
  // From here each early return destroys the object, which closes the handle if it was opened.
  auto file = std::make_unique<EnvisatFile>();
  file->fileSize = fileSize;
  file->fp = DKOpen(filename, GDB_FORMAT_PLAIN_FILE, "r");
  if (!file->fp) return 1;
  std::string header(static_cast<size_t>(kMainHeaderSize), '\0');
  if (DKRead(file->fp, header.data(), 0, kMainHeaderSize) != kMainHeaderSize) return 1;
  if (strncasecmp(header.c_str(), "PRODUCT=", 8) != 0) return 1;
  file->main = ParseKeys(header);
  // Every size comes from the file: each is held against the file's own
  // size before anything is read or sized from it.
  const int64_t sphSize = Number(file->main, "SPH_SIZE"), count = Number(file->main, "NUM_DSD"),
                dsdSize = Number(file->main, "DSD_SIZE");
  // Dividing instead of multiplying avoids overflow and keeps keysEnd from going negative. With
  // SPH_SIZE 1000 and DSD_SIZE 280 at most 3 descriptors fit, so a count of 4 is refused. DSD_SIZE
  // matters only when there are descriptors.
  if (sphSize < 0 || sphSize > fileSize - kMainHeaderSize || count < 0 || (count > 0 && dsdSize <= 0) ||
      (count > 0 && count > sphSize / dsdSize))
    return 1;
  std::string sph(static_cast<size_t>(sphSize), '\0');
  if (sphSize && DKRead(file->fp, sph.data(), kMainHeaderSize, sphSize) != sphSize) return 1;
  // The keys fill what the descriptors leave: 1000 - 3 * 280 = 160 bytes, so descriptor 0 starts
  // at 160 and descriptor 1 at 440.
  const int64_t keysEnd = sphSize - count * (count > 0 ? dsdSize : 0);
  file->specific = ParseKeys(sph.substr(0, static_cast<size_t>(keysEnd)));
  for (int64_t i = 0; i < count; ++i) {
    const Keys d = ParseKeys(sph.substr(static_cast<size_t>(keysEnd + i * dsdSize), static_cast<size_t>(dsdSize)));
    Dataset ds;
    if (const std::string* v = Find(d, "DS_NAME")) ds.name = WithoutTrailingBlanks(*v);
    if (const std::string* v = Find(d, "DS_TYPE")) ds.type = *v;
    if (const std::string* v = Find(d, "FILENAME")) ds.filename = *v;
    ds.offset = Number(d, "DS_OFFSET");
    ds.size = Number(d, "DS_SIZE");
    const int64_t records = Number(d, "NUM_DSR"), recordSize = Number(d, "DSR_SIZE");
    ds.records = records >= 0 && records <= 0x7FFFFFFF ? static_cast<int>(records) : 0;
    ds.recordSize = recordSize >= 0 && recordSize <= fileSize ? static_cast<int>(recordSize) : 0;
    // A descriptor with an offset outside the file stays in the list, so later indices do not
    // shift, but having no records it cannot be read from.
    if (ds.offset < 0 || ds.offset > fileSize) ds.offset = 0, ds.records = 0;
    file->datasets.push_back(std::move(ds));
  }
  *self = file.release();
  return 0;
}

void EnvisatFile_Close(EnvisatFile* self) { delete self; }

int EnvisatFile_GetDatasetIndex(EnvisatFile* self, const char* name) {
  if (!self || !name) return -1;
  // Stored names lost their trailing blanks at opening, so the wanted name must lose them too. The
  // first match wins.
  const std::string wanted = WithoutTrailingBlanks(name);
  for (size_t i = 0; i < self->datasets.size(); ++i)
    if (strcasecmp(self->datasets[i].name.c_str(), wanted.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

int EnvisatFile_GetDatasetInfo(EnvisatFile* self, int index, const char** name, const char** type,
                               const char** filename, int64_t* offset, int64_t* size, int* records, int* recordSize) {
  if (!self || index < 0 || index >= static_cast<int>(self->datasets.size())) return 1;
  const Dataset& d = self->datasets[static_cast<size_t>(index)];
  if (name) *name = d.name.c_str();
  if (type) *type = d.type.c_str();
  if (filename) *filename = d.filename.c_str();
  if (offset) *offset = d.offset;
  if (size) *size = d.size;
  if (records) *records = d.records;
  if (recordSize) *recordSize = d.recordSize;
  return 0;
}

int EnvisatFile_ReadDatasetRecord(EnvisatFile* self, int index, int record, void* buffer) {
  if (!self || !buffer || index < 0 || index >= static_cast<int>(self->datasets.size())) return 1;
  const Dataset& d = self->datasets[static_cast<size_t>(index)];
  if (record < 0 || record >= d.records || d.recordSize <= 0) return 1;
  // The product is taken in 64 bits, since a record far into a large data set can lie past 2 GB.
  const int64_t at = d.offset + int64_t{record} * d.recordSize;
  return DKRead(self->fp, buffer, at, d.recordSize) == d.recordSize ? 0 : 1;
}

const char* EnvisatFile_GetKeyByIndex(EnvisatFile* self, EnvisatFile_HeaderFlag header, int index) {
  if (!self) return nullptr;
  // Any flag other than MPH selects the specific header.
  const Keys& keys = header == MPH ? self->main : self->specific;
  return index >= 0 && index < static_cast<int>(keys.size()) ? keys[static_cast<size_t>(index)].first.c_str() : nullptr;
}

const char* EnvisatFile_GetKeyValueAsString(EnvisatFile* self, EnvisatFile_HeaderFlag header, const char* key,
                                            const char* fallback) {
  if (!self) return fallback;
  const std::string* v = Find(header == MPH ? self->main : self->specific, key);
  return v ? v->c_str() : fallback;
}

int EnvisatFile_GetKeyValueAsInt(EnvisatFile* self, EnvisatFile_HeaderFlag header, const char* key, int fallback) {
  if (!self) return fallback;
  const std::string* v = Find(header == MPH ? self->main : self->specific, key);
  // The fallback is for a missing key only; a value that does not start with a number gives 0.
  return v ? std::atoi(v->c_str()) : fallback;
}
