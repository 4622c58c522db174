#include "resume/resume_session.h"

#include "resume/record_restore.h"
#include "resume/reopen_offer.h"

namespace sb {
namespace {

std::string clock_time(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &parts);
  return text;
}

// Whether the record differs from the values, the fields that only follow the wall clock aside.
bool differs(const RecordView& record, const std::vector<int32_t>& values) {
  for (std::size_t index = 0; index < record.fields.size() && index < values.size(); ++index) {
    const RecordField& field = record.fields[index];
    if (!follows_wall_clock(field.name) && read_field(record.record, field) != values[index]) {
      return true;
    }
  }
  return false;
}

// What the file holds while saves fail: the last match written whole.
std::string still_held(const std::filesystem::path& file, const SaverReport& report) {
  if (report.last_saved == 0) return "nothing is saved in " + file.string() + " yet";
  return file.string() + " keeps the match as of " + clock_time(report.last_saved);
}

}  // namespace

ResumeSession::ResumeSession(std::filesystem::path file, std::string program, RecordView record,
                             Platform& platform, SnapshotChannel& channel, std::time_t now,
                             bool reopen)
    : file_(std::move(file)),
      program_(std::move(program)),
      record_(record),
      platform_(platform),
      channel_(channel) {
  // Nothing is made beside a file that is refused: it is looked at before its lock is taken.
  decision_.refusal = refusal_before_lock(file_);
  if (!decision_.refusal.empty()) return;
  lock_ = lock_beside(file_);
  if (!lock_.refusal.empty()) {
    decision_.refusal = lock_.refusal;
    return;
  }
  decision_ = decide_start(file_, program_, record_.fields, now, reopen);
  if (!decision_.refusal.empty()) return;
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
    notice_on_screen_ = true;
  }
  start_values_ = read_record(record_);
  as_started_ = start_values_;  // room for the first tick's copy, which allocates nothing
  saver_ = std::make_unique<MatchSaver>(channel_, program_, record_.fields, start_values_,
                                        saver_target_for(file_));
}

void ResumeSession::after_tick() noexcept {
  // The first tick sets what only follows from the start (the countdown's signal code): the
  // match as it started is the record it leaves.
  if (!first_tick_seen_) {
    for (std::size_t index = 0; index < as_started_.size(); ++index) {
      as_started_[index] = read_field(record_.record, record_.fields[index]);
    }
    first_tick_seen_ = true;
  } else if (!changed_since_start_.load(std::memory_order_relaxed) &&
             differs(record_, as_started_)) {
    changed_since_start_.store(true, std::memory_order_relaxed);
  }
  if (!notice_on_screen_ || !clock_runs(record_)) return;
  erase_resumed_notice(platform_);
  notice_on_screen_ = false;
}

std::string ResumeSession::reopen_advice() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (decision_.kept_ended.empty() || finished_ ||
      changed_since_start_.load(std::memory_order_relaxed)) {
    return {};
  }
  return sb::reopen_advice(file_, decision_.kept_ended);
}

std::string ResumeSession::save_problem() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (saver_ == nullptr || finished_) return {};
  const SaverReport report = saver_->report();
  if (!report.failing) return {};
  // The notice line is as wide as the console: the files by their names, not their paths.
  std::string reason = report.last_error;
  const std::string folder = file_.parent_path().string() + '/';
  if (folder.size() > 1) {
    for (std::size_t at; (at = reason.find(folder)) != std::string::npos;) {
      reason.erase(at, folder.size());
    }
  }
  std::string text = "match NOT saved";
  if (report.last_saved != 0) text += " since " + clock_time(report.last_saved);
  text += ": " + reason;
  if (report.out_of_memory) text += "; restart the program to save again";
  return text;
}

std::optional<SaverReport> ResumeSession::finish(bool match_ended) {
  std::lock_guard<std::mutex> guard(mutex_);
  finished_ = true;
  if (saver_ == nullptr) return std::nullopt;
  // A command may have changed the record after the last tick looked.
  const bool untouched =
      !changed_since_start_.load(std::memory_order_relaxed) && !differs(record_, as_started_);
  if (match_ended && untouched && !decision_.kept_ended.empty()) {
    // The saver's thread stops without a last save. Where the kept match cannot go back, FILE
    // keeps the new match as its last save left it: nothing happened in it either way.
    const SaverReport report = saver_->report();
    saver_.reset();
    put_back_tried_ = true;
    put_back_result_ = put_back(decision_.kept_ended, file_);
    return report;
  }
  saver_->finish(match_ended);
  const SaverReport report = saver_->report();
  // A save left in a call to a disk that does not answer keeps its saver to the process's end.
  if (report.abandoned) static_cast<void>(saver_.release());
  return report;
}

std::vector<std::string> ResumeSession::exit_report(const SaverReport& report,
                                                    bool match_ended) const {
  std::vector<std::string> lines;
  if (report.failures > 0) {
    lines.push_back(std::to_string(report.failures) +
                    (report.failures == 1 ? " save of the match file failed: "
                                          : " saves of the match file failed; the last: ") +
                    report.last_error);
  }
  if (report.out_of_memory && !report.failing) {
    lines.push_back("saving stopped for lack of memory during the match; the last save worked");
  }
  if (put_back_tried_) {
    if (put_back_result_.empty()) {
      lines.push_back(
          "nothing happened in this match: the match ended with \"x\" before is back in " +
          file_.string() + "; " + reopen_options(file_) + " goes on with it");
      return lines;
    }
    lines.push_back("the match ended with \"x\" before stays kept as " +
                    decision_.kept_ended.string() + ": " + put_back_result_);
    return lines;
  }
  if (report.abandoned) {
    lines.push_back("the last save did not finish: the disk did not answer within " +
                    std::to_string(feature_end_patience.count()) + " ms; " +
                    still_held(file_, report));
  } else if (report.failing) {
    lines.push_back("the last save failed: " + still_held(file_, report));
  } else if (match_ended) {
    lines.push_back("the ended match is saved in " + file_.string() +
                    "; the next start with this file keeps it beside it and begins a new match, " +
                    reopen_options(file_) + " goes on with it instead");
  }
  return lines;
}

}  // namespace sb
