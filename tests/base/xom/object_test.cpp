/*
 * Checks how XOMKey orders integer, text and empty keys, and what XOMObject and XOMIndexedData
 * report about themselves. An integer meets a text through its ten-character zero-padded form,
 * which Ten reproduces. Dump output is captured as text and matched against a line built with the
 * same pointer format.
 */
#include "base/xom/object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport.h"

namespace object_test {

namespace {

std::string DumpText(const XOMObject& o) {
  return WrittenText([&](FILE* f) { o.Dump(f); });
}

// Pads to ten columns with the sign included, so 5 gives 0000000005 and -3 gives -000000003.
std::string Ten(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%010d", n);
  return b;
}

class Plain : public XOMObject {
 public:
  const char* GetClassName() const override { return "Plain"; }
};

// The sign depends on the argument type. Against a plain int or text, 1 means this key is greater,
// so 7 against 2 gives 1. Against another XOMKey it is turned round: 1 means the other key is
// greater, so 9 against 4 gives -1. An empty key compares as 0.
TEST(XOMKeyTest, Comparisons) {
  struct Case {
    const char* what;
    int got;
    int want;
  };
  const std::string five = Ten(5), six = Ten(6);
  const Case cases[] = {
      {"int 5 vs text of 5", XOMKey(5).compare(five.c_str()), 0},
      {"int 5 vs text of 6", XOMKey(5).compare(six.c_str()), -1},
      {"int -3 vs int 2", XOMKey(-3).compare(2), -1},
      {"int 7 vs int 2", XOMKey(7).compare(2), 1},
      {"text abc vs key abd (other greater)", XOMKey("abc").compare(XOMKey("abd")), 1},
      {"text abd vs key abc", XOMKey("abd").compare(XOMKey("abc")), -1},
      {"int key vs int key: other smaller", XOMKey(9).compare(XOMKey(4)), -1},
      {"text key vs int 5 in text form", XOMKey(five.c_str()).compare(5), 0},
      {"text key vs int: bytes unsigned", XOMKey("\xff").compare(5), 1},
      {"int 12 vs text key of 3", XOMKey(12).compare(XOMKey(Ten(3).c_str())), -1},
      {"empty vs text", XOMKey().compare(XOMKey("abc")), 0},
      {"empty vs int", XOMKey().compare(XOMKey(1)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(Ten(-3), "-000000003");
  EXPECT_EQ(XOMKey(-3).compare(Ten(-3).c_str()), 0);
}

TEST(XOMObjectTest, DefaultsAndDump) {
  Plain p;
  EXPECT_EQ(p.Validate(), 1);
  EXPECT_EQ(p.Compare("x"), 0);
  EXPECT_EQ(p.Key().kind, XOMKey::kNone);
  char want[64];
  std::snprintf(want, sizeof want, "Plain:%p\n", static_cast<void*>(&p));
  EXPECT_EQ(DumpText(p), want);
}

TEST(XOMObjectTest, IndexedDataKeyAndDump) {
  int payload = 0;
  XOMIndexedData d(42, &payload);
  EXPECT_EQ(d.Key().kind, XOMKey::kInteger);
  EXPECT_EQ(d.Key().compare(42), 0);
  EXPECT_STREQ(d.GetClassName(), "XOMIndexedData");
  char want[64];
  std::snprintf(want, sizeof want, "XOMIndexedData:42:%p\n", static_cast<void*>(&payload));
  EXPECT_EQ(DumpText(d), want);
  XOMIndexedData e(1, nullptr);
  // Assignment takes over the pointer, so both objects then refer to the same payload.
  e = d;
  EXPECT_EQ(e.index, 42);
  EXPECT_EQ(e.data, &payload);
}

}  // namespace

}  // namespace object_test
