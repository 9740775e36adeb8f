// Value pools and the hash and equality rules of the style library's
// values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/gdb/core/stylepools.h"

namespace stylepools_test {

namespace {

// The requested size is raised to the next prime unless it is one already: from 8, both 9 and 10
// fail and 11 is taken, while 1009 stays. A request for 0 still gives one bucket, so the hash
// never divides by zero.
TEST(StylePools, BucketCountsArePrimesAboveEight) {
  struct Case {
    int requested, buckets;
  } cases[] = {{8, 11}, {3027, 3037}, {5045, 5051}, {1009, 1009}, {3001, 3001}, {5, 5}, {0, 1}, {4, 5}};
  for (const Case& c : cases) {
    HashTable_t* pool =
        HashTableCreate("Sizes", c.requested, ARTHashParamInteger, ARTEqualParamInteger, nullptr, nullptr);
    EXPECT_EQ(pool->bucketCount, c.buckets) << c.requested;
    HashTableDestroy(pool);
  }
}

// The record only points at the caller's integer, which must live as long as the record is used.
ARTParameter_t IntParam(int32_t* value, int id = 1) { return ARTParameter_t{id, 0, value}; }

TEST(StylePools, InternCountsAndReleaseUnlinks) {
  HashTable_t* pool =
      HashTableCreate("Param-Integer", 1009, ARTHashParamInteger, ARTEqualParamInteger, nullptr, nullptr);
  // v1 and v2 are equal but lie at different addresses, so sharing an entry proves that values and
  // not pointers are compared.
  int32_t v1 = 42, v2 = 42, v3 = 7;
  ARTParameter_t first = IntParam(&v1), second = IntParam(&v2), other = IntParam(&v3);
  int count = -9;
  // Interning reports the number of users through count and returns the entry, the same one for
  // equal values.
  HashTableEntry_t* a = HashTableIntern(&first, pool, &count);
  EXPECT_EQ(count, 1);
  HashTableEntry_t* b = HashTableIntern(&second, pool, &count);
  EXPECT_EQ(a, b);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(b->value, &first);  // the first value stands for both

  // A value never interned changes nothing.
  count = -9;
  EXPECT_EQ(HashTableRelease(&other, pool, &count), -1);
  EXPECT_EQ(count, -9);

  // Releasing through second lowers the entry that holds first. The return value is the number of
  // users left, and -1 means the value is not in the pool.
  EXPECT_EQ(HashTableRelease(&second, pool, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(HashTableRelease(&first, pool, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HashTableRelease(&first, pool, &count), -1);
  // Unlinked: interning again starts a new entry at 1.
  HashTableIntern(&first, pool, &count);
  EXPECT_EQ(count, 1);
  HashTableDestroy(pool);
}

TEST(StylePools, NodesAreRecycledAcrossPoolsAndBlocks) {
  // More values than one block of nodes holds, interned, released and
  // interned again into a second pool; ASan watches the node store.
  const int n = 25000;
  std::vector<int32_t> values(n);
  std::vector<ARTParameter_t> params(n);
  // Both vectors have their full size before the loop, so the addresses stored in the records stay
  // valid.
  for (int i = 0; i < n; ++i) {
    values[i] = i;
    params[i] = IntParam(&values[i]);
  }
  HashTable_t* a = HashTableCreate("A", 1009, ARTHashParamInteger, ARTEqualParamInteger, nullptr, nullptr);
  int count = 0;
  for (auto& p : params) HashTableIntern(&p, a, &count);
  // Gives back the 12500 even values, so the second pool can reuse their nodes before it needs new
  // ones.
  for (int i = 0; i < n; i += 2) HashTableRelease(&params[i], a, &count);
  // The 8 requested buckets become 11, so 25000 values make chains of over 2000 nodes.
  HashTable_t* b = HashTableCreate("B", 8, ARTHashParamInteger, ARTEqualParamInteger, nullptr, nullptr);
  for (auto& p : params) HashTableIntern(&p, b, &count);
  for (int i = 1; i < n; i += 2) {
    HashTableIntern(&params[i], a, &count);
    // The odd values were interned once and never released, so a second time must give 2. Any
    // other count would mean that filling the second pool had disturbed the first.
    ASSERT_EQ(count, 2);
  }
  // The first pool goes while the second still holds its nodes, so destroying one must leave the
  // other's alone.
  HashTableDestroy(a);
  HashTableDestroy(b);
}

ARTColor_t Rgb(int r, int g, int b) {
  ARTColor_t c{};
  c.kind = ART_COLOR_RGB;
  c.components[0] = static_cast<uint8_t>(r);
  c.components[1] = static_cast<uint8_t>(g);
  c.components[2] = static_cast<uint8_t>(b);
  return c;
}

// The three floats are packed into the byte array at offsets 0, 4 and 8. Copying with memcpy
// avoids treating the bytes as float objects.
ARTColor_t Hls(float h, float l, float s) {
  ARTColor_t c{};
  c.kind = ART_COLOR_HLS;
  std::memcpy(c.components, &h, 4);
  std::memcpy(c.components + 4, &l, 4);
  std::memcpy(c.components + 8, &s, 4);
  return c;
}

TEST(StylePools, ColourRules) {
  ARTColor_t a = Rgb(10, 20, 30), b = Rgb(10, 20, 31);
  // The components are joined as 660510, and modulo 5051 that is bucket 3880. The other colour,
  // one higher in blue, falls into 3881.
  EXPECT_EQ(ARTHashColor(&a, 5051), (10 * 65536 + 20 * 256 + 30) % 5051);
  EXPECT_NE(ARTHashColor(&a, 5051), ARTHashColor(&b, 5051));
  EXPECT_FALSE(ARTEqualColor(&a, &b));
  EXPECT_TRUE(ARTEqualColor(&a, &a));

  // HLS components are floats, so two values 1e-12 apart are the same
  // float and therefore equal; a real difference is not.
  ARTColor_t h1 = Hls(120.0f, 50.0f, 25.0f), h2 = Hls(static_cast<float>(120.0 + 1e-12), 50.0f, 25.0f),
             h3 = Hls(120.5f, 50.0f, 25.0f);
  EXPECT_TRUE(ARTEqualColor(&h1, &h2));
  EXPECT_FALSE(ARTEqualColor(&h1, &h3));
  // The floats count as whole numbers here: 7877145 modulo 5051 is 2636.
  EXPECT_EQ(ARTHashColor(&h1, 5051), (120 * 65536 + 50 * 256 + 25) % 5051);

  // Kinds differ: unequal even with equal bytes. CMYK hashes unsigned.
  ARTColor_t grey = a;
  grey.kind = ART_COLOR_GREY;
  EXPECT_FALSE(ARTEqualColor(&a, &grey));
  ARTColor_t cmyk{};
  cmyk.kind = ART_COLOR_CMYK;
  // Four bytes of 255 fill all 32 bits. Taken as a signed number that would be -1, and the
  // remainder would be no valid bucket.
  std::memset(cmyk.components, 255, 4);
  EXPECT_EQ(ARTHashColor(&cmyk, 5051), static_cast<int>(0xffffffffu % 5051u));

  // Palette colours compare the palette they point into.
  ARTColor_t p1{}, p2{};
  p1.kind = p2.kind = ART_COLOR_PALETTE;
  // Both palettes hold the same number, so the colours can differ only by the address they point
  // to.
  int palette1 = 0, palette2 = 0;
  p1.palette = &palette1;
  p2.palette = &palette2;
  EXPECT_FALSE(ARTEqualColor(&p1, &p2));
  p2.palette = &palette1;
  EXPECT_TRUE(ARTEqualColor(&p1, &p2));

  // Through the colour pool's parameter records.
  ARTParameter_t pa{3, 0, &a}, pb{3, 0, &b};
  EXPECT_NE(ARTHashParamColor(&pa, 5051), ARTHashParamColor(&pb, 5051));
  EXPECT_FALSE(ARTEqualParamColor(&pa, &pb));
}

TEST(StylePools, ValueLessParametersAndTheOtherPools) {
  ARTParameter_t none1{4, 1, nullptr}, none2{4, 1, nullptr};
  EXPECT_TRUE(ARTEqualParamInteger(&none1, &none2));
  // Without a value there is nothing to hash, so such parameters go to bucket 0.
  EXPECT_EQ(ARTHashParamInteger(&none1, 1009), 0);
  int32_t v = 4;
  ARTParameter_t valued{4, 0, &v}, valuedOther{5, 0, &v};
  EXPECT_FALSE(ARTEqualParamInteger(&none1, &valued));
  EXPECT_FALSE(ARTEqualParamInteger(&valued, &valuedOther));  // another declaration
  // As an unsigned number -1 is 4294967295, which gives bucket 382 and not a negative one.
  int32_t negative = -1;
  ARTParameter_t neg{4, 0, &negative};
  EXPECT_EQ(ARTHashParamInteger(&neg, 1009), static_cast<int>(0xffffffffu % 1009u));

  // d2 is a different double from d1, yet close enough to count as equal. The hash uses the whole
  // part, 2, so such neighbours share a bucket here. 1e300 does not fit an int and must still give
  // a bucket of at least 0.
  double d1 = 2.5, d2 = 2.5 + 1e-12, d3 = 2.6, big = 1e300;
  ARTParameter_t pd1{2, 0, &d1}, pd2{2, 0, &d2}, pd3{2, 0, &d3}, pbig{2, 0, &big};
  EXPECT_TRUE(ARTEqualParamDouble(&pd1, &pd2));
  EXPECT_FALSE(ARTEqualParamDouble(&pd1, &pd3));
  EXPECT_EQ(ARTHashParamDouble(&pd1, 3037), 2);
  EXPECT_GE(ARTHashParamDouble(&pbig, 3037), 0);

  char f1[] = "Arial", f2[] = "ARIAL";
  ARTParameter_t pf1{8, 0, f1}, pf2{8, 0, f2};
  EXPECT_TRUE(ARTEqualParamFont(&pf1, &pf2));
  // Names that compare equal regardless of case must also hash alike, or the pool would search the
  // wrong bucket and store them twice.
  EXPECT_EQ(ARTHashParamFont(&pf1, 1009), ARTHashParamFont(&pf2, 1009));
  // "ab": h = 'b'; then h = 'a' ^ (h >> 27) ^ (h << 5).
  char ab[] = "ab";
  ARTParameter_t pab{8, 0, ab};
  // The text is taken from its end. 98 shifted by 5 is 3136, combined with 97 it is 3169, and
  // modulo 1009 that is 142.
  EXPECT_EQ(ARTHashParamFont(&pab, 1009), static_cast<int>((97u ^ (98u << 5)) % 1009u));

  ARTAnchor_t an1{3, 10.0}, an2{3, 10.5}, an3{1, 10.0}, an4{1, 99.0};
  ARTParameter_t a1{7, 0, &an1}, a2{7, 0, &an2}, a3{7, 0, &an3}, a4{7, 0, &an4};
  EXPECT_FALSE(ARTEqualParamAnchor(&a1, &a2));  // the box width counts for code 3
  EXPECT_TRUE(ARTEqualParamAnchor(&a3, &a4));   // and only there
  EXPECT_EQ(ARTHashParamAnchor(&a1, 5), 3);

  char n1[] = "symbols.pix", n2[] = "SYMBOLS.PIX";
  // The number must match exactly, while the file name is compared without regard to case.
  ARTSymbolStruct_t s1{12, n1}, s2{12, n2}, s3{13, n1};
  ARTParameter_t ps1{16, 0, &s1}, ps2{16, 0, &s2}, ps3{16, 0, &s3};
  EXPECT_TRUE(ARTEqualParamSymbol(&ps1, &ps2));
  EXPECT_FALSE(ARTEqualParamSymbol(&ps1, &ps3));
}

// A part does not store how many parameters it has, so the comparison asks this function:
// primitive 5 has two, the others none.
int TwoParameters(int id) { return id == 5 ? 2 : 0; }

TEST(StylePools, PartsAndStyles) {
  ARTSetPrimitiveParamCountFunc(TwoParameters);
  // The three parameters have equal contents. Parts a and c still differ, because parameters are
  // compared by address, which is enough once equal values share one pool entry.
  ARTParameter_t p1{}, p2{}, p3{};
  ARTParameter_t* v12[] = {&p1, &p2};
  ARTParameter_t* v12b[] = {&p1, &p2};
  ARTParameter_t* v13[] = {&p1, &p3};
  ARTPart_t a{10, 5, v12}, b{10, 5, v12b}, c{10, 5, v13}, d{11, 5, v12}, bare1{10, 6, nullptr}, bare2{10, 6, nullptr};
  EXPECT_TRUE(ARTEqualPart(&a, &b));
  EXPECT_EQ(ARTHashPart(&a, 3001), ARTHashPart(&b, 3001));
  EXPECT_FALSE(ARTEqualPart(&a, &c));
  EXPECT_FALSE(ARTEqualPart(&a, &d));
  EXPECT_TRUE(ARTEqualPart(&bare1, &bare2));
  // With no parameters to mix in, the hash is the first field alone, 10.
  EXPECT_EQ(ARTHashPart(&bare1, 3001), 10);
  // Primitive 6 has a count of 0, but an array on one side and null on the other still makes the
  // parts unequal.
  ARTPart_t withValues{10, 6, v12};
  EXPECT_FALSE(ARTEqualPart(&bare1, &withValues));
  // The function is global, so it is taken out again before other tests run. The style comparisons
  // below work without it.
  ARTSetPrimitiveParamCountFunc(nullptr);

  ARTPart_t* parts1[] = {&a, &c};
  // A separate array with the same part pointers, so equality must look at the elements and not at
  // the array's address.
  ARTPart_t* parts2[] = {&a, &c};
  ARTPart_t* swapped[] = {&c, &a};
  char n1[] = "one", n2[] = "two";
  ARTStyle_t s1{100, n1, 1, 0, 1, 2, parts1}, s2{100, n2, 1, 0, 1, 2, parts2}, s3{100, n1, 1, 0, 1, 2, swapped},
      s4{100, n1, 2, 0, 1, 2, parts1};
  EXPECT_TRUE(ARTEqualStyle(&s1, &s2));  // the name is not compared
  // The same two parts in another order make another style.
  EXPECT_FALSE(ARTEqualStyle(&s1, &s3));
  EXPECT_FALSE(ARTEqualStyle(&s1, &s4));
}

}  // namespace

}  // namespace stylepools_test
