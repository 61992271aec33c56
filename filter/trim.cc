#include "filter/trim.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dravnik {
namespace {

// The numbers of a waypoint record are short (ten decimals at most, as a
// rule), and this is the inner loop of the rewriting: their bytes are
// classified eight at a time in a 64-bit word, with no branch per byte.
// A classification sets the high bit of each byte that it flags.
using Word = std::uint64_t;
constexpr std::size_t kWordBytes = sizeof(Word);
constexpr Word kEveryByte = 0x0101010101010101;
constexpr Word kHighBits = 0x8080808080808080;
constexpr Word kLowBits = ~kHighBits;

Word load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Flags the bytes that are not '0' to '9'. The additions work on seven bits
// per byte, so no carry crosses into the next byte.
Word nonDigitBytes(Word word) {
  const Word low = word & kLowBits;
  const Word atLeastZero = low + kEveryByte * (0x80 - '0');
  const Word aboveNine = low + kEveryByte * (0x80 - '9' - 1);
  const Word digits = atLeastZero & ~aboveNine & ~word & kHighBits;
  return digits ^ kHighBits;
}

// Flags the bytes that are not the character '0'.
Word nonZeroCharBytes(Word word) {
  const Word difference = word ^ (kEveryByte * '0');
  return (((difference & kLowBits) + kLowBits) | difference) & kHighBits;
}

// Flags of the bytes from the first'th (in memory order) on.
Word fromByte(Word flags, std::size_t first) {
  const int bits = static_cast<int>(8 * first);
  if constexpr (std::endian::native == std::endian::little) return flags >> bits << bits;
  return flags << bits >> bits;
}

// Position of the first flagged byte in memory order; flags must not be 0.
std::size_t firstFlagged(Word flags) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(flags) / 8;
  return std::countl_zero(flags) / 8;
}

// Number of bytes after the last flagged byte; flags must not be 0.
std::size_t afterLastFlagged(Word flags) {
  if constexpr (std::endian::native == std::endian::little) return std::countl_zero(flags) / 8;
  return std::countr_zero(flags) / 8;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
// there are more.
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
    const Word flags = nonZeroCharBytes(load(text.data() + text.size() - count - kWordBytes));
    if (flags != 0) return count + afterLastFlagged(flags);
  }
  while (count < text.size() && text[text.size() - 1 - count] == '0') ++count;
  return count;
}

}  // namespace

std::span<char> trimNumber(std::span<char> field) {
  const std::size_t signLength = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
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

std::span<char> trimCoordinate(std::span<char> field) {
  if (field.size() < 3 || isDigit(field[field.size() - 2])) return field;

  const char hemisphere = field.back();
  const std::span<char> number = trimNumber(field.first(field.size() - 2));
  field[number.size()] = static_cast<char>(0xB0);
  field[number.size() + 1] = hemisphere;
  return field.first(number.size() + 2);
}

}  // namespace dravnik
