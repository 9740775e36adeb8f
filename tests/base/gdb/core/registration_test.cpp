/*
 * Checks which formats end up registered, and how the stubs for late-loaded plug-ins recognise,
 * load and refuse data sets. Registration changes state shared by the whole process, so the tests
 * do their work inside IN_FRESH_PROCESS. Inside it an Installation comes first, then the register
 * calls, then GDBGetFormatInfo, Probe or GDBOpen on the resulting records. Warnings() collects
 * what the stubs reported, and counters kept by the test plug-ins tell how often a module was
 * entered.
 */
#include "base/gdbfrmts/registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/symbols.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace registration_test {

namespace {

using plugininstall::Counter;
using plugininstall::Probe;
using plugininstall::Warnings;

// A registry and an environment of the installation's own, set up before
// it.
struct OwnRegistry {
  // The folder has to be declared before registryDir, because members are built in order and the
  // next line already uses its path.
  TempDir registry;
  ScopedEnv registryDir{"ZYQ_REGISTRY_DIR", registry.path().c_str()};
  // Both switches start out absent, so a setting in the environment of whoever runs the tests
  // cannot register formats 70 or 174.
  ScopedEnv oracle{"ORACLE_HOME", nullptr}, sds{"SDS_ENABLED", nullptr};
};

// An installation of the deferred plug-in library ("tifflink" becomes
// exe/tifflink_910.so).
struct Installation : OwnRegistry, plugininstall::PlugInInstallation {
  // Bases are built in the order listed, so the private registry and environment are in place
  // before the plug-in installation is set up.
  explicit Installation(std::initializer_list<const char*> plugIns)
      : PlugInInstallation(ZYQ_TEST_DEFERREDLINK, plugIns) {}
  // mkdir makes one level only and its result is not looked at: a parent such as "dted" must be
  // made before "dted/w001", and a folder that already exists is simply returned.
  std::string Folder(const std::string& name) const {
    mkdir(data.file(name).c_str(), 0755);
    return data.file(name);
  }
};

// The plug-in module's counters, once it is loaded.
int EntryCalls(const char* file) { return Counter(file, "ZYQTestDeferredEntryCalls"); }
int TableTests() { return Counter("oralink_910.so", "ZYQTestDeferredTableTests"); }

// Calls the register functions directly instead of through the lists, so the Oracle format is
// present even though ORACLE_HOME is unset.
void RegisterEveryStub() {
  for (auto reg : {OGDIRegister, ORARegister, RPFRegister, SDERegister, SDSRegister, SDTSRegister, SIDRegister,
                   TDBRegister, TitanRegister, VTXRegister, URLRegister, WCSRegister, WMSRegister})
    reg();
}

TEST(RegistrationTest, BuiltDriversRegisterWithTheirCodesAndConditionalOnesStayAway) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    // No plug-in is installed here, so the records checked below must come from registration
    // alone, without loading a module.
    EXPECT_EQ(CheapRegister(), 0);
    struct Case {
      int format;
      const char* shortName;
      const char* description;
    };
    // Names are compared exactly, including case, so "vtx" in small letters is intended. Number
    // 153 is the slot that more than one driver would fill, and its record is looked at again
    // below.
    const Case cases[] = {
        {3, "ZYQ", "ZYQDSK"},
        {7, "TIF", "TIFF 6.0"},
        {8, "RAW", "Raw Image (user described)"},
        {33, "DGN", "MicroStation Design"},
        {58, "IMG", "Erdas Imagine Image"},
        {63, "vtx", "VEMBL Internal Vectors"},
        {74, "AVH", "NOAA-AVHRR Data Format"},
        {107, "DAO", "Data Access Objects"},
        {118, "OGD", "OGDI Data Server"},
        {125, "SID", "MrSID Raster"},
        {133, "DDF", "SDTS Catalog Directory Files"},
        {134, "ECW", "ER Mapper Compressed Raster"},
        {152, "MDB", "Microsoft Access"},
        {153, "XLS", "Microsoft Excel"},
        {154, "SDE", "ESRI SDE"},
        {158, "BIG", "BigIdea"},
        {160, "ODBC", "ODBC"},
        {163, "DB", "Corel Paradox"},
        {164, "WMS", "OGC Web Map Server"},
        {166, "URL", "OGC URL"},
        {167, "WCS", "OGC Web Coverage Server"},
        {180, "FAK", "Fake File"},
        {181, "RPF", "RPF File"},
    };
    for (const Case& c : cases) {
      const GDBInfo_s* record = GDBGetFormatInfo(c.format);
      // ASSERT leaves the lambda here, so a missing record is reported by its number and not
      // dereferenced on the next line.
      ASSERT_NE(record, nullptr) << c.format;
      EXPECT_STREQ(record->ShortName, c.shortName) << c.format;
      EXPECT_STREQ(record->Description, c.description) << c.format;
    }
    // Excel workbooks go to the DAO plug-in in the standard order (the
    // DAO copy brings the Create forwarder, the ODBC record has none).
    EXPECT_NE(GDBGetFormatInfo(153)->Create, nullptr);
    // Without an Oracle home, SDS_ENABLED or the SDS and Titan plug-ins.
    for (int format : {70, 174, 177, 178}) EXPECT_EQ(GDBGetFormatInfo(format), nullptr) << format;
    // With format 70 absent no other driver may claim an Oracle connection text, and declining it
    // must not cause a warning either.
    EXPECT_EQ(GDBTestOpen("ORA:parcels"), 0);
    EXPECT_TRUE(Warnings().empty());
  });
}

TEST(RegistrationTest, ElevationImageGridAndInterchangeFormatsTakeTheirSlots) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    EXPECT_EQ(CheapRegister(), 0);
    struct Case {
      int format;
      const char* shortName;
      const char* description;
    };
    // These formats also register with no plug-in installed. The short names vary in case and are
    // compared as they stand.
    const Case cases[] = {
        {20, "DEM", "USGS DEM (Optional)"},
        {22, "DOQ", "USGS DOQ pre-mid-1997"},
        {101, "DO2", "USGS DOQ post-mid-1997 (.doq)"},
        {87, "DTE", "GDE Digital Terrain Model"},
        {38, "ADRG", "ARC Digitized Raster Graphics CD"},
        {95, "SPS", "Canadian SpotSAR"},
        {47, "GRD", "Arc/Info Grid (ASCII)"},
        {83, "NET", "Arc/Info UNGENERATETIN"},
        {155, "lvc", "NIMA DFAD (lvc)"},
        {48, "CCG", "CCOGIF 2.3"},
        {97, "ORB", "ORBIMAGE SeaWiFS Data Format"},
        {150, "TIL", "TYRNTileLayer format"},
        {117, "tbb", "VEMBL Internal Point/Table"},
        {81, "MAP", "VEMBL Raster Quadtree"},
        {31, "SQD", "Siemens SICAD"},
        {61, "NTX", "Binary NTX format"},
        {29, "SPL", "Spectral Library"},
        {19, "SPC", "ISDAS Spectra"},
        {80, "PLT", "Geosoft Neutral Plot File"},
    };
    for (const Case& c : cases) {
      const GDBInfo_s* record = GDBGetFormatInfo(c.format);
      ASSERT_NE(record, nullptr) << c.format;
      EXPECT_STREQ(record->ShortName, c.shortName) << c.format;
      EXPECT_STREQ(record->Description, c.description) << c.format;
    }
    // The tile layer format is never offered for new files.
    EXPECT_EQ(GDBGetFormatInfo(150)->Caps.NoCreateList, 1);
    // Without the tiled image library's plug-in the Socet Set formats stay
    // away, quietly.
    for (int format : {88, 89, 90}) EXPECT_EQ(GDBGetFormatInfo(format), nullptr) << format;
  });
}

TEST(RegistrationTest, OracleSdsAndTitanRegisterOnlyWhenTheirSwitchesAreFound) {
  // One way of switching a format on or off. The arrange step gets the finished installation and
  // runs before registration, and all the listed formats must then be present, or all absent, as
  // the registered flag says.
  struct Case {
    const char* what;
    void (*arrange)(const Installation&);
    std::vector<int> formats;
    bool registered;
  };
  const Case cases[] = {
      {"ORACLE_HOME in the environment",
       [](const Installation&) { setenv("ORACLE_HOME", "/opt/oracle", 1); },
       {70},
       true},
      {"ORACLE_HOME in the registry",
       [](const Installation&) {
         // The last part of the path is the value's name, and it must be ORACLE_HOME. The
         // counter-case below stores the same text under HOME, which does not switch format 70 on.
         ASSERT_EQ(IMPSetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\ORACLE_HOME", "/opt/oracle"), 1);
       },
       {70},
       true},
      {"another Oracle value in the registry",
       [](const Installation&) { IMPSetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\HOME", "/opt/oracle"); },
       {70},
       false},
      {"SDS_ENABLED set, even empty", [](const Installation&) { setenv("SDS_ENABLED", "", 1); }, {174}, true},
      {"the SDS plug-in installed", [](const Installation& i) { i.Install("sdslink"); }, {174}, true},
      {"the Titan plug-in installed", [](const Installation& i) { i.Install("titanlink"); }, {178, 177}, true},
      {"the Titan plug-in under another release",
       [](const Installation& i) { WriteFile(i.home.file("exe/titanlink_900.so"), "x"); },
       {178, 177},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: building the installation clears the switches, so arranging earlier would
    // be undone, and the lists run once in a process, so arranging after ALLRegister would have no
    // effect. A new process for each case keeps one case's records from the next.
    IN_FRESH_PROCESS([&] {
      Installation installation({});
      c.arrange(installation);
      EXPECT_EQ(ALLRegister(), 0);
      for (int format : c.formats) EXPECT_EQ(GDBGetFormatInfo(format) != nullptr, c.registered) << format;
    });
  }
}

TEST(RegistrationTest, EachListRunsOnceAndTheFirstRegistrationOfANumberWins) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    // The first run finds no ORACLE_HOME, so format 70 is passed over, and the list still counts
    // as having run.
    ImageRegister();
    EXPECT_EQ(GDBGetFormatInfo(70), nullptr);
    // The raster list has run: a second call registers nothing, not even
    // what is now switched on.
    setenv("ORACLE_HOME", "/opt/oracle", 1);
    ImageRegister();
    EXPECT_EQ(GDBGetFormatInfo(70), nullptr);

    // Formats of both lists keep the records the raster list made.
    GDBInfo_s* sdts = GDBGetFormatInfo(133);
    ASSERT_NE(sdts, nullptr);
    // The record is marked in place through the pointer. If the vector list replaced or refilled
    // record 133, the usual description would come back and the check after VectorRegister would
    // fail.
    sdts->Description = "as the raster list left it";
    VectorRegister();
    EXPECT_STREQ(GDBGetFormatInfo(133)->Description, "as the raster list left it");
    // Format 70 appears now because the vector list also holds it, had not run before, and finds
    // ORACLE_HOME set. Running once is therefore counted for each list by itself.
    EXPECT_NE(GDBGetFormatInfo(70), nullptr);
    EXPECT_NE(GDBGetFormatInfo(160), nullptr);
    EXPECT_EQ(ALLRegister(), 0);
  });
}

TEST(RegistrationTest, CallableOpenRegistersTheNativeDriverItself) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    // Set up as soon as the library is loaded, before any registration.
    GDBNativeRegisterFunc installed = GDBSetNativeRegisterFunc(nullptr);
    // The setter hands back the function it replaces, so storing null is the way to read the
    // current one.
    EXPECT_EQ(installed, IDBRegister);
    // The function has to be put back, since no register function is called in this test and
    // gdbope_ below depends on this one to make the native format known.
    GDBSetNativeRegisterFunc(installed);

    // The callable names are 64 characters wide: the file is named from
    // its own folder.
    InFolder working(installation.data.path());
    const std::string path = "n.zyq";
    // The file is made and closed first, so that gdbope_ opens a complete file from disk.
    FILE* created = IDBCreate(path.c_str(), 4, 4, 1, 0, 0, 0, "");
    ASSERT_NE(created, nullptr);
    IDBClose(created);
    char name[64];
    // The name is padded with blanks and has no terminating zero, as a Fortran caller would pass
    // it: "n.zyq" fills 5 characters and 59 blanks follow.
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, path.data(), path.size());
    int unit = -1;
    // IMPTrap gives false when the call inside raises an error. The message may be null, so it is
    // replaced by an empty text before being streamed.
    ASSERT_TRUE(IMPTrap([&] { gdbope_(name, "READ", &unit); })) << (imp_errstring ? imp_errstring : "");
    // The caller gets a unit number and not a FILE pointer, so it is turned back into one before
    // its type is read. Type 3 is the number under which the ZYQ format registers.
    EXPECT_EQ(fp2type(FHandle2fp(unit)), 3);
    gdbclo_(&unit);
  });
}

TEST(DeferredStubTest, MissingTiffPlugInIsWarnedOnceAndItsFilesAreNotOpened) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    EXPECT_EQ(ALLRegister(), 0);
    // The explicit length of 8 is needed because the header contains zero bytes, at which a plain
    // literal would be cut. "II*" with a zero after it marks a little-endian TIFF, and "MM", zero,
    // "*" in the second file a big-endian one, so both byte orders are tried.
    const std::string first = installation.Data("first.tif", std::string("II*\0\x08\0\0\0", 8));
    const std::string second = installation.Data("second.tif", std::string("MM\0*\0\0\0\x08", 8));
    EXPECT_EQ(GDBOpen(first.c_str(), "r"), nullptr);
    // The missing plug-in is an ordinary failed open: a null result with error 177, and no raised
    // error that would need IMPTrap.
    EXPECT_EQ(imp_errno, 177);
    EXPECT_EQ(GDBOpen(second.c_str(), "r"), nullptr);
    // The second open failed as well but added no warning. ASSERT is used because the next check
    // indexes the first entry.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Unable to find TIFF support shared libraries (tifflink_910.so).\n  Open of " + first +
                                 " failed.\n"),
              std::string::npos)
        << Warnings()[0];
    // A create of the format without its plug-in makes nothing.
    const std::string made = installation.data.file("made.tif");
    EXPECT_EQ(GDBGetFormatInfo(7)->Create(made.c_str(), 8, 8, 1, 1, ""), nullptr);
    EXPECT_FALSE(DKCheck(made.c_str()));
    // The refused create stays silent too, as the one warning for this plug-in has already been
    // given.
    EXPECT_EQ(Warnings().size(), 1u);
  });
}

TEST(DeferredStubTest, PlugInIsLoadedOnFirstUseAndServesTheFirstOpen) {
  IN_FRESH_PROCESS([] {
    Installation installation({"tifflink"});
    EXPECT_EQ(ALLRegister(), 0);
    const GDBInfo_s* tiff = GDBGetFormatInfo(7);
    // The plug-in's own Open is looked up directly to have something to compare with. Looking it
    // up must not fill the record, which still holds the stub's Open on the next line.
    void* pluginOpen = IMPGetSymbol("tifflink_910.so", "ZYQTestDeferredOpen");
    EXPECT_NE(reinterpret_cast<void*>(tiff->Open), pluginOpen);

    FILE* fp = GDBOpen(installation.Data("a.tif", std::string("II*\0", 4)).c_str(), "r");
    // This open takes the record from stub to plug-in: the module is loaded, its functions are put
    // into the same record, and the file is then served by them.
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(fp2type(fp), 7);
    // The pointer fetched before loading sees the new Open, so the record is filled in place and
    // callers may hold on to it.
    EXPECT_EQ(reinterpret_cast<void*>(tiff->Open), pluginOpen);
    FILE* second = GDBOpen(installation.Data("b.tif", std::string("MM\0*", 4)).c_str(), "r");
    EXPECT_EQ(fp2type(second), 7);
    // Two files were opened but the module's entry ran once, because the second open found the
    // record already filled.
    EXPECT_EQ(EntryCalls("tifflink_910.so"), 1);

    // Creating goes to the plug-in's Create now.
    const std::string made = installation.data.file("made.tif");
    FILE* created = GDBGetFormatInfo(7)->Create(made.c_str(), 8, 8, 1, 1, "");
    EXPECT_EQ(fp2type(created), 7);
    EXPECT_TRUE(DKCheck(made.c_str()));
    EXPECT_EQ(EntryCalls("tifflink_910.so"), 1);
    EXPECT_TRUE(Warnings().empty());
    // All three handles are closed through GDBCloseHandle, the created file included.
    for (FILE* open : {fp, second, created}) GDBCloseHandle(open);
  });
}

TEST(DeferredStubTest, ProbesRecogniseTheirDataSets) {
  IN_FRESH_PROCESS([] {
    Installation installation({"ogdilink", "oralink", "rpflink", "sdelink", "sdslink", "sdtslink", "mrsidlink",
                               "tifflink", "titanlink", "toplink", "urllink"});
    // The plug-ins are installed before this call, and they are loaded only as the probes below
    // need them.
    RegisterEveryStub();
    const Installation& i = installation;

    // OGDI: VRF libraries (a folder holding "cat") and DTED trees.
    WriteFile(i.Folder("vmap") + "/cat", "catalogue");
    // A folder without "cat" and without any DTED content, used as the case that must be declined.
    i.Folder("empty");
    i.Folder("dted");
    const std::string dmed = i.Data("dted/DMED", "DMED");
    // The cell folder is claimed because its parent holds DMED. The readme beside it is declined,
    // so being inside a DTED tree is not enough for just any file.
    const std::string cell = i.Folder("dted/w001");
    const std::string readme = i.Data("dted/readme", "text");
    // SDTS: the catalogue module names the transfer.
    const std::string catalogue = i.Data("TR01CATD.DDF", "catalogue");
    // TR01LE01 is accepted because TR01CATD.DDF stands beside it with the same leading "TR01". The
    // XX01 file has no such catalogue and is declined.
    const std::string module = i.Data("TR01LE01.DDF", "lines");
    const std::string lone = i.Data("XX01LE01.ddf", "lines");
    // MrSID rasters and their world files.
    const std::string sid = i.Data("m.sid", "MSID raster");
    i.Data("n.sid", "no raster");
    // A world file is judged by the raster of the same name: m.sdw passes with m.sid, n.sdw fails
    // because n.sid does not hold a raster, and o.sdw fails because there is no o.sid.
    const std::string sidWorld = i.Data("m.sdw", "1.0"), otherWorld = i.Data("n.sdw", "1.0");
    const std::string loneWorld = i.Data("o.sdw", "1.0");
    // TIFF files and MapInfo tables of TIFF rasters.
    const std::string tab = i.Data("r.tab", "!table\nDefinition Table\n  File \"r.tif\"\n  Type \"RASTER\"\n");
    // This table differs from the one above in having no RASTER type line, which is what makes the
    // TIFF probe decline it.
    const std::string vectorTab = i.Data("v.tab", "!table\nDefinition Table\n  File \"v.tif\"\n");
    // The second file holds a single byte, so a probe has to cope with a file shorter than the
    // four-byte TIFF mark.
    const std::string little = i.Data("i.tif", std::string("II*\0", 4)), shortFile = i.Data("one", "I");
    // Titan rasters and raster layers with their folder.
    const std::string tmg = i.Data("t.tmg", "titan");
    const std::string layer = i.Data("l.tms", std::string("\0\0TT", 4));
    i.Folder("l.RAS");
    // The bytes equal those of l.tms, but no k.RAS folder exists, so the content alone does not
    // make a raster layer.
    const std::string bareLayer = i.Data("k.tms", std::string("\0\0TT", 4));
    // Topology files and their vectors.
    const std::string top = i.Data("v.top", " V5.000 topology"), top2 = i.Data("w.top", "v5.000 topo");
    // The version decides here: a leading blank and a capital V are accepted above, whereas v4.000
    // is not.
    const std::string oldTop = i.Data("x.top", "v4.000 topology");
    // A vector file is accepted through its topology file. For x.vtx there is an x.top, but of the
    // old version, so the pair is declined.
    const std::string vtx = i.Data("v.vtx", "vectors"), loneVtx = i.Data("x.vtx", "vectors");
    // A pair named in capitals, as older systems wrote them.
    const std::string upperTop = i.Data("U.TOP", " v5.000 topology"), upperVtx = i.Data("U.VTX", "vectors");
    // SDS files need 32 header bytes; RPF tables of contents end in "a.toc".
    const std::string sds = i.Data("s.SDS", std::string(32, 'S')), shortSds = i.Data("t.sds", std::string(31, 'S'));
    const std::string toc = i.Data("a.toc", "toc"), otherToc = i.Data("b.toc", "toc");

    // One probe of one format: the path may be a file, a folder or a connection text, and expected
    // is 1 for claimed and 0 for declined.
    struct Case {
      int format;
      std::string path;
      int expected;
    };
    // Connection texts need no file on disk: "GLTP:", "sde:", "url:" and "tiff:" are claimed by
    // their beginning, in either case, but "SDE" and "WMSX" lack the colon and are declined. For
    // Oracle, nothing but blanks after the colon means the whole database, and otherwise the part
    // after the last slash is the table, where the test plug-in knows "parcels" and not "roads". A
    // suffix such as "::Matrix:coverage" or "(Page:2)" does not stop the probe from recognising
    // the name before it.
    const Case cases[] = {
        {118, i.data.file("vmap"), 1},
        {118, i.data.file("vmap") + "::Matrix:coverage", 1},
        {118, "GLTP://server/vrf/library", 1},
        {118, i.data.file("empty"), 0},
        {118, dmed, 1},
        {118, cell, 1},
        {118, readme, 0},
        {70, "ORA:", 1},
        {70, "ora: \t", 1},
        {70, "ORA:scott/tiger@db/parcels", 1},
        {70, "ORA:scott/tiger@db/roads", 0},
        {70, "ORACLE", 0},
        {181, toc, 1},
        {181, otherToc, 0},
        {154, "sde:server/parcels", 1},
        {154, "SDE", 0},
        {174, sds, 1},
        {174, shortSds, 0},
        {133, catalogue, 1},
        {133, module, 1},
        {133, lone, 0},
        {125, sid, 1},
        {125, i.data.file("n.sid"), 0},
        {125, sidWorld, 1},
        {125, otherWorld, 0},
        {125, loneWorld, 0},
        {7, "tiff:/images/scan.tif", 1},
        {7, "scan.tif(Page:2)", 1},
        {7, tab, 1},
        {7, vectorTab, 0},
        {7, little, 1},
        {7, shortFile, 0},
        {178, tmg, 1},
        {177, layer, 1},
        {177, bareLayer, 0},
        {63, top, 1},
        {63, top2, 1},
        {63, oldTop, 0},
        {63, vtx, 1},
        {63, loneVtx, 0},
        {63, upperTop, 1},
        {63, upperVtx, 1},
        {166, "url:http://server/map", 1},
        {166, "UR", 0},
        {167, "WCS:http://server/coverage", 1},
        {164, "WMS:http://server/map", 1},
        {164, "WMSX", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Probe(c.format, c.path), c.expected) << c.format << " " << c.path;
    // With the plug-ins installed, declining a data set is a normal answer and must not warn.
    EXPECT_TRUE(Warnings().empty());
  });
}

TEST(DeferredStubTest, LoadersFollowTheirPlugInsRules) {
  IN_FRESH_PROCESS([] {
    Installation installation({"oralink", "rpflink", "urllink"});
    RegisterEveryStub();

    // The whole database is claimed without asking for a table.
    EXPECT_EQ(Probe(70, "ORA:"), 1);
    // The plug-in was loaded and the text claimed, yet the table test was not called. Naming
    // "parcels" next brings the count to 1.
    EXPECT_EQ(TableTests(), 0);
    EXPECT_EQ(Probe(70, "ORA:db/parcels"), 1);
    EXPECT_EQ(TableTests(), 1);
    // Both Oracle probes together entered the module once, so the second used what the first had
    // loaded.
    EXPECT_EQ(EntryCalls("oralink_910.so"), 1);

    // Server plug-ins are filled again for every server they accept.
    EXPECT_EQ(Probe(164, "WMS:one"), 1);
    EXPECT_EQ(Probe(164, "WMS:two"), 1);
    EXPECT_EQ(Probe(167, "WCS:three"), 1);
    // Two WMS probes and one WCS probe make three entries, counted in the one module that serves
    // both formats.
    EXPECT_EQ(EntryCalls("urllink_910.so"), 3);
    EXPECT_EQ(Probe(166, "URL:four"), 1);
    EXPECT_EQ(Probe(166, "URL:five"), 1);
    // URL follows the other rule: its two probes add a single entry, 3 + 1 = 4.
    EXPECT_EQ(EntryCalls("urllink_910.so"), 4);

    // RPF takes no part in opening until a probe has loaded its plug-in.
    EXPECT_EQ(GDBGetFormatInfo(181)->Open, nullptr);
    const std::string toc = installation.Data("a.toc", "toc");
    EXPECT_EQ(Probe(181, toc), 1);
    // The probe filled in Open, so from here on the format can take part in opening.
    EXPECT_NE(GDBGetFormatInfo(181)->Open, nullptr);
    EXPECT_EQ(Probe(181, toc), 1);
    // The second probe of the same file did not enter the module again.
    EXPECT_EQ(EntryCalls("rpflink_910.so"), 1);
    EXPECT_TRUE(Warnings().empty());
  });
}

TEST(DeferredStubTest, UnloadedOgdiAndTopologyFormatsRefuseToOpen) {
  IN_FRESH_PROCESS([] {
    Installation installation({});
    RegisterEveryStub();
    for (int format : {118, 63}) {
      // These two stubs raise an error from Open where the TIFF stub returns null, so the call has
      // to be wrapped in IMPTrap, which then gives false.
      EXPECT_FALSE(IMPTrap([&] { GDBGetFormatInfo(format)->Open("/data/set", "r"); })) << format;
      EXPECT_EQ(imp_errno, -1);
      EXPECT_NE(std::strstr(imp_errstring, "Cannot open /data/set. This format has not been correctly registered.\n"),
                nullptr)
          << imp_errstring;
    }
    // The probe of a topology file declines when its plug-in is missing,
    // so GDBOpen never reaches that Open.
    const std::string top = installation.Data("v.top", "v5.000 topology");
    EXPECT_EQ(Probe(63, top), 0);
    // Only the probe warned. The two Open calls above raised errors without adding a warning.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("VEMBL top/vtx support shared libraries (toplink_910.so)"), std::string::npos);
    // A connection text is named without its password.
    EXPECT_EQ(Probe(154, "SDE:server u=gis p=secret"), 0);
    // Another plug-in is missing now, so it gets its own warning: the limit of one applies to each
    // plug-in and not to the process.
    ASSERT_EQ(Warnings().size(), 2u);
    // Only the value after "p=" is masked. The server and the user stay readable, so the message
    // still tells which connection failed.
    EXPECT_NE(Warnings()[1].find("Open of SDE:server u=gis p=**** failed."), std::string::npos) << Warnings()[1];
  });
}

}  // namespace

}  // namespace registration_test
