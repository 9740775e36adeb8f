// A substitute for the display server, started by the tests on a loopback
// port. It keeps a display in memory (image and graphic planes, lookup and
// pseudo-colour tables, cursor, zoom and scroll, vector segments and the
// descriptions of channels, segments, georeferencing, sources and
// projections) and answers every request of the display link with the
// sizes the link expects, little-endian, field by field, read with its own
// decoding rather than the library's.
//
// Options: --flags N (announced in the handshake), --width, --height,
// --images, --graphics, --segments (the display it describes), and the
// misbehaviours the tests ask for: --close-after N (drop a connection on
// its Nth request, before any reply), --short (cut every data reply in
// half and drop the connection), --extra-shapes N (a vector read
// announces N shapes more than asked for), --extra-coordinates N (and N
// coordinates more than room was given for), --projection-length N (a
// projection read announces a text of N bytes).
//
// It prints "PORT <n>" once listening, accepts loopback peers only, serves
// each connection on a thread of its own, and ends when its standard input
// closes. Request 99 is its own: (99, k) answers the header and the bytes
// that followed the kth request before it on that connection (k = -1: the
// connections accepted and the end-of-link requests seen).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Plays the display end of the link: it takes requests of eight 32-bit integers, some followed by
// data, and answers from one display held in memory. main fills gOptions and gDisplay, announces
// its port and starts a thread for each connection, where Connection::Serve reads a header,
// records it and hands it to Handle. Handle runs with the display's lock held, so requests from
// different connections do not interleave. gOptions needs no lock because it is set before the
// first thread starts and just read afterwards. Nothing but the header marks where a request ends,
// so each case must consume and send exactly the bytes the link expects.
struct Options {
  int flags = 0;
  int width = 512, height = 512, images = 3, graphics = 2, segments = 0;
  int closeAfter = 0;
  bool shortReplies = false;
  int extraShapes = 0, extraCoordinates = 0;
  bool projectionLengthSet = false;
  int projectionLength = 0;
} gOptions;

typedef std::vector<uint8_t> Bytes;

// Appends the low byte first whatever the host's byte order; 258 becomes 02 01 00 00.
void Put32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// The top byte is widened to unsigned before the shift, so that it does not run into the sign bit
// of an int. Four FF bytes give -1. The caller guarantees four readable bytes.
int32_t Get32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// The bit pattern is copied to an integer and sent low byte first: 1.0 goes out as six zero bytes,
// then F0 3F.
void PutReal(Bytes& b, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
double GetReal(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// xy holds x and y in turn, so a shape has xy.size() / 2 vertices.
struct Shape {
  int32_t id = 0, group = 0, attribute = 0;
  std::vector<double> xy;
};
// info is kept as received, 64 bytes; a read of the segment returns its first 20 and works out the
// rest from the shapes.
struct Segment {
  Bytes info = Bytes(64, 0);
  std::vector<Shape> shapes;
};

// The display, shared by all connections.
struct Display {
  // Guards all the members below. Serve holds it for the whole of Handle, including the transfers,
  // and Report takes it for the counters.
  std::mutex lock;
  int w = 0, h = 0;
  std::vector<Bytes> images, graphics;  // graphic pixels are 0 or 1
  std::map<int, std::array<int32_t, 256>> luts;
  std::array<int32_t, 768> pct{};
  int32_t cursor[2] = {1, 1};
  int32_t view[4] = {1, 1, 0, 0};
  int32_t zoomScroll[6] = {1, 1, 0, 0, 0, 0};
  int32_t fill[4] = {};
  Bytes status = Bytes(320, 0);
  std::vector<int32_t> vectors;
  std::map<int, Bytes> channelTexts;
  std::map<std::pair<int, int>, Bytes> georefs, sources, segmentTexts;
  std::map<std::pair<int, int>, std::pair<Bytes, std::string>> projections;
  std::map<int, Segment> segments;
  int connections = 0, endOfLinks = 0;

  // Clearing luts brings every table back to identity, since Lut makes a missing one afresh. The
  // pseudo-colour table becomes three ramps of 256, so entry 300 holds 44. Planes, cursor and zoom
  // are left as they are.
  void Reset() {
    luts.clear();
    for (int i = 0; i < 768; i++) pct[i] = i % 256;
    view[0] = view[1] = 1;
    view[2] = view[3] = 0;
  }
  // Creates the table as identity on first use. The reference stays good while other tables are
  // added, but not after Reset, so use it under the lock and do not keep it.
  std::array<int32_t, 256>& Lut(int t) {
    auto it = luts.find(t);
    if (it == luts.end()) {
      std::array<int32_t, 256> identity;
      for (int i = 0; i < 256; i++) identity[i] = i;
      it = luts.emplace(t, identity).first;
    }
    return it->second;
  }
  // Planes count from 1, x and y from 0. Anything outside gives null, which callers use to skip a
  // pixel or read it as 0. In a display 512 wide, x 3 and y 2 is byte 2 * 512 + 3 = 1027.
  uint8_t* Pixel(std::vector<Bytes>& planes, int plane, int x, int y) {
    if (plane < 1 || plane > static_cast<int>(planes.size()) || x < 0 || y < 0 || x >= w || y >= h) return nullptr;
    return &planes[plane - 1][static_cast<size_t>(y) * w + x];
  }
} gDisplay;

// length counts all the bytes that followed the header; payload stops growing at 64 KiB.
struct Record {
  int32_t header[8];
  Bytes payload;
  int64_t length = 0;
};

// Owns its socket, which the destructor closes. History and scratch space belong to one thread and
// need no lock.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection() { close(fd_); }

  // `count` also advances for request 99, so reports count towards --close-after: with 3, a
  // request, a report and a request drop at the third.
  void Serve() {
    for (int count = 1;; count++) {
      uint8_t raw[32];
      // Read without keeping, because the record for this request does not exist yet and the bytes
      // would land in the previous one.
      if (!Read(raw, 32, false)) return;
      int32_t h[8];
      for (int i = 0; i < 8; i++) h[i] = Get32(raw + 4 * i);
      if (h[0] == 99) {
        Report(h[1]);
        continue;
      }
      if (gOptions.closeAfter > 0 && count == gOptions.closeAfter) return;
      history_.push_back({});
      std::copy(h, h + 8, history_.back().header);
      // Sixteen requests are kept, so a report can look back from 0 to 15.
      if (history_.size() > 16) history_.pop_front();
      // Taken after the header has arrived, so an idle connection does not hold up the others.
      std::lock_guard<std::mutex> hold(gDisplay.lock);
      if (!Handle(h) || dropped_) return;
    }
  }

 private:
  // Bytes of the current request (kept for the report unless `keep` is
  // false).
  bool Read(void* p, size_t n, bool keep = true) {
    auto* c = static_cast<uint8_t*>(p);
    for (size_t done = 0; done < n;) {
      // recv may deliver part of what was asked, hence the loop. Zero (the peer closed) and errors
      // both count as failure.
      ssize_t got = recv(fd_, c + done, n - done, 0);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    if (keep && !history_.empty()) {
      Record& r = history_.back();
      r.length += static_cast<int64_t>(n);
      // Keeps what still fits: with 60000 bytes held and 10000 arriving, 5536 are stored while
      // length grows by the full 10000.
      const size_t keep = std::min(n, (64u << 10) - std::min<size_t>(r.payload.size(), 64u << 10));
      r.payload.insert(r.payload.end(), c, c + keep);
    }
    return true;
  }
  // The result has n bytes even when the read fails; the rest stay zero and dropped_ is set.
  // Callers may index it freely but should check dropped_ before storing values from it.
  Bytes ReadBytes(size_t n) {
    Bytes b(n);
    if (!Read(b.data(), n)) dropped_ = true;
    return b;
  }
  void Send(const uint8_t* bytes, size_t n) {
    for (size_t done = 0; done < n;) {
      // Without MSG_NOSIGNAL, writing to a link the peer has closed would raise SIGPIPE and end
      // the whole process.
      ssize_t sent = send(fd_, bytes + done, n - done, MSG_NOSIGNAL);
      if (sent <= 0) return;
      done += static_cast<size_t>(sent);
    }
  }
  void Write(const Bytes& b) { Send(b.data(), b.size()); }
  // A data reply: cut in half, and the connection dropped, when asked.
  void Data(const uint8_t* bytes, size_t n) {
    // Halves data replies, for example 72 bytes to 36; Serve then sees dropped_ and ends the
    // connection. Acknowledgements and other replies sent through Write stay whole.
    if (gOptions.shortReplies) {
      n /= 2;
      dropped_ = true;
    }
    Send(bytes, n);
  }
  void Data(const Bytes& b) { Data(b.data(), b.size()); }
  // Room for a whole window, kept from one request to the next: fresh
  // pages for every plane would cost more than moving it.
  uint8_t* Scratch(size_t n) {
    // Contents are left over from earlier requests, so the caller must fill all n bytes before
    // sending them.
    if (scratch_.size() < n) scratch_.resize(n);
    return scratch_.data();
  }
  // Acknowledgements are 32 bytes: up to eight words, zero-filled. More words than that would be
  // cut off.
  void Ack(std::initializer_list<int32_t> words = {}) {
    Bytes b;
    for (int32_t w : words) Put32(b, w);
    b.resize(32, 0);
    Write(b);
  }

  // Answers 36 bytes, header and length, then the kept payload. Serve calls it without the lock,
  // so the counters are read under it here, while the history needs none.
  void Report(int back) {
    Bytes b;
    if (back < 0) {
      std::lock_guard<std::mutex> hold(gDisplay.lock);
      for (int32_t w : {gDisplay.connections, gDisplay.endOfLinks, 0, 0, 0, 0, 0, 0}) Put32(b, w);
      Put32(b, 0);
      Write(b);
      return;
    }
    Record none{};
    // back 0 is the newest record; with three kept, back 2 is index 0. Going further back yields a
    // record of zeros.
    const Record& r = back < static_cast<int>(history_.size()) ? history_[history_.size() - 1 - back] : none;
    for (int32_t w : r.header) Put32(b, w);
    Put32(b, static_cast<int32_t>(r.length));
    b.insert(b.end(), r.payload.begin(), r.payload.end());
    Write(b);
  }

  // A window of the display; false when it is too large to hold.
  static bool Window(int w, int h, size_t* pixels) {
    // The product is taken in 64 bits so it cannot overflow. The limit is 2^26 pixels, so 8192 x
    // 8192 still passes; an empty window is accepted.
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > (int64_t{1} << 26)) return false;
    *pixels = static_cast<size_t>(w) * h;
    return true;
  }

  // Returning false ends the connection. Several cases return true without sending anything, since
  // the link expects no reply there; an added Ack would be taken for the start of the next reply.
  bool Handle(const int32_t* h) {
    Display& d = gDisplay;
    switch (h[0]) {
      case -1:
        d.endOfLinks++;
        return false;
      case 1: {  // arithmetic: out = f(in1, in2) + constant, clamped
        for (int y = 0; y < d.h; y++)
          for (int x = 0; x < d.w; x++) {
            uint8_t* o = d.Pixel(d.images, h[2], x, y);
            const uint8_t* a = d.Pixel(d.images, h[3], x, y);
            const uint8_t* b = d.Pixel(d.images, h[4], x, y);
            // If any of the three planes is missing the pixel is skipped, so the output stays
            // unchanged and the request is still acknowledged.
            if (!o || !a || !b) continue;
            // Computed in int and clamped afterwards: function 2 on 10 and 30 with constant 5
            // gives -15, stored as 0. Codes outside 1 to 8 copy the first input. All is worked out
            // before the store, so the output may be one of the inputs.
            const int f[9] = {0,       *a + *b, *a - *b, (*a + *b) / 2, std::min(*a, *b), std::max(*a, *b),
                              *a & *b, *a | *b, *a ^ *b};
            const int v = (h[1] >= 1 && h[1] <= 8 ? f[h[1]] : *a) + h[5];
            *o = static_cast<uint8_t>(std::clamp(v, 0, 255));
          }
        Ack();
        return true;
      }
      case 2: {
        std::vector<Bytes>& planes = h[1] == 1 ? d.graphics : d.images;
        if (h[2] >= 1 && h[2] <= static_cast<int>(planes.size()))
          std::fill(planes[h[2] - 1].begin(), planes[h[2] - 1].end(), 0);
        Ack();
        return true;
      }
      case 3:
        if (h[1] == 1) {
          d.cursor[0] = h[2];
          d.cursor[1] = h[3];
        } else {
          Ack({0, 0, d.cursor[0], d.cursor[1]});
        }
        return true;
      case 5: {
        size_t n = 0;
        if (!Window(h[5], h[6], &n)) return false;
        if (h[1] == 0) {
          // Bits run on from row to row without padding, highest bit first. A 10 x 3 window takes
          // 4 bytes, and k = 9, the end of the first row, is 0x40 in byte 1. Pixels off the
          // display read as 0.
          Bytes bits((n + 7) / 8, 0);
          for (size_t k = 0; k < n; k++) {
            const uint8_t* p =
                d.Pixel(d.graphics, h[2], h[3] + static_cast<int>(k % h[5]), h[4] + static_cast<int>(k / h[5]));
            if (p && *p) bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
          }
          Data(bits);
          return true;
        }
        // Same bit order as the read; pixels off the display are skipped, and after a failed read
        // no pixel is changed.
        Bytes bits = ReadBytes((n + 7) / 8);
        for (size_t k = 0; k < n && !dropped_; k++)
          if (uint8_t* p =
                  d.Pixel(d.graphics, h[2], h[3] + static_cast<int>(k % h[5]), h[4] + static_cast<int>(k / h[5])))
            *p = (bits[k / 8] >> (7 - k % 8)) & 1;
        Ack();
        return true;
      }
      case 6: {
        int32_t counts[256] = {};
        for (int y = 0; y < d.h; y++)
          for (int x = 0; x < d.w; x++) {
            const uint8_t* p = d.Pixel(d.images, h[1], x, y);
            const uint8_t* g = h[2] > 0 ? d.Pixel(d.graphics, h[2], x, y) : nullptr;
            // Mask 0 counts the whole image; a positive mask counts pixels set in that graphic
            // plane, and a missing plane gives all zeros.
            if (p && (h[2] == 0 || (g && *g))) counts[*p]++;
          }
        Bytes b;
        for (int32_t c : counts) Put32(b, c);
        Data(b);
        return true;
      }
      case 7: {
        size_t n = 0;
        if (!Window(h[5], h[6], &n)) return false;
        if (h[1] == 0) {
          uint8_t* window = Scratch(n);
          for (int y = 0; y < h[6]; y++) {
            uint8_t* to = window + static_cast<size_t>(y) * h[5];
            const uint8_t* row = d.Pixel(d.images, h[2], h[3], h[4] + y);
            // A row that lies wholly on the display is copied at once. One that starts at 500 and
            // is 20 wide on a 512-wide display goes pixel by pixel, and its last 8 bytes are 0.
            if (row && h[3] + h[5] <= d.w) {
              std::memcpy(to, row, h[5]);
              continue;
            }
            for (int x = 0; x < h[5]; x++) {
              const uint8_t* p = d.Pixel(d.images, h[2], h[3] + x, h[4] + y);
              to[x] = p ? *p : 0;
            }
          }
          Data(window, n);
          return true;
        }
        uint8_t* window = Scratch(n);
        // The whole window is received before the plane is touched, so a link that breaks midway
        // leaves the picture unchanged.
        if (!Read(window, n)) return false;
        for (int y = 0; y < h[6]; y++) {
          const uint8_t* from = window + static_cast<size_t>(y) * h[5];
          uint8_t* row = d.Pixel(d.images, h[2], h[3], h[4] + y);
          if (row && h[3] + h[5] <= d.w) {
            std::memcpy(row, from, h[5]);
            continue;
          }
          for (int x = 0; x < h[5]; x++)
            if (uint8_t* p = d.Pixel(d.images, h[2], h[3] + x, h[4] + y)) *p = from[x];
        }
        Ack();
        return true;
      }
      case 8:
      case 10: {
        // Request 8 moves one lookup table, 1024 bytes, chosen by h[2]; request 10 moves the
        // pseudo-colour table, 3072 bytes.
        const size_t n = h[0] == 8 ? 256 : 768;
        int32_t* table = h[0] == 8 ? d.Lut(h[2]).data() : d.pct.data();
        if (h[1] == 0) {
          Bytes b;
          for (size_t i = 0; i < n; i++) Put32(b, table[i]);
          Data(b);
          return true;
        }
        Bytes b = ReadBytes(4 * n);
        for (size_t i = 0; i < n && !dropped_; i++) table[i] = Get32(b.data() + 4 * i);
        Ack();
        return true;
      }
      case 11:
        d.Reset();
        Ack();
        return true;
      case 13:
        if (h[1] == 0) {
          Write(d.status);
        } else {
          d.status = ReadBytes(320);
          // The second word carries the value of --flags to the client.
          Ack({0x21125150, gOptions.flags});
        }
        return true;
      case 14: {
        // Checked before allocating: a negative count would turn into a huge size.
        if (h[3] < 0 || h[3] > (1 << 20)) return false;
        Bytes b = ReadBytes(4 * static_cast<size_t>(h[3]));
        d.vectors.clear();
        for (int i = 0; i < h[3] && !dropped_; i++) d.vectors.push_back(Get32(b.data() + 4 * i));
        Ack();
        return true;
      }
      case 15:
        // Setting the view sends no reply; reading it returns the four values after two zero
        // words.
        if (h[1] == 1)
          std::copy(h + 2, h + 6, d.view);
        else
          Ack({0, 0, d.view[0], d.view[1], d.view[2], d.view[3]});
        return true;
      case 16:
        d.view[0] = h[1];
        d.view[1] = h[2];
        return true;
      case 17:
        if (h[1] == 1)
          std::copy(h + 2, h + 8, d.zoomScroll);
        else
          Ack({0, 0, d.zoomScroll[0], d.zoomScroll[1], d.zoomScroll[2], d.zoomScroll[3], d.zoomScroll[4],
               d.zoomScroll[5]});
        return true;
      case 18:
        std::copy(h + 1, h + 5, d.fill);
        return true;
      case 19:
        if (h[1] == 0) {
          Bytes b;
          for (int32_t w : {19, d.w, d.h, static_cast<int>(d.images.size()), static_cast<int>(d.graphics.size()),
                            gOptions.segments})
            Put32(b, w);
          b.resize(72, 0);
          Data(b);
        } else {
          // The description sent is consumed to keep the stream in step, then discarded.
          ReadBytes(72);
        }
        return true;
      case 20:
        return Text(d.channelTexts[h[2]], h[1], 81);
      case 21: {
        Bytes& g = d.georefs[{h[2], h[3]}];
        // An entry not yet written starts as "PIXEL" padded to 16 bytes, four reals and zeros up
        // to 80. This must come before Text, which would otherwise fill the empty entry with
        // zeros.
        if (g.empty()) {
          g.assign(16, ' ');
          std::memcpy(g.data(), "PIXEL", 5);
          for (double v : {0.0, 1.0, 0.0, 1.0}) PutReal(g, v);
          g.resize(80, 0);
        }
        return Text(g, h[1], 80);
      }
      case 22:
        return true;
      case 23:
        ReadBytes(328);
        return true;
      case 24: {
        Segment& s = d.segments[h[2]];
        if (h[1] == 1) {
          s.info = ReadBytes(64);
          return true;
        }
        // The reply is 64 bytes: 20 of info, three integers (12) and four reals (32). A segment
        // without shapes reports the starting limits, 1e300 and -1e300.
        Bytes b(s.info.begin(), s.info.begin() + 20);
        int32_t vertices = 0;
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Shape& shape : s.shapes) {
          vertices += static_cast<int32_t>(shape.xy.size() / 2);
          for (size_t k = 0; k < shape.xy.size(); k++) {
            lo[k % 2] = std::min(lo[k % 2], shape.xy[k]);
            hi[k % 2] = std::max(hi[k % 2], shape.xy[k]);
          }
        }
        Put32(b, static_cast<int32_t>(s.shapes.size()));
        Put32(b, vertices);
        Put32(b, 0);
        for (double v : {lo[0], lo[1], hi[0], hi[1]}) PutReal(b, v);
        Data(b);
        return true;
      }
      case 25:
        return Vectors(d.segments[h[2]], h);
      case 26:
        return Text(d.segmentTexts[{h[2], h[3]}], h[1], 80);
      case 27: {
        Bytes b;
        for (int32_t w : {1, d.cursor[0], d.cursor[1]}) Put32(b, w);
        b.resize(64, 0);
        Data(b);
        return true;
      }
      case 28: {
        if (h[1] < 1 || h[1] > (1 << 16)) return false;
        ReadBytes(static_cast<size_t>(h[1]));
        Ack({h[1] - 1});
        return true;
      }
      case 29:
        return Text(d.sources[{h[2], h[3]}], h[1], 256 + 64);
      case 30:
        return Projection(d.projections[{h[2], h[3]}], h[1]);
      case 31: {
        if (h[1] < 0 || h[1] > (1 << 16)) return false;
        Bytes script = ReadBytes(static_cast<size_t>(h[1]));
        script.push_back(0);
        // The script is not run, just echoed up to its first zero byte. The acknowledgement
        // carries the answer's length, 7 for "abc", and the text follows without a terminator.
        std::string answer = "RAN " + std::string(reinterpret_cast<const char*>(script.data()));
        Ack({static_cast<int32_t>(answer.size())});
        Write(Bytes(answer.begin(), answer.end()));
        return true;
      }
      default:
        return false;
    }
  }

  // A fixed record kept by the display: received on write, sent on read.
  bool Text(Bytes& kept, int mode, size_t size) {
    kept.resize(size, 0);
    if (mode == 1)
      kept = ReadBytes(size);
    else
      Data(kept);
    return true;
  }

  // Both directions use 80 bytes, a 4-byte length and the text. The length is checked before the
  // text is read.
  bool Projection(std::pair<Bytes, std::string>& kept, int mode) {
    if (mode == 1) {
      kept.first = ReadBytes(80);
      Bytes length = ReadBytes(4);
      if (dropped_) return false;
      const int32_t n = Get32(length.data());
      if (n < 0 || n > (1 << 20)) return false;
      Bytes text = ReadBytes(static_cast<size_t>(n));
      kept.second.assign(text.begin(), text.end());
      return true;
    }
    Bytes b = kept.first;
    b.resize(80, 0);
    // The option changes the announced length alone; the text sent keeps its real size, so the two
    // can disagree.
    const int32_t n =
        gOptions.projectionLengthSet ? gOptions.projectionLength : static_cast<int32_t>(kept.second.size());
    Put32(b, n);
    b.insert(b.end(), kept.second.begin(), kept.second.end());
    Data(b);
    return true;
  }

  bool Vectors(Segment& s, const int32_t* h) {
    const int first = h[3], count = h[4], coordinates = h[5];
    if (first < 0 || count < 0 || count > (1 << 20) || coordinates < 0 || coordinates > (1 << 24)) return false;
    if (h[1] == 1) {
      // Four arrays of `count` integers follow one another: ids, vertex counts, groups,
      // attributes. With 3 shapes, the group of shape 1 is at byte 4 * (2 * 3 + 1) = 28.
      Bytes arrays = ReadBytes(16 * static_cast<size_t>(count));
      Bytes xy = ReadBytes(8 * static_cast<size_t>(coordinates));
      if (dropped_) return false;
      // Grows but does not shrink, so shapes outside the written range survive.
      if (s.shapes.size() < static_cast<size_t>(first + count)) s.shapes.resize(first + count);
      size_t k = 0;
      for (int i = 0; i < count; i++) {
        Shape& shape = s.shapes[first + i];
        shape.id = Get32(arrays.data() + 4 * i);
        const int32_t n = std::max(0, Get32(arrays.data() + 4 * (count + i)));
        shape.group = Get32(arrays.data() + 4 * (2 * count + i));
        shape.attribute = Get32(arrays.data() + 4 * (3 * count + i));
        shape.xy.clear();
        // k runs on across shapes and stops at the coordinates received: with 6 values and vertex
        // counts 2 and 5, the first shape takes 4 and the second the remaining 2.
        for (int v = 0; v < 2 * n && k < static_cast<size_t>(coordinates); v++, k++)
          shape.xy.push_back(GetReal(xy.data() + 8 * k));
      }
      return true;
    }
    // As many shapes from `first` on as were asked for and fit the room.
    std::vector<const Shape*> sent;
    size_t used = 0;
    for (size_t i = first; i < s.shapes.size() && static_cast<int>(sent.size()) < count; i++) {
      // Stops at the first shape that does not fit and does not skip it, so those sent are
      // consecutive from `first`.
      if (used + s.shapes[i].xy.size() > static_cast<size_t>(coordinates)) break;
      used += s.shapes[i].xy.size();
      sent.push_back(&s.shapes[i]);
    }
    Bytes b;
    // The extras raise the announced totals; the arrays below still hold what was really gathered.
    Put32(b, static_cast<int32_t>(sent.size()) + gOptions.extraShapes);
    Put32(b, static_cast<int32_t>(used) + gOptions.extraCoordinates);
    b.resize(32, 0);
    for (const Shape* shape : sent) Put32(b, shape->id);
    for (const Shape* shape : sent) Put32(b, static_cast<int32_t>(shape->xy.size() / 2));
    for (const Shape* shape : sent) Put32(b, shape->group);
    for (const Shape* shape : sent) Put32(b, shape->attribute);
    for (const Shape* shape : sent)
      for (double v : shape->xy) PutReal(b, v);
    Data(b);
    return true;
  }

  int fd_;
  bool dropped_ = false;
  Bytes scratch_;
  std::deque<Record> history_;
};

// Accepts 127.x.x.x peers; a peer whose address cannot be read, or is not IPv4, is refused.
bool IsLoopback(int fd) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return false;
  return (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
}

// Text that is no number gives 0.
int Number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
  Options& o = gOptions;
  // Options come in pairs; a last name without a value is passed over, and an unknown name ends
  // the program with 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int v = Number(argv[i + 1]);
    if (name == "--flags")
      o.flags = v;
    else if (name == "--width")
      o.width = v;
    else if (name == "--height")
      o.height = v;
    else if (name == "--images")
      o.images = v;
    else if (name == "--graphics")
      o.graphics = v;
    else if (name == "--segments")
      o.segments = v;
    else if (name == "--close-after")
      o.closeAfter = v;
    else if (name == "--short")
      o.shortReplies = v != 0;
    else if (name == "--extra-shapes")
      o.extraShapes = v;
    else if (name == "--extra-coordinates")
      o.extraCoordinates = v;
    else if (name == "--projection-length") {
      // A separate flag lets a length of 0 be announced too.
      o.projectionLengthSet = true;
      o.projectionLength = v;
    } else
      return 2;
  }
  Display& d = gDisplay;
  d.w = o.width;
  d.h = o.height;
  // Plane sizes must match w and h, since Pixel checks positions against those and not against the
  // vectors.
  d.images.assign(o.images, Bytes(static_cast<size_t>(o.width) * o.height));
  d.graphics.assign(o.graphics, Bytes(static_cast<size_t>(o.width) * o.height, 0));
  // A known picture to read back: plane p holds (x + 3y + 50p) mod 256.
  for (int p = 1; p <= o.images; p++)
    for (int y = 0; y < o.height; y++)
      for (int x = 0; x < o.width; x++) *d.Pixel(d.images, p, x, y) = static_cast<uint8_t>((x + 3 * y + 50 * p) % 256);
  d.Reset();

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero so the system picks a free one; getsockname then fetches it for the
  // line printed below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 3;
  std::printf("PORT %d\n", ntohs(address.sin_port));
  // Output to a pipe is buffered, and the test that started the program waits for this line to
  // learn the port.
  std::fflush(stdout);

  for (;;) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {0, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char c;
      // End of input is the signal to stop; bytes that do arrive are ignored. _exit skips the
      // destructors of globals that detached threads may still be using.
      if (read(0, &c, 1) <= 0) _exit(0);
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    if (!IsLoopback(fd)) {
      close(fd);
      continue;
    }
    const int one = 1;
    // Sends small replies at once, without holding them back to be joined with later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
      std::lock_guard<std::mutex> hold(d.lock);
      d.connections++;
    }
    // Nobody joins the thread; the Connection inside it closes the socket when Serve returns.
    std::thread([fd] { Connection(fd).Serve(); }).detach();
  }
}
