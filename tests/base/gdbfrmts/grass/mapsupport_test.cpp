// The map-file library's helpers: growing arrays, the bounded text builder
// and string copies, renames that never replace a file, and the warning of
// an allocation over a pointer in use.
#include "base/gdbfrmts/grass/mapsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/low/diskfile.h"
#include "testsupport.h"

namespace mapsupport_test {

namespace {

// Ties a varr_t to a scope: a failing ASSERT returns from the test early, and the destructor still
// deletes the array then. It has no copy handling, so a copy would delete the same array twice;
// keep it as a local.
struct ArrayOwner {
  varr_t* a;
  explicit ArrayOwner(int size) : a(varr_New(size)) {}
  ~ArrayOwner() { varr_Delete(a); }
};

// Both ends are inclusive, and a range with from greater than to counts as all zero.
bool AllZero(const varr_t* a, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (varr_GetValue(a, i) != 0) return false;
  return true;
}

}  // namespace

TEST(MapSupportTest, ArraysGrowInStepsOfTenWithZeros) {
  ArrayOwner o(4);
  ASSERT_NE(o.a, nullptr);
  // The magic is the four letters "varr" packed with the first letter in the highest byte, the
  // same value str_FourCC gives further down.
  EXPECT_EQ(o.a->magic, 0x76617272u);
  const int32_t v = 77;
  ASSERT_EQ(varr_Set(o.a, 25, &v), 1);
  // Index 25 needs 26 slots, which rounds up to 30. The count is the highest index set plus one,
  // not the number of values set.
  EXPECT_EQ(o.a->capacity, 30);
  EXPECT_EQ(varr_Count(o.a), 26);
  EXPECT_EQ(varr_GetValue(o.a, 25), 77);
  EXPECT_TRUE(AllZero(o.a, 0, 24));
  // Slots 26 to 29 lie beyond the count but inside the capacity, and they must be zero as well.
  EXPECT_TRUE(AllZero(o.a, 26, 29));
  ASSERT_EQ(varr_SetValue(o.a, 3, 9), 1);
  // Setting an index below the count leaves the count alone.
  EXPECT_EQ(varr_Count(o.a), 26);
  EXPECT_EQ(varr_GetValue(o.a, 3), 9);
  // Growing again keeps what was set.
  ASSERT_EQ(varr_Set(o.a, 31, &v), 1);
  EXPECT_EQ(o.a->capacity, 40);
  EXPECT_EQ(varr_GetValue(o.a, 25), 77);
  void* p = nullptr;
  varr_GetPtr(o.a, 31, &p);
  EXPECT_EQ(*static_cast<int32_t*>(p), 77);

  // Reserving rounds up to a multiple of ten: 10 stays 10, 11 becomes 20, and 0 allocates nothing.
  // It changes the capacity alone, so the count stays 0.
  struct Case {
    int n, capacity;
  } cases[] = {{10, 10}, {11, 20}, {1, 10}, {0, 0}};
  for (const Case& c : cases) {
    ArrayOwner r(4);
    EXPECT_EQ(varr_Reserve(r.a, c.n), 1);
    EXPECT_EQ(r.a->capacity, c.capacity) << c.n;
    EXPECT_EQ(varr_Count(r.a), 0);
  }
}

TEST(MapSupportTest, TextsStayWithinTheirBuffers) {
  char buffer[10];
  sbuf_t b;
  sbuf_Init(&b, buffer, 10);
  // Nine characters and the terminator fill the buffer. A result and length of 10, the full size,
  // mark the text as cut, and the next add then returns 0 and writes nothing.
  EXPECT_EQ(sbuf_Add(&b, "abcdefghij"), 10);
  EXPECT_STREQ(buffer, "abcdefghi");
  EXPECT_EQ(b.length, 10);
  EXPECT_EQ(sbuf_Add(&b, "k"), 0);
  EXPECT_STREQ(buffer, "abcdefghi");

  char numbers[32];
  sbuf_Init(&b, numbers, 32);
  sbuf_Add(&b, "n=");
  // 70000 - 65536 = 4464, whereas sbuf_AddLong below keeps the full value.
  sbuf_AddInt(&b, 70000);  // narrowed to 16 bits
  sbuf_Add(&b, " ");
  sbuf_AddLong(&b, 70000);
  EXPECT_STREQ(numbers, "n=4464 70000");

  char copy[8];
  std::memset(copy, 'x', sizeof copy);
  str_Copy(copy, "abcdef", 4);
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(copy[4], 'x');  // nothing past the size
  str_Copy(copy, "ab", 8);
  // A short source is padded with zeros up to the size, as strncpy does; comparing all eight bytes
  // shows that the old 'x' bytes are gone.
  EXPECT_EQ(std::string(copy, 8), std::string("ab\0\0\0\0\0\0", 8));

  char joined[8] = "abc";
  joined[7] = 'x';
  // The size is that of the whole destination, not of the room left: 6 holds "abc", two more
  // characters and the terminator.
  str_Cat(joined, "def", 6);
  EXPECT_STREQ(joined, "abcde");
  EXPECT_EQ(joined[7], 'x');
  char roomy[16] = "abc";
  str_Cat(roomy, "def", 16);
  EXPECT_STREQ(roomy, "abcdef");

  char bytes[4];
  // The smaller limit wins: first the destination's 4 bytes, terminator included, then the 2
  // source bytes asked for.
  str_CopyBytes("abcdef", 6, bytes, 4);
  EXPECT_STREQ(bytes, "abc");
  str_CopyBytes("abcdef", 2, bytes, 4);
  EXPECT_STREQ(bytes, "ab");

  // Blanks are trimmed but tabs are not, so "\ta\t " loses just its last character.
  struct Trim {
    const char* in;
    const char* out;
  } trims[] = {{"  a b ", "a b"}, {"   ", ""}, {"\ta\t ", "\ta\t"}, {"", ""}};
  for (const Trim& t : trims) {
    char text[16];
    std::strcpy(text, t.in);
    EXPECT_STREQ(str_Trim(text), t.out) << '"' << t.in << '"';
  }
  EXPECT_EQ(str_FourCC("varr"), 0x76617272u);
  EXPECT_EQ(str_FourCC("xxxx"), 0x78787878u);
  EXPECT_EQ(str_Equal("Ab", "Ab"), 1);
  EXPECT_EQ(str_Equal("Ab", "ab"), 0);
  EXPECT_EQ(str_EqualNoCase("Ab", "aB"), 1);
  char upper[] = "grass 7";
  EXPECT_STREQ(str_Upper(upper), "GRASS 7");
  EXPECT_EQ(str_Len("abc"), 3u);
}

TEST(MapSupportTest, MemoryBlocksResizeAndWarnOverAPointerInUse) {
  void* p = nullptr;
  ASSERT_EQ(mem_Alloc(&p, 4), 1);
  std::memcpy(p, "abcd", 4);
  // The arguments are element size, old count and new count: 2 * 2 = 4 bytes grow to 2 * 4 = 8,
  // and the added four are zeroed. Continue with the returned pointer, as the block may have
  // moved.
  void* q = mem_Resize(p, 2, 2, 4);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::memcmp(q, "abcd\0\0\0\0", 8), 0);
  // Shrinking keeps the start.
  void* r = mem_Resize(q, 1, 8, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::memcmp(r, "ab", 2), 0);
  char overlap[] = "abcdef";
  // The ranges overlap by three bytes. A plain forward byte loop would smear the first letter into
  // "aaaaaf"; the right result needs memmove behaviour.
  EXPECT_EQ(mem_Copy(overlap + 1, overlap, 4), 4u);
  EXPECT_STREQ(overlap, "aabcdf");

  Warnings w;
  // mem_Alloc puts a new block into r although r still points to one. It warns but goes on, so the
  // old address is kept here to be freed by hand.
  void* kept = r;
  EXPECT_EQ(mem_Alloc(&r, 8), 1);
  EXPECT_NE(r, nullptr);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_NE(w.seen[0].find("calling mem_Alloc over non-NULL pointer"), std::string::npos);
  std::free(kept);
  mem_Free(&r);
  EXPECT_EQ(r, nullptr);
}

TEST(MapSupportTest, RenamesNeverReplaceAndTemporaryFilesLeaveNothing) {
  TempDir dir;
  const std::string a = dir.file("a.txt"), b = dir.file("b.txt"), c = dir.file("c.txt");
  // Each file holds its own path as its text, so the contents show later which file ended up under
  // which name.
  for (const std::string& f : {a, b}) {
    FILE* out = std::fopen(f.c_str(), "w");
    std::fputs(f.c_str(), out);
    std::fclose(out);
  }
  EXPECT_EQ(file_Rename(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(ReadFile(a), a);
  EXPECT_EQ(ReadFile(b), b);
  // A missing source gives 0, the same result as an existing target.
  EXPECT_EQ(file_Rename(dir.file("none").c_str(), c.c_str()), 0);
  EXPECT_EQ(file_Rename(a.c_str(), c.c_str()), 1);
  EXPECT_EQ(ReadFile(c), a);
  EXPECT_FALSE(DKCheck(a.c_str()));
  EXPECT_EQ(file_Delete(c.c_str()), 1);
  EXPECT_FALSE(DKCheck(c.c_str()));
  // Deleting a file that is already gone still counts as success.
  EXPECT_EQ(file_Delete(c.c_str()), 1);

  // TEMP points to the test's own folder, so a temporary file with a visible name there would be
  // counted below. The scope restores the variable at the end.
  ScopedEnv temp("TEMP", dir.path().c_str());
  FILE* fp = DKTmpfile();
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, "hello", 100, 5), 5);
  char back[5] = {};
  EXPECT_EQ(DKRead(fp, back, 100, 5), 5);
  EXPECT_EQ(std::string(back, 5), "hello");
  // Nothing in the folder carries it, even while it is open.
  int entries = 0;
  // After the rename and the delete, b.txt is the one file expected here, so it is left out of the
  // count.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path() != b;
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(DKClose(fp), 0);
}

}  // namespace mapsupport_test
