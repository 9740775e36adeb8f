/*
 * Checks a one-bit-per-pixel mask that keeps two marks, all set and all clear, beside an optional
 * bitmap. While a mark describes the whole mask no bitmap is needed, so the tests watch the byte
 * size as well as the pixels. The rest covers clearing ranges, resizing, copying, and undo states
 * whose memory the undo manager counts.
 */
#include "base/render/objects/tyrnmask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render_testutil.h"

namespace tyrnmask_test {

namespace {

// Lets unique_ptr end the mask through DestroyNow instead of a plain delete, also when an ASSERT
// leaves the test early.
struct Destroyer {
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};
using MaskPtr = std::unique_ptr<TYRNMask, Destroyer>;

MaskPtr NewMask(int x, int y) { return MaskPtr(new TYRNMask(nullptr, "Mask", x, y)); }

// "1" for each set pixel, "0" for each clear one, in bit order.
std::string Pixels(const TYRNMask* m) {
  std::string s;
  const unsigned n = static_cast<unsigned>(m->GetXSize() * m->GetYSize());
  for (unsigned i = 0; i < n; ++i) s += m->IsSet(i) ? '1' : '0';
  return s;
}

}  // namespace

TEST(TYRNMask, BitsAreMadeOnlyWhenAPixelDiffers) {
  MaskPtr m = NewMask(10, 3);
  EXPECT_EQ(m->IsAllClear(), 1);
  EXPECT_EQ(m->IsAllSet(), 0);
  EXPECT_EQ(Pixels(m.get()), std::string(30, '0'));
  EXPECT_EQ(m->GetByteSize(), 0) << "no bitmap";
  m->Clear(4, 1);
  EXPECT_EQ(m->GetByteSize(), 0) << "clearing an empty mask allocates nothing";

  // Pixel (9, 2) is bit 2 * 10 + 9 = 29. That is byte 29 / 8 = 3 and bit 5 from the top, 0x80 >> 5
  // = 0x04. Rows are not padded, so 30 pixels take 4 bytes.
  m->Set(9, 2);
  EXPECT_EQ(m->GetByteSize(), 4);
  const unsigned char* bits = m->GetBitmapRef();
  EXPECT_EQ(bits[3], 0x04) << "bit 29: byte 3, value 0x04";
  EXPECT_EQ(bits[0] | bits[1] | bits[2], 0);
  EXPECT_NE(m->IsSet(9, 2), 0);
  EXPECT_EQ(m->IsSet(29u), 0x04) << "the masked bit value";
  EXPECT_EQ(m->IsAllClear(), 0);

  // Full, then one pixel cleared: the bits start all ones.
  MaskPtr f = NewMask(10, 3);
  f->SetAll();
  EXPECT_EQ(f->GetByteSize(), 0);
  EXPECT_EQ(Pixels(f.get()), std::string(30, '1'));
  f->Set(3u);
  EXPECT_EQ(f->GetByteSize(), 0) << "setting a full mask allocates nothing";
  f->Clear(0, 0);
  EXPECT_EQ(f->IsAllSet(), 0);
  // Pixel 0 is the highest bit of its byte, so clearing it turns 0xFF into 0x7F.
  EXPECT_EQ(f->GetBitmapRef()[0], 0x7F);
  EXPECT_EQ(Pixels(f.get()), "0" + std::string(29, '1'));

  // The marks are not recomputed from the bits.
  f->Set(0, 0);
  EXPECT_EQ(f->IsAllSet(), 0);
  f->ClearAll();
  EXPECT_EQ(f->IsAllClear(), 1);
  EXPECT_EQ(f->GetBitmapRef()[0], 0);

  // GetBitmapRef allocates after the marks without changing them.
  MaskPtr g = NewMask(16, 1);
  g->SetAll();
  const unsigned char* gb = g->GetBitmapRef();
  EXPECT_EQ(gb[0], 0xFF);
  EXPECT_EQ(gb[1], 0xFF);
  EXPECT_EQ(g->IsAllSet(), 1);
  g->SetNotAllClearAndNotAllSet();
  EXPECT_EQ(Pixels(g.get()), std::string(16, '1'));
}

TEST(TYRNMask, RangesResizeAndCopy) {
  struct Case {
    long start, count;
    const char* expected;  // 32 pixels
  };
  // The ranges cover the ways one can meet byte borders. 3+20 has a partial byte at both ends and
  // a whole one between, 8+16 is whole bytes alone, 2+5 stays inside one byte, and 5+8 touches two
  // bytes without filling either. A count of 0 changes nothing.
  const Case cases[] = {
      {3, 20, "11100000000000000000000111111111"}, {8, 16, "11111111000000000000000011111111"},
      {2, 5, "11000001111111111111111111111111"},  {5, 8, "11111000000001111111111111111111"},
      {0, 32, "00000000000000000000000000000000"}, {9, 0, "11111111111111111111111111111111"},
  };
  for (const Case& c : cases) {
    MaskPtr m = NewMask(32, 1);
    m->SetAll();
    m->ClearRange(c.start, c.count);
    EXPECT_EQ(Pixels(m.get()), c.expected) << c.start << "+" << c.count;
  }
  MaskPtr empty = NewMask(32, 1);
  empty->ClearRange(0, 32);
  EXPECT_EQ(empty->GetByteSize(), 0);

  MaskPtr m = NewMask(10, 3);
  m->Set(5u);
  m->Resize(10, 3);
  EXPECT_NE(m->IsSet(5u), 0) << "same sizes: unchanged";
  // A different size drops the old pixels: 40 pixels need 5 bytes, and pixel 5 is clear again.
  m->Resize(10, 4);
  EXPECT_EQ(m->GetByteSize(), 5);
  EXPECT_EQ(m->IsAllClear(), 1);
  EXPECT_EQ(Pixels(m.get()), std::string(40, '0'));

  MaskPtr src = NewMask(10, 4);
  src->Set(1, 1);
  src->Set(9, 3);
  MaskPtr dst = NewMask(10, 4);
  // The target starts out full, so the copy must replace its mark as well as its bits. The second
  // copy goes the other way, from a mask that has a mark and no bitmap.
  dst->SetAll();
  dst->CopyMask(src.get());
  EXPECT_EQ(Pixels(dst.get()), Pixels(src.get()));
  MaskPtr full = NewMask(10, 4);
  full->SetAll();
  dst->CopyMask(full.get());
  EXPECT_EQ(dst->IsAllSet(), 1);
  EXPECT_EQ(Pixels(dst.get()), std::string(40, '1'));

  EXPECT_NE(rendertest::DumpText(src.get()).find("(nXSize=10, nYSize=4, nSize=5, bAllSet=0,bAllClear=0)\n"),
            std::string::npos);
}

TEST(TYRNMask, UndoRestoresBitsAndMarks) {
  // The limit is raised far beyond need so that memory pressure cannot drop an undo state, and the
  // old limit is put back at the end.
  const int64_t savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
  TYRNUndoManager::SetCurrent("MaskUndo");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  MaskPtr m = NewMask(10, 3);
  m->EnableUndo(1);
  m->Set(2u);
  m->Set(17u);
  const std::string mixed = Pixels(m.get());

  manager->StartNewUndoStep("@Fill:Fill");
  m->UndoMark();
  EXPECT_EQ(manager->GetMemUsed(), 4) << "the bytes of the mixed state";
  m->SetAll();
  manager->StartNewUndoStep("@Empty:Empty");
  // This second mark saves the full state. Undo therefore returns to full first and then to the
  // mixed pixels, and Redo passes through full again before it reaches empty.
  m->UndoMark();
  m->ClearAll();

  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(m->IsAllSet(), 1);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(m->IsAllSet(), 0);
  EXPECT_EQ(m->IsAllClear(), 0);
  EXPECT_EQ(Pixels(m.get()), mixed);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(m->IsAllSet(), 1);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(m->IsAllClear(), 1) << "an empty state restores the mark only";
  // The mask goes before the manager, so the memory count can still be read once the mask's saved
  // states are released.
  m.reset();
  EXPECT_EQ(manager->GetMemUsed(), 0) << "every state's bytes are given back";
  manager->DestroyNow();
  TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
}

}  // namespace tyrnmask_test
