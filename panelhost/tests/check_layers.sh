#!/usr/bin/env bash
# The host's folders depend one way: the command -> window / fly -> bench -> render /
# sound / sim -> core -> host/ and platform/. Fails, naming the file and the include,
# when a folder includes from one it may not use.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

allowed() {  # folder -> the panelhost folders its files may include
  case $1 in
    core) echo "core" ;;
    sim) echo "core sim" ;;
    render) echo "core render" ;;
    sound) echo "core sound" ;;
    bench) echo "core sim render sound bench" ;;
    fly) echo "core sim render sound bench fly" ;;
    window) echo "core sim render sound bench window" ;;
  esac
}

status=0
for folder in core sim render sound bench fly window; do
  ok=" $(allowed "$folder") "
  while IFS= read -r line; do
    file=${line%%:*}
    used=$(sed -E 's#.*"panelhost/([a-z_]+)/.*#\1#' <<<"$line")
    if [[ $ok != *" $used "* ]]; then
      echo "$file: '$folder' may not include from panelhost/$used/" >&2
      status=1
    fi
  done < <(grep -rHE --exclude-dir=tests '#include "panelhost/[a-z_]+/' "$root/panelhost/$folder" || true)
done
[ $status -eq 0 ] && echo "panelhost layers: every include points the allowed way"
exit $status
