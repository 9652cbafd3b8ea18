#!/usr/bin/env bash
# Runs a checker and fails when it fails or says anything at all (a hint counts).
#   Quiet.sh CHECKER ARGUMENTS...
set -uo pipefail
said=$("$@" 2>&1)
status=$?
printf '%s' "$said"
[ "$status" -eq 0 ] && [ -z "$said" ]
