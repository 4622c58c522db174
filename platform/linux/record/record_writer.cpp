#include "record/record_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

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
      thread_([this] { run(); }) {}

RecordWriter::~RecordWriter() { finish(); }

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

bool RecordWriter::write_waiting() {
  std::size_t done = 0;
  while (done < waiting_.size()) {
    const ssize_t written = ::write(file_.get(), waiting_.data() + done, waiting_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      waiting_.erase(0, done);
      report_.bytes += done;
      report_.last_error = std::string("cannot write ") + path_ + ": " + std::strerror(error);
      if (waiting_.size() > most_waiting_bytes) {
        // Given up: the file says where the gap is, once writes work again.
        report_.bytes_given_up += waiting_.size();
        report_.exact = false;
        waiting_ = "# " + std::to_string(waiting_.size()) +
                   " bytes of the recording could not be written here: the replay is not exact "
                   "from here on\n";
      }
      notices_.set("record",
                   "record: cannot write " + file_name_of(path_) + ": " + std::strerror(error) +
                       "; " + std::to_string(waiting_.size() / 1024) + " KiB wait to be written");
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  report_.bytes += done;
  if (done > 0) unsynced_ = true;
  waiting_.clear();
  return true;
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

RecordReport RecordWriter::finish() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_ && !thread_.joinable()) return report_;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  drain();
  script_.finish();
  waiting_ += text_sink_.text();
  text_sink_ = StringSink();
  write_waiting();
  sync();
  report_.bytes_given_up += waiting_.size();
  if (!file_.close_now()) {
    report_.last_error = std::string("cannot close ") + path_ + ": " + std::strerror(errno);
  }
  report_.ticks = script_.ticks();
  report_.keys = script_.keys();
  report_.inputs_lost = ring_.dropped();
  report_.exact = report_.exact && script_.exact() && waiting_.empty();
  return report_;
}

}  // namespace sb
