#include "filter/trim.h"

#include <cstddef>

#include "filter/byte_words.h"

namespace dravnik {
namespace {

using byte_words::afterLastFlagged;
using byte_words::bytesNotEqualTo;
using byte_words::firstFlagged;
using byte_words::fromByte;
using byte_words::kWordBytes;
using byte_words::load;
using byte_words::nonDigitBytes;
using byte_words::Word;

using trim_detail::isDigit;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct NonDigits {
  std::size_t first = kNone;  // position of the first, kNone when there is none
  bool several = false;
};

// Records the flagged bytes of the word that starts at position at.
void note(NonDigits& found, Word flags, std::size_t at) {
  if (flags == 0) return;
  found.several = found.first != kNone || (flags & (flags - 1)) != 0;
  if (found.first == kNone) found.first = at + firstFlagged(flags);
}

// The bytes of text that are not digits: where the first is, and whether
// there are more. Eight bytes at a time: a loop that branched on every digit
// made trimming a third of the time of a whole run.
NonDigits findNonDigits(std::span<const char> text) {
  NonDigits found;
  if (text.size() < kWordBytes) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (isDigit(text[i])) continue;
      found.several = found.first != kNone;
      if (found.first == kNone) found.first = i;
    }
    return found;
  }
  for (std::size_t at = 0; at < text.size(); at += kWordBytes) {
    std::size_t seen = 0;
    if (text.size() - at < kWordBytes) {
      // The last word ends with the text and overlaps bytes already looked at.
      seen = at + kWordBytes - text.size();
      at = text.size() - kWordBytes;
    }
    note(found, fromByte(nonDigitBytes(load(text.data() + at)), seen), at);
  }
  return found;
}

// Number of '0' characters that text ends with.
std::size_t countTrailingZeroChars(std::span<const char> text) {
  std::size_t count = 0;
  for (; text.size() - count >= kWordBytes; count += kWordBytes) {
    const Word flags = bytesNotEqualTo(load(text.data() + text.size() - count - kWordBytes), '0');
    if (flags != 0) return count + afterLastFlagged(flags);
  }
  while (count < text.size() && text[text.size() - 1 - count] == '0') ++count;
  return count;
}

}  // namespace

namespace trim_detail {

// The non-digits are found a word at a time rather than by a loop over the
// bytes, whose exits depend on the data and are hard to predict.
std::span<char> trimTrailingZeros(std::span<char> field) {
  const std::size_t signLength = field[0] == '+' || field[0] == '-' ? 1 : 0;
  const std::span<char> unsignedPart = field.subspan(signLength);
  // A plain decimal number: besides the sign, one point and at least one digit.
  const NonDigits others = findNonDigits(unsignedPart);
  const bool plainDecimal = others.first != kNone && !others.several &&
                            unsignedPart[others.first] == '.' && unsignedPart.size() > 1;
  if (!plainDecimal) return field;

  // The point is no '0', so the zeros end at the point at the latest.
  const std::size_t point = signLength + others.first;
  std::size_t end = field.size() - countTrailingZeroChars(field);
  if (end == point + 1) end = point;  // no decimal left: the point goes too

  const bool digitBeforePoint = others.first > 0;
  if (end == point && !digitBeforePoint) {
    // Only a sign or nothing is left of ".00" or "-.0": the value is zero.
    field[0] = '0';
    return field.first(1);
  }
  return field.first(end);
}

}  // namespace trim_detail
}  // namespace dravnik
