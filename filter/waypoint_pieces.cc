#include "filter/waypoint_pieces.h"

#include <algorithm>
#include <cstring>

#include "filter/field_rules.h"
#include "filter/record_fields.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

WaypointPieces::WaypointPieces(const RunOptions& options, ComposedLineSink& out)
    : options_(options), out_(out) {}

void WaypointPieces::feed(std::span<const char> piece) {
  if (outOfMemory_) return;
  std::size_t at = 0;
  if (!started_) {
    out_.put('W');
    at = 1;
    started_ = true;
  }
  while (at < piece.size() && !outOfMemory_) {
    switch (stage_) {
      case Stage::betweenFields: {
        const std::size_t begin = findNonSpace(piece, at);
        if (holding_) {
          hold(piece.subspan(at, begin - at));
        } else {
          spaces_ += begin - at;
        }
        at = begin;
        if (at < piece.size()) beginField();
        break;
      }
      case Stage::inField: {
        const std::size_t end = findSpace(piece, at);
        const std::span<const char> bytes = piece.subspan(at, end - at);
        if (holding_) {
          hold(bytes);
        } else {
          out_.put(std::string_view(bytes.data(), bytes.size()));
        }
        at = end;
        if (at < piece.size()) endField();
        break;
      }
      case Stage::rest:
        // From the space that ends the seventh field on.
        if (!options_.dropComment) out_.put(std::string_view(piece.data() + at, piece.size() - at));
        at = piece.size();
        break;
    }
  }
}

void WaypointPieces::finish() {
  if (stage_ == Stage::rest || outOfMemory_) return;
  if (stage_ == Stage::inField && fieldsBegun_ == kWaypointFields) {
    // The seventh field ran to the line's end.
    endField();
    return;
  }
  // Fewer than seven fields: the line goes out as it stands.
  if (holding_) {
    out_.put(std::string_view(held_.data(), heldSize_));
  } else {
    putSpaces(spaces_);
  }
}

// Whether the field goes out as it stands, after the spaces before it, is
// settled as it begins: the composed line has two spaces before the first
// field and one before each other, and changes only the fields whose rule
// the options ask for.
void WaypointPieces::beginField() {
  const std::size_t index = fieldsBegun_++;
  stage_ = Stage::inField;
  if (index == 0) oneSpaceAfterLetter_ = spaces_ == 1;
  if (holding_) return;
  const std::size_t spacesComposed = index == 0 ? 2 : 1;
  if (spaces_ == spacesComposed && !changes(kFieldRules[index], options_)) {
    putSpaces(spaces_);
  } else {
    holding_ = true;
    firstHeldField_ = index;
    if (char* const room = holdRoom(spaces_)) std::memset(room, ' ', spaces_);
  }
  spaces_ = 0;
}

void WaypointPieces::endField() {
  if (fieldsBegun_ < kWaypointFields) {
    stage_ = Stage::betweenFields;
    return;
  }
  stage_ = Stage::rest;
  if (holding_ && !outOfMemory_) composeHeld();
  if (options_.dropComment) out_.put('\n');
}

char* WaypointPieces::holdRoom(std::size_t count) {
  // Room for the padding the trimming may read past a field as well.
  const std::size_t needed = heldSize_ + count + scan::kPadding;
  if (needed > held_.size() && !held_.resize(std::max(needed, 2 * held_.size()))) {
    outOfMemory_ = true;
    return nullptr;
  }
  char* const room = held_.data() + heldSize_;
  heldSize_ += count;
  return room;
}

void WaypointPieces::hold(std::span<const char> bytes) {
  if (char* const room = holdRoom(bytes.size())) std::memcpy(room, bytes.data(), bytes.size());
}

void WaypointPieces::putSpaces(std::size_t count) {
  static constexpr std::string_view kSpaces = "                                ";
  for (; count > kSpaces.size(); count -= kSpaces.size()) out_.put(kSpaces);
  out_.put(kSpaces.substr(0, count));
}

// The held fields, from firstHeldField_ to the seventh, as the composed line
// has them.
void WaypointPieces::composeHeld() {
  const std::span<char> held(held_.data(), heldSize_);
  if (firstHeldField_ == 0) out_.put(' ');  // "W" is followed by two spaces
  std::size_t end = 0;
  for (std::size_t index = firstHeldField_; index < kWaypointFields; ++index) {
    const std::size_t begin = findNonSpace(held, end);
    end = findSpace(held, begin);
    const std::span<char> kept = shortenedAt(index, held.subspan(begin, end - begin), options_);
    out_.put(' ');
    out_.put(std::string_view(kept.data(), kept.size()));
  }
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
