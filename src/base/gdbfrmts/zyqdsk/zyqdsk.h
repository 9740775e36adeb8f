// The native raster file ZYQDSK and its driver (format 3).
//
// A ZYQDSK file is a run of 512-byte blocks: the file header (block 1),
// the image headers of the channels, the segment pointer table, the image
// data area and the segments, each region found through the file header
// (zyqdsk_format.h lays out the bytes). Channels hold samples of the types
// 1 "8U", 2 "16S", 3 "16U" and 4 "32R" in one of three layouts: BAND and
// PIXEL keep them in the data area, FILE gives every channel a position of
// its own, in this file, in a headerless raw file (raw-linked) or in a
// channel of any other data set (data-set-linked).
//
// A ZYQDSK file is opened under a handle of the open-file table whose
// driver-private index is the slot of its IDBFileInfo record in the table
// of open native files. Channels count from 1, segments from 1. Errors are
// raised through the runtime; entry points that say so arm an error trap
// (which, with an outer trap armed, lets the error travel to it) and
// answer their failure value after a trapped error.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;
struct IDBFileInfo;

// Nonzero: IDBCreate writes no georeferencing segment.
extern int gbSuppressIDBCreateGeoref;

// ---- the driver: open, create, sync, close ----

// Registers format 3 (and, through its hook, the tiled-layer format 86).
// Safe to call any number of times.
ZYQ_API void IDBRegister();
// Fills the data access layer's native segment check with the driver's
// own; part of the drivers' start-up.
void IDBInstallServices();
// The probe of the driver record.
int IDBTest(const GDBTestInfo* probe);

// Mode "r" or "r+" (any case; any other mode beginning with "r" is
// read-only, others are error 43). An open handle of the same file (same
// device and inode) is shared when the mode asks no update or the handle
// is writable. Null after a trapped error; 13 "LUNSIZ" when all 5,000
// slots are taken, 177 for a file that is not ZYQDSK, 19 for a ZYQDSK
// file that is damaged or whose key is not known.
ZYQ_API FILE* IDBOpen(const char* path, const char* mode);
// Creates a file of width x height with the given numbers of 8U, 16S, 16U
// and 32R channels. Options (blank-separated, any case): "BAND" (default),
// "PIXEL", "FILE", "FILENOCREATE", "TILED[n]", "NOZERO", "RLE", "JPEG[n]",
// "ENCRYPT=key". Answers the handle opened for update, null after a
// trapped error (2 existing file, 162 size, 49 count, 33 option, 68 too
// large, 339 disk full).
ZYQ_API FILE* IDBCreate(const char* path, int width, int height, int count8U, int count16S, int count16U, int count32R,
                        const char* options);
// The Create slot: `count` channels of one type (1 8U, 2 16S, 3 16U, any
// other 32R).
ZYQ_API FILE* IDBGDBCreate(const char* path, int width, int height, int count, int dataType, const char* options);
ZYQ_API int IDBClose(FILE* fp);
ZYQ_API int IDBSync(FILE* fp);
// Reads block 1, the segment map and the channel layouts into the record.
ZYQ_API void IDBReadHeaders(FILE* fp);
ZYQ_API void IDBBuildSegPtMap(FILE* fp);

// The record of a handle, null when it has none.
ZYQ_API IDBFileInfo* IDBGetInfo(FILE* fp);
// The full file name of a name ("DBDISK" prefix, "DBFE" or ".zyq"
// extension); valid until the next call.
ZYQ_API const char* IDBExpandFilename(const char* name);

ZYQ_API int IDBSizeInfo(FILE* fp, int* width, int* height, int* channels);
// 0 for PIXEL, 2 for BAND and FILE; 0 after a trapped error.
ZYQ_API int IDBHint(FILE* fp);
// 1 to 4; 0 after a trapped error.
ZYQ_API int IDBChanType(FILE* fp, int channel);
// One listing line on the report stream.
ZYQ_API int IDBFileDesc(FILE* fp);
// Mode 0 reads the 8 unit characters (not terminated) and the pixel sizes;
// mode 1 writes them (the unit must begin with "MET", sizes above 0).
ZYQ_API void IDBPixelSize(FILE* fp, int mode, double* xSize, double* ySize, char* unit);

// ---- segments ----

// Mode 0 reads the pointer entry into every non-null argument (name: at
// least 9 bytes), mode 1 writes every non-null one. A segment outside the
// table gives the state 'E'. Answers 0.
ZYQ_API int IDBSegInfoIO(FILE* fp, int segment, int mode, char* state, int* type, char* name, int* start, int* size);
ZYQ_API int IDBSegInfo(FILE* fp, int segment, char* state, int* type, char* name, int* start, int* size);
// Caches the segment's entry in the record.
ZYQ_API void idbSegUpdate(FILE* fp, int segment);
// The next in-use segment of the type after `previous` (214 also finds
// 213), -1 when none or after a trapped error.
ZYQ_API int IDBSegNext(FILE* fp, int type, int previous);
// Every listed segment must be in use and of the type (-1 any): error 20.
ZYQ_API void IDBSegCheck(FILE* fp, const int* segments, int count, int type, const char* name);
// New segment number, 0 after a trapped error. Size in blocks, header
// included; some types have a fixed size.
ZYQ_API int IDBSegCreate(FILE* fp, const char* name, const char* description, int type, int size);
ZYQ_API int IDBGDBSegCreate(FILE* fp, const char* name, const char* description, int type);
ZYQ_API void IDBSegDelete(FILE* fp, int segment);
// The 224-byte format-dependent area of the segment header.
ZYQ_API void IDBSegDep(FILE* fp, int segment, char* area, int mode);
// Data blocks from `first` (from 1); writes grow the segment.
ZYQ_API void IDBSegIO(FILE* fp, int segment, int first, int count, void* buffer, int mode);
// Byte-addressed form (offsets multiple of 512; whole blocks moved).
ZYQ_API int IDBBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer);
ZYQ_API int64_t IDBGetBinaryLength(FILE* fp, int segment);
typedef int (*IDBProgressFunc)(double fraction, const char* text, void* data);
// 1 done, 0 after a short write. A negative source writes zeros.
ZYQ_API int IDBMove(FILE* fp, int64_t source, int64_t destination, int64_t count, IDBProgressFunc progress,
                    double progressStart, double progressEnd);
// Destination -1: the end of the file. 1 done, 0 failed.
ZYQ_API int IDBMoveSegment(FILE* fp, int segment, int destination);
ZYQ_API int IDBCompress(FILE* fp);
ZYQ_API int IDBNeedsCompress(FILE* fp);
ZYQ_API void IDBSegDsc(FILE* fp, int segment);

// ---- channel transfers ----

// Windows of channels as 8-bit, 32-bit integer or 32-bit real samples,
// interleaved by pixel in list order and resampled to the buffer size. A
// list entry of -1 leaves its place untouched. Failures are trapped.
ZYQ_API int IDBByteChanIO(FILE* fp, int mode, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                          int bufferHeight, int count, const int* channels);
ZYQ_API int IDBIntChanIO(FILE* fp, int mode, int x, int y, int width, int height, int32_t* buffer, int bufferWidth,
                         int bufferHeight, int count, const int* channels);
ZYQ_API int IDBRealChanIO(FILE* fp, int mode, int x, int y, int width, int height, float* buffer, int bufferWidth,
                          int bufferHeight, int count, const int* channels);
// Unchecked variants (no trap, no lock or access checks).
ZYQ_API void IDBByteFileIO(FILE* fp, int mode, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                           int bufferHeight, int count, const int* channels);
ZYQ_API void IDBIntFileIO(FILE* fp, int mode, int x, int y, int width, int height, int32_t* buffer, int bufferWidth,
                          int bufferHeight, int count, const int* channels);
ZYQ_API void IDBRealFileIO(FILE* fp, int mode, int x, int y, int width, int height, float* buffer, int bufferWidth,
                           int bufferHeight, int count, const int* channels);
// 0 when no listed channel is write-locked; with a name a locked channel
// is error 45, without one the answer is 1.
ZYQ_API int IDBLockCheck(FILE* fp, int count, const int* channels, const char* name);
// The process-wide window buffer (at least 524,288 bytes once allocated;
// a multiple of 512).
ZYQ_API void IDBBuffAlloc();
ZYQ_API void IDBBuffRealloc(int64_t size);
uint8_t* IDBWindowBuffer(int64_t* size);
// The window buffer as the raw engine shares it: grown to at least
// `minimum` bytes, its size to *size; null when it cannot grow.
uint8_t* IDBSharedWindowBuffer(int64_t minimum, int64_t* size);

// ---- linked channels ----

// Makes the channel raw-linked to a headerless file (an empty name: an
// internal channel at an explicit position of this file). Byte-swap flags
// here and in IDBGetChanInfo have the raw engine's sense: 1 least
// significant byte first (stored "N"), 0 most significant first ("S").
ZYQ_API void IDBSetChanFile(FILE* fp, int channel, const char* name, int dataType, int64_t offset, int64_t pixelStep,
                            int64_t lineStep, int byteSwapped);
// Makes the channel of a FILE file a window (null: the whole image) of a
// channel of another data set.
ZYQ_API void IDBSetGDBChanFile(FILE* fp, int channel, const char* name, int dataType, const int* window,
                               int sourceChannel);
// Opens the channel's holder: 1 when it opened a raw file or resolved a
// relative link name, else 0.
ZYQ_API int IDBFileOpen(FILE* fp, int channel, int mode);
ZYQ_API void IDBFileClose(FILE* fp, int channel);
ZYQ_API int IDBGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStep,
                           int64_t* lineStep, int* byteSwapped);
ZYQ_API int IDBGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight);
// 1 for a data-set-linked channel of a FILE file (window: 4 ints).
ZYQ_API int IDBGetGDBChanInfo(FILE* fp, int channel, char* name, int nameSize, int* dataType, int* window,
                              int* sourceChannel);

// ---- adding, deleting and describing channels ----

// Adds channels of the four types (8U, 16S, 16U, 32R) after the existing
// ones of their type (BAND and PIXEL; a BAND file that cannot take them in
// type order at its end becomes FILE first) or after all channels (FILE).
// The headers, the segment pointer table, the data and the segments move
// up as needed; a file that cannot be extended is cut back and error 339
// reported before anything else changes. Progress: 0, then the share of
// the samples rearranged, then 1.001. 1 done (or nothing asked), 0 after
// a trapped error.
ZYQ_API int IDBChanAdd(FILE* fp, int count8U, int count16S, int count16U, int count32R, IDBProgressFunc progress);
// Adds `count` channels that have an image header but neither samples nor
// type yet (their caller links them).
ZYQ_API int IDBChanHeaderAdd(FILE* fp, int count, IDBProgressFunc progress);
// The ChanAdd slot: `count` channels of the type (1 8U, 2 16S, 3 16U, 4
// 32R). FILE files get a raw channel file of their own per new channel.
ZYQ_API int IDBGDBChanAdd(FILE* fp, int dataType, int count, IDBProgressFunc progress);
// Deletes the listed channels; the survivors are renumbered from 1 with
// their metadata, the data and the segments move down and the file is
// cut to its new length. 1 done (or nothing asked), 0 after a trapped
// error.
ZYQ_API int IDBChanDelete(FILE* fp, int count, const int* channels, IDBProgressFunc progress);
// Turns a BAND file into a FILE file whose channels keep their samples
// where they are (FILE files are left alone; PIXEL files are error -1).
ZYQ_API void IDBMakeFileInterleaved(FILE* fp);
// The references in the file's metadata to channel oldNumbers[i] are made
// to name newNumbers[i].
void IDBRenumberChannelReferences(FILE* fp, int count, const int* oldNumbers, const int* newNumbers);
// Mode 0 reads the description (at least 81 bytes: a channel without a
// proper description answers its newest history record), mode 1 writes
// it. 1, 0 after a trapped error.
ZYQ_API int IDBChanDescIO(FILE* fp, int mode, int channel, char* text);
// The channel's whole 1,024-byte image header, as it is. 1, 0 after a
// trapped error.
ZYQ_API int IDBImageHeaderIO(FILE* fp, int mode, int channel, char* header);
// The write-lock byte of the channel's image header ('W' locked): 0 for a
// handle without a native record or a channel out of range. Setting it
// writes 'W' or ' ' and keeps the driver's own copy in step (21 for a
// channel out of range). Errors travel to the caller's trap.
char IDBChanLockByte(FILE* fp, int channel);
void IDBSetChanLockByte(FILE* fp, int channel, int lock);
// Listing lines of the channels (count 0: all) on the report stream;
// answers the number listed.
ZYQ_API int IDBChanDesc(FILE* fp, int count, const int* channels);

// ---- history records and descriptions ----

// Line 0 is the description line, 1 to 8 the history records from the
// newest. `out` receives 80 characters and a NUL.
ZYQ_API int IDBChanReadHis(FILE* fp, int channel, int line, char* out);
// Adds a history record naming the program (null text: the aborted
// record). Errors go to the caller's trap. Answers 0.
ZYQ_API int IDBChanWriteHis(FILE* fp, int channel, const char* text);
ZYQ_API void IDBChanAbortHis(FILE* fp, int channel);
ZYQ_API void IDBSegReadHis(FILE* fp, int segment, int line, char* out);
ZYQ_API int IDBSegWriteHis(FILE* fp, int segment, const char* text);
ZYQ_API void IDBSegAbortHis(FILE* fp, int segment);
ZYQ_API void IDBSegWriteContents(FILE* fp, int segment, const char* text);
// The SegDescIO slot: the description of a segment, or of the file itself
// (layer type 1, segment 0). On read text holds at least 64 bytes.
ZYQ_API int IDBSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
// The ReadHistory and WriteHistory slots: layer type 2 is a channel, types
// above 10 segments. The read answers a buffer of the module (valid until
// the next call).
ZYQ_API const char* IDBReadHistory(FILE* fp, int layerType, int index, int line);
ZYQ_API int IDBWriteHistory(FILE* fp, int layerType, int index, const char* text);

// ---- metadata entries and text segments ----

// The MetaDataIO slot. Reading answers a new list of the layer's entries
// without their prefix; writing replaces them (ignored on a read-only
// file) and answers null. The lines reach the file at the next sync.
ZYQ_API StringList IDBMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries);
struct GDBTextHandle;
// Text segments (type 140): access "r", "w" (from the start) or "a"
// (append); segment 0 with "w" or "a" creates one. Lines end in carriage
// returns, the text in a NUL.
ZYQ_API int IDBTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment);
// 1 with a line in the buffer, 0 at the end of the text (or after a
// trapped error).
ZYQ_API int IDBTextRead(GDBTextHandle* handle, char* buffer, int size);
// Appends a line; null finishes the text. 1, 0 after a trapped error.
ZYQ_API int IDBTextWrite(GDBTextHandle* handle, const char* text);

// ---- overviews ----

struct GDBOverview;
typedef int (*GDBProgressFunc)(double fraction, const char* text, void* data);
// The BuildOverviews slot: overview layers of level `level` (0: 3, and 9
// and 27 for images larger than 512 and 1,500) for the listed channels,
// created inside the file and recorded in each channel's metadata, then
// computed by the raw engine. Levels whose overview would be smaller than
// 3 x 3 are skipped. 1; 0 with a warning when every level is skipped.
ZYQ_API int IDBBuildOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel,
                              const char* resampling, GDBProgressFunc progress, void* data);
// The GetOverviews slot: the raw engine's list of the file's overviews,
// after the recorded overviews of every channel were attached.
ZYQ_API GDBOverview* IDBGetOverviews(FILE* fp, int* count);
// Attaches the recorded overviews of one channel (once per open file).
ZYQ_API void IDBInitOverview(FILE* fp, int channel);
// The same building for any data set the raw engine serves, with the
// layers in a container file beside it (IDBOverviewContainerName), made
// on first use with "_SISFlag" "Container".
ZYQ_API int IDBBuildExternalOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel,
                                      const char* resampling, GDBProgressFunc progress, void* data);
// The container of an image's overviews: its name without extension,
// followed by ".ovr".
std::string IDBOverviewContainerName(const char* image);

// ---- services of later parts ----

// What the driver calls of the rendering library, which builds on it: the
// file object and its layer objects. Each missing hook does nothing.
struct IDBHooks {
  // The value mapping of the file changed; a segment's layer object is
  // committed and destroyed.
  void (*DataMappingChanged)(FILE* fp);
  void (*DropSegmentLayer)(FILE* fp, int type, int segment);
  // The rendering library's channel layers around an addition: which new
  // channels come from which old ones (newToOld[i] is the old number of
  // new channel i + 1, -1 for an added channel), told before the file
  // changes, then renumbered and committed after (the file object's
  // GDBTYRNFillChannelsAddedList and GDBTYRNRemapAndCommitChannelAdditions
  // fit).
  void (*ChannelsAdded)(FILE* fp, const int* newToOld, int newCount, int oldCount);
  void (*RemapChannelAdditions)(FILE* fp, const int* newToOld, int newCount, int oldCount);
  // After a deletion: survivors[i] is the old number of new channel i + 1
  // (GDBTYRNRemapAndCommitChannelDeletions fits).
  void (*RemapChannelDeletions)(FILE* fp, const int* survivors, int newCount, int oldCount);
};
// Installs the hooks given (null members keep what is installed); null
// removes them all.
void IDBSetHooks(const IDBHooks* hooks);
const IDBHooks& IDBGetHooks();
