/*
 * Exercises the language's symbol table directly in C++, without running scripts: names interned
 * to ids, the numbered lists that hold variables and procedures by id, the start-up declarations
 * and the tree dump. The usual path is to intern a name, hang a hand-built node carrying its id on
 * a list, then find or destroy it by list number and id. Some numbers are plain lists, others are
 * search lists that look through several of them. A node on a list belongs to that list, so the
 * tests free by hand only what a list refused or left behind.
 */
#include "slvorn/vornsymbols.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vorntestsupport.h"

namespace vornsymbols_test {

namespace {

using Symbols = vorntest::Front;

// Returns the head inside a zeroed VORNVariable. Callers may cast the pointer back to
// VORNVariable, which works only while head is the first member.
VORNNode* NewVariable(int id) {
  auto* variable = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  variable->head.kind = 513;
  variable->head.code = id;
  return &variable->head;
}

// Passing 0 lets the table choose the id. A name that is already interned keeps its id, so calling
// this twice with one name gives the same number.
int NewId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

TEST_F(Symbols, NamesAreInternedOnceWithoutRegardToCase) {
  // word[3] is the terminating zero only for "DEF", so the abbreviation is expected to give 298
  // and the three longer spellings 297.
  for (const char* word : {"define", "Define", "DEFINE", "DEF"}) EXPECT_EQ(FindSymbolId(word), word[3] ? 297 : 298);
  EXPECT_EQ(FindSymbolId("quit"), 285);
  EXPECT_EQ(FindSymbolId("exit"), 285);
  EXPECT_EQ(FindSymbolId("INTEGER"), 32014);
  EXPECT_EQ(FindSymbolId("nothing-like-this"), 0);

  // The same first eight characters: one bucket, two names.
  const int first = NewId("ABCDEFGH1");
  const int second = NewId("abcdefgh2");
  EXPECT_GE(first, VORN_FIRST_NAME_ID);
  // Ids are handed out in sequence, so the second name gets the next number even though it shares
  // a bucket with the first.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(FindSymbolId("abcdefgh1"), first);
  EXPECT_STREQ(SymbolIdName(second), "abcdefgh2");

  const int count = CountSymbolNames();
  // An explicit id for a known name is ignored: the name keeps its first id and the table does not
  // grow.
  AddSymbolName("abcdefgh1", 7777);
  EXPECT_EQ(FindSymbolId("ABCDEFGH1"), first);
  EXPECT_EQ(CountSymbolNames(), count);
  // Multiples of 0x1000000 on top of an id are dropped before the lookup. The name comes back in
  // the spelling that was interned first, here upper case.
  EXPECT_STREQ(SymbolIdName(first + 3 * 0x1000000), "ABCDEFGH1");
  EXPECT_EQ(SymbolIdName(5999), nullptr);
}

TEST_F(Symbols, StartUpInternsTheSpecialNamesInOrderAndRunsOnce) {
  const int self = FindSymbolId("this");
  EXPECT_GE(self, VORN_FIRST_NAME_ID);
  // The three names must follow each other without a gap, so their order at start-up is part of
  // what is checked.
  EXPECT_EQ(FindSymbolId("Initialize"), self + 1);
  EXPECT_EQ(FindSymbolId("Destroy"), self + 2);
  ASSERT_NE(FindInList(7, FindSymbolId("NULL")), nullptr);
  const int count = CountSymbolNames();
  const int globals = CountInList(7);
  InitSymbolTable();
  EXPECT_EQ(CountSymbolNames(), count);
  EXPECT_EQ(CountInList(7), globals);
  // The shell interns through the interpreter's table from now on.
  ASSERT_NE(VORNGetScriptTables(), nullptr);
  EXPECT_EQ(VORNFindSymbolId("print"), 267);
  // Adds through the function table and looks up directly, in another case; equal ids show that
  // both ways reach one table.
  const int made = VORNGetScriptTables()->AddSymbolName("ShellMadeName", 0);
  EXPECT_EQ(made, FindSymbolId("shellmadename"));
}

TEST_F(Symbols, StartUpDeclaresTheBuiltInStructures) {
  // Shut the language down and start it again: the structures come back
  // with the start-up, laid out for 64-bit addresses.
  VORNShutdown();
  // Even the keywords are gone after a shutdown, which is why the last check of this test looks
  // for "define" again.
  EXPECT_EQ(FindSymbolId("define"), 0);
  vornstandins::Reset();
  InitSymbolTable();
  VORNFieldInfo fields[32] = {};
  ASSERT_EQ(VORNClassFields(32031, fields, 32), 3);
  EXPECT_EQ(SymbolIdName(fields[2].name), std::string("Z"));
  // Z is the third of three fields: it starts at 16 and the structure ends at 24, so eight-byte
  // fields lie at 0, 8 and 16.
  EXPECT_EQ(fields[2].offset, 16);
  EXPECT_EQ(VORNTypeSize(32031), 24);
  ASSERT_EQ(VORNClassFields(32030, fields, 32), 22);
  EXPECT_EQ(SymbolIdName(fields[0].name), std::string("Units"));
  EXPECT_EQ(fields[0].count, 24);
  EXPECT_EQ(SymbolIdName(fields[21].name), std::string("LandsatPath"));
  // The last field starts at 180 and leaves four bytes up to the size of 184, which is already a
  // multiple of eight and needs no padding at the end.
  EXPECT_EQ(fields[21].offset, 180);
  EXPECT_EQ(VORNTypeSize(32030), 184);
  // The basic types, STRING a text pointer and MSTRING a count and a list.
  const int basic[] = {VT_BYTE, VT_INTEGER, VT_FLOAT, VT_DOUBLE, VT_CHAR, VT_STRING, VT_MSTRING, VT_INT16S, VT_INT16U};
  // The two types that hold pointers lack the bit 0x40 that the other seven carry: 0x62 - 0x40 =
  // 0x22.
  for (int code : basic) EXPECT_EQ(VORNClassFlags(code), code == VT_STRING || code == VT_MSTRING ? 0x22 : 0x62);
  EXPECT_EQ(VORNTypeSize(VT_STRING), 8);
  EXPECT_EQ(VORNTypeSize(VT_MSTRING), 16);
  EXPECT_EQ(VORNTypeSize(VT_DOUBLE + VORN_PTR_LEVEL), 8);
  EXPECT_EQ(FindSymbolId("define"), 297);
}

TEST_F(Symbols, ListsByNumber) {
  const int id = NewId("listed");
  const int count13 = CountInList(13);
  VORNNode* stray = NewVariable(id);
  // List 13 can be searched but not added to. The node is not taken over, so it is freed here.
  AddToList(13, stray);
  EXPECT_EQ(CountInList(13), count13);
  std::free(stray);
  // Numbers with no list behind them give null instead of an error.
  EXPECT_EQ(FindInList(18, id), nullptr);
  EXPECT_EQ(FindInList(0, id), nullptr);

  // A system-wide variable survives a destroy through list 1, which acts on
  // the session's own list only.
  AddToList(7, NewVariable(id));
  AddToList(1, NewVariable(id));
  // List 1 is a search list. While no other session holds variables, its count is that of the
  // session's own list 10 plus the system-wide list 7.
  EXPECT_EQ(CountInList(1), CountInList(10) + CountInList(7));
  EXPECT_EQ(DestroyInList(1, id), 1);
  // The first destroy took the entry from list 10. The second finds nothing there and returns 0,
  // although a search through list 1 still reaches the entry in list 7.
  EXPECT_EQ(DestroyInList(1, id), 0);
  ASSERT_NE(FindInList(1, id), nullptr);
  EXPECT_EQ(FindInList(1, id), FindInList(7, id));
  EXPECT_EQ(DestroyInList(7, id), 1);

  // A hit behind the front moves to the front.
  const int a = NewId("first-in"), b = NewId("second-in"), c = NewId("third-in");
  // New entries go in at the front, so after a, b, c the iterator meets c first. Looking up a then
  // makes it the first entry.
  for (int each : {a, b, c}) AddToList(10, NewVariable(each));
  VORNListIterator it;
  ListIteratorInit(&it, 10);
  EXPECT_EQ(ListIteratorNext(&it)->code, c);
  VORNNode* third = FindInList(10, a);
  ListIteratorInit(&it, 10);
  EXPECT_EQ(ListIteratorNext(&it), third);

  // Another session's variables are found through the search lists only.
  VORNSession* mine = VORNCurrentSession();
  VORNSession* other = vornstandins::AddSession();
  vornstandins::SelectSession(other);
  AddToList(10, NewVariable(NewId("elsewhere")));
  vornstandins::SelectSession(mine);
  // The name's id is shared between sessions, but the variable is not: list 4 looks only in the
  // session's own list and the system-wide one, while lists 1 and 13 also reach other sessions.
  EXPECT_EQ(FindInList(4, FindSymbolId("elsewhere")), nullptr);
  EXPECT_NE(FindInList(1, FindSymbolId("elsewhere")), nullptr);
  EXPECT_NE(FindInList(13, FindSymbolId("elsewhere")), nullptr);
}

TEST_F(Symbols, DestroyingFreesByKindAndRefusesUnknownKinds) {
  const int id = NewId("destroyed");
  auto* text = reinterpret_cast<VORNVariable*>(NewVariable(id));
  text->head.kind = 514;
  // The list owns the entry and its text once it is added; nothing in this test frees either of
  // them.
  text->text = strdup("owned");
  AddToList(10, &text->head);
  EXPECT_EQ(ForgetSymbol(id), 1);
  EXPECT_EQ(ForgetSymbol(id), 0);

  VORNNode* odd = NewVariable(id);
  odd->kind = 600;
  AddToList(10, odd);
  // An unknown kind is still taken off the list and counted as destroyed, but error 604 is
  // reported and the memory is left alone. That is why the test frees the node, and only after the
  // destroy.
  EXPECT_EQ(DestroyInList(10, id), 1);
  ASSERT_EQ(vornstandins::Errors().size(), 1u);
  EXPECT_EQ(vornstandins::Errors()[0].number, 604);
  EXPECT_EQ(vornstandins::Errors()[0].text, "Unexpected variable type in variable list.");
  std::free(odd);
}

// Destroying a user procedure leaves an intrinsic of the same name in the
// system-wide list.
TEST_F(Symbols, DestroyingAProcedureLeavesTheIntrinsicOfItsName) {
  const int id = NewId("shadowed");
  auto* intrinsic = static_cast<VORNProcedure*>(std::calloc(1, sizeof(VORNProcedure)));
  intrinsic->head.kind = 515;
  intrinsic->head.code = id;
  AddToList(8, &intrinsic->head);
  auto* procedure = static_cast<VORNProcedure*>(std::calloc(1, sizeof(VORNProcedure)));
  procedure->head.kind = 516;
  procedure->head.code = id;
  procedure->body = NewNode(VORN_PROGRAM, 0);
  AddToList(11, &procedure->head);
  // Search list 2 meets the user procedures of list 11 before the intrinsics of list 8, so the
  // procedure hides the intrinsic until it is destroyed.
  EXPECT_EQ(FindInList(2, id), &procedure->head);
  EXPECT_EQ(DestroyInList(11, id), 1);
  EXPECT_EQ(FindInList(2, id), &intrinsic->head);
  EXPECT_EQ(DestroyInList(8, id), 1);
}

TEST_F(Symbols, ListCallsAreTracedAtLevelThree) {
  TraceCapture trace(4);
  // One call leaves three trace lines, because list 4 is searched by further FindInList calls for
  // lists 10 and 7.
  FindInList(4, 6000);
  // A null node is traced with id 0 instead of being read.
  AddToList(13, nullptr);
  EXPECT_NE(trace.text().find("FindInList: list: 4, id: 6000\n"), std::string::npos);
  EXPECT_NE(trace.text().find("FindInList: list: 10, id: 6000\n"), std::string::npos);
  EXPECT_NE(trace.text().find("FindInList: list: 7, id: 6000\n"), std::string::npos);
  EXPECT_NE(trace.text().find("AddToList: 13, id: 0\n"), std::string::npos);
}

// Freeing a chain frees what follows; a symbol entry in it ends the walk.
TEST_F(Symbols, DumpTreeLinesAndChainEnds) {
  VORNNode* statement = NewNode(VORN_KEYWORD, 267);
  statement->value.position.line = 4;
  AppendChild(statement, NewNode(VORN_KEYWORD, '+'));
  AppendChild(statement->child, NewNode(VORN_INTEGER, 2));
  AppendChild(statement->child, NewNumberValue(0.5));
  AppendChild(statement, NewStringValue("hi"));
  // Pointer levels are added on top of the id; the dump splits the sum again into "PTR*2" and the
  // name.
  AppendChild(statement, NewNode(VORN_IDENTIFIER, FindSymbolId("this") + 2 * VORN_PTR_LEVEL));
  AppendChild(statement, NewNode(VORN_PROGRAM, 0));
  AppendChild(statement, NewNode(VORN_JUMP, 0));
  AppendChild(statement, NewBlankNode());
  AppendChild(statement, NewNode(VORN_VECTOR, 0));
  // Kind 513 marks a symbol entry, not a tree node. The dump names it as unexpected and stops, so
  // the integer 9 behind it never shows in the expected text.
  VORNNode entry{};
  entry.kind = 513;
  AppendSibling(statement, &entry);
  entry.next = NewNode(VORN_INTEGER, 9);
  EXPECT_EQ(vorntest::Dump(statement),
            "Keyword: PRINT (line 4)\n"
            "  Keyword: + (line 0)\n"
            "    Integer Constant: 2\n"
            "    Real Constant: 0.500000\n"
            "  String Constant: \"hi\"\n"
            "  Identifier: PTR*2 this\n"
            "  Program.\n"
            "  Code Ref: none\n"
            "  Empty Node.\n"
            "  Unexpected node type: 12\n"
            "Unexpected node type: 513\n");
  VORNNode* after = entry.next;
  // The entry lives on the stack and must not reach FreeValueNode, so the chain is cut before it
  // and the node behind it is freed separately.
  statement->next = nullptr;
  FreeValueNode(statement);
  FreeValueNode(after);
}

}  // namespace

}  // namespace vornsymbols_test
