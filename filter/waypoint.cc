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

std::span<char> replacedBy(char letter, std::span<char> field) {
  field[0] = letter;
  return field.first(1);
}

// A template, so that each field's rule is settled when compiling.
template <FieldRule kRule>
std::span<char> shortened(std::span<char> field, const RunOptions& options) {
  if constexpr (kRule == FieldRule::coordinate) {
    return options.trimNumbers ? trimCoordinate(field) : field;
  } else if constexpr (kRule == FieldRule::date) {
    return options.replaceDate ? replacedBy('D', field) : field;
  } else if constexpr (kRule == FieldRule::time) {
    return options.replaceTime ? replacedBy('T', field) : field;
  } else if constexpr (kRule == FieldRule::altitude) {
    return options.trimNumbers ? trimNumber(field) : field;
  } else {
    return field;
  }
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
    // The line's end ends a field at the latest, so this loop stops.
    while (ends_ == 0) advance();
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

  void load(std::size_t at, bool spaceBefore) {
    base_ = at;
    spaces_ = scan::spaces(line_.data() + at) | ~scan::firstBits(line_.size() - at);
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

// The fields from the kIndex'th on, each with its index known when
// compiling; end is where the last field found ended.
template <std::size_t kIndex, typename Visit>
[[gnu::always_inline]] inline bool walkFieldsFrom(std::span<char> line, FieldFinder& fields,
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
  FieldFinder fields(line);
  std::size_t end = 0;
  return walkFieldsFrom<0>(line, fields, end, visit) ? end : line.size() + 1;
}

// Composes the record into out: "W", two spaces, the seven fields one space
// apart as their rules make them, then the rest or a line end in its place.
// False when the record holds fewer than seven fields; out has had a part of
// the line by then.
template <typename Out>
[[gnu::always_inline]] inline bool compose(std::span<char> line, const RunOptions& options,
                                           Out& out) {
  out.put('W');
  out.put(' ');
  const std::size_t rest = walkFields(line, [&](auto index, std::span<char> field) {
    out.put(' ');
    out.putField(field, [&options](std::span<char> bytes) {
      return shortened<kFieldRules[decltype(index)::value]>(bytes, options);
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

// Writes a composed line into a block that has composedCapacity() room for
// it. Each field is shortened in its copy, so that the source line stays as
// it was when the record turns out to hold fewer than seven fields.
class BlockWriter {
 public:
  explicit BlockWriter(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(std::string_view text) {
    if (text.size() <= scan::kPadding) {
      scan::copyShort(text.data(), text.size(), out_);
    } else {
      std::memcpy(out_, text.data(), text.size());
    }
    out_ += text.size();
  }
  template <typename Shorten>
  void putField(std::span<const char> field, Shorten shorten) {
    char* const copy = out_;
    put(std::string_view(field.data(), field.size()));
    out_ = copy + shorten(std::span<char>(copy, field.size())).size();
  }
  char* end() const { return out_; }

 private:
  char* out_;
};

// Hands a composed line to a ComposedLineSink; the fields are shortened in
// the source line, which the caller has checked to hold all seven.
class SinkWriter {
 public:
  explicit SinkWriter(ComposedLineSink& sink) : sink_(sink) {}
  void put(char c) { sink_.put(c); }
  void put(std::string_view text) { sink_.put(text); }
  template <typename Shorten>
  void putField(std::span<char> field, Shorten shorten) {
    const std::span<char> kept = shorten(field);
    sink_.put(std::string_view(kept.data(), kept.size()));
  }

 private:
  ComposedLineSink& sink_;
};

}  // namespace

std::size_t composeWaypointRecord(std::span<char> line, const RunOptions& options,
                                  std::span<char> composed) {
  BlockWriter out(composed.data());
  if (!compose(line, options, out)) return kNotComposed;
  const auto length = static_cast<std::size_t>(out.end() - composed.data());
  assert(length + scan::kPadding <= composed.size());
  return length;
}

bool composeWaypointRecord(std::span<char> line, const RunOptions& options, ComposedLineSink& out) {
  SinkWriter writer(out);
  return compose(line, options, writer);
}

bool holdsSevenFields(std::span<char> line) {
  return walkFields(line, [](auto, std::span<char>) {}) <= line.size();
}

bool fieldsEndWithin(std::span<char> start) {
  return walkFields(start, [](auto, std::span<char>) {}) < start.size();
}

std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed) {
  const std::size_t length = composeWaypointRecord(line, options, composed);
  if (length == kNotComposed) return {line.data(), line.size()};
  return {composed.data(), length};
}

}  // namespace dravnik
