#!/usr/bin/env bash
# Sets up, builds and runs the client. Arguments after the script go to the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build" >&2
exec "$root/build/torvessa" "$@"
