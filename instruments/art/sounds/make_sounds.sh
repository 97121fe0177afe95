#!/usr/bin/env bash
# Builds the WAVE resources of Pelmar_Instr into this folder:
#   wave_0010_click.wav   22050 Hz 16-bit mono, exactly 3828 data bytes (switch and knob click)
#   wave_0020_chime.wav   22050 Hz  8-bit mono, exactly 10304 data bytes (carried, played by no gauge)
#   wave_1340..1470_*.wav 11025 Hz  8-bit mono, 3273 to 11322 data bytes (spoken radio heights)
# Needs espeak-ng and sox (Debian packages; installed here when missing).
# Output is repeatable: no dither, sox's repeatable random numbers.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here}"
mkdir -p "$out"

missing=()
command -v espeak-ng >/dev/null 2>&1 || missing+=(espeak-ng)
command -v sox >/dev/null 2>&1 || missing+=(sox)
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "make_sounds.sh: please install ${missing[*]} (Debian packages)" >&2
        exit 1
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox_r() { sox -R -D -V1 "$@"; }

# The number of data bytes of a WAV file that sox wrote.
data_bytes() { soxi -s "$1" | awk -v b="$(soxi -b "$1")" '{ print $1 * b / 8 }'; }

# Click: a short burst of filtered noise dying away, 1914 samples.
sox_r -n -r 22050 -b 16 -c 1 "$work/click.wav" synth 1914s noise \
    lowpass 2500 highpass 300 fade q 0 1914s 1700s gain -n -3
sox_r "$work/click.wav" -r 22050 -b 16 -c 1 -e signed-integer "$out/wave_0010_click.wav" trim 0 1914s pad 0 1914s trim 0 1914s

# Chime: two soft tones, 10304 samples.
sox_r -n -r 22050 -b 16 -c 2 "$work/chime2.wav" synth 10304s sine 880 sine 1320
sox_r "$work/chime2.wav" -c 1 "$work/chime.wav" remix 1,2 fade h 0.01 10304s 6000s gain -n -6
sox_r "$work/chime.wav" -r 22050 -b 8 -c 1 -e unsigned-integer "$out/wave_0020_chime.wav" trim 0 10304s

# Callouts: spoken, trimmed of silence, fitted into 3273..11322 samples at 11025 Hz.
min_samples=3273
max_samples=11322
callouts=(
    "1340:2500:twenty five hundred"
    "1350:1000:one thousand"
    "1360:500:five hundred"
    "1370:400:four hundred"
    "1380:300:three hundred"
    "1400:200:two hundred"
    "1410:100:one hundred"
    "1420:50:fifty"
    "1430:40:forty"
    "1440:30:thirty"
    "1450:20:twenty"
    "1460:10:ten"
    "1470:minimums:minimums"
)
for entry in "${callouts[@]}"; do
    IFS=: read -r id name text <<<"$entry"
    target="$out/wave_${id}_${name}.wav"
    espeak-ng -v en-us -s 190 -p 40 -w "$work/spoken.wav" "$text"
    sox_r "$work/spoken.wav" -r 11025 -b 16 -c 1 "$work/trimmed.wav" \
        silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
    samples=$(soxi -s "$work/trimmed.wav")
    effects=()
    room=$((max_samples - 1000))  # the pads below add 551 samples
    if ((samples > room)); then
        # Faster, keeping the pitch, to fit.
        effects+=(tempo -s "$(awk -v s="$samples" -v m="$room" 'BEGIN { printf "%.4f", s / m }')")
    fi
    sox_r "$work/trimmed.wav" "$work/fitted.wav" "${effects[@]}" pad 0.02 0.03
    samples=$(soxi -s "$work/fitted.wav")
    if ((samples < min_samples)); then
        sox_r "$work/fitted.wav" "$work/padded.wav" pad 0 "$((min_samples - samples))s"
        mv "$work/padded.wav" "$work/fitted.wav"
    fi
    sox_r "$work/fitted.wav" -r 11025 -b 8 -c 1 -e unsigned-integer "$target" trim 0 "${max_samples}s"
    echo "$(basename "$target"): $(data_bytes "$target") bytes"
done
echo "$(basename "$out/wave_0010_click.wav"): $(data_bytes "$out/wave_0010_click.wav") bytes"
echo "$(basename "$out/wave_0020_chime.wav"): $(data_bytes "$out/wave_0020_chime.wav") bytes"
