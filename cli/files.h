// The two files of a run, opened untranslated: every byte goes through as it
// is, on every platform, and the filter does the line-end conventions itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "cli/file_name.h"
#include "filter/filter.h"

namespace dravnik {

// What makes two names the same file: device and inode, or on Windows the
// volume serial number and file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// True when name is the regular file that standard output goes to: writing
// it would mix the messages into the data. A terminal, pipe or device is not.
bool isStandardOutput(const FileName& name);

class InputFile final : public ByteSource {
 public:
  // nullptr when the file cannot be opened, or cannot even be read from its
  // start (a folder, say).
  static std::unique_ptr<InputFile> open(const FileName& name);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Result read(std::span<char> buffer) override;
  // True when name names this very file, by whatever path or link, and it is
  // a regular file: opening it for output would empty it. Devices and pipes
  // are not emptied by opening.
  bool isSameRegularFileAs(const FileName& name) const;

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
  static std::unique_ptr<OutputFile> create(const FileName& name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool write(std::span<const char> bytes) override;
  // False when the file system refuses the data at the last moment.
  bool close();
  // After a failed or interrupted run: removes the regular file that was
  // written, also when the output name is a symbolic link to it (the link
  // stays), but only while that path still holds the very file written.
  // Never a device, a pipe, or a file moved over the name meanwhile.
  // Async-signal-safe on POSIX: it only looks at what create() worked out.
  void removeWritten() const;

 private:
  OutputFile(int descriptor, NativeString writtenPath, std::optional<FileIdentity> regularFile)
      : descriptor_(descriptor), writtenPath_(std::move(writtenPath)), regularFile_(regularFile) {}

  int descriptor_;
  // Where the regular file written lies, with every link resolved.
  NativeString writtenPath_;
  std::optional<FileIdentity> regularFile_;
};

}  // namespace dravnik
