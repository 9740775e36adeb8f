/*
 * Runs typed items and request/reply headers across a connected pair of links and checks what the
 * receiver stores, returns and flags. The first group of tests sends through XDRSend, or raw
 * through NETSend where a malformed item is needed, and reads back with XDRAccept. The second
 * group does the same for RPCSend and RPCAccept, with SendReply building the reply header by hand.
 * A link is a plain byte stream, so items must be accepted in the order and with the types they
 * were sent. Each case opens its own NetPair, since byte-swap and dead flags stay with a link once
 * they are set.
 */
#include "base/low/xdr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "netlink_pair.h"

namespace xdr_test {

namespace {

TEST(Xdr, EveryItemTypeArrivesAsSent) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  const int32_t ints[3] = {1, -2, 0x01020304};
  const float floats[2] = {1.5f, -0.25f};
  const double doubles[2] = {3.25, -1e300};
  // A zero, 0xff and 0x80 in the data show that bytes travel by count, neither ending at a NUL nor
  // being altered for their sign.
  const char bytes[4] = {'\x00', '\xff', 'a', '\x80'};
  XDRSend(pair.client, XDR_CHAR, 4, bytes);
  XDRSend(pair.client, XDR_INT, 3, ints);
  XDRSend(pair.client, XDR_FLOAT, 2, floats);
  XDRSend(pair.client, XDR_DOUBLE, 2, doubles);
  XDRSend(pair.client, XDR_STRING, 0, "text item");
  XDRSend(pair.client, XDR_BYTE, 4, bytes);
  XDRSend(pair.client, XDR_INTS, 3, ints);
  XDRSend(pair.client, XDR_FLOATS, 2, floats);
  XDRSend(pair.client, XDR_DOUBLES, 2, doubles);
  XDRSend(pair.client, XDR_BYTES, 4, bytes);
  EXPECT_EQ(XDRSend(pair.client, 42, 4, bytes), 1);  // sends nothing

  char b[8];
  int32_t i[8];
  float f[8];
  double d[8];
  char text[32];
  ASSERT_EQ(XDRAccept(pair.server, XDR_CHAR, 4, b), 4);
  EXPECT_EQ(std::memcmp(b, bytes, 4), 0);
  ASSERT_EQ(XDRAccept(pair.server, XDR_INT, 3, i), 3);
  EXPECT_EQ(std::memcmp(i, ints, sizeof ints), 0);
  ASSERT_EQ(XDRAccept(pair.server, XDR_FLOAT, 2, f), 2);
  EXPECT_EQ(f[1], -0.25f);
  ASSERT_EQ(XDRAccept(pair.server, XDR_DOUBLE, 2, d), 2);
  EXPECT_EQ(d[1], -1e300);
  // The answer is the text length without its terminator, 9 for "text item", yet the buffer does
  // get terminated.
  ASSERT_EQ(XDRAccept(pair.server, XDR_STRING, sizeof text, text), 9);
  EXPECT_STREQ(text, "text item");
  ASSERT_EQ(XDRAccept(pair.server, XDR_BYTE, 4, b), 4);
  EXPECT_EQ(std::memcmp(b, bytes, 4), 0);
  // The plural types carry their own count, so the argument here is a capacity: 8 places are
  // offered and 3 items come back. The singular types above need the exact count from the caller.
  ASSERT_EQ(XDRAccept(pair.server, XDR_INTS, 8, i), 3);
  EXPECT_EQ(i[2], 0x01020304);
  ASSERT_EQ(XDRAccept(pair.server, XDR_FLOATS, 8, f), 2);
  EXPECT_EQ(f[0], 1.5f);
  ASSERT_EQ(XDRAccept(pair.server, XDR_DOUBLES, 8, d), 2);
  EXPECT_EQ(d[0], 3.25);
  ASSERT_EQ(XDRAccept(pair.server, XDR_BYTES, 8, b), 4);
  EXPECT_EQ(std::memcmp(b, bytes, 4), 0);
  EXPECT_EQ(XDRAccept(pair.server, 42, 7, b), 7);
  // Nothing may be left over: a single byte too many or too few in an earlier item would have
  // shifted those after it, and the unknown type 42 must have put nothing on the link.
  EXPECT_EQ(NETPendingRead(pair.server, 0), 0);
}

// An item longer than the buffer answers the capacity, touches nothing,
// and is taken off the link so that the next item is read whole.
TEST(Xdr, OversizedItemsAreCountedAndSkipped) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  std::string longText(300, 'x');
  const int32_t many[5] = {1, 2, 3, 4, 5};
  XDRSend(pair.client, XDR_STRING, 0, longText.c_str());
  XDRSend(pair.client, XDR_INTS, 5, many);
  XDRSend(pair.client, XDR_STRING, 0, "next");

  char text[256];
  std::memset(text, '#', sizeof text);
  // 300 characters do not fit in 256, so the capacity itself is the answer. A caller therefore
  // recognises an oversized item by a result equal to the capacity.
  EXPECT_EQ(XDRAccept(pair.server, XDR_STRING, 256, text), 256);
  EXPECT_EQ(text[0], '#');
  int32_t ints[5] = {};
  // Five items for five places already count as oversized, because a full buffer could not be told
  // from an overflow. A caller expecting n items has to offer at least n + 1 places.
  EXPECT_EQ(XDRAccept(pair.server, XDR_INTS, 5, ints), 5);  // count not below capacity
  EXPECT_EQ(ints[0], 0);
  EXPECT_EQ(XDRAccept(pair.server, XDR_STRING, 256, text), 4);
  EXPECT_STREQ(text, "next");
  EXPECT_FALSE(NETFlags(pair.server) & NET_DEAD);
}

TEST(Xdr, NegativeLengthIsRefusedWithoutTouchingTheBuffer) {
  for (int type : {XDR_STRING, XDR_INTS, XDR_DOUBLES, XDR_BYTES}) {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    int32_t negative = -5;
    // The length goes out raw through NETSend, as a hand-made prefix of -5 followed by eight bytes
    // of data. Unlike an oversized item, which leaves the link usable, this answers 0 and marks
    // the link dead, since the start of the next item cannot be known.
    NETSend(pair.client, &negative, 4);
    NETSend(pair.client, "abcdefgh", 8);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(XDRAccept(pair.server, type, 8, buffer), 0) << type;
    EXPECT_EQ(buffer[0], '#') << type;
    EXPECT_TRUE(NETFlags(pair.server) & NET_DEAD) << type;
  }
}

// Sends the four header words that RPCAccept reads: the magic, the value handed to the caller, the
// result it returns, and a last word that must be 0. For example 0x21122112, 77, 5, 0 makes
// RPCAccept return 5 and store 77.
void SendReply(FILE* link, uint32_t w0, int32_t w1, int32_t w2, int32_t w3) {
  uint32_t header[4] = {w0, static_cast<uint32_t>(w1), static_cast<uint32_t>(w2), static_cast<uint32_t>(w3)};
  NETSend(link, header, sizeof header);
}

uint32_t Reversed(uint32_t v) { return __builtin_bswap32(v); }

TEST(Rpc, RequestHeaderIsFourWords) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  RPCSend(pair.client, 12, 1);
  int32_t header[4];
  ASSERT_EQ(NETAccept(pair.server, header, 16), 1);
  EXPECT_EQ(static_cast<uint32_t>(header[0]), 0x21122112u);
  EXPECT_EQ(header[1], 12);
  EXPECT_EQ(header[2], 1);
  EXPECT_EQ(header[3], 0);
}

// A peer of the other byte order: its magic arrives reversed, and from
// then on its integers and reals are turned round, its bytes are not.
TEST(Rpc, ReversedMagicSwapsLaterItemsButNotBytes) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  SendReply(pair.server, Reversed(0x21122112u), Reversed(77), Reversed(5), 0);
  uint32_t i = Reversed(0x0a0b0c0d);
  double d = 2.5;
  unsigned char* p = reinterpret_cast<unsigned char*>(&d);
  std::reverse(p, p + 8);
  NETSend(pair.server, &i, 4);
  NETSend(pair.server, &d, 8);
  NETSend(pair.server, "\x01\x02\x03\x04", 4);

  int value = 0;
  EXPECT_EQ(RPCAccept(pair.client, &value), 5);
  EXPECT_EQ(value, 77);
  // Equality, not a bit test: the swap flag has to be the sole flag on the link.
  EXPECT_EQ(NETFlags(pair.client), NET_SWAP);
  int32_t inInt = 0;
  double inReal = 0;
  unsigned char inBytes[4];
  XDRAccept(pair.client, XDR_INT, 1, &inInt);
  XDRAccept(pair.client, XDR_DOUBLE, 1, &inReal);
  XDRAccept(pair.client, XDR_BYTE, 4, inBytes);
  EXPECT_EQ(inInt, 0x0a0b0c0d);
  EXPECT_EQ(inReal, 2.5);
  EXPECT_EQ(inBytes[0], 1);
  EXPECT_EQ(inBytes[3], 4);
}

TEST(Rpc, BadRepliesAreErrorsNamingTheServer) {
  struct Case {
    const char* what;
    uint32_t magic;
    int32_t word3;
  } cases[] = {{"word 3 not 0", 0x21122112u, 1}, {"bad magic", 0x11111111u, 0}};
  for (const Case& c : cases) {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    SendReply(pair.server, c.magic, 1, 0, c.word3);
    // The header carries 1 as its value word, so -9 surviving shows that the caller's variable is
    // written only after the header has been accepted.
    int value = -9;
    EXPECT_EQ(RPCAccept(pair.client, &value), 3) << c.what;
    EXPECT_EQ(imp_errno, 362) << c.what;
    EXPECT_EQ(imp_errtype, IMP_ERROR);
    std::string named = std::string("Communication has failed with server `") + fp2name(pair.client) + "'";
    EXPECT_NE(std::string(imp_errstring).find(named), std::string::npos) << imp_errstring;
    EXPECT_EQ(value, -9);
  }
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  NETClose(pair.server);
  pair.server = nullptr;
  // A closed peer gives the same result and error number as a malformed header, and a null value
  // pointer is allowed.
  EXPECT_EQ(RPCAccept(pair.client, nullptr), 3);
  EXPECT_EQ(imp_errno, 362);
}

// The server's own error comes back as ours; one that would end our task
// or escape every trap comes back as a plain communication error.
TEST(Rpc, ServerErrorReportsAreRaisedHere) {
  // Ordinary reports keep their number and kind, as 77 with kind 1 and 45 with kind 2 do. Number
  // 364, and kind 0 whatever its number, are turned into 362 with kind 1.
  struct Case {
    int32_t number, kind;
    int wantNumber, wantKind;
  } cases[] = {{77, 1, 77, 1}, {45, 2, 45, 2}, {364, 1, 362, 1}, {12, 0, 362, 1}};
  for (const Case& c : cases) {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    // A result word of 3 announces that an error report follows the header: two integers, number
    // then kind, and after them the message text. The text is kept even when the number is
    // replaced.
    SendReply(pair.server, 0x21122112u, 0, 3, 0);
    int32_t report[2] = {c.number, c.kind};
    XDRSend(pair.server, XDR_INT, 2, report);
    XDRSend(pair.server, XDR_STRING, 0, "server says no");
    EXPECT_EQ(RPCAccept(pair.client, nullptr), 3);
    EXPECT_EQ(imp_errno, c.wantNumber) << c.number;
    EXPECT_EQ(imp_errtype, c.wantKind) << c.number;
    EXPECT_STREQ(imp_errstring, "server says no");
  }
}

}  // namespace

}  // namespace xdr_test
