#include "filter/waypoint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <utility>

#include "filter/trim.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

// What each field of the record becomes (the fields in their order, 1 to 7).
enum class FieldRule { keep, coordinate, date, time, altitude };
constexpr std::array<FieldRule, kWaypointFields> kFieldRules = {
    FieldRule::keep,        // name
    FieldRule::keep,        // the field after the name
    FieldRule::coordinate,  // latitude
    FieldRule::coordinate,  // longitude
    FieldRule::date,        // date
    FieldRule::time,        // time
    FieldRule::altitude,    // altitude
};

// Whether the options ask for fields of this rule to be changed.
constexpr bool changes(FieldRule rule, const RunOptions& options) {
  switch (rule) {
    case FieldRule::coordinate:
    case FieldRule::altitude:
      return options.trimNumbers;
    case FieldRule::date:
      return options.replaceDate;
    case FieldRule::time:
      return options.replaceTime;
    case FieldRule::keep:
      break;
  }
  return false;
}

// Whether the shortened form of a field of this rule, where the options
// change it, owes nothing to the field's bytes: such a field is not copied
// before it is shortened.
constexpr bool replacesWholeField(FieldRule rule) {
  return rule == FieldRule::date || rule == FieldRule::time;
}

// Writes the field's shortened form's changed bytes to out, which holds a
// copy of the field (or is the field itself; or anything, where the rule
// replaces the whole field), and returns its length. A template, so that
// each field's rule is settled when compiling.
template <FieldRule kRule>
[[gnu::always_inline]] inline std::size_t shortenInto(std::span<const char> field, char* out,
                                                      const RunOptions& options) {
  if (!changes(kRule, options)) return field.size();
  if constexpr (kRule == FieldRule::coordinate) {
    return shortenCoordinateInto(field, out);
  } else if constexpr (kRule == FieldRule::date) {
    out[0] = 'D';
    return 1;
  } else if constexpr (kRule == FieldRule::time) {
    out[0] = 'T';
    return 1;
  } else if constexpr (kRule == FieldRule::altitude) {
    return shortenNumberInto(field, out);
  } else {
    return field.size();
  }
}

// The same in place, for a field whose index is known only when running.
std::span<char> shortenedAt(std::size_t index, std::span<char> field, const RunOptions& options) {
  char* const out = field.data();
  switch (kFieldRules[index]) {
    case FieldRule::coordinate:
      return field.first(shortenInto<FieldRule::coordinate>(field, out, options));
    case FieldRule::date:
      return field.first(shortenInto<FieldRule::date>(field, out, options));
    case FieldRule::time:
      return field.first(shortenInto<FieldRule::time>(field, out, options));
    case FieldRule::altitude:
      return field.first(shortenInto<FieldRule::altitude>(field, out, options));
    case FieldRule::keep:
      break;
  }
  return field;
}

// The first position at or after from whose byte is a space (is not one,
// when flip is all ones); the text's length when there is none. For pieces
// of a long record, 64 bytes at a step.
std::size_t findSpace(std::span<const char> text, std::size_t from, scan::Mask64 flip = 0) {
  for (std::size_t at = from; at < text.size(); at += scan::kWideStep) {
    const scan::Mask64 hits =
        (scan::spaces(text.data() + at) ^ flip) & scan::firstBits(text.size() - at);
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return text.size();
}

std::size_t findNonSpace(std::span<const char> text, std::size_t from) {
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

RecordSpaces spacesOf(std::span<const char> line) {
  RecordSpaces spaces;
  spaces.low = scan::spaces(line.data()) | ~scan::firstBits(line.size());
  spaces.high = line.size() > scan::kWideStep ? scan::spaces(line.data() + scan::kWideStep) |
                                                    ~scan::firstBits(line.size() - scan::kWideStep)
                                              : ~scan::Mask64{0};
  return spaces;
}

// The same out of line, for composing: its wide vectors would otherwise
// make GCC realign the composing's stack frame to 32 bytes, and give up a
// register to it, for every record.
[[gnu::noinline]] RecordSpaces spacesOutOfLine(std::span<const char> line) {
  return spacesOf(line);
}

// The bits from the first field's first byte on: "W" and two spaces before it.
constexpr scan::Mask64 kFromFirstField = ~scan::Mask64{0b111};

// Whether the record is "W", two spaces, then seven fields one space apart.
bool singleSpaced(const RecordSpaces& spaces) {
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

// Writes a composed line into a block that has composedCapacity() room for
// it. Each field is shortened in its copy, so that the source line stays as
// it was when the record turns out to hold fewer than seven fields; the
// shortening reads the source field.
class BlockWriter {
 public:
  explicit BlockWriter(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(std::string_view text) {
    if (text.size() <= scan::kNarrowStep) {
      scan::copy16(text.data(), out_);
    } else if (text.size() <= scan::kPadding) {
      scan::copyShort(text.data(), text.size(), out_);
    } else {
      std::memcpy(out_, text.data(), text.size());
    }
    out_ += text.size();
  }
  // copyFirst is false where the shortening writes every byte it keeps.
  template <typename Shorten>
  void putField(std::span<const char> field, bool copyFirst, Shorten shorten) {
    char* const copy = out_;
    if (copyFirst) put(std::string_view(field.data(), field.size()));
    out_ = copy + shorten(field, copy);
  }
  char* end() const { return out_; }

 private:
  char* out_;
};

// Composes the record into out: "W", two spaces, the seven fields one space
// apart as their rules make them, then the rest or a line end in its place.
// False when the record holds fewer than seven fields; out has had a part of
// the line by then.
[[gnu::always_inline]] inline bool compose(std::span<char> line, const RunOptions& asked,
                                           BlockWriter& out) {
  // A copy, which the writes into the output cannot alias: the options then
  // stay in registers.
  const RunOptions options = asked;
  out.put('W');
  out.put(' ');
  const std::size_t rest = walkFields(line, [&](auto index, std::span<char> field) {
    constexpr FieldRule kRule = kFieldRules[decltype(index)::value];
    out.put(' ');
    out.putField(field, !(replacesWholeField(kRule) && changes(kRule, options)),
                 [&options](std::span<const char> bytes, char* copy) {
                   return shortenInto<kRule>(bytes, copy, options);
                 });
  });
  if (rest > line.size()) return false;
  if (options.dropComment) {
    out.put('\n');
  } else {
    out.put(std::string_view(line.data() + rest, line.size() - rest));
  }
  return true;
}

}  // namespace

std::size_t composeWaypointRecord(std::span<char> line, const RunOptions& options,
                                  std::span<char> composed) {
  BlockWriter out(composed.data());
  if (!compose(line, options, out)) return kNotComposed;
  const auto length = static_cast<std::size_t>(out.end() - composed.data());
  assert(length + scan::kPadding <= composed.size());
  return length;
}

bool keepsWholeRecords(const RunOptions& options) {
  return !options.dropComment &&
         std::none_of(kFieldRules.begin(), kFieldRules.end(),
                      [&options](FieldRule rule) { return changes(rule, options); });
}

bool spacingIsComposed(std::span<const char> line) {
  return line.size() <= kQuickTestLength && singleSpaced(spacesOf(line));
}

std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed) {
  const std::size_t length = composeWaypointRecord(line, options, composed);
  if (length == kNotComposed) return {line.data(), line.size()};
  return {composed.data(), length};
}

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
