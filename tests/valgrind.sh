#!/bin/sh
# Runs the black-box tests with tamrel under valgrind's memcheck. A memory
# error makes tamrel exit with status 1 and a report on stderr, and every
# black-box test wants status 0 and an empty stderr, so any error fails the
# test that met it.
#   tests/valgrind.sh BUILD_DIR [GTEST_FILTER]
set -eu
build=$(cd "${1:-build}" && pwd)
filter=${2:-*}
TAMREL_CMD="valgrind -q --error-exitcode=1 --leak-check=full $build/tamrel"
export TAMREL_CMD
for t in blackbox_test hostile_test; do
    "$build/tests/$t" --gtest_filter="$filter" --gtest_brief=1
done
