#!/usr/bin/env bash
# Sets up, builds and runs the client. Arguments after the script go to the client; unless they
# ask for --play or --window, the built-in player (--play default) logs in and runs the idle battle.
# When the settings point the servers at 127.0.0.1 and nothing listens there, the local game
# server is started for the run (its data beside the client's, its log in server.log there) and
# stopped when the client exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what a run needs: the client (its drawing module and generated resources) and the local
# server; scripts/test.sh builds the tests and benchmarks.
"$root/scripts/build.sh" --target torvessa --target torvessa_server "$root/build" >&2

# The client's --env and --data, for the server.
env=FollowSetting
data=
args=("$@")
play=(--play default)
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --env) env=${args[i + 1]:-$env} ;;
    --data) data=${args[i + 1]:-} ;;
    --play | --window) play=() ;;
  esac
done
if [ -n "$data" ]; then
  server_data="${data%/}-server"
else
  server_data="${XDG_DATA_HOME:-${HOME:-.}/.local/share}/torvessa-server"
fi

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

server="$root/build/server/torvessa_server"
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ports=$("$server" --env "$env" --print-ports 2>/dev/null); then
  read -r game_port user_port <<<"$ports"
  if ! port_open "$game_port" && ! port_open "$user_port"; then
    mkdir -p -m 0700 "$server_data"
    "$server" --env "$env" --data "$server_data" >>"$server_data/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
      if port_open "$game_port" && port_open "$user_port"; then break; fi
      if ! kill -0 "$server_pid" 2>/dev/null; then
        server_pid=
        echo "run.sh: the local server did not start; see $server_data/server.log" >&2
        exit 1
      fi
      sleep 0.05
    done
    echo "run.sh: local server on 127.0.0.1:$game_port and :$user_port (log: $server_data/server.log)" >&2
  elif ! port_open "$game_port" || ! port_open "$user_port"; then
    echo "run.sh: only one of 127.0.0.1:$game_port and :$user_port answers; starting no local server" >&2
  fi
fi

status=0
"$root/build/torvessa" "${play[@]}" "$@" || status=$?
exit "$status"
