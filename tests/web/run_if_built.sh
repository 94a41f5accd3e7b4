#!/bin/sh
# run_if_built.sh FILE COMMAND...: runs COMMAND when the web build made
# FILE, else tells ctest the test is skipped (77).
file=$1
shift
if [ ! -e "$file" ]; then
  echo "no $file: build the web edition with scripts/web.sh --build"
  exit 77
fi
exec "$@"
