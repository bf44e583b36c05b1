# Shared by the bench/*.sh comparisons (sourced, from the repository's top folder):
# a scratch folder, the servers started (stopped by PID on exit), free loopback ports.
work=$(mktemp -d)
chmod 755 "$work"  # nginx and PHP-FPM workers read the pages from it
pids=()            # append "$!" after starting a server
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Waits up to 10 s for something to listen on 127.0.0.1:PORT.
wait_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
