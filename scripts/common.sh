# Sourced by the build and test scripts: how a build folder is configured and
# how many suites run at once.

# Ninja where it is installed (deps.sh installs it): it keeps every core busy
# to the end of the build. A folder made before with another generator is
# made afresh, since CMake refuses to switch a folder's generator.
quorvel_configure() {
  local dir=$1
  shift
  local generator=()
  if command -v ninja >/dev/null; then generator=(-G Ninja); fi
  if [ -f "$dir/CMakeCache.txt" ]; then
    local had
    had=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
    if [ "${generator[1]:-Unix Makefiles}" != "$had" ]; then rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"; fi
  fi
  cmake "${generator[@]}" -S . -B "$dir" "$@" >/dev/null
}

# Suites that share a desktop, a Wine prefix's clipboard or an X server carry
# ctest's RESOURCE_LOCK (tests/CMakeLists.txt); the others run side by side.
# Most suites spend much of their time waiting for a window, a thread or a
# file system, so one more than the cores keeps the processors busy.
quorvel_test_jobs() {
  echo $(($(nproc) + 1))
}

# Appends "NAME SECONDS" to the file named by QUORVEL_TIMES, if any, for
# .ci/run's account of where the time went.
quorvel_time() {
  [ -n "${QUORVEL_TIMES:-}" ] && echo "$1 $2" >>"$QUORVEL_TIMES"
  return 0
}
