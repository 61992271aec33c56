#include "filter/waypoint.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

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

std::span<char> shortened(FieldRule rule, std::span<char> field, const RunOptions& options) {
  switch (rule) {
    case FieldRule::coordinate:
      return options.trimNumbers ? trimCoordinate(field) : field;
    case FieldRule::date:
      return options.replaceDate ? replacedBy('D', field) : field;
    case FieldRule::time:
      return options.replaceTime ? replacedBy('T', field) : field;
    case FieldRule::altitude:
      return options.trimNumbers ? trimNumber(field) : field;
    case FieldRule::keep:
      break;
  }
  return field;
}

// The first position at or after from whose byte is a space (is not one,
// when flip is all ones); the text's length when there is none. Sixteen bytes
// at a step: most fields then take one step.
std::size_t nextSpace(std::span<const char> text, std::size_t from, scan::Mask16 flip = 0) {
  for (std::size_t at = from; at < text.size(); at += scan::kNarrowStep) {
    // A hit beyond the text's end means there is none in it.
    const scan::Mask16 hits = scan::spaces16(text.data() + at) ^ flip;
    if (hits != 0) {
      return std::min(at + static_cast<std::size_t>(std::countr_zero(hits)), text.size());
    }
  }
  return text.size();
}

std::size_t nextNonSpace(std::span<const char> text, std::size_t from) {
  // Fields are mostly one space apart.
  if (from < text.size() && text[from] != ' ') return from;
  return nextSpace(text, from, static_cast<scan::Mask16>(~scan::Mask16{0}));
}

}  // namespace

bool splitWaypointRecord(std::span<char> line, WaypointRecord& record) {
  std::size_t end = 1;  // the space after "W"
  for (std::span<char>& field : record.fields) {
    // A field before the seventh that ran to the line's end leaves no begin.
    const std::size_t begin = nextNonSpace(line, end + 1);
    if (begin >= line.size()) return false;
    end = nextSpace(line, begin);
    field = {line.data() + begin, end - begin};
  }
  record.rest = {line.data() + end, line.size() - end};
  return true;
}

void shortenFields(WaypointRecord& record, const RunOptions& options) {
  // Unrolled, so that each field's rule is settled when compiling.
#pragma GCC unroll 7
  for (std::size_t i = 0; i < kWaypointFields; ++i) {
    record.fields[i] = shortened(kFieldRules[i], record.fields[i], options);
  }
}

std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed) {
  WaypointRecord record;
  if (!splitWaypointRecord(line, record)) return {line.data(), line.size()};
  shortenFields(record, options);
  BlockWriter out(composed.data());
  composeWaypointRecord(record, options, out);
  const auto length = static_cast<std::size_t>(out.end() - composed.data());
  assert(length + scan::kPadding <= composed.size());
  return {composed.data(), length};
}

}  // namespace dravnik
