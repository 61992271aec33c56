// Finding the fields of a waypoint record: the runs of bytes other than
// spaces after "W" and its space, found from bit masks of the scanning.
#pragma once

#include <bit>
#include <cstddef>
#include <span>
#include <type_traits>

#include "filter/core_isa.h"
#include "filter/field_rules.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

// Records up to this long get the quick test of their spacing.
inline constexpr std::size_t kQuickTestLength = 2 * scan::kWideStep;

// The first position at or after from whose byte is a space (is not one,
// when flip is all ones); the text's length when there is none. For pieces
// of a long record, 64 bytes at a step.
inline std::size_t findSpace(std::span<const char> text, std::size_t from, scan::Mask64 flip = 0) {
  for (std::size_t at = from; at < text.size(); at += scan::kWideStep) {
    const scan::Mask64 hits =
        (scan::spaces(text.data() + at) ^ flip) & scan::firstBits(text.size() - at);
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return text.size();
}

inline std::size_t findNonSpace(std::span<const char> text, std::size_t from) {
  return findSpace(text, from, ~scan::Mask64{0});
}

// Finds the fields of a record, the runs of bytes other than spaces, from
// bit masks of where they begin and end, 64 bytes at a time: a field then
// costs a few bit operations and no branch that depends on its length.
// Bytes from the record's end on count as spaces, so that a field running to
// the end ends there.
class FieldFinder {
 public:
  explicit FieldFinder(std::span<const char> line) : line_(line) {
    load(0, true);
    // "W" and the space after it are no field.
    begins_ &= ~scan::Mask64{1};
    ends_ &= ~scan::Mask64{2};
  }

  // The next field's begin and end; false when the line holds no more.
  bool next(std::size_t& begin, std::size_t& end) {
    while (begins_ == 0) {
      if (!advance()) return false;
    }
    begin = base_ + static_cast<std::size_t>(std::countr_zero(begins_));
    begins_ &= begins_ - 1;
    // The line's end ends a field at the latest.
    while (ends_ == 0) {
      if (!advance()) {
        end = line_.size();
        return true;
      }
    }
    end = base_ + static_cast<std::size_t>(std::countr_zero(ends_));
    ends_ &= ends_ - 1;
    return true;
  }

 private:
  // The window after this one; it may start at the line's end, where a
  // field reaching it ends. False beyond that.
  bool advance() {
    const std::size_t next = base_ + scan::kWideStep;
    if (next > line_.size()) return false;
    load(next, (spaces_ >> (scan::kWideStep - 1)) != 0);
    return true;
  }

  // In 16-byte steps, as this is inlined into the composing (see
  // spacesOutOfLine below).
  void load(std::size_t at, bool spaceBefore) {
    base_ = at;
    spaces_ = scan::spacesInNarrowSteps(line_.data() + at) | ~scan::firstBits(line_.size() - at);
    const scan::Mask64 spaceBeforeEach = spaces_ << 1 | scan::Mask64{spaceBefore};
    begins_ = ~spaces_ & spaceBeforeEach;
    ends_ = spaces_ & ~spaceBeforeEach;
  }

  std::span<const char> line_;
  std::size_t base_ = 0;
  scan::Mask64 spaces_ = 0;
  scan::Mask64 begins_ = 0;
  scan::Mask64 ends_ = 0;
};

// The spaces of a record of up to kQuickTestLength bytes, in its two
// windows, every byte from its end on counted as one: a field that runs to
// the end ends there, and the end makes a pair of spaces.
struct RecordSpaces {
  scan::Mask64 low = 0;
  scan::Mask64 high = 0;
};

inline RecordSpaces spacesOf(std::span<const char> line) {
  RecordSpaces spaces;
  spaces.low = scan::spaces(line.data()) | ~scan::firstBits(line.size());
  spaces.high = line.size() > scan::kWideStep ? scan::spaces(line.data() + scan::kWideStep) |
                                                    ~scan::firstBits(line.size() - scan::kWideStep)
                                              : ~scan::Mask64{0};
  return spaces;
}

// The same out of line, for composing: its wide vectors would otherwise
// make GCC realign the composing's stack frame to 32 bytes, and give up a
// register to it, for every record. Static, so that each file that calls it
// has its own copy: GCC then knows which registers it leaves alone, and the
// composing keeps more in registers across the call (0.4 % fewer
// instructions per record than with one shared copy).
[[gnu::noinline, maybe_unused]] static RecordSpaces spacesOutOfLine(std::span<const char> line) {
  return spacesOf(line);
}

// The bits from the first field's first byte on: "W" and two spaces before it.
inline constexpr scan::Mask64 kFromFirstField = ~scan::Mask64{0b111};

// Whether the record is "W", two spaces, then seven fields one space apart.
inline bool singleSpaced(const RecordSpaces& spaces) {
  constexpr scan::Mask64 kStart = 0b0110;
  if ((spaces.low & 0b1111) != kStart) return false;
  // A space after a space ends the single spacing: a wider gap, an empty
  // field or the record's end. The seven fields must have ended before it,
  // each at one of the spaces counted here.
  const scan::Mask64 low = spaces.low & kFromFirstField;
  const scan::Mask64 lowPairs = low & low << 1;
  const scan::Mask64 highPairs = spaces.high & (spaces.high << 1 | low >> (scan::kWideStep - 1));
  const auto lowSingle = static_cast<std::size_t>(std::countr_zero(lowPairs));
  const std::size_t highSingle =
      lowPairs != 0 ? 0 : static_cast<std::size_t>(std::countr_zero(highPairs));
  const auto fieldEnds = std::popcount(low & scan::firstBits(lowSingle)) +
                         std::popcount(spaces.high & scan::firstBits(highSingle));
  return static_cast<std::size_t>(fieldEnds) >= kWaypointFields;
}

// The fields of a record that singleSpaced() accepts: each ends at the next
// space, or at the record's end, and the next begins one byte later. Most
// records are such; they are spared FieldFinder's second bit search per
// field and its loading of windows on the way.
class SingleSpacedFields {
 public:
  explicit SingleSpacedFields(const RecordSpaces& spaces)
      : spaces_(spaces.low & kFromFirstField), later_(spaces.high) {}

  bool next(std::size_t& begin, std::size_t& end) {
    begin = end_ + 1;
    if (spaces_ == 0) {
      spaces_ = later_;
      base_ = scan::kWideStep;
    }
    end = base_ + static_cast<std::size_t>(std::countr_zero(spaces_));
    spaces_ &= spaces_ - 1;
    end_ = end;
    return true;
  }

 private:
  scan::Mask64 spaces_;
  scan::Mask64 later_;
  std::size_t base_ = 0;
  std::size_t end_ = 2;  // the second space after "W"
};

// The fields from the kIndex'th on, each with its index known when
// compiling; end is where the last field found ended.
template <std::size_t kIndex, typename Fields, typename Visit>
[[gnu::always_inline]] inline bool walkFieldsFrom(std::span<char> line, Fields& fields,
                                                  std::size_t& end, Visit& visit) {
  if constexpr (kIndex == kWaypointFields) {
    return true;
  } else {
    std::size_t begin = 0;
    if (!fields.next(begin, end)) return false;
    visit(std::integral_constant<std::size_t, kIndex>{},
          std::span<char>(line.data() + begin, end - begin));
    return walkFieldsFrom<kIndex + 1>(line, fields, end, visit);
  }
}

// Walks the record's seven fields in order: visit(index, field) for each, with
// the field in the line, then returns where the rest begins (the space that
// ends field 7, or the line's end). Returns the line's length plus one when
// it holds fewer than seven fields; the fields before were visited by then.
// This is the one place that knows how a record is split. Inlined into its
// callers, so that their writers stay in registers.
template <typename Visit>
[[gnu::always_inline]] inline std::size_t walkFields(std::span<char> line, Visit&& visit) {
  std::size_t end = 0;
  if (line.size() <= kQuickTestLength) {
    const RecordSpaces spaces = spacesOutOfLine(line);
    if (singleSpaced(spaces)) {
      SingleSpacedFields fields(spaces);
      walkFieldsFrom<0>(line, fields, end, visit);
      return end;
    }
  }
  FieldFinder fields(line);
  return walkFieldsFrom<0>(line, fields, end, visit) ? end : line.size() + 1;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
