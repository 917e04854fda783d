#!/usr/bin/env bash
# Runs a command while watching the machine's network interfaces, and fails
# when a KNXnet/IP datagram or a multicast went out of one of them meanwhile,
# naming each datagram. The tests run in networks of their own, so whatever
# they send stays on the machine; this proves it on every run.
# Usage: watch-network.sh CMD [ARGS...]
# Exit status: the command's when it failed, else 1 when something went out,
# else 0. Needs root (or the capture capability) and dumpcap/tshark
# (scripts/install-deps.sh installs them).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: watch-network.sh CMD [ARGS...]" >&2; exit 2; }

# What is watched: only what the machine sends (what others on the network
# send it is not ours), on every interface that is up, except loopback. What
# it sends on an Ethernet link carries the link's own address as source (the
# "outbound" qualifier of the capture filters does not work on every kernel);
# a link without one is watched both ways.
# - any UDP datagram to or from port 3671 (KNXnet/IP search, description,
#   tunnelling and routing), IPv4 or IPv6;
# - any IPv4 multicast, IGMP included: an IGMP report means that a socket
#   joined a group, such as the routing group 224.0.23.12, on a real interface;
# - IPv6 multicast except ICMPv6. The kernel itself keeps the IPv6 addresses
#   of an interface alive with neighbour and router solicitations and MLD
#   reports (ICMPv6, the MLD ones behind a hop-by-hop header) whatever the
#   tests do; nothing of this project speaks ICMPv6, and KNXnet/IP is IPv4
#   only, so that traffic is the host's and is left out. Any other IPv6
#   multicast (mDNS, a UDP datagram to ff02::1) still counts.
filter='(udp port 3671 or ip multicast or (ip6 multicast and not icmp6 and not (ip6[6] == 0 and ip6[40] == 58)))'

# The interfaces come from netlink, which answers for the network namespace
# this script runs in. /sys/class/net shows the namespace that /sys was
# mounted in, which need not be this one: a namespace made with
# "unshare --net" still sees the host's interfaces there.
# One line per interface that is up: "N: NAME[@PEER]: <FLAGS> ... link/TYPE [ADDRESS] ...".
command -v ip >/dev/null || { echo "watch-network: missing ip (scripts/install-deps.sh installs it)" >&2; exit 1; }
links=$(ip -o link show up)
interfaces=()
sources=()
while read -r _ name flags rest; do
  [ -n "$name" ] || continue
  name=${name%:}
  name=${name%%@*}
  case $flags in *LOOPBACK*) continue ;; esac
  source=""
  # What it sends on an Ethernet link carries the link's own address.
  if [[ $rest =~ link/ether\ ([0-9a-f]{2}(:[0-9a-f]{2}){5}) ]] && [ "${BASH_REMATCH[1]}" != 00:00:00:00:00:00 ]; then
    source=${BASH_REMATCH[1]}
  fi
  interfaces+=("$name")
  sources+=("$source")
done <<<"$links"

if [ ${#interfaces[@]} -eq 0 ]; then
  echo "watch-network: no interface besides loopback is up; nothing can leave the machine"
  exec "$@"
fi

for tool in dumpcap tshark; do
  command -v "$tool" >/dev/null || { echo "watch-network: missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
capture=$work/out.pcapng
capturer=""
stop_capture() {
  [ -n "$capturer" ] || return 0
  kill -INT "$capturer" 2>/dev/null || true
  # dumpcap writes out what it has and ends within a moment; bounded anyway.
  for _ in $(seq 1 100); do
    kill -0 "$capturer" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$capturer" 2>/dev/null || true
  wait "$capturer" 2>/dev/null || true
  capturer=""
}
trap 'stop_capture; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

args=()
for i in "${!interfaces[@]}"; do
  if [ -n "${sources[$i]}" ]; then
    args+=(-i "${interfaces[$i]}" -f "ether src ${sources[$i]} and $filter")
  else
    args+=(-i "${interfaces[$i]}" -f "$filter")
  fi
done
: >"$work/dumpcap.log"
dumpcap -q "${args[@]}" -w "$capture" </dev/null >"$work/dumpcap.log" 2>&1 &
capturer=$!
# dumpcap says "Capturing on" once the interfaces are open with the filter.
for _ in $(seq 1 100); do
  grep -q "^Capturing on" "$work/dumpcap.log" && break
  kill -0 "$capturer" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "^Capturing on" "$work/dumpcap.log"; then
  echo "watch-network: the capture did not start:" >&2
  cat "$work/dumpcap.log" >&2
  exit 1
fi
echo "watch-network: watching ${interfaces[*]} for KNXnet/IP datagrams and multicast going out"

status=0
"$@" || status=$?

if ! kill -0 "$capturer" 2>/dev/null; then
  echo "watch-network: FAILED: the capture ended before the command did:" >&2
  cat "$work/dumpcap.log" >&2
  exit 1
fi
# The capture hands datagrams over in blocks that the kernel closes after
# at most a quarter second, and an interrupted dumpcap drops the block still
# open: give the last datagrams of the command time to reach the file.
sleep 2
stop_capture
# One line per datagram: number, interface, source, destination, protocol
# and what it is (tshark dissects KNXnet/IP, so a search says SEARCH_REQUEST).
datagrams=$(tshark -n -r "$capture" -T fields -E separator=' ' -e frame.number -e frame.interface_name \
  -e _ws.col.Source -e _ws.col.Destination -e _ws.col.Protocol -e _ws.col.Info 2>/dev/null || true)
if [ -n "$datagrams" ]; then
  echo "watch-network: FAILED: $(printf '%s\n' "$datagrams" | wc -l) datagram(s) left the machine through ${interfaces[*]}:"
  printf '%s\n' "$datagrams" | sed 's/^/  /'
  [ "$status" -ne 0 ] || status=1
else
  echo "watch-network: nothing left the machine (${interfaces[*]} watched)"
fi
exit "$status"
