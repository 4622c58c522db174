// sb-vm-eye: the test's eye in a club's PC booted from its own root. make-appliance-root
// installs it, linked statically, as /usr/local/sbin/sb-vm-eye, started early by the unit
// sb-vm-eye.service. It mounts the test's folder over 9p at the host's path (the kernel's
// sb.out=) and then, until the power goes, every 100 ms:
// - while FOLDER/watching exists, copies tty1's screen (/dev/vcsa1) to FOLDER/screenN.vcsa
//   whenever it has changed, and adds "N UPTIME" to FOLDER/screens: the guest's own clock, in
//   seconds since the kernel started, when the screen was seen so;
// - starts FOLDER/ask.sh as root with /bin/sh when the host puts it there, and when it has
//   ended leaves what it wrote, with a last line "status N", in FOLDER/answer.
// It never types a key: what tty1 shows is the PC's own doing. A program, not a shell loop:
// under TCG every process a loop starts costs the guest a tenth of a second, which would slow
// the very boot that is measured.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside and renamed into place, so that the host never reads half of it.
void write_whole(const std::string& path, const std::string& text) {
  {
    std::ofstream out(path + ".new", std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::rename((path + ".new").c_str(), path.c_str());
}

bool exists(const char* path) { return access(path, F_OK) == 0; }

std::string test_folder() {
  std::istringstream words(read_all("/proc/cmdline"));
  for (std::string word; words >> word;) {
    if (word.starts_with("sb.out=")) return word.substr(7);
  }
  return {};
}

constexpr const char* ask_script = "/run/sb-vm-eye-ask.sh";
constexpr const char* ask_output = "/run/sb-vm-eye-answer";

pid_t start_ask() {
  // Copied out of the test's folder: /run is another file system.
  std::ofstream(ask_script, std::ios::binary | std::ios::trunc) << read_all("ask.sh");
  unlink("ask.sh");
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(ask_output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    close(out);
    execl("/bin/sh", "sh", ask_script, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

void finish_ask(int status) {
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  write_whole("answer", read_all(ask_output) + "status " + std::to_string(code) + "\n");
}

}  // namespace

int main() {
  const std::string folder = test_folder();
  if (folder.empty()) return 1;
  // The folder's path made in the guest's root, each folder of it in turn.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0755);
  }
  mkdir(folder.c_str(), 0755);
  if (mount("out", folder.c_str(), "9p", 0, "trans=virtio,version=9p2000.L,msize=262144") != 0 ||
      chdir(folder.c_str()) != 0) {
    std::perror("sb-vm-eye: the test's folder");
    return 1;
  }
  std::string shown;
  int seen = 0;
  pid_t asking = -1;
  while (true) {
    if (asking < 0 && exists("ask.sh")) asking = start_ask();
    int status = 0;
    if (asking > 0 && waitpid(asking, &status, WNOHANG) == asking) {
      finish_ask(status);
      asking = -1;
    }
    if (exists("watching")) {
      const std::string screen = read_all("/dev/vcsa1");
      if (screen != shown) {
        std::string uptime = read_all("/proc/uptime");
        uptime = uptime.substr(0, uptime.find(' '));
        ++seen;
        write_whole("screen" + std::to_string(seen) + ".vcsa", screen);
        std::ofstream("screens", std::ios::app) << seen << " " << uptime << "\n";
        shown = screen;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
