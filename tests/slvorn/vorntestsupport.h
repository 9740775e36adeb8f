// Helpers of the front-end tests: the language started once, the
// stand-ins reset per test, DumpTree's output without addresses, and
// texts parsed into procedure bodies.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "base/low/diskfile.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"

namespace vorntest {

struct Front : ::testing::Test {
  void SetUp() override {
    InitSymbolTable();
    vornstandins::Reset();
    quiet = SetSyntaxErrorHook(nullptr);
  }
  void TearDown() override {
    SetSyntaxErrorHook(quiet);
    vornstandins::DestroySessions();
  }
  VORNSyntaxErrorHook quiet = nullptr;
};

// The dump of a chain, one line per node, with the node addresses cut off
// and jump targets shown as "set" or "none".
inline std::string Dump(const VORNNode* node) {
  static std::string printed;
  printed.clear();
  DKPrintfHandler before = InstallPrintfHandler([](const char* text) { printed += text; });
  DumpTree(node, 0);
  InstallPrintfHandler(before);
  std::istringstream lines(printed);
  std::string out, line;
  while (std::getline(lines, line)) {
    line = line.substr(line.find(':') + 1);
    const size_t ref = line.find("Code Ref: ");
    if (ref != std::string::npos)
      line = line.substr(0, ref) + (line.find("(nil)") != std::string::npos ? "Code Ref: none" : "Code Ref: set");
    out += line + "\n";
  }
  return out;
}

// The body of the text's procedure, or null when it did not parse.
inline VORNNode* Body(const char* text) {
  VORNSetSourceText(text);
  VORNNode* entry = ParseProcedure("default");
  return entry ? reinterpret_cast<VORNProcedure*>(entry)->body : nullptr;
}

// The dump of the text's first statement (its children included).
inline std::string FirstStatement(const char* text) {
  VORNNode* body = Body(text);
  if (!body || !body->child) return "<no parse>";
  VORNNode* second = body->child->next;
  body->child->next = nullptr;
  std::string dump = Dump(body->child);
  body->child->next = second;
  return dump;
}

}  // namespace vorntest
