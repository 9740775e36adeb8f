#include "cv/mapmodel/scriptvalues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace scriptvalues_test {

namespace {

// Copies of each kind are deep and free cleanly (the sanitizers watch);
// kinds that are not values give no copy.
TEST(ScriptValues, CopiesOwnTheirPayloadAndOtherKindsGiveNone) {
  char* texts[] = {const_cast<char*>("a"), const_cast<char*>("bc"), nullptr};
  int object = 0;
  VORNNode* values[] = {NewNode(VORN_INTEGER, 7), NewNumberValue(2.5), NewStringValue("text"),
                        NewStringListValue(texts), NewPointerValue(6001, 1, &object)};
  for (VORNNode* value : values) {
    VORNNode* copy = CopyValueNode(value);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, value->kind);
    EXPECT_EQ(copy->code, value->code);
    FreeValueNode(value);
    switch (copy->kind) {
      case VORN_INTEGER:
        EXPECT_EQ(copy->code, 7);
        break;
      case VORN_NUMBER:
        EXPECT_EQ(copy->value.number, 2.5);
        break;
      case VORN_STRING:
        EXPECT_STREQ(copy->value.text, "text");
        break;
      case VORN_STRINGLIST:
        ASSERT_EQ(copy->value.list->count, 2);
        EXPECT_STREQ(copy->value.list->texts[1], "bc");
        EXPECT_EQ(copy->value.list->texts[2], nullptr);
        break;
      case VORN_POINTER:
        EXPECT_EQ(copy->value.pointer.address, &object);
        EXPECT_EQ(copy->value.pointer.count, 1);
        break;
    }
    FreeValueNode(copy);
  }
  VORNNode* other = NewNode(12, 0);
  EXPECT_EQ(CopyValueNode(other), nullptr);
  EXPECT_EQ(CopyValueNode(nullptr), nullptr);
  FreeValueNode(other);
}

// Freeing the head of a chain frees the chain and every child; symbol
// entries are not the caller's to free.
TEST(ScriptValues, FreeingAChainFreesItWholeAndLeavesSymbolEntries) {
  VORNNode* head = NewStringValue("first");
  VORNNode* tail = head;
  for (int i = 0; i < 10000; ++i) tail = tail->next = NewStringValue("more");
  head->child = NewNumberValue(1);
  FreeValueNode(head);

  VORNNode symbol{};
  symbol.kind = 513;
  FreeValueNode(&symbol);
  FreeValueNode(nullptr);
}

// A pointer to CHAR becomes a string of the bytes up to the first zero or
// the count, whichever comes first; the buffer stays as it was.
TEST(ScriptValues, CharBuffersBecomeStringsUpToTheirZeroOrCount) {
  struct Case {
    char bytes[8];
    int count;
    const char* text;
  } cases[] = {{"ab\0de", 5, "ab"}, {"abcdef", 3, "abc"}, {"", 0, ""}};
  for (const Case& c : cases) {
    char buffer[8];
    std::memcpy(buffer, c.bytes, sizeof buffer);
    VORNNode* value = NewPointerValue(VORN_TYPE_CHAR, c.count, buffer);
    EXPECT_EQ(IsStringValue(value), 1);
    ASSERT_EQ(CoerceBufferToString(value), 1) << c.text;
    EXPECT_EQ(value->kind, VORN_STRING);
    EXPECT_STREQ(value->value.text, c.text);
    EXPECT_EQ(std::memcmp(buffer, c.bytes, sizeof buffer), 0);
    FreeValueNode(value);
  }
  int object = 0;
  VORNNode* other = NewPointerValue(32014, 1, &object);
  EXPECT_EQ(IsStringValue(other), 0);
  EXPECT_EQ(CoerceBufferToString(other), 0);
  EXPECT_EQ(other->kind, VORN_POINTER);
  FreeValueNode(other);
}

// Vectors copy their doubles or start at zero; a shared string list becomes
// a list of its own; children go first or last.
TEST(ScriptValues, VectorsListsAndChildren) {
  VORNNode* zeros = NewVectorValue(3, nullptr);
  EXPECT_EQ(zeros->kind, VORN_VECTOR);
  ASSERT_EQ(zeros->code, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zeros->value.vector[i], 0.0);
  const double given[] = {1.5, -2};
  VORNNode* copied = NewVectorValue(2, given);
  EXPECT_EQ(copied->value.vector[1], -2.0);
  EXPECT_NE(copied->value.vector, given);

  char* texts[] = {const_cast<char*>("x"), nullptr};
  VORNNode* owner = NewStringListValue(texts);
  VORNNode* reference = NewNode(VORN_STRINGLIST_REF, 0);
  reference->value.list = owner->value.list;
  OwnStringList(reference);
  EXPECT_EQ(reference->kind, VORN_STRINGLIST);
  EXPECT_NE(reference->value.list, owner->value.list);
  EXPECT_STREQ(reference->value.list->texts[0], "x");

  VORNNode* parent = NewNode(VORN_KEYWORD, '+');
  AppendChild(parent, zeros);
  AppendChild(parent, copied);
  PrependChild(parent, owner);
  AppendSibling(parent, reference);
  EXPECT_EQ(parent->child, owner);
  EXPECT_EQ(owner->next, zeros);
  EXPECT_EQ(zeros->next, copied);
  EXPECT_EQ(parent->next, reference);
  FreeValueNode(parent);
}

// The buffers of kinds 18 and 20 go to the type's destroyer with their
// whole count, however large, so that no element is skipped.
TEST(ScriptValues, BuffersGoToTheDestroyerWithTheirWholeCount) {
  static std::vector<int64_t> counts;
  counts.clear();
  VORNScriptTables tables{};
  tables.FreeObjects = [](void* memory, int, int64_t count) {
    counts.push_back(count);
    std::free(memory);
  };
  const VORNScriptTables* before = VORNSetScriptTables(&tables);
  for (int kind : {VORN_BUFFER, VORN_CHANNEL_BUFFER}) {
    VORNNode* buffer = NewNode(kind, 32011);
    buffer->value.pointer.count = 200000;
    buffer->value.pointer.address = std::malloc(16);
    FreeValueNode(buffer);
  }
  VORNSetScriptTables(before);
  EXPECT_EQ(counts, (std::vector<int64_t>{200000, 200000}));
}

}  // namespace

}  // namespace scriptvalues_test
