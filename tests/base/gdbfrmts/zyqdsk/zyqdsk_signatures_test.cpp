// Signature segments, checked byte by byte from outside the driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_signatures_test {

namespace {

// Stores a three-channel signature with IDBSignatureIO, reads it into a fresh record and compares
// both that record and the raw segment bytes with what went in. ThreeChannels builds the input,
// and Sig frees each record through SigFree when it leaves scope. The raw checks come after
// IDBClose, when the data is on disk. A second test goes through the refusals: wrong segment,
// unknown function code and read-only file.
struct SigDelete {
  void operator()(SigRecord* s) const { SigFree(s); }
};
using Sig = std::unique_ptr<SigRecord, SigDelete>;

// A signature over channels 2, 5 and 7.
Sig ThreeChannels() {
  Sig s(SigCreate());
  // The string already in the record is released before a strdup copy replaces it; otherwise it
  // would leak.
  std::free(s->Name);
  s->Name = strdup("Deciduous");
  std::free(s->Description);
  s->Description = strdup("Forest class");
  s->Samples = 1234;
  s->Channels = 3;
  const int channels[3] = {2, 5, 7};
  for (int i = 0; i < 3; ++i) {
    s->ChannelList[i] = channels[i];
    s->Mean[i] = i == 0 ? -12.5 : 40.25 * i;
    s->StdDev[i] = 1.5 + i;
    s->LowerPP[i] = s->UpperPP[i] = 3.0;
  }
  // A symmetric 3 x 3 matrix needs one triangle with its diagonal, 3 * 4 / 2 = 6 values.
  for (int k = 0; k < 6; ++k) {
    s->Covariance[k] = 10.0 + k;
    s->ICovariance[k] = -0.5 * (k + 1);
  }
  s->Determinant = 2.5e-8;
  s->Encoding = 17;
  return s;
}

TEST(ZyqdskSignatures, ThreeChannelsWriteSixteenSlotsAndReadBack) {
  TempDir dir;
  const std::string path = dir.file("s.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "SIG", "", 121, 0);
  Sig in = ThreeChannels();
  ASSERT_EQ(IDBSignatureIO(fp, 1, s, in.get()), 1) << imp_errstring;

  Sig back(SigCreate());
  back->Covariance[6] = 99.0;  // beyond three channels: left alone
  ASSERT_EQ(IDBSignatureIO(fp, 0, s, back.get()), 1) << imp_errstring;
  IDBClose(fp);

  // The name comes back from an eight-character field, so the ninth letter is lost.
  EXPECT_STREQ(back->Name, "Deciduou");
  EXPECT_EQ(back->Channels, 3);
  EXPECT_EQ(back->Samples, 1234);
  EXPECT_EQ(back->ChannelList[2], 7);
  EXPECT_EQ(back->Mean[0], -12.5);
  EXPECT_EQ(back->Mean[2], 80.5);
  EXPECT_EQ(back->StdDev[1], 2.5);
  EXPECT_EQ(back->Covariance[5], 15.0);
  EXPECT_EQ(back->Covariance[6], 99.0);
  EXPECT_EQ(back->ICovariance[5], -3.0);
  EXPECT_EQ(back->Determinant, 2.5e-8);
  EXPECT_EQ(back->Threshold, 3.0);
  EXPECT_EQ(back->Encoding, 17);

  const zyqtest::File f(path);
  const zyqtest::Entry e = f.entry(s);
  EXPECT_EQ(e.size, 14);
  EXPECT_EQ(e.name.substr(0, 8), "Deciduou");
  const std::string d = f.dataArea(s);
  EXPECT_EQ(d.substr(0, 16), "            1234");
  EXPECT_EQ(d.substr(16 + 2 * 16, 16), "               7");
  // Slots 3 to 15 are written as zeros. Sixteen slots of 16 characters after the first field end
  // at 16 + 256 = 272, where the means begin.
  for (int slot = 3; slot < 16; ++slot) EXPECT_EQ(d.substr(16 + 16 * slot, 16), "               0") << slot;
  EXPECT_EQ(d.substr(272, 16), " -1.25000000E+01");
  EXPECT_EQ(d.substr(272 + 16, 16), " 4.025000000E+01");
  EXPECT_EQ(d.substr(5696, 16), "              17");
  // The rest of the data area is zero up to 6144 bytes, 12 blocks of 512, which with two header
  // blocks gives the size of 14.
  EXPECT_EQ(d.substr(5712, 6144 - 5712), std::string(6144 - 5712, '\0'));

  // The description read back ends with the segment's creation date.
  const std::string header = f.bytes.substr(f.Block(e.start), 1024);
  // The 80 characters are the text padded to 64 plus the 16 of the date.
  ASSERT_EQ(std::strlen(back->Description), 80u);
  EXPECT_EQ(std::string(back->Description).substr(0, 12), "Forest class");
  EXPECT_EQ(std::string(back->Description).substr(64), header.substr(128, 16));
  // Two blank fields would also compare equal, so the date must hold something.
  EXPECT_NE(header.substr(128, 16), std::string(16, ' '));
}

TEST(ZyqdskSignatures, OnlySignatureSegmentsAreReadOrWritten) {
  TempDir dir;
  const std::string path = dir.file("s.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int lut = IDBSegCreate(fp, "LUT", "stretch", 170, 0);
  const int sig = IDBSegCreate(fp, "SIG", "", 121, 0);
  Sig s = ThreeChannels();
  struct Case {
    int func, segment, error;
  } cases[] = {{1, lut, 20}, {0, lut, 20}, {2, sig, 43}, {1, 40, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(IDBSignatureIO(fp, c.func, c.segment, s.get()), 0) << c.func << " " << c.segment;
    EXPECT_EQ(imp_errno, c.error) << c.func << " " << c.segment;
  }
  // A signature write renames its segment, so an unchanged name shows that the refused write left
  // the LUT's header alone.
  char name[9] = {};
  IDBSegInfo(fp, lut, nullptr, nullptr, name, nullptr, nullptr);
  EXPECT_EQ(std::string(name, 3), "LUT");
  IDBClose(fp);

  fp = IDBOpen(path.c_str(), "r");
  EXPECT_EQ(IDBSignatureIO(fp, 1, sig, s.get()), 0);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(IDBSignatureIO(fp, 0, sig, s.get()), 1);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_signatures_test
