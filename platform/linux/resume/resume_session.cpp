#include "resume_session.h"

#include "file_ops.h"
#include "record_restore.h"

namespace sb {

ResumeSession::ResumeSession(std::filesystem::path file, std::string program, RecordView record,
                             Platform& platform, SnapshotChannel& channel, std::time_t now)
    : file_(std::move(file)),
      program_(std::move(program)),
      record_(record),
      platform_(platform),
      channel_(channel),
      decision_(decide_start(file_, program_, record_.fields, now)) {
  if (const std::string error = check_writable_folder(file_); !error.empty()) {
    decision_.notes.push_back("the match will not be saved: " + error);
  }
}

void ResumeSession::after_start_values() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (finished_) return;
  if (decision_.resume_values.has_value()) {
    restore_record(record_, *decision_.resume_values, platform_.read_wall_clock());
    show_resumed_notice(platform_);
  }
  saver_ = std::make_unique<MatchSaver>(channel_, program_, record_.fields, read_record(record_),
                                        saver_target_for(file_));
}

std::optional<SaverReport> ResumeSession::finish(bool match_ended) {
  std::lock_guard<std::mutex> guard(mutex_);
  finished_ = true;
  if (saver_ == nullptr) return std::nullopt;
  saver_->finish(match_ended);
  return saver_->report();
}

}  // namespace sb
