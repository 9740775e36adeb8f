// Program groups as entries of the desktop menu: the group is a submenu
// (a menu file merged into the applications menu and a directory entry for
// its name and icon), each item a desktop entry of its own.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace fs = std::filesystem;

namespace {

const char kPrefix[] = "zyq-";

// The folder of the variable, else the home-relative default.
fs::path BaseFolder(const char* variable, const char* fallback) {
  const char* set = std::getenv(variable);
  if (set && *set == '/') return set;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : ".") / fallback;
}

// A file-name part for a name: letters and digits kept, the rest "_",
// and a hash of the whole name so that names differing only in the
// characters dropped still get files of their own.
std::string FilePart(const std::string& name) {
  std::string part;
  for (unsigned char c : name) {
    if (part.size() >= 40) break;
    part += std::isalnum(c) ? static_cast<char>(c) : '_';
  }
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  char tail[10];
  std::snprintf(tail, sizeof tail, "-%08x", hash);
  return part + tail;
}

// A string value of a desktop entry.
std::string EntryString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The command line as the program and its arguments, each quoted, so that
// no character of it is taken for a field code or a shell character.
std::string ExecLine(const char* command) {
  StringList words = Tokenize(command ? command : "");
  std::string line;
  for (int i = 0; words && words[i]; ++i) {
    if (!line.empty()) line += ' ';
    line += '"';
    for (const char* p = words[i]; *p; ++p) {
      if (*p == '"' || *p == '`' || *p == '$' || *p == '\\') line += '\\';
      if (*p == '%') line += '%';
      line += *p;
    }
    line += '"';
  }
  DestroyStringList(words);
  return EntryString(line);
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  // Written beside and renamed, so that the menu never sees half a file.
  fs::path scratch = path;
  scratch += ".new";
  FILE* f = std::fopen(scratch.c_str(), "w");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) fs::rename(scratch, path, error);
  if (!ok || error) {
    fs::remove(scratch, error);
    return false;
  }
  return true;
}

}  // namespace

int ProgmanExecute(unsigned long, const char* command) {
  DebugOver(1, "<ProgmanExecute(%s): no program manager>\n", command ? command : "");
  return 0;
}

int ProgmanBuildGroup(const char* group, const ProgmanGroupItem* items, int count) {
  if (!group || !*group || count < 0 || (count > 0 && !items)) return 0;
  fs::path data = BaseFolder("XDG_DATA_HOME", ".local/share");
  fs::path config = BaseFolder("XDG_CONFIG_HOME", ".config");
  std::string groupId = kPrefix + FilePart(group);

  bool ok = WriteText(data / "desktop-directories" / (groupId + ".directory"),
                      "[Desktop Entry]\nType=Directory\nName=" + EntryString(group) + "\n");
  for (int i = 0; i < count; ++i) {
    const char* command = items[i][0];
    const char* name = items[i][1];
    const char* icon = items[i][2];
    const char* directory = items[i][6];
    if (!name || !*name) {
      ok = false;
      continue;
    }
    std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + EntryString(name) + "\nExec=" + ExecLine(command) + "\n";
    if (directory && *directory) entry += "Path=" + EntryString(directory) + "\n";
    if (icon && *icon) entry += "Icon=" + EntryString(icon) + "\n";
    entry += "Categories=X-" + groupId + ";\n";
    // An item of the same name is replaced: its file name comes from the
    // group and the item name.
    ok = WriteText(data / "applications" / (groupId + "-" + FilePart(name) + ".desktop"), entry) && ok;
  }

  // The submenu takes every item of the group, also those of earlier calls.
  std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
      groupId + "</Name>\n    <Directory>" + groupId + ".directory</Directory>\n    <Include>\n      <Category>X-" +
      groupId + "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
  ok = WriteText(config / "menus" / "applications-merged" / (groupId + ".menu"), menu) && ok;
  return ok ? 1 : 0;
}
