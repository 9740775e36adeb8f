// The hashed identifier table by name and by id, the symbol lists with
// their session and system halves, look-up and destruction of entries, the
// start-up that enters keywords and built-in types, and the shutdown.
#include "slvorn/vornsymbols.h"
#include "slvorn/vornstatements.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/impexit.h"
#include "slvorn/vorndebug.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vorntasks.h"

static_assert(VK_DEBUG == 347 && VK_GE == 350 && VK_MATCH == 352 && VK_QUIT == 285 && VK_DEFINE == 297,
              "keyword ids are token codes");
static_assert(VT_INT16U == 32021, "type ids are fixed");

namespace {

constexpr unsigned kBuckets = 919;

// One identifier, linked into two chains at once: nameLink runs through its name bucket and idLink
// through its id bucket. The strings are the entry's own copies; given keeps the spelling first
// registered, and upperAll is what look-ups compare.
struct Name {
  Name* nameLink;
  Name* idLink;
  int32_t id;
  char* given;
  char upper[16];  // the first characters upper-cased, zero-padded: the hash key
  char* upperAll;
};

struct NameTable {
  Name* byName[kBuckets];
  Name* byId[kBuckets];
  int count;
};

NameTable* gNames = nullptr;
// Not reset by FreeSymbolNames, so a new start after a shutdown continues the numbering instead of
// handing out earlier ids again.
int gNextId = VORN_FIRST_NAME_ID;
int gStarted = 0;
// Lists 7, 8, 9 and 17 belong to the program.
VORNNode* gSystemLists[4] = {};

// Hashes the first eight characters, upper-cased, as two 32-bit words. "let" and "LET" both give
// the bytes 76, 69, 84, hence 5522764 modulo 919, bucket 493. Names that differ only later, such
// as StdParallel1 and StdParallel2, share a bucket and are told apart by the full comparison in
// LookupName.
unsigned NameBucket(const char* name) {
  unsigned char area[8] = {};
  for (int i = 0; i < 8 && name[i]; ++i) area[i] = static_cast<unsigned char>(std::toupper(name[i]));
  const uint32_t low = area[0] | area[1] << 8 | area[2] << 16 | static_cast<uint32_t>(area[3]) << 24;
  const uint32_t high = area[4] | area[5] << 8 | area[6] << 16 | static_cast<uint32_t>(area[7]) << 24;
  return (low + high) % kBuckets;
}

// Masks the id here because AddSymbolName passes it unmasked while LookupId passes a masked key,
// and both must reach the same bucket.
unsigned IdBucket(int id) { return static_cast<unsigned>(id & VORN_TYPE_MASK) % kBuckets; }

// Ignores case and moves the entry found to the front of its chain, which keeps repeated look-ups
// short: finding C in A, B, C leaves C, A, B. Entries are relinked, not copied, so pointers to
// them stay valid.
Name* LookupName(const char* name) {
  if (!gNames || !name) return nullptr;
  Name** head = &gNames->byName[NameBucket(name)];
  for (Name **link = head, *at = *head; at; link = &at->nameLink, at = at->nameLink) {
    if (strcasecmp(at->upperAll, name) != 0) continue;
    if (link != head) {
      *link = at->nameLink;
      at->nameLink = *head;
      *head = at;
    }
    return at;
  }
  return nullptr;
}

// Compares only the bits under VORN_TYPE_MASK. Several words may share an id, and the one added
// last stands first: after the keyword loop VK_QUIT gives EXIT rather than BYE or QUIT.
Name* LookupId(int id) {
  if (!gNames) return nullptr;
  const int key = id & VORN_TYPE_MASK;
  Name** head = &gNames->byId[IdBucket(key)];
  for (Name **link = head, *at = *head; at; link = &at->idLink, at = at->idLink) {
    if ((at->id & VORN_TYPE_MASK) != key) continue;
    if (link != head) {
      *link = at->idLink;
      at->idLink = *head;
      *head = at;
    }
    return at;
  }
  return nullptr;
}

// The head of a concrete list (7 to 12, 16, 17), null when it is absent.
VORNNode** ListHead(int list) {
  switch (list) {
    case 7:
    case 8:
    case 9:
      return &gSystemLists[list - 7];
    case 17:
      return &gSystemLists[3];
    case 10:
    case 11:
    case 12:
      // Without a current session the head is null, which look-ups, counts and removals treat like
      // an empty list.
      return VORNCurrentSession() ? VORNSessionList(VORNCurrentSession(), list) : nullptr;
    case 16:
      return VORNSessionList(nullptr, 16);
    default:
      return nullptr;
  }
}

// Lists 1 to 6 stand for a session list and a system-wide one.
int SessionListOf(int list) { return list >= 1 && list <= 6 ? 10 + (list - 1) % 3 : 0; }
// 1 to 3 and 4 to 6 name the same pairs: 2 and 5 both mean session list 11 and system list 8. A
// result of 0 says that the number is no such pair, and callers use it as that test.
int SystemListOf(int list) { return list >= 1 && list <= 6 ? 7 + (list - 1) % 3 : 0; }

// A look-up changes the list: the entry found moves to the front, so code walking the same list
// cannot count on its order across a look-up.
VORNNode* FindAndPromote(VORNNode** head, int id) {
  if (!head) return nullptr;
  for (VORNNode **link = head, *at = *head; at; link = &at->next, at = at->next) {
    if (at->code != id) continue;
    if (link != head) {
      *link = at->next;
      at->next = *head;
      *head = at;
    }
    return at;
  }
  return nullptr;
}

// Takes out the first entry with this id and clears its link, so the caller holds a detached entry
// and has to destroy it or add it again.
VORNNode* Unlink(VORNNode** head, int id) {
  if (!head) return nullptr;
  for (VORNNode** link = head; *link; link = &(*link)->next)
    if ((*link)->code == id) {
      VORNNode* found = *link;
      *link = found->next;
      found->next = nullptr;
      return found;
    }
  return nullptr;
}

// Lists 13 to 15: the session lists of every session but the current one.
VORNNode* FindInOtherSessions(int list, int id) {
  VORNSession* current = VORNCurrentSession();
  if (!VORNFirstSession()) return nullptr;
  DebugOver(3, "FindInList: list: %d, id: %d\n", list, id);
  if (current) VORNMoveSessionToFront(current);
  for (VORNSession* s = VORNFirstSession(); s; s = VORNNextSession(s)) {
    if (s == current) continue;
    // Subtracting 3 turns lists 13 to 15 into 10 to 12 of the visited session. The first session
    // with a hit wins, and the entry stays in that session's list.
    if (VORNNode* hit = FindAndPromote(VORNSessionList(s, list - 3), id)) return hit;
  }
  return nullptr;
}

// A string-list record goes the way of a string-list value.
void FreeStringList(VORNStringList* list) {
  VORNNode* owner = NewNode(VORN_STRINGLIST, 0);
  owner->value.list = list;
  FreeValueNode(owner);
}

// Destroys one entry already taken out of its list (a class may take its
// derived classes out of the same list).
void DestroyEntry(VORNNode** list, VORNNode* entry) {
  auto* variable = reinterpret_cast<VORNVariable*>(entry);
  switch (entry->kind) {
    case 513:
    case 520:
    case 532:
    case 534:
      break;
    case 514:
      std::free(variable->text);
      break;
    case 515:
    case 516:
      VORNUncacheEntry(entry);
      // DestroySymbolEntry frees the entry itself, so going on to the free at the end would
      // release it twice. The entry is already off its list, so the search made there finds
      // nothing.
      DestroySymbolEntry(entry);
      return;
    case 517:
    case 533:
      std::free(variable->buffer);
      break;
    case 518:
      for (char* text : variable->texts) std::free(text);
      break;
    case 519:
      FreeStringList(variable->list);
      break;
    case 530:
      VORNUncacheEntry(entry);
      VORNRemoveClass(list, entry);
      return;
    case 531:
      VORNFreeObjects(variable->address, variable->typeCode, variable->count);
      break;
    default:
      ScriptError(604, "Unexpected variable type in variable list.");
      return;
  }
  VORNUncacheEntry(entry);
  std::free(entry);
}

void ShutdownAtExit() { VORNShutdown(); }

// Steps of the start-up that later parts of the interpreter fill in.
void SetTypeAlignments() { DebugOver(1, "<SetTypeAlignments>\n"); }

// Returns the id in force, which is the earlier one when the name was already known under another.
int TableAddSymbolName(const char* name, int id) {
  AddSymbolName(name, id);
  return FindSymbolId(name);
}

// The table is built once and kept static because its address is handed out; later starts install
// the same one again. It begins as a copy of the table installed before, so entries not set below
// keep their former values.
const VORNScriptTables* InstallTables() {
  static VORNScriptTables tables = [] {
    VORNScriptTables t{};
    if (const VORNScriptTables* before = VORNGetScriptTables()) t = *before;
    t.AddSymbolName = TableAddSymbolName;
    t.FindSymbolId = FindSymbolId;
    // The text goes through "%s" because ScriptError takes a format, and a percent sign in the
    // message would otherwise be read as a conversion.
    t.ScriptError = [](int number, const char* text) { ScriptError(number, "%s", text ? text : ""); };
    t.AddIntrinsic = [](const char* name, VORNIntrinsicHandler handler, const char* signature) {
      AddIntrinsic(name, handler, signature);
    };
    t.AddIntrinsicMethod = AddIntrinsicMethod;
    t.DefineScriptClass = DefineScriptClass;
    t.DefineNativeClass = VORNDefineNativeClass;
    t.RegisterScriptFile = RegisterScriptFile;
    t.EvalFileSpecifier = EvalFileSpecifier;
    t.UnregisterScriptFile = UnregisterScriptFile;
    t.AddGlobalVariable = AddGlobalVariable;
    t.RemoveGlobalVariable = [](const char* name) {
      if (const int id = name ? FindSymbolId(name) : 0) DestroyInList(7, id);
    };
    // Hands out the address of the variable's storage, so a write through it changes the global.
    // An unknown name, a kind other than 531 or a count other than 1 gives null.
    t.GlobalNumber = [](const char* name) -> double* {
      const int id = name ? FindSymbolId(name) : 0;
      VORNNode* entry = id ? FindInList(7, id) : nullptr;
      if (!entry || entry->kind != 531) return nullptr;
      auto* variable = reinterpret_cast<VORNVariable*>(entry);
      return variable->count == 1 ? static_cast<double*>(variable->address) : nullptr;
    };
    t.RemoveIntrinsic = [](const char* name) {
      if (const int id = name ? FindSymbolId(name) : 0) DestroyInList(8, id);
    };
    t.CurrentModelFile = VORNCurrentModelFile;
    t.ModelTileLines = VORNModelTileLines;
    t.StopModelAfterTile = VORNStopModelAfterTile;
    return t;
  }();
  return VORNSetScriptTables(&tables);
}

}  // namespace

// The first registration wins: a name already known, in whatever case, keeps its id even when
// another is passed. AddSymbolName("quit", 0) after the start-up leaves VK_QUIT in place.
void AddSymbolName(const char* name, int id) {
  if (!name) return;
  if (!gNames) gNames = static_cast<NameTable*>(std::calloc(1, sizeof(NameTable)));
  if (LookupName(name)) return;
  // An id of 0 asks for a generated one. This comes after the test for a known name, so repeated
  // registrations use up no numbers.
  if (id == 0) id = gNextId++;
  auto* entry = static_cast<Name*>(std::calloc(1, sizeof(Name)));
  entry->id = id;
  entry->given = strdup(name);
  entry->upperAll = strdup(name);
  for (char* c = entry->upperAll; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  std::strncpy(entry->upper, entry->upperAll, 8);
  Name** names = &gNames->byName[NameBucket(name)];
  entry->nameLink = *names;
  *names = entry;
  Name** ids = &gNames->byId[IdBucket(id)];
  entry->idLink = *ids;
  *ids = entry;
  ++gNames->count;
}

int FindSymbolId(const char* name) {
  const Name* hit = LookupName(name);
  return hit ? hit->id : 0;
}

const char* SymbolIdName(int id) {
  const Name* hit = LookupId(id);
  return hit ? hit->given : nullptr;
}

int CountSymbolNames() { return gNames ? gNames->count : 0; }

// Walks the name chains alone: each entry hangs in an id chain as well, and walking those too
// would free it twice.
void FreeSymbolNames() {
  if (!gNames) return;
  for (Name* head : gNames->byName)
    while (head) {
      Name* next = head->nameLink;
      std::free(head->given);
      std::free(head->upperAll);
      std::free(head);
      head = next;
    }
  std::free(gNames);
  gNames = nullptr;
}

// New entries go to the front and so hide older ones with the same id. Numbers 1 to 6 mean the
// session half; a system entry needs its concrete number, such as 7. When the list does not exist,
// for example without a current session, the entry is not stored and stays with the caller.
void AddToList(int list, VORNNode* entry) {
  DebugOver(3, "AddToList: %d, id: %d\n", list, entry ? entry->code : 0);
  if (!entry) return;
  VORNNode** head = ListHead(SessionListOf(list) ? SessionListOf(list) : list);
  if (!head) return;
  entry->next = *head;
  *head = entry;
}

// Lists 1 to 6 try the current session and then the system list, so a session entry hides a system
// one. Lists 1 to 3 go on to the other sessions: 2 tries 11, 8 and finally 14, while 5 stops after
// 8.
VORNNode* FindInList(int list, int id) {
  DebugOver(3, "FindInList: list: %d, id: %d\n", list, id);
  if (list >= 13 && list <= 15) return FindInOtherSessions(list, id);
  if (list >= 1 && list <= 6) {
    const int session = SessionListOf(list);
    const int system = SystemListOf(list);
    DebugOver(3, "FindInList: list: %d, id: %d\n", session, id);
    if (VORNNode* hit = FindAndPromote(ListHead(session), id)) return hit;
    DebugOver(3, "FindInList: list: %d, id: %d\n", system, id);
    if (VORNNode* hit = FindAndPromote(ListHead(system), id)) return hit;
    return list <= 3 ? FindInOtherSessions(session + 3, id) : nullptr;
  }
  return FindAndPromote(ListHead(list), id);
}

// Detaches the entry without destroying it, so the caller then owns it. Numbers 1 to 6 fall back
// to the system half but, unlike in FindInList, do not reach into other sessions.
VORNNode* RemoveFromList(int list, int id) {
  DebugOver(3, "RemoveFromList: list: %d id: %d\n", list, id);
  if (list >= 1 && list <= 6) {
    if (VORNNode* hit = Unlink(ListHead(SessionListOf(list)), id)) return hit;
    return Unlink(ListHead(SystemListOf(list)), id);
  }
  return Unlink(ListHead(list), id);
}

// Narrower than RemoveFromList: numbers 1 to 6 stand for the session half alone, so
// DestroyInList(2, id) looks in list 11 and leaves an entry in list 8. Returns 1 when an entry was
// destroyed.
int DestroyInList(int list, int id) {
  DebugOver(3, "DestroyInList: list: %d id: %d\n", list, id);
  const int concrete = SessionListOf(list) ? SessionListOf(list) : list;
  VORNNode** head = ListHead(concrete);
  VORNNode* entry = Unlink(head, id);
  if (!entry) return 0;
  DestroyEntry(head, entry);
  return 1;
}

void DestroyEntireList(int list) {
  DebugOver(3, "DestroyEntireList: %d\n", list);
  if (SessionListOf(list)) return;
  VORNNode** head = ListHead(list);
  // Destroying a class may take others with it: go on from the new front.
  while (head && *head) {
    VORNNode* entry = *head;
    *head = entry->next;
    entry->next = nullptr;
    DestroyEntry(head, entry);
  }
}

namespace {
int CountChain(VORNNode** head) {
  int count = 0;
  for (VORNNode* at = head ? *head : nullptr; at; at = at->next) ++count;
  return count;
}
}  // namespace

// For 1 to 6 both halves are added up, so an id present in both counts twice; entries of other
// sessions are not included.
int CountInList(int list) {
  if (SessionListOf(list)) return CountChain(ListHead(SessionListOf(list))) + CountChain(ListHead(SystemListOf(list)));
  return CountChain(ListHead(list));
}

void ListIteratorInit(VORNListIterator* iterator, int list) {
  iterator->list = list;
  iterator->walking = list >= 1 && list <= 3 ? SessionListOf(list) : list;
  VORNNode** head = ListHead(iterator->walking);
  iterator->current = head ? *head : nullptr;
}

VORNNode* ListIteratorNext(VORNListIterator* iterator) {
  // Runs at most once: when the session half is used up or absent, walking changes to the system
  // list, and the condition no longer holds.
  while (!iterator->current && iterator->list >= 1 && iterator->list <= 3 &&
         iterator->walking == SessionListOf(iterator->list)) {
    iterator->walking = SystemListOf(iterator->list);
    VORNNode** head = ListHead(iterator->walking);
    iterator->current = head ? *head : nullptr;
  }
  VORNNode* at = iterator->current;
  // The step is taken before the entry is handed out, so the caller may destroy the entry it just
  // got. The one after it must stay in place until the next call.
  if (at) iterator->current = at->next;
  return at;
}

void DumpList(int list) {
  if (SessionListOf(list)) return;
  VORNNode** head = ListHead(list);
  int position = 0;
  for (VORNNode* at = head ? *head : nullptr; at; at = at->next, ++position) {
    const char* name = SymbolIdName(at->code);
    DKPrintf("%5d: %s, address %p, type %d, id %d, next %p\n", position, name ? name : "", static_cast<void*>(at),
             at->kind, at->code, static_cast<void*>(at->next));
  }
}

// Destroys the first entry found, trying 16, the session lists and then 17, so an id in two lists
// needs two calls. System lists 7 to 9 are not touched, and the name keeps its id.
int ForgetSymbol(int id) {
  if (!SymbolIdName(id)) return 0;
  VORNUncacheName(id);
  for (int list : {16, 10, 11, 12, 17})
    if (DestroyInList(list, id)) return 1;
  return 0;
}

// Works whether or not the entry is still in a list. Kind 516 also has a body, a path and
// parameter types to release; for 515 just the record goes.
void DestroySymbolEntry(VORNNode* entry) {
  if (!entry || (entry->kind != 515 && entry->kind != 516)) return;
  // Only this entry leaves list 2: another of the same id (an intrinsic
  // under a user procedure's name) stays where it is.
  DebugOver(3, "RemoveFromList: list: %d id: %d\n", 2, entry->code);
  for (int list : {11, 8})
    if (VORNNode** head = ListHead(list))
      for (VORNNode** link = head; *link; link = &(*link)->next)
        if (*link == entry) {
          *link = entry->next;
          entry->next = nullptr;
          // Needed for more than speed: if the entry was the last one, *link is now null and the
          // loop's step would dereference it.
          break;
        }
  auto* procedure = reinterpret_cast<VORNProcedure*>(entry);
  if (entry->kind == 516) {
    // Done while the body still exists, so that no breakpoint is left referring to freed
    // statements.
    VORNForgetBreakpointsOf(entry);
    FreeValueNode(procedure->body);
    std::free(procedure->path);
    std::free(procedure->parameterTypes);
    // Taking a method out of its class's table is the class's own business
    // (the method table lives with the class).
  }
  std::free(entry);
}

namespace {
int gStartNumber = 0;
}  // namespace

int VORNStartNumber() { return gStartNumber; }

// Further calls return at once until VORNShutdown has run. The steps build on each other: words,
// then basic types, then the classes made of them, then the handlers.
void InitSymbolTable() {
  if (gStarted) return;
  gStarted = 1;
  ++gStartNumber;
  SetTypeAlignments();
  static const struct {
    const char* word;
    int id;
  } kKeywords[] = {{"DEFINE", VK_DEFINE},
                   {"DEF", VK_DEF},
                   {"M", VK_M},
                   {"N", VK_N},
                   {"C", VK_C},
                   {"DELETE", VK_DELETE},
                   {"DEL", VK_DEL},
                   {"HELP", VK_HELP},
                   {"H", VK_H},
                   {"LET", VK_LET},
                   {"RUN", VK_RUN},
                   {"R", VK_R},
                   {"STATUS", VK_STATUS},
                   {"S", VK_S},
                   {"P", VK_P},
                   {"PRINT", VK_PRINT},
                   {"PRINTF", VK_PRINTF},
                   {"SYS", VK_SYS},
                   {"SYSTEM", VK_SYSTEM},
                   {"GOTO", VK_GOTO},
                   {"IF", VK_IF},
                   {"THEN", VK_THEN},
                   {"ELSE", VK_ELSE},
                   {"ENDIF", VK_ENDIF},
                   {"LOCAL", VK_LOCAL},
                   {"GLOBAL", VK_GLOBAL},
                   {"ONERROR", VK_ONERROR},
                   {"AND", VK_AND},
                   {"OR", VK_OR},
                   {"NOT", VK_NOT},
                   {"_LE_KEYWORD", VK_LE},
                   {"_GE_KEYWORD", VK_GE},
                   {"_NE_KEYWORD", VK_NE},
                   {"ASK", VK_ASK},
                   {"INPUT", VK_INPUT},
                   {"CLEAR", VK_CLEAR},
                   {"BYE", VK_QUIT},
                   {"QUIT", VK_QUIT},
                   {"EXIT", VK_QUIT},
                   {"STOP", VK_STOP},
                   {"RETURN", VK_RETURN},
                   {"CASE", VK_CASE},
                   {"VORN", VK_VORN},
                   {"IMPORT", VK_IMPORT},
                   {"UNDEFINE", VK_UNDEFINE},
                   {"TYPE", VK_TYPE},
                   {"STATUS_SHOW", VK_STATUS_SHOW},
                   {"STATUS_S", VK_STATUS_S},
                   {"STATUS_TITLE", VK_STATUS_TITLE},
                   {"STATUS_END", VK_STATUS_END},
                   {"SEE", VK_SEE},
                   {"SHOW", VK_SHOW},
                   {"RESET", VK_RESET},
                   {"LOG", VK_LOG},
                   {"START", VK_START},
                   {"LIST", VK_LIST},
                   {"REM", VK_REM},
                   {"DOC", VK_DOC},
                   {"DOC_END", VK_DOC_END},
                   {"ENDDEFINE", VK_ENDDEFINE},
                   {"CALL", VK_CALL},
                   {"LOAD", VK_LOAD},
                   {"RFIELD", VK_RFIELD},
                   {"FOR", VK_FOR},
                   {"ENDFOR", VK_ENDFOR},
                   {"BY", VK_BY},
                   {"TO", VK_TO},
                   {"ALIAS", VK_ALIAS},
                   {"FUNCTION", VK_FUNCTION},
                   {"STRUCTURE", VK_STRUCTURE},
                   {"WHILE", VK_WHILE},
                   {"ENDWHILE", VK_ENDWHILE},
                   {"MODEL", VK_MODEL},
                   {"ENDMODEL", VK_ENDMODEL},
                   {"ON", VK_ON},
                   {"OVER", VK_OVER},
                   {"PTR", VK_PTR},
                   {"KEY", VK_KEY},
                   {"EVAL", VK_EVAL},
                   {"NOERROR", VK_NOERROR},
                   {"ELSEIF", VK_ELSEIF},
                   {"VARARGS", VK_VARARGS},
                   {"Class", VK_Class},
                   {"Inherits", VK_Inherits},
                   {"ReadOnly", VK_ReadOnly},
                   {"EndReadOnly", VK_EndReadOnly},
                   {"Private", VK_Private},
                   {"EndPrivate", VK_EndPrivate},
                   {"Method", VK_Method},
                   {"TRY", VK_TRY},
                   {"ENDONERROR", VK_ENDONERROR},
                   {"DEBUG", VK_DEBUG},
                   {"BOLD", 32000},
                   {"BLINK", 32001},
                   {"REVERSE", 32002},
                   {"UNDER", 32003},
                   {"ALLOFF", 32004},
                   {"CLREOL", 32005},
                   {"CLREOS", 32006},
                   {"$", 32007},
                   {"NUMERIC", VT_NUMERIC},
                   {"STRING", VT_STRING},
                   {"MSTRING", VT_MSTRING},
                   {"BYTE", VT_BYTE},
                   {"INTEGER", VT_INTEGER},
                   {"INT", VT_INT},
                   {"FLOAT", VT_FLOAT},
                   {"DOUBLE", VT_DOUBLE},
                   {"CHAR", VT_CHAR},
                   {"MVAR", VT_MVAR},
                   {"INT16S", VT_INT16S},
                   {"INT16U", VT_INT16U},
                   {"GeoInfo", VT_GeoInfo},
                   {"Vertex", VT_Vertex}};
  // Keywords go in first because the first registration of a name wins: had a later step added one
  // of these words with id 0, its fixed id would be lost.
  for (const auto& k : kKeywords) AddSymbolName(k.word, k.id);
  InstallTables();

  static const struct {
    int code;
    int size;
  } kBasic[] = {{VT_BYTE, 1},
                {VT_INTEGER, 4},
                {VT_FLOAT, 4},
                {VT_DOUBLE, 8},
                {VT_CHAR, 1},
                // A text pointer; an entry count beside a list pointer.
                {VT_STRING, 8},
                {VT_MSTRING, 16},
                {VT_INT16S, 2},
                {VT_INT16U, 2}};
  for (const auto& b : kBasic) VORNDefineBasicType(b.code, b.size);

  auto field = VORNFieldDeclaration;
  VORNNode* vertex = nullptr;
  for (const char* name : {"X", "Y", "Z"}) {
    if (vertex)
      AppendSibling(vertex, field(VT_DOUBLE, name, 0));
    else
      vertex = field(VT_DOUBLE, name, 0);
  }
  VORNDeclareClass(VT_Vertex, vertex, 0);
  VORNNode* geo = field(VT_CHAR, "Units", 24);
  for (const char* name :
       {"ULX", "ULY", "LRX", "LRY", "Dearth1", "Dearth2", "RefLong", "RefLat", "StdParallel1", "StdParallel2",
        "FalseEasting", "FalseNorthing", "Scale", "Height", "Long1", "Lat1", "Long2", "Lat2", "Azimuth"})
    AppendSibling(geo, field(VT_DOUBLE, name, 0));
  for (const char* name : {"LandsatNum", "LandsatPath"}) AppendSibling(geo, field(VT_INTEGER, name, 0));
  VORNDeclareClass(VT_GeoInfo, geo, 0);
  VORNDeclareObjectClasses();

  AddSymbolName("NULL", 0);
  // Allocated with calloc because DestroyEntry releases it with free at the shutdown. Kind 513
  // carries no further data to release.
  auto* null = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  null->head.kind = 513;
  null->head.code = FindSymbolId("NULL");
  AddToList(7, &null->head);

  for (const char* name : {"this", "Initialize", "Destroy", "GetDynamicField", "SetDynamicField"})
    AddSymbolName(name, 0);
  VORNSetIntrinsicCaller(CallIntrinsic);
  VORNRegisterStatementHandlers();
  VORNRegisterDebugger();
  VORNRegisterIntrinsicLists();
  AddShared();
  // An exit after an explicit VORNShutdown finds gStarted at 0 and does nothing more.
  _IMPAtExit(ShutdownAtExit, __FILE__, __LINE__);
  InitTaskExit();
}

// Sessions go before the system lists and the names go last, so ids can still be turned into names
// while entries are destroyed. Clearing gStarted allows a new start and makes a second shutdown
// return at once.
void VORNShutdown() {
  if (!gStarted) return;
  VORNFreePrompt();
  VORNAliasClear();
  VORNDropBreakpoints();
  VORNDestroyTransferRequests();
  VORNDestroyAllSessions();
  for (int list : {7, 8, 9, 17}) DestroyEntireList(list);
  FreeSymbolNames();
  gStarted = 0;
}
