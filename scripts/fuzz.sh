#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers into build-fuzz/, then runs each on its
# seed corpus (fuzz/corpus/TARGET) for SECONDS (60 by default). New inputs the fuzzer finds go to
# build-fuzz/corpus/TARGET, crashing inputs to build-fuzz/findings/: neither is in the repository.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   fuzz for a while (FUZZ_JOBS=2 runs two at once)
#   scripts/fuzz.sh --runs N [TARGET...]    the seeds and N inputs more each, as CI does
set -euo pipefail
cd "$(dirname "$0")/.."

mode=-max_total_time=60
if [ "${1:-}" = "--runs" ]; then
  mode=-runs="$2"
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  mode=-max_total_time="$1"
  shift
fi

bash scripts/setup.sh
bash scripts/build-sanitized.sh velari_fuzzers
build=build-fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

dictionary_of() {
  case "$1" in
    records | adentries | handoff) echo fuzz/dict/json.dict ;;
    propertylist | statfiles | atomentry) echo fuzz/dict/xml.dict ;;
    querystring) echo fuzz/dict/query.dict ;;
    multipart) echo fuzz/dict/multipart.dict ;;
    htmlcleaner) echo fuzz/dict/html.dict ;;
  esac
}

mkdir -p "$build/findings"
run() {
  local target=$1 dictionary
  local found="$build/corpus/$target"
  mkdir -p "$found"
  dictionary=$(dictionary_of "$target")
  "$build/fuzz/fuzz_$target" "$mode" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    ${dictionary:+-dict="$dictionary"} -artifact_prefix="$build/findings/$target-" \
    "$found" "fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 || {
    echo "fuzz_$target FAILED (input and log in $build/findings/)"
    tail -40 "$build/findings/$target.log"
    return 1
  }
  echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "$build/findings/$target.log" \
    | awk '{print $2}') runs, $(grep -E '^stat::average_exec_per_sec' \
    "$build/findings/$target.log" | awk '{print $2}') a second, \
$(grep -oE 'cov: [0-9]+' "$build/findings/$target.log" | tail -1)"
}
export -f run dictionary_of
export build mode

status=0
if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
  printf '%s\n' "${targets[@]}" \
    | xargs -P "$FUZZ_JOBS" -I{} bash -c 'run "$1"' _ {} || status=1
else
  for target in "${targets[@]}"; do run "$target" || status=1; done
fi
exit $status
