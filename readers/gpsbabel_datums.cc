// GPSBabel's datums: a G record's name looked up as GPSBabel looks it up,
// and a position moved to WGS 84 as GPSBabel moves it.
#include "readers/gpsbabel_datums.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "readers/gpsbabel_values.h"

namespace dravnik::readers::gpsbabel {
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

}  // namespace dravnik::readers::gpsbabel
