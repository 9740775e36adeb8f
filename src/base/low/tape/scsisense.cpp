// The texts of SCSI tape status: density codes, sense keys and the
// additional sense codes of sequential-access devices, and the trace of a
// command's outcome.
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/tape/scsi.h"

namespace {

// Ties a density code to the texts GetTapeDensityDesc hands out for it. The description is copied
// whole to the caller, so a row has to fill its six texts in the order TapeDensityDesc declares
// them.
struct Density {
  int code;
  TapeDensityDesc desc;
};

// Searched by the code field and not by index, so the gaps at 4 and 14 need no filler rows. Code 0
// has no row because GetTapeDensityDesc answers it before the search. The inches text is more than
// display: OpenDrive in tape.cpp compares it with "0.25" to recognise cartridge drives that use
// fixed blocks, so respelling that text would change how such a drive is opened.
const Density kDensities[] = {
    {1, {"12.7", "0.5", "9", "32", "800", "reel"}},
    {2, {"12.7", "0.5", "9", "63", "1600", "reel"}},
    {3, {"12.7", "0.5", "9", "246", "6250", "reel"}},
    {5, {"6.3", "0.25", "4/9", "315", "8000", "cartridge"}},
    {6, {"12.7", "0.5", "9", "126", "3200", "reel"}},
    {7, {"6.3", "0.25", "4", "252", "6400", "cartridge"}},
    {8, {"3.81", "0.15", "4", "315", "800", "cassette"}},
    {9, {"12.7", "0.5", "18", "1491", "37871", "cartridge"}},
    {10, {"12.7", "0.5", "22", "262", "6667", "cartridge"}},
    {11, {"6.3", "0.25", "4", "63", "1600", "cartridge"}},
    {12, {"12.7", "0.5", "24", "500", "12690", "cartridge"}},
    {13, {"12.7", "0.5", "24", "999", "25380", "cartridge"}},
    {15, {"6.3", "0.25", "15", "394", "10000", "cartridge"}},
    {16, {"6.3", "0.25", "18", "394", "10000", "cartridge"}},
    {17, {"6.3", "0.25", "26", "630", "16000", "cartridge"}},
    {18, {"6.3", "0.25", "30", "2034", "51667", "cartridge"}},
    {19, {"3.81", "0.15", "1", "2400", "61000", "cassette"}},
    {20, {"8.00", "0.315", "1", "1703", "43245", "cassette"}},
    {21, {"8.00", "0.315", "1", "1789", "45434", "cassette"}},
    {22, {"12.7", "0.5", "48", "394", "10000", "cartridge"}},
    {23, {"12.7", "0.5", "48", "1673", "42500", "cartridge"}},
};

// Indexed directly by the four-bit sense key, so it must keep 16 entries in key order; a missing
// one would shift the texts after it and let key 15 read past the end. The trailing blanks and
// tabs are part of the printed text.
const char* const kSenseKeys[16] = {"No sense\t ",      "Recovered data ",  "Not ready\t ",    "Media error\t ",
                                    "Hardware\t ",      "Illegal request",  "Unit attention ", "Write protected ",
                                    "Blank check\t ",   "Vendor unique\t ", "Copy aborted\t ", "Aborted command",
                                    "Reserved_SC_1\t ", "Media overflow ",  "Miscompare\t ",   "Reserved_SC_2\t "};

// One row of the table below. A text belongs to the pair of codes, since the same asc has
// different texts under different ascq values: 0x3B with 0x01 is the beginning of the medium, with
// 0x02 its end.
struct SenseText {
  uint8_t asc;
  uint8_t ascq;
  const char* text;
};

// The additional sense codes that apply to sequential-access devices.
const SenseText kSenseTexts[] = {
    {0x00, 0x00, "No Additional Sense Information"},
    {0x00, 0x01, "Filemark detected"},
    {0x00, 0x02, "End of partition/medium detected"},
    {0x00, 0x03, "Setmark detected"},
    {0x00, 0x04, "Beginning of partition/medium detected"},
    {0x00, 0x05, "End of data detected"},
    {0x00, 0x06, "I/O process terminated"},
    {0x03, 0x00, "Peripheral device write fault"},
    {0x03, 0x01, "No write current"},
    {0x03, 0x02, "Excessive write errors"},
    {0x04, 0x00, "Logical unit not ready, cause not reportable"},
    {0x04, 0x01, "Logical unit is in process of becoming ready"},
    {0x04, 0x02, "Logical unit not ready, initializing command required"},
    {0x04, 0x03, "Logical unit not ready, manual intervention required"},
    {0x04, 0x04, "Logical unit not ready, format in progress"},
    {0x05, 0x00, "Logical unit does not respond to selection"},
    {0x07, 0x00, "Multiple peripheral devices selected"},
    {0x08, 0x00, "Logical unit communication failure"},
    {0x08, 0x01, "Logical unit communication time-out"},
    {0x08, 0x02, "Logical unit communication parity error"},
    {0x09, 0x00, "Track following error"},
    {0x0A, 0x00, "Error log overflow"},
    {0x0C, 0x00, "Write error"},
    {0x11, 0x00, "Unrecovered read error"},
    {0x11, 0x01, "Read retries exhausted"},
    {0x11, 0x02, "Error too long to correct"},
    {0x11, 0x03, "Multiple read errors"},
    {0x11, 0x08, "Incomplete block read"},
    {0x11, 0x09, "No gap found"},
    {0x11, 0x0A, "Miscorrected error"},
    {0x14, 0x00, "Recorded entity not found"},
    {0x14, 0x01, "Record not found"},
    {0x14, 0x02, "Filemark or setmark not found"},
    {0x14, 0x03, "End of data not found"},
    {0x14, 0x04, "Block sequence error"},
    {0x15, 0x00, "Random positioning error"},
    {0x15, 0x01, "Mechanical positioning error"},
    {0x15, 0x02, "Positioning error detected by read of medium"},
    {0x17, 0x00, "Recovered data with no error correction applied"},
    {0x17, 0x01, "Recovered data with retries"},
    {0x17, 0x02, "Recovered data with positive head offset"},
    {0x17, 0x03, "Recovered data with negative head offset"},
    {0x1A, 0x00, "Parameter list length error"},
    {0x1B, 0x00, "Synchronous data transfer error"},
    {0x20, 0x00, "Invalid command operation code"},
    {0x24, 0x00, "Invalid field in CDB"},
    {0x25, 0x00, "Logical unit not supported"},
    {0x26, 0x00, "Invalid field in parameter list"},
    {0x26, 0x01, "Parameter not supported"},
    {0x26, 0x02, "Parameter value invalid"},
    {0x26, 0x03, "Threshold parameters not supported"},
    {0x27, 0x00, "Write protected"},
    {0x28, 0x00, "Not ready to ready transition, medium may have changed"},
    {0x29, 0x00, "Power on, reset, or bus device reset occurred"},
    {0x2A, 0x00, "Parameters changed"},
    {0x2A, 0x01, "Mode parameters changed"},
    {0x2A, 0x02, "Log parameters changed"},
    {0x2B, 0x00, "Copy cannot execute since host cannot disconnect"},
    {0x2C, 0x00, "Command sequence error"},
    {0x2D, 0x00, "Overwrite error on update in place"},
    {0x2F, 0x00, "Commands cleared by another initiator"},
    {0x30, 0x00, "Incompatible medium installed"},
    {0x30, 0x01, "Cannot read medium - unknown format"},
    {0x30, 0x02, "Cannot read medium - incompatible format"},
    {0x30, 0x03, "Cleaning cartridge installed"},
    {0x31, 0x00, "Medium format corrupted"},
    {0x33, 0x00, "Tape length error"},
    {0x37, 0x00, "Rounded parameter"},
    {0x39, 0x00, "Saving parameters not supported"},
    {0x3A, 0x00, "Medium not present"},
    {0x3B, 0x00, "Sequential positioning error"},
    {0x3B, 0x01, "Tape position error at beginning of medium"},
    {0x3B, 0x02, "Tape position error at end of medium"},
    {0x3B, 0x08, "Reposition error"},
    {0x3D, 0x00, "Invalid bits in identify message"},
    {0x3E, 0x00, "Logical unit has not self-configured yet"},
    {0x3F, 0x00, "Target operating conditions have changed"},
    {0x3F, 0x01, "Microcode has been changed"},
    {0x3F, 0x02, "Changed operating definition"},
    {0x3F, 0x03, "Inquiry data has changed"},
    {0x40, 0x00, "RAM failure (should use 40 NN)"},
    {0x41, 0x00, "Data path failure (should use 40 NN)"},
    {0x42, 0x00, "Power-on or self-test failure (should use 40 NN)"},
    {0x43, 0x00, "Message error"},
    {0x44, 0x00, "Internal target failure"},
    {0x45, 0x00, "Select or reselect failure"},
    {0x46, 0x00, "Unsuccessful soft reset"},
    {0x47, 0x00, "SCSI parity error"},
    {0x48, 0x00, "Initiator detected error message received"},
    {0x49, 0x00, "Invalid message error"},
    {0x4A, 0x00, "Command phase error"},
    {0x4B, 0x00, "Data phase error"},
    {0x4C, 0x00, "Logical unit failed self-configuration"},
    {0x4E, 0x00, "Overlapped commands attempted"},
    {0x50, 0x00, "Write append error"},
    {0x50, 0x01, "Write append position error"},
    {0x50, 0x02, "Position error related to timing"},
    {0x51, 0x00, "Erase failure"},
    {0x52, 0x00, "Cartridge fault"},
    {0x53, 0x00, "Media load or eject failed"},
    {0x53, 0x01, "Unload tape failure"},
    {0x53, 0x02, "Medium removal prevented"},
    {0x5A, 0x00, "Operator request or state change input (unspecified)"},
    {0x5A, 0x01, "Operator medium removal request"},
    {0x5A, 0x02, "Operator selected write protect"},
    {0x5A, 0x03, "Operator selected write permit"},
    {0x5B, 0x00, "Log exception"},
    {0x5B, 0x01, "Threshold condition met"},
    {0x5B, 0x02, "Log counter at maximum"},
    {0x5B, 0x03, "Log list codes exhausted"},
};

// Expects fixed-format sense data of at least 18 bytes: it reads byte 2 for the key, 12 and 13 for
// the additional codes and, for an illegal request, 15 to 17 for the field pointer. It trusts the
// caller to have a filled area, as no length is passed.
void SenseTrace(const uint8_t* sense) {
  // The upper bits of this byte are flags, so they are masked off before the key serves as an
  // index. A byte of 0x85, for example, gives key 5, "Illegal request".
  int key = sense[2] & 0x0F;
  // Key 6 gets a message of its own in place of its table text, and key 0 prints no key line. The
  // additional codes are traced in either case, because they can carry news such as a filemark
  // even without an error key.
  if (key == 6)
    Debug("Media Change\t: media has been added/removed or device reset.\n");
  else if (key != 0)
    Debug("Device Error\t: %s\n", kSenseKeys[key]);
  // A pair the table does not know still leaves a trace: the two codes are printed in hexadecimal
  // so they can be looked up elsewhere.
  if (const char* text = SCSISenseDescription(sense[12], sense[13]))
    Debug("Aux. Error Info\t: %s\n", text);
  else
    Debug("Aux. Error Info\t: asc =  %x ascq = %x\n", sense[12], sense[13]);
  // An illegal request may point at the field that was wrong.
  if (key == 5 && (sense[15] & 0x80)) {
    // The field pointer is stored high byte first: bytes 0x01 and 0x04 give 260. It counts from
    // zero, and bit 0x40 of byte 15 tells whether it points into the command block or into the
    // data sent with it.
    int field = (sense[16] << 8) | sense[17];
    Debug((sense[15] & 0x40) ? "Error in CDB at %d\n" : "Error in data buffer at %d\n", field);
  }
}

}  // namespace

// Answers 1 for a known code and 0 otherwise. The entry may be null when the caller just wants to
// know whether the code exists; for an unknown code it is left untouched, so it must not be read
// unless the answer was 1.
int GetTapeDensityDesc(int code, TapeDensityDesc* entry) {
  if (code == 0) {
    // Code 0 counts as known but describes no format, so its six texts are dashes that can be
    // printed like the others.
    if (entry) *entry = TapeDensityDesc{"---", "---", "---", "---", "---", "---"};
    return 1;
  }
  // The first row with the code wins, so a second row for the same code would never be reached.
  for (const auto& d : kDensities)
    if (d.code == code) {
      if (entry) *entry = d.desc;
      return 1;
    }
  return 0;
}

// Answers the first row in which both codes match, or null. There is no fallback to the general
// text of the asc: 0x11 with 0x04 gives null although 0x11 with 0x00 is listed. The text is a
// string constant, so the caller may keep the pointer and must not free it. Values beyond one byte
// match no row.
const char* SCSISenseDescription(int asc, int ascq) {
  for (const auto& s : kSenseTexts)
    if (s.asc == asc && s.ascq == ascq) return s.text;
  return nullptr;
}

// Traces the outcome stored in the device's status without changing it. The high byte of the
// status names the class of outcome and the low byte carries the detail, which is a sense key, a
// target status or a driver code. The sense area is read in the two sense classes and left alone
// in the others.
void SCSIErrorDebugDisplay(const SCSIDevice* device) {
  int status = device->status;
  int low = status & 0xFF;
  // Masking keeps the class alone: 0x405 selects the 0x400 case and prints 5 as its detail.
  switch (status & 0xFF00) {
    case 0x400:
      Debug("Unknown Error\t: %d\n", low);
      break;
    // Prints the low byte first and then the same sense trace as an ordinary check condition, so
    // the two outcomes can be told apart in the trace.
    case SCSI_STATUS_DEFERRED:
      Debug("Extended Sense Error\t: %d\n", low);
      SenseTrace(device->sense);
      break;
    case SCSI_STATUS_CHECK:
      SenseTrace(device->sense);
      break;
    case SCSI_STATUS_TARGET:
      // Busy (8) and reservation conflict (24) are spelled out, and four further status bytes are
      // printed as numbers. Any other value passes without a line.
      if (low == 8)
        Debug("Target Error\t: Specified LUN is busy\n");
      else if (low == 24)
        Debug("Target Error\t: Reservation conflict\n");
      else if (low == 16 || low == 20 || low == 34 || low == 40)
        Debug("Target Error\t:  %d\n", low);
      break;
    case SCSI_STATUS_FAILED:
      Debug("Driver Error\t: %d\n", low);
      break;
    // A good command ends here silently: status 1 has nothing in its high byte and so matches no
    // class above.
    default:
      break;
  }
}
