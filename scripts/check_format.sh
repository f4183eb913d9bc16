#!/usr/bin/env bash
# Fails when a tracked C++ source is not formatted by the root .clang-format (the ctest
# source_format). Outside a git checkout it checks every C++ file under the source folders.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format not found (scripts/install_deps.sh installs it)"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find app bench engine framework fuzz level presentation screens sdk data tests tools \
                         -name '*.cpp' -o -name '*.h')
fi
# Batches in parallel; clang-format names each file it would change in its warnings.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
                   xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
                   grep -oE '^[^:]+\.(cpp|h):[0-9]+' | cut -d: -f1 | sort -u || true)
if [ ${#bad[@]} -gt 0 ]; then
  echo "check_format: ${#bad[@]} file(s) differ from .clang-format (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
