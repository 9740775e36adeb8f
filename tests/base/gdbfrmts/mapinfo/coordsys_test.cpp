// MapInfo CoordSys clauses: read from the texts of the format's examples
// and of GDAL's MapInfo writer, written and read back here and by GDAL, and
// the placement of raster TAB files compared with GDAL's.
#include "base/gdbfrmts/mapinfo/coordsys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace coordsys_test {

namespace {

// The georeferencing string with its runs of blanks made one.
std::string Squeezed(const char* text) {
  // A blank is kept only after a character that is not one, so leading blanks vanish and a
  // trailing run leaves at most a single blank for the last loop to remove.
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != ' ' || (!out.empty() && out.back() != ' ')) out += *p;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The block starts as PIXEL, so a clause that sets no system can be told from one that falls back
// to METRE.
ProjInfo_t Fresh() {
  ProjInfo_t p;
  InitProjInfo(&p, 3);
  std::strcpy(p.geosys, "PIXEL");
  return p;
}

// There is no file to continue from, so the whole clause must stand in the string. The parser may
// move the line pointer, which is dropped here; the text itself outlives the call.
ProjInfo_t Read(const std::string& clause) {
  ProjInfo_t p = Fresh();
  const char* line = clause.c_str();
  _MIFProcessCOORDSYS(nullptr, &p, 1.0, &line);
  return p;
}

// The block is taken by value, so setting the flag bit leaves the caller's flags as they were.
std::string Written(ProjInfo_t p) {
  p.flags |= 1;
  return WrittenText([&](FILE* f) { _MIFWriteCOORDSYS(f, &p, 0); });
}

// The pairs are parameter index and value; indexes not listed keep what InitProjInfo gave them.
ProjInfo_t Make(const char* geosys, std::vector<std::pair<int, double>> parms = {}) {
  ProjInfo_t p = Fresh();
  std::strcpy(p.geosys, geosys);
  for (auto& [i, v] : parms) p.parms[i] = v;
  p.flags = 1;
  return p;
}

// The terms of a PROJ string that give the projection and its parameters,
// without those of the earth model (datums the tables map to the world one
// come back on it), sorted, the two standard parallels taken as a pair in
// either order.
std::string ProjectionTerms(const std::string& proj) {
  std::vector<std::string> terms;
  std::string term;
  // The loop runs one step past the end so that the last term is closed by the same code as those
  // followed by a blank.
  for (size_t at = 0; at <= proj.size(); ++at) {
    if (at < proj.size() && proj[at] != ' ' && proj[at] != '\n') {
      term += proj[at];
      continue;
    }
    // rfind at position 0 returns 0 only for a prefix, so the negation means "starts with". Index
    // 5 is the digit: +lat_1=44 becomes +lat_s=44, and 44 with 49 then sorts the same whichever
    // came first.
    if (!term.rfind("+lat_1", 0) || !term.rfind("+lat_2", 0)) term[5] = 's';
    // Here a nonzero result means the prefix is absent, so earth model terms are left out, as are
    // the empty terms that repeated blanks produce.
    if (!term.empty() && term.rfind("+datum", 0) && term.rfind("+ellps", 0) && term.rfind("+towgs84", 0))
      terms.push_back(term);
    term.clear();
  }
  std::sort(terms.begin(), terms.end());
  std::string out;
  for (const std::string& t : terms) out += t + " ";
  return out;
}

}  // namespace

TEST(CoordSys, ClausesReadAndWritten) {
  struct Case {
    const char* clause;
    const char* geosys;
    std::vector<std::pair<int, double>> parms;
  };
  // The zone follows from the central meridian: 11 * 6 - 183 is -117. A false northing of 10000000
  // adds the row letter C, while a scale of 0.9995 instead of 0.9996 no longer fits UTM and must
  // come back as TM with its parameters kept.
  const Case reads[] = {
      {"CoordSys Earth Projection 1, 104", "LONG/LAT D000", {}},
      {"CoordSys Earth Projection 1, 62", "LONG/LAT D-01", {}},
      {"CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0", "UTM 11 D000", {}},
      {"CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 10000000", "UTM 11 C D000", {}},
      {"CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9995, 500000, 0", "TM D000", {{2, -117}, {8, 0.9995}}},
      {"CoordSys NonEarth Units \"ft\" Bounds (0, 0) (10, 10)", "FOOT", {}},
      {"CoordSys NonEarth Units \"mi\" Bounds (0, 0) (10, 10)", "METRE", {}},
      {"CoordSys NonEarth Units \"survey ft\" Bounds (0, 0) (1, 1)", "FOOT", {}},
      {"CoordSys Earth Projection 10, 104", "PIXEL", {}},
      {"CoordSys Earth Projection 99, 104", "METRE", {}},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.clause);
    const ProjInfo_t p = Read(c.clause);
    EXPECT_EQ(Squeezed(p.geosys), c.geosys);
    for (auto& [i, v] : c.parms) EXPECT_DOUBLE_EQ(p.parms[i], v) << "parameter " << i;
  }

  EXPECT_EQ(Written(Make("UTM 11 D000")),
            "CoordSys Earth Projection 8, 104, \"m\", -117.000000, 0.000000, 0.999600, "
            "500000.000000, 0.000000 ");
  EXPECT_EQ(Written(Make("UTM 11 C D000")).find("500000.000000, 10000000.000000 ") != std::string::npos, true);
  EXPECT_EQ(Written(Make("LONG/LAT D-01")), "CoordSys Earth Projection 1, 62 ");
  // D003 is written with the same datum number as D000, so this part of the system does not
  // survive a round trip.
  EXPECT_EQ(Written(Make("LONG/LAT D003")), "CoordSys Earth Projection 1, 104 ");
  EXPECT_EQ(Written(Make("METRE")), "CoordSys NonEarth\nUnits \"m\" ");
  EXPECT_EQ(Written(Make("FOOT")), "CoordSys NonEarth\nUnits \"ft\" ");
  for (const char* geosys : {"MER D000", "OM E012"}) {
    SCOPED_TRACE(geosys);
    // One set of parameters serves both projections; each clause takes those it has a place for.
    const ProjInfo_t written = Make(geosys, {{2, 10}, {3, 20}, {14, 30}, {8, 0.9}, {6, 1000}, {7, 2000}});
    const std::string clause = Written(written);
    // Comparing rfind at position 0 with 0 tests that the clause begins with this text, whatever
    // parameters follow.
    EXPECT_EQ(clause.rfind(std::strcmp(geosys, "MER D000") == 0 ? "CoordSys Earth Projection 10, 104"
                                                                : "CoordSys Earth Projection 7, 104",
                           0),
              0u)
        << clause;
    const ProjInfo_t back = Read(clause);
    // The datum E012 was written as 104, so the oblique case comes back on D000.
    EXPECT_EQ(Squeezed(back.geosys), std::strcmp(geosys, "MER D000") == 0 ? "MER D000" : "OM D000");
    EXPECT_DOUBLE_EQ(back.parms[2], 10);
  }
}

TEST(CoordSys, ClausesOfGDALsWriterAndOursInGDAL) {
  TempDir dir;
  // One point is enough, since only the coordinate system matters. The -a_srs option below labels
  // the data without reprojecting it, so 1, 2 need not lie in the area of any of the systems.
  WriteFile(dir.file("p.json"),
            "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"a\":1},"
            "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}]}");
  struct Case {
    int epsg;
    const char* geosys;
    std::vector<std::pair<int, double>> parms;
  };
  const Case cases[] = {
      {32611, "UTM 11 D000", {}},
      {4326, "LONG/LAT D000", {}},
      {4267, "LONG/LAT D-01", {}},
      {2154, "LCC D000", {{2, 3}, {3, 46.5}, {4, 44}, {5, 49}, {6, 700000}, {7, 6600000}}},
      {5070, "ACEA D122", {{2, -96}, {3, 23}, {4, 29.5}, {5, 45.5}, {6, 0}, {7, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    const std::string mif = dir.file("e" + std::to_string(c.epsg) + ".mif");
    CommandOutput("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF -a_srs EPSG:" + std::to_string(c.epsg) + " '" + mif +
                  "' '" + dir.file("p.json") + "' 2>&1");
    // The clause split over lines, as a file may hold it.
    std::string text = ReadFile(mif);
    // Breaks the clause after its first comma, for example between "8," and "104", so the parser
    // has to fetch the next line from the file to finish it.
    const size_t comma = text.find(", ", text.find("CoordSys"));
    text.replace(comma, 2, ",\n   ");
    WriteFile(mif, text);
    FILE* fp = DKOpen(mif.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    ASSERT_TRUE(fp);
    const char* line = DKReadLine(fp);
    while (line && std::strncmp(line, "CoordSys", 8) != 0) line = DKReadLine(fp);
    ProjInfo_t p = Fresh();
    _MIFProcessCOORDSYS(fp, &p, 1.0, &line);
    // The parser has to leave the line after the clause in the caller's hands. If it swallowed
    // that line, a header reader would miss the Columns statement.
    ASSERT_TRUE(line);
    EXPECT_EQ(std::string(line, 7), "Columns");
    DKClose(fp);
    EXPECT_EQ(Squeezed(p.geosys), c.geosys);
    for (auto& [i, v] : c.parms) EXPECT_DOUBLE_EQ(p.parms[i], v) << "parameter " << i;

    // Ours, in a minimal MIF file, read by GDAL to the same system.
    const std::string ours = dir.file("ours.mif");
    // GDAL needs a complete file to accept the clause, hence one column and one point here and the
    // single matching record in the .mid file.
    WriteFile(ours, "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\n" + Written(p) +
                        "\nColumns 1\n  a Integer\nData\n\nPoint 1 2\n");
    WriteFile(dir.file("ours.mid"), "1\n");
    const std::string theirs = CommandOutput("gdalsrsinfo -o proj4 '" + mif + "'");
    const std::string back = CommandOutput("gdalsrsinfo -o proj4 '" + ours + "'");
    // The strings are not compared whole, because the earth model may be spelled differently after
    // the round trip.
    EXPECT_EQ(ProjectionTerms(back), ProjectionTerms(theirs));
    // ProjectionTerms drops the datum, so the one that must survive by name is checked on its own.
    if (c.epsg == 4267) EXPECT_NE(back.find("+datum=NAD27"), std::string::npos) << back;
  }
}

TEST(CoordSys, RasterTABPlacement) {
  TempDir dir;
  // GDAL reads the TAB files of JPEG images (not of GIFs): the same
  // table stands beside one.
  const std::string image = dir.file("map.jpg"), tab = dir.file("map.tab");
  CommandOutput("convert -size 40x30 xc:red '" + image + "'");
  const char* head =
      "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"map.jpg\"\n"
      "  Type \"RASTER\"\n";
  // Three corners fix the placement: 400 metres over 40 columns give a pixel width of 10, and -600
  // metres over 30 rows give a height of -20, negative because northing falls as rows go down.
  WriteFile(tab, std::string(head) +
                     "  (500000,4000000) (0,0) Label \"Pt 1\",\n  (500400,4000000) (40,0) Label \"Pt 2\",\n"
                     "  (500400,3999400) (40,30) Label \"Pt 3\"\n"
                     "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n  Units \"m\"\n");
  ProjInfo_t p = Fresh();
  EXPECT_EQ(MapInfoReadProjInfo(tab.c_str(), &p), 1);
  EXPECT_EQ(Squeezed(p.geosys), "UTM 11 D000");
  const std::string info = CommandOutput("gdalinfo '" + image + "'");
  char expected[200];
  // Built from our own result in the layout gdalinfo prints, so the search succeeds only if origin
  // and pixel size agree in every printed digit.
  std::snprintf(expected, sizeof expected, "Origin = (%.15f,%.15f)\nPixel Size = (%.15f,%.15f)", p.ul_x, p.ul_y,
                p.pixel_x, p.pixel_y);
  EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
  EXPECT_DOUBLE_EQ(p.pixel_x, 10);
  EXPECT_DOUBLE_EQ(p.pixel_y, -20);

  // Points on one column fix no pixel width: a warning, the block kept.
  WriteFile(tab, std::string(head) +
                     "  (500000,4000000) (0,0) Label \"Pt 1\",\n"
                     "  (500000,3999400) (0,30) Label \"Pt 2\"\n");
  ProjInfo_t q = Fresh();
  // A marker value: finding 7 afterwards shows that the width was left alone and not set to zero
  // or to a quotient with a zero divisor.
  q.pixel_x = 7;
  // Has to exist before the read so that the warning raised there is collected.
  Warnings warnings;
  EXPECT_EQ(MapInfoReadProjInfo(tab.c_str(), &q), 1);
  EXPECT_EQ(q.pixel_x, 7);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("do not span two columns"), std::string::npos);
}

TEST(CoordSys, QuotedTexts) {
  // Text after the closing quote is dropped, and a doubled quote inside stands for one. Text
  // without quotes comes back unchanged, while an unclosed quote gives the rest of the text with
  // the quote itself kept.
  EXPECT_EQ(MIFQuotedText(" \"survey ft\" rest"), "survey ft");
  EXPECT_EQ(MIFQuotedText("\"a \"\"b\"\"\""), "a \"b\"");
  EXPECT_EQ(MIFQuotedText("plain"), "plain");
  EXPECT_EQ(MIFQuotedText("x \"open"), "\"open");
}

}  // namespace coordsys_test
