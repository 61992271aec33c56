// GPSBabel's walk through a file's records, read as bytes: where its lines
// end within a file line, which records it takes, and where it ends its run.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "readers/gpsbabel_lines.h"
#include "readers/gpsbabel_reading.h"
#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_utf16.h"
#include "readers/gpsbabel_values.h"
#include "readers/program_reading.h"

namespace dravnik::readers::gpsbabel {
namespace {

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
  at = endOfPlainCoordinate(at, end, Axis::latitude);
  if (at == nullptr) return false;
  if (at == end) return true;
  return endOfPlainCoordinate(at + 1, end, Axis::longitude) != nullptr;
}

// Where GPSBabel ends the run for a waypoint's coordinates: it folds a
// latitude beyond ±90° back once by 180° and a longitude beyond ±180° by
// 360°, and fails where that does not bring them into range. NaN passes.
RuleIndex coordinateFault(Position position) {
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

}  // namespace

void Reading::readLine(const Line& line) {
  readWholeLine(line);
  // Once the first character is read as a byte, and while the run goes on,
  // the shortcuts may take the records that change nothing; the plain
  // waypoint records too while the datum is WGS 84 and no route has begun.
  shortcuts_ = Shortcuts::none;
  if (unicodeChecked_ && state_ == State::reading) {
    shortcuts_ = datum_ == kWgs84 && !inRoute_ ? Shortcuts::all : Shortcuts::records;
  }
}

void Reading::readWholeLine(const Line& line) {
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

void Reading::end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) {
  if (utf16_ && state_ == State::reading) endUtf16();
  if (utf16_ && utf16_->recordPending && state_ != State::failed) {
    noteDrop(outcome_, utf16_->record.view(), kReadAsUtf16);
  }
}

// A line of bytes: GPSBabel's lines end within it at each CR and Ctrl-Z.
void Reading::readText(const Line& line) {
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
bool Reading::startsUtf16(const Line& line, std::size_t at) {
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

std::unique_ptr<Utf16Text> Reading::makeUtf16(bool bigEndian) {
  try {
    return std::make_unique<Utf16Text>(bigEndian);
  } catch (const std::bad_alloc&) {
    return nullptr;  // read on as bytes: the count is then not GPSBabel's
  }
}

// One record, its text as GPSBabel holds it: where openEnd, more bytes
// follow that the reading does not see.
Reading::Record Reading::readRecord(std::string_view text, bool openEnd, const Line& where) {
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
      datum_ = lookUpDatum(fields);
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

Reading::Record Reading::readWaypoint(std::string_view fields, const Line& where) {
  haveWaypoint_ = true;
  if (inRoute_) return Record::routePoint;
  if (datum_ == kWgs84 && plainlyInRange(fields)) {
    ++outcome_.loaded;
    return Record::waypoint;
  }
  const std::array<std::string_view, 2> coordinates = coordinateFields(fields);
  const std::string_view latitude = trimBack(trimFront(coordinates[0]));
  const std::string_view longitude = trimBack(trimFront(coordinates[1]));
  Position position{readCoordinate(latitude, Axis::latitude),
                    readCoordinate(longitude, Axis::longitude)};
  if (datum_ != kWgs84) position = toWgs84(position, datum_);
  const RuleIndex fault = coordinateFault(position);
  if (fault != kRuleCount) {
    fail(where, fault);
    return Record::other;
  }
  ++outcome_.loaded;
  return Record::waypoint;
}

// The run ends with an error: nothing is written, and the drop is this line.
void Reading::fail(const Line& where, RuleIndex rule) {
  state_ = State::failed;
  outcome_.loaded = 0;
  outcome_.firstDrop = Drop{};
  noteDrop(outcome_, where, rule);
}

}  // namespace dravnik::readers::gpsbabel
