/*
 * Checks that image metadata survives the trip through an XML side file and that faulty files are
 * turned down. The fixture registers a small driver whose entries live in memory per handle, so
 * the only files on disk are the XML ones in a temporary directory. Entries go in through
 * GDBSetMetaDataEntry or a handwritten document, pass through the unload or load call, and are
 * read back with GDBFetchMetaDataEntry or compared as text. Image and side file are paired by
 * name: scene.xmi goes with scene.xml.
 */
#include "base/gdb/raster/xmlmetadata.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace xmlmetadata_test {

namespace {

// An image of three channels, "<anything>.xmi" (nothing on disk), whose
// metadata lives in memory as the vector test driver keeps it.
const int kXmi = 182;

// Case is ignored so that scene.xmi and scene.XMI can be two images sharing one side file. The
// length test demands at least one character before the extension.
bool EndsXmi(const char* path) {
  size_t n = std::strlen(path);
  return n > 4 && strcasecmp(path + n - 4, ".xmi") == 0;
}
// Claims a path only when the probe found no file, since these images have nothing on disk.
int XmiTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_MISSING && EndsXmi(p->path); }
FILE* XmiOpen(const char* path, const char* mode) {
  if (!EndsXmi(path)) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kXmi, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  return fp;
}
// The entries are keyed by handle, so they go before the handle is released; otherwise a later
// image given the same address would inherit them.
int XmiClose(FILE* fp) {
  vecfakes::gData().erase(fp);
  return fpDealloc(fp);
}
int XmiChanNum(FILE*) { return 3; }

// Global because the warning handler is a lambda without captures and cannot reach the fixture. It
// outlives each test, so SetUp empties it.
std::vector<std::string> gWarnings;

class XMLMetaDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GDBInfo_s* r = GDBRegister(kXmi)) {
      std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "XMI");
      r->Test = XmiTest;
      r->Open = XmiOpen;
      r->Close = XmiClose;
      r->ChanNum = XmiChanNum;
      r->MetaDataIO = vecfakes::VecMetaData;
    }
    // Errors must return to the caller for the failing loads to be checked. The previous setting
    // is kept and put back last in TearDown, after the images are closed.
    fatal_ = IMPFatal(0);
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  }
  void TearDown() override {
    PopIMPWarningHandler();
    for (FILE* fp : opened_) GDBClose(fp);
    IMPFatal(fatal_);
  }
  FILE* OpenImage(const std::string& name) {
    FILE* fp = GDBOpen(dir_.file(name).c_str(), "r+");
    if (fp) opened_.push_back(fp);
    return fp;
  }
  std::string Get(FILE* fp, int type, int number, const char* key) {
    const char* v = GDBFetchMetaDataEntry(fp, type, number, key);
    return v ? v : "(none)";
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Set(FILE* fp, int type, int number, const char* key, const char* value) {
    ASSERT_EQ(GDBSetMetaDataEntry(fp, type, number, key, value), 0) << key;
  }
  // The first line is exactly 22 characters with its newline. The document type case below cuts it
  // off with substr(22), so the two must change together.
  std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<ZYQ-ImageMetadata xmlns=\"urn:zyq:ImageMetadata\">\n" + body +
           "</ZYQ-ImageMetadata>\n";
  }
  TempDir dir_;
  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

// Type 1 entries are global and use number 0; type 2 entries belong to the channel given as
// number. An underscore in a key becomes nesting, and a trailing number becomes an Index element:
// RadiometricTrans_Gain_1 is written as Index 1 and Gain inside RadiometricTrans.
TEST_F(XMLMetaDataTest, UnloadWritesTheLayoutAndLoadGivesTheEntriesBack) {
  FILE* fp = OpenImage("scene.xmi");
  ASSERT_NE(fp, nullptr);
  Set(fp, 1, 0, "DatasetDescription", "0.0");
  Set(fp, 1, 0, "SensorType", "Pushbroom <CCD> & more");
  Set(fp, 1, 0, "NominalTime_Month", "05");
  Set(fp, 1, 0, "FieldOfView_Left", "12.5");
  Set(fp, 2, 2, "ID", "Red");
  Set(fp, 2, 2, "ResponseProfile_Type", "Gaussian");
  Set(fp, 2, 2, "ResponseProfile_Centre", "0.560");
  Set(fp, 2, 2, "RadiometricTrans_Quantity_1", "Radiance");
  Set(fp, 2, 2, "RadiometricTrans_Gain_1", "0.5");
  ASSERT_EQ(GDBUnloadXMLMetaData(fp), 1);

  // Compared character by character, blank lines included. NumberOfBands was not set by the test:
  // it is 1 because channel 2 alone has entries, although the image has three channels.
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<ZYQ-ImageMetadata xmlns=\"urn:zyq:ImageMetadata\"\n"
      "                  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "                  xsi:schemaLocation=\"urn:zyq:ImageMetadata\n"
      "                                       ZYQImageMetadata.xsd\">\n"
      "\n<!-- *************** -->\n<!-- global metadata -->\n"
      "\n<DatasetDescription>0</DatasetDescription>\n"
      "\n<NumberOfBands>1</NumberOfBands>\n"
      "\n<SensorType>Pushbroom &lt;CCD&gt; &amp; more</SensorType>\n"
      "\n<NominalTime>\n  <Month>05</Month>\n</NominalTime>\n"
      "\n<FieldOfView>\n  <Left>12.5</Left>\n</FieldOfView>\n"
      "\n<!-- ********************** -->\n<!-- band-specific metadata -->\n"
      "<Band>\n  <StorageChannel>2</StorageChannel>\n  <ID>Red</ID>\n"
      "  <ResponseProfile>\n    <Type>Gaussian</Type>\n    <Centre>0.560</Centre>\n  </ResponseProfile>\n"
      "  <RadiometricTrans>\n    <Index>1</Index>\n    <Quantity>Radiance</Quantity>\n    <Gain>0.5</Gain>\n"
      "  </RadiometricTrans>\n</Band>\n"
      "</ZYQ-ImageMetadata>\n";
  EXPECT_EQ(ReadFile(dir_.file("scene.xml")), expected);

  // Loaded into another image of the same name, the entries come back.
  FILE* copy = OpenImage("scene.XMI");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(GDBLoadXMLMetaData(copy), 1) << imp_errstring;
  // DatasetDescription went in as 0.0 but was written as 0, so 0 comes back. The last row checks
  // that nothing spilled over to channel 1.
  struct Case {
    int type, number;
    const char* key;
    const char* value;
  } cases[] = {{1, 0, "DatasetDescription", "0"},
               {1, 0, "SensorType", "Pushbroom <CCD> & more"},
               {1, 0, "NominalTime_Month", "05"},
               {1, 0, "FieldOfView_Left", "12.5"},
               {2, 2, "ID", "Red"},
               {2, 2, "ResponseProfile_Type", "Gaussian"},
               {2, 2, "ResponseProfile_Centre", "0.560"},
               {2, 2, "RadiometricTrans_Quantity_1", "Radiance"},
               {2, 2, "RadiometricTrans_Gain_1", "0.5"},
               {2, 1, "ID", "(none)"}};
  for (const Case& c : cases) EXPECT_EQ(Get(copy, c.type, c.number, c.key), c.value) << c.key;
}

// The leading dashes of schema months and days are dropped, so --05 is stored as 05. Profile
// numbers get three decimals and a leading zero: 0.56 becomes 0.560 and .1 becomes 0.100.
TEST_F(XMLMetaDataTest, LoadingNormalisesNumbersAndSchemaDates) {
  FILE* fp = OpenImage("dates.xmi");
  WriteFile(
      dir_.file("dates.xml"),
      Document("<NominalTime><Month>--05</Month><Day>---12</Day></NominalTime>\n"
               "<Band><StorageChannel>3</StorageChannel><ID>NIR</ID>"
               "<ResponseProfile><Type>Box</Type><Centre>0.56</Centre><FWHM>.1</FWHM></ResponseProfile></Band>\n"));
  ASSERT_EQ(GDBLoadXMLMetaData(fp), 1) << imp_errstring;
  EXPECT_EQ(Get(fp, 1, 0, "NominalTime_Month"), "05");
  EXPECT_EQ(Get(fp, 1, 0, "NominalTime_Day"), "12");
  EXPECT_EQ(Get(fp, 2, 3, "ResponseProfile_Centre"), "0.560");
  EXPECT_EQ(Get(fp, 2, 3, "ResponseProfile_FWHM"), "0.100");
}

// One handle serves all the cases, so an entry stored by any failed load would still be there at
// the final check. An empty document means no side file, and an empty text matches any message,
// leaving just the error number to be compared.
TEST_F(XMLMetaDataTest, BadDocumentsStopTheLoad) {
  FILE* fp = OpenImage("bad.xmi");
  struct Case {
    const char* what;
    std::string document;
    int error;
    const char* text;
  } cases[] = {
      {"no side file", "", 3, "bad.xml"},
      {"channel beyond the image", Document("<Band><StorageChannel>4</StorageChannel><ID>x</ID></Band>\n"), 177,
       "Band number (4) not in image file"},
      {"no channel", Document("<SensorType>x</SensorType>\n"), 177, "No storage bands tag"},
      {"unknown element", Document("<Colour>x</Colour>\n"), 177, "Error at file"},
      {"other namespace", "<?xml version=\"1.0\"?><ZYQ-ImageMetadata><Band/></ZYQ-ImageMetadata>", 177,
       "Error at file"},
      {"document type",
       "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
           Document("<SensorType>&e;</SensorType>\n").substr(22),
       177, ""},
  };
  for (const Case& c : cases) {
    if (c.document.empty())
      std::remove(dir_.file("bad.xml").c_str());
    else
      WriteFile(dir_.file("bad.xml"), c.document);
    EXPECT_EQ(GDBLoadXMLMetaData(fp), 0) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.text), std::string::npos)
        << c.what << ": " << (imp_errstring ? imp_errstring : "");
  }
  // The case without a Band does hold a plain SensorType, yet its load fails without storing it.
  EXPECT_EQ(Get(fp, 1, 0, "SensorType"), "(none)");
}

// Until StorageChannel is read the current channel is -1, so the ID is aimed at layer -1 and
// refused. That costs one warning but not the load, which still returns 1, and the ID is not given
// to channel 1 afterwards.
TEST_F(XMLMetaDataTest, AnIdBeforeItsChannelIsRefusedWithAWarning) {
  FILE* fp = OpenImage("order.xmi");
  WriteFile(dir_.file("order.xml"), Document("<Band><ID>early</ID><StorageChannel>1</StorageChannel></Band>\n"));
  ASSERT_EQ(GDBLoadXMLMetaData(fp), 1) << imp_errstring;
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Layer -1 of type 2/"), std::string::npos) << gWarnings[0];
  for (int channel : {1, 2, 3}) EXPECT_EQ(Get(fp, 2, channel, "ID"), "(none)");
}

}  // namespace

}  // namespace xmlmetadata_test
