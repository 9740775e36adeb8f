/*
 * Checks how projection records are normalised in place, how the grid unit of a record or text is
 * settled, and how user projections are read from definition files and found again by name. The
 * first two tests call the library directly on records they fill in. The last one writes its own
 * definition files, points the library at them and then looks at the resulting list, so that work
 * must be set up before the first lookup and runs in a process of its own.
 */
#include "base/proj/userproj.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "projtest.h"
#include "testsupport.h"

namespace userproj_test {

namespace {

TEST(ProjNormalize, TransverseMercatorThatIsAUTMZone) {
  ProjInfo_t tm = Make("TM D122");
  tm.parms[2] = -123;
  tm.parms[6] = 500000;
  tm.parms[8] = 0.9996;
  tm.ul_x = 100;
  tm.pixel_y = -30;
  // Copied before the call, because ProjNormalize rewrites the record it is given; the second
  // check must start from the same TM values.
  ProjInfo_t other = tm;
  EXPECT_EQ(ProjNormalize(&tm), 1);
  EXPECT_STREQ(tm.geosys, "UTM    10   D122");
  EXPECT_EQ(tm.ul_x, 100);
  EXPECT_EQ(tm.pixel_y, -30);

  // Scale alone decides here. The meridian of -123 fits zone 10, (-123 + 183) / 6, but 0.9995 is
  // not the UTM scale, so the string must stay TM.
  other.parms[8] = 0.9995;
  EXPECT_EQ(ProjNormalize(&other), 0);
  EXPECT_STREQ(other.geosys, "TM          D122");

  // The 10,000 km false northing keeps the zone in the southern hemisphere.
  ProjInfo_t south = Make("TM D000");
  south.parms[2] = -123;
  south.parms[6] = 500000;
  south.parms[7] = 10000000;
  south.parms[8] = 0.9996;
  ASSERT_EQ(ProjNormalize(&south), 1);
  EXPECT_STREQ(south.geosys, "UTM    10 C D000");
  // Converting the renamed record must bring back the false northing, which the UTM string carries
  // only through its row letter C.
  ASSERT_EQ(ZYQ2GCTP(&south), 9);
  EXPECT_EQ(south.gctp_parms[7], 10000000);

  // A record in feet is not a UTM zone in metres.
  ProjInfo_t feet = Make("TM D000");
  feet.parms[2] = -123;
  feet.parms[6] = 500000;
  feet.parms[8] = 0.9996;
  strcpy(feet.grid_units, "FOOT");
  EXPECT_EQ(ProjNormalize(&feet), 0);
}

TEST(GridUnits, GrantedUnitsAndFactors) {
  ProjInfo_t spaf = Make("SPAF 2401 D-01");
  EXPECT_EQ(ProjInfoGridUnits(&spaf), 1);
  EXPECT_STREQ(spaf.grid_units, "FOOT");
  EXPECT_EQ(spaf.gctp_units, 1);

  // A foot that has its own units code keeps a factor of 1.0, whereas the international foot below
  // is expected with 0.3048, its length in metres.
  ProjInfo_t lcc = Make("LCC D000");
  strcpy(lcc.grid_units, "FOOT");
  EXPECT_EQ(ProjInfoGridUnits(&lcc), 1);
  EXPECT_STREQ(lcc.grid_units, "FOOT");
  EXPECT_EQ(lcc.gctp_units, 1);
  EXPECT_EQ(lcc.units_factor, 1.0);

  ProjInfo_t cass = Make("CASS");
  strcpy(cass.grid_units, "INTL FOOT");
  EXPECT_EQ(ProjInfoGridUnits(&cass), 1);
  EXPECT_EQ(cass.units_factor, 0.3048);
  EXPECT_EQ(cass.gctp_units, 5);

  ProjInfo_t odd = Make("LCC D000");
  // Changing the factor without touching the unit name is expected to be refused.
  odd.units_factor = 2;
  EXPECT_EQ(ProjInfoGridUnits(&odd), 0);

  char text[17] = "";
  // The text is both input and output. The projection outranks the requested code: 4 is asked for,
  // but a UTM string yields 2 and METRE.
  EXPECT_EQ(ProcessGridUnits(4, "UTM 11 D000", text), 2);
  EXPECT_STREQ(text, "METRE");
  // With -1 as the code the text makes the choice, in either case and in the plural, and comes
  // back in its standard spelling.
  strcpy(text, "intl feet");
  EXPECT_EQ(ProcessGridUnits(-1, "TM D000", text), 5);
  EXPECT_STREQ(text, "INTL FOOT");
  strcpy(text, "");
  EXPECT_EQ(ProcessGridUnits(-1, "PIXEL", text), -1);
  EXPECT_STREQ(text, "PIXEL");
  EXPECT_EQ(ProcessGridUnits(4, "LONG D000", text), 4);
  EXPECT_STREQ(text, "DEGREE");

  EXPECT_TRUE(ExpectedGridUnits(43, 1));
  EXPECT_FALSE(ExpectedGridUnits(43, 2));
  EXPECT_TRUE(ExpectedGridUnits(5, 7));
}

// Definition files are read once per process, so these run in a child
// started from the test program.
int DefinitionFilesInChild() {
  TempDir home;
  std::string etc = home.path() + "/etc";
  if (mkdir(etc.c_str(), 0755) != 0) return 2;
  WriteFile(etc + "/ellips.txt",
            "E009 \"Airy 1830\" 6377563.396 6356256.91\n"
            "E010 \"Modified Everest\" 6377304.063 6356103.039\n");
  // Same name as a block in the working directory's file, but with a false easting of 1 and no
  // latitude, so the test can tell which definition won.
  WriteFile(etc + "/userproj.txt",
            "ProjectionName MYTM\n"
            "MapUnits \"TM E009\"\n"
            "TrueOriginLongitude 2 W\n"
            "FalseEasting 1\n");
  TempDir work;
  // Each ProjectionName opens a new block. The blocks mix accepted spellings, such as a colon
  // after the keyword, a trailing comment and "2d W" for -2, with values that must drop their
  // block.
  WriteFile(work.file("userproj.txt"),
            "! a comment line\n"
            "ProjectionName MYTM\n"
            "MapUnits \"TM E009\"\n"
            "TrueOriginLongitude 2d W\n"
            "TrueOriginLatitude : 49 N\n"
            "Scale 0.9996012717\n"
            "FalseEasting 400000  ! metres\n"
            "FalseNorthing -100000\n"
            "ProjectionName VERYLONGNAMEXYZ\n"
            "MapUnits LCC\n"
            "1stStandardParallel 33\n"
            "Scale 0.9996\n"
            "ProjectionName BADEAST\n"
            "MapUnits TM\n"
            "FalseEasting 500000 300\n"
            "ProjectionName OBLIQ\n"
            "MapUnits OM\n"
            "Azimuth 270\n"
            "ProjectionName NEGAZ\n"
            "MapUnits OM\n"
            "Azimuth -5\n"
            "ProjectionName HUGESAT\n"  // no int holds the number
            "MapUnits SOM\n"
            "LandsatNumber 1e300\n"
            "ProjectionName NANAZ\n"
            "MapUnits OM\n"
            "Azimuth nan\n"
            "ProjectionName LSAT\n"
            "MapUnits SOM\n"
            "LandsatNumber 5.7\n"
            "LandsatPath 233\n"
            "ProjectionName CASSFT\n"
            "MapUnits CASS\n"
            "Units FEET\n"
            "ProjectionName ALIAS\n"
            "MapUnits \"UTM 11 D122\"\n");
  // Directory, ZYQHOME and warning handler have to be in place before GetUserProjections, since
  // the files are read just once.
  if (chdir(work.path().c_str()) != 0) return 2;
  setenv("ZYQHOME", home.path().c_str(), 1);
  // Static, so that the handler lambda can append to it without a capture.
  static std::string warnings;
  InstallIMPWarningHandler([](const char* text) { warnings += text; });

  int fails = 0;
  // Failures are counted, not fatal, so one run reports each broken check. The function returns 1
  // for those and 2 when the set-up fails.
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      fprintf(stderr, "failed: %s\n", what);
      fails++;
    }
  };
  UserProjection_t** list = GetUserProjections();
  int count = 0;
  while (list[count]) count++;
  std::string names;
  for (int i = 0; i < count; i++) names += std::string(list[i]->name) + " ";
  // The working file names ten projections; BADEAST, NEGAZ, HUGESAT and NANAZ are rejected, which
  // leaves six. MYTM appears in both files but counts once.
  check(count == 6, ("MYTM VERYLONGNAM OBLIQ LSAT CASSFT ALIAS, not " + names).c_str());
  UserProjection_t* tm = FindUserProjection("mytm D000");
  check(tm && tm->proj.parms[6] == 400000 && tm->proj.parms[3] == 49 && tm->proj.parms[2] == -2,
        "later file replaces the earlier definition");
  check(tm && tm->code == 38 && strcmp(tm->proj.geosys, "TM          E009") == 0, "base string");
  check(FindUserProjection("VERYLONGNAM") != nullptr, "name cut to eleven characters");
  check(warnings.find("truncated") != std::string::npos, "truncation warned");
  // An unrecognised keyword just warns: the LCC block is still in the list.
  check(warnings.find("Scale 0.9996") != std::string::npos, "Scale in LCC not recognised");
  check(FindUserProjection("BADEAST") == nullptr, "two value words invalidate");
  check(FindUserProjection("NEGAZ") == nullptr, "negative azimuth invalidates");
  check(FindUserProjection("HUGESAT") == nullptr, "a Landsat number past any int invalidates");
  check(FindUserProjection("NANAZ") == nullptr, "an azimuth that is no number invalidates");
  UserProjection_t* lsat = FindUserProjection("LSAT");
  check(lsat && lsat->proj.lsat_number == 5 && lsat->proj.path_number == 233, "Landsat number truncated");
  UserProjection_t* om = FindUserProjection("OBLIQ");
  check(om && om->proj.parms[14] == 270.0, "azimuth above 180");
  UserProjection_t* cass = FindUserProjection("CASSFT");
  // The factor is 1200/3937, the US survey foot in metres.
  check(cass && cass->proj.units_factor == 0.3048006096012192 && cass->proj.gctp_units == 1 &&
            strcmp(cass->proj.grid_units, "FOOT") == 0,
        "units line on our own projection");

  // Room for the 16 characters of a full string, a name padded to 12 plus a 4 character earth
  // model, and the terminator.
  char out[17];
  ProjInfo_t info;
  check(DecodeGeosys("MYTM D800", out) == 38 && strcmp(out, "MYTM        D800") == 0,
        "needs parameters: name and earth model");
  // Without a units line the stored record carries no units code, so the
  // name stays in the string, with the definition's earth model.
  check(DecodeGeosys("ALIAS", out) == 2 && strcmp(out, "ALIAS       D122") == 0, "alias");
  check(DecodeGeosys("alias E012", out) == 2 && strcmp(out, "alias       E012") == 0, "alias with its own earth model");
  check(Geosys2ProjInfo(&info, "ALIAS", 0, 0, 1, 1) == 1 && strcmp(info.geosys, "UTM    11   D122") == 0,
        "record of an alias");

  check(Geosys2ProjInfo(&info, "MYTM", 0, 0, 1, -11) == 1 && strcmp(info.geosys, "TM          E009") == 0 &&
            info.parms[3] == 49 && info.pixel_y == -11,
        "record from a user projection");
  char name[17];
  // Works back from parameters to name, so info must still hold the MYTM record built just above.
  check(GetUserProjectionName(&info, name) == 1 && strcmp(name, "MYTM        E009") == 0, "name of a matching record");
  return fails ? 1 : 0;
}

TEST(UserProjections, DefinitionFiles) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(DefinitionFilesInChild(), 0); });
}

}  // namespace

}  // namespace userproj_test
