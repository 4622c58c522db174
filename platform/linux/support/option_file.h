#pragma once
// The one way to open a path that an option names (--resume, --record, --log,
// --feed-credentials, --feed-ca) or that a tool is given (scoreboard-report's log,
// scoreboard-sim's script). Whatever is found at the name is looked at before it is opened, and
// only a regular file is opened: never a FIFO, a device or a socket, which could block the
// opening, act on being opened or never end, and never through a symbolic link. The open itself
// is non-blocking and without following a link, and the descriptor is checked again, so that a
// name swapped in between is caught. Reads are bounded.
//
// Files are set aside (a match ended, a file refused, an earlier recording) under a name that
// nothing has, never over another file: with renameat2(RENAME_NOREPLACE) where the file system
// has it, else by link and unlink, else by a plain rename to a name found free.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class IfMissing : unsigned char {
  refuse,  // a missing file is a failure
  report,  // a missing file is told apart (OptionFile::missing), nothing is created
  create,  // a missing file is created (mode 0644), exclusively
};

struct OptionFileRequest {
  int access = 0;  // O_RDONLY, O_WRONLY, O_RDWR, with O_APPEND where wanted
  IfMissing if_missing = IfMissing::refuse;
};

// An opened file; closes on every way out.
class OptionFile {
 public:
  OptionFile() = default;
  ~OptionFile();
  OptionFile(OptionFile&& other) noexcept;
  OptionFile& operator=(OptionFile&& other) noexcept;
  OptionFile(const OptionFile&) = delete;
  OptionFile& operator=(const OptionFile&) = delete;

  int fd() const { return fd_; }
  bool missing() const { return missing_; }
  bool created() const { return created_; }
  const struct stat& facts() const { return facts_; }
  // Hands the descriptor over; it is no longer closed here.
  int release();

 private:
  friend struct OptionFileOpener;
  int fd_ = -1;
  bool missing_ = false;
  bool created_ = false;
  struct stat facts_ {};
};

struct OpenedOptionFile {
  OptionFile file;
  // Why the file cannot be used, naming the path; empty when it is open (or missing, where
  // the request says so).
  std::string error;
  bool ok() const { return error.empty(); }
};

OpenedOptionFile open_option_file(const std::string& path, OptionFileRequest request);

// "a FIFO", "a character device", ... for what is not a regular file.
const char* file_kind(mode_t mode);

// The whole of an opened file, at most limit bytes; error (naming path) for a larger file or a
// failed read.
struct WholeText {
  std::string text;
  std::string error;
};
WholeText read_whole(const OptionFile& file, const std::string& path, std::size_t limit);

// The lines of an opened file (or standard input), one at a time, with their ends taken off. A
// line longer than longest is cut there: the caller is told (cut) and the rest of it skipped
// unread, so that a file without line ends costs no more memory than one line. At most limit
// bytes are read in all.
class LineReader {
 public:
  LineReader(int fd, std::size_t longest, std::size_t limit);
  // The next line; false at the end (or after an error, see error()).
  bool next(std::string& line);
  bool cut() const { return cut_; }  // the last line given was cut at longest
  bool over_limit() const { return over_limit_; }
  // Whether the last line given had no line end: the file ends inside it.
  bool unterminated() const { return unterminated_; }
  const std::string& error() const { return error_; }
  std::size_t line_number() const { return line_number_; }

 private:
  bool fill();
  int fd_;
  std::size_t longest_;
  std::size_t limit_;
  std::size_t read_ = 0;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool cut_ = false;
  bool over_limit_ = false;
  bool unterminated_ = false;
  std::string error_;
  std::size_t line_number_ = 0;
};

// The longest name the folder of path takes for one of its entries (NAME_MAX where it cannot
// be asked).
std::size_t longest_name_in_folder_of(const std::string& path);

// Why a name with `extra` more characters cannot be made beside path (the name of path would
// be too long for its folder); empty when it can.
std::string name_room_problem(const std::string& path, std::size_t extra);

// Renames from to a name that nothing has: base, else base-2, base-3, ... up to
// base-<most_set_aside_attempts>; an existing file is never overwritten. Returns the name
// used, or the error.
inline constexpr int most_set_aside_attempts = 999;
// The characters the attempt number may add: "-999".
inline constexpr std::size_t set_aside_number_room = 4;
struct SetAside {
  std::string moved_to;  // empty when the file could not be moved
  std::string error;
};
SetAside set_aside_as(const std::string& from, const std::string& base);

}  // namespace sb
