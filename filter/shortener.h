// The push form and runFilter with the sizes of their read and write blocks
// chosen by the caller: tests and fuzzing use tiny blocks, so that line ends,
// CR LF pairs and composed lines fall on block boundaries, and no run sets up
// large buffers.
#pragma once

#include <cstddef>
#include <memory>

#include "filter/core_isa.h"
#include "filter/filter.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

struct BlockSizes {
  std::size_t read = LineReader::kBlockSize;
  std::size_t write = OutputBuffer::kBlockSize;
};

// Null when the memory for the run cannot be had.
std::unique_ptr<Shortener> makeShortenerInBlocks(ByteSink& sink, const RunOptions& options,
                                                 const BlockSizes& blocks);
FilterResult runFilterInBlocks(ByteSource& source, ByteSink& sink, const RunOptions& options,
                               const BlockSizes& blocks);

// makeShortener in this form of the core (filter/core_isa.h): the entry that
// filter/run_filter.cc picks.
std::unique_ptr<Shortener> makeShortenerInDefaultBlocks(ByteSink& sink, const RunOptions& options);

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik
