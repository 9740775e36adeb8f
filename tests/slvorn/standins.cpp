#include "standins.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <list>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

struct VORNSession {
  VORNNode* lists[3] = {};
};

namespace {

struct Context {
  VORNLabel* labels = nullptr;
  VORNNode* locals = nullptr;
};

std::list<VORNSession> gSessions;
VORNSession* gCurrent = nullptr;
std::vector<Context> gContexts;
std::vector<vornstandins::Error> gErrors;
int gState = 0;
std::string gText;
std::vector<vornstandins::Declared> gClasses;
std::vector<int> gBasic;
std::vector<vornstandins::Defined> gProcedures;

}  // namespace

namespace vornstandins {

void Reset() {
  DestroySessions();
  gSessions.clear();
  gContexts.clear();
  gErrors.clear();
  gState = 0;
  gText.clear();
  gClasses.clear();
  gBasic.clear();
  gProcedures.clear();
  gCurrent = AddSession();
}

VORNSession* AddSession() {
  gSessions.emplace_back();
  return &gSessions.back();
}

void SelectSession(VORNSession* session) { gCurrent = session; }

void DestroySessions() {
  VORNSession* current = gCurrent;
  for (VORNSession& s : gSessions) {
    gCurrent = &s;
    for (int list : {10, 11, 12}) DestroyEntireList(list);
  }
  gCurrent = current;
}

int ContextDepth() { return static_cast<int>(gContexts.size()); }
const std::vector<Error>& Errors() { return gErrors; }
int ErrorState() { return gState; }
const std::string& ErrorText() { return gText; }
const std::vector<Declared>& Classes() { return gClasses; }
const std::vector<int>& BasicTypes() { return gBasic; }
const std::vector<Defined>& Procedures() { return gProcedures; }

}  // namespace vornstandins

void PushContext(int) { gContexts.emplace_back(); }

void PopContext() {
  if (gContexts.empty()) return;
  DestroyEntireList(16);
  gContexts.pop_back();
}

VORNLabel** VORNContextLabels() { return gContexts.empty() ? nullptr : &gContexts.back().labels; }

VORNNode** VORNSessionList(VORNSession* session, int list) {
  if (list == 16) return gContexts.empty() ? nullptr : &gContexts.back().locals;
  if (!session || list < 10 || list > 12) return nullptr;
  return &session->lists[list - 10];
}

VORNSession* VORNCurrentSession() { return gCurrent; }
VORNSession* VORNFirstSession() { return gSessions.empty() ? nullptr : &gSessions.front(); }

VORNSession* VORNNextSession(VORNSession* session) {
  for (auto it = gSessions.begin(); it != gSessions.end(); ++it)
    if (&*it == session) return ++it == gSessions.end() ? nullptr : &*it;
  return nullptr;
}

void VORNMoveSessionToFront(VORNSession* session) {
  for (auto it = gSessions.begin(); it != gSessions.end(); ++it)
    if (&*it == session) {
      gSessions.splice(gSessions.begin(), gSessions, it);
      return;
    }
}

void VORNUncacheEntry(VORNNode*) {}
void VORNUncacheName(int) {}

void VORNSetSessionError(int number, const char* text) {
  gState = number;
  gText = text ? text : "";
}

VORNNode* DefineProcedure(int nameId, VORNNode* parameters, VORNNode* body, int classId) {
  vornstandins::Defined defined{nameId, classId, {}};
  for (VORNNode* p = parameters; p; p = p->next) defined.parameters.push_back(p->code);
  gProcedures.push_back(defined);
  FreeValueNode(parameters);
  DestroyInList(11, nameId);
  auto* entry = static_cast<VORNProcedure*>(std::calloc(1, sizeof(VORNProcedure)));
  entry->head.kind = 516;
  entry->head.code = nameId;
  entry->classId = classId;
  entry->body = body;
  AddToList(11, &entry->head);
  return &entry->head;
}

void VORNDeclareClass(int nameId, VORNNode* fields, int) {
  vornstandins::Declared declared{nameId, {}};
  // Fields in order, those of ReadOnly and Private sections in place.
  std::vector<VORNNode*> pending{fields};
  while (!pending.empty()) {
    VORNNode* f = pending.back();
    pending.pop_back();
    if (!f) continue;
    pending.push_back(f->next);
    if (f->kind == VORN_KEYWORD) {
      pending.push_back(f->child);
    } else if (f->child && f->child->kind == VORN_IDENTIFIER) {
      const char* name = SymbolIdName(f->child->code);
      declared.fields.push_back(name ? name : "");
    }
  }
  gClasses.push_back(declared);
  FreeValueNode(fields);
}

void VORNDefineBasicType(int code, int) { gBasic.push_back(code); }
void VORNRemoveClass(VORNNode**, VORNNode* descriptor) { std::free(descriptor); }
void VORNFreeObjects(void* memory, int, int64_t) { std::free(memory); }

VORNSession* ScriptError(int number, const char* format, ...) {
  char text[1536];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  gErrors.push_back({number, text});
  return gCurrent;
}
