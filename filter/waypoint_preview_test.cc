// The preview's records: the first waypoint records of a stream of bytes,
// however the bytes arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/filter.h"

namespace dravnik {
namespace {

// The defaulted comparison covers the bytes and the cut flag, so comparing two vectors also checks
// the number and order of the records.
struct Shown {
  std::string bytes;
  bool cut = false;
  bool operator==(const Shown&) const = default;
};

// Needs a pieceSize above zero, or the loop would not advance. With ended false, finish() is not
// called, so a last line without a line end yields no record.
std::vector<Shown> previewOf(const std::string& bytes, bool ended, std::size_t pieceSize) {
  WaypointPreview preview;
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
    // The last piece may be shorter: 10 bytes in pieces of 3 go in as 3, 3, 3 and 1.
    preview.push(std::span<const char>(bytes).subspan(at, std::min(pieceSize, bytes.size() - at)));
  }
  if (ended) preview.finish();
  std::vector<Shown> shown;
  for (const WaypointPreview::Record& record : preview.records()) {
    shown.push_back({std::string(record.shown.data(), record.shownLength), record.cut});
  }
  return shown;
}

struct PreviewCase {
  const char* what;
  std::string bytes;
  // May be false and still give a last record: push() itself finishes the preview at an end mark.
  bool ended;
  std::vector<Shown> records;
};

// The literal is split before the E because \xBA followed by E would be read as one longer hex
// escape.
const std::string kLongDescription =
    "W  P1 A 1.0\xBAN 2.0\xBA"
    "E D T 3 " +
    std::string(70'000, 'd');
const std::string kLongSymbol = "w " + std::string(70'000, 's');

const PreviewCase kPreviews[] = {
    {"CR LF", "G  WGS 84\r\nW  a\r\nw s\r\nW  b\r\nW  c\r\n", true, {{"W  a"}, {"W  b"}, {"W  c"}}},
    {"the first five only",
     "W  1\nW  2\nW  3\nW  4\nW  5\nW  6\n",
     true,
     {{"W  1"}, {"W  2"}, {"W  3"}, {"W  4"}, {"W  5"}}},
    {"lone line feeds", "W  a\nx\nW  b\n", true, {{"W  a"}, {"W  b"}}},
    {"a last line is a line only where the bytes ended", "W  a\r\nW  b 1.", false, {{"W  a"}}},
    {"a last line without a line end where the bytes ended",
     "x\r\nW  P1 A 1.0\xBAN 2.0\xBA"
     "E D T 3",
     true,
     {{"W  P1 A 1.0\xBAN 2.0\xBA"
       "E D T 3"}}},
    {"the end mark ends the bytes", "W  a\r\nW  b\x1AW  c\r\n", false, {{"W  a"}, {"W  b"}}},
    {"only W and a space make a waypoint record",
     "W\tx\r\nWx\r\nw y\r\n W\r\nW\r\nW \r\n",
     true,
     {{"W "}}},
    {"a lone CR is a byte of the record", "W  a\r\rW  b\r\n", true, {{"W  a\r\rW  b"}}},
    {"a record of exactly the bytes shown is not cut, one byte more is",
     "W  " + std::string(117, 'x') + "\r\nW  " + std::string(118, 'y') + "\r\n",
     true,
     {{"W  " + std::string(117, 'x')}, {"W  " + std::string(117, 'y'), true}}},
    {"a first record longer than any block is shown cut",
     kLongDescription + "\r\nW  P2 A 1\xB0N 2\xB0"
                        "E D T 3\r\n",
     true,
     {{kLongDescription.substr(0, WaypointPreview::kShownBytes), true},
      {"W  P2 A 1\xB0N 2\xB0"
       "E D T 3"}}},
    {"a long symbol record before the waypoints",
     kLongSymbol + "\r\nW  a\r\nW  b\r\n",
     true,
     {{"W  a"}, {"W  b"}}},
    {"no bytes", "", true, {}},
};

TEST(WaypointPreview, TheFirstRecordsHoweverTheBytesArrive) {
  for (const PreviewCase& c : kPreviews) {
    // Pieces of one byte part each CR from its line feed, so the preview must remember the CR
    // between pushes; the largest size takes every case in one push.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      EXPECT_EQ(previewOf(c.bytes, c.ended, pieceSize), c.records)
          << c.what << ", pieces of " << pieceSize;
    }
  }
}

TEST(WaypointPreview, LooksOnlyAtTheFirstLines) {
  // These empty lines use up all but one of the lines looked at: "W  a" is the last one counted,
  // and "W  b" comes too late.
  const std::string lines(WaypointPreview::kLines - 1, '\n');
  EXPECT_EQ(previewOf(lines + "W  a\nW  b\n", true, 4096), std::vector<Shown>{{"W  a"}});
}

}  // namespace
}  // namespace dravnik
