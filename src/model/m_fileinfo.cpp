// The layer descriptor's key parsing and building, and the file listing:
// opening the file, its channels by type, then the segments of each listed
// kind, paired tables together.
#include "model/m_fileinfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "model/m_keys.h"

namespace {

// Turns a file's channels and segments into descriptors, each with a listing line and a key, and
// parses such keys back into descriptors. A load opens the file, drops the previous listing, lists
// the channels and then the segment kinds in table order, and closes the file again. A descriptor
// found that way is reachable twice: through a flat list of all and through the group of its kind.
// The groups are what destroys it, while the flat list and the arrays handed to callers just point
// at it. Queries work on these containers alone and need no open file.
const char* const kChannelTypes[] = {"8u", "16s", "16u", "32r"};

// The segment kinds a listing walks after the channels, in order.
const int kListedTypes[] = {150, 116, 65652, 131188, 262260, 524404, 101, 170, 172,
                            171, 173, 140,   180,    181,    214,    160, 121};

// The pairs of tables that a request for either lists together.
int PairedType(int type) {
  switch (type) {
    case 170:
      return 172;
    case 172:
      return 170;
    case 171:
      return 173;
    case 173:
      return 171;
    default:
      return 0;
  }
}

// A group is filled with descriptors of one type, so its first element speaks for all of them. An
// empty group answers 0, the same value PairedType gives for "no partner".
int GroupType(const XOMObject* group) {
  const auto* list = static_cast<const XOMArray*>(group);
  return list->GetCount() ? static_cast<MLayerInfo*>((*list)[0])->GetLayerType() : 0;
}

}  // namespace

// A null text leaves its field unset, and the getter then returns null; an empty text counts as
// set. The listing has to be built before the key, because the key ends with it.
MLayerInfo::MLayerInfo(int type, int number, const char* typeText, const char* name, const char* description)
    : type_(type), number_(number) {
  for (auto [field, text] : {std::pair{&typeText_, typeText}, {&name_, name}, {&description_, description}})
    if (text) {
      field->set = true;
      field->text = text;
    }
  BuildListing();
  BuildKey();
}

MLayerInfo::MLayerInfo(const char* key, const char* separator) {
  // The separator comes first because both the splitting and BuildKey use it. Replacing an empty
  // one by "^" matters here: find would match an empty text on the spot and the loop would not
  // advance.
  SetSeparator(separator);
  std::string text = key ? key : "";
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator_, start);
    // Empty fields are kept, so "a^^b" gives "a", "" and "b". Even an empty key yields one field,
    // which is why fields[0] can be read unchecked.
    fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + separator_.size();
  }
  // The kind may be a number or a short name; atoi gives 0 for a name, which then goes to the
  // lookup. The number 1 means type 2 and other non-zero numbers mean 116, so "1^5" is layer 5 of
  // type 2.
  int value = std::atoi(fields[0].c_str());
  if (value != 0)
    type_ = value == 1 ? 2 : 116;
  else
    type_ = GDBShortNameToLayerType(fields[0].c_str());
  number_ = fields.size() > 1 ? std::atoi(fields[1].c_str()) : 0;
  Optional* texts[] = {&typeText_, &name_, &description_};
  for (size_t i = 0; i < 3; ++i)
    if (fields.size() > i + 2) {
      texts[i]->set = true;
      // A field of one blank stands for an empty text.
      texts[i]->text = fields[i + 2] == " " ? "" : fields[i + 2];
    }
  if (fields.size() > 5)
    listing_ = fields[5];
  else
    BuildListing();
  // The key is rebuilt from the parsed values, so one that began with a number now begins with the
  // type's short name.
  BuildKey();
}

MLayerInfo::~MLayerInfo() = default;

void MLayerInfo::SetSeparator(const char* text) { separator_ = text && *text ? text : "^"; }

void MLayerInfo::BuildListing() {
  char line[256];
  const char* typeText = typeText_.set ? typeText_.text.c_str() : "";
  const char* description = description_.set ? description_.text.c_str() : "";
  // A set but empty name still takes its eight-character column; an unset one drops the column.
  // Longer names and descriptions are cut at 8 and 50 characters.
  if (name_.set)
    std::snprintf(line, sizeof line, "%3d [%s]: %-8.8s: %-50.50s", number_, typeText, name_.text.c_str(), description);
  else
    std::snprintf(line, sizeof line, "%3d [%s]: %-50.50s", number_, typeText, description);
  listing_ = line;
}

void MLayerInfo::BuildKey() {
  const char* shortName = GDBLayerTypeToShortName(type_);
  key_ = shortName ? shortName : "";
  key_ += separator_ + std::to_string(number_);
  // Unset and empty texts are both written as one blank, so the difference is lost when the key is
  // parsed again: both come back as set and empty.
  for (const Optional* o : {&typeText_, &name_, &description_})
    key_ += separator_ + (o->set && !o->text.empty() ? o->text : std::string(" "));
  key_ += separator_ + (listing_.empty() ? std::string(" ") : listing_);
}

MFileInfo::MFileInfo(const char* fileName) : name_(fileName ? fileName : "") {}

MFileInfo::MFileInfo(FILE* fp) {
  if (!fp || !fp2filename(fp)) return;
  // The object takes its own reference on the caller's file, matched by the GDBClose in Close.
  fpReference(fp);
  fp_ = fp;
  name_ = fp2filename(fp);
}

MFileInfo::~MFileInfo() {
  Close();
  Clear();
}

void MFileInfo::SetFileName(const char* name) {
  Close();
  name_ = name ? name : "";
  Clear();
}

int MFileInfo::Open() {
  if (name_.empty()) return 0;
  if (fp_ && fp2filename(fp_) && IMPSameName(fp2filename(fp_), name_.c_str())) return 1;
  FILE* fp = nullptr;
  if (!IMPTrapCallHere([&] { fp = GDBOpen(name_.c_str(), "r"); }) || !fp) return 0;
  // A data set open elsewhere as well is listed as it is now.
  if (fpGetRefCount(fp) > 1) IMPTrapCallHere([&] { GDBSync(fp); });
  fp_ = fp;
  return 1;
}

void MFileInfo::Close() {
  if (!fp_) return;
  FILE* fp = fp_;
  // The member is reset before the trapped call, so an error while closing cannot lead to a second
  // close of the same handle.
  fp_ = nullptr;
  IMPTrapCallHere([&] { GDBClose(fp); });
}

int MFileInfo::Load() {
  // The old listing is cleared after the open succeeds, so a file that cannot be opened leaves it
  // as it was. An error further on returns 0 but keeps what was listed up to then.
  if (!Open()) return 0;
  Clear();
  int loaded = IMPTrapCallHere([&] {
    ListChannels();
    for (int type : kListedTypes) ListSegments(type);
  });
  Close();
  return loaded;
}

void MFileInfo::ListChannels() {
  int n = GDBChanNum(fp_);
  if (n <= 0) return;
  auto* group = new XOMArray;
  for (int i = 1; i <= n; ++i) {
    int type = GDBChanType(fp_, i);
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp_, 0, i, description);
    auto* info = new MLayerInfo(2, i, type >= 1 && type <= 4 ? kChannelTypes[type - 1] : "", "", description);
    group->Add(info);
    all_.Add(info);
  }
  groups_.Add(group);
}

void MFileInfo::ListSegments(int type) {
  bool native = fp2type(fp_) == GDB_FORMAT_NATIVE;
  const char* shortName = GDBLayerTypeToShortName(type);
  XOMArray* group = nullptr;
  auto add = [&](int number, const char* name, const char* description) {
    // The group is made with its first descriptor, so a kind without layers leaves no empty group
    // behind.
    if (!group) {
      group = new XOMArray;
      groups_.Add(group);
    }
    auto* info = new MLayerInfo(type, number, shortName ? shortName : "", name, description);
    group->Add(info);
    all_.Add(info);
  };
  auto nameOf = [&](int segment) {
    char state[4] = {}, name[16] = {};
    int kind = 0, start = 0, size = 0;
    if (native) IDBSegInfo(fp_, segment, state, &kind, name, &start, &size);
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  if (type == 150) {
    int segment = GDBSegNext(fp_, 150, 0);
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    // Just the first segment of type 150 is listed. A file without one still gets a descriptor
    // with number 1.
    if (segment <= 0) {
      add(1, "", "Geoferencing segment");
      return;
    }
    GDBSegDescIO(fp_, 0, 150, segment, description);
    add(segment, nameOf(segment).c_str(), description);
    return;
  }
  // The low 16 bits hold the segment type and the higher ones a vector kind: 131188 is 2 * 65536 +
  // 116. The 116 segments are therefore walked once for each of the five vector entries in the
  // table.
  int base = type & 0xffff;
  for (int segment = GDBSegNext(fp_, base, 0); segment > 0; segment = GDBSegNext(fp_, base, segment)) {
    int refined = base;
    if (base == 116) {
      const char* kind = GDBFetchMetaDataEntry(fp_, 116, segment, "LAYER_TYPE");
      std::string value = kind ? kind : "";
      if (value == "POINTS" || value == "TOPO_NODES")
        refined = 131188;
      else if (value == "TABLE")
        refined = 65652;
      else if (value == "ARCS" || value == "TOPO_ARCS")
        refined = 262260;
      else if (value == "WHOLE_POLYGONS" || value == "TOPO_AREAS")
        refined = 524404;
    }
    // A segment whose LAYER_TYPE is missing or not named above stays plain 116, so it is listed in
    // exactly one of the five passes.
    if (refined != type) continue;
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBSegDescIO(fp_, 0, base, segment, description);
    add(segment, nameOf(segment).c_str(), description);
  }
}

XOMArray* MFileInfo::GetLayerInfos(int type) const {
  auto* result = new XOMArray;
  if (type == 1) {
    for (int i = 0; i < all_.GetCount(); ++i) result->Add(all_[i]);
    return result;
  }
  int paired = PairedType(type);
  for (int g = 0; g < groups_.GetCount(); ++g) {
    auto* group = static_cast<XOMArray*>(groups_[g]);
    int groupType = GroupType(group);
    // A request for 116 also gets the refined vector groups, while 131188 gets its own group
    // alone. A request for 172 brings 170 too, in listing order.
    if (!group->GetCount() || (groupType != type && (groupType & 0xffff) != type && groupType != paired)) continue;
    for (int i = 0; i < group->GetCount(); ++i) result->Add((*group)[i]);
  }
  return result;
}

int MFileInfo::CountLayerInfos(int type) const {
  XOMArray* list = GetLayerInfos(type);
  int count = list->GetCount();
  delete list;
  return count;
}

void MFileInfo::Clear() {
  // Each descriptor is in one group, so it is destroyed once here. The flat list is merely
  // emptied, and arrays returned earlier by GetLayerInfos now hold dead pointers.
  for (int g = 0; g < groups_.GetCount(); ++g) {
    auto* group = static_cast<XOMArray*>(groups_[g]);
    group->DestroyContents();
    delete group;
  }
  groups_.Empty();
  all_.Empty();
}
