#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang and runs each one:
#   bash scripts/fuzz.sh           a bounded number of executions per harness (CI)
#   bash scripts/fuzz.sh SECONDS   SECONDS per harness, as long as one likes
# Every input kept under tests/fuzz/regressions/<harness>/ runs first. Any
# crash, sanitizer report or broken property fails the run; the input that
# caused it is left under build-fuzz/crashes/<harness>/. The corpus grows in
# build-fuzz/corpus/ from one run to the next. VELTO_FUZZ_BUILD_DIR names
# another directory in place of build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

# About a minute per harness on one core of the CI machine.
declare -A bounded_runs=([xml_reader]=700000 [template_formatter]=300000 [resource_keys]=12000000)

build="${VELTO_FUZZ_BUILD_DIR:-$PWD/build-fuzz}"

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
rm -rf "$build/seeds"
python3 tests/fuzz/make_seeds.py "$build/seeds"

for harness in xml_reader template_formatter resource_keys; do
    binary="$build/fuzz_$harness"
    regressions=(tests/fuzz/regressions/"$harness"/*)
    if [[ -e "${regressions[0]}" ]]; then
        echo "== $harness: ${#regressions[@]} regression input(s)"
        if ! "$binary" "${regressions[@]}" >"$build/$harness-regressions.log" 2>&1; then
            tail -n 40 "$build/$harness-regressions.log"
            echo "FAILED: $harness regression input"
            exit 1
        fi
    fi
    if [[ $# -gt 0 ]]; then
        limit="-max_total_time=$1"
    else
        # A fixed seed makes the bounded run the same on every CI run; the
        # timed runs draw a new seed each time and go further afield.
        limit="-runs=${bounded_runs[$harness]} -seed=1"
    fi
    echo "== $harness: fuzzing ($limit)"
    mkdir -p "$build/corpus/$harness" "$build/crashes/$harness"
    if ! "$binary" $limit -max_len=4096 -timeout=30 -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$harness/" "$build/corpus/$harness" "$build/seeds/$harness" \
            >"$build/$harness.log" 2>&1; then
        tail -n 40 "$build/$harness.log"
        echo "FAILED: $harness; the input is under $build/crashes/$harness/." \
             "Once fixed, keep it under tests/fuzz/regressions/$harness/."
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$harness.log"
done
