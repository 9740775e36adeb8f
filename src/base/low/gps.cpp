// Sentence checksums, the field extractor driven by a template of field letters and "GPGGA" parsed with it, the
// shared NMEA reader (port, lines, the latest position in degrees), and the older reader's two record layouts.
#include "base/low/gps.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/serialport.h"
#include "base/low/utilities.h"

namespace {

constexpr int kLineSize = 128;
constexpr int kTableStep = 32;
constexpr int kAlgorithms = 11;
// Attempts at a character before the receiver counts as silent, and the
// pause after an attempt that gave nothing.
constexpr int kReadAttempts = 200;
constexpr int kReadPauseUs = 10;
constexpr int kOldReadAttempts = 10000;
constexpr double kDegreesPerRadian = 57.29577951308232;
const char kGeoref[] = "LONG/LAT    E012";
const char kGGATemplate[] = "$S~~~~^,B~B~B~,N~F~~~~~~^,C,N~~F~~~~~~,C,C,B~,F~~,F~~~~,C,F~~~^^,C,^,^*X~";

bool SameType(const char* a, const char* b) { return a && b && std::strncmp(a, b, 6) == 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A sentence whose checksum ("*" and two hexadecimal digits: the XOR of
// the characters between "$" and "*") does not match was garbled on the
// line; one without a checksum is taken as it is.
bool ChecksumHolds(const char* sentence) {
  const char* star = std::strchr(sentence, '*');
  if (!star || HexValue(star[1]) < 0 || HexValue(star[2]) < 0) return true;
  unsigned sum = 0;
  for (const char* p = sentence + 1; p < star; p++) sum ^= static_cast<unsigned char>(*p);
  return sum == static_cast<unsigned>(HexValue(star[1]) * 16 + HexValue(star[2]));
}

// ---- the template-driven field extractor ----

struct ParserState {
  char format[256];
  char data[256];
  int f = 0;  // position in the template
  int d = 0;  // position in the data
  union {
    char text[256];
    uint8_t byte;
    int16_t shortValue;
    int32_t intValue;
    float floatValue;
    double doubleValue;
  } value;
};
ParserState gParser;

// A field with nothing in it: the data stands at its end, a separator or
// the checksum. Such a field takes no character, so that the fields after
// it stay in step.
bool EmptyField(const ParserState& p) {
  char c = p.data[p.d];
  return c == '\0' || c == ',' || c == '*';
}

// The number of marks (characters of `marks`) right after a field letter.
int Marks(const ParserState& p, const char* marks) {
  int k = 0;
  while (p.format[p.f + k] && std::strchr(marks, p.format[p.f + k])) k++;
  return k;
}

// Takes the field's first character and then one more per mark while the
// data holds an accepted character; answers the text and traces when a
// required mark ("~") was left.
std::string TakeNumber(ParserState& p, int marks, bool (*accept)(char), const char* error) {
  std::string text;
  int used = 0;
  if (!EmptyField(p)) {
    text += p.data[p.d++];
    while (used < marks && accept(p.data[p.d])) {
      text += p.data[p.d++];
      used++;
    }
  }
  for (int i = used; i < marks; i++)
    if (p.format[p.f + i] == '~') {
      Debug("%s", error);
      break;
    }
  p.f += marks;
  return text;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDecimal(char c) { return IsDigit(c) || c == '.' || c == '-'; }

}  // namespace

void* GPSParser(const char* format, const char* data) {
  DebugOver(2, "GPSParser()");
  ParserState& p = gParser;
  if (format && data) {
    std::snprintf(p.format, sizeof p.format, "%s", format);
    std::snprintf(p.data, sizeof p.data, "%s", data);
    p.f = p.d = 0;
  } else if (format || data) {
    return nullptr;
  }
  while (p.format[p.f]) {
    char t = p.format[p.f++];
    switch (t) {
      case 'S': {
        int k = Marks(p, "~");
        p.f += k;
        int n = 0;
        if (!EmptyField(p))
          for (; n < k + 1 && p.data[p.d]; n++) p.value.text[n] = p.data[p.d++];
        p.value.text[n] = '\0';
        return p.value.text;
      }
      case 'B':
      case 'N':
      case 'I': {
        std::string text = TakeNumber(p, Marks(p, "~"), IsDigit, "\n I/N/B Error in Format and Data matching.\n");
        long v = std::strtol(text.c_str(), nullptr, 10);
        if (t == 'B') {
          p.value.byte = static_cast<uint8_t>(v);
          return &p.value.byte;
        }
        if (t == 'N') {
          p.value.shortValue = static_cast<int16_t>(v);
          return &p.value.shortValue;
        }
        p.value.intValue = static_cast<int32_t>(v);
        return &p.value.intValue;
      }
      case 'F':
      case 'D': {
        std::string text = TakeNumber(p, Marks(p, "~^"), IsDecimal, "\n F/D Error in Format and Data matching.\n");
        double v = std::strtod(text.c_str(), nullptr);
        if (t == 'F') {
          p.value.floatValue = static_cast<float>(v);
          return &p.value.floatValue;
        }
        p.value.doubleValue = v;
        return &p.value.doubleValue;
      }
      case 'C':
        p.value.text[0] = EmptyField(p) ? '\0' : p.data[p.d++];
        p.value.text[1] = '\0';
        return p.value.text;
      case '.':
      case 'X':
      case '^':
      case '~':
        break;
      default:
        while (p.data[p.d] && p.data[p.d] != t) p.d++;
        if (p.data[p.d]) p.d++;
        break;
    }
  }
  return nullptr;
}

void* GPGGA_Dissect(const char* sentence) {
  DebugOver(2, "GPGGA_Dissect()");
  auto* r = static_cast<NMEA_GGA*>(std::calloc(1, sizeof(NMEA_GGA)));
  auto text = [](void* v) { return v ? static_cast<const char*>(v) : ""; };
  auto letter = [&](void* v) { return text(v)[0] ? text(v)[0] : ' '; };
  void* v = GPSParser(kGGATemplate, sentence ? sentence : "");
  for (int i = 0; i < 17; i++, v = GPSParser(nullptr, nullptr)) {
    switch (i) {
      case 0:
        std::snprintf(r->id, sizeof r->id, "%s", text(v));
        break;
      case 1:
        r->hour = v ? *static_cast<uint8_t*>(v) : 0;
        break;
      case 2:
        r->minute = v ? *static_cast<uint8_t*>(v) : 0;
        break;
      case 3:
        r->second = v ? *static_cast<uint8_t*>(v) : 0;
        break;
      case 4:
        r->latDegrees = v ? *static_cast<int16_t*>(v) : 0;
        break;
      case 5:
        r->latMinutes = v ? *static_cast<float*>(v) : 0;
        break;
      case 6:
        r->latHemisphere = letter(v);
        break;
      case 7:
        r->lonDegrees = v ? *static_cast<int16_t*>(v) : 0;
        break;
      case 8:
        r->lonMinutes = v ? *static_cast<float*>(v) : 0;
        break;
      case 9:
        r->lonHemisphere = letter(v);
        break;
      case 10:
        r->fix = letter(v);
        break;
      case 11:
        r->satellites = v ? *static_cast<uint8_t*>(v) : 0;
        break;
      case 12:
        r->dilution = v ? *static_cast<float*>(v) : 0;
        break;
      case 13:
        r->altitude = v ? *static_cast<float*>(v) : 0;
        break;
      case 14:
        r->altitudeUnit = letter(v);
        break;
      case 15:
        r->geoidSeparation = v ? *static_cast<float*>(v) : 0;
        break;
      case 16:
        r->geoidUnit = letter(v);
        break;
    }
  }
  if (r->latDegrees == 0 && r->latMinutes == 0) r->latHemisphere = ' ';
  if (r->lonDegrees == 0 && r->lonMinutes == 0) r->lonHemisphere = ' ';
  if (r->altitude == 0) r->altitudeUnit = ' ';
  if (r->geoidSeparation == 0) r->geoidUnit = ' ';
  return r;
}

// ---- the general reader ----

NMEA_GPS* GPSGeneral::poInstance = nullptr;
int GPSGeneral::nInstCount = 0;

GPSGeneral::GPSGeneral() = default;

GPSGeneral::~GPSGeneral() {
  if (stream_) Close();
}

SIO* GPSGeneral::Open(const char* device, const char* mode, int baud, int parity, int dataBits, int stopBits) {
  // The texts may be this reader's own settings.
  const std::string deviceText = device ? device : "", modeText = mode ? mode : "";
  std::snprintf(device_, sizeof device_, "%s", deviceText.c_str());
  std::snprintf(mode_, sizeof mode_, "%s", modeText.c_str());
  baud_ = baud;
  parity_ = static_cast<uint8_t>(parity);
  dataBits_ = static_cast<uint8_t>(dataBits);
  stopBits_ = static_cast<uint8_t>(stopBits);
  stream_ = SIOOpen(device_, mode_, baud_, parity_, dataBits_, stopBits_);
  DebugOver(2, "\n GPSGeneral::Open ---> %p", static_cast<void*>(stream_));
  return stream_;
}

void GPSGeneral::Close() {
  DebugOver(2, "\n GPSGeneral::Close");
  if (stream_) SIOClose(stream_);
  stream_ = nullptr;
}

bool GPSGeneral::ReadChar(char* c) { return stream_ && SIOGetChar(stream_, c); }

// ---- the NMEA reader ----

NMEA_GPS::NMEA_GPS() {
  DebugOver(2, "NMEA_GPS::NMEA_GPS()");
  capacity_ = kTableStep;
  lines_ = static_cast<char**>(std::calloc(capacity_, sizeof(char*)));
  header_ = static_cast<char*>(std::calloc(7, 1));
  algorithms_ = static_cast<NMEA_LineAlgo*>(std::calloc(kAlgorithms, sizeof(NMEA_LineAlgo)));
  std::snprintf(algorithms_[0].id, sizeof algorithms_[0].id, "%s", "$GPGGA");
  algorithms_[0].dissect = GPGGA_Dissect;
}

NMEA_GPS::~NMEA_GPS() {
  DebugOver(2, "NMEA_GPS::~NMEA_GPS()");
  if (stream_) Disconnect();
  for (int i = 0; i < capacity_; i++) std::free(lines_[i]);
  std::free(lines_);
  std::free(header_);
  std::free(algorithms_);
  if (poInstance == this) poInstance = nullptr;
}

NMEA_GPS* NMEA_GPS::GetInstance(const char* device, const char* mode, int baud, int parity, int dataBits,
                                int stopBits) {
  DebugOver(2, "NMEA_GPS::GetInstance()");
  const char* d = device ? device : "";
  const char* m = mode ? mode : "";
  // Settings that would not be kept whole could not be compared.
  if (std::strlen(d) >= sizeof poInstance->device_ || std::strlen(m) >= sizeof poInstance->mode_) return nullptr;
  if (poInstance) {
    NMEA_GPS* g = poInstance;
    if (std::strcmp(g->device_, d) != 0 || std::strcmp(g->mode_, m) != 0 || g->baud_ != baud || g->parity_ != parity ||
        g->dataBits_ != dataBits || g->stopBits_ != stopBits)
      return nullptr;
    nInstCount++;
    return g;
  }
  auto* g = new NMEA_GPS();
  std::snprintf(g->device_, sizeof g->device_, "%s", d);
  std::snprintf(g->mode_, sizeof g->mode_, "%s", m);
  g->baud_ = baud;
  g->parity_ = static_cast<uint8_t>(parity);
  g->dataBits_ = static_cast<uint8_t>(dataBits);
  g->stopBits_ = static_cast<uint8_t>(stopBits);
  poInstance = g;
  nInstCount = 1;
  return g;
}

void NMEA_GPS::ReleaseInstance() {
  if (!poInstance || nInstCount <= 0) return;
  if (--nInstCount == 0) delete poInstance;
}

bool NMEA_GPS::Connect() {
  DebugOver(2, "NMEA_GPS::Connect()");
  error_ = 0;
  if (stream_) {
    error_ = 1;
    DebugOver(2, "NMEA_GPS::Connect() Error");
    return false;
  }
  if (!Open(device_, mode_, baud_, parity_, dataBits_, stopBits_)) {
    error_ = 1;
    return false;
  }
  return true;
}

bool NMEA_GPS::Disconnect() {
  DebugOver(2, "NMEA_GPS::Disconnect()");
  error_ = 0;
  if (!stream_) {
    error_ = 1;
    return false;
  }
  Close();
  return true;
}

char* NMEA_GPS::ReadLine() {
  DebugOver(2, "NMEA_GPS::ReadLine()");
  if (error_ || !stream_) return nullptr;
  bool inSentence = false;
  int held = 0;
  for (;;) {
    char c = 0;
    int attempt = 0;
    bool got = false;
    for (; attempt < kReadAttempts; attempt++) {
      if (ReadChar(&c)) {
        got = true;
        break;
      }
      USleep(kReadPauseUs);
    }
    if (attempt > 100) Debug("\n Retried read %d times", attempt);
    if (!got) {
      error_ = 1;
      line_[0] = '\0';
      return nullptr;
    }
    if (c == '$') {
      line_[0] = '$';
      held = 1;
      inSentence = true;
    } else if (c == '\n') {
      if (inSentence) {
        // The carriage return of the sentence end goes; a sentence ended
        // by a bare line feed keeps its last character.
        if (line_[held - 1] == '\r')
          line_[held - 1] = '\0';
        else if (held < kLineSize)
          line_[held] = '\0';
        else
          inSentence = false;
        if (inSentence && ChecksumHolds(line_)) return line_;
        inSentence = false;
      }
    } else if (inSentence) {
      if (held < kLineSize)
        line_[held++] = c;
      else
        inSentence = false;
    }
    error_ = 0;
  }
}

char* NMEA_GPS::ReadLine(const char* id) {
  char* sentence = ReadLine();
  if (!sentence) return nullptr;
  char first[7] = {};
  std::strncpy(first, sentence, 6);
  int repeats = 0;
  while (!error_) {
    if (SameType(sentence, id)) return sentence;
    sentence = ReadLine();
    if (!sentence) return nullptr;
    if (SameType(sentence, first) && ++repeats >= 3) return nullptr;
  }
  return nullptr;
}

char** NMEA_GPS::UpdateInput() {
  DebugOver(2, "NMEA_GPS::UpdateInput()");
  char* sentence = ReadLine();
  if (!sentence) return nullptr;
  char first[7] = {};
  std::strncpy(first, sentence, 6);
  int repeats = 0;
  bool isFirst = true;
  while (!error_) {
    if (!isFirst && SameType(sentence, first) && ++repeats >= 3) return lines_;
    isFirst = false;
    int slot = 0;
    while (lines_[slot] && !SameType(lines_[slot], sentence)) slot++;
    if (slot + 3 >= capacity_) {
      int grown = capacity_ + kTableStep;
      auto* table = static_cast<char**>(std::calloc(grown, sizeof(char*)));
      std::memcpy(table, lines_, sizeof(char*) * capacity_);
      std::free(lines_);
      lines_ = table;
      capacity_ = static_cast<int16_t>(grown);
    }
    if (!lines_[slot]) lines_[slot] = static_cast<char*>(std::calloc(kLineSize, 1));
    std::snprintf(lines_[slot], kLineSize, "%s", sentence);
    sentence = ReadLine();
    if (!sentence) return nullptr;
  }
  return nullptr;
}

char* NMEA_GPS::GetLineHeader(const char* sentence, char* buffer) {
  DebugOver(2, "NMEA_GPS::GetLineHeader()");
  char* out = buffer ? buffer : header_;
  std::memset(out, 0, 6);
  if (!sentence || sentence[0] != '$') {
    error_ = 1;
    return out;
  }
  int n = 0;
  for (; n < 6 && sentence[n] && sentence[n] != ','; n++) out[n] = sentence[n];
  out[6] = '\0';
  if (buffer) std::memcpy(header_, buffer, 7);
  error_ = 0;
  return out;
}

void* NMEA_GPS::DissectLine(const char* sentence) {
  DebugOver(2, "NMEA_GPS::DissectLine()");
  if (!sentence || !std::strchr(sentence, '$')) return nullptr;
  char header[7];
  GetLineHeader(sentence, header);
  for (int i = 0; i < kAlgorithms && algorithms_[i].id[0]; i++)
    if (std::strcmp(algorithms_[i].id, header) == 0) return algorithms_[i].dissect(sentence);
  return nullptr;
}

GPSPoint* NMEA_GPS::GetGPSPoint() {
  char* sentence = ReadLine("$GPGGA");
  if (!sentence) return nullptr;
  auto* gga = static_cast<NMEA_GGA*>(DissectLine(sentence));
  if (!gga) return nullptr;
  auto* point = static_cast<GPSPoint*>(std::calloc(1, sizeof(GPSPoint)));
  point->longitude = gga->lonDegrees + gga->lonMinutes / 60.0;
  if (gga->lonHemisphere == 'W') point->longitude = -point->longitude;
  point->latitude = gga->latDegrees + gga->latMinutes / 60.0;
  if (gga->latHemisphere == 'S') point->latitude = -point->latitude;
  point->altitude = gga->altitude;
  std::snprintf(point->unit, sizeof point->unit, "%c", gga->geoidUnit);
  std::free(gga);
  return point;
}

// ---- the older reader ----

GPSReader* GPSOpen(SIO* stream, int type) {
  // Fatal reports do not come back; the returns only keep a bad stream
  // from going further should one ever do.
  if (!stream) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@CannotOpenGPSUntilIODeviceOpened:Cannot open GPS until I/O device has been opened by using "
                       "function SIOOpen().\n"));
    return nullptr;
  }
  if (!fpValidate(stream)) {
    IMPErrChar(12, IMP_FATAL, "fpOpenGPS",
               "Cannot use opened GPS because the passed FILE *fpOpenGPS is not a valid entry in the file table.\n");
    return nullptr;
  }
  if (type != 0 && type != 1) {
    IMPErrChar(12, IMP_FATAL, "eGPSTypeChoice",
               "Cannot use opened GPS because the passed GPSType eGPSTypeChoice is not a valid in the GPS list.\n");
    return nullptr;
  }
  auto* reader = static_cast<GPSReader*>(std::calloc(1, sizeof(GPSReader)));
  reader->type = type;
  reader->stream = stream;
  reader->state = type == 0 ? 0 : 5;
  return reader;
}

namespace {

double DegreesOf(const std::string& line, int degreesFrom, int degreesTo, int minutesFrom, int minutesTo) {
  auto columns = [&](int from, int to) { return line.substr(from - 1, to - from + 1); };
  return std::atof(columns(degreesFrom, degreesTo).c_str()) + std::atof(columns(minutesFrom, minutesTo).c_str()) / 60.0;
}

}  // namespace

double* GPSRead(GPSReader* reader) {
  if (!reader || !reader->stream) {
    IMPError(11, IMP_FATAL, "%s", NLSLookup("@CannotReadGPSUntilOpened:Cannot read GPS until it has beenopened."));
    return nullptr;
  }
  // The line keeps every column the one-line record is read from.
  int held = 0, read = 0, attempt = 0;
  for (; attempt < kOldReadAttempts; attempt++) {
    char c;
    if (!SIOGetChar(reader->stream, &c)) continue;
    read++;
    if (c == '\n') break;
    if (held < static_cast<int>(sizeof reader->line) - 1) reader->line[held++] = c;
  }
  reader->line[held] = '\0';
  if (held < 11) return nullptr;
  DebugOver(1, "Done: %i %i\t#%s#\n", attempt, read, reader->line);
  const std::string line = reader->line;
  auto keep = [&](char* text) { std::snprintf(text, 32, "%.31s", reader->line); };
  if (reader->type == 0) {
    switch (reader->state) {
      case 0:
        if (strncasecmp(reader->line, "TIME,LAT,LON,ALT", 16) == 0) reader->state = 1;
        return nullptr;
      case 1:
        reader->state = 2;
        return nullptr;
      case 2:
        keep(reader->latitude);
        reader->state = 3;
        return nullptr;
      case 3:
        keep(reader->longitude);
        reader->state = 4;
        return nullptr;
      case 4:
        keep(reader->altitude);
        reader->result[0] = std::atof(reader->longitude) * kDegreesPerRadian;
        reader->result[1] = std::atof(reader->latitude) * kDegreesPerRadian;
        reader->result[2] = std::atof(reader->altitude);
        std::snprintf(reader->georef, sizeof reader->georef, "%s", kGeoref);
        reader->state = 0;
        return reader->result;
      default:
        return nullptr;
    }
  }
  // The one-line record: latitude degrees in columns 15-16, minutes 17-22,
  // hemisphere 24; longitude 26-28, 29-34, 36. It carries no altitude.
  if (line.compare(0, 6, "#GXGXP") != 0 || line.size() < 36) return nullptr;
  double latitude = DegreesOf(line, 15, 16, 17, 22);
  double longitude = DegreesOf(line, 26, 28, 29, 34);
  if (line[23] == 'S') latitude = -latitude;
  if (line[35] == 'W') longitude = -longitude;
  reader->result[0] = longitude;
  reader->result[1] = latitude;
  reader->result[2] = 0;
  std::snprintf(reader->georef, sizeof reader->georef, "%s", kGeoref);
  return reader->result;
}

int GPSClose(GPSReader* reader) {
  std::free(reader);
  return 1;
}
