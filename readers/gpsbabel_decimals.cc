// Decimals as strtod() rounds them where the usual shortcut cannot: many
// digits, or an exponent beyond the powers of ten that a double holds
// exactly. The nearest double is found by exact comparison with the points
// halfway between doubles.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "readers/gpsbabel_numbers.h"

namespace dravnik::readers::gpsbabel {
namespace {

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

double scanDecimal(std::string_view text, bool commaIsPoint) {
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

}  // namespace dravnik::readers::gpsbabel
