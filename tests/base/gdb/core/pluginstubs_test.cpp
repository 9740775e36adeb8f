/*
 * Checks the stub format records that stand in for plug-in libraries and load them when a format
 * is first needed. The tests run in fresh processes because registered formats, loaded libraries
 * and warnings already given last as long as the process. A test first makes an Installation,
 * which sets the program folder and collects warnings, then registers stubs, and then probes,
 * opens or creates through the format records. What happened is read from the plug-in's entry call
 * counter, the collected warnings and the traces.
 */
#include "base/gdb/core/pluginstubs.h"

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/symbols.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace pluginstubs_test {

namespace {

using plugininstall::Counter;
using plugininstall::Probe;
using plugininstall::Warnings;

// An installation of the fake-file plug-in library.
struct Installation : plugininstall::PlugInInstallation {
  // Each name in the list becomes a copy of the one library ZYQ_TEST_FAKLINK, so the same code
  // plays every plug-in. An empty list gives an installation without plug-ins.
  explicit Installation(std::initializer_list<const char*> plugIns) : PlugInInstallation(ZYQ_TEST_FAKLINK, plugIns) {}
};

// The plug-in module's own functions, once it is loaded.
int EntryCalls(const char* file) { return Counter(file, "ZYQTestPlugInEntryCalls"); }
// Gives the address of the module's own open function, to compare with the Open pointer of a
// record that the plug-in should have filled.
void* PlugInOpen(const char* file) { return IMPGetSymbol(file, "ZYQTestPlugInOpen"); }

// The order matters, since a number already taken can make a later registration fail. ADO comes
// first, and the DAO copies hold 153 and 152 before the rest is registered. DAO's own record, 107,
// exists afterwards too, though no call here names it.
void RegisterStandardOrder() {
  ADORegister();
  XLSDAORegister();
  MDBDAORegister();
  DBADORegister();
  BIGIDEARegister();
  EIIRegister();
  FAKRegister();
  ECWRegister();
}

TEST(PlugInStubTest, AdoPlugInIsLoadedOnceAndFillsItsFourRecords) {
  IN_FRESH_PROCESS([] {
    Installation installation({"adolink"});
    RegisterStandardOrder();
    FILE* fp = GDBOpen("ODBC;DSN=parcels", "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    // One load serves four records, with one entry call for each. Formats 152 and 153 are among
    // them although DAO copies put them in the table.
    EXPECT_EQ(EntryCalls("adolink_910.so"), 4);
    for (int format : {160, 153, 152, 163})
      EXPECT_EQ(reinterpret_cast<void*>(GDBGetFormatInfo(format)->Open), PlugInOpen("adolink_910.so")) << format;
    FILE* second = GDBOpen("ODBC;DSN=roads", "r");
    EXPECT_NE(second, nullptr);
    // The records now hold the plug-in's functions, so a second open does not go through the stub
    // and the counter stays at 4.
    EXPECT_EQ(EntryCalls("adolink_910.so"), 4);
    EXPECT_TRUE(Warnings().empty());
    GDBCloseHandle(fp);
    GDBCloseHandle(second);
  });
}

TEST(PlugInStubTest, MissingPlugInWarningMasksThePassword) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    RegisterStandardOrder();
    EXPECT_EQ(GDBOpen("ODBC:roads p=hunter2 d=gis", "r"), nullptr);
    ASSERT_EQ(Warnings().size(), 1u);
    // The password must not appear anywhere in the warning. The next check then makes sure that
    // just this field is masked and the rest of the name is kept for the user.
    EXPECT_EQ(Warnings()[0].find("hunter2"), std::string::npos) << Warnings()[0];
    EXPECT_NE(Warnings()[0].find("Open of ODBC:roads p=**** d=gis failed."), std::string::npos) << Warnings()[0];
  });
}

TEST(PlugInStubTest, MissingPlugInIsWarnedOnceAndOtherDriversAreTried) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    RegisterStandardOrder();
    // A later driver that also reads Imagine headers, at a number no
    // built-in driver takes.
    GDBInfo_s* other = GDBRegister(199);
    // The kind is checked before the header is read, as a probe need not be for a file. The 15
    // characters compared are the tag without its terminator, so the text may go on after it.
    other->Test = [](const GDBTestInfo* p) {
      return p->kind == GDB_PROBE_FILE && std::strncmp(p->header, "EHFA_HEADER_TAG", 15) == 0 ? 1 : 0;
    };
    // A bare file table entry of type 199 is enough here: no data is read, and the type tells
    // which driver took the file.
    other->Open = [](const char* path, const char*) { return static_cast<FILE*>(fpAlloc(path, 199, nullptr)); };
    other->Close = [](FILE* fp) { return fpDealloc(fp); };

    const std::string first = installation.Data("first.img", "EHFA_HEADER_TAG rest");
    const std::string second = installation.Data("second.img", "EHFA_HEADER_TAG rest");
    // The Imagine stub recognises the header but cannot load its plug-in. It warns and declines,
    // and the search goes on to driver 199.
    FILE* fp = GDBOpen(first.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp2type(fp), 199);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Unable to find IMG support shared libraries (eiilink_910.so).\n  Open of " + first +
                                 " failed.\n"),
              std::string::npos)
        << Warnings()[0];
    FILE* again = GDBOpen(second.c_str(), "r");
    EXPECT_EQ(fp2type(again), 199);
    // The second file is handed on in the same way, but silently: the warning is given once per
    // plug-in file, not once per data file.
    EXPECT_EQ(Warnings().size(), 1u);

    // Another plug-in file is warned about on its own; a create without
    // its plug-in makes nothing.
    EXPECT_EQ(Probe(158, "BigIdea:server/map"), 0);
    EXPECT_EQ(GDBGetFormatInfo(134)->Create(installation.data.file("new.ecw").c_str(), 8, 8, 1, 1, ""), nullptr);
    ASSERT_EQ(Warnings().size(), 3u);
    EXPECT_NE(Warnings()[1].find("BigIdea support shared libraries (bigidealink_910.so)"), std::string::npos);
    EXPECT_NE(Warnings()[2].find("(ecwlink_910.so)"), std::string::npos);

    // The load is tried again at every attempt: once installed, it is found.
    installation.Install("eiilink");
    // The earlier failure has not been remembered as final: the same stub now finds the library,
    // claims the file and adds no warning.
    EXPECT_EQ(Probe(58, second), 1);
    EXPECT_EQ(EntryCalls("eiilink_910.so"), 1);
    EXPECT_EQ(Warnings().size(), 3u);
    GDBCloseHandle(fp);
    GDBCloseHandle(again);
  });
}

TEST(PlugInStubTest, FakeFilePlugInLoadsOnFirstNeedFromTheProgramFolder) {
  IN_FRESH_PROCESS([] {
    Installation installation({"faklink"});
    // A copy in the working directory is never the one loaded.
    WriteFile(installation.data.file("faklink_910.so"), ReadFile(ZYQ_TEST_FAKLINK));
    ASSERT_EQ(chdir(installation.data.path().c_str()), 0);
    RegisterStandardOrder();
    // The contents are those of a fake file but the extension is not, so the probe refuses. The
    // load trace captured below, after this call, shows that the plug-in had not been loaded for
    // it.
    EXPECT_EQ(Probe(180, installation.Data("plain.txt", "FAK 4 3\n")), 0);

    FILE* fp;
    FILE* second;
    std::string traces;
    {
      // The capture ends before the checks, so that the calls they make to look up symbols add
      // nothing to the text examined.
      TraceCapture capture(2);  // library loads are traced at level 1
      fp = GDBOpen(installation.Data("a.FAK", "FAK 4 3\n").c_str(), "r");
      second = GDBOpen(installation.Data("b.fak", "FAK 2 2\n").c_str(), "r");
      traces = capture.text();
    }

    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fp2type(fp), 180);
    EXPECT_EQ(EntryCalls("faklink_910.so"), 1);
    const std::string opened = "<IMPGetSymbol(): opened " + installation.home.file("exe/faklink_910.so") + ">";
    EXPECT_NE(traces.find(opened), std::string::npos) << traces;
    // Searches on from the end of the first match: two files were opened, but the library may be
    // opened once only.
    EXPECT_EQ(traces.find("opened", traces.find(opened) + opened.size()), std::string::npos) << traces;

    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    // Packs the three sizes into one number: 4 pixels, 3 lines and 1 channel give 400 + 30 + 1 =
    // 431.
    EXPECT_EQ(pixels * 100 + lines * 10 + channels, 431);
    uint8_t samples[12];
    const int one = 1;
    // Reads the whole 4 by 3 image at its own size. Index 11 is 2 * 4 + 3, the last pixel of the
    // last line, so a short read would show up here.
    GDBByteChanIO(fp, 0, 0, 0, 4, 3, samples, 4, 3, 1, &one);
    EXPECT_EQ(samples[11], 5);
    EXPECT_TRUE(Warnings().empty());
    GDBCloseHandle(fp);
    GDBCloseHandle(second);
    // Leaves the data folder before the installation, which owns it, goes out of scope.
    EXPECT_EQ(chdir("/"), 0);
  });
}

TEST(PlugInStubTest, CreatingAFakeFileLoadsThePlugInThroughTheStub) {
  IN_FRESH_PROCESS([] {
    Installation installation({"faklink"});
    FAKRegister();
    const std::string path = installation.data.file("made.fak");
    // Create still points to the stub here, which has to load the plug-in and pass the call on
    // with its arguments. The text in the file shows that the width 6 and height 5 arrived.
    FILE* fp = GDBGetFormatInfo(180)->Create(path.c_str(), 6, 5, 1, 1, "");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadFile(path), "FAK 6 5\n");
    EXPECT_EQ(EntryCalls("faklink_910.so"), 1);
    // Loaded: the probe claims fake files without loading again.
    EXPECT_EQ(Probe(180, path), 1);
    EXPECT_EQ(EntryCalls("faklink_910.so"), 1);
    GDBCloseHandle(fp);
  });
}

// Puts the signature at byte 4, after four zero bytes. The terminator is a parameter because the
// probe also looks at the byte after the name: for "Standard Jet DB", 15 characters long, that is
// byte 19.
std::string JetHeader(const char* signature, char terminator) {
  std::string header(4, '\0');
  header += signature;
  header += terminator;
  return header + std::string(40, 'z');
}

TEST(PlugInStubTest, ProbesRecogniseTheirDataSets) {
  IN_FRESH_PROCESS([] {
    Installation installation({"adolink", "daolink", "ecwlink"});
    // The DAO plug-in takes Paradox tables only while no ADO stub exists.
    DAOBaseRegister();
    const std::string paradox = installation.Data("t.DB", std::string(87, '\0'));
    EXPECT_EQ(Probe(107, paradox), 1);
    // The Paradox rule does not touch connection strings, which the DAO probe claims as well.
    EXPECT_EQ(Probe(107, "ODBC;DSN=x"), 1);
    RegisterStandardOrder();
    // The same file as before, now refused because RegisterStandardOrder has added the ADO stub.
    EXPECT_EQ(Probe(107, paradox), 0);

    // Each group of rows starts from data that is claimed and then breaks one condition at a time.
    // The Jet name matches in either letter case but needs a zero byte after it. A .db file needs
    // 87 bytes: the row for byte 57 has 57 + 1 + 29 = 87, so its length is right and the value 33
    // alone refuses it. An .ers file must say Raster and name, in quotes, a data file that exists.
    struct Case {
      int format;
      std::string name, bytes;
      int claimed;
    } cases[] = {
        {152, "a.mdb", JetHeader("Standard Jet DB", '\0'), 1},
        {152, "b.MDB", JetHeader("STANDARD JET DB", '\0'), 1},
        {152, "c.mdb", JetHeader("Standard Jet DB", 'X'), 0},
        {152, "d.mdb", JetHeader("Standard Jet DX", '\0'), 0},
        {152, "e.txt", JetHeader("Standard Jet DB", '\0'), 0},
        {163, "f.DB", std::string(87, '\0'), 1},
        {163, "g.db", std::string(86, '\0'), 0},
        {163, "h.db", std::string(57, '\0') + "\x21" + std::string(29, '\0'), 0},  // byte 57 above 32
        {163, "i.db", std::string(4, '\0') + "\x0b" + std::string(82, '\0'), 0},   // byte 4 above 10
        {163, "j.txt", std::string(87, '\0'), 0},
        {153, "k.xls", "workbook", 1},
        {134, "l.ECW", "anything", 1},
        {134, "x.ers", "DatasetHeader Begin\n DataType\t= Raster\n DataFile = \"x.ecw\"\n", 1},
        {134, "y.ers", "DataType = Raster\nDataFile = \"y.ecw\"\n", 0},  // y.ecw does not exist
        {134, "z.ers", "DataType = Raster\nDataFile = x.ecw\n", 0},      // no quote
        {134, "w.ers", "DataType = Vector\nDataFile = \"x.ecw\"\n", 0},
    };
    // Must be written before the loop, because x.ers is claimed only if the file it names is
    // there.
    installation.Data("x.ecw", "ecw data");
    for (const Case& c : cases)
      EXPECT_EQ(Probe(c.format, installation.Data(c.name, c.bytes)), c.claimed) << c.format << " " << c.name;
    EXPECT_TRUE(Warnings().empty());
  });
}

TEST(PlugInStubTest, StubRecordsAndTheirCopies) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    RegisterStandardOrder();
    GDBInfo_s* ado = GDBGetFormatInfo(160);
    GDBInfo_s* paradox = GDBGetFormatInfo(163);
    EXPECT_STREQ(paradox->ShortName, "DB");
    EXPECT_STREQ(paradox->Description, "Corel Paradox");
    // A copied record shares the functions of the record it was made from, so loading starts from
    // the same placeholder for both; the Test function is its own.
    EXPECT_EQ(paradox->Open, ado->Open);  // the primary record's placeholder
    EXPECT_NE(paradox->Test, ado->Test);
    // Two flags in one check: the sum is 2 when both are 1, and 0 for the Paradox copy, which has
    // neither.
    EXPECT_EQ(ado->Caps.NoCreateList + ado->Caps.NoFileMask, 2);
    EXPECT_EQ(paradox->Caps.NoCreateList + paradox->Caps.NoFileMask, 0);
    EXPECT_EQ(ado->Caps.HasGeometry, 0);
    EXPECT_EQ(ado->Caps.NameIsNotPath, 1);
    EXPECT_EQ(GDBGetFormatInfo(134)->Caps.MaxChannels, 3);
    // Each stub has placeholders of its own.
    EXPECT_NE(GDBGetFormatInfo(107)->Open, ado->Open);
    EXPECT_EQ(GDBGetFormatInfo(152)->Create, GDBGetFormatInfo(107)->Create);

    // The Excel copy of the DAO stub took 153; the ADO one leaves it alone.
    GDBInfo_s before = *GDBGetFormatInfo(153);
    EXPECT_EQ(XLSADORegister(), nullptr);
    EXPECT_EQ(std::memcmp(&before, GDBGetFormatInfo(153), sizeof before), 0);
    EXPECT_EQ(GDBGetFormatInfo(153)->Open, GDBGetFormatInfo(107)->Open);
    // A DAO copy takes its number over even when taken.
    EXPECT_EQ(MDBDAORegister(), GDBGetFormatInfo(152));
    // Unlike the DAO copy above, ADO does not take over a number in use: a second call returns
    // null.
    EXPECT_EQ(ADORegister(), nullptr);

    GDBInfo_s* imagine = GDBGetFormatInfo(58);
    // Keywords are matched without regard to letter case. The list belongs to the caller, who has
    // to destroy it.
    StringList values = imagine->GetOptionKeywordValues("datatype");
    EXPECT_EQ(CountStringList(values), 4);
    EXPECT_STREQ(values[3], "4bit");
    DestroyStringList(values);
    EXPECT_STREQ(imagine->GetOptionKeywordDefault("DataType"), "DEFAULT");
    EXPECT_STREQ(GDBGetFormatInfo(134)->GetOptionKeywordDefault("Compression"), "0.0");
    // A keyword can have a default and still no list of values; null then means that there are
    // none to choose from.
    EXPECT_EQ(GDBGetFormatInfo(134)->GetOptionKeywordValues("Compression"), nullptr);
  });
}

// The Imagine stub answers its creation keywords itself: the plug-in file,
// installed or not, is not loaded for them, and each call's list is the
// caller's own.
TEST(PlugInStubTest, ImagineKeywordsComeFromTheStubWithoutLoadingThePlugIn) {
  IN_FRESH_PROCESS([] {
    // Both passes share one process, so the collected warnings carry over. The pass with the
    // library comes first and must already leave the list empty.
    for (bool installed : {true, false}) {
      SCOPED_TRACE(installed);
      Installation installation(installed ? std::initializer_list<const char*>{"eiilink"}
                                          : std::initializer_list<const char*>{});
      RegisterStandardOrder();
      StringList first = GDBGetOptionKeywords(58);
      StringList second = GDBGetOptionKeywords(58);
      ASSERT_NE(first, second);
      EXPECT_EQ(ListEntries(second), std::vector<std::string>{"DataType"});
      // Destroying the second list before the first is read shows that they share no storage.
      DestroyStringList(second);
      EXPECT_EQ(TakeList(first), std::vector<std::string>{"DataType"});
      // Asking the loader without letting it load.
      const std::string plugIn = installation.home.file("exe/eiilink_910.so");
      // With RTLD_NOLOAD, dlopen returns a handle only for a library already in the process, so
      // null means that the keyword calls did not load it.
      EXPECT_EQ(dlopen(plugIn.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
      EXPECT_TRUE(Warnings().empty());
    }
  });
}

// The first bytes of a JPEG 2000 file: the signature box, then the file
// type box naming the "jp2 " brand, padded to the probe's 32 bytes.
std::string Jp2Signature() {
  // The length 32 is needed because the text starts with zero bytes, where a plain C string would
  // end. It is the 12 bytes of the first box and the 20 (hex 14) of the second. The literal is
  // split before "ftyp" because the f would otherwise be read as another hex digit of \x14.
  return std::string(
      "\0\0\0\x0cjP  \r\n\x87\n\0\0\0\x14"
      "ftypjp2 \0\0\0\0jp2 ",
      32);
}

// Pads with spaces to exactly size bytes, so that rows can sit on either side of the 700 byte
// limit. The size must not be below the length of the text, as the subtraction is unsigned and
// would wrap.
std::string Gml(size_t size, const char* nameSpace) {
  std::string text = std::string("<?xml version=\"1.0\"?>\n<Features xmlns:gml=\"") + nameSpace + "\">\n";
  return text + std::string(size - text.size(), ' ');
}

TEST(PlugInStubTest, JpegGmlAndMapInfoTableProbes) {
  IN_FRESH_PROCESS([] {
    Installation installation({"jp2link", "gmllink", "mitablink"});
    JP2Register();
    GMLRegister();
    MITABRegister();
    // 4 + 28 = 32 bytes, the same length as the boxed form, so the rows differ in content and not
    // in size.
    const std::string stream = std::string("\xff\x4f\xff\x51") + std::string(28, '\0');
    const char* gml = "http://www.opengis.net/gml";
    // The extension decides which content is expected: .jp2 and .jpx need the boxes, .j2k the code
    // stream, so the right bytes under the wrong name are refused. GML needs 700 bytes and the OGC
    // namespace. A .tab file needs "!table" first and then a version or charset line, in either
    // letter case, and is refused when its type is RASTER.
    struct Case {
      int format;
      std::string name, bytes;
      int claimed;
    } cases[] = {
        {172, "a.jp2", Jp2Signature(), 1},
        {172, "b.JPX", Jp2Signature(), 1},
        {172, "c.jp2", Jp2Signature().substr(0, 31), 0},  // under 32 bytes
        {172, "d.jpc", Jp2Signature(), 0},                // a code stream has no boxes
        {172, "e.J2K", stream, 1},
        {172, "f.j2k", Jp2Signature(), 0},
        {172, "g.tif", stream, 0},
        {173, "h.gml", Gml(700, gml), 1},
        {173, "i.xml", Gml(2000, gml), 1},
        {173, "j.gml", Gml(699, gml), 0},
        {173, "k.gml", Gml(700, "http://www.example.org/features"), 0},
        {137, "l.tab", "!table\n!version 300\n!charset WindowsLatin1\n", 1},
        {137, "m.TAB", "!TABLE\r\n!Charset Neutral\r\n", 1},
        {137, "n.tab", "!table\n!version 300\nDefinition Table\n  Type \"RASTER\"\n", 0},
        {137, "o.tab", "!table\n!other\n", 0},
        {137, "p.tab", "table\n!version 300\n", 0},
        {137, "q.txt", "!table\n!version 300\n", 0},
    };
    for (const Case& c : cases)
      EXPECT_EQ(Probe(c.format, installation.Data(c.name, c.bytes)), c.claimed) << c.format << " " << c.name;
    // A code stream inside another file: a missing path named by the
    // extension, "#" and one character.
    for (const auto& [name, claimed] : std::vector<std::pair<std::string, int>>{
             {"missing.jp2#1", 1}, {"missing.J2K#a", 1}, {"missing.jp2#12", 0}, {"missing.jp2", 0}})
      EXPECT_EQ(Probe(172, installation.data.file(name)), claimed) << name;
    // One entry call per library after all the probes above: later probes use what the first one
    // loaded.
    EXPECT_EQ(EntryCalls("jp2link_910.so"), 1);
    EXPECT_EQ(EntryCalls("gmllink_910.so"), 1);
    EXPECT_EQ(EntryCalls("mitablink_910.so"), 1);
    EXPECT_TRUE(Warnings().empty());
    // Loaded: the data access layer opens the files through the plug-in.
    FILE* fp = GDBOpen(installation.data.file("a.jp2").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp2type(fp), 172);
    GDBCloseHandle(fp);
  });
}

TEST(PlugInStubTest, MissingJpegPlugInRefusesItsFilesWithOneWarning) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    JP2Register();
    GMLRegister();
    // The extension fits but the content does not, so the stub refuses before it looks for the
    // library and no warning is due.
    MITABRegister();
    // Not a candidate: refused without trying the plug-in file.
    EXPECT_EQ(Probe(172, installation.Data("bad.j2k", std::string(32, 'x'))), 0);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(dlopen(installation.home.file("exe/jp2link_910.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);

    const std::string first = installation.Data("first.jp2", Jp2Signature() + std::string(100, '\0'));
    const std::string second = installation.Data("second.jp2", Jp2Signature());
    EXPECT_EQ(GDBOpen(first.c_str(), "r"), nullptr);
    EXPECT_EQ(GDBOpen(second.c_str(), "r"), nullptr);
    // Both files are refused, but the warning belongs to the plug-in file and names the first data
    // file that needed it.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Unable to find JPEG2000 support shared libraries (jp2link_910.so).\n  Open of " +
                                 first + " failed.\n"),
              std::string::npos)
        << Warnings()[0];
    // A create without the plug-in makes nothing.
    EXPECT_EQ(GDBGetFormatInfo(172)->Create(installation.data.file("new.jp2").c_str(), 8, 8, 1, 1, ""), nullptr);
    // A real JPEG 2000 file, as GDAL's OpenJPEG driver writes it, is
    // refused the same way (the warning was given once already).
    if (std::system("gdal_translate --formats 2>/dev/null | grep -q JP2OpenJPEG") == 0) {
      const std::string real = installation.data.file("real.jp2");
      // The source image is 4 by 4 with one byte per pixel, hence the 16 bytes after the header.
      CommandOutput("gdal_translate -q -of JP2OpenJPEG " +
                    ShellWord(installation.Data("grey.pgm", "P5 4 4 255\n" + std::string(16, '\x40'))) + " " +
                    ShellWord(real));
      // Makes sure that GDAL wrote a boxed file before the refusal is tested: bytes 0 to 3 hold
      // the length of the first box and bytes 4 to 7 its type.
      ASSERT_EQ(ReadFile(real).substr(4, 4), "jP  ");
      EXPECT_EQ(GDBOpen(real.c_str(), "r"), nullptr);
      EXPECT_EQ(Warnings().size(), 1u);
    }

    // The GML stub's Open says the format is not registered.
    EXPECT_FALSE(IMPTrap([&] { GDBGetFormatInfo(173)->Open("/data/roads.gml", "r"); }));
    EXPECT_EQ(imp_errno, -1);
    EXPECT_NE(std::strstr(imp_errstring, "Cannot open /data/roads.gml. This format has not been correctly registered."),
              nullptr)
        << imp_errstring;
  });
}

TEST(PlugInStubTest, JpegGmlAndMapInfoTableRecords) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    GDBInfo_s* jp2 = JP2Register();
    GDBInfo_s* gml = GMLRegister();
    GDBInfo_s* tab = MITABRegister();
    ASSERT_TRUE(jp2 && gml && tab);
    EXPECT_EQ(JP2Register(), nullptr);  // the number is taken
    EXPECT_STREQ(jp2->ShortName, "JP2");
    EXPECT_STREQ(jp2->Description, "JPEG 2000");
    EXPECT_STREQ(gml->ShortName, "GML");
    EXPECT_STREQ(gml->Description, "OGC GML");
    EXPECT_STREQ(tab->ShortName, "TAB");
    EXPECT_STREQ(tab->Description, "MapInfo Table's");
    // These two Open placeholders return null without an error or a warning, unlike the GML one.
    EXPECT_EQ(jp2->Open("x.jp2", "r"), nullptr);
    EXPECT_EQ(tab->Open("x.tab", "r"), nullptr);
    EXPECT_EQ(gml->GetLayer(nullptr, 1), nullptr);
    EXPECT_EQ(tab->GetLayer(nullptr, 1), nullptr);
    // Four values in one check: they add up to 4 when each is 1.
    EXPECT_EQ(tab->Caps.NoImageCreate + tab->Caps.MaxChannels + tab->Caps.CapWord19 + tab->Caps.CapWord20, 4);

    // The lists are compared as a whole, so the order of the keywords counts too.
    EXPECT_EQ(TakeList(jp2->GetOptionKeywords()),
              (std::vector<std::string>{"Lossless", "QualityPercent", "Rweight", "ROI"}));
    EXPECT_EQ(TakeList(jp2->GetOptionKeywordValues("lossless")), (std::vector<std::string>{"Y", "N"}));
    // ROI is offered as a keyword but has neither a list of values nor a default, so callers must
    // be ready for null from both functions.
    EXPECT_EQ(jp2->GetOptionKeywordValues("ROI"), nullptr);
    EXPECT_STREQ(jp2->GetOptionKeywordDefault("Lossless"), "N");
    EXPECT_STREQ(jp2->GetOptionKeywordDefault("QualityPercent"), "20");
    EXPECT_STREQ(jp2->GetOptionKeywordDefault("Rweight"), "7");
    EXPECT_EQ(jp2->GetOptionKeywordDefault("ROI"), nullptr);
    EXPECT_TRUE(Warnings().empty());
  });
}

}  // namespace

}  // namespace pluginstubs_test
