#include "feed/feed_feature.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "feed/credentials.h"
#include "feed/feed_options.h"
#include "feed/mqtt_link.h"
#include "feed/state_document.h"
#include "log/match_events.h"
#include "log/match_log.h"

namespace sb {
namespace {

constexpr std::chrono::milliseconds end_patience{1500};

// The broker link, or null when its credentials or CA file are refused (said on the terminal
// and kept as the live notice: the feed stays down for the whole run).
std::unique_ptr<feed::MqttLink> start_link(const FeedOptions& options, HostContext& context) {
  HostNotices& notices = context.notices;
  feed::LinkSettings settings;
  settings.address = *options.address;
  settings.program = context.program.name;
  const auto refuse = [&](const std::string& why) -> std::unique_ptr<feed::MqttLink> {
    notices.note("feed: " + why + "; the program runs without the feed");
    notices.set("feed", "feed off: " + why);
    return nullptr;
  };
  if (options.credentials) {
    std::string error;
    settings.credentials = feed::read_credentials(*options.credentials, error);
    if (!settings.credentials) return refuse(error);
  }
  if (options.ca) {
    if (access(options.ca->c_str(), R_OK) != 0) {
      return refuse("CA file " + *options.ca + ": " + std::strerror(errno));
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
    link_.reset();
    if (report.dropped > 0 || report.undelivered > 0) {
      const bool logged = context.shelf.find<MatchLog>() != nullptr;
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
