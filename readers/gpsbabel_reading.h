// GPSBabel's reading of a file, line by line, as a ProgramReading: the
// shortcuts for the usual lines (gpsbabel_usual.cc), the record walk over a
// line's bytes (gpsbabel_records.cc) and the reading of a file that
// GPSBabel takes as UTF-16 (gpsbabel_utf16.cc).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_utf16.h"
#include "readers/gpsbabel_values.h"
#include "readers/program_reading.h"
#include "readers/readers.h"

namespace dravnik::readers::gpsbabel {

class Reading final : public ProgramReading {
 public:
  void line(const Line& line) override;
  void end(std::uint64_t lines, bool endsWithLineFeed) override;
  const Outcome& outcome() const override { return outcome_; }

 private:
  enum class State : std::uint8_t { reading, stopped, failed };
  enum class Record : std::uint8_t { passedOver, noFields, waypoint, routePoint, other };
  // Which lines the shortcuts of gpsbabel_usual.h may take: none, those of
  // records that change nothing, or also the plain waypoint records.
  enum class Shortcuts : std::uint8_t { none, records, all };

  void readWaypointLine(const Line& line);
  void readOtherLine(const Line& line);
  void readLine(const Line& line);
  void readWholeLine(const Line& line);

  void readText(const Line& line);
  bool startsUtf16(const Line& line, std::size_t at);
  static std::unique_ptr<Utf16Text> makeUtf16(bool bigEndian);
  Record readRecord(std::string_view text, bool openEnd, const Line& where);
  Record readWaypoint(std::string_view fields, const Line& where);
  void fail(const Line& where, RuleIndex rule);

  void readUtf16(const Line& line, std::size_t from);
  void skipUnseen(std::uint64_t count);
  void readUtf16Byte(unsigned char byte, const Line& line);
  void startUtf16Line(const Line& line);
  void readUnit(char16_t unit, const Line& line);
  void endUtf16Line();
  void stopUtf16();
  void endUtf16();

  Outcome outcome_;
  State state_ = State::reading;
  bool unicodeChecked_ = false;  // the first character has been read
  bool inRoute_ = false;
  bool haveWaypoint_ = false;  // a W or T record has been read: a w record may follow
  int datum_ = kWgs84;
  std::unique_ptr<Utf16Text> utf16_;
  Shortcuts shortcuts_ = Shortcuts::none;
  // The last line that readOtherLine() found to change nothing.
  std::array<char, 64> quietLine_{};
  std::size_t quietSize_ = 0;
};

}  // namespace dravnik::readers::gpsbabel
