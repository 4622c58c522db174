#include "log/log_feature.h"

#include <chrono>
#include <string>

#include "log/log_options.h"
#include "log/match_events.h"
#include "log/match_log.h"

namespace sb {
namespace {

constexpr std::chrono::milliseconds end_patience{1500};

class LogFeature final : public HostFeature {
 public:
  explicit LogFeature(std::string file) : file_(std::move(file)) {}

  void start(HostContext& context) override {
    if (context.record.fields.empty()) {
      context.notices.note(std::string(context.program.name) +
                           ": keeps no match record; --log carries nothing");
      return;
    }
    std::string error;
    HostNotices& notices = context.notices;
    std::unique_ptr<MatchLog> log = MatchLog::open(
        file_, [&notices](const std::string& problem) { notices.set("log", problem); }, error);
    if (!log) {
      context.notices.failed("log", error);
      return;
    }
    context.notices.note("match log: appending to " + file_);
    // On the shelf, so that the feed can say at its end that the log has every event.
    log_ = &context.shelf.put(std::shared_ptr<MatchLog>(std::move(log)));
    events_ = MatchEvents::of(context);
    events_->add_sink(*log_);
    // A thread that runs out of memory stops and only sets a flag; the notices' own thread
    // tells the operator.
    context.notices.watch("log-memory", [events = events_->out_of_memory_flag(),
                                         log = log_->out_of_memory_flag()] {
      return events->load() || log->load()
                 ? std::string("the match log stopped: out of memory; the match goes on without it")
                 : std::string();
    });
  }

  void stop(HostContext& context) override {
    if (events_ == nullptr) return;
    events_->finish(context.end_cause == EndCause::operator_quit ? "quit" : "signal");
    const LogReport report = log_->finish(end_patience);
    if (report.abandoned) {
      // Its thread is still in a write; the log stays on the shelf, which lasts to the end.
      context.notices.report_at_exit("match log: the disk did not answer within " +
                                     std::to_string(end_patience.count()) +
                                     " ms; the last events may not be in the log");
    }
    if (report.unwritten > 0) {
      context.notices.report_at_exit(
          "match log: " + std::to_string(report.unwritten) +
          " events could not be written; the last error: " + report.last_error);
    }
  }

 private:
  const std::string file_;
  MatchLog* log_ = nullptr;
  MatchEvents* events_ = nullptr;
};

}  // namespace

std::unique_ptr<HostFeature> make_log_feature(const HostOptions& options) {
  const std::optional<std::string>& file = options.of<LogOptions>().file;
  if (!file) return nullptr;
  return std::make_unique<LogFeature>(*file);
}

}  // namespace sb
