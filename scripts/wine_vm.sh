#!/usr/bin/env bash
# 32-bit Wine in a small Debian amd64 virtual machine, run under qemu-system-x86_64
# with software emulation (TCG), headless. For machines whose kernel cannot run
# 32-bit programs (and have no KVM): the virtual machine's own kernel can.
#
#   scripts/wine_vm.sh build [--dir DIR]
#       Makes the machine once (idempotent): Debian bookworm (minbase) with wine32
#       from i386 multiarch, a kernel and initrd, an ext4 disk image and a Wine
#       prefix made at the first boot. DIR defaults to build-wine-vm/ in the repo.
#
#   scripts/wine_vm.sh run <dir> [--share HOSTDIR]... [--timeout SECONDS] [--dir DIR] <command...>
#       Boots the machine, makes <dir> (and every --share folder) visible inside at the
#       same absolute path (virtio-9p: what the command writes there appears on the
#       host directly), runs <command...> with bash -c in <dir> (words joined with
#       spaces, as ssh does), prints its stdout and stderr, powers off and exits with
#       the command's exit code. Runs never change the disk image (qemu snapshot
#       mode), so several may run at once. Timeout: 20 minutes by default, then the
#       machine is killed and the exit code is 124.
#
# Environment: WINE_VM_MIRROR (Debian mirror; default: the one apt uses here),
# WINE_VM_MEMORY (default 2G), WINE_VM_CPUS (default 2), WINEDEBUG (passed into
# the machine; default -all).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# Bump when the recipe below changes: a machine made by another recipe is rebuilt
# (image_recipe: only the disk image and the prefix, from the kept root file system).
recipe=4
image_recipe=3
suite=bookworm
guest_init=/usr/local/sbin/wine-vm-init

say() { printf 'wine_vm: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 2; }

# ---------------------------------------------------------------------------
# Host side
# ---------------------------------------------------------------------------

host_packages() {
  local packages=(qemu-system-x86 debootstrap e2fsprogs)
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing on the host: ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# The Debian mirror apt uses on this machine (first main-archive URI), else deb.debian.org.
debian_mirror() {
  if [ -n "${WINE_VM_MIRROR:-}" ]; then echo "$WINE_VM_MIRROR"; return; fi
  local uri
  uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -n -e 's/^URIs:[[:space:]]*//p' -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?//p' |
        tr ' ' '\n' | grep -E '^(https?|file)://[^ ]*/debian/?$' | head -n1 || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

step_start=0
step() { step_start=$(date +%s); say "$*"; }
step_done() { say "  done in $(( $(date +%s) - step_start )) s"; }

# ---------------------------------------------------------------------------
# Booting the machine
# ---------------------------------------------------------------------------

# boot_vm DIR CTL TIMEOUT SNAPSHOT(on|off) SHARE...
# CTL is a host folder holding cmd.sh, cwd, env and shares; the guest writes stdout,
# stderr and rc there. Replaces the calling (sub)shell with timeout(1) around qemu.
boot_vm() {
  local dir=$1 ctl=$2 limit=$3 snapshot=$4
  shift 4
  local args=(
    -nodefaults -no-user-config -display none -monitor none -no-reboot
    -machine pc -accel tcg,thread=multi -smp "${WINE_VM_CPUS:-2}" -m "${WINE_VM_MEMORY:-2G}"
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img"
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=1 init=$guest_init"
    -drive "file=$dir/disk.ext4,format=raw,if=virtio,cache=unsafe,discard=unmap,snapshot=$snapshot"
    -serial "file:$ctl/console.log"
    -virtfs "local,path=$ctl,mount_tag=ctl,security_model=none"
  )
  local i=0 share
  : >"$ctl/shares"
  for share in "$@"; do
    args+=(-virtfs "local,path=$share,mount_tag=share$i,security_model=none")
    printf 'share%d %s\n' "$i" "$share" >>"$ctl/shares"
    i=$((i + 1))
  done
  # TMPDIR: where qemu keeps the snapshot's writes (deleted at exit). Called in a
  # background subshell, which becomes timeout(1): killing it stops qemu.
  export TMPDIR=${TMPDIR:-/var/tmp}
  exec timeout --kill-after=10 "$limit" qemu-system-x86_64 "${args[@]}" </dev/null
}

# The machine's /sbin/init for our boots: mounts, runs ctl/cmd.sh, powers off.
write_guest_init() {
  cat >"$1" <<'EOF'
#!/bin/sh
# PID 1 of the wine virtual machine: mounts the host's shares, runs the command that
# the host left in /run/ctl/cmd.sh, writes its exit code to /run/ctl/rc, powers off.
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mountpoint -q /run || mount -t tmpfs tmpfs /run
mount -t tmpfs -o mode=1777 tmpfs /tmp
[ -e /dev/pts ] || mkdir -p /dev/pts
mountpoint -q /dev/pts || mount -t devpts devpts /dev/pts
mkdir -p /dev/shm && mount -t tmpfs -o mode=1777 tmpfs /dev/shm
cat /etc/hostname >/proc/sys/kernel/hostname 2>/dev/null
# The initrd has loaded virtio, ext4 and 9p already.
opts=trans=virtio,version=9p2000.L,msize=262144,cache=mmap
mkdir -p /run/ctl
if mount -t 9p -o "$opts" ctl /run/ctl; then
  while read -r tag path; do
    mkdir -p "$path" && mount -t 9p -o "$opts" "$tag" "$path" || echo "wine-vm-init: cannot mount $path" >&2
  done </run/ctl/shares
  (
    export HOME=/root WINEPREFIX=/root/.wine WINEDEBUG=-all
    unset DISPLAY WAYLAND_DISPLAY
    [ -f /run/ctl/env ] && . /run/ctl/env
    cd "$(cat /run/ctl/cwd)" && exec /bin/bash /run/ctl/cmd.sh
  ) </dev/null >/run/ctl/stdout 2>/run/ctl/stderr
  echo $? >/run/ctl/rc.new && mv /run/ctl/rc.new /run/ctl/rc
  sync
  umount -a -t 9p 2>/dev/null
else
  echo "wine-vm-init: cannot mount the control share" >&2
fi
sync
mount -o remount,ro / 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 30
EOF
  chmod 755 "$1"
}

# run_in_vm DIR TIMEOUT SNAPSHOT CWD COMMAND SHARE...: the command's output to ours, its code returned.
run_in_vm() {
  local dir=$1 limit=$2 snapshot=$3 cwd=$4 command=$5
  shift 5
  local ctl
  ctl=$(mktemp -d "${TMPDIR:-/tmp}/wine-vm.XXXXXX")
  printf '%s\n' "$command" >"$ctl/cmd.sh"
  printf '%s\n' "$cwd" >"$ctl/cwd"
  : >"$ctl/env"
  [ -n "${WINEDEBUG:-}" ] && printf 'WINEDEBUG=%q\n' "$WINEDEBUG" >>"$ctl/env"
  : >"$ctl/stdout"
  : >"$ctl/stderr"
  boot_vm "$dir" "$ctl" "$limit" "$snapshot" "$@" &
  local vm=$!
  # The command's output, live: the guest writes these files through 9p. Each tail
  # reads to the end once the machine has stopped, then ends.
  tail --pid="$vm" -n +1 -f "$ctl/stdout" &
  local tail_out=$!
  tail --pid="$vm" -n +1 -f "$ctl/stderr" >&2 &
  local tail_err=$!
  trap 'kill "$vm" "$tail_out" "$tail_err" 2>/dev/null; sleep 1; rm -rf "$ctl"; exit 130' INT TERM
  local qemu_rc=0
  wait "$vm" || qemu_rc=$?
  wait "$tail_out" "$tail_err" 2>/dev/null || true
  local rc
  if [ -s "$ctl/rc" ]; then
    rc=$(cat "$ctl/rc")
  elif [ "$qemu_rc" -eq 124 ] || [ "$qemu_rc" -eq 137 ]; then
    say "timed out after $limit s: the virtual machine was killed (--timeout to allow more)"
    rc=124
  else
    say "the virtual machine stopped without running the command (qemu exit $qemu_rc); its console:"
    tail -n 30 "$ctl/console.log" >&2 || true
    rc=125
  fi
  trap - INT TERM
  rm -rf "$ctl"
  return "$rc"
}

# ---------------------------------------------------------------------------
# build
# ---------------------------------------------------------------------------

in_root() { chroot "$rootfs" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
              DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }

mount_root() {
  mount -t proc proc "$rootfs/proc"
  mount -t sysfs sysfs "$rootfs/sys"
  mount --bind /dev "$rootfs/dev"
  mount --bind /dev/pts "$rootfs/dev/pts"
  mounted=1
}
umount_root() {
  [ "${mounted:-0}" = 1 ] || return 0
  umount "$rootfs/dev/pts" "$rootfs/dev" "$rootfs/sys" "$rootfs/proc" 2>/dev/null || true
  mounted=0
}

# Removes the root file system, never through a mount left by an interrupted build.
remove_root() {
  [ -e "$rootfs" ] || return 0
  local point
  # (grep finding nothing is no failure here)
  awk '{ print $2 }' /proc/mounts | { grep -F "$rootfs/" || true; } | sort -r | while read -r point; do
    umount -l "$point" || true
  done
  if awk '{ print $2 }' /proc/mounts | grep -qF "$rootfs/"; then
    die "something is still mounted under $rootfs: unmount it, then build again"
  fi
  rm -rf --one-file-system "$rootfs"
}

cmd_build() {
  local dir=$repo/build-wine-vm
  while [ $# -gt 0 ]; do
    case $1 in
      --dir) dir=$2; shift 2 ;;
      *) die "build: unknown argument '$1'" ;;
    esac
  done
  [ "$(id -u)" -eq 0 ] || die "build needs root (debootstrap, chroot)"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  rootfs=$dir/rootfs
  # One build at a time in a folder; a second one waits, then finds the work done.
  exec 9>"$dir/lock"
  flock -n 9 || { say "another build is running in $dir: waiting for it"; flock 9; }
  local stamp="recipe $recipe"
  if [ -f "$dir/built" ] && [ "$(cat "$dir/built")" = "$stamp image $image_recipe" ]; then
    say "already built in $dir ($(du -h --apparent-size "$dir/disk.ext4" | cut -f1) disk image)"
    return 0
  fi
  if [ -f "$dir/stage" ] && [ "$(head -n1 "$dir/stage")" != "$stamp" ]; then
    say "made by another recipe: starting again"
    remove_root
    rm -f "$dir/stage" "$dir/built" "$dir/disk.ext4" "$dir/vmlinuz" "$dir/initrd.img"
  fi
  [ -f "$dir/stage" ] || echo "$stamp" >"$dir/stage"
  has_stage() { grep -qx "$1" "$dir/stage"; }
  mark_stage() { echo "$1" >>"$dir/stage"; }
  local total_start
  total_start=$(date +%s)
  trap umount_root EXIT

  step "host packages"
  host_packages
  step_done

  if ! has_stage debootstrap; then
    local mirror
    mirror=$(debian_mirror)
    step "debootstrap $suite (minbase) from $mirror"
    remove_root
    mkdir -p "$rootfs/etc/dpkg/dpkg.cfg.d"
    debootstrap --variant=minbase --arch=amd64 "$suite" "$rootfs" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
      { tail -n 20 "$dir/debootstrap.log" >&2; die "debootstrap failed (log: $dir/debootstrap.log)"; }
    mark_stage debootstrap
    step_done
  fi

  if ! has_stage packages; then
    step "wine32 with fonts (GDI+ draws text with them; its monospace face falls back on Liberation Mono), kernel and initrd inside (apt)"
    # No documentation, manual pages or translations in the machine.
    cat >"$rootfs/etc/dpkg/dpkg.cfg.d/01-wine-vm-lean" <<'EOF'
path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
path-exclude=/usr/share/locale/*
path-exclude=/usr/share/lintian/*
EOF
    rm -rf "$rootfs"/usr/share/doc/* "$rootfs"/usr/share/man/* "$rootfs"/usr/share/info/* "$rootfs"/usr/share/locale/*
    printf '#!/bin/sh\nexit 101\n' >"$rootfs/usr/sbin/policy-rc.d"
    chmod 755 "$rootfs/usr/sbin/policy-rc.d"
    # The initrd loads every module the machine uses (disk, ext4, 9p), so the root
    # file system needs none: the kernel's module tree is dropped below.
    mkdir -p "$rootfs/etc/initramfs-tools/conf.d"
    echo 'MODULES=list' >"$rootfs/etc/initramfs-tools/conf.d/wine-vm"
    echo 'COMPRESS=gzip' >>"$rootfs/etc/initramfs-tools/conf.d/wine-vm"
    printf '%s\n' virtio_pci virtio_blk ext4 9pnet_virtio 9p >"$rootfs/etc/initramfs-tools/modules"
    mount_root
    in_root dpkg --add-architecture i386
    in_root dpkg --configure -a >/dev/null 2>&1 || true  # after an interrupted build
    in_root apt-get update -qq >"$dir/apt.log" 2>&1 || { tail -n 20 "$dir/apt.log" >&2; die "apt-get update failed in the machine"; }
    in_root apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
        linux-image-amd64 initramfs-tools kmod wine wine32:i386 fonts-wine fonts-liberation >>"$dir/apt.log" 2>&1 ||
      { tail -n 20 "$dir/apt.log" >&2; die "apt-get install failed in the machine (log: $dir/apt.log)"; }
    in_root apt-get clean
    umount_root
    rm -rf "$rootfs"/var/lib/apt/lists/* "$rootfs/usr/sbin/policy-rc.d" "$rootfs"/usr/lib/modules/*/kernel
    mark_stage packages
    step_done
  fi

  if ! has_stage "image $image_recipe"; then
    rm -f "$dir/built"
    sed -i -e '/^image /d' -e '/^prefix$/d' "$dir/stage"
    step "disk image"
    write_guest_init "$rootfs$guest_init"
    echo wine-vm >"$rootfs/etc/hostname"
    local kernel initrd
    kernel=$(ls "$rootfs"/boot/vmlinuz-* | sort -V | tail -n1)
    initrd=$(ls "$rootfs"/boot/initrd.img-* | sort -V | tail -n1)
    [ -f "$kernel" ] && [ -f "$initrd" ] || die "no kernel or initrd in $rootfs/boot"
    cp "$kernel" "$dir/vmlinuz"
    cp "$initrd" "$dir/initrd.img"
    # Room for the Wine prefix (about 600 MiB: wineboot copies Wine's DLLs into it)
    # and for what programs write outside the shared folders: a quarter more plus 1.5 GiB.
    local used size_mb
    used=$(du -sm "$rootfs" | cut -f1)
    size_mb=$(( used + used / 4 + 1536 ))
    rm -f "$dir/disk.ext4"
    mke2fs -q -t ext4 -L wine-vm -E root_owner=0:0 -d "$rootfs" "$dir/disk.ext4" "${size_mb}M"
    mark_stage "image $image_recipe"
    step_done
  fi

  if ! has_stage prefix; then
    step "first boot: the Wine prefix (wineboot -i)"
    local out
    out=$(mktemp -d "${TMPDIR:-/tmp}/wine-vm-build.XXXXXX")
    # mscoree/mshtml off: no Mono or Gecko installer is looked for. wineboot copies
    # Wine's DLLs into system32 (over 500 MiB): they become hard links to Wine's own
    # files, and the freed blocks are trimmed out of the image file.
    local rc=0
    run_in_vm "$dir" 1800 off /root "$(cat <<'EOF'
set -e
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
wineserver -w
lib=/usr/lib/i386-linux-gnu/wine/i386-windows
for f in /root/.wine/drive_c/windows/system32/* /root/.wine/drive_c/windows/system32/drivers/*; do
  b=${f##*/}
  if [ -f "$f" ] && [ ! -L "$f" ] && [ -f "$lib/$b" ] && cmp -s "$f" "$lib/$b"; then ln -f "$lib/$b" "$f"; fi
done
du -sh /root/.wine
fstrim / || true
ls /root/.wine/drive_c/windows/system32/kernel32.dll >/dev/null
uname -a
wine --version
EOF
)" >"$out/log" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
      tail -n 30 "$out/log" >&2
      rm -rf "$out"
      die "making the Wine prefix failed (exit $rc)"
    fi
    tail -n 4 "$out/log" | sed 's/^/  /' >&2
    rm -rf "$out"
    mark_stage prefix
    step_done
  fi

  echo "$stamp image $image_recipe" >"$dir/built"
  say "built in $(( $(date +%s) - total_start )) s: $dir/disk.ext4 ($(du -h --apparent-size "$dir/disk.ext4" | cut -f1), $(du -h "$dir/disk.ext4" | cut -f1) on disk)"
}

# ---------------------------------------------------------------------------
# run
# ---------------------------------------------------------------------------

cmd_run() {
  local dir=$repo/build-wine-vm limit=1200 shares=() work=
  # Options may stand before or after <dir>; the command starts at the first other word
  # after <dir> (or after "--").
  while [ $# -gt 0 ]; do
    case $1 in
      --dir) dir=${2:?--dir wants a folder}; shift 2 ;;
      --share) shares+=("${2:?--share wants a folder}"); shift 2 ;;
      --timeout) limit=${2:?--timeout wants seconds}; shift 2 ;;
      --) shift; [ -n "$work" ] && break; [ $# -gt 0 ] && { work=$1; shift; }; break ;;
      -*) die "run: unknown option '$1'" ;;
      *) [ -n "$work" ] && break; work=$1; shift ;;
    esac
  done
  [ -n "$work" ] && [ $# -ge 1 ] ||
    die "usage: wine_vm.sh run [--dir DIR] [--share HOSTDIR]... [--timeout SECONDS] <dir> <command...>"
  [[ $limit =~ ^[0-9]+$ ]] && [ "$limit" -gt 0 ] || die "--timeout wants a number of seconds, got '$limit'"
  [ -f "$dir/built" ] || die "no virtual machine in $dir: run 'scripts/wine_vm.sh build' first"
  [ -d "$work" ] || die "no such folder: $work"
  work=$(cd "$work" && pwd -P)
  local all=("$work") share
  for share in "${shares[@]}"; do
    [ -d "$share" ] || die "no such folder: $share"
    all+=("$(cd "$share" && pwd -P)")
  done
  case " ${all[*]}" in *$'\n'*) die "folder names with a line break cannot be shared" ;; esac
  # Each folder once, a parent before its children (sorted as text), so no mount hides another.
  mapfile -t all < <(printf '%s\n' "${all[@]}" | LC_ALL=C sort -u)
  command -v qemu-system-x86_64 >/dev/null || die "qemu-system-x86_64 missing: run 'scripts/wine_vm.sh build'"
  local rc=0
  run_in_vm "$dir" "$limit" on "$work" "$*" "${all[@]}" || rc=$?
  return "$rc"
}

case ${1:-} in
  build) shift; cmd_build "$@" ;;
  run) shift; cmd_run "$@" ;;
  *) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
