#!/usr/bin/env bash
# Writes a PNG of every window of the workstation and its image manager into docs/screenshots/,
# driven by workstation/app/tests/screenshots.script against a fresh site of its own.
# Usage: tools/screenshots.sh [BUILD_TREE]   (build/release by default; it is built first)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=${1:-release}
"$root/tools/build.sh" "$tree"
# A fixed scratch folder, so the paths the pictures show stay the same from run to run.
scratch="${TMPDIR:-/tmp}/kadrix-screenshots"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$root/docs/screenshots"
# The sanitized tree reports the allocations Qt keeps for the whole process otherwise.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}
cd "$root"
# Its own registry and data folder: the run leaves the user's own site alone.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
KADRIX_REGISTRY="$scratch/registry.json" XDG_DATA_HOME="$scratch/data" \
  "$root/build/$tree/bin/kadrix-workstation" --fresh --site "$scratch/site" \
  --script "$root/workstation/app/tests/screenshots.script"
# The sketch map panel alone, until the windows hold it.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$root/build/$tree/bin/kadrix-sketch-panel-shot" "$root/docs/screenshots/sketch-panel.png"
# The progress windows, which show only while an export or a burn runs.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$root/build/$tree/bin/kadrix-progress-windows-shot" "$root/docs/screenshots"
ls -1 "$root/docs/screenshots"
