/*
 * Runs short scripts in one session and compares what they print, and the error they leave, with
 * the expected text. Each table row holds a script, its printed output and its error text, and
 * Check works through the rows. The scripts cover memory blocks, raised errors, parameter queries,
 * the last input line and point lists. The last test uses no script: it calls the C++ conversions
 * between ProjInfo_t and the script structure directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/low/prmfile.h"
#include "base/proj/projinfo.h"
#include "slvorn/vorndeclare.h"

#include "vornrun.h"

namespace vornmemory_test {

namespace {

using Memory = vorntest::Scripted;

// EAlloc, ERealloc and ECast count elements, while MEMCopy counts bytes: four integers are 16
// bytes, so a count of 32 overruns the 8 bytes of a two-integer destination and 9 overruns a
// source of the same size. ECast recounts a block in its new type, so two integers become one
// DOUBLE and four become two. After EFree the length is 0, and freeing the same variable again is
// no error.
TEST_F(Memory, BlocksAllocateResizeCopyAndFree) {
  const Case cases[] = {
      {"LOCAL INTEGER PTR Blk\nBlk = EAlloc(INT, 10)\nPRINT F$LEN(Blk), \" \", Blk(10)\nBlk(10) = 7\n"
       "Blk = ERealloc(INTEGER, 20, Blk)\nPRINT F$LEN(Blk), \" \", Blk(10), \" \", Blk(20)\nCALL EFree(Blk)\nPRINT "
       "F$LEN(Blk)\n"
       "CALL EFree(Blk)",
       "10 0\n20 7 0\n0\n", ""},
      {"LOCAL INTEGER PTR Src\nLOCAL INTEGER PTR Dst\nSrc = EAlloc(INTEGER, 4)\nDst = EAlloc(INTEGER, 4)\n"
       "Src(1) = 11\nSrc(4) = 44\nCALL MEMCopy(Src, Dst, 16)\nPRINT Dst(1), \" \", Dst(4)\nCALL EFree(Src)\nCALL "
       "EFree(Dst)",
       "11 44\n", ""},
      // A count beyond either block raises the error and writes nothing.
      {"LOCAL INTEGER PTR Src\nLOCAL INTEGER PTR Dst\nSrc = EAlloc(INTEGER, 8)\nDst = EAlloc(INTEGER, 2)\n"
       "Src(1) = 5\nCALL MEMCopy(Src, Dst, 32) ONERROR PRINT GetLastErrorMessage()\nPRINT Dst(1)\n"
       "CALL MEMCopy(Dst, Src, 9) ONERROR PRINT GetLastErrorNumber()\nCALL EFree(Src)\nCALL EFree(Dst)",
       "E605:MEMCopy() of 32 bytes exceeds the 8 bytes of its destination block.\n\n0\n605\n", ""},
      {"LOCAL BYTE PTR Raw\nRaw = EAlloc(INTEGER, 2)\nLOCAL DOUBLE PTR Seen\nSeen = ECast(DOUBLE, 1, Raw)\n"
       "PRINT F$LEN(Seen)\nCALL EFree(Raw)\nSeen = ECast(DOUBLE, 2, EAlloc(INTEGER, 4))\nSeen(2) = 2.5\n"
       "PRINT Seen(2)\nCALL EFree(Seen)",
       "1\n2.5\n", ""},
      // A variable's own storage is copied, never resized or freed under it.
      {"LOCAL INTEGER Owned(2)\nOwned(2) = 6\nLOCAL INTEGER PTR Grown\nGrown = ERealloc(INTEGER, 8, Owned)\n"
       "Grown(8) = 1\nPRINT F$LEN(Grown), \" \", Grown(2), \" \", F$LEN(Owned), \" \", Owned(2)\n"
       "LOCAL INTEGER PTR Into\nInto = Owned\nCALL EFree(Into)\nOwned(1) = 3\nCALL EFree(Grown)",
       "8 6 2 6\n", ""},
      {"PRINT EAlloc(INTEGER, 0)", "", "E600:Expecting positive numeric value as second argument to EAlloc()\n"},
      {"PRINT EAlloc(NoSuchTypeAtAll, 3)", "", "E607:Expecting data type as first argument to EAlloc()\n"},
      {"PRINT EFree(3)", "", "E600:Unable to free expression result in EFree()\n"},
      {"PRINT ECast(DOUBLE, 1, 5)", "", "E607:Expecting memory location as argument 3 of ECast()\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// An ONERROR clause handles the error, yet its number and text stay readable, which lets
// ReCastVORNError raise it again: the third script therefore shows E702 both in its output and as
// its final error. DestroyIdent has two different texts under number 601, one for a name that was
// never declared and one for a name such as PI.
TEST_F(Memory, ErrorsAreRaisedAndReadBack) {
  const Case cases[] = {
      {"CALL VORNError(700)", "", "E700:User generated error\n"},
      {"CALL VORNError(701, \"bad %s number %g\", \"tile\", 4)", "", "E701:bad tile number 4"},
      {"CALL VORNError(702, \"again\") ONERROR PRINT GetLastErrorNumber(), \" \", GetLastErrorMessage()\n"
       "CALL ReCastVORNError()",
       "702 E702:again\n", "E702:again"},
      {"LOCAL MemoryVictim\nMemoryVictim = 3\nCALL DestroyIdent(\"MemoryVictim\")\nPRINT F$PARTYP(MemoryVictim)",
       "UNDEFINED\n", ""},
      {"CALL DestroyIdent(\"NeverDeclaredAnywhere\")", "", "E601:Identifier not found in DestroyIdent().\n"},
      {"CALL DestroyIdent(\"PI\")", "", "E601:Failed to find object associated with identifier.\n"},
      {"LOCAL GeoInfo Where\nPRINT F$PARTYP(Where), \" \", F$PARTYP(NotKnownHere)", "GeoInfo UNDEFINED\n", ""},
      {"PRINT F$PARTYP(3)", "", "E600:F$PARTYP() requires a parameter argument.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Memory, ScriptAndTaskFileParameters) {
  TempDir dir;
  // Declared after dir, so it is destroyed first, before the directory it was given.
  OwnParameterFile prm(dir.path());
  // The scripts below query these two parameters, so a failed definition ends the test here. The
  // numeric one has default 5 and range 1 to 9, the values GetParDef, GetParMin and GetParMax must
  // print. The character one has no range, and GetParMin refuses it.
  ASSERT_EQ(IMPDefParm("MEMLEVEL", "level", 'N', 5, 1, 9, ""), 1);
  ASSERT_EQ(IMPDefParm("MEMLABEL", "label", 'C', 0, 0, 0, "north"), 1);
  const Case cases[] = {
      {"DEFINE MEMPN = N, 0, 10, 5, \"desc\"\nPRINT F$PARTYP(MEMPN), \" \", F$PARMIN(MEMPN), \" \", "
       "F$PARMAX(MEMPN), \" \", F$PARDEF(MEMPN)",
       "N 0 10 5\n", ""},
      {"LOCAL Plain\nPRINT F$PARMIN(Plain)", "", "E600:F$PARMIN requires a numeric parameter argument.\n"},
      {"PRINT GetParType(\"MEMLEVEL\"), GetParType(\"MEMLABEL\"), \" \", GetParMin(\"MEMLEVEL\"), \" \", "
       "GetParMax(\"MEMLEVEL\"), \" \", GetParDef(\"MEMLEVEL\"), \" \", GetParDef(\"MEMLABEL\")",
       "NC 1 9 5 north\n", ""},
      {"PRINT GetParMin(\"MEMLABEL\")", "", "E600:GetParMin requires a numeric parameter argument.\n"},
      {"PRINT GetParType(\"NOSUCHKEY\")", "", "E600:GetParType() requires a parameter argument.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Memory, LastInputLineIsKept) {
  // The line has to be queued before the script runs, because INPUT takes it from there. F$INPUT()
  // then gives back the whole line, its space included.
  input.push_back("typed words");
  EXPECT_EQ(Printed("LOCAL $T\nINPUT $T\nPRINT \"[\", F$INPUT(), \"]\"\n"), "[typed words]\n");
}

TEST_F(Memory, PointListsAreTransformedInPlace) {
  const Case cases[] = {
      {"LOCAL DOUBLE From(6)\nLOCAL DOUBLE To(6)\nLOCAL DOUBLE Pts(2)\n"
       "From(1) = 0\nFrom(2) = 0\nFrom(3) = 10\nFrom(4) = 0\nFrom(5) = 0\nFrom(6) = 10\n"
       "To(1) = 100\nTo(2) = 200\nTo(3) = 120\nTo(4) = 200\nTo(5) = 100\nTo(6) = 220\n"
       "Pts(1) = 5\nPts(2) = 5\nPRINT GCPPolyTransform(1, 3, From, To, 1, Pts), \" \", Pts(1), \" \", Pts(2)",
       "1 110 210\n", ""},
      {"LOCAL DOUBLE One(2)\nPRINT GCPPolyTransform(1, 1, One, One, 1, One)", "0\n", ""},
      // On the zone's central meridian at the equator a UTM point is
      // (500000, 0) on any ellipsoid.
      {"LOCAL GeoInfo Geo\nLOCAL GeoInfo Zone\nGeo.Units = \"LONG E000\"\nZone.Units = \"UTM 11 E000\"\n"
       "LOCAL DOUBLE At(4)\nAt(1) = -117\nAt(2) = 0\nAt(3) = -117\nAt(4) = 0\n"
       "PRINT Reproject(Geo, Zone, 2, At), \" \", Round(At(1)), \" \", Round(At(4)), \" \", Geo.Compatible(Zone), "
       "\" \", Zone.Compatible(Zone)",
       "1 500000 0 0 1\n", ""},
      {"LOCAL GeoInfo Zone\nLOCAL DOUBLE Pair(2)\nPRINT Zone.Compatible(Pair)", "",
       "E600:Expecting GeoInfo structure in Compatible() argument.\n"},
      {"LOCAL GeoInfo A\nLOCAL GeoInfo B\nLOCAL DOUBLE Short(3)\nPRINT Reproject(A, B, 2, Short)", "",
       "E605:There are only 1.5 points in the passed point list, but\nyou have requested that 2 points be "
       "processed.\n"},
      {"LOCAL GeoInfo A\nLOCAL DOUBLE Pts(2)\nPRINT Reproject(Pts, A, 1, Pts)", "",
       "E600:Expecting GeoInfo structure in Reproject() 1st argument.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Memory, GeoInfoKeepsAUtmDescription) {
  ProjInfo_t utm;
  // Sets up the whole structure before the fields that matter here are overwritten.
  InitProjInfo(&utm, 0);
  std::snprintf(utm.geosys, sizeof utm.geosys, "%s", "UTM    11 S E000");
  utm.ul_x = 500000;
  utm.ul_y = 4100000;
  utm.pixel_x = 30;
  utm.pixel_y = -30;
  void* structure = VORNAllocateObjects(VT_GeoInfo, 1);
  ASSERT_NE(structure, nullptr);
  // The raster size, 100 by 50, must be the same in both directions for the corner and pixel size
  // to come back unchanged.
  ProjInfoToGeoInfo(&utm, structure, 100, 50);
  ProjInfo_t back;
  GeoInfoToProjInfo(structure, &back, 100, 50);
  // An exact match, so the run of spaces inside the projection string has to survive the round
  // trip too.
  EXPECT_STREQ(back.geosys, utm.geosys);
  EXPECT_DOUBLE_EQ(back.ul_x, utm.ul_x);
  EXPECT_DOUBLE_EQ(back.ul_y, utm.ul_y);
  EXPECT_DOUBLE_EQ(back.pixel_x, utm.pixel_x);
  EXPECT_DOUBLE_EQ(back.pixel_y, utm.pixel_y);
  EXPECT_TRUE(ProjCompatible(&back, &utm));
  // The type and count repeat those of the allocation above.
  VORNFreeObjects(structure, VT_GeoInfo, 1);
}

}  // namespace

}  // namespace vornmemory_test
