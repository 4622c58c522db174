// countup-console with --web, run in tmux: requests that try to change the match change nothing
// the operator sees, and an address that cannot be used leaves the program running without the
// view.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loopback_port.h"
#include "raw_http.h"
#include "tmux_session.h"

namespace sb::web {
namespace {

using tmux::Screen;
using tmux::Session;

constexpr int home_row = 12;
constexpr int home_column = 19;

std::string home_points(const Screen& screen) {
  return tmux::columns(screen, home_row, home_column, 3);
}

// Ends the program with "x" and expects its exit status 0 at the shell.
void quit_and_expect_status_0(Session& session) {
  session.press({"x"});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return tmux::last_line(s) == "$"; }, screen))
      << ::testing::PrintToString(screen);
  session.type_line("echo status=$?");
  EXPECT_TRUE(
      session.wait_for([](const Screen& s) { return tmux::contains(s, "status=0"); }, screen))
      << ::testing::PrintToString(screen);
}

TEST(WebProgram, RequestsThatTryToChangeTheMatchChangeNothing) {
  LoopbackPort free_port;
  const uint16_t port = free_port.port();
  free_port.release();
  Session session(100, 40);
  session.type_line(std::string(SB_COUNTUP_CONSOLE) + " --web " + std::to_string(port));
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return tmux::contains(s, "web view: http://127.0.0.1:" + std::to_string(port)) &&
               home_points(s) == "  0";
      },
      screen))
      << ::testing::PrintToString(screen);

  const std::string end = "Host: t\r\nConnection: close\r\n\r\n";
  struct Attempt {
    std::string request;
    int status;
  };
  const Attempt attempts[] = {
      {"POST /match.json HTTP/1.1\r\nContent-Length: 13\r\n" + end + "home_score=99", 405},
      {"PUT /match.json HTTP/1.1\r\nContent-Length: 16\r\n" + end + "{\"home_score\":9}", 405},
      {"PATCH /board.json HTTP/1.1\r\nContent-Length: 2\r\n" + end + "{}", 405},
      {"DELETE /match.json HTTP/1.1\r\n" + end, 405},
      {"GET /events?key=F1 HTTP/1.1\r\nContent-Length: 2\r\n" + end + "F1", 400},
      {"GET /keys/F1 HTTP/1.1\r\n" + end, 404},
      // A query is no command: the document is served as it stands.
      {"GET /match.json?home_score=99 HTTP/1.1\r\n" + end, 200},
  };
  for (const Attempt& attempt : attempts) {
    const std::string response = wire::exchange(port, attempt.request);
    EXPECT_EQ(wire::status_of(response), attempt.status) << attempt.request << "\n" << response;
  }
  const std::string match =
      wire::body_of(wire::exchange(port, "GET /match.json HTTP/1.1\r\n" + end));
  EXPECT_NE(match.find("\"home_score\":0"), std::string::npos) << match;
  screen = session.capture();
  EXPECT_EQ(home_points(screen), "  0") << ::testing::PrintToString(screen);
  quit_and_expect_status_0(session);
}

TEST(WebProgram, AnAddressThatCannotBeUsedLeavesTheProgramRunningWithoutTheView) {
  LoopbackPort taken;
  struct AnAddressThatCannotBeUsedLeavesTheProgramRunningWithoutTheViewCase {
    std::string address;
    std::string reason;
  };
  const AnAddressThatCannotBeUsedLeavesTheProgramRunningWithoutTheViewCase cases[] = {
      {"127.0.0.1:" + std::to_string(taken.port()), "Address already in use"},
      {"192.0.2.1:8080", "Cannot assign requested address"},  // no interface here has it
  };
  for (const AnAddressThatCannotBeUsedLeavesTheProgramRunningWithoutTheViewCase& c : cases) {
    Session session(100, 40);
    session.type_line(std::string(SB_COUNTUP_CONSOLE) + " --web " + c.address);
    Screen screen;
    EXPECT_TRUE(session.wait_for(
        [&](const Screen& s) {
          return tmux::contains(s, "web view: cannot listen on " + c.address + ": " + c.reason);
        },
        screen))
        << ::testing::PrintToString(screen);
    // The match goes on: the first key is only tested for "x", then F1 adds a point.
    session.press({"a", "F1"});
    EXPECT_TRUE(session.wait_for([](const Screen& s) { return home_points(s) == "  1"; }, screen))
        << c.address << ::testing::PrintToString(screen);
    quit_and_expect_status_0(session);
  }
}

}  // namespace
}  // namespace sb::web
