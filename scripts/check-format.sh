#!/usr/bin/env bash
# Checks that every C++ source git tracks matches .clang-format, and names those that do not.
# Usage: scripts/check-format.sh [--fix]   (--fix formats those files in place)
# Exit status: 0 when every file matches (or --fix formatted them), 1 when some do not.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "format: no $clang_format (scripts/setup.sh test installs it)"; exit 1; }

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ source found: is this a git checkout?"
  exit 1
fi

unformatted=()
for f in "${files[@]}"; do
  "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done

version=$("$clang_format" --version | sed -n 's/.*version \([0-9][0-9.]*\).*/\1/p')
if [ ${#unformatted[@]} -eq 0 ]; then
  echo "format: all ${#files[@]} C++ sources match .clang-format (clang-format $version)"
  exit 0
fi
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" --style=file -i "${unformatted[@]}"
  echo "format: formatted ${#unformatted[@]} of ${#files[@]} C++ sources (clang-format $version)"
  exit 0
fi
echo "format: ${#unformatted[@]} of ${#files[@]} C++ sources do not match .clang-format (clang-format $version):"
printf '  %s\n' "${unformatted[@]}"
echo "format: scripts/check-format.sh --fix formats them"
exit 1
