// The statements that create names and reach into the environment: LOCAL,
// GLOBAL, IMPORT, LET, DEFINE, UNDEFINE, ALIAS and its expansion, DELETE,
// SYSTEM and the VORN status report.
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/htmlhelp.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"

extern char** environ;

namespace {

const char* Text(const VORNNode* v) { return v && v->kind == VORN_STRING && v->value.text ? v->value.text : ""; }

const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

bool IsClause(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == VK_ONERROR; }
bool IsRedirect(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == '>'; }
bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }

VORNNode* FindClause(VORNNode* from) {
  for (VORNNode* at = from; at; at = at->next)
    if (IsClause(at)) return at;
  return nullptr;
}

bool IsBasicType(int code) { return code >= VT_NUMERIC && code <= VT_INT16U && code != VT_INT; }

VORNVariable* NewEntry(int kind, int id) {
  auto* v = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  v->head.kind = kind;
  v->head.code = id;
  return v;
}

// The entry a declaration of the type makes, or null after an error.
VORNVariable* MakeDeclared(int id, int type, bool subscripted, int64_t count) {
  const int level = static_cast<int>(static_cast<unsigned>(type) >> 24);
  const int base = type & VORN_TYPE_MASK;
  if (base == VT_STRING || base == VT_MSTRING) {
    const char* which = base == VT_STRING ? "STRING" : "MSTRING";
    if (level) {
      ScriptError(605, "Can not declare pointer to %s", which);
      return nullptr;
    }
    if (subscripted) {
      ScriptError(605, "Can not declare arrays of type %s", which);
      return nullptr;
    }
  }
  if (base == VT_MVAR) {
    // A model variable holds a pixel of each of the current tile's pixels.
    if (!VORNModelActive()) {
      ScriptError(607, "Use of MODEL variable illegal outside model.");
      return nullptr;
    }
    VORNVariable* v = NewEntry(533, id);
    v->typeCode = VT_FLOAT;
    v->count = VORNModelTilePixels();
    v->buffer = std::calloc(static_cast<size_t>(v->count > 0 ? v->count : 1), sizeof(float));
    v->address = v->buffer;
    return v;
  }
  if (type == VT_NUMERIC && !subscripted) return NewEntry(513, id);
  if (type == VT_STRING) {
    VORNVariable* v = NewEntry(514, id);
    v->text = static_cast<char*>(std::calloc(81, 1));
    return v;
  }
  if (type == VT_MSTRING) {
    VORNVariable* v = NewEntry(519, id);
    VORNNode* empty = NewStringListValue(nullptr);
    v->list = empty->value.list;
    empty->kind = VORN_EMPTY;
    FreeValueNode(empty);
    return v;
  }
  if (level == 1 && !subscripted) {
    VORNVariable* v = NewEntry(532, id);
    v->typeCode = base;
    return v;
  }
  VORNVariable* v = NewEntry(531, id);
  v->typeCode = type == VT_NUMERIC ? VT_DOUBLE : type;
  v->count = count;
  v->address = VORNAllocateObjects(v->typeCode, count);
  if (!v->address) {
    std::free(v);
    return nullptr;
  }
  return v;
}

// Frees an entry that never went into a list.
void FreeMade(VORNVariable* v) {
  if (v->head.kind == 514) std::free(v->text);
  if (v->head.kind == 519) {
    VORNNode* owner = NewNode(VORN_STRINGLIST, 0);
    owner->value.list = v->list;
    FreeValueNode(owner);
  }
  if (v->head.kind == 531) VORNFreeObjects(v->address, v->typeCode, v->count);
  if (v->head.kind == 533) std::free(v->buffer);
  std::free(v);
}

bool SameDeclaration(const VORNVariable* a, const VORNVariable* b) {
  if (a->head.kind != b->head.kind) return false;
  if (a->head.kind == 531) return a->typeCode == b->typeCode && a->count == b->count;
  if (a->head.kind == 532) return a->typeCode == b->typeCode;
  // A model variable is made again for a tile of another size.
  if (a->head.kind == 533) return a->count == b->count;
  return true;
}

void Declare(VORNNode* statement) {
  const bool global = statement->code == VK_GLOBAL;
  const int list = global ? 10 : 16;
  int type = 0;
  for (VORNNode* decl = statement->child; decl && !VORNGetErrorState(); decl = decl->next) {
    VORNNode* name = decl;
    // The parser marks a declaration that names its type.
    if (decl->value.number == 1.0 && decl->child && decl->child->kind == VORN_IDENTIFIER) {
      type = decl->code;
      name = decl->child;
      const int base = type & VORN_TYPE_MASK;
      if (!IsBasicType(base) && !FindInList(3, base)) {
        ScriptError(601, "Undefined type in declaration.");
        return;
      }
    }
    const char* text = NameOf(name->code);
    int declared = type;
    if (!declared) declared = text[0] == '$' ? (text[1] == '$' ? VT_MSTRING : VT_STRING) : VT_DOUBLE;
    int64_t count = 1;
    const bool subscripted = name->child != nullptr;
    if (subscripted) {
      VORNNode* dims = EvalExpressionProtected(name->child);
      if (!IsNumber(dims)) {
        FreeValueNode(dims);
        ScriptError(600, "Subscript expression not numeric.");
        return;
      }
      count = static_cast<int64_t>(NumberOf(dims));
      FreeValueNode(dims);
      if (count < 1) {
        ScriptError(605, "Negative variable subscript illegal.");
        return;
      }
    }
    VORNVariable* made = MakeDeclared(name->code, declared, subscripted, count);
    if (!made) return;
    if (auto* old = reinterpret_cast<VORNVariable*>(FindInList(list, name->code))) {
      if (SameDeclaration(old, made)) {
        FreeMade(made);
        continue;
      }
      if (old->head.kind != 533) DKPrintf("Warning: Redefining and Reinitializing variable \"%s\"\n", text);
      DestroyInList(list, name->code);
    }
    ClearNameCache();
    AddToList(list, &made->head);
  }
}

void Import(VORNNode* statement) {
  for (VORNNode* name = statement->child; name; name = name->next) {
    if (!VORNImportGlobal(name->code)) {
      ScriptError(608, "Attempt to IMPORT unavailable global (%s).", NameOf(name->code));
      return;
    }
  }
}

void AssignDefault(VORNNode* target) {
  if (!target || target->kind != VORN_IDENTIFIER || target->child) {
    ScriptError(602, "Unable to define default values to this target: %s", target ? NameOf(target->code) : "");
    return;
  }
  const char* name = NameOf(target->code);
  VORNNode* entry = LookupName(target->code);
  if (!entry) {
    ScriptError(602, "Unable to assign default value to undefined variable: %s", name);
    return;
  }
  VORNNode* value = nullptr;
  switch (entry->kind) {
    case 513:
      value = NewNumberValue(0);
      break;
    case 514:
      value = NewStringValue("");
      break;
    case 517:
    case 518: {
      char description[33] = {}, text[13] = {};
      float standard = 0, lower = 0, upper = 0;
      IMPGetDefault(name, description, text, &standard, &lower, &upper);
      value = entry->kind == 517 ? NewNumberValue(standard) : NewStringValue(text);
      break;
    }
    case 519:
    case 520:
      value = NewStringListValue(nullptr);
      break;
    default:
      ScriptError(602, "Undefaultable lvalue: %s", name);
      return;
  }
  VORNAssign(target, value);
  FreeValueNode(value);
}

bool IsStringVariable(const VORNNode* name) {
  if (!name || name->kind != VORN_IDENTIFIER || name->child) return false;
  const VORNNode* entry = LookupName(name->code);
  return entry && entry->kind == 514;
}

// "$S = $S + piece" appends to the variable where it is: a text built a
// piece at a time would otherwise be copied whole at every step. Only a
// constant or another string variable is taken as the piece, whose value
// cannot fail nor change the variable while it is read.
bool AppendedInPlace(VORNNode* target, VORNNode* expression) {
  if (!expression || expression->kind != VORN_KEYWORD || expression->code != '+' || !IsStringVariable(target))
    return false;
  VORNNode* left = expression->child;
  VORNNode* piece = left ? left->next : nullptr;
  if (!left || left->kind != VORN_IDENTIFIER || left->code != target->code || left->child || !piece || piece->next)
    return false;
  if (piece->kind != VORN_STRING && !IsStringVariable(piece)) return false;
  VORNNode* value = EvalExpressionProtected(piece);
  if (value && value->kind == VORN_STRING && !VORNGetErrorState())
    VORNAppendToStringVariable(reinterpret_cast<VORNVariable*>(LookupName(target->code)),
                               value->value.text ? value->value.text : "");
  FreeValueNode(value);
  return true;
}

void Let(VORNNode* statement) {
  VORNNode* target = statement->child;
  VORNNode* expression = target ? target->next : nullptr;
  VORNNode* clause = FindClause(expression);
  if (IsClause(expression)) expression = nullptr;
  if (!expression) {
    AssignDefault(target);
  } else if (!AppendedInPlace(target, expression)) {
    VORNNode* value = EvalExpressionProtected(expression);
    if (!VORNGetErrorState()) {
      if (target && target->kind == VORN_IDENTIFIER && !LookupName(target->code))
        ScriptError(602, "Assignment to undefined variable or parameter: %s", NameOf(target->code));
      else
        VORNAssign(target, value);
    }
    FreeValueNode(value);
  }
  VORNOnError(clause);
}

void Define(VORNNode* statement) {
  VORNNode* name = statement->child;
  VORNNode* letter = name ? name->next : nullptr;
  if (!letter) return;
  FlushParameters();
  if (IMPOpen(-1) != 0) IMPCreate();
  const char* key = NameOf(name->code);
  const int kind = letter->code == VK_N ? 'N' : (letter->code == VK_C ? 'C' : 'M');
  double numbers[3] = {0, 0, 0};
  std::string text;
  VORNNode* at = letter->next;
  if (kind == 'N') {
    static const char* const kWhat[] = {"rmin", "rmax", "rdef"};
    for (int i = 0; i < 3 && at; ++i, at = at->next) {
      VORNNode* v = EvalExpressionProtected(at);
      if (IsNumber(v))
        numbers[i] = NumberOf(v);
      else if (!VORNGetErrorState())
        ScriptError(600, "Expecting numeric `%s' expression.", kWhat[i]);
      FreeValueNode(v);
    }
  } else if (at) {
    VORNNode* v = EvalExpressionProtected(at);
    if (v && v->kind == VORN_STRING)
      text = v->value.text ? v->value.text : "";
    else if (!VORNGetErrorState())
      ScriptError(600, "Expecting string expression for parameter default.");
    FreeValueNode(v);
    at = at->next;
  }
  std::string description;
  if (at) {
    VORNNode* v = EvalExpressionProtected(at);
    if (v && v->kind == VORN_STRING)
      description = v->value.text ? v->value.text : "";
    else if (!VORNGetErrorState())
      ScriptError(600, "Expecting string `desc' expression.");
    FreeValueNode(v);
  }
  if (VORNGetErrorState()) return;
  if (kind == 'N') {
    IMPDefParm(key, description.c_str(), 'N', numbers[2], numbers[0], numbers[1], "");
  } else {
    IMPDefParm(key, description.c_str(), 'C', 0, 0, 0, kind == 'M' ? "" : text.c_str());
    if (kind == 'M') IMPPutChar(key, text.c_str());
  }
  ClearNameCache();
  DestroyInList(17, name->code);
}

void Undefine(VORNNode* statement) {
  VORNNode* name = statement->child;
  if (!name) return;
  const char* key = NameOf(name->code);
  if (!FindParameter(name->code) || !IMPUndefineParm(key)) {
    ScriptError(601, "UNDEFINE failed, because parameter `%s' doesn't exist.\n", key);
    return;
  }
  ClearNameCache();
  DestroyInList(17, name->code);
}

// The alias table: 113 buckets by identifier id; a new entry goes in
// front of its bucket and so hides an older one of the same name.
struct Alias {
  int id;
  std::string text;
  Alias* next;
};
Alias** gAliases = nullptr;
constexpr int kBuckets = 113;

void ShowAlias(const Alias* a) { DKPrintf("%-12s = %c%s%c\n", NameOf(a->id), '"', a->text.c_str(), '"'); }

void AliasStatement(VORNNode* statement) {
  VORNNode* name = statement->child;
  if (!name) {
    for (int b = 0; gAliases && b < kBuckets; ++b)
      for (const Alias* a = gAliases[b]; a; a = a->next) ShowAlias(a);
    return;
  }
  if (!name->next) {
    const char* text = VORNAliasLookup(name->code);
    if (!text) {
      DKPrintf("There is no alias for '%s'.\n", NameOf(name->code));
      return;
    }
    for (const Alias* a = gAliases[static_cast<unsigned>(name->code) % kBuckets]; a; a = a->next)
      if (a->id == name->code) {
        ShowAlias(a);
        break;
      }
    return;
  }
  VORNNode* value = EvalExpressionProtected(name->next);
  if (!value || value->kind != VORN_STRING) {
    FreeValueNode(value);
    if (!VORNGetErrorState()) ScriptError(600, "Aliased to item must be string.");
    return;
  }
  if (!gAliases) gAliases = static_cast<Alias**>(std::calloc(kBuckets, sizeof(Alias*)));
  Alias*& bucket = gAliases[static_cast<unsigned>(name->code) % kBuckets];
  bucket = new Alias{name->code, value->value.text ? value->value.text : "", bucket};
  FreeValueNode(value);
}

void Delete(VORNNode* statement) {
  VORNNode* expression = statement->child;
  VORNNode* clause = FindClause(expression);
  VORNNode* value = EvalExpressionProtected(expression);
  if (!VORNGetErrorState()) {
    if (!value || value->kind != VORN_STRING) {
      ScriptError(600, "DELETE argument expression not of type string.");
    } else {
      IMPOpen(0);
      struct stat st;
      const char* path = value->value.text ? value->value.text : "";
      if (stat(path, &st) != 0)
        ScriptError(606, "DELETE command failed - file `%s' does not exist.\n", path);
      else if (std::remove(path) != 0)
        ScriptError(606, "%s", std::strerror(errno));
    }
  }
  FreeValueNode(value);
  VORNOnError(clause);
}

// The command's words: blanks and tabs separate them, a double-quoted part
// stays in its word (without the quotes).
std::vector<std::string> CommandWords(const char* text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *p;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Runs the program named by the first word with the others as arguments,
// never through a shell, so nothing in the text is interpreted. With
// capture the output and then the errors are read into lines. The exit
// status in the wait form (127 << 8 when the program cannot be started).
int RunCommand(const char* text, std::vector<std::string>* lines) {
  std::vector<std::string> words = CommandWords(text);
  if (words.empty()) return 0;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  char outName[] = "/tmp/vornsysXXXXXX";
  char errName[] = "/tmp/vornsysXXXXXX";
  int out = -1, err = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (lines) {
    out = mkstemp(outName);
    err = mkstemp(errName);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  }
  std::fflush(nullptr);
  pid_t pid = 0;
  int status = 127 << 8;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  const int fds[2] = {out, err};
  const char* names[2] = {outName, errName};
  for (int i = 0; i < 2; ++i) {
    if (fds[i] < 0) continue;
    close(fds[i]);
    std::ifstream in(names[i]);
    for (std::string line; std::getline(in, line);) lines->push_back(line);
    unlink(names[i]);
  }
  // A failed start gives the status the shell would have given.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? WTERMSIG(status) : status & 0xff;
}

void System(VORNNode* statement) {
  VORNNode* expression = statement->child;
  VORNNode* redirect = expression && IsRedirect(expression->next) ? expression->next : nullptr;
  VORNNode* clause = FindClause(expression);
  VORNNode* value = EvalExpressionProtected(expression);
  if (VORNGetErrorState()) {
    FreeValueNode(value);
    return;
  }
  if (!value || value->kind != VORN_STRING) {
    FreeValueNode(value);
    ScriptError(600, "SYSTEM argument expression not of type string.");
    return;
  }
  FlushParameters();
  IMPOpen(0);
  std::vector<std::string> lines;
  const int status = RunCommand(value->value.text ? value->value.text : "", redirect ? &lines : nullptr);
  FreeValueNode(value);
  MarkParametersStale();
  if (redirect) {
    std::vector<char*> texts;
    for (std::string& line : lines) texts.push_back(&line[0]);
    texts.push_back(nullptr);
    VORNNode* list = NewStringListValue(texts.data());
    VORNAssign(redirect->child, list);
    FreeValueNode(list);
  }
  if (clause && status != 0) ScriptError(606, "A system error (%d) has occured.", status & 0xff);
  VORNOnError(clause);
}

// The viewer is opened on first use, for the interpreter's link file.
int ViewerShows(const char* path) {
  static bool opened = false;
  if (!opened) {
    OpenHelpViewer("vorn.hlk");
    opened = true;
  }
  return ShowHelpTopic(path);
}

VORNHelpSource gHelp = {ViewerShows, VORNHelpTopicText, VORNHelpKeys, VORNHelpRelated};

constexpr int kPageLines = 24;
constexpr size_t kLongestLine = 255;
constexpr size_t kRowWidth = 78;

// Prints a text line by line, a page at a time: before the last line of
// a page the reader may go on or quit.
struct Pager {
  int onPage = 0;
  bool stopped = false;
  void Line(const std::string& line) {
    if (stopped) return;
    if (onPage == kPageLines - 1) {
      char answer[80] = {};
      if (!VORNReadLine("Hit <Enter> or <Return> to continue, <Q> to quit:", answer, sizeof answer) ||
          answer[0] == 'q' || answer[0] == 'Q') {
        stopped = true;
        return;
      }
      onPage = 0;
    }
    DKPrintf("%s\n", line.c_str());
    ++onPage;
  }
  void Text(const char* text) {
    for (const char* p = text; *p && !stopped;) {
      const size_t length = std::strcspn(p, "\n");
      for (size_t at = 0; at < length || (length == 0 && at == 0); at += kLongestLine)
        Line(std::string(p + at, std::min(kLongestLine, length - at)));
      p += length;
      if (*p == '\n') ++p;
    }
  }
};

std::string Parent(const std::string& path) {
  const size_t bar = path.rfind('|');
  return bar == std::string::npos ? std::string() : path.substr(0, bar);
}

std::string ShortName(const std::string& path) {
  const size_t bar = path.rfind('|');
  return bar == std::string::npos ? path : path.substr(bar + 1);
}

void PrintColumns(const std::vector<VORNHelpTopic>& topics) {
  size_t width = 10;
  for (const VORNHelpTopic& t : topics) width = std::max(width, t.name.size() + 2);
  const size_t columns = std::max<size_t>(1, kRowWidth / width);
  DKPrintf("Subtopics:\n");
  for (size_t i = 0; i < topics.size(); i += columns) {
    std::string row;
    for (size_t k = i; k < i + columns && k < topics.size(); ++k) {
      std::string cell = topics[k].name;
      if (k + 1 < i + columns && k + 1 < topics.size()) cell.resize(width, ' ');
      row += cell;
    }
    if (row.size() > kRowWidth) row.resize(kRowWidth);
    DKPrintf("%s\n", row.c_str());
  }
}

bool BeginsWith(const std::string& name, const char* typed) {
  return strncasecmp(name.c_str(), typed, std::strlen(typed)) == 0;
}

// The console browser from a topic path: the topic is shown, the answer
// names the next one; a leaf hands the dialogue back to its parent.
void Browse(std::string path) {
  bool show = true;
  while (!path.empty()) {
    std::vector<VORNHelpTopic> subtopics, seeAlso;
    if (gHelp.relatedTopics) gHelp.relatedTopics(path.c_str(), &subtopics, &seeAlso);
    if (show) {
      const char* text = gHelp.findTopic ? gHelp.findTopic(path.c_str()) : nullptr;
      if (!text) {
        ScriptError(609, "Can't find help file, or topic.");
        return;
      }
      Pager pager;
      pager.Text(text);
      if (!subtopics.empty()) PrintColumns(subtopics);
      if (subtopics.empty() && seeAlso.empty()) {
        path = Parent(path);
        show = false;
        continue;
      }
    }
    char answer[161] = {};
    const std::string prompt = ShortName(path) + " subtopic? ";
    if (!VORNReadLine(prompt.c_str(), answer, sizeof answer)) return;
    show = true;
    if (std::strcmp(answer, "?") == 0) continue;
    if (!answer[0]) {
      path = Parent(path);
      show = false;
      continue;
    }
    const VORNHelpTopic* chosen = nullptr;
    for (const auto* list : {&subtopics, &seeAlso})
      for (const VORNHelpTopic& t : *list)
        if (!chosen && BeginsWith(t.name, answer)) chosen = &t;
    if (!chosen) {
      DKPrintf("Subtopic `%s' not recognised.\n", answer);
      continue;
    }
    path = chosen->path;
  }
}

// HELP: the words become a topic path with bars between them ("SYSHLP"
// without words); the viewer is offered it first, then the console
// browser takes over.
void Help(VORNNode* statement) {
  std::string path;
  const char* words = statement->child ? Text(statement->child) : "";
  for (const char* p = words; *p && path.size() < 508; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!path.empty() && path.back() != '|') path += '|';
      continue;
    }
    path += *p;
  }
  while (!path.empty() && path.back() == '|') path.pop_back();
  if (path.empty()) path = "SYSHLP";
  if (gHelp.showInViewer && gHelp.showInViewer(path.c_str())) return;
  Browse(path);
}

// KEY: the matches of the help keys, 19 at a time; a typed name picks the
// topic of a match shown so far.
void Key(VORNNode* statement) {
  const char* word = statement->child ? Text(statement->child) : "";
  std::vector<std::string> keys, descriptions, topics;
  if (gHelp.searchKeys) gHelp.searchKeys(word, &keys, &descriptions, &topics);
  if (keys.empty()) {
    DKPrintf("No matches found.\n");
    return;
  }
  constexpr size_t kShown = 19;
  size_t shown = 0;
  const char* ask = nullptr;
  char answer[128] = {};
  for (;;) {
    if (!ask) {
      const size_t end = std::min(keys.size(), shown + kShown);
      for (; shown < end; ++shown)
        DKPrintf("%-20s- %s\n", keys[shown].c_str(), shown < descriptions.size() ? descriptions[shown].c_str() : "");
      ask = shown < keys.size() ? "Enter topic name or <RETURN> for more:\n" : "Enter topic name:\n";
    }
    DKPrintf("%s", ask);
    if (!VORNReadLine("", answer, sizeof answer)) return;
    if (!answer[0]) {
      if (shown >= keys.size()) return;
      ask = nullptr;
      continue;
    }
    if (std::strlen(answer) < 2) return;
    size_t hit = shown;
    for (size_t i = 0; i < shown; ++i)
      if (strcasecmp(keys[i].c_str(), answer) == 0) hit = i;
    for (size_t i = 0; i < shown && hit == shown; ++i)
      if (BeginsWith(keys[i], answer)) hit = i;
    if (hit == shown) {
      DKPrintf("Topic `%s' not found, enter topic name:\n", answer);
      ask = "";
      continue;
    }
    if (hit < topics.size()) Browse(topics[hit]);
    return;
  }
}

// Entries of the kind; for type descriptors the basic types or the others.
int CountKind(int list, int kind, bool complex) {
  int n = 0;
  VORNListIterator walk;
  ListIteratorInit(&walk, list);
  while (VORNNode* at = ListIteratorNext(&walk))
    if (at->kind == kind && (kind != 530 || !IsBasicType(at->code) == complex)) ++n;
  return n;
}

// The version intrinsic's text: its release (8 characters), system (12)
// and OS words, empty until the intrinsic is registered.
std::string VersionText() {
  VORNNode* entry = FindInList(8, FindSymbolId("F$VERSION"));
  if (!entry || entry->kind != 515) return "";
  VORNNode* value = CallIntrinsic(entry, nullptr);
  std::string text = value && value->kind == VORN_STRING && value->value.text ? value->value.text : "";
  FreeValueNode(value);
  return text;
}

void StatusReport(VORNNode*) {
  DKPrintf("VORN+ Internal Status Report\n\n");
  const std::string version = VersionText();
  const std::string system = version.size() > 8 ? version.substr(8, 11) : "";
  const std::string os = version.size() > 20 ? version.substr(20) : "";
  DKPrintf("Release: VORN+ %-5s   SYSTEM: %-11s OS: %-11s\n\n", "V9.1.0", system.c_str(), os.c_str());
  DKPrintf("DEFINITIONS            DATA           \n");
  const int variables = CountInList(16) + CountInList(4);
  DKPrintf("Intrinsic:     %5d   Variables:  %5d  \n", CountKind(2, 515, false), variables);
  DKPrintf("User Functions:%5d   Parameters: %5d\n", CountKind(2, 516, false), CountInList(17));
  DKPrintf("Basic Types:   %5d   Identifiers:%5d\n", CountKind(3, 530, false), CountSymbolNames());
  DKPrintf("Complex Types: %5d\n", CountKind(3, 530, true));
}

}  // namespace

int VORNImportGlobal(int id) {
  VORNNode* visible = LookupName(id);
  if (visible && visible->kind != 515 && visible->kind != 516) return 1;
  return FindInList(4, id) ? 1 : 0;
}

const char* VORNAliasLookup(int id) {
  if (!gAliases) return nullptr;
  for (const Alias* a = gAliases[static_cast<unsigned>(id) % kBuckets]; a; a = a->next)
    if (a->id == id) return a->text.c_str();
  return nullptr;
}

void VORNAliasClear() {
  if (!gAliases) return;
  for (int b = 0; b < kBuckets; ++b)
    while (Alias* a = gAliases[b]) {
      gAliases[b] = a->next;
      delete a;
    }
  std::free(gAliases);
  gAliases = nullptr;
}

void VORNExpandAlias(char* line, size_t size) {
  if (!line || size == 0) return;
  const char* start = line;
  while (*start == ' ' || *start == '\t') ++start;
  size_t length = std::strcspn(start, " \t\r\n");
  const std::string first(start, length);
  const int id = FindSymbolId(first.c_str());
  const char* text = id > 0 ? VORNAliasLookup(id) : nullptr;
  if (!text) return;
  // The words of the line: a quoted part stays in its word; a backslash
  // or a line end stops the split.
  std::vector<std::string> words;
  std::string tail;
  {
    const char* p = start;
    bool quoted = false;
    std::string word;
    for (; *p && *p != '\n' && *p != '\r' && (quoted || *p != '\\'); ++p) {
      if (*p == '"') quoted = !quoted;
      if (!quoted && (*p == ' ' || *p == '\t')) {
        if (!word.empty()) words.push_back(word);
        word.clear();
        continue;
      }
      word += *p;
    }
    if (!word.empty()) words.push_back(word);
    const char* rest = start + length;
    tail.assign(rest, std::strcspn(rest, "\r\n"));
  }
  std::string out;
  size_t highest = 0;
  bool all = false;
  auto put = [&](const std::string& piece) {
    if (out.size() + piece.size() <= size - 1) out += piece;
  };
  for (const char* p = text; *p; ++p) {
    if ((*p == '$' || *p == '#') && (p[1] == '*' || (p[1] >= '0' && p[1] <= '9'))) {
      const bool quote = *p == '#';
      std::string piece;
      if (p[1] == '*') {
        piece = tail;
        all = true;
        ++p;
      } else {
        size_t n = 0;
        while (p[1] >= '0' && p[1] <= '9') n = n * 10 + static_cast<size_t>(*++p - '0');
        if (n > highest) highest = n;
        if (n < words.size())
          piece = words[n];
        else
          continue;
      }
      put(quote ? "\"" + piece + "\"" : piece);
      continue;
    }
    if (*p == '\n') break;
    put(std::string(1, *p));
  }
  if (!all)
    for (size_t n = highest + 1; n < words.size(); ++n) put(" " + words[n]);
  std::memcpy(line, out.c_str(), out.size() + 1);
}

namespace {

std::unique_ptr<ZYQHtmlHelp>& Viewer() {
  static std::unique_ptr<ZYQHtmlHelp> viewer;
  return viewer;
}

}  // namespace

void OpenHelpViewer(const char* linkFile) { Viewer().reset(new ZYQHtmlHelp(linkFile)); }

int ShowHelpTopic(const char* topic) {
  ZYQHtmlHelp* viewer = Viewer().get();
  if (!viewer) return 0;
  if (viewer->SetHelpTopic(topic)) return 1;
  const char* why = viewer->GetErrorMsg();
  Debug("%s\n", why ? why : "");
  return VORNShowInHelpWindow(topic);
}

VORNHelpSource VORNSetHelpSource(const VORNHelpSource& source) {
  const VORNHelpSource former = gHelp;
  gHelp = source;
  return former;
}

void VORNRegisterDeclarationHandlers() {
  static const struct {
    int code;
    VORNStatementHandler handler;
  } kHandlers[] = {{VK_LOCAL, Declare},
                   {VK_GLOBAL, Declare},
                   {VK_IMPORT, Import},
                   {VK_LET, Let},
                   {VK_DEFINE, Define},
                   {VK_UNDEFINE, Undefine},
                   {VK_ALIAS, AliasStatement},
                   {VK_DELETE, Delete},
                   {VK_SYSTEM, System},
                   {VK_VORN, StatusReport},
                   {VK_HELP, Help},
                   {VK_KEY, Key}};
  for (const auto& h : kHandlers) VORNSetStatementHandler(h.code, h.handler);
}
