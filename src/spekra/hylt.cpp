// Lines per strip, affine band transforms, and the bounded reader and the
// writer of linear-transform parameter files.
#include "spekra/hylt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/process.h"

namespace {

using VecOwner = std::unique_ptr<VEC, VECFree>;
using MatOwner = std::unique_ptr<MAT, MATFree>;

// Lets early returns close the file. The result of fclose is dropped here, so code that must know
// whether its output reached the file has to release the owner and call fclose itself, as
// HYWriteLTP does.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileOwner = std::unique_ptr<std::FILE, FileClose>;

// A record holds at most this many values: far more than any band
// transform, and a bound on what a damaged header can make us allocate.
constexpr int64_t kMaxRecordValues = int64_t{1} << 24;
// Counts the terminating zero byte, as the length in a record's header does, so the longest
// accepted name has 255 characters.
constexpr int32_t kMaxNameLength = 256;

// Appends the low byte first whatever the byte order of the host: 100 becomes 64 00 00 00 in
// hexadecimal. Going through the unsigned type keeps the shifts well defined for negative values.
void PutLE32(std::string* out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void PutLEDouble(std::string* out, double d) {
  // The bits are copied rather than converted, so ReadLTP's side gets back exactly the value that
  // was written, and the shifts below fix the byte order in the file.
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

// One record: type 100 (little-endian doubles, rows one after another).
bool SaveRecord(std::FILE* f, const MAT* m, const char* name) {
  // The record is put together in memory so that one fwrite count decides success. True means only
  // that the stream took the bytes; they may still sit in its buffer until the file is closed.
  std::string bytes;
  PutLE32(&bytes, 100);
  PutLE32(&bytes, static_cast<int32_t>(m->m));
  PutLE32(&bytes, static_cast<int32_t>(m->n));
  // The fourth header field is the flag for an imaginary part, which LoadRecord tests; records
  // written here have none.
  PutLE32(&bytes, 0);
  // The length includes the zero byte, and the byte itself is written too, because LoadRecord
  // refuses a name that does not end in zero.
  PutLE32(&bytes, static_cast<int32_t>(std::strlen(name) + 1));
  bytes.append(name, std::strlen(name) + 1);
  // The row order has to agree with the hundreds digit 1 of type 100; swapping the loops would
  // make LoadRecord place the values wrongly.
  for (uint32_t i = 0; i < m->m; ++i)
    for (uint32_t j = 0; j < m->n; ++j) PutLEDouble(&bytes, m->me[i][j]);
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool ReadLE32(std::FILE* f, int32_t* v) {
  unsigned char b[4];
  // A short read leaves *v unset, so callers must not use it after a false result.
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return true;
}

// The bytes left in the file from the current position.
int64_t Remaining(std::FILE* f) {
  // Measures by seeking to the end and back, so the caller goes on reading where it was. A failed
  // ftell gives a negative result, which LoadRecord treats as too few bytes.
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end - here;
}

// Reads one record into a new matrix and its name; null when the record
// is damaged, of a kind this reader does not take, or larger than the
// file holds.
MAT* LoadRecord(std::FILE* f, std::string* name) {
  // The five header fields come in the order SaveRecord writes them. Each is checked before
  // anything is allocated or read on the strength of it.
  int32_t type, rows, cols, imag, nameLength;
  if (!ReadLE32(f, &type) || !ReadLE32(f, &rows) || !ReadLE32(f, &cols) || !ReadLE32(f, &imag) ||
      !ReadLE32(f, &nameLength))
    return nullptr;
  if (type < 0 || type >= 10000) return nullptr;
  // The decimal digits of the type are separate settings: hundreds for the element order, tens for
  // the width. Type 110, for example, gives hundreds 1 and tens 1, which is 4-byte floats stored
  // by rows.
  const int thousands = type / 1000, hundreds = type / 100 % 10, tens = type / 10 % 10, units = type % 10;
  // What passes is 0, 10, 100 and 110.
  if (thousands != 0 || units != 0 || (tens != 0 && tens != 1) || hundreds > 1) return nullptr;
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under the
  // limit. A zero dimension passes.
  if (rows < 0 || cols < 0 || static_cast<int64_t>(rows) * cols > kMaxRecordValues) return nullptr;
  // The lower bound also guarantees that text.back() below has an element to look at.
  if (nameLength < 1 || nameLength > kMaxNameLength) return nullptr;
  std::vector<char> text(static_cast<size_t>(nameLength));
  // The final zero byte keeps the conversion to a string from running past the buffer.
  if (std::fread(text.data(), 1, text.size(), f) != text.size() || text.back() != 0) return nullptr;
  *name = text.data();
  const int width = tens == 0 ? 8 : 4;
  const int64_t count = static_cast<int64_t>(rows) * cols;
  // Any non-zero flag means a second block of the same size follows. A 3 by 2 record of doubles
  // needs 48 bytes, or 96 with an imaginary part.
  const int64_t bytes = count * width * (imag ? 2 : 1);
  // Compared before the matrix and buffer are allocated, so a header promising more data than the
  // file holds costs no memory.
  const int64_t left = Remaining(f);
  if (left < bytes) return nullptr;
  // Owned until the release at the end, so a failed read below frees the matrix.
  MatOwner m(m_get(rows, cols));
  if (!m) return nullptr;
  std::vector<unsigned char> raw(static_cast<size_t>(count * width));
  if (!raw.empty() && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return nullptr;
  // With a zero dimension count is 0 and the body never runs, which keeps the divisions by cols
  // and rows below from dividing by zero.
  for (int64_t k = 0; k < count; ++k) {
    const unsigned char* p = raw.data() + k * width;
    double value;
    if (width == 8) {
      uint64_t u = 0;
      // Starts at the highest byte, p[7], so that p[0] ends up lowest, the reverse of PutLEDouble.
      for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
      std::memcpy(&value, &u, sizeof value);
    } else {
      uint32_t u = 0;
      for (int i = 3; i >= 0; --i) u = u << 8 | p[i];
      float fl;
      std::memcpy(&fl, &u, sizeof fl);
      value = fl;
    }
    // Hundreds digit 1: rows one after another; 0: columns.
    const int64_t r = hundreds == 1 ? k / cols : k % rows;
    // For 2 rows and 3 columns, k = 4 lands at row 1, column 1 when stored by rows, and at row 0,
    // column 2 when stored by columns.
    const int64_t c = hundreds == 1 ? k % cols : k / rows;
    m->me[r][c] = value;
  }
  // The imaginary values are skipped, not returned, so that the next call starts at the next
  // record's header. Seeking past the end need not fail, which is why their size was already
  // counted in the check against the bytes left.
  if (imag && std::fseek(f, static_cast<long>(count * width), SEEK_CUR) != 0) return nullptr;
  return m.release();
}

}  // namespace

// Divides a share of the machine's memory, less a fixed part, by the bytes one line needs, and
// keeps the result between 1 and nMaxLPS.
int HYLPS(const HYDataSet* pDataSet, int nNumXSamples, int nNumSelBands, int eWinUse, int bPixIntlv, float fFrac,
          int nMaxLPS, int* pnLPS) {
  const char* label = "HYLPS()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (nNumXSamples < 1) return IMPError(83, IMP_FATAL, "%s: nNumXSamples <= 0.\n", label), 1;
  if (nNumSelBands < 1) return IMPError(83, IMP_FATAL, "%s: nNumSelBands <= 0.\n", label), 1;
  if (eWinUse < 0 || eWinUse > 2) return IMPError(83, IMP_FATAL, "%s: Unrecognized value for eWinUse.\n", label), 1;
  // Written as a negated range test so that a NaN is refused as well.
  if (!(fFrac >= 0.0f && fFrac <= 1.0f)) return IMPError(83, IMP_FATAL, "%s: fFrac > 1.0 || fFrac < 0.0.\n", label), 1;
  if (nMaxLPS < 1) return IMPError(83, IMP_FATAL, "%s: nMaxLPS < 1.\n", label), 1;
  if (!pnLPS) return IMPError(83, IMP_FATAL, "%s: pnLPS == NULL.\n", label), 1;
  int reliable = 0;
  const int64_t memory = IMPGetMemory(&reliable);
  // In 64 bits: a share of a large machine's memory does not fit 32.
  int64_t budget = static_cast<int64_t>(static_cast<double>(memory) * static_cast<double>(fFrac));
  if (budget > kHYMaxStripBytes) budget = kHYMaxStripBytes;
  // Without a dependable memory figure the answer is one line per strip, whatever fFrac and
  // nMaxLPS say.
  if (!reliable) {
    *pnLPS = 1;
    return 0;
  }
  const int64_t x = nNumXSamples, b = nNumSelBands;
  // The part that does not grow with the number of lines, needed for uses 1 and 2. With 256 code
  // vectors and 10 bands it is (256 * 11 + 10) * 4 = 11304 bytes.
  const int64_t fixed = eWinUse == 0 ? 0 : (int64_t{pDataSet->VQubeInfo.nCodeVectors} * (b + 1) + b) * 4;
  // Use 1 takes the first term, use 0 the second and use 2 both, so the divisor below is not left
  // at zero. For 1000 samples and 10 bands, use 0 needs 40004 bytes a line when pixel-interleaved
  // and 80004 otherwise; use 2 adds 2004.
  int64_t perLine = 0;
  if (eWinUse != 0) perLine += x * 2 + 4;
  if (eWinUse != 1) perLine += x * b * 4 + 4 + (bPixIntlv ? 0 : x * b * 4);
  // When the fixed part exceeds the budget this is zero or negative, and the lower clamp turns it
  // into 1. One line is therefore returned even if it does not fit the budget.
  int64_t lines = (budget - fixed) / perLine;
  if (lines > nMaxLPS) lines = nMaxLPS;
  if (lines < 1) lines = 1;
  *pnLPS = static_cast<int>(lines);
  return 0;
}

// Computes pT * (pixel - psSub) + psAdd for each pixel; a null vector skips its step. Failures are
// traced and answered with 1, and pixels already transformed stay in the destination.
int HYLTWinEx(const HYWinEx* pWinExSrc, HYWinEx* pWinExDst, const MAT* pT, const VEC* psSub, const VEC* psAdd) {
  const char* label = "HYLTWinEx()";
  const HYWinEx* src = pWinExSrc;
  HYWinEx* dst = pWinExDst;
  if (!src) return Debug("%s: pWinExSrc == NULL\n", label), 1;
  if (!dst) return Debug("%s: pWinExDst == NULL\n", label), 1;
  if (!pT) return Debug("%s: pT == NULL\n", label), 1;
  // pT has a column per source band and a row per destination band, so psSub is measured in source
  // bands and psAdd in destination bands.
  if (psSub && psSub->dim != pT->n) return Debug("%s: psSub->dim != pT->n\n", label), 1;
  if (psAdd && psAdd->dim != pT->m) return Debug("%s: psAdd->dim != pT->m\n", label), 1;
  if (pT->n != static_cast<uint32_t>(src->SampDesc.nNumBands))
    return Debug("%s: pT->n != pWinExSrc->SampDesc.nNumBands\n", label), 1;
  if (pT->m != static_cast<uint32_t>(dst->SampDesc.nNumBands))
    return Debug("%s: pT->m != pWinExDst->SampDesc.nNumBands\n", label), 1;
  if (src->nNumXSamples != dst->nNumXSamples)
    return Debug("%s: pWinExSrc->nNumXSamples != pWinExDst->nNumXSamples\n", label), 1;
  if (src->nNumYSamples != dst->nNumYSamples)
    return Debug("%s: pWinExSrc->nNumYSamples != pWinExDst->nNumYSamples\n", label), 1;
  // One pair of work vectors serves the whole window. The subtraction overwrites the input in
  // place, which is harmless because the next pixel is extracted afresh.
  VecOwner in(v_get(static_cast<int>(pT->n)));
  if (!in) return Debug("%s: failed to allocate memory for SrcVect\n", label), 1;
  VecOwner out(v_get(static_cast<int>(pT->m)));
  if (!out) return Debug("%s: failed to allocate memory for DstVect\n", label), 1;
  for (int x = 0; x < src->nNumXSamples; ++x)
    for (int y = 0; y < src->nNumYSamples; ++y) {
      if (HYExtractVectWinEx(in.get(), src, x, y) != 0) return Debug("%s: HYExtractVectWinEx() failed\n", label), 1;
      if (psSub && !v_sub(in.get(), psSub, in.get()))
        return Debug("%s: v_sub (pSrcVec, ps, pSrcVec) failed\n", label), 1;
      if (!mv_mlt(pT, in.get(), out.get())) return Debug("%s: mv_mlt (pT, pSrcVect, pDstVect) failed\n", label), 1;
      if (psAdd && !v_add(out.get(), psAdd, out.get()))
        return Debug("%s: v_add (pDstVect, psAdd, pDstVect) failed\n", label), 1;
      if (HYInsertVectWinEx(out.get(), dst, x, y) != 0) return Debug("%s: HYInsertVectWinEx() failed\n", label), 1;
    }
  return 0;
}

// The same transform as HYLTWinEx, applied to code vectors instead of pixels. The vector counts
// are not compared beforehand: with 5 source and 3 destination vectors, the first 3 are written
// and the call then returns 1. Surplus destination vectors are not touched.
int HYLTCbk(const HYCbk* pCbkSrc, HYCbk* pCbkDst, const MAT* pT, const VEC* psSub, const VEC* psAdd) {
  const char* label = "HYLTCbk()";
  if (!pCbkSrc) return Debug("%s: pCbkSrc == NULL\n", label), 1;
  if (!pCbkDst) return Debug("%s: pCbkDst == NULL\n", label), 1;
  if (!pT) return Debug("%s: pT == NULL\n", label), 1;
  if (pT->n != static_cast<uint32_t>(pCbkSrc->nNumBands)) return Debug("%s: pT->n != pCbkSrc->nNumBands\n", label), 1;
  if (pT->m != static_cast<uint32_t>(pCbkDst->nNumBands)) return Debug("%s: pT->m != pCbkDst->nNumBands\n", label), 1;
  if (psSub && psSub->dim != pT->n) return Debug("%s: psSub->dim != pT->n\n", label), 1;
  if (psAdd && psAdd->dim != pT->m) return Debug("%s: psAdd->dim != pT->m\n", label), 1;
  VecOwner in(v_get(static_cast<int>(pT->n)));
  if (!in) return Debug("%s: failed to allocate memory for SrcVect\n", label), 1;
  VecOwner out(v_get(static_cast<int>(pT->m)));
  if (!out) return Debug("%s: failed to allocate memory for DstVect\n", label), 1;
  for (int v = 0; v < pCbkSrc->nNumVects; ++v) {
    // A destination with fewer vectors stops here, before the extraction
    // would report it as fatal.
    if (v >= pCbkDst->nNumVects) return Debug("%s: HYInsertVectCbk() failed\n", label), 1;
    if (HYExtractVectCbk(in.get(), pCbkSrc, v) != 0) return Debug("%s: HYExtractVectCbk() failed\n", label), 1;
    if (psSub && !v_sub(in.get(), psSub, in.get()))
      return Debug("%s: v_sub (pSrcVec, psSub, pSrcVec) failed\n", label), 1;
    if (!mv_mlt(pT, in.get(), out.get())) return Debug("%s: mv_mlt (pT, pSrcVect, pDstVect) failed\n", label), 1;
    if (psAdd && !v_add(out.get(), psAdd, out.get()))
      return Debug("%s: v_add (pDstVect, psAdd, pDstVect) failed\n", label), 1;
    if (HYInsertVectCbk(out.get(), pCbkDst, v) != 0) return Debug("%s: HYInsertVectCbk() failed\n", label), 1;
  }
  return 0;
}

// Writes the records TF, TI, C and S, in the order HYReadLTP insists on.
int HYWriteLTP(const char* szFileName, const MAT* pTF, const MAT* pTI, const VEC* ps, const IVEC* pc) {
  const char* label = "HYWriteLTP()";
  if (!szFileName) return IMPError(83, IMP_FATAL, "%s: *szFileName == NULL.\n", label), 1;
  if (!pTF) return IMPError(83, IMP_FATAL, "%s: *pTF == NULL.\n", label), 1;
  if (!pTI) return IMPError(83, IMP_FATAL, "%s: *pTI == NULL.\n", label), 1;
  if (!ps) return IMPError(83, IMP_FATAL, "%s: *ps == NULL.\n", label), 1;
  if (!pc) return IMPError(83, IMP_FATAL, "%s: *pc == NULL.\n", label), 1;
  // Opening for writing empties an existing file, so a failure after this point does not bring its
  // former contents back.
  FileOwner f(std::fopen(szFileName, "wb"));
  if (!f) return IMPError(83, IMP_FATAL, "%s: failed to open %s for writing\n", label, szFileName), 1;
  // SaveRecord takes only matrices, so each vector is stored as a matrix of one row.
  MatOwner s(m_get(1, static_cast<int>(ps->dim)));
  if (!s) return IMPError(83, IMP_FATAL, "%s: pS = m_get (1, ps->dim) failed\n", label), 1;
  for (uint32_t i = 0; i < ps->dim; ++i) s->me[0][i] = ps->ve[i];
  MatOwner c(m_get(1, static_cast<int>(pc->dim)));
  if (!c) return IMPError(83, IMP_FATAL, "%s: pC = m_get (1, pc->dim) failed\n", label), 1;
  // A double holds any 32-bit integer exactly, so these values survive the trip through the file.
  for (uint32_t i = 0; i < pc->dim; ++i) c->me[0][i] = pc->ive[i];
  if (!SaveRecord(f.get(), pTF, "TF"))
    return IMPError(83, IMP_FATAL, "%s: m_save (fp, pTF, \"TF\") failed\n", label), 1;
  if (!SaveRecord(f.get(), pTI, "TI"))
    return IMPError(83, IMP_FATAL, "%s: m_save (fp, pTI, \"TI\") failed\n", label), 1;
  if (!SaveRecord(f.get(), c.get(), "C"))
    return IMPError(83, IMP_FATAL, "%s: m_save (fp, pC, \"C\") failed\n", label), 1;
  if (!SaveRecord(f.get(), s.get(), "S"))
    return IMPError(83, IMP_FATAL, "%s:  m_save (fp, pS, \"S\") failed\n", label), 1;
  // Closed by hand because buffered bytes may reach the disk only now, and a full disk may first
  // show here. The release keeps the owner from closing the file a second time.
  if (std::fclose(f.release()) != 0) return IMPError(83, IMP_FATAL, "%s: failed to write %s\n", label, szFileName), 1;
  return 0;
}

// The outputs are set only after all four records have been read and converted. On failure the
// caller's pointers keep their values and the owners free what was loaded; on success the caller
// owns the four results.
int HYReadLTP(const char* szFileName, MAT** ppTF, MAT** ppTI, VEC** pps, IVEC** ppc) {
  const char* label = "HYReadLTP()";
  if (!szFileName) return IMPError(83, IMP_FATAL, "%s: *szFileName == NULL.\n", label), 1;
  if (!ppTF || !ppTI || !pps || !ppc) return IMPError(83, IMP_FATAL, "%s: an output is NULL.\n", label), 1;
  FileOwner f(std::fopen(szFileName, "rb"));
  if (!f) return IMPError(83, IMP_FATAL, "%s: failed to open %s for reading\n", label, szFileName), 1;
  // Names are matched by position, and loadFailed below runs in the same order, so the two arrays
  // and the indexes into records must change together.
  const char* const expected[] = {"TF", "TI", "C", "S"};
  const char* const loadFailed[] = {"%s: pTF = m_load (fp, &name) failed\n", "%s: pTI = m_load (fp, &name) failed\n",
                                    "%s: pC = m_load (fp, &name) failed\n", "%s: pS = m_load (fp, &name) failed\n"};
  MatOwner records[4];
  for (int r = 0; r < 4; ++r) {
    std::string name;
    records[r].reset(LoadRecord(f.get(), &name));
    if (!records[r]) return IMPError(83, IMP_FATAL, loadFailed[r], label), 1;
    if (name != expected[r]) {
      // A wrong name on the last record is only traced, while the first three report error 83; the
      // return value is 1 either way.
      if (r == 3) return Debug("%s: expected %s, got %s\n", label, expected[r], name.c_str()), 1;
      return IMPError(83, IMP_FATAL, "%s: expected %s, got %s\n", label, expected[r], name.c_str()), 1;
    }
  }
  const MAT* c = records[2].get();
  const MAT* s = records[3].get();
  // Row 0 is read from both below, so it has to exist. Further rows are ignored.
  if (c->m < 1 || s->m < 1) return IMPError(83, IMP_FATAL, "%s: the C or S record holds no row\n", label), 1;
  VecOwner ps(v_get(static_cast<int>(s->n)));
  if (!ps) return IMPError(83, IMP_FATAL, "%s: ps = v_get (pS->n) failed\n", label), 1;
  for (uint32_t i = 0; i < s->n; ++i) ps->ve[i] = s->me[0][i];
  std::unique_ptr<IVEC, IVECFree> pc(iv_get(static_cast<int>(c->n)));
  if (!pc) return IMPError(83, IMP_FATAL, "%s: pc = iv_get (pC->n) failed\n", label), 1;
  for (uint32_t i = 0; i < c->n; ++i) {
    // Fractions are cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    double v = std::trunc(c->me[0][i]);
    // Tested before the cast, since converting a double outside the integer's range is undefined.
    // The negated form also refuses NaN.
    if (!(v >= INT32_MIN && v <= INT32_MAX))
      return IMPError(83, IMP_FATAL, "%s: C value %g is not a 32-bit integer\n", label, c->me[0][i]), 1;
    pc->ive[i] = static_cast<int32_t>(v);
  }
  *ppTF = records[0].release();
  *ppTI = records[1].release();
  *pps = ps.release();
  *ppc = pc.release();
  return 0;
}
