#include "record/record_and_undo.h"

#include <ctime>

#include "record/record_file.h"
#include "record/undo_words.h"

#ifndef SB_VERSION
#define SB_VERSION "0"
#endif

namespace sb {
namespace {

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &parts);
  return text;
}

std::string header(const std::string& program, const std::string& path, bool undo) {
  std::string text = "# scoreboard-sim script: the inputs of " + program + " " SB_VERSION +
                     ", recorded with --record from " + local_time_text() + "\n";
  text += "# replay: scoreboard-sim " + program + " " + path + "\n";
  if (undo) text += "undo on\n";
  return text;
}

}  // namespace

// The undo's words where the operator and the feed see them: the notice line until the next key,
// an "undo" event for each command taken back.
class RecordAndUndo::Announcer final : public UndoListener {
 public:
  Announcer(RecordView record, HostNotices& notices, PostEvent post_event)
      : record_(record), notices_(notices), post_event_(std::move(post_event)) {}

  void taken_back(const UndoResult& result) override {
    const UndoWords words = describe_undo(record_, result);
    notices_.set("undo", words.notice);
    notice_up_ = true;
    if (words.event && post_event_) post_event_(*words.event);
  }

  void next_key() override {
    if (!notice_up_) return;
    notices_.clear("undo");
    notice_up_ = false;
  }

 private:
  RecordView record_;
  HostNotices& notices_;
  PostEvent post_event_;
  bool notice_up_ = false;  // main context only
};

RecordAndUndo::RecordAndUndo(Platform& platform, const RecordOptions& options)
    : platform_(platform), options_(options), tapped_(platform) {}

RecordAndUndo::~RecordAndUndo() = default;

Platform& RecordAndUndo::program_platform() {
  return options_.file || options_.undo ? static_cast<Platform&>(tapped_) : platform_;
}

Outcome<> RecordAndUndo::start(const RecordStart& start, HostNotices& notices,
                               PostEvent post_event) {
  program_ = start.program;
  const bool undo = options_.undo && start.record.record != nullptr;
  if (options_.undo && !undo) {
    notices.note(program_ + ": keeps no match record; --undo takes nothing back");
  }
  if (options_.file) {
    const std::string& path = *options_.file;
    Outcome<OpenedRecordFile> opened = open_record_file(path);
    if (!opened.ok()) return Outcome<>::failed(opened.failure());
    if (!opened.value().set_aside.empty()) {
      notices.note("record: the earlier recording in " + path + " is kept as " +
                   opened.value().set_aside);
    }
    ring_ = std::make_unique<InputRing>(record_ring_inputs);
    writer_ = std::make_unique<RecordWriter>(opened.value().fd, path, *ring_, start.record.fields,
                                             header(program_, path, undo), notices);
    tapped_.record_into(ring_.get(), start.resumed ? start.record : RecordView{});
    notices.note("record: every input of the match goes to " + path);
    // The writer's thread without memory stops and sets a flag; the notices' thread says so.
    notices.watch("record-memory", [flag = writer_->out_of_memory_flag()] {
      return flag->load() ? std::string(
                                "record stopped: out of memory; the match goes on, the "
                                "recording is not exact from here on")
                          : std::string();
    });
  }
  if (undo) {
    journal_ = std::make_unique<CommandJournal>(start.record);
    announcer_ = std::make_unique<Announcer>(start.record, notices, std::move(post_event));
    tapped_.offer_undo(journal_.get(), announcer_.get());
    notices.note("undo: Ctrl-Z takes back the last command that changed the match (up to " +
                 std::to_string(journal_depth) + ")");
  }
  return Done{};
}

void RecordAndUndo::stop(HostNotices& notices) {
  if (!writer_) return;
  tapped_.stop_recording();
  const RecordReport report = writer_->finish();
  // A writer left in a call to a disk that does not answer keeps its object to the process's
  // end.
  if (report.abandoned) static_cast<void>(writer_.release());
  const std::string& path = *options_.file;
  if (report.exact) {
    // Writes that failed and were made later lost nothing: the replay is exact all the same.
    notices.report_at_exit(
        "the match is recorded in " + path + " (" + std::to_string(report.ticks) + " ticks, " +
        std::to_string(report.bytes) + " bytes" +
        (report.failed_writes > 0 ? "; writes that failed were made again later" : "") +
        "); replay it with: " + "scoreboard-sim " + program_ + " " + path);
    return;
  }
  notices.report_at_exit(
      "record: " + path +
      " is NOT an exact replay of the match: " + std::to_string(report.inputs_lost) +
      " inputs lost, " + std::to_string(report.bytes_given_up) + " bytes not written" +
      (report.last_error.empty() ? "" : "; the last error: " + report.last_error));
}

}  // namespace sb
