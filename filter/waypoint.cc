#include "filter/waypoint.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "filter/field_rules.h"
#include "filter/record_fields.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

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

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
