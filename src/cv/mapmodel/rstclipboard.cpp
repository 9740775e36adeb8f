// The style clipboard, classification attributes, labels and symbol files
// of a style table.

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// Moves styles, parts and whole groups between style tables through a clipboard of replaceable
// hooks, and also keeps a table's classification numbers, labels its parts, creates symbol files
// and names style table files. A copy goes into a working table that is handed to the hooks; a
// paste asks the hooks for the first entry of the same kind, checks that it is still a live table
// and adds copies of its styles or parts to this table. Cutting is a copy followed by deletion
// from this table. The installed hooks are one record for the whole process, and without them a
// copy to the clipboard answers 0 and a paste finds no source.
TKVClipBoardHooks gClipBoard{};

const char kPermanentGroup[] = "Permanent Styles";

// Kinds whose entries are style tables.
bool IsTableKind(int kind) { return kind == 5 || kind == 6 || kind == 7 || kind == 9; }

// The table of the clipboard's first entry of the kind, when it is still a
// live table.
RST* ClipboardTable(int kind) {
  // The hooks are optional one by one, so both lookups must be set before either is called. Kinds
  // other than 5, 6, 7 and 9 are turned away first, because their entries need not be tables and
  // the cast below would be wrong for them.
  if (!IsTableKind(kind) || !gClipBoard.hasKind || !gClipBoard.nextOfKind || !gClipBoard.hasKind(kind)) return nullptr;
  TKVClipBoardEntry* entry = gClipBoard.nextOfKind(kind);
  // A cast of the pointer alone: whether it still points at a table is the
  // registry's answer, not the object's.
  RST* table = static_cast<RST*>(entry);
  return entry && GetTYRNRegistry()->Verify(static_cast<TYRNObject*>(table), "RST") ? table : nullptr;
}

// A new working table of its own empty list: the table must own the list,
// or the list outlives it.
RST* NewClipboardTable() {
  ARTStyleList_t* empty = ARTAllocStyleList();
  RST* table = RSTMgr::NewWorkingRSTFromStyles(empty, 1, 0);
  ARTDestroyStyleList(empty);
  return table;
}

// Group 0 of a copy target, made when missing.
void EnsurePermanentGroup(RST* target) {
  // CopyStyle and CopyPart put their styles into group 0, so it has to exist before they add
  // anything. An existing group 0 is kept whatever its name.
  if (!target->GetGroupById(0)) target->CreateGroup(kPermanentGroup, 0, 1);
}

// The styles of a table in style order, taken before any is added
// elsewhere: the style walk is one for the whole process.
std::vector<ARTStyle_t*> StylesOf(const RST* table) {
  std::vector<ARTStyle_t*> styles;
  for (ARTStyle_t* style = table->GetFirstStyle(); style; style = table->GetNextStyle(style)) styles.push_back(style);
  return styles;
}

// The codes of a group's entries in entry order.
std::vector<int> CodesOfGroup(const RST* table, int groupId) {
  // Codes are collected rather than entries, so callers can add styles while they go through the
  // result without holding on to a place in the entry walk.
  std::vector<int> codes;
  for (TKVLutEntry_t* entry = table->GetFirstEntryByGroup(groupId); entry;
       entry = table->GetNextEntryByGroup(entry, groupId))
    codes.push_back(entry->repCode);
  return codes;
}

// Adds a copy of the source's style to the target's group under the key,
// with the source's description; the new code, or -1.
int AddStyleCopy(RST* target, const RST* source, const ARTStyle_t* style, int groupId, const char* key) {
  // The copy belongs to this function until AddStyle accepts it. A refused copy is destroyed here,
  // and after success the target holds it.
  ARTStyle_t* copy = source->CreateStyleCopy(style);
  if (!copy) return -1;
  copy->group = groupId;
  const int code = target->AddStyle(copy, key, 1);
  if (code < 0) {
    ARTDestroyStyle(copy);
    return -1;
  }
  // The description is read under the source's style id but stored under the new code, since the
  // target may number the style differently.
  if (const char* description = source->GetDescriptionById(style->id)) target->ChangeREPCodeDesc(code, description);
  return code;
}

}  // namespace

// Null hooks put back an empty record, which turns the clipboard off. The answer is null when the
// former record had none of reset, add and hasKind; otherwise it points at one static record that
// the next call overwrites.
const TKVClipBoardHooks* TKVSetClipBoardHooks(const TKVClipBoardHooks* hooks) {
  static TKVClipBoardHooks former;
  former = gClipBoard;
  gClipBoard = hooks ? *hooks : TKVClipBoardHooks{};
  return former.reset || former.add || former.hasKind ? &former : nullptr;
}

const TKVClipBoardHooks& TKVGetClipBoardHooks() { return gClipBoard; }

// Takes over the entry in either case: it is deleted when there is no clipboard to hold it, and
// otherwise becomes the only entry because the reset comes first.
void TKVFillClipBoard(TKVClipBoardEntry* entry) {
  if (!gClipBoard.reset || !gClipBoard.add) {
    delete entry;
    return;
  }
  gClipBoard.reset();
  gClipBoard.add(entry);
}

// ================================================================ clipboard

int RST::CanPaste(int kind) {
  RST* source = ClipboardTable(kind);
  // A vector table accepts only a vector source and a raster table only a raster one.
  // PasteFromClipboard does not compare the types itself, so ask here before pasting.
  return source && source->IsVectorRST() == IsVectorRST() ? 1 : 0;
}

int RST::CopyToClipboard(int kind, int a, int b, RST* target) {
  RST* copy = target;
  if (!copy) {
    // Without a clipboard to hold it, the copy would have no owner.
    if (!gClipBoard.reset || !gClipBoard.add) return 0;
    copy = NewClipboardTable();
    if (!copy) return 0;
    // The new working table takes over this table's type, because CanPaste later compares it with
    // the table that is pasted into.
    if (IsVectorRST())
      copy->SetVectorRST();
    else
      copy->SetRasterRST();
  }
  // The results of the copy helpers are not passed on: once a target table exists the answer is 1,
  // even if the group, style or part was not found.
  switch (kind) {
    case 5:
      CopyGroup(a, copy);
      break;
    case 6:
    case 7:
      CopyStyle(a, copy);
      break;
    case 9:
      CopyPart(a, b, copy);
      break;
    default:
      break;
  }
  // With a target of the caller's the work ends here, and the clipboard keeps what it had.
  if (target) return 1;
  // The kind tells a later paste how to read the table, and ClipboardTable looks entries up by it.
  // It is set before the table is handed over, as the initial kind 4 is not one that IsTableKind
  // accepts.
  copy->SetEntryKind(kind);
  gClipBoard.reset();
  gClipBoard.add(copy);
  if (gClipBoard.clear) gClipBoard.clear();
  return 1;
}

int RST::CutToClipboard(int kind, int a, int b, RST* target) {
  // What could not be kept must not be taken away.
  if (!CopyToClipboard(kind, a, b, target)) return 0;
  switch (kind) {
    case 9: {
      ARTStyle_t* style = GetStyleById(b);
      ARTPart_t* part = style ? ARTGetPart(style, a) : nullptr;
      if (!part) return 0;
      RemovePart(style, part, 1);
      break;
    }
    case 6:
      if (!GetStyleById(a)) return 0;
      DeleteStyle(a, -1, 1);
      break;
    case 7: {
      ARTStyle_t* style = GetStyleById(a);
      if (!style) return 0;
      // The number of passes is fixed at the start, so a part that cannot be removed does not make
      // the loop endless. A style of three parts gets three passes, each removing part 0 as the
      // rest move up, and the style is looked up afresh each time.
      for (int n = style->partCount; n > 0; --n)
        if (ARTStyle_t* now = GetStyleById(a)) RemovePart(now, ARTGetPart(now, 0), 1);
      break;
    }
    case 5:
      if (!GetGroupById(a)) return 0;
      DeleteGroup(a, 1);
      break;
    default:
      break;
  }
  return 1;
}

int RST::PasteFromClipboard(int kind, int, int b) {
  RST* source = ClipboardTable(kind);
  if (!source) return 0;
  switch (kind) {
    case 9:
      PasteParts(b, source);
      break;
    case 6:
      PasteStyles(b, source);
      break;
    case 7:
      ReplaceParts(b, source);
      break;
    case 5:
      PasteGroups(source);
      break;
    default:
      break;
  }
  // Pasted parts can refer to symbols in the source's symbol files, so these are linked into this
  // table too. All the source's files are linked, not just those that the pasted parts use.
  for (int i = 0; i < source->GetNumberOfSymbolFiles(); ++i) LinkSymbolDataSet(source->GetSymbolFileName(i));
  return 1;
}

int RST::CopyPart(int partIndex, int code, RST* target) {
  EnsurePermanentGroup(target);
  int into = 0;
  // Parts are gathered in the target's style 0, which is made on the first copy. Further parts
  // copied into the same target are added to that style, so one paste can bring them all.
  if (!target->GetStyleById(0)) {
    ARTStyle_t* style = target->CreateStyle(0, "Copy Style", 0);
    into = style ? target->AddStyle(style, nullptr, 1) : -1;
    if (into < 0) return 0;
  }
  ARTPart_t* part = GetStylePart(code, partIndex);
  if (!part) return 0;
  target->AddPart(into, ARTCopyPart(part), 1);
  target->LinkPartSymbolDataSet(part);
  return 1;
}

int RST::CopyStyle(int code, RST* target) {
  ARTStyle_t* style = GetStyleById(code);
  if (!style) return 0;
  EnsurePermanentGroup(target);
  if (AddStyleCopy(target, this, style, 0, GetKeyByREPCode(code)) < 0) return 0;
  target->LinkStyleSymbolDataSet(style);
  return 1;
}

int RST::CopyGroup(int groupId, RST* target) {
  const char* name = GetGroupById(groupId) ? GetGroupNameById(groupId) : nullptr;
  if (!name) return 0;
  const std::string groupName = name;
  // A group with the same id in the target is removed first, so the copy replaces it instead of
  // mixing with its styles.
  target->DeleteGroup(groupId, 1);
  const int made = target->CreateGroup(groupName.c_str(), groupId, 1);
  if (made < 0) return 0;
  // The styles go into the group id that CreateGroup answered, which need not be the id asked for.
  // A code without a style is passed over.
  for (int code : CodesOfGroup(this, groupId)) {
    ARTStyle_t* style = GetStyleById(code);
    if (!style) continue;
    AddStyleCopy(target, this, style, made, GetKeyByREPCode(code));
    target->LinkStyleSymbolDataSet(style);
  }
  return 1;
}

int RST::PasteParts(int code, RST* source) {
  std::vector<ARTStyle_t*> styles = StylesOf(source);
  if (styles.empty() || !GetStyleById(code)) return 0;
  // Only the first style of the source supplies parts, which fits the tables that CopyPart and
  // CopyStyle fill. The target style is looked up again before each part is added, and if it is
  // gone the paste stops with the parts added so far in place.
  const ARTStyle_t* first = styles.front();
  for (int i = 0; i < ARTGetNumOfParts(first); ++i) {
    ARTPart_t* part = ARTGetPart(first, i);
    if (!part || !GetStyleById(code)) return 0;
    AddPart(code, ARTCopyPart(part), 1);
  }
  return 1;
}

int RST::ReplaceParts(int code, RST* source) {
  if (!GetStyleById(code)) return 1;
  // Part 0 is removed until none is left. A nonzero answer from RemovePart ends the loop, which
  // would otherwise try the same part for ever.
  for (ARTStyle_t* style = GetStyleById(code); style && style->partCount > 0; style = GetStyleById(code))
    if (RemovePart(style, ARTGetPart(style, 0), 0) != 0) break;
  PasteParts(code, source);
  return 1;
}

// The answer is a new text that the caller frees, or null for a null key. With English texts,
// pasting "7" into a table that has it gives "Copy of 7"; if that is taken too, the numbered form
// starts at 2, as "Copy (2) of 7 ", and counts up until a key is free.
char* RST::NewPasteKey(const char* key) const {
  if (!key) return nullptr;
  if (!EntryExists(key)) return _HString(key);
  std::string copy = std::string(NLSLookup("@VNRCopyOf:Copy of")) + " " + key;
  if (!EntryExists(copy.c_str())) return _HString(copy.c_str());
  const std::string word = NLSLookup("@@Copy"), of = NLSLookup("@@of");
  for (int n = 2;; ++n) {
    // The trailing blank belongs to the key: tables made so carry it.
    copy = word + " (" + std::to_string(n) + ") " + of + " " + key + " ";
    if (!EntryExists(copy.c_str())) return _HString(copy.c_str());
  }
}

int RST::PasteStyles(int groupId, RST* source) {
  for (ARTStyle_t* style : StylesOf(source)) {
    if (!style || !GetGroupById(groupId)) return 0;
    // The key is made inside the loop, after the styles before it were added, so it is checked
    // against their keys as well.
    char* key = NewPasteKey(source->GetKeyByREPCode(style->id));
    AddStyleCopy(this, source, style, groupId, key);
    std::free(key);
  }
  return 1;
}

int RST::PasteGroups(RST* source) {
  // Ids and names are copied out before the first CreateGroup, so the walk over the source's
  // groups is finished before anything is added. A group without a name gets an empty one.
  std::vector<std::pair<int, std::string>> groups;
  for (TKVLutGroup_t* group = source->GetFirstGroup(); group; group = source->GetNextGroup(group))
    groups.emplace_back(group->id, group->name ? group->name : "");
  if (groups.empty()) return 0;
  for (const auto& group : groups) {
    const int made = CreateGroup(group.second.c_str(), group.first, 1);
    // Stops at the first group that cannot be made; groups pasted before it stay in the table.
    if (made < 0) return 0;
    for (int code : CodesOfGroup(source, group.first)) {
      ARTStyle_t* style = source->GetStyleById(code);
      if (!style) continue;
      char* key = NewPasteKey(source->GetKeyByREPCode(code));
      AddStyleCopy(this, source, style, made, key);
      std::free(key);
    }
  }
  return 1;
}

// ================================================================ classification

int RST::HasClassification() const { return mpStyleList && IsClassificationRST() ? 1 : 0; }

int RST::GetClassificationValue() const { return HasClassification() ? mpStyleList->clsValue : -1; }
int RST::GetClassificationMethod() const { return HasClassification() ? mpStyleList->clsValues[0] : -1; }
// The class count answers 0 rather than -1 when there is none. The setter refuses counts below 1,
// so 0 cannot be mistaken for a count stored through it.
int RST::GetClassificationClassCount() const { return HasClassification() ? mpStyleList->clsValues[1] : 0; }
int RST::GetClassificationOption() const { return HasClassification() ? mpStyleList->clsValues[2] : -1; }

int RST::StoreClassification(int field, int value) {
  if (!HasClassification()) return 0;
  (field < 0 ? mpStyleList->clsValue : mpStyleList->clsValues[field]) = value;
  SetModifiedFlag(1);
  return 1;
}

int RST::SetClassificationValue(int value) { return StoreClassification(-1, value); }
int RST::SetClassificationMethod(int method) { return StoreClassification(0, method); }
// A count below 1 is refused before anything is stored, so the table is not marked as modified.
int RST::SetClassificationClassCount(int count) { return count < 1 ? 0 : StoreClassification(1, count); }
int RST::SetClassificationOption(int option) { return StoreClassification(2, option); }

// ================================================================ labels

const char* RST::GetUnitName() const {
  // The names are looked up in the message catalogue at each call. The unit codes 1 to 4 are known
  // here; any other value answers null, which callers must be ready for.
  switch (GetRstUnit().value) {
    case 1:
      return NLSLookup("@@Millimeters");
    case 2:
      return NLSLookup("@@Meters");
    case 3:
      return NLSLookup("@@Feets");
    case 4:
      return NLSLookup("@@Inches");
    default:
      return nullptr;
  }
}

// The numbers depend on the calls made before, so ask for the parts in order from 0, once each.
// Parts solid, dash, solid give "Line - Solid #1", "Line - Dash #1" and "Line - Solid #2"; asking
// for the last one again would give #3.
char* RST::GetPartLabel(ARTStyle_t* style, int partIndex) {
  struct Primitive {
    int type;
    int id;  // 0: any id of the type
    const char* text;
  };
  // Each row's position is also its index in partLabelCounters, so the row count here, the loop
  // limit below and the size of that member have to change together.
  static const Primitive kPrimitives[11] = {
      {1, 0, "@PrimPointSymbol:Point - Symbol"},
      {2, 25, "@PrimPLineDash:Line - Dash"},
      {2, 30, "@PrimPLineSymbol:Line - Spaced Symbols"},
      {2, 40, "@PrimPLineDotted:Line - Dotted"},
      {2, 50, "@PrimPLineArrowhead:Line - Arrowhead"},
      {2, 1010, "@PrimPLineSolid:Line - Solid"},
      {3, 110, "@PrimPPolygonPattern:Polygon - Patterned Fill"},
      {3, 1100, "@PrimPPolygonFill:Polygon - Fill"},
      {4, 0, "@PrimPVectorText:Vector - Text"},
      {5, 1600, "@PrimPRasterFill:Raster - Fill"},
      {5, 1630, "@PrimPRasterPattern:Raster - Pattern Fill"},
  };
  // The reset comes before the part is looked up, so asking for part 0 restarts the numbering even
  // when the style is null or has no parts.
  if (partIndex == 0) std::memset(partLabelCounters, 0, sizeof partLabelCounters);
  const ARTPart_t* part = style ? ARTGetPart(style, partIndex) : nullptr;
  if (!part) return nullptr;
  const int type = ARTGetPartType(part);
  for (int i = 0; i < 11; ++i) {
    const Primitive& p = kPrimitives[i];
    // A row with id 0 takes any primitive of its type; the other rows need both type and id to
    // match. A part that fits no row gets no label and leaves the counters alone.
    if (p.type != type || (p.id && p.id != part->primitive)) continue;
    const std::string label = std::string(NLSLookup(p.text)) + " #" + std::to_string(++partLabelCounters[i]);
    return _HString(label.c_str());
  }
  return nullptr;
}

// ================================================================ symbol files

int RST::AddSymbolFile(const char* fileName, int format) {
  if (!mpStyleList) return -1;
  std::string name = fileName && *fileName ? fileName : "NewSymbol.sym";
  FMFileManager* files = GetProjectFileManager();
  const char* tableFile = files && fileId != -1 ? files->GetFileName(fileId) : nullptr;
  // A bare name is placed in the directory of the table's own file. It stays as it is when it
  // already contains a slash or backslash, or when the table has no file to take a directory from.
  if (name.find_first_of("/\\") == std::string::npos && tableFile) {
    IMPGlob* glob = IMPFile2Glob(tableFile, IMP_PATH_HOST);
    if (glob) {
      IMPSetFilename(glob, name.c_str());
      char* moved = IMPGlob2File(glob, IMP_PATH_HOST);
      if (moved) name = moved;
      std::free(moved);
      IMPDestroyGlob(glob);
    }
  }
  std::string created;
  if (format == 60 || format == 67) {
    IMPGlob* glob = IMPFile2Glob(name.c_str(), IMP_PATH_HOST);
    if (!glob) return -1;
    // Name and extension are copied out before the loop, because IMPSetFilename changes the glob
    // on each numbered try.
    const std::string base = glob->name ? glob->name : "NewSymbol";
    const std::string extension = glob->extension ? glob->extension : "";
    // The first pass tries the name as given and later ones a numbered name. A path that DKCheck
    // already finds, or one whose data set cannot be created, moves on to the next number, and
    // after 10000 tries the method gives up with -1.
    for (int n = 1; n <= 10000 && created.empty(); ++n) {
      std::string tried = name;
      if (n > 1) {
        char* numbered = LSCCreateUniqueBaseName(base.c_str(), n);
        const std::string file = std::string(numbered ? numbered : "") + (extension.empty() ? "" : "." + extension);
        std::free(numbered);
        IMPSetFilename(glob, file.c_str());
        char* path = IMPGlob2File(glob, IMP_PATH_HOST);
        tried = path ? path : "";
        std::free(path);
      }
      if (tried.empty() || DKCheck(tried.c_str())) continue;
      if (ARTCreateSymbolDataSet(mpStyleList, tried.c_str(), format)) created = tried;
    }
    IMPDestroyGlob(glob);
  } else {
    char* fresh = LSCCreateNewFilename(name.c_str());
    if (fresh && ARTCreateSymbolDataSet(mpStyleList, fresh, DKCheck(name.c_str()) ? format : 3)) created = fresh;
    std::free(fresh);
  }
  if (created.empty()) return -1;
  const int index = GetSymbolFileIndex(created.c_str());
  // The symbol layer is named after the file actually created, without directory or extension, so
  // a numbered file shows its number in the layer name. The old name is freed because the layer
  // owns its text.
  if (GDBLayer_t* layer = GetSymbolGDBLayer(created.c_str())) {
    IMPGlob* glob = IMPFile2Glob(created.c_str(), IMP_PATH_HOST);
    if (glob && glob->name) {
      std::free(layer->pszName);
      layer->pszName = _HString(glob->name);
    }
    IMPDestroyGlob(glob);
  }
  // Listeners are told and the table is marked as modified only once a file has been created; the
  // early exits with -1 do neither.
  SendEvent(new RSTSymbolFilesModifiedEvent(this));
  SetModifiedFlag(1);
  return index;
}

// ================================================================ file names

char* MakeRSTFileName(const char* projectFile, const char* defaultName, const char* suffix, const char* extension) {
  // A null or empty project path counts as unnamed too, and the catalogue's text for the unnamed
  // project is compared without regard to case.
  if (!projectFile || !*projectFile || !strcasecmp(projectFile, NLSLookup("@unnamedproject:<unnamed project>")))
    return _HString(IMPMunge("%s/%s", IMPGetCWD(), defaultName && *defaultName ? defaultName : "new_rst.rst"));
  IMPGlob* glob = IMPFile2Glob(projectFile, IMP_PATH_HOST);
  if (!glob) return _HString(projectFile);
  // For a project "/maps/town.apr" with suffix "a" and extension "rst" the file becomes
  // "town_a.rst" and the answer "/maps/town_a.rst". Without a suffix no underscore is added.
  std::string file = glob->name ? glob->name : "";
  if (suffix && *suffix) file += std::string("_") + suffix;
  // Without an extension of the caller's, the project file's own is kept. It is added to the text
  // before IMPSetFilename, which replaces the glob's file name.
  const char* ext = extension && *extension ? extension : glob->extension;
  if (ext && *ext) file += std::string(".") + ext;
  IMPSetFilename(glob, file.c_str());
  char* path = IMPGlob2File(glob, IMP_PATH_HOST);
  IMPDestroyGlob(glob);
  return path;
}
