// Splits a byte stream into lines with the conventions of Windows text files,
// without translating anything else: CR LF and a lone LF end a line, a lone CR
// is an ordinary byte, and the byte 0x1A ends the input.
//
// The caller pushes the input in: it writes the next bytes into room() and
// hands them over with commit(), whenever next() asks for them with
// Status::needsInput. So the same reader serves a blocking file, which is
// read at once, and a browser, whose reads complete later.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "filter/byte_block.h"
#include "filter/core_isa.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

class LineReader {
 public:
  // Large blocks keep the number of read calls low. A line longer than a
  // block is either held whole (the buffer grows for it) or handed out in
  // pieces, as its reader decides.
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;
  // The byte that ends the input, whatever follows it.
  static constexpr char kEndOfFileMark = 0x1A;

  enum class Status {
    line,           // a whole line
    longLineStart,  // the start of a line longer than a block, not yet taken
    piece,          // the next piece of a line taken by takeFirstPiece
    needsInput,     // nothing more before the next commit() or endInput()
    ended,
    failed,  // the memory for the buffer could not be had
  };

  explicit LineReader(std::size_t blockSize = kBlockSize);

  // Where the next bytes of the input go: at least half a block. Empty when
  // the buffer could not grow for them; next() then gives Status::failed.
  std::span<char> room();
  // The first count bytes of room() hold the next input. A 0x1A among them
  // ends the input there.
  void commit(std::size_t count);
  // The input has ended.
  void endInput() { ended_ = true; }
  // Whether more input is of use: false once it has ended.
  bool wantsInput() const { return !ended_ && !failed_; }

  // On Status::line, line is the next line in its in-memory form: it ends in
  // one '\n' when it had a line end (CR LF already folded), and not otherwise
  // (the last line of the input). Its bytes may be changed; they stay valid
  // until the next call, and scan::kPadding readable bytes follow them.
  //
  // On Status::longLineStart, line shows at least a block of the line's
  // first bytes; the caller goes on with readWholeLine or takeFirstPiece.
  // On Status::piece, line is the next part of that line, the last one
  // ending as the line ends. On Status::needsInput, the same call goes on
  // where it stood once more input has come.
  Status next(std::span<char>& line) {
    // Most lines lie whole in the buffer: this test is inlined in the caller.
    return !inPieces_ && takeCompleteLine(line) ? Status::line : nextAfterFilling(line);
  }

  // Hands visit(line, number) each line whose line end is in the buffer
  // already, as next() would give it with Status::line, and its number (see
  // lineEnds()), until visit returns false; then next() goes on. Inlined,
  // with the reading's state in registers: most lines take this way.
  // Returns the characters of the lines taken, visited or left out.
  //
  // A line for which leftOut(its first byte) holds is not handed to visit;
  // leftOutHere() counts it. leftOut may read the line's second byte too,
  // the line end of a line of one character (its CR or LF). Lines left out
  // here cost a test of their first bytes, and not a pass through visit.
  template <typename LeftOut, typename Visit>
  std::uint64_t forCompleteLines(LeftOut&& leftOut, Visit&& visit) {
    if (inPieces_) return 0;
    char* const base = buffer_.data();
    Cursor at = at_;
    std::uint64_t taken = 0;
    LineEnds leftOutNow;
    std::size_t lineFeedAt = 0;
    while (findLineFeed(base, at, lineFeedAt)) {
      char* const start = base + at.begin;
      std::size_t length = lineFeedAt + 1 - at.begin;
      const bool crLf = endsInCrLf(base, at.begin, lineFeedAt);
      at.begin = lineFeedAt + 1;
      // Each way tests for a line left out on its own, so that the CR LF of
      // such a line is counted where it was found rather than tested again.
      if (crLf) {
        fold(base, lineFeedAt, length);
        taken += length;
        if (leftOut(start)) {
          ++leftOutNow.all;
          ++leftOutNow.crLf;
          continue;
        }
      } else {
        taken += length;
        if (leftOut(start)) {
          ++leftOutNow.all;
          continue;
        }
      }
      if (!visit(std::span<char>(start, length), at.lineEnds)) break;
    }
    at_ = at;
    leftOutHere_.all += leftOutNow.all;
    leftOutHere_.crLf += leftOutNow.crLf;
    return taken;
  }

  // Line ends, and the CR LF pairs among them.
  struct LineEnds {
    std::uint64_t all = 0;
    std::uint64_t crLf = 0;
  };

  // The line ends taken so far: a line taken whole with its line end is
  // line number lineEnds(), one without (the input's last) or one that is
  // being taken in pieces is lineEnds() + 1.
  std::uint64_t lineEnds() const { return at_.lineEnds; }
  // The input's bytes taken so far, from the first (a CR LF two of them).
  std::uint64_t bytesTaken() const { return bytesCommitted_ - (at_.end - at_.begin); }
  // The line ends of the lines that forCompleteLines left out.
  const LineEnds& leftOutHere() const { return leftOutHere_; }

  // After Status::longLineStart: the whole line, as Status::line gives it,
  // or Status::needsInput until its end has come (the buffer grows for it),
  // or Status::failed when it does not fit memory.
  Status readWholeLine(std::span<char>& line);
  // After Status::longLineStart: the first piece of the line; next() then
  // gives the rest in Status::piece parts.
  void takeFirstPiece(std::span<char>& piece);
  // Whether a line taken in pieces goes on: false after its last piece.
  bool inPieces() const { return inPieces_; }

 private:
  // Where the reading stands. Copied to locals for a run of lines, so that
  // it stays in registers while the lines are passed on.
  struct Cursor {
    std::size_t begin = 0;    // first byte of the next line
    std::size_t window = 0;   // where the bits of lineFeeds start
    std::size_t scanned = 0;  // the line feeds before this are in lineFeeds or taken
    std::size_t end = 0;      // end of the bytes read
    scan::Mask64 lineFeeds = 0;
    std::uint64_t lineEnds = 0;  // taken since the input's start
  };

  // Finds the line feed that ends the next line, when it is in the buffer
  // already, and counts it; the line runs from at.begin to it.
  static bool findLineFeed(const char* base, Cursor& at, std::size_t& lineFeedAt) {
    while (at.lineFeeds == 0) {
      if (at.scanned == at.end) return false;
      classifyFrom(base, at);
    }
    lineFeedAt = at.window + static_cast<std::size_t>(std::countr_zero(at.lineFeeds));
    at.lineFeeds &= at.lineFeeds - 1;
    ++at.lineEnds;
    return true;
  }
  // Whether the line from begin to the line feed ends in CR LF.
  static bool endsInCrLf(const char* base, std::size_t begin, std::size_t lineFeedAt) {
    return lineFeedAt > begin && base[lineFeedAt - 1] == '\r';
  }
  // The CR LF that ends a line of length bytes becomes its in-memory '\n'.
  static void fold(char* base, std::size_t lineFeedAt, std::size_t& length) {
    base[lineFeedAt - 1] = '\n';
    --length;
  }
  // Takes the next line when its line end is in the buffer already.
  static bool takeCompleteLine(char* const base, Cursor& at, std::span<char>& line) {
    std::size_t lineFeedAt = 0;
    if (!findLineFeed(base, at, lineFeedAt)) return false;
    std::size_t length = lineFeedAt + 1 - at.begin;
    if (endsInCrLf(base, at.begin, lineFeedAt)) fold(base, lineFeedAt, length);
    line = {base + at.begin, length};
    at.begin = lineFeedAt + 1;
    return true;
  }
  bool takeCompleteLine(std::span<char>& line) {
    Cursor at = at_;
    const bool taken = takeCompleteLine(buffer_.data(), at, line);
    at_ = at;
    return taken;
  }
  // Finds the line feeds among the (up to) 64 bytes read from at.scanned on.
  static void classifyFrom(const char* base, Cursor& at) {
    at.window = at.scanned;
    at.lineFeeds = scan::lineFeeds(base + at.window);
    if (at.end - at.window >= scan::kWideStep) {
      at.scanned = at.window + scan::kWideStep;
    } else {
      at.lineFeeds &= scan::firstBits(at.end - at.window);
      at.scanned = at.end;
    }
  }
  Status nextAfterFilling(std::span<char>& line);
  Status nextPiece(std::span<char>& piece);
  // Once every line end read so far is taken: the rest as the last line when
  // the input has ended, or what stops the reading.
  Status lastLineOrWait(std::span<char>& line);
  // The bytes from begin_ to end_, or all but a last CR, whose LF may follow.
  void takeUpToEnd(std::span<char>& piece);
  // Moves the unread bytes to the buffer's start and grows it where a block
  // would not fit behind them; false when it cannot grow.
  bool makeRoomForBlock();

  const std::size_t blockSize_;
  ByteBlock buffer_;
  Cursor at_;
  std::uint64_t bytesCommitted_ = 0;  // before the end mark
  LineEnds leftOutHere_;
  bool inPieces_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
