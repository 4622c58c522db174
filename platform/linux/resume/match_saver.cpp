#include "match_saver.h"

#include <chrono>

#include "file_ops.h"
#include "match_file.h"

namespace sb {
namespace {

// How long the thread waits for a snapshot before it looks whether it must stop.
constexpr std::chrono::milliseconds stop_poll{50};

}  // namespace

SaverTarget saver_target_for(const std::filesystem::path& file) {
  return {file, std::filesystem::path(file.string() + ".tmp")};
}

MatchSaver::MatchSaver(SnapshotChannel& channel, std::string program,
                       std::span<const RecordField> fields, std::vector<int32_t> start_values,
                       SaverTarget target)
    : channel_(channel),
      program_(std::move(program)),
      fields_(fields),
      start_values_(std::move(start_values)),
      target_(std::move(target)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

void MatchSaver::run(const std::stop_token& stop) {
  TickSnapshot snapshot;
  uint64_t seen = 0;
  while (!stop.stop_requested()) {
    if (!channel_.wait_newer(seen, snapshot, stop_poll)) continue;
    seen = snapshot.version;
    std::vector<int32_t> values = values_of(snapshot);
    if (values != saved_values_) save(values, false);
  }
}

void MatchSaver::finish(bool match_ended) {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  const TickSnapshot latest = channel_.latest();
  const std::vector<int32_t> values = latest.version > 0 ? values_of(latest) : start_values_;
  if (match_ended || values != saved_values_) save(values, match_ended);
}

std::vector<int32_t> MatchSaver::values_of(const TickSnapshot& snapshot) const {
  return {snapshot.fields.begin(), snapshot.fields.begin() + static_cast<long>(fields_.size())};
}

void MatchSaver::save(const std::vector<int32_t>& values, bool ended) {
  SavedMatch match{program_, ended, {}};
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    match.fields.push_back({fields_[index].name, values[index]});
  }
  const std::string error =
      write_file_atomically(target_.file, target_.temp, encode_match_file(match));
  if (error.empty()) saved_values_ = values;
  std::lock_guard<std::mutex> guard(report_mutex_);
  if (error.empty()) {
    ++report_.writes;
  } else {
    ++report_.failures;
    report_.last_error = error;
  }
}

SaverReport MatchSaver::report() const {
  std::lock_guard<std::mutex> guard(report_mutex_);
  return report_;
}

}  // namespace sb
