// Shortened form of one waypoint record ("W" and a space, then the fields
// name, second field, latitude, longitude, date, time, altitude and an
// optional description).
//
// The fields are found where the scanning finds the spaces, shortened in
// place as the field table in waypoint.cc says, and written out one by one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/byte_block.h"
#include "filter/core_isa.h"
#include "filter/filter.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

inline constexpr std::size_t kWaypointFields = 7;

// The composed line is at most two characters longer than its source: "W"
// is always followed by two spaces, and "-c" may append a line end where the
// altitude ran to the end of the source line. Composing it writes in steps of
// 16 bytes and needs scan::kPadding more room.
constexpr std::size_t composedCapacity(std::size_t lineLength) {
  return lineLength + 2 + scan::kPadding;
}

inline constexpr std::size_t kNotComposed = static_cast<std::size_t>(-1);

// In every call below, line is a waypoint record ("W" and a space first) in
// its in-memory form, ending in '\n' when it had a line end, followed by
// scan::kPadding readable bytes. Its bytes may be changed: the fields are
// shortened in place.

// Composes the shortened line into composed, which holds
// composedCapacity(line.size()) characters; returns its length, or
// kNotComposed when line holds fewer than seven fields.
std::size_t composeWaypointRecord(std::span<char> line, const RunOptions& options,
                                  std::span<char> composed);

// Records up to this long get the quick test below.
inline constexpr std::size_t kQuickTestLength = 2 * scan::kWideStep;

// Whether the options leave every field and the description as they are:
// then a record whose spacing is the composed one comes out as it went in,
// and may be copied rather than composed.
bool keepsWholeRecords(const RunOptions& options);

// Whether the record's spacing is the composed one: "W", two spaces, then
// seven fields one space apart. A quick test of a few bit operations, false
// for records longer than kQuickTestLength.
bool spacingIsComposed(std::span<const char> line);

// Takes the composed line of a WaypointPieces, in parts.
class ComposedLineSink {
 public:
  virtual ~ComposedLineSink() = default;
  virtual void put(char c) = 0;
  virtual void put(std::string_view text) = 0;
};

// Composes a waypoint record that comes in pieces: one too long to be held
// whole, or to be composed in one block. A byte goes out as soon as it is
// the same in the composed line and in the line as it stands. Only the part
// from the first field that the options may change (or the first space that
// is not where the composed line has one) to the end of the seventh field is
// held until it is known which of the two goes out. A record of a long name
// or description thus costs no more memory than a block; one whose long
// field may change is held from that field on.
class WaypointPieces {
 public:
  WaypointPieces(const RunOptions& options, ComposedLineSink& out);
  // The next bytes of the record, the first piece starting with "W" and a
  // space; each piece followed by scan::kPadding readable bytes.
  void feed(std::span<const char> piece);
  // After the last piece.
  void finish();
  // Whether the held part outgrew the memory the process may use: the
  // composed line is then cut short, and the record cannot be shortened.
  bool outOfMemory() const { return outOfMemory_; }

 private:
  enum class Stage { betweenFields, inField, rest };

  void beginField();
  void endField();
  // Room for count more held bytes; null when it cannot be had.
  char* holdRoom(std::size_t count);
  void hold(std::span<const char> bytes);
  void putSpaces(std::size_t count);
  void composeHeld();

  const RunOptions options_;
  ComposedLineSink& out_;
  Stage stage_ = Stage::betweenFields;
  bool started_ = false;
  std::size_t fieldsBegun_ = 0;
  // Spaces read since the last field and not yet handed on, while not holding.
  std::size_t spaces_ = 0;
  bool holding_ = false;
  std::size_t firstHeldField_ = 0;
  ByteBlock held_;
  std::size_t heldSize_ = 0;
  bool outOfMemory_ = false;
};

// line: the record in its in-memory form, ending in '\n' when it had a line
// end, followed by scan::kPadding readable bytes. Its bytes may be changed.
// composed must hold composedCapacity(line.size()) characters. Returns the
// composed line, a view of composed, or line itself unchanged when it holds
// fewer than seven fields.
std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed);

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
