#!/usr/bin/env bash
# A check by hand in Ardour 7 (Debian's ardour package; not part of the test stages): Ardour's own
# scanners index Kelto.vst3 and Kelto.so, a headless Ardour lists the VST 3 parameters and programs,
# and renders one session in which a VST 3 track and a VST2 track get the same sine, the VST2
# track's output negated: the exported mix is silent exactly when the two render the same bits.
#   scripts/ardour-vst3-check.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
lib=/usr/lib/ardour7
[ -x "$lib/ardour-vst3-scanner" ] && command -v ardour7-lua >/dev/null || { echo "Ardour 7 is not installed"; exit 1; }

work=$(mktemp -d /tmp/kelto-ardour.XXXXXX)
trap 'rm -rf "$work"' EXIT
home=$work/home
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache LXVST_PATH=$home/lxvst KELTO_SEED=1
mkdir -p "$home/.vst3" "$LXVST_PATH" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CONFIG_HOME/ardour7/scripts" "$work/out"

# A headless Ardour takes a plug-in from its cache only when the file is older than the cache entry.
cp -r "$build/Kelto.vst3" "$home/.vst3/"
cp "$build/Kelto.so" "$LXVST_PATH/"
find "$home/.vst3" "$LXVST_PATH" -exec touch -d "2024-01-01 00:00" {} +
LD_LIBRARY_PATH=$lib "$lib/ardour-vst3-scanner" -v -f "$home/.vst3/Kelto.vst3"
LD_LIBRARY_PATH=$lib "$lib/ardour-vst-scanner" -q -f "$LXVST_PATH/Kelto.so"

# 32-bit float WAV at the session's rate, without dither.
sed -e 's/75969a1c-3133-4694-864b-a1fa50e43348/6b0e1c2a-7a1d-4f43-9c51-0c0a3e5d7f11/' \
    -e 's/dd4f6f30-f054-4e0a-8d91-67eed5d79153/20b4ab09-6452-4cb3-bd66-b921cdbd2942/' \
    -e 's/WAV @ session-rate/float wav/' /usr/share/ardour7/export/wav.preset >"$XDG_CONFIG_HOME/ardour7/export/float.preset"
cat >"$XDG_CONFIG_HOME/ardour7/scripts/kelto_negate.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "Kelto Test Negate", category = "Utility", license = "MIT", author = "Kelto", description = [[Output = -input, exactly.]] }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_run (ins, outs, n_samples)
  for c = 1, #ins do
    local a = ins[c]:array()
    local b = outs[c]:array()
    for s = 1, n_samples do b[s] = -a[s] end
  end
end
EOF

cat >"$work/make.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
Session = create_session("$work/session", "session", 48000)
local tl = Session:new_audio_track(2, 2, nil, 2, "k", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local kinds = {ARDOUR.PluginType.VST3, ARDOUR.PluginType.LXVST}
local i = 1
for t in tl:iter() do
  t:input():disconnect_all(nil)
  t:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(Session, "SinGen"), 0, nil, true)
  local p = ARDOUR.LuaAPI.new_plugin(Session, "Kelto", kinds[i], "")
  assert(not p:isnil(), "Ardour does not find Kelto")
  t:add_processor_by_index(p, 1, nil, true)
  local pl = p:to_insert():plugin(0)
  print(t:name(), "plug-in type", pl:get_info().type, "controls", pl:parameter_count())
  if i == 1 then
    for c = 0, pl:parameter_count() - 1 do
      local _, pd = pl:get_parameter_descriptor(c, ARDOUR.ParameterDescriptor())
      print("", c, pl:parameter_label(c), pd[2].lower, pd[2].upper, pd[2].normal)
    end
    for _, label in ipairs({"Rodudi Rovar", "Vanilla Shift Up"}) do
      local pr = pl:preset_by_label(label)
      print("", "program", label, pr and pr.uri or "missing")
    end
  end
  -- a shift up, feedback, the first LFO on the shift and the delay in the mix
  for _, pv in ipairs({{0, 0.7}, {3, 0.5}, {5, 0.5}, {21, 0.4}}) do
    assert(ARDOUR.LuaAPI.set_processor_param(p, pv[1], pv[2]))
  end
  if i == 2 then t:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(Session, "Kelto Test Negate"), 2, nil, true) end
  i = i + 1
end
Session:save_state("", false, false, false, false, false)
close_session()
EOF

cat >"$work/export.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
Session = load_session("$work/session", "session")
local name = "mix"
if os.getenv("KELTO_VST3_ALONE") then
  for t in Session:get_tracks():iter() do
    if t:name() == "k 2" then t:mute_control():set_value(1, PBD.GroupControlDisposition.NoGroup) end
  end
  name = "vst3"
end
local e = Session:simple_export()
e:set_folder("$work/out")
e:set_name(name)
e:set_range(0, 48000 * 4)
assert(e:set_preset("6b0e1c2a-7a1d-4f43-9c51-0c0a3e5d7f11"))
assert(e:run_export(), "export failed")
close_session()
EOF

quiet() { grep -vE "^(MIDI|MTC) |WARNING|Ignored format|call-slot|direct dispatch|Butler|Bypass Port" || true; }
ardour7-lua "$work/make.lua" 2>&1 | quiet
ardour7-lua "$work/export.lua" 2>&1 | quiet
KELTO_VST3_ALONE=1 ardour7-lua "$work/export.lua" 2>&1 | quiet

python3 - "$work/out/mix.wav" "$work/out/vst3.wav" <<'EOF'
import struct, sys
def samples(path):
    data = open(path, 'rb').read()
    i = 12
    while i < len(data):
        kind, size = data[i:i + 4], struct.unpack('<I', data[i + 4:i + 8])[0]
        if kind == b'data':
            return struct.unpack('<%df' % (size // 4), data[i + 8:i + 8 + size])
        i += 8 + size + (size & 1)
    return ()
mix, alone = samples(sys.argv[1]), samples(sys.argv[2])
loud = sum(1 for v in alone if v != 0.0)
left = sum(1 for v in mix if v != 0.0)
print(f"VST 3 track alone: {len(alone)} samples, {loud} not zero, peak {max(map(abs, alone), default=0):.6f}")
print(f"VST 3 + negated VST2: {len(mix)} samples, {left} not zero")
sys.exit(0 if loud and len(mix) == len(alone) and left == 0 else 1)
EOF
echo "Kelto.vst3 renders in Ardour as Kelto.so does, bit for bit"
