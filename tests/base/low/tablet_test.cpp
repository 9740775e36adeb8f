/*
 * Covers digitizing tablets from the definition file to the packets that reach a program. Format
 * strings say where coordinates and button sit in a record, tablet.def describes the tablets in
 * blocks, and pseudo-terminal pairs take the place of the serial line. The helper types at the top
 * replace process-wide hooks for file lookup, warnings and sleeping while they live and put the
 * former ones back. Their hooks are plain function pointers without captures, so the data they
 * need is reached through static members.
 */
#include "base/low/tablet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/digtablet.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "base/low/utilities.h"
#include "pty_pair.h"
#include "testsupport.h"

namespace tablet_test {

namespace {

// Points the lookup of "tablet.def" at a file of the test's own.
class DefinitionFile {
 public:
  explicit DefinitionFile(const std::string& text) {
    path_ = dir_.file("tablet.def");
    WriteFile(path_, text);
    current = path_;
    former_ = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
      // The lookup result is handed out as a malloc'ed copy.
      return std::strcmp(name, "tablet.def") == 0 ? strdup(current.c_str()) : nullptr;
    });
  }
  ~DefinitionFile() { IMPOverrideFindFileFunc(former_); }
  std::string text() const { return ReadFile(path_); }

 private:
  static std::string current;
  TempDir dir_;
  std::string path_;
  IMPFindFileFunc former_;
};
std::string DefinitionFile::current;

// Collects the warnings shown while it lives.
struct ShownWarnings {
  static std::vector<std::string>* sink;
  std::vector<std::string> seen;
  int gui;
  ShownWarnings() {
    sink = &seen;
    InstallIMPWarningHandler([](const char* text) { sink->push_back(text); });
    gui = SetIMPReportErrorGUI(1);
  }
  ~ShownWarnings() {
    SetIMPReportErrorGUI(gui);
    PopIMPWarningHandler();
  }
};
std::vector<std::string>* ShownWarnings::sink = nullptr;

// Pauses are recorded, not slept.
struct NoSleep {
  static std::vector<int>* sink;
  std::vector<int> pauses;
  USleepHook former;
  NoSleep() {
    sink = &pauses;
    former = InstallUSleepHook([](int us) { sink->push_back(us); });
  }
  ~NoSleep() { InstallUSleepHook(former); }
};
std::vector<int>* NoSleep::sink = nullptr;

// Owns the tablet's texts and frees them with free, so a test may fill these fields with strdup
// but not with literals.
struct Definition {
  Tablet t;
  explicit Definition(const char* format) {
    TabInitStructure(&t);
    ParseFormatString(&t, format);
  }
  ~Definition() {
    TabClose(&t);
    for (char* text : {t.name, t.initialize, t.format, t.stream, t.point, t.switchStream, t.record}) std::free(text);
  }
  // Sets the usual line settings and opens the tablet on the line.
  bool OpenOn(const PtyPair& line) {
    t.baud = 9600;
    t.parity = 0;
    t.dataBits = 8;
    t.stopBits = 1;
    return TabOpen(line.path(), &t) != nullptr;
  }
  TabletPoint Parse(const std::string& record) {
    // Fills exactly as many bytes as the format has characters: a longer record is cut and a
    // shorter one padded with zeros, as in the case whose button is missing.
    std::strncpy(t.record, record.c_str(), std::strlen(t.format));
    TabletPoint p;
    return *TabPoint(&p, &t);
  }
};

const char kTwoTablets[] =
    "# Tablets of this site\n"
    "\n"
    "TABLET(3)\n"
    "NAME(Old Calcomp)\n"
    "FORMAT(XXXXX,YYYYY,NN)\n"
    "INITIALIZE()\n"
    "PARITY(2)\n"
    "\n"
    "# Our big table\n"
    "TABLET(12)\n"
    "NAME(Summagraphics (A0))\n"
    "FORMAT(SXXXXX,SYYYYY,M)\n"
    "STREAM(\\ESC s)\n"
    "BAUD(9600)\n"
    "DATA(8)\n"
    "STOP(1)\n";

// Positions count from 0: the sign is at 0, the x digits at 1 to 5, a comma at 6, the y sign at 7,
// its digits at 8 to 12, and the button at 14. An M button counts from zero, so the digit 2
// becomes button 3.
TEST(TabletFormat, FieldsOfTheFormatAndValuesOfRecords) {
  Definition d("SXXXXX,SYYYYY,M");
  EXPECT_EQ(d.t.xStart, 1);
  EXPECT_EQ(d.t.yStart, 8);
  EXPECT_EQ(d.t.xLength, 5);
  EXPECT_TRUE(d.t.xSigned && d.t.ySigned);
  EXPECT_EQ(d.t.buttonStart, 14);
  EXPECT_EQ(d.t.buttonLength, 1);
  EXPECT_TRUE(d.t.buttonFromZero);
  struct Case {
    const char* record;
    int valid, x, y, button;
  } cases[] = {
      {"+01234,-00567,2", 1, 1234, -567, 3}, {"+01234;-00567,2", 0, 0, 0, 0},        // a literal comma is required
      {"+012.5,-00567,2", 1, 125, -567, 3},                                          // one decimal point is left out
      {"+ 1234,+  567,0", 1, 1234, 567, 1},  {"*01234,-00567,2", 0, 0, 0, 0},        // the sign position holds no sign
      {"+01a34,-00567,2", 0, 0, 0, 0},       {"+01234,-00567,x", 1, 1234, -567, 0},  // no number: button 0
      {"+01234,-00567", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TabletPoint p = d.Parse(c.record);
    EXPECT_EQ(p.valid, c.valid) << c.record;
    // Coordinates count only in a valid record. A bad digit in x makes the record invalid, while a
    // bad button leaves it valid with button 0.
    if (!c.valid) continue;
    EXPECT_EQ(p.x, c.x) << c.record;
    EXPECT_EQ(p.y, c.y) << c.record;
    EXPECT_EQ(p.button, c.button) << c.record;
  }
  Definition hex("XXXX YYYY H");
  // H is a hexadecimal digit that also counts from zero: A is 10 and gives 11. N counts from one,
  // so 12 stays 12.
  EXPECT_EQ(hex.Parse("0012 0034 A").button, 11);
  Definition fromOne("XXXX,YYYY,NN");
  EXPECT_EQ(fromOne.Parse("0012,0034,12").button, 12);
  EXPECT_EQ(fromOne.Parse("0012,0034,1x").button, 0);

  // Refused formats lack the button, x or y, or have a button field that is too wide: two letters
  // for H, three for M or N. The format text then stays null.
  for (const char* bad : {"XXXX,YYYY", "YYYY,M", "XXXX,M", "XX,YY,MMM", "XX,YY,HH", "XX,YY,NNN"}) {
    Tablet t;
    TabInitStructure(&t);
    EXPECT_EQ(ParseFormatString(&t, bad), 0) << bad;
    EXPECT_EQ(t.format, nullptr);
  }
}

TEST(TabletDefinitions, ReadsBlocksWithTheirValues) {
  DefinitionFile file(kTwoTablets);
  int count = 0;
  Tablet* tablets = TabReadConfig(&count);
  ASSERT_NE(tablets, nullptr) << imp_errstring;
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tablets[0].number, 3);
  // An empty INITIALIZE() gives an empty text, while the missing STREAM gives null. The difference
  // matters later, since opening treats a tablet without an initialization command differently
  // from one with an empty command.
  EXPECT_STREQ(tablets[0].initialize, "");
  EXPECT_EQ(tablets[0].stream, nullptr);
  EXPECT_EQ(tablets[0].parity, 2);
  // A setting that the block does not mention is -1.
  EXPECT_EQ(tablets[0].baud, -1);
  EXPECT_EQ(tablets[0].buttonLength, 2);
  EXPECT_FALSE(tablets[0].buttonFromZero);
  EXPECT_STREQ(tablets[1].name, "Summagraphics (A0)");  // to the last ")"
  EXPECT_STREQ(tablets[1].stream, "\\ESC s");
  EXPECT_EQ(tablets[1].baud, 9600);
  EXPECT_EQ(tablets[1].dataBits, 8);
  TabFreeTablets(tablets, count);
}

TEST(TabletDefinitions, ErrorsNameTheLine) {
  const std::string good = "TABLET(1)\nNAME(a)\nFORMAT(XX,YY,M)\n";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {good + "TABLET(1)\nNAME(b)\nFORMAT(XX,YY,M)\n", "line 4.\nTablet number 1 is not unique."},
      {"TABLET(0)\nNAME(a)\nFORMAT(XX,YY,M)\n", "line 1.  Tablet number must be greater than zero."},
      {"TABLET(-4)\nNAME(a)\nFORMAT(XX,YY,M)\n", "Tablet number must be greater than zero."},
      {"TABLET(1)\nFORMAT(XX,YY,M)\nTABLET(2)\n", "line 3.\nA tablet name is required"},
      {"TABLET(1)\nNAME(a)\n", "A format string is required"},
      {good + "DATA(9)\n", "line 4.  Number of data bits is not valid."},
      {good + "PARITY(3)\n", "line 4.  Parity is not valid."},
      {good + "STOP(0)\n", "line 4.  Number of stop bits is not valid."},
      {"TABLET(1)\nNAME(a)\nFORMAT(XX,YY)\n", "Error parsing format string in tablet definition file, line 3."},
      {"TABLET(1)\nNAME(a)\nFORMAT\n", "line 3.  Problem reading tablet format string."},
      {"TABLET(1)\nNAME a\n", "line 2.  Problem reading tablet name."},
      {good + "NAME(b)\n", "line 4\nA parameter occurs more than once."},
      {good + "COLOR(red)\n", "Unrecognized parameter:COLOR(red)\nin tablet definition file, line 4."},
      {"NAME(a)\n" + good, "line 1."},
  };
  for (const Case& c : cases) {
    DefinitionFile file(c.text);
    // Starts at 7 to show that a failed read sets the count to 0.
    int count = 7;
    EXPECT_EQ(TabReadConfig(&count), nullptr) << c.text;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(imp_errno, 11) << c.text;
    EXPECT_NE(std::strstr(imp_errstring, c.message), nullptr) << imp_errstring;
  }

  // An unusual rate is kept, with a warning.
  DefinitionFile file(good + "BAUD(14400)\n");
  ShownWarnings warnings;
  int count = 0;
  Tablet* tablets = TabReadConfig(&count);
  ASSERT_NE(tablets, nullptr);
  EXPECT_EQ(tablets[0].baud, 14400);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Unconventional baud rate specified in tablet definition file, line 4."),
            std::string::npos);
  TabFreeTablets(tablets, count);
}

TEST(TabletDefinitions, MissingFileIsReported) {
  IMPFindFileFunc former = IMPOverrideFindFileFunc([](const char*, const char*) -> char* { return nullptr; });
  int count = 0;
  EXPECT_EQ(TabReadConfig(&count), nullptr);
  EXPECT_EQ(imp_errno, 3);
  EXPECT_NE(std::strstr(imp_errstring, "Could not locate the tablet definition file, tablet.def."), nullptr);
  IMPOverrideFindFileFunc(former);
}

// A new number is one above the highest in use, but at least 11. With 3 and 25 present the next is
// 26.
TEST(TabletDefinitions, NewTabletsAreNumberedAboveTenAndAboveTheRest) {
  Tablet* tablets = nullptr;
  int count = 0;
  Tablet* t = TabNewTablet(&tablets, &count, "A", nullptr, "XX,YY,M", nullptr, nullptr, nullptr, 9600, 0, 8, 1);
  EXPECT_EQ(t->number, 11);
  EXPECT_EQ(t->xLength, 2);
  // Goes through the array rather than through t, because a call that adds a tablet is given the
  // array's address and may replace it.
  tablets[0].number = 3;
  TabNewTablet(&tablets, &count, "B", nullptr, "XX,YY,M", nullptr, nullptr, nullptr, 9600, 0, 8, 1)->number = 25;
  EXPECT_EQ(TabNewTablet(&tablets, &count, "C", "", "XX,YY,M", nullptr, nullptr, nullptr, 9600, 0, 8, 1)->number, 26);
  EXPECT_EQ(count, 3);
  TabFreeTablets(tablets, count);
}

TEST(TabletDefinitions, UpdateChecksItsValues) {
  Definition d("XX,YY,M");
  struct Case {
    const char* name;
    const char* format;
    int baud, parity, data, stop;
    const char* message;
  } cases[] = {
      {"a", "XX,YY,M", 9600, 3, 8, 1, "Parity 3 is invalid."},
      {"a", "XX,YY,M", 9600, 0, 9, 1, "Number of data bits 9 is invalid."},
      {"a", "XX,YY,M", 9600, 0, 8, 0, "Number of stop bits 0 is invalid."},
      {nullptr, "XX,YY,M", 9600, 0, 8, 1, "without a name and format string."},
      {"a", "XX,Y", 9600, 0, 8, 1, "Format string XX,Y could not be parsed."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        TabUpdateTablet(&d.t, c.name, nullptr, c.format, nullptr, nullptr, nullptr, c.baud, c.parity, c.data, c.stop),
        0)
        << c.message;
    EXPECT_NE(std::strstr(imp_errstring, c.message), nullptr) << imp_errstring;
  }
  ShownWarnings warnings;
  // The tablet's own name is passed back in, so the update has to cope with an argument that
  // points at the text it is about to replace.
  EXPECT_EQ(TabUpdateTablet(&d.t, d.t.name, "I", "XXX YYY N", "S", "P", nullptr, 14400, 2, 7, 2), 1);
  EXPECT_EQ(d.t.baud, 14400);
  EXPECT_STREQ(d.t.initialize, "I");
  EXPECT_EQ(d.t.xLength, 3);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Baud rate 14400 is irregular."), std::string::npos);
}

TEST(TabletDefinitions, WritingKeepsCommentsAndKeptBlocksAndDropsRemovedOnesWhole) {
  DefinitionFile file(kTwoTablets);
  int count = 0;
  Tablet* tablets = TabReadConfig(&count);
  ASSERT_EQ(count, 2);
  // Tablet 3 goes; 12 changes; a new one comes.
  auto* kept = static_cast<Tablet*>(std::malloc(sizeof(Tablet)));
  TabCopy(kept, &tablets[1]);
  TabFreeTablets(tablets, count);
  tablets = kept;
  count = 1;
  ASSERT_EQ(TabUpdateTablet(&tablets[0], "Summa", "\\ESC i", tablets[0].format, nullptr, "P", nullptr, 19200, 1, 8, 2),
            1);
  TabNewTablet(&tablets, &count, "New one", nullptr, "XXXX YYYY H", nullptr, nullptr, nullptr, 9600, 0, 8, 1);
  ASSERT_EQ(TabWriteConfig(tablets, count), 1) << imp_errstring;

  // Block 3 goes together with what follows it up to the next TABLET line, including the comment
  // "# Our big table". In block 12 the lines already there change in place, STREAM becoming empty,
  // and INITIALIZE, POINT and PARITY are added at its end; SWITCH has no value and is left out.
  // The new tablet gets 12 + 1 = 13 and a full block.
  EXPECT_EQ(file.text(),
            "# Tablets of this site\n"
            "\n"
            "TABLET(12)\n"
            "NAME(Summa)\n"
            "FORMAT(SXXXXX,SYYYYY,M)\n"
            "STREAM()\n"
            "BAUD(19200)\n"
            "DATA(8)\n"
            "STOP(2)\n"
            "INITIALIZE(\\ESC i)\n"
            "POINT(P)\n"
            "PARITY(1)\n"
            "\n"
            "\n\n# This tablet definition was generated automatically by ZYQ software.\n"
            "TABLET(13)\n"
            "NAME(New one)\n"
            "FORMAT(XXXX YYYY H)\n"
            "# Command Strings\n"
            "INITIALIZE()\n"
            "STREAM()\n"
            "POINT()\n"
            "SWITCH()\n"
            "# Communications parameters\n"
            "BAUD(9600)\n"
            "PARITY(0)\n"
            "DATA(8)\n"
            "STOP(1)\n");
  int again = 0;
  Tablet* reread = TabReadConfig(&again);
  ASSERT_NE(reread, nullptr) << imp_errstring;
  EXPECT_EQ(again, 2);
  TabFreeTablets(reread, again);

  // A new tablet below 10 is refused and the file stays as it was.
  std::string before = file.text();
  // 13 is in the file by now, so the tablet numbered 5 is the only one that counts as new.
  tablets[1].number = 13;
  Tablet* extra = TabNewTablet(&tablets, &count, "Low", nullptr, "XX,YY,M", nullptr, nullptr, nullptr, 9600, 0, 8, 1);
  extra->number = 5;
  EXPECT_EQ(TabWriteConfig(tablets, count), 0);
  EXPECT_NE(std::strstr(imp_errstring, "A new tablet is using reserved tablet number 5."), nullptr);
  EXPECT_EQ(file.text(), before);
  TabFreeTablets(tablets, count);
}

// Keywords work in all capitals or all small letters, but the mixed "\\Cr" is sent as it stands.
// Plain blanks are dropped, which is why \SPACE exists. ASCII takes a decimal code: 027 is the
// escape byte, 256 wraps to byte 0, and 300 stops the command after the "A" already sent.
TEST(TabletCommands, EscapesBecomeBytes) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  Definition d("XX,YY,M");
  ASSERT_TRUE(d.OpenOn(line));
  NoSleep sleeps;
  struct Case {
    const char* command;
    int result;
    std::string bytes;
  } cases[] = {
      {"\\ASCII(027)\\CR", 1, "\x1b\r"},
      {"A\\ascii(300)B", 0, "A"},
      {"\\SPACE\\slash \\LF x y\\ESC", 1, std::string(" \\\nxy\x1b")},
      {"\\ascii(256)\\Cr", 1, std::string("\0\\Cr", 4)},
      {"\\pause(0.25)Z", 1, "Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TabWriteCommand(&d.t, c.command), c.result) << c.command;
    // Asks for one byte more than expected, so surplus output would show up in the comparison.
    EXPECT_EQ(line.Receive(c.bytes.size() + 1, 100), c.bytes) << c.command;
  }
  EXPECT_EQ(sleeps.pauses, std::vector<int>{250000});
  EXPECT_EQ(TabWriteCommand(&d.t, nullptr), 0);

  const std::string raw = "AT\r\n \\\x1b\x01z";
  char* command = TabString2Command(raw.c_str());
  // The line breaks and blanks between the parts are only for reading. Sending the command drops
  // them, so the bytes that arrive equal the raw text.
  EXPECT_STREQ(command, "AT \\CR\n\\LF\n\\SPACE \\SLASH \\ESC \\ASCII(001) z");
  EXPECT_EQ(TabWriteCommand(&d.t, command), 1);
  EXPECT_EQ(line.Receive(raw.size() + 1, 100), raw);
  std::free(command);
}

// The format is 15 characters long. The first 5 are kept in the tablet between calls, and the next
// 10 complete the record. Bytes that follow stay for later calls, so the CR uses up a read that
// yields no point.
TEST(TabletRecords, ReadingGathersARecordOverCallsWithoutWaiting) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  Definition d("SXXXXX,SYYYYY,M");
  ASSERT_TRUE(d.OpenOn(line));
  TabletPoint p;
  EXPECT_EQ(TabRead(&p, &d.t, 0)->valid, 0);
  line.Send("+0123");
  EXPECT_EQ(TabRead(&p, &d.t, 0)->valid, 0);
  EXPECT_EQ(p.taken, 5);
  line.Send("4,-00567,2\r+00001,+00002,0\r");
  ASSERT_EQ(TabRead(&p, &d.t, 0)->valid, 1);
  EXPECT_EQ(p.x, 1234);
  EXPECT_EQ(p.recordLength, 5);
  EXPECT_EQ(TabRead(&p, &d.t, 0)->valid, 0);  // the CR after it
  ASSERT_EQ(TabRead(&p, &d.t, 1)->valid, 1);
  EXPECT_EQ(p.y, 2);
  line.Send("junk");
  // Discards "junk", after which the next read has taken nothing.
  EXPECT_EQ(TabFlush(&d.t), 0);
  EXPECT_EQ(TabRead(&p, &d.t, 0)->taken, 0);
}

// The parameter names an alias; the alias names the device and, with "#"
// as its fourth character, the tablet number and the line settings that
// replace the definition's (0 keeps one, parity 3 is none).
TEST(TabletDefinitions, ParameterFileChoosesTabletDeviceAndSettings) {
  // The working directory, the environment and the open parameter file are changed for good here,
  // so the body runs in a process of its own.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    PtyPair line;
    ASSERT_TRUE(line.ok());
    DefinitionFile file(kTwoTablets);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    unsetenv("ZYQ_PRMPRM");
    IMPSetPRMFilename(nullptr);
    ASSERT_EQ(IMPCreate(), 1);
    ASSERT_EQ(IMPDefParm("TABLET", "tablet alias", 'C', 0, 0, 0, "DIGI1"), 1);
    ASSERT_EQ(IMPDefParm("DIGI1", "device", 'C', 0, 0, 0, line.path()), 1);
    ASSERT_EQ(IMPDefParm("DIG#1", "settings", 'N', -1, 0, 1e6, nullptr), 1);
    // Number 12 selects the second block. Its baud rate of 9600 and its one stop bit are kept by
    // the zeros, parity 3 becomes 0, and 7 data bits replace the 8.
    const float settings[5] = {12, 0, 3, 7, 0};
    // Success is 0 for this call but 1 for IMPDefParm.
    ASSERT_EQ(IMPPutReal("DIG#1", settings, 5), 0);

    Tablet* t = TabOpenPRM("TABLET");
    ASSERT_NE(t, nullptr) << imp_errstring;
    EXPECT_EQ(t->number, 12);
    EXPECT_NE(t->port, nullptr);
    EXPECT_EQ(t->baud, 9600);
    EXPECT_EQ(t->parity, 0);
    EXPECT_EQ(t->dataBits, 7);
    EXPECT_EQ(t->stopBits, 1);
    TabClose(t);
    // The tablet returned is an allocation of its own and is freed as an array of one.
    TabFreeTablets(t, 1);

    const float unknown[5] = {99, 0, 0, 0, 0};
    ASSERT_EQ(IMPPutReal("DIG#1", unknown, 5), 0);
    // A number that has no block in the definition file gives no tablet, even though the device
    // exists.
    EXPECT_EQ(TabOpenPRM("TABLET"), nullptr);
  });
}

// Members are destroyed in reverse order, so the definition closes its tablet while the line still
// exists.
struct SerialTabletFixture : ::testing::Test {
  PtyPair line;
  NoSleep sleeps;
  Definition d{"XXXX,YYYY,N"};
  void SetUp() override {
    ASSERT_TRUE(line.ok());
    d.t.name = strdup("Test tablet");
    d.t.baud = 9600;
    d.t.parity = 0;
    d.t.dataBits = 8;
    d.t.stopBits = 1;
    d.t.stream = strdup("S");
    d.t.point = strdup("P");
  }
};

TEST_F(SerialTabletFixture, StreamModeDerivesPressesAndReleases) {
  d.t.initialize = strdup("I");
  DIGGenericTablet tablet(line.path(), &d.t);
  EXPECT_EQ(tablet.GetType(), DIG_SERIAL_TABLET);
  EXPECT_STREQ(tablet.GetName(), "Test tablet");
  ASSERT_EQ(tablet.Open(), 1);
  // Opening sends the initialization command and then the stream command, with one pause of 200000
  // microseconds recorded.
  EXPECT_EQ(line.Receive(2, 200), "IS");
  EXPECT_EQ(sleeps.pauses, std::vector<int>{200000});

  DIGPacket packet;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tablet.Read(&packet), 0);
  // A read with nothing on the line must return at once instead of waiting for a record.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  std::vector<int> events, buttons;
  for (char b : std::string("0110")) {
    line.Send(std::string("0010,0020,") + b + "\r");
    // One call need not finish a record: the CR of the previous one may take a call, and bytes may
    // still be on their way.
    while (!tablet.Read(&packet)) {
    }
    events.push_back(packet.event);
    buttons.push_back(packet.button);
    EXPECT_EQ(packet.x, 10);
    EXPECT_STREQ(tablet.GetDeviceString(), (std::string("0010,0020,") + b).c_str());
  }
  // The tablet sends only its button state, so events come from comparing records. For 0, 1, 1, 0
  // they are 1 for no change, 2 for the press, 1 while held and 3 for the release, which still
  // names button 1 although the record says 0.
  EXPECT_EQ(events, (std::vector<int>{1, 2, 1, 3}));
  EXPECT_EQ(buttons.back(), 1);

  tablet.SetMode(DIG_POINT_MODE);
  EXPECT_EQ(line.Receive(1, 200), "P");
  line.Send("0010,0020,2\r");
  while (!tablet.Read(&packet)) {
  }
  // In point mode a record is an event in itself, without comparison with the one before.
  EXPECT_EQ(packet.event, DIG_EVENT_POINT);
  EXPECT_EQ(packet.button, 2);
  EXPECT_EQ(tablet.Close(), 1);
  EXPECT_EQ(tablet.IsOpened(), 0);
}

TEST_F(SerialTabletFixture, OpenResultFollowsTheInitialisation) {
  {
    DIGGenericTablet tablet(line.path(), &d.t);  // no INITIALIZE
    // Without an initialization command Open answers 0 although the device is open, so callers
    // need IsOpened to tell this from a failure. An empty command is enough for 1.
    EXPECT_EQ(tablet.Open(), 0);
    EXPECT_EQ(tablet.IsOpened(), 1);
    DIGGenericTablet copy(tablet);
    // A copy takes over the definition but not the open line.
    EXPECT_EQ(copy.IsOpened(), 0);
  }
  d.t.initialize = strdup("");
  DIGGenericTablet tablet(line.path(), &d.t);
  EXPECT_EQ(tablet.Open(), 1);

  ShownWarnings warnings;
  DIGGenericTablet missing("/nonexistent/tty", &d.t);
  EXPECT_EQ(missing.Open(), 0);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Error opening device /nonexistent/tty"), std::string::npos);
}

}  // namespace

}  // namespace tablet_test
