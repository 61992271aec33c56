// The charset conversion XCSoar applies to a waypoint's name and description
// (readers/xcsoar.cc): its StringConverter, which ends the reading where it
// cannot convert a field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/xcsoar_rules.h"

namespace dravnik::readers::xcsoar {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// XCSoar's ValidateUTF8(): lead bytes and continuations only, so overlong
// forms and surrogates pass, and lead bytes up to 0xFD.
inline bool validUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80) continue;
    int continuations = 0;
    if ((lead & 0xE0) == 0xC0) {
      continuations = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      continuations = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      continuations = 3;
    } else if ((lead & 0xFC) == 0xF8) {
      continuations = 4;
    } else if ((lead & 0xFE) == 0xFC) {
      continuations = 5;
    } else {
      return false;
    }
    for (; continuations > 0; --continuations, ++index) {
      if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
        return false;
      }
    }
  }
  return true;
}

// XCSoar's StringConverter with its charset guessed from the fields it has
// converted so far: UTF-8 once a field began with a BOM, Latin-1 once a field
// was no valid UTF-8 before that.
class FieldConverter {
 public:
  // Whether Convert() takes the field; false where it throws.
  bool converts(std::string_view field) {
    if (charset_ != Charset::latin1 && field.starts_with(kByteOrderMark)) {
      field.remove_prefix(kByteOrderMark.size());
      charset_ = Charset::utf8;
    }
    if (charset_ == Charset::automatic && !validUtf8(field)) charset_ = Charset::latin1;
    if (field.empty()) return true;
    switch (charset_) {
      case Charset::latin1:
        // Latin1ToUTF8() finds its buffer of twice the field's size too small
        // when every byte doubles.
        return std::any_of(field.begin(), field.end(), isAscii);
      case Charset::utf8:
        return validUtf8(field);
      case Charset::automatic:
        break;
    }
    return true;
  }

  // The rule a field that does not convert breaks.
  std::size_t rule() const {
    return charset_ == Charset::utf8 ? kXcsoarUtf8AfterBom : kXcsoarLatin1Field;
  }

 private:
  enum class Charset : std::uint8_t { automatic, utf8, latin1 };
  Charset charset_ = Charset::automatic;
};

}  // namespace dravnik::readers::xcsoar
