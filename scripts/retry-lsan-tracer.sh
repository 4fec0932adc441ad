#!/usr/bin/env bash
# Runs a test program of the sanitizer tree; when LeakSanitizer's own exit-time
# tracer crashes (it can, after a program loaded and unloaded plug-in modules
# with thread-local storage), the run is repeated once. Any other failure is
# the program's and is returned as it is.
err="$(mktemp)"
"$@" 2>"$err"
rc=$?
cat "$err" >&2
if [ "$rc" -ne 0 ] && grep -q "Tracer caught signal" "$err" \
   && grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
  echo "== LeakSanitizer's tracer crashed at exit; running again" >&2
  "$@"
  rc=$?
fi
rm -f "$err"
exit "$rc"
