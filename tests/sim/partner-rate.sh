#!/usr/bin/env bash
# The partner simulator's request rate, in memory and with its state file, for each
# partner-sim given (say the build before a change and the one after), in one run:
#   tests/sim/partner-rate.sh RATE_PROGRAM PARTNER_SIM...
# RATE_PROGRAM is bench/sim_partner_rate built (it drives a simulator on a port with thirty
# paying clients, a thousand withdrawals each). Loopback only; each simulator is stopped
# and its state file removed afterwards.
set -euo pipefail
rate=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for psim in "$@"; do
  for mode in memory state; do
    opts=(--port 0 --sms-code 246810)
    [ "$mode" = state ] && opts+=(--state "$work/state-$RANDOM")
    "$psim" "${opts[@]}" >"$work/log" 2>&1 &
    pid=$!
    port=""
    for _ in $(seq 100); do
      port=$(sed -n 's|^partner-sim: serving http://127\.0\.0\.1:\([0-9]*\) .*|\1|p' "$work/log" | head -n 1)
      [ -n "$port" ] && break
      sleep 0.1
    done
    if [ -n "$port" ]; then
      echo "$psim ($mode): $("$rate" --port "$port" | tail -n 1)"
    else
      echo "$psim ($mode): did not start" >&2
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
done
