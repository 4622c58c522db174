#pragma once
// A virtual club PC for the tests: QEMU running Debian's kernel with the initramfs of
// make-initramfs (or a root file system of its own), the host's root over 9p so that the build
// tree's programs run in it, a folder of the test's shared read-write at the same path, the
// emulated parallel port at 0x378, the VGA text console, the PC speaker and a disk of its own.
// The test writes the guest's job (a shell script), starts the machine, types keys through
// QEMU's monitor as the keyboard's scan codes, and cuts the power by killing QEMU.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb::vm {

using Seconds = std::chrono::duration<double>;

struct MachineOptions {
  std::string folder = {};          // the test's folder: shared read-write, the logs land here
  std::string job = {};             // the guest's job, a shell script (initramfs machines)
  std::string disk = {};            // an image file for the guest's virtio disk /dev/vda
  std::string disk_write_log = {};  // with disk: QEMU logs every write and flush of it here
  bool trace_port = false;          // QEMU logs each access to the port in folder/qemu.trace
  bool speaker_wav = false;         // the PC speaker's sound into folder/speaker.wav
  std::string root_image = {};      // boots this ext4 root (with systemd) instead of the initramfs
  std::vector<std::string> append = {};  // more words for the kernel's command line
  int memory_mb = 512;
};

// The kernel, the initramfs and the accelerator the suite found (see tests/vm/CMakeLists.txt).
struct Guest {
  std::string kernel;
  std::string initramfs;
  std::string accelerator = {};  // "tcg", or "kvm" where the probe saw a guest boot with it
};
const Guest& guest();

class VirtualPc {
 public:
  explicit VirtualPc(MachineOptions options);
  ~VirtualPc();  // cuts the power if the machine still runs
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  // Types keys, one after the other, by their names in QEMU's monitor ("f1", "spc", "ctrl-z"),
  // each gap after the one before.
  void send_keys(const std::vector<std::string>& keys,
                 std::chrono::milliseconds gap = std::chrono::milliseconds(200));
  // One line to QEMU's monitor; its answer.
  std::string monitor(const std::string& command);

  // Waits until the machine powers off by itself; false if it still runs at the deadline.
  bool wait_power_off(Seconds limit);
  // Cuts the power at once: QEMU is killed, nothing more reaches the disk.
  void cut_power();
  bool running() const { return pid_ > 0; }

  std::string serial() const;  // what the guest wrote on its serial line so far
  const std::string& folder() const { return options_.folder; }
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  void connect_monitor();

  MachineOptions options_;
  std::string socket_folder_;
  pid_t pid_ = -1;
  int monitor_fd_ = -1;
  std::chrono::steady_clock::time_point started_;
};

// Waits until condition() holds, looking every 50 ms; false at the deadline.
bool wait_until(const std::function<bool()>& condition, Seconds limit);

// The text of a file, empty if it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// A fresh, empty folder for one test under the suite's scratch folder in the build tree.
std::string test_folder(const std::string& name);

// Where the built programs and tools are.
std::string program_path(const std::string& program);

}  // namespace sb::vm
