// One waypoint record as LK8000's ParseCOMPEWayPointString() checks it
// (readers/lk8000.cc), on the line's own bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "readers/byte_words.h"
#include "readers/lk8000_numbers.h"
#include "readers/lk8000_rules.h"
#include "readers/lk8000_text.h"

namespace dravnik::readers::lk8000 {

struct Verdict {
  std::size_t rule = kNoRule;  // kNoRule: LK8000 takes the waypoint
  std::string_view name;
};

// The verdict on a line that begins with "W" but not with "W" and a space.
inline constexpr std::size_t kNotARecord = kRuleCount;

inline constexpr std::size_t kMinimumLine = 65;
inline constexpr std::size_t kLongestField = 15;
inline constexpr std::size_t kLongestDescription = 2 * 250 - 1;  // COMMENT_SIZE * 2 - 1
inline constexpr std::size_t kAltitudeRoom = 8;

// How a line's bytes stand in the text LK8000 checks. A line of valid UTF-8
// stands as it is; any other line is converted from Windows-1252, each byte
// to one, two or three bytes, and its º (U+00BA) comes from 0xBA alone. The
// check reads the line's own bytes and counts their converted widths: the
// conversion adds bytes only for bytes above 0x7F, and none of those is a
// space or a letter LK8000 looks for.
struct Utf8Line {
  static constexpr std::size_t extra(unsigned char /*byte*/) { return 0; }
  static bool degreeAt(std::string_view text, std::size_t at) {
    return text[at] == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xBA';
  }
  static constexpr std::size_t kDegreeBytes = 2;
  static constexpr std::size_t kDegreeAdded = 0;
};

struct Windows1252Line {
  // The bytes the conversion adds to the byte.
  static std::size_t extra(unsigned char byte) {
    if (byte < 0x80U) return 0;
    return byte < 0xA0U && kWindows1252High[byte - 0x80U] >= 0x800U ? 2 : 1;
  }
  static bool degreeAt(std::string_view text, std::size_t at) { return text[at] == '\xBA'; }
  static constexpr std::size_t kDegreeBytes = 1;
  static constexpr std::size_t kDegreeAdded = 1;  // 0xBA becomes C2 BA
};

// The bytes the conversion adds to text: none for a line of UTF-8.
template <typename Encoding>
inline std::size_t addedBytes(std::string_view text) {
  std::size_t added = 0;
  if constexpr (!std::is_same_v<Encoding, Utf8Line>) {
    for (std::size_t at = nextNonAscii(text, 0); at < text.size();
         at = nextNonAscii(text, at + 1)) {
      added += Encoding::extra(static_cast<unsigned char>(text[at]));
    }
  }
  return added;
}

// A latitude or longitude as far as read: its text, and whether it lies
// within [-limit, limit] where its form is plain (else -1).
struct Coordinate {
  std::uint64_t limit;
  std::string_view number;
  int within = -1;

  bool inRange() const { return within >= 0 ? within == 1 : coordinateWithin(number, limit); }
};

// ParseCOMPEWayPointString() on a trimmed line that begins with "W". cut:
// the line goes on past text, unseen; LK8000 refuses such a line at the
// latest for its long description, and a search that runs past what is seen
// is taken to end there.
template <typename Encoding>
class RecordCheck {
 public:
  RecordCheck(std::string_view text, bool cut) : text_(text), cut_(cut) {}

  Verdict run() {
    Verdict verdict;
    verdict.rule = check(verdict);
    return verdict;
  }

 private:
  char at(std::size_t index) const { return index < text_.size() ? text_[index] : '\0'; }
  // A rule whose check ran past the seen text of a cut line.
  std::size_t pastEnd(std::size_t rule) const { return cut_ ? kDescriptionLength : rule; }

  // The first space from k, or the end; counts the bytes the conversion adds
  // on the way.
  std::size_t spaceFrom(std::size_t k) {
    for (; k + kWordBytes <= text_.size(); k += kWordBytes) {
      const std::uint64_t word = wordAt(text_.data() + k);
      const std::uint64_t spaces = bytesEqual(word, ' ');
      if (spaces == 0) {
        addWidened(word, word & kHighBits);
        continue;
      }
      const auto bit = static_cast<unsigned>(std::countr_zero(spaces));
      addWidened(word, word & kHighBits & ((std::uint64_t{1} << bit) - 1));
      return k + bit / 8;
    }
    for (; k < text_.size() && text_[k] != ' '; ++k) {
      added_ += Encoding::extra(static_cast<unsigned char>(text_[k]));
    }
    return k;
  }

  // The bytes of word whose high bits are set in high.
  void addWidened(std::uint64_t word, std::uint64_t high) {
    if constexpr (!std::is_same_v<Encoding, Utf8Line>) {
      for (; high != 0; high &= high - 1) {
        const auto shift = static_cast<unsigned>(std::countr_zero(high)) & ~7U;
        added_ += Encoding::extra(static_cast<unsigned char>(word >> shift));
      }
    }
  }

  // From k to the end, in LK8000's bytes.
  std::size_t restFrom(std::size_t k) const { return text_.size() - k + (allAdded_ - added_); }

  std::size_t check(Verdict& verdict) {
    allAdded_ = addedBytes<Encoding>(text_);
    if (!cut_ && text_.size() + allAdded_ < kMinimumLine) return kLineLength;
    if (at(1) != ' ') return kNotARecord;
    std::size_t k = 2;
    if (at(2) == ' ') {
      if (at(3) == ' ') return kNameStart;
      k = 3;
    }
    const std::size_t nameEnd = spaceFrom(k);
    // Without a space the name runs to the end, and LK8000 looks for "A"
    // past it.
    if (nameEnd == text_.size()) return pastEnd(kAfterName);
    verdict.name = text_.substr(k, nameEnd - k);
    if (at(nameEnd + 1) != 'A' || at(nameEnd + 2) != ' ') return kAfterName;
    k = nameEnd + 3;
    if (const std::size_t rule = coordinate(k, latitude_, "NS", kLatitudeDegree); rule != kNoRule) {
      return rule;
    }
    if (const std::size_t rule = coordinate(k, longitude_, "EW", kLongitudeDegree);
        rule != kNoRule) {
      return rule;
    }
    if (const std::size_t rule = dateTimeAltitude(k); rule != kNoRule) return rule;
    if (!latitude_.inRange()) return kLatitudeRange;
    if (!longitude_.inRange()) return kLongitudeRange;
    if (!altitudeReadable(altitudeCopy_)) return kAltitudeNumber;
    return kNoRule;
  }

  // The number, "º", the hemisphere and a space; degreeRule and the three
  // rules after it in the table. LK8000 looks for the first º from k, however
  // far. On the way the number is read as far as it is plain decimal digits
  // and a point, the usual form: within tells whether it is at most limit,
  // -1 for any other form.
  std::size_t coordinate(std::size_t& k, Coordinate& coordinate, std::string_view hemispheres,
                         std::size_t degreeRule) {
    const std::size_t wholeEnd = digitsEnd(text_, k);
    std::uint64_t whole = 0;
    for (std::size_t d = k; d < wholeEnd && whole <= coordinate.limit; ++d) {
      whole = whole * 10 + static_cast<unsigned>(text_[d] - '0');
    }
    std::size_t degree = wholeEnd;
    if (degree < text_.size() && text_[degree] == '.') degree = digitsEnd(text_, degree + 1);
    const bool plain = degree < text_.size() && Encoding::degreeAt(text_, degree);
    std::size_t widened = 0;
    if (!plain) {
      for (; degree < text_.size() && !Encoding::degreeAt(text_, degree); ++degree) {
        widened += Encoding::extra(static_cast<unsigned char>(text_[degree]));
      }
    }
    if (degree == text_.size()) return pastEnd(degreeRule);
    if (degree - k + widened > kLongestField) return degreeRule + 1;
    added_ += widened + Encoding::kDegreeAdded;
    coordinate.number = text_.substr(k, degree - k);
    if (!plain) {
      coordinate.within = -1;
    } else if (whole != coordinate.limit) {
      coordinate.within = whole < coordinate.limit ? 1 : 0;
    } else {
      // After the point, if any.
      const std::string_view fraction =
          degree > wholeEnd ? text_.substr(wholeEnd + 1, degree - wholeEnd - 1) : "";
      coordinate.within = fraction.find_first_not_of('0') == std::string_view::npos ? 1 : 0;
    }
    k = degree + Encoding::kDegreeBytes;
    if (k >= text_.size() && cut_) return kDescriptionLength;
    if (at(k) != hemispheres[0] && at(k) != hemispheres[1]) return degreeRule + 2;
    if (at(k + 1) != ' ') return pastEnd(degreeRule + 3);
    k += 2;
    return kNoRule;
  }

  std::size_t dateTimeAltitude(std::size_t k) {
    std::size_t space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kAfterDate);
    k = space + 1;
    if (k >= text_.size()) return pastEnd(kTime);
    if (text_[k] == ' ') return kTime;
    space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kAfterTime);
    k = space + 1;
    if (k >= text_.size()) return pastEnd(kAltitude);
    if (text_[k] == ' ') return kAltitude;
    if (!cut_ && restFrom(k) < kAltitudeRoom) return kRoomFromAltitude;
    const std::size_t addedBefore = added_;
    space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kDescription);
    if (space - k + (added_ - addedBefore) > kLongestField) return kAltitudeLength;
    // LK8000 copies as many bytes as the altitude has, from the space before
    // it: the altitude without its last byte. Where that byte converts to
    // more, the copy ends within it, on a byte that stops the number.
    const bool lastWidens = Encoding::extra(static_cast<unsigned char>(text_[space - 1])) > 0;
    altitudeCopy_ = text_.substr(k, space - k - (lastWidens ? 0 : 1));
    if (cut_ || restFrom(space + 1) > kLongestDescription) return kDescriptionLength;
    return kNoRule;
  }

  std::string_view text_;
  bool cut_;
  std::size_t allAdded_ = 0;
  std::size_t added_ = 0;  // before the position reached
  Coordinate latitude_{90, {}, -1};
  Coordinate longitude_{180, {}, -1};
  std::string_view altitudeCopy_;
};

static_assert(kLatitudeLength == kLatitudeDegree + 1 &&
              kLatitudeHemisphere == kLatitudeDegree + 2 &&
              kSpaceAfterLatitude == kLatitudeDegree + 3);
static_assert(kLongitudeLength == kLongitudeDegree + 1 &&
              kLongitudeHemisphere == kLongitudeDegree + 2 &&
              kSpaceAfterLongitude == kLongitudeDegree + 3);

}  // namespace dravnik::readers::lk8000
