/*
 * Runs the installed Ghostscript on a file through a shell and returns its exit status with
 * everything it printed. Start does the running for both users: ExpectRuns interprets a file
 * without keeping output, while Render has it write a PPM and parses that back into a Picture,
 * whose At looks up single pixels.
 */
#include "ghostscript.h"

#include "testsupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace ghostscript {

bool Available() { return access("/usr/bin/gs", X_OK) == 0; }

Run Start(const std::string& args, const std::string& file) {
  std::string command = "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE " + args + " '" + file + "' 2>&1";
  Run run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  int status = pclose(pipe);
  // A process ended by a signal has no exit code and gets -1, the same status as a pipe that never
  // opened.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void ExpectRuns(const std::string& file) {
  if (!Available()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Run run = Start("-sDEVICE=nullpage", file);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

const unsigned char* Picture::At(double xPoints, double yPoints, double resolution) const {
  static const unsigned char kNone[3] = {0, 0, 0};
  int col = static_cast<int>(xPoints * resolution / 72);
  // Rows are stored from the top but points count from the bottom: with 100 rows at 72 per inch, y
  // = 10 is row 89.
  int row = height - 1 - static_cast<int>(yPoints * resolution / 72);
  if (col < 0 || row < 0 || col >= width || row >= height) return kNone;
  return reinterpret_cast<const unsigned char*>(pixels.data()) + (static_cast<size_t>(row) * width + col) * 3;
}

Picture Render(const std::string& file, const std::string& ppm, double resolution, const std::string& extra, int page) {
  Picture picture;
  Run run = Start(
      "-sDEVICE=ppmraw -r" + std::to_string(static_cast<int>(resolution)) + " " + extra + " -sOutputFile='" + ppm + "'",
      file);
  EXPECT_EQ(run.status, 0) << run.output;
  // Every page is one picture after the other in the file.
  std::istringstream in(ReadFile(ppm));
  // Each pass overwrites the picture, so the requested page is what remains; too few pages give an
  // empty Picture.
  for (int at = 1; at <= page; ++at) {
    std::string token;
    std::vector<int> numbers;
    if (!(in >> token)) return Picture{};
    while (numbers.size() < 3 && in >> token) {
      if (token[0] == '#') {
        std::getline(in, token);
        continue;
      }
      numbers.push_back(std::stoi(token));
    }
    if (numbers.size() < 3) return Picture{};
    // One whitespace byte ends the header; left unread, it would shift every colour byte by one.
    in.get();
    picture.width = numbers[0];
    picture.height = numbers[1];
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * 3, '\0');
    in.read(&picture.pixels[0], static_cast<std::streamsize>(picture.pixels.size()));
  }
  return picture;
}

}  // namespace ghostscript
