#!/bin/sh
# A drawing program for the tests: it marks every file it is given as edited, then ends.
# With KADRIX_FAKE_PAINT_CRASH set it ends by a signal without touching anything.
[ -n "$KADRIX_FAKE_PAINT_CRASH" ] && kill -9 $$
for f in "$@"; do
  printf 'edited\n' >> "$f"
done
exit 0
