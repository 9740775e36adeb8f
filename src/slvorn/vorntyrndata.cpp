// The script classes over the data side of the rendering library: files,
// layers, georeferencing, affine transforms, masks, and the tiles, tile
// layers and iterators through which scripts read and write pixels.
#include <strings.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/gdb/core/segments.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/rect.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntyrn.h"

namespace {

// The name is entered in the symbol table before it is looked up, so a class name that no script
// has mentioned yet can still be turned into an id. TdTyped relies on this for the class names it
// is given.
int TdId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}
// Gives the raw address only for pointer and buffer values. A missing argument, a number or a
// string gives null, which is what lets the handlers below test one address instead of the kind of
// each argument.
void* TdAddress(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) ? value->value.pointer.address : nullptr;
}
// The stored address is read as a TYRNObject pointer and then cast down to T, so T must derive
// from TYRNObject. Nothing is checked at run time: the class has to be assured by the method's
// signature or by a call of TdLive beforehand. A value that is not a pointer gives null.
template <class T>
T* TdAs(VORNNode* value) {
  return static_cast<T*>(static_cast<TYRNObject*>(TdAddress(value)));
}
// The count is in entries of the value's element type, not in bytes. A null address counts as 0
// whatever count the value carries, so a null pointer made by TdTyped with count 1 has no entries
// here.
int64_t TdCount(VORNNode* value) { return TdAddress(value) ? value->value.pointer.count : 0; }
// Gives an empty string, never null, for a value that is missing or not a string, so the result
// can go straight into strcasecmp and into error formats. Callers that need to tell a missing name
// from an empty one must test argc themselves.
const char* TdText(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }
double TdNumber(VORNNode* value) { return value && value->kind == VORN_NUMBER ? value->value.number : 0; }
int TdInt(VORNNode* value) { return static_cast<int>(TdNumber(value)); }
VORNNode* TdNum(double value) { return NewNumberValue(value); }
// The result of many methods that act but have nothing to report. Others of that kind return
// nullptr instead, as do the error paths, so swapping one for the other changes what the script
// gets back.
VORNNode* TdZero() { return NewNumberValue(0); }
// Asks the registry whether the address is a known object of the class, so a pointer whose object
// has gone can be turned down before it is used. Null is answered with false without asking.
// Handlers whose signature does not name a class call this before they use the argument.
bool TdLive(const void* pointer, const char* className) {
  return pointer && GetTYRNRegistry()->Verify(pointer, className) != 0;
}
// A pointer value of the class with count 1, also for a null object.
VORNNode* TdTyped(const char* className, void* object) { return NewPointerValue(TdId(className), 1, object); }
// Tells a GeoInfo block from a pointer to a library object by the type bits of the value's code.
// The file's georef methods accept either and must decide this before they cast the address.
bool TdIsGeoInfo(VORNNode* value) { return TdAddress(value) && (value->code & VORN_TYPE_MASK) == VT_GeoInfo; }

// ---- pixel type names ----

struct TdType {
  // The name scripts use, the pixel type code passed to and from the library, and the script type
  // of one buffer entry. The entry type alone does not identify a pixel type: 8U and BIT both use
  // VT_BYTE, so sizes have to be worked out from the code.
  const char* name;
  int code;
  int element;
};
// In the order names are looked up.
const TdType kTdTypes[] = {
    {"8U", 1, VT_BYTE}, {"16U", 3, VT_INT16U}, {"16S", 2, VT_INT16S}, {"32R", 4, VT_FLOAT}, {"BIT", 10, VT_BYTE}};

// Case is ignored, so "8u" finds 8U. An unknown or empty name gives null, which the callers report
// as an illegal data type. The result points into the constant table and is never to be freed.
const TdType* TdTypeByName(const char* name) {
  for (const TdType& t : kTdTypes)
    if (strcasecmp(name, t.name) == 0) return &t;
  return nullptr;
}
// Gives null for a code outside the five listed. That includes 0, which the tile methods use for
// "no type named", so they must replace 0 by the tile's own type before they come here.
const TdType* TdTypeByCode(int code) {
  for (const TdType& t : kTdTypes)
    if (t.code == code) return &t;
  return nullptr;
}
// A pixel type that the table does not list gives no value at all rather than an empty string.
VORNNode* TdTypeName(int code) {
  const TdType* t = TdTypeByCode(code);
  return t ? NewStringValue(t->name) : nullptr;
}
// The number of buffer entries in one tile, which is not always the number of pixels: BIT data is
// packed eight pixels to a byte. A 128 by 128 tile has 16384 pixels, so it takes 16384 entries as
// 32R but 2048 as BIT. The first factor is widened before the multiplication so that the product
// is formed in 64 bits.
int64_t TdElements(const TdType& type, const TYRNTile* tile) {
  const int64_t pixels = int64_t{tile->GetXSize()} * tile->GetYSize();
  return type.code == 10 ? pixels / 8 : pixels;
}

// ---- TYRNGeoref ----

TYRNAffineTransform* Affine(VORNNode* v) { return TdAs<TYRNAffineTransform>(v); }

TYRNGeoref* Georef(VORNNode* v) { return TdAs<TYRNGeoref>(v); }
// The two size helpers narrow the georef's size to int for the calls that convert between a
// projection and a GeoInfo block.
int GeorefX(const TYRNGeoref* g) { return static_cast<int>(g->GetXSize()); }
int GeorefY(const TYRNGeoref* g) { return static_cast<int>(g->GetYSize()); }

VORNNode* GeoIsEqual(int, VORNNode** argv) { return TdNum(Georef(argv[0])->IsEqual(Georef(argv[1])) ? 1 : 0); }
VORNNode* GeoSetFrom(int, VORNNode** argv) {
  Georef(argv[0])->SetFrom(Georef(argv[1]));
  return nullptr;
}
VORNNode* GeoGetXSize(int, VORNNode** argv) { return TdNum(Georef(argv[0])->GetXSize()); }
VORNNode* GeoGetYSize(int, VORNNode** argv) { return TdNum(Georef(argv[0])->GetYSize()); }
VORNNode* GeoSetXYSize(int, VORNNode** argv) {
  Georef(argv[0])->SetXYSize(TdInt(argv[1]), TdInt(argv[2]));
  return nullptr;
}
// The script's GeoInfo block is converted to a projection first, and the conversion is given the
// raster size the georef has at this moment. A script that sets both should therefore call
// SetXYSize before SetProjection. The structure starts zeroed, so fields the conversion leaves
// alone are not random.
VORNNode* GeoSetProjection(int, VORNNode** argv) {
  TYRNGeoref* g = Georef(argv[0]);
  ProjInfo_t projection{};
  GeoInfoToProjInfo(TdAddress(argv[1]), &projection, GeorefX(g), GeorefY(g));
  g->SetProjection(&projection);
  return nullptr;
}
// The reverse of GeoSetProjection: the projection is fetched into a local structure and then
// written into the GeoInfo block the script passed, which must already exist. The method itself
// returns nothing.
VORNNode* GeoGetProjection(int, VORNNode** argv) {
  TYRNGeoref* g = Georef(argv[0]);
  ProjInfo_t projection{};
  g->GetProjectionRef(&projection);
  ProjInfoToGeoInfo(&projection, TdAddress(argv[1]), GeorefX(g), GeorefY(g));
  return nullptr;
}
// This handler is registered for TYRNGeoref and for TYRNGeoTransform, so passing the signature
// does not prove that the receiver is a georef. The registry has to settle that before a georef
// member is called.
VORNNode* GeoSetULLR(int, VORNNode** argv) {
  TYRNGeoref* g = Georef(argv[0]);
  // On a transform the corners have no meaning: only a georef takes them.
  if (!TdLive(g, "TYRNGeoref")) {
    ScriptError(608, "SetULLRCorners() invoked on an object that is not a TYRNGeoref.");
    return nullptr;
  }
  g->SetULLRCorners(TdNumber(argv[1]), TdNumber(argv[2]), TdNumber(argv[3]), TdNumber(argv[4]));
  return nullptr;
}
// Only an affine transform can serve as the georef's transform here.
VORNNode* GeoSetTransform(int, VORNNode** argv) {
  // Any other argument is passed over without an error, and the georef keeps the transform it had.
  if (TdLive(TdAddress(argv[1]), "TYRNAffineTransform")) Georef(argv[0])->SetAffineTransform(Affine(argv[1]));
  return nullptr;
}
// The value is typed by the class the transform really has, so a script can call the methods of
// TYRNAffineTransform on it. Without a transform it is a TYRNObject pointer of count 0.
VORNNode* GeoGetTransform(int, VORNNode** argv) { return CreateTYRNPtrNode(Georef(argv[0])->GetAffineTransformRef()); }

// Both coordinate arrays must hold count entries; the X array is checked
// first and the Y array only when X passes.
bool GeoArrays(const char* method, VORNNode* xs, VORNNode* ys, int count) {
  // The library receives bare addresses and a count, so this is the last place where the lengths
  // of the script's arrays are known. With a count of 5, an X array of 3 entries ends here with
  // error 608 naming 3 and 5. A value that is not a pointer counts as 0 entries.
  const int64_t xCount = TdCount(xs), yCount = TdCount(ys);
  if (xCount < count) {
    ScriptError(608, "TYRNGeoref.%s() ... X argument\n has only %d entries, while count is %d.", method,
                static_cast<int>(xCount), count);
    return false;
  }
  if (yCount < count) {
    ScriptError(608, "TYRNGeoref.%s() ... Y argument\n has only %d entries, while count is %d.", method,
                static_cast<int>(yCount), count);
    return false;
  }
  return true;
}
double* TdDoubles(VORNNode* v) { return static_cast<double*>(TdAddress(v)); }
// The script's own arrays are handed to the library, so the converted coordinates come back in
// them and overwrite the input. The return value is only 1 or 0 for success. When an array is too
// short nothing is converted and no value is returned.
VORNNode* GeoRasterToGeoref(int, VORNNode** argv) {
  const int count = TdInt(argv[3]);
  if (!GeoArrays("RasterToGeoref", argv[1], argv[2], count)) return nullptr;
  return TdNum(Georef(argv[0])->RasterToGeoref(TdDoubles(argv[1]), TdDoubles(argv[2]), count) ? 1 : 0);
}
VORNNode* GeoGeorefToRaster(int, VORNNode** argv) {
  const int count = TdInt(argv[3]);
  if (!GeoArrays("GeorefToRaster", argv[1], argv[2], count)) return nullptr;
  return TdNum(Georef(argv[0])->GeorefToRaster(TdDoubles(argv[1]), TdDoubles(argv[2]), count) ? 1 : 0);
}
// The second georef takes the place after the receiver, so the arrays and the count sit one
// position further on than in the two conversions above.
VORNNode* GeoGeorefToGeoref(int, VORNNode** argv) {
  const int count = TdInt(argv[4]);
  if (!GeoArrays("GeorefToGeoref", argv[2], argv[3], count)) return nullptr;
  return TdNum(Georef(argv[0])->GeorefToGeoref(Georef(argv[1]), TdDoubles(argv[2]), TdDoubles(argv[3]), count) ? 1 : 0);
}
// The parent may be left out or be null, which makes a georef that stands alone. A parent that is
// not null must be a live object, otherwise nothing is created. An omitted name is passed on as
// null, while a name argument that is not a string becomes an empty one.
VORNNode* CreateGeoref(int argc, VORNNode** argv) {
  TYRNObject* parent = argc >= 1 ? TdAs<TYRNObject>(argv[0]) : nullptr;
  if (parent && !TdLive(parent, "TYRNObject")) {
    ScriptError(608, "CreateTYRNGeoref() given invalid new parent.");
    return nullptr;
  }
  return TdTyped("TYRNGeoref", new TYRNGeoref(parent, argc >= 2 ? TdText(argv[1]) : nullptr));
}
// Allocation handler for the script class, set in RegisterTYRNDataClasses. Both arguments are
// ignored: the object starts with neither parent nor name, unlike one made by CreateTYRNGeoref.
void* NewGeoref(VORNNode*, int64_t) { return new TYRNGeoref(nullptr, nullptr); }

// ---- TYRNGeoTransform and TYRNAffineTransform ----

VORNNode* AffIsEqual(int, VORNNode** argv) { return TdNum(Affine(argv[0])->IsEqual(Affine(argv[1])) ? 1 : 0); }
VORNNode* AffOffset(int, VORNNode** argv) {
  Affine(argv[0])->Translate(TdNumber(argv[1]), TdNumber(argv[2]));
  return nullptr;
}
VORNNode* AffScale(int, VORNNode** argv) {
  Affine(argv[0])->Scale(TdNumber(argv[1]), TdNumber(argv[2]));
  return nullptr;
}
VORNNode* AffSetTransform(int, VORNNode** argv) {
  Affine(argv[0])->SetTransform(TdNumber(argv[1]), TdNumber(argv[2]), TdNumber(argv[3]), TdNumber(argv[4]),
                                TdNumber(argv[5]), TdNumber(argv[6]));
  return nullptr;
}
// Writes the six coefficients into the script's array and returns a pointer to that same array,
// not to a copy. The length is tested first because the library stores through six separate
// addresses and could not notice a shorter array. A refusal is error 605, where the other methods
// use 608.
VORNNode* AffGetTransform(int, VORNNode** argv) {
  double* out = TdDoubles(argv[1]);
  if (TdCount(argv[1]) < 6 || !out) {
    ScriptError(605,
                "Array of double precision transform coefficients to\n TYRNAffineTransform.GetTransform() has less "
                "than 6 entries.");
    return nullptr;
  }
  Affine(argv[0])->GetTransform(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
  return NewPointerValue(VT_DOUBLE, 6, out);
}
void* NewAffine(VORNNode*, int64_t) { return new TYRNAffineTransform(nullptr, nullptr); }

// ---- TYRNLayer, TYRNRasterLayer and TYRNFile ----

TYRNLayer* Layer(VORNNode* v) { return TdAs<TYRNLayer>(v); }
VORNNode* LayGetIndex(int, VORNNode** argv) { return TdNum(Layer(argv[0])->GetIndex()); }
// A layer type without a short name gives an empty string, so scripts can compare the result
// without testing for a missing value.
VORNNode* LayGetType(int, VORNNode** argv) {
  const char* name = GDBLayerTypeToShortName(Layer(argv[0])->GetType());
  return NewStringValue(name ? name : "");
}
// Despite the script name FlushChanges, pending changes are thrown away and not written. A script
// that wants to keep them has to call Commit.
VORNNode* LayFlush(int, VORNNode** argv) {
  Layer(argv[0])->DiscardChanges();
  return nullptr;
}
VORNNode* LayCommit(int, VORNNode** argv) {
  Layer(argv[0])->Commit();
  return nullptr;
}
VORNNode* LaySetHold(int, VORNNode** argv) {
  Layer(argv[0])->SetHoldTillCommit(TdInt(argv[1]) != 0);
  return nullptr;
}
VORNNode* LayGetHold(int, VORNNode** argv) { return TdNum(Layer(argv[0])->GetHoldTillCommit() ? 1 : 0); }
VORNNode* LayGetModified(int, VORNNode** argv) { return TdNum(Layer(argv[0])->GetModified()); }

// A progress callback that shows nothing and answers 1 each time, the usual sign to carry on, so
// the histogram is computed without output and is not cancelled from here.
int QuietProgress(double, const char*, void*) { return 1; }
VORNNode* RasGetTileLayer(int, VORNNode** argv) {
  return CreateTYRNPtrNode(TdAs<TYRNRasterLayer>(argv[0])->GetTileLayerRef(-1, -1));
}
// The result can be typed as a histogram only because TYRNRasterHistogram is declared below,
// although that class has no methods. Without the declaration, CreateTYRNPtrNode would settle for
// a class further up the chain.
VORNNode* RasGetHistogram(int, VORNNode** argv) {
  return CreateTYRNPtrNode(TdAs<TYRNRasterLayer>(argv[0])->ComputeApproximateHistogram(QuietProgress, nullptr));
}

TYRNFile* File(VORNNode* v) { return TdAs<TYRNFile>(v); }
VORNNode* FileClose(int, VORNNode** argv) {
  File(argv[0])->Close();
  return TdZero();
}
VORNNode* FileXSize(int, VORNNode** argv) { return TdNum(File(argv[0])->GetXSize()); }
VORNNode* FileYSize(int, VORNNode** argv) { return TdNum(File(argv[0])->GetYSize()); }
VORNNode* FileChanNum(int, VORNNode** argv) { return TdNum(File(argv[0])->GetChanNum()); }
// The short name is turned into a type code first, and a negative code means an unknown name,
// which is an error here. The third argument is optional and -1 is passed in its place. A layer
// that is not found comes back as a pointer of count 0.
VORNNode* FileGetLayer(int argc, VORNNode** argv) {
  const char* shortName = TdText(argv[1]);
  const int type = GDBShortNameToLayerType(shortName);
  if (type < 0) {
    ScriptError(608, "Unrecognised segment type `%s' in TYRNFile.GetLayerRef().\n", shortName);
    return nullptr;
  }
  return CreateTYRNPtrNode(File(argv[0])->GetLayerRef(type, argc >= 3 ? TdInt(argv[2]) : -1));
}
VORNNode* FileNextLayer(int, VORNNode** argv) {
  return CreateTYRNPtrNode(File(argv[0])->GetNextLayerRef(Layer(argv[1])));
}
// Works in two ways, chosen by the argument. A GeoInfo block is filled from the file's projection
// and size, and the result is 0. Otherwise a TYRNGeoref is returned, with the argument, if there
// is one, passed on as the object to use. GeoInfo is tested first because its address must not be
// treated as a library object.
VORNNode* FileGetGeoref(int argc, VORNNode** argv) {
  TYRNFile* file = File(argv[0]);
  if (argc >= 2 && TdIsGeoInfo(argv[1])) {
    ProjInfo_t projection{};
    file->GetGeorefRef(&projection);
    ProjInfoToGeoInfo(&projection, TdAddress(argv[1]), file->GetXSize(), file->GetYSize());
    return TdZero();
  }
  TYRNGeoref* target = argc >= 2 ? Georef(argv[1]) : nullptr;
  // A target that is not a live georef is dropped and handled as if none had been given.
  // SetGeoref, in contrast, reports an error for one.
  if (target && !TdLive(target, "TYRNGeoref")) target = nullptr;
  TYRNGeoref* georef = file->GetGeorefRef(target);
  // The count is 0 when the file gives no georef. TdTyped would have given 1 for a null object, so
  // a script can use the count to tell the two cases apart.
  return NewPointerValue(TdId("TYRNGeoref"), georef ? 1 : 0, georef);
}
// Takes the same two kinds of argument as GetGeorefRef. A GeoInfo block is converted using the
// file's size, while anything else must be a live TYRNGeoref. On an error the file's
// georeferencing is left as it was.
VORNNode* FileSetGeoref(int, VORNNode** argv) {
  TYRNFile* file = File(argv[0]);
  if (TdIsGeoInfo(argv[1])) {
    ProjInfo_t projection{};
    GeoInfoToProjInfo(TdAddress(argv[1]), &projection, file->GetXSize(), file->GetYSize());
    file->SetGeoref(&projection);
    return TdZero();
  }
  if (!TdLive(TdAddress(argv[1]), "TYRNGeoref")) {
    ScriptError(608, "TYRNFile.SetGeoref() invoked on invalid TYRNGeoref pointer.");
    return nullptr;
  }
  file->SetGeoref(Georef(argv[1]));
  return TdZero();
}
// A specifier that leads to no open file gives a null pointer of class TYRNFile with count 1, not
// an error, so a script has to test the pointer itself.
VORNNode* Fp2File(int, VORNNode** argv) {
  FILE* fp = EvalFileSpecifier(argv[0], 0);
  return TdTyped("TYRNFile", fp ? fp2TYRNFile(fp) : nullptr);
}
// Goes from a file specifier to the layer in one call. It is quieter than GetLayerRef: an unknown
// type name gives a pointer of count 0 without an error, and a specifier that leads to no file
// gives no value. The index is required here.
VORNNode* DBGetLayerObject(int, VORNNode** argv) {
  FILE* fp = EvalFileSpecifier(argv[0], 0);
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  if (!file) return nullptr;
  const int type = GDBShortNameToLayerType(TdText(argv[1]));
  return CreateTYRNPtrNode(type < 0 ? nullptr : file->GetLayerRef(type, TdInt(argv[2])));
}

// ---- TYRNMask ----

TYRNMask* Mask(VORNNode* v) { return TdAs<TYRNMask>(v); }
VORNNode* MaskResize(int, VORNNode** argv) {
  Mask(argv[0])->Resize(TdInt(argv[1]), TdInt(argv[2]));
  return TdZero();
}
VORNNode* MaskClearAll(int, VORNNode** argv) {
  Mask(argv[0])->ClearAll();
  return TdZero();
}
VORNNode* MaskSetAll(int, VORNNode** argv) {
  Mask(argv[0])->SetAll();
  return TdZero();
}
VORNNode* MaskIsAllSet(int, VORNNode** argv) { return TdNum(Mask(argv[0])->IsAllSet()); }
VORNNode* MaskIsAllClear(int, VORNNode** argv) { return TdNum(Mask(argv[0])->IsAllClear()); }
// A bit outside the mask is neither read nor written.
bool MaskHolds(const TYRNMask* m, int x, int y) { return x >= 0 && y >= 0 && x < m->GetXSize() && y < m->GetYSize(); }
VORNNode* MaskClear(int, VORNNode** argv) {
  TYRNMask* m = Mask(argv[0]);
  // The coordinates run from 0 to size minus 1: on a mask 8 wide, x 7 is cleared and x 8 is left
  // out. The result is 0 in both cases, so the script is not told that a bit lay outside.
  if (MaskHolds(m, TdInt(argv[1]), TdInt(argv[2]))) m->Clear(TdInt(argv[1]), TdInt(argv[2]));
  return TdZero();
}
VORNNode* MaskSet(int, VORNNode** argv) {
  TYRNMask* m = Mask(argv[0]);
  if (MaskHolds(m, TdInt(argv[1]), TdInt(argv[2]))) m->Set(TdInt(argv[1]), TdInt(argv[2]));
  return TdZero();
}
VORNNode* MaskIsSet(int, VORNNode** argv) {
  TYRNMask* m = Mask(argv[0]);
  // The range test comes first and stops the expression, so the mask is not asked about a bit it
  // does not have. Such a bit counts as not set.
  return TdNum(MaskHolds(m, TdInt(argv[1]), TdInt(argv[2])) && m->IsSet(TdInt(argv[1]), TdInt(argv[2])) ? 1 : 0);
}
VORNNode* MaskXSize(int, VORNNode** argv) {
  // The receiver is not checked for its class: only a live mask is read.
  TYRNMask* m = Mask(argv[0]);
  return TdNum(TdLive(m, "TYRNMask") ? m->GetXSize() : 0);
}
// Follows the same rule as the width: a receiver that is not a live mask gives 0 instead of an
// error.
VORNNode* MaskYSize(int, VORNNode** argv) {
  TYRNMask* m = Mask(argv[0]);
  return TdNum(TdLive(m, "TYRNMask") ? m->GetYSize() : 0);
}
// Without arguments this makes a 1 by 1 mask with no parent. Once there is an argument the first
// must be a live object, so a null parent is refused here although CreateTYRNGeoref accepts one.
// Sizes left out are 1: with a parent, a name and 64 the mask is 64 by 1.
VORNNode* CreateMask(int argc, VORNNode** argv) {
  if (argc == 0) return TdTyped("TYRNMask", new TYRNMask(nullptr, nullptr, 1, 1));
  TYRNObject* parent = TdAs<TYRNObject>(argv[0]);
  if (!TdLive(parent, "TYRNObject")) {
    ScriptError(608, "TYRNMask.CreateTYRNMask() invoked on invalid pointer.");
    return nullptr;
  }
  // An empty name is treated as no name, and null goes to the constructor in both cases.
  const char* name = argc >= 2 ? TdText(argv[1]) : nullptr;
  const int x = argc >= 3 ? TdInt(argv[2]) : 1, y = argc >= 4 ? TdInt(argv[3]) : 1;
  return TdTyped("TYRNMask", new TYRNMask(parent, name && *name ? name : nullptr, x, y));
}

// ---- TYRNTile ----

TYRNTile* Tile(VORNNode* v) { return TdAs<TYRNTile>(v); }
// Coordinates are relative to the tile, starting at 0, and not to the layer. GetValue and SetValue
// test them here before they touch the tile.
bool TileHolds(const TYRNTile* t, int x, int y) { return x >= 0 && y >= 0 && x < t->GetXSize() && y < t->GetYSize(); }

VORNNode* TileGetLayer(int, VORNNode** argv) { return TdTyped("TYRNTileLayer", Tile(argv[0])->GetTileLayerRef()); }
// Gives the address of the tile's own pixels and not a copy, so what a script writes through it
// changes the tile at once, and this handler sets no modified flag for it. The address is of use
// only while the tile keeps that buffer. The count comes from TdElements, so for BIT it is in
// bytes.
VORNNode* TileGetDataRef(int, VORNNode** argv) {
  TYRNTile* t = Tile(argv[0]);
  const TdType* type = TdTypeByCode(t->GetDataType());
  if (!type) return nullptr;
  return NewPointerValue(type->element, static_cast<int>(TdElements(*type, t)), t->GetDataRef());
}
// Returns a copy of the pixels, converted to the type the script names, or in the tile's own type
// if it names none. The entry type and the count are taken from the type of the copy, since that
// is what the buffer holds.
VORNNode* TileGetData(int argc, VORNNode** argv) {
  TYRNTile* t = Tile(argv[0]);
  const TdType* type = nullptr;
  int code = 0;
  if (argc >= 2) {
    type = TdTypeByName(TdText(argv[1]));
    if (!type) {
      ScriptError(608, "Illegal data type (%s) in TYRNTile.GetData().", TdText(argv[1]));
      return nullptr;
    }
    code = type->code;
  } else {
    // No type was named, so the code stays 0 for the library, and the tile's own type is looked up
    // only to measure the result.
    type = TdTypeByCode(t->GetDataType());
    if (!type) return nullptr;
  }
  void* copy = t->GetData(code);
  if (!copy) return nullptr;
  // The copy becomes a block of the script's own memory, which the script
  // frees (EFree) or the interpreter frees when it ends, whatever variable
  // the script keeps it in.
  const int64_t count = TdElements(*type, t);
  // A tile without pixels asks for no block and ends as a null pointer of count 0. The same
  // happens when the block cannot be allocated, so the count never promises entries that are not
  // there.
  void* block = count > 0 ? VORNAllocateScriptBlock(type->element, count) : nullptr;
  if (block) std::memcpy(block, copy, static_cast<size_t>(count * VORNTypeSize(type->element)));
  // The library's copy is released whether or not a block was obtained, since the script only ever
  // sees the block. This relies on GetData handing out memory that free accepts.
  std::free(copy);
  return NewPointerValue(type->element, block ? static_cast<int>(count) : 0, block);
}
// Replaces the pixels of the whole tile from a script buffer. Both refusals, of an unknown type
// name and of a short buffer, come before the first change, so a failed call leaves the data and
// the flags of the tile alone.
VORNNode* TileSetData(int argc, VORNNode** argv) {
  TYRNTile* t = Tile(argv[0]);
  int code = 0;
  if (argc >= 4) {
    const TdType* type = TdTypeByName(TdText(argv[3]));
    if (!type) {
      ScriptError(608, "Illegal data type (%s) in TYRNTile.SetData().", TdText(argv[3]));
      return nullptr;
    }
    code = type->code;
  }
  // With no type named the buffer is taken to be in the tile's own type. If the table does not
  // list that type its size cannot be worked out, and the call returns 0 without writing.
  const TdType* stored = TdTypeByCode(code ? code : t->GetDataType());
  if (!stored) return TdZero();
  // The tile reads a whole tile's worth from the buffer: a shorter one is
  // refused rather than read past its end.
  const int64_t needed = TdElements(*stored, t) * VORNTypeSize(stored->element);
  // The comparison is in bytes, so the buffer's element type need not match. A 128 by 128 tile of
  // 16U needs 32768 bytes: 16384 two-byte entries pass, and so do 4096 doubles, but 16384 single
  // bytes do not. The bytes are then read as the chosen pixel type, whatever the buffer was
  // declared as.
  if (!TdAddress(argv[1]) || TdCount(argv[1]) * VORNTypeSize(argv[1]->code) < needed) {
    ScriptError(608, "Buffer passed to TYRNTile.SetData() holds less than one tile of data.");
    return nullptr;
  }
  t->SetData(TdAddress(argv[1]), argc >= 3 && TdInt(argv[2]) != 0, code);
  // The flags follow once the data is in place. The tile now holds pixels that differ from its
  // source, so it is marked as modified, valid and referenced, whatever its state was before the
  // call.
  t->SetModified(1, nullptr);
  t->SetValid(1);
  t->SetReferenced(1);
  return TdZero();
}
VORNNode* TileGetDataType(int, VORNNode** argv) { return TdTypeName(Tile(argv[0])->GetDataType()); }
// A tile without a background object of its own reports the library's undefined background value.
// GetBGValue and reads outside the tile share this fallback, so the two agree.
double TileBackground(const TYRNTile* t) {
  const TransparencyNoDataValueIF* bg = t->GetBGValue2();
  return bg ? bg->GetNoDataValue() : TYRNTileLayer::GetBGValueUndefined();
}
VORNNode* TileGetValue(int, VORNNode** argv) {
  TYRNTile* t = Tile(argv[0]);
  const int x = TdInt(argv[1]), y = TdInt(argv[2]);
  // A read outside the tile is answered with the background value and not with an error. On a tile
  // 128 wide, x 128 gives the background and x 127 the last pixel of the line.
  if (!TileHolds(t, x, y)) return TdNum(TileBackground(t));
  return TdNum(t->GetValue(x, y, nullptr));
}
VORNNode* TileSetValue(int, VORNNode** argv) {
  TYRNTile* t = Tile(argv[0]);
  const int x = TdInt(argv[1]), y = TdInt(argv[2]);
  // A write outside the tile is dropped, and the result is 0 just as for one that was carried out.
  if (TileHolds(t, x, y)) t->SetValue(x, y, TdNumber(argv[3]));
  return TdZero();
}
VORNNode* TileGetBG(int, VORNNode** argv) { return TdNum(TileBackground(Tile(argv[0]))); }
VORNNode* TileMemSize(int, VORNNode** argv) { return TdNum(static_cast<double>(Tile(argv[0])->GetMemSize())); }
VORNNode* TileMask(int, VORNNode** argv) { return TdTyped("TYRNMask", Tile(argv[0])->GetMaskRef()); }
VORNNode* TileCol(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetCol()); }
VORNNode* TileRow(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetRow()); }
VORNNode* TileXOff(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetXOff()); }
VORNNode* TileYOff(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetYOff()); }
VORNNode* TileXSize(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetXSize()); }
VORNNode* TileYSize(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetYSize()); }
VORNNode* TileIsModified(int, VORNNode** argv) { return TdNum(Tile(argv[0])->IsModified()); }
// The rectangle is optional, and null is passed when it is missing or is not a pointer.
VORNNode* TileSetModified(int argc, VORNNode** argv) {
  Tile(argv[0])->SetModified(TdInt(argv[1]), argc >= 3 ? static_cast<XOMRect*>(TdAddress(argv[2])) : nullptr);
  return TdZero();
}
VORNNode* TileIsValid(int, VORNNode** argv) { return TdNum(Tile(argv[0])->IsValid()); }
VORNNode* TileSetValid(int, VORNNode** argv) {
  Tile(argv[0])->SetValid(TdInt(argv[1]));
  return TdZero();
}
VORNNode* TileIsReferenced(int, VORNNode** argv) { return TdNum(Tile(argv[0])->IsReferenced()); }
VORNNode* TileSetReferenced(int, VORNNode** argv) {
  Tile(argv[0])->SetReferenced(TdInt(argv[1]) != 0);
  return TdZero();
}
VORNNode* TileLockCount(int, VORNNode** argv) { return TdNum(Tile(argv[0])->GetLockCount()); }
// The lock count goes up here and down in DecLockCount, and each returns what the library answers.
// A script that raises it must lower it again itself, since neither handler remembers who took the
// lock.
VORNNode* TileIncLock(int, VORNNode** argv) { return TdNum(Tile(argv[0])->IncLockCount()); }
VORNNode* TileDecLock(int, VORNNode** argv) { return TdNum(Tile(argv[0])->DecLockCount()); }

// ---- TYRNTileRegion ----

TYRNTileRegion* Region(VORNNode* v) { return TdAs<TYRNTileRegion>(v); }
VORNNode* RegStartCol(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetStartCol()); }
VORNNode* RegStartRow(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetStartRow()); }
VORNNode* RegNumCols(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetNumCols()); }
VORNNode* RegNumRows(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetNumRows()); }
VORNNode* RegXOff(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetXOff()); }
VORNNode* RegYOff(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetYOff()); }
VORNNode* RegXSize(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetXSize()); }
VORNNode* RegYSize(int, VORNNode** argv) { return TdNum(Region(argv[0])->GetYSize()); }
VORNNode* RegIsValid(int, VORNNode** argv) { return TdNum(Region(argv[0])->IsValid()); }
// The array is the region's own and the library gives it out as const. Script pointers have no
// const, so it has to be cast away, and scripts should only read the container.
VORNNode* RegTiles(int, VORNNode** argv) {
  return TdTyped("XOMContainer", const_cast<XOMArray*>(Region(argv[0])->GetTilesRef()));
}
VORNNode* RegUndoMark(int, VORNNode** argv) {
  Region(argv[0])->UndoMark();
  return TdZero();
}

// ---- TYRNTileLayer ----

TYRNTileLayer* TileLayer(VORNNode* v) { return TdAs<TYRNTileLayer>(v); }
// Fetches an optional rectangle at the given argument position, with null standing for "none
// given". The signatures only ask for a pointer, so the caller of the script method must pass the
// address of an XOMRect.
XOMRect* TdRect(int argc, VORNNode** argv, int at) {
  return argc > at ? static_cast<XOMRect*>(TdAddress(argv[at])) : nullptr;
}
VORNNode* TlGetGeoref(int, VORNNode** argv) { return TdTyped("TYRNGeoref", TileLayer(argv[0])->GetGeorefRef()); }
VORNNode* TlSetGeoref(int, VORNNode** argv) {
  // The signature asks for any pointer and names no class, so the georef has to be checked here
  // before the layer gets it. On an error the layer keeps the one it had.
  if (!TdLive(TdAddress(argv[1]), "TYRNGeoref")) {
    ScriptError(608, "TYRNTileLayer.SetGeoref() invoked on invalid pointer.");
    return nullptr;
  }
  TileLayer(argv[0])->SetGeoref(Georef(argv[1]));
  return TdZero();
}
// This and GetTileRefPix differ in the lookup they call: one is given a position in the grid of
// tiles, the other a pixel position. Both pass 1 as the last argument. When there is no tile the
// result is a null pointer of class TYRNTile.
VORNNode* TlGetTile(int, VORNNode** argv) {
  return TdTyped("TYRNTile", TileLayer(argv[0])->GetTileRef(TdInt(argv[1]), TdInt(argv[2]), 1));
}
VORNNode* TlGetTilePix(int, VORNNode** argv) {
  return TdTyped("TYRNTile", TileLayer(argv[0])->GetTileRefPix(TdInt(argv[1]), TdInt(argv[2]), 1));
}
// Only the rectangle and one number can be set by scripts, with null and 0 as defaults. The
// remaining three arguments are fixed for each script call.
VORNNode* TlGetRegion(int argc, VORNNode** argv) {
  return TdTyped("TYRNTileRegion", TileLayer(argv[0])->GetTileRegion(
                                       TdRect(argc, argv, 1), argc >= 3 ? TdInt(argv[2]) : 0, nullptr, 0.0, 1.0));
}
VORNNode* TlGetRegionPix(int argc, VORNNode** argv) {
  return TdTyped("TYRNTileRegion",
                 TileLayer(argv[0])->GetTileRegionPix(TdRect(argc, argv, 1), argc >= 3 ? TdInt(argv[2]) : 0));
}
VORNNode* TlValidTiles(int, VORNNode** argv) { return TdTyped("XOMContainer", TileLayer(argv[0])->GetValidTiles()); }
VORNNode* TlDataType(int, VORNNode** argv) { return TdTypeName(TileLayer(argv[0])->GetDataType()); }
VORNNode* TlXSize(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetXSize()); }
VORNNode* TlYSize(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetYSize()); }
VORNNode* TlPixelToCol(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->PixelToCol(TdInt(argv[1]))); }
VORNNode* TlLineToRow(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->LineToRow(TdInt(argv[1]))); }
// Worked out here from the layer's size, with the upper limits left out: in a layer of 1000 by
// 500, pixel 999, 499 gives 1 and pixel 1000, 0 gives 0.
VORNNode* TlContains(int, VORNNode** argv) {
  const TYRNTileLayer* l = TileLayer(argv[0]);
  const int x = TdInt(argv[1]), y = TdInt(argv[2]);
  return TdNum(x >= 0 && y >= 0 && x < l->GetXSize() && y < l->GetYSize() ? 1 : 0);
}
// What a pixel outside the layer gives is decided by the layer. Unlike GetValue of a tile, no
// background value is put in here.
VORNNode* TlGetValue(int, VORNNode** argv) {
  return TdNum(TileLayer(argv[0])->GetValue(TdInt(argv[1]), TdInt(argv[2]), nullptr));
}
VORNNode* TlSetValue(int, VORNNode** argv) {
  TileLayer(argv[0])->SetValue(TdInt(argv[1]), TdInt(argv[2]), TdNumber(argv[3]));
  return TdZero();
}
VORNNode* TlGetBG(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetNoDataValue()); }
VORNNode* TlSetBG(int, VORNNode** argv) {
  TYRNObject* parent = TileLayer(argv[0])->GetParent();
  // Only a raster layer keeps a no-data value for its tiles.
  if (TdLive(parent, "TYRNRasterLayer")) static_cast<TYRNRasterLayer*>(parent)->ResetNoDataValue(TdNumber(argv[1]));
  // The result is 0 also when the parent is not a raster layer and nothing was changed. A script
  // can read GetTileBGValue afterwards to see whether the value took effect.
  return TdZero();
}
VORNNode* TlTileXSize(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetTileXSize()); }
VORNNode* TlTileYSize(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetTileYSize()); }
VORNNode* TlTileMem(int, VORNNode** argv) { return TdNum(static_cast<double>(TileLayer(argv[0])->GetTileMemSize())); }
VORNNode* TlNumRows(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetNumRows()); }
VORNNode* TlNumCols(int, VORNNode** argv) { return TdNum(TileLayer(argv[0])->GetNumCols()); }
VORNNode* TlSetModified(int argc, VORNNode** argv) {
  TileLayer(argv[0])->SetModified(TdInt(argv[1]), TdRect(argc, argv, 2));
  return TdZero();
}
VORNNode* TlInvalidate(int argc, VORNNode** argv) {
  TileLayer(argv[0])->Invalidate(TdRect(argc, argv, 1));
  return TdZero();
}
VORNNode* TlInvalidatePix(int argc, VORNNode** argv) {
  TileLayer(argv[0])->InvalidatePix(TdRect(argc, argv, 1));
  return TdZero();
}
VORNNode* TlResize(int, VORNNode** argv) {
  TileLayer(argv[0])->Resize(TdInt(argv[1]), TdInt(argv[2]));
  return TdZero();
}
// A null parent is accepted, but one that is not null must be live, and the georef is required.
// All checks, the type name included, come before the object is built, so a failed call leaves
// nothing behind.
VORNNode* CreateTileLayer(int argc, VORNNode** argv) {
  TYRNObject* parent = TdAs<TYRNObject>(argv[0]);
  if (parent && !TdLive(parent, "TYRNObject")) {
    ScriptError(608, "CreateTYRNTileLayer() invoked on invalid parent pointer.");
    return nullptr;
  }
  if (!TdLive(TdAddress(argv[2]), "TYRNGeoref")) {
    ScriptError(608, "CreateTYRNTileLayer() invoked on invalid georef pointer.");
    return nullptr;
  }
  const TdType* type = TdTypeByName(TdText(argv[5]));
  if (!type) {
    ScriptError(608, "Illegal data type (%s) in CreateTYRNTileLayer().", TdText(argv[5]));
    return nullptr;
  }
  // Optional; without it the layer is created unlocked.
  const int locked = argc >= 7 && TdInt(argv[6]) != 0;
  // The script's order differs from the constructor's: the sizes are the fourth and fifth script
  // arguments but go last here, while the type, sixth in the script, comes right after the georef.
  return TdTyped("TYRNTileLayer", new TYRNTileLayer(parent, TdText(argv[1]), Georef(argv[2]), type->code, 2, locked,
                                                    TdInt(argv[3]), TdInt(argv[4])));
}

// ---- TYRNTileIter and TYRNTileLayerIter ----

// The window arguments from the position at on: x, y, x size, y size.
struct TdWindow {
  // The defaults for arguments a script leaves out. A size of -1 cannot be a real one, so it tells
  // the iterator that no width or height was given.
  int x = 0, y = 0, width = -1, height = -1;
};
// Each argument is filled in on its own, so a script may stop after any of them. With four
// arguments and a start position of 2, x and y are taken from the script while width and height
// stay -1.
TdWindow WindowFrom(int argc, VORNNode** argv, int at) {
  TdWindow w;
  if (argc > at) w.x = TdInt(argv[at]);
  if (argc > at + 1) w.y = TdInt(argv[at + 1]);
  if (argc > at + 2) w.width = TdInt(argv[at + 2]);
  if (argc > at + 3) w.height = TdInt(argv[at + 3]);
  return w;
}

TYRNTileIter* TIter(VORNNode* v) { return TdAs<TYRNTileIter>(v); }
TYRNTileLayerIter* LIter(VORNNode* v) { return TdAs<TYRNTileLayerIter>(v); }

// Puts an existing iterator on a tile, which may be a different one from before, without making a
// new object. The window starts at argument 2 because the receiver and the tile come first. An
// invalid tile is refused before the iterator is touched, so it stays where it was.
VORNNode* TiRestart(int argc, VORNNode** argv) {
  if (!TdLive(TdAddress(argv[1]), "TYRNTile")) {
    ScriptError(608, "TYRNTileIter.Start() invoked on invalid tile pointer.");
    return nullptr;
  }
  const TdWindow w = WindowFrom(argc, argv, 2);
  TIter(argv[0])->Start(Tile(argv[1]), w.x, w.y, w.width, w.height);
  return TdZero();
}
// The iterator is asked for a value only while it has one, and past the end the result is 0. That
// looks the same as a pixel of value 0, so script loops must end on HasMoreValues and not on the
// value.
VORNNode* TiCurrent(int, VORNNode** argv) {
  TYRNTileIter* it = TIter(argv[0]);
  return TdNum(it->HasMoreValues() ? it->Current() : 0);
}
VORNNode* TiGetValue(int, VORNNode** argv) {
  TYRNTileIter* it = TIter(argv[0]);
  return TdNum(it->HasMoreValues() ? it->GetValue() : 0);
}
// Gives 1 only when there was a position to write to and the iterator accepted the value. Past the
// end nothing is written and the result is 0.
VORNNode* TiSetValue(int, VORNNode** argv) {
  TYRNTileIter* it = TIter(argv[0]);
  return TdNum(it->HasMoreValues() && it->SetValue(TdNumber(argv[1])) ? 1 : 0);
}
VORNNode* TiHasMore(int, VORNNode** argv) { return TdNum(TIter(argv[0])->HasMoreValues() ? 1 : 0); }
VORNNode* TiTile(int, VORNNode** argv) { return TdTyped("TYRNTile", TIter(argv[0])->GetTileRef()); }
VORNNode* TiX(int, VORNNode** argv) { return TdNum(TIter(argv[0])->GetX()); }
VORNNode* TiY(int, VORNNode** argv) { return TdNum(TIter(argv[0])->GetY()); }
VORNNode* TiXSize(int, VORNNode** argv) { return TdNum(TIter(argv[0])->GetXSize()); }
VORNNode* TiYSize(int, VORNNode** argv) { return TdNum(TIter(argv[0])->GetYSize()); }

// The counterpart of TiRestart for a whole tile layer, with the same argument positions and the
// same window defaults. The handlers that follow keep to the rules of the tile iterator, including
// 0 past the end.
VORNNode* LiRestart(int argc, VORNNode** argv) {
  if (!TdLive(TdAddress(argv[1]), "TYRNTileLayer")) {
    ScriptError(608, "TYRNTileLayerIter.Start() invoked on invalid tile layer pointer.");
    return nullptr;
  }
  const TdWindow w = WindowFrom(argc, argv, 2);
  LIter(argv[0])->Start(TileLayer(argv[1]), w.x, w.y, w.width, w.height);
  return TdZero();
}
VORNNode* LiCurrent(int, VORNNode** argv) {
  TYRNTileLayerIter* it = LIter(argv[0]);
  return TdNum(it->HasMoreValues() ? it->Current() : 0);
}
VORNNode* LiGetValue(int, VORNNode** argv) {
  TYRNTileLayerIter* it = LIter(argv[0]);
  return TdNum(it->HasMoreValues() ? it->GetValue() : 0);
}
VORNNode* LiSetValue(int, VORNNode** argv) {
  TYRNTileLayerIter* it = LIter(argv[0]);
  return TdNum(it->HasMoreValues() && it->SetValue(TdNumber(argv[1])) ? 1 : 0);
}
VORNNode* LiHasMore(int, VORNNode** argv) { return TdNum(LIter(argv[0])->HasMoreValues() ? 1 : 0); }
VORNNode* LiLayer(int, VORNNode** argv) { return TdTyped("TYRNTileLayer", LIter(argv[0])->GetTileLayerRef()); }
// The tile the iterator currently refers to, while GetTileLayerRef gives the layer it runs over.
// Either may come back as a null pointer with its class set.
VORNNode* LiTile(int, VORNNode** argv) { return TdTyped("TYRNTile", LIter(argv[0])->GetTileRef()); }
VORNNode* LiX(int, VORNNode** argv) { return TdNum(LIter(argv[0])->GetX()); }
VORNNode* LiY(int, VORNNode** argv) { return TdNum(LIter(argv[0])->GetY()); }
VORNNode* LiXSize(int, VORNNode** argv) { return TdNum(LIter(argv[0])->GetXSize()); }
VORNNode* LiYSize(int, VORNNode** argv) { return TdNum(LIter(argv[0])->GetYSize()); }

// The tile is checked before the iterator is built, because the constructor starts on it at once.
// There is no receiver here, so the window begins at argument 1, where Restart begins at 2.
VORNNode* CreateTileIter(int argc, VORNNode** argv) {
  if (!TdLive(TdAddress(argv[0]), "TYRNTile")) {
    ScriptError(608, "TYRNTileIter.Start() invoked on invalid tile pointer.");
    return nullptr;
  }
  const TdWindow w = WindowFrom(argc, argv, 1);
  return TdTyped("TYRNTileIter", new TYRNTileIter(Tile(argv[0]), w.x, w.y, w.width, w.height));
}
VORNNode* CreateTileLayerIter(int argc, VORNNode** argv) {
  if (!TdLive(TdAddress(argv[0]), "TYRNTileLayer")) {
    ScriptError(608, "CreateTYRNTileLayerIter() invoked on invalid tile layer pointer.");
    return nullptr;
  }
  const TdWindow w = WindowFrom(argc, argv, 1);
  return TdTyped("TYRNTileLayerIter", new TYRNTileLayerIter(TileLayer(argv[0]), w.x, w.y, w.width, w.height));
}

// ---- TYRNView, TYRNRasterView and TYRNAbstractMap ----

TYRNView* View(VORNNode* v) { return TdAs<TYRNView>(v); }
TYRNRasterView* RView(VORNNode* v) { return TdAs<TYRNRasterView>(v); }
// Offsets and sizes of a view are passed on as doubles, so fractions survive. The raster sizes and
// viewports of TYRNRasterView count whole pixels and go through TdInt instead.
VORNNode* ViewSetOffset(int, VORNNode** argv) {
  View(argv[0])->SetOffset(TdNumber(argv[1]), TdNumber(argv[2]));
  return nullptr;
}
VORNNode* ViewResize(int, VORNNode** argv) {
  View(argv[0])->Resize(TdNumber(argv[1]), TdNumber(argv[2]));
  return nullptr;
}
VORNNode* ViewChangeResolution(int, VORNNode** argv) {
  View(argv[0])->ChangeResolution(TdNumber(argv[1]), TdNumber(argv[2]), TdNumber(argv[3]));
  return nullptr;
}
VORNNode* ViewGetResolution(int, VORNNode** argv) { return TdNum(View(argv[0])->GetResolution()); }
// Without a rectangle the view gets null in its place. The second argument of the library call is
// fixed at 0 and cannot be set by scripts.
VORNNode* ViewRefresh(int argc, VORNNode** argv) {
  View(argv[0])->Refresh(TdRect(argc, argv, 1), 0);
  return nullptr;
}
VORNNode* ViewXOff(int, VORNNode** argv) { return TdNum(View(argv[0])->GetXOff()); }
VORNNode* ViewYOff(int, VORNNode** argv) { return TdNum(View(argv[0])->GetYOff()); }
VORNNode* ViewXSize(int, VORNNode** argv) { return TdNum(View(argv[0])->GetXSize()); }
VORNNode* ViewYSize(int, VORNNode** argv) { return TdNum(View(argv[0])->GetYSize()); }
VORNNode* ViewContains(int, VORNNode** argv) {
  return TdNum(View(argv[0])->Contains(TdNumber(argv[1]), TdNumber(argv[2])) ? 1 : 0);
}
VORNNode* ViewGetMap(int, VORNNode** argv) { return CreateTYRNPtrNode(View(argv[0])->GetMap()); }
// Sends a refresh event to the view's listeners instead of calling Refresh directly. The event is
// created here and given away with SendEvent; the handler does not delete it or use it afterwards.
VORNNode* ViewRefreshView(int, VORNNode** argv) {
  TYRNView* view = View(argv[0]);
  view->SendEvent(new JViewRefreshEvent(view));
  return nullptr;
}
VORNNode* RvRasterXSize(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetRasterXSize()); }
VORNNode* RvRasterYSize(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetRasterYSize()); }
VORNNode* RvSetRasterSize(int, VORNNode** argv) {
  RView(argv[0])->SetRasterSize(TdInt(argv[1]), TdInt(argv[2]));
  return nullptr;
}
// The first entry of an array of the element type, or null when it holds
// none.
template <class T>
T* TdFirst(VORNNode* v) {
  // The library stores one result through each pointer, so one entry is enough and an empty array
  // counts as none. T is not checked against the value here: it must agree with the element type
  // in the method's signature, double or integer.
  return TdCount(v) >= 1 ? static_cast<T*>(TdAddress(v)) : nullptr;
}
// Turns a raster position into map coordinates, so whole numbers go in and doubles come out
// through the script's two arrays. If either has no room, the view is not called and the result is
// 0.
VORNNode* RvRasterToMap(int, VORNNode** argv) {
  double *x = TdFirst<double>(argv[3]), *y = TdFirst<double>(argv[4]);
  if (!x || !y) return TdZero();
  return TdNum(RView(argv[0])->RasterToMap(TdInt(argv[1]), TdInt(argv[2]), x, y));
}
// The opposite direction: map coordinates go in as doubles and the raster position is stored as
// integers. This is why its signature asks for integer arrays where RasterToMap asks for double
// ones.
VORNNode* RvMapToRaster(int, VORNNode** argv) {
  int *x = TdFirst<int>(argv[3]), *y = TdFirst<int>(argv[4]);
  if (!x || !y) return TdZero();
  return TdNum(RView(argv[0])->MapToRaster(TdNumber(argv[1]), TdNumber(argv[2]), x, y));
}
// This and RvLayerToView convert whole pixel positions in opposite directions, so both the input
// and the two output arrays are integers.
VORNNode* RvViewToLayer(int, VORNNode** argv) {
  int *x = TdFirst<int>(argv[3]), *y = TdFirst<int>(argv[4]);
  if (!x || !y) return TdZero();
  return TdNum(RView(argv[0])->ViewToViewLayer(TdInt(argv[1]), TdInt(argv[2]), x, y));
}
VORNNode* RvLayerToView(int, VORNNode** argv) {
  int *x = TdFirst<int>(argv[3]), *y = TdFirst<int>(argv[4]);
  if (!x || !y) return TdZero();
  return TdNum(RView(argv[0])->ViewLayerToView(TdInt(argv[1]), TdInt(argv[2]), x, y));
}
VORNNode* RvViewportXOff(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetViewportXOff()); }
VORNNode* RvViewportYOff(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetViewportYOff()); }
VORNNode* RvViewportXSize(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetViewportXSize()); }
VORNNode* RvViewportYSize(int, VORNNode** argv) { return TdNum(RView(argv[0])->GetViewportYSize()); }
VORNNode* RvSetViewport(int, VORNNode** argv) {
  RView(argv[0])->SetViewport(TdInt(argv[1]), TdInt(argv[2]), TdInt(argv[3]), TdInt(argv[4]));
  return nullptr;
}
VORNNode* MapXSize(int, VORNNode** argv) { return TdNum(TdAs<TYRNAbstractMap>(argv[0])->GetXSize()); }
VORNNode* MapYSize(int, VORNNode** argv) { return TdNum(TdAs<TYRNAbstractMap>(argv[0])->GetYSize()); }

// A name that already has a symbol is skipped, so a value set earlier stays as it is and
// registering again does not reset it.
void AddGlobals(std::initializer_list<std::pair<const char*, int>> globals) {
  for (const auto& g : globals)
    if (!FindSymbolId(g.first)) AddGlobalVariable(g.first, NewNumberValue(g.second));
}

}  // namespace

// A base class has to be declared before the classes below it, so the order of the blocks matters:
// TYRNLayer comes before TYRNRasterLayer and TYRNFile, and TYRNView before TYRNRasterView.
// TYRNObject and TYRNUndo are used as bases but not declared here, so they must exist before the
// call. In the signatures, arguments after the exclamation mark are optional, and the handlers
// test argc for exactly these.
void RegisterTYRNDataClasses() {
  const int georef = DefineTYRNClass("TYRNGeoref", "TYRNUndo", 16,
                                     {{"IsEqual", GeoIsEqual, "JJ(TYRNGeoref)"},
                                      {"SetFrom", GeoSetFrom, "JJ(TYRNGeoref)"},
                                      {"GetXSize", GeoGetXSize, "J"},
                                      {"GetYSize", GeoGetYSize, "J"},
                                      {"SetXYSize", GeoSetXYSize, "JNN"},
                                      {"SetProjection", GeoSetProjection, "JR(GeoInfo)"},
                                      {"GetProjection", GeoGetProjection, "JR(GeoInfo)"},
                                      {"SetGeoTransform", GeoSetTransform, "JJ(TYRNGeoTransform)"},
                                      {"SetULLRCorners", GeoSetULLR, "JNNNN"},
                                      {"GetGeoTransformRef", GeoGetTransform, "J"},
                                      {"RasterToGeoref", GeoRasterToGeoref, "JR(double)R(double)N"},
                                      {"GeorefToRaster", GeoGeorefToRaster, "JR(double)R(double)N"},
                                      {"GeorefToGeoref", GeoGeorefToGeoref, "JJ(TYRNGeoref)R(double)R(double)N"}});
  // The call takes the complete set of flags, so the present ones are read and the new bits added;
  // passing the new bits alone would lose the others. NewGeoref becomes the function that makes
  // objects of the class, and no counterpart is given for the last argument.
  VORNSetClassAllocation(georef, VORNClassFlags(georef) | 16 | 128, NewGeoref, nullptr);
  AddIntrinsic("CreateTYRNGeoref", CreateGeoref, "!RS");
  AddGlobals({{"JRProjectionChanged", 710}, {"JRTransformChanged", 711}, {"JRResize", 712}});

  // A signature may name a class that is declared later: SetGeoTransform above already mentions
  // this one.
  DefineTYRNClass("TYRNGeoTransform", "TYRNObject", 16,
                  {{"IsEqual", AffIsEqual, "JJ(TYRNGeoTransform)"},
                   {"Offset", AffOffset, "JNN"},
                   {"Scale", AffScale, "JNN"},
                   {"SetULLRCorners", GeoSetULLR, "JNNNN"}});
  const int affine =
      DefineTYRNClass("TYRNAffineTransform", "TYRNGeoTransform", 16,
                      {{"SetTransform", AffSetTransform, "JNNNNNN"}, {"GetTransform", AffGetTransform, "JR(double)"}});
  VORNSetClassAllocation(affine, VORNClassFlags(affine) | 16 | 128, NewAffine, nullptr);

  DefineTYRNClass("TYRNLayer", "TYRNUndo", 16,
                  {{"GetIndex", LayGetIndex, "J"},
                   {"GetType", LayGetType, "J"},
                   {"FlushChanges", LayFlush, "J"},
                   {"Commit", LayCommit, "J"},
                   {"SetHoldTillCommit", LaySetHold, "JN"},
                   {"GetHoldTillCommit", LayGetHold, "J"},
                   {"GetModified", LayGetModified, "J"}});
  // The first argument is a file specifier and not an object, which is why the handler resolves it
  // with EvalFileSpecifier.
  AddIntrinsic("DBGetLayerObject", DBGetLayerObject, "FSN");
  DefineTYRNClass("TYRNRasterLayer", "TYRNLayer", 16,
                  {{"GetTileLayerRef", RasGetTileLayer, "J"}, {"GetApproximateHistogram", RasGetHistogram, "J"}});
  // GetGeorefRef and SetGeoref ask for a plain pointer, since either a GeoInfo block or a
  // TYRNGeoref may be passed. Naming one class in the signature would shut out the other, so the
  // handlers sort them out.
  DefineTYRNClass("TYRNFile", "TYRNLayer", 16,
                  {{"Close", FileClose, "J"},
                   {"GetXSize", FileXSize, "J"},
                   {"GetYSize", FileYSize, "J"},
                   {"GetChanNum", FileChanNum, "J"},
                   {"GetLayerRef", FileGetLayer, "JS!N"},
                   {"GetNextLayerRef", FileNextLayer, "JJ(TYRNLayer)"},
                   {"GetGeorefRef", FileGetGeoref, "J!R"},
                   {"SetGeoref", FileSetGeoref, "JR"}});
  AddIntrinsic("fp2TYRNFile", Fp2File, "F");
  // Declared without methods so that the results of GetApproximateHistogram have a class of their
  // own.
  DefineTYRNClass("TYRNRasterHistogram", "TYRNObject", 16, {});
  DefineTYRNClass("TYRNMask", "TYRNUndo", 16,
                  {{"Resize", MaskResize, "JNN"},
                   {"ClearAll", MaskClearAll, "J"},
                   {"SetAll", MaskSetAll, "J"},
                   {"IsAllSet", MaskIsAllSet, "J"},
                   {"IsAllClear", MaskIsAllClear, "J"},
                   {"Clear", MaskClear, "JNN"},
                   {"Set", MaskSet, "JNN"},
                   {"IsSet", MaskIsSet, "JNN"},
                   {"GetXSize", MaskXSize, "R"},
                   {"GetYSize", MaskYSize, "R"}});
  // All four arguments are optional, so the handler has to allow for each count from none to four.
  AddIntrinsic("CreateTYRNMask", CreateMask, "!RSNN");

  DefineTYRNClass("TYRNTile", "TYRNUndo", 16,
                  {{"GetTileLayerRef", TileGetLayer, "J"},
                   {"GetDataRef", TileGetDataRef, "J"},
                   {"GetData", TileGetData, "J!S"},
                   {"SetData", TileSetData, "JR!NS"},
                   {"GetDataType", TileGetDataType, "J"},
                   {"GetValue", TileGetValue, "JNN"},
                   {"SetValue", TileSetValue, "JNNN"},
                   {"GetBGValue", TileGetBG, "J"},
                   {"GetMemSize", TileMemSize, "J"},
                   {"GetMaskRef", TileMask, "J"},
                   {"GetCol", TileCol, "J"},
                   {"GetRow", TileRow, "J"},
                   {"GetXOff", TileXOff, "J"},
                   {"GetYOff", TileYOff, "J"},
                   {"GetXSize", TileXSize, "J"},
                   {"GetYSize", TileYSize, "J"},
                   {"IsModified", TileIsModified, "J"},
                   {"SetModified", TileSetModified, "JN!R"},
                   {"IsValid", TileIsValid, "J"},
                   {"SetValid", TileSetValid, "JN"},
                   {"IsReferenced", TileIsReferenced, "J"},
                   {"SetReferenced", TileSetReferenced, "JN"},
                   {"GetLockCount", TileLockCount, "J"},
                   {"IncLockCount", TileIncLock, "J"},
                   {"DecLockCount", TileDecLock, "J"}});
  DefineTYRNClass("TYRNTileRegion", "TYRNObject", 16,
                  {{"GetStartCol", RegStartCol, "J"},
                   {"GetStartRow", RegStartRow, "J"},
                   {"GetNumCols", RegNumCols, "J"},
                   {"GetNumRows", RegNumRows, "J"},
                   {"GetXOff", RegXOff, "J"},
                   {"GetYOff", RegYOff, "J"},
                   {"GetXSize", RegXSize, "J"},
                   {"GetYSize", RegYSize, "J"},
                   {"IsValid", RegIsValid, "J"},
                   {"GetTilesRef", RegTiles, "J"},
                   {"UndoMark", RegUndoMark, "J"}});
  DefineTYRNClass("TYRNTileLayer", "TYRNUndo", 16,
                  {{"GetGeorefRef", TlGetGeoref, "J"},
                   {"SetGeoref", TlSetGeoref, "JR"},
                   {"GetTileRef", TlGetTile, "JNN"},
                   {"GetTileRefPix", TlGetTilePix, "JNN"},
                   {"GetTileRegion", TlGetRegion, "J!RN"},
                   {"GetTileRegionPix", TlGetRegionPix, "J!RN"},
                   {"GetValidTiles", TlValidTiles, "J"},
                   {"GetDataType", TlDataType, "J"},
                   {"GetXSize", TlXSize, "J"},
                   {"GetYSize", TlYSize, "J"},
                   {"PixelToCol", TlPixelToCol, "JN"},
                   {"LineToRow", TlLineToRow, "JN"},
                   {"Contains", TlContains, "JNN"},
                   {"GetValue", TlGetValue, "JNN"},
                   {"SetValue", TlSetValue, "JNNN"},
                   {"GetTileBGValue", TlGetBG, "J"},
                   {"SetTileBGValue", TlSetBG, "JN"},
                   {"GetTileXSize", TlTileXSize, "J"},
                   {"GetTileYSize", TlTileYSize, "J"},
                   {"GetTileMemSize", TlTileMem, "J"},
                   {"GetNumRows", TlNumRows, "J"},
                   {"GetNumCols", TlNumCols, "J"},
                   {"SetModified", TlSetModified, "JN!R"},
                   {"Invalidate", TlInvalidate, "J!R"},
                   {"InvalidatePix", TlInvalidatePix, "J!R"},
                   {"Resize", TlResize, "JNN"}});
  // The first six arguments are required, so the handler reads them without looking at argc and
  // tests it only for the last one.
  AddIntrinsic("CreateTYRNTileLayer", CreateTileLayer, "RSRNNS!N");
  // These codes follow on from the georef events, which end at 712, so no two names registered
  // here share a number.
  AddGlobals({{"JRDataRequest", 713},
              {"JRDataFetch", 714},
              {"JRRequestReady", 715},
              {"JRTileModified", 716},
              {"JRGeorefChanged", 717},
              {"JRMiscChanged", 718},
              {"JRCommitTile", 719},
              {"JRTileInvalidated", 720}});
  // Restart takes up to four numbers after its pointer, which are the window fields WindowFrom
  // reads. The two create functions below take the same four, one position earlier.
  DefineTYRNClass("TYRNTileIter", "TYRNObject", 16,
                  {{"Restart", TiRestart, "JR!NNNN"},
                   {"Current", TiCurrent, "J"},
                   {"GetValue", TiGetValue, "J"},
                   {"SetValue", TiSetValue, "JN"},
                   {"HasMoreValues", TiHasMore, "J"},
                   {"GetTileRef", TiTile, "J"},
                   {"GetX", TiX, "J"},
                   {"GetY", TiY, "J"},
                   {"GetXSize", TiXSize, "J"},
                   {"GetYSize", TiYSize, "J"}});
  DefineTYRNClass("TYRNTileLayerIter", "TYRNObject", 16,
                  {{"Restart", LiRestart, "JR!NNNN"},
                   {"Current", LiCurrent, "J"},
                   {"GetValue", LiGetValue, "J"},
                   {"SetValue", LiSetValue, "JN"},
                   {"HasMoreValues", LiHasMore, "J"},
                   {"GetTileLayerRef", LiLayer, "J"},
                   {"GetTileRef", LiTile, "J"},
                   {"GetX", LiX, "J"},
                   {"GetY", LiY, "J"},
                   {"GetXSize", LiXSize, "J"},
                   {"GetYSize", LiYSize, "J"}});
  AddIntrinsic("CreateTYRNTileIter", CreateTileIter, "R!NNNN");
  AddIntrinsic("CreateTYRNTileLayerIter", CreateTileLayerIter, "R!NNNN");

  DefineTYRNClass("TYRNView", "TYRNObject", 16,
                  {{"SetOffset", ViewSetOffset, "JNN"},
                   {"Resize", ViewResize, "JNN"},
                   {"ChangeResolution", ViewChangeResolution, "JNNN"},
                   {"GetResolution", ViewGetResolution, "J"},
                   {"Refresh", ViewRefresh, "J!R"},
                   {"GetXOff", ViewXOff, "J"},
                   {"GetYOff", ViewYOff, "J"},
                   {"GetXSize", ViewXSize, "J"},
                   {"GetYSize", ViewYSize, "J"},
                   {"Contains", ViewContains, "JNN"},
                   {"GetMap", ViewGetMap, "J"},
                   {"RefreshView", ViewRefreshView, "J"}});
  // The element types in these signatures must match the ones the handlers use with TdFirst,
  // because the library writes through the addresses as double or int without any conversion.
  DefineTYRNClass("TYRNRasterView", "TYRNView", 16,
                  {{"GetRasterXSize", RvRasterXSize, "J"},
                   {"GetRasterYSize", RvRasterYSize, "J"},
                   {"SetRasterSize", RvSetRasterSize, "JNN"},
                   {"RasterToMap", RvRasterToMap, "JNNR(double)R(double)"},
                   {"MapToRaster", RvMapToRaster, "JNNR(integer)R(integer)"},
                   {"ViewToViewLayer", RvViewToLayer, "JNNR(integer)R(integer)"},
                   {"ViewLayerToView", RvLayerToView, "JNNR(integer)R(integer)"},
                   {"GetViewportXOff", RvViewportXOff, "J"},
                   {"GetViewportYOff", RvViewportYOff, "J"},
                   {"GetViewportXSize", RvViewportXSize, "J"},
                   {"GetViewportYSize", RvViewportYSize, "J"},
                   {"SetViewport", RvSetViewport, "JNNNN"}});
  DefineTYRNClass("TYRNAbstractMap", "TYRNObject", 16, {{"GetXSize", MapXSize, "J"}, {"GetYSize", MapYSize, "J"}});
}
