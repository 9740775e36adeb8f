// Reading, adding, activating, deactivating, removing and rekeying joins in the metadata; joined files opened as
// the primary file is and closed again by count; and the joined fields through the table-join hooks.
#include "base/gdb/vector/joins.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

GDBTableJoinHooks gTableJoin = {};
// Set once some join was counted: join files may then be open.
bool gJoinsSeen = false;
// The files that reading joins opened, with the number of opens not yet
// closed. Closing join files closes these and nothing the user opened.
std::map<FILE*, int>& JoinOpened() {
  static std::map<FILE*, int> opened;
  return opened;
}

const char* kActivated = "activated";
const char* kDeactivated = "deactivated";
const char* kOffline = "deactivated - offline";
const char* kShapeId = "ShapeId";

std::string Key(const char* format, int join) { return MkName(format, join); }

const char* Entry(FILE* fp, int type, int number, const char* format, int join) {
  return GDBFetchMetaDataEntry(fp, type, number, Key(format, join).c_str());
}

void SetEntry(FILE* fp, int type, int number, const char* format, int join, const char* value) {
  GDBSetMetaDataEntry(fp, type, number, Key(format, join).c_str(), value);
}

std::string KeyFieldName(GDBLayer_t* layer, int field) {
  return field == -1 ? kShapeId : GDBGetFieldName(layer, field);
}

// Two names of one file: the same name, or the same device and inode.
// Case matters: on this file system "A.dbf" and "a.dbf" are two files.
bool SameFile(const char* a, const char* b) {
  if (!a || !b) return false;
  if (strcmp(a, b) == 0) return true;
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int SetStatus(FILE* fp, int type, int number, int join, const char* status) {
  const char* current = Entry(fp, type, number, "Join%d_Status", join);
  if (!current || strcasecmp(current, status) == 0) return 0;
  SetEntry(fp, type, number, "Join%d_Status", join, status);
  return 1;
}

void AddEntries(FILE* fp, int type, int number, int join, GDBLayer_t* joined, int foreignKey) {
  char* ref = GDBBuildREF(1, fp2filename(fp), fp2filename(joined->fp), GDB_SEG_VECTOR, joined->nSegment);
  SetEntry(fp, type, number, "Join%d_Layer", join, ref);
  std::free(ref);
  SetEntry(fp, type, number, "Join%d_ForeignKey", join, KeyFieldName(joined, foreignKey).c_str());
  SetEntry(fp, type, number, "Join%d_Status", join, kActivated);
}

const char* const kJoinKeys[] = {"Join%d_Layer", "Join%d_PrimaryKey", "Join%d_ForeignKey", "Join%d_Status"};

// Opens the joined file the way the primary one is open: a file read for
// display is never opened for writing (closing a writable native file
// may rewrite its header).
FILE* OpenJoined(FILE* primary, const char* path) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    if (fpTestFlag(primary, FPF_WRITE)) {
      IMPTrapHere([&] { fp = GDBOpen(path, "r+"); });
    }
    if (!fp) fp = GDBOpen(path, "r");
  });
  if (fp) ++JoinOpened()[fp];
  return fp;
}

// Closes one open that reading joins made.
void CloseJoined(FILE* fp) {
  auto it = JoinOpened().find(fp);
  if (it == JoinOpened().end()) return;
  if (--it->second <= 0) JoinOpened().erase(it);
  if (fpValidate(fp)) GDBClose(fp);
}

GDBJoinInfo_t* ReadJoins(FILE* fp, int type, int number, GDBLayer_t* primary) {
  const int count = GDBGetNumberJoins(fp, type, number);
  if (count <= 0) return nullptr;
  auto* info = static_cast<GDBJoinInfo_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(GDBJoinInfo_t)));
  info[count].nJoin = -1;
  GDBLayer_t* keyLayer = primary;
  if (keyLayer && fp2type(keyLayer->fp) == GDB_FORMAT_JOIN) keyLayer = GGJGetPrimaryLayer(keyLayer);
  for (int n = 1; n <= count; ++n) {
    GDBJoinInfo_t& j = info[n - 1];
    j.nJoin = n;
    j.nPrimaryKey = -1;
    if (const char* key = Entry(fp, type, number, "Join%d_PrimaryKey", n))
      if (keyLayer) j.nPrimaryKey = GDBGetFieldIndex(keyLayer, key);

    const char* refText = Entry(fp, type, number, "Join%d_Layer", n);
    const std::string ref = refText ? refText : "";
    GDBLRef* parsed = GDBParseREF(fp, ref.c_str());
    j.pszPath = _HString(parsed ? parsed->path : "");
    j.nSegment = parsed ? parsed->number : 0;
    GDBDestroyLRef(parsed);
    FILE* joined = nullptr;
    if (parsed && !SameFile(j.pszPath, fp2filename(fp))) {
      joined = OpenJoined(fp, j.pszPath);
    } else if (parsed) {
      joined = fp;
      j.bSameFile = 1;
    }
    if (joined) j.psLayer = GDBGetLayer(joined, j.nSegment);
    if (!j.psLayer) {
      if (joined && !j.bSameFile) CloseJoined(joined);
      joined = nullptr;
      IMPError(-1, IMP_WARNING,
               NLSLookup("@CanNotFindSecondaryTable_EXP_SEG_:Can not find secondary table %s segment %d."), j.pszPath,
               j.nSegment);
      if (fpTestFlag(fp, FPF_WRITE)) SetEntry(fp, type, number, "Join%d_Status", n, kOffline);
    }
    j.fp = joined;

    const char* foreign = Entry(fp, type, number, "Join%d_ForeignKey", n);
    if (!foreign)
      j.nForeignKey = 0;
    else if (strcasecmp(foreign, kShapeId) == 0)
      j.nForeignKey = -1;
    else
      j.nForeignKey = j.psLayer ? GDBGetFieldIndex(j.psLayer, foreign) : 0;
    const char* status = Entry(fp, type, number, "Join%d_Status", n);
    if (status && strcasecmp(status, kActivated) == 0)
      j.nStatus = 1;
    else if (status && strncasecmp(status, kDeactivated, 11) == 0)
      j.nStatus = 0;
    else
      j.nStatus = -1;
  }
  return info;
}

int CountJoins(FILE* fp, int type, int number) { return GDBGetNumberJoins(fp, type, number); }

}  // namespace

void GDBSetTableJoinHooks(const GDBTableJoinHooks* hooks) { gTableJoin = hooks ? *hooks : GDBTableJoinHooks{}; }

GDBLayer_t* GGJGetPrimaryLayer(GDBLayer_t* view) {
  return view && gTableJoin.GetPrimaryLayer ? gTableJoin.GetPrimaryLayer(view) : nullptr;
}

GDBJoinInfo_t* GGJGetJoinInfoRef(GDBLayer_t* view) {
  return view && gTableJoin.GetJoinInfoRef ? gTableJoin.GetJoinInfoRef(view) : nullptr;
}

void GDBSetTextInJoinedField(GDBLayer_t* view, int id, int field, const char* text) {
  if (view && gTableJoin.SetTextInJoinedField) gTableJoin.SetTextInJoinedField(view, id, field, text);
}

int GDBJoinSourceFieldIndex(GDBLayer_t* view, int field) {
  return view && gTableJoin.SourceFieldIndex ? gTableJoin.SourceFieldIndex(view, field) : -1;
}

int GDBCloseJoinedLayers(FILE* fp, StringList* names) {
  return gTableJoin.CloseJoinedLayers ? gTableJoin.CloseJoinedLayers(fp, names) : 0;
}

int GDBGetNumberJoins(FILE* fp, int layerType, int number) {
  if (!fp) return 0;
  int n = 0;
  while (Entry(fp, layerType, number, "Join%d_Layer", n + 1)) ++n;
  if (n > 0) gJoinsSeen = true;
  return n;
}

void GDBAddJoin(GDBLayer_t* primary, int primaryKey, GDBLayer_t* joined, int foreignKey) {
  if (!primary || !joined) return;
  FILE* fp = primary->fp;
  const int n = CountJoins(fp, GDB_SEG_VECTOR, primary->nSegment) + 1;
  AddEntries(fp, GDB_SEG_VECTOR, primary->nSegment, n, joined, foreignKey);
  SetEntry(fp, GDB_SEG_VECTOR, primary->nSegment, "Join%d_PrimaryKey", n, KeyFieldName(primary, primaryKey).c_str());
}

int GDBActivateJoin(GDBLayer_t* primary, int join) {
  return primary ? SetStatus(primary->fp, GDB_SEG_VECTOR, primary->nSegment, join, kActivated) : 0;
}

int GDBDeactivateJoin(GDBLayer_t* primary, int join) {
  return primary ? SetStatus(primary->fp, GDB_SEG_VECTOR, primary->nSegment, join, kDeactivated) : 0;
}

int GDBRemoveJoin(GDBLayer_t* primary, int join) {
  if (!primary) return 0;
  FILE* fp = primary->fp;
  const int seg = primary->nSegment;
  const int count = CountJoins(fp, GDB_SEG_VECTOR, seg);
  if (join < 1 || join > count) return count;
  for (const char* key : kJoinKeys) SetEntry(fp, GDB_SEG_VECTOR, seg, key, join, nullptr);
  for (int m = join + 1; m <= count; ++m)
    for (const char* key : kJoinKeys) {
      const char* value = Entry(fp, GDB_SEG_VECTOR, seg, key, m);
      const std::string kept = value ? value : "";
      if (value) SetEntry(fp, GDB_SEG_VECTOR, seg, key, m - 1, kept.c_str());
      SetEntry(fp, GDB_SEG_VECTOR, seg, key, m, nullptr);
    }
  return count;
}

GDBJoinInfo_t* GDBReadJoins(GDBLayer_t* primary) {
  if (!primary || !primary->fp) return nullptr;
  return ReadJoins(primary->fp, GDB_SEG_VECTOR, primary->nSegment, primary);
}

void GDBDestroyJoinInfo(GDBJoinInfo_t* info) {
  if (!info) return;
  for (GDBJoinInfo_t* j = info; j->nJoin != -1; ++j) {
    if (!j->bSameFile && j->fp) CloseJoined(j->fp);
    std::free(j->pszPath);
  }
  std::free(info);
}

void GDBCloseJoinFiles(StringList names) {
  auto listed = [&](const char* name) {
    if (!names) return true;
    for (int i = 0; names[i]; ++i)
      if (SameFile(names[i], name)) return true;
    return false;
  };
  auto openFiles = [] {
    std::vector<FILE*> files;
    void** list = fpFileList();
    for (int i = 0; list && list[i]; ++i) files.push_back(static_cast<FILE*>(list[i]));
    std::free(list);
    return files;
  };
  bool viewsOpen = false;
  for (FILE* fp : openFiles())
    if (fp2type(fp) == GDB_FORMAT_JOIN) viewsOpen = true;
  if (!viewsOpen && !gJoinsSeen) return;

  // A handle that survives its close (a driver without a Close slot) is
  // not tried again, or the passes would never end.
  std::vector<FILE*> tried;
  auto triedBefore = [&](FILE* fp) { return std::find(tried.begin(), tried.end(), fp) != tried.end(); };
  for (bool closed = true; closed;) {
    closed = false;
    for (FILE* fp : openFiles()) {
      if (!fpValidate(fp) || fp2type(fp) != GDB_FORMAT_JOIN || !listed(fp2filename(fp)) || triedBefore(fp)) continue;
      tried.push_back(fp);
      Debug("Closing join file from CloseJoinFiles %s\n", fp2filename(fp));
      GDBClose(fp);
      closed = true;
      break;
    }
  }
  for (bool closed = true; closed;) {
    closed = false;
    for (FILE* fp : openFiles()) {
      if (!fpValidate(fp) || !JoinOpened().count(fp)) continue;
      const char* name = fp2filename(fp);
      if (strstr(name, ".sym") || strstr(name, ".prm") || strstr(name, ".PRM") ||
          fp2type(fp) == GDB_FORMAT_PLAIN_FILE || !listed(name)) {
        Debug("not closing %s\n", name);
        continue;
      }
      Debug("Closing from CloseJoinFiles %s\n", name);
      int opens = JoinOpened()[fp];
      JoinOpened().erase(fp);
      while (opens-- > 0 && fpValidate(fp)) GDBClose(fp);
      closed = true;
      break;
    }
  }
  if (!names) gJoinsSeen = false;
}

int GDBJoinRekey(GDBLayer_t* primary, int join, int field) {
  if (!primary) return 0;
  FILE* fp = primary->fp;
  if (!Entry(fp, GDB_SEG_VECTOR, primary->nSegment, "Join%d_Status", join)) return 0;
  SetEntry(fp, GDB_SEG_VECTOR, primary->nSegment, "Join%d_PrimaryKey", join, KeyFieldName(primary, field).c_str());
  return 1;
}

int GDBIsJoinedField(GDBLayer_t* layer, int field) {
  if (!layer || !layer->fp || fp2type(layer->fp) != GDB_FORMAT_JOIN) return 0;
  GDBLayer_t* primary = GGJGetPrimaryLayer(layer);
  if (!primary) return 0;
  if (field >= primary->nFields) return 1;
  const GDBJoinInfo_t* info = GGJGetJoinInfoRef(layer);
  for (const GDBJoinInfo_t* j = info; j && j->nJoin != -1; ++j)
    if (j->nStatus == 1 && j->nPrimaryKey == field) return 1;
  return 0;
}

int GDBIsJoinedFieldNonUnique(GDBLayer_t* layer, int field, int id) {
  if (!layer || !layer->fp || fp2type(layer->fp) != GDB_FORMAT_JOIN || !gTableJoin.IsFieldUnique) return 0;
  GDBLayer_t* primary = GGJGetPrimaryLayer(layer);
  if (!primary || field < primary->nFields) return 0;
  return gTableJoin.IsFieldUnique(layer, id, field) ? 0 : 1;
}

int GDBRasterAddJoin(FILE* fp, int channel, GDBLayer_t* joined, int foreignKey) {
  if (!fp || !joined) return 0;
  const int n = CountJoins(fp, GDB_LAYERTYPE_IMAGE, channel) + 1;
  AddEntries(fp, GDB_LAYERTYPE_IMAGE, channel, n, joined, foreignKey);
  return n;
}

void GDBRasterRemoveJoin(FILE* fp, int channel, int join) {
  const int count = CountJoins(fp, GDB_LAYERTYPE_IMAGE, channel);
  if (join < 1 || join > count) return;
  for (int m = join + 1; m <= count; ++m)
    for (const char* key : kJoinKeys) {
      // A key join m lacks must not survive from the join it replaces.
      const char* value = Entry(fp, GDB_LAYERTYPE_IMAGE, channel, key, m);
      const std::string kept = value ? value : "";
      SetEntry(fp, GDB_LAYERTYPE_IMAGE, channel, key, m - 1, value ? kept.c_str() : nullptr);
    }
  // "Join1*" would also take the entries of join 10 and up.
  GDBDeleteMetaDataEntries(fp, GDB_LAYERTYPE_IMAGE, channel, MkName("Join%d_*", count), nullptr, 0);
}

GDBJoinInfo_t* GDBRasterReadJoins(FILE* fp, int channel) {
  return fp ? ReadJoins(fp, GDB_LAYERTYPE_IMAGE, channel, nullptr) : nullptr;
}

int GDBRasterActivateJoin(FILE* fp, int channel, int join) {
  return SetStatus(fp, GDB_LAYERTYPE_IMAGE, channel, join, kActivated);
}

int GDBRasterDeactivateJoin(FILE* fp, int channel, int join) {
  return SetStatus(fp, GDB_LAYERTYPE_IMAGE, channel, join, kDeactivated);
}
