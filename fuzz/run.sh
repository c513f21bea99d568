#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz"), replays each target's corpus and
# saved regressions, then fuzzes each for FUZZ_SECONDS (default 60) from a
# scratch copy of its corpus. Exits non-zero on the first finding; the
# input that found it is left under build/fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
targets=(${FUZZ_TARGETS:-text_fuzz settings_reader_fuzz editor_keys_fuzz terminal_bytes_fuzz})

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=20)

for target in "${targets[@]}"; do
  bin=build/fuzz/fuzz/$target
  name=${target%_fuzz}
  corpus=fuzz/corpus/$name
  regressions=fuzz/regressions/$name
  findings=build/fuzz/findings/$target
  mkdir -p "$findings"

  # Replay: every seed and every saved finding must pass.
  replay=()
  for dir in "$corpus" "$regressions"; do
    [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ] && replay+=("$dir"/*)
  done
  if [ ${#replay[@]} -gt 0 ]; then
    echo "== $target: replaying ${#replay[@]} inputs"
    "$bin" "${limits[@]}" -runs=0 "${replay[@]}" >"$findings/replay.log" 2>&1 || {
      tail -40 "$findings/replay.log"; echo "== $target: replay failed"; exit 1; }
  fi

  # Fuzz from a scratch copy, so that the checked-in corpus stays small.
  work=build/fuzz/work/$target
  rm -rf "$work" && mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $target: fuzzing for ${seconds}s"
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  "$bin" "${limits[@]}" "${parallel[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work" >"$findings/fuzz.log" 2>&1 || {
    tail -60 "$findings/fuzz.log"; echo "== $target: finding saved under $findings/"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$findings/fuzz.log" | sed "s/^/   /"
  echo "   corpus after the run: $(ls "$work" | wc -l) inputs"
done
