#include "resume/match_saver.h"

#include <pthread.h>

#include <new>

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume/record_restore.h"

namespace sb {
namespace {

// How long the thread waits for a snapshot before it looks whether it must stop.
constexpr std::chrono::milliseconds stop_poll{50};

constexpr const char out_of_memory_error[] = "out of memory";

std::vector<bool> wall_clock_only(std::span<const RecordField> fields) {
  std::vector<bool> only;
  for (const RecordField& field : fields) only.push_back(follows_wall_clock(field.name));
  return only;
}

}  // namespace

SaverTarget saver_target_for(const std::filesystem::path& file) {
  return {file, std::filesystem::path(file.string() + ".tmp")};
}

std::string write_to_target(const SaverTarget& target, const std::string& text) {
  return write_file_atomically(target.file, target.temp, text);
}

MatchSaver::MatchSaver(SnapshotChannel& channel, std::string program,
                       std::span<const RecordField> fields, std::vector<int32_t> start_values,
                       SaverTarget target, SaveWrite write)
    : channel_(channel),
      program_(std::move(program)),
      fields_(fields),
      wall_clock_only_(wall_clock_only(fields)),
      start_values_(std::move(start_values)),
      target_(std::move(target)),
      write_(std::move(write)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

MatchSaver::~MatchSaver() {
  thread_.request_stop();
  thread_.join_until(std::chrono::steady_clock::time_point::max());
}

void MatchSaver::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-saver");
  try {
    TickSnapshot snapshot;
    uint64_t seen = 0;
    bool failing = false;
    auto next_retry = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      if (!channel_.wait_newer(seen, snapshot, stop_poll)) continue;
      seen = snapshot.version;
      const std::vector<int32_t> values = values_of(snapshot);
      if (!differs_from_saved(values)) continue;
      if (failing && std::chrono::steady_clock::now() < next_retry) continue;
      failing = !save(values, false);
      next_retry = std::chrono::steady_clock::now() + retry_interval;
    }
  } catch (const std::bad_alloc&) {
    // Nothing more is tried on this thread; the host's watch of the report tells the operator.
    note_out_of_memory();
  }
}

void MatchSaver::note_out_of_memory() noexcept {
  const std::lock_guard<std::mutex> guard(report_mutex_);
  ++report_.failures;
  report_.failing = true;
  report_.out_of_memory = true;
  report_.last_error = out_of_memory_error;  // short enough to need no allocation
}

void MatchSaver::finish(bool match_ended) {
  const auto give_up = std::chrono::steady_clock::now() + feature_end_patience;
  thread_.request_stop();
  bool ended = thread_.join_until(give_up);
  if (ended) {
    // The last save on a thread of its own, so that a disk that does not answer holds the end
    // no longer than the patience.
    BoundedThread last([this, match_ended](const std::stop_token&) {
      try {
        const TickSnapshot latest = channel_.latest();
        const std::vector<int32_t> values = latest.version > 0 ? values_of(latest) : start_values_;
        if (match_ended || differs_from_saved(values)) save(values, match_ended);
      } catch (const std::bad_alloc&) {
        note_out_of_memory();
      }
    });
    ended = last.join_until(give_up);
  }
  if (!ended) {
    const std::lock_guard<std::mutex> guard(report_mutex_);
    report_.abandoned = true;
  }
}

std::vector<int32_t> MatchSaver::values_of(const TickSnapshot& snapshot) const {
  return {snapshot.fields.begin(), snapshot.fields.begin() + static_cast<long>(fields_.size())};
}

bool MatchSaver::differs_from_saved(const std::vector<int32_t>& values) const {
  if (!saved_values_.has_value()) return true;
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (!wall_clock_only_[index] && values[index] != (*saved_values_)[index]) return true;
  }
  return false;
}

bool MatchSaver::save(const std::vector<int32_t>& values, bool ended) {
  SavedMatch match{program_, ended, {}};
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    match.fields.push_back({fields_[index].name, values[index]});
  }
  const std::string error = write_(target_, encode_match_file(match));
  if (error.empty()) saved_values_ = values;
  std::lock_guard<std::mutex> guard(report_mutex_);
  report_.failing = !error.empty();
  if (error.empty()) {
    ++report_.writes;
    report_.last_saved = std::time(nullptr);
  } else {
    ++report_.failures;
    report_.last_error = error;
  }
  return error.empty();
}

SaverReport MatchSaver::report() const {
  std::lock_guard<std::mutex> guard(report_mutex_);
  return report_;
}

}  // namespace sb
