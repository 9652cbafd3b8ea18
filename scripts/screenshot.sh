#!/usr/bin/env bash
# Takes the README's picture: builds Brevix and its screenshot tool, starts the loopback
# stand-ins (as scripts/run.sh --demo does), and lets the tool click "刷新" and "生成" in the
# window (offscreen) and save one page as a PNG.
#   scripts/screenshot.sh [OUTPUT.png [PAGE [TOOL OPTIONS...]]]
#       (default docs/screenshot.png and 生成; PAGE is one of 生成, 插件, 设定, 关于, 历史,
#       or 二维码 for the QR dialog; further options go to the tool, such as
#       --batch SERVICE --long LINES)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
page=${2:-生成}
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBREVIX_BUILD_BENCH=OFF

mkdir -p "$(dirname "$out")"
. scripts/demo.sh
start_standins build/bin/DLL
QT_QPA_PLATFORM=offscreen build/tools/brevix_screenshot --page "$page" \
    --plugins "$BREVIX_PLUGIN_DIR" --out "$out" "${@:3}"
