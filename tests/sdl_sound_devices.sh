#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The sound devices as the SDL host meets them, without a window:
# - where ALSA has no card to open (ALSA_CARD names none, SDL made to use
#   ALSA), each run says so in one line of its own on standard error, not in
#   ALSA's lines;
# - under a PulseAudio server of the test's own (a null output and a null
#   source), listen --list-inputs lists the source and the output's monitor,
#   and listen opens the monitor by that name.
set -uo pipefail
binary="$1"
command -v pulseaudio >/dev/null || { echo "FAIL: pulseaudio is missing"; exit 1; }
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {  # run ARGS...: the program without a display, stdin closed; stderr in $work/err
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --no-settings "$@" </dev/null >"$work/out" 2>"$work/err"
}

# status | the one line on standard error | arguments
no_card_cases=(
  '0|^harmonimeter: no audio device \(.*\); the sound is off, notes keep their timing$|play c'
  '1|^harmonimeter: no sound capture device can be opened \(.*\); listen --list-inputs shows|listen'
  '1|^harmonimeter: no sound capture devices; |listen --list-inputs'
)
for case in "${no_card_cases[@]}"; do
  IFS='|' read -r want_status want_line arguments <<<"$case"
  ALSA_CARD=NoSuchCard SDL_AUDIODRIVER=alsa run $arguments
  status=$?
  [ "$status" -eq "$want_status" ] || fail "no sound card: '$arguments' ends with status $status, not $want_status"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qE -- "$want_line" "$work/err" ||
    fail "no sound card: '$arguments' says, instead of one line: $(cat "$work/err")"
done

# A PulseAudio server on a socket of the test's own: no D-Bus, no login session.
mkdir -m 700 "$work/run"
HOME="$work" XDG_RUNTIME_DIR="$work/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes --log-target=stderr \
  --load="module-native-protocol-unix socket=$work/pulse.socket auth-anonymous=1" \
  --load="module-null-sink sink_name=hm_output sink_properties=device.description=HmOutput" \
  --load="module-null-source source_name=hm_microphone description=HmMicrophone" \
  >"$work/server.log" 2>&1 &
server_pid=$!
export PULSE_SERVER="unix:$work/pulse.socket" SDL_AUDIODRIVER=pulseaudio
for _ in $(seq 100); do
  [ -S "$work/pulse.socket" ] && break
  sleep 0.1
done
[ -S "$work/pulse.socket" ] || { cat "$work/server.log"; echo "FAIL: the PulseAudio server did not start"; exit 1; }

run listen --list-inputs || fail "listen --list-inputs: status $?: $(cat "$work/err")"
for device in "HmMicrophone" "Monitor of HmOutput"; do
  grep -qx "$device" "$work/out" || fail "listen --list-inputs does not list '$device': $(cat "$work/out")"
done
# The monitor opens: what stops the listener is the missing window, not its input.
run listen --input "Monitor of HmOutput"
grep -q 'no window can be opened' "$work/err" && ! grep -q 'capture device' "$work/err" ||
  fail "listen --input 'Monitor of HmOutput' did not open the monitor: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: one line for a missing sound card; the monitor sources are listed and open"
