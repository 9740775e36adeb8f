/*
 * Exercises the character array, file and socket writers through the Write, Close and IsClosed
 * calls they share. Each test drives a writer and then looks at what reached its target: the
 * array, the file read back from disk, or the peer end of a loopback connection. The file and
 * socket tests put the writer in an inner block, because what it leaves behind when destroyed is
 * part of what is checked.
 */
#include "base/render/objects/tyrnwriter.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "base/low/netlink.h"
#include "loopback.h"
#include "testsupport.h"

namespace tyrnwriter_test {

namespace {

TEST(TYRNCharArrayWriter, RangedWritesTakeOnlyWholeRanges) {
  struct Case {
    const char* text;
    int start;
    int count;
    const char* expected;
  };
  const Case cases[] = {
      {"Hello World", 6, 5, "World"},
      {"Hello World", 0, 5, "Hello"},
      {"Hello", 3, 3, ""},  // only two characters follow index 3
      {"Hello", 3, 0, ""},
      {"Hello", 6, 1, ""},  // start past the end
      {"Hello", -1, 2, ""},
      {nullptr, 0, 1, ""},
  };
  // Each case gets a fresh writer, so text from an earlier case cannot satisfy a later one. The
  // array may still be null when nothing was written, and EXPECT_STREQ tells null from "", hence
  // the fallback.
  for (const Case& c : cases) {
    TYRNCharArrayWriter writer(0);
    writer.Write(c.text, c.start, c.count);
    EXPECT_STREQ(writer.GetCharArray() ? writer.GetCharArray() : "", c.expected)
        << (c.text ? c.text : "(null)") << " " << c.start << " " << c.count;
  }
}

TEST(TYRNCharArrayWriter, GrowsResetsAndIgnoresWritesWhenClosed) {
  TYRNCharArrayWriter writer(0);
  EXPECT_EQ(writer.GetCharArray(), nullptr);
  writer.Write("abc");
  EXPECT_STREQ(writer.GetCharArray(), "abc");
  EXPECT_EQ(writer.GetSize(), 3);
  EXPECT_EQ(writer.GetCapacity(), 4076);
  std::string big(5000, 'q');
  // 3 characters are held and 5000 follow, more than the capacity of 4076, so the buffer must grow
  // and still keep "abc" in front: 3 + 5000 = 5003.
  writer.Write(big.c_str());
  EXPECT_EQ(writer.GetSize(), 5003);
  EXPECT_EQ(std::string(writer.GetCharArray()), "abc" + big);

  writer.Reset();
  EXPECT_STREQ(writer.GetCharArray(), "");
  EXPECT_EQ(writer.IsClosed(), 0);
  writer.Write("kept");
  writer.Close();
  writer.Write("lost");
  EXPECT_STREQ(writer.GetCharArray(), "kept");
}

TEST(TYRNFileWriter, WritesExactRangesAndClosesItsFile) {
  TempDir dir;
  const std::string path = dir.file("answer.xml");
  {
    TYRNFileWriter writer(path.c_str());
    ASSERT_EQ(writer.IsClosed(), 0);
    writer.Write("Hello World", 0, 5);
    writer.Write("");
    writer.Write(" 100%s%n ");  // text, never a format
    // Only "yz" is left from index 1, so the range of five is not whole and nothing of it is
    // written.
    writer.Write("xyz", 1, 5);
  }
  EXPECT_EQ(ReadFile(path), "Hello 100%s%n ");

  // A FILE* given to the writer is closed with it: the data is on disk.
  const std::string second = dir.file("given.txt");
  {
    TYRNFileWriter writer(std::fopen(second.c_str(), "w"));
    writer.Write("given");
  }
  EXPECT_EQ(ReadFile(second), "given");
  TYRNFileWriter none(static_cast<FILE*>(nullptr));
  EXPECT_EQ(none.IsClosed(), 1);
}

TEST(TYRNSocketWriter, SendsUntilTheLinkDiesAndLeavesTheLinkOpen) {
  int port = 0;
  const int listener = LoopbackListener(&port);
  ASSERT_GE(listener, 0);
  FILE* link = NETOpen("", port, 0);
  ASSERT_NE(link, nullptr);
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  {
    TYRNSocketWriter writer(link);
    ASSERT_EQ(writer.IsClosed(), 0);
    writer.Write("<Capabilities/>", 1, 12);
    writer.Flush();
    char got[32] = {};
    size_t have = 0;
    // A stream socket may deliver the 12 bytes in pieces, so the loop reads until all have come.
    while (have < 12) {
      const ssize_t n = recv(peer, got + have, sizeof got - have, 0);
      ASSERT_GT(n, 0);
      have += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(got, have), "Capabilities");

    // The flag is set by hand; the next write meets the dead link and the writer closes itself.
    NETSetFlags(link, NETFlags(link) | NET_DEAD);
    writer.Write("more");
    EXPECT_EQ(writer.IsClosed(), 1);
    writer.Close();  // closed already: the link is not touched
  }
  EXPECT_NE(NETFlags(link), 0) << "the link is still open after the writer went";
  NETClose(link);
  close(peer);
  close(listener);
  TYRNSocketWriter none(nullptr);
  EXPECT_EQ(none.IsClosed(), 1);
}

}  // namespace

}  // namespace tyrnwriter_test
