// A print server of the tests' own: a scheduler with its server root,
// spool and socket in a folder of its own, whose queue "nwq" hands each
// job to a back end that writes it to a file, whose queue "nwdenied"
// lets nobody print, whose queue "nwcaps" has a printer description
// for its capabilities, whose queue "nwcard" prints on a paper without
// a paper code; asked for, its queue "nwpdf" takes PDF documents on A4
// paper without margins, as a PDF printer does. (The scheduler's own "file:" device writes
// nothing for a queue without filters, and this machine has none: the
// back end is what writes.) A test that prints to it runs in a fresh
// process that sees only this server, so that libcups reads neither the
// machine's settings nor the user's lpoptions and default printer.
#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

struct TestPrintServer {
  inline static std::string root, why, oldHome;
  inline static pid_t server = 0;

  static bool Have(const char* tool) { return access(tool, X_OK) == 0; }
  static void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
  }
  static bool Answers(const std::string& socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    return ok;
  }
  // What the command printed; *status gets its exit status. (The window
  // layer's tests link without the base library's helpers.)
  static std::string Run(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return *status = -1, out;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int st = pclose(pipe);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
  }
  static std::string User() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "root";
  }

  // Starts the server and points libcups at it, unless the process's
  // parent started one (then only root is set); why tells what failed.
  static void Start(bool pdfQueue = false) {
    // A test's fresh process finds the server its parent started.
    if (const char* shared = std::getenv("NW_TEST_PRINT_SERVER")) {
      root = shared;
      return;
    }
    if (!Have("/usr/sbin/cupsd") || !Have("/usr/sbin/lpadmin") || !Have("/usr/lib/cups/daemon/cups-exec")) {
      why = "the print server (cups-daemon, cups-client) is not installed";
      return;
    }
    // The socket's path must be short, so the folder is in /tmp.
    char t[] = "/tmp/nwcups-XXXXXX";
    if (!mkdtemp(t)) return;
    root = t;
    chmod(t, 0755);  // the back end runs as another user
    for (const char* d :
         {"/etc", "/spool", "/cache", "/state", "/logs", "/bin", "/bin/backend", "/bin/daemon", "/out", "/home"})
      mkdir((root + d).c_str(), 0755);
    chmod((root + "/out").c_str(), 0777);
    symlink("/usr/lib/cups/daemon/cups-exec", (root + "/bin/daemon/cups-exec").c_str());
    WriteText(root + "/bin/backend/nwfile",
              "#!/bin/sh\n[ $# -eq 0 ] && exit 0\nout=\"${DEVICE_URI#nwfile:}\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n",
              0755);
    WriteText(root + "/etc/cupsd.conf", "Listen " + root +
                                            "/sock\nLogLevel warn\nBrowsing No\n"
                                            "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                            "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
    WriteText(root + "/etc/cups-files.conf", "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir " +
                                                 root + "/spool\nCacheDir " + root + "/cache\nStateDir " + root +
                                                 "/state\nServerBin " + root + "/bin\nErrorLog " + root +
                                                 "/logs/error_log\nAccessLog " + root + "/logs/access_log\nPageLog " +
                                                 root + "/logs/page_log\nDataDir /usr/share/cups\n");
    server = fork();
    if (server == 0) {
      // The server goes with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      std::string c = root + "/etc/cupsd.conf", f = root + "/etc/cups-files.conf";
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", f.c_str(), (char*)nullptr);
      _exit(127);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Answers(root + "/sock") && std::chrono::steady_clock::now() < until &&
           waitpid(server, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("CUPS_SERVER", (root + "/sock").c_str(), 1);
    setenv("CUPS_SERVERROOT", (root + "/etc").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    // A monochrome 600 dpi printer of A4 paper with margins of 18 points
    // left and right and 36 top and bottom, for its capabilities only.
    WriteText(root + "/caps.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"NWCAPS.PPD\"\n*Manufacturer: \"nw\"\n"
              "*Product: \"(caps)\"\n*ModelName: \"nw caps\"\n*ShortNickName: \"nw caps\"\n"
              "*NickName: \"nw caps\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: False\n*DefaultColorSpace: Gray\n*TTRasterizer: Type42\n"
              "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n"
              "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n*PageRegion A4: \"\"\n"
              "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n*ImageableArea A4: \"18 36 577.28 805.89\"\n"
              "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595.28 841.89\"\n"
              "*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n*Resolution 600dpi: \"\"\n"
              "*CloseUI: *Resolution\n");
    // A card printer whose only paper has no paper code of its own.
    WriteText(root + "/card.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"NWCARD.PPD\"\n*Manufacturer: \"nw\"\n"
              "*Product: \"(card)\"\n*ModelName: \"nw card\"\n*ShortNickName: \"nw card\"\n"
              "*NickName: \"nw card\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: True\n*DefaultColorSpace: RGB\n*TTRasterizer: Type42\n"
              "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Postcard\n*PageSize Postcard: \"\"\n"
              "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Postcard\n"
              "*PageRegion Postcard: \"\"\n*CloseUI: *PageRegion\n*DefaultImageableArea: Postcard\n"
              "*ImageableArea Postcard: \"0 0 283.46 419.53\"\n*DefaultPaperDimension: Postcard\n"
              "*PaperDimension Postcard: \"283.46 419.53\"\n"
              // This machine has no filters: documents go to the back end as
              // they are.
              "*cupsFilter2: \"application/postscript application/vnd.cups-postscript 0 -\"\n"
              "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n");
    // A PDF printer: A4 paper printed to its edges, PDF taken as it is.
    WriteText(root + "/pdf.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"NWPDF.PPD\"\n*Manufacturer: \"nw\"\n"
              "*Product: \"(pdf)\"\n*ModelName: \"nw pdf\"\n*ShortNickName: \"nw pdf\"\n"
              "*NickName: \"nw pdf\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: True\n*DefaultColorSpace: RGB\n*TTRasterizer: Type42\n"
              "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n"
              "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n*PageRegion A4: \"\"\n"
              "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595.28 841.89\"\n"
              "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595.28 841.89\"\n"
              "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n");
    int status = 0;
    std::string lp = "/usr/sbin/lpadmin -p ";
    std::string out =
        Run(lp + "nwq -E -v nwfile:" + root + "/out/nwq 2>&1 && " + lp + "nwdenied -E -u deny:" + User() +
                " -v nwfile:" + root + "/out/denied 2>&1 && " + lp + "nwcaps -E -P " + root +
                "/caps.ppd -v nwfile:" + root + "/out/caps 2>&1 && " + lp + "nwcard -E -P " + root +
                "/card.ppd -v nwfile:" + root + "/out/card 2>&1 && /usr/sbin/lpadmin -d nwq 2>&1" +
                (pdfQueue ? " && " + lp + "nwpdf -E -P " + root + "/pdf.ppd -v nwfile:" + root + "/out/pdf 2>&1" : ""),
            &status);
    if (status != 0) {
      why = "the tests' print server did not take its queues: " + out;
      return;
    }
    setenv("NW_TEST_PRINT_SERVER", root.c_str(), 1);
  }
  static void Stop() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
      server = 0;
      std::system(("rm -rf '" + root + "'").c_str());
      unsetenv("NW_TEST_PRINT_SERVER");
      unsetenv("CUPS_SERVERROOT");
      setenv("HOME", oldHome.c_str(), 1);
    }
  }
};
