/*
 * Sends values over a local network link between scripts and checks what arrives. The port, the
 * client end and the accepted end are GLOBAL script variables, so they survive from one Printed
 * call to the next. The steps build on each other: open the port, connect and send, accept and
 * read in the order sent, then try refused calls, and finally destroy the ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "vornrun.h"

namespace vornnet_test {

namespace {

// The two sides of a link are two scripts of one session, taking turns:
// the kernel completes a connection to a listening port before the
// listener looks at it, so nothing needs a second thread.
using Net = vorntest::Scripted;

TEST_F(Net, TypedValuesCrossALinkBetweenTwoScripts) {
  std::string error;
  std::string port = Printed(
      "GLOBAL NETPort PTR NetServer\nNetServer = NETPortCreate()\n"
      "PRINT NetServer.PortID()\n",
      &error);
  // The following scripts need the port, so a failure ends the test here.
  ASSERT_EQ(error, "");
  ASSERT_GT(std::stoi(port), 0);
  // Drops the newline that PRINT added, since the number is spliced into the next script's
  // argument list.
  port.pop_back();
  // All five sends complete before anything is read. XDRSend of Lines with count 2 leaves the
  // third string behind, and Send without a count sends the whole array of 16 bytes.
  EXPECT_EQ(Printed("GLOBAL NETLink PTR NetClient\nNetClient = NETLinkOpen(\"localhost\", " + port +
                        ")\nPRINT F$LEN(NetClient), \" \", NetClient.XDRSend(2.75, 1), \" \", "
                        "NetClient.XDRSend(\"hello there\", 1)\n"
                        "LOCAL INTEGER Four(4)\nFour(1) = 7\nFour(4) = -9\nPRINT NetClient.XDRSend(Four, 4)\n"
                        "LOCAL MSTRING Lines\nLines(1) = \"one\"\nLines(2) = \"two\"\nLines(3) = \"three\"\n"
                        "PRINT NetClient.XDRSend(Lines, 2)\nPRINT NetClient.Send(Four)\n",
                    &error),
            "1 1 1\n1\n1\n1\n");
  EXPECT_EQ(error, "");
  // The reads mirror the sends one for one. With 0 in place of a variable, XDRAccept returns the
  // value itself, so the two strings of Lines take two calls. The raw 16 bytes are read last with
  // Accept, which takes a byte count.
  EXPECT_EQ(Printed("GLOBAL NETLink PTR NetPeer\nNetPeer = NetServer.CheckMessage(2)\nLOCAL DOUBLE Got(2)\n"
                    "PRINT F$LEN(NetPeer), \" \", NetPeer.XDRAccept(Got, 1), \" \", Got(1)\n"
                    "PRINT NetPeer.XDRAccept(0, 1)\nLOCAL INTEGER Back(4)\n"
                    "PRINT NetPeer.XDRAccept(Back, 4), \" \", Back(1), \" \", Back(4)\n"
                    "PRINT NetPeer.XDRAccept(0, 1), \" \", NetPeer.XDRAccept(0, 1)\n"
                    "LOCAL INTEGER Raw(4)\nPRINT NetPeer.Accept(Raw, 16), \" \", Raw(4)\n",
                    &error),
            "1 1 2.75\nhello there\n1 7 -9\none two\n1 -9\n");
  EXPECT_EQ(error, "");
  // These rows still use the links made above, so the one that destroys them has to stay last.
  // Four lines are asked of a list of three, and 20 bytes of an array of 16. A connection that
  // cannot be made is no script error: the result has length 0.
  const Case cases[] = {
      {"PRINT F$LEN(NetServer.CheckMessage(0.2))", "0\n", ""},
      {"LOCAL GeoInfo Where\nPRINT NetClient.XDRSend(Where, 1)", "",
       "E608:NETLink.XDRSend() invoked on complex data type `GeoInfo'.\n"},
      {"LOCAL MSTRING Lines\nLines(1) = \"a\"\nLines(2) = \"b\"\nLines(3) = \"c\"\nPRINT NetClient.XDRSend(Lines, 4)",
       "", "E605:Attempt to write 4 data items from an argument\nwhich appears to have only 3 items.\n"},
      {"LOCAL INTEGER Four(4)\nPRINT NetClient.Send(Four, 20)", "",
       "E608:Attempt to Send 20 bytes into buffer of 16 bytes.\n"},
      {"LOCAL NETLink PTR Loose\nPRINT NetClient.Send(NetServer)", "",
       "E608:Unable to establish type of data argument to NETLink.Send()\n"},
      {"PRINT F$LEN(NETLinkOpen(\"localhost\", 1)), \" \", DdeConnect(\"NoSuchService\", \"System\"), \" \", "
       "DdeExecute(\"NoSuchService\", \"System\", \"[Open]\")",
       "0 0 0\n", ""},
      {"CALL NetClient.Destroy()\nCALL NetPeer.Destroy()\nCALL NetServer.Destroy()", "", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// Both ports are open at the same moment, so the system cannot give them one number. The two zeros
// of IsDead print without a space between them.
TEST_F(Net, UnnamedPortsAreNumberedInTurn) {
  // The names only show in the runtime's trace; the ports themselves
  // are live and distinct.
  EXPECT_EQ(Printed("LOCAL NETPort PTR A\nLOCAL NETPort PTR B\nA = NETPortCreate()\nLOCAL First\nFirst = A.PortID()\n"
                    "B = NETPortCreate(\"\")\nIF B.PortID() <> First PRINT \"two ports\"\n"
                    "PRINT A.IsDead(), B.IsDead()\nCALL A.Destroy()\nCALL B.Destroy()\n"),
            "two ports\n00\n");
}

}  // namespace

}  // namespace vornnet_test
