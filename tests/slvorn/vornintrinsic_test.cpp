#include "slvorn/vornintrinsic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnobject.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornintrinsic_test {

namespace {

// What the last handler call saw: the count and each slot's kind, type
// code, count and address.
struct Slot {
  int kind;
  int code;
  intptr_t count;
  void* address;
};
std::vector<Slot> gSeen;
int gCalls = 0;
int gCounted = 0;

VORNNode* Record(int argc, VORNNode** argv) {
  ++gCalls;
  gSeen.clear();
  for (int i = 0; i < argc; ++i)
    gSeen.push_back({argv[i]->kind, argv[i]->code, argv[i]->value.pointer.count, argv[i]->value.pointer.address});
  // The unevaluated nodes of V must still be whole.
  for (int i = 0; i < argc; ++i)
    if (argv[i]->kind == VORN_IDENTIFIER) EXPECT_NE(SymbolIdName(argv[i]->code), nullptr);
  return NewNumberValue(7);
}

VORNNode* Count(int, VORNNode**) { return NewNumberValue(++gCounted); }

VORNNode* Fails(int, VORNNode**) {
  IMPError(605, IMP_ERROR, "handler gave up");
  return NewNumberValue(1);
}

VORNNode* Other(int, VORNNode**) { return NewNumberValue(2); }

struct Intrinsics : vorntest::Run {
  void SetUp() override {
    Run::SetUp();
    gSeen.clear();
    gCalls = gCounted = 0;
    static const struct {
      const char* name;
      const char* signature;
    } kTests[] = {{"TA", "A"}, {"T0", ""},    {"TS", "S!S"}, {"TR", "R"},   {"TRI", "R(integer)N"},
                  {"TJ", "J"}, {"TMV", "MV"}, {"TV", "V"},   {"TNN", "NN"}, {"TL", "L"},
                  {"TF", "F"}, {"TB", " "}};
    for (const auto& t : kTests) AddIntrinsic(t.name, Record, t.signature);
    AddIntrinsic("C", Count, "");
    AddIntrinsic("TBOOM", Fails, "");
  }
  // The error text of a statement run in a fresh procedure.
  std::string Error(const std::string& text) {
    VORNSetErrorState(0);
    RunText((text + "\n").c_str());
    const int state = VORNGetErrorState();
    VORNSetErrorState(0);
    const char* last = VORNLastErrorText(VORNCurrentSession());
    return state ? std::string(last ? last : "") : std::string();
  }
};

TEST_F(Intrinsics, SignaturesCheckAndConvertTheArguments) {
  struct Case {
    const char* call;
    const char* error;
    int calls;
  } cases[] = {
      {"CALL TA()", "E607:Too few arguments passed to TA()\n", 0},
      {"CALL T0(1)", "E607:Only expecting 0 arguments to T0()\n", 0},
      {"CALL TS(\"a\")", "", 1},
      {"CALL TS(\"a\", \"b\")", "", 1},
      {"CALL TS(\"a\", \"b\", \"c\")", "E607:Only expecting 2 arguments to TS()\n", 0},
      {"CALL TS(1)", "E607:Expecting String expression as argument 1 of TS()\n", 0},
      {"CALL TR(1)", "E607:Expecting memory location as argument 1 of TR()\n", 0},
      // Had the second argument been evaluated, its division would be the
      // last error.
      {"CALL TNN(\"s\", 1 / 0)", "E607:Expecting Numeric expression as argument 1 of TNN()\n", 0},
      {"CALL TL(1)", "E608:Expecting MString as argument 1 of TL().\n", 0},
      {"CALL TF(1)", "E608:Expecting file specifier as argument 1 of TF().\n", 0},
  };
  for (const Case& c : cases) {
    gCalls = 0;
    EXPECT_EQ(Error(c.call), c.error) << c.call;
    EXPECT_EQ(gCalls, c.calls) << c.call;
  }

  // The number 0 where memory is expected is a null BYTE pointer.
  EXPECT_EQ(Error("CALL TR(0)"), "");
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].kind, VORN_POINTER);
  EXPECT_EQ(gSeen[0].code, VT_BYTE);
  EXPECT_EQ(gSeen[0].count, 0);
  EXPECT_EQ(gSeen[0].address, nullptr);

  // A blank position hands over the node itself.
  EXPECT_EQ(Error("CALL TB(C())"), "");
  EXPECT_EQ(gSeen.at(0).kind, VORN_IDENTIFIER);
  EXPECT_EQ(gCounted, 0);
}

TEST_F(Intrinsics, PointerTypesAndObjects) {
  static char bytes[4];
  VORNVariable* pointer = vorntest::SessionPointer("bp", VT_BYTE, 4, bytes);

  // A wrong pointer type is named, and the next position is still checked.
  shown.seen.clear();
  EXPECT_EQ(Error("CALL TRI(bp, \"s\")"), "E607:Expecting Numeric expression as argument 2 of TRI()\n");
  ASSERT_EQ(shown.seen.size(), 2u);
  EXPECT_EQ(
      shown.seen[0],
      "Warning: E608:Expecting pointer of type `INTEGER' as argument 1\n of TRI(), but got a pointer of type BYTE.\n");
  EXPECT_EQ(gCalls, 0);
  pointer->typeCode = VT_INTEGER;
  EXPECT_EQ(Error("CALL TRI(bp, 1)"), "");
  EXPECT_EQ(gCalls, 1);

  // A class derived from the named type passes.
  RunText("DEFINE Class Base\nDOUBLE d\nENDDEFINE\nDEFINE Class Derived Inherits Base\nDOUBLE e\nENDDEFINE\n");
  AddIntrinsic("TRB", Record, "R(base)");
  pointer->typeCode = FindSymbolId("Derived");
  EXPECT_EQ(Error("CALL TRB(bp)"), "");
  pointer->typeCode = VT_BYTE;
  EXPECT_NE(Error("CALL TRB(bp)"), "");

  // J takes live rendering objects only.
  auto* object = new TYRNObject(nullptr, "live");
  pointer->address = object;
  EXPECT_EQ(Error("CALL TJ(bp)"), "");
  delete object;
  EXPECT_EQ(Error("CALL TJ(bp)"), "E608:Expecting object derived from `TYRNObject' as\nargument 1 of TJ().\n");
  pointer->address = bytes;
}

TEST_F(Intrinsics, VariableTailsSlotLimitAndRuntimeErrors) {
  // MV: the first is evaluated and checked, the rest are handed over as
  // they were parsed.
  EXPECT_EQ(Error("CALL TMV(1, C(), C())"), "");
  ASSERT_EQ(gSeen.size(), 3u);
  EXPECT_EQ(gSeen[0].kind, VORN_NUMBER);
  EXPECT_EQ(gSeen[1].kind, VORN_IDENTIFIER);
  EXPECT_EQ(gSeen[2].kind, VORN_IDENTIFIER);
  EXPECT_EQ(gCounted, 0);

  std::string call = "CALL TV(1";
  for (int i = 1; i < 128; ++i) call += ",1";
  EXPECT_EQ(Error(call + ")"), "");
  EXPECT_EQ(gSeen.size(), 128u);
  gCalls = 0;
  EXPECT_EQ(Error(call + ",1)"), "E604:Max # of args to intrinsic TV() exceeded.\n");
  EXPECT_EQ(gCalls, 0);

  // A runtime error in the handler is the call's script error; the call
  // gives 0.
  int error = 0;
  VORNNode* value = Eval("TBOOM() + 5", &error);
  EXPECT_EQ(error, 605);
  EXPECT_EQ(std::string(VORNLastErrorText(VORNCurrentSession())), "E605:ERROR:   handler gave up\n");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value.number, 5);
  FreeValueNode(value);

  // The later registration of a name serves the calls.
  AddIntrinsic("TA", Other, "");
  value = Eval("TA()", &error);
  EXPECT_EQ(value->value.number, 2);
  FreeValueNode(value);
}

TEST_F(Intrinsics, GlobalVariablesAndMethods) {
  AddGlobalVariable("G_NUMBER", NewNumberValue(2.5));
  AddGlobalVariable("G_TEXT", NewStringValue("abc"));
  int error = 0;
  VORNNode* value = Eval("G_NUMBER * 2", &error);
  EXPECT_EQ(value->value.number, 5);
  FreeValueNode(value);
  value = Eval("G_TEXT + \"d\"", &error);
  EXPECT_STREQ(value->value.text, "abcd");
  FreeValueNode(value);
  {
    TraceCapture trace(1);
    AddGlobalVariable("G_TEXT", NewStringValue("other"));
    EXPECT_EQ(trace.text(), "AddGlobalVariable(G_TEXT): already declared!\n");
  }
  value = Eval("G_TEXT", &error);
  EXPECT_STREQ(value->value.text, "abc");
  FreeValueNode(value);

  // Methods go to their class's table, with the class in the entry.
  AddSymbolName("Shape", 0);
  const int shape = FindSymbolId("Shape");
  DefineScriptClass(shape, 0, 0, 6);
  AddIntrinsicMethod(shape, "Area", Record, "R");
  int index = -1;
  EXPECT_EQ(VORNFindMember(shape, FindSymbolId("Area"), &index), 2);
  EXPECT_EQ(index, 0);
}

}  // namespace

}  // namespace vornintrinsic_test
