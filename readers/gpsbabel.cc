// How GPSBabel 1.7 reads a waypoint file in the CompeGPS layout (its format
// "compegps"): which records it takes as waypoints, and which make it end the
// run with an error, after which it writes nothing at all.
//
// GPSBabel takes the file line by line. A line ends at LF, CR LF, a lone CR
// or a Ctrl-Z (0x1A); a Ctrl-Z where a line would begin ends the file, and a
// NUL byte ends what is read of a line. A file whose first character is a
// UTF-16 byte order mark is read as UTF-16 from there on. A line is trimmed
// of bytes up to the space (0x20) at both ends, a line without a space is
// passed over, and the first byte names the record, the rest after the first
// space its fields:
//   G  the datum: one that GPSBabel does not know ends the run;
//   U  the coordinate system: anything but a leading "1" ends the run;
//   R  a route: every W record after it is a route point, not a waypoint;
//   W  a waypoint; a latitude or longitude that GPSBabel cannot fold into
//      ±90° and ±180° ends the run;
//   w  the waypoint's symbol: before any W or T record it ends the run;
//   T  a track point.
// Other records are passed over. A file that starts with the bytes 1F 8B
// GPSBabel reads through zlib as gzip; such a file counts here as one it
// cannot read, as any that is not a whole gzip stream is.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "readers/gpsbabel_datums.h"
#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_values.h"
#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {

// ---------------------------------------------------------------------------
// Numbers as strtod() reads them.

namespace gpsbabel {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool isPoint(char c, bool commaIsPoint) { return c == '.' || (commaIsPoint && c == ','); }

// An unsigned integer of up to kLimbs 32-bit limbs, least significant first:
// room for any number the exact rounding of a decimal compares.
class BigNumber {
 public:
  static constexpr std::size_t kLimbs = 128;

  explicit BigNumber(std::uint64_t value) {
    while (value != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  // False where the result does not fit.
  bool multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    return pushCarry(carry);
  }

  bool multiplyByPowerOfFive(long exponent) {
    constexpr std::uint32_t kFiveToThe13 = 1220703125;
    for (; exponent >= 13; exponent -= 13) {
      if (!multiplyAdd(kFiveToThe13, 0)) return false;
    }
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    return multiplyAdd(rest, 0);
  }

  bool shiftLeft(long bits) {
    if (size_ == 0) return true;
    const auto limbs = static_cast<std::size_t>(bits / 32);
    const auto within = static_cast<unsigned>(bits % 32);
    if (size_ + limbs + 1 > kLimbs) return false;
    if (within != 0) {
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < size_; ++i) {
        const std::uint32_t limb = limbs_[i];
        limbs_[i] = (limb << within) | carry;
        carry = limb >> (32 - within);
      }
      if (!pushCarry(carry)) return false;
    }
    if (limbs != 0) {
      std::copy_backward(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(size_),
                         limbs_.begin() + static_cast<std::ptrdiff_t>(size_ + limbs));
      std::fill_n(limbs_.begin(), limbs, 0U);
      size_ += limbs;
    }
    return true;
  }

  friend int compare(const BigNumber& a, const BigNumber& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  bool pushCarry(std::uint64_t carry) {
    if (carry == 0) return true;
    if (size_ == kLimbs) return false;
    limbs_[size_++] = static_cast<std::uint32_t>(carry);
    return true;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t size_ = 0;
};

// A decimal's significant digits and the power of ten they stand at. Beyond
// kKeptDigits only whether a dropped digit was nonzero counts: the exact
// value of a point halfway between two doubles has at most 767 significant
// digits, so the digits kept decide on which side of it the decimal lies.
struct Decimal {
  static constexpr int kKeptDigits = 780;
  std::string_view mantissa;  // its digits and point, to read them once more
  int count = 0;              // digits kept, the last one nonzero
  long exponent = 0;          // value = digits × 10^exponent
  bool dropped = false;       // a nonzero digit beyond those kept
  std::uint64_t leading = 0;  // the first min(count, 19) digits as a number
};

// Takes a mantissa's digits one by one into a Decimal and, where given, the
// digits it keeps into a BigNumber.
class DecimalReader {
 public:
  DecimalReader(Decimal& decimal, BigNumber* digits) : decimal_(decimal), digits_(digits) {}

  void digit(int value, bool inFraction) {
    if (!seen_) {
      if (value == 0) {
        if (inFraction) --decimal_.exponent;
        return;
      }
      seen_ = true;
    }
    if (value == 0) {
      ++(inFraction ? zerosInFraction_ : zerosInInteger_);
      return;
    }
    for (; zerosInInteger_ > 0; --zerosInInteger_) keep(0, false);
    for (; zerosInFraction_ > 0; --zerosInFraction_) keep(0, true);
    keep(value, inFraction);
  }

  // Trailing zeros of the integer part multiply; those of the fraction do not.
  void finish() { decimal_.exponent += zerosInInteger_; }

 private:
  void keep(int value, bool inFraction) {
    if (decimal_.count < Decimal::kKeptDigits) {
      ++decimal_.count;
      if (decimal_.count <= 19) {
        decimal_.leading = decimal_.leading * 10 + static_cast<unsigned>(value);
      }
      if (digits_ != nullptr) digits_->multiplyAdd(10, static_cast<std::uint32_t>(value));
      if (inFraction) --decimal_.exponent;
    } else {
      decimal_.dropped = decimal_.dropped || value != 0;
      if (!inFraction) ++decimal_.exponent;
    }
  }

  Decimal& decimal_;
  BigNumber* digits_;
  bool seen_ = false;
  long zerosInInteger_ = 0;
  long zerosInFraction_ = 0;
};

// Reads the digits and the point at the start of text; returns where they
// end, 0 where no digit stands there.
std::size_t readMantissa(std::string_view text, bool commaIsPoint, DecimalReader& reader) {
  bool inFraction = false;
  bool any = false;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isPoint(c, commaIsPoint) && !inFraction) {
      inFraction = true;
      continue;
    }
    if (!isDigit(c)) break;
    any = true;
    reader.digit(c - '0', inFraction);
  }
  reader.finish();
  return any ? at : 0;
}

constexpr long kExponentLimit = 100000;  // far beyond where a double ends

// Reads an exponent's digits at text[at] (a sign first allowed); leaves at
// where it was when no digit follows, as strtod does.
long scanExponent(std::string_view text, std::size_t& at) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isDigit(text[i])) return 0;
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = std::min(kExponentLimit, value * 10 + (text[i] - '0'));
  }
  at = i;
  return negative ? -value : value;
}

// A mantissa m × 2^binaryExponent (m nonzero), with sticky telling of nonzero
// bits below m, rounded to the nearest double, ties to even.
double roundBinary(std::uint64_t m, long binaryExponent, bool sticky) {
  const int leadingZeros = std::countl_zero(m);
  m <<= leadingZeros;
  binaryExponent -= leadingZeros;
  const long top = binaryExponent + 63;  // value in [2^top, 2^(top+1))
  if (top > 1023) return std::numeric_limits<double>::infinity();
  const long bits = top >= -1022 ? 53 : top + 1075;  // fewer below the normal range
  if (bits <= 0) {
    // Below half the least subnormal, or exactly half of it: a tie to 0.
    const bool aboveHalf = bits == 0 && (m != (std::uint64_t{1} << 63) || sticky);
    return aboveHalf ? std::numeric_limits<double>::denorm_min() : 0.0;
  }
  const auto shift = static_cast<unsigned>(64 - bits);
  std::uint64_t kept = m >> shift;
  const std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return std::ldexp(static_cast<double>(kept), static_cast<int>(binaryExponent + shift));
}

double scanHexadecimal(std::string_view text, bool commaIsPoint) {
  std::uint64_t m = 0;
  int digits = 0;
  long binaryExponent = 0;
  bool sticky = false;
  bool any = false;
  bool inFraction = false;
  std::size_t at = 2;  // past "0x"
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isPoint(c, commaIsPoint) && !inFraction) {
      inFraction = true;
      continue;
    }
    const int value = hexValue(c);
    if (value < 0) break;
    any = true;
    if (digits < 16) {
      m = m * 16 + static_cast<unsigned>(value);
      if (m != 0) ++digits;
      if (inFraction) binaryExponent -= 4;
    } else {
      sticky = sticky || value != 0;
      if (!inFraction) binaryExponent += 4;
    }
  }
  if (!any) return 0.0;  // "0x" without a digit: strtod reads the 0 alone
  if (at < text.size() && (text[at] == 'p' || text[at] == 'P')) {
    ++at;
    binaryExponent += scanExponent(text, at);
  }
  return m == 0 ? 0.0 : roundBinary(m, binaryExponent, sticky);
}

// Compares the decimal, its kept digits given, with b × 2^k exactly.
int compareExactly(const Decimal& decimal, const BigNumber& digits, std::uint64_t b, long k,
                   bool& fits) {
  BigNumber left = digits;
  BigNumber right(b);
  long twoLeft = 0;
  long twoRight = k;
  if (decimal.exponent >= 0) {
    fits = fits && left.multiplyByPowerOfFive(decimal.exponent);
    twoLeft = decimal.exponent;
  } else {
    fits = fits && right.multiplyByPowerOfFive(-decimal.exponent);
    twoRight -= decimal.exponent;
  }
  fits = fits && (twoLeft >= twoRight ? left.shiftLeft(twoLeft - twoRight)
                                      : right.shiftLeft(twoRight - twoLeft));
  const int order = compare(left, right);
  return order == 0 && decimal.dropped ? 1 : order;
}

// A double as m × 2^q, m an integer below 2^53.
struct Binary {
  std::uint64_t m;
  long q;
};

Binary binaryOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto biased = static_cast<long>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Within a few units in the last place.
double approximate(const Decimal& decimal) {
  double value = static_cast<double>(decimal.leading);
  long exponent = decimal.exponent + std::max(0, decimal.count - 19);
  while (exponent != 0) {
    const long step = std::clamp(exponent, -22L, 22L);
    const double power = kPowersOfTen[static_cast<std::size_t>(std::abs(step))];
    value = step > 0 ? value * power : value / power;
    exponent -= step;
  }
  return value;
}

// The nearest double, found from a close guess by exact comparisons with the
// points halfway to its neighbours.
double roundExactly(const Decimal& decimal, bool commaIsPoint) {
  BigNumber digits(0);
  Decimal again;
  DecimalReader reader(again, &digits);
  readMantissa(decimal.mantissa, commaIsPoint, reader);
  double z = approximate(decimal);
  if (std::isinf(z)) z = std::numeric_limits<double>::max();
  for (int step = 0; step < 64; ++step) {
    const Binary here = binaryOf(z);
    const bool odd = (here.m & 1) != 0;
    bool fits = true;
    const int above = compareExactly(decimal, digits, 2 * here.m + 1, here.q - 1, fits);
    if (!fits) return z;
    if (above > 0 || (above == 0 && odd)) {
      z = std::nextafter(z, std::numeric_limits<double>::infinity());
      if (std::isinf(z)) return z;
      continue;
    }
    if (z == 0.0) return z;
    const bool powerOfTwo = here.m == (std::uint64_t{1} << 52) && here.q > -1074;
    const int below = powerOfTwo
                          ? compareExactly(decimal, digits, 4 * here.m - 1, here.q - 2, fits)
                          : compareExactly(decimal, digits, 2 * here.m - 1, here.q - 1, fits);
    if (!fits) return z;
    if (below < 0 || (below == 0 && odd)) {
      z = std::nextafter(z, 0.0);
      continue;
    }
    return z;
  }
  return z;
}

double valueOf(const Decimal& decimal, bool commaIsPoint) {
  if (decimal.count == 0) return 0.0;
  const long magnitude = decimal.count + decimal.exponent;  // value < 10^magnitude
  if (magnitude > 310) return std::numeric_limits<double>::infinity();
  if (magnitude < -324) return 0.0;  // below half the least subnormal
  // Both factors exact, so one rounding: the nearest double.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (decimal.count <= 19 && !decimal.dropped && decimal.leading <= kExactLimit &&
      decimal.exponent >= -22 && decimal.exponent <= 22) {
    const auto mantissa = static_cast<double>(decimal.leading);
    const double power = kPowersOfTen[static_cast<std::size_t>(std::abs(decimal.exponent))];
    return decimal.exponent >= 0 ? mantissa * power : mantissa / power;
  }
  return roundExactly(decimal, commaIsPoint);
}

}  // namespace

namespace {

// The common number: at most 19 digits from the first nonzero one on, and an
// exponent that keeps it within Clinger's exact case. False where the number
// needs the full reading.
bool scanShortNumber(std::string_view text, bool commaIsPoint, double& value) {
  std::uint64_t mantissa = 0;
  int digits = 0;
  long exponent = 0;
  bool inFraction = false;
  bool any = false;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isDigit(c)) {
      any = true;
      if (mantissa == 0 && c == '0') {
        if (inFraction) --exponent;
        continue;
      }
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      if (inFraction) --exponent;
    } else if (isPoint(c, commaIsPoint) && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!any) {
    value = 0.0;
    return true;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    exponent += scanExponent(text, at);
  }
  if (mantissa == 0) {
    value = 0.0;
    return true;
  }
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (mantissa > kExactLimit || exponent < -22 || exponent > 22) return false;
  const auto exact = static_cast<double>(mantissa);
  const double power = kPowersOfTen[static_cast<std::size_t>(std::abs(exponent))];
  value = exponent >= 0 ? exact * power : exact / power;
  return true;
}

}  // namespace

double scanNumber(std::string_view text, bool commaIsPoint) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return scanHexadecimal(text, commaIsPoint);
  }
  double value = 0;
  if (scanShortNumber(text, commaIsPoint, value)) return value;
  Decimal decimal;
  DecimalReader reader(decimal, nullptr);
  std::size_t at = readMantissa(text, commaIsPoint, reader);
  if (at == 0) return 0.0;
  decimal.mantissa = text.substr(0, at);
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    decimal.exponent += scanExponent(text, at);
  }
  return valueOf(decimal, commaIsPoint);
}

// ---------------------------------------------------------------------------
// Coordinates as human_to_dec() reads them.

namespace {

constexpr double kUnset = 999;  // also what a field's "999" reads as

// Numbers above 360 GPSBabel takes for degrees and minutes run together
// (4716.5 for 47° 16.5').
double degreesOfDegreesAndMinutes(double value) {
  const double hundreds = value / 100.0;
  // GPSBabel truncates to an int: beyond its range x86-64 gives INT_MIN.
  constexpr double kIntLimit = 2147483648.0;
  const double degrees = hundreds < kIntLimit ? std::trunc(hundreds) : -kIntLimit;
  const double minutes = ((hundreds - degrees) * 100.0) / 60.0;
  return degrees + minutes;
}

using Parts = std::array<double, 3>;  // degrees, minutes, seconds

constexpr Parts kNoParts = {kUnset, kUnset, kUnset};

constexpr bool isNumberByte(char c) { return isDigit(c) || c == '.' || c == ','; }

// The parts of a field: numbers go into the parts of the axis a letter
// (N S E W) named, or into unnamed parts that a later letter claims.
class CoordinateReader {
 public:
  void read(std::string_view field) {
    for (std::size_t at = 0; at < field.size();) {
      const char c = field[at];
      if (isNumberByte(c)) {
        (*target_)[slot_] = scanNumber(field.substr(at), true);
        while (at < field.size() && isNumberByte(field[at])) ++at;
        continue;
      }
      ++at;
      switch (c) {
        case 'n':
        case 'N':
          name(latitude_, latitudeSign_, 1);
          break;
        case 's':
        case 'S':
          name(latitude_, latitudeSign_, -1);
          break;
        case 'e':
        case 'E':
          name(longitude_, longitudeSign_, 1);
          break;
        case 'w':
        case 'W':
          name(longitude_, longitudeSign_, -1);
          break;
        case '-':
          unnamedSign_ = -1;
          break;
        default:
          nextSlot();
      }
    }
  }

  double value(Axis axis) {
    if (latitude_[0] == kUnset && longitude_[0] == kUnset) {
      (axis == Axis::latitude ? latitude_ : longitude_) = unnamed_;
      (axis == Axis::latitude ? latitudeSign_ : longitudeSign_) = unnamedSign_;
    }
    const Parts& parts = axis == Axis::latitude ? latitude_ : longitude_;
    const int sign = axis == Axis::latitude ? latitudeSign_ : longitudeSign_;
    double degrees = 0;
    if (parts[0] != kUnset) degrees = parts[0];
    if (parts[1] != kUnset) degrees += parts[1] / 60.0;
    if (parts[2] != kUnset) degrees += parts[2] / 3600.0;
    if (degrees > 360) degrees = degreesOfDegreesAndMinutes(degrees);
    if (sign != 0) degrees *= sign;
    return degrees;
  }

 private:
  // A letter takes the unnamed numbers before it for its axis, or else
  // starts that axis anew for the numbers after it.
  void name(Parts& parts, int& sign, int letterSign) {
    if (unnamed_[0] != kUnset) {
      parts = unnamed_;
      unnamed_ = kNoParts;
      target_ = &unnamed_;
    } else {
      parts = kNoParts;
      target_ = &parts;
    }
    slot_ = 0;
    sign = letterSign;
  }

  // Any other byte ends a number: the next one goes into the next part, and
  // after the third into the unnamed ones again.
  void nextSlot() {
    if ((*target_)[slot_] == kUnset) return;
    if (++slot_ > 2) {
      target_ = &unnamed_;
      slot_ = 0;
    }
  }

  Parts unnamed_ = kNoParts;
  Parts latitude_ = kNoParts;
  Parts longitude_ = kNoParts;
  int latitudeSign_ = 0;
  int longitudeSign_ = 0;
  int unnamedSign_ = 1;
  Parts* target_ = &unnamed_;
  std::size_t slot_ = 0;
};

}  // namespace

double readCoordinate(std::string_view field, Axis axis) {
  CoordinateReader reader;
  reader.read(field);
  return reader.value(axis);
}

namespace {

// What a byte is to the reading of the usual coordinate field.
enum class ByteKind : std::uint8_t { other, digit, point, comma, minus, hemisphere, space };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (char c = '0'; c <= '9'; ++c) kinds[static_cast<unsigned char>(c)] = ByteKind::digit;
  for (const char c : std::string_view("NSEWnsew")) {
    kinds[static_cast<unsigned char>(c)] = ByteKind::hemisphere;
  }
  kinds['.'] = ByteKind::point;
  kinds[','] = ByteKind::comma;
  kinds['-'] = ByteKind::minus;
  kinds[' '] = ByteKind::space;
  return kinds;
}();

ByteKind kindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

// The first byte from at on that is no digit: eight bytes at a step.
const char* skipDigits(const char* at, const char* end) {
  for (; end - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    // Each byte 0x30 to 0x39, and so still below 0x40 with 6 added.
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
    const std::uint64_t nibbles =
        (word & kHighNibbles) | (((word + 0x0606060606060606) & kHighNibbles) >> 4);
    if (nibbles != 0x3333333333333333) break;
  }
  while (at != end && isDigit(*at)) ++at;
  return at;
}

}  // namespace

const char* endOfPlainCoordinate(const char* at, const char* end, Axis axis) {
  // The usual field: one number of at most three digits before its point,
  // bytes that are no number or letter, and at most a letter at the end.
  // A minus sign changes no coordinate's distance from the range.
  while (at != end && *at == '-') ++at;
  const char* const integer = at;
  while (at != end && isDigit(*at)) ++at;
  if (at - integer > 3) return nullptr;
  // Any longitude below 1000 is kept (above 360 GPSBabel reads degrees and
  // minutes), and a latitude unless it lies from 270 to 360.
  if (at - integer == 3 && axis == Axis::latitude && integer[0] != '0' && integer[0] != '1' &&
      (integer[0] != '2' || integer[1] >= '7') && integer[0] <= '3') {
    return nullptr;
  }
  if (at != end && *at == '.') at = skipDigits(at + 1, end);
  for (; at != end; ++at) {
    switch (kindOf(*at)) {
      case ByteKind::other:
      case ByteKind::minus:
        continue;
      case ByteKind::space:
        return at;
      case ByteKind::hemisphere:
        ++at;
        return at == end || *at == ' ' ? at : nullptr;
      case ByteKind::digit:
      case ByteKind::point:
      case ByteKind::comma:
        return nullptr;
    }
  }
  return at;
}

// ---------------------------------------------------------------------------
// Datums.

namespace {

constexpr std::size_t kLongestDatumName = 34;

// The name as Qt folds its case, where every character folds to ASCII; false
// where one does not (no datum name has such a character). Besides ASCII's
// capitals only U+017F (long s) and U+212A (Kelvin sign) fold to ASCII.
bool foldName(std::string_view name, std::array<char, kLongestDatumName>& folded,
              std::size_t& length) {
  length = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    char c = name[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (name.substr(at, 2) == "\xC5\xBF") {
        c = 's';
        at += 1;
      } else if (name.substr(at, 3) == "\xE2\x84\xAA") {
        c = 'k';
        at += 2;
      } else {
        return false;
      }
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (length == folded.size()) return false;
    folded[length++] = c;
  }
  return true;
}

bool sameFolded(std::string_view folded, std::string_view name) {
  if (folded.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != folded[i]) return false;
  }
  return true;
}

}  // namespace

int lookUpDatum(std::string_view name) {
  std::array<char, kLongestDatumName> buffer{};
  std::size_t length = 0;
  if (!foldName(name, buffer, length)) return -1;
  const std::string_view folded(buffer.data(), length);
  for (const DatumAlias& alias : kDatumAliases) {
    if (sameFolded(folded, alias.name)) return alias.datum;
  }
  for (std::size_t i = 0; i < kDatums.size(); ++i) {
    if (sameFolded(folded, kDatums[i].name)) return static_cast<int>(i);
  }
  return -1;
}

Position toWgs84(Position position, int datum) {
  // GPSBabel's pi, cut short.
  constexpr double kPi = 3.141592653589;
  constexpr double kRadiansPerDegree = kPi / 180.;
  constexpr double kDegreesPerRadian = 180. / kPi;
  constexpr double kWgs84SemiMajorAxis = 6378137.0;
  constexpr double kWgs84InverseFlattening = 298.257223563;

  const Datum& from = kDatums[static_cast<std::size_t>(datum)];
  const Ellipsoid& ellipsoid = kEllipsoids[static_cast<std::size_t>(from.ellipsoid)];
  const double a = ellipsoid.semiMajorAxis;
  const double f = 1.0 / ellipsoid.inverseFlattening;
  const double wgs84F = 1.0 / kWgs84InverseFlattening;
  const double esq = 2.0 * f - f * f;
  const double bda = 1.0 - f;
  const double phi = position.latitude * kRadiansPerDegree;
  const double lambda = position.longitude * kRadiansPerDegree;
  const double da = kWgs84SemiMajorAxis - a;
  const double df = wgs84F - f;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double denominator = 1.0 - esq * (sinPhi * sinPhi);
  const double n = a / std::sqrt(denominator);
  const double m = a * ((1.0 - esq) / std::pow(denominator, 1.5));
  const double flattening = df * ((m / bda) + n * bda) * sinPhi * cosPhi;
  double axis = da * n * esq * sinPhi * cosPhi / a;
  axis += ((-from.dx * sinPhi * cosLambda - from.dy * sinPhi * sinLambda) + from.dz * cosPhi);
  // The height is 0: GPSBabel adds it to m and n all the same.
  const double dPhi = (axis + flattening) / (m + 0.0);
  const double dLambda = (-from.dx * sinLambda + from.dy * cosLambda) / ((n + 0.0) * cosPhi);
  return {(phi + dPhi) * kDegreesPerRadian, (lambda + dLambda) * kDegreesPerRadian};
}

}  // namespace gpsbabel

// ---------------------------------------------------------------------------
// The reading.

namespace {

using gpsbabel::RuleIndex;
using enum gpsbabel::RuleIndex;

constexpr std::array<Rule, kRuleCount> kRules = {{
    {"es braucht eine unkomprimierte Textdatei (eine Datei, die mit den Bytes 1F 8B beginnt, "
     "liest es als gzip)",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:172"},
    {"es braucht nach der UTF-16-Kennung (FF FE oder FE FF am Anfang) gültiges UTF-16 mit CR LF "
     "oder LF als Zeilenende",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1066"},
    {"es liest nur bis zu einem Strg-Z (Byte 1A) am Zeilenanfang, in UTF-16 bis zu einem "
     "Nullzeichen",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1174"},
    {"es liest eine Datei, die mit FF FE oder FE FF beginnt, als UTF-16", "", "",
     "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1187"},
    {"es braucht ein Kartendatum, das es kennt, etwa „G  WGS 84“", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:404"},
    {"es braucht Koordinaten in Länge und Breite („U  1“), UTM („U  0“) liest es nicht", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:412"},
    {"es braucht „U  1“ als Koordinatensystem", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:414"},
    {"es braucht vor jeder Symbolzeile („w“) eine Wegpunktzeile („W“)", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:435"},
    {"es liest W-Zeilen nach einer Routenzeile („R“) als Routenpunkte, nicht als Wegpunkte", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:427"},
    {"es braucht nach „W“ weitere Angaben in derselben Zeile (eine Zeile endet für es auch an CR "
     "und Strg-Z, ihr Text an einem Nullbyte)",
     "", "", "GPSBabel/gpsbabel@da7ae596 compegps.cc:394"},
    {"es braucht Breiten bis 270° (Zahlen über 360 liest es als Grad und Minuten, 4716 als 47° "
     "16′)",
     "", "", "GPSBabel/gpsbabel@da7ae596 waypt.cc:598"},
    {"es braucht Längen bis 540° (Zahlen über 360 liest es als Grad und Minuten, 1123 als 11° "
     "23′)",
     "", "", "GPSBabel/gpsbabel@da7ae596 waypt.cc:602"},
}};

constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trimFront(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  return text.substr(at);
}

std::string_view trimBack(std::string_view text) {
  std::size_t size = text.size();
  while (size > 0 && isBlank(text[size - 1])) --size;
  return text.substr(0, size);
}

// The first byte from at on that is 0x1A or below (where a line or its text
// may end), or bytes.size(): eight bytes at a step where the machine is
// little-endian.
std::size_t findControl(std::span<const char> bytes, std::size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // The lowest flag marks the first byte below 0x1B; flags above it may be
    // false.
    const auto below = [&](std::size_t from) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + from, sizeof word);
      return (word - kOnes * 0x1B) & ~word & kHighs;
    };
    for (; at + 16 <= bytes.size(); at += 16) {
      if ((below(at) | below(at + 8)) != 0) break;
    }
    for (; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t flags = below(at);
      if (flags != 0) return at + static_cast<std::size_t>(std::countr_zero(flags) / 8);
    }
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) <= 0x1A) return at;
  }
  return at;
}

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

// The first space from at on, or text.size(): the fields before a waypoint's
// coordinates are short.
std::size_t findSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != ' ') ++at;
  return at;
}

// The latitude and longitude fields of a waypoint record's fields (the text
// after "W" and its blanks), split at each space: the name, "A", latitude,
// longitude, ... A record without a name starts at "A".
std::array<std::string_view, 2> coordinateFields(std::string_view fields) {
  std::array<std::string_view, 2> coordinates{};
  std::size_t column = fields.substr(0, 2) == "A " ? 1 : 0;
  std::size_t at = 0;
  for (;; ++column) {
    const std::size_t space = findSpace(fields, at);
    if (column >= 2) coordinates[column - 2] = fields.substr(at, space - at);
    if (column == 3 || space == fields.size()) break;
    at = space + 1;
  }
  return coordinates;
}

// Whether the waypoint's latitude and longitude, on WGS 84, are of the usual
// kind that GPSBabel keeps, seen without reading their numbers.
bool plainlyInRange(std::string_view fields) {
  const char* at = fields.data();
  const char* const end = at + fields.size();
  // To the latitude: past the name and "A", or past "A" alone.
  for (int field = fields.substr(0, 2) == "A " ? 1 : 0; field < 2; ++field) {
    at = std::find(at, end, ' ');
    if (at == end) return true;  // no coordinates: 0 and 0
    ++at;
  }
  at = gpsbabel::endOfPlainCoordinate(at, end, gpsbabel::Axis::latitude);
  if (at == nullptr) return false;
  if (at == end) return true;
  return gpsbabel::endOfPlainCoordinate(at + 1, end, gpsbabel::Axis::longitude) != nullptr;
}

// Where GPSBabel ends the run for a waypoint's coordinates: it folds a
// latitude beyond ±90° back once by 180° and a longitude beyond ±180° by
// 360°, and fails where that does not bring them into range. NaN passes.
RuleIndex coordinateFault(gpsbabel::Position position) {
  double latitude = position.latitude;
  double longitude = position.longitude;
  if (latitude < -90) {
    latitude += 180;
  } else if (latitude > 90) {
    latitude -= 180;
  }
  if (longitude < -180) {
    longitude += 360;
  } else if (longitude > 180) {
    longitude -= 360;
  }
  if (latitude < -90 || latitude > 90) return kLatitude;
  if (longitude < -180 || longitude > 180) return kLongitude;
  return kRuleCount;
}

// A file line's first bytes, kept for a drop noted after the reading has
// passed the line.
struct HeldLine {
  std::array<char, Drop::kShownBytes + 1> bytes{};
  std::size_t size = 0;
  std::uint64_t length = 0;
  std::uint64_t number = 0;

  void hold(const Line& line) {
    size = std::min(line.bytes.size(), bytes.size());
    std::copy_n(line.bytes.data(), size, bytes.data());
    length = line.length;
    number = line.number;
  }
  Line view() const { return Line{{bytes.data(), size}, length, true, number}; }
};

// The state of reading a file that GPSBabel takes as UTF-16: the line so far,
// decoded to UTF-8 as GPSBabel holds it.
struct Utf16Text {
  enum class Waiting : std::uint8_t { nothing, lineFeed, lowSurrogate };

  explicit Utf16Text(bool bigEndian) : bigEndian(bigEndian) { text.reserve(Line::kHeldBytes); }

  void append(char32_t code) {
    std::array<char, 4> utf8{};
    std::size_t size = 0;
    if (code < 0x80) {
      utf8[size++] = static_cast<char>(code);
    } else if (code < 0x800) {
      utf8[size++] = static_cast<char>(0xC0 | (code >> 6));
      utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8[size++] = static_cast<char>(0xE0 | (code >> 12));
      utf8[size++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8[size++] = static_cast<char>(0xF0 | (code >> 18));
      utf8[size++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      utf8[size++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    length += size;
    const std::size_t room = text.capacity() - text.size();
    if (size > room) cut = true;
    text.insert(text.end(), utf8.begin(),
                utf8.begin() + static_cast<std::ptrdiff_t>(std::min(size, room)));
  }

  void clearLine() {
    text.clear();
    length = 0;
    cut = false;
    open = false;
  }

  bool bigEndian;
  int firstByte = -1;  // of a unit whose second byte is still to come
  Waiting waiting = Waiting::nothing;
  char16_t highSurrogate = 0;
  std::vector<char> text;  // the line so far, its first Line::kHeldBytes
  std::uint64_t length = 0;
  bool cut = false;   // more than text holds, or bytes unseen
  bool open = false;  // a unit of the line has been read
  HeldLine start;     // where the line began
  HeldLine last;      // the file line last read
  // A waypoint record ("W " at a file line's start) not yet known to have
  // loaded: it has, where a waypoint's line began in that file line.
  HeldLine record;
  bool recordPending = false;
};

class GpsbabelReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    if (state_ == State::failed) return;
    if (line.number == 1 && line.bytes.size() >= 2 && line.bytes[0] == '\x1F' &&
        line.bytes[1] == '\x8B') {
      // zlib reads the file as gzip: the two bytes alone as an empty one.
      if (line.length == 2 && !line.lineFeed) {
        state_ = State::stopped;
      } else {
        fail(line, kCompressed);
      }
      return;
    }
    if (state_ == State::stopped) {
      if (isWaypointRecord(line)) noteDrop(outcome_, line, kStopped);
      return;
    }
    if (utf16_) {
      readUtf16(line, 0);
      return;
    }
    readText(line);
  }

  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {
    if (utf16_ && state_ == State::reading) endUtf16();
    if (utf16_ && utf16_->recordPending && state_ != State::failed) {
      noteDrop(outcome_, utf16_->record.view(), kReadAsUtf16);
    }
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  enum class State : std::uint8_t { reading, stopped, failed };
  enum class Record : std::uint8_t { passedOver, noFields, waypoint, routePoint, other };

  // A line of bytes: GPSBabel's lines end within it at each CR and Ctrl-Z.
  void readText(const Line& line) {
    const std::span<const char> bytes = line.bytes;
    const std::size_t size = bytes.size();
    const std::uint64_t loadedBefore = outcome_.loaded;
    Record first = Record::passedOver;
    for (std::size_t begin = 0; begin <= size;) {
      std::size_t textEnd = size;
      std::size_t end = begin;
      for (;; ++end) {
        end = findControl(bytes, end);
        if (end == size || bytes[end] == '\r' || bytes[end] == '\x1A') break;
        if (bytes[end] == '\0') textEnd = std::min(textEnd, end);
      }
      if (end < size && bytes[end] == '\x1A' && end == begin) {
        state_ = State::stopped;
        break;
      }
      if (!unicodeChecked_ && begin < end && startsUtf16(line, begin)) {
        readUtf16(line, begin + 2);
        return;
      }
      if (begin < end) unicodeChecked_ = true;
      const bool openEnd = end == size && line.length > size;
      const Record record =
          readRecord({bytes.data() + begin, std::min(textEnd, end) - begin}, openEnd, line);
      if (state_ == State::failed) return;
      if (begin == 0) first = record;
      if (end == size) break;
      begin = end + 1;
    }
    if (isWaypointRecord(line) && outcome_.loaded == loadedBefore) {
      noteDrop(outcome_, line, first == Record::routePoint ? kRoutePoint : kEmptyRecord);
    }
  }

  // A UTF-16 byte order mark where GPSBabel reads its first character.
  bool startsUtf16(const Line& line, std::size_t at) {
    const auto c = static_cast<unsigned char>(line.bytes[at]);
    if (c != 0xFE && c != 0xFF) return false;
    if (at + 1 >= line.bytes.size()) return false;  // an LF, the end, or bytes unseen
    const auto next = static_cast<unsigned char>(line.bytes[at + 1]);
    if (c == 0xFF && next == 0xFE) {
      utf16_ = makeUtf16(false);
    } else if (c == 0xFE && next == 0xFF) {
      utf16_ = makeUtf16(true);
    }
    return utf16_ != nullptr;
  }

  static std::unique_ptr<Utf16Text> makeUtf16(bool bigEndian) {
    try {
      return std::make_unique<Utf16Text>(bigEndian);
    } catch (const std::bad_alloc&) {
      return nullptr;  // read on as bytes: the count is then not GPSBabel's
    }
  }

  // One record, its text as GPSBabel holds it: where openEnd, more bytes
  // follow that the reading does not see.
  Record readRecord(std::string_view text, bool openEnd, const Line& where) {
    text = trimFront(text);
    if (!openEnd) text = trimBack(text);
    if (text.empty()) return Record::passedOver;
    const std::size_t space = findSpace(text, 0);
    if (space == text.size()) {
      return text[0] == 'W' ? Record::noFields : Record::passedOver;
    }
    const std::string_view fields = trimFront(text.substr(space + 1));
    switch (text[0]) {
      case 'G':
        datum_ = gpsbabel::lookUpDatum(fields);
        if (datum_ < 0 || openEnd) fail(where, kDatum);
        return Record::other;
      case 'U':
        if (fields.empty() || fields[0] != '1') {
          fail(where, !fields.empty() && fields[0] == '0' ? kUtm : kCoordinateSystem);
        }
        return Record::other;
      case 'R':
        inRoute_ = true;
        return Record::other;
      case 'W':
        return readWaypoint(fields, where);
      case 'w':
        if (!haveWaypoint_) fail(where, kSymbolFirst);
        return Record::other;
      case 'T':
        haveWaypoint_ = true;
        return Record::other;
      default:
        return Record::other;
    }
  }

  Record readWaypoint(std::string_view fields, const Line& where) {
    haveWaypoint_ = true;
    if (inRoute_) return Record::routePoint;
    if (datum_ == gpsbabel::kWgs84 && plainlyInRange(fields)) {
      ++outcome_.loaded;
      return Record::waypoint;
    }
    const std::array<std::string_view, 2> coordinates = coordinateFields(fields);
    const std::string_view latitude = trimBack(trimFront(coordinates[0]));
    const std::string_view longitude = trimBack(trimFront(coordinates[1]));
    gpsbabel::Position position{gpsbabel::readCoordinate(latitude, gpsbabel::Axis::latitude),
                                gpsbabel::readCoordinate(longitude, gpsbabel::Axis::longitude)};
    if (datum_ != gpsbabel::kWgs84) position = gpsbabel::toWgs84(position, datum_);
    const RuleIndex fault = coordinateFault(position);
    if (fault != kRuleCount) {
      fail(where, fault);
      return Record::other;
    }
    ++outcome_.loaded;
    return Record::waypoint;
  }

  // The run ends with an error: nothing is written, and the drop is this line.
  void fail(const Line& where, RuleIndex rule) {
    state_ = State::failed;
    outcome_.loaded = 0;
    outcome_.firstDrop = Drop{};
    noteDrop(outcome_, where, rule);
  }

  // ---- UTF-16

  void readUtf16(const Line& line, std::size_t from) {
    Utf16Text& utf16 = *utf16_;
    utf16.last.hold(line);
    if (isWaypointRecord(line) && !utf16.recordPending) {
      utf16.record.hold(line);
      utf16.recordPending = true;
    }
    const std::span<const char> bytes = line.bytes;
    for (std::size_t at = from; at < bytes.size() && state_ == State::reading; ++at) {
      readUtf16Byte(static_cast<unsigned char>(bytes[at]), line);
    }
    if (state_ != State::reading) return;
    if (line.length > bytes.size()) skipUnseen(line.length - bytes.size());
    if (line.lineFeed) readUtf16Byte('\n', line);
  }

  // Bytes of a long line that the reading does not see: taken for ordinary
  // characters of the line.
  void skipUnseen(std::uint64_t count) {
    Utf16Text& utf16 = *utf16_;
    const bool odd = ((count + (utf16.firstByte >= 0 ? 1 : 0)) % 2) != 0;
    utf16.firstByte = odd ? 'x' : -1;
    utf16.waiting = Utf16Text::Waiting::nothing;
    utf16.cut = true;
    utf16.open = true;
  }

  void readUtf16Byte(unsigned char byte, const Line& line) {
    Utf16Text& utf16 = *utf16_;
    if (utf16.firstByte < 0) {
      utf16.firstByte = byte;
      if (!utf16.open) startUtf16Line(line);
      return;
    }
    const auto first = static_cast<unsigned>(utf16.firstByte);
    utf16.firstByte = -1;
    const auto unit = static_cast<char16_t>(utf16.bigEndian ? (first << 8) | byte
                                                            : (unsigned{byte} << 8) | first);
    readUnit(unit, line);
  }

  void startUtf16Line(const Line& line) {
    Utf16Text& utf16 = *utf16_;
    utf16.open = true;
    // A line begins after the pending record's file line: no waypoint began there.
    if (utf16.recordPending && line.number > utf16.record.number) {
      utf16.recordPending = false;
      noteDrop(outcome_, utf16.record.view(), kReadAsUtf16);
    }
    if (utf16.start.number != line.number) utf16.start.hold(line);
  }

  void readUnit(char16_t unit, const Line& line) {
    Utf16Text& utf16 = *utf16_;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    switch (utf16.waiting) {
      case Utf16Text::Waiting::lineFeed:
        utf16.waiting = Utf16Text::Waiting::nothing;
        if (unit != u'\n') {
          fail(line, kUtf16);
          return;
        }
        endUtf16Line();
        return;
      case Utf16Text::Waiting::lowSurrogate:
        utf16.waiting = Utf16Text::Waiting::nothing;
        if (!low) {
          fail(line, kUtf16);
          return;
        }
        utf16.append(0x10000U + ((std::uint32_t{utf16.highSurrogate} - 0xD800U) << 10U) +
                     (std::uint32_t{unit} - 0xDC00U));
        return;
      case Utf16Text::Waiting::nothing:
        break;
    }
    if (unit == 0) {
      // GPSBabel takes a null character for the end of the file where a
      // line would begin, and for the end of the line elsewhere.
      if (utf16.length == 0) {
        stopUtf16();
      } else {
        endUtf16Line();
      }
    } else if (unit == u'\r') {
      utf16.waiting = Utf16Text::Waiting::lineFeed;
    } else if (unit == u'\n') {
      endUtf16Line();
    } else if (low) {
      fail(line, kUtf16);
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      utf16.highSurrogate = unit;
      utf16.waiting = Utf16Text::Waiting::lowSurrogate;
    } else {
      utf16.append(unit);
    }
  }

  void endUtf16Line() {
    Utf16Text& utf16 = *utf16_;
    const Line where = utf16.start.view();
    const Record record = readRecord({utf16.text.data(), utf16.text.size()}, utf16.cut, where);
    if (record == Record::waypoint && utf16.recordPending &&
        utf16.record.number == utf16.start.number) {
      utf16.recordPending = false;
    }
    utf16.clearLine();
  }

  void stopUtf16() {
    state_ = State::stopped;
    if (utf16_->recordPending) {
      utf16_->recordPending = false;
      noteDrop(outcome_, utf16_->record.view(), kStopped);
    }
  }

  // The end of the file: a unit, a line end or a surrogate pair left
  // unfinished is an error; a line without its end is read.
  void endUtf16() {
    Utf16Text& utf16 = *utf16_;
    if (utf16.firstByte >= 0 || utf16.waiting != Utf16Text::Waiting::nothing) {
      fail(utf16.last.view(), kUtf16);
      return;
    }
    if (utf16.length > 0) endUtf16Line();
  }

  Outcome outcome_;
  State state_ = State::reading;
  bool unicodeChecked_ = false;  // the first character has been read
  bool inRoute_ = false;
  bool haveWaypoint_ = false;  // a W or T record has been read: a w record may follow
  int datum_ = gpsbabel::kWgs84;
  std::unique_ptr<Utf16Text> utf16_;
};

}  // namespace

const ProgramRules& gpsbabelRules() {
  static const ProgramRules rules{Program::gpsbabel, "gpsbabel", "GPSBabel", kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeGpsbabelReading() {
  return std::make_unique<GpsbabelReading>();
}

}  // namespace dravnik::readers
