#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "shell/platform/posix_handles.h"
#include "shell/plugins/window_state/state_file_reader.h"

namespace shell::window_state {

std::expected<std::string, Error> read_file_text(const std::filesystem::path& path) {
  auto failure = [&](const std::string& what) {
    return std::unexpected(Error(what + " " + path.string()));
  };
  // O_NONBLOCK: opening a pipe put in the file's place must not wait for a writer.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return failure("cannot open");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failure("cannot inspect");
  if (!S_ISREG(info.st_mode)) return failure("not a regular file:");
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > MAX_STATE_FILE_SIZE)
    return failure("too large:");
  // The size can change after fstat (or be reported as 0, as for /proc files): read one byte past
  // the limit to notice.
  std::string text;
  std::array<char, 8192> buffer;
  while (text.size() <= MAX_STATE_FILE_SIZE) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure("cannot read");
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return failure("too large:");
}

}  // namespace shell::window_state
