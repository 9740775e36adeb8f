/*
 * Runs the tape calls against the simulated drive and judges them by their results, by the status
 * block, and by the command blocks and tape items the drive has kept. The fixture gives each test
 * a new drive that is already behind the transport, so opening a name such as SCSI0 reaches it.
 * Tests change the drive's settings first and then open, transfer, step and close. Command blocks
 * are kept in the order received, so a test can note their number before a call and pick out those
 * sent after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/low/tape/tape.h"
#include "simdrive.h"
#include "testsupport.h"

namespace tapedrive_test {

namespace {

// Counts the commands received with this operation code since cdbs was last cleared.
int Sent(const SimDrive& sim, uint8_t opcode) {
  int n = 0;
  for (const auto& c : sim.cdbs) n += c[0] == opcode;
  return n;
}

class TapeDrive : public testing::Test {
 protected:
  ScopedEnv aspi_{"ZYQASPI", nullptr};
  SimDrive sim;
};

TEST_F(TapeDrive, BlockModeFollowsTheLimitsAndTheMedium) {
  struct Case {
    const char* what;
    uint32_t maxBlock, minBlock;
    uint8_t density, version;
    bool fixed;
    const char* select;  // the MODE SELECT data, "" when none is sent
  } cases[] = {
      {"equal limits", 1024, 1024, 0, 2, true, ""},
      {"quarter-inch cartridge", 0xFFFF, 1, 5, 2, true, ""},
      {"variable, SCSI-2", 0xFFFF, 1, 3, 2, false, "00 00 10 08 7F 00 00 00 00 00 00 00"},
      {"variable, SCSI-1", 0xFFFF, 1, 0, 1, false, "00 00 10 08 00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim.cdbs.clear();
    sim.lastOut.clear();
    sim.maxBlock = c.maxBlock;
    sim.minBlock = c.minBlock;
    sim.density = c.density;
    sim.inquiryVersion = c.version;
    sim.descriptorLength = 1024;
    // The drive starts out in the mode the case expects, so the two fixed cases need no MODE
    // SELECT.
    sim.fixed = c.fixed;
    sim.blockLength = c.fixed ? 1024 : 0;
    sim.tape.clear();
    sim.pos = 0;
    for (int i = 0; i < 4; ++i) sim.AddRecord(std::string(1024, 'k'));
    void* tape = TapeOpen("SCSI0", "r");
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(Sent(sim, 0x15), *c.select ? 1 : 0);
    if (*c.select) {
      EXPECT_EQ(Hex(sim.lastOut), c.select);
    }
    std::vector<char> buffer(4096);
    // Equal limits allow one block per read.
    bool oneBlock = !c.fixed || c.maxBlock == 1024;
    // A variable read gives one record of 1024 bytes though 4096 were asked for; the cartridge
    // gives 4 blocks of 1024 with one command.
    EXPECT_EQ(TapeRead(tape, buffer.data(), 4096, nullptr), oneBlock ? 1024 : 4096);
    // The last command received is the one that fetched the data. Its bytes 2 to 4 hold the count:
    // 00 10 00 is 4096 bytes, 00 00 04 four blocks.
    const auto& read = sim.cdbs.back();
    EXPECT_EQ(read[0], 0x08);
    EXPECT_EQ(read[1], c.fixed ? 1 : 0);
    // Fixed blocks are counted in blocks, variable ones in bytes.
    EXPECT_EQ(Hex(read), !c.fixed ? "08 00 00 10 00 00" : oneBlock ? "08 01 00 00 01 00" : "08 01 00 00 04 00");
    TapeClose(tape);
  }
}

TEST_F(TapeDrive, WriteProtectedTapeIsRefusedForReadingAndWriting) {
  sim.writeProtected = true;
  imp_errno = 0;
  EXPECT_EQ(TapeOpen("SCSI0", "r+"), nullptr);
  EXPECT_EQ(imp_errno, 4);
  // An open that fails after reaching the drive must close it again.
  EXPECT_EQ(sim.opened, sim.closed);
  void* tape = TapeOpen("SCSI0", "r");
  ASSERT_NE(tape, nullptr);
  TapeClose(tape);
  EXPECT_EQ(sim.opened, sim.closed);
}

TEST_F(TapeDrive, SearchStartsAtTheNamedTarget) {
  // The name gives the first target tried. Targets 3 and 4 fail and are not counted, so the drive
  // at 5 is opened once.
  sim.target = 5;
  void* tape = TapeOpen("scsi3", "r");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(sim.opened, 1);
  TapeClose(tape);
  sim.target = 2;
  EXPECT_EQ(TapeOpen("SCSI3", "r"), nullptr);  // targets 3 to 7 only
  EXPECT_EQ(imp_errno, 4);
}

TEST_F(TapeDrive, RecordsAndFilemarksRoundTripThroughTheDrive) {
  void* tape = TapeOpen("SCSI0", "w");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(fp2type(tape), 30);
  EXPECT_TRUE(fpTestFlag(tape, FPF_TAPE));
  EXPECT_TRUE(fpTestFlag(tape, FPF_WRITE));
  EXPECT_EQ(TapeKind(tape), TAPE_DRIVE);
  std::string first(32768, 'f'), second = "second";
  EXPECT_EQ(TapeWrite(tape, first.data(), 32768), 32768);
  EXPECT_EQ(TapeWrite(tape, second.data(), 6), 6);
  TapeStatusBlock s;
  TapeControl(&s, tape, TAPE_EOF, 1);
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.position, TAPE_AT_FILEMARK);
  TapeClose(tape);
  // Two records and the filemark; closing has added no mark of its own.
  ASSERT_EQ(sim.tape.size(), 3u);
  EXPECT_TRUE(sim.tape[2].filemark);

  tape = TapeOpen("SCSI0", "r+");
  ASSERT_NE(tape, nullptr);
  TapeControl(&s, tape, TAPE_REW, 1);
  EXPECT_EQ(s.position, TAPE_AT_BOT);
  std::vector<char> buffer(65536);
  EXPECT_EQ(TapeRead(tape, buffer.data(), 65536, &s), 32768);
  EXPECT_EQ(TapeRead(tape, buffer.data(), 65536, &s), 6);
  EXPECT_EQ(std::string(buffer.data(), 6), second);
  EXPECT_EQ(TapeRead(tape, buffer.data(), 65536, &s), 0);
  EXPECT_EQ(s.position, TAPE_AT_FILEMARK);
  EXPECT_EQ(s.systemError, 17);
  // The filemark was the last item, so the drive has nothing left to give.
  EXPECT_EQ(TapeRead(tape, buffer.data(), 65536, &s), -1);  // blank check
  EXPECT_EQ(s.error, 1);

  // A short count of records is stepped by reading; a longer one by spacing.
  TapeControl(&s, tape, TAPE_REW, 1);
  // Index of the first command that the stepping below will send.
  size_t sent = sim.cdbs.size();
  TapeControl(&s, tape, TAPE_FSR, 2);
  EXPECT_EQ(s.lastCount, 2);
  // Stepping by reading asks for 00 C0 00, or 49152 bytes, which is more than either record holds.
  EXPECT_EQ(Hex(sim.cdbs[sent]), "08 00 00 C0 00 00");
  EXPECT_EQ(sim.pos, 2u);
  TapeControl(&s, tape, TAPE_BSR, 1);
  // Spacing back by one record carries -1 as a 24-bit count.
  EXPECT_EQ(Hex(sim.cdbs[sent + 3]), "11 00 FF FF FF 00");
  EXPECT_EQ(TapeRead(tape, buffer.data(), 65536, &s), 6);
  // The filemark comes next. The drive counts it and reports 24 of 25 as not done, which leaves a
  // count of 1.
  TapeControl(&s, tape, TAPE_FSR, 25);  // stops after the filemark
  EXPECT_EQ(s.lastCount, 1);
  EXPECT_EQ(s.systemError, 49);
  TapeControl(&s, tape, TAPE_BSF, 1);
  // Back from item 3 over the filemark, which is item 2 and would be read next.
  EXPECT_EQ(sim.pos, 2u);

  // Operations a drive does not take raise an error instead of setting the status block, so they
  // are caught by the trap.
  for (int operation : {int{TAPE_OP5}, int{TAPE_PACK}, 42}) {
    EXPECT_FALSE(IMPTrapHere([&] { TapeControl(&s, tape, operation, 1); }));
    EXPECT_EQ(imp_errno, 11);
  }
  TapeClose(tape);
  EXPECT_EQ(sim.opened, sim.closed);
}

TEST_F(TapeDrive, UnitsReportADrive) {
  // Started here so that the unit does not start one that ends the task on
  // an error.
  if (!IMPInitialized) IMPInit("TAPETEST", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, 0, nullptr);
  int unit = -5;
  // The unit calls take names in 64-character fields: 5 characters and 59 blanks.
  std::string name = "SCSI0" + std::string(59, ' ');
  mtopen_(&unit, name.c_str());
  ASSERT_GE(unit, 0);
  int type = 0;
  mttype_(&unit, &type);
  // A drive is type 1; the tests on tape files expect 2.
  EXPECT_EQ(type, 1);
  mtclos_(&unit);
}

}  // namespace

}  // namespace tapedrive_test
