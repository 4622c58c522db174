# Sourced by the DOS checks. run_dosbox FOLDER CYCLES SECONDS LINE...: DOSBox with FOLDER as drive
# C:, running the given autoexec lines and then exiting; no window, no sound device, nothing read
# from standard input, so that it runs headless, as root, under CI. CYCLES is DOSBox's cycles
# setting: "max" where only the result counts, "fixed N" where the programs run against the
# timer (a fixed number of instructions per emulated millisecond, whatever the host's load).
# DOSBox's own messages go to FOLDER/../dosbox.log.

run_dosbox() {
  local folder=$1 cycles=$2 seconds=$3
  shift 3
  if ! command -v dosbox >/dev/null; then
    echo "dosbox is not installed: run scripts/install-deps" >&2
    return 2
  fi
  local config=$folder/../dosbox.conf
  # The dynamic core runs the most instructions a second; the normal one counts them exactly.
  local core=normal
  [[ $cycles == max ]] && core=dynamic
  {
    printf '[sdl]\noutput=surface\n'
    printf '[dosbox]\nmachine=svga_s3\nmemsize=16\n'
    printf '[cpu]\ncore=%s\ncputype=386\ncycles=%s\n' "$core" "$cycles"
    printf '[autoexec]\nmount c "%s"\nc:\n' "$folder"
    printf '%s\n' "$@"
    printf 'exit\n'
  } >"$config"
  local status=0
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$seconds" \
    dosbox -conf "$config" -noconsole </dev/null >"$folder/../dosbox.log" 2>&1 || status=$?
  if ((status == 124)); then
    echo "DOSBox did not finish within $seconds s" >&2
    return 1
  fi
  return "$status"
}

# fresh_folder DIR: an empty DIR/c to mount as drive C:.
fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1/c"
}
