#include "virtual_pc.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace sb::vm {
namespace {

namespace fs = std::filesystem;

std::string first_line(const std::string& path) {
  std::string text = read_file(path);
  return text.substr(0, text.find('\n'));
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The kernel's command line: the serial line for its messages, so that tty1 shows only what
// runs there; the VGA console kept in text mode, where /dev/vcsa1 holds code page 437 cells.
std::vector<std::string> kernel_words(const MachineOptions& options) {
  std::vector<std::string> words{"console=ttyS0", "nomodeset", "sb.out=" + options.folder};
  if (options.root_image.empty()) {
    words.push_back("sb.job=" + options.folder + "/job.sh");
  } else {
    words.push_back("sb.root=/dev/vda");
  }
  words.insert(words.end(), options.append.begin(), options.append.end());
  return words;
}

std::vector<std::string> qemu_arguments(const MachineOptions& options, const std::string& monitor) {
  const Guest& g = guest();
  std::string machine = "pc,accel=" + g.accelerator;
  std::vector<std::string> a{
      "qemu-system-x86_64", "-nodefaults", "-no-reboot", "-display", "none", "-vga", "std", "-m",
      std::to_string(options.memory_mb), "-kernel", g.kernel, "-initrd", g.initramfs, "-append",
      joined(kernel_words(options)), "-serial", "file:" + options.folder + "/serial.log",
      // The club's port: QEMU's ISA parallel port, nothing behind it.
      "-chardev", "null,id=lpt", "-device", "isa-parallel,chardev=lpt,iobase=0x378,irq=7",
      "-monitor", "unix:" + monitor + ",server=on,wait=off"};
  // The host's root, read-only, and the test's folder.
  a.insert(
      a.end(),
      {"-virtfs", "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
       "-virtfs", "local,path=" + options.folder + ",mount_tag=out,security_model=none"});
  // QEMU's trace, time-stamped: the port's accesses, and the audio timer, which runs exactly
  // while a sound device plays.
  if (options.trace_port) a.insert(a.end(), {"-trace", "enable=parallel_ioport_*"});
  if (options.speaker_wav) {
    a.insert(a.end(), {"-trace", "enable=audio_timer_st*", "-audiodev",
                       "wav,id=speaker,path=" + options.folder + "/speaker.wav"});
    machine += ",pcspk-audiodev=speaker";
  }
  if (options.trace_port || options.speaker_wav) {
    a.insert(a.end(), {"-trace", "file=" + options.folder + "/qemu.trace", "-msg", "timestamp=on"});
  }
  std::string disk = options.root_image.empty() ? options.disk : options.root_image;
  if (!disk.empty() && options.disk_write_log.empty()) {
    // A write cache, as a disk has, so that the guest's flushes mean something.
    a.insert(a.end(), {"-drive", "file=" + disk + ",format=raw,if=virtio,cache=writeback"});
  } else if (!disk.empty()) {
    a.insert(a.end(),
             {"-blockdev", "driver=file,filename=" + disk + ",node-name=disk", "-blockdev",
              "driver=file,filename=" + options.disk_write_log + ",node-name=log", "-blockdev",
              "driver=blklogwrites,file=disk,log=log,log-sector-size=4096,node-name=logged",
              "-device", "virtio-blk-pci,drive=logged,write-cache=on"});
  }
  a.insert(a.begin() + 1, {"-machine", machine});
  return a;
}

}  // namespace

const Guest& guest() {
  static const Guest found = [] {
    Guest g;
    g.kernel = std::string(SB_VM_CACHE) + "/kernel/vmlinuz";
    g.initramfs = std::string(SB_VM_CACHE) + "/initramfs.gz";
    g.accelerator = first_line(std::string(SB_VM_CACHE) + "/accelerator");
    if (g.accelerator.empty()) g.accelerator = "tcg";
    return g;
  }();
  return found;
}

VirtualPc::VirtualPc(MachineOptions options) : options_(std::move(options)) {
  if (options_.root_image.empty()) write_file(options_.folder + "/job.sh", options_.job);
  char socket_template[] = "/tmp/sb-vm-XXXXXX";
  if (mkdtemp(socket_template) == nullptr) throw std::runtime_error("mkdtemp failed");
  socket_folder_ = socket_template;
  const std::string monitor_path = socket_folder_ + "/monitor";
  const std::vector<std::string> arguments = qemu_arguments(options_, monitor_path);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = options_.folder + "/qemu.log";
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  started_ = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start qemu-system-x86_64: ") +
                             std::strerror(spawned));
  }
  connect_monitor();
}

VirtualPc::~VirtualPc() {
  if (running()) cut_power();
  if (monitor_fd_ >= 0) ::close(monitor_fd_);
  std::error_code ignored;
  fs::remove_all(socket_folder_, ignored);
}

void VirtualPc::connect_monitor() {
  const std::string path = socket_folder_ + "/monitor";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool connected = wait_until(
      [&] {
        monitor_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(monitor_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
          return true;
        }
        ::close(monitor_fd_);
        monitor_fd_ = -1;
        return !running() || waitpid(pid_, nullptr, WNOHANG) != 0;
      },
      Seconds(20));
  if (!connected || monitor_fd_ < 0) {
    throw std::runtime_error("QEMU's monitor did not answer: " +
                             read_file(options_.folder + "/qemu.log"));
  }
  monitor("");  // its greeting, up to the first prompt
}

std::string VirtualPc::monitor(const std::string& command) {
  if (!command.empty()) {
    const std::string line = command + "\n";
    if (::write(monitor_fd_, line.data(), line.size()) < 0) return {};
  }
  std::string answer;
  char buffer[4096];
  while (answer.find("(qemu) ") == std::string::npos) {
    const ssize_t got = ::read(monitor_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  return answer;
}

void VirtualPc::send_keys(const std::vector<std::string>& keys, std::chrono::milliseconds gap) {
  for (const std::string& key : keys) {
    // Held 60 ms, well under the keyboard's repeat delay.
    monitor("sendkey " + key + " 60");
    std::this_thread::sleep_for(gap);
  }
}

bool VirtualPc::wait_power_off(Seconds limit) {
  if (!running()) return true;
  const bool ended = wait_until(
      [&] {
        int status = 0;
        return waitpid(pid_, &status, WNOHANG) == pid_;
      },
      limit);
  if (ended) pid_ = -1;
  return ended;
}

void VirtualPc::cut_power() {
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string VirtualPc::serial() const { return read_file(options_.folder + "/serial.log"); }

bool wait_until(const std::function<bool()>& condition, Seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string test_folder(const std::string& name) {
  const fs::path folder = fs::path(SB_VM_SCRATCH) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

std::string program_path(const std::string& program) {
  return std::string(SB_PROGRAM_DIR) + "/" + program;
}

}  // namespace sb::vm
