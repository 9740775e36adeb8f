// The NITF driver's image access: block tables, RPF colour and VQ tables,
// uncompressed lines and blocks, vector-quantised frames, one-stream JPEG
// images, corner coordinates read and written, the RPC model and create.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/jpeg/jio.h"
#include "base/gdbfrmts/nitf/nitf.h"
#include "base/gdbfrmts/nitf/nitfinternal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/mgrs.h"
#include "base/proj/projinfo.h"

namespace {

// A code is 12 bits wide, so it runs up to 4095, and a table holds 4 bytes for each: 4096 * 4 =
// 16384. No code can therefore index past the end of a table.
constexpr int kVQTableSize = 16384;
// A frame block is 256 by 256 pixels coded as 64 by 64 cells of 12 bits: 4096 * 12 / 8 = 6144
// bytes.
constexpr int kFrameBlockBytes = 6144;

bool Is(const char* ic, const char* kind) { return strcasecmp(ic, kind) == 0; }

[[noreturn]] void Damaged(const NITFFile* r, const char* what) { NITFDamaged(fp2filename(r->handle), what); }

// Reads count bytes at offset; what lies past the end of the file reads as
// zeros.
void ReadZeroFilled(FILE* fp, uint8_t* to, int64_t offset, int64_t count) {
  // A negative result counts as nothing read, so the fill starts at the beginning of the buffer
  // and never before it.
  const int64_t got = std::max<int64_t>(0, DKRead(fp, to, offset, count));
  std::fill(to + got, to + count, 0);
}

// Samples of NITF files are stored most significant byte first; the
// channels hand them over in the machine's order.
void SwapSamples(uint8_t* p, int64_t count, int bytes) {
  if (bytes <= 1) return;
  // Reversing is its own inverse, so readers and writers share this step: the 16-bit sample 12 34
  // becomes 34 12 and back again.
  for (int64_t i = 0; i < count; ++i) std::reverse(p + i * bytes, p + (i + 1) * bytes);
}

// Samples narrower than a byte still count as one byte, so callers may divide by the result.
int SampleBytes(const NITFFile* r) { return std::max(1, r->NBPP / 8); }
// The size of one band of one block. The product is taken in 64 bits because large blocks of wide
// samples would overflow an int.
int64_t BlockBytes(const NITFFile* r) { return int64_t{r->NPPBH} * r->NPPBV * SampleBytes(r); }

// Follows two offsets, both counted from the start of the section: the first word leads to a
// 13-byte record, and the last four bytes of that record lead to the table. A one-byte table fills
// lut, a colour table fills pct, and without a section the record stays as it was.
void ReadColormap(NITFFile* r) {
  const int64_t at = r->rpf[NITF_RPF_COLORMAP];
  if (at <= 0) return;
  uint8_t word[4];
  ReadZeroFilled(r->handle, word, at, 4);
  uint8_t rec[13];
  ReadZeroFilled(r->handle, rec, at + NITFBig32(word), 13);
  const int id = NITFBig16(rec);
  // The cap keeps e below the 256 entries that separate one colour component from the next in pct,
  // whatever count the file gives.
  const int64_t entries = std::min<uint32_t>(NITFBig32(rec + 2), 256);
  const int64_t table = at + NITFBig32(rec + 9);
  // The id selects the bytes per entry. An unknown id gives 0 and the colour map is ignored
  // without an error.
  const int size = id == 1 ? 3 : id == 2 ? 4 : id == 3 ? 1 : 0;
  if (size == 0) return;
  std::vector<uint8_t> t(static_cast<size_t>(entries * size));
  ReadZeroFilled(r->handle, t.data(), table, static_cast<int64_t>(t.size()));
  if (size == 1) {
    std::memcpy(r->lut, t.data(), t.size());
    r->hasLut = true;
    return;
  }
  // The file keeps the components of an entry together, while pct keeps one run of 256 per
  // component. With 4-byte entries, component 2 of entry 5 moves from t[22] to pct[517]; the
  // fourth byte is not used.
  for (int64_t e = 0; e < entries; ++e)
    for (int c = 0; c < 3; ++c) r->pct[256 * c + e] = t[static_cast<size_t>(e * size + c)];
  r->hasPct = true;
}

// Four 14-byte records start 6 bytes into the section, and the last word of each gives its table's
// offset from the section start. Without the section the vq vectors stay empty, which
// NITFOpenImage tests to refuse the frame.
void ReadVQTables(NITFFile* r) {
  const int64_t at = r->rpf[NITF_RPF_COMPRESSION_LUT];
  if (at <= 0) return;
  uint8_t recs[4 * 14];
  ReadZeroFilled(r->handle, recs, at + 6, sizeof recs);
  for (int k = 0; k < 4; ++k) {
    r->vq[k].assign(kVQTableSize, 0);
    ReadZeroFilled(r->handle, r->vq[k].data(), at + NITFBig32(recs + 14 * k + 10), kVQTableSize);
  }
}

// Blocks of an unmasked frame lie one after the other, so block 7 starts 7 * 6144 = 43008 bytes
// into the spatial data.
void FrameBlockTable(NITFFile* r) {
  r->blocks.resize(static_cast<size_t>(r->NBPR) * r->NBPC);
  for (size_t k = 0; k < r->blocks.size(); ++k)
    r->blocks[k] = r->rpf[NITF_RPF_SPATIAL_DATA] + static_cast<int64_t>(k) * kFrameBlockBytes;
}

// Finds where the mask table lies, then turns its entries into file offsets. The table has one
// big-endian word per block, counted from the start of the spatial data.
void MaskedBlockTable(NITFFile* r) {
  uint32_t offset = 0;
  if (r->rpf[NITF_RPF_IMAGE_DESC] > 0) {
    uint8_t word[4];
    ReadZeroFilled(r->handle, word, r->rpf[NITF_RPF_IMAGE_DESC] + 20, 4);
    offset = NITFBig32(word);
  }
  // Zero comes from a missing image description section as well as from a stored zero; both take
  // the table as starting 7 bytes into the mask section.
  if (offset == 0) offset = 7;
  // All ones here means that there is no mask table, so the blocks are laid out as in an unmasked
  // frame.
  if (offset == 0xFFFFFFFFu) {
    FrameBlockTable(r);
    return;
  }
  const size_t n = static_cast<size_t>(r->NBPR) * r->NBPC;
  std::vector<uint8_t> mask(n * 4);
  ReadZeroFilled(r->handle, mask.data(), r->rpf[NITF_RPF_MASK] + offset, static_cast<int64_t>(mask.size()));
  r->blocks.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t v = NITFBig32(mask.data() + 4 * k);
    // All ones in an entry marks a block that is not stored. It becomes -1, for which NITFReadTile
    // returns 0 without reading.
    r->blocks[k] = v == 0xFFFFFFFFu ? -1 : r->rpf[NITF_RPF_SPATIAL_DATA] + v;
  }
}

// Maps a band, counted from 1, and a block to an entry of the table. With 3 bands and 2 by 2
// blocks, band 2 of block 3 is entry 3 * 3 + 1 = 10 for mode B, 1 * 4 + 3 = 7 for band-sequential
// data, and 3 for mode P, where the bands share an entry. An index outside the table gives -1.
int64_t BlockEntry(const NITFFile* r, int band, int64_t block) {
  int64_t k = block;
  if (r->IMODE == 'B' || r->IMODE == 'b')
    k = block * r->bands + band - 1;
  else if (r->IMODE != 'P' && r->IMODE != 'p')
    k = int64_t{band - 1} * r->NBPR * r->NBPC + block;
  return k >= 0 && k < static_cast<int64_t>(r->blocks.size()) ? r->blocks[static_cast<size_t>(k)] : -1;
}

// The write functions call this before they use dataOffset or the block table, neither of which
// CreateFile fills in. Keep that order when adding another writer.
void WriteHeaderFirst(NITFFile* r) {
  if (r->created && !r->headerWritten)
    NITFWriteHeader(r->handle, r->version, r->width, r->height, r->bands, r->dataType);
}

[[noreturn]] void Unsupported(const NITFFile* r, const char* message) {
  IMPError(338, IMP_ERROR, NLSLookup(message), fp2filename(r->handle), r->IC);
  // Keeps the noreturn promise should IMPError ever come back.
  std::abort();
}

// ---- JPEG --------------------------------------------------------------------------------

void UseOurErrors(NITFJPEGState* j, jpeg_common_struct* codec) {
  // jpeg_std_error fills in the whole error manager, so the two handlers must be replaced after
  // it. This has to come before the codec is created, because creation can already report errors.
  codec->err = jpeg_std_error(&j->errors);
  j->errors.error_exit = JDBError;
  j->errors.output_message = JDBError;
}

// Opens the stream from its first row. The decompressor runs forward only, so this also serves to
// go back to an earlier line and to recover after a failed call.
void StartDecoding(NITFFile* r) {
  if (!r->jpeg) r->jpeg = std::make_unique<NITFJPEGState>();
  NITFJPEGState* j = r->jpeg.get();
  if (j->decoding) {
    // The flag is cleared before the destroy call, so the destructor of the state cannot destroy
    // the same decompressor twice.
    j->decoding = false;
    jpeg_destroy_decompress(&j->in);
  }
  DKFSeek(r->handle, r->dataOffset, 0);
  UseOurErrors(j, reinterpret_cast<jpeg_common_struct*>(&j->in));
  jpeg_create_decompress(&j->in);
  // Set as soon as the decompressor exists, so the destructor releases it even if a later step
  // fails.
  j->decoding = true;
  // Stays true across the calls that may leave through the error handler. If one does, the next
  // NITFReadJPEGLine finds it set and starts again.
  j->broken = true;
  j->decoded = 0;
  JPEGStreamSource(&j->in, r->handle);
  jpeg_read_header(&j->in, TRUE);
  // Grey streams give one component and RGB or YCbCr streams three; other colour spaces are
  // refused. The choice must be made between reading the header and starting the decompression.
  const J_COLOR_SPACE space = j->in.jpeg_color_space;
  if (space == JCS_GRAYSCALE)
    j->in.out_color_space = JCS_GRAYSCALE;
  else if (space == JCS_RGB || space == JCS_YCbCr)
    j->in.out_color_space = JCS_RGB;
  else
    IMPErrInt(11, IMP_ERROR, "BITSPERSAMPLE", static_cast<int>(space), -1);
  jpeg_start_decompress(&j->in);
  // NITFReadJPEGLine steps through the row by r->bands and takes up to r->width pixels, so a
  // stream with another component count or a narrower row would be indexed wrongly.
  if (static_cast<int>(j->in.output_components) != r->bands || static_cast<int>(j->in.output_width) < r->width)
    Damaged(r, NLSLookup("@NITFJPEGNotImage:its JPEG stream does not hold the image its subheader describes"));
  j->line.assign(static_cast<size_t>(j->in.output_width) * j->in.output_components, 0);
  j->broken = false;
}

void DecodeOne(NITFFile* r) {
  NITFJPEGState* j = r->jpeg.get();
  JSAMPROW row = j->line.data();
  j->broken = true;
  // When no row is delivered the line becomes zeros but still counts as decoded, so the loop in
  // NITFReadJPEGLine reaches its line and ends.
  if (jpeg_read_scanlines(&j->in, &row, 1) != 1) std::fill(j->line.begin(), j->line.end(), 0);
  j->broken = false;
  ++j->decoded;
}

// Compresses the row held in j->line, which advances out.next_scanline by one. The buffer keeps
// its contents, so callers clear it themselves before starting another line.
void HandOver(NITFFile* r) {
  NITFJPEGState* j = r->jpeg.get();
  JSAMPROW row = j->line.data();
  j->broken = true;
  jpeg_write_scanlines(&j->out, &row, 1);
  j->broken = false;
}

// Runs on the first line written and leaves the compressor ready for rows. The started flag is set
// near the end, so NITFFinishJPEG does not try to complete a stream whose setup failed.
void StartEncoding(NITFFile* r) {
  if (!r->jpeg) r->jpeg = std::make_unique<NITFJPEGState>();
  NITFJPEGState* j = r->jpeg.get();
  DKFSeek(r->handle, r->dataOffset, 0);
  UseOurErrors(j, reinterpret_cast<jpeg_common_struct*>(&j->out));
  jpeg_create_compress(&j->out);
  j->encoding = true;
  j->broken = true;
  j->out.image_width = static_cast<JDIMENSION>(r->width);
  j->out.image_height = static_cast<JDIMENSION>(r->height);
  j->out.input_components = r->bands;
  j->out.in_color_space = r->bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space to be set already, and resets the marker and restart settings, so the
  // three assignments below must stay after it.
  jpeg_set_defaults(&j->out);
  j->out.write_JFIF_header = FALSE;
  j->out.write_Adobe_marker = FALSE;
  // The interval is counted in MCUs, so a restart marker separates each MCU from the next.
  j->out.restart_interval = 1;
  JPEGStreamDestination(&j->out, r->handle);
  jpeg_set_quality(&j->out, r->quality, TRUE);
  jpeg_start_compress(&j->out, TRUE);
  const uint8_t three = r->bands == 3 ? 1 : 0;
  const uint8_t app6[23] = {'N', 'I', 'T', 'F', 0, 2, 0, 'B', 0, 1, 0, 1, three, 8, 0, 1, 0, three, 8, 1, 1, 0, 0};
  // libjpeg takes extra markers only after jpeg_start_compress and before the first scanline,
  // which fixes the place of this call.
  jpeg_write_marker(&j->out, JPEG_APP0 + 6, app6, sizeof app6);
  j->line.assign(static_cast<size_t>(r->width) * r->bands, 0);
  j->started = true;
  j->broken = false;
}

// ---- corners ------------------------------------------------------------------------------

// ddmmssH and dddmmssH as degrees; false when the text is not a corner.
bool DMSCorner(const std::string& t, bool latitude, double* value) {
  // The text must have its full length, 7 characters for a latitude and 8 for a longitude, as
  // GeorefRead cuts it. The hemisphere letter is tested first, and value is written only on
  // success.
  const char h = t.back();
  if (latitude ? (h != 'N' && h != 'S') : (h != 'E' && h != 'W')) return false;
  // Rewrites the packed digits in the form given to DMSToDec: 453015N becomes 45d30'15"N, and
  // 1203000W becomes 120d30'00"W.
  const std::string text = latitude ? MkName("%c%cd%c%c'%c%c\"%c", t[0], t[1], t[2], t[3], t[4], t[5], t[6])
                                    : MkName("%c%c%cd%c%c'%c%c\"%c", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
  double v = 0;
  DMSToDec(text.c_str(), &v);
  if (!std::isfinite(v) || std::fabs(v) > (latitude ? 90 : 180)) return false;
  *value = v;
  return true;
}

std::string DMSText(double angle, bool latitude) {
  const char h = latitude ? (angle < 0 ? 'S' : 'N') : (angle < 0 ? 'W' : 'E');
  // Rounding to whole seconds before splitting lets the carry reach the minutes and degrees:
  // 45.99999 gives 165600 seconds and so 46 00 00, not 45 59 60. The sign survives only in the
  // hemisphere letter.
  long seconds = std::lround(std::fabs(angle) * 3600);
  const long degrees = seconds / 3600;
  seconds -= degrees * 3600;
  return MkName(latitude ? "%02ld%02ld%02ld%c" : "%03ld%02ld%02ld%c", degrees, seconds / 60, seconds % 60, h);
}

// Starts from PIXEL with unit pixels, tries the IGEOLO corners in the form ICORDS names, and falls
// back on the RPF coverage section if no system came of it. The headers are read from the file on
// each call, so corners replaced by GeorefWrite are seen.
int GeorefRead(NITFFile* r, char* geosys, double* x, double* xSize, double* y, double* ySize) {
  std::string system = "PIXEL";
  double ulx = 0, uly = 0, pw = 1, ph = 1;
  bool corrupt = false;
  const NITFHeaders h = NITFReadHeaders(r->handle, r->imageNumber, nullptr);
  const char icords = h.ICORDS;
  if (h.igeoloAt >= 0 && (icords == 'C' || icords == 'D' || icords == 'G')) {
    double lat[4], lon[4];
    bool good = true;
    for (int k = 0; k < 4 && good; ++k) {
      // A corner takes 15 characters, 7 of latitude and then 8 of longitude.
      const std::string la(reinterpret_cast<const char*>(h.subheader.data() + h.igeoloAt + 15 * k), 7);
      const std::string lo(reinterpret_cast<const char*>(h.subheader.data() + h.igeoloAt + 15 * k + 7), 8);
      if (icords == 'D') {
        lat[k] = std::atof(la.c_str());
        lon[k] = std::atof(lo.c_str());
      } else {
        good = DMSCorner(la, true, &lat[k]) && DMSCorner(lo, false, &lon[k]);
      }
    }
    if (good) {
      system = "LONG/LAT E012";
      ulx = lon[0];
      uly = lat[0];
      // The pixel size comes from corners 0 and 2, upper left and lower right, so any rotation of
      // the image is not represented. Latitudes 46 and 45 over 1000 lines give ph = -0.001;
      // north-up images have a negative ph.
      pw = (lon[2] - lon[0]) / r->width;
      ph = (lat[2] - lat[0]) / r->height;
    } else {
      corrupt = true;
    }
  } else if (h.igeoloAt >= 0 && icords == 'U') {
    double cx[4], cy[4];
    bool good = true;
    std::string last;
    for (int k = 0; k < 4 && good; ++k) {
      const std::string ref(reinterpret_cast<const char*>(h.subheader.data() + h.igeoloAt + 15 * k), 15);
      // A blank reference means that no corners were given: the image stays in PIXEL, but it is
      // not reported as corrupt.
      if (ref.find_first_not_of(' ') == std::string::npos) {
        good = false;
        break;
      }
      // The zone digits and band letter head the reference, so one that begins with 18S yields a
      // UTM name for zone 18, row S. The name is exactly 16 characters long, the length copied to
      // the caller below.
      last = MkName("UTM    %2s %c E012", ref.substr(0, 2).c_str(), ref[2]);
      ProjInfo_t p{};
      Geosys2ProjInfo(&p, last.c_str(), 0, 0, 1, 1);
      if (!MGRSToGeocoded(ref.c_str(), &p, &cx[k], &cy[k])) {
        good = false;
        corrupt = true;
      }
    }
    if (good) {
      system = last;
      ulx = cx[0];
      uly = cy[0];
      pw = (cx[2] - cx[0]) / r->width;
      ph = (cy[2] - cy[0]) / r->height;
    }
  } else if (icords != ' ' && icords != 'N' && !(r->version == 21 && icords == 'S')) {
    corrupt = true;
  }
  // The section holds eight doubles as latitude and longitude pairs. The first pair is the upper
  // left corner and the last, v[6] and v[7], the lower right.
  if (system == "PIXEL" && r->rpf[NITF_RPF_COVERAGE] > 0) {
    uint8_t b[64];
    ReadZeroFilled(r->handle, b, r->rpf[NITF_RPF_COVERAGE], 64);
    double v[8];
    for (int k = 0; k < 8; ++k) {
      uint64_t bits = 0;
      // Assembling the bits by shifts reads the most significant byte first, whatever the byte
      // order of the machine.
      for (int i = 0; i < 8; ++i) bits = bits << 8 | b[8 * k + i];
      std::memcpy(&v[k], &bits, 8);
    }
    system = "LONG/LAT E012";
    ulx = v[1];
    uly = v[0];
    pw = (v[7] - v[1]) / r->width;
    ph = (v[6] - v[0]) / r->height;
  }
  // The flag lives in the record, so repeated queries on one open file warn once.
  if (corrupt && !r->corruptReported) {
    r->corruptReported = true;
    IMPError(-1, IMP_WARNING,
             NLSLookup("@GeoRefCoordOf_FLN_AppearCorrupt:Georeferencing coordinates of `%s'\nappear to be corrupt.  "
                       "Treating as pixel/line"),
             fp2filename(r->handle));
  }
  if (geosys) {
    // The caller's buffer must hold 17 characters: strncpy pads short names with nulls but does
    // not terminate one of 16.
    std::strncpy(geosys, system.c_str(), 16);
    geosys[16] = '\0';
  }
  if (x) *x = ulx;
  if (xSize) *xSize = pw;
  if (y) *y = uly;
  if (ySize) *ySize = ph;
  return 0;
}

// Before the header of a created file is out, the projection goes into the record and the header
// is written at once. Afterwards the corners are replaced in place in the file.
void GeorefWrite(NITFFile* r, const char* geosys, double x, double xSize, double y, double ySize) {
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, geosys ? geosys : "PIXEL", x, y, xSize, ySize);
  if (r->created && !r->headerWritten) {
    r->georef = p;
    NITFWriteHeader(r->handle, r->version, r->width, r->height, r->bands, r->dataType);
    return;
  }
  const NITFHeaders h = NITFReadHeaders(r->handle, r->imageNumber, nullptr);
  // Without IGEOLO the bytes after ICORDS are the comments and the rest of
  // the subheader: they are never written over.
  if (h.igeoloAt < 0)
    IMPError(338, IMP_ERROR, NLSLookup("@NITFNoIGEOLO_FLN_:The image of `%s' has no corner coordinates to replace.\n"),
             fp2filename(r->handle));
  // The text is built before the file is touched, so a projection that NITF cannot express leaves
  // the old corners intact. It is always 60 characters, the width of the field, so nothing after
  // it moves.
  const std::string text = NITFCornerText(r, p);
  if (DKWrite(r->handle, text.data(), h.subheaderOffset + h.igeoloAt, 60) != 60)
    IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(r->handle));
}

// Parses the options, checks the request, and only then opens the file and fills the record. No
// header or pixels are written here; the first write or GeorefWrite does that.
FILE* CreateFile(const char* path, int pixels, int lines, int bands, int dataType, const char* options) {
  int version = 20, quality = 75;
  bool jpeg = false, tiled = false;
  StringList tokens = Tokenize(options ? options : "");
  struct Free {
    StringList t;
    ~Free() { DestroyStringList(t); }
  } freeTokens{tokens};
  auto qualityOf = [](const char* digits) {
    const int q = std::atoi(digits);
    // Missing, zero or negative digits give the default: JPEG90 means 90, while plain JPEG means
    // 75.
    return q > 0 ? q : 75;
  };
  for (int k = 0; tokens && tokens[k]; ++k) {
    const char* t = tokens[k];
    const char* eq = std::strchr(t, '=');
    if (eq) {
      // The length test is needed because strncasecmp compares only the characters before the
      // equals sign and would accept a shortened name such as Comp.
      if (strncasecmp(t, "Compression", static_cast<size_t>(eq - t)) == 0 && eq - t == 11 &&
          strncasecmp(eq + 1, "JPEG", 4) == 0) {
        jpeg = true;
        quality = qualityOf(eq + 5);
        continue;
      }
    } else if (std::strcmp(t, "1.1") == 0 || std::strcmp(t, "2.0") == 0 || std::strcmp(t, "2.1") == 0) {
      version = t[0] == '1' ? 11 : t[2] == '0' ? 20 : 21;
      continue;
    } else if (IMPSameName(t, "TILED")) {
      tiled = true;
      continue;
    } else if (strncasecmp(t, "JPEG", 4) == 0) {
      jpeg = true;
      quality = qualityOf(t + 4);
      continue;
    }
    IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), t);
  }
  std::unique_ptr<char, decltype(&std::free)> named(IMPSetExtension(path, "ntf"), std::free);
  const std::string file = named ? named.get() : path;
  if (DKCheck(file.c_str())) IMPErrChar(2, IMP_ERROR, "filename", file.c_str());
  // Version 1.1 takes one band, version 2.0 one or three to nine, and version 2.1 any positive
  // number.
  if ((version == 11 && bands != 1) || (version == 20 && (bands == 2 || bands > 9)) || bands < 1)
    IMPErrInt(108, IMP_ERROR, "# bands", bands, -1);
  if (pixels < 1 || lines < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels < 1 ? pixels : lines, -1);
  int bits = 8;
  if (dataType == GDB_CHAN_16S || dataType == GDB_CHAN_16U)
    bits = 16;
  else if (dataType == GDB_CHAN_32R)
    bits = 32;
  else if (dataType != GDB_CHAN_8U)
    IMPErrInt(11, IMP_ERROR, "dataType", dataType, -1);
  // The same limits as in StartEncoding, which knows one grey or three RGB components of 8 bits.
  if (jpeg && (dataType != GDB_CHAN_8U || (bands != 1 && bands != 3))) IMPErrInt(108, IMP_ERROR, "# bands", bands, -1);

  FILE* fp = DKOpen(file.c_str(), NITF_FORMAT, "w+");
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  OpenUnwind<NITFFile> unwind(NITFFileList(), fp);
  NITFFile* r = unwind.NewRecord();
  r->version = version;
  r->created = true;
  r->bitsPerPixel = bits;
  r->dataType = dataType;
  Geosys2ProjInfo(&r->georef, "METER", 0, 0, 1, 1);
  // More than 8192 pixels or lines forces blocks even when TILED was not asked for.
  r->tiled = tiled || pixels > 8192 || lines > 8192;
  int64_t width = pixels, height = lines;
  if (r->tiled) {
    // Rounds up to whole blocks, and the record keeps the padded size: 9000 pixels become 9
    // blocks, or 9216 pixels.
    width = (width + 1023) / 1024 * 1024;
    height = (height + 1023) / 1024 * 1024;
    r->NBPR = static_cast<int32_t>(width / 1024);
    r->NBPC = static_cast<int32_t>(height / 1024);
    r->NPPBH = r->NPPBV = 1024;
  } else {
    r->NPPBH = pixels;
    r->NPPBV = lines;
  }
  // Tested after the padding, which can itself pass the limit: 2147483647 pixels round up to
  // 2147483648.
  if (width > INT32_MAX || height > INT32_MAX) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  r->width = static_cast<int32_t>(width);
  r->height = static_cast<int32_t>(height);
  std::strcpy(r->IC, jpeg ? "C3" : "NC");
  std::strcpy(r->COMRAT, jpeg ? "00.0" : "1.00");
  r->IMODE = jpeg ? 'B' : 'S';
  r->quality = quality;
  r->imageNumber = 1;
  r->bands = bands;
  r->NBPP = bits;
  r->lineLength = width * bits / 8;
  // Must follow the assignments above, since the channel kind depends on IC and the block counts,
  // and the raw definition on size, bands and type.
  NITFDescribeChannels(r);
  return unwind.Keep();
}

}  // namespace

// ---- shared with the header reader -----------------------------------------------------

void NITFBuildBlockTable(NITFFile* r) {
  // Lays blocks out contiguously from dataOffset. In mode P an entry spans all the bands of a
  // block; otherwise each band of a block has its own entry, and BlockEntry decides which is
  // which. For 256 by 256 blocks of 16 bits and 3 bands in mode P, block 2 starts at 2 * 131072 *
  // 3 = 786432.
  const int64_t blocks = int64_t{r->NBPR} * r->NBPC, bytes = BlockBytes(r);
  const bool pixel = r->IMODE == 'P' || r->IMODE == 'p';
  const int64_t entries = pixel ? blocks : blocks * r->bands;
  r->blocks.resize(static_cast<size_t>(entries));
  for (int64_t k = 0; k < entries; ++k)
    r->blocks[static_cast<size_t>(k)] = r->dataOffset + k * bytes * (pixel ? r->bands : 1);
}

void NITFDescribeChannels(NITFFile* r) {
  FILE* fp = r->handle;
  if (RawDefine(fp, r->width, r->height, r->bands, r->dataType, RAW_INTERLEAVE_BAND, 0) != 0) {
    // The text is copied first, so it does not depend on error state that the new IMPError call
    // may change.
    const std::string why = IMPErrString() ? IMPErrString() : "";
    IMPError(IMPErrno(), IMP_ERROR, "%s", why.c_str());
  }
  for (int b = 1; b <= r->bands; ++b) {
    // JPEG is tested first, so a C3 image is read and written by lines even when it has several
    // blocks. The band number goes along as the last argument and comes back as the band parameter
    // of the line and block functions.
    if (Is(r->IC, "C3"))
      FCNSetChanInfo(fp, b, r->dataType, 1, NITFReadJPEGLine, NITFWriteJPEGLine, b);
    else if (r->NBPR == 1 && r->NBPC == 1)
      FCNSetChanInfo(fp, b, r->dataType, 1, NITFReadScanline, NITFWriteScanline, b);
    else
      FCNSetTileInfo(fp, b, r->dataType, 1, r->NPPBH, r->NPPBV, NITFReadTile, NITFWriteTile, b);
  }
}

void NITFOpenImage(NITFFile* r) {
  if (!Is(r->IC, "NC") && !Is(r->IC, "C3") && !Is(r->IC, "C4") && !Is(r->IC, "M4"))
    IMPErrChar(108, IMP_ERROR, "IC", r->IC);
  if (Is(r->IC, "M4") && r->rpf[NITF_RPF_MASK] <= 0)
    IMPError(108, IMP_ERROR, "%s",
             NLSLookup("@M4CompressinoOnlyForCIB-RPFfiles:``M4'' compression is only supported for CIB RPF "
                       "files,\nand if the ``mask subsection'' is found.  It wasn't."));
  const bool frame = Is(r->IC, "C4") || Is(r->IC, "M4");
  // NITFReadTile fills 256 by 256 bytes for a frame without looking at the block size, so any
  // other shape would not fit the caller's buffer.
  if (frame && (r->NPPBH != 256 || r->NPPBV != 256 || r->NBPP != 8 || r->bands != 1))
    Damaged(r, NLSLookup("@NITFFrameBlocks:its RPF frame is not made of 8-bit blocks of 256 by 256 pixels"));
  // Packed bits are unpacked only by NITFReadScanline, which serves images of a single block.
  if ((Is(r->IC, "NC") && (r->NBPR > 1 || r->NBPC > 1) && r->NBPP % 8 != 0) || (Is(r->IC, "C3") && r->NBPP != 8))
    Damaged(r, NLSLookup("@NITFBitsNotRead:its samples are not of a width read in this layout"));
  // A single uncompressed block needs no table: its lines are found from dataOffset and
  // lineLength.
  if (Is(r->IC, "NC") && (r->NBPR > 1 || r->NBPC > 1))
    NITFBuildBlockTable(r);
  else if (Is(r->IC, "C4"))
    FrameBlockTable(r);
  else if (Is(r->IC, "M4"))
    MaskedBlockTable(r);
  ReadColormap(r);
  if (frame) {
    ReadVQTables(r);
    if (r->vq[0].empty()) Damaged(r, NLSLookup("@NITFNoVQ:its RPF frame has no compression lookup tables"));
  }
  NITFDescribeChannels(r);
}

std::string NITFCornerText(const NITFFile* r, const ProjInfo_t& p) {
  std::string text(60, ' ');
  // The corners run clockwise from the upper left, the order in which GeorefRead takes corner 2 as
  // the lower right.
  const double xs[4] = {p.ul_x, p.ul_x + r->width * p.pixel_x, p.ul_x + r->width * p.pixel_x, p.ul_x};
  const double ys[4] = {p.ul_y, p.ul_y, p.ul_y + r->height * p.pixel_y, p.ul_y + r->height * p.pixel_y};
  if (strncasecmp(p.geosys, "LONG", 4) == 0) {
    for (int k = 0; k < 4; ++k) text.replace(15 * k, 15, DMSText(ys[k], true) + DMSText(xs[k], false));
  } else if (strncasecmp(p.geosys, "UTM", 3) == 0) {
    char model[8] = {};
    GetEarthModel(p.geosys, model);
    if (std::strcmp(model, "D000") != 0 && std::strcmp(model, "E012") != 0)
      IMPError(338, IMP_ERROR, "%s", NLSLookup("@NITFonlysSupportsWGS84:NITF only supports WGS84"));
    for (int k = 0; k < 4; ++k) {
      char ref[20] = {};
      // A corner that cannot be converted keeps its blanks.
      if (GeocodedToMGRS(&p, xs[k], ys[k], 5, ref)) {
        std::string t(ref);
        t.resize(15, ' ');
        text.replace(15 * k, 15, t);
      }
    }
  }
  // Blanks become zeros, both the padding of a reference and a field left empty. A system that is
  // neither LONG nor UTM therefore gives 60 zeros.
  std::replace(text.begin(), text.end(), ' ', '0');
  return text;
}

void NITFFinishJPEG(NITFFile* r) {
  NITFJPEGState* j = r->jpeg.get();
  // A compressor that never started has no stream to complete.
  if (!j || !j->encoding || !j->started || j->broken) return;
  // The writer stays one line behind: the last line written still sits in j->line and must go out
  // before the blank ones.
  HandOver(r);
  // The lines that were never written follow as zeros, because jpeg_finish_compress fails unless
  // image_height rows have been handed over.
  std::fill(j->line.begin(), j->line.end(), 0);
  while (static_cast<int>(j->out.next_scanline) < r->height) HandOver(r);
  jpeg_finish_compress(&j->out);
}

// ---- the line and block functions ------------------------------------------------------

int NITFReadScanline(FILE* handle, intptr_t band, int line, int count, void* buffer) {
  NITFFile* r = NITFKnown(handle);
  if (!Is(r->IC, "NC"))
    Unsupported(r, "@NITFReadScanLine_FLN_EXPcompressUnsupported:NITFReadScanline(%s) - `%s' compress unsupported.\n");
  const int64_t offset = r->dataOffset + r->lineLength * (line + (band - 1) * int64_t{r->height});
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const int n = std::min(count, r->width);
  if (r->NBPP % 8 == 0) {
    const int bytes = SampleBytes(r);
    ReadZeroFilled(handle, out, offset, int64_t{n} * bytes);
    SwapSamples(out, n, bytes);
    return 1;
  }
  std::vector<uint8_t>& bits = r->block;
  bits.assign(static_cast<size_t>(r->lineLength), 0);
  ReadZeroFilled(handle, bits.data(), offset, r->lineLength);
  for (int i = 0; i < n; ++i) {
    // Bits are taken from the high end of a byte. For one band of 1-bit samples, pixel 10 is in
    // byte 1, shifted down by 5.
    const int64_t at = (band - 1) + int64_t{i} * r->NBPP * r->bands;
    out[i] = at / 8 < r->lineLength ? (bits[static_cast<size_t>(at / 8)] >> (7 - at % 8)) & 1 : 0;
  }
  return 1;
}

int NITFWriteScanline(FILE* handle, intptr_t band, int line, int count, void* buffer) {
  NITFFile* r = NITFKnown(handle);
  WriteHeaderFirst(r);
  if (!Is(r->IC, "NC"))
    Unsupported(r,
                "@NITFWriteScanline_FLN_EXP_CompressUnsupported:NITFWriteScanline(%s) - `%s' compress unsupported.\n");
  if (r->NBPP % 8 != 0) Damaged(r, NLSLookup("@NITFBitsNotWritten:its samples are not whole bytes"));
  const int bytes = SampleBytes(r);
  const int n = std::min(count, r->width);
  std::vector<uint8_t>& b = r->block;
  // The samples are swapped in a copy, so the caller's buffer keeps the machine's order. The
  // scratch vector belongs to the record and is overwritten by the next line or block.
  b.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + int64_t{n} * bytes);
  SwapSamples(b.data(), n, bytes);
  const int64_t offset = r->dataOffset + r->lineLength * (line + (band - 1) * int64_t{r->height});
  if (DKWrite(handle, b.data(), offset, static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size()))
    IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(handle));
  return 1;
}

int NITFReadTile(FILE* handle, intptr_t band, int column, int row, void* buffer) {
  NITFFile* r = NITFKnown(handle);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (Is(r->IC, "C4") || Is(r->IC, "M4")) {
    // Blocks of a frame are counted six to a row, so row 2, column 3 is block 15. A block outside
    // the table or masked out returns 0 and leaves the buffer untouched.
    const int64_t k = int64_t{row} * 6 + column;
    const int64_t at = k >= 0 && k < static_cast<int64_t>(r->blocks.size()) ? r->blocks[static_cast<size_t>(k)] : -1;
    if (at < 0) return 0;
    std::vector<uint8_t>& codes = r->block;
    codes.assign(kFrameBlockBytes, 0);
    ReadZeroFilled(handle, codes.data(), at, kFrameBlockBytes);
    for (int cr = 0; cr < 64; ++cr)
      for (int cq = 0; cq < 64; ++cq) {
        const int i = cr * 64 + cq;
        const uint8_t* p = codes.data() + (i / 2) * 3;
        // Two 12-bit codes share three bytes: AB CD EF holds ABC for the even cell and DEF for the
        // odd one.
        const int c = i % 2 == 0 ? (p[0] << 4 | p[1] >> 4) : ((p[1] & 0x0F) << 8 | p[2]);
        // A code stands for 4 by 4 pixels, and table k2 holds row k2 of that cell. Code 5 copies
        // bytes 20 to 23 of each table into four successive lines of the block.
        for (int k2 = 0; k2 < 4; ++k2) std::memcpy(out + (4 * cr + k2) * 256 + 4 * cq, r->vq[k2].data() + 4 * c, 4);
      }
    return 1;
  }
  if (!Is(r->IC, "NC"))
    Unsupported(r, "@NITFReadTile_FLN_EXP_CompressUnsupported:NITFReadTile(%s) - `%s' compress unsupported.\n");
  const int64_t block = column + int64_t{row} * r->NBPR;
  const int64_t at = BlockEntry(r, static_cast<int>(band), block);
  if (at < 0) return 0;
  const int bytes = SampleBytes(r);
  const int64_t blockBytes = BlockBytes(r), samples = blockBytes / bytes;
  if (r->IMODE == 'P' || r->IMODE == 'p') {
    std::vector<uint8_t>& all = r->block;
    // The whole block is read with its bands interleaved, and then one band is picked out: with 3
    // bands of 8 bits, pixel 10 of band 2 is byte 31.
    all.assign(static_cast<size_t>(blockBytes * r->bands), 0);
    ReadZeroFilled(handle, all.data(), at, blockBytes * r->bands);
    for (int64_t i = 0; i < samples; ++i)
      std::memcpy(out + i * bytes, all.data() + (i * r->bands + band - 1) * bytes, static_cast<size_t>(bytes));
  } else {
    ReadZeroFilled(handle, out, at, blockBytes);
  }
  SwapSamples(out, samples, bytes);
  return 1;
}

int NITFWriteTile(FILE* handle, intptr_t band, int column, int row, void* buffer) {
  NITFFile* r = NITFKnown(handle);
  if (!Is(r->IC, "NC"))
    Unsupported(r, "@NITFWriteTile_FLN_EXP_CompressUnsupported:NITFWriteTile(%s) - `%s' compress unsupported.\n");
  WriteHeaderFirst(r);
  const int64_t block = column + int64_t{row} * r->NBPR;
  // Pixel-interleaved blocks are written as band-sequential ones: only
  // created files (band-sequential) and files opened for update are written.
  const char mode = r->IMODE == 'B' || r->IMODE == 'b' ? 'B' : 'S';
  const int64_t k = mode == 'B' ? block * r->bands + band - 1 : int64_t{band - 1} * r->NBPR * r->NBPC + block;
  const int64_t at = k >= 0 && k < static_cast<int64_t>(r->blocks.size()) ? r->blocks[static_cast<size_t>(k)] : -1;
  // Blocks without a place in the file and pixel-interleaved images are not written; the caller
  // gets 0.
  if (at < 0 || r->IMODE == 'P' || r->IMODE == 'p') return 0;
  const int bytes = SampleBytes(r);
  const int64_t blockBytes = BlockBytes(r);
  std::vector<uint8_t>& b = r->block;
  b.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + blockBytes);
  SwapSamples(b.data(), blockBytes / bytes, bytes);
  if (DKWrite(handle, b.data(), at, blockBytes) != blockBytes)
    IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(handle));
  return 1;
}

// The state holds one decoded row, number decoded - 1. Asking for the bands of a line in turn
// therefore decodes it once, and reading forward continues the stream.
int NITFReadJPEGLine(FILE* handle, intptr_t band, int line, int count, void* buffer) {
  NITFFile* r = NITFKnown(handle);
  if (line < 0 || line >= r->height) IMPErrInt(11, IMP_ERROR, "line", line, -1);
  if (!r->jpeg || !r->jpeg->decoding || r->jpeg->broken) StartDecoding(r);
  NITFJPEGState* j = r->jpeg.get();
  if (j->decoded == 0) DecodeOne(r);
  if (j->decoded > line + 1) {
    StartDecoding(r);
    DecodeOne(r);
  }
  while (j->decoded < line + 1) DecodeOne(r);
  const int n = std::min(count, r->width);
  uint8_t* to = static_cast<uint8_t*>(buffer);
  for (int i = 0; i < n; ++i) to[i] = j->line[static_cast<size_t>(i) * r->bands + band - 1];
  return 1;
}

// Gathers the bands of a line in j->line and compresses it only when a later line arrives or the
// file is finished. The bands of a line must therefore all be written before the next line, and
// lines must come in rising order.
int NITFWriteJPEGLine(FILE* handle, intptr_t band, int line, int count, void* samples) {
  NITFFile* r = NITFKnown(handle);
  WriteHeaderFirst(r);
  if (line < 0 || line >= r->height) IMPErrInt(11, IMP_ERROR, "line", line, -1);
  if (!r->jpeg || !r->jpeg->started) StartEncoding(r);
  NITFJPEGState* j = r->jpeg.get();
  // Unlike reading, writing cannot start again, because the rows already handed over are no longer
  // held here.
  if (j->broken)
    IMPError(11, IMP_ERROR, NLSLookup("@JPEGStreamFailed_FLN_:The JPEG stream of %s failed.\n"), fp2filename(handle));
  // The count of rows handed over is also the number of the line now being gathered.
  const int next = static_cast<int>(j->out.next_scanline);
  if (line < next)
    IMPError(11, IMP_ERROR,
             NLSLookup("@JPEGCanNotWriteBandInterleavedDataLine_NUM_After_NUM_:JPEG can not write band interleaved "
                       "data line %d after %d\n"),
             line, next - 1);
  if (line > next) {
    HandOver(r);
    std::fill(j->line.begin(), j->line.end(), 0);
    while (static_cast<int>(j->out.next_scanline) < line) HandOver(r);
  }
  const int n = std::min(count, r->width);
  const uint8_t* from = static_cast<const uint8_t*>(samples);
  for (int i = 0; i < n; ++i) j->line[static_cast<size_t>(i) * r->bands + band - 1] = from[i];
  return 1;
}

// ---- slots --------------------------------------------------------------------------------

int NITFGeorefIO(FILE* handle, int mode, char* geosys, double* x, double* xSize, double* y, double* ySize) {
  // Stays -1 when an error ends the trapped block early.
  int result = -1;
  IMPTrapHere([&] {
    NITFFile* r = NITFKnown(handle);
    // The header is not in the file yet, so the answer comes from the projection kept in the
    // record.
    if (mode == 0 && r->created && !r->headerWritten) {
      if (geosys) {
        std::strncpy(geosys, r->georef.geosys, 16);
        geosys[16] = '\0';
      }
      if (x) *x = r->georef.ul_x;
      if (xSize) *xSize = r->georef.pixel_x;
      if (y) *y = r->georef.ul_y;
      if (ySize) *ySize = r->georef.pixel_y;
      result = 0;
      return;
    }
    if (mode == 0) {
      result = GeorefRead(r, geosys, x, xSize, y, ySize);
      return;
    }
    // Values the caller leaves out default to an origin of 0 and a pixel size of 1.
    GeorefWrite(r, geosys, x ? *x : 0, xSize ? *xSize : 1, y ? *y : 0, ySize ? *ySize : 1);
    result = 0;
  });
  return result;
}

FILE* NITFCreate(const char* path, int pixels, int lines, int bands, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, bands, dataType, options); })) return nullptr;
  return fp;
}

// Normalises the position, evaluates four cubic polynomials of 20 terms, and scales their two
// quotients back to image coordinates. A point at the three offsets gives L = P = H = 0, so only
// the first coefficients count: sample is SAMP_NUM_COEF[0] / SAMP_DEN_COEF[0] * SAMP_SCALE +
// SAMP_OFF.
void NITFGeo2Img(const NITFFile* r, double longitude, double latitude, double height, double* sample, double* line) {
  const NITFRPC& m = r->rpc;
  // A zero scale subtracts the offset alone instead of dividing by zero.
  auto scaled = [](double v, double off, double scale) { return scale != 0 ? (v - off) / scale : v - off; };
  const double L = scaled(longitude, m.LONG_OFF, m.LONG_SCALE), P = scaled(latitude, m.LAT_OFF, m.LAT_SCALE),
               H = scaled(height, m.HEIGHT_OFF, m.HEIGHT_SCALE);
  // The order of the terms has to match that of the coefficients, since sum pairs them by index.
  const double t[20] = {1,         L,         P,         H,         L * P,     L * H,     P * H,
                        L * L,     P * P,     H * H,     P * L * H, L * L * L, L * P * P, L * H * H,
                        L * L * P, P * P * P, P * H * H, L * L * H, P * P * H, H * H * H};
  auto sum = [&](const double* c) {
    double s = 0;
    for (int k = 0; k < 20; ++k) s += c[k] * t[k];
    return s;
  };
  double den = sum(m.SAMP_DEN_COEF);
  // A vanishing denominator is taken as 1, which keeps the result finite for finite coefficients.
  if (den == 0) den = 1;
  if (sample) *sample = sum(m.SAMP_NUM_COEF) / den * m.SAMP_SCALE + m.SAMP_OFF;
  den = sum(m.LINE_DEN_COEF);
  if (den == 0) den = 1;
  if (line) *line = sum(m.LINE_NUM_COEF) / den * m.LINE_SCALE + m.LINE_OFF;
}
