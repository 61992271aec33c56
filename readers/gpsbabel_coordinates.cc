// Coordinates as GPSBabel's human_to_dec() reads a field of a CompeGPS
// waypoint record, and the shortcut that tells the usual fields it keeps
// without reading their numbers.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "readers/gpsbabel_numbers.h"
#include "readers/gpsbabel_values.h"

namespace dravnik::readers::gpsbabel {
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

}  // namespace dravnik::readers::gpsbabel
