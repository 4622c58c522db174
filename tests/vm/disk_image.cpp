#include "disk_image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "virtual_pc.h"

extern char** environ;

namespace sb::vm {

CommandRun run_command(const std::vector<std::string>& argv) {
  CommandRun run;
  char out_template[] = "/tmp/sb-vm-out-XXXXXX";
  char err_template[] = "/tmp/sb-vm-err-XXXXXX";
  // Kept from the program: it gets them only as its standard output and error.
  const int out_fd = mkostemp(out_template, O_CLOEXEC);
  const int err_fd = mkostemp(err_template, O_CLOEXEC);
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t child = 0;
  if (posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_fd);
  ::close(err_fd);
  run.out = read_file(out_template);
  run.err = read_file(err_template);
  unlink(out_template);
  unlink(err_template);
  return run;
}

bool make_ext4(const std::string& path, int size_mb) {
  std::remove(path.c_str());
  return run_command({"mkfs.ext4", "-q", "-F", "-b", "4096", path, std::to_string(size_mb) + "M"})
             .status == 0;
}

FsCheck replay_journal_and_check(const std::string& image) {
  const CommandRun replay = run_command({"e2fsck", "-E", "journal_only", "-y", image});
  const CommandRun check = run_command({"e2fsck", "-fn", image});
  return {replay.status <= 1 && check.status == 0, replay.out + replay.err + check.out + check.err};
}

ImageFile read_from_image(const std::string& image, const std::string& path) {
  const CommandRun stat = run_command({"debugfs", "-R", "stat " + path, image});
  if (stat.status != 0 || stat.err.find("File not found") != std::string::npos) return {};
  const CommandRun cat = run_command({"debugfs", "-R", "cat " + path, image});
  return {cat.status == 0, cat.out};
}

}  // namespace sb::vm
