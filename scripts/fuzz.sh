#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang build, with AddressSanitizer, UBSan and leak
# checking, and runs each one: first over its seeds (fuzz/corpus/<target>) and the inputs kept from
# earlier finds (tests/fixtures/fuzz-regressions/<target>), then fuzzing for a bounded time. A
# crash, a hang, a leak or running out of memory fails the script; the input that did it is left
# in <build>/artifacts/<target>/. Fix the fault, then keep the input under
# tests/fixtures/fuzz-regressions/<target>/, where the unit tests run it as well.
#   FUZZ_SECONDS=N   fuzzing time per target, 60 by default; 0 runs only the seeds and kept inputs
#   FUZZ_TARGETS     the targets to run, by default "command_line description bmp manual_path page_text
#                    file_name prebuilt_index"
#   FUZZ_BUILD_DIR   the build folder (build-fuzz); what the fuzzers learn is kept in its corpus/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-60}
read -r -a targets <<<"${FUZZ_TARGETS:-command_line description bmp manual_path page_text file_name prebuilt_index}"
build=${FUZZ_BUILD_DIR:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMV_FUZZ=ON -DMV_SANITIZE=ON -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz-}"

# The description fuzzer gets every quoted name in the code that registers classes, settings and
# handlers as its dictionary, so it need not guess them a letter at a time, and the numbers at the
# ends of the ranges settings are stored in.
dict="$build/description.dict"
{
  printf '"%s"\n' object end asset "asset(" "= " ": " "'" "''" "#13" "[" "]" "," "//" True False \
    0 -1 2147483647 -2147483648 4294967295 9223372036854775807 -9223372036854775808
  grep -ohE '"[A-Za-z_][A-Za-z0-9_.]*"' platform/core/*.cpp window/*.cpp controls/*.cpp \
    2>/dev/null | sort -u
} >"$dict"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

declare -A max_len=([command_line]=1024 [description]=16384 [bmp]=16384 [manual_path]=1024 [page_text]=16384
                   [file_name]=4096 [prebuilt_index]=16384)
failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  inputs=(fuzz/corpus/"$t")
  [ -d tests/fixtures/fuzz-regressions/"$t" ] && inputs+=(tests/fixtures/fuzz-regressions/"$t")
  args=(-artifact_prefix="$artifacts/" -timeout=20 -rss_limit_mb=2560 -max_len="${max_len[$t]}"
        -use_value_profile=1 -print_final_stats=1)
  if [ "$t" = description ]; then
    # Leaks are checked once, when the run ends, rather than after each input: pango matches fonts
    # on threads of its own, and a block one of them holds while an input ends was once reported
    # as leaked after a single input and never again when that input was run alone. A real leak is
    # still reported at the end and fails the run, only without the one input that caused it.
    args+=(-dict="$dict" -detect_leaks=0)
  fi
  if [ "$seconds" -gt 0 ]; then
    # New finds go to the build's own corpus, never into the committed seeds.
    args+=(-max_total_time="$seconds" "$corpus")
  else
    args+=(-runs=0)
  fi
  echo "fuzz: $t for ${seconds}s (log: $log)"
  start=$SECONDS
  # The outer limit only guards against the fuzzer itself wedging; hangs of one input are its own.
  if timeout -k 10 $((seconds + 600)) "$build/fuzz/fuzz-$t" "${args[@]}" "${inputs[@]}" \
    >"$log" 2>&1; then
    echo "fuzz: $t passed in $((SECONDS - start))s: $(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$') runs, $(grep -oE 'cov: [0-9]+' "$log" | tail -1)"
  else
    echo "fuzz: $t FAILED after $((SECONDS - start))s; the end of its log:" >&2
    tail -n 60 "$log" >&2
    ls -1 "$artifacts" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found by ${failed[*]}; inputs in $build/artifacts/" >&2
  exit 1
fi
