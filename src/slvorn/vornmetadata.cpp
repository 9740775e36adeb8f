// The MetaData script class: "key: value" lines kept in one read-only
// MSTRING field, read from and written to side files and data set layers,
// and searched, set and removed by key.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// A null node, a node of another kind and a string without text all read as "", so the handlers
// can pass the result straight on as a C string.
const char* Text(const VORNNode* v) { return v && v->kind == VORN_STRING && v->value.text ? v->value.text : ""; }
void* Object(const VORNNode* self) { return self->value.pointer.address; }

// A list of the object's lines of its own, for the side-file calls.
StringList Lines(const VORNNode* self) {
  const VORNStringList* lines = VORNMStringLines(Object(self));
  // The copy belongs to the caller, which destroys it or hands it on to Keep. An object without
  // lines gives a null list.
  return lines ? DuplicateStringList(lines->texts) : nullptr;
}

// The object's lines become the list's, and the list goes.
void Keep(const VORNNode* self, StringList list) {
  static char* const kNone[] = {nullptr};
  // A null list is replaced by one holding only its terminator, so a source that yields nothing
  // leaves the object empty instead of with its old lines.
  VORNSetMStringLines(Object(self), list ? list : kNone);
  DestroyStringList(list);
}

VORNNode* ReadAux(int, VORNNode** argv) {
  Keep(argv[0], ReadAuxFile(Text(argv[1])));
  return nullptr;
}

VORNNode* WriteAux(int, VORNNode** argv) {
  StringList lines = Lines(argv[0]);
  WriteAuxFile(Text(argv[1]), lines);
  DestroyStringList(lines);
  return nullptr;
}

VORNNode* ReadLayer(int, VORNNode** argv) {
  const int type = VORNLayerTypeOf(Text(argv[2]), "DBReadMetaData");
  FILE* file = EvalFileSpecifier(argv[1], -1);
  // Both checks come before the object is touched: an unknown layer type or file leaves its lines
  // as they were.
  if (!type || !file) return nullptr;
  StringList lines = nullptr;
  VORNQuietly([&] { lines = GDBMetaDataIO(file, 0, type, static_cast<int>(argv[3]->value.number), nullptr); });
  Keep(argv[0], lines);
  return nullptr;
}

VORNNode* WriteLayer(int, VORNNode** argv) {
  const int type = VORNLayerTypeOf(Text(argv[2]), "DBWriteMetaData");
  FILE* file = EvalFileSpecifier(argv[1], -1);
  if (!type || !file) return nullptr;
  StringList lines = Lines(argv[0]);
  VORNQuietly([&] { GDBMetaDataIO(file, 1, type, static_cast<int>(argv[3]->value.number), lines); });
  DestroyStringList(lines);
  return nullptr;
}

VORNNode* Set(int, VORNNode** argv) {
  Keep(argv[0], SetAuxEntry(Lines(argv[0]), Text(argv[1]), Text(argv[2])));
  return nullptr;
}

VORNNode* Add(int, VORNNode** argv) {
  Keep(argv[0], AddAuxEntry(Lines(argv[0]), Text(argv[1]), Text(argv[2])));
  return NewNumberValue(0);
}

VORNNode* Append(int, VORNNode** argv) {
  // Each side is a separate copy, so appending an object to itself doubles its lines without
  // reading a list that is being changed.
  StringList other = Lines(argv[1]);
  Keep(argv[0], AddStringList(Lines(argv[0]), other));
  DestroyStringList(other);
  return NewNumberValue(0);
}

// Where FetchNext of each object and key stopped: the line it returned.
std::map<std::pair<void*, std::string>, int>& Positions() {
  static std::map<std::pair<void*, std::string>, int> positions;
  return positions;
}

VORNNode* Fetch(int, VORNNode** argv) {
  StringList lines = Lines(argv[0]);
  const char* value = FetchAuxEntry(lines, Text(argv[1]));
  // The value points into the list, so the result node is made before the list is destroyed.
  VORNNode* result = NewStringValue(value ? value : "");
  int line = -1;
  for (int i = 0; value && lines && lines[i]; ++i)
    if (lines[i] <= value && value < lines[i] + std::strlen(lines[i]) + 1) line = i;
  Positions()[{Object(argv[0]), Text(argv[1])}] = line;
  DestroyStringList(lines);
  return result;
}

// The key's next line after the one Fetch or FetchNext returned last for
// this object; the first when there was none.
VORNNode* FetchNext(int, VORNNode** argv) {
  StringList lines = Lines(argv[0]);
  int& at = Positions()[{Object(argv[0]), Text(argv[1])}];
  const int count = CountStringList(lines);
  std::string value;
  int found = -1;
  for (int i = at + 1; i < count && found < 0; ++i) {
    char* key = nullptr;
    const char* text = nullptr;
    // A line counts only when it parses as an entry and its key has the same length as the one
    // asked for, besides passing VORNTextEquals.
    if (ParseAuxEntry(lines[i], &key, &text) && VORNTextEquals(key, Text(argv[1])) &&
        std::strlen(key) == std::strlen(Text(argv[1]))) {
      found = i;
      value = text ? text : "";
    }
  }
  // After the last match the position becomes the line count, so further calls find nothing and
  // return "" until Fetch sets it anew.
  at = found >= 0 ? found : count;
  DestroyStringList(lines);
  return NewStringValue(value.c_str());
}

VORNNode* Remove(int argc, VORNNode** argv) {
  // An absent pattern goes on as null, which stays distinct from an empty one given by the script.
  const char* valuePattern = argc > 2 ? Text(argv[2]) : nullptr;
  const int flag = argc > 3 ? static_cast<int>(argv[3]->value.number) : 0;
  Keep(argv[0], DeleteAuxEntries(Lines(argv[0]), Text(argv[1]), valuePattern, flag));
  return nullptr;
}

VORNNode* SetField(int, VORNNode** argv) { return Set(3, argv); }

}  // namespace

void VORNRegisterMetaDataClass() {
  AddSymbolName("MetaData", 0);
  const int id = FindSymbolId("MetaData");
  VORNNode* field = VORNFieldDeclaration(VT_MSTRING, "Data___", 0);
  VORNNode* readOnly = NewNode(VORN_KEYWORD, VK_ReadOnly);
  // The read-only keyword wraps the field declaration as its child, and the class is declared from
  // the wrapper.
  readOnly->child = field;
  VORNDeclareBuiltinClass(id, readOnly);
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kMethods[] = {
      {"ReadAuxFile", ReadAux, "RS"},
      {"WriteAuxFile", WriteAux, "RS"},
      {"ReadDBLayer", ReadLayer, "RFSN"},
      {"WriteDBLayer", WriteLayer, "RFSN"},
      {"Set", Set, "RSS"},
      {"Add", Add, "RSS"},
      {"AppendMetaData", Append, "RR(MetaData)"},
      {"Fetch", Fetch, "RS"},
      {"FetchNext", FetchNext, "RS"},
      {"Remove", Remove, "RS!SN"},
      {"GetDynamicField", Fetch, "RS"},
      {"SetDynamicField", SetField, "RSS"},
  };
  // The handlers index argv without testing argc, except in Remove, so a signature must supply
  // every argument its handler reads. GetDynamicField shares Fetch and therefore also moves the
  // position FetchNext goes on from.
  for (const auto& m : kMethods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
}
