// A waypoint record composed as its pieces come: one too long to be held
// whole, or to be composed in one block.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/byte_block.h"
#include "filter/core_isa.h"
#include "filter/filter.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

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
  // After finish(): whether the record was composed with two spaces after
  // its letter where it had one.
  bool spaceAdded() const { return stage_ == Stage::rest && oneSpaceAfterLetter_; }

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
  bool oneSpaceAfterLetter_ = false;
  std::size_t firstHeldField_ = 0;
  ByteBlock held_;
  std::size_t heldSize_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
