#include "filter/waypoint.h"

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

// The positions where the line turns from spaces to a field or back, in
// order from its third byte on: the begin of field 1, its end, the begin of
// field 2, and so on. Found from the scanning's masks of spaces, 64 bytes at a
// time, so that each byte is looked at once however the fields fall.
struct FieldBounds {
  static constexpr std::size_t kWanted = 2 * kWaypointFields;
  std::array<std::size_t, kWanted> at;
  std::size_t count = 0;
};

FieldBounds findFieldBounds(std::span<const char> line) {
  FieldBounds bounds;
  // "W" and the space after it count as spaces, so that the first change is
  // the begin of field 1.
  scan::Mask64 before = 0b11;
  bool previousIsSpace = true;
  for (std::size_t window = 0; window < line.size(); window += scan::kWideStep) {
    const scan::Mask64 inLine = scan::firstBits(line.size() - window);
    const scan::Mask64 spaces = (scan::spaces(line.data() + window) | before) & inLine;
    scan::Mask64 changes = (spaces ^ ((spaces << 1) | scan::Mask64{previousIsSpace})) & inLine;
    while (changes != 0) {
      bounds.at[bounds.count++] = window + static_cast<std::size_t>(std::countr_zero(changes));
      if (bounds.count == FieldBounds::kWanted) return bounds;
      changes &= changes - 1;
    }
    previousIsSpace = (spaces >> (scan::kWideStep - 1)) != 0;
    before = 0;
  }
  return bounds;
}

}  // namespace

bool splitWaypointRecord(std::span<char> line, WaypointRecord& record) {
  const FieldBounds bounds = findFieldBounds(line);
  // Field 7 may run to the end of the line; the fields before it may not.
  if (bounds.count < FieldBounds::kWanted - 1) return false;
  for (std::size_t i = 0; i < kWaypointFields; ++i) {
    const std::size_t begin = bounds.at[2 * i];
    const std::size_t end = 2 * i + 1 < bounds.count ? bounds.at[2 * i + 1] : line.size();
    record.fields[i] = line.subspan(begin, end - begin);
  }
  const std::size_t restBegin =
      bounds.count == FieldBounds::kWanted ? bounds.at.back() : line.size();
  record.rest = {line.data() + restBegin, line.size() - restBegin};
  return true;
}

void shortenFields(WaypointRecord& record, const RunOptions& options) {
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
