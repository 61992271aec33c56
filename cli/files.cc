#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dravnik {
namespace {

#ifdef _WIN32

constexpr int kReadFlags = _O_RDONLY | _O_BINARY;
constexpr int kWriteFlags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
// The C runtime counts in unsigned int.
constexpr std::size_t kLargestTransfer = 1u << 30;

int openFile(const char* name, int flags) { return _open(name, flags, kCreateMode); }
long long readSome(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
}
long long writeSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
}
int closeFile(int fd) { return _close(fd); }

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> identityOfDescriptor(int fd) {
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

std::optional<FileIdentity> identityOfName(const char* name) {
  // No access rights are asked for: this only looks at the file.
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool isRegularFile(int fd) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

bool nameIsRegularFile(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

#else

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

int openFile(const char* name, int flags) { return ::open(name, flags, kCreateMode); }
long long readSome(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }
long long writeSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int closeFile(int fd) { return ::close(fd); }

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> identityOfDescriptor(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<FileIdentity> identityOfName(const char* name) {
  struct stat status {};
  if (stat(name, &status) != 0) return std::nullopt;
  return identityOf(status);
}

bool isRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool nameIsRegularFile(const char* name) {
  struct stat status {};
  return lstat(name, &status) == 0 && S_ISREG(status.st_mode);
}

#endif

ByteSource::Result readRetrying(int fd, std::span<char> buffer) {
  for (;;) {
    const long long count = readSome(fd, buffer.data(), buffer.size());
    if (count >= 0) return {static_cast<std::size_t>(count), false};
    if (errno != EINTR) return {0, true};
  }
}

}  // namespace

std::unique_ptr<InputFile> InputFile::open(const char* name) {
  const int descriptor = openFile(name, kReadFlags);
  if (descriptor < 0) return nullptr;
  std::unique_ptr<InputFile> file(new InputFile(descriptor));
  file->firstRead_ = readRetrying(descriptor, {&file->firstByte_, 1});
  if (file->firstRead_.failed) return nullptr;
  return file;
}

InputFile::~InputFile() { closeFile(descriptor_); }

ByteSource::Result InputFile::read(std::span<char> buffer) {
  if (firstReadPending_ && !buffer.empty()) {
    firstReadPending_ = false;
    if (firstRead_.count == 1) buffer[0] = firstByte_;
    return firstRead_;
  }
  return readRetrying(descriptor_, buffer);
}

bool InputFile::isSameFileAs(const char* name) const {
  const std::optional<FileIdentity> other = identityOfName(name);
  return other.has_value() && other == identityOfDescriptor(descriptor_);
}

std::unique_ptr<OutputFile> OutputFile::create(const char* name) {
  const int descriptor = openFile(name, kWriteFlags);
  if (descriptor < 0) return nullptr;
  std::optional<FileIdentity> regularFile;
  if (isRegularFile(descriptor)) regularFile = identityOfDescriptor(descriptor);
  return std::unique_ptr<OutputFile>(new OutputFile(descriptor, name, regularFile));
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) closeFile(descriptor_);
}

bool OutputFile::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const long long count = writeSome(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return true;
}

bool OutputFile::close() {
  const int result = closeFile(descriptor_);
  descriptor_ = -1;
  return result == 0;
}

void OutputFile::removeIfRegularFile() {
  if (!regularFile_ || !nameIsRegularFile(name_.c_str())) return;
  if (identityOfName(name_.c_str()) == regularFile_) std::remove(name_.c_str());
}

}  // namespace dravnik
