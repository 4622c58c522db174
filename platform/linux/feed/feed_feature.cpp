#include "feed/feed_feature.h"

#include "feed/credentials.h"
#include "feed/feed_options.h"
#include "feed/mqtt_link.h"
#include "feed/state_document.h"
#include "log/match_events.h"
#include "log/match_log.h"

namespace sb {
namespace {

constexpr std::chrono::milliseconds end_patience{1500};

// The broker link, or null when its credentials or CA file are refused (kept as the live
// notice: the feed stays down for the whole run).
std::unique_ptr<feed::MqttLink> start_link(const FeedOptions& options, HostContext& context) {
  HostNotices& notices = context.notices;
  feed::LinkSettings settings;
  settings.address = *options.address;
  settings.program = context.program.name;
  // Told once, in one wording, on the notice line, which stays for the whole run.
  const auto refuse = [&](const std::string& why) -> std::unique_ptr<feed::MqttLink> {
    notices.set("feed", "feed off: " + why + "; the program runs without the feed");
    return nullptr;
  };
  if (options.credentials) {
    std::string error;
    settings.credentials = feed::read_credentials(*options.credentials, error);
    if (!settings.credentials) return refuse(error);
  }
  if (options.ca) {
    if (const std::string problem = feed::ca_file_problem(*options.ca); !problem.empty()) {
      return refuse(problem);
    }
    settings.ca_file = *options.ca;
  }
  const std::string where = feed::feed_address_text(settings.address);
  auto link = std::make_unique<feed::MqttLink>(
      std::move(settings),
      [&notices](const std::string& problem) { notices.set("feed", problem); });
  notices.note("feed: " + where + " (the match on /state, events on /events, online on /status)");
  return link;
}

class FeedFeature final : public HostFeature {
 public:
  explicit FeedFeature(const FeedOptions& options) : options_(options) {}

  void start(HostContext& context) override {
    if (context.record.fields.empty()) {
      context.notices.note(std::string(context.program.name) +
                           ": keeps no match record; --feed carries nothing");
      return;
    }
    link_ = start_link(options_, context);
    if (!link_) return;
    events_ = MatchEvents::of(context);
    events_->add_sink(*link_);
    // A thread that runs out of memory stops and only sets a flag; the notices' own thread
    // tells the operator.
    context.notices.watch("feed-memory", [events = events_->out_of_memory_flag(),
                                          link = link_->out_of_memory_flag()] {
      return events->load() || link->load()
                 ? std::string("the feed stopped: out of memory; the match goes on without it")
                 : std::string();
    });
    // The teams' names as the audience view's /match.json has them.
    const feed::StateDocument state(context.program.name, context.record.fields,
                                    {context.options.home_name, context.options.guest_name});
    events_->set_state_sink([link = link_.get(), state](const TickSnapshot& snapshot) {
      link->state(state.of(snapshot));
    });
  }

  void stop(HostContext& context) override {
    if (events_ == nullptr) return;
    events_->finish(context.end_cause == EndCause::operator_quit ? "quit" : "signal");
    const feed::LinkReport report = link_->finish(end_patience);
    // A link left in a call that does not come back keeps its object to the process's end.
    if (report.abandoned) {
      static_cast<void>(link_.release());
    } else {
      link_.reset();
    }
    const bool logged = context.shelf.find<MatchLog>() != nullptr;
    if (report.abandoned) {
      context.notices.report_at_exit("feed: the broker link's call did not come back within " +
                                     std::to_string(end_patience.count()) +
                                     " ms; the end went on without it");
    }
    if (report.refused > 0) {
      context.notices.report_at_exit("feed: the broker refused " + std::to_string(report.refused) +
                                     (report.refused == 1 ? " event" : " events") +
                                     " (the last: " + report.last_refusal + ")" +
                                     (logged ? "; the match log has them all" : ""));
    }
    if (report.dropped > 0 || report.undelivered > 0) {
      context.notices.report_at_exit(
          "feed: " + std::to_string(report.dropped) +
          " events were dropped from the full queue while the broker was away and " +
          std::to_string(report.undelivered) + " were not delivered at the end" +
          (logged ? "; the match log has them all" : ""));
    }
  }

 private:
  const FeedOptions& options_;
  std::unique_ptr<feed::MqttLink> link_;
  MatchEvents* events_ = nullptr;
};

}  // namespace

std::unique_ptr<HostFeature> make_feed_feature(const HostOptions& options) {
  const FeedOptions& mine = options.of<FeedOptions>();
  if (!mine.address) return nullptr;
  return std::make_unique<FeedFeature>(mine);
}

}  // namespace sb
