// The two files of a run, opened untranslated: every byte goes through as it
// is, on every platform, and the filter does the line-end conventions itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "filter/filter.h"

namespace dravnik {

// What makes two names the same file: device and inode, or on Windows the
// volume serial number and file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

class InputFile final : public ByteSource {
 public:
  // nullptr when the file cannot be opened, or cannot even be read from its
  // start (a folder, say).
  static std::unique_ptr<InputFile> open(const char* name);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Result read(std::span<char> buffer) override;
  // True when name names this very file, by whatever path or link.
  bool isSameFileAs(const char* name) const;

 private:
  explicit InputFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
  // The first byte is read on opening, to tell an unreadable input before
  // the output is touched.
  Result firstRead_;
  char firstByte_ = 0;
  bool firstReadPending_ = true;
};

class OutputFile final : public ByteSink {
 public:
  // Creates the file, or empties it; nullptr when it cannot be opened.
  static std::unique_ptr<OutputFile> create(const char* name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool write(std::span<const char> bytes) override;
  // False when the file system refuses the data at the last moment.
  bool close();
  // After a failed run: removes the file, but only when the name still
  // names the regular file that was written; never a device or a pipe.
  void removeIfRegularFile();

 private:
  OutputFile(int descriptor, std::string name, std::optional<FileIdentity> regularFile)
      : descriptor_(descriptor), name_(std::move(name)), regularFile_(regularFile) {}

  int descriptor_;
  std::string name_;
  std::optional<FileIdentity> regularFile_;
};

}  // namespace dravnik
