/*
 * Starts the web view from the host's options and stops it again. start_web_view returns null both
 * when no view was asked for and when it fails to start, so the caller must accept null in either
 * case. The two callbacks keep references to the context's notices, which must therefore outlive
 * the view.
 */
#include "web/web_feature.h"

#include <string>

namespace sb {

std::unique_ptr<web::WebView> start_web_view(HostContext& context) {
  if (!context.options.web) return nullptr;
  web::ProgramFacts facts{context.program.name, context.program.board.positions, {}};
  facts.save_problem = [&notices = context.notices] { return notices.live("resume"); };
  facts.teams = {context.options.home_name, context.options.guest_name};
  for (const RecordField& field : context.record.fields) {
    facts.field_names.emplace_back(field.name);
  }
  web::WebConfig config;
  config.host = context.options.web->host;
  config.port = context.options.web->port;
  // The view stops itself when it cannot allocate; the operator sees why on the notice line.
  HostNotices& notices = context.notices;
  config.on_failure = [&notices](const std::string& text) { notices.set("web", text); };
  auto view = std::make_unique<web::WebView>(context.snapshots, std::move(facts), config);
  std::string error;
  if (!view->start(error)) {
    context.notices.note(error);
    return nullptr;
  }
  // The port is taken from the running view, not from the options.
  context.notices.note("web view: http://" + web::address_text(config.host, view->port()) +
                       "/ (read-only; ?transparent=1 for a transparent background)");
  return view;
}

void stop_web_view(std::unique_ptr<web::WebView>& view) {
  // Does nothing for a null view, so it may follow a failed start or be called twice.
  if (view) view->stop();
  view.reset();
}

}  // namespace sb
