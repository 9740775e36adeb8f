// The Ilwis drivers' shared routines: class names and codes looked up in a packed class list, out-of-range and
// cut lists answered with two null texts, and a data-file record released whole (ASan sees any leak).
#include "base/gdbfrmts/ilwis/ilwisdomain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace ilwisdomain_test {

namespace {

// One packed entry: name, 8 bytes of class number, the further texts.
std::string Entry(const std::string& name, std::initializer_list<const char*> texts) {
  std::string e = name + '\0' + std::string(8, '\x01');
  for (const char* t : texts) e += std::string(t) + '\0';
  return e;
}

struct Looked {
  int found;
  std::string name, code;
  bool nameNull, codeNull;
};

Looked Look(const ILWISDomain& d, int n) {
  char* name = reinterpret_cast<char*>(1);
  char* code = reinterpret_cast<char*>(1);
  Looked l{ILWISClassName(&d, n, &name, &code), name ? name : "", code ? code : "", !name, !code};
  std::free(name);
  std::free(code);
  return l;
}

}  // namespace

TEST(ILWISDomainTest, ClassNamesAndCodesOfThePackedList) {
  const std::string coded = Entry("Water", {"W", "blue"}) + Entry("Forest", {"F", "green"});
  const ILWISDomain kind5{6, 2, 5, coded.data(), coded.size()};
  const std::string four = Entry("Water", {"W"}) + Entry("Forest", {"F"});
  const ILWISDomain kind4{6, 2, 4, four.data(), four.size()};
  const std::string plain = Entry("Water", {}) + Entry("Forest", {});
  const ILWISDomain kind2{6, 2, 2, plain.data(), plain.size()};
  struct Case {
    const ILWISDomain* domain;
    int n;
    int found;
    const char* name;
    bool codeNull;
    const char* code;
  } cases[] = {
      {&kind4, 2, 1, "Forest", false, "F"}, {&kind4, 1, 1, "Water", false, "W"}, {&kind5, 2, 1, "Forest", true, ""},
      {&kind2, 2, 1, "Forest", true, ""},   {&kind4, 0, 0, "", true, ""},        {&kind4, 3, 0, "", true, ""},
  };
  for (const Case& c : cases) {
    const Looked l = Look(*c.domain, c.n);
    EXPECT_EQ(l.found, c.found) << c.n;
    EXPECT_EQ(l.name, c.name) << c.n;
    EXPECT_EQ(l.nameNull, c.found == 0) << c.n;
    EXPECT_EQ(l.codeNull, c.codeNull) << c.n;
    EXPECT_EQ(l.code, c.code) << c.n;
  }
  // A list that ends before the entry (a count larger than the classes
  // held, or a name without its NUL) gives 0 and reads nothing beyond it.
  const ILWISDomain overCount{6, 3, 4, four.data(), four.size()};
  EXPECT_EQ(Look(overCount, 3).found, 0);
  EXPECT_TRUE(Look(overCount, 3).nameNull);
  const std::string cut = "Wat";
  const ILWISDomain unended{6, 1, 2, cut.data(), cut.size()};
  EXPECT_EQ(Look(unended, 1).found, 0);
}

TEST(ILWISDomainTest, ADataFileRecordIsReleasedWhole) {
  ILWISInitState();
  TempDir dir;
  WriteFile(dir.file("map.mpd"), "data");
  ILWISDataFile record{};
  record.file = DKOpen(dir.file("map.mpd").c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  ASSERT_NE(record.file, nullptr);
  record.path = _HString(dir.file("map.mpd").c_str());
  record.lists[0] = AddStringToList(nullptr, "a");
  record.lists[3] = AddStringToList(AddStringToList(nullptr, "b"), "c");
  record.offsets = static_cast<int64_t*>(std::calloc(4, sizeof(int64_t)));
  ILWISFreeDataFile(record);
  // A record without a file or lists is released too.
  ILWISFreeDataFile(ILWISDataFile{});
}

}  // namespace ilwisdomain_test
