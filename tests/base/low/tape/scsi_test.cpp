/*
 * Checks the tape calls against a simulated drive instead of hardware. A call on the opened device
 * builds a command block, the drive records it in its list of commands and answers with a status
 * and sense data, and the call turns that answer into a return flag, a count and a result code.
 * Tests fill the drive with records and filemarks or inject an answer, then compare both ends. The
 * pass-through test puts its own function table in place of the transport and must restore the
 * former one. The density and trace tests work on plain values and need no drive.
 */
#include "base/low/tape/scsi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/tape/scsipass.h"
#include "simdrive.h"
#include "testsupport.h"

namespace scsi_test {

namespace {

// A drive opened at target 0 through the simulated transport.
class ScsiTest : public testing::Test {
 protected:
  // SCSIOpen gives null while this variable is "1", as OpenFailuresLeaveTheirResultCodes checks,
  // so a value from the surrounding environment must not reach the tests.
  ScopedEnv aspi_{"ZYQASPI", nullptr};
  SimDrive sim;
  // Null means nothing to close. A test that closes the device itself must set this back to null,
  // or TearDown closes it a second time.
  SCSIDevice* dev = nullptr;

  // Opening sends a readiness test and an inquiry; the list is cleared afterwards so that tests
  // count from their own first command. A failed ASSERT leaves this function but not the test that
  // called it.
  void Open() {
    int result = -1;
    dev = SCSIOpen(0, 1, &result);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(result, 0);
    sim.cdbs.clear();
  }
  // Fixed blocks of the length; a transfer is at most `maximum` bytes.
  void SetFixed(int length, int maximum) {
    // The device and the simulated drive must agree on the mode: the device puts a number of
    // blocks into the command, and the drive needs the same block length to turn it back into
    // bytes.
    SCSIBlockSize size{maximum, length, length, 1};
    SCSISetBlockSize(dev, &size);
    sim.fixed = true;
    sim.blockLength = static_cast<uint32_t>(length);
  }
  // Runs before the members are destroyed, so the simulated drive still exists when the device is
  // closed.
  void TearDown() override {
    if (dev) SCSIClose(dev);
  }
};

// ---- the pass-through ----

struct FakeAnswer {
  int status;
  std::vector<uint8_t> sense;
  int host;
};
FakeAnswer gAnswer;
int gCalls = 0;

// Plays back gAnswer for whatever command comes in. An empty sense leaves the caller's sense
// buffer as it was, and the count of calls shows whether a request got this far.
int FakeExecute(int, const uint8_t*, int, void*, uint32_t, int, uint8_t* sense, int senseLength, int, int* host) {
  ++gCalls;
  for (size_t i = 0; i < gAnswer.sense.size() && static_cast<int>(i) < senseLength; ++i) sense[i] = gAnswer.sense[i];
  *host = gAnswer.host;
  return gAnswer.status;
}
int FakeOpen(int) { return 3; }
void FakeClose(int) {}
const SCSITransport kFake = {FakeOpen, FakeExecute, FakeClose};

// Builds fixed-format sense data: the response code in byte 0, the sense key in byte 2. The
// nonzero last byte makes the comparison of all 18 bytes fail if the copy stops early.
std::vector<uint8_t> SenseWith(uint8_t response, uint8_t key) {
  std::vector<uint8_t> s(18, 0);
  s[0] = response;
  s[2] = key;
  s[12] = 0x11;
  s[17] = 0x5A;
  return s;
}

TEST(ScsiPassThrough, StatusBytesAndSenseBecomeStatusCodes) {
  // The table stays in force until it is replaced, so the former one is put back at the end. The
  // checks in between are all EXPECT, because an ASSERT would leave before that.
  const SCSITransport* former = SCSISetTransport(&kFake);
  struct Case {
    FakeAnswer answer;
    // Good status gives 1. Otherwise a high bit names the source and the low bits keep its code:
    // check condition with current sense 0x800 + key 3 = 0x803, deferred sense 0x1000 + 3, another
    // status byte 0x2000 + 0x18, a transport failure 0x4000 + host code 7.
    int expected;
  } cases[] = {
      {{0, {}, 0}, 1},
      {{2, SenseWith(0x70, 3), 0}, 0x803},
      {{2, SenseWith(0xF0, 3), 0}, 0x803},  // the valid bit is not part of the response code
      {{2, SenseWith(0x71, 3), 0}, 0x1003},
      {{0x18, {}, 0}, 0x2018},
      {{8, {}, 0}, 0x2008},
      // A request the transport could not carry is no good status.
      {{-1, {}, 7}, 0x4007},
  };
  SCSIDevice device{};
  uint8_t cdb[6] = {};
  uint8_t data[16];
  for (const auto& c : cases) {
    gAnswer = c.answer;
    ScsiPassRequest request{&device, 16, data, cdb, 6, 1};
    EXPECT_EQ(ScsiPassThrough(&request), c.expected) << c.answer.status;
    // One device serves all cases, so after a case without sense its buffer proves nothing.
    if (!c.answer.sense.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(device.sense, device.sense + 18), c.answer.sense);
    }
  }
  // Requests that do not fit are refused before they are sent.
  gCalls = 0;
  // Really one byte larger than the limit, so that the length passed with it is true and the size
  // alone is the ground for refusal.
  std::vector<uint8_t> big(SCSI_PASS_MAX_DATA + 1);
  uint8_t longCdb[17] = {};
  ScsiPassRequest tooMuch{&device, SCSI_PASS_MAX_DATA + 1, big.data(), cdb, 6, 1};
  ScsiPassRequest tooLong{&device, 0, nullptr, longCdb, 17, 0};
  EXPECT_EQ(ScsiPassThrough(&tooMuch), SCSI_STATUS_FAILED);
  EXPECT_EQ(ScsiPassThrough(&tooLong), SCSI_STATUS_FAILED);
  EXPECT_EQ(gCalls, 0);
  SCSISetTransport(former);
}

// ---- command blocks ----

TEST_F(ScsiTest, CommandsAreSentByteForByte) {
  sim.target = 0;
  sim.AddRecord(std::string(32768, 'r'));
  Open();
  // Holds exactly the largest transfer, 49152 bytes. The write of 70000 below stays inside it
  // because the count is cut first.
  uint8_t buffer[0xC000];
  int count = 32768, result = -1;
  EXPECT_EQ(SCSIRead(dev, &count, buffer, &result), 1);
  count = 70000;  // cut to the largest transfer, 49152
  EXPECT_EQ(SCSIWrite(dev, &count, buffer, &result), 1);
  EXPECT_EQ(count, 49152);
  // The count is set anew before the calls that depend on it, since SCSIIOControl stores the
  // number done through the same pointer.
  int n = 2;
  SCSIIOControl(dev, SCSI_OP_WRITE_FILEMARKS, &n, &result);
  n = 2;
  SCSIIOControl(dev, SCSI_OP_BSF, &n, &result);
  n = 1;
  SCSIIOControl(dev, SCSI_OP_FSF, &n, &result);
  n = 3;
  SCSIIOControl(dev, SCSI_OP_BSR, &n, &result);
  // Three different bytes show the order in the command: 01 23 45, highest first.
  n = 0x12345;
  SCSIIOControl(dev, SCSI_OP_FSR, &n, &result);
  SCSIIOControl(dev, SCSI_OP_REWIND, &n, &result);
  uint8_t page[36];
  SCSIInquire(dev, page);
  SCSIModeSense(dev, page);
  uint8_t select[12] = {0, 0, 0x10, 8, 0x7F, 0, 0, 0, 0, 0, 0, 0};
  SCSIModeSelect(dev, select);
  SCSIReadBlockLimits(dev, page);
  SCSITestUnitReady(dev);
  SCSIEject(dev);
  SetFixed(1024, 0xC000);
  count = 5000;  // four whole blocks
  SCSIWrite(dev, &count, buffer, &result);
  EXPECT_EQ(count, 4096);

  // In the order sent above. Bytes 2 to 4 hold the length or count, highest byte first: 32768 is
  // 00 80 00. Spacing backwards is a negative count in three bytes, so 2 back is FF FF FE; byte 1
  // is 01 for filemarks and 00 for records. In fixed mode byte 1 of a write is 01 and the count is
  // in blocks, 4 for 4096 bytes.
  std::vector<std::string> expected = {
      "08 00 00 80 00 00", "0A 00 00 C0 00 00", "10 00 00 00 02 00", "11 01 FF FF FE 00", "11 01 00 00 01 00",
      "11 00 FF FF FD 00", "11 00 01 23 45 00", "01 00 00 00 00 00", "12 00 00 00 24 00", "1A 00 00 00 0C 00",
      "15 00 00 00 0C 00", "05 00 00 00 00 00", "00 00 00 00 00 00", "1B 00 00 00 00 00", "0A 01 00 00 04 00"};
  ASSERT_EQ(sim.cdbs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Hex(sim.cdbs[i]), expected[i]) << i;
  EXPECT_EQ(sim.lastOut.size(), 4096u);
  // A transfer is never more than the largest block.
  SetFixed(1024, 1024);
  count = 5000;
  SCSIWrite(dev, &count, buffer, &result);
  EXPECT_EQ(count, 1024);
  EXPECT_EQ(Hex(sim.cdbs.back()), "0A 01 00 00 01 00");
}

TEST_F(ScsiTest, OpenSendsReadinessAndInquiryAndKeepsTheInquiryData) {
  sim.target = 3;
  int result = -1;
  // Must exist before the open, which is when the product name is traced.
  TraceCapture trace(1);
  dev = SCSIOpen(3, 1, &result);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dev->target, 3);
  ASSERT_EQ(sim.cdbs.size(), 2u);
  EXPECT_EQ(sim.cdbs[0][0], 0x00);
  EXPECT_EQ(Hex(sim.cdbs[1]), "12 00 00 00 24 00");
  // The vendor name is eight characters padded with blanks and has no terminator, hence the
  // explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dev->inquiry + 8), 8), "SIMTAPE ");
  EXPECT_NE(trace.text().find("ProductID = VIRTUAL DRIVE   \n"), std::string::npos);
}

TEST_F(ScsiTest, OpenFailuresLeaveTheirResultCodes) {
  int result = -1;
  EXPECT_EQ(SCSIOpen(1, 1, &result), nullptr);  // nothing at target 1
  EXPECT_EQ(result, SCSI_RESULT_NO_DEVICE);
  EXPECT_EQ(SCSIOpen(0, 0, &result), nullptr);  // only sequential access
  EXPECT_EQ(SCSIOpen(9, 1, &result), nullptr);
  // Unlike the check condition below, a reservation conflict ends the open.
  sim.notReadyStatus = 0x18;
  EXPECT_EQ(SCSIOpen(0, 1, &result), nullptr);
  EXPECT_EQ(result, SCSI_RESULT_NOT_READY);
  // A check condition (a changed medium) still lets the drive open.
  sim.notReadyStatus = 0;
  sim.Inject({0x70, 0, 6, 0, 0x28, 0});
  dev = SCSIOpen(0, 1, &result);
  EXPECT_NE(dev, nullptr);
  EXPECT_EQ(result, 0);
  SCSIClose(dev);
  dev = nullptr;
  sim.inquiryFails = true;
  EXPECT_EQ(SCSIOpen(0, 1, &result), nullptr);
  EXPECT_EQ(result, SCSI_RESULT_INQUIRY);
  // Failed opens must close the transport too, or these counts differ.
  EXPECT_EQ(sim.opened, sim.closed);
  {
    ScopedEnv aspi("ZYQASPI", "1");
    // Cleared so that the environment variable is the one thing left that can make the open fail.
    // The unchanged count then shows that the transport was not even opened.
    sim.inquiryFails = false;
    int opened = sim.opened;
    EXPECT_EQ(SCSIOpen(0, 1, &result), nullptr);
    EXPECT_EQ(sim.opened, opened);
  }
}

// ---- result codes ----

TEST_F(ScsiTest, ReadResultsFollowTheSenseData) {
  sim.AddRecord("short");
  sim.AddRecord(std::string(600, 'L'));
  sim.AddFilemark();
  sim.AddRecord("x");
  Open();
  std::vector<uint8_t> buffer(1024);
  struct Step {
    int request;
    int ok, count, result;
  } steps[] = {
      {512, 1, 5, SCSI_RESULT_READ_SHORT},    // residue 507
      {512, 1, 512, SCSI_RESULT_READ_SHORT},  // a longer block fills the buffer only
      {512, 1, 0, SCSI_RESULT_READ_FILEMARK}, {1, 1, 1, SCSI_RESULT_OK},
      {512, 0, 0, SCSI_RESULT_READ_ERROR},  // blank check at the end of the data
  };
  // The steps share one tape position, so their order matters. After 512 bytes of the 600-byte
  // record the next read meets the filemark, not the remaining 88 bytes.
  for (const auto& s : steps) {
    int count = s.request, result = -1;
    EXPECT_EQ(SCSIRead(dev, &count, buffer.data(), &result), s.ok);
    EXPECT_EQ(count, s.count);
    EXPECT_EQ(result, s.result);
    if (s.request == 1) {
      EXPECT_EQ(buffer[0], 'x');
    }
  }
  // The values are response code, flag bits, sense key, residue and the two additional sense
  // codes. Flag 0x40 marks the end of the medium, which gets its own result instead of the general
  // read error.
  sim.Inject({0x70, 0x40, 0x0D, 512, 0, 2});
  int count = 512, result = -1;
  EXPECT_EQ(SCSIRead(dev, &count, buffer.data(), &result), 0);
  EXPECT_EQ(result, SCSI_RESULT_READ_EOM);
}

// In fixed-block mode a filemark after some blocks gives the blocks now
// and the filemark with the next read.
TEST_F(ScsiTest, FilemarkAfterDataIsReportedWithTheNextRead) {
  for (int i = 0; i < 3; ++i) sim.AddRecord(std::string(512, static_cast<char>('a' + i)));
  sim.AddFilemark();
  sim.AddRecord(std::string(512, 'z'));
  Open();
  SetFixed(512, 0xC000);
  std::vector<uint8_t> buffer(4096);
  // Asks for 8 blocks of 512; 3 arrive before the filemark, so the count becomes 1536. Both this
  // read and the next give the filemark result, and a caller tells them apart by the count.
  int count = 4096, result = -1;
  EXPECT_EQ(SCSIRead(dev, &count, buffer.data(), &result), 1);
  EXPECT_EQ(Hex(sim.cdbs.back()), "08 01 00 00 08 00");
  EXPECT_EQ(count, 1536);
  EXPECT_EQ(result, SCSI_RESULT_READ_FILEMARK);
  EXPECT_EQ(buffer[1535], 'c');
  size_t sent = sim.cdbs.size();
  count = 4096;
  EXPECT_EQ(SCSIRead(dev, &count, buffer.data(), &result), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(result, SCSI_RESULT_READ_FILEMARK);
  EXPECT_EQ(sim.cdbs.size(), sent);  // nothing asked of the drive
  count = 512;
  EXPECT_EQ(SCSIRead(dev, &count, buffer.data(), &result), 1);
  EXPECT_EQ(buffer[0], 'z');
}

TEST_F(ScsiTest, WriteResultsFollowTheSenseData) {
  Open();
  std::vector<uint8_t> buffer(1000, 7);
  // The residue is subtracted from the 1000 bytes asked for: 400 left over gives 600 written.
  // Deferred sense belongs to an earlier command, so its residue is not used and the count is 0.
  struct Case {
    bool inject;
    SimDrive::Sense sense;
    int status;  // a status byte other than a check condition
    int ok, count, result;
  } cases[] = {
      {false, {}, 0, 1, 1000, SCSI_RESULT_OK},
      {true, {0x70, 0x20, 0, 400, 0, 0}, 0, 1, 600, SCSI_RESULT_WRITE_SHORT},
      {true, {0x70, 0x80, 0, 0, 0, 1}, 0, 1, 1000, SCSI_RESULT_WRITE_FILEMARK},
      {true, {0x70, 0x40, 0x0D, 1000, 0, 2}, 0, 0, 0, SCSI_RESULT_WRITE_ERROR},
      {true, {0x71, 0x20, 0, 400, 0, 0}, 0, 0, 0, SCSI_RESULT_WRITE_NO_SENSE},  // deferred
      {false, {}, 0x18, 0, 0, SCSI_RESULT_WRITE_NO_SENSE},
  };
  for (const auto& c : cases) {
    if (c.inject) sim.Inject(c.sense);
    if (c.status) sim.InjectStatus(c.status);
    int count = 1000, result = -1;
    EXPECT_EQ(SCSIWrite(dev, &count, buffer.data(), &result), c.ok) << c.result;
    EXPECT_EQ(count, c.count) << c.result;
    EXPECT_EQ(result, c.result);
  }
  sim.writeProtected = true;
  int count = 10, result = -1;
  EXPECT_EQ(SCSIWrite(dev, &count, buffer.data(), &result), 0);
  EXPECT_EQ(result, SCSI_RESULT_WRITE_ERROR);
}

TEST_F(ScsiTest, ControlResultsFollowTheSenseData) {
  sim.AddRecord("a");
  sim.AddRecord("b");
  sim.AddFilemark();
  sim.AddRecord("c");
  Open();
  // The position is an index into a, b, filemark, c, and each case starts where the last one
  // ended. The final case runs from 0 over one filemark to the end at 4, so 1 of 2 is done.
  struct Case {
    int operation, count;
    int ok, done, result;
    size_t pos;
  } cases[] = {
      {SCSI_OP_FSR, 1, 1, 1, SCSI_RESULT_OK, 1},
      {SCSI_OP_FSR, 5, 1, 2, SCSI_RESULT_SPACE_FILEMARK, 3},  // b, then the filemark
      {SCSI_OP_BSR, 5, 1, 1, SCSI_RESULT_SPACE_FILEMARK, 2},  // back over the filemark
      {SCSI_OP_BSF, 3, 0, 0, SCSI_RESULT_SPACE_EOM, 0},       // the beginning of the medium
      {SCSI_OP_FSF, 2, 0, 1, SCSI_RESULT_SPACE_ERROR, 4},     // blank check
  };
  for (const auto& c : cases) {
    int count = c.count, result = -1;
    EXPECT_EQ(SCSIIOControl(dev, c.operation, &count, &result), c.ok) << c.operation;
    EXPECT_EQ(count, c.done) << c.operation;
    EXPECT_EQ(result, c.result) << c.operation;
    EXPECT_EQ(sim.pos, c.pos) << c.operation;
  }
  sim.InjectStatus(0x18);
  int count = 1, result = -1;
  EXPECT_EQ(SCSIIOControl(dev, SCSI_OP_REWIND, &count, &result), 0);
  EXPECT_EQ(result, SCSI_RESULT_SPACE_NO_SENSE);
  // The filemark flag is set, but in deferred sense, so it must not be taken as the answer to this
  // command.
  sim.Inject({0x71, 0x80, 0, 1, 0, 1});
  EXPECT_EQ(SCSIIOControl(dev, SCSI_OP_FSF, &count, &result), 0);
  EXPECT_EQ(result, SCSI_RESULT_SPACE_NO_SENSE);
}

TEST_F(ScsiTest, BusyTargetIsAskedAgainUntilItTakesTheCommandOrTheWaitRunsOut) {
  Open();
  // Three busy answers and the one that is accepted make four commands.
  sim.busyCommands = 3;
  EXPECT_EQ(SCSITestUnitReady(dev), 1);
  EXPECT_EQ(sim.cdbs.size(), 4u);
  EXPECT_EQ(SCSIGetStatus(dev), SCSI_STATUS_GOOD);
  // Shortened so that a target that stays busy does not hold up the test; the former wait is
  // restored at the end.
  int former = SCSISetBusyWait(20);
  sim.alwaysBusy = true;
  TraceCapture trace(1);
  EXPECT_EQ(SCSITestUnitReady(dev), 0);
  EXPECT_EQ(SCSIGetStatus(dev), 0x2008);
  EXPECT_NE(trace.text().find("Target Error\t: Specified LUN is busy\n"), std::string::npos);
  SCSISetBusyWait(former);
}

// ---- texts ----

TEST(TapeDensity, ListedCodesHaveTheirEntries) {
  struct Case {
    int code;
    const char *mm, *inches, *tracks, *bpmm, *bpi, *type;
  } cases[] = {
      {0, "---", "---", "---", "---", "---", "---"},           {1, "12.7", "0.5", "9", "32", "800", "reel"},
      {5, "6.3", "0.25", "4/9", "315", "8000", "cartridge"},   {8, "3.81", "0.15", "4", "315", "800", "cassette"},
      {20, "8.00", "0.315", "1", "1703", "43245", "cassette"}, {23, "12.7", "0.5", "48", "1673", "42500", "cartridge"},
  };
  for (const auto& c : cases) {
    TapeDensityDesc d;
    ASSERT_EQ(GetTapeDensityDesc(c.code, &d), 1) << c.code;
    EXPECT_STREQ(d.mm, c.mm);
    EXPECT_STREQ(d.inches, c.inches);
    EXPECT_STREQ(d.tracks, c.tracks);
    EXPECT_STREQ(d.bpmm, c.bpmm);
    EXPECT_STREQ(d.bpi, c.bpi);
    EXPECT_STREQ(d.type, c.type);
  }
  // Codes without an entry give 0, while code 0 is listed and gives 1 with dashes as its texts.
  for (int code : {4, 14, 24, 127, 255, -1}) {
    TapeDensityDesc d;
    EXPECT_EQ(GetTapeDensityDesc(code, &d), 0) << code;
  }
}

TEST(ScsiTrace, StatusAndSenseAreTracedWithTheirTexts) {
  struct Case {
    int status;
    std::vector<uint8_t> sense;  // bytes 2, 12, 13, 15, 16, 17
    std::string trace;
  } cases[] = {
      {0x803, {3, 0x11, 0x00, 0, 0, 0}, "Device Error\t: Media error\t \nAux. Error Info\t: Unrecovered read error\n"},
      {0x806,
       {6, 0x28, 0x00, 0, 0, 0},
       "Media Change\t: media has been added/removed or device reset.\n"
       "Aux. Error Info\t: Not ready to ready transition, medium may have changed\n"},
      {0x800, {0x80, 0x00, 0x01, 0, 0, 0}, "Aux. Error Info\t: Filemark detected\n"},
      {0x807, {7, 0x27, 0x00, 0, 0, 0}, "Device Error\t: Write protected \nAux. Error Info\t: Write protected\n"},
      {0x80B, {11, 0x50, 0x7F, 0, 0, 0}, "Device Error\t: Aborted command\nAux. Error Info\t: asc =  50 ascq = 7f\n"},
      {0x805,
       {5, 0x24, 0x00, 0xC0, 0, 4},
       "Device Error\t: Illegal request\nAux. Error Info\t: Invalid field in CDB\nError in CDB at 4\n"},
      {0x805,
       {5, 0x26, 0x00, 0x80, 1, 2},
       "Device Error\t: Illegal request\nAux. Error Info\t: Invalid field in parameter list\n"
       "Error in data buffer at 258\n"},
      {0x1003,
       {3, 0x0C, 0x00, 0, 0, 0},
       "Extended Sense Error\t: 3\nDevice Error\t: Media error\t \nAux. Error Info\t: Write error\n"},
      {0x2018, {}, "Target Error\t: Reservation conflict\n"},
      {0x2028, {}, "Target Error\t:  40\n"},
      {0x8000, {}, "Driver Error\t: 0\n"},
  };
  for (const auto& c : cases) {
    SCSIDevice d{};
    d.status = c.status;
    if (!c.sense.empty()) {
      // The flag bits share this byte with the key: 0x80 is the filemark flag with key 0, so that
      // case has no device error line.
      d.sense[2] = c.sense[0];
      d.sense[12] = c.sense[1];
      d.sense[13] = c.sense[2];
      // Bit 0x80 says that bytes 16 and 17 point at the faulty field, and 0x40 that it lies in the
      // command block rather than the data. Bytes 1 and 2 give 1 * 256 + 2 = 258.
      d.sense[15] = c.sense[3];
      d.sense[16] = c.sense[4];
      d.sense[17] = c.sense[5];
    }
    TraceCapture trace(1);
    SCSIErrorDebugDisplay(&d);
    EXPECT_EQ(trace.text(), c.trace) << std::hex << c.status;
  }
  EXPECT_STREQ(SCSISenseDescription(0x00, 0x04), "Beginning of partition/medium detected");
  EXPECT_STREQ(SCSISenseDescription(0x00, 0x00), "No Additional Sense Information");
  // Null means there is no text for the pair, so callers must check before printing it.
  EXPECT_EQ(SCSISenseDescription(0x01, 0x00), nullptr);  // a direct-access code
}

}  // namespace

}  // namespace scsi_test
