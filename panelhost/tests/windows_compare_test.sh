#!/usr/bin/env bash
# The Windows comparison's own machinery, without Wine or Windows: a stand-in
# "Wine" runs the Linux host in place of panelhost.exe, against the Linux
# modules. Every script must then agree; a stand-in that shifts one needle
# angle, drops a key event, or fails to start must be reported as such.
#   windows_compare_test.sh <source folder> <Linux build folder>
set -uo pipefail
root=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A Windows build folder whose host and modules are the Linux ones.
mkdir -p "$work/windows/panelhost"
touch "$work/windows/panelhost/panelhost.exe"
ln -s "$build/modules" "$work/windows/modules"

# The stand-in: "cmd /c exit 0" starts; the host is the Linux one, the dumps
# it writes (--out) passed through FILTER.
cat >"$work/wine" <<WINE
#!/usr/bin/env bash
set -f
[ "\$1" = cmd ] && exit \${PROBE_STATUS:-0}
shift
"$build/panelhost/panelhost" "\$@"
status=\$?
out=
previous=
for word in "\$@"; do
  [ "\$previous" = --out ] && out=\$word
  previous=\$word
done
if [ -n "\${FILTER:-}" ] && [ -n "\$out" ]; then
  \$FILTER "\$out" >"\$out.filtered" && mv "\$out.filtered" "\$out"
fi
exit \$status
WINE
chmod +x "$work/wine"

run() { WINE="$work/wine" WINESERVER=true bash "$root/scripts/windows_compare.sh" --linux-build "$build" --windows-build "$work/windows" "$@"; }

output=$(run) || fail "the same host should agree with itself: $output"
grep -q "scenarios/air_data.bench" <<<"$output" || fail "air_data.bench not compared: $output"
grep -q "every_gauge.bench" <<<"$output" || fail "the every-gauge script not compared: $output"
grep -qE "^same: [0-9]+ dumps of [0-9]+ scripts agree" <<<"$output" || fail "no verdict: $output"

# A needle angle moved by 0.01 degree in the third dump of air_data.bench.
line=$(cd "$root" && "$build/panelhost/panelhost" --modules "$build/modules" run --separately scenarios/*.bench |
       grep -n . | grep -A3 '"script":"scenarios/air_data.bench"' | sed -n 4p | cut -d: -f1)
[ -n "$line" ] || fail "no third dump in air_data.bench"
output=$(FILTER="sed -E ${line}s/\"angle\":([0-9]+)\\./\"angle\":\\1.01/" run)
[ $? -eq 1 ] || fail "a moved angle must fail the comparison: $output"
grep -qE "^  scenarios/air_data.bench dump 3: gauges\[[0-9]+\]\.elements\[[0-9]+\]\.angle: .* \(linux\) vs .* \(windows\)" <<<"$output" ||
  fail "the moved angle's path is not reported: $output"

# Sounds are left out: a run that hears none still agrees.
output=$(FILTER="sed -E s/\"sounds\":\[[^]]*\]/\"sounds\":[]/" run) || fail "sounds must be left out: $output"

# Dumps made elsewhere by the printed command (here: the Linux host in place of panelhost.exe).
command=$(run --print-command | sed -n 2p | sed "s#^  wine $work/windows/panelhost/panelhost.exe##")
[ -n "$command" ] || fail "--print-command printed no command"
(cd "$root" && eval "'$build/panelhost/panelhost' $command" >/dev/null 2>&1)
made=$(run --print-command | sed -n 2p | grep -o -- '--out [^ ]*' | cut -d' ' -f2)
(cd "$root" && cp "$made" "$work/elsewhere.jsonl") || fail "the printed command made no dumps"
output=$(run --windows-dumps "$work/elsewhere.jsonl") || fail "dumps made elsewhere should agree: $output"
grep -q "Wine starts" <<<"$output" && fail "dumps made elsewhere need no Wine: $output"

# Wine that cannot start is a skip with its exit code, not a failure.
output=$(PROBE_STATUS=126 run)
[ $? -eq 77 ] || fail "a Wine that cannot start must skip (77): $output"
grep -q "gave exit code 126" <<<"$output" || fail "the skip must give the probe's exit code: $output"
echo "windows comparison: agrees with itself, reports a moved angle with its path, skips without Wine"
