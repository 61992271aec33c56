// Collects output lines and hands them to the sink in large blocks, writing
// every line end as CR LF whatever the platform.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "filter/filter.h"

namespace dravnik {

class OutputBuffer {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

  explicit OutputBuffer(ByteSink& sink, std::size_t blockSize = kBlockSize);

  // text is in its in-memory form: each '\n' goes out as CR LF.
  void put(std::string_view text);
  // Room for up to size bytes written straight into the block, for a line
  // composed in place; flushes first when the block lacks it. Empty when a
  // write has failed or size exceeds a block.
  std::span<char> room(std::size_t size);
  // The first length bytes of room() are output, in their final form (line
  // ends already CR LF).
  void commit(std::size_t length) { used_ += length; }
  // Hands everything held to the sink; false once any write has failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  ByteSink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace dravnik
