#!/usr/bin/env bash
# Builds Kelto, installs the VST2 module, the LV2 bundle, the CLAP module and the VST 3 bundle where
# Linux hosts look for them, shows what a host's scan sees, and renders a synthesised demo signal
# through a few factory programs into demo/; demo.sh --remove takes away what it installed, so that an
# installed package is what hosts and kelto-render load again.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the demo installs into the user's folders: one line per plug-in format.
installed=(
  "$HOME/.vst/Kelto.so"
  "$HOME/.lv2/Kelto.lv2"
  "$HOME/.vst3/Kelto.vst3"
  "$HOME/.clap/Kelto.clap"
)
if [ "${1:-}" = "--remove" ]; then
  for path in "${installed[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      rm -rf -- "$path"
      echo "Removed $path"
    fi
  done
  exit 0
fi

./scripts/deps.sh
# A folder of its own, so that switching tests and benchmarks off here leaves build/release as it was.
./scripts/build.sh build/demo -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF

mkdir -p "$HOME/.vst"
install -m 0755 build/demo/Kelto.so "$HOME/.vst/Kelto.so"
echo "Installed $HOME/.vst/Kelto.so"
build/demo/tools/kelto-info/kelto-info "$HOME/.vst/Kelto.so"

# The bundle replaces any earlier one whole, so no file of an older build stays behind.
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/Kelto.lv2"
cp -r build/demo/Kelto.lv2 "$HOME/.lv2/Kelto.lv2"
echo "Installed $HOME/.lv2/Kelto.lv2"
LV2_PATH="$HOME/.lv2" lv2info urn:qelplugins:kelto | sed -n '1,12p'

# CLAP hosts find the module in ~/.clap.
mkdir -p "$HOME/.clap"
install -m 0755 build/demo/Kelto.clap "$HOME/.clap/Kelto.clap"
echo "Installed $HOME/.clap/Kelto.clap"
# The VST 3 bundle likewise, whole, where Linux hosts look for bundles of the user's own.
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Kelto.vst3"
cp -r build/demo/Kelto.vst3 "$HOME/.vst3/Kelto.vst3"
echo "Installed $HOME/.vst3/Kelto.vst3"

# The input is made here, never downloaded: four bars of chords with kick, snare and hi-hat at 120 BPM.
render=build/demo/tools/kelto-render/kelto-render
mkdir -p demo
build/demo/tools/demo-input/kelto-demo-input demo/input.wav

# program number, file name; each renders at the input's tempo with a tail for the delays.
programs=(
  "1 vanilla-shift-up"
  "3 left-up-right-down"
  "4 shift-with-feedback-delays"
  "6 sample-and-hold-shift"
  "10 barberpole-phaser"
  "12 gamelanifier"
)
echo
echo "Rendering demo/input.wav through $HOME/.vst/Kelto.so:"
for entry in "${programs[@]}"; do
  read -r number name <<<"$entry"
  out="demo/$(printf '%02d' "$number")-$name"
  "$render" --plugin "$HOME/.vst/Kelto.so" --program "$number" --tempo 120 --tail 2 --seed 1 --quiet \
    --spectrogram "$out.png" demo/input.wav "$out.wav"
  title=$("$render" --plugin "$HOME/.vst/Kelto.so" --list-programs | sed -n "$((number + 1))p" | sed 's/^ *[0-9]*  //')
  printf '  %-24s %s.wav  %s.png\n' "$title" "$out" "$out"
done
echo
echo "Input: $(pwd)/demo/input.wav"
echo "Results (audio and spectrograms, input left, output right): $(pwd)/demo/"
echo "Before installing the Kelto package, ./scripts/demo.sh --remove takes the copies in ~/.vst, ~/.lv2, ~/.vst3 and ~/.clap away again."
