/*
 * Drives the entry points that take every argument by address against a SubstituteServer, checking
 * both the results they store and the bytes the server received. v19ope_ stores a number for the
 * new link, later calls pass that number back, and V19CallableLink turns it into the link id that
 * LastReceived needs.
 */
#include "base/gdbfrmts/videodisplay/v19callable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "displayserver.h"

namespace v19callable_test {

namespace {

// A device entry of 16 integers whose sixth is the port.
std::vector<int> Entry(int port) {
  std::vector<int> entry(16, 0);
  entry[0] = 19;
  entry[5] = port;
  return entry;
}

TEST(V19Callable, TenLinksAtATimeAndClosingFreesAPlace) {
  SubstituteServer server;
  const std::vector<int> entry = Entry(server.port());
  std::vector<int> numbers;
  for (int i = 0; i < 10; i++) {
    int number = 0;
    v19ope_(&number, "VD1:", entry.data());
    ASSERT_GE(number, 1) << i;
    numbers.push_back(number);
  }
  int eleventh = 0;
  v19ope_(&eleventh, "VD1:", entry.data());
  EXPECT_EQ(eleventh, -1);
  v19clo_(&numbers[3]);
  int again = 0;
  v19ope_(&again, "VD1:", entry.data());
  EXPECT_GE(again, 1);
  // Looked up after the reopening, so the value left in numbers[3] must not lead to the link that
  // took the freed place.
  EXPECT_EQ(V19CallableLink(numbers[3]), -1);
  numbers[3] = again;
  for (int& n : numbers) v19clo_(&n);
  // The eleventh link was closed rather than left open: all twelve links
  // said goodbye.
  const int link = V19Open(server.address().c_str(), 0, 0);
  ASSERT_GE(link, 0);
  // Twelve is the ten from the loop, the refused eleventh and the reopened one; the link asking
  // here is still open and not counted.
  EXPECT_EQ(EndsOfLinkSeen(link, 12), 12);
  V19Close(link);
}

TEST(V19Callable, NoServerGivesMinusOneAndAMessage) {
  int number = 0;
  const std::vector<int> entry = Entry(1);  // nothing listens on port 1
  testing::internal::CaptureStdout();
  v19ope_(&number, "VD1:", entry.data());
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(number, -1);
  EXPECT_EQ(shown,
            "Attempt to access the display handler has failed.  Either a\n"
            "display handler process is not running, or the communication\n"
            "parameters are lost.  Please exit any existing display handlers\n"
            "and start a new one using VDINIT.\n\n");
}

TEST(V19Callable, ArgumentsByAddress) {
  SubstituteServer server;
  const std::vector<int> entry = Entry(server.port());
  int number = 0;
  v19ope_(&number, "VD1:", entry.data());
  ASSERT_GE(number, 1);
  const int link = V19CallableLink(number);

  const int function = 1, out = 3, in1 = 1, in2 = 2;
  const float constant = 7.9f;
  int result = -1;
  // The constant 7.9 reaches the header as 7, cut off and not rounded to 8.
  v19ari_(&number, &function, &out, &in1, &in2, &constant, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(LastReceived(link).header, (std::vector<int32_t>{1, 1, 3, 1, 2, 7, 0, 0}));

  // Sixteen characters go out as they are and come back without an end
  // mark past them.
  const int write = 1, read = 0, type = 2, layer = 1;
  char name[16];
  std::memcpy(name, "ABCDEFGHIJKLMNOP", 16);
  double ulx = 1, pw = 2, uly = 3, ph = 4;
  v19geo_(&number, &write, &type, &layer, name, &ulx, &pw, &uly, &ph);
  Received sent = LastReceived(link);
  EXPECT_EQ(std::string(sent.bytes.begin(), sent.bytes.begin() + 16), "ABCDEFGHIJKLMNOP");
  char back[20];
  std::memset(back, '#', sizeof back);
  // Cleared so that the 4.0 checked below has to come from the server.
  ulx = pw = uly = ph = 0;
  v19geo_(&number, &read, &type, &layer, back, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(std::string(back, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(back[16], '#');
  EXPECT_EQ(ph, 4.0);

  int32_t counts[256];
  const int plane = 1, none = 0;
  v19his_(&number, &plane, &none, counts, &result);
  EXPECT_EQ(result, 1);
  int64_t total = 0;
  // Each pixel falls into one bin, so the 256 bins add up to 262144, the whole plane.
  for (int32_t c : counts) total += c;
  EXPECT_EQ(total, 512 * 512);
  int done = 0;
  // Null stands for all but the last argument, the only one this call has to touch.
  v19fil_(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &done);
  EXPECT_EQ(done, 1);

  v19clo_(&number);
  // A closed number names nothing: calls on it do nothing.
  result = -1;
  // The result starts at -1, so the expected 0 shows that the call still stores an answer for a
  // closed number.
  v19ari_(&number, &function, &out, &in1, &in2, &constant, &result);
  EXPECT_EQ(result, 0);
}

}  // namespace

}  // namespace v19callable_test
