#include "record/record_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace sb {
namespace {

constexpr auto drain_period = std::chrono::milliseconds(50);
constexpr auto retry_period = std::chrono::seconds(1);
constexpr auto sync_period = std::chrono::seconds(1);
constexpr std::size_t most_waiting_bytes = 16u << 20;
constexpr std::size_t inputs_per_pass = 4096;

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RecordWriter::RecordWriter(int fd, std::string path, InputRing& ring,
                           std::span<const RecordField> fields, std::string header,
                           HostNotices& notices)
    : file_(fd),
      path_(std::move(path)),
      ring_(ring),
      notices_(notices),
      script_(text_, fields),
      waiting_(std::move(header)),
      header_size_(waiting_.size()),
      thread_([this](const std::stop_token&) { run(); }) {}

RecordWriter::~RecordWriter() {
  if (!abandoned_) finish();
}

bool RecordWriter::drain() {
  RecordedInput inputs[inputs_per_pass];
  bool any = false;
  for (std::size_t count; (count = ring_.pop(inputs, inputs_per_pass)) > 0;) {
    any = true;
    for (std::size_t index = 0; index < count; ++index) script_.add(inputs[index]);
  }
  // Inputs the ring had no room for were lost after those it gave.
  if (const uint64_t lost = ring_.dropped(); lost > lost_seen_) {
    script_.lost(lost - lost_seen_);
    lost_seen_ = lost;
    notices_.set("record", "record: " + std::to_string(lost) + " inputs lost (the recording " +
                               "fell behind); " + file_name_of(path_) +
                               " is not an exact replay from there on");
  }
  waiting_ += text_sink_.text();
  text_sink_ = StringSink();
  return any;
}

void RecordWriter::note_written(std::size_t from, std::size_t count) {
  file_size_ += count;
  report_.bytes += count;
  const std::size_t line_end = waiting_.rfind('\n', from + count - 1);
  if (line_end != std::string::npos && line_end >= from) {
    whole_lines_end_ = file_size_ - (from + count - 1 - line_end);
  }
}

bool RecordWriter::write_waiting() {
  std::size_t done = 0;
  while (done < waiting_.size()) {
    const ssize_t written = ::write(file_.get(), waiting_.data() + done, waiting_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      waiting_.erase(0, done);
      report_.last_error = std::string("cannot write ") + path_ + ": " + std::strerror(error);
      ++report_.failed_writes;
      if (waiting_.size() > most_waiting_bytes) give_up_waiting();
      notices_.set("record",
                   "record: cannot write " + file_name_of(path_) + ": " + std::strerror(error) +
                       "; " + std::to_string(waiting_.size() / 1024) + " KiB wait to be written");
      return false;
    }
    note_written(done, static_cast<std::size_t>(written));
    done += static_cast<std::size_t>(written);
  }
  if (done > 0) unsynced_ = true;
  waiting_.clear();
  return true;
}

void RecordWriter::give_up_waiting() {
  // The file may end inside a line a full disk cut: the rest of that line is kept, so that the
  // file goes on with whole lines and the note stands on a line of its own.
  std::string kept;
  if (whole_lines_end_ < file_size_) {
    const std::size_t line_end = waiting_.find('\n');
    if (line_end != std::string::npos) kept = waiting_.substr(0, line_end + 1);
  }
  const std::size_t given_up = waiting_.size() - kept.size();
  report_.bytes_given_up += given_up;
  report_.exact = false;
  waiting_ = kept + "# " + std::to_string(given_up) +
             " bytes of the recording could not be written here: the replay is not exact from "
             "here on\n";
}

void RecordWriter::end_on_a_whole_line() {
  // What could not be written is lost; a line cut short by the full disk is taken back, so that
  // the file replays up to its end, and a comment there says what is missing.
  if (waiting_.empty() && whole_lines_end_ == file_size_) return;
  const std::size_t cut = file_size_ - whole_lines_end_;
  const std::size_t unwritten = waiting_.size() + cut;
  report_.exact = false;
  if (cut > 0 && ::ftruncate(file_.get(), static_cast<off_t>(whole_lines_end_)) == 0) {
    file_size_ = whole_lines_end_;
    report_.bytes -= cut;
  }
  const auto comment = [&](std::size_t lost) {
    return "# the recording stops here: " + std::to_string(lost) +
           " bytes of inputs could not be written (" + report_.last_error +
           "); a replay is exact up to here\n";
  };
  waiting_ = comment(unwritten);
  if (write_waiting()) {
    report_.bytes_given_up += unwritten;
    return;
  }
  waiting_.clear();
  // No room for it: the comment takes the place of the last whole lines, in room the file has
  // already, written over them and the file cut after it.
  report_.bytes_given_up += unwritten;
  constexpr std::size_t tail_bytes = 8192;
  const std::size_t tail_start = file_size_ > tail_bytes ? file_size_ - tail_bytes : 0;
  std::string tail(file_size_ - tail_start, '\0');
  if (::pread(file_.get(), tail.data(), tail.size(), static_cast<off_t>(tail_start)) !=
      static_cast<ssize_t>(tail.size())) {
    return;
  }
  for (std::size_t at = tail.size(); at > 0; --at) {
    if (tail[at - 1] != '\n') continue;
    const std::size_t start = tail_start + at;
    const std::string text = comment(unwritten + file_size_ - start);
    if (start + text.size() > file_size_) continue;
    if (start < header_size_) return;  // the header stays whole
    if (::pwrite(file_.get(), text.data(), text.size(), static_cast<off_t>(start)) ==
            static_cast<ssize_t>(text.size()) &&
        ::ftruncate(file_.get(), static_cast<off_t>(start + text.size())) == 0) {
      report_.bytes_given_up += file_size_ - start;
      report_.bytes = start + text.size();
      file_size_ = whole_lines_end_ = start + text.size();
    }
    return;
  }
}

void RecordWriter::sync() {
  if (!unsynced_) return;
  unsynced_ = false;
  if (::fdatasync(file_.get()) != 0) {
    report_.last_error = std::string("cannot sync ") + path_ + ": " + std::strerror(errno);
  }
}

void RecordWriter::run() {
  pthread_setname_np(pthread_self(), "sb-record");
  try {
    record();
    close_file();
  } catch (const std::bad_alloc&) {
    // The recording stops here; the host's watch of the flag tells the operator, and the end
    // tries the rest once more.
    *out_of_memory_ = true;
  }
}

void RecordWriter::record() {
  auto next_write = std::chrono::steady_clock::now();
  auto next_sync = next_write + sync_period;
  bool failing = false;
  std::unique_lock<std::mutex> guard(mutex_);
  while (!stopping_) {
    wake_.wait_for(guard, drain_period, [this] { return stopping_; });
    if (stopping_) break;
    guard.unlock();
    drain();
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_.empty() && now >= next_write) {
      const bool written = write_waiting();
      if (written && failing) notices_.clear("record");
      failing = !written;
      if (failing) next_write = now + retry_period;
    }
    if (now >= next_sync) {
      sync();
      next_sync = now + sync_period;
    }
    guard.lock();
  }
}

void RecordWriter::close_file() {
  drain();
  script_.finish();
  waiting_ += text_sink_.text();
  text_sink_ = StringSink();
  if (!write_waiting()) end_on_a_whole_line();
  sync();
  if (!file_.close_now()) {
    report_.last_error = std::string("cannot close ") + path_ + ": " + std::strerror(errno);
  }
  report_.ticks = script_.ticks();
  report_.keys = script_.keys();
  report_.inputs_lost = ring_.dropped();
  report_.exact = report_.exact && script_.exact();
}

RecordReport RecordWriter::finish() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (finished_) return report_;
    finished_ = true;
    stopping_ = true;
  }
  wake_.notify_all();
  const auto give_up = std::chrono::steady_clock::now() + feature_end_patience;
  bool ended = thread_.join_until(give_up);
  if (ended && *out_of_memory_) {
    // The thread stopped without the memory to close the file: tried once more here, on a
    // thread of its own, as the disk may not answer either.
    BoundedThread closing([this](const std::stop_token&) {
      try {
        close_file();
      } catch (const std::bad_alloc&) {
        report_.exact = false;
        report_.last_error = "out of memory";
      }
    });
    ended = closing.join_until(give_up);
    if (!ended) return left_running();
  }
  if (!ended) return left_running();
  return report_;
}

RecordReport RecordWriter::left_running() {
  abandoned_ = true;
  RecordReport report;
  report.exact = false;
  report.abandoned = true;
  report.last_error =
      "the disk did not answer within " + std::to_string(feature_end_patience.count()) + " ms";
  return report;
}

}  // namespace sb
