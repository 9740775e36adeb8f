// Writes the small seed corpus of every fuzz target into <folder>/<target>/:
// files made by the system's own writers where it has them (parse trees,
// native files, parameter files, registry stores) and the small fixtures
// the tests use for the rest.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/dgn/dgn.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "base/gdbfrmts/elas/elas.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/ermapper/ermapper.h"
#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/gte/gte.h"
#include "base/gdbfrmts/idrisi/idrisivec.h"
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "base/gdbfrmts/laserscan/laserscan.h"
#include "base/gdbfrmts/mapinfo/mif.h"
#include "base/gdbfrmts/ncsahdf/ncsahdf.h"
#include "base/gdbfrmts/nitf/nitf.h"
#include "base/gdbfrmts/pcx/pcx.h"
#include "base/gdbfrmts/plt/plt.h"
#include "base/gdbfrmts/ppm/ppm.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/sun/sun.h"
#include "base/gdbfrmts/tga/tga.h"
#include "base/gdbfrmts/xbm/xbm.h"
#include "base/gdbfrmts/xwd/xwd.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/parsetree.h"
#include "fuzzcommon.h"
#include "gdbfrmtsdyn/ssi/imglib.h"
#include "platform/registry/registry.h"
#include "programseeds.h"
#include "tbbtables.h"

namespace {

// Turns small hand-made or writer-made inputs into files under gRoot, one folder for each fuzz
// target. The builders either run a format's writer on a file in the working folder and read it
// back, or assemble the bytes themselves where a special layout is wanted. Both ways end in Seed,
// so main must set gRoot before calling them. Inputs that carry several files are joined in the
// order in which the target unpacks them. Drivers are registered before the first file of their
// format is created, and a written file is closed before its bytes are taken.
std::string gRoot;

// The result of mkdir is ignored because the folder already exists from a target's second seed on.
// Only the last folder is made, so gRoot itself must be there. A seed of the same name is
// overwritten.
void Seed(const char* target, const char* name, const std::string& bytes) {
  std::string dir = gRoot + "/" + target;
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

// Appends the eight bytes of each value in the machine's own byte order, with no separator.
std::string Doubles(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) out.append(reinterpret_cast<const char*>(&v), 8);
  return out;
}

// NTv2 records, little-endian, as the grid tests write them.
struct Grid {
  std::string bytes;
  // Pads with blanks or cuts to exactly n bytes, which keeps the fields after it at fixed offsets:
  // "PARENT" in eight bytes gets two blanks.
  void Text(const char* t, size_t n) {
    std::string s(t);
    s.resize(n, ' ');
    bytes += s;
  }
  // Eight bytes of key, four of value and four of zeros make the same 16-byte record length as
  // Real and Name.
  void Int(const char* key, int32_t v) {
    Text(key, 8);
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    bytes.append(4, '\0');
  }
  void Real(const char* key, double v) {
    Text(key, 8);
    bytes.append(reinterpret_cast<const char*>(&v), 8);
  }
  void Name(const char* key, const char* v) {
    Text(key, 8);
    Text(v, 8);
  }
  // Takes degrees and stores seconds of arc, with longitudes counted positive to the west, so w is
  // larger than e. The eleven records written before the shifts match the NUM_SREC value that
  // Datums puts in the file header.
  void Sub(const char* name, const char* parent, double s, double n, double e, double w, double inc) {
    Name("SUB_NAME", name);
    Name("PARENT", parent);
    Name("CREATED", "today");
    Name("UPDATED", "today");
    Real("S_LAT", s * 3600);
    Real("N_LAT", n * 3600);
    Real("E_LONG", e * 3600);
    Real("W_LONG", w * 3600);
    Real("LAT_INC", inc * 3600);
    Real("LONG_INC", inc * 3600);
    // One is added because both edges carry nodes, and a half so that the cast rounds. For 40 to
    // 42 by 0.5 this is 5.5, cut to 5 rows; 100 to 103 gives 7 columns, hence 35 nodes.
    int rows = (int)((n - s) / inc + 1.5), cols = (int)((w - e) / inc + 1.5);
    Int("GS_COUNT", rows * cols);
    for (int k = 0; k < rows * cols; ++k) {
      // Sixteen bytes for a node: two shifts that change with k, so a node read from the wrong
      // place shows a different value, then two accuracies left at zero.
      float shift[4] = {1.0f + 0.01f * k, -2.0f + 0.02f * k, 0, 0};
      bytes.append(reinterpret_cast<const char*>(shift), 16);
    }
  }
};

void ParseTrees(const std::string& work) {
  PTNSubTree top("Settings");
  top.AddChild(new PTNInteger("Width", 12));
  // The quotes and the line break inside the value make the writer and the reader deal with
  // characters that cannot stand plainly in a quoted string.
  top.AddChild(new PTNString("Label", "North \"up\"\nsecond line"));
  top.AddChild(new PTNDouble("Scale", 0.25));
  top.AddChild(new PTNBool("Shown", 1));
  top.AddChild(new PTNChar("Mark", 'x'));
  // The null pointer ends the list; there is no count beside it. The second word holds a blank, so
  // words cannot be told apart by blanks alone.
  const char* words[] = {"a", "b c", nullptr};
  top.AddChild(new PTNStringList("Words", const_cast<char**>(words)));
  const double values[] = {1, 2.5, -3};
  top.AddChild(new PTNDoubleList("Values", 3, values));
  auto* inner = new PTNSubTree("Inner");
  inner->AddChild(new PTNInteger("Depth", 2));
  top.AddChild(inner);
  std::string path = work + "/tree.ptn";
  FILE* fp = std::fopen(path.c_str(), "w");
  top.WriteToFile(fp);
  std::fclose(fp);
  // The comment line is put in front by hand, ahead of what the tree wrote.
  Seed("parsetree", "kinds.ptn", "# a comment\n" + fuzz::Slurp(path));
  // The included file does not exist under this name among the seeds, which takes the reader
  // through the optional form of inclusion.
  Seed("parsetree", "include.ptn", "(Top SubTree\n  (@try_include missing.ptn)\n  (A Integer 1)\n)\n");
}

void Catalogues() {
  // The entries cover a message with an escaped line break, a split message, a variable in a
  // value, a conditional block and, at the end, an inclusion of the seed's own file name.
  Seed("catalogue", "english.nls",
       "# catalogue\n"
       "ZYQDSKHeaderDamaged_FLN_:Le fichier %s est abime:\\nun champ contient %s.\n"
       "Corrupt_FLN_AtLine_NUM_MissingTokens:Fichier %s/+/ligne %d\n"
       "Longitude_NUM_IsOutOfRange:Longitude %g hors limites\n"
       "OPEN_FILE:Ouvrir $(HOME)\n"
       "@ifapp other\nHELLO:no\n@endif\n"
       "@include english.nls\n");
}

void Systems() {
  struct S {
    const char* name;
    const char* text;
    double x, y;
  } seeds[] = {
      {"utm", "UTM 11 S E012", 428720, 3734400},  {"long", "LONG/LAT D000", -117.5, 34.2},
      {"spcs", "SPCS 2401 E000", 161171, 251530}, {"rob", "ROB E019", 0, 8615000},
      {"cass", "CASS E002", 30000, 30000},        {"rso", "RSO D085", 600000, 600000},
      {"mgrs", "17TNE1234567890", -81, 40},       {"dms", "45d30'15.5\" N", 45.5, -122.25},
      {"isin", "ISIN", 1000000, 2000000},         {"krov", "KRON E002", -743106, -1043897},
  };
  for (const S& s : seeds) {
    // The text is blank-filled to 32 bytes so that the two doubles start at offset 32 and the last
    // byte lies at offset 48, whatever the length of the name.
    std::string text(s.text);
    text.resize(32, ' ');
    Seed("geosys", s.name, text + Doubles({s.x, s.y}) + std::string(1, '\x03'));
  }
}

void Datums() {
  Grid g;
  // These counts have to agree with what follows: eleven records in this header, eleven in each
  // Sub header and two grids.
  g.Int("NUM_OREC", 11);
  g.Int("NUM_SREC", 11);
  g.Int("NUM_FILE", 2);
  g.Name("GS_TYPE", "SECONDS");
  g.Name("VERSION", "SEED");
  g.Name("DATUM_F", "NAD27");
  g.Name("DATUM_T", "NAD83");
  g.Real("MAJOR_F", 6378206.4);
  g.Real("MINOR_F", 6356583.8);
  g.Real("MAJOR_T", 6378137.0);
  g.Real("MINOR_T", 6356752.314);
  g.Sub("PARENT", "NONE", 40, 42, 100, 103, 0.5);
  // The second grid lies inside the first and is finer, so a point at 41.2 north and 101.2 west is
  // covered by both. Its parent is found by the name given to the first.
  g.Sub("CHILD", "PARENT", 41, 41.5, 101, 101.5, 0.25);
  std::string tables =
      "E000 \"Clarke 1866\" 6378206.4 6356583.8\nE008 \"GRS 1980\" 6378137.0 6356752.31414\n"
      "E012 \"WGS 84\" 6378137.0 6356752.314245\n";
  // The zero is added as a character because a zero inside a literal would end the string there.
  // It divides the ellipsoid table from the datum table, and a second one divides that from the
  // grid bytes.
  tables += '\0';
  // The two NTv2 datums both name grid.gsb but start from different ellipsoids, E000 and E008.
  tables +=
      "D000 \"WGS 84\" E012\nD001 \"WGS 72\" E012 0 0 4.5 \"G\" 0 0 0 0 0 0 -0.554 0.2263\n"
      "D-01 \"NAD27 NTv2\" E000 \"CA\" \"grid.gsb\"\nD-02 \"NAD83 NTv2\" E008 \"CA\" \"grid.gsb\"\n";
  tables += '\0';
  Seed("datum", "ntv2", tables + g.bytes);
}

void RawDescriptions() {
  // The target splits its input at the first zero byte into description and data. The 24 bytes of
  // data are exactly 4 pixels by 3 lines by 2 channels of one byte.
  Seed("rawdesc", "band",
       std::string("AuxilaryTarget: image.raw\nRawDefinition: 4 3 2 0 8U BAND\n") + '\0' + std::string(24, '\x05'));
  // Two channels with different types, tile sizes and byte orders. The 200 data bytes are fewer
  // than the 2800 that 70 by 40 pixels of one byte need, so reads can also run past the end of the
  // file.
  Seed("rawdesc", "tiled",
       std::string("AuxilaryTarget: image.raw\nRawDefinition: 70 40 2\nChanDefinition-1: 8U 0 TILED 64 Unswapped\n"
                   "ChanDefinition-2: 16U 8192 2 140 Swapped\n") +
           '\0' + std::string(200, '\x07'));
}

void IdrisiImages() {
  // Head: width 1 + 4 x 1, 2 rows, bytes, packed; then width 1, 3 rows, integers, ASCII.
  Seed("idrisi", "packed", std::string("\x01\x01\x00\x00") + std::string("\x03\x07\x03\x09\x04\x05", 6));
  // The text rows go beyond small whole numbers: a fraction, a negative fraction, 70000, which
  // does not fit in 16 bits, and a word.
  Seed("idrisi", "ascii", std::string("\x00\x02\x01\x01") + "1\n2\n12.9\n-3.7\n70000\nabc\n");
}

void ProjectionFiles() {
  Seed("prjfile", "utm.wkt",
       "PROJCS[\"WGS_1984_UTM_Zone_11N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
       "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
       "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
       "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-117.0],"
       "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
  ProjInfo_t lcc;
  // The record is filled from a system string first and its parameters are set afterwards, since
  // the call writes the whole of lcc.
  Geosys2ProjInfo(&lcc, "LCC         D-02", 0, 0, 1, 1);
  lcc.parms[2] = -120.5;
  lcc.parms[4] = 42;
  lcc.parms[5] = 46;
  StringList lines = WriteArcInfoProjectionFile(&lcc);
  std::string file;
  // The list holds lines without line ends, so one is added to each. The target splits at line
  // ends again, and having more than one line selects the keyword form instead of well-known text.
  for (int i = 0; i < CountStringList(lines); ++i) file += std::string(lines[i]) + "\n";
  DestroyStringList(lines);
  Seed("prjfile", "lcc.prj", file);
}

void NativeFiles(const std::string& work) {
  std::string path = work + "/seed.pix";
  // The image is closed straight after creation, so the seed is what the writer lays down for a
  // fresh file of 8 by 4 pixels.
  FILE* fp = IDBCreate(path.c_str(), 8, 4, 1, 1, 0, 0, "BAND");
  if (fp) IDBClose(fp);
  Seed("zyqdsk", "band.pix", fuzz::Slurp(path));
}

// Bitmaps of each kind the writer makes (1-bit, 8-bit grey, 24-bit), and
// a 4-bit one it cannot make, written byte by byte.
void BmpFiles(const std::string& work) {
  // GDBCreate finds the writer by format number, so the driver has to be registered first.
  BMPDBRegister();
  const struct {
    const char* name;
    int channels;
  } kinds[] = {{"bits.bmp", 0}, {"grey.bmp", 1}, {"rgb.bmp", 3}};
  for (const auto& k : kinds) {
    std::string path = work + "/" + k.name;
    FILE* fp = GDBCreate(GDB_FORMAT_BMP, path.c_str(), 7, 3, k.channels, 1, nullptr);
    if (!fp) continue;
    std::vector<uint8_t> pixels(7 * 3);
    // The cast keeps the low byte: the last of the 21 pixels is 20 * 13 = 260 and becomes 4.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
    // Channels count from 1. For bits.bmp the channel count is zero, so the loop does not run and
    // the plane stays as created.
    for (int c = 1; c <= k.channels; ++c) GDBByteChanIO(fp, 1, 0, 0, 7, 3, pixels.data(), 7, 3, 1, &c);
    GDBClose(fp);
    Seed("bmp", k.name, fuzz::Slurp(path));
  }
  // Low byte first, as BMP stores its numbers: le(40, 4) gives 28 00 00 00 in hexadecimal.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  std::string palette;
  // Sixteen entries for the 16 values of a 4-bit pixel, four bytes each in the order blue, green,
  // red and a spare zero, 64 bytes together.
  for (int i = 0; i < 16; ++i) palette += std::string{static_cast<char>(i), static_cast<char>(2 * i), 'x', '\0'};
  // Header length 40, width 3, height 2, one plane and 4 bits, then 24 zero bytes that bring the
  // header to the 40 bytes it states.
  const std::string info = le(40, 4) + le(3, 4) + le(2, 4) + le(1, 2) + le(4, 2) + std::string(24, '\0');
  // Three 4-bit pixels take two bytes, and BMP rows are filled up to a multiple of four, hence the
  // zeros. The explicit length keeps them in the string. The row stored first is the bottom one.
  const std::string rows = std::string("\x12\x30\0\0\x45\x60\0\0", 8);
  // File header 14, information header 40 and palette 64 put the pixels at byte 118; with 8 bytes
  // of rows the stated file size is 126.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
  Seed("bmp", "nibbles.bmp",
       "BM" + le(offset + static_cast<uint32_t>(rows.size()), 4) + le(0, 4) + le(offset, 4) + info + palette + rows);
}

// Chip databases with a pointer table of four blocks, so that the seeds
// stay small: a chip of nine 8U channels and one of two 16S channels with
// a second image.
void ChipDatabases(const std::string& work) {
  std::string path = work + "/chips.cdb";
  FILE* fp = CDBCreate(path.c_str());
  if (!fp) return;
  CDBFileHeader header;
  // Read, change, write back: the second argument is 0 for reading and 1 for writing. This must
  // come before the first chip is inserted, because the pointer table's size settles where chips
  // can lie.
  CDBFileHeaderIO(fp, 0, &header);
  header.pointerBlocks = 4;
  IMPTrap([&] { CDBFileHeaderIO(fp, 1, &header); });
  // The braces zero the whole record, so fields not set below are zero and not leftover memory.
  CDBChipPointer pointer{};
  pointer.state = 'A';
  std::strcpy(pointer.name, "ridge");
  std::strcpy(pointer.date, "15Mar2021");
  std::strcpy(pointer.geosys, "UTM 11 S E000");
  std::strcpy(pointer.id, "seed");
  pointer.pixelSizeX = pointer.pixelSizeY = 10.0;
  pointer.secondImage = 'N';
  CDBChipHeader chip{};
  chip.channels = 9;
  chip.type = 1;
  chip.width = 5;
  chip.height = 4;
  chip.secondMark = 'N';
  // One byte for each of 9 channels by 5 columns by 4 rows, 180 in all. The factor 7 passes 255
  // from the 38th sample on, and the cast wraps it.
  std::vector<uint8_t> bytes(9 * 5 * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  CDBInsertChip(fp, &pointer, &chip, bytes.data(), nullptr);
  // The second chip reuses both records, so name, date, system and id stay as they were and only
  // the fields set here differ.
  pointer.secondImage = 'Y';
  chip.channels = 2;
  chip.type = 2;
  chip.width = 3;
  chip.height = 3;
  chip.secondMark = 'Y';
  chip.secondWidth = 2;
  chip.secondHeight = 2;
  // The 16-bit samples are handed over as 32-bit integers: 2 channels of 3 by 3, and 2 of 2 by 2
  // for the second image. The value -300 needs both the sign and the second byte.
  std::vector<int32_t> first(2 * 3 * 3, -300), second(2 * 2 * 2, 1200);
  CDBInsertChip(fp, &pointer, &chip, first.data(), second.data());
  CDBClose(fp);
  Seed("chipdb", "chips.cdb", fuzz::Slurp(path));
}

void ParameterFiles(const std::string& work) {
  // The parameter file is created under its default name in the current folder, so the process
  // moves there first and stays there. Paths used after this have to be absolute.
  if (chdir(work.c_str()) != 0) return;
  IMPSetPRMFilename(nullptr);
  // A return other than 1 means that no file was created, and the definitions below would have
  // nothing to go into.
  if (IMPCreate() != 1) return;
  IMPDefParm("FILE", "Input file", 'C', 0, 0, 0, "");
  IMPDefParm("CHAN", "Channels", 'N', -9999, -1000, 1000, nullptr);
  IMPPutChar("FILE", "irvine.pix");
  const float list[] = {1, 3, -6};
  IMPPutReal("CHAN", list, 3);
  // The file is closed before it is read back, so that what was put above is on disk.
  IMPOpen(0);
  Seed("prmfile", "prm.prm", fuzz::Slurp(work + "/PRM.PRM"));
}

void RegistryStores(const std::string& work) {
  // The folder has to be set before the first registry call, or the stores would be looked for
  // elsewhere.
  setenv("ZYQ_REGISTRY_DIR", work.c_str(), 1);
  // The length 8 counts the characters of the text without its closing zero.
  PLTRegSetValue(PLT_HKEY_LOCAL_MACHINE, "Software\\ZYQ\\9.1", "Home", PLT_REG_SZ, "/opt/zyq", 8);
  uint32_t word = 7;
  PLTRegSetValue(PLT_HKEY_CURRENT_USER, "Software\\ZYQ", "Count", PLT_REG_DWORD, &word, 4);
  // The literal's own closing zero is the fifth byte. It follows the zero after "b" and so gives
  // the empty string that ends a multi-string.
  PLTRegSetValue(PLT_HKEY_CURRENT_USER, "Software\\ZYQ", "List", PLT_REG_MULTI_SZ, "a\0b\0", 5);
  std::string store = fuzz::Slurp(PLTRegUserStorePath());
  // The same text serves as both halves of the input; the target takes what precedes the first
  // zero byte as the system store and the rest as the user store.
  Seed("registry", "stores", store + '\0' + store);
}

// An image of the format as its own writer makes it (7 x 3 pixels of
// i * 13 in every channel), at the path; false when the writer refused.
bool WrittenImage(int format, const std::string& path, int channels, int dataType, const char* options = "") {
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBCreate(format, path.c_str(), 7, 3, channels, dataType, options); });
  if (!fp) return false;
  // One byte for a pixel whatever the data type, because the writes below go through the byte
  // interface and leave the conversion to the driver.
  std::vector<uint8_t> pixels(7 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  // Each channel has its own trap, so an error in one still lets the others be written and the
  // file be closed.
  for (int c = 1; c <= channels; ++c) IMPTrap([&] { GDBByteChanIO(fp, 1, 0, 0, 7, 3, pixels.data(), 7, 3, 1, &c); });
  return IMPTrap([&] { GDBClose(fp); });
}

// The files of one input that carries several, in order.
std::string Joined(std::initializer_list<std::string> files) {
  std::string out;
  // The break goes before every file but the first: three files get two breaks. The test is
  // whether anything has been gathered yet, so the first file must not be empty, or the later ones
  // would move up one place.
  for (const std::string& f : files) out += (out.empty() ? "" : fuzz::kFileBreak) + f;
  return out;
}

// A HIBR image of two bands and a 16-vector code book, and a HIDISK image
// of two 8-bit channels, most significant byte first.
void HyperspectralImages() {
  std::string hibr = std::string("\x00\x02\x00\x04\x00\x02\x00\x03\x00\x02\x00\x00", 12);
  // After 64 zero bytes come two floats, 1.0 and 2.0, with the most significant byte first. The
  // length is given because both contain zero bytes.
  hibr += std::string(64, '\0') + std::string("\x3F\x80\x00\x00\x40\x00\x00\x00", 8);
  // Sixteen vectors of two bands make 32 values of two bytes, 0 to 31, high byte first.
  for (int k = 0; k < 32; ++k) hibr += std::string{'\0', static_cast<char>(k)};
  // None of these bytes is above 15, the last vector of a 16-vector code book.
  hibr += std::string("\x00\x0F\x01\x02\x03\x04", 6);
  Seed("hibr", "scene_vq", hibr);
  std::string hid(512, ' ');
  hid.replace(12, 8, "02 JAN27");
  // Overwrites four blanks in place, so the header stays at 512 bytes: put(184, 111) leaves 00 00
  // 00 6F there.
  auto put = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) hid[at + static_cast<size_t>(b)] = static_cast<char>(v >> (8 * (3 - b)));
  };
  put(180, 1);
  put(184, 111);
  hid.replace(188, 4, "   1");
  put(224, 2);
  put(228, 2);
  put(232, 16);
  put(236, 1);
  put(248, 2);
  put(252, 8);
  Seed("hibr", "scene_hid", hid + std::string(1024, '\x07'));
}

// GRASS maps: a compressed raster with a colour table, and a vector map in
// text form with labels, then in binary form.
void GrassMaps() {
  const std::string header =
      "proj: 1\nzone: 11\nnorth: 30\nsouth: 0\neast: 40\nwest: 0\nrows: 3\ncols: 4\n"
      "format: 0\ncompressed: 1\n";
  // Offsets of four bytes, then a run, a row stored plain and two runs.
  const std::string rows[3] = {std::string("\x01\x04\x07", 3), std::string("\x01\x01\x02\x03\x04", 5),
                               std::string("\x01\x02\x08\x02\x09", 5)};
  // The first byte states that an offset takes four bytes.
  std::string cells(1, '\x04'), data;
  // Runs once more than there are rows, because the last offset marks the end of the data. One
  // width byte and four offsets take 17 bytes, so rows of 3, 5 and 5 bytes give the offsets 17,
  // 20, 25 and 30.
  for (int k = 0; k <= 3; ++k) {
    const uint32_t at = static_cast<uint32_t>(17 + data.size());
    for (int b = 3; b >= 0; --b) cells += static_cast<char>(at >> (8 * b));
    if (k < 3) data += rows[k];
  }
  cells += data;
  const std::string colours = "% 0 255\n0:0 255:255\n3:255:0:0\n";
  const std::string text = "ORGANIZATION: x\nZONE:             11\nVERTI:\nL  2\n 10.0 5.0\n 10.0 15.0\nA  1\n 3 4\n";
  const std::string labels = "L  10.0 11.0 7\nA  3.0 4.0 12\n";
  std::string binary(243, '\0');
  // Two integers of 1 and the doubles 1.0 and 2.0, most significant byte first, 24 bytes in all.
  // The cast is needed because 0xF0 does not fit a signed char inside braces.
  const char record[] = {0, 0,    0, 1, 0, 0, 0, 1, 0x3F, static_cast<char>(0xF0), 0, 0, 0, 0, 0,
                         0, 0x40, 0, 0, 0, 0, 0, 0, 0};
  // The size is passed because the record is full of zeros and has no terminator.
  binary += std::string(record, sizeof record);
  Seed("grass", "maps", Joined({header, cells, colours, text, binary, labels}));
}

// The small image formats, each with one and with three channels where
// the writer makes them (X bitmaps hold one bit plane).
void SmallImages(const std::string& work) {
  GIFRegister();
  JDBRegister();
  SUNRegister();
  TGARegister();
  PCXRegister();
  XBMRegister();
  XWDRegister();
  PPMDBRegister();
  ERDRegister();
  NITFRegister();
  HDFRegister();
  const struct {
    const char* target;
    int format;
    const char* extension;
  } kinds[] = {{"gif", GIF_FORMAT, "gif"},    {"jpeg", JDB_FORMAT, "jpg"},  {"sun", SUN_FORMAT, "ras"},
               {"tga", TGA_FORMAT, "tga"},    {"pcx", PCX_FORMAT, "pcx"},   {"xwd", XWD_FORMAT, "xwd"},
               {"pnm", PPM_FORMAT, "pnm"},    {"erdas", ERD_FORMAT, "lan"}, {"nitf", NITF_FORMAT, "ntf"},
               {"ncsahdf", HDF_FORMAT, "hdf"}};
  for (const auto& k : kinds)
    for (int channels : {1, 3}) {
      const std::string name = std::to_string(channels) + "." + k.extension;
      // The target's name is part of the file name, which keeps the formats apart in one folder.
      // The files gif1.gif and jpeg1.jpg are read again further down.
      const std::string path = work + "/" + k.target + name;
      // A writer that refuses a channel count costs only that seed, and the loop goes on.
      if (WrittenImage(k.format, path, channels, 1)) Seed(k.target, name.c_str(), fuzz::Slurp(path));
    }
  // An X bitmap, whose one bit plane is written as a bitmap.
  IMPTrap([&] {
    const std::string path = work + "/bits.xbm";
    FILE* fp = GDBCreate(XBM_FORMAT, path.c_str(), 7, 3, 0, 1, "");
    if (!fp) return;
    // One byte stands for one bit, 7 by 3 of them. The plane is written with zero image channels,
    // so WrittenImage cannot be used here.
    const uint8_t bits[21] = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1};
    GDBBitmapIO(fp, 1, 1, 0, 0, 7, 3, const_cast<uint8_t*>(bits), 7, 3);
    GDBClose(fp);
    Seed("xbm", "bits.xbm", fuzz::Slurp(path));
  });
  // A 16-bit ERDAS image, and a JPEG image with its world file.
  if (WrittenImage(ERD_FORMAT, work + "/words.lan", 2, 3)) Seed("erdas", "words.lan", fuzz::Slurp(work + "/words.lan"));
  // The second text holds the six lines of a world file: pixel width, two rotations, negative
  // pixel height, then the position of the upper left pixel.
  Seed("jpeg", "world", Joined({fuzz::Slurp(work + "/jpeg1.jpg"), "30.0\n0.0\n0.0\n-30.0\n428720.0\n3734400.0\n"}));
  // GIF and JPEG images registered by MapInfo TAB files.
  const std::string head = "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"image.";
  // The control points fit an image of 7 by 3 pixels at 30 metres: 428720 + 7 * 30 = 428930 and
  // 3734400 - 3 * 30 = 3734310.
  const std::string tail =
      "\"\n  Type \"RASTER\"\n"
      "  (428720,3734400) (0,0) Label \"Pt 1\",\n  (428930,3734400) (7,0) Label \"Pt 2\",\n"
      "  (428720,3734310) (0,3) Label \"Pt 3\"\n"
      "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n  Units \"m\"\n";
  for (const char* extension : {"gif", "jpg"}) {
    const std::string image = work + (extension[0] == 'g' ? "/gif1.gif" : "/jpeg1.jpg");
    Seed("tab", extension, Joined({head + extension + tail, fuzz::Slurp(image)}));
  }
}

// Band-interleaved images: by line and by pixel as the writers make them,
// and a SpotView image with its projection file.
void BandImages(const std::string& work) {
  BILRegister();
  // The byte in front of the joined files chooses the kind: 0 by line, 1 by pixel and 2 for
  // SpotView in the seeds below.
  if (WrittenImage(BIL_FORMAT, work + "/lines.bil", 2, 3))
    Seed("bil", "lines",
         std::string(1, '\0') + Joined({fuzz::Slurp(work + "/lines.hdr"), fuzz::Slurp(work + "/lines.bil")}));
  // No writer makes band-by-pixel files.
  std::string samples;
  // Seven columns, three rows and three bands make 63 samples, and the largest, 62 * 3 = 186,
  // still fits a byte.
  for (int i = 0; i < 63; ++i) samples += static_cast<char>(i * 3);
  Seed("bil", "pixels",
       std::string(1, '\1') + Joined({"BYTEORDER I\nLAYOUT BIP\nNROWS 3\nNCOLS 7\nNBANDS 3\nNBITS 8\n"
                                      "BANDROWBYTES 7\nTOTALROWBYTES 21\n",
                                      samples}));
  // One 8-bit band of 7 by 3 takes the 21 data bytes. The third text is the projection file, which
  // the other two kinds do not have.
  Seed("bil", "spotview",
       std::string(1, '\2') +
           Joined({"NROWS 3\nNCOLS 7\nNBANDS 1\nNBITS 8\nULXMAP 428720\nULYMAP 3734400\nXDIM 30\nYDIM 30\n",
                   std::string(21, '\x11'), "PROJ_ID ~UTM\nPROJ_ZONE 11\n"}));
}

// The header-and-data formats as their writers make them, and an ELAS
// image written byte by byte (big-endian words).
void HeaderImages(const std::string& work) {
  ERSRegister();
  NVIRegister();
  // The header has the extension here and the data file is the same name without it; for ENVI
  // below, the data file has the plain name and the header adds one.
  if (WrittenImage(ERS_FORMAT, work + "/ers.ers", 2, 2))
    Seed("ermapper", "words", Joined({fuzz::Slurp(work + "/ers.ers"), fuzz::Slurp(work + "/ers")}));
  if (WrittenImage(NVI_FORMAT, work + "/envi", 2, 3))
    Seed("envi", "words", Joined({fuzz::Slurp(work + "/envi.hdr"), fuzz::Slurp(work + "/envi")}));
  std::string head(ELAS_HEADER_SIZE, '\0');
  // Writes a big-endian word at a byte offset: the shift runs 24, 16, 8, 0, so put(4, 14) ends in
  // the byte 0E.
  auto put = [&head](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  const float thirty = 30;
  uint32_t bits;
  // Copies the float's bits unchanged, so that put can store them high byte first: 30.0 is
  // 41F00000 in hexadecimal. Passing the float itself would store the integer 30.
  std::memcpy(&bits, &thirty, 4);
  put(0, ELAS_HEADER_SIZE);
  put(4, 14);  // a record holds both channels of a line
  // Lines run from 1 to 3 and pixels from 1 to 7, with two channels, which agrees with the record
  // length of 7 * 2 = 14.
  put(8, 1);
  put(12, 3);
  put(16, 1);
  put(20, 7);
  put(24, 2);
  put(28, 4321);
  put(48, bits);
  put(52, bits);
  head[75] = 1;
  head.replace(480, 10, "seed image");
  std::string lines;
  // Three records of 14 bytes make 42.
  for (int i = 0; i < 42; ++i) lines += static_cast<char>(i * 5);
  Seed("elas", "bytes.elas", head + lines);
}

// One shape of the vertices with a name and a number.
void AddShape(GDBLayer_t* layer, std::initializer_list<GDBVertex> vertices, const char* name, double number) {
  // The shape is created in the layer first for its id; the values are then filled into a separate
  // shape and stored under that id at the end. A negative id means there is nothing to fill.
  const int id = GDBCreateShape(layer, -1);
  if (id < 0) return;
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = static_cast<int32_t>(vertices.size());
  // The spare element keeps the request above zero when the list is empty.
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (vertices.size() + 1)));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
  // Values go by field type and not by name, so all text fields of the layer receive the same
  // text.
  for (int f = 0; f < GDBGetNumFields(layer); ++f) {
    GDBField& slot = shape->pasRecord[f];
    switch (GDBGetFieldType(layer, f)) {
      case GDB_FIELD_STRING:
        // The slot may already hold a string from the allocation, so it is released before it is
        // replaced by a copy of the name.
        std::free(slot.s);
        slot.s = strdup(name);
        break;
      case GDB_FIELD_INTEGER:
        // The cast drops the fraction: 12.5 is stored as 12 here, while a real field keeps 12.5.
        slot.i = static_cast<int32_t>(number);
        break;
      case GDB_FIELD_DOUBLE:
        slot.d = number;
        break;
    }
  }
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
}

// A layer of the format, with a text, an integer and a real field (and
// the fields named there), holding a square and a line.
bool WrittenLayer(int format, const std::string& path, std::initializer_list<const char*> textFields = {"NAME"}) {
  return IMPTrap([&] {
    FILE* fp = GDBCreate(format, path.c_str(), 512, 512, 0, 1, "");
    if (!fp) return;
    GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "roads", "");
    if (layer) {
      // Fields are added before any shape, because a shape's record has one slot for each field
      // that the layer has when the shape is allocated.
      for (const char* field : textFields) GDBAddField(layer, field, GDB_FIELD_STRING, nullptr);
      GDBAddField(layer, "LANES", GDB_FIELD_INTEGER, nullptr);
      GDBAddField(layer, "LENGTH", GDB_FIELD_DOUBLE, nullptr);
      // The fifth vertex repeats the first and so closes the square. The name goes into each text
      // field, so in the DXF layer EntityType becomes LWPOLYLINE.
      AddShape(layer, {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}, {0, 0, 0}}, "LWPOLYLINE", 2);
      // Two vertices at height 5, so the z values are not all zero.
      AddShape(layer, {{1, 1, 5}, {7, 3, 5}}, "LINE", 12.5);
    }
    GDBClose(fp);
  });
}

void VectorFiles(const std::string& work) {
  SHPRegister();
  DBFRegister();
  GDBDXFRegister();
  // One layer written here leaves three files that belong together: shapes, their index and the
  // attribute table.
  if (WrittenLayer(SHP_FORMAT, work + "/roads.shp"))
    Seed(
        "shp", "roads",
        Joined({fuzz::Slurp(work + "/roads.shp"), fuzz::Slurp(work + "/roads.shx"), fuzz::Slurp(work + "/roads.dbf")}));
  if (WrittenLayer(DBF_FORMAT, work + "/table.dbf")) Seed("dbf", "table.dbf", fuzz::Slurp(work + "/table.dbf"));
  // The text fields carry names from the drawing formats, so the first one tells the writer which
  // kind of entity each shape is.
  if (WrittenLayer(DXF_FORMAT, work + "/drawing.dxf", {"EntityType", "TextString"}))
    Seed("dxf", "drawing.dxf", fuzz::Slurp(work + "/drawing.dxf"));
  DGNRegister();
  // An empty list leaves only the number fields LANES and LENGTH.
  if (WrittenLayer(DGN_FORMAT, work + "/drawing.dgn", {}))
    Seed("dgn", "drawing.dgn", fuzz::Slurp(work + "/drawing.dgn"));
  PLTRegister();
  if (WrittenLayer(PLT_FORMAT, work + "/map.plt", {"TextString"}))
    Seed("plt", "map.plt", fuzz::Slurp(work + "/map.plt"));
  MIFRegister();
  GTERegister();
  DVCRegister();
  if (WrittenLayer(MIF_FORMAT, work + "/objects.mif", {"NAME", "TextString"}))
    Seed("mif", "objects", Joined({fuzz::Slurp(work + "/objects.mif"), fuzz::Slurp(work + "/objects.mid")}));
  if (WrittenLayer(GTE_FORMAT, work + "/layers.gte")) Seed("gte", "layers.gte", fuzz::Slurp(work + "/layers.gte"));
  // The driver is given the .dvc name, but the .vec file comes first in the seed, since the target
  // unpacks the pieces in that order.
  if (WrittenLayer(DVC_FORMAT, work + "/features.dvc"))
    Seed("idrisivec", "features", Joined({fuzz::Slurp(work + "/features.vec"), fuzz::Slurp(work + "/features.dvc")}));
}

// Volumes of every NTF product and of the generic driver, vectors and a
// grid, made by the volume writer of the driver's tests (nothing when
// python3 cannot run it).
void NtfVolumes(const std::string& work) {
  const char* kinds[] = {"vector",   "grid16",      "landline",    "contours", "addresspoint", "boundary",
                         "meridian", "oscar_route", "oscar_plain", "basedata", "strategi",     "noend"};
  for (const char* kind : kinds) {
    const std::string path = work + "/" + kind + ".ntf";
    // These strings own the memory that argv points into, so the vector must stay unchanged until
    // the child has been started.
    std::vector<std::string> words = {"python3", ZYQ_NTF_WRITER, kind, path};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // The argument list must end with a null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    // When the program cannot be started at all, the remaining kinds would fail in the same way,
    // so the function ends.
    if (posix_spawnp(&child, "python3", nullptr, nullptr, argv.data(), environ) != 0) return;
    // A failure of one kind skips only that kind. WEXITSTATUS has a meaning only after WIFEXITED,
    // hence the order of the tests. Some systems report a missing program here, as a non-zero
    // exit.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) continue;
    Seed("ntf", kind, fuzz::Slurp(path));
  }
}

// Laser-Scan images as their writer makes them: grey, run-length coded
// with a colour table beside it, and three channels.
void LaserScanImages(const std::string& work) {
  LSCRegister();
  const std::string image = work + "/image.lsc";
  if (WrittenImage(LSC_FORMAT, image, 1, 1)) Seed("laserscan", "grey", fuzz::Slurp(image));
  // The same name serves for three images, so the old one is removed before the next is created.
  std::remove(image.c_str());
  // Of the colour table's values only 39 occurs in the image, as the fourth pixel, 3 * 13; the
  // entries 1 and 2 match no pixel.
  if (WrittenImage(LSC_FORMAT, image, 1, 1, "COMPRESS PCT"))
    Seed("laserscan", "runs", Joined({fuzz::Slurp(image), "1 255 0 0\n2 0 255 0\n39 10 20 30\n"}));
  std::remove(image.c_str());
  if (WrittenImage(LSC_FORMAT, image, 3, 1)) Seed("laserscan", "colour", fuzz::Slurp(image));
}

// The interchange, light list, annotation and message texts as the
// drivers' tests write them.
void FeatureTexts() {
  // The features include one whose code, 999, lies in no table's range, a quoted value with a
  // comma, doubled quotes, a record with fewer values than fields, and a table without features.
  Seed("gina", "features.gin",
       "! seed\nudb-header 2.7\nudb-start\nudb-primary\n"
       "table roads ROAD 1\nfield NAME TEXT 20 0\nfield LANES NUM 4 0\nfield WIDTH NUM 8 2\nfc 100 100\n"
       "table empty EMPTY 2\nfield X TEXT 5 0\nfc 300 300\n"
       "table rivers RIVER 3\nfield RNAME TEXT 10 0\nfield BUILT DATE 8\nfc 200 201\n"
       "udb-end-primary\nudb-feature\n"
       "feat 7 999 1 2 p xy\ncoor 1 2\n"
       "feat 10 100 3 4 l xy\ncoor 10 20 30 40\nattr \"MAIN, ROAD\",2,3.5\n"
       "feat 11 100 3 4 l xy\ncoor 50 60 70 80\nattr \"SIDE \"\"LANE\"\"\"\n"
       "feat 20 200 5 6 l xyz\ncoor 1 2 3 4 5 6\nattr THAMES\natcr 19990101\nudb-end\n");
  Seed("gina", "version32.gin",
       "udb-header 3.2\nudb-start\nudb-primary\ntable t T 1\nfield A NUM 4 0\nfc 5 5\nudb-end-primary\n"
       "udb-feature\nfeat 1 5 1 1 l\ncoor 9 9 9 9 xycz 12.5 100 200 110 210\ncoor 0 0 0 0 300 400\nattr 3\nudb-end\n");
  const std::string light = "|12|A1|3|HD|SHD|UHD|4|CAPE|NE|51 30 36.0|1 15 0|Fl.W.5s|25|12|tower|";
  // Two full records share the same text behind their numbers, with an attribute line, an empty
  // line and a plain remark between them. The third has letters where its position should be.
  Seed("lol", "lights.txt",
       "1" + light + "RED_LIGHT=ON&lsquo;\n\n2" + light + "plain remark\n3|12|A1|3|HD|SHD|UHD|4|CAPE|NE|x|y|\n");
  const std::string contact = "/FRIGATE/X/SURFACE/5/6/7/8/9/10/HOSTILE/12/13/14/15/16/";
  const std::string position = "/RADAR/6/7/8/9/10/11/12/13/SAT ONE\n";
  // The positions vary in order and hemisphere: T100 gives latitude first, T200 longitude first,
  // T300 has no position line and T400 lies south and east.
  Seed("othg", "messages.txt",
       "MSGID/OTHG/1\nCTC/T100" + contact + "ALPHA ONE/KEEP\nPOS/011200Z/JAN/3725125N/07615300W" + position +
           "CTC/T200" + contact + "BRAVO\nPOS/011200Z/JAN/07615300W/3725125N" + position + "CTC/T300" + contact +
           "NONE\nREMARK/NO POSITION\nCTC/T400" + contact + "LAST\nPOS/011200Z/JAN/1000000S/12230005E" + position);
  // The extra text lands just before the end mark; only the type 6 element below passes one. The
  // same id serves for feature and element.
  auto element = [](int type, int id, const char* points, const char* extra) {
    return "type " + std::to_string(type) + "\nfeature_id " + std::to_string(id) + "\nelement_id " +
           std::to_string(id) + "\n" + points + extra + "end_element\n";
  };
  Seed("socetobj", "notes.obj",
       "ANNOTATION_FILE v1\n" +
           element(2, 1, "num_points 2\ncolor 1 2 3\nlat 0.7\nlon 0.2\nelev 5\nlat 0.71\nlon 0.21\nelev 6\n", "") +
           element(3, 2, "num_points 2\nlat 0.72\nlon 0.22\nelev 7\nlat 0.73\nlon 0.23\nelev 8\n", "") +
           element(4, 3,
                   "num_points 3\nlat 0.7\nlon 0.2\nelev 0\nlat 0.7\nlon 0.25\nelev 0\nlat 0.75\nlon 0.25\nelev 0\n",
                   "") +
           element(6, 4, "num_points 1\nlat 0.69\nlon 0.19\nelev 1\n", "A TEXT LINE\n") +
           element(7, 5, "num_points 1\nlat 0.68\nlon 0.18\nelev 2\n", ""));
}

// Fixed-column and tagged texts of the elevation, grid, network and
// interchange readers, written field by field.
std::string Field(std::string text, size_t width) {
  // Text longer than the width is cut, so the result has exactly the asked length and the columns
  // after it cannot shift.
  text.resize(width, ' ');
  return text;
}

void TextRecords() {
  // The fifth cell equals the NODATA value, and the fourth has a fraction although its neighbours
  // are whole numbers.
  Seed("aigrid", "corner.asc",
       "ncols 3\nnrows 2\nxllcorner 1000\nyllcorner 2000\ncellsize 30\nNODATA_value -9999\n1 2 3\n4.5 -9999 6\n");
  Seed("aigrid", "centre.asc", "/* a comment\nNCOLS 2\nNROWS 2\nXLLCENTER 0\nYLLCENTER 0\nCELLSIZE 1\n1 2\n3 4\n");
  Seed("tin", "network.tin",
       "NODES\n1 0 0 10\n2 100 0 20\n3 100 100 30\nEDGES\n1 1 2 0\n2 2 3 0\n3 3 1 0\nTRIANGLES\n1 1 2 3\n\n");
  // The first record uses commas and has a line break inside its quoted name, so a record is not
  // the same as a line; the second is divided by blanks.
  Seed("tba", "table.tba",
       "TABTYPE 4\nTITLE Wells\nDELIMITER ,\nNRECORD 0\n1 3 6 0 id Number\n2 1 10.3 0 x Easting\n"
       "3 1 10.3 0 y Northing\n4 25 5 0 name Name\n5 5 4 0 code Code\nDATA\n1,100.5,200.25,\"North\nwell\",ab12\n"
       "2 300 400 \"South\" ff\n");
  Seed("veh", "map",
       Joined({"ARCS\n1 2 11 1 2\n0 0\n5 5\nNODES\n1 0 0 2\n1 -2\nAREAS\n0 0 0 0\n1 5 1 2\n3\n1 -2\n",
               "FILE_TYPE A X U 1 1\nNODES_HEADER 1 1 0 1 1 9 9\nARCS_HEADER 1 0 0 0 10 10 5 3 0 4 5 0 0\n"
               "AREAS_HEADER 2 0 0 1 1 9 9 4 2 0 0 0 3 4\n",
               "TABTYPE 3\n1 20 8 0 road Road\nDATA\nA1\n"}));
  // A topology pair in the DOS layout: one whole polygon of three vertices.
  std::string top(110, '\0'), vtx;
  top.replace(0, 7, " v5.000");
  top[8] = 0x10;  // areas only
  auto put32 = [](std::string& bytes, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(v >> (8 * k));
  };
  // Byte 48 holds 60, where the polygon's record begins; the same field offset of 42 inside that
  // record, byte 102, holds its three vertices.
  put32(top, 42, 1), put32(top, 48, 60), put32(top, 60 + 42, 3);
  vtx.resize(24, '\0');
  // Six 32-bit numbers make the vertices (0,0), (0,100) and (100,0); the other four are zero from
  // the resize.
  put32(vtx, 12, 100), put32(vtx, 16, 100);
  Seed("top", "map", Joined({top, vtx}));
  Seed("rnh", "img",
       Joined({"VERSION 5.3\nSTORAGE_FORMAT 0 1 16 21 0\nDIMENSION 2 3\nPROJECTION ?\nGEO_REFERENCE 1\n"
               "m 30 20 m 1 0 1000 2000 0.0\nBANDS 2 2 0 0\nBAND_FILE img.rnl\nBAND_TITLE red\n",
               std::string(24, '\x07')}));
  // An imagery file of two 8-bit bands, two lines of four pixels.
  std::string lim(720, ' ');
  // The first record's number is 1 and its last four bytes, 0x2D0, give its own length of 720.
  // Each replace below swaps text of equal length, so the columns stay in place.
  lim.replace(0, 12, std::string("\0\0\0\1\x3f\xc0\x12\x12\0\0\x02\xd0", 12));
  lim.replace(48, 8, "SPIMAGE ");
  lim.replace(180, 12, "     4    20");
  lim.replace(216, 4, "   8");
  lim.replace(232, 12, "   2       2");
  lim.replace(248, 8, "       4");
  lim.replace(276, 12, "   4       4");
  // Two bands by two lines make four records. Each is 12 bytes of head, 4 of prefix and 4 pixels,
  // the 20 bytes stated as 0x14. The pixels hold the record's index.
  for (int record = 0; record < 4; ++record)
    lim += std::string("\0\0\0\2\xed\xed\x12\x12\0\0\0\x14", 12) + "pref" + std::string(4, static_cast<char>(record));
  Seed("lgsowg", "image.dat", lim);
  std::string doq = Field("BEGIN_USGS_DOQ_HEADER", 79) + "\n";
  for (const char* line :
       {"SAMPLES_AND_LINES 8 4", "BAND_CONTENT BLACK&WHITE", "HORIZONTAL_COORDINATE_SYSTEM UTM", "COORDINATE_ZONE 11",
        "XY_ORIGIN 400000 3800000", "HORIZONTAL_RESOLUTION 1.0", "BYTE_COUNT 640", "END_USGS_HEADER"})
    doq += Field(line, 79) + "\n";
  // The pixels start at byte 640, as BYTE_COUNT says, and 8 samples by 4 lines of one byte make
  // the 32 that follow.
  Seed("doq", "keywords.doq", Field(doq, 640) + std::string(32, '\x40'));
  // A DEM of one blocked profile of three posts.
  std::string dem(1024, ' ');
  dem.replace(0, 4, "TEST");
  dem.replace(144, 12, "     1     1");
  dem.replace(156, 12, "     1    11");
  // Three numbers of 12 columns with Fortran's D exponent: spacings of 30 and 30, and a vertical
  // unit of 1.
  dem.replace(816, 36, Field("3.0D+01", 12) + Field("3.0D+01", 12) + Field("1.0D+00", 12));
  dem.replace(852, 12, "     1     1");
  std::string profile(1024, ' ');
  profile.replace(0, 24, "     1     1     3     1");
  profile.replace(24, 48, Field("  5.00000D+05", 24) + Field("  3.00000D+06", 24));
  // The three heights take six columns each, which matches the count of 3 in the profile's head.
  profile.replace(144, 18, "    10    11    12");
  Seed("usgsdem", "blocked.dem", dem + profile + std::string(1024, ' '));
  std::string sar(4096, '\0');
  sar.replace(0, 4, "\xAF\xBE\xCD\x09");
  // Two big-endian words, 4 and 2, placed inside the header without changing its length of 4096.
  sar.replace(2088, 8, std::string("\0\0\0\x04\0\0\0\x02", 8));
  Seed("spotsar", "scene.sar", sar + std::string(16, '\x11'));
  // Widths written as differences fill a record to its full length: 860 + 1188 = 2048, 28 + 228 =
  // 256 and 52 + 48 + 44 = 144. The position gives longitude before latitude.
  std::string ccg = Field("VDR ", 2048) + Field("DSHR", 860) + Field("0100", 2048 - 860) + Field("DTHR", 28) +
                    Field("               0", 256 - 28) + "ADR " + Field("PFLR", 52) +
                    Field("-075 30 00.00000+045 15 00.00000", 48) + Field("               0", 144 - 100) + "PVLR" +
                    "EOVR";
  Seed("ccogif", "points.ccg", ccg);
}

// VEMBL binaries: quadtree maps of every leaf code in both header forms and
// byte orders, one deep enough for tiles, overviews and a block index; and
// internal tables of each study-area table the target's store holds.
struct LeafBits {
  std::vector<uint32_t> words;
  // Starting at 32, a full word, makes the first bit open a new word.
  int used = 32;
  // Writes the low n bits of v, highest first, from the top of each word down; a value may run
  // over into the next word. Putting 0 in two bits, 1 in two and 1 in four gives the top byte
  // 0x11.
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 32) words.push_back(0), used = 0;
      words.back() |= (v >> i & 1u) << (31 - used);
      ++used;
    }
  }
};

// Takes the low bytes of v in either order: 3 in two bytes is 00 03 when big is set and 03 00 when
// not.
std::string Integer(uint32_t v, int bytes, bool big) {
  std::string out;
  for (int k = 0; k < bytes; ++k) out += static_cast<char>(v >> (8 * (big ? bytes - 1 - k : k)));
  return out;
}

// The old form has no version text and a maximum of two bytes instead of four. The number of index
// entries stands in the head, but the entries themselves come after the leaves.
std::string QuadtreeMap(int depth, const LeafBits& leaves, const std::vector<uint32_t>& index, bool big, bool old) {
  // Maximum 3: a value width of 2.
  std::string s = old ? Integer(3, 2, big) : "v05.000" + Integer(3, 4, big);
  s += Integer(static_cast<uint32_t>(3 << 8 | depth), 2, big) + Integer(static_cast<uint32_t>(index.size()), 4, big);
  for (uint32_t w : leaves.words) s += Integer(w, 4, big);
  for (uint32_t e : index) s += Integer(e, 4, big);
  return s;
}

void VemblBinaries() {
  // Depth 3: a quarter of value 1; a quarter of pixels of 2 (one given,
  // fifteen repeated); a quarter repeating 2; a quarter of level-2 leaves of
  // 3; the end.
  LeafBits codes;
  // Code 0 is followed by a value and a level: value 1 at level 1 covers 16 of the 64 pixels of an
  // 8 by 8 map.
  codes.Put(0, 2), codes.Put(1, 2), codes.Put(1, 4);
  codes.Put(1, 2), codes.Put(2, 2);
  // Code 3 repeats the last pixel without a value, so with the one given above the second quarter
  // has its 16 pixels.
  for (int k = 0; k < 15; ++k) codes.Put(3, 2);
  // Code 2 repeats the last value and gives only a level, here 1 for a whole quarter.
  codes.Put(2, 2), codes.Put(1, 4);
  codes.Put(0, 2), codes.Put(3, 2), codes.Put(2, 4);
  for (int k = 0; k < 3; ++k) codes.Put(2, 2), codes.Put(2, 4);
  // Level 0 with code 2 ends the stream. By now four quarters of 16 pixels have been given, so the
  // map is full.
  codes.Put(2, 2), codes.Put(0, 4);
  Seed("quadtree", "codes.map", QuadtreeMap(3, codes, {}, false, false));
  Seed("quadtree", "old_big.map", QuadtreeMap(3, codes, {}, true, true));
  // Depth 11: 1024 explicit level-5 leaves, 200 to a full block of 50
  // words, and the address of each later block's first leaf in the index.
  LeafBits deep;
  std::vector<uint32_t> index;
  for (uint32_t k = 0; k < 1024; ++k) {
    // The entries are made for leaves 200, 400, 600, 800 and 1000; the first block has none. Five
    // levels take ten bits of address, and the shift by 20 puts them at the top of 30 bits: leaf
    // 200 becomes 0x0C800000.
    if (k > 0 && k % 200 == 0) index.push_back(k << 20);
    // Each leaf takes 8 bits, so 200 of them fill 1600 bits, exactly 50 words. The values run 1,
    // 2, 3 in turn, so no two leaves in a row are equal.
    deep.Put(0, 2), deep.Put(k % 3 + 1, 2), deep.Put(5, 4);
  }
  deep.Put(2, 2), deep.Put(0, 4);
  Seed("quadtree", "deep.map", QuadtreeMap(11, deep, index, false, false));

  const auto& tables = fuzz::TBBTables();
  for (size_t t = 0; t < tables.size(); ++t) {
    const auto& columns = tables[t].columns;
    std::string codeList, records;
    uint32_t size = 0;
    // Three records whose values grow with r, so that they can be told apart.
    for (int r = 1; r <= 3; ++r)
      for (const fuzz::TBBColumn& c : columns) {
        std::string v;
        switch (c.dataCode) {
          case 0: {
            const float f = 1.5f * static_cast<float>(r);
            v.assign(reinterpret_cast<const char*>(&f), 4);
            break;
          }
          case 1:
          case 10: {
            const double d = 100.25 * r;
            v.assign(reinterpret_cast<const char*>(&d), 8);
            break;
          }
          case 2:
          case 7:
            // The low two bytes of a negative number: -1 becomes FF FF.
            v = Integer(static_cast<uint32_t>(-r), 2, false);
            break;
          case 5:
            v = Integer(0x00300000u + 0x111u * static_cast<uint32_t>(r), 4, false);
            break;
          case 8:
          case 9:
            v = std::string(1, static_cast<char>(r));
            break;
          default:
            if (c.dataCode > 10) {
              // The second record carries the missing-value mark in its text columns.
              v = r == 2 ? "__**MISSING**__" : "v" + std::to_string(r);
              // The width is the code less 20, plus one for the terminator: code 30 gives 11
              // bytes. Codes 11 to 20 give just the terminator. A longer text is cut, which is why
              // the last byte is set to zero afterwards.
              v.resize(static_cast<size_t>(std::max(c.dataCode - 20, 0) + 1), '\0');
              v.back() = '\0';
            } else {
              v = Integer(1000u * static_cast<uint32_t>(r), 4, false);
            }
        }
        // Both additions hang on the test, as the comma joins them. Records have equal widths, so
        // the first one settles the record size and the list of codes.
        if (r == 1) size += static_cast<uint32_t>(v.size()), codeList += Integer(c.dataCode, 2, false);
        records += v;
      }
    const std::string head = Integer(0x789AFEDC, 4, false) + Integer(size, 2, false) +
                             Integer(static_cast<uint32_t>(columns.size()), 2, false) + codeList;
    // The byte in front is the table's place in the list.
    Seed("tbb", tables[t].name, std::string(1, static_cast<char>(t)) + head + records);
  }
}

// Help sources of each kind the parsers read (the first byte chooses).
void HelpSources() {
  Seed("help", "source",
       std::string(1, '\0') +
           "@title{NAME}{Describes}\n@keyword{k1}{k2}\n1 Topic\ntext\n\nsecond\n  code line\n- one\n  more\n- two\n"
           "See Also: A, {..|B}Bee,\n  C\n2 Inner\n@verbatim\n  kept  as is\n@end\n"
           "@call\nint f(int a,\n      int b)\nint a;\n    the first\n@end\n1 Two\n@include{DOC|X}{3}{nosubtopics}\n");
  // The first byte is a literal of its own, because a hexadecimal escape would otherwise take the
  // digits of 100 as part of itself.
  Seed("help", "script",
       "\x01"
       "100 ! not help\n110 doc 1 Script Title\n120 DOC some text\n130 doc_end\n");
  Seed("help", "fortran",
       "\x02"
       "      PROGRAM X\nC+\nC1 Title\nC       body text\nC-\nC  outside\n");
}

// Images of the tiled image library, written by it: tiled and untiled VITec files of 1- and 2-byte pixels and
// a Helava file.
void TiledLibraryImages(const std::string& work) {
  const struct {
    const char* name;
    int type, lines, samples, bands, tile, bytes;
  } images[] = {{"tiles.img", 0, 20, 30, 2, 8, 1},
                {"words.img", 0, 5, 7, 1, 0, 2},
                {"scan.d", 8, 4, 6, 3, 0, 1},
                {"wordtiles.img", 0, 9, 17, 3, 16, 2}};
  // Two zero bytes, enough for a pixel of either width.
  const unsigned char fill[2] = {};
  for (const auto& m : images) {
    const std::string path = work + "/" + m.name;
    // The tile size is passed for both directions; zero means untiled. Sizes such as 20 lines with
    // tiles of 8 leave tiles that are only partly filled.
    const int h = img_createfile(path.c_str(), m.lines, m.samples, m.bands, m.type, m.tile, m.tile, m.bytes);
    if (h < 0) continue;
    // Two bytes for a sample suit both pixel widths; images of one byte use the first half. The
    // same line is written for each line and band.
    std::vector<unsigned char> line(static_cast<size_t>(m.samples) * 2);
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<unsigned char>(i * 13);
    for (int b = 0; b < m.bands; ++b)
      for (int l = 0; l < m.lines; ++l) img_dump_buffer(h, l, 0, 1, m.samples, b, line.data(), m.samples, fill);
    img_closefile(h);
    Seed("ssilink", m.name, fuzz::Slurp(path));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // The folder may exist already, so the result is ignored; if it could not be made, realpath
  // below fails and ends the program.
  mkdir(argv[1], 0755);
  // Absolute: the parameter file is made in a working folder of its own.
  char* root = realpath(argv[1], nullptr);
  if (!root) return 1;
  gRoot = root;
  std::free(root);
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zyqseeds.XXXXXX";
  // The name is completed inside pattern and work points into it, so pattern must stay alive and
  // unchanged until the folder is removed.
  char* work = mkdtemp(pattern.data());
  if (!work) return 1;
  // Warnings raised while the files are made are dropped.
  InstallIMPWarningHandler([](const char*) {});
  ParseTrees(work);
  Catalogues();
  Systems();
  Datums();
  RawDescriptions();
  IdrisiImages();
  ProjectionFiles();
  NativeFiles(work);
  BmpFiles(work);
  ChipDatabases(work);
  ParameterFiles(work);
  RegistryStores(work);
  SmallImages(work);
  BandImages(work);
  HeaderImages(work);
  VectorFiles(work);
  GrassMaps();
  HyperspectralImages();
  HelpSources();
  TextRecords();
  NtfVolumes(work);
  LaserScanImages(work);
  FeatureTexts();
  VemblBinaries();
  TiledLibraryImages(work);
  for (const ProgramSeed& seed : ProgramSeeds(work)) Seed(seed.target.c_str(), seed.name.c_str(), seed.bytes);
  std::string clean = std::string("rm -rf ") + work;
  // The exit status is zero only when the working folder was removed.
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
