#!/usr/bin/env bash
# Tries the program without hardware: starts a KNXnet/IP server (knxd) with a
# simulated gateway on its bus inside a private network namespace, then the
# program in the same namespace. Nothing leaves the machine.
#
#   scripts/run-simulated.sh              build if needed, then start all three
#   scripts/run-simulated.sh CMD [ARGS]   run CMD in the namespace instead of
#                                         the program (for example bash)
#
# In the program: press Connect on the port tool bar (the scan finds "knxd"
# at 10.231.0.1, or choose the custom port 10.231.0.1:3671), set the device
# address to 1.1.240 (the simulated gateway takes the first tunnel address)
# and press Start.
#
# Needs root or unprivileged user namespaces (for the network namespace).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
program=$build_dir/src/SolvaneTool_R7x
simulator=$build_dir/gateway-services/solvane_gateway_simulator

if [ "${SOLVANE_INSIDE_NAMESPACE:-}" != 1 ]; then
  if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY/WAYLAND_DISPLAY unset): run it as 'xvfb-run -a bash scripts/run-simulated.sh' or from a desktop session."
    exit 1
  fi
  command -v knxd >/dev/null || bash "$here/scripts/install-deps.sh"
  [ -x "$program" ] && [ -x "$simulator" ] || bash "$here/scripts/build.sh"
  namespace=(unshare --net)
  [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --net)
  export SOLVANE_INSIDE_NAMESPACE=1
  exec "${namespace[@]}" bash "$0" "$@"
fi

# Inside the namespace: loopback and a veth pair for the server's search and
# routing multicast. Only knx0 (10.231.0.1) gets an IPv4 address, like a host
# with one network card: once the custom port's address is edited, the program
# asks the server from the first interface that has one and tunnels from there,
# and with knx1 addressed too that would be knx1, from where knxd answers a
# tunnel without local device management ("No response from local device").
ip link set lo up
ip link set lo multicast on
ip link add knx0 type veth peer name knx1
ip addr add 10.231.0.1/24 dev knx0
ip link set knx0 up
ip link set knx1 up
ip route add 224.0.0.0/4 dev knx0

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/knxd.ini" <<INI
[main]
addr = 1.1.250
client-addrs = 1.1.240:8
connections = server,unix,bus
logfile = $work/knxd.log
systemd = nosystemd
[nosystemd]
[server]
server = ets_router
tunnel = tunnel
router = router
discover = true
interface = knx0
port = 3671
name = knxd
[tunnel]
[router]
filters = queue
[unix]
server = knxd_unix
path = $work/knx.sock
systemd-ignore = true
[bus]
driver = dummy
INI
knxd "$work/knxd.ini" & pids+=($!)
for _ in $(seq 50); do [ -S "$work/knx.sock" ] && break; sleep 0.1; done
[ -S "$work/knx.sock" ] || { echo "knxd did not start:"; cat "$work/knxd.log"; exit 1; }

"$simulator" 10.231.0.1 3671 5000 & pids+=($!)
sleep 1
echo "knxd at 10.231.0.1:3671 (tunnelling), simulated gateway on its bus (see the address above)"

if [ $# -gt 0 ]; then
  "$@"
else
  "$program"
fi
