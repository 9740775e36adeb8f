#include "base/gdbfrmts/vembl/vemblstore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vembltestsupport.h"

namespace vemblstore_test {

namespace {

std::string Current() {
  size_t size = 0;
  if (VDBRecRead(nullptr, 0, &size) != VDB_OK) return "(none)";
  std::string r(size, '\0');
  VDBRecRead(&r[0], size, nullptr);
  return r;
}

std::vector<float> Members(int set) {
  std::vector<float> values;
  for (int s = VDBFirstMember(set); s == VDB_OK; s = VDBNextMember(set)) {
    float v;
    VDBRecRead(&v, sizeof v, nullptr);
    values.push_back(v);
  }
  return values;
}

}  // namespace

// Records by key, in key order, written whole or by field, come back byte
// for byte; keys stay unique.
TEST(VemblStore, RecordsByKey) {
  TempDir dir;
  ASSERT_EQ(VDB_NOFILE, VDBOpen(dir.path().c_str(), "vembl", "o"));
  ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  EXPECT_EQ(VDB_DUPLICATE, VDBCreate(dir.path().c_str()));
  EXPECT_EQ("", ReadFile(dir.file("vembl.key")));
  EXPECT_NE(std::string::npos, ReadFile(dir.file("vembl.dbd")).find("key 1000 record 1 offset 0 length 3 text"));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  EXPECT_EQ(VDB_ERROR, VDBOpen(dir.path().c_str(), "vembl", "o")) << "one store at a time";
  std::string b = VemblWindow("b2", "Second", 1, 2, 3, 4), a = VemblWindow("a1", "First", 5, 6, 7, 8);
  ASSERT_EQ(VDB_OK, VDBFillNew(VDB_WINDOW_RECORD, b.data(), b.size()));
  ASSERT_EQ(VDB_OK, VDBFillNew(VDB_WINDOW_RECORD, a.data(), a.size()));
  EXPECT_EQ(VDB_DUPLICATE, VDBFillNew(VDB_WINDOW_RECORD, a.data(), a.size()));
  std::vector<std::string> order;
  for (int s = VDBKeyFirst(VDB_WINDOW_KEY); s == VDB_OK; s = VDBKeyNext(VDB_WINDOW_KEY)) order.push_back(Current());
  EXPECT_EQ((std::vector<std::string>{a, b}), order);
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyFind(VDB_WINDOW_KEY, "zz"));
  ASSERT_EQ(VDB_OK, VDBKeyFind(VDB_WINDOW_KEY, "b2"));
  int32_t right = 99;
  ASSERT_EQ(VDB_OK, VDBFieldWrite(52, &right, 4));
  std::string changed = b;
  memcpy(&changed[52], &right, 4);
  EXPECT_EQ(changed, Current());
  // Rewriting the key moves the record in key order.
  std::string renamed = VemblWindow("c3", "Third", 0, 0, 0, 0);
  ASSERT_EQ(VDB_OK, VDBRecWrite(renamed.data(), renamed.size()));
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyFind(VDB_WINDOW_KEY, "b2"));
  ASSERT_EQ(VDB_OK, VDBKeyFind(VDB_WINDOW_KEY, "a1"));
  ASSERT_EQ(VDB_OK, VDBKeyNext(VDB_WINDOW_KEY));
  EXPECT_EQ(renamed, Current());
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyNext(VDB_WINDOW_KEY));
  // Integer keys keep numeric order, negative numbers included.
  for (int16_t n : {300, -2, 7}) {
    char scheme[49] = {};
    memcpy(scheme, &n, 2);
    ASSERT_EQ(VDB_OK, VDBFillNew(VDB_SCHEME_RECORD, scheme, sizeof scheme));
  }
  std::vector<int> numbers;
  for (int s = VDBKeyFirst(VDB_SCHEME_KEY); s == VDB_OK; s = VDBKeyNext(VDB_SCHEME_KEY)) {
    int16_t n;
    VDBRecRead(&n, 2, nullptr);
    numbers.push_back(n);
  }
  EXPECT_EQ((std::vector<int>{-2, 7, 300}), numbers);
  EXPECT_EQ(VDB_OK, VDBClose());
  EXPECT_EQ(VDB_ERROR, VDBKeyFirst(VDB_WINDOW_KEY));
}

// Owners, members in order, owner of a member, counts, disconnecting and
// deleting.
TEST(VemblStore, Sets) {
  TempDir dir;
  ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  const int kSet = VDB_SCHEME_CLASSES_SET, kOther = 20009;
  char scheme[49] = {};
  ASSERT_EQ(VDB_OK, VDBFillNew(VDB_SCHEME_RECORD, scheme, sizeof scheme));
  ASSERT_EQ(VDB_OK, VDBSetOwner(kSet));
  for (float v : {3.5f, 1.25f, 2.0f}) {
    ASSERT_EQ(VDB_OK, VDBFillNew(20, &v, sizeof v));
    ASSERT_EQ(VDB_OK, VDBConnect(kSet));
  }
  EXPECT_EQ(VDB_DUPLICATE, VDBConnect(kSet)) << "already a member";
  EXPECT_EQ((std::vector<float>{3.5f, 1.25f, 2.0f}), Members(kSet));
  int64_t count = 0;
  ASSERT_EQ(VDB_OK, VDBMemberCount(kSet, &count));
  EXPECT_EQ(3, count);
  // The second member: its owner is the scheme.
  ASSERT_EQ(VDB_OK, VDBFirstMember(kSet));
  ASSERT_EQ(VDB_OK, VDBNextMember(kSet));
  ASSERT_EQ(VDB_OK, VDBFindOwner(kSet));
  EXPECT_EQ(std::string(scheme, sizeof scheme), Current());
  // The scheme becomes a member of another set; its owner there is found
  // again from the owner of the first set.
  char legend[16] = {'L'};
  ASSERT_EQ(VDB_OK, VDBFillNew(30, legend, sizeof legend));
  ASSERT_EQ(VDB_OK, VDBSetOwner(kOther));
  ASSERT_EQ(VDB_OK, VDBKeyFind(VDB_SCHEME_KEY, "\0\0"));
  ASSERT_EQ(VDB_OK, VDBConnect(kOther));
  ASSERT_EQ(VDB_OK, VDBOwnerToMember(kOther, kSet));
  ASSERT_EQ(VDB_OK, VDBFindOwner(kOther));
  EXPECT_EQ(std::string(legend, sizeof legend), Current());
  // Removing the middle member.
  ASSERT_EQ(VDB_OK, VDBKeyFind(VDB_SCHEME_KEY, "\0\0"));
  ASSERT_EQ(VDB_OK, VDBSetOwner(kSet));
  ASSERT_EQ(VDB_OK, VDBFirstMember(kSet));
  ASSERT_EQ(VDB_OK, VDBNextMember(kSet));
  ASSERT_EQ(VDB_OK, VDBMemberToCurrent(kSet));
  EXPECT_EQ(VDB_LINKED, VDBDelete());
  ASSERT_EQ(VDB_OK, VDBSetMember(kSet));
  ASSERT_EQ(VDB_OK, VDBDisconnect(kSet));
  ASSERT_EQ(VDB_OK, VDBDelete());
  EXPECT_EQ((std::vector<float>{3.5f, 2.0f}), Members(kSet));
  // The scheme goes with its links.
  ASSERT_EQ(VDB_OK, VDBKeyFind(VDB_SCHEME_KEY, "\0\0"));
  ASSERT_EQ(VDB_OK, VDBDisconnectDelete());
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyFind(VDB_SCHEME_KEY, "\0\0"));
  VDBClose();
  // What was written is in the file for the next opener.
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyFirst(VDB_SCHEME_KEY));
  VDBClose();
}

// The tables as the header documents them, read and written by Python's
// sqlite3: what the store wrote is there verbatim, what Python wrote the
// store finds in key order.
TEST(VemblStore, SecondReading) {
  TempDir dir;
  ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  std::string w = VemblWindow("m5", "Mine", 1, 2, 3, 4);
  ASSERT_EQ(VDB_OK, VDBFillNew(VDB_WINDOW_RECORD, w.data(), w.size()));
  VDBClose();
  WriteFile(dir.file("second.py"),
            "import sqlite3, struct, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "for k, d in c.execute('select key, data from records where keyfield = 1000'):\n"
            "    print(k, d[3:7].decode(), struct.unpack_from('<4i', d, 44))\n"
            "for k in ('z9', 'a0'):\n"
            "    d = k.encode() + b'\\0' + b'Py' + bytes(39) + struct.pack('<4i', 0, 8, 8, 0)\n"
            "    c.execute('insert into records(rectype, keyfield, key, data) values(1, 1000, ?, ?)', (k, d))\n"
            "c.commit()\n");
  EXPECT_EQ("m5 Mine (1, 2, 3, 4)\n",
            CommandOutput("python3 " + ShellWord(dir.file("second.py")) + " " + ShellWord(dir.file("vembl.dat"))));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  std::vector<std::string> keys;
  for (int s = VDBKeyFirst(VDB_WINDOW_KEY); s == VDB_OK; s = VDBKeyNext(VDB_WINDOW_KEY))
    keys.push_back(Current().substr(0, 2));
  EXPECT_EQ((std::vector<std::string>{"a0", "m5", "z9"}), keys);
  VDBClose();
}

// Files that are not our store are refused without being changed.
TEST(VemblStore, ForeignFiles) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"another runtime's file", std::string("\x01\x02\x03\x04network database", 20) + std::string(500, 'x')},
               {"empty", ""}};
  for (const Case& c : cases) {
    WriteFile(dir.file("vembl.dat"), c.bytes);
    EXPECT_EQ(VDB_UNSUPPORTED, VDBOpen(dir.path().c_str(), "vembl", "o")) << c.what;
    EXPECT_EQ(c.bytes, ReadFile(dir.file("vembl.dat"))) << c.what;
  }
  // Another program's SQLite file.
  unlink(dir.file("vembl.dat").c_str());
  CommandOutput("python3 -c \"import sqlite3; c = sqlite3.connect('" + dir.file("vembl.dat") +
                "'); c.execute('create table t(x)'); c.commit()\"");
  std::string before = ReadFile(dir.file("vembl.dat"));
  EXPECT_EQ(VDB_UNSUPPORTED, VDBOpen(dir.path().c_str(), "vembl", "o"));
  EXPECT_EQ(before, ReadFile(dir.file("vembl.dat")));
  EXPECT_FALSE(VDBIsOpen());
}

}  // namespace vemblstore_test
