#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh release
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

./scripts/build.sh sanitize
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests that open a GL context load Mesa's driver, which leaks at exit from a module
# it has already unloaded (no stack to suppress by name): they run with address and
# undefined-behaviour checks but without the leak check; everything else keeps it.
gpu_tests='^(GlRender|GlesRender|FrameLoopRun|SdlEvents)\.'
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)" -E "$gpu_tests"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)" -R "$gpu_tests"
