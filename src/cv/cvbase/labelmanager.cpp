/*
 * Keeps a map's label settings and reads and writes the label parameters as metadata of the label
 * segment. The attribute and selection setters note in one shared flag whether something changed.
 * Metadata calls need a label layer with an open file: until one is set, reads give defaults and
 * writes do nothing. GetLabelManager makes the manager on first request.
 */
#include "cv/cvbase/labelmanager.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/cvbase/tyrnmap.h"

namespace {

constexpr int kVectorSegment = 116;

}  // namespace

TYRNLabelManager::TYRNLabelManager(TYRNObject* map) : TYRNObject(map, "TYRNLabelManager") {
  // The static initialiser registers the class on the first construction only.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNLabelManager", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
}

TYRNLabelManager::~TYRNLabelManager() {
  std::free(labelAttribute);
  std::free(labelName);
}

void TYRNLabelManager::SetLabelAttribute(const char* field) {
  if (labelAttribute && field && strcasecmp(labelAttribute, field) == 0) {
    changed = 0;
    return;
  }
  // A caller passing back the pointer from GetLabelAttribute has already left through the match
  // above, so strdup never reads the freed text.
  std::free(labelAttribute);
  labelAttribute = field ? strdup(field) : nullptr;
  changed = 1;
}

void TYRNLabelManager::MakeDefaultName() {
  char text[32];
  std::snprintf(text, sizeof text, "Label_%d", labelNumber);
  std::free(labelName);
  labelName = strdup(text);
}

void TYRNLabelManager::SetLabelName(const char* name) {
  if (!name) {
    MakeDefaultName();
    return;
  }
  // The copy is made before the old name is freed, because the argument may be the pointer
  // GetLabelName returned.
  char* copy = strdup(name);
  std::free(labelName);
  labelName = copy;
}

void TYRNLabelManager::SetLabelNumber(int n) {
  // SetLabelNumber(4) stores 5 and names the label "Label_5", replacing a name the user gave.
  labelNumber = n + 1;
  MakeDefaultName();
}

const char* TYRNLabelManager::GetLabelName() {
  if (!labelName) MakeDefaultName();
  return labelName;
}

void TYRNLabelManager::SetSelectedOnly(int value) {
  // After -1 has been stored, the next 0 or 1 differs from it and counts as a change.
  if (value != -1 && value != selectedOnly) changed = 1;
  selectedOnly = value;
}

const char* TYRNLabelManager::FetchLabelEntry(const char* key) const {
  if (!labelGDBLayer || !labelGDBLayer->fp) return nullptr;
  return GDBFetchMetaDataEntry(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key);
}

double TYRNLabelManager::GetOffsetParameter(const char* key) const {
  const char* value = FetchLabelEntry(key);
  return value ? std::atof(value) : 0.0;
}

int TYRNLabelManager::GetLinePosition() const {
  const char* value = FetchLabelEntry("LINE_POSITION");
  // The default is for a missing entry only; text that is not a number gives 0.
  return value ? std::atoi(value) : 2;
}

int TYRNLabelManager::GetLineAlignment() const {
  const char* value = FetchLabelEntry("LINE_ALIGNMENT");
  return value ? std::atoi(value) : 3;
}

void TYRNLabelManager::WriteLabelEntry(const char* key, const char* value) const {
  if (!labelGDBLayer || !labelGDBLayer->fp || !key) return;
  GDBDeleteMetaDataEntries(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key, nullptr, 1);
  GDBSetMetaDataEntry(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key, value);
}

void TYRNLabelManager::WriteOffsets(const char* prefix, double x, double y) const {
  char key[64];
  char value[64];
  for (int axis = 0; axis < 2; ++axis) {
    // The prefix "A" with 1.5 and 2 writes A_OFFSET_X as 1.500000 and A_OFFSET_Y as 2.000000.
    std::snprintf(key, sizeof key, "%s_OFFSET_%c", prefix, axis ? 'Y' : 'X');
    std::snprintf(value, sizeof value, "%f", axis ? y : x);
    WriteLabelEntry(key, value);
  }
}

TYRNLabelManager* TYRNMap::GetLabelManager(TYRNObject* object) {
  auto* map = dynamic_cast<TYRNMap*>(object);
  if (!map) return nullptr;
  if (auto* own = dynamic_cast<TYRNLabelManager*>(map->GetNamedChild("TYRNLabelManager"))) return own;
  // The new manager hangs itself under the map by its constructor, so the next call finds it by
  // name.
  return new TYRNLabelManager(map);
}
