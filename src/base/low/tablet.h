// Serial digitizing tablets: the definitions kept in the text file
// "tablet.def" (how to initialise a tablet, switch it between point and
// stream reporting, how its ASCII records are laid out, its line settings),
// the commands sent to a tablet and the parsing of its records into points.
//
// The file is a list of blocks, each begun by a TABLET line; every other
// line is a keyword followed at once by its value in parentheses, a comment
// ("#" first) or blank. The format string is a template of one record:
// runs of X and Y mark the coordinates ("S" right before a run marks it
// signed), a run of one or two M (counted from zero) or N (counted from
// one) or a single H (one hexadecimal digit, from zero) the button; every
// other character but B must appear in the record as it stands.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct SIO;

// One tablet definition.
struct ZYQ_API Tablet {
  int32_t number;  // above 0, unique in the file; -1 when new
  char* name;
  char* initialize;  // command strings; null when absent
  char* format;
  char* stream;
  char* point;
  char* switchStream;
  int32_t baud;      // -1 when not configured, as the three below
  int32_t parity;    // 0 none, 1 odd, 2 even
  int32_t dataBits;  // 7 or 8
  int32_t stopBits;  // 1 or 2
  SIO* port;         // the open port; null when closed
  char* record;      // the record being read: format length + 1
  int32_t xStart, yStart, xLength, yLength;
  int32_t xSigned, ySigned;
  int32_t buttonStart, buttonLength;
  int32_t buttonFromZero;  // one is added to every button read
  int32_t buttonHex;       // the button is one hexadecimal digit
};

// What one record gave.
struct TabletPoint {
  int32_t valid;  // 1 when a complete, valid record was parsed
  int32_t x, y, button;
  int32_t taken;         // characters taken from the port during the call
  int32_t recordLength;  // the record buffer's length when the last pass began
};

// The definitions of the file found in the "etc" trees; null (with the
// error recorded) when it cannot be read or holds an error.
ZYQ_API Tablet* TabReadConfig(int* count);
// Closes open tablets and frees the definitions and the array.
ZYQ_API void TabFreeTablets(Tablet* tablets, int count);
// A new definition: number -1, no texts, port values -1, closed, no buffer.
ZYQ_API void TabInitStructure(Tablet* tablet);
// 1 when the format parses: the definition's fields, its format copy and an
// empty record buffer are replaced. 0 leaves the definition unchanged.
ZYQ_API int ParseFormatString(Tablet* tablet, const char* format);
// Appends a definition numbered above 10 and above every other, filled as
// TabUpdateTablet fills it. The array may move.
ZYQ_API Tablet* TabNewTablet(Tablet** tablets, int* count, const char* name, const char* initialize, const char* format,
                             const char* stream, const char* point, const char* switchStream, int baud, int parity,
                             int dataBits, int stopBits);
// Checks and stores new values; 1, or 0 with the error recorded.
ZYQ_API int TabUpdateTablet(Tablet* tablet, const char* name, const char* initialize, const char* format,
                            const char* stream, const char* point, const char* switchStream, int baud, int parity,
                            int dataBits, int stopBits);
// Rewrites the file from its old text and the definitions: comments and the
// blocks of tablets still in the array are kept (rewritten from the
// definitions), other blocks dropped, new tablets appended. 1, or 0 with
// the error recorded and the old file left as it was.
ZYQ_API int TabWriteConfig(Tablet* tablets, int count);
// A deep copy into the destination (closed: a port has one owner).
ZYQ_API Tablet* TabCopy(Tablet* destination, const Tablet* source);
ZYQ_API void PrintTablets(const Tablet* tablets, int count);
// Opens the tablet's port on the device with its settings; the definition,
// or null when the port did not open.
ZYQ_API Tablet* TabOpen(const char* device, Tablet* tablet);
// The tablet the parameter names (its value is an alias naming the device,
// and the alias with "#" as fourth character gives the tablet number and
// line settings), opened; a new definition, or null.
ZYQ_API Tablet* TabOpenPRM(const char* parameter);
ZYQ_API int TabClose(Tablet* tablet);
// Sends a command string; 1 when every byte went out.
ZYQ_API int TabWriteCommand(Tablet* tablet, const char* command);
// Reads from the port into the record buffer and parses it; with the wait
// flag set, until a valid record came.
ZYQ_API TabletPoint* TabRead(TabletPoint* point, Tablet* tablet, int wait);
// Parses the record buffer.
ZYQ_API TabletPoint* TabPoint(TabletPoint* point, Tablet* tablet);
// Discards waiting input; 0.
ZYQ_API int TabFlush(Tablet* tablet);
// Raw bytes written as a command string; a new heap text.
ZYQ_API char* TabString2Command(const char* bytes);
// 1 for null or a text of blanks, tabs, line ends and form feeds only.
ZYQ_API int IsBlank(const char* text);
