/*
 * Tests reading a command file into a map: its header, its layer lines, the legend tables behind
 * its styles, and the number and colour tables of the format. The larger scenarios are plain
 * functions that write their input files into a temporary folder, load the command file and
 * inspect the resulting layers, styles and posted messages. They change settings of the whole
 * process, so each runs in a fresh process of its own. The plain table checks need no app and run
 * in place.
 */
#include "cv/mapmodel/cmdmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../base/gdbfrmts/vembl/vembltestsupport.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "defaulttablefixture.h"
#include "eventlog.h"

namespace cmdmap_test {
namespace {

// Adds what loading a command file needs to the default table app: a home folder inside the
// temporary directory, the initial display settings, the vector layer hooks and the map model. It
// undoes none of this itself, so it belongs in a fresh process.
struct CmdApp : defaulttabletest::DefaultTableApp {
  CmdApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    TKVAppInstallMapModel();
  }
};

// The study area's parameter file: each layer a file of its own, and the
// basemap's name.
void WriteStudyArea(const TempDir& dir, const std::string& basemap = "") {
  // A block of 240 bytes, zero wherever nothing is set. The basemap's name starts at byte 231,
  // which leaves 9 bytes up to the end, so it must not be longer than that; "world" takes 5 and
  // zeros follow.
  std::string bytes(240, '\0');
  std::memcpy(&bytes[32], "1 1", 3);
  std::memcpy(&bytes[231], basemap.data(), basemap.size());
  const int32_t storage = 1000;
  // The number is stored in the machine's own byte order.
  std::memcpy(&bytes[132], &storage, 4);
  WriteFile(dir.file("curparam.dat"), bytes);
}

struct Field {
  const char* name;
  int type;
};

// A native file of one point segment whose shapes carry the rows.
void WriteTable(const std::string& path, const std::vector<Field>& fields,
                const std::vector<std::vector<std::string>>& rows) {
  // The file has a size but no channels; only its segment matters to these tests.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Layer", "Layer", "");
  GDBSetLayerType(gdb, 1);
  for (const Field& f : fields) GDBAddField(gdb, f.name, f.type, nullptr);
  // Values are given as text for integer and double fields too, matched to the fields by position.
  // A row may be shorter than the field list but not longer, since fields[i] is read for each
  // value.
  for (const auto& row : rows) {
    const int id = GDBCreateShape(gdb, -1);
    // All shapes share one point, as the tests look at attributes and styles, not at places.
    const GDBVertex at[] = {{10, 10, 0}};
    GDBSetVertices(gdb, id, 1, at);
    for (size_t i = 0; i < row.size(); ++i)
      GDBSetValueString(gdb, id, GDBGetFieldIndex(gdb, fields[i].name), row[i].c_str());
  }
  GDBClose(fp);
}

// Joins the lines of all messages in the centre into one text to search. Children that are not
// messages are skipped. Each message's list of lines is freed by its holder and ends with a null
// pointer.
std::string PostedText() {
  std::string all;
  TYRNMessageCentre* centre = GetMessageCentre();
  for (int i = 0; i < centre->GetChildCount(); ++i)
    if (auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i))) {
      HeapList lines(message->GetAllLines());
      for (char** line = lines.get(); line && *line; ++line) all += std::string(*line) + "\n";
    }
  return all;
}

// Global because the hook that fills it captures nothing.
std::vector<std::string> gArrows;

// Takes ownership of the array and frees it on return; the layers in it stay with the map. An
// index past the end gives null, which the callers assert on.
TYRNMapLayer* LayerAt(XOMArray* all, int n) {
  std::unique_ptr<XOMArray> layers(all);
  return n < layers->GetCount() ? static_cast<TYRNMapLayer*>(static_cast<TYRNObject*>((*layers)[n])) : nullptr;
}

// One command file of the lines the reader must tell apart, opened through
// the project's loader (its first line in small letters).
void ReadTheLines() {
  CmdApp app;
  TYRNProject* project = styletabletest::gCurrent;
  WriteStudyArea(app.dir, "world");
  const Field legendFields[] = {{"id", GDB_FIELD_INTEGER},     {"colour", GDB_FIELD_INTEGER},
                                {"symbol", GDB_FIELD_INTEGER}, {"width", GDB_FIELD_INTEGER},
                                {"code", GDB_FIELD_STRING},    {"class", GDB_FIELD_STRING}};
  WriteTable(app.dir.file("towns.tbb"), {{"kind", GDB_FIELD_INTEGER}}, {{"1"}, {"2"}});
  // Record 1 has a colour but no class name, record 2 has both. The checks below show what that
  // difference does.
  WriteTable(app.dir.file("townleg.tbb"), {std::begin(legendFields), std::end(legendFields)},
             {{"1", "4", "12", "1", "", ""}, {"2", "1", "156", "1", "", "Village"}});
  WriteTable(app.dir.file("names.tbb"),
             {{"label", GDB_FIELD_STRING}, {"style", GDB_FIELD_INTEGER}, {"color", GDB_FIELD_INTEGER}},
             {{"North", "0", "1"}, {"South", "2", "4"}, {"East", "0", "1"}, {"", "5", "1"}});
  // Three channels each, so that band 3 of image.zyq exists. The file world.map is the basemap
  // named in the parameter file.
  for (const char* name : {"image.zyq", "roads.map", "world.map"}) {
    FILE* image = GDBCreate(GDB_FORMAT_NATIVE, app.dir.file(name).c_str(), 8, 8, 3, 1, "BAND");
    ASSERT_NE(image, nullptr);
    GDBClose(image);
  }

  CmdMapHooks hooks{};
  // Records the symbol code asked for instead of drawing an arrow, and reports success.
  hooks.northArrow = [](TYRNMapArea*, const char* code) {
    gArrows.push_back(code);
    return 1;
  };
  const CmdMapHooks* former = CmdMapSetHooks(&hooks);
  const std::string cmd = app.dir.file("sheet.cmd");
  // Each line covers one case: a header in small letters with an empty title, a hidden layer with
  // a legend, a band given once and then left out, labels, an arrow, an unknown command, a layer
  // whose table does not exist, a quadtree layer, and a command that is passed over in silence.
  WriteFile(cmd,
            "params\n"
            ": TITLE\n"
            ": WINDOW main\n"
            ": hidden_layer cpoint p towns a kind t kind l townleg\n"
            "rasdis r image.zyq b 3\n"
            "rasdis r image.zyq\n"
            "dislab p names\n"
            "north s 8\n"
            "frobnicate x=\"two words\"\n"
            "cline p missing\n"
            "display m roads\n"
            "clears\n");
  // Empties the message centre, so that the text checked later comes from this load alone.
  GetMessageCentre()->ClearMessages();
  auto* map = dynamic_cast<TYRNMap*>(project->LoadMapFile(cmd.c_str()));
  CmdMapSetHooks(former);
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->GetClassName(), "CmdMap");
  EXPECT_STREQ(map->GetDescription(), "sheet") << "an empty title keeps the map's own name";
  ASSERT_EQ(map->GetAreaCount(), 1);

  auto* towns = dynamic_cast<TYRNMapVectorLayer*>(LayerAt(map->GetVectorLayers(), 0));
  ASSERT_NE(towns, nullptr);
  EXPECT_EQ(towns->IsDisplayable(), 1);
  EXPECT_EQ(towns->IsUserVisible(), 0) << "a hidden layer";
  RST* styles = towns->GetIndirectRST();
  ASSERT_NE(styles, nullptr);
  EXPECT_STREQ(styles->GetClassificationSource(), "kind");
  // Here the field's values are the classes themselves; a layer classified by ranges answers 1.
  EXPECT_EQ(styles->GetClassificationValue(), 0);
  EXPECT_EQ(styles->GetStyleById(1), nullptr) << "an unnamed class only colours the layer";
  ASSERT_NE(styles->GetStyleById(2), nullptr);
  EXPECT_STREQ(styles->GetStyleById(2)->name, "Village");
  unsigned char rgb[3] = {0, 0, 0};
  ASSERT_NE(towns->GetColor(), nullptr);
  // The colour is that of legend record 1, the one without a class name; record 2 has colour 1 and
  // makes the "Village" style instead.
  towns->GetColor()->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 255, 0})) << "palette entry 4";

  for (int n : {1, 2}) {
    auto* raster = dynamic_cast<TYRNMapRGBLayer*>(LayerAt(map->GetRasterLayers(), n - 1));
    ASSERT_NE(raster, nullptr) << n;
    auto* channel = dynamic_cast<TYRNLayer*>(raster->FindPort("RedImage")->GetObject());
    ASSERT_NE(channel, nullptr);
    // Only the first of the two raster lines says "b 3". The second names no band and must still
    // show channel 3.
    EXPECT_EQ(channel->GetIndex(), 3) << "the band carries over to the next line";
    EXPECT_EQ(raster->GetPriority(), n);
  }

  // The quadtree layer is masked by the study area's basemap.
  auto* quadtree = dynamic_cast<TYRNMapLayer*>(LayerAt(map->GetRasterLayers(), 2));
  ASSERT_NE(quadtree, nullptr);
  auto* mask = dynamic_cast<TYRNLayer*>(quadtree->FindPort("AOI")->GetObject());
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(mask->GetTYRNFile(), nullptr);
  FMFileManager* files = GetProjectFileManager();
  ASSERT_NE(files, nullptr);
  // Comparing with the file manager's entry shows that the mask comes from the basemap file
  // itself, not just from some file with a first channel.
  EXPECT_EQ(mask->GetTYRNFile(), files->GetTYRNFile(files->FindFileIdByName(app.dir.file("world.map").c_str())));
  EXPECT_EQ(mask->GetIndex(), 1);

  auto* names = dynamic_cast<TYRNMapVectorLayer*>(LayerAt(map->GetVectorLayers(), 1));
  ASSERT_NE(names, nullptr);
  RST* labels = names->GetIndirectRST();
  ASSERT_NE(labels, nullptr);
  // Style ids are the table's style number plus one: styles 0 and 2 give 1 and 3. The last row has
  // style 5 but an empty label, so 6 is missing, and no row has style 1, so 2 is missing.
  EXPECT_NE(labels->GetStyleById(1), nullptr);
  EXPECT_NE(labels->GetStyleById(3), nullptr);
  EXPECT_EQ(labels->GetStyleById(6), nullptr) << "a shape without a label makes no style";
  EXPECT_EQ(labels->GetStyleById(2), nullptr);

  // The line "north s 8" asks for arrow 8, whose symbol code is "150".
  EXPECT_EQ(gArrows, (std::vector<std::string>{"150"}));
  const std::string posted = PostedText();
  // Bad lines do not stop the load. An unknown command is quoted whole, a missing table is named
  // with its kind of layer, and both leave a message while the remaining lines are still read.
  EXPECT_NE(posted.find("Skipping VEMBL Map line 'frobnicate x=\"two words\"'."), std::string::npos) << posted;
  EXPECT_NE(posted.find("Error loading line layer missing."), std::string::npos) << posted;
  for (const char* ignored : {"'params'", "clears"}) EXPECT_EQ(posted.find(ignored), std::string::npos) << ignored;

  // Saved and restored: a command map again, with its keys.
  std::unique_ptr<PTNSubTree> tree(map->SerializeTree());
  ASSERT_NE(tree, nullptr);
  // The registry picks the class from the saved tree, so getting "CmdMap" back shows that it is
  // known there and not restored as a plain map.
  auto* back = dynamic_cast<TYRNMap*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), project));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetClassName(), "CmdMap");
  EXPECT_STREQ(back->GetDescription(), "sheet");
  back->DestroyNow();
  map->DestroyNow();
  Pump();
}

TEST(CmdMap, ReadsTheLinesOfACommandFile) {
  IN_FRESH_PROCESS([] { ReadTheLines(); });
}

// The header: a title gives the map its name; a wrong first line posts
// its message, closes the file and answers 0.
void ReadHeaders() {
  CmdApp app;
  // A null name skips the check of the description; a null posted text means that the file opens
  // and no message is looked for.
  struct Case {
    const char* text;
    int opens;
    const char* name;
    const char* posted;
  };
  // Each refused file goes wrong one line later than the one before, and its message quotes the
  // line found. The last file ends right after "PARAMS": missing title and window lines are
  // accepted, and the map keeps the name it was made with.
  const Case cases[] = {
      {"PARAMS\n: TITLE Roads of the north\n: WINDOW w\n", 1, "Roads of the north", nullptr},
      {"MAP\n: TITLE x\n", 0, nullptr, "The first line of a VEMBL Map file should be 'PARAMS', not 'MAP'."},
      {"PARAMS\nTITLE\n", 0, nullptr, "The second line of a VEMBL Map file should be ': TITLE', not 'TITLE'."},
      {"PARAMS\n: TITLE\n: WIN\n", 0, nullptr, "The third line of a VEMBL Map file should be ': WINDOW', not ': WIN'."},
      {"PARAMS\n", 1, "plain", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = app.dir.file("header.cmd");
    WriteFile(path, c.text);
    GetMessageCentre()->ClearMessages();
    auto* map = new CmdMap(styletabletest::gCurrent, "plain");
    EXPECT_EQ(map->Open(path.c_str(), nullptr), c.opens);
    if (c.name) EXPECT_STREQ(map->GetDescription(), c.name);
    if (c.posted) {
      EXPECT_NE(PostedText().find(c.posted), std::string::npos) << PostedText();
      EXPECT_EQ(map->CloseFile(), 0) << "the file is closed already";
    }
    map->DestroyNow();
  }
  // Restored, the default table comes only with both of its keys.
  PTNSubTree tree("InstanceInfo");
  tree.AddChild(new PTNString("Description", "Kept"));
  // Only the file id is given, without the key for the index, so the default table must stay unset
  // and its index read -1.
  tree.AddChild(new PTNInteger("DefRstFileId", 0));
  auto* restored = dynamic_cast<CmdMap*>(CmdMap::CreateFromTree(styletabletest::gCurrent, "Restored", &tree));
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->GetDescription(), "Kept");
  EXPECT_EQ(restored->GetDefaultRSTIndex(), -1);
  restored->DestroyNow();
  Pump();
}

TEST(CmdMap, HeaderLinesNameTheMapOrRefuseTheFile) {
  IN_FRESH_PROCESS([] { ReadHeaders(); });
}

// The tables of the format: line types, symbol numbers, arrows, palette
// and the splitting of lines.
TEST(CmdMap, TablesOfTheFormat) {
  CmdMapLinePart parts[2];
  // The return value is the number of parts filled in. Type -3 is drawn as two parts, the second
  // shifted by an offset; type 0 has none; type -99 with width 0 still gets one part, 0.7 wide.
  ASSERT_EQ(CmdMapLineParts(-3, 2, parts), 2);
  EXPECT_EQ(parts[0].primitive, 25);
  EXPECT_EQ(parts[0].width, 2) << "type -3 takes the line width itself";
  EXPECT_EQ(parts[1].primitive, 30);
  EXPECT_EQ(parts[1].offset, 8.5);
  EXPECT_EQ(CmdMapLineParts(0, 1, parts), 0);
  ASSERT_EQ(CmdMapLineParts(-99, 0, parts), 1);
  EXPECT_EQ(parts[0].primitive, 1010);
  EXPECT_DOUBLE_EQ(parts[0].width, 0.7);

  struct Symbol {
    int kind, number, code;
    const char* file;
  };
  // Kind and number together select the code and the symbol file. Numbers of kind 0 are spread
  // over several files: 12 is code 13 in the first, 60 is code 61 in the next. The number 205
  // still has a symbol, while 206 and -1 give -1; for those the file name is not checked.
  for (const Symbol& s :
       {Symbol{0, 12, 13, "symdata.sym"}, Symbol{0, 60, 61, "tourism.sym"}, Symbol{0, 156, 511003, "usgs.sym"},
        Symbol{0, 205, 542063, "usgs.sym"}, Symbol{0, 206, -1, nullptr}, Symbol{0, -1, -1, nullptr},
        Symbol{1, 3, 9, "ZYQLineStyles.sym"}, Symbol{1, 5, -1, nullptr}}) {
    const char* file = nullptr;
    EXPECT_EQ(CmdMapSymbolCode(s.kind, s.number, &file), s.code) << s.number;
    if (s.file) EXPECT_STREQ(file, s.file);
  }
  EXPECT_STREQ(CmdMapNorthArrowSymbol(8), "150");
  EXPECT_STREQ(CmdMapNorthArrowSymbol(1), "101");
  EXPECT_STREQ(CmdMapNorthArrowSymbol(15), "146");
  // A number outside the table falls back to the same arrow as 8.
  EXPECT_STREQ(CmdMapNorthArrowSymbol(99), "150");

  unsigned char rgb[3];
  CmdMapPaletteColour(2, rgb);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 104, 0}));
  CmdMapPaletteColour(300, rgb);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 0})) << "outside the palette: black";

  // The long name shows that a token is not cut at some fixed length. The comma, the equals sign
  // and blanks all separate tokens, quotes keep "a b" together and are dropped, and the line end
  // leaves no token behind.
  const std::string longName(5000, 'n');
  EXPECT_EQ(CmdMapTokens(("cpoint,p=" + longName + " t \"a b\"\r\n").c_str()),
            (std::vector<std::string>{"cpoint", "p", longName, "t", "a b"}));
}

// A point layer classified by a field of the study area's class scheme:
// a style per class, keyed and named by its range, described by its
// legend record's label, in a table the map holds.
void ReadClassRanges() {
  CmdApp app;
  TYRNProject* project = styletabletest::gCurrent;
  WriteStudyArea(app.dir);
  // The scheme has three lower bounds, 0, 10 and 20, and so three classes. The last has no upper
  // bound, which is why its key reads ">20" and not a range.
  MakeStudyArea(app.dir, {}, {{Scheme(2, "Population", 0x40, 3), {0.0f, 10.0f, 20.0f}}});
  WriteTable(app.dir.file("towns.tbb"), {{"pop", GDB_FIELD_DOUBLE}}, {{"5"}, {"25"}});
  const Field legendFields[] = {{"id", GDB_FIELD_INTEGER},     {"colour", GDB_FIELD_INTEGER},
                                {"symbol", GDB_FIELD_INTEGER}, {"width", GDB_FIELD_INTEGER},
                                {"code", GDB_FIELD_STRING},    {"class", GDB_FIELD_STRING},
                                {"llabel", GDB_FIELD_STRING}};
  // The ids 1 to 3 match the records to the classes. The blanks around "Hamlets" are there to be
  // trimmed, and -1 is a symbol number without a symbol.
  WriteTable(app.dir.file("popleg.tbb"), {std::begin(legendFields), std::end(legendFields)},
             {{"1", "4", "-1", "1", "", "", "  Hamlets "},
              {"2", "2", "-1", "1", "", "", "Villages"},
              {"3", "1", "-1", "1", "", "", "Towns"}});
  const std::string cmd = app.dir.file("classes.cmd");
  WriteFile(cmd, "PARAMS\n: TITLE\n: WINDOW main\ncpoint p towns t pop c 2 l popleg\n");
  auto* map = dynamic_cast<TYRNMap*>(project->LoadMapFile(cmd.c_str()));
  ASSERT_NE(map, nullptr);
  auto* towns = dynamic_cast<TYRNMapVectorLayer*>(LayerAt(map->GetVectorLayers(), 0));
  ASSERT_NE(towns, nullptr);
  RST* styles = towns->GetIndirectRST();
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(styles->GetClassificationValue(), 1);
  EXPECT_EQ(styles->GetClassificationClassCount(), 3);
  struct Class {
    int code;
    const char* key;
    const char* description;
  };
  // Each class is checked along both paths: from its code to its key, and from that key to the
  // description.
  for (const Class& c : {Class{1, "0 - 10", "Hamlets"}, Class{2, "10 - 20", "Villages"}, Class{3, ">20", "Towns"}}) {
    ASSERT_NE(styles->GetStyleById(c.code), nullptr) << c.key;
    EXPECT_STREQ(styles->GetKeyByREPCode(c.code), c.key);
    EXPECT_STREQ(styles->GetDescriptionByKey(c.key), c.description);
  }
  // The value 5 is no key of its own. It lies between 0 and 10, so the lookup must arrive at the
  // entry for "0 - 10", whose code is 1.
  TKVLutEntry_t* found = LUTGetEntryByKey(styles->GetLut(), "5");
  ASSERT_NE(found, nullptr) << "a value finds the class of its range";
  EXPECT_EQ(found->repCode, 1);
  EXPECT_EQ(map->FindRSTById(styles->GetUniqueId()), styles) << "the map holds the table";
  map->DestroyNow();
  Pump();
}

TEST(CmdMap, ClassRangesMakeAStylePerClass) {
  IN_FRESH_PROCESS([] { ReadClassRanges(); });
}

// Symbol files named in another letter case are found all the same; an
// exact name comes first.
TEST(CmdMap, SymbolFilesAreFoundWhateverTheirLetterCase) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    IMPSetZYQHome(dir.path().c_str());
    ASSERT_EQ(IMPMkDirectory(dir.file("etc").c_str()), 1);
    // Symbol files are looked for in the "etc" folder under the home folder. At first only the
    // spelling with capitals exists there, and the path returned must carry the file's real
    // spelling, not the one asked for.
    WriteFile(dir.file("etc/SymData.SYM"), "symbols");
    HeapText found(CmdMapFindFile("symdata.sym"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found.get()), dir.file("etc") + "/SymData.SYM");
    // Where file names are case-sensitive, both spellings now lie side by side, and the one that
    // matches exactly must win.
    WriteFile(dir.file("etc/symdata.sym"), "symbols");
    HeapText exact(CmdMapFindFile("symdata.sym"));
    ASSERT_NE(exact, nullptr);
    EXPECT_NE(std::string(exact.get()).find("/symdata.sym"), std::string::npos);
    // No spelling of this name exists in the folder, so the answer is null and there is nothing to
    // free.
    EXPECT_EQ(CmdMapFindFile("usgs.sym"), nullptr);
  });
}

}  // namespace
}  // namespace cmdmap_test
