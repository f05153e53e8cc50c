#!/bin/bash
# Runs a Windows program of the build under the project's Wine prefix (the CTest emulator).
source "$(dirname "$0")/common.sh"
exec wine "$@"
