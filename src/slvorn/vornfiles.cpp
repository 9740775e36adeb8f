// The interpreter's table of open script files (text and binary files,
// tapes and databases, named by number or by name) and the text and binary
// file intrinsics over it: TEXT*, DK*, FD*, import and export, copy,
// protection and locks.
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/filelock.h"
#include "base/low/fptable.h"
#include "base/low/tape/tape.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// Script code holds a number or a name, and the records here turn either into an open handle.
// TEXTOpen and DKOpen register the handle they get and answer its number; later calls pass that
// number, or the file's name, to EvalFileSpecifier, which finds the record and moves it to the
// front of the list. The handler then works on the handle through VORNQuietly and answers a value
// node. Closing drops the record before the handle itself. Import, export and copy work on paths
// and leave the table alone.
struct ScriptFile {
  FILE* file;
  int nameId;
  int kind;
  int number;
};

// Most recently used first.
std::list<ScriptFile>& Table() {
  // Built on the first call, so a registration made during static start-up would still find a
  // ready list.
  static std::list<ScriptFile> table;
  return table;
}
// Counts up only, so a closed file's number isn't handed to a later file, and 0 stays free to mean
// "no file".
int gNextNumber = 1;

int InternedId(const char* name) {
  // Id 0 matches nothing in Find, so a file without a name can be reached by its number only.
  if (!name || !*name) return 0;
  // Adds the name first so that there is an id to find. EvalFileSpecifier leaves this step out, so
  // looking for an unknown name doesn't add it to the symbols.
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// 4 is the format TEXTOpen opens with and 1 the one DKOpen uses; both close through DKClose.
bool IsDiskKind(int kind) { return kind == 4 || kind == 1; }

// A number above 0 decides alone, and the name and kind are then ignored. Otherwise the name id
// must match, and the kind counts only when above 0: (0, 17, 4) wants id 17 of kind 4, (0, 17, -1)
// takes id 17 of any kind.
std::list<ScriptFile>::iterator Find(int number, int nameId, int kind) {
  auto& table = Table();
  for (auto at = table.begin(); at != table.end(); ++at) {
    const bool hit =
        number > 0 ? at->number == number : nameId && at->nameId == nameId && (kind <= 0 || at->kind == kind);
    if (!hit) continue;
    // Relinks the node without copying it, so the record is now at begin(). When several records
    // share a name, the one used last is therefore met first.
    table.splice(table.begin(), table, at);
    return table.begin();
  }
  return table.end();
}

// Each kind of handle the table holds goes back the way it was opened.
void CloseHandle(FILE* file) {
  // The tape flag is asked before the kind, so a tape goes to TapeClose whatever fp2type says of
  // it.
  if (fpTestFlag(file, FPF_TAPE))
    VORNQuietly([&] { TapeClose(file); });
  else if (IsDiskKind(fp2type(file)))
    VORNQuietly([&] { DKClose(file); });
  else
    VORNQuietly([&] { GDBClose(file); });
}

// The pointer belongs to the node and lives no longer than it. The kind isn't checked, so the node
// must already be known to hold text.
const char* Text(const VORNNode* v) { return v && v->value.text ? v->value.text : ""; }
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
VORNNode* Zero() { return NewNumberValue(0); }

// The access text in lower case when it is one of the allowed, else "".
std::string Access(VORNNode** argv, int argc, std::initializer_list<const char*> allowed) {
  // A missing access argument means "r", which both callers allow. The answer is the list's own
  // spelling, so "R+" comes back as "r+".
  const char* given = argc > 1 ? Text(argv[1]) : "r";
  for (const char* a : allowed)
    if (strcasecmp(given, a) == 0) return a;
  return "";
}

VORNNode* OpenAs(const char* name, int format, const std::string& mode) {
  // Stays null when the open fails; the script then gets 0, which no registered file has.
  FILE* file = nullptr;
  VORNQuietly([&] { file = DKOpen(name, format, mode.c_str()); });
  return NewNumberValue(file ? RegisterScriptFile(file) : 0);
}

VORNNode* TextOpen(int argc, VORNNode** argv) {
  const std::string access = Access(argv, argc, {"r", "a", "w"});
  if (access.empty()) {
    ScriptError(608, "Illegal TEXTOpen() access string.");
    return Zero();
  }
  return OpenAs(Text(argv[0]), 4, access);
}

VORNNode* TextRead(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  if (!file) return NewStringValue("");
  if (fpTestFlag(file, FPF_WRITE)) {
    ScriptError(46, "TEXT file open for write access.");
    return NewStringValue("");
  }
  const char* line = nullptr;
  VORNQuietly([&] { line = DKReadLine(file); });
  // No line, at the end or after a failed read, becomes "<EOF>". An unresolved file gives ""
  // instead, as a blank line does, so a read loop has to test for "<EOF>".
  return NewStringValue(line ? line : "<EOF>");
}

VORNNode* TextWrite(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  if (!file) return Zero();
  if (!fpTestFlag(file, FPF_WRITE)) {
    ScriptError(46, "TEXT file only open for read access.");
    return Zero();
  }
  const std::string line = Text(argv[1]);
  // The text goes in as an argument, not as the format, so percent signs in it are written
  // unchanged.
  VORNQuietly([&] { DKFPrintf(file, "%s\n", line.c_str()); });
  return Zero();
}

VORNNode* CloseFile(int, VORNNode** argv) {
  if (FILE* file = EvalFileSpecifier(argv[0], -1)) {
    // The record goes first, so the number and name no longer lead to a handle that is being
    // closed.
    UnregisterScriptFile(file);
    CloseHandle(file);
  }
  return Zero();
}

VORNNode* BinaryOpen(int argc, VORNNode** argv) {
  const std::string access = Access(argv, argc, {"r", "r+", "w"});
  if (access.empty()) {
    ScriptError(608, "Illegal DKOpen() access string.");
    return Zero();
  }
  return OpenAs(Text(argv[0]), 1, access);
}

VORNNode* BinaryTransfer(VORNNode** argv, bool read) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  const int64_t offset = static_cast<int64_t>(Num(argv[2]));
  // The offset keeps 64 bits but the length only 32, so one transfer stays below 2 GiB.
  const int64_t length = static_cast<int32_t>(Num(argv[3]));
  if (!file) return Zero();
  // Must come before the memory is touched: with a 512-byte array a length of 512 passes and 513
  // is refused. The bound is on the array only, not on the file's size.
  if (length < 0 || VORNPointerBytes(argv[1]) < length) {
    ScriptError(605, "%s", read ? "DKRead() overflows array bounds." : "DKWrite() block larger than array bounds.");
    return Zero();
  }
  void* memory = argv[1]->value.pointer.address;
  if (read)
    VORNQuietly([&] { DKRead(file, memory, offset, length); });
  else
    VORNQuietly([&] { DKWrite(file, memory, offset, length); });
  return Zero();
}
VORNNode* BinaryRead(int, VORNNode** argv) { return BinaryTransfer(argv, true); }
VORNNode* BinaryWrite(int, VORNNode** argv) { return BinaryTransfer(argv, false); }

VORNNode* BinarySize(int, VORNNode** argv) {
  VORNNode* value = argv[0];
  std::string name;
  // Other kinds skip this step because EvalFileSpecifier would evaluate them as expressions.
  if (value->kind == VORN_NUMBER || value->kind == VORN_STRING) {
    if (FILE* file = EvalFileSpecifier(value, -1)) name = fp2name(file);
  }
  // With no open file found, the value's text is taken as the path, so a file needn't be open to
  // be measured.
  if (name.empty() && CoerceBufferToString(value)) name = Text(value);
  if (name.empty()) return NewNumberValue(-1);
  int64_t size = -1;
  if (!VORNQuietly([&] { size = DKSize(name.c_str()); })) size = -1;
  return NewNumberValue(static_cast<double>(size));
}

VORNNode* BinaryTruncate(int, VORNNode** argv) {
  const std::string name = Text(argv[0]);
  const int64_t length = static_cast<int64_t>(Num(argv[1]));
  VORNQuietly([&] { DKTruncate(name.c_str(), length); });
  return Zero();
}

VORNNode* FileName(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  return NewStringValue(file ? fp2name(file) : "");
}

VORNNode* Reference(int, VORNNode** argv) {
  if (FILE* file = EvalFileSpecifier(argv[0], -1)) fpReference(file);
  return Zero();
}
VORNNode* Dereference(int, VORNNode** argv) {
  if (FILE* file = EvalFileSpecifier(argv[0], -1)) fpDereference(file);
  return Zero();
}
VORNNode* ReferenceCount(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  return NewNumberValue(file ? fpGetRefCount(file) : 0);
}

VORNNode* FileType(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  if (!file) return NewStringValue("");
  const int kind = fp2type(file);
  const GDBInfo_s* driver = nullptr;
  if (!IsDiskKind(kind)) VORNQuietly([&] { driver = GDBGetFormatInfo(kind); });
  if (driver && driver->ShortName[0]) {
    // Five zeroed bytes for at most four copied ones keep the code terminated even when the short
    // name fills all four.
    char code[5] = {};
    std::memcpy(code, driver->ShortName, 4);
    return NewStringValue(code);
  }
  if (kind == 4) return NewStringValue("TXT");
  if (kind == 1) return NewStringValue("OTHER");
  char number[16];
  std::snprintf(number, sizeof number, "%d", kind);
  return NewStringValue(number);
}

VORNNode* FileFlags(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  static const struct {
    int bit;
    const char* word;
  } kWords[] = {{FPF_TXT, "TXT "},   {FPF_WRITE, "WRITE "}, {FPF_DKIO, "DKIO "}, {FPF_STDIO, "STDIO "},
                {FPF_TAPE, "TAPE "}, {FPF_SHARE, "SHARE "}, {FPF_GDB, "GDB "}};
  // Each word brings its own trailing blank: a file with just the text and write flags gives "TXT
  // WRITE ". An unresolved file gives "".
  std::string flags;
  for (const auto& w : kWords)
    if (file && fpTestFlag(file, w.bit)) flags += w.word;
  return NewStringValue(flags.c_str());
}

VORNNode* TextImport(int, VORNNode** argv) {
  const std::string given = Text(argv[0]);
  const std::string name = IMPMunge("%s", given.c_str());
  if (!DKCheck(name.c_str())) {
    ScriptError(3, "Unable to open file '%s' in TEXT$IMPORT.", given.c_str());
    return Zero();
  }
  FILE* file = nullptr;
  // This handle is never registered, so it has to be closed here.
  VORNQuietly([&] { file = DKOpen(name.c_str(), 4, "r"); });
  if (!file) {
    ScriptError(3, "Unable to open file '%s' for Import.", given.c_str());
    return Zero();
  }
  std::vector<std::string> lines;
  VORNQuietly([&] {
    while (const char* line = DKReadLine(file)) lines.emplace_back(line);
  });
  // Closed in a call of its own, so a read that stops early doesn't skip it.
  VORNQuietly([&] { DKClose(file); });
  // Pointers are taken only once all lines are in, since a growing vector may move its strings.
  // They are good until this function returns.
  std::vector<char*> texts;
  for (std::string& line : lines) texts.push_back(line.data());
  // The null marks the end of the array; an empty file passes the null alone.
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

VORNNode* TextExport(int, VORNNode** argv) {
  const std::string name = IMPMunge("%s", Text(argv[0]));
  FILE* file = nullptr;
  VORNQuietly([&] { file = DKOpen(name.c_str(), 4, "w"); });
  if (!file) {
    ScriptError(3, "Unable to open file '%s' for Export.", name.c_str());
    return Zero();
  }
  // A null list still leaves an empty file behind, as the open has already happened; a null text
  // in the list becomes a blank line.
  const VORNStringList* list = argv[1]->value.list;
  VORNQuietly([&] {
    for (int i = 0; list && i < list->count; ++i) DKFPrintf(file, "%s\n", list->texts[i] ? list->texts[i] : "");
  });
  VORNQuietly([&] { DKClose(file); });
  return Zero();
}

VORNNode* CopyFile(int, VORNNode** argv) {
  const std::string from = Text(argv[0]), to = Text(argv[1]);
  const std::string source = IMPMunge("%s", from.c_str());
  const std::string target = IMPMunge("%s", to.c_str());
  if (!DKCheck(source.c_str())) {
    ScriptError(3, "Unable to access source file '%s' in CopyFile().", from.c_str());
    return Zero();
  }
  struct stat status;
  // An existing destination is refused rather than overwritten, so this test has to precede the
  // copy.
  if (DKStat(target.c_str(), &status)) {
    ScriptError(2, "Destination file '%s' already exists in CopyFile().", to.c_str());
    return Zero();
  }
  int copied = 0;
  // Both a call that was cut short and a zero result count as failure.
  if (!VORNQuietly([&] { copied = DKCopy(source.c_str(), target.c_str()); }) || !copied)
    ScriptError(606, "Failed to copy file '%s' to '%s' in CopyFile().", from.c_str(), to.c_str());
  return Zero();
}

VORNNode* ChangeProtection(int, VORNNode** argv) {
  const std::string given = Text(argv[0]);
  const std::string name = IMPMunge("%s", given.c_str());
  struct stat status;
  if (!DKStat(name.c_str(), &status)) {
    ScriptError(3, "Unable to access file '%s' in ChangeProtection().", given.c_str());
    return Zero();
  }
  const char* word = Text(argv[1]);
  // Case doesn't matter: "rw" gives 1002. 0 is kept for an unknown word, which is refused before
  // the file is changed.
  const int code = strcasecmp(word, "RDONLY") == 0 ? 1001
                   : strcasecmp(word, "RW") == 0   ? 1002
                   : strcasecmp(word, "EXE") == 0  ? 1003
                                                   : 0;
  if (!code) {
    ScriptError(607, "Invalid file mode '%s' specified in ChangeProtection().", word);
    return Zero();
  }
  int changed = 0;
  if (!VORNQuietly([&] { changed = DKChmod(name.c_str(), code); }) || !changed)
    ScriptError(606, "Unable to change protection mode in ChangeProtection().");
  return Zero();
}

VORNNode* LockFile(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  // An unresolved file leaves this 0, so the script sees the same answer as for a lock that wasn't
  // obtained.
  int locked = 0;
  if (file) VORNQuietly([&] { locked = IMPLockFile(file, 1); });
  return NewNumberValue(locked ? 1 : 0);
}

VORNNode* UnlockFile(int, VORNNode** argv) {
  FILE* file = EvalFileSpecifier(argv[0], -1);
  int released = 0;
  if (file) VORNQuietly([&] { released = IMPUnlockFile(file); });
  return NewNumberValue(released ? 1 : 0);
}

}  // namespace

// Doesn't look for an earlier record: a handle registered twice has two records, each with its own
// number.
int RegisterScriptFile(FILE* file) {
  if (!file) return 0;
  const int number = gNextNumber++;
  // Name and kind are recorded now, and later lookups compare these copies without asking the
  // handle.
  Table().push_front({file, InternedId(fp2filename(file)), fp2type(file), number});
  return number;
}

FILE* FindScriptFile(int number, int nameId, int kind) {
  const auto found = Find(number, nameId, kind);
  return found == Table().end() ? nullptr : found->file;
}

FILE* EvalFileSpecifier(VORNNode* specifier, int kind) {
  if (!specifier) return nullptr;
  // Set only when the specifier had to be evaluated, so the release at the end never frees the
  // caller's node.
  VORNNode* own = nullptr;
  VORNNode* value = specifier;
  if (value->kind != VORN_NUMBER && value->kind != VORN_STRING) {
    value = own = EvaluateExpression(specifier);
    if (value) CoerceBufferToString(value);
  }
  FILE* found = nullptr;
  if (value && value->kind == VORN_NUMBER) {
    // The fraction is dropped, so 3.7 finds file 3. Zero, negative and unknown numbers give null
    // without a script error, and the kind isn't applied to numbers.
    const int number = static_cast<int>(value->value.number);
    if (number > 0) found = FindScriptFile(number, 0, -1);
  } else if (value && value->kind == VORN_STRING) {
    // The name as the table recorded it, or as the script wrote it.
    const char* text = Text(value);
    const int expanded = *text ? FindSymbolId(IMPMunge("%s", text)) : 0;
    if (expanded) found = FindScriptFile(0, expanded, kind);
    // The name as written is tried only when the expanded one found nothing.
    const int plain = !found && *text ? FindSymbolId(text) : 0;
    if (plain) found = FindScriptFile(0, plain, kind);
  } else {
    ScriptError(600, "Illegal file specifier");
  }
  FreeValueNode(own);
  return found;
}

void UnregisterScriptFile(FILE* file) {
  auto& table = Table();
  for (auto at = table.begin(); at != table.end(); ++at)
    if (at->file == file) {
      // Erasing invalidates the iterator, so the loop must end here. Only the first record of the
      // handle goes, and the handle stays open.
      table.erase(at);
      return;
    }
}

int ScriptFileNumber(FILE* file) {
  // Unlike a lookup through Find, this leaves the order of use unchanged.
  for (const ScriptFile& f : Table())
    if (f.file == file) return f.number;
  return 0;
}

void CloseAllScriptFiles() {
  std::list<ScriptFile> closing;
  // Empties the table before anything is closed, so no lookup during the closing can reach these
  // handles.
  closing.swap(Table());
  for (const ScriptFile& f : closing) {
    // Another record of a shared handle may have closed it already.
    if (fpValidate(f.file)) CloseHandle(f.file);
  }
}

void VORNRegisterFileIntrinsics() {
  // A signature must cover what its handler indexes: DKRead uses argv[0] to argv[3] and has four
  // letters. TEXTClose and DKClose can share a handler because CloseHandle chooses by the handle,
  // not by the name called.
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kList[] = {{"TEXTOpen", TextOpen, "S!S"},       {"TEXTRead", TextRead, "F"},
               {"TEXTWrite", TextWrite, "FS"},      {"TEXTClose", CloseFile, "F"},
               {"DKOpen", BinaryOpen, "S!S"},       {"DKRead", BinaryRead, "FRNN"},
               {"DKWrite", BinaryWrite, "FRNN"},    {"DKClose", CloseFile, "F"},
               {"DKSize", BinarySize, "A"},         {"DKTruncate", BinaryTruncate, "SN"},
               {"FDFilename", FileName, "F"},       {"FDReference", Reference, "F"},
               {"FDDereference", Dereference, "F"}, {"FDReferenceCount", ReferenceCount, "F"},
               {"FDType", FileType, "F"},           {"FDFlags", FileFlags, "F"},
               {"TEXT$IMPORT", TextImport, "S"},    {"TEXTImport", TextImport, "S"},
               {"TEXT$EXPORT", TextExport, "SL"},   {"TEXTExport", TextExport, "SL"},
               {"CopyFile", CopyFile, "SS"},        {"ChangeProtection", ChangeProtection, "SS"},
               {"LockFile", LockFile, "FN"},        {"UnlockFile", UnlockFile, "F"}};
  for (const auto& t : kList) AddIntrinsic(t.name, t.handler, t.signature);
}
