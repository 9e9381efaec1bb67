# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by scripts/play and scripts/race (not run): the local services they
# share and the clients that use them, kept as pid files in $run (set by the
# caller, with $bin). A pid file holds "pid start-time", so that a process the
# system has since given the same pid is never taken for ours, nor stopped.
#
# A service is started when none of ours runs, and stopped by the last client
# of this machine to leave:
#   service_start NAME READY COMMAND...   starts it unless it runs; its log is
#       $run/NAME.log, READY a text of the line it prints once it serves.
#       Sets service_state: running (ours already), started, or failed, with
#       service_error: its last line of output.
#   service_stop NAME                     stops ours, when it runs.
#   client_add PID, client_remove PID, clients_left (the number still running)

proc_id() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

pid_write() {
  echo "$2 $(proc_id "$2")" >"$1"
}

# The pid of a live process named by the file, or nothing.
pid_alive() {
  local pid start
  [ -f "$1" ] || return 1
  read -r pid start <"$1" || return 1
  [ -n "$pid" ] && [ "$(proc_id "$pid")" = "$start" ] && echo "$pid"
}

service_start() {
  local name=$1 ready=$2 pid
  shift 2
  service_error=""
  if pid="$(pid_alive "$run/$name.pid")"; then
    service_state=running
    service_pid=$pid
    return 0
  fi
  "$@" >"$run/$name.log" 2>&1 &
  service_pid=$!
  pid_write "$run/$name.pid" "$service_pid"
  for _ in $(seq 50); do
    grep -q "$ready" "$run/$name.log" 2>/dev/null && break
    pid_alive "$run/$name.pid" >/dev/null || break
    sleep 0.1
  done
  if grep -q "$ready" "$run/$name.log" 2>/dev/null && pid_alive "$run/$name.pid" >/dev/null; then
    service_state=started
    return 0
  fi
  service_state=failed
  service_error="$(tail -n 1 "$run/$name.log" 2>/dev/null)"
  service_stop "$name"
  return 1
}

service_stop() {
  local pid
  if pid="$(pid_alive "$run/$1.pid")"; then kill "$pid" 2>/dev/null || true; fi
  rm -f "$run/$1.pid"
}

client_add() {
  pid_write "$run/client.$1" "$1"
}

client_remove() {
  rm -f "$run/client.$1"
}

clients_left() {
  local n=0 f
  for f in "$run"/client.*; do
    [ -e "$f" ] || continue
    if pid_alive "$f" >/dev/null; then n=$((n + 1)); else rm -f "$f"; fi
  done
  echo "$n"
}
