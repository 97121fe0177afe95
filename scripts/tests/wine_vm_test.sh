#!/usr/bin/env bash
# End-to-end check of scripts/wine_vm.sh: a 32-bit Windows console program, built with
# mingw-w64, runs under Wine in the virtual machine; its output, the files it writes
# into the shared folders and its exit code come back to the host.
# Exit 77 (skipped) when the machine is not built or the cross compiler is missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
vm=${WINE_VM_DIR:-$repo/build-wine-vm}
cxx=i686-w64-mingw32-g++-posix

if [ ! -f "$vm/built" ]; then
  echo "SKIPPED: no Wine virtual machine in $vm (make it with: scripts/wine_vm.sh build)"
  exit 77
fi
if ! command -v "$cxx" >/dev/null; then
  echo "SKIPPED: $cxx not installed"
  exit 77
fi

work=$(cd "$(mktemp -d /tmp/wine-vm-test.XXXXXX)" && pwd -P)
trap 'rm -rf "$work"' EXIT
mkdir "$work/x" "$work/y"
x=$work/x
y=$work/y

cat >"$work/hello.cpp" <<'CPP'
// hello.exe [exit-code [second-file]]: prints to stdout and stderr, writes hello.txt
// in the current folder (and second-file if given), exits with exit-code.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
int main(int argc, char** argv) {
    std::printf("hello from a %d-bit Windows program\n", int(sizeof(void*) * 8));
    std::fprintf(stderr, "a line on stderr\n");
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    std::printf("cwd %s\n", cwd);
    std::FILE* f = std::fopen("hello.txt", "w");
    if (!f) return 100;
    std::fputs("written under wine\n", f);
    std::fclose(f);
    if (argc > 2) {
        std::FILE* g = std::fopen(argv[2], "w");
        if (!g) return 101;
        std::fputs("second share\n", g);
        std::fclose(g);
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
CPP
"$cxx" -static -O1 -o "$x/hello.exe" "$work/hello.cpp"

failures=0
# has_line FILE TEXT: FILE has a line TEXT (Windows text files end lines with CR LF).
has_line() { [ -f "$1" ] && tr -d '\r' <"$1" | grep -qxF -- "$2"; }
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# 1: the plain call, exit code 0, output and a file in <dir> (the command's cwd).
rc=0
start=$(date +%s)
"$repo/scripts/wine_vm.sh" run --dir "$vm" "$x" wine "$x/hello.exe" >"$work/out1" 2>"$work/err1" || rc=$?
echo "run 1: $(( $(date +%s) - start )) s (boot to power-off)"
check "exit code 0 (got $rc)" [ "$rc" -eq 0 ]
check "stdout comes back" has_line "$work/out1" 'hello from a 32-bit Windows program'
check "cwd is <dir>" has_line "$work/out1" "cwd Z:${x//\//\\}"
check "stderr comes back" has_line "$work/err1" 'a line on stderr'
check "stderr kept apart from stdout" bash -c "! grep -q 'a line on stderr' '$work/out1'"
check "file written in <dir>" has_line "$x/hello.txt" 'written under wine'

# 2: a non-zero exit code, a shell command line with a long output, and a second shared folder.
rm -f "$x/hello.txt"
rc=0
"$repo/scripts/wine_vm.sh" run --dir "$vm" --share "$y" "$x" "seq 100000 && wine hello.exe 7 $y/second.txt && echo not reached" \
  >"$work/out2" 2>"$work/err2" || rc=$?
check "exit code 7 passed back (got $rc)" [ "$rc" -eq 7 ]
check "a long output comes back whole" [ "$(grep -cx '[0-9]*' "$work/out2")" -eq 100000 ]
check "the shell command line stops at the failure" bash -c "! grep -q 'not reached' '$work/out2'"
check "file written in <dir> again" has_line "$x/hello.txt" 'written under wine'
check "file written in the --share folder" has_line "$y/second.txt" 'second share'

# 3: the time limit kills the machine with a clear message and exit code 124.
rc=0
"$repo/scripts/wine_vm.sh" run --dir "$vm" --timeout 3 "$x" "sleep 600" >"$work/out3" 2>"$work/err3" || rc=$?
check "timeout gives exit code 124 (got $rc)" [ "$rc" -eq 124 ]
check "timeout says so" grep -q 'timed out after 3 s' "$work/err3"

if [ "$failures" -ne 0 ]; then
  echo "--- stdout 1"; cat "$work/out1"; echo "--- stderr 1"; cat "$work/err1"
  echo "--- stdout 2"; cat "$work/out2"; echo "--- stderr 2"; cat "$work/err2"
  echo "wine_vm: $failures check(s) failed"
  exit 1
fi
echo "wine_vm: all checks passed"
