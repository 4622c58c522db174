#include "feed/feed_feature.h"

#include "feed/credentials.h"
#include "feed/feed_session.h"

namespace sb {
namespace {

constexpr std::chrono::milliseconds end_patience{1500};

// The broker link, or null when its credentials or CA file are refused (kept as the live
// notice: the feed stays down for the whole run).
std::unique_ptr<feed::MqttLink> start_link(HostContext& context) {
  const HostOptions& options = context.options;
  HostNotices& notices = context.notices;
  feed::LinkSettings settings;
  settings.address = *options.feed;
  settings.program = context.program.name;
  // Told once, in one wording, on the notice line, which stays for the whole run.
  const auto refuse = [&](const std::string& why) -> std::unique_ptr<feed::MqttLink> {
    notices.set("feed", "feed off: " + why + "; the program runs without the feed");
    return nullptr;
  };
  if (options.feed_credentials) {
    std::string error;
    settings.credentials = feed::read_credentials(*options.feed_credentials, error);
    if (!settings.credentials) return refuse(error);
  }
  if (options.feed_ca) {
    if (const std::string problem = feed::ca_file_problem(*options.feed_ca); !problem.empty()) {
      return refuse(problem);
    }
    settings.ca_file = *options.feed_ca;
  }
  const std::string where = feed::feed_address_text(settings.address);
  auto link = std::make_unique<feed::MqttLink>(
      std::move(settings),
      [&notices](const std::string& problem) { notices.set("feed", problem); });
  notices.note("feed: " + where + " (the match on /state, events on /events, online on /status)");
  return link;
}

}  // namespace

std::unique_ptr<FeedSession> start_feed(HostContext& context) {
  const HostOptions& options = context.options;
  if (!options.feed && !options.log_file) return nullptr;
  const std::string name = context.program.name;
  const RecordView record = context.record;
  if (record.fields.empty()) {
    context.notices.note(name + ": keeps no match record; --feed and --log carry nothing");
    return nullptr;
  }
  FeedParts parts;
  if (options.log_file) {
    std::string error;
    HostNotices& notices = context.notices;
    parts.log = feed::MatchLog::open(
        *options.log_file, [&notices](const std::string& problem) { notices.set("log", problem); },
        error);
    context.notices.note(parts.log ? "match log: appending to " + *options.log_file : error);
  }
  if (options.feed) parts.link = start_link(context);
  if (!parts.log && !parts.link) return nullptr;
  const feed::WatchedProgram program{name, context.program.board.positions, record.fields,
                                     options.home_name, options.guest_name};
  auto session = std::make_unique<FeedSession>(context.snapshots, program, std::move(parts));
  // A thread of the feed that runs out of memory stops and only sets a flag; the notices' own
  // thread tells the operator.
  context.notices.watch("feed-memory", [watch = session->memory_watch()] { return watch.text(); });
  return session;
}

void stop_feed(std::unique_ptr<FeedSession>& session, const HostContext& context) {
  if (!session) return;
  const FeedEndReport report = session->finish(
      context.end_cause == EndCause::operator_quit ? "quit" : "signal", end_patience);
  session.reset();
  if (report.link && (report.link->dropped > 0 || report.link->undelivered > 0)) {
    context.notices.report_at_exit(
        "feed: " + std::to_string(report.link->dropped) +
        " events were dropped from the full queue while the broker was away and " +
        std::to_string(report.link->undelivered) + " were not delivered at the end" +
        (report.log ? "; the match log has them all" : ""));
  }
  if (report.link && report.link->refused > 0) {
    context.notices.report_at_exit("feed: the broker refused " +
                                   std::to_string(report.link->refused) +
                                   (report.link->refused == 1 ? " event" : " events") +
                                   " (the last: " + report.link->last_refusal + ")" +
                                   (report.log ? "; the match log has them all" : ""));
  }
  const std::string patience = std::to_string(end_patience.count()) + " ms";
  if (report.log && report.log->abandoned) {
    context.notices.report_at_exit("match log: the disk did not answer within " + patience +
                                   "; the last events may not be in the log");
  }
  if (report.link && report.link->abandoned) {
    context.notices.report_at_exit("feed: the broker link's call did not come back within " +
                                   patience + "; the end went on without it");
  }
  if (report.log && report.log->unwritten > 0) {
    context.notices.report_at_exit(
        "match log: " + std::to_string(report.log->unwritten) +
        " events could not be written; the last error: " + report.log->last_error);
  }
}

}  // namespace sb
