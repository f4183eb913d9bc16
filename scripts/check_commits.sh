#!/usr/bin/env bash
# Fails when a commit made since this check came in has a subject longer than 72 characters
# (the ctest commit_subjects). Older history is left as it was written. Outside a git checkout, or
# in a shallow clone without that commit, it says so and passes.
set -euo pipefail
cd "$(dirname "$0")/.."
since=22a0c1e4ae795cbd6066032706cf66469deb57b0
if ! git rev-parse -q --verify "$since^{commit}" >/dev/null 2>&1; then
  echo "check_commits: no history to check here (not a git checkout, or a shallow one)"
  exit 0
fi
long=$(git log --format='%h %s' "$since..HEAD" | awk '{ if (length($0) - length($1) - 1 > 72) print }')
if [ -n "$long" ]; then
  echo "check_commits: subjects over 72 characters (say what changed in the subject, why in the body):"
  echo "$long"
  exit 1
fi
echo "check_commits: every subject since ${since:0:7} within 72 characters"
