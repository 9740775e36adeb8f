// The automation server as its clients meet it: the program registered as
// a service of a private session bus of the test's own, started by the
// bus on the first call, and called with busctl, gdbus and an sd-bus
// client of the test.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/parsetree.h"
#include "cv/cvcom/comserver.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "testsupport.h"

namespace {

// A client has to spell these names exactly. They are written out here, so a name changed in the
// server alone shows up as failing calls.
const char kBusName[] = "org.zyqgroup.ZYQCentrix";
const char kRoot[] = "/org/zyqgroup/ZYQCentrix";
const char kFactory[] = "org.zyqgroup.ZYQCentrix.ClassFactory";
const char kApp[] = "org.zyqgroup.ZYQCentrix.ITKVApp";
const char kAction[] = "org.zyqgroup.ZYQCentrix.ITYRNAction";
const char kObject[] = "org.zyqgroup.ZYQCentrix.ITYRNObject";

bool HaveTools() { return std::system("command -v dbus-daemon busctl gdbus >/dev/null 2>&1") == 0; }

// Runs the program with the words and the environment settings; its exit
// status, what it wrote (standard output and error) in *err.
int RunBrisel(const std::vector<std::string>& words, const std::vector<std::pair<std::string, std::string>>& env,
              std::string* err) {
  // The folder holds the log and is also the program's working directory, so files it writes to
  // relative paths land here and not in the test's own directory.
  TempDir logs;
  const std::string log = logs.file("err.txt");
  const pid_t pid = fork();
  // The child must never return into the test, so each way out is execv or _exit. Status 90 means
  // that the folder could not be entered and 91 that the program could not be started; callers see
  // both as if the program had ended with them.
  if (pid == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(logs.path().c_str()) != 0) _exit(90);
    // A leak report from a sanitized build would change the exit status that callers compare.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    unsetenv("DISPLAY");
    // The caller's settings come last, so they win over the two lines above.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    // The pointers in argv point into these strings, so the vector has to be complete before their
    // addresses are taken and must live until execv.
    std::vector<std::string> all = {"brisel"};
    all.insert(all.end(), words.begin(), words.end());
    for (std::string& w : all) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    execv(BRISEL_PROGRAM, argv.data());
    _exit(91);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  if (err) *err = ReadFile(log);
  // A program ended by a signal gives -1, which no exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A session bus looks for service files in this folder below the user's data home, and the file is
// named after the bus name.
std::string ServiceFileIn(const std::string& dataHome) {
  return dataHome + "/dbus-1/services/org.zyqgroup.ZYQCentrix.service";
}

TEST(ComServerRegistration, WritesAndRemovesTheServiceFile) {
  TempDir data;
  std::string err;
  ASSERT_EQ(RunBrisel({"-RegServer"}, {{"XDG_DATA_HOME", data.path()}}, &err), 0) << err;
  const std::string text = ReadFile(ServiceFileIn(data.path()));
  EXPECT_NE(text.find("[D-BUS Service]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Name=org.zyqgroup.ZYQCentrix\n"), std::string::npos) << text;
  char real[4096] = {};
  // The service file has to carry the resolved absolute path, because the bus starts the program
  // from a directory of its own.
  ASSERT_NE(realpath(BRISEL_PROGRAM, real), nullptr);
  EXPECT_NE(text.find(std::string("Exec=") + real + "\n"), std::string::npos) << text;

  // Together with the call above and the one below, this shows that upper and lower case are alike
  // in the switch and that either "-" or "/" may lead it.
  ASSERT_EQ(RunBrisel({"-unregserver"}, {{"XDG_DATA_HOME", data.path()}}, &err), 0) << err;
  EXPECT_NE(access(ServiceFileIn(data.path()).c_str(), F_OK), 0);
  // A second removal finds nothing to remove and is no failure.
  EXPECT_EQ(RunBrisel({"/UNREGSERVER"}, {{"XDG_DATA_HOME", data.path()}}, &err), 0) << err;
}

// Three endings that must not count: a path that ends in the switch's name, the switch with a word
// after it, and the name with nothing leading it. Each run has to go on as usual, so the command's
// output must appear and no service file may be written.
TEST(ComServerRegistration, OnlyAWholeLastArgumentIsASwitch) {
  TempDir home;
  WriteFile(home.file("test.prf"), "DefaultEnhancement: 1\n");
  const std::vector<std::string> lasts[] = {{"/data/RegServer"}, {"-RegServer", "another"}, {"RegServer"}};
  for (const std::vector<std::string>& last : lasts) {
    TempDir data;
    std::vector<std::string> words = {"-rpreffile", home.file("test.prf"), "-batch", "-cmd", "PRINT \"ran-normally\""};
    words.insert(words.end(), last.begin(), last.end());
    std::string out;
    RunBrisel(words, {{"XDG_DATA_HOME", data.path()}, {"HOME", home.path()}, {"ZYQGROUP", ZYQ_TEST_SHARE}}, &out);
    EXPECT_NE(access(ServiceFileIn(data.path()).c_str(), F_OK), 0) << last.back();
    EXPECT_NE(out.find("ran-normally"), std::string::npos) << last.back() << ": " << out;
  }
}

TEST(ComServerRegistration, AnUnwritableFolderEndsWithStatusOne) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir data;
  // Mode 0500 lets the owner list and enter the folder but create nothing in it.
  ASSERT_EQ(chmod(data.path().c_str(), 0500), 0);
  std::string err;
  EXPECT_EQ(RunBrisel({"-RegServer"}, {{"XDG_DATA_HOME", data.path()}}, &err), 1);
  EXPECT_NE(err.find("cannot register the automation server"), std::string::npos) << err;
  chmod(data.path().c_str(), 0700);
}

TEST(ComServerRegistration, AServiceFolderThatIsAFileEndsWithStatusOne) {
  TempDir data;
  // The services folder cannot be made where a file stands.
  WriteFile(data.file("dbus-1"), "not a folder");
  std::string err;
  EXPECT_EQ(RunBrisel({"-RegServer"}, {{"XDG_DATA_HOME", data.path()}}, &err), 1);
  EXPECT_NE(err.find("cannot register the automation server"), std::string::npos) << err;
}

// A private session bus whose service folder holds the program's service
// file, so that the first call starts the program; other users may
// connect to it (the server must refuse them itself).
class PrivateBus {
 public:
  PrivateBus() : socketDir("/tmp") {
    // Mode 0755 lets other users enter the folder and reach the socket, which AnotherUserIsRefused
    // depends on. The socket has a folder apart from home, so home's own mode stays as it is.
    chmod(socketDir.path().c_str(), 0755);
    WriteFile(home.file("test.prf"), "DefaultEnhancement: 1\n");
    const std::string config = home.file("bus.conf");
    // With "unix:dir" the daemon picks the socket's name itself, so the address is known only from
    // what it prints. The two limits are in milliseconds: 300 s, longer than the 240 s a Client
    // waits, so that the client's own limit is reached first.
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type>\n"
              "<listen>unix:dir=" +
                  socketDir.path() +
                  "</listen>\n"
                  "<servicedir>" +
                  home.path() +
                  "/data/dbus-1/services</servicedir>\n"
                  "<auth>EXTERNAL</auth>\n"
                  "<limit name=\"service_start_timeout\">300000</limit>\n"
                  "<limit name=\"reply_timeout\">300000</limit>\n"
                  "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
                  "</busconfig>\n");
    std::string err;
    // The data home given here and the servicedir above have to stay in step: the program writes
    // to dbus-1/services below home/data, and that is the folder the bus reads.
    EXPECT_EQ(RunBrisel({"-RegServer"}, {{"XDG_DATA_HOME", home.file("data")}}, &err), 0) << err;
    // The program the bus starts inherits the bus's environment: its home,
    // its installation, its preferences and its log.
    const std::string command = "cd " + ShellWord(home.path()) + " && env -u DISPLAY HOME=" + ShellWord(home.path()) +
                                " ZYQGROUP=" + ShellWord(ZYQ_TEST_SHARE) +
                                " ASAN_OPTIONS=detect_leaks=0 dbus-daemon --config-file=" + ShellWord(config) +
                                " --fork --print-address=1 --print-pid=1 2>" + ShellWord(home.file("bus.log"));
    // With --fork the command returns once the daemon is up, having printed the address and then
    // the process id, one to a line. With fewer than two lines the address stays empty, and SetUp
    // of ComServerOnBus then fails with the daemon's log.
    const std::vector<std::string> lines = TextLines(CommandOutput(command));
    if (lines.size() >= 2) {
      address = lines[0];
      daemon = std::atoi(lines[1].c_str());
    }
  }
  ~PrivateBus() {
    // The program the bus started; in-process the server is this process.
    if (const int program = ProgramPid(); program > 0 && program != getpid()) {
      // The program is a child of the bus and not of the test, so waitpid cannot be used; signal 0
      // sends nothing and only asks whether the process is still there. The wait is at most 100 x
      // 100 ms, or 10 s. This comes before the daemon is stopped because ProgramPid needs the bus
      // to answer.
      kill(program, SIGTERM);
      for (int i = 0; i < 100 && kill(program, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Without a daemon the field is 0, and kill with 0 would signal the test's whole process
    // group.
    if (daemon > 0) kill(daemon, SIGTERM);
  }

  // The process that owns the server's name, or 0.
  int ProgramPid() const {
    int status = 0;
    // The question goes to the bus itself and not to the server's name, so asking does not start
    // the program.
    const std::string out = CommandOutput("gdbus call --address " + ShellWord(address) +
                                              " --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus"
                                              " --method org.freedesktop.DBus.GetConnectionUnixProcessID " +
                                              kBusName + " 2>/dev/null",
                                          &status);
    const size_t at = out.find("uint32 ");
    // gdbus prints the answer as "(uint32 1234,)". The number starts 7 characters after the match,
    // the length of "uint32 ", and atoi stops at the comma.
    return status == 0 && at != std::string::npos ? std::atoi(out.c_str() + at + 7) : 0;
  }

  std::string Busctl(const std::string& words, int* status = nullptr) const {
    // Error output is merged in, so a failed call leaves its reason in the text the caller prints.
    return CommandOutput("busctl --address=" + ShellWord(address) + " " + words + " 2>&1", status);
  }

  // Members are destroyed after the destructor's body, so both folders outlast the signals sent
  // there.
  TempDir home;
  TempDir socketDir;
  std::string address;
  int daemon = 0;
};

// The outcome of one call. A failed call has its D-Bus error name in error and leaves number at 0
// and text empty, so it is error that tells a failure from an answer of 0.
struct Reply {
  std::string error;
  std::string message;
  int32_t number = 0;
  std::string text;
};

// A client of the test on the private bus: one connection, so that the
// wrappers it creates live as long as it does.
class Client {
 public:
  explicit Client(const std::string& address) {
    sd_bus_new(&bus);
    sd_bus_set_address(bus, address.c_str());
    // As a bus client the connection introduces itself to the daemon and gets a name of its own,
    // by which the daemon can tell others when it leaves.
    sd_bus_set_bus_client(bus, 1);
    started = sd_bus_start(bus) >= 0;
  }
  // Sends what is still queued, then leaves the bus; that departure is what makes the server drop
  // this client's wrappers.
  ~Client() { sd_bus_flush_close_unref(bus); }

  // The reply's one value of the type (i or s), or its error.
  Reply Call(const std::string& path, const char* interface, const char* method, const char* answer,
             const char* types = nullptr, ...) {
    // An answer of "i" fills number, "s" or "o" fills text, and "" or null drops the reply's
    // content.
    Reply reply;
    sd_bus_message* m = nullptr;
    sd_bus_message* r = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message_new_method_call(bus, &m, kBusName, path.c_str(), interface, method);
    // The arguments follow sd-bus rules: a variant takes its content's signature before its value,
    // and an array takes its length first. So types "vv" with "av", 0, "as", 1, "x" sends an empty
    // array of variants and then an array holding one string.
    if (types) {
      va_list ap;
      va_start(ap, types);
      sd_bus_message_appendv(m, types, ap);
      va_end(ap);
    }
    // The first call waits for a sanitized program to start.
    if (sd_bus_call(bus, m, 240ull * 1000000, &error, &r) < 0) {
      reply.error = error.name ? error.name : "?";
      reply.message = error.message ? error.message : "";
    } else if (answer && *answer == 'i') {
      sd_bus_message_read(r, "i", &reply.number);
    } else if (answer && (*answer == 's' || *answer == 'o')) {
      // The text read belongs to the reply message, so it is copied before the message is released
      // below.
      const char* text = nullptr;
      sd_bus_message_read(r, answer, &text);
      reply.text = text ? text : "";
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(m);
    sd_bus_message_unref(r);
    return reply;
  }
  // Gives the new wrapper's object path, or "" when the call fails.
  std::string Create(const char* progid) { return Call(kRoot, kFactory, "CreateInstance", "o", "s", progid).text; }
  // An application wrapper made once the program's start-up has made the
  // application (a wrapper takes it at its creation), or "".
  std::string CreateApp() {
    // Each round needs a new wrapper: one made too early would keep answering 0 however often it
    // was asked. The early one is released before the next try, so they do not pile up in the
    // server. A failed creation ends the loop at once with "".
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < end) {
      const std::string app = Create("ZYQCentrix.TKVApp");
      if (app.empty()) return app;
      if (Call(app, kApp, "GetApp", "i").number > 0) return app;
      Call(kRoot, kFactory, "Release", "", "o", app.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  sd_bus* bus = nullptr;
  bool started = false;
};

// One bus, and the program it starts, serve the whole suite. A case therefore makes its own client
// and wrappers, and cannot count on a freshly started program.
class ComServerOnBus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the tools bus stays null, and SetUp skips each case.
    if (!HaveTools()) return;
    bus = new PrivateBus;
  }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }
  void SetUp() override {
    if (!bus) GTEST_SKIP() << "dbus-daemon, busctl and gdbus are needed";
    ASSERT_FALSE(bus->address.empty()) << ReadFile(bus->home.file("bus.log"));
  }
  static PrivateBus* bus;
};
PrivateBus* ComServerOnBus::bus = nullptr;

TEST_F(ComServerOnBus, TheFirstCallStartsTheProgramAndBusctlWalksTheApplication) {
  Client client(bus->address);
  ASSERT_TRUE(client.started);
  // The name with a version at its end gives a wrapper just as the plain name does.
  const std::string early = client.Create("ZYQCentrix.TKVApp.1");
  ASSERT_NE(early.find("/org/zyqgroup/ZYQCentrix/obj/"), std::string::npos);
  // Nothing in the test started the program; the Create above made the bus do it.
  EXPECT_GT(bus->ProgramPid(), 0);

  // Before GetApp the wrapper has no object.
  Reply r = client.Call(early, kApp, "GetName", "s");
  EXPECT_EQ(r.error, "org.freedesktop.DBus.Error.Failed");
  EXPECT_EQ(r.message, "TKVApp.GetName - TYRNObject is null.");

  // GetApp before the start-up made the application gives 0.
  ASSERT_GE(client.Call(early, kApp, "GetApp", "i").number, 0);
  const std::string app = client.CreateApp();
  ASSERT_FALSE(app.empty());
  // Ids can be compared across methods and wrappers: the same object gives the same number, as the
  // check of GetRoot relies on. The application is its own root and has no parent, which reads as
  // 0.
  const int32_t appId = client.Call(app, kApp, "GetApp", "i").number;
  ASSERT_GT(appId, 0);
  EXPECT_EQ(client.Call(app, kApp, "GetRoot", "i").number, appId);
  EXPECT_EQ(client.Call(app, kApp, "GetParent", "i").number, 0);
  const int32_t count = client.Call(app, kApp, "GetChildCount", "i").number;
  ASSERT_GT(count, 0);
  // Indexes run from 0 to count - 1, so count itself is the first one past the end and gives 0.
  EXPECT_EQ(client.Call(app, kApp, "GetChild", "i", "i", count).number, 0);

  // A child, walked through a TYRNObject wrapper.
  const int32_t child = client.Call(app, kApp, "GetChild", "i", "i", 0).number;
  ASSERT_GT(child, 0);
  EXPECT_EQ(client.Call(app, kApp, "HasChild", "i", "i", child).number, 1);
  // An object does not count as a child of itself.
  EXPECT_EQ(client.Call(app, kApp, "HasChild", "i", "i", appId).number, 0);
  const std::string object = client.Create("ZYQCentrix.TYRNObject");
  Reply none = client.Call(object, kObject, "GetName", "s");
  EXPECT_EQ(none.error, "org.freedesktop.DBus.Error.Failed");
  // The id got through the application's wrapper gives this wrapper its object, so ids pass freely
  // between wrappers of one program.
  client.Call(object, kObject, "SetDerivedPtr", "", "i", child);
  EXPECT_EQ(client.Call(object, kObject, "GetParent", "i").number, appId);
  EXPECT_EQ(client.Call(object, kObject, "GetRoot", "i").number, appId);
  const std::string name = client.Call(object, kObject, "GetName", "s").text;
  ASSERT_FALSE(name.empty());
  // The lookup by name ignores case, so the upper-case name has to lead back to the same id. The
  // cast to unsigned char matters because toupper is undefined for negative values.
  std::string shouted = name;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(client.Call(app, kApp, "GetNamedChild", "i", "s", shouted.c_str()).number, child);
  EXPECT_EQ(client.Call(app, kApp, "GetNamedChild", "i", "s", "no such child").number, 0);
  const std::string full = client.Call(object, kObject, "GetFullName", "s").text;
  const std::string appName = client.Call(app, kApp, "GetName", "s").text;
  // A full name runs from the root down, joined with "|".
  EXPECT_EQ(full, appName + "|" + name);
  // The answer itself is not fixed here, so only the absence of an error is checked.
  EXPECT_EQ(client.Call(object, kObject, "IsReferenced", "i").error, "");
  // An id the program never gave counts as none.
  client.Call(object, kObject, "SetDerivedPtr", "", "i", 987654);
  EXPECT_EQ(client.Call(object, kObject, "GetName", "s").error, "org.freedesktop.DBus.Error.Failed");

  // busctl sees the three interfaces in the introspection of a wrapper
  // of its own, and gdbus calls the factory too.
  int status = -1;
  // busctl is a client of its own and leaves the bus when it ends, so its wrapper goes with it.
  // That is why the introspection below asks about app, which client still holds.
  const std::string created = bus->Busctl(
      std::string("call ") + kBusName + " " + kRoot + " " + kFactory + " CreateInstance s ZYQCentrix.TYRNAction",
      &status);
  EXPECT_EQ(status, 0) << created;
  EXPECT_NE(created.find("o \"/org/zyqgroup/ZYQCentrix/obj/"), std::string::npos) << created;
  const std::string intro = bus->Busctl(std::string("introspect ") + kBusName + " " + app, &status);
  EXPECT_NE(intro.find("org.zyqgroup.ZYQCentrix.ITKVApp"), std::string::npos) << intro;
  EXPECT_NE(intro.find(".GetLastErrorMessage"), std::string::npos) << intro;
  const std::string g =
      CommandOutput("gdbus call --address " + ShellWord(bus->address) + " --dest " + kBusName + " --object-path " +
                    kRoot + " --method " + kFactory + ".CreateInstance ZYQCentrix.TKVApp 2>&1");
  EXPECT_NE(g.find("objectpath '/org/zyqgroup/ZYQCentrix/obj/"), std::string::npos) << g;
}

TEST_F(ComServerOnBus, VerifyAndTheErrorState) {
  Client client(bus->address);
  const std::string app = client.CreateApp();
  ASSERT_GT(client.Call(app, kApp, "GetApp", "i").number, 0);
  // An empty array passes, as does the wrapper's own class name; another class's name gives 0
  // without an error, while a value of the wrong type is an error and sets the state read below.
  EXPECT_EQ(client.Call(app, kApp, "Verify", "i", "v", "av", 0).number, 1);
  EXPECT_EQ(client.Call(app, kApp, "Verify", "i", "v", "s", "TKVApp").number, 1);
  EXPECT_EQ(client.Call(app, kApp, "Verify", "i", "v", "s", "TYRNAction").number, 0);
  Reply bad = client.Call(app, kApp, "Verify", "i", "v", "i", 3);
  EXPECT_EQ(bad.error, "org.freedesktop.DBus.Error.InvalidArgs");
  // The two getters leave the state as it is: asked twice, they agree.
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(client.Call(app, kApp, "GetLastErrorMessage", "s").text,
              "Invalid argument detected.\nArgument number: 1");
    EXPECT_EQ(client.Call(app, kApp, "GetLastErrorNumber", "i").number, 2);
  }
  // The next method clears it.
  client.Call(app, kApp, "GetChildCount", "i");
  EXPECT_EQ(client.Call(app, kApp, "GetLastErrorNumber", "i").number, 0);
}

TEST_F(ComServerOnBus, ActionsAndTheirErrors) {
  Client client(bus->address);
  const std::string app = client.CreateApp();
  ASSERT_GT(client.Call(app, kApp, "GetApp", "i").number, 0);
  const std::string action = client.Create("ZYQCentrix.TYRNAction");

  // A name that matches no action is an answer of 0 and not an error. The wrapper is then left
  // without an action, which is what the Invoke below runs into.
  Reply none = client.Call(action, kAction, "GetAction", "i", "s", "nosuch");
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.number, 0);
  EXPECT_EQ(client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "av", 0).error,
            "org.zyqgroup.ZYQCentrix.Error.NoAction");

  // The name is given in lower case on purpose: actions too are found whatever the case.
  ASSERT_GT(client.Call(action, kAction, "GetAction", "i", "s", "executevornscript").number, 0);
  // Types no script value stands for fail before anything runs, and so
  // does a target that names no live object.
  struct Case {
    // The calls run while the array is being filled, in the order listed, so all three are over
    // before the first check. Invoke takes the target first and the values second, and the empty
    // array stands for no target.
    const char* what;
    Reply reply;
    const char* error;
  } cases[] = {
      {"16-bit", client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "n", static_cast<int16_t>(5)),
       "org.freedesktop.DBus.Error.Failed"},
      {"boolean", client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "b", 1),
       "org.freedesktop.DBus.Error.Failed"},
      {"dead target", client.Call(action, kAction, "Invoke", "", "vv", "i", 987654, "s", "x"),
       "org.freedesktop.DBus.Error.InvalidArgs"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply.error, c.error) << c.what;

  // A missing script file.
  const std::string missing = bus->home.file("no such script.vrn");
  // This time the value is a plain string; the failing script below comes as an array of one
  // string, and both forms name the file.
  Reply gone = client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "s", missing.c_str());
  EXPECT_EQ(gone.error, "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(gone.message, "ExecuteVORNScript - File not found:\n" + missing);
  // Invoke ran on the action's wrapper, yet the number is read through the application's: the
  // error state is shared between wrappers.
  EXPECT_EQ(client.Call(app, kApp, "GetLastErrorNumber", "i").number, 9);

  // A failing script file.
  const std::string bad = bus->home.file("bad.vrn");
  WriteFile(bad, "CALL NoSuchProcedureAnywhere()\n");
  Reply failed = client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "as", 1, bad.c_str());
  EXPECT_EQ(failed.error, "org.zyqgroup.ZYQCentrix.Error.Unexpected");
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the text.
  EXPECT_EQ(failed.message.rfind("Error in VORN script file: " + bad + "\n", 0), 0u) << failed.message;

  // A script that runs, given as script text.
  ASSERT_GT(client.Call(action, kAction, "GetAction", "i", "s", "ExecuteVORN").number, 0);
  // ExecuteVORN takes the script itself where ExecuteVORNScript takes a file, and the strings
  // after it do not make the call fail. The output goes to the program's own process, so success
  // shows only as an empty error and a cleared error number.
  Reply ran =
      client.Call(action, kAction, "Invoke", "", "vv", "av", 0, "as", 3, "PRINT \"automation-ran\"", "second", "third");
  EXPECT_EQ(ran.error, "") << ran.message;
  EXPECT_EQ(client.Call(app, kApp, "GetLastErrorNumber", "i").number, 0);
}

TEST_F(ComServerOnBus, WrappersGoWithReleaseAndWithTheirClient) {
  // Declared outside the block so that the path outlives the client that made the wrapper.
  std::string kept;
  {
    Client client(bus->address);
    const std::string app = client.CreateApp();
    EXPECT_EQ(client.Call(app, kApp, "GetChildCount", "i").error, "");
    EXPECT_EQ(client.Call(kRoot, kFactory, "Release", "", "o", app.c_str()).error, "");
    // After Release the path itself is unknown to the server, unlike a wrapper without an object,
    // which answers with the error Failed.
    EXPECT_EQ(client.Call(app, kApp, "GetChildCount", "i").error, "org.freedesktop.DBus.Error.UnknownObject");
    kept = client.Create("ZYQCentrix.TKVApp");
    EXPECT_EQ(client.Call(kept, kApp, "GetApp", "i").error, "");
  }
  // The client left the bus: its wrapper is gone for everyone.
  Client other(bus->address);
  Reply r;
  // The server learns of the departure through the bus a little later, so the call is repeated for
  // up to 100 x 50 ms, or 5 s, until it fails.
  for (int i = 0; i < 100; i++) {
    r = other.Call(kept, kApp, "GetApp", "i");
    if (!r.error.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(r.error, "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(ComServerOnBus, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user can only be had as root";
  // Make sure the program runs first.
  Client client(bus->address);
  ASSERT_FALSE(client.Create("ZYQCentrix.TKVApp").empty());
  TempDir out("/tmp");
  // The other user writes the result file, so the folder must be open to everyone.
  chmod(out.path().c_str(), 0777);
  const std::string result = out.file("result.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it. Status 90 keeps a failed switch of user apart from a refused call.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    const std::string command = "gdbus call --address " + ShellWord(bus->address) + " --dest " + kBusName +
                                " --object-path " + kRoot + " --method " + kFactory +
                                ".CreateInstance ZYQCentrix.TKVApp >" + ShellWord(result) + " 2>&1";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(91);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 90);
  EXPECT_NE(WEXITSTATUS(status), 0);
  // A failing status alone could have other causes, so the text has to show that the server itself
  // turned the caller away.
  EXPECT_NE(ReadFile(result).find("org.freedesktop.DBus.Error.AccessDenied: Calls are only taken from the user"),
            std::string::npos)
      << ReadFile(result);
}

TEST(ComServerStart, ABusAddressThatIsNoUnixSocketIsRefusedAndTheProgramGoesOn) {
  TempDir home;
  WriteFile(home.file("test.prf"), "DefaultEnhancement: 1\n");
  std::string err;
  // A batch run ends by itself: the program went on past the server.
  TempDir scripts;
  // No switch is given, so this is an ordinary run that tries to start the server on its way.
  // Nothing has to listen at the address, because its kind alone is reason enough to refuse it.
  const int status = RunBrisel(
      {"-rpreffile", home.file("test.prf"), "-batch", "-cmd", "PRINT 1"},
      {{"HOME", home.path()}, {"ZYQGROUP", ZYQ_TEST_SHARE}, {"DBUS_SESSION_BUS_ADDRESS", "tcp:host=127.0.0.1,port=9"}},
      &err);
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("no automation server: the session bus is not reached through a Unix socket"), std::string::npos)
      << err;
}

// The server in the test's own process, on a private bus, with actions of
// the test: calls come from a client thread and run on this thread while
// it pumps the server, as the main loop does.
class ComServerInProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTools()) return;
    bus = new PrivateBus;
    // The address must be in the environment before StartComServer looks for the session bus. The
    // server then takes its name in this process before any client calls, so the bus has no cause
    // to start the program.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address.c_str(), 1);
    static char word[] = "brisel";
    static char* argv[] = {word, nullptr};
    StartComServer(1, argv);
  }
  static void TearDownTestSuite() {
    // The cases after these in the process, and the programs they start,
    // meet no bus of this suite's.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    delete bus;
    bus = nullptr;
    ComServerPump();
  }
  void SetUp() override {
    if (!bus) GTEST_SKIP() << "dbus-daemon, busctl and gdbus are needed";
  }
  // Runs the client's body on a thread of its own while this thread
  // serves its calls.
  template <class F>
  void AsClient(F&& body) {
    // The server and the actions run on this thread only, so the handlers may write plain globals.
    // The bodies just collect replies in captured variables, and join makes these ready to read,
    // so the checks come after AsClient returns. The flag is set before the Client is destroyed,
    // which is fine because leaving the bus needs no answer from the server.
    std::atomic<bool> done{false};
    std::thread client([&] {
      Client c(bus->address);
      body(c);
      done = true;
    });
    while (!done) {
      ComServerPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.join();
  }
  static PrivateBus* bus;
};
PrivateBus* ComServerInProcess::bus = nullptr;

std::vector<std::string> gRecorded;
// Any value that is not a string is noted as "(number)", whatever its kind; the null result means
// that the action gives no value back.
VORNNode* RecordStrings(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  for (int i = 0; i < argc; i++) gRecorded.push_back(IsStringValue(argv[i]) ? argv[i]->value.text : "(number)");
  return nullptr;
}
// The handler returns just as a successful one does, so Invoke can learn of the failure only from
// the error reported here.
VORNNode* FailAtRun(TYRNAction*, TYRNObject*, int, VORNNode**) {
  IMPError(77, IMP_ERROR, "the test's action broke");
  return nullptr;
}
// Returning 0 marks the action as not available, so Invoke has to refuse it without running its
// handler.
int NeverSensitive(TYRNAction*, TYRNObject*) { return 0; }

// An action of the registry that may run without a target.
TYRNOwned<TYRNAction> TestAction(const char* name, TYRNActionHandler handler, TYRNActionSensitivity sensitivity) {
  char none[] = "";
  char* classes[] = {none, nullptr};
  PTNSubTree info("InstanceInfo");
  info.AddChild(new PTNStringList("Classes", classes));
  // The registry is the parent, which is how GetAction finds the action by name; the owner takes
  // it out again when the case ends.
  TYRNOwned<TYRNAction> action(new TYRNAction(GetActionRegistry(), name, &info));
  action->SetHandlers(handler, sensitivity);
  return action;
}

TEST_F(ComServerInProcess, InvokeHandsTheValuesAndReportsTheActionsErrors) {
  TYRNOwned<TYRNAction> record = TestAction("TestRecordStrings", RecordStrings, nullptr);
  TYRNOwned<TYRNAction> fail = TestAction("TestFailAtRun", FailAtRun, nullptr);
  TYRNOwned<TYRNAction> closed = TestAction("TestNeverSensitive", RecordStrings, NeverSensitive);
  gRecorded.clear();
  const int formerGUI = GetIMPReportErrorGUI();
  Reply strings, broke, insensitive, mixed;
  AsClient([&](Client& c) {
    const std::string action = c.Create("ZYQCentrix.TYRNAction.1");
    c.Call(action, kAction, "GetAction", "i", "s", "testrecordstrings");
    // The last string is UTF-8 on the bus, where the two bytes C3 A9 are one letter; the action
    // receives it as the single byte E9.
    strings = c.Call(action, kAction, "Invoke", "", "vv", "av", 0, "as", 3, "one", "two", "caf\xc3\xa9");
    // Nested variants and arrays of numbers flatten into values in order.
    mixed = c.Call(action, kAction, "Invoke", "", "vv", "av", 0, "av", 2, "s", "x", "ai", 2, 4, 5);
    c.Call(action, kAction, "GetAction", "i", "s", "TestFailAtRun");
    broke = c.Call(action, kAction, "Invoke", "", "vv", "av", 0, "d", 1.5);
    c.Call(action, kAction, "GetAction", "i", "s", "TestNeverSensitive");
    insensitive = c.Call(action, kAction, "Invoke", "", "vv", "av", 0, "s", "x");
  });
  EXPECT_EQ(strings.error, "");
  EXPECT_EQ(mixed.error, "");
  // Three entries come from the first call and three from the mixed one. TestNeverSensitive has
  // the same recording handler but adds nothing, which shows that it never ran.
  EXPECT_EQ(gRecorded, (std::vector<std::string>{"one", "two", "caf\xe9", "x", "(number)", "(number)"}));
  EXPECT_EQ(broke.error, "org.zyqgroup.ZYQCentrix.Error.Unexpected");
  EXPECT_EQ(broke.message.rfind("TYRNAction.Invoke : ", 0), 0u) << broke.message;
  EXPECT_NE(broke.message.find("the test's action broke"), std::string::npos) << broke.message;
  // Errors of the action were kept from the error window, and reporting
  // to it is back as it was.
  EXPECT_EQ(GetIMPReportErrorGUI(), formerGUI);
  // The action's error must not stay behind in the process after it has been reported to the
  // client.
  EXPECT_EQ(IMPErrno(), 0);
  EXPECT_EQ(insensitive.error, "org.zyqgroup.ZYQCentrix.Error.NotSensitive");
}

TEST_F(ComServerInProcess, NamesCrossAsUtf8AndIdsOfDestroyedObjectsCountAsNone) {
  // The name is split into two literals because a hex escape takes in every hex digit after it:
  // "\xe9" followed directly by "A" would be read as one longer escape.
  TYRNOwned<TYRNAction> accented(new TYRNAction(GetActionRegistry(),
                                                "Caf\xe9"
                                                "Action",
                                                nullptr));
  int32_t id = 0;
  Reply name, byName;
  AsClient([&](Client& c) {
    const std::string action = c.Create("ZYQCentrix.TYRNAction");
    // Only the plain letters change case here; the accented one is the same letter as in the name,
    // in its two-byte form.
    id = c.Call(action, kAction, "GetAction", "i", "s",
                "CAF\xc3\xa9"
                "ACTION")
             .number;
    name = c.Call(action, kAction, "GetName", "s");
    // The action's parent is the registry, so its id lets a plain object wrapper look for the same
    // action by another route, which has to end at the same id.
    const int32_t registry = c.Call(action, kAction, "GetParent", "i").number;
    const std::string object = c.Create("ZYQCentrix.TYRNObject");
    c.Call(object, kObject, "SetDerivedPtr", "", "i", registry);
    byName = c.Call(object, kObject, "GetNamedChild", "i", "s",
                    "caf\xc3\xa9"
                    "action");
  });
  ASSERT_GT(id, 0);
  EXPECT_EQ(name.text,
            "Caf\xc3\xa9"
            "Action");
  EXPECT_EQ(byName.number, id);
  // Destroying the action must end its id as well, although the test still holds the number.
  accented.reset();
  // Another object may now live where it lived: the id names nothing.
  TYRNOwned<TYRNAction> next(new TYRNAction(GetActionRegistry(), "NextAction", nullptr));
  Reply after;
  AsClient([&](Client& c) {
    const std::string object = c.Create("ZYQCentrix.TYRNObject");
    c.Call(object, kObject, "SetDerivedPtr", "", "i", id);
    after = c.Call(object, kObject, "GetName", "s");
  });
  EXPECT_EQ(after.error, "org.freedesktop.DBus.Error.Failed");
}

// Time stands still unless the case moves it, so five seconds can pass without waiting.
double gFakeNow = 0;
double FakeClock() { return gFakeNow; }
std::string gTraces;
void KeepTrace(const char* text) { gTraces += text; }

TEST_F(ComServerInProcess, TheLastReleaseIsTracedAfterFiveQuietSeconds) {
  // The clock is replaced before the client comes, so that the last release and the later pumps
  // are measured on the same clock.
  ComServerClock former = ComServerSetClock(FakeClock);
  gFakeNow = 1000;
  AsClient([&](Client& c) {
    const std::string app = c.Create("ZYQCentrix.TKVApp");
    c.Call(kRoot, kFactory, "Release", "", "o", app.c_str());
  });
  // The count covers the whole server, so wrappers of earlier cases must be gone as well.
  EXPECT_EQ(ComServerLockCount(), 0);
  DebugON();
  DebugHandler formerHandler = InstallDebugHandler(KeepTrace);
  gTraces.clear();
  // The clock counts in microseconds: this is 4.9 s after the release, just too soon, and the next
  // step is exactly 5 s after it.
  gFakeNow = 1000 + 4900000;
  ComServerPump();
  const std::string early = gTraces;
  gTraces.clear();
  gFakeNow = 1000 + 5000000;
  // A second pump at the same moment would repeat the trace if the server did not remember having
  // given it.
  ComServerPump();
  ComServerPump();
  const std::string due = gTraces;
  // Handler, debug state and clock belong to the whole process, so they are put back before the
  // checks.
  InstallDebugHandler(formerHandler);
  DebugRESTORE();
  ComServerSetClock(former);
  EXPECT_EQ(early.find("automation clients have all gone"), std::string::npos) << early;
  const size_t at = due.find("automation clients have all gone");
  EXPECT_NE(at, std::string::npos) << due;
  // The search starts one past the first match. Had there been none, at + 1 would wrap round to 0
  // and search the whole text, so only the check above would fail.
  EXPECT_EQ(due.find("automation clients have all gone", at + 1), std::string::npos) << "traced once";
}

}  // namespace
