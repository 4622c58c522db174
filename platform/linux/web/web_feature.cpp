#include "web/web_feature.h"

#include <string>

#include "web/web_options.h"
#include "web/web_view.h"

namespace sb {
namespace {

class WebFeature final : public HostFeature {
 public:
  explicit WebFeature(WebAddress address) : address_(std::move(address)) {}

  void start(HostContext& context) override {
    web::ProgramFacts facts{context.program.name, context.program.board.positions, {}};
    facts.save_problem = [&notices = context.notices] { return notices.live("resume"); };
    facts.teams = {context.options.home_name, context.options.guest_name};
    for (const RecordField& field : context.record.fields) {
      facts.field_names.emplace_back(field.name);
    }
    web::WebConfig config;
    config.host = address_.host;
    config.port = address_.port;
    // The view stops itself when it cannot allocate; the operator sees why on the notice line.
    HostNotices& notices = context.notices;
    config.on_failure = [&notices](const std::string& text) { notices.set("web", text); };
    auto view = std::make_unique<web::WebView>(context.snapshots, std::move(facts), config);
    std::string error;
    if (!view->start(error)) {
      context.notices.failed("web", error);
      return;
    }
    context.notices.note("web view: http://" + web::address_text(config.host, view->port()) +
                         "/ (read-only; ?transparent=1 for a transparent background)");
    view_ = std::move(view);
  }

  void stop(HostContext&) override {
    if (view_) view_->stop();
    view_.reset();
  }

 private:
  const WebAddress address_;
  std::unique_ptr<web::WebView> view_;
};

}  // namespace

std::unique_ptr<HostFeature> make_web_feature(const HostOptions& options) {
  const std::optional<WebAddress>& address = options.of<WebOptions>().address;
  if (!address) return nullptr;
  return std::make_unique<WebFeature>(*address);
}

}  // namespace sb
