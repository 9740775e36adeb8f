// Ghostscript as the outside reader of the PostScript the devices write:
// a run that must end without an error, and a rendering read back as
// pixels.
#pragma once

#include <string>

namespace ghostscript {

bool Available();

// Its exit status and what it printed.
struct Run {
  int status;
  std::string output;
};
Run Start(const std::string& args, const std::string& file);

// The file runs to its end without a PostScript error (skips the test
// when Ghostscript is missing).
void ExpectRuns(const std::string& file);

// A colour picture of one page of the file (the first by default): three bytes per pixel, rows
// from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  // Red, green and blue of the pixel that covers the point, in points from
  // the lower left at the resolution the picture was made with.
  const unsigned char* At(double xPoints, double yPoints, double resolution = 72) const;
};
// Renders at the given pixels per inch through the file ppm.
Picture Render(const std::string& file, const std::string& ppm, double resolution = 72, const std::string& extra = "",
               int page = 1);

}  // namespace ghostscript
