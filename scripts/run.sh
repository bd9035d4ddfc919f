#!/usr/bin/env bash
# Sets up, builds and runs the client. Arguments after the script go to the client; unless they
# ask for --play or --window, the built-in player (--play default) logs in and runs the idle battle.
# When the settings (built in, or the client's --settings FILE) point the servers at 127.0.0.1
# and nothing listens there, the local game server is started for the run (its data beside the
# client's, its log in server.log there) and stopped when the client exits. When only one of the
# two ports answers (something else holds it), the server listens on free ports instead and the
# client is pointed at them with a settings file of its own (--settings).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what a run needs: the client (its drawing module and generated resources) and the local
# server; scripts/test.sh builds the tests and benchmarks.
"$root/scripts/build.sh" --target torvessa --target torvessa_server "$root/build" >&2

# The client's --env, --data and --settings, for the server.
env=FollowSetting
data=
settings=
args=("$@")
play=(--play default)
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --env) env=${args[i + 1]:-$env} ;;
    --data) data=${args[i + 1]:-} ;;
    --settings) settings=${args[i + 1]:-} ;;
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
trap 'exit 130' INT
trap 'exit 143' TERM

server_args=(--env "$env")
if [ -n "$settings" ]; then server_args+=(--settings "$settings"); fi
client_args=()
settings_file=
trap 'stop_server; if [ -n "$settings_file" ]; then rm -f "$settings_file"; fi' EXIT

if ports=$("$server" "${server_args[@]}" --print-ports 2>/dev/null); then
  read -r game_port user_port <<<"$ports"
  if port_open "$game_port" && port_open "$user_port"; then
    echo "run.sh: 127.0.0.1:$game_port and :$user_port answer; starting no local server" >&2
  else
    taken=
    for port in "$game_port" "$user_port"; do
      if port_open "$port"; then taken=$port; fi
    done
    # With a port taken, both listeners take free ones and the server names them in its log.
    if [ -n "$taken" ]; then server_args+=(--game-port 0 --user-port 0); fi
    mkdir -p -m 0700 "$server_data"
    log="$server_data/server.log"
    touch "$log"
    from=$(($(wc -c <"$log") + 1))
    "$server" "${server_args[@]}" --data "$server_data" >>"$log" 2>&1 &
    server_pid=$!
    listening=
    for _ in $(seq 100); do
      listening=$(tail -c "+$from" "$log" |
        sed -n 's/^torvessa_server: game server on 127\.0\.0\.1:\([0-9]*\), user centre on 127\.0\.0\.1:\([0-9]*\).*/\1 \2/p')
      if [ -n "$listening" ]; then break; fi
      if ! kill -0 "$server_pid" 2>/dev/null; then
        server_pid=
        echo "run.sh: the local server did not start; see $log" >&2
        exit 1
      fi
      sleep 0.05
    done
    if [ -z "$listening" ]; then
      echo "run.sh: the local server did not start listening within 5 s; see $log" >&2
      exit 1
    fi
    read -r game_port user_port <<<"$listening"
    if [ -n "$taken" ]; then
      settings_file=$(mktemp "$server_data/client-settings.XXXXXX.json")
      entry=${env/#FollowSetting/Localhost}
      printf '{"Env": "%s", "Settings": {"%s": {"GameServer": "http://127.0.0.1:%s", "UserCenter": "http://127.0.0.1:%s"}}}\n' \
        "$entry" "$entry" "$game_port" "$user_port" >"$settings_file"
      client_args=(--settings "$settings_file")
      echo "run.sh: 127.0.0.1:$taken is taken: local server on 127.0.0.1:$game_port and :$user_port instead, the client pointed there (log: $log)" >&2
    else
      echo "run.sh: local server on 127.0.0.1:$game_port and :$user_port (log: $log)" >&2
    fi
  fi
fi

status=0
"$root/build/torvessa" "${play[@]}" "$@" "${client_args[@]}" || status=$?
exit "$status"
