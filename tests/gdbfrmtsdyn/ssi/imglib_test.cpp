// The tiled image library's handles, names and backends, creation errors, and windows loaded and dumped
// across and outside the image's edges.
#include <cerrno>
#include <string>
#include <vector>

#include "imgtestutil.h"

namespace imglib_test {

using imgtest::Complaints;
using imgtest::Handles;
using imgtest::MakeImage;
using imgtest::Pixel;

// Handles are a fixed pool: the test fills all of it, checks the refusal, then frees one handle in
// the middle and checks how a closed handle answers. Handle 7 is still in the list that handles
// keeps, so the image that takes it over at the end is not added a second time.
TEST(ImageHandles, SixtyOpenAndTheLastClosedIsHandedOutNext) {
  TempDir dir;
  const std::string path = dir.file("a.img");
  MakeImage(path, IMG_TYPE_VITEC, 4, 8, 1, 0);
  Handles handles;
  for (int i = 0; i < IMG_MAX_HANDLES; ++i) ASSERT_GE(handles.Add(img_openfile(path.c_str(), 0)), 0) << i;
  int extra = 0, error = 0;
  EXPECT_EQ(Complaints([&] {
              // errno is cleared first, so a leftover value can't pass for EMFILE, and it is
              // copied straight after the call, before any work done by Complaints could change
              // it.
              errno = 0;
              extra = img_openfile(path.c_str(), 0);
              error = errno;
            }),
            "No more open images available!!!\n");
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(error, EMFILE);
  EXPECT_EQ(img_closefile(7), 0);
  EXPECT_EQ(img_query_image_type(7), IMG_NO_TYPE);
  EXPECT_EQ(img_query_num_bands(7), -1);
  // A query that fails leaves the caller's variable as it was, which the odd starting value -5
  // shows.
  int lines = -5;
  EXPECT_EQ(img_query_dimension(7, &lines, nullptr), -1);
  EXPECT_EQ(lines, -5);
  // Closing is harmless to repeat: a handle already closed, one past the range and a negative one
  // each answer 0.
  EXPECT_EQ(img_closefile(7), 0);
  EXPECT_EQ(img_closefile(60), 0);
  EXPECT_EQ(img_closefile(-1), 0);
  // Every other handle is still in use, so 7 is the only one that can be given out.
  EXPECT_EQ(img_openfile(path.c_str(), 0), 7);
}

// The part after the first at sign may be empty, so "a.img@" opens, but "a.img@@" leaves "@" there
// and fails. At signs in front of the name do not stop it from opening.
TEST(ImageHandles, NamesSplitAtTheFirstAtSign) {
  TempDir dir;
  // The cases use bare names from inside the folder, so the at signs in the table are the only
  // ones the library gets to see.
  InFolder in(dir.path());
  MakeImage("a.img", IMG_TYPE_VITEC, 4, 8, 1, 0);
  const struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"a.img", true}, {"a.img@", true}, {"@@a.img", true}, {"a.img@disk", false}, {"a.img@@", false}};
  for (const Case& c : cases) {
    Handles handles;
    int error = 0;
    std::string said = Complaints([&] {
      errno = 0;
      handles.Add(img_openfile(c.name, 0));
      error = errno;
    });
    // This relies on Add leaving a failed open's -1 out of the list, so that an empty list means
    // the open failed.
    EXPECT_EQ(!handles.open.empty(), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(error, EINVAL) << c.name;
      EXPECT_EQ(said, "") << c.name;
    } else {
      EXPECT_EQ(img_query_image_type(handles.open[0]), IMG_TYPE_VITEC) << c.name;
    }
  }
}

TEST(ImageHandles, FilesNoFormatTakesFailQuietlyWithEinval) {
  TempDir dir;
  WriteFile(dir.file("text.img"), "not an image at all\n");
  // These are the first two bytes of a VITec header, so the file starts correctly and then ends
  // early. The explicit length is needed because the first byte is zero and would end a plain C
  // string.
  WriteFile(dir.file("short.img"), std::string("\x00\x5B", 2));
  // The last name is the folder itself. A missing file also gives EINVAL here, not the system's
  // own error for it.
  for (const std::string& name : {dir.file("missing.img"), dir.file("text.img"), dir.file("short.img"), dir.path()}) {
    int h = 0, error = 0;
    EXPECT_EQ(Complaints([&] {
                errno = 0;
                h = img_openfile(name.c_str(), 0);
                error = errno;
              }),
              "")
        << name;
    EXPECT_EQ(h, -1) << name;
    EXPECT_EQ(error, EINVAL) << name;
  }
}

TEST(ImageHandles, CreationRefusals) {
  TempDir dir;
  const std::string path = dir.file("c.img"), unreachable = dir.file("no/such/c.img");
  const struct Case {
    const char* name;
    int type;
    const char* message;
  } cases[] = {{"", 0, "No image file name specified!!\n"},
               {path.c_str(), 44, "Unwritable image type specified as output!!\n"},
               {path.c_str(), -1, "Unwritable image type specified as output!!\n"},
               {path.c_str(), 3, "Unsupported image file type!!\n"},
               {unreachable.c_str(), 0, nullptr}};
  for (const Case& c : cases) {
    int h = 0;
    const std::string said = Complaints([&] { h = img_createfile(c.name, 4, 4, 1, c.type, 0, 0, 1); });
    EXPECT_EQ(h, -1) << c.name << " " << c.type;
    // A null message stands for the general one, which has to be built from the name; only the
    // path in a folder that does not exist gets that far.
    EXPECT_EQ(said, c.message ? c.message : "img_createfile: could not create " + std::string(c.name) + "!\n");
  }
}

TEST(ImageWindows, LoadingAcrossAndOutsideTheEdgesFills) {
  TempDir dir;
  const std::string path = dir.file("w.img");
  MakeImage(path, IMG_TYPE_VITEC, 6, 100, 2, 0);
  Handles handles;
  const int h = handles.Add(img_openfile(path.c_str(), 0));
  ASSERT_GE(h, 0);
  const unsigned char fill[1] = {0xEE};
  std::vector<unsigned char> buffer(3 * 24, 0x11);
  // Ten samples left of the image, then its first ten, on lines 4 and 5 and one line below it.
  ASSERT_EQ(img_load_buffer(h, 4, -10, 3, 20, 1, buffer.data(), 24, fill), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 24; ++j) {
      const unsigned char want = j >= 20 ? 0x11 : (j < 10 || i == 2) ? 0xEE : Pixel(4 + i, j - 10, 1);
      EXPECT_EQ(buffer[i * 24 + j], want) << i << "," << j;
    }
  // Wholly left of the image, and wholly below it.
  for (const int line : {0, 7}) {
    std::vector<unsigned char> left(2 * 10, 0x11);
    ASSERT_EQ(img_load_buffer(h, line, line == 0 ? -10 : 0, 2, 10, 0, left.data(), 10, fill), 0);
    EXPECT_EQ(left, std::vector<unsigned char>(20, 0xEE));
  }
  // A 1-byte image is read as stored, at the caller's stride.
  std::vector<unsigned char> inside(2 * 30, 0x11);
  ASSERT_EQ(img_load_buffer(h, 2, 95, 2, 5, 0, inside.data(), 30, fill), 0);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(inside[30 + j], Pixel(3, 95 + j, 0));
  EXPECT_EQ(inside[5], 0x11);
}

TEST(ImageWindows, RefusedArguments) {
  TempDir dir;
  const std::string path = dir.file("r.img");
  MakeImage(path, IMG_TYPE_VITEC, 4, 8, 2, 0);
  Handles handles;
  const int reader = handles.Add(img_openfile(path.c_str(), 0));
  const int writer = handles.Add(img_openfile(path.c_str(), 2));
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  // This number is in range but no longer open, which is a different refusal from 60. No image may
  // be opened after this, or the number would be handed out again.
  const int closed = img_openfile(path.c_str(), 0);
  img_closefile(closed);
  unsigned char buffer[64] = {};
  const unsigned char fill[2] = {};
  const struct Case {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return img_load_buffer(writer, 0, 0, 1, 8, 2, buffer, 8, fill); },
       "img_load_buffer: band 2 not available!\n"},
      {[&] { return img_load_buffer(writer, 0, 0, 1, 9, 0, buffer, 8, fill); },
       "img_load_buffer: nsamps can not exceed stride!\n"},
      {[&] { return img_load_buffer(60, 0, 0, 1, 8, 0, buffer, 8, fill); },
       "img_validate_img_handle: img_handle is out of range\nimg_load_buffer: img_validate_img_handle()\n"},
      {[&] { return img_load_buffer(closed, 0, 0, 1, 8, 0, buffer, 8, fill); },
       "img_validate_img_handle: img_handle not open\nimg_load_buffer: img_validate_img_handle()\n"},
      {[&] { return img_dump_buffer(writer, 0, 0, 1, 8, 2, buffer, 8, fill); },
       "img_dump_buffer: band 2 not available!\n"},
      {[&] { return img_dump_buffer(writer, 0, 0, 1, 9, 0, buffer, 8, fill); },
       "img_dump_buffer: nlines can not exceed stride*depth!\n"},
      {[&] { return img_dump_buffer(reader, 0, 0, 1, 8, 0, buffer, 8, fill); }, ""},
      {[&] { return img_dump_tiles(reader, 0, 1, 0, buffer); }, ""},
      {[&] { return img_load_buffer(writer, 0, 0, -1, 8, 0, buffer, 8, fill); }, ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // Starting from 0 makes sure that the -1 comes from the call. The last three cases are refused
    // without a message.
    int result = 0;
    EXPECT_EQ(Complaints([&] { result = cases[i].call(); }), cases[i].message) << i;
    EXPECT_EQ(result, -1) << i;
  }
}

TEST(ImageWindows, DumpingOutsideWritesNothingAndAcrossTheEdgeClips) {
  TempDir dir;
  const std::string path = dir.file("d.img");
  MakeImage(path, IMG_TYPE_VITEC, 4, 8, 1, 0);
  const std::string before = ReadFile(path);
  Handles handles;
  const int h = handles.Add(img_openfile(path.c_str(), 2));
  ASSERT_GE(h, 0);
  std::vector<unsigned char> source(3 * 10);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(200 + i);
  const unsigned char fill[1] = {0};
  // Sample 8 is the first one past the right edge, and lines -3 to -1 end just above the image.
  // Both calls succeed without changing a byte of the file.
  EXPECT_EQ(img_dump_buffer(h, 0, 8, 3, 5, 0, source.data(), 10, fill), 0);
  EXPECT_EQ(img_dump_buffer(h, -3, 0, 3, 5, 0, source.data(), 10, fill), 0);
  EXPECT_EQ(ReadFile(path), before);
  // Lines -1 to 1 and samples 6 to 10: only lines 0 and 1, samples 6 and 7 land.
  ASSERT_EQ(img_dump_buffer(h, -1, 6, 3, 5, 0, source.data(), 10, fill), 0);
  // The image is closed before its bytes are compared, and the list is cleared so that it no
  // longer holds a closed handle.
  img_closefile(h);
  handles.open.clear();
  const std::string after = ReadFile(path);
  ASSERT_EQ(after.size(), before.size());
  for (int l = 0; l < 4; ++l)
    for (int s = 0; s < 8; ++s) {
      const bool landed = l <= 1 && s >= 6;
      const unsigned char want = landed ? source[(l + 1) * 10 + (s - 6)] : Pixel(l, s, 0);
      // Pixels start at byte 244, after the 112-byte file header and the 132-byte record.
      EXPECT_EQ(static_cast<unsigned char>(after[244 + l * 8 + s]), want) << l << "," << s;
    }
}

}  // namespace imglib_test
