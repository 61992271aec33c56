/*
 * Takes a line longer than a block through in pieces, and ends the rewriting at the first header
 * record that fails its check. When holdsWhole() is false, the caller goes on with
 * passFirstPiece(), then passPiece() for each further piece and endPieces() at the end. An engaged
 * waypointPieces_ sends the pieces to the composer; otherwise dropPieces_ chooses between dropping
 * and copying.
 */
#include "filter/record_filter.h"

#include <algorithm>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

// What a stop shows of the header record that made it: from its letter to
// the end of its first field, or the whole record where it has none; the
// line end, which a field running to it holds, left out. A long run of
// spaces before the field is left out and counted instead.
[[gnu::cold]] RewriteStop stopAt(RewriteStopReason reason, std::string_view record,
                                 std::uint64_t line) {
  const std::string_view field = firstField(record);
  const auto fieldStart = field.empty() ? record.find_first_not_of(' ', 1)
                                        : static_cast<std::size_t>(field.data() - record.data());
  // Less one for the record letter: in "G  WGS" the field starts at 3, which makes 2 spaces.
  const std::size_t spaces =
      (fieldStart == std::string_view::npos ? record.size() : fieldStart) - 1;
  const auto fieldEnd = static_cast<std::size_t>(field.data() + field.size() - record.data());
  std::string_view shown = record.substr(0, field.empty() ? record.size() : fieldEnd);
  RewriteStop stop;
  if (shown.ends_with('\n')) {
    shown.remove_suffix(1);
    const std::string_view withoutLineEnd = record.substr(0, record.size() - 1);
    // Checked again without the line end: a record that passes now failed by its line end alone.
    stop.failedByLineEnd = reason == RewriteStopReason::datumNotWgs ? datumIsWgs(withoutLineEnd)
                                                                    : unitIsDegrees(withoutLineEnd);
  }
  stop.reason = reason;
  stop.line = line;
  std::string_view rest = shown.substr(1);
  if (spaces > RewriteStop::kShownSpaces) {
    stop.spacesLeftOut = spaces;
    rest.remove_prefix(std::min(spaces, rest.size()));
  }
  stop.shown[0] = shown[0];
  const std::size_t restShown = std::min(rest.size(), RewriteStop::kShownBytes - 1);
  std::copy_n(rest.data(), restShown, stop.shown.data() + 1);
  stop.shownLength = 1 + restShown;
  stop.shownCut = rest.size() > restShown;
  return stop;
}

// A field that touches the end of start may go on in bytes not yet read, so it does not count as
// ended.
bool firstFieldEndsWithin(std::string_view start) {
  const std::string_view field = firstField(start);
  return !field.empty() && field.data() + field.size() < start.data() + start.size();
}

}  // namespace

bool RecordFilter::holdsWhole(std::span<const char> start) const {
  const std::string_view text(start.data(), start.size());
  return rewriteEnabled_ && (isRecordOf(text, kDatumRecord) || isRecordOf(text, kUnitRecord)) &&
         !firstFieldEndsWithin(text);
}

std::size_t RecordFilter::passFirstPiece(LineReader& reader, std::span<char>& line) {
  // The record's kind and whether it is dropped are settled while line still shows the start;
  // takeFirstPiece() then changes line.
  const bool isWaypoint = rewriteEnabled_ && startsRecord(line.data(), kWaypointRecord);
  dropPieces_ = leavesOut(line.data());
  const std::uint64_t lineNumber = reader.lineEnds() + 1;
  reader.takeFirstPiece(line);
  if (isWaypoint) {
    startWaypointPieces();
    return passPiece(line);
  }
  return pass(line, lineNumber);
}

std::size_t RecordFilter::passPiece(std::span<const char> piece) {
  if (waypointPieces_) {
    // The composer may hold bytes back, so the length comes from the writer's total, not from the
    // piece's size.
    const std::size_t before = pieceWriter_.written();
    waypointPieces_->feed(piece);
    abandonWhenOutOfMemory();
    return pieceWriter_.written() - before;
  }
  return dropPieces_ ? 0 : copy({piece.data(), piece.size()});
}

std::size_t RecordFilter::endPieces() {
  if (!waypointPieces_) return 0;
  const std::size_t before = pieceWriter_.written();
  waypointPieces_->finish();
  abandonWhenOutOfMemory();
  // Read before the reset, which destroys the composer so that the next line's pieces do not reach
  // it.
  spacesAdded_ += waypointPieces_->spaceAdded() ? 1 : 0;
  waypointPieces_.reset();
  return pieceWriter_.written() - before;
}

void RecordFilter::stopRewriting(RewriteStopReason reason, std::string_view record,
                                 std::uint64_t lineNumber) {
  rewriteEnabled_ = false;
  // leavesOut() looks at this flag and not at rewriteEnabled_, so symbol records would still be
  // dropped if it stayed set.
  dropsSymbolLines_ = false;
  stop_ = stopAt(reason, record, lineNumber);
}

// Needs waypointPieces_ engaged, so endPieces() calls it before the reset.
void RecordFilter::abandonWhenOutOfMemory() {
  if (!waypointPieces_->outOfMemory()) return;
  outOfMemory_ = true;
  output_.abandon();
}

void RecordFilter::startWaypointPieces() { waypointPieces_.emplace(options_, pieceWriter_); }

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
