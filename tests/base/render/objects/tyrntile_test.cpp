/*
 * Tests tiles, the rectangular blocks of samples that make up a layer, from the sample conversions
 * below them to their life in the layer's grid. Sample types are numbers: 1 is 8-bit unsigned, 2
 * and 3 are 16-bit signed and unsigned, 4 is 32-bit real and 10 is one bit. A layer creates its
 * tiles or the manager hands them out; values then go in and out through the conversions, while a
 * mask records which pixels hold data. Separate valid and modified flags decide whether a tile is
 * written back when it is freed. The later tests give tiles up and reuse them, where nothing of
 * the former content may remain.
 */
#include "base/render/objects/tyrntile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/render/objects/tyrnmemory.h"
#include "render_testutil.h"
#include "tile_testutil.h"

namespace tyrntile_test {

using tiletest::Background;
using tiletest::Codes;
using tiletest::Owner;
using tiletest::RectText;

namespace {

// NaN has no integer counterpart; the tests expect it to become 0 in the integer types and a clear
// bit in type 10.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One sample of the type holding the value as the type stores it.
std::vector<unsigned char> Sample(int type, double value) {
  // Eight zeroed bytes hold one sample of whichever type, the largest being 4 bytes, and a bit
  // sample goes into the first byte.
  std::vector<unsigned char> bytes(8, 0);
  TYRNStoreSample(bytes.data(), type, 0, value);
  return bytes;
}

// Passes one value through store, convert and fetch. The value is stored in the source type first,
// so it should be one that this type can hold.
double Convert(int from, double value, int to) {
  std::vector<unsigned char> source = Sample(from, value);
  std::vector<unsigned char> target(8, 0);
  EXPECT_EQ(TYRNConvertSamples(source.data(), from, target.data(), to, 1), 1);
  // A bit reads back as its weight; report it as 0 or 1.
  double v = TYRNFetchSample(target.data(), to, 0);
  return to == 10 ? (v != 0) : v;
}

TEST(TYRNTileSamples, ConversionTable) {
  struct Case {
    int from;
    double value;
    int to;
    double expected;
  };
  // Three rules run through the table. Values out of range go to the nearest limit (40000 becomes
  // 32767 as signed 16-bit), fractions are cut toward zero (-3.9 becomes -3), and a bit is set by
  // whatever is not zero, even 0.1.
  const Case cases[] = {
      // to 8-bit unsigned
      {2, -5, 1, 0},
      {2, 300, 1, 255},
      {3, 300, 1, 255},
      {3, 200, 1, 200},
      {4, -1.5, 1, 0},
      {4, kNaN, 1, 0},
      {4, 255.9, 1, 255},
      {4, 3.9, 1, 3},
      {4, 1e9, 1, 255},
      {10, 1, 1, 1},
      {10, 0, 1, 0},
      // to 16-bit signed
      {1, 255, 2, 255},
      {3, 40000, 2, 32767},
      {4, -3.9, 2, -3},
      {4, 1e6, 2, 32767},
      {4, -1e6, 2, -32768},
      {4, kNaN, 2, 0},
      {10, 1, 2, 1},
      // to 16-bit unsigned
      {1, 7, 3, 7},
      {2, -1, 3, 0},
      {2, 1234, 3, 1234},
      {4, 70000, 3, 65535},
      {4, -0.5, 3, 0},
      {4, kNaN, 3, 0},
      {10, 1, 3, 1},
      // to 32-bit real
      {1, 200, 4, 200},
      {2, -32768, 4, -32768},
      {3, 65535, 4, 65535},
      {10, 1, 4, 1.0},
      // to bit
      {1, 2, 10, 1},
      {1, 0, 10, 0},
      {2, -1, 10, 1},
      {3, 65535, 10, 1},
      {4, 0.1, 10, 1},
      {4, kNaN, 10, 0},
      {4, 0, 10, 0},
      // copies
      {1, 17, 1, 17},
      {4, -2.25, 4, -2.25},
      {10, 1, 10, 1},
  };
  // Exact comparison works because each expected value can be represented in its target type;
  // -2.25, for one, is exact as a 32-bit real.
  for (const Case& c : cases)
    EXPECT_EQ(Convert(c.from, c.value, c.to), c.expected) << c.from << " -> " << c.to << " of " << c.value;

  unsigned char source[2] = {1, 2}, target[8];
  // An unknown type on either side is refused with 0, where a conversion done answers 1.
  EXPECT_EQ(TYRNConvertSamples(source, 1, target, 5, 2), 0) << "unknown target type";
  EXPECT_EQ(TYRNConvertSamples(source, 7, target, 1, 2), 0) << "unknown source type";
}

TEST(TYRNTileSamples, BufferSizesAreSixtyFourBitAndChecked) {
  EXPECT_EQ(TYRNSampleBufferSize(1, 127, 127), 16129);
  EXPECT_EQ(TYRNSampleBufferSize(2, 127, 127), 32258);
  EXPECT_EQ(TYRNSampleBufferSize(4, 127, 127), 64516);
  // Bits are packed across the whole buffer: 16129 bits are 2016 bytes and one bit over, rounded
  // up to 2017.
  EXPECT_EQ(TYRNSampleBufferSize(10, 127, 127), 2017);
  // This size is beyond 32 bits and must come back whole.
  EXPECT_EQ(TYRNSampleBufferSize(4, 100000, 100000), int64_t{40000000000});
  // The product would be 2 to the power of 82, far beyond 64 bits, so it has to be noticed before
  // it wraps around.
  EXPECT_EQ(TYRNSampleBufferSize(4, int64_t{1} << 40, int64_t{1} << 40), -1) << "overflow";
  EXPECT_EQ(TYRNSampleBufferSize(9, 2, 2), -1);
}

// Gives these tests a suite name of their own; the manager and MakeLayer come from the shared
// fixture.
class TYRNTileTest : public tiletest::TileTest {};

TEST_F(TYRNTileTest, StoredValuesAreClampedAndReadBackByType) {
  struct Case {
    int type;
    double stored;
    double read;
  };
  // Storing clamps and truncates just as converting does. The bit case reads 128 because a set bit
  // answers its weight, and pixel 0 is the top bit of its byte.
  const Case cases[] = {
      {1, 300.0, 255},   {1, -5.0, 0},        {1, 12.7, 12}, {3, 70000, 65535}, {3, -2, 0},
      {2, 40000, 32767}, {2, -40000, -32768}, {4, 2.5, 2.5}, {10, 5, 128},      {10, 0, 0},
  };
  for (const Case& c : cases) {
    TYRNTileLayer* layer = MakeLayer(16, 16, c.type, 16);
    TYRNTile* tile = layer->GetTileRef2(0, 0);
    // Starts at a value that is neither answer, so that a call which fails to write it is noticed.
    int validity = -1;
    tile->SetValue(0, 0, c.stored);
    EXPECT_EQ(tile->GetValue(0, 0, &validity), c.read) << "type " << c.type << " value " << c.stored;
    EXPECT_EQ(validity, 1);
  }
}

TEST_F(TYRNTileTest, BitsReadAsTheirWeightWithinTheByte) {
  TYRNTileLayer* layer = MakeLayer(10, 3, 10, 10, 3, 0, "Bits", 3);
  TYRNTile* tile = layer->GetTileRef2(0, 0);
  EXPECT_EQ(tile->GetMemSize(), 4) << "30 bits";
  for (int p = 0; p < 30; ++p) tile->SetValue(p, 1.0);
  for (int p = 0; p < 30; ++p) EXPECT_EQ(tile->GetValue(p, nullptr), 128 >> (p % 8)) << p;
  // Pixels 9 and 10 are the second and third bits of byte 1, with weights 0x40 and 0x20. Clearing
  // both leaves 0x9F there; NaN clears a bit just as 0 does.
  tile->SetValue(9, 0.0);
  tile->SetValue(10, kNaN);
  EXPECT_EQ(tile->GetValue(9, nullptr), 0);
  EXPECT_EQ(tile->GetValue(0, 1, nullptr), 0) << "index form and x, y form address the same pixel";
  // Lines are not padded: pixel (0, 1) is bit 10, in byte 1.
  EXPECT_EQ(tile->GetDataRef()[1], 0xFF & ~0x40 & ~0x20);
}

TEST_F(TYRNTileTest, PixelsWithoutDataGiveTheNoDataValue) {
  TYRNTileLayer* layer = MakeLayer(20, 20, 1, 20);
  TYRNTile* tile = layer->GetTileRef2(0, 0);
  int validity = -1;
  EXPECT_EQ(tile->GetValue(3, 4, &validity), TYRNTileLayer::BGValueUndefined) << "a new tile holds nothing";
  EXPECT_EQ(validity, 0);
  // The value -9 does not fit the layer's 8-bit samples, which shows that the no-data value is
  // returned as it is and not passed through the sample type.
  Background bg(-9, {});
  layer->SetTileBGValue2(&bg);
  EXPECT_EQ(tile->GetValue(3, 4, &validity), -9);
  EXPECT_EQ(validity, 0);
  // The background is a local object, so the layer must let go of it before the test returns.
  layer->SetTileBGValue2(nullptr);
}

TEST_F(TYRNTileTest, DataInEveryTypeComesBackConverted) {
  TYRNTileLayer* layer = MakeLayer(4, 2, 2, 4, 3, 0, "Short", 2);
  TYRNTile* tile = layer->GetTileRef2(0, 0);
  const float source[8] = {-1e6f, -1.5f, 0.f, 2.9f, 300.f, 40000.f, 1e6f, 7.f};
  // The second argument asks for the mask to be set too, and the third names the type of the
  // source, here 32-bit real.
  tile->SetData(source, 1, 4);
  std::vector<int16_t> expected = {-32768, -1, 0, 2, 300, 32767, 32767, 7};
  int16_t* own = reinterpret_cast<int16_t*>(tile->GetDataRef());
  EXPECT_EQ(std::vector<int16_t>(own, own + 8), expected);

  // The copy is converted from the stored shorts, not from the original reals, and belongs to the
  // caller, who frees it.
  unsigned char* bytes = static_cast<unsigned char*>(tile->GetData(1));
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), (std::vector<unsigned char>{0, 0, 0, 2, 255, 255, 255, 7}));
  std::free(bytes);
  unsigned char* bits = static_cast<unsigned char*>(tile->GetData(10));
  // The first sample is the top bit. Only the third is zero, so 0x20 is missing from 0xFF.
  EXPECT_EQ(bits[0], 0xDF) << "every sample but the zero is a set bit";
  std::free(bits);
  // Type 0 means the tile's own type: 8 samples of 2 bytes make the 16 bytes compared.
  void* copy = tile->GetData(0);
  EXPECT_EQ(std::memcmp(copy, own, 16), 0);
  std::free(copy);
  EXPECT_EQ(tile->GetData(6), nullptr);

  // The modified flag is cleared first; otherwise the refused SetData below could set it
  // unnoticed.
  tile->SetModified(0, nullptr);
  tile->SetValid(1);
  int16_t before[8];
  std::memcpy(before, own, 16);
  tile->SetData(source, 1, 6);
  EXPECT_EQ(std::memcmp(before, own, 16), 0) << "an unknown type stores nothing";
  EXPECT_EQ(tile->IsModified(), 0);
}

TEST_F(TYRNTileTest, SetDataMarksValidAndModifiedAndReportsTheOriginPixel) {
  TYRNTileLayer* layer = MakeLayer(300, 300, 1, 100);
  TYRNTile* tile = layer->GetTileRef2(2, 1);
  Codes codes(layer);
  std::vector<unsigned char> data(100 * 100, 9);
  // With 0 for the mask and 0 for the type, the samples are taken as the tile's own type and the
  // mask is left alone.
  tile->SetData(data.data(), 0, 0);
  EXPECT_EQ(tile->IsValid(), 1);
  EXPECT_EQ(tile->IsModified(), 1);
  EXPECT_EQ(tile->IsReferenced(), 1);
  // The whole block causes a single event, not one for each of its 10000 pixels.
  ASSERT_EQ(codes.Count(JTileModifiedEvent::Code), 1);
  EXPECT_EQ(RectText(codes.rects.back()), "200,100,1,1") << "one pixel at the tile's origin, not the tile";
  int validity = -1;
  // The tile as a whole counts as valid, yet this pixel does not, since validity by pixel comes
  // from the mask.
  tile->GetValue(5, &validity);
  EXPECT_EQ(validity, 0) << "the mask was not set";
}

TEST_F(TYRNTileTest, InitializeValueFillsEveryByte) {
  for (int type : {1, 2, 3, 4, 10}) {
    TYRNTileLayer* layer = MakeLayer(8, 8, type, 8);
    // Has to come before the tile is made. The value is a byte and not a sample: a 16-bit sample
    // filled with 7 would read as 0x0707, or 1799.
    layer->InitializeTile(1, 7);
    TYRNTile* tile = layer->GetTileRef2(0, 0);
    const unsigned char* data = tile->GetDataRef();
    for (int64_t i = 0; i < tile->GetMemSize(); ++i) ASSERT_EQ(data[i], 7) << "type " << type;
  }
}

TEST_F(TYRNTileTest, NewTilesStartAsTheirLayerSaysWhicheverWayTheyAreRead) {
  // Every way of reading a new tile's samples sees the initial byte, never
  // what its buffer held before. The tile size is one no other test uses,
  // so that each tile gets a buffer of its own.
  for (int initialize : {-1, 0, 7}) {
    for (int way = 0; way < 3; ++way) {
      TYRNTileLayer* layer = MakeLayer(24, 24, 1, 12);
      // With -1 the layer is told nothing, and with 0 it is told to use zeros; both must give
      // zeros.
      if (initialize >= 0) layer->InitializeTile(1, static_cast<unsigned char>(initialize));
      const unsigned char want = static_cast<unsigned char>(initialize > 0 ? initialize : 0);
      TYRNTile* tile = manager->GetNewTile(layer, 1, 0);
      ASSERT_NE(tile, nullptr);
      std::vector<unsigned char> seen(144);
      if (way == 0) {
        std::memcpy(seen.data(), tile->GetDataRef(), seen.size());
      } else if (way == 1) {
        void* copy = tile->GetData(0);
        std::memcpy(seen.data(), copy, seen.size());
        std::free(copy);
      } else {
        // Without this the values would be the no-data value of unmasked pixels and say nothing
        // about the buffer.
        tile->GetMaskRef()->SetAll();
        for (int i = 0; i < 144; ++i)
          seen[static_cast<size_t>(i)] = static_cast<unsigned char>(tile->GetValue(i % 12, i / 12, nullptr));
      }
      EXPECT_EQ(seen, std::vector<unsigned char>(144, want)) << "initialize " << initialize << ", way " << way;
      tile->DestroyNow();
    }
  }
}

TEST_F(TYRNTileTest, ClearingValidDetachesTheTile) {
  TYRNTileLayer* layer = MakeLayer(100, 100, 1, 50, 3, 1);
  Owner owner(layer);
  TYRNTile* tile = layer->GetTileRef(1, 1, 0);
  EXPECT_EQ(tile->IsLockedIfModified(), 1);
  // Clearing the flag does more than mark the tile: it leaves the grid, loses its layer and drops
  // its lock. The tile object itself stays alive, so the pointer can still be asked.
  tile->SetValid(0);
  EXPECT_EQ(layer->GetTileMatrixRef()->Get(1, 1), nullptr);
  EXPECT_EQ(tile->GetTileLayerRef(), nullptr);
  EXPECT_EQ(tile->IsLockedIfModified(), 0);
  EXPECT_NE(layer->GetTileRef(1, 1, 0), tile) << "the position gets a new tile";
}

TEST_F(TYRNTileTest, FreeingWritesBackOnlyModifiedValidTilesWhileStillInTheGrid) {
  TYRNTileLayer* layer = MakeLayer(100, 100, 1, 50);
  Owner owner(layer);
  layer->GetTileRef(0, 0, 0)->SetValue(0, 0, 42);  // modified and valid
  // GetTileRef2 hands the tile out without having it filled, so it is modified but holds nothing
  // worth writing.
  TYRNTile* invalid = layer->GetTileRef2(1, 0);
  invalid->SetModified(1, nullptr);  // modified, never filled
  layer->GetTileRef(0, 1, 0);        // valid, untouched
  layer->DestroyNow();
  // Of the three tiles only the first is both valid and modified.
  ASSERT_EQ(owner.commits.size(), 1u);
  EXPECT_EQ(owner.commits[0].col, 0);
  EXPECT_EQ(owner.commits[0].row, 0);
  // The write-back must come before the tile leaves the grid, so that the owner can still find it
  // there.
  EXPECT_TRUE(owner.commits[0].stillInGrid);
  EXPECT_EQ(owner.commits[0].firstValue, 42);
}

TEST_F(TYRNTileTest, MaskFromTheBackgroundValue) {
  TYRNTileLayer* layer = MakeLayer(4, 1, 1, 4, 3, 0, "Bytes", 1);
  TYRNTile* tile = layer->GetTileRef2(0, 0);
  const unsigned char pixels[4] = {0, 5, 0, 9};
  tile->SetData(pixels, 0, 1);
  // A mask with only one pixel set would look different after being set or cleared as a whole, so
  // a change cannot go unnoticed.
  tile->GetMaskRef()->Set(1u);
  tile->SetMaskByBGValue(1);
  EXPECT_EQ(tile->GetMaskRef()->IsAllSet(), 0) << "keep, and no background: the mask stays";
  EXPECT_EQ(tile->GetMaskRef()->IsSet(0u), 0);

  Background bg(0, {0});
  layer->SetTileBGValue2(&bg);
  // Pixels equal to the background value 0 become invalid: 0, 5, 0, 9 gives 0, 1, 0, 1, replacing
  // the mask set by hand.
  tile->SetMaskByBGValue(0);
  std::vector<int> set;
  for (unsigned p = 0; p < 4; ++p) set.push_back(tile->GetMaskRef()->IsSet(p) != 0);
  EXPECT_EQ(set, (std::vector<int>{0, 1, 0, 1}));
  layer->SetTileBGValue2(nullptr);
}

// A tile given up under a memory limit comes back for another place as a
// new tile would be: zeros, no mask, another serial and name, no undo.
TEST_F(TYRNTileTest, GivenUpTilesAreReusedAsNewOnes) {
  // The limit is shared by the whole program, so it is saved here and put back on the last line.
  // The checks between do not end the test early, which keeps that line reachable.
  const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
  TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 20, 1);
  TYRNTileLayer* layer = MakeLayer(64, 64, 1, 8);
  TYRNTile* tile = manager->GetNewTile(layer, 0, 0);
  tile->SetValue(1, 1, 5);
  tile->GetMaskRef()->SetAll();
  // Read before the tile is given up, because reuse gives the same object a new serial.
  const uint64_t serial = tile->GetSerial();
  manager->DiscardTile(tile);
  TYRNTile* again = manager->GetNewTile(layer, 3, 2);
  EXPECT_EQ(again, tile) << "the tile given up is reused";
  EXPECT_NE(again->GetSerial(), serial);
  EXPECT_STREQ(again->GetNameRef(), "TYRNTile3_2");
  // Column 3 of tiles 8 pixels wide starts at 24.
  EXPECT_EQ(again->GetXOff(), 24);
  EXPECT_EQ(std::vector<unsigned char>(again->GetDataRef(), again->GetDataRef() + 64), std::vector<unsigned char>(64));
  EXPECT_EQ(again->GetMaskRef()->IsAllClear(), 1);
  EXPECT_EQ(again->IsValid(), 0);
  manager->DiscardTile(again);
  TYRNMemoryManager::SetTotalMemLimit(limit, 1);
}

TEST(TYRNTileNames, EveryPositionIsNamedAsTheFormatWouldName) {
  const int values[] = {0, 7, 10, 126, 99999, std::numeric_limits<int>::max(), -1, std::numeric_limits<int>::min()};
  for (int column : values)
    for (int row : values) {
      char expected[48], made[48];
      std::snprintf(expected, sizeof expected, "TYRNTile%d_%d", column, row);
      // The filler makes a missing terminator show up as trailing x characters in the comparison.
      std::memset(made, 'x', sizeof made);
      TYRNFormatTileName(made, column, row);
      EXPECT_STREQ(made, expected);
      // The longest name has the smallest int twice: 8 letters, 11 characters, an underscore and
      // 11 more make 31, so 32 bytes hold every name with its terminator.
      EXPECT_LE(std::strlen(made), 31u);
    }
}

TEST_F(TYRNTileTest, ReinitializeFollowsTheNewLayersSizeAndType) {
  // Both layers use tiles of 8 by 8, so only the sample type tells the buffer sizes apart: 64
  // bytes here against 256 in the other.
  TYRNTileLayer* small = MakeLayer(16, 16, 1, 8);
  TYRNTileLayer* large = MakeLayer(64, 64, 4, 8, 3, 0, "Large");
  large->InitializeTile(1, 3);
  TYRNTile* tile = manager->GetNewTile(small, 0, 0);
  // Leaves a value, a set pixel in the mask and the modified flag behind, all of which the move
  // must clear.
  tile->SetValue(1, 1, 5);
  tile->Reinitialize(large, "Moved", 2, 3);
  EXPECT_EQ(tile->GetMemSize(), 8 * 8 * 4) << "same tile size, larger samples";
  // Byte 255 is the last of the larger buffer, so the new layer's fill value has to reach its very
  // end.
  EXPECT_EQ(tile->GetDataRef()[255], 3);
  EXPECT_EQ(tile->GetMaskRef()->IsAllClear(), 1);
  EXPECT_EQ(tile->GetXOff(), 16);
  EXPECT_EQ(tile->IsModified(), 0);
  manager->DiscardTile(tile);
}

}  // namespace

}  // namespace tyrntile_test
