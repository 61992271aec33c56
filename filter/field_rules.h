// What each of the seven fields of a waypoint record becomes under the
// options, and each rule's shortening of a field: the one table that both the
// composing of a whole record (waypoint.cc) and of a record in pieces
// (waypoint_pieces.cc) follow.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "filter/core_isa.h"
#include "filter/filter.h"
#include "filter/trim.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

inline constexpr std::size_t kWaypointFields = 7;

// What each field of the record becomes (the fields in their order, 1 to 7).
enum class FieldRule { keep, coordinate, date, time, altitude };
inline constexpr std::array<FieldRule, kWaypointFields> kFieldRules = {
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
inline std::span<char> shortenedAt(std::size_t index, std::span<char> field,
                                   const RunOptions& options) {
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

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
