#!/usr/bin/env bash
# scripts/setup.sh against stand-in package tools: on a machine that lacks
# some packages (dpkg-query then names the others and exits non-zero) it
# installs exactly those; with everything there it installs nothing; a
# failing install fails the script.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/setup-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query reports as installed the packages listed in $work/installed and
# exits 1 when it was asked for any other, as the real one does.
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
shift 2  # -W -f=...
status=0
for package in "$@"; do
  if grep -qx "$package" "$STUB_DIR/installed"; then printf '%s\tinstall ok installed\n' "$package"
  else echo "dpkg-query: no packages found matching $package" >&2; status=1; fi
done
exit $status
SH
cat >"$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$STUB_DIR/apt-get.calls"
[ "$1" != install ] || [ ! -e "$STUB_DIR/apt-get.fails" ]
SH
# Not root: the script goes through sudo, which here just runs the command.
printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo"
printf '#!/usr/bin/env bash\n[ "$1" = -u ] && echo 1000 || /usr/bin/id "$@"\n' >"$work/bin/id"
chmod +x "$work/bin/"*

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
run_setup() { STUB_DIR=$work PATH="$work/bin:$PATH" bash "$repo/scripts/setup.sh" "$@" >"$work/out" 2>&1; }
# Every package the script asks about, read from the script itself.
every=$(sed -n '/^packages=(/,/^)/p' "$repo/scripts/setup.sh" | grep -v '^packages=(\|^)' | tr -s ' \n' '\n' | grep .)

# A fresh machine: only the first three are there.
echo "$every" | head -n 3 >"$work/installed"
rm -f "$work/apt-get.calls"
status=0
run_setup || status=$?
if [ "$status" -ne 0 ]; then
  fail "setup.sh exited $status with packages missing:"; cat "$work/out"
else
  expected="install -y -qq --no-install-recommends $(echo "$every" | tail -n +4 | tr '\n' ' ' | sed 's/ $//')"
  installs=$(grep '^install' "$work/apt-get.calls" || true)
  [ "$installs" = "$expected" ] || fail "installed '$installs', expected '$expected'"
  grep -qx 'update -qq' "$work/apt-get.calls" || fail "no apt-get update before installing"
fi

# Everything there: apt-get is not called.
echo "$every" >"$work/installed"
rm -f "$work/apt-get.calls"
status=0
run_setup || status=$?
[ "$status" -eq 0 ] || fail "setup.sh exited $status with every package installed"
[ ! -e "$work/apt-get.calls" ] || fail "apt-get called with nothing missing: $(cat "$work/apt-get.calls")"

# An install that fails fails the script.
echo "$every" | head -n 1 >"$work/installed"
touch "$work/apt-get.fails"
if run_setup; then fail "setup.sh succeeded although apt-get install failed"; fi

if [ "$failures" -ne 0 ]; then echo "setup_test: $failures check(s) failed"; exit 1; fi
echo "setup.sh: installs what is missing, nothing when all is there, fails when the install fails"
