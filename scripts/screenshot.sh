#!/usr/bin/env bash
# Takes the README's picture: builds Brevix, starts it under Xvfb with the loopback stand-ins
# (scripts/run.sh --demo), lets it refresh and generate by itself, and saves the page "生成"
# with its results as a PNG.
#   scripts/screenshot.sh [OUTPUT.png]    (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
bash scripts/setup.sh xvfb xauth imagemagick
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBREVIX_BUILD_TESTS=OFF \
    -DBREVIX_BUILD_BENCH=OFF

mkdir -p "$(dirname "$out")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Inside the X server: run the demo, wait for the results, photograph the window. The window
# closes by itself a few seconds after the results are in, which ends run.sh and its stand-ins.
export BREVIX_DEMO_CLICKS=5 SHOT_LOG=$log SHOT_OUT=$out
xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" bash -c '
    set -euo pipefail
    bash scripts/run.sh --demo > "$SHOT_LOG" 2>&1 &
    runner=$!
    for _ in $(seq 600); do
        grep -q "^demo: generated" "$SHOT_LOG" && break
        kill -0 "$runner" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "^demo: generated" "$SHOT_LOG"; then
        cat "$SHOT_LOG" >&2
        echo "Brevix did not finish its demo run." >&2
        kill "$runner" 2>/dev/null || true
        exit 1
    fi
    sleep 0.5
    import -window "Brevix v2.0.0325" "$SHOT_OUT"
    wait "$runner"
'
echo "Saved $out"
