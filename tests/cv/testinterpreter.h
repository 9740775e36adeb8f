// A tiny interpreter behind the runners' links, one statement per line:
//   RUN name     logs "<session>:run name" and costs 1000 units
//   TRACE word   logs "<session>:word", 1 unit
//   ERROR n      a script error of that number
//   QUIT         leaves as the debugger's quit does (status 611)
//   FAIL         a runtime error that unwinds (text "disk gone")
//   START k      a RUN of a program that ends after k polls, 1000 units
//   ESCAPE       the next question for a statement unwinds, outside the
//                statements' own trap
// Any other first word is a parse error. The word "hello" as a text's first
// word is an alias of "TRACE alias". It counts contexts, released files and
// live procedures, so a test sees what a run leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>
#include <cstdio>

#include <cstring>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"

struct VORNSession {
  std::string name;
  int status = 0;
  std::string lastError;
  int slice = 0;
  int deferred = 0;
  int waiting = 0;
  int escape = 0;
  std::vector<std::string> program;
  size_t next = 0;
  int contexts = 0;
};

struct TestInterpreter {
  static inline std::list<VORNSession> sessions;
  static inline VORNSession* current = nullptr;
  static inline std::vector<std::string> log;
  static inline std::map<VORNNode*, std::vector<std::string>> procedures;
  static inline std::string source;
  static inline int releases = 0;
  static inline int waitPolls = 0;
  static inline int registrations = 0;
  // The legacy contexts that exist, and the files registered.
  static inline std::vector<std::string> contexts;
  static inline std::vector<FILE*> files;

  TestInterpreter() {
    sessions.clear();
    current = nullptr;
    log.clear();
    procedures.clear();
    releases = waitPolls = registrations = 0;
    contexts.clear();
    files.clear();
    formerLinks = VORNSetRunnerHooks(&Links());
    formerTables = VORNSetScriptTables(&Tables());
  }
  ~TestInterpreter() {
    VORNSetScriptTables(formerTables);
    VORNSetRunnerHooks(formerLinks);
  }
  TestInterpreter(const TestInterpreter&) = delete;
  TestInterpreter& operator=(const TestInterpreter&) = delete;

  static VORNSession* Find(const std::string& name) {
    for (VORNSession& s : sessions)
      if (s.name == name) return &s;
    return nullptr;
  }
  static int Contexts() {
    int n = 0;
    for (const VORNSession& s : sessions) n += s.contexts;
    return n;
  }

  static void Execute(VORNSession* s, int budget) {
    while (s->next < s->program.size() && s->status == 0 && (budget <= 0 || s->slice < budget)) {
      std::istringstream line(s->program[s->next++]);
      std::string word, arg;
      line >> word >> arg;
      s->slice += word == "RUN" || word == "START" ? 1000 : 1;
      if (word == "RUN") log.push_back(s->name + ":run " + arg);
      if (word == "TRACE") log.push_back(s->name + ":" + arg);
      if (word == "ERROR") VORNScriptError(std::stoi(arg), "script error %s", arg.c_str());
      if (word == "QUIT") s->status = 611;
      if (word == "FAIL") IMPError(77, IMP_ERROR, "disk gone");
      if (word == "START") s->waiting = std::stoi(arg);
      if (word == "ESCAPE") s->escape = 1;
    }
  }

  static const VORNRunnerHooks& Links() {
    static const VORNRunnerHooks links = [] {
      VORNRunnerHooks l{};
      l.registerKeywords = [] { ++registrations; };
      l.registerWizardIntrinsics = [] { ++registrations; };
      l.createSession = [](const char* name) {
        sessions.emplace_back();
        sessions.back().name = name;
        return &sessions.back();
      };
      l.currentSession = [] { return current; };
      l.selectSession = [](VORNSession* s) {
        if (s) current = s;
      };
      l.getStatus = [](VORNSession* s) { return s->status; };
      l.setStatus = [](VORNSession* s, int status) { s->status = status; };
      l.lastErrorText = [](VORNSession* s) { return s->lastError.c_str(); };
      l.sliceCounter = [](VORNSession* s) { return s->slice; };
      l.clearSliceCounter = [](VORNSession* s) { s->slice = 0; };
      l.addErrorsDeferred = [](VORNSession* s, int delta) { s->deferred += delta; };
      l.isWaitingForProgram = [](VORNSession* s) {
        if (s->waiting <= 0) return 0;
        ++waitPolls;
        --s->waiting;
        return 1;
      };
      l.hasCurrentDatabase = [](VORNSession*) { return 0; };
      l.pushContext = [](int slots) {
        if (slots == 71) ++current->contexts;
      };
      l.popContext = [] { --current->contexts; };
      l.expandAlias = [](char* buffer, size_t size) {
        if (std::strncmp(buffer, "hello", 5) == 0) std::snprintf(buffer, size, "TRACE alias\n");
      };
      l.setSourceText = [](const char* text) { source = text; };
      l.parseProcedure = [](const char*) -> VORNNode* {
        std::vector<std::string> statements;
        std::istringstream lines(source);
        for (std::string line; std::getline(lines, line);) {
          if (line.empty()) continue;
          const std::string word = line.substr(0, line.find(' '));
          static const char* const kKeywords[] = {"RUN", "TRACE", "ERROR", "QUIT", "FAIL", "START", "ESCAPE"};
          bool known = false;
          for (const char* k : kKeywords) known = known || word == k;
          if (!known) {
            current->status = 607;
            current->lastError = "E607: parse error";
            return nullptr;
          }
          statements.push_back(line);
        }
        VORNNode* node = NewBlankNode();
        procedures[node] = statements;
        return node;
      };
      l.destroySymbolEntry = [](VORNNode* node) {
        EXPECT_EQ(procedures.erase(node), 1u) << "a procedure freed twice";
        FreeValueNode(node);
      };
      l.runProtected = [](VORNNode* node) {
        current->program = procedures[node];
        current->next = 0;
        VORNSession* s = current;
        return IMPTrapCallBody([s] { Execute(s, 0); }) ? 0 : 604;
      };
      l.startProcedure = [](VORNNode* node) {
        current->program = node ? procedures[node] : std::vector<std::string>{};
        current->next = 0;
      };
      l.executeStatements = [](int budget) { Execute(current, budget); };
      l.hasNextStatement = [] {
        if (current->escape) {
          current->escape = 0;
          IMPError(78, IMP_ERROR, "outside the statements");
        }
        return current->next < current->program.size() ? 1 : 0;
      };
      l.releaseFiles = [] { ++releases; };
      l.registerScriptFile = [](FILE* file) {
        files.push_back(file);
        return static_cast<int>(files.size()) + 4;
      };
      l.findContext = [](const char* name) -> void* {
        for (const std::string& c : contexts)
          if (strcasecmp(c.c_str(), name) == 0) return const_cast<std::string*>(&c);
        return nullptr;
      };
      l.destroySession = [](VORNSession* s) {
        if (current == s) current = nullptr;
        sessions.remove_if([s](const VORNSession& each) { return &each == s; });
      };
      return l;
    }();
    return links;
  }

  static const VORNScriptTables& Tables() {
    static const VORNScriptTables tables = [] {
      VORNScriptTables t{};
      t.ScriptError = [](int number, const char* text) {
        char head[16];
        std::snprintf(head, sizeof head, "E%03d:", number);
        current->status = number;
        current->lastError = std::string(head) + text;
      };
      return t;
    }();
    return tables;
  }

  const VORNRunnerHooks* formerLinks;
  const VORNScriptTables* formerTables;
};
