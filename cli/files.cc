/*
 * Opens, reads, writes and removes the files of a run through descriptors. Windows and POSIX each
 * supply helpers under the same names, so InputFile and OutputFile are written once on top of
 * them. A regular file is known by its FileIdentity; an absent identity means something else or a
 * failed lookup. Input and output must be compared before OutputFile::create(), which empties an
 * existing file. create() also records the path and identity that removeWritten() checks before it
 * deletes.
 */
#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dravnik {
namespace {

#ifdef _WIN32

// The C runtime counts in unsigned int.
constexpr std::size_t kLargestTransfer = 1u << 30;

int openForReading(const std::wstring& path) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY); }

// Shared for deletion, so that an interruption can remove the file while it
// is still open.
int createForWriting(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  // Once _open_osfhandle succeeds, the descriptor owns the handle and closing it closes both, so
  // the handle is closed here only on failure.
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

long long readSome(int fd, char* data, std::size_t size) {
  // A larger request is cut to 1 GiB, which also fits the int that _read returns. The caller sees
  // a short read and asks again.
  return _read(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
}
long long writeSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
}
int closeFile(int fd) { return _close(fd); }
void removeFile(const std::wstring& path) { DeleteFileW(path.c_str()); }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::optional<FileIdentity> regularIdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  // The file type is tested first, so a console or pipe gets no identity. A link opened as itself
  // has the reparse attribute and gets none either.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  // Joins the two 32-bit halves: high 1 and low 2 give 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> regularIdentityOfDescriptor(int fd) {
  return regularIdentityOfHandle(handleOf(fd));
}

// flags: FILE_FLAG_OPEN_REPARSE_POINT to look at a link itself.
std::optional<FileIdentity> regularIdentityOfPath(const std::wstring& path, DWORD flags) {
  // No access rights are asked for: this only looks at the file.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = regularIdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}
std::optional<FileIdentity> regularIdentityOfName(const std::wstring& path) {
  return regularIdentityOfPath(path, 0);
}
std::optional<FileIdentity> regularIdentityOfPathItself(const std::wstring& path) {
  return regularIdentityOfPath(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<FileIdentity> regularIdentityOfStandardOutput() {
  return regularIdentityOfHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::wstring resolvedPath(int fd, const std::wstring& name) {
  const HANDLE handle = handleOf(fd);
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return name;
  std::wstring path(size, L'\0');
  // The first call returned the length with the terminating null, this one returns it without, so
  // the resize drops the extra character.
  path.resize(GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED));
  return path;
}

#else

int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int createForWriting(const std::string& path) {
  // The process's umask takes its bits away from 0666.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
long long readSome(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }
long long writeSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int closeFile(int fd) { return ::close(fd); }
void removeFile(const std::string& path) { ::unlink(path.c_str()); }

std::optional<FileIdentity> regularIdentity(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> regularIdentityOfDescriptor(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  return regularIdentity(status);
}

std::optional<FileIdentity> regularIdentityOfName(const std::string& path) {
  struct stat status {};
  // stat follows a symbolic link to its target, so a link and the file it points to have the same
  // identity.
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return regularIdentity(status);
}

std::optional<FileIdentity> regularIdentityOfPathItself(const std::string& path) {
  struct stat status {};
  // lstat looks at the link itself, which is no regular file, so a path that ends in a link gives
  // no identity.
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return regularIdentity(status);
}

std::optional<FileIdentity> regularIdentityOfStandardOutput() {
  return regularIdentityOfDescriptor(STDOUT_FILENO);
}

std::string resolvedPath(int /*fd*/, const std::string& name) {
  // With a null buffer realpath allocates the result, which must be released with free.
  char* const resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  std::string path(resolved);
  std::free(resolved);
  return path;
}

#endif

ByteSource::Result readRetrying(int fd, std::span<char> buffer) {
  for (;;) {
    const long long count = readSome(fd, buffer.data(), buffer.size());
    // A count of 0 is the end of the input, not a failure.
    if (count >= 0) return {static_cast<std::size_t>(count), false};
    // A signal that arrived before any byte was read is no error, so the read is repeated.
    if (errno != EINTR) return {0, true};
  }
}

}  // namespace

bool isStandardOutput(const FileName& name) {
  const std::optional<FileIdentity> standardOutput = regularIdentityOfStandardOutput();
  // Without the has_value() test, two absent identities would compare equal, and a terminal or a
  // missing file would pass for standard output.
  return standardOutput.has_value() && regularIdentityOfName(name.path) == standardOutput;
}

std::unique_ptr<InputFile> InputFile::open(const FileName& name) {
  const int descriptor = openForReading(name.path);
  if (descriptor < 0) return nullptr;
  // From here the object owns the descriptor, so the failure return below closes it through the
  // destructor.
  std::unique_ptr<InputFile> file(new InputFile(descriptor));
  // On POSIX a folder opens for reading without complaint; it is this read that fails.
  file->firstRead_ = readRetrying(descriptor, {&file->firstByte_, 1});
  if (file->firstRead_.failed) return nullptr;
  return file;
}

InputFile::~InputFile() { closeFile(descriptor_); }

ByteSource::Result InputFile::read(std::span<char> buffer) {
  // An empty buffer cannot take the byte, so it stays pending for the next call.
  if (firstReadPending_ && !buffer.empty()) {
    firstReadPending_ = false;
    if (firstRead_.count == 1) buffer[0] = firstByte_;
    // Hands over one byte at most, even to a large buffer: for "abc" the first call gives "a" and
    // the next goes on with "bc". For an empty file the stored count of 0 reports the end.
    return firstRead_;
  }
  return readRetrying(descriptor_, buffer);
}

bool InputFile::isSameRegularFileAs(const FileName& name) const {
  const std::optional<FileIdentity> other = regularIdentityOfName(name.path);
  return other.has_value() && other == regularIdentityOfDescriptor(descriptor_);
}

std::unique_ptr<OutputFile> OutputFile::create(const FileName& name) {
  const int descriptor = createForWriting(name.path);
  if (descriptor < 0) return nullptr;
  const std::optional<FileIdentity> regularFile = regularIdentityOfDescriptor(descriptor);
  // Resolved after the file exists, since realpath fails on a missing one, and resolved now
  // because removeWritten() may run in a signal handler, where allocating is not allowed.
  NativeString writtenPath = regularFile ? resolvedPath(descriptor, name.path) : NativeString();
  return std::unique_ptr<OutputFile>(
      new OutputFile(descriptor, std::move(writtenPath), regularFile));
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) closeFile(descriptor_);
}

bool OutputFile::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const long long count = writeSome(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 is a failure too; going on with no progress could loop forever.
    if (count <= 0) return false;
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // other 6.
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return true;
}

bool OutputFile::close() {
  const int result = closeFile(descriptor_);
  // Set even when closing failed, so that the destructor does not close the same number again,
  // which may belong to another file by then.
  descriptor_ = -1;
  return result == 0;
}

void OutputFile::removeWritten() const {
  // The first test matters for a device or pipe: its absent identity would equal the absent
  // identity of a path that cannot be looked up.
  if (regularFile_ && regularIdentityOfPathItself(writtenPath_) == regularFile_) {
    removeFile(writtenPath_);
  }
}

}  // namespace dravnik
