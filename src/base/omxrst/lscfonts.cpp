// The byte scrambler with the enciphering and deciphering of files and their headers, the installing of Type 1 font
// files into a directory, the reading of a font program's name, and the adding of a directory's fonts to a font list.

#include "base/omxrst/lscfonts.h"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/omxrst/lscfiles.h"

namespace {

// The scrambler: each byte is mixed with a running state that then moves
// on from the scrambled byte, so equal bytes scramble differently.
class Scrambler {
 public:
  // Header and content each start from the seed, so both sides must restart at the same place,
  // right after the stored name.
  void Restart() { state = kSeed; }
  // The high byte of the state is the mask. From the seed 0x3A71, plain 0 becomes 0x3A; the state
  // then moves to 0xC8EE, so a following plain 1 becomes 0xC9.
  unsigned char Encode(unsigned char plain) {
    const unsigned char coded = plain ^ static_cast<unsigned char>(state >> 8);
    Step(coded);
    return coded;
  }
  unsigned char Decode(unsigned char coded) {
    const unsigned char plain = coded ^ static_cast<unsigned char>(state >> 8);
    // Steps on the coded byte, as Encode does. Stepping on the plain one would put the two sides
    // out of step after the first byte.
    Step(coded);
    return plain;
  }

 private:
  // The seed and the two constants in Step are part of the file format; changing one makes
  // existing enciphered files unreadable.
  static constexpr uint16_t kSeed = 0x3A71;
  // The cast wraps the state to 16 bits. Before it, the largest product, 65790 * 0x6D2B, still
  // fits a 32-bit int; a multiplier above about 0x7F80 could overflow.
  void Step(unsigned char coded) { state = static_cast<uint16_t>((coded + state) * 0x6D2B + 0x1F35); }
  uint16_t state = kSeed;
};

// Written enciphered at the head of a file; ReadHeader takes a file for an enciphered one only
// when these five values come back.
const unsigned char kMarker[5] = {0, 1, 2, 3, 4};

void Fail(const char* message, const char* argument) {
  IMPError(11, IMP_ERROR, NLSLookup(message), argument ? argument : "");
}

bool Exists(const char* path) { return path && DKCheck(path); }

// The file name of a stored name; empty for names that are no file name.
std::string StoredFileName(const char* stored) {
  if (!stored) return "";
  std::string name = stored;
  const size_t slash = name.find_last_of("/\\");
  // Both kinds of slash are cut, so "a/b\c.pfb" leaves "c.pfb", and a name ending in a separator
  // leaves nothing.
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name == "." || name == "..") return "";
  return name;
}

// Reads the header; false unless the marker deciphers and the name is
// whole. The scrambler is left ready for the content.
bool ReadHeader(FILE* input, Scrambler& s, std::string* name) {
  s.Restart();
  for (unsigned char want : kMarker) {
    const int c = std::fgetc(input);
    if (c == EOF || s.Decode(static_cast<unsigned char>(c)) != want) return false;
  }
  int length = 0;
  for (int i = 0; i < 2; ++i) {
    const int c = std::fgetc(input);
    if (c == EOF) return false;
    // The length is two bytes, high one first: 1 and 44 make 300.
    length = length * 256 + s.Decode(static_cast<unsigned char>(c));
  }
  std::string reversed;
  for (int i = 0; i < length; ++i) {
    const int c = std::fgetc(input);
    if (c == EOF) return false;
    reversed += static_cast<char>(s.Decode(static_cast<unsigned char>(c)));
  }
  // The name is stored last character first, so it is turned round here.
  if (name) name->assign(reversed.rbegin(), reversed.rend());
  s.Restart();
  return true;
}

}  // namespace

int LSCEncryptFP(FILE* input, FILE* output, const char* storedName) {
  if (!input || !output) return 0;
  Scrambler s;
  for (unsigned char m : kMarker) std::fputc(s.Encode(m), output);
  const std::string name = storedName ? storedName : "";
  // Two bytes carry at most 65535; a longer name keeps its first 65535 characters.
  const size_t length = name.size() >= 65536 ? 65535 : name.size();
  std::fputc(s.Encode(static_cast<unsigned char>(length >> 8)), output);
  std::fputc(s.Encode(static_cast<unsigned char>(length & 0xFF)), output);
  for (size_t i = 0; i < length; ++i) std::fputc(s.Encode(static_cast<unsigned char>(name[length - 1 - i])), output);
  // Matches the restart at the end of ReadHeader; without it the content would decipher to
  // garbage.
  s.Restart();
  // c is an int so that a 0xFF byte is not mistaken for EOF.
  for (int c; (c = std::fgetc(input)) != EOF;) std::fputc(s.Encode(static_cast<unsigned char>(c)), output);
  return 0;
}

int LSCEncryptFile(const char* input, const char* output) {
  if (!Exists(input)) {
    Fail("@CannotOpenInput_FLN_:Cannot open input file:%s.\n", input);
    return 0;
  }
  std::string target;
  if (output) {
    target = output;
  } else {
    const std::string in = input;
    // The last four characters give way to ".enc": "font.pfb" becomes "font.enc". Names under five
    // characters are kept whole, so "a.ps" becomes "a.ps.enc".
    target = in.size() < 5 ? in + ".enc" : in.substr(0, in.size() - 4) + ".enc";
  }
  // Checked before opening, since mode "wb" would empty an existing file.
  if (Exists(target.c_str())) {
    Fail("@OutputFileAlreadyExist_FLN_:Output file already exist:%s.\n", target.c_str());
    return 0;
  }
  FILE* in = std::fopen(input, "rb");
  FILE* out = in ? std::fopen(target.c_str(), "wb") : nullptr;
  if (!in || !out) {
    if (in) std::fclose(in);
    Fail("@UnableOpenOutput_FLN_:Unable to open output file :%s.\n", target.c_str());
    return 0;
  }
  LSCEncryptFP(in, out, input);
  std::fclose(in);
  // Closing flushes the last buffered bytes, so a full disk may show only here.
  return std::fclose(out) == 0;
}

// On success the stream is left at the first content byte. A file enciphered without a name
// answers an empty string, not null; the caller frees the result.
char* LSCGetHeaderFP(FILE* input) {
  if (!input) return nullptr;
  Scrambler s;
  std::string name;
  if (!ReadHeader(input, s, &name)) return nullptr;
  return strdup(name.c_str());
}

int LSCDecryptFP(FILE* input, FILE* output) {
  return IMPTrapHere([&] {
    Scrambler s;
    // The header is checked before the first write, so a stream without a valid one adds nothing
    // to the output.
    if (!input || !output || !ReadHeader(input, s, nullptr))
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@CannotDecryptReqStream:Cannot decrypt requested stream.\n"));
    for (int c; (c = std::fgetc(input)) != EOF;) std::fputc(s.Decode(static_cast<unsigned char>(c)), output);
  });
}

int LSCDecryptFile(const char* input, const char* output) {
  return IMPTrapHere([&] {
    if (!Exists(input)) Fail("@CannotOpenInput_FLN_:Cannot open input file:%s.\n", input);
    std::string target;
    if (output) {
      target = output;
    } else {
      FILE* in = std::fopen(input, "rb");
      char* stored = in ? LSCGetHeaderFP(in) : nullptr;
      if (in) std::fclose(in);
      // The stored name is file content: only its file name is used, so
      // that no enciphered file writes outside the folder it is opened in.
      target = StoredFileName(stored);
      std::free(stored);
      if (target.empty()) Fail("@BadEncryptionOrHeaderNotIn_FLN_:Bad encryption or header not present:%s\n", input);
    }
    if (Exists(target.c_str())) Fail("@OutputFileAlreadyExist_FLN_:Output file already exist:%s.\n", target.c_str());
    // Opened afresh, because LSCDecryptFP reads the header again and must start at the marker.
    FILE* in = std::fopen(input, "rb");
    if (!in) Fail("@CannotOpenInput_FLN_:Cannot open input file:%s.\n", input);
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
      std::fclose(in);
      Fail("@UnableOpenOutput_FLN_:Unable to open output file :%s.\n", target.c_str());
    }
    const int ok = LSCDecryptFP(in, out);
    std::fclose(in);
    std::fclose(out);
    if (!ok) {
      // The output was created before the header was checked, so a failure leaves an empty or
      // partial file. An existing target was refused above, so this removes only what this call
      // made.
      std::remove(target.c_str());
      Fail("@CannotDecrypt_FLN_:Cannot decrypt requested file (%s)\n", input);
    }
  });
}

// Looks for the listed files beside path, then in its two font subfolders, and stops after the
// first folder where a listed file has a usable header. Each file is installed under the name
// stored in its header, not the listed one.
int LSCInstallPSFonts(const char* path, const char* const* files, const char* targetDirectory) {
  if (!files) return 0;
  std::string dir;
  if (path) {
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    // Only the directory part of path counts: "fonts/list.txt" searches "fonts/". With no
    // separator the search is relative to the working directory.
    if (slash != std::string::npos) dir = p.substr(0, slash + 1);
  }
  std::string target = targetDirectory ? targetDirectory : IMPMunge("$ZYQHOME/psfonts/");
  if (!target.empty() && target.back() != '/' && target.back() != '\\') target += '/';
  int count = 0;
  for (const std::string& source : {dir, dir + "psfonts/", dir + "PSFONTS/"}) {
    for (const char* const* f = files; *f; ++f) {
      // Listed names are file names in the source folder, never paths.
      const std::string listed = StoredFileName(*f);
      if (listed.empty()) continue;
      const std::string from = source + listed;
      FILE* in = std::fopen(from.c_str(), "rb");
      if (!in) continue;
      char* stored = LSCGetHeaderFP(in);
      std::fclose(in);
      // The stored name is cut to its file name as well, which keeps the result inside the target
      // folder.
      const std::string name = StoredFileName(stored);
      std::free(stored);
      if (name.empty()) continue;
      IMPFatalScope notFatal;
      LSCDecryptFile(from.c_str(), (target + name).c_str());
      ++count;
    }
    if (count) break;
  }
  return count;
}

// Accepts a file only by its first line, then scans it byte by byte for the key. The answer lies
// in a static buffer that the next successful call overwrites.
const char* LSCReadType1FontName(FILE* file) {
  static std::vector<char> buffer(128);
  if (!file) return nullptr;
  std::rewind(file);
  unsigned char head[32] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  // A byte of 0x80 opens a binary PFB segment, whose header of six bytes stands before the text.
  const size_t start = got > 0 && head[0] == 0x80 ? 6 : 0;
  if (got <= start) return nullptr;
  const std::string text(reinterpret_cast<const char*>(head + start), got - start);
  auto begins = [&](const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0 && text.size() >= std::strlen(prefix);
  };
  if (!begins("%!FontType1-1.0") && !begins("%!PS-AdobeFont-1.0")) return nullptr;
  std::rewind(file);
  const char* key = "/FontName";
  const size_t keyLength = std::strlen(key);
  size_t matched = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    // The key has its only slash at the front, so after a mismatch a match can restart only at a
    // slash. In "//FontName" the second slash sets matched back to 1 and the key is still found.
    matched = c == key[matched] ? matched + 1 : (c == key[0] ? 1 : 0);
    if (matched < keyLength) continue;
    int d;
    // Skips the blanks and the slash before the name, so "/FontName /Utopia def" yields "Utopia".
    while ((d = std::fgetc(file)) != EOF && (d == ' ' || d == '\t' || d == '/')) {
    }
    std::string name;
    for (; d != EOF && !std::isspace(d); d = std::fgetc(file)) name += static_cast<char>(d);
    if (name.empty()) return nullptr;
    // Grows by 128 bytes at a time to hold the name.
    while (buffer.size() < name.size() + 1) buffer.resize(buffer.size() + 128);
    std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
    return buffer.data();
  }
  return nullptr;
}

void LSCGenFontList(const char* auxFile, const char* directory) {
  if (!directory) return;
  const std::string aux = auxFile ? auxFile : "fontlist.aux";
  if (LSCIsDirectory(directory)) {
    // Opened only to report a folder that cannot be read; the listing itself comes from
    // IMPDirectory.
    DIR* probe = opendir(directory);
    if (!probe) {
      IMPError(11, IMP_ERROR, NLSLookup("@CannotAccessDirectory_EXP_:Cannot access directory %s\n"), directory);
      return;
    }
    closedir(probe);
  }
  StringList list = ReadAuxFile(aux.c_str());
  StringList names = IMPDirectory(directory);
  for (char** n = names; n && *n; ++n) {
    // Joined without a separator, so directory must end with one.
    const std::string path = std::string(directory) + *n;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
      std::printf("Unable to open file:%s\n", path.c_str());
      continue;
    }
    // The list is replaced by what SetAuxEntry returns, so the old pointer must not be kept. The
    // font name has to be used before the next file is read into the same buffer.
    if (const char* font = LSCReadType1FontName(fp)) list = SetAuxEntry(list, font, path.c_str());
    std::fclose(fp);
  }
  DestroyStringList(names);
  // An empty list is not written, so an existing list file stays as it was.
  if (list && *list) WriteAuxFile(aux.c_str(), list);
  DestroyStringList(list);
}
