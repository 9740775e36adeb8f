// A simulated SCSI-2 tape drive put behind the SCSI transport: a tape of
// records and filemarks with a position, block limits, mode pages, write
// protection, an end of medium, a busy target and injected check
// conditions. Every command block it receives is kept for inspection.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/tape/scsi.h"
#include "base/low/tape/scsipass.h"

// Bytes as two-digit hexadecimal numbers separated by blanks.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
  // The blank goes in front of each number but the first, so 08 and FF give "08 FF" with none at
  // the end. With the blank, a number fills the four characters of b, terminator included.
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", v);
    s += b;
  }
  return s;
}

// The constructor puts the drive behind the transport and the destructor puts the former one back.
// The transport's functions are static and find the drive through current_, so one drive lives at
// a time: the destructor leaves current_ null even if another was there before. Run takes the
// commands one by one and works on tape and pos.
class SimDrive {
 public:
  struct Item {
    bool filemark;
    std::vector<uint8_t> data;
  };
  // Check turns this into sense bytes. The members are filled in order by the braces in Read,
  // Write and Space, so their order must stay.
  struct Sense {
    uint8_t response = 0x70;
    uint8_t flags = 0;  // filemark 0x80, end of medium 0x40, incorrect length 0x20
    uint8_t key = 0;
    // What was asked for less what was done; negative when a record is longer than the read or
    // when spacing backwards stops early.
    int32_t info = 0;
    uint8_t asc = 0, ascq = 0;
    uint8_t sks[3] = {};
  };

  // Settings a test changes before opening.
  int target = 0;
  bool writeProtected = false;
  uint8_t density = 0;
  uint32_t descriptorLength = 0;  // block length in the mode sense data
  uint32_t maxBlock = 0xFFFF, minBlock = 1;
  uint8_t inquiryVersion = 2;
  int busyCommands = 0;  // commands answered busy before one is taken
  bool alwaysBusy = false;
  int endOfMedium = -1;    // items the tape holds, -1 without limit
  int notReadyStatus = 0;  // status byte TEST UNIT READY answers, 0 ready
  bool inquiryFails = false;

  // State.
  std::vector<Item> tape;
  // Index of the item the next read takes; tape.size() means that nothing recorded follows.
  size_t pos = 0;
  // MODE SELECT sets both of these. Transfers choose fixed or variable by bit 0 of cdb[1] and take
  // just the block length from here.
  bool fixed = false;
  uint32_t blockLength = 0;
  // Commands answered busy or with an injected error are kept too, so retries show up here.
  std::vector<std::vector<uint8_t>> cdbs;
  std::vector<uint8_t> lastOut;  // data of the last command that sent some
  int opened = 0, closed = 0;

  // The next command answers with this check condition (or status byte).
  void Inject(const Sense& s) {
    // Good for one command. Busy answers do not use it up, and a second call before it is taken
    // replaces the first.
    injected_ = true;
    injectedSense_ = s;
    injectedStatus_ = 2;
  }
  void InjectStatus(int status) {
    injected_ = true;
    injectedStatus_ = status;
  }

  void AddRecord(const std::string& bytes) { tape.push_back({false, {bytes.begin(), bytes.end()}}); }
  void AddFilemark() { tape.push_back({true, {}}); }

  SimDrive() {
    current_ = this;
    former_ = SCSISetTransport(&kTransport);
  }
  ~SimDrive() {
    SCSISetTransport(former_);
    current_ = nullptr;
  }
  SimDrive(const SimDrive&) = delete;
  SimDrive& operator=(const SimDrive&) = delete;

 private:
  static inline SimDrive* current_ = nullptr;
  const SCSITransport* former_;
  bool injected_ = false;
  Sense injectedSense_;
  int injectedStatus_ = 0;

  // Targets other than the drive's own fail and are not counted, so opened tells how often a
  // search found the drive.
  static int Open(int target) {
    if (!current_ || target != current_->target) return -1;
    current_->opened++;
    return 40 + target;
  }
  static void Close(int) { current_->closed++; }
  static int Execute(int, const uint8_t* cdb, int cdbLength, void* data, uint32_t length, int direction, uint8_t* sense,
                     int senseLength, int, int*) {
    return current_->Run(cdb, cdbLength, static_cast<uint8_t*>(data), length, direction, sense, senseLength);
  }
  // The table holds plain function pointers, which is why Open, Execute and Close are static.
  static inline const SCSITransport kTransport = {Open, Execute, Close};

  // Builds 18 bytes of sense data: byte 7 says that 10 more follow the first 8. Bit 0x80 in byte 0
  // marks the information in bytes 3 to 6 as valid, high byte first, so -1 is stored as FF FF FF
  // FF. A shorter sense buffer gets the front part. The result is the check condition status.
  static int Check(const Sense& s, uint8_t* sense, int senseLength) {
    uint8_t b[18] = {};
    b[0] = static_cast<uint8_t>(0x80 | s.response);
    b[2] = static_cast<uint8_t>(s.flags | s.key);
    uint32_t info = static_cast<uint32_t>(s.info);
    b[3] = static_cast<uint8_t>(info >> 24);
    b[4] = static_cast<uint8_t>(info >> 16);
    b[5] = static_cast<uint8_t>(info >> 8);
    b[6] = static_cast<uint8_t>(info);
    b[7] = 10;
    b[12] = s.asc;
    b[13] = s.ascq;
    std::memcpy(b + 15, s.sks, 3);
    std::memcpy(sense, b, static_cast<size_t>(senseLength < 18 ? senseLength : 18));
    return 2;
  }

  // The count is a signed 24-bit number, high byte first: 00 10 00 is 4096, and FF FF FF is
  // 0xFFFFFF - 0x1000000 = -1.
  static int32_t Count(const uint8_t* cdb) {
    int32_t v = (cdb[2] << 16) | (cdb[3] << 8) | cdb[4];
    return (v & 0x800000) ? v - 0x1000000 : v;
  }

  // With endOfMedium 2, positions 0 and 1 are still on the tape and position 2 is its end.
  bool AtEnd() const { return endOfMedium >= 0 && static_cast<int>(pos) >= endOfMedium; }

  int Run(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, int direction, uint8_t* sense,
          int senseLength) {
    // Kept before any answer is chosen, so that refused commands are seen as well.
    cdbs.emplace_back(cdb, cdb + cdbLength);
    if (direction == 0 && length) lastOut.assign(data, data + length);
    if (alwaysBusy) return 8;
    // Busy comes before the injected answer, which therefore waits for the first command that gets
    // through.
    if (busyCommands > 0) {
      busyCommands--;
      return 8;
    }
    if (injected_) {
      injected_ = false;
      return injectedStatus_ == 2 ? Check(injectedSense_, sense, senseLength) : injectedStatus_;
    }
    switch (cdb[0]) {
      case 0x00:
        return notReadyStatus;
      case 0x01:
        pos = 0;
        return 0;
      case 0x05:
        // The longest block takes three bytes and the shortest two: 0xFFFF and 1 give 00 00 FF FF
        // 00 01.
        data[0] = 0;
        data[1] = static_cast<uint8_t>(maxBlock >> 16);
        data[2] = static_cast<uint8_t>(maxBlock >> 8);
        data[3] = static_cast<uint8_t>(maxBlock);
        data[4] = static_cast<uint8_t>(minBlock >> 8);
        data[5] = static_cast<uint8_t>(minBlock);
        return 0;
      case 0x08:
        return Read(cdb, data, length, sense, senseLength);
      case 0x0A:
        return Write(cdb, data, sense, senseLength);
      case 0x10:
        // Writing marks ends the tape here: what lay beyond the position is dropped, even with a
        // count of 0.
        tape.resize(pos);
        for (int i = 0; i < Count(cdb); ++i) tape.push_back({true, {}});
        pos = tape.size();
        return 0;
      case 0x11:
        return Space(cdb, sense, senseLength);
      case 0x12: {
        if (inquiryFails) return Check(Sense{0x70, 0, 5, 0, 0x24, 0}, sense, senseLength);
        // Blanks pad the text fields. The text ends at byte 36, which agrees with the 31 bytes
        // announced after the first five, so the caller's buffer must hold at least 36.
        std::memset(data, ' ', length);
        data[0] = 1;
        data[1] = 0x80;
        data[2] = inquiryVersion;
        data[3] = 2;
        data[4] = 31;
        std::memcpy(data + 8, "SIMTAPE VIRTUAL DRIVE   0001", 28);
        return 0;
      }
      case 0x15: {
        // The block descriptor follows a header of four bytes, and its last three bytes are the
        // block length. Zero means variable blocks.
        uint32_t l = (data[9] << 16) | (data[10] << 8) | data[11];
        fixed = l != 0;
        blockLength = l;
        return 0;
      }
      case 0x1A:
        std::memset(data, 0, length);
        data[2] = static_cast<uint8_t>((writeProtected ? 0x80 : 0) | 0x10);
        data[3] = 8;
        data[4] = density;
        data[9] = static_cast<uint8_t>(descriptorLength >> 16);
        data[10] = static_cast<uint8_t>(descriptorLength >> 8);
        data[11] = static_cast<uint8_t>(descriptorLength);
        return 0;
      case 0x1B:
        return 0;
      default:
        return Check(Sense{0x70, 0, 5, 0, 0x20, 0}, sense, senseLength);
    }
  }

  // The count is in bytes for a variable read, which takes one record, and in blocks for a fixed
  // one, which takes a record for each block.
  int Read(const uint8_t* cdb, uint8_t* data, uint32_t length, uint8_t* sense, int senseLength) {
    int32_t n = Count(cdb);
    if (!(cdb[1] & 1)) {
      // Asked before the blank check, so a full tape answers end of medium rather than blank at
      // the same position.
      if (AtEnd()) return Check(Sense{0x70, 0x40, 0x0D, n, 0x00, 0x02}, sense, senseLength);
      if (pos >= tape.size()) return Check(Sense{0x70, 0, 8, n, 0x00, 0x05}, sense, senseLength);
      // The position moves before the item is looked at, so a filemark that ends the read has been
      // passed.
      const Item& it = tape[pos++];
      if (it.filemark) return Check(Sense{0x70, 0x80, 0, n, 0x00, 0x01}, sense, senseLength);
      uint32_t k = it.data.size() < length ? static_cast<uint32_t>(it.data.size()) : length;
      std::memcpy(data, it.data.data(), k);
      if (static_cast<int32_t>(it.data.size()) == n) return 0;
      // A record of 1024 bytes read with a count of 4096 leaves 3072; one read with a count of 512
      // gives -512.
      return Check(Sense{0x70, 0x20, 0, n - static_cast<int32_t>(it.data.size()), 0, 0}, sense, senseLength);
    }
    for (int32_t i = 0; i < n; ++i) {
      // The information is the number of blocks not delivered: 4 asked for and 2 read before the
      // stop leave 2.
      if (pos >= tape.size()) return Check(Sense{0x70, 0, 8, n - i, 0x00, 0x05}, sense, senseLength);
      const Item& it = tape[pos++];
      if (it.filemark) return Check(Sense{0x70, 0x80, 0, n - i, 0x00, 0x01}, sense, senseLength);
      // Takes blockLength bytes whatever the record's own size, so records read this way must be
      // at least that long.
      std::memcpy(data + i * blockLength, it.data.data(), blockLength);
    }
    return 0;
  }

  int Write(const uint8_t* cdb, const uint8_t* data, uint8_t* sense, int senseLength) {
    int32_t n = Count(cdb);
    if (writeProtected) return Check(Sense{0x70, 0, 7, 0, 0x27, 0}, sense, senseLength);
    if (AtEnd()) return Check(Sense{0x70, 0x40, 0x0D, n, 0x00, 0x02}, sense, senseLength);
    // A write makes its last record the end of the tape, as old data after it could no longer be
    // read.
    tape.resize(pos);
    if (cdb[1] & 1) {
      for (int32_t i = 0; i < n; ++i) tape.push_back({false, {data + i * blockLength, data + (i + 1) * blockLength}});
    } else {
      tape.push_back({false, {data, data + n}});
    }
    pos = tape.size();
    return 0;
  }

  // Steps over filemarks for code 1 and over records for the others, backwards when the count is
  // negative. A count of 0 moves nothing.
  int Space(const uint8_t* cdb, uint8_t* sense, int senseLength) {
    int32_t n = Count(cdb);
    bool marks = (cdb[1] & 7) == 1;
    if (n >= 0) {
      for (int32_t done = 0; done < n;) {
        if (pos >= tape.size()) return Check(Sense{0x70, 0, 8, n - done, 0x00, 0x05}, sense, senseLength);
        const Item& it = tape[pos++];
        if (marks && it.filemark) done++;
        if (!marks) {
          // The filemark that stops a record count is itself counted: 25 asked for with a filemark
          // next gives done 1 and information 24.
          done++;
          if (it.filemark) return Check(Sense{0x70, 0x80, 0, n - done, 0x00, 0x01}, sense, senseLength);
        }
      }
      return 0;
    }
    for (int32_t done = 0; done < -n;) {
      // The remainder keeps the sign of the count: -3 with one step done leaves -2.
      if (pos == 0) return Check(Sense{0x70, 0x40, 0, n + done, 0x00, 0x04}, sense, senseLength);
      // Backwards, the position ends in front of the item stepped over, so the next read gives
      // that same item.
      const Item& it = tape[--pos];
      if (marks && it.filemark) done++;
      if (!marks) {
        done++;
        if (it.filemark) return Check(Sense{0x70, 0x80, 0, n + done, 0x00, 0x01}, sense, senseLength);
      }
    }
    return 0;
  }
};
