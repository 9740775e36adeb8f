#include "cv/cvbase/scriptvalues.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace

}  // namespace scriptvalues_test
