// The interpreter's run harness: a text or a procedure file run in a fresh
// session, with scripted standard input behind VORNReadLine, what DKPrintf
// printed and the warnings shown. LET runs through a stand-in until its
// statement is built (a LET of an unknown name makes a local of the
// value's kind); the later interpreter cases add theirs here.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"
#include "testsupport.h"
#include "vorntestsupport.h"

namespace vorntest {

inline VORNVariable* NewLocalOf(int kind, int id) {
  auto* v = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  v->head.kind = kind;
  v->head.code = id;
  AddToList(16, &v->head);
  return v;
}

inline void LetStandIn(VORNNode* statement) {
  VORNNode* target = statement->child;
  VORNNode* value = EvalExpressionProtected(target ? target->next : nullptr);
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return;
  }
  if (target->kind == VORN_IDENTIFIER && !LookupName(target->code)) {
    if (value->kind == VORN_STRING) {
      NewLocalOf(514, target->code)->text = strdup("");
    } else if (value->kind == VORN_STRINGLIST || value->kind == VORN_STRINGLIST_REF) {
      VORNNode* empty = NewStringListValue(nullptr);
      NewLocalOf(519, target->code)->list = empty->value.list;
      empty->kind = VORN_EMPTY;
      FreeValueNode(empty);
    } else {
      NewLocalOf(513, target->code);
    }
    VORNUncacheName(target->code);
  }
  VORNAssign(target, value);
  FreeValueNode(value);
}

// A pointer variable of the session.
inline VORNVariable* SessionPointer(const char* name, int typeCode, int64_t count, void* address) {
  auto* v = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  v->head.kind = 532;
  AddSymbolName(name, 0);
  v->head.code = FindSymbolId(name);
  v->typeCode = typeCode;
  v->count = count;
  v->address = address;
  AddToList(10, &v->head);
  return v;
}

// Every file the scripts left open leaves the table the other suites
// number their files in, and is closed.
inline void CloseScriptFiles() {
  for (int n = 1; n <= 64; ++n) {
    VORNNode number = {};
    number.kind = VORN_NUMBER;
    number.value.number = n;
    if (FILE* fp = EvalFileSpecifier(&number, -1)) {
      UnregisterScriptFile(fp);
      GDBClose(fp);
    }
  }
}

// A probe intrinsic: the class name and count a pointer value carries, as
// "name/count".
inline VORNNode* PointerTypeProbe(int, VORNNode** argv) {
  const char* name = SymbolIdName(argv[0]->code & VORN_TYPE_MASK);
  return NewStringValue((std::string(name ? name : "?") + "/" + std::to_string(argv[0]->value.pointer.count)).c_str());
}

struct Run : Front {
  static inline std::string printed;
  static inline std::deque<std::string> input;
  Warnings shown;

  void SetUp() override {
    Front::SetUp();
    printed.clear();
    input.clear();
    formerPrint = InstallPrintfHandler([](const char* text) { printed += text; });
    formerLet = VORNSetStatementHandler(VK_LET, LetStandIn);
    VORNSetReadLineHook([](const char*, char* buffer, int size) {
      if (input.empty()) return 0;
      std::snprintf(buffer, static_cast<size_t>(size), "%s", input.front().c_str());
      input.pop_front();
      return 1;
    });
  }
  void TearDown() override {
    VORNSetReadLineHook(nullptr);
    VORNSetStatementHandler(VK_LET, formerLet);
    InstallPrintfHandler(formerPrint);
    Front::TearDown();
  }

  // Runs the text as a command line: the session's error state after it.
  int RunText(const char* text) {
    PushContext(71);
    VORNSetSourceText(text);
    VORNNode* entry = ParseProcedure("default");
    if (entry) VORNRunProtected(entry);
    DestroySymbolEntry(entry);
    PopContext();
    return VORNGetErrorState();
  }

  // What the text printed, and the error text it left (empty: none).
  std::string Printed(const std::string& text, std::string* error = nullptr) {
    printed.clear();
    VORNSetErrorState(0);
    const int state = RunText(text.c_str());
    if (error) {
      const char* last = VORNLastErrorText(VORNCurrentSession());
      *error = state ? std::string(last ? last : "") : std::string();
    }
    VORNSetErrorState(0);
    return printed;
  }

  // The value of an expression in a context of its own, and the error
  // state it left (cleared again).
  VORNNode* Eval(const std::string& expression, int* error = nullptr) {
    // A comparison is a condition, which only IF takes.
    const std::string text = "zz__ = " + expression + "\n";
    const std::string condition = "IF " + expression + " zz__ = 1\n";
    PushContext(71);
    VORNSetSourceText(text.c_str());
    VORNNode* entry = ParseProcedure("evaluated");
    VORNNode* value = nullptr;
    if (entry) {
      VORNNode* let = reinterpret_cast<VORNProcedure*>(entry)->body->child;
      value = EvalExpressionProtected(let->child->next);
    } else {
      VORNSetErrorState(0);
      VORNSetSourceText(condition.c_str());
      entry = ParseProcedure("evaluated");
      if (entry) value = EvalExpressionProtected(reinterpret_cast<VORNProcedure*>(entry)->body->child->child);
    }
    DestroySymbolEntry(entry);
    PopContext();
    if (error) *error = VORNGetErrorState();
    VORNSetErrorState(0);
    return value;
  }

  DKPrintfHandler formerPrint = nullptr;
  VORNStatementHandler formerLet = nullptr;
};

// The real LET, not the harness's stand-in, and a table of scripts with
// what each printed and the error it left.
struct Scripted : Run {
  void SetUp() override {
    Run::SetUp();
    standIn = VORNSetStatementHandler(VK_LET, formerLet);
  }
  void TearDown() override {
    VORNSetStatementHandler(VK_LET, standIn);
    VORNAliasClear();
    Run::TearDown();
  }
  struct Case {
    const char* text;
    const char* printed;
    const char* error;
  };
  void Check(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::string error;
      EXPECT_EQ(Printed(std::string(cases[i].text) + "\n", &error), cases[i].printed) << cases[i].text;
      EXPECT_EQ(error, cases[i].error) << cases[i].text;
    }
  }
  VORNStatementHandler standIn = nullptr;
};

// Scripts over a scratch folder: every "@" in a case's texts stands for
// the folder's path.
struct InFolder : Scripted {
  std::string In(const std::string& text) const {
    std::string out;
    for (char c : text) out += c == '@' ? dir.path() : std::string(1, c);
    return out;
  }
  void CheckIn(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const std::string text = In(cases[i].text), printed = In(cases[i].printed), error = In(cases[i].error);
      const Case filled{text.c_str(), printed.c_str(), error.c_str()};
      Check(&filled, 1);
    }
  }
  // The whole file, as an outside reader sees it.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  TempDir dir;
};

}  // namespace vorntest
