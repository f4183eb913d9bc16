#!/usr/bin/env bash
# The browser test, as ctest runs it (the test web_browser, label "web"): builds the web target
# and plays it in headless Chromium (tests/web/web_test.py, then tests/web/life_test.py: the app's
# life at its edges, then tests/web/replay_link_test.py: a replay link), then measures the first
# play over a paced link (tests/web/paced_test.py) and runs Lighthouse on it (tests/web/lighthouse_test.py, which installs its pinned npm package once;
# where it cannot, that part alone is skipped). When the web toolchain (Emscripten,
# Chromium, python3-websocket) cannot be installed on this machine it says why and exits 77, which
# ctest shows as skipped; once it is installed, a page that fails is a failure. FIZZ_WEB_TEST=0
# skips it too. FIZZ_JOBS sets the web build's parallel jobs (ctest gives it 2).
set -uo pipefail
cd "$(dirname "$0")/../.."
skip() { echo "web test skipped: $*"; exit 77; }
[ "${FIZZ_WEB_TEST:-1}" = 0 ] && skip "FIZZ_WEB_TEST=0"
native=${1:-build/fizzlebrook}
[ -x "$native" ] || { echo "web test: no native game at $native" >&2; exit 1; }
./scripts/build_web.sh
rc=$?
[ "$rc" = 2 ] && skip "the web toolchain could not be installed here"
[ "$rc" = 0 ] || { echo "web test: the web build failed" >&2; exit 1; }
if ! command -v "${FIZZ_CHROMIUM:-chromium}" >/dev/null && ! command -v chromium-browser >/dev/null; then
  skip "no chromium on PATH (FIZZ_CHROMIUM names another)"
fi
/usr/bin/python3 -c "import websocket, PIL" 2>/dev/null || skip "python3-websocket or python3-pil missing"
rc=0
/usr/bin/python3 tests/web/web_test.py --native "$native" --site build-web/site || rc=1
# The app's life at its edges: away and back, the back action, aspects, a host page, storage.
/usr/bin/python3 tests/web/life_test.py --site build-web/site || rc=1
# A replay link: shared from a won level, played back, and the player's own game after it.
/usr/bin/python3 tests/web/replay_link_test.py --site build-web/site || rc=1
/usr/bin/python3 tests/web/paced_test.py --site build-web/site || rc=1
/usr/bin/python3 tests/web/lighthouse_test.py --site build-web/site
lh=$?
[ "$lh" = 77 ] && echo "web test: the Lighthouse part was skipped (see above)"
[ "$lh" != 0 ] && [ "$lh" != 77 ] && rc=1
exit $rc
